#pragma once

namespace slantwell
{
/** The crank wheel's geometry. Full tilt either way turns the wheel, and carries the handle's hole
    round its ring, by wheelTurnDegrees; the wheel is drawn from wheelFrameCount pictures, each the
    wheel turned a further wheelFrameStepDegrees, so they cover 90 degrees and the picture repeats
    every 90 degrees. */
constexpr float wheelTurnDegrees = 135.0f;
constexpr int wheelFrameCount = 15;
constexpr float wheelFrameStepDegrees = 6.0f;
} // namespace slantwell
