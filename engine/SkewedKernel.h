#pragma once

// The per-sample loop for AVX processors, included only by EngineFrameAvx.cpp (compiled with -mavx,
// called only where the processor has AVX). Internal linkage and no inline function of the standard
// library, so nothing built here can stand in for a baseline copy at link time.
//
// A run (at most one control interval) goes in three passes over its samples:
//  1. inputs, four samples at a time: non-finite floats cleaned to 0 as floats (a float is finite
//     exactly when its double is), written to the history rings, the largest magnitude kept, then
//     each sample's pair (left, right) widened to doubles;
//  2. the six shelves: the first three shelves of a sample and the last three of the sample
//     `depth` (four) before it side by side in one four-lane register (lanes: first half left,
//     right; second half left, right), so one step of three shelves runs two halves of the cascade
//     at once, and the second half of a sample starts only when its first half is about done: the
//     steps wait on the shelves' own states rather than on each other's results. The pipeline
//     runs on from one run to the next within a process call: a step that finishes a sample of
//     the run before uses that run's coefficients for its second half. A call starts with first
//     halves alone and ends with second halves alone;
//  3. outputs, four samples at a time: times the sample's make-up gain, limited to the float range,
//     rounded to float, and each float's square (in single precision) added in double to its
//     channel's sum in sample order.
// Every lane gets exactly the operations of runShelves and of the pair kernels on its channel, so
// the output bits, history, peak and sums are theirs.

#include "engine/SlopeFilter.h"

#include <immintrin.h>

namespace tiltengine
{
namespace
{
struct SkewedKernel
{
    static constexpr int maxRun = 8; // one control interval
    static constexpr int half = numShelves / 2;
    // Samples from a sample's first half to its second. A shelf's state waits four operations on
    // its value one sample before, a half's result eighteen on its input: four samples apart, the
    // three shelves of a first half are about done by the step that needs them (of 2 to 6, the
    // fastest on the clock).
    static constexpr int depth = 4;

    struct Lanes
    {
        __m256d state[half]; // shelf k (low lanes: left, right) and shelf k + 3 (high lanes)
        __m256 peak;         // largest |dry input| of the hop so far: lanes 0-3 left, 4-7 right
        __m128d squares;     // sums of the output's squares: left, right
        // The samples of this call whose second half is still to run, oldest first: the results
        // of their first halves, their make-up gains, and the coefficients of their run.
        int pending;
        alignas (16) double middle[depth][2];
        alignas (16) double gain[depth][2];
        __m256d a[half], m[half];
    };

    static inline __attribute__ ((always_inline)) __m256d join (__m128d low, __m128d high)
    {
        return _mm256_insertf128_pd (_mm256_castpd128_pd256 (low), high, 1);
    }
    static inline __attribute__ ((always_inline)) __m128d lowHalf (__m256d q)
    {
        return _mm256_castpd256_pd128 (q);
    }
    static inline __attribute__ ((always_inline)) __m128d highHalf (__m256d q)
    {
        return _mm256_extractf128_pd (q, 1);
    }
    // The larger of the four lanes.
    static inline __attribute__ ((always_inline)) float largest (__m128 v)
    {
        v = _mm_max_ps (v, _mm_movehl_ps (v, v));
        return _mm_cvtss_f32 (_mm_max_ss (v, _mm_shuffle_ps (v, v, 1)));
    }

    // The peak lanes hold widened floats (magnitudes of float samples), so the conversions between
    // the float and double lanes are exact.
    static inline __attribute__ ((always_inline)) void load (Lanes& lanes, const double (*state)[2],
                                                             const double* peak)
    {
        for (int k = 0; k < half; ++k)
            lanes.state[k] = join (_mm_loadu_pd (state[k]), _mm_loadu_pd (state[k + half]));
        lanes.peak = _mm256_setr_ps (static_cast<float> (peak[0]), 0.0f, 0.0f, 0.0f,
                                     static_cast<float> (peak[1]), 0.0f, 0.0f, 0.0f);
        lanes.squares = _mm_setzero_pd();
        lanes.pending = 0;
    }
    static inline __attribute__ ((always_inline)) void store (const Lanes& lanes, double (*state)[2],
                                                              double* peak, double* squares)
    {
        for (int k = 0; k < half; ++k)
        {
            _mm_storeu_pd (state[k], lowHalf (lanes.state[k]));
            _mm_storeu_pd (state[k + half], _mm256_extractf128_pd (lanes.state[k], 1));
        }
        peak[0] = largest (_mm256_castps256_ps128 (lanes.peak));
        peak[1] = largest (_mm256_extractf128_ps (lanes.peak, 1));
        _mm_storeu_pd (squares, lanes.squares);
    }
    // The largest |dry input| of the hop so far, over both channels; then a new hop begins.
    static inline __attribute__ ((always_inline)) double takePeak (Lanes& lanes)
    {
        const double a = largest (_mm256_castps256_ps128 (lanes.peak));
        const double b = largest (_mm256_extractf128_ps (lanes.peak, 1));
        lanes.peak = _mm256_setzero_ps();
        return a < b ? b : a;
    }

