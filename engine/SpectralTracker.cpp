// Spectral-centre tracker: the K-weighted, long-term averaged power-weighted mean of log2 frequency
// of the dry input, measured once per hop of N / 4 samples.
#include "engine/TiltEngine.h"

#include <algorithm>
#include <cmath>

namespace
{
const double log2MinPivot = std::log2 (TiltEngine::minPivotHz);
const double log2MaxPivot = std::log2 (TiltEngine::maxPivotHz);
constexpr double levelGate = 1.0e-7; // weighted mean square, about -70 dB
// Frames beyond any real signal are ignored as well. A weighted mean square (both channels summed)
// of 1e10 is +100 dB re full scale: 37 dB above a +60 dBFS square wave on both channels (2e6; the
// weighting adds at most 4 dB and the window 4.3 dB to that). And a frame holding a sample beyond
// 1e5 (+100 dBFS, 40 dB above +60 dBFS) is ignored whatever its level, so a burst cannot slip in
// under the window's tapered ends or as a lone spike.
constexpr double upperLevelGate = 1.0e10;
constexpr double peakGate = 1.0e5;

} // namespace

void TiltEngine::analyseFrame() SLANTWELL_NONBLOCKING
{
    const auto n = static_cast<size_t> (fftSize);
    if (n == 0)
        return;
    const auto& t = *tables;

    // Oldest to newest sample, windowed, left real and right imaginary, in bit-reversed order.
    // Only the analysed bins and their mirrors are needed (b <= lastBin and N - b).
    tiltengine::transformWindowedFrame (historyLeft.data(), historyRight.data(), t.frameWindow.data(),
                                        historyPos, t.firstPassBitReverse.data(), fftBuffer.re(),
                                        fftBuffer.im(), t.passTables, t.lastBin);

    // Half the sum of the mirrored bins' powers is the two channels' summed power at bin b. The
    // frame power replaces the spectrum in the work buffer's real part.
    const auto g = static_cast<size_t> (t.numBins());
    double* framePower = fftBuffer.re();
    const double total =
        tiltengine::mirroredBinPower (fftBuffer.re(), fftBuffer.im(), t.firstBin, static_cast<int> (g),
                                      t.binWeight.data(), framePower, t.passTables);

    const double level = 2.0 * total / (static_cast<double> (n) * t.windowEnergy);
    const double peak = std::max (std::max (hopPeak[0], hopPeak[1]), std::max (hopPeak[2], hopPeak[3]));
    if (! (level > levelGate && level <= upperLevelGate && peak <= peakGate))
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
        coefficient = averageCoef;
        const double c = 1.0 / (framesAveraged + 1);
        if (c > averageCoef)
        {
            ++framesAveraged;
            coefficient = c;
        }
    }
    // The average, then its total power and first moment in log2 Hz.
    double sumPower = 0.0, sumMoment = 0.0;
    tiltengine::averageBinPower (averagePower.data(), framePower, t.binLog2Hz.data(), static_cast<int> (g),
                                 firstFrame, coefficient, sumPower, sumMoment, t.passTables);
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
