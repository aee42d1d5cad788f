// The shelf design four shelves at a time in AVX registers: this file alone is compiled with -mavx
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
    friend Avx4 operator+ (Avx4 x, Avx4 y) { return {_mm256_add_pd (x.v, y.v)}; }
    friend Avx4 operator- (Avx4 x, Avx4 y) { return {_mm256_sub_pd (x.v, y.v)}; }
    friend Avx4 operator* (Avx4 x, Avx4 y) { return {_mm256_mul_pd (x.v, y.v)}; }
    friend Avx4 operator/ (Avx4 x, Avx4 y) { return {_mm256_div_pd (x.v, y.v)}; }
    static Avx4 min (Avx4 x, Avx4 y) { return {_mm256_min_pd (y.v, x.v)}; } // y < x ? y : x
    static Avx4 max (Avx4 x, Avx4 y) { return {_mm256_max_pd (y.v, x.v)}; } // y > x ? y : x
    static Avx4 sqrt (Avx4 x) { return {_mm256_sqrt_pd (x.v)}; }
    static Avx4 choose (Avx4 x, Avx4 limit, Avx4 a, Avx4 b) // x <= limit ? a : b
    {
        return {_mm256_blendv_pd (b.v, a.v, _mm256_cmp_pd (x.v, limit.v, _CMP_LE_OQ))};
    }
};
} // namespace

void designShelvesAvx (double sampleRate, double pivotHz, const SlopeTiltTerms& terms, double* coef,
                       double* mix)
{
    alignas (32) double c[numShelfLanes], m[numShelfLanes];
    designLanes<Avx4> (sampleRate, pivotHz, terms, 0, c, m);
    designLanes<Avx4> (sampleRate, pivotHz, terms, 4, c, m);
    for (int k = 0; k < numShelves; ++k)
    {
        coef[k] = c[k];
        mix[k] = m[k];
    }
}
} // namespace tiltengine
#endif
