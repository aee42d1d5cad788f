#pragma once

#include <array>

#include "engine/Nonblocking.h"

// Make-up gain: cancels the slope's gain at the pivot and adds a tilt-dependent loudness correction.
namespace tiltengine
{
// Correction in dB for tilts -2..+2 dB/oct in steps of 0.25 (entry j is tilt -2 + j / 4).
constexpr std::array<double, 17> LOUDNESS_TABLE{-0.9868, -0.7503, -0.5426, -0.3661, -0.2228, -0.1141,
                                                -0.0514, -0.0181, 0.0,     -0.0266, -0.0905, -0.1832,
                                                -0.3028, -0.4478, -0.6159, -0.8049, -1.0128};

// Table correction D (dB), linearly interpolated; the tilt is clamped to -2..+2 for the look-up.
double loudnessCorrectionDb (double tilt) SLANTWELL_NONBLOCKING;

// Linear make-up gain 10^((D - tilt x sum(CORNER_WEIGHTS)) / 20).
double makeupGainFor (double tilt) SLANTWELL_NONBLOCKING;
} // namespace tiltengine
