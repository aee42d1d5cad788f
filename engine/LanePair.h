#pragma once

// Two doubles worked on side by side with the same IEEE arithmetic in each lane: one SSE2 register
// where the processor has SSE2 (every x86-64), two plain doubles elsewhere. Both give the same bits
// (no fused multiply-add: the engine is built with -ffp-contract=off).

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tiltengine
{
// The portable pair: lane 0 and lane 1 as two doubles.
struct ScalarPair
{
    double a, b;

    static ScalarPair load (const double* p) { return {p[0], p[1]}; }
    static ScalarPair loadAligned (const double* p) { return {p[0], p[1]}; }
    static ScalarPair both (double x) { return {x, x}; }
    static ScalarPair of (double x0, double x1) { return {x0, x1}; }
    void store (double* p) const
    {
        p[0] = a;
        p[1] = b;
    }
    double lane0() const { return a; }
    double lane1() const { return b; }
    // Lane 0 into both lanes of pairs[0], lane 1 into both lanes of pairs[1].
    void storeDuplicated (double (*pairs)[2]) const
    {
        pairs[0][0] = pairs[0][1] = a;
        pairs[1][0] = pairs[1][1] = b;
    }

    friend ScalarPair operator+ (ScalarPair x, ScalarPair y) { return {x.a + y.a, x.b + y.b}; }
    friend ScalarPair operator- (ScalarPair x, ScalarPair y) { return {x.a - y.a, x.b - y.b}; }
    friend ScalarPair operator* (ScalarPair x, ScalarPair y) { return {x.a * y.a, x.b * y.b}; }
    friend ScalarPair operator/ (ScalarPair x, ScalarPair y) { return {x.a / y.a, x.b / y.b}; }
    // y < x ? y : x, as std::min (x, y).
    static ScalarPair min (ScalarPair x, ScalarPair y)
    {
        return {y.a < x.a ? y.a : x.a, y.b < x.b ? y.b : x.b};
    }
    // x < y ? y : x, as std::max (x, y).
    static ScalarPair max (ScalarPair x, ScalarPair y)
    {
        return {x.a < y.a ? y.a : x.a, x.b < y.b ? y.b : x.b};
    }
    static ScalarPair sqrt (ScalarPair x) { return {std::sqrt (x.a), std::sqrt (x.b)}; }
    static ScalarPair abs (ScalarPair x) { return {std::fabs (x.a), std::fabs (x.b)}; }
    // x <= limit ? a : b, per lane.
    static ScalarPair choose (ScalarPair x, ScalarPair limit, ScalarPair a, ScalarPair b)
    {
        return {x.a <= limit.a ? a.a : b.a, x.b <= limit.b ? a.b : b.b};
    }

    // Two floats widened, non-finite values replaced by 0.
    static ScalarPair fromFloats (float x0, float x1)
    {
        const double d0 = x0, d1 = x1;
        return {std::isfinite (d0) ? d0 : 0.0, std::isfinite (d1) ? d1 : 0.0};
    }
    void toFloats (float& x0, float& x1) const
    {
        x0 = static_cast<float> (a);
        x1 = static_cast<float> (b);
    }
    // toFloats, and the two floats' squares (rounded to float) widened.
    ScalarPair toFloatsAndSquares (float& x0, float& x1) const
    {
        toFloats (x0, x1);
        return {static_cast<double> (x0 * x0), static_cast<double> (x1 * x1)};
    }
};

#if defined(__SSE2__)
// The SSE2 pair: lane 0 in the low half of the register.
struct Sse2Pair
{
    __m128d v;

    static Sse2Pair load (const double* p) { return {_mm_loadu_pd (p)}; }
    static Sse2Pair loadAligned (const double* p) { return {_mm_load_pd (p)}; } // 16-byte aligned p
    static Sse2Pair both (double x) { return {_mm_set1_pd (x)}; }
    static Sse2Pair of (double x0, double x1) { return {_mm_set_pd (x1, x0)}; }
    void store (double* p) const { _mm_storeu_pd (p, v); }
    double lane0() const { return _mm_cvtsd_f64 (v); }
    double lane1() const { return _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v)); }
    void storeDuplicated (double (*pairs)[2]) const // pairs 16-byte aligned
    {
        _mm_store_pd (pairs[0], _mm_unpacklo_pd (v, v));
        _mm_store_pd (pairs[1], _mm_unpackhi_pd (v, v));
    }

    friend Sse2Pair operator+ (Sse2Pair x, Sse2Pair y) { return {_mm_add_pd (x.v, y.v)}; }
    friend Sse2Pair operator- (Sse2Pair x, Sse2Pair y) { return {_mm_sub_pd (x.v, y.v)}; }
    friend Sse2Pair operator* (Sse2Pair x, Sse2Pair y) { return {_mm_mul_pd (x.v, y.v)}; }
    friend Sse2Pair operator/ (Sse2Pair x, Sse2Pair y) { return {_mm_div_pd (x.v, y.v)}; }
    // minpd (y, x) = y < x ? y : x and maxpd (y, x) = y > x ? y : x, as std::min and std::max.
    static Sse2Pair min (Sse2Pair x, Sse2Pair y) { return {_mm_min_pd (y.v, x.v)}; }
    static Sse2Pair max (Sse2Pair x, Sse2Pair y) { return {_mm_max_pd (y.v, x.v)}; }
    static Sse2Pair sqrt (Sse2Pair x) { return {_mm_sqrt_pd (x.v)}; }
    static Sse2Pair abs (Sse2Pair x) { return {_mm_andnot_pd (_mm_set1_pd (-0.0), x.v)}; }
    static Sse2Pair choose (Sse2Pair x, Sse2Pair limit, Sse2Pair a, Sse2Pair b)
    {
        const __m128d m = _mm_cmple_pd (x.v, limit.v);
        return {_mm_or_pd (_mm_and_pd (m, a.v), _mm_andnot_pd (m, b.v))};
    }

    // x - x is 0 for a finite x and NaN for an infinity or a NaN: the mask keeps finite lanes.
    static Sse2Pair fromFloats (float x0, float x1)
    {
        const __m128d x = _mm_cvtps_pd (_mm_unpacklo_ps (_mm_set_ss (x0), _mm_set_ss (x1)));
        const __m128d d = _mm_sub_pd (x, x);
        return {_mm_and_pd (x, _mm_cmpord_pd (d, d))}; // d is not NaN: x is finite
    }
    void toFloats (float& x0, float& x1) const
    {
        const __m128 f = _mm_cvtpd_ps (v);
        _mm_store_ss (&x0, f);
        _mm_store_ss (&x1, _mm_shuffle_ps (f, f, 1));
    }
    Sse2Pair toFloatsAndSquares (float& x0, float& x1) const
    {
        const __m128 f = _mm_cvtpd_ps (v);
        _mm_store_ss (&x0, f);
        _mm_store_ss (&x1, _mm_shuffle_ps (f, f, 1));
        return {_mm_cvtps_pd (_mm_mul_ps (f, f))};
    }
};

using FastPair = Sse2Pair;
#else
using FastPair = ScalarPair;
#endif
} // namespace tiltengine
