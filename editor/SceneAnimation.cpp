/*
 * Advances the bed scene by one timer tick and works out which regions have to be repainted. start
 * sets the tilt state, then step eases the tilt, follows the audio level, knocks and swings the
 * bag, and compares the result with the drawn values. The caller advances the clock itself before
 * step, which only reads it to space the level kicks.
 */
#include "editor/SceneAnimation.h"

#include <cmath>

namespace slantwell
{
namespace
{
constexpr float tiltTau = 0.12f; // s
constexpr float faceThresholds[] = {0.075f, 0.225f, 0.425f, 0.625f, 0.85f};
constexpr float faceHysteresis = 0.015f;
constexpr float endStop = 0.97f;
constexpr float endStopKick = 34.0f; // degrees per second
constexpr float steepStart = 0.85f;
constexpr float steepWidth = 0.14999998f; // 1.0 - 0.85 in single precision
constexpr float transientMargin = 0.12f;
constexpr double kickSpacing = 0.3;         // s
constexpr float levelKick = 14.0f;          // degrees per second at full weight and level
constexpr float stiffness = 31.977518f;     // (2 pi 0.9 Hz)^2, 1/s^2
constexpr float damping = 1.6964601f;       // 2 x 0.15 x 2 pi 0.9 Hz, 1/s
constexpr float swingLimit = 9.0f;          // degrees
constexpr float restAngle = 0.05f;          // degrees
constexpr float restVelocity = 0.28274333f; // 0.05 x 2 pi 0.9, degrees per second
constexpr float bagRepaintStep = 0.02f;     // degrees
} // namespace

float approach (float a, float b, float dt, float tau) noexcept
{
    const auto c = a + (1.0f - std::exp (-dt / tau)) * (b - a);
    // Without the exact landing the value would creep on, and step would keep reporting a changed
    // scene for differences nobody sees.
    return std::abs (b - c) < 0.001f ? b : c;
}

int faceFor (float tilt, int previousFace) noexcept
{
    auto i = juce::jlimit (0, 5, previousFace);
    const auto a = std::abs (tilt);

    // At face 0 a tilt of 0.08 stays there, since going up takes 0.075 + 0.015 = 0.09; at face 1
    // the same tilt stays too, since going down takes less than 0.06. The loops let a jump cross
    // several faces at once.
    while (i < 5 && a >= faceThresholds[i] + faceHysteresis)
        ++i;

    while (i > 0 && a < faceThresholds[i - 1] - faceHysteresis)
        --i;

    return i;
}

float timerStepSeconds (double nowMs, double lastTickMs) noexcept
{
    if (lastTickMs > 0.0)
        return (float) juce::jlimit (0.001, 0.1, (nowMs - lastTickMs) * 0.001);

    return 1.0f / 30.0f;
}

void SceneAnimation::start (float v, int blockCount) noexcept
{
    shownTilt = drawnTilt = v;
    faceIndex = drawnFace = faceFor (v, 0);
    // Set from the opening tilt, so an editor that opens at full tilt doesn't knock the bag on its
    // first tick.
    atEndStop = std::abs (v) >= endStop;
    lastBlockCount = blockCount;
}

float SceneAnimation::levelValue (float peak, int idleTicksNow) noexcept
{
    auto db = -100.0f;
    if (peak > 0.0f)
        db = juce::jmax (20.0f * std::log10 (peak), -100.0f);

    const auto e = (db + 42.0f) / 30.0f;

    if (idleTicksNow > 6 || db <= -60.0f || e < 0.0f)
        return 0.0f;

    return juce::jmin (1.0f, e);
}

SceneRepaint SceneAnimation::step (float dt, float peak, int blockCount, float targetTilt,
                                   const BedGeometry& geometry) noexcept
{
    // Audio activity: a block counter that stands still means the host stopped calling us.
    idleTicks = blockCount == lastBlockCount ? juce::jmin (idleTicks + 1, 1000) : 0;
    lastBlockCount = blockCount;

    shownTilt = approach (shownTilt, targetTilt, dt, tiltTau);
    faceIndex = faceFor (shownTilt, faceIndex);

    const auto e = levelValue (peak, idleTicks);
    levelEnvelope = approach (levelEnvelope, e, dt, e > levelEnvelope ? 0.04f : 0.18f);
    // Silence resets the slow follower, so the next sound starts well above it and can count as a
    // transient.
    slowLevelEnvelope = e > 0.0f ? approach (slowLevelEnvelope, e, dt, 0.35f) : 0.0f;

    // The bag swings away from the end the bed tips down to.
    const auto dir = shownTilt < 0.0f ? 1.0f : -1.0f;
    const auto magnitude = std::abs (shownTilt);

    // Fires once on reaching the stop, which is why the flag is updated only after this test.
    if (magnitude >= endStop && ! atEndStop)
        bagVelocity += dir * endStopKick;
    atEndStop = magnitude >= endStop;

    const auto s = juce::jlimit (0.0f, 1.0f, (magnitude - steepStart) / steepWidth);
    const auto steep = s * s * (3.0f - 2.0f * s); // smoothstep

    if (steep > 0.0f && e > slowLevelEnvelope + transientMargin && clock - lastKickTime > kickSpacing)
    {
        lastKickTime = clock;
        // A bag already moving faster than 1 degree per second is pushed the way it is going, so a
        // kick adds to the swing instead of braking it.
        const auto k = bagVelocity > 1.0f ? 1.0f : (bagVelocity < -1.0f ? -1.0f : dir);
        bagVelocity += juce::jmax (e, levelEnvelope) * k * levelKick * steep;
    }

    if (bagAngle != 0.0f || bagVelocity != 0.0f)
    {
        // Damped pendulum, semi-implicit Euler in four sub-steps.
        const auto h = dt * 0.25f;

        for (int i = 0; i < 4; ++i)
        {
            bagVelocity += (bagAngle * -stiffness - bagVelocity * damping) * h;
            bagAngle = juce::jlimit (-swingLimit, swingLimit, bagAngle + bagVelocity * h);
        }

        // Both have to be small: a bag swinging through the middle has a small angle but a high
        // speed.
        if (std::abs (bagAngle) < restAngle && std::abs (bagVelocity) < restVelocity)
            bagAngle = bagVelocity = 0.0f;
    }

    SceneRepaint out;
    out.sceneChanged = shownTilt != drawnTilt || faceIndex != drawnFace;
    out.bagMoved = std::abs (bagAngle - drawnBagAngle) > bagRepaintStep ||
                   (bagAngle != drawnBagAngle && bagAngle == 0.0f);

    if (out.sceneChanged)
    {
        // The old bounds must be taken before the drawn values change, or the pixels the scene
        // leaves would not be repainted.
        out.scene =
            geometry.sceneBounds (drawnTilt, drawnBagAngle).getUnion (geometry.handleBounds (drawnTilt));
        drawnTilt = shownTilt;
        drawnFace = faceIndex;
        out.scene = out.scene.getUnion (geometry.sceneBounds (drawnTilt, drawnBagAngle))
                        .getUnion (geometry.handleBounds (drawnTilt));
    }

    if (out.bagMoved)
    {
        // Uses the new tilt for both bag angles; the tube at the old tilt is already inside
        // out.scene.
        out.bag = geometry.bagBounds (drawnTilt, drawnBagAngle);
        drawnBagAngle = bagAngle;
        out.bag = out.bag.getUnion (geometry.bagBounds (drawnTilt, drawnBagAngle));
    }

    return out;
}
} // namespace slantwell
