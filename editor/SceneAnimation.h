#pragma once

#include "editor/BedGeometry.h"

namespace slantwell
{
/** One-pole easing: c = a + (1 - exp (-dt / tau)) (b - a), landing exactly on b once within
    0.001 of it. */
float approach (float a, float b, float dt, float tau) noexcept;

/** Face 0 (at rest) to 5 (near full tilt) for the magnitude of a normalised tilt, with 0.015 of
    hysteresis about the thresholds 0.075, 0.225, 0.425, 0.625 and 0.85. */
int faceFor (float tilt, int previousFace) noexcept;

/** The timer step's time step in seconds for a tick at nowMs after one at lastTickMs (0 before
    the first tick): clamped to 1 ms ... 100 ms; 1/30 s for the first tick. */
float timerStepSeconds (double nowMs, double lastTickMs) noexcept;

/** What one tick asks to repaint, in design pixels. */
struct SceneRepaint
{
    bool sceneChanged = false;    // the tilt or the face moved
    juce::Rectangle<float> scene; // old and new scene and handle bounds
    bool bagMoved = false;        // the bag swung by more than 0.02 degrees or came to rest
    juce::Rectangle<float> bag;   // old and new bag and tube bounds
};

/** The bed scene's animation state and its 30 Hz step: the eased tilt, the face, the bag's
    damped pendulum (knocked at the end stop and by loud transients while steeply tipped),
    and the level followers. Painting uses only the drawn values. */
struct SceneAnimation
{
    float shownTilt = 0.0f;         // normalised tilt, eased towards the parameter
    float drawnTilt = 0.0f;         // the tilt the scene is painted at
    int faceIndex = 0;              // face chosen for shownTilt
    int drawnFace = 0;              // face painted
    float bagAngle = 0.0f;          // degrees, clockwise positive, -9 ... +9
    float bagVelocity = 0.0f;       // degrees per second
    float drawnBagAngle = 0.0f;     // degrees
    bool atEndStop = false;         // |shownTilt| >= 0.97 on the previous tick
    float levelEnvelope = 0.0f;     // fast follower of the level value e, 0 ... 1
    float slowLevelEnvelope = 0.0f; // slow follower of e
    double clock = 0.0;             // seconds, sum of all time steps
    double lastKickTime = -100.0;   // clock at the last level kick
    int lastBlockCount = 0;         // the processor's block counter at the previous tick
    int idleTicks = 1000;           // consecutive ticks without a new audio block, 0 ... 1000

    /** The state for an editor opening at normalised tilt v: at rest, no easing in. */
    void start (float v, int blockCount) noexcept;

    /** Level value e for a block peak (linear RMS) given the idle count: -42 dB gives 0,
        -12 dB gives 1, silence (-60 dB or below) and more than 6 idle ticks give 0. */
    static float levelValue (float peak, int idleTicksNow) noexcept;

    /** Everything of one tick after the clock has advanced and the level was taken: audio
        activity, easing, face, level followers, kicks, the pendulum and the change tests.
        Updates the drawn values and returns the design regions to repaint. */
    SceneRepaint step (float dt, float peak, int blockCount, float targetTilt,
                       const BedGeometry& geometry) noexcept;
};
} // namespace slantwell
