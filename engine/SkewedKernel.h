#pragma once

// The per-sample loop for AVX processors, included only by EngineFrameAvx.cpp (compiled with -mavx,
// called only where the processor has AVX). Internal linkage and no inline function of the standard
// library, so nothing built here can stand in for a baseline copy at link time.
//
// A run (at most one control interval) goes in three passes over its samples:
//  1. inputs, four samples at a time: widen nothing yet, clean non-finite floats to 0 (as floats:
//     a float is finite exactly when its double is), write them to the history rings, keep the
//     largest magnitude, then widen each sample's pair (left, right) to doubles;
//  2. the six shelves, sample by sample: the first three shelves of a sample and the last three of
//     the sample two before it side by side in one four-lane register (lanes: first half left,
//     right; second half left, right), so each step of three runs two halves of the cascade at once
//     and no step waits for the one before it. A run starts with first halves alone and ends with
//     second halves alone, as the coefficients may change between runs;
//  3. outputs, four samples at a time: times the make-up gain, limited to the float range, rounded
//     to float, and each float's square (in single precision) added in double to its channel's sum
//     in sample order.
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

    struct Lanes
    {
        __m256d state[half]; // shelf k (low lanes: left, right) and shelf k + 3 (high lanes)
        __m256 peak;         // largest |dry input| of the hop so far: lanes 0-3 left, 4-7 right
        __m128d squares;     // sums of the output's squares: left, right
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

    // Pass 2: y[j] = the six shelves on x[j], j < count.
    template <int count>
    static inline __attribute__ ((always_inline)) void shelves (Lanes& lanes, int n, const double (*coef)[2],
                                                                const double (*mix)[2], const double (*x)[2],
                                                                double (*y)[2])
    {
        if constexpr (count > 0)
            n = count;
        __m256d a[half], m[half];
        for (int k = 0; k < half; ++k)
        {
            a[k] = join (_mm_load_pd (coef[k]), _mm_load_pd (coef[k + half]));
            m[k] = join (_mm_load_pd (mix[k]), _mm_load_pd (mix[k + half]));
        }

        // Sample i's first half beside sample i - 2's second half. The first two samples start with
        // their first halves alone and the last two end with their second halves alone; a half
        // that runs alone keeps the other half's states as they were.
        auto alone = [&] (__m256d in, bool firstHalf)
        {
            __m256d before[half];
            for (int k = 0; k < half; ++k)
                before[k] = lanes.state[k];
            steps (in, lanes.state, a, m);
            for (int k = 0; k < half; ++k)
                lanes.state[k] = firstHalf ? _mm256_blend_pd (lanes.state[k], before[k], 0xc)
                                           : _mm256_blend_pd (lanes.state[k], before[k], 0x3);
            return in;
        };
        const __m128d x0 = _mm_load_pd (x[0]);
        __m128d newer = lowHalf (alone (join (x0, x0), true)), older = newer;
        if (n > 1)
        {
            const __m128d x1 = _mm_load_pd (x[1]);
            older = newer;
            newer = lowHalf (alone (join (x1, x1), true));
        }
        for (int i = 2; i < n; ++i)
        {
            __m256d q = join (_mm_load_pd (x[i]), older);
            steps (q, lanes.state, a, m);
            _mm_store_pd (y[i - 2], highHalf (q));
            older = newer;
            newer = lowHalf (q);
        }
        if (n > 1)
            _mm_store_pd (y[n - 2], highHalf (alone (join (older, older), false)));
        _mm_store_pd (y[n - 1], highHalf (alone (join (newer, newer), false)));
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

    template <bool stereo, int count>
    static inline __attribute__ ((always_inline)) void
    runOf (Lanes& lanes, float* left, float* right, int n, const double (*coef)[2], const double (*mix)[2],
           const double (*gain)[2], float* historyLeft, float* historyRight)
    {
        if constexpr (count > 0)
            n = count;
        alignas (32) double x[maxRun][2], y[maxRun][2];
        int i = 0;
        for (; i + 4 <= n; i += 4)
            input<stereo, 4> (lanes, left + i, stereo ? right + i : nullptr, x + i, historyLeft + i,
                              historyRight + i);
        for (; i < n; ++i)
            input<stereo, 1> (lanes, left + i, stereo ? right + i : nullptr, x + i, historyLeft + i,
                              historyRight + i);
        shelves<count> (lanes, n, coef, mix, x, y);
        for (i = 0; i + 4 <= n; i += 4)
            output<stereo, 4> (lanes, left + i, stereo ? right + i : nullptr, y + i, gain + i);
        for (; i < n; ++i)
            output<stereo, 1> (lanes, left + i, stereo ? right + i : nullptr, y + i, gain + i);
    }

    // A run of count samples with one set of coefficients (at most one control interval, so one
    // make-up fade: a control interval at a time); a mono run reads zeros for the right channel and
    // writes nothing there.
    template <bool stereo>
    static inline __attribute__ ((always_inline)) void
    run (Lanes& lanes, float* left, float* right, int count, const double (*coef)[2], const double (*mix)[2],
         const double (*gain)[2], float* historyLeft, float* historyRight)
    {
        if (count == maxRun)
            return runOf<stereo, maxRun> (lanes, left, right, count, coef, mix, gain, historyLeft,
                                          historyRight);
        for (int i = 0; i < count; i += maxRun)
            runOf<stereo, 0> (lanes, left + i, stereo ? right + i : nullptr,
                              count - i < maxRun ? count - i : maxRun, coef, mix, gain + i, historyLeft + i,
                              historyRight + i);
    }
};
} // namespace
} // namespace tiltengine
