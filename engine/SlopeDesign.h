#pragma once

// The shelf design's lane-wise core, shared by the baseline build and the AVX build of it (which is
// compiled as a file of its own, with -mavx). Internal linkage in each file that includes it, so
// the two builds never stand in for each other at link time. Pair is a lane type with +, -, *, /,
// min, max, sqrt, choose, load (aligned), both and store; every lane gets the same IEEE operations.

#include "engine/SlopeFilter.h"

namespace tiltengine
{
namespace
{
constexpr double designPi = 3.141592653589793238462643383279502884;

// tan x for 0 <= x <= 0.4 pi: a rational approximation of tan y on y = min(x, pi/2 - x) <= pi/4,
// tan y = y + y z P(z) / Q(z) with z = y^2 (the coefficients of Moshier's Cephes library), and
// for x > pi/4 its reciprocal. Within 3 units in the last place of the correctly rounded value.
template <typename Pair> inline __attribute__ ((always_inline)) Pair designTan (Pair x)
{
    const Pair y = Pair::min (x, Pair::both (0.5 * designPi) - x);
    const Pair z = y * y;
    const Pair p = (Pair::both (-1.30936939181383777646e4) * z + Pair::both (1.15351664838587416140e6)) * z +
                   Pair::both (-1.79565251976484877988e7);
    const Pair q =
        (((z + Pair::both (1.36812963470692954678e4)) * z + Pair::both (-1.32089234440210967447e6)) * z +
         Pair::both (2.50083801823357915839e7)) *
            z +
        Pair::both (-5.38695755929454629881e7);
    const Pair n = y * q + y * (z * p); // tan y = n / q
    const Pair quarter = Pair::both (0.25 * designPi);
    return Pair::choose (x, quarter, n, q) / Pair::choose (x, quarter, q, n);
}

// 2^-CORNER_OCTAVES[i] and 2^+CORNER_OCTAVES[i]: the corners of shelves 2i and 2i + 1 relative to
// the pivot (two more lanes pad the six to eight).
alignas (32) const double cornerRatios[numShelfLanes] = {
    0.70710678118654752440, 1.41421356237309504880, 0.35355339059327376220, 2.82842712474619009760,
    0.17677669529663688110, 5.65685424949238019521, 0.17677669529663688110, 5.65685424949238019521,
};

// Shelves first .. first + width - 1 of the design (width = the lanes of Pair). With e the shelf's
// high-frequency gain, c its corner, wc = sqrt(e) c, l = (rate / 2) / wc, fm = min(c, 0.4 rate),
// q = fm / wc and p = q^2 / (q^2 + 1), the design is
//   o = sqrt((l^2 / (l^2 + 1) - p) / p), t = tan(pi fm / rate), coef = o t / (o t + 1),
//   mix = sqrt((e^2 l^2 + 1) / (l^2 + 1)) - 1,
// computed here with u = 1 / l^2 = 4 e c^2 / rate^2 and g = 1 / q^2 + ... as
//   o = sqrt((g - u) / (1 + u)), g = e c^2 / fm^2 = max(e, 1.5625 u),
//   mix = sqrt((e^2 + u) / (1 + u)) - 1,
// the same values with three divisions, two of them side by side, instead of seven in a row.
// Each shelf's coefficient and mix go to coef[k] and mix[k] as a pair of equal lanes (one per
// channel of the sample loop).
template <typename Pair>
inline __attribute__ ((always_inline)) void designLanes (double pivotHz, const SlopeTiltTerms& terms,
                                                         int first, double (*coef)[2], double (*mix)[2])
{
    const Pair one = Pair::both (1.0);
    const Pair c = Pair::both (pivotHz) * Pair::load (cornerRatios + first); // corners (Hz)
    const Pair e = Pair::load (terms.e + first), e2 = Pair::load (terms.e2 + first);
    const Pair u = Pair::load (terms.e4PerRate2 + first) * (c * c);
    const Pair fm =
        Pair::min (Pair::load (terms.topCorner + first), c); // where the high-pass response is matched
    const Pair g = Pair::max (e, Pair::both (1.5625) * u);
    const Pair inverse = one / (one + u);
    const Pair o = Pair::sqrt ((g - u) * inverse);
    const Pair ot = o * designTan (fm * Pair::load (terms.piPerRate + first));
    (ot / (ot + one)).storeDuplicated (coef + first);
    // 1 + mix: the gain at Nyquist; divided, not multiplied by the inverse, so that e = 1 (tilt 0)
    // gives exactly 0.
    (Pair::sqrt ((e2 + u) / (one + u)) - one).storeDuplicated (mix + first);
}
} // namespace
} // namespace tiltengine
