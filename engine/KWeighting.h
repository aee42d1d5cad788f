#pragma once

#include <array>

// The two stages of the K-weighting of ITU-R BS.1770 for any sample rate, as biquad coefficients
// (b0, b1, b2, a1, a2). They are evaluated per bin as a power gain, never run over the signal.
namespace tiltengine
{
using Biquad = std::array<double, 5>;

// High shelf of about +4 dB above about 1.7 kHz.
Biquad kWeightingShelf (double sampleRate);
// Second-order high-pass at about 38 Hz.
Biquad kWeightingHighPass (double sampleRate);
// |H(e^(i w))|^2 of H = (b0 + b1 z + b2 z^2) / (1 + a1 z + a2 z^2) at z = e^(-i w), w in radians/sample.
double powerGainAt (const Biquad& stage, double w);
} // namespace tiltengine
