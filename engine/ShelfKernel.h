#pragma once

// The per-sample loop of the engine over a run of samples with no control step, analysis or wrap
// of the history ring inside: both channels side by side in one lane pair (left in lane 0), each
// lane with exactly the arithmetic of runShelves on its own channel.

#include "engine/LanePair.h"
#include "engine/SlopeFilter.h"

namespace tiltengine
{
struct ShelfRun
{
    float* left;                        // channel 0, in place
    float* right;                       // channel 1, in place (stereo runs only)
    int count;                          // samples
    const double (*coef)[2], (*mix)[2]; // per shelf, both lanes, 16-byte aligned
    double (*state)[2];                 // per shelf, lane 0 left and lane 1 right
    const double (*gain)[2];            // make-up gain of each sample of the run, both lanes
    float* historyLeft;                 // dry input, non-finite samples as 0
    float* historyRight;                // (zeros for a mono run)
    double* peak;                       // largest |dry input| per lane, raised
    double* squares;                    // per lane: the sum of the output's squares, added to
};

// One shelf on x with state s: v = (x - s) a; lp = v + s; s' = lp + v; x' = x + m (x - lp).
template <typename Pair> inline __attribute__ ((always_inline)) void shelf (Pair& x, Pair& s, Pair a, Pair m)
{
    const Pair v = (x - s) * a;
    const Pair lp = v + s;
    s = lp + v;
    x = x + m * (x - lp);
}

// x = the sample widened, non-finite as 0; y = the six shelves on x; the sample = y x gain, limited
// to the float range before rounding, so no finite input rounds to infinity. Each output sample's
// square, formed in single precision, is added in double to its lane's sum.
template <typename Pair, bool stereo>
inline __attribute__ ((always_inline)) void runShelfPair (const ShelfRun& r)
{
    constexpr double floatMax = 3.40282346638528859811704183484516925440e+38;
    const Pair low = Pair::both (-floatMax), high = Pair::both (floatMax);
    Pair s[numShelves];
    for (int k = 0; k < numShelves; ++k)
        s[k] = Pair::load (r.state[k]);
    Pair peak = Pair::load (r.peak), squares = Pair::load (r.squares);
    // In two halves of three shelves, each over the whole run (at most one control interval): the
    // same operations on every sample, in an order that gives the processor two shorter chains of
    // dependent operations to overlap instead of one long one.
    constexpr int maxRun = 8; // a run never spans a control step, so this is one block in practice
    Pair middle[maxRun];
    for (int start = 0; start < r.count; start += maxRun)
    {
        const int count = r.count - start < maxRun ? r.count - start : maxRun;
        for (int j = 0; j < count; ++j)
        {
            const int i = start + j;
            Pair x = Pair::fromFloats (r.left[i], stereo ? r.right[i] : 0.0f);
            peak = Pair::max (peak, Pair::abs (x));
            float dryLeft, dryRight;
            x.toFloats (dryLeft, dryRight);
            r.historyLeft[i] = dryLeft;
            r.historyRight[i] = dryRight;
            for (int k = 0; k < numShelves / 2; ++k)
                shelf (x, s[k], Pair::loadAligned (r.coef[k]), Pair::loadAligned (r.mix[k]));
            middle[j] = x;
        }
        for (int j = 0; j < count; ++j)
        {
            const int i = start + j;
            Pair x = middle[j];
            for (int k = numShelves / 2; k < numShelves; ++k)
                shelf (x, s[k], Pair::loadAligned (r.coef[k]), Pair::loadAligned (r.mix[k]));
            const Pair y = Pair::min (Pair::max (x * Pair::load (r.gain[i]), low), high);
            float outLeft, outRight;
            squares = squares + y.toFloatsAndSquares (outLeft, outRight);
            r.left[i] = outLeft;
            if (stereo)
                r.right[i] = outRight;
        }
    }
    for (int k = 0; k < numShelves; ++k)
        s[k].store (r.state[k]);
    peak.store (r.peak);
    squares.store (r.squares);
}
// The run with the processor's best lane pair: SSE2, or the same SSE2 arithmetic in AVX's
// three-operand encoding where the processor has AVX (chosen once, in prepare), or the scalar pair
// on other processors. Every choice gives the same bits.
struct ShelfKernel
{
    void (*stereo) (const ShelfRun&) = nullptr;
    void (*mono) (const ShelfRun&) = nullptr;
};
ShelfKernel bestShelfKernel();
// The portable kernel, for tests that hold the fast one to it.
ShelfKernel scalarShelfKernel();
} // namespace tiltengine
