// Spectral-centre tracker: the K-weighted, long-term averaged power-weighted mean of log2 frequency
// of the dry input, measured once per hop of N / 4 samples.
#include "engine/TiltEngine.h"

#include "engine/KWeighting.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double pi = 3.141592653589793238462643383279502884;
const double log2MinPivot = std::log2 (TiltEngine::minPivotHz);
const double log2MaxPivot = std::log2 (TiltEngine::maxPivotHz);
constexpr double levelGate = 1.0e-7; // weighted mean square, about -70 dB
// Frames louder than any real signal are ignored too: a mean square (both channels summed) of 1e10
// is +100 dB re full scale, 37 dB above a +60 dBFS square wave on both channels (2e6; the weighting
// adds at most 4 dB and the window 4.3 dB to that). The raw, unwindowed mean square is gated as
// well, so a burst under the window's tapered ends cannot slip in with a small weighted level.
constexpr double upperGate = 1.0e10;
} // namespace

void TiltEngine::prepareTracker()
{
    // About 8192 points per 48 kHz of rate: N = 2^round(log2(rate x 8192 / 48000)), 256..65536.
    const double x = std::log2 (std::max (256.0, sampleRate * 8192.0 / 48000.0));
    const int k = static_cast<int> (std::clamp (std::round (x), 8.0, 16.0));
    const std::int32_t n = std::int32_t{1} << k;
    const auto nu = static_cast<size_t> (n);
    fftSize = n;
    fftOrder = k;
    hopSize = n / 4;

    historyLeft.assign (nu, 0.0);
    historyRight.assign (nu, 0.0);

    window.resize (nu); // periodic Hann
    windowEnergy = 0.0;
    for (size_t i = 0; i < nu; ++i)
    {
        window[i] = 0.5 - 0.5 * std::cos (2.0 * pi * static_cast<double> (i) / n);
        windowEnergy += window[i] * window[i];
    }

    fftBuffer.resize (nu);

    twiddles.resize (nu / 2);
    for (size_t j = 0; j < nu / 2; ++j)
    {
        const double a = static_cast<double> (j) * (-2.0 * pi) / n;
        twiddles[j] = {std::cos (a), std::sin (a)};
    }

    bitReverse.resize (nu);
    for (std::int32_t j = 0; j < n; ++j)
    {
        std::int32_t r = 0;
        for (int b = 0; b < k; ++b)
            r |= ((j >> b) & 1) << (k - 1 - b);
        bitReverse[static_cast<size_t> (j)] = r;
    }
    tiltengine::buildPassTables (twiddles, k, passTables);

    // Analysed band: about 20 Hz up to the lower of 20 kHz and 0.45 of the rate. The first bin is
    // limited in double before conversion so that a very low rate cannot overflow it.
    const double first = std::clamp (std::ceil (n * 20.0 / sampleRate), 1.0, static_cast<double> (n / 2));
    firstBin = static_cast<std::int32_t> (first);
    const double last = std::floor (n * std::min (0.45 * sampleRate, 20000.0) / sampleRate);
    lastBin = static_cast<std::int32_t> (std::min (last, static_cast<double> (n / 2 - 1)));
    const std::int32_t g = std::max (lastBin - firstBin + 1, 0);
    const auto gu = static_cast<size_t> (g);

    weightShelf = tiltengine::kWeightingShelf (sampleRate);
    weightHighPass = tiltengine::kWeightingHighPass (sampleRate);
    binLog2Hz.resize (gu);
    binWeight.resize (gu);
    for (size_t j = 0; j < gu; ++j)
    {
        const double f = sampleRate * static_cast<double> (firstBin + static_cast<std::int32_t> (j)) / n;
        const double w = 2.0 * pi * f / sampleRate;
        binLog2Hz[j] = std::log2 (f);
        binWeight[j] = tiltengine::powerGainAt (weightHighPass, w) * tiltengine::powerGainAt (weightShelf, w);
    }

    framePower.assign (gu, 0.0);
    averagePower.assign (gu, 0.0);
    averageCoef = -std::expm1 (-hopSize / (2.0 * sampleRate)); // 2 s time constant, per hop
}

