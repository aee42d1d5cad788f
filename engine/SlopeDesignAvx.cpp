// The shelf design four shelves, then two, at a time in AVX registers: this file alone is compiled with -mavx
// and is called only on processors that have AVX. It uses no inline function of the standard
// library, so nothing built here can replace a baseline copy at link time.
#include "engine/SlopeDesign.h"
#include "engine/SlopeFilter.h"

#if defined(__AVX__)
#include <immintrin.h>

namespace tiltengine
{
namespace
{
// Four lanes, the same IEEE operations per lane as the pair types.
struct Avx4
{
    __m256d v;

    static Avx4 load (const double* p) { return {_mm256_load_pd (p)}; }
    static Avx4 both (double x) { return {_mm256_set1_pd (x)}; }
    void store (double* p) const { _mm256_storeu_pd (p, v); }
    // Lane k into both lanes of pairs[k] (32-byte aligned pairs).
    void storeDuplicated (double (*pairs)[2]) const
    {
        const __m256d low = _mm256_unpacklo_pd (v, v), high = _mm256_unpackhi_pd (v, v); // 0 0 2 2, 1 1 3 3
        _mm256_store_pd (pairs[0], _mm256_permute2f128_pd (low, high, 0x20));
        _mm256_store_pd (pairs[2], _mm256_permute2f128_pd (low, high, 0x31));
    }
    friend Avx4 operator+ (Avx4 x, Avx4 y) { return {_mm256_add_pd (x.v, y.v)}; }
    friend Avx4 operator- (Avx4 x, Avx4 y) { return {_mm256_sub_pd (x.v, y.v)}; }
    friend Avx4 operator* (Avx4 x, Avx4 y) { return {_mm256_mul_pd (x.v, y.v)}; }
    friend Avx4 operator/ (Avx4 x, Avx4 y) { return {_mm256_div_pd (x.v, y.v)}; }
    static Avx4 min (Avx4 x, Avx4 y) { return {_mm256_min_pd (y.v, x.v)}; } // y < x ? y : x
    static Avx4 max (Avx4 x, Avx4 y) { return {_mm256_max_pd (y.v, x.v)}; } // y > x ? y : x
    static Avx4 sqrt (Avx4 x) { return {_mm256_sqrt_pd (x.v)}; }
    static Avx4 choose (Avx4 x, Avx4 limit, Avx4 a, Avx4 b) // x <= limit ? a : b
    {
        const __m256d mask = _mm256_cmp_pd (x.v, limit.v, _CMP_LE_OQ);
        return {_mm256_or_pd (_mm256_and_pd (mask, a.v), _mm256_andnot_pd (mask, b.v))};
    }
};

// Two lanes in the low half of an AVX register (VEX-encoded SSE2 operations).
struct Avx2Lanes
{
    __m128d v;

    static Avx2Lanes load (const double* p) { return {_mm_load_pd (p)}; }
    static Avx2Lanes both (double x) { return {_mm_set1_pd (x)}; }
    void storeDuplicated (double (*pairs)[2]) const
    {
        _mm_store_pd (pairs[0], _mm_unpacklo_pd (v, v));
        _mm_store_pd (pairs[1], _mm_unpackhi_pd (v, v));
    }
    friend Avx2Lanes operator+ (Avx2Lanes x, Avx2Lanes y) { return {_mm_add_pd (x.v, y.v)}; }
    friend Avx2Lanes operator- (Avx2Lanes x, Avx2Lanes y) { return {_mm_sub_pd (x.v, y.v)}; }
    friend Avx2Lanes operator* (Avx2Lanes x, Avx2Lanes y) { return {_mm_mul_pd (x.v, y.v)}; }
    friend Avx2Lanes operator/ (Avx2Lanes x, Avx2Lanes y) { return {_mm_div_pd (x.v, y.v)}; }
    static Avx2Lanes min (Avx2Lanes x, Avx2Lanes y) { return {_mm_min_pd (y.v, x.v)}; }
    static Avx2Lanes max (Avx2Lanes x, Avx2Lanes y) { return {_mm_max_pd (y.v, x.v)}; }
    static Avx2Lanes sqrt (Avx2Lanes x) { return {_mm_sqrt_pd (x.v)}; }
    static Avx2Lanes choose (Avx2Lanes x, Avx2Lanes limit, Avx2Lanes a, Avx2Lanes b)
    {
        const __m128d mask = _mm_cmple_pd (x.v, limit.v);
        return {_mm_or_pd (_mm_and_pd (mask, a.v), _mm_andnot_pd (mask, b.v))};
    }
};
} // namespace

void designShelfLanesAvx (double pivotHz, const SlopeTiltTerms& terms, double (*coef)[2],
                          double (*mix)[2]) SLANTWELL_NONBLOCKING
{
    designLanes<Avx4> (pivotHz, terms, 0, coef, mix);      // shelves 0 to 3
    designLanes<Avx2Lanes> (pivotHz, terms, 4, coef, mix); // 4 and 5
}
} // namespace tiltengine
#endif
