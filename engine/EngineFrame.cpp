// TiltEngine frame: preparation, reset, the operations the processor calls, the per-sample loop
// on the 8-sample control clock, the tilt ramp and the pivot glide.
#include "engine/TiltEngine.h"

#include "engine/LoudnessHold.h"
#include "engine/SampleLoop.h"
#include "engine/ShelfKernel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
const double log2MinPivot = std::log2 (TiltEngine::minPivotHz);
const double log2MaxPivot = std::log2 (TiltEngine::maxPivotHz);
const double log2DefaultPivot = std::log2 (1000.0);
constexpr double perControlSample = 1.0 / TiltEngine::controlInterval; // 0.125, exactly
} // namespace

void TiltEngine::prepare (double rate)
{
    if (! (rate > 0.0) || ! std::isfinite (rate))
        rate = 44100.0;
    sampleRate = rate;

    tables = tiltengine::analysisTablesFor (rate);
    samplePath = SamplePath::portable;
#if defined(__SSE2__)
    samplePath = SamplePath::sse2;
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    if (__builtin_cpu_supports ("avx"))
        samplePath = SamplePath::avx;
#endif
#endif
    fftSize = tables->fftSize;
    fftOrder = tables->fftOrder;
    hopSize = tables->hopSize;
    const auto n = static_cast<size_t> (fftSize);
    historyLeft.resize (n); // filled by reset()
    historyRight.resize (n);
    fftBuffer.resize (n);
    averagePower.resize (static_cast<size_t> (tables->numBins()));
    averageCoef = -std::expm1 (-hopSize / (2.0 * rate)); // 2 s time constant, per hop

    const double controlSeconds = controlInterval / rate;
    pivotGlideCoef = -std::expm1 (-2.0 * controlSeconds);            // 1 - e^(-16 / rate): 0.5 s one-pole
    pivotMaxStep = 4.0 * controlSeconds;                             // 4 octaves per second
    const double ramp = std::round (rate * 0.05 * perControlSample); // 50 ms in control steps
    rampLength = static_cast<std::int32_t> (
        std::clamp (ramp, 1.0, static_cast<double> (std::numeric_limits<std::int32_t>::max())));

    reset();
}

void TiltEngine::reset()
{
    std::fill (historyLeft.begin(), historyLeft.end(), 0.0f);
    std::fill (historyRight.begin(), historyRight.end(), 0.0f);
    std::fill (averagePower.begin(), averagePower.end(), 0.0);
    historyPos = 0;
    hopCounter = 0;
    hopIndex = 0;
    std::fill (std::begin (hopPeak), std::end (hopPeak), 0.0);
    peakLanes[0] = peakLanes[1] = 0.0;
    averaging = false;
    estimated = false;
    framesAveraged = 0;
    targetLog2Pivot = glideLog2Pivot = log2Pivot = log2DefaultPivot;
    for (auto& s : shelfState)
        s[0] = s[1] = 0.0;
    tilt = tiltTarget;
    makeupGain = previousGain = 1.0;
    rampLeft = 0;
    stepCountdown = 0;
    fadePos = controlInterval;
    gainFresh = true;
    designed = false;
    fadeHolds = -1.0;
}

void TiltEngine::setTiltImmediate (double dbPerOctave)
{
    if (! std::isfinite (dbPerOctave)) // a NaN tilt would poison every shelf: keep the last good one
        return;
    tilt = tiltTarget = std::clamp (dbPerOctave, -maxTilt, maxTilt);
    rampLeft = 0;
}

void TiltEngine::setTiltTarget (double dbPerOctave) SLANTWELL_NONBLOCKING
{
    if (! std::isfinite (dbPerOctave))
        return;
    const double value = std::clamp (dbPerOctave, -maxTilt, maxTilt);
    if (value != tiltTarget)
    {
        tiltTarget = value;
        rampLeft = rampLength;
        tiltStep = (value - tilt) / rampLength;
    }
}

void TiltEngine::setPivotHz (double hz) SLANTWELL_NONBLOCKING
{
    if (! (hz > 0.0) || ! std::isfinite (hz))
        return;
    const double v = std::clamp (std::log2 (hz), log2MinPivot, log2MaxPivot);
    targetLog2Pivot = glideLog2Pivot = log2Pivot = v;
    estimated = true;
}

double TiltEngine::currentPivotHz() const SLANTWELL_NONBLOCKING
{
    return std::exp2 (log2Pivot);
}

