// Proves the make-up gain: the table correction minus the slope's gain at the pivot, exactly 1 at
// tilt 0, and taken at once (not faded from 0 dB) on the first control step after a reset.

#include "EngineTestSignals.h"

#include "tests/support/TiltEngineProbe.h"

#include "engine/LoudnessHold.h"
#include "engine/SlopeFilter.h"

#include <gtest/gtest.h>

using namespace enginetest;

TEST (LoudnessHold, GainForTilt)
{
    struct Case
    {
        double tilt, db, tolerance;
    };
    for (const Case& k : {Case{2.0, -8.344, 0.0005}, Case{-2.0, 6.344, 0.0005}, Case{1.0, -3.968375, 1e-9},
                          Case{0.1, -0.01064 - 0.3665575, 1e-9}, Case{-0.25, -0.0181 + 0.91639375, 1e-9},
                          Case{5.0, -1.0128 - 5 * 3.665575, 1e-9}})
        EXPECT_NEAR (toDb (tiltengine::makeupGainFor (k.tilt)), k.db, k.tolerance) << k.tilt;
    EXPECT_EQ (tiltengine::makeupGainFor (0.0), 1.0);
    EXPECT_NEAR (tiltengine::loudnessCorrectionDb (0.1), -0.01064, 1e-12);
    EXPECT_EQ (tiltengine::loudnessCorrectionDb (2.0), -1.0128);  // j = 15, fraction 1
    EXPECT_EQ (tiltengine::loudnessCorrectionDb (-7.0), -0.9868); // clamped for the look-up
    EXPECT_NEAR (tiltengine::cornerWeightSum, 3.665575, 1e-12);
}

TEST (LoudnessHold, FirstStepAfterResetAppliesAtOnce)
{
    TiltEngine engine;
    engine.prepare (48000.0);
    engine.setTiltImmediate (1.0);
    std::vector<std::vector<float>> io{std::vector<float> (8, 0.5f)};
    io[0][0] = 1.0f;
    processInBlocks (engine, io, 8);

    EXPECT_NEAR (toDb (TiltEngineProbe (engine).getMakeupGain()), -3.968375, 1e-9);
    EXPECT_EQ (TiltEngineProbe (engine).getPreviousGain(),
               TiltEngineProbe (engine).getMakeupGain()); // no fade from 0 dB

    // The first sample is the shelves' output times the new gain.
    std::array<double, 6> coef{}, mix{}, state{};
    tiltengine::designSlope (48000.0, std::log2 (1000.0), 1.0, coef, mix);
    const double y = tiltengine::runShelves (1.0, coef.data(), mix.data(), state.data());
    EXPECT_EQ (io[0][0], static_cast<float> (y * TiltEngineProbe (engine).getMakeupGain()));
}