    // Pass 1 over width = 4 samples, or 1: x[j] = sample j's (left, right) in double.
    template <bool stereo, int width>
    static inline __attribute__ ((always_inline)) void input (Lanes& lanes, const float* left,
                                                              const float* right, double (*x)[2],
                                                              float* historyLeft, float* historyRight)
    {
        const __m128 l = width == 4 ? _mm_loadu_ps (left) : _mm_load_ss (left);
        const __m128 r = ! stereo     ? _mm_setzero_ps()
                         : width == 4 ? _mm_loadu_ps (right)
                                      : _mm_load_ss (right);
        __m256 v = _mm256_insertf128_ps (_mm256_castps128_ps256 (l), r, 1);
        const __m256 d = _mm256_sub_ps (v, v); // 0 for a finite value, NaN for an infinity or a NaN
        v = _mm256_and_ps (v, _mm256_cmp_ps (d, d, _CMP_ORD_Q));
        lanes.peak = _mm256_max_ps (lanes.peak, _mm256_andnot_ps (_mm256_set1_ps (-0.0f), v));
        const __m128 cl = _mm256_castps256_ps128 (v), cr = _mm256_extractf128_ps (v, 1);
        if constexpr (width == 4)
        {
            _mm_storeu_ps (historyLeft, cl);
            _mm_storeu_ps (historyRight, cr);
            _mm256_store_pd (x[0], _mm256_cvtps_pd (_mm_unpacklo_ps (cl, cr))); // samples 0, 1
            _mm256_store_pd (x[2], _mm256_cvtps_pd (_mm_unpackhi_ps (cl, cr))); // samples 2, 3
        }
        else
        {
            _mm_store_ss (historyLeft, cl);
            _mm_store_ss (historyRight, cr);
            _mm_store_pd (x[0], _mm_cvtps_pd (_mm_unpacklo_ps (cl, cr)));
        }
    }

    // Three shelf steps on both halves: v = (x - s) a; lp = v + s; s' = lp + v; x' = x + m (x - lp).
    static inline __attribute__ ((always_inline)) void steps (__m256d& x, __m256d* s, const __m256d* a,
                                                              const __m256d* m)
    {
        for (int k = 0; k < half; ++k)
        {
            const __m256d v = (x - s[k]) * a[k];
            const __m256d lp = v + s[k];
            s[k] = lp + v;
            x = x + m[k] * (x - lp);
        }
    }

    // The coefficient pairs of a run as four lanes: shelf k's below shelf k + 3's.
    static inline __attribute__ ((always_inline)) void quads (const double (*pairs)[2], __m256d* q)
    {
        for (int k = 0; k < half; ++k)
            q[k] = join (_mm_load_pd (pairs[k]), _mm_load_pd (pairs[k + half]));
    }

    // Pipeline samples finished by a run of n with p pending.
    static constexpr int finished (int p, int n) { return p + n - depth > 0 ? p + n - depth : 0; }

    // A step with one half alone: the other half's lanes are computed and dropped, its states kept.
    template <bool firstHalf>
    static inline __attribute__ ((always_inline)) __m256d alone (Lanes& lanes, __m256d x, const __m256d* a,
                                                                 const __m256d* m)
    {
        __m256d before[half];
        for (int k = 0; k < half; ++k)
            before[k] = lanes.state[k];
        steps (x, lanes.state, a, m);
        constexpr int kept = firstHalf ? 0xc : 0x3; // the other half's lanes, from before
        for (int k = 0; k < half; ++k)
            lanes.state[k] = _mm256_blend_pd (lanes.state[k], before[k], kept);
        return x;
    }

