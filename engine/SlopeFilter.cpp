#include "engine/SlopeFilter.h"

#include <algorithm>
#include <cmath>

namespace tiltengine
{
namespace
{
constexpr double pi = 3.141592653589793238462643383279502884;

// One shelf with linear high-frequency gain e (r0 = sqrt e) and half-gain corner c (Hz).
void designShelf (double sampleRate, double e, double r0, double c, double& coef, double& mix)
{
    const double wc = r0 * c;                 // prototype pole frequency
    const double l = (0.5 * sampleRate) / wc; // Nyquist relative to the pole
    const double fm = std::min (0.4 * sampleRate, c);
    const double q = fm / wc;
    const double p = q * q / (q * q + 1.0); // prototype high-pass power at fm
    const double o = std::sqrt ((l * l / (l * l + 1.0) - p) / p);
    const double t = std::tan (pi * fm / sampleRate);
    coef = o * t / (o * t + 1.0);
    mix = std::sqrt ((e * e * l * l + 1.0) / (l * l + 1.0)) - 1.0; // 1 + mix = prototype gain at Nyquist
}
} // namespace

void designSlope (double sampleRate, double log2Pivot, double tilt, std::array<double, 6>& coef,
                  std::array<double, 6>& mix)
{
    for (int i = 0; i < numShelfPairs; ++i)
    {
        const auto iu = static_cast<size_t> (i);
        const double e = std::pow (10.0, CORNER_WEIGHTS[iu] * tilt / 20.0);
        const double r0 = std::sqrt (e);
        designShelf (sampleRate, e, r0, std::exp2 (log2Pivot - CORNER_OCTAVES[iu]), coef[2 * iu],
                     mix[2 * iu]);
        designShelf (sampleRate, e, r0, std::exp2 (log2Pivot + CORNER_OCTAVES[iu]), coef[2 * iu + 1],
                     mix[2 * iu + 1]);
    }
}
} // namespace tiltengine
