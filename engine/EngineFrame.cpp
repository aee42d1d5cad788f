// TiltEngine frame: preparation, reset, the operations the processor calls, the per-sample loop
// on the 8-sample control clock, the tilt ramp and the pivot glide.
#include "engine/TiltEngine.h"

#include "engine/LoudnessHold.h"
#include "engine/SlopeFilter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
const double log2MinPivot = std::log2 (TiltEngine::minPivotHz);
const double log2MaxPivot = std::log2 (TiltEngine::maxPivotHz);
const double log2DefaultPivot = std::log2 (1000.0);

inline double finiteOrZero (float sample)
{
    const double x = static_cast<double> (sample);
    return std::isfinite (x) ? x : 0.0;
}

// The float nearest x, limited to the float range so that no finite input rounds to infinity.
inline float toFloat (double x)
{
    constexpr double limit = std::numeric_limits<float>::max();
    return static_cast<float> (std::min (std::max (x, -limit), limit));
}
} // namespace

void TiltEngine::prepare (double rate)
{
    if (! (rate > 0.0) || ! std::isfinite (rate))
        rate = 44100.0;
    sampleRate = rate;

    prepareTracker();

    const double controlSeconds = controlInterval / rate;
    pivotGlideCoef = -std::expm1 (-2.0 * controlSeconds); // 1 - e^(-16 / rate): 0.5 s one-pole
    pivotMaxStep = 4.0 * controlSeconds;                  // 4 octaves per second
    const double ramp = std::round (rate * 0.05 * 0.125); // 50 ms in control steps
    rampLength = static_cast<std::int32_t> (
        std::clamp (ramp, 1.0, static_cast<double> (std::numeric_limits<std::int32_t>::max())));

    reset();
}

void TiltEngine::reset()
{
    std::fill (historyLeft.begin(), historyLeft.end(), 0.0);
    std::fill (historyRight.begin(), historyRight.end(), 0.0);
    std::fill (averagePower.begin(), averagePower.end(), 0.0);
    historyPos = 0;
    hopCounter = 0;
    averaging = false;
    estimated = false;
    framesAveraged = 0;
    targetLog2Pivot = glideLog2Pivot = log2Pivot = log2DefaultPivot;
    for (auto& channel : shelfState)
        channel.fill (0.0);
    tilt = tiltTarget;
    makeupGain = previousGain = 1.0;
    rampLeft = 0;
    stepCountdown = 0;
    fadePos = controlInterval;
    gainFresh = true;
}

void TiltEngine::setTiltImmediate (double dbPerOctave)
{
    if (! std::isfinite (dbPerOctave)) // a NaN tilt would poison every shelf: keep the last good one
        return;
    tilt = tiltTarget = std::clamp (dbPerOctave, -maxTilt, maxTilt);
    rampLeft = 0;
}

void TiltEngine::setTiltTarget (double dbPerOctave)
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

void TiltEngine::setPivotHz (double hz)
{
    if (! (hz > 0.0) || ! std::isfinite (hz))
        return;
    const double v = std::clamp (std::log2 (hz), log2MinPivot, log2MaxPivot);
    targetLog2Pivot = glideLog2Pivot = log2Pivot = v;
    estimated = true;
}

double TiltEngine::currentPivotHz() const
{
    return std::exp2 (log2Pivot);
}

void TiltEngine::controlStep()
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

    designShelves();
    updateMakeupGain();
}

void TiltEngine::designShelves()
{
    tiltengine::designSlope (sampleRate, log2Pivot, tilt, shelfCoef, shelfMix);
}

void TiltEngine::updateMakeupGain()
{
    previousGain = makeupGain;
    makeupGain = tiltengine::makeupGainFor (tilt);
    fadePos = 0;
    if (gainFresh) // the first gain after a reset applies at once
    {
        previousGain = makeupGain;
        gainFresh = false;
    }
}

namespace
{
// The hot state of one run of samples between two events (control step or analysis), in locals.
template <int numChannels> struct SampleRun
{
    static void run (float* const* channels, int start, int count, const double* coef, const double* mix,
                     std::array<std::array<double, 6>, 2>& states, double previousGain, double makeupGain,
                     std::int32_t& fadePos, double* historyLeft, double* historyRight, int historyPos)
    {
        double s0[6], s1[6], a[6], m[6];
        for (int k = 0; k < 6; ++k)
        {
            s0[k] = states[0][static_cast<size_t> (k)];
            s1[k] = states[1][static_cast<size_t> (k)];
            a[k] = coef[k];
            m[k] = mix[k];
        }
        float* left = channels[0] + start;
        float* right = numChannels == 2 ? channels[1] + start : nullptr;
        int fade = fadePos;

        for (int i = 0; i < count; ++i)
        {
            double g = makeupGain;
            if (fade < TiltEngine::controlInterval)
            {
                ++fade;
                g = previousGain + (makeupGain - previousGain) * fade * 0.125;
            }

            const double x0 = finiteOrZero (left[i]);
            left[i] = toFloat (tiltengine::runShelves (x0, a, m, s0) * g);
            historyLeft[historyPos + i] = x0;

            if constexpr (numChannels == 2)
            {
                const double x1 = finiteOrZero (right[i]);
                right[i] = toFloat (tiltengine::runShelves (x1, a, m, s1) * g);
                historyRight[historyPos + i] = x1;
            }
            else
            {
                historyRight[historyPos + i] = 0.0;
            }
        }

        fadePos = fade;
        for (int k = 0; k < 6; ++k)
        {
            states[0][static_cast<size_t> (k)] = s0[k];
            if constexpr (numChannels == 2)
                states[1][static_cast<size_t> (k)] = s1[k];
        }
    }
};
} // namespace

void TiltEngine::process (float* const* channels, int numChannels, int numSamples)
{
    if (channels == nullptr || numSamples <= 0 || fftSize == 0)
        return;
    int c = std::clamp (numChannels, 0, maxChannels);
    if (c == 0 || channels[0] == nullptr)
        return;
    if (c == 2 && channels[1] == nullptr) // a missing second buffer is treated as a mono call
        c = 1;

    int i = 0;
    while (i < numSamples)
    {
        if (stepCountdown <= 0)
        {
            controlStep();
            stepCountdown = controlInterval;
        }

        // The longest run with no control step, no analysis and no wrap of the history ring.
        const int run =
            std::min ({numSamples - i, static_cast<int> (stepCountdown),
                       static_cast<int> (hopSize - hopCounter), static_cast<int> (fftSize - historyPos)});

        if (c == 2)
            SampleRun<2>::run (channels, i, run, shelfCoef.data(), shelfMix.data(), shelfState, previousGain,
                               makeupGain, fadePos, historyLeft.data(), historyRight.data(), historyPos);
        else
            SampleRun<1>::run (channels, i, run, shelfCoef.data(), shelfMix.data(), shelfState, previousGain,
                               makeupGain, fadePos, historyLeft.data(), historyRight.data(), historyPos);

        i += run;
        stepCountdown -= run;
        historyPos += run;
        if (historyPos == fftSize)
            historyPos = 0;
        hopCounter += run;
        if (hopCounter == hopSize)
        {
            hopCounter = 0;
            analyseFrame();
        }
    }

    for (int ch = c; ch < maxChannels; ++ch) // an unused channel carries no stale state forward
        shelfState[static_cast<size_t> (ch)].fill (0.0);
}