    // Pass 2 over the run's n samples x, with p = lanes.pending samples of the runs before still
    // to finish: step j runs sample j's first half and pipeline sample q = p + j - depth's second
    // half (q counts the pending samples first, then the run's; none while q < 0). y[q] receives
    // the finished samples 0 .. p + n - depth - 1. fixedP, fixedN: the counts when known (else -1).
    template <int fixedP, int fixedN>
    static inline __attribute__ ((always_inline)) void
    shelves (Lanes& lanes, int p, int n, const double (*coef)[2], const double (*mix)[2],
             const double (*x)[2], double (*y)[2])
    {
        if constexpr (fixedP >= 0)
            p = fixedP;
        if constexpr (fixedN >= 0)
            n = fixedN;
        __m256d a[half], m[half], mixedA[half], mixedM[half]; // mixed: second halves of the run before
        quads (coef, a);
        quads (mix, m);
        for (int k = 0; k < half; ++k)
        {
            mixedA[k] = _mm256_blend_pd (a[k], lanes.a[k], 0xc);
            mixedM[k] = _mm256_blend_pd (m[k], lanes.m[k], 0xc);
        }
        alignas (16) double middle[depth + maxRun][2]; // first halves' results by pipeline sample
        for (int q = 0; q < p; ++q)
            _mm_store_pd (middle[q], _mm_load_pd (lanes.middle[q]));

        for (int j = 0; j < n; ++j)
        {
            const int q = p + j - depth;
            const __m128d in = _mm_load_pd (x[j]);
            __m256d both;
            if (q >= 0)
            {
                both = join (in, _mm_load_pd (middle[q]));
                steps (both, lanes.state, q < p ? mixedA : a, q < p ? mixedM : m);
                _mm_store_pd (y[q], highHalf (both));
            }
            else
                both = alone<true> (lanes, join (in, in), a, m);
            _mm_store_pd (middle[p + j], lowHalf (both));
        }

        const int done = finished (p, n), still = p + n - done;
        for (int q = 0; q < still; ++q)
            _mm_store_pd (lanes.middle[q], _mm_load_pd (middle[done + q]));
        lanes.pending = still;
        for (int k = 0; k < half; ++k)
        {
            lanes.a[k] = a[k];
            lanes.m[k] = m[k];
        }
    }

    // Pass 3 over width = 4 samples, or 1: y[j] times gain[j], limited to the float range (as
    // min (max (y, -max), +max)), rounded; the squares summed in sample order.
    template <bool stereo, int width>
    static inline __attribute__ ((always_inline)) void output (Lanes& lanes, float* left, float* right,
                                                               const double (*y)[2], const double (*gain)[2])
    {
        constexpr double floatMax = 3.40282346638528859811704183484516925440e+38;
        if constexpr (width == 4)
        {
            const __m256d low = _mm256_set1_pd (-floatMax), high = _mm256_set1_pd (floatMax);
            const __m256d y01 = _mm256_loadu_pd (y[0]) * _mm256_loadu_pd (gain[0]);
            const __m256d y23 = _mm256_loadu_pd (y[2]) * _mm256_loadu_pd (gain[2]);
            const __m128 f01 = _mm256_cvtpd_ps (_mm256_min_pd (high, _mm256_max_pd (low, y01)));
            const __m128 f23 = _mm256_cvtpd_ps (_mm256_min_pd (high, _mm256_max_pd (low, y23)));
            const __m256d s01 = _mm256_cvtps_pd (_mm_mul_ps (f01, f01)); // (left, right) of samples 0, 1
            const __m256d s23 = _mm256_cvtps_pd (_mm_mul_ps (f23, f23));
            lanes.squares = lanes.squares + lowHalf (s01);
            lanes.squares = lanes.squares + highHalf (s01);
            lanes.squares = lanes.squares + lowHalf (s23);
            lanes.squares = lanes.squares + highHalf (s23);
            _mm_storeu_ps (left, _mm_shuffle_ps (f01, f23, _MM_SHUFFLE (2, 0, 2, 0)));
            if (stereo)
                _mm_storeu_ps (right, _mm_shuffle_ps (f01, f23, _MM_SHUFFLE (3, 1, 3, 1)));
        }
        else
        {
            const __m128d y0 = _mm_load_pd (y[0]) * _mm_load_pd (gain[0]);
            const __m128 f =
                _mm_cvtpd_ps (_mm_min_pd (_mm_set1_pd (floatMax), _mm_max_pd (_mm_set1_pd (-floatMax), y0)));
            lanes.squares = lanes.squares + _mm_cvtps_pd (_mm_mul_ps (f, f));
            _mm_store_ss (left, f);
            if (stereo)
                _mm_store_ss (right, _mm_shuffle_ps (f, f, 1));
        }
    }