// The terms that depend on the tilt alone: computed when the tilt moves (a ramp, a jump), not at
// every step. Kept apart from controlStep, as the powers they use are not real-time work to repeat.
void TiltEngine::updateTiltTerms() SLANTWELL_NONBLOCKING
{
    tiltTerms = tiltengine::slopeTiltTerms (tilt, sampleRate);
    tiltMakeupGain = tiltengine::makeupGainFor (tilt);
    termsTilt = tilt;
}

void TiltEngine::controlStep() SLANTWELL_NONBLOCKING
{
    if (rampLeft > 0)
    {
        --rampLeft;
        if (rampLeft == 0)
            tilt = tiltTarget;
        else
            tilt += tiltStep;
    }

    // One-pole glide toward the measured centre, then a slew limit, both in octaves.
    glideLog2Pivot += (targetLog2Pivot - glideLog2Pivot) * pivotGlideCoef;
    const double d = std::clamp (glideLog2Pivot - log2Pivot, -pivotMaxStep, pivotMaxStep);
    log2Pivot += d;

    // Shelf design from the pivot and the tilt, only when either moved since the last one.
    if (! designed || tilt != designedTilt || log2Pivot != designedLog2Pivot)
    {
        if (! designed || tilt != termsTilt)
            updateTiltTerms();
        const double pivotHz = std::exp2 (log2Pivot);
        if (samplePath == SamplePath::avx)
            tiltengine::designShelfLanesAvx (pivotHz, tiltTerms, shelfCoef, shelfMix);
        else
            tiltengine::designShelfLanesFor (pivotHz, tiltTerms, shelfCoef, shelfMix);
        designedTilt = tilt;
        designedLog2Pivot = log2Pivot;
        designed = true;
    }

    // Make-up gain for the tilt, faded in over the next 8 samples along a straight line.
    previousGain = makeupGain;
    makeupGain = tiltMakeupGain;
    if (gainFresh) // the first gain after a reset applies at once
    {
        previousGain = makeupGain;
        gainFresh = false;
    }
    fadePos = 0;
    const double change = makeupGain - previousGain;
    if (change == 0.0 && fadeHolds == makeupGain)
        return; // a steady gain: every sample of the fade is the same gain, as already written
    for (int j = 0; j < controlInterval; ++j)
        fadeGain[j][0] = fadeGain[j][1] = previousGain + change * (j + 1) * perControlSample;
    fadeHolds = change == 0.0 ? makeupGain : -1.0;
}

void TiltEngine::processPortable (float* left, float* right, int numSamples, float* historyL,
                                  float* historyR) SLANTWELL_NONBLOCKING
{
    using Kernel = tiltengine::PairKernel<tiltengine::ScalarPair>;
    if (right != nullptr)
        processSamples<Kernel, true> (left, right, numSamples, historyL, historyR);
    else
        processSamples<Kernel, false> (left, right, numSamples, historyL, historyR);
}

void TiltEngine::processSse2 (float* left, float* right, int numSamples, float* historyL,
                              float* historyR) SLANTWELL_NONBLOCKING
{
#if defined(__SSE2__)
    using Kernel = tiltengine::PairKernel<tiltengine::Sse2Pair>;
    if (right != nullptr)
        processSamples<Kernel, true> (left, right, numSamples, historyL, historyR);
    else
        processSamples<Kernel, false> (left, right, numSamples, historyL, historyR);
#else
    processPortable (left, right, numSamples, historyL, historyR);
#endif
}

bool TiltEngine::outputSumOfSquares (int channel, double& sum) const SLANTWELL_NONBLOCKING
{
    if (channel < 0 || channel >= channelsFiltered)
        return false;
    sum = outputSquares[channel];
    return true;
}

void TiltEngine::process (float* const* channels, int numChannels, int numSamples) SLANTWELL_NONBLOCKING
{
    channelsFiltered = 0;
    if (channels == nullptr || numSamples <= 0 || fftSize == 0)
        return;
    int c = std::clamp (numChannels, 0, maxChannels);
    if (c == 0 || channels[0] == nullptr)
        return;
    if (c == 2 && channels[1] == nullptr) // a missing second buffer is treated as a mono call
        c = 1;
    channelsFiltered = c;

    float* left = channels[0];
    float* right = c == 2 ? channels[1] : nullptr;
    float* historyL = historyLeft.data();
    float* historyR = historyRight.data();
    switch (samplePath)
    {
    case SamplePath::avx:
        processAvx (left, right, numSamples, historyL, historyR);
        break;
    case SamplePath::sse2:
        processSse2 (left, right, numSamples, historyL, historyR);
        break;
    case SamplePath::portable:
        processPortable (left, right, numSamples, historyL, historyR);
        break;
    }

    if (c < 2) // an unused channel carries no stale state forward
        for (auto& s : shelfState)
            s[1] = 0.0;
}
