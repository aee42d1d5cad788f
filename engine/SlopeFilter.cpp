#include "engine/SlopeFilter.h"

#include "engine/LanePair.h"

#include <cmath>

namespace tiltengine
{
namespace
{
constexpr double pi = 3.141592653589793238462643383279502884;

// tan x = x / (1 - x^2 / (3 - x^2 / (5 - ... x^2 / 19))), evaluated from the innermost term.
template <typename Pair> Pair tanByContinuedFraction (Pair x)
{
    const Pair x2 = x * x;
    Pair d = Pair::both (19.0);
    for (int k = 9; k >= 1; --k)
        d = Pair::both (2.0 * k - 1.0) - x2 / d;
    return x / d;
}

// 2^-CORNER_OCTAVES[i] and 2^+CORNER_OCTAVES[i]: the corners of pair i relative to the pivot.
const double cornerRatios[numShelfPairs][2] = {
    {0.70710678118654752440, 1.41421356237309504880},
    {0.35355339059327376220, 2.82842712474619009760},
    {0.17677669529663688110, 5.65685424949238019521},
};

template <typename Pair>
void designPairs (double sampleRate, double log2Pivot, const SlopeTiltTerms& terms, double* coef, double* mix)
{
    const double pivotHz = std::exp2 (log2Pivot);
    const Pair half = Pair::both (0.5 * sampleRate), top = Pair::both (0.4 * sampleRate);
    const Pair rate = Pair::both (sampleRate), one = Pair::both (1.0), piPair = Pair::both (pi);
    for (int i = 0; i < numShelfPairs; ++i)
    {
        const Pair c = Pair::both (pivotHz) * Pair::load (cornerRatios[i]); // lower, upper corner (Hz)
        const Pair r0 = Pair::both (terms.r0[i]), e2 = Pair::both (terms.e2[i]);
        const Pair wc = r0 * c;             // prototype pole frequency
        const Pair l = half / wc;           // Nyquist relative to the pole
        const Pair fm = Pair::min (top, c); // where the high-pass response is matched
        const Pair q = fm / wc;
        const Pair p = q * q / (q * q + one); // prototype high-pass power at fm
        const Pair l2 = l * l;
        const Pair o = Pair::sqrt ((l2 / (l2 + one) - p) / p);
        const Pair t = tanByContinuedFraction (piPair * fm / rate);
        const Pair ot = o * t;
        (ot / (ot + one)).store (coef + 2 * i);
        (Pair::sqrt ((e2 * l * l + one) / (l2 + one)) - one).store (mix + 2 * i); // 1 + mix: gain at Nyquist
    }
}
} // namespace

SlopeTiltTerms slopeTiltTerms (double tilt)
{
    SlopeTiltTerms terms{};
    for (int i = 0; i < numShelfPairs; ++i)
    {
        const auto iu = static_cast<size_t> (i);
        terms.e[i] = std::pow (10.0, CORNER_WEIGHTS[iu] * tilt / 20.0);
        terms.r0[i] = std::sqrt (terms.e[i]);
        terms.e2[i] = terms.e[i] * terms.e[i];
    }
    return terms;
}

void designShelves (double sampleRate, double log2Pivot, const SlopeTiltTerms& terms, double* coef,
                    double* mix)
{
    designPairs<FastPair> (sampleRate, log2Pivot, terms, coef, mix);
}

void designSlope (double sampleRate, double log2Pivot, double tilt, std::array<double, 6>& coef,
                  std::array<double, 6>& mix)
{
    designShelves (sampleRate, log2Pivot, slopeTiltTerms (tilt), coef.data(), mix.data());
}

double tanOfDesignAngle (double x)
{
    return tanByContinuedFraction (ScalarPair::both (x)).lane0();
}
} // namespace tiltengine
