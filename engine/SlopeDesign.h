#pragma once

// The shelf design's lane-wise core, shared by the baseline build and the AVX build of it (which is
// compiled as a file of its own, with -mavx). Internal linkage in each file that includes it, so
// the two builds never stand in for each other at link time. Pair is a lane type with +, -, *, /,
// min, sqrt, load (aligned), both and store; every lane gets the same IEEE operations.

#include "engine/SlopeFilter.h"

namespace tiltengine
{
namespace
{
constexpr double designPi = 3.141592653589793238462643383279502884;

// tan x = x / (1 - x^2 / (3 - x^2 / (5 - ... x^2 / 19))), evaluated from the innermost term.
template <typename Pair> inline __attribute__ ((always_inline)) Pair tanByContinuedFraction (Pair x)
{
    const Pair x2 = x * x;
    Pair d = Pair::both (19.0);
    for (int k = 9; k >= 1; --k)
        d = Pair::both (2.0 * k - 1.0) - x2 / d;
    return x / d;
}

// 2^-CORNER_OCTAVES[i] and 2^+CORNER_OCTAVES[i]: the corners of shelves 2i and 2i + 1 relative to
// the pivot (two more lanes pad the six to eight).
alignas (32) const double cornerRatios[8] = {
    0.70710678118654752440, 1.41421356237309504880, 0.35355339059327376220, 2.82842712474619009760,
    0.17677669529663688110, 5.65685424949238019521, 0.17677669529663688110, 5.65685424949238019521,
};

// Shelves `first` to `first + lanes - 1` (lanes = the width of V), into coef and mix at `first`.
template <typename Pair>
inline __attribute__ ((always_inline)) void designLanes (double sampleRate, double pivotHz,
                                                         const SlopeTiltTerms& terms, int first, double* coef,
                                                         double* mix)
{
    const Pair half = Pair::both (0.5 * sampleRate), top = Pair::both (0.4 * sampleRate);
    const Pair rate = Pair::both (sampleRate), one = Pair::both (1.0), piPair = Pair::both (designPi);
    {
        const int i = first;
        const Pair c = Pair::both (pivotHz) * Pair::load (cornerRatios + i); // corners (Hz)
        const Pair r0 = Pair::load (terms.r0 + i), e2 = Pair::load (terms.e2 + i);
        const Pair wc = r0 * c;             // prototype pole frequency
        const Pair l = half / wc;           // Nyquist relative to the pole
        const Pair fm = Pair::min (top, c); // where the high-pass response is matched
        const Pair q = fm / wc;
        const Pair p = q * q / (q * q + one); // prototype high-pass power at fm
        const Pair l2 = l * l;
        const Pair o = Pair::sqrt ((l2 / (l2 + one) - p) / p);
        const Pair t = tanByContinuedFraction (piPair * fm / rate);
        const Pair ot = o * t;
        (ot / (ot + one)).store (coef + i);
        (Pair::sqrt ((e2 * l * l + one) / (l2 + one)) - one).store (mix + i); // 1 + mix: gain at Nyquist
    }
}

} // namespace
} // namespace tiltengine
