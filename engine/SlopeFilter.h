#pragma once

#include <array>

// The slope: six first-order high shelves in three pairs placed symmetrically about the pivot.
namespace tiltengine
{
constexpr int numShelfPairs = 3;

// Octaves from the pivot to the corners of pair i.
constexpr std::array<double, numShelfPairs> CORNER_OCTAVES{0.5, 1.5, 2.5};
// dB of high-frequency shelf gain per dB/oct of tilt, for both shelves of pair i.
constexpr std::array<double, numShelfPairs> CORNER_WEIGHTS{1.087341, 0.646918, 1.931316};

// Sum of CORNER_WEIGHTS: the cascade's gain at the pivot is tilt x this, in dB.
constexpr double cornerWeightSum = CORNER_WEIGHTS[0] + CORNER_WEIGHTS[1] + CORNER_WEIGHTS[2];

// Designs shelf k = 2i (corner pivot x 2^-CORNER_OCTAVES[i]) and k = 2i + 1 (pivot x 2^+CORNER_OCTAVES[i])
// from the sample rate (Hz), the pivot (log2 Hz) and the tilt (dB/oct). Each digital shelf matches
// the analog prototype (e s + wc) / (s + wc) at Nyquist and at fm = min(corner, 0.4 rate).
void designSlope (double sampleRate, double log2Pivot, double tilt, std::array<double, 6>& coef,
                  std::array<double, 6>& mix);

// One sample through the six shelves, in order, with one channel's integrator states.
// Per shelf: v = (x - s) a; lp = v + s; s' = lp + v; x' = x + m (x - lp).
inline double runShelves (double x, const double* coef, const double* mix, double* state)
{
    for (int k = 0; k < 6; ++k)
    {
        const double s = state[k];
        const double v = (x - s) * coef[k];
        const double lp = v + s;
        state[k] = lp + v;
        x = x + mix[k] * (x - lp);
    }
    return x;
}
} // namespace tiltengine
