/*
 * Interpolates the correction table and turns the result, less the slope's gain at the pivot, into
 * a linear factor.
 */
#include "engine/LoudnessHold.h"

#include "engine/SlopeFilter.h"

#include <algorithm>
#include <cmath>

namespace tiltengine
{
double loudnessCorrectionDb (double tilt) SLANTWELL_NONBLOCKING
{
    if (std::isnan (tilt))
        tilt = 0.0; // the engine never holds one; keeps the index defined
    const double u = (std::clamp (tilt, -2.0, 2.0) + 2.0) * 4.0; // table position 0..16
    // The cap at 15 keeps ju + 1 in the table: tilt 2 gives u = 16, j = 15 and fraction 1, so the
    // last entry.
    const double j = std::clamp (std::floor (u), 0.0, 15.0);
    const auto ju = static_cast<size_t> (j);
    return LOUDNESS_TABLE[ju] + (LOUDNESS_TABLE[ju + 1] - LOUDNESS_TABLE[ju]) * (u - j);
}

double makeupGainFor (double tilt) SLANTWELL_NONBLOCKING
{
    return std::pow (10.0, (loudnessCorrectionDb (tilt) - tilt * cornerWeightSum) / 20.0);
}
} // namespace tiltengine
