/*
 * Gives the engine bodies that keep the rate and tilt but leave the audio buffers untouched, with
 * no analysis or filtering.
 */
#include "engine/TiltEngine.h"

#include <cmath>

// The comparison is also false for NaN, so NaN, zero and negative rates all become 44100.
void TiltEngine::prepare (double rate) { sampleRate = rate > 0.0 ? rate : 44100.0; fftSize = 0; }
void TiltEngine::reset() {}
void TiltEngine::setTiltImmediate (double v) { tilt = tiltTarget = v; rampLeft = 0; }
void TiltEngine::setTiltTarget (double v) { tiltTarget = v; }
void TiltEngine::setPivotHz (double) {}
void TiltEngine::process (float* const*, int, int) {}
// The pivot is held as a base-2 logarithm: a stored 10 reads back as 1024 Hz.
double TiltEngine::currentPivotHz() const { return std::exp2 (log2Pivot); }
void TiltEngine::analyseFrame() {}
void TiltEngine::controlStep() {}
void TiltEngine::transform (const double*, const double*, double*, double*) {}
void TiltEngine::transformInPlace() {}
void TiltEngine::prepareTracker() {}
void TiltEngine::designShelves() {}
void TiltEngine::updateMakeupGain() {}

namespace tiltengine
{
// The caller's tables stay exactly as passed in.
void buildPassTables (const std::vector<std::complex<double>>&, int, FftPassTables&) {}
void runTransform (SplitComplex&, const FftPassTables&, int) {}
} // namespace tiltengine
