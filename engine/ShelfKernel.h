#pragma once

// The per-sample loop of the engine: both channels side by side in one lane pair (left in lane 0),
// each lane with exactly the arithmetic of runShelves on its own channel.

#include "engine/LanePair.h"
#include "engine/SlopeFilter.h"

namespace tiltengine
{
// The hot state of the per-sample loop, kept in registers for a whole process call: the shelves'
// states (lane 0 left, lane 1 right), the largest |dry input| of the hop so far and the sums of the
// output's squares.
template <typename Pair> struct ShelfLanes
{
    Pair state[numShelves];
    Pair peak;
    Pair squares;
};

// One shelf on x with state s: v = (x - s) a; lp = v + s; s' = lp + v; x' = x + m (x - lp).
template <typename Pair> inline __attribute__ ((always_inline)) void shelf (Pair& x, Pair& s, Pair a, Pair m)
{
    const Pair v = (x - s) * a;
    const Pair lp = v + s;
    s = lp + v;
    x = x + m * (x - lp);
}

// A run of count samples (at most one control interval, so one make-up fade) of channels left and
// right (stereo only; a mono run reads zeros for it and writes nothing): x = the sample widened,
// non-finite as 0, into the history rings and the peak; y = the six shelves on x; the sample =
// y x gain[i], limited to the float range before rounding, so no finite input rounds to infinity;
// the output sample's square, formed in single precision, added in double to its lane's sum.
// The shelves run in two halves of three over the run: the same operations on every sample, in an
// order that gives the processor two shorter chains of dependent operations to overlap.
template <typename Pair, bool stereo>
inline __attribute__ ((always_inline)) void
runShelfSamplesOf (ShelfLanes<Pair>& lanes, float* left, float* right, int count, const double (*coef)[2],
                   const double (*mix)[2], const double (*gain)[2], float* historyLeft, float* historyRight)
{
    constexpr double floatMax = 3.40282346638528859811704183484516925440e+38;
    const Pair low = Pair::both (-floatMax), high = Pair::both (floatMax);
    constexpr int maxRun = 8;
    Pair middle[maxRun];
    for (int start = 0; start < count; start += maxRun)
    {
        const int n = count - start < maxRun ? count - start : maxRun;
        for (int j = 0; j < n; ++j)
        {
            const int i = start + j;
            Pair x = Pair::fromFloats (left[i], stereo ? right[i] : 0.0f);
            lanes.peak = Pair::max (lanes.peak, Pair::abs (x));
            float dryLeft, dryRight;
            x.toFloats (dryLeft, dryRight);
            historyLeft[i] = dryLeft;
            historyRight[i] = dryRight;
            for (int k = 0; k < numShelves / 2; ++k)
                shelf (x, lanes.state[k], Pair::loadAligned (coef[k]), Pair::loadAligned (mix[k]));
            middle[j] = x;
        }
        for (int j = 0; j < n; ++j)
        {
            const int i = start + j;
            Pair x = middle[j];
            for (int k = numShelves / 2; k < numShelves; ++k)
                shelf (x, lanes.state[k], Pair::loadAligned (coef[k]), Pair::loadAligned (mix[k]));
            const Pair y = Pair::min (Pair::max (x * Pair::loadAligned (gain[i]), low), high);
            float outLeft, outRight;
            lanes.squares = lanes.squares + y.toFloatsAndSquares (outLeft, outRight);
            left[i] = outLeft;
            if (stereo)
                right[i] = outRight;
        }
    }
}

// The run, with a whole control interval (the usual case) as a loop of fixed length.
template <typename Pair, bool stereo>
inline __attribute__ ((always_inline)) void
runShelfSamples (ShelfLanes<Pair>& lanes, float* left, float* right, int count, const double (*coef)[2],
                 const double (*mix)[2], const double (*gain)[2], float* historyLeft, float* historyRight)
{
    if (count == 8)
        runShelfSamplesOf<Pair, stereo> (lanes, left, right, 8, coef, mix, gain, historyLeft, historyRight);
    else
        runShelfSamplesOf<Pair, stereo> (lanes, left, right, count, coef, mix, gain, historyLeft,
                                         historyRight);
}

// The per-sample loop over a lane pair type, as processSamples drives it.
template <typename Pair> struct PairKernel
{
    using Lanes = ShelfLanes<Pair>;

    static inline __attribute__ ((always_inline)) void load (Lanes& lanes, const double (*state)[2],
                                                             const double* peak)
    {
        for (int k = 0; k < numShelves; ++k)
            lanes.state[k] = Pair::load (state[k]);
        lanes.peak = Pair::load (peak);
        lanes.squares = Pair::both (0.0);
    }
    static inline __attribute__ ((always_inline)) void store (const Lanes& lanes, double (*state)[2],
                                                              double* peak, double* squares)
    {
        for (int k = 0; k < numShelves; ++k)
            lanes.state[k].store (state[k]);
        lanes.peak.store (peak);
        lanes.squares.store (squares);
    }
    template <bool stereo>
    static inline __attribute__ ((always_inline)) void
    run (Lanes& lanes, float* left, float* right, int count, const double (*coef)[2], const double (*mix)[2],
         const double (*gain)[2], float* historyLeft, float* historyRight)
    {
        runShelfSamples<Pair, stereo> (lanes, left, right, count, coef, mix, gain, historyLeft, historyRight);
    }
    // The end of a call: every sample is already out.
    template <bool stereo> static inline __attribute__ ((always_inline)) void finish (Lanes&, float*, float*)
    {
    }
    // The largest |dry input| of the hop so far, over both lanes; then a new hop begins.
    static inline __attribute__ ((always_inline)) double takePeak (Lanes& lanes)
    {
        const double a = lanes.peak.lane0(), b = lanes.peak.lane1();
        lanes.peak = Pair::both (0.0);
        return a < b ? b : a;
    }
};

} // namespace tiltengine
