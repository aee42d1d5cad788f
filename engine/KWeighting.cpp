/*
 * Builds both filters by the bilinear transform, with k as the prewarped corner frequency, and
 * evaluates the power response of either one. Both divide their feedback terms by a0, so
 * powerGainAt can take the denominator's leading coefficient as 1.
 */
#include "engine/KWeighting.h"

#include <cmath>
#include <complex>

namespace tiltengine
{
Biquad kWeightingShelf (double sampleRate)
{
    const double k = std::tan (5284.078578647628 / sampleRate); // pi x 1681.974450955533 Hz
    const double vh = std::pow (10.0, 0.19999219269866736);     // 3.999843853973347 dB
    const double vb = std::pow (vh, 0.4996667741545416);
    const double q = 0.7071752369554196;
    const double a0 = 1.0 + k / q + k * k;
    return {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
            2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

Biquad kWeightingHighPass (double sampleRate)
{
    const double k = std::tan (119.8061151453059 / sampleRate); // pi x 38.13547087602444 Hz
    const double q = 0.5003270373238773;
    const double a0 = 1.0 + k / q + k * k;
    // The numerator is not divided by a0, so the gain at Nyquist is a0, about 1.005 at 48 kHz.
    return {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

double powerGainAt (const Biquad& stage, double w)
{
    const std::complex<double> z = std::polar (1.0, -w);
    const std::complex<double> z2 = z * z;
    const std::complex<double> h =
        (stage[0] + stage[1] * z + stage[2] * z2) / (1.0 + stage[3] * z + stage[4] * z2);
    return std::norm (h);
}
} // namespace tiltengine