    // Pass 3 over count finished samples: y[j], gain[j] to left[j], right[j].
    template <bool stereo>
    static inline __attribute__ ((always_inline)) void outputs (Lanes& lanes, float* left, float* right,
                                                                int count, const double (*y)[2],
                                                                const double (*gain)[2])
    {
        int j = 0;
        for (; j + 4 <= count; j += 4)
            output<stereo, 4> (lanes, left + j, stereo ? right + j : nullptr, y + j, gain + j);
        for (; j < count; ++j)
            output<stereo, 1> (lanes, left + j, stereo ? right + j : nullptr, y + j, gain + j);
    }

    template <bool stereo, int fixedP, int fixedN>
    static inline __attribute__ ((always_inline)) void
    runOf (Lanes& lanes, float* left, float* right, int n, const double (*coef)[2], const double (*mix)[2],
           const double (*gain)[2], float* historyLeft, float* historyRight)
    {
        if constexpr (fixedN >= 0)
            n = fixedN;
        const int p = fixedP >= 0 ? fixedP : lanes.pending;
        alignas (32) double x[maxRun][2], y[depth + maxRun][2];
        int i = 0;
        for (; i + 4 <= n; i += 4)
            input<stereo, 4> (lanes, left + i, stereo ? right + i : nullptr, x + i, historyLeft + i,
                              historyRight + i);
        for (; i < n; ++i)
            input<stereo, 1> (lanes, left + i, stereo ? right + i : nullptr, x + i, historyLeft + i,
                              historyRight + i);
        shelves<fixedP, fixedN> (lanes, p, n, coef, mix, x, y);

        // The finished samples: first the pending ones of the runs before (they lie just before this
        // run in the buffer), with their own gains, then this run's.
        const int done = finished (p, n), still = p + n - done;
        const int before = done < p ? done : p;
        outputs<stereo> (lanes, left - p, stereo ? right - p : nullptr, before, y, lanes.gain);
        outputs<stereo> (lanes, left, stereo ? right : nullptr, done - before, y + p, gain);
        // The gains of the samples left pending, before the next control step rewrites the fade.
        alignas (16) double carried[depth][2];
        for (int q = 0; q < still; ++q)
        {
            const int sample = done + q - p; // in this run (>= 0) or still one of the runs before
            _mm_store_pd (carried[q], _mm_load_pd (sample >= 0 ? gain[sample] : lanes.gain[p + sample]));
        }
        for (int q = 0; q < still; ++q)
            _mm_store_pd (lanes.gain[q], _mm_load_pd (carried[q]));
    }

    // The end of a call: the pending samples' second halves alone, with their run's coefficients;
    // left and right point just past the call's last sample.
    template <bool stereo>
    static inline __attribute__ ((always_inline)) void finish (Lanes& lanes, float* left, float* right)
    {
        const int p = lanes.pending;
        alignas (32) double y[depth][2];
        for (int q = 0; q < p; ++q)
        {
            const __m128d mid = _mm_load_pd (lanes.middle[q]);
            _mm_store_pd (y[q], highHalf (alone<false> (lanes, join (mid, mid), lanes.a, lanes.m)));
        }
        outputs<stereo> (lanes, left - p, stereo ? right - p : nullptr, p, y, lanes.gain);
        lanes.pending = 0;
    }

    // A run of count samples with one set of coefficients and one make-up fade (at most one
    // control interval, so a control interval at a time); a mono run reads zeros for the right
    // channel and writes nothing there.
    template <bool stereo>
    static inline __attribute__ ((always_inline)) void
    run (Lanes& lanes, float* left, float* right, int count, const double (*coef)[2], const double (*mix)[2],
         const double (*gain)[2], float* historyLeft, float* historyRight)
    {
        if (lanes.pending > 0 && count < depth)
            finish<stereo> (lanes, left, right);       // so the pending samples always come from one run
        if (count == maxRun && lanes.pending == depth) // the usual run
            return runOf<stereo, depth, maxRun> (lanes, left, right, count, coef, mix, gain, historyLeft,
                                                 historyRight);
        if (count == maxRun && lanes.pending == 0) // the first of a call that starts on a control step
            return runOf<stereo, 0, maxRun> (lanes, left, right, count, coef, mix, gain, historyLeft,
                                             historyRight);
        for (int i = 0; i < count; i += maxRun)
            runOf<stereo, -1, -1> (lanes, left + i, stereo ? right + i : nullptr,
                                   count - i < maxRun ? count - i : maxRun, coef, mix, gain + i,
                                   historyLeft + i, historyRight + i);
    }
};
} // namespace
} // namespace tiltengine
