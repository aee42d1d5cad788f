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
    // The largest |dry input| of the hop so far, over both lanes; then a new hop begins.
    static inline __attribute__ ((always_inline)) double takePeak (Lanes& lanes)
    {
        const double a = lanes.peak.lane0(), b = lanes.peak.lane1();
        lanes.peak = Pair::both (0.0);
        return a < b ? b : a;
    }
};

#if defined(__SSE2__)
// The per-sample loop for AVX processors: the first three shelves of a sample and the last three of
// the sample two before it side by side in one four-lane register (lanes: first half left, right;
// second half left, right), so each step of three runs two halves of the cascade at once. Every
// lane gets exactly the operations of runShelves on its channel and shelf, so the output bits are
// those of the pair kernels. A run starts with first halves alone and ends with second halves
// alone, as the coefficients may change between runs.
struct SkewedKernel
{
    typedef double Quad __attribute__ ((vector_size (32)));
    typedef double Duo __attribute__ ((vector_size (16)));

    struct Lanes
    {
        Quad state[numShelves / 2]; // shelf k and shelf k + 3
        Sse2Pair peak, squares;
    };

    static inline __attribute__ ((always_inline)) Duo loadDuo (const double* p)
    {
        Duo v;
        __builtin_memcpy (&v, p, sizeof (v));
        return v;
    }
    static inline __attribute__ ((always_inline)) Quad join (Duo low, Duo high)
    {
        return __builtin_shufflevector (low, high, 0, 1, 2, 3);
    }
    static inline __attribute__ ((always_inline)) Duo lowHalf (Quad q)
    {
        return __builtin_shufflevector (q, q, 0, 1);
    }
    static inline __attribute__ ((always_inline)) Duo highHalf (Quad q)
    {
        return __builtin_shufflevector (q, q, 2, 3);
    }

    static inline __attribute__ ((always_inline)) void load (Lanes& lanes, const double (*state)[2],
                                                             const double* peak)
    {
        for (int k = 0; k < numShelves / 2; ++k)
            lanes.state[k] = join (loadDuo (state[k]), loadDuo (state[k + numShelves / 2]));
        lanes.peak = Sse2Pair::load (peak);
        lanes.squares = Sse2Pair::both (0.0);
    }
    static inline __attribute__ ((always_inline)) void store (const Lanes& lanes, double (*state)[2],
                                                              double* peak, double* squares)
    {
        for (int k = 0; k < numShelves / 2; ++k)
        {
            const Duo a = lowHalf (lanes.state[k]), b = highHalf (lanes.state[k]);
            __builtin_memcpy (state[k], &a, sizeof (a));
            __builtin_memcpy (state[k + numShelves / 2], &b, sizeof (b));
        }
        lanes.peak.store (peak);
        lanes.squares.store (squares);
    }
    static inline __attribute__ ((always_inline)) double takePeak (Lanes& lanes)
    {
        const double a = lanes.peak.lane0(), b = lanes.peak.lane1();
        lanes.peak = Sse2Pair::both (0.0);
        return a < b ? b : a;
    }

    // Three shelf steps on both halves: v = (x - s) a; lp = v + s; s' = lp + v; x' = x + m (x - lp).
    static inline __attribute__ ((always_inline)) void steps (Quad& x, Quad* s, const Quad* a, const Quad* m)
    {
        for (int k = 0; k < numShelves / 2; ++k)
        {
            const Quad v = (x - s[k]) * a[k];
            const Quad lp = v + s[k];
            s[k] = lp + v;
            x = x + m[k] * (x - lp);
        }
    }

    template <bool stereo>
    static inline __attribute__ ((always_inline)) Duo input (Lanes& lanes, float* left, float* right, int i,
                                                             float* historyLeft, float* historyRight)
    {
        const Sse2Pair x = Sse2Pair::fromFloats (left[i], stereo ? right[i] : 0.0f);
        lanes.peak = Sse2Pair::max (lanes.peak, Sse2Pair::abs (x));
        float dryLeft, dryRight;
        x.toFloats (dryLeft, dryRight);
        historyLeft[i] = dryLeft;
        historyRight[i] = dryRight;
        return x.v;
    }

    template <bool stereo>
    static inline __attribute__ ((always_inline)) void output (Lanes& lanes, Duo shelved, float* left,
                                                               float* right, int i, const double (*gain)[2])
    {
        constexpr double floatMax = 3.40282346638528859811704183484516925440e+38;
        const Sse2Pair x{shelved};
        const Sse2Pair y =
            Sse2Pair::min (Sse2Pair::max (x * Sse2Pair::loadAligned (gain[i]), Sse2Pair::both (-floatMax)),
                           Sse2Pair::both (floatMax));
        float outLeft, outRight;
        lanes.squares = lanes.squares + y.toFloatsAndSquares (outLeft, outRight);
        left[i] = outLeft;
        if (stereo)
            right[i] = outRight;
    }

    template <bool stereo>
    static inline __attribute__ ((always_inline)) void
    run (Lanes& lanes, float* left, float* right, int count, const double (*coef)[2], const double (*mix)[2],
         const double (*gain)[2], float* historyLeft, float* historyRight)
    {
        if (count <= 0)
            return;
        constexpr int half = numShelves / 2;
        Quad a[half], m[half];
        for (int k = 0; k < half; ++k)
        {
            a[k] = join (loadDuo (coef[k]), loadDuo (coef[k + half]));
            m[k] = join (loadDuo (mix[k]), loadDuo (mix[k + half]));
        }

        // Sample i's first half beside sample i - 2's second half: two samples apart, so that no
        // step waits for the one before it. The first two samples start with their first halves
        // alone and the last two end with their second halves alone; a half that runs alone keeps
        // the other half's states as they were.
        auto alone = [&] (Quad input, bool firstHalf)
        {
            Quad before[half];
            for (int k = 0; k < half; ++k)
                before[k] = lanes.state[k];
            steps (input, lanes.state, a, m);
            for (int k = 0; k < half; ++k)
                lanes.state[k] = firstHalf ? __builtin_shufflevector (lanes.state[k], before[k], 0, 1, 6, 7)
                                           : __builtin_shufflevector (before[k], lanes.state[k], 0, 1, 6, 7);
            return input;
        };
        const Duo x0 = input<stereo> (lanes, left, right, 0, historyLeft, historyRight);
        Duo newer = lowHalf (alone (join (x0, x0), true)), older = newer;
        if (count > 1)
        {
            const Duo x1 = input<stereo> (lanes, left, right, 1, historyLeft, historyRight);
            older = newer;
            newer = lowHalf (alone (join (x1, x1), true));
        }
        for (int i = 2; i < count; ++i)
        {
            const Duo xi = input<stereo> (lanes, left, right, i, historyLeft, historyRight);
            Quad x = join (xi, older);
            steps (x, lanes.state, a, m);
            output<stereo> (lanes, highHalf (x), left, right, i - 2, gain);
            older = newer;
            newer = lowHalf (x);
        }
        if (count > 1)
            output<stereo> (lanes, highHalf (alone (join (older, older), false)), left, right, count - 2,
                            gain);
        output<stereo> (lanes, highHalf (alone (join (newer, newer), false)), left, right, count - 1, gain);
    }
};
#endif
} // namespace tiltengine
