#pragma once

#include <array>

#include "engine/Nonblocking.h"

// The slope: six first-order high shelves in three pairs placed symmetrically about the pivot.
namespace tiltengine
{
constexpr int numShelfPairs = 3;
constexpr int numShelves = 2 * numShelfPairs;
constexpr int numShelfLanes = 8; // the six shelves padded to two groups of four lanes

// Octaves from the pivot to the corners of pair i.
constexpr std::array<double, numShelfPairs> CORNER_OCTAVES{0.5, 1.5, 2.5};
// dB of high-frequency shelf gain per dB/oct of tilt, for both shelves of pair i.
constexpr std::array<double, numShelfPairs> CORNER_WEIGHTS{1.087341, 0.646918, 1.931316};

// Sum of CORNER_WEIGHTS: the cascade's gain at the pivot is tilt x this, in dB.
constexpr double cornerWeightSum = CORNER_WEIGHTS[0] + CORNER_WEIGHTS[1] + CORNER_WEIGHTS[2];

// The parts of the design that depend on the tilt and the rate alone, per shelf k (pair i = k / 2;
// two more lanes pad the six to eight): the linear high-frequency gain e = 10^(CORNER_WEIGHTS[i] x
// tilt / 20), r0 = sqrt e, e^2 and 4 e / rate^2; and in every lane 0.4 rate and pi / rate.
struct SlopeTiltTerms
{
    alignas (32) double e[numShelfLanes], r0[numShelfLanes], e2[numShelfLanes], e4PerRate2[numShelfLanes];
    alignas (32) double topCorner[numShelfLanes], piPerRate[numShelfLanes];
};
SlopeTiltTerms slopeTiltTerms (double tilt, double sampleRate) SLANTWELL_NONBLOCKING;

// Designs shelf k = 2i (corner c = pivot x 2^-CORNER_OCTAVES[i]) and k = 2i + 1 (pivot x
// 2^+CORNER_OCTAVES[i]) from the pivot (log2 Hz) and the tilt and rate terms. Each
// digital shelf matches the analog prototype (e s + wc) / (s + wc), wc = r0 c, at Nyquist and at
// fm = min(c, 0.4 rate).
void designShelves (double log2Pivot, const SlopeTiltTerms& terms, double* coef, double* mix);

// The same design with shelf k's values in both lanes of coef[k] and mix[k] (32-byte aligned), as
// the sample loop reads them.
void designShelfLanes (double log2Pivot, const SlopeTiltTerms& terms, double (*coef)[2],
                       double (*mix)[2]) SLANTWELL_NONBLOCKING;
// The same from the pivot in Hz, in the baseline build and in the AVX build (for processors that
// have AVX).
void designShelfLanesFor (double pivotHz, const SlopeTiltTerms& terms, double (*coef)[2],
                          double (*mix)[2]) SLANTWELL_NONBLOCKING;
void designShelfLanesAvx (double pivotHz, const SlopeTiltTerms& terms, double (*coef)[2],
                          double (*mix)[2]) SLANTWELL_NONBLOCKING;

// The same for a tilt in dB/oct.
void designSlope (double sampleRate, double log2Pivot, double tilt, std::array<double, numShelves>& coef,
                  std::array<double, numShelves>& mix);

// The design in the portable lane pair, for tests that hold the fast builds to it.
void designShelvesPortable (double log2Pivot, const SlopeTiltTerms& terms, double* coef, double* mix);

// The design's tangent, for 0 <= x <= 0.4 pi.
double tanOfDesignAngle (double x);

// One sample through the six shelves, in order, with one channel's integrator states.
// Per shelf: v = (x - s) a; lp = v + s; s' = lp + v; x' = x + m (x - lp).
inline double runShelves (double x, const double* coef, const double* mix, double* state)
{
    for (int k = 0; k < numShelves; ++k)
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