void TiltEngine::analyseFrame()
{
    const auto n = static_cast<size_t> (fftSize);
    if (n == 0)
        return;

    // Oldest to newest sample, windowed, left real and right imaginary, in bit-reversed order.
    tiltengine::transformWindowedFrame (historyLeft.data(), historyRight.data(), window.data(), historyPos,
                                        bitReverse.data(), fftBuffer.re(), fftBuffer.im(), passTables);

    // Half the sum of the mirrored bins' powers is the two channels' summed power at bin b.
    const size_t g = framePower.size();
    const double total =
        tiltengine::mirroredBinPower (fftBuffer.re(), fftBuffer.im(), firstBin, static_cast<int> (g),
                                      binWeight.data(), framePower.data(), passTables);

    double raw = 0.0;
    for (size_t i = 0; i < n; ++i)
        raw += historyLeft[i] * historyLeft[i] + historyRight[i] * historyRight[i];
    raw /= static_cast<double> (n);

    const double level = 2.0 * total / (static_cast<double> (n) * windowEnergy);
    if (! (level > levelGate && level <= upperGate && raw <= upperGate))
        return; // silence, an absurd or a bad frame: the average and the estimate stay as they were

    const bool firstFrame = ! averaging; // the first frame after a reset becomes the average
    double coefficient = 1.0;
    if (firstFrame)
    {
        averaging = true;
        framesAveraged = 1;
    }
    else
    {
        // Plain mean of the frames so far until that would weigh a new frame less than the 2 s average.
        const double c = 1.0 / (framesAveraged + 1);
        if (c > averageCoef)
        {
            ++framesAveraged;
            coefficient = c;
        }
        else
        {
            coefficient = averageCoef;
        }
    }

    // Average, then its total power and first moment in log2 Hz (four interleaved partial sums).
    double sumPower = 0.0, sumMoment = 0.0;
    {
        double* __restrict average = averagePower.data();
        const double* __restrict power = framePower.data();
        const double* __restrict log2Hz = binLog2Hz.data();
        double t[4] = {}, m[4] = {};
        size_t k = 0;
        for (; k + 4 <= g; k += 4)
            for (size_t lane = 0; lane < 4; ++lane)
            {
                const size_t j = k + lane;
                const double a = firstFrame ? power[j] : average[j] + (power[j] - average[j]) * coefficient;
                average[j] = a;
                t[lane] += a;
                m[lane] += a * log2Hz[j];
            }
        sumPower = (t[0] + t[1]) + (t[2] + t[3]);
        sumMoment = (m[0] + m[1]) + (m[2] + m[3]);
        for (; k < g; ++k)
        {
            const double a = firstFrame ? power[k] : average[k] + (power[k] - average[k]) * coefficient;
            average[k] = a;
            sumPower += a;
            sumMoment += a * log2Hz[k];
        }
    }
    if (! (sumPower > 0.0))
        return;
    const double centre = sumMoment / sumPower;
    if (! std::isfinite (centre))
        return;

    targetLog2Pivot = std::clamp (centre, log2MinPivot, log2MaxPivot);
    if (! estimated) // the first estimate after a reset takes effect at once
    {
        glideLog2Pivot = log2Pivot = targetLog2Pivot;
        estimated = true;
    }
}

void TiltEngine::transform (const double* inRe, const double* inIm, double* outRe, double* outIm)
{
    const auto n = static_cast<size_t> (fftSize);
    if (n == 0)
        return;
    for (size_t i = 0; i < n; ++i)
    {
        const auto d = static_cast<size_t> (bitReverse[i]);
        fftBuffer.re()[d] = inRe[i];
        fftBuffer.im()[d] = inIm[i];
    }
    tiltengine::runTransform (fftBuffer.re(), fftBuffer.im(), passTables);
    std::copy (fftBuffer.re(), fftBuffer.re() + n, outRe);
    std::copy (fftBuffer.im(), fftBuffer.im() + n, outIm);
}

void TiltEngine::transformInPlace()
{
    if (fftSize > 0)
        tiltengine::runTransform (fftBuffer.re(), fftBuffer.im(), passTables);
}
