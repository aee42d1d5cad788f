/*
 * Turns a tilt, a sample rate and a pivot into the coefficient and mix of each of the six shelves.
 * slopeTiltTerms computes what depends on tilt and rate alone, so its result can be reused while
 * only the pivot moves. The design functions combine those terms with the pivot by running
 * designLanes in one of three lane builds, which writes each value twice. fromLanes then reduces
 * that to one value per shelf for callers that want plain arrays.
 */
#include "engine/SlopeFilter.h"

#include "engine/LanePair.h"
#include "engine/SlopeDesign.h"

#include <algorithm>
#include <cmath>

namespace tiltengine
{
namespace
{
void designLanesPortable (double log2Pivot, const SlopeTiltTerms& terms, double (*coef)[2], double (*mix)[2])
{
    const double pivotHz = std::exp2 (log2Pivot);
    for (int first = 0; first < numShelves; first += 2)
        designLanes<ScalarPair> (pivotHz, terms, first, coef, mix);
}

void fromLanes (const double (*coefLanes)[2], const double (*mixLanes)[2], double* coef, double* mix)
{
    for (int k = 0; k < numShelves; ++k)
    {
        coef[k] = coefLanes[k][0];
        mix[k] = mixLanes[k][0];
    }
}
} // namespace

SlopeTiltTerms slopeTiltTerms (double tilt, double sampleRate) SLANTWELL_NONBLOCKING
{
    SlopeTiltTerms terms{};
    for (int k = 0; k < numShelfLanes; ++k)
    {
        // Padding lanes 6 and 7 clamp to shelf 5, so i = 2 and they repeat the last pair, as
        // cornerRatios does.
        const auto i = static_cast<size_t> (std::min (k, numShelves - 1) / 2);
        terms.e[k] = std::pow (10.0, CORNER_WEIGHTS[i] * tilt / 20.0);
        terms.r0[k] = std::sqrt (terms.e[k]);
        terms.e2[k] = terms.e[k] * terms.e[k];
        terms.e4PerRate2[k] = terms.e[k] * (4.0 / (sampleRate * sampleRate));
        // Caps the matching frequency so that the angle given to designTan stays within its 0.4 pi
        // limit: at 48000 Hz, a corner at 45255 Hz is matched at 19200 Hz.
        terms.topCorner[k] = 0.4 * sampleRate;
        terms.piPerRate[k] = designPi / sampleRate;
    }
    return terms;
}

void designShelfLanesFor (double pivotHz, const SlopeTiltTerms& terms, double (*coef)[2],
                          double (*mix)[2]) SLANTWELL_NONBLOCKING
{
    for (int first = 0; first < numShelves; first += 2)
        designLanes<FastPair> (pivotHz, terms, first, coef, mix);
}

void designShelfLanes (double log2Pivot, const SlopeTiltTerms& terms, double (*coef)[2],
                       double (*mix)[2]) SLANTWELL_NONBLOCKING
{
    const double pivotHz = std::exp2 (log2Pivot);
#if defined(__SSE2__) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    if (__builtin_cpu_supports ("avx")) // a load and a test of the processor model libgcc filled at start-up
        return designShelfLanesAvx (pivotHz, terms, coef, mix);
#endif
    designShelfLanesFor (pivotHz, terms, coef, mix);
}

void designShelves (double log2Pivot, const SlopeTiltTerms& terms, double* coef, double* mix)
{
    // The AVX build writes two shelves at once with aligned 32-byte stores, so these arrays need
    // that alignment.
    alignas (32) double coefLanes[numShelves][2], mixLanes[numShelves][2];
    designShelfLanes (log2Pivot, terms, coefLanes, mixLanes);
    fromLanes (coefLanes, mixLanes, coef, mix);
}

void designSlope (double sampleRate, double log2Pivot, double tilt, std::array<double, numShelves>& coef,
                  std::array<double, numShelves>& mix)
{
    designShelves (log2Pivot, slopeTiltTerms (tilt, sampleRate), coef.data(), mix.data());
}

double tanOfDesignAngle (double x)
{
    return designTan (ScalarPair::both (x)).lane0();
}

void designShelvesPortable (double log2Pivot, const SlopeTiltTerms& terms, double* coef, double* mix)
{
    alignas (32) double coefLanes[numShelves][2], mixLanes[numShelves][2];
    designLanesPortable (log2Pivot, terms, coefLanes, mixLanes);
    fromLanes (coefLanes, mixLanes, coef, mix);
}
} // namespace tiltengine
