// Proves the scene's 30 Hz step driven by a fake clock, a fake level and a fake block counter:
// the eased tilt and its repaints, the faces with hysteresis, the level value and idle rule,
// the end-stop and level kicks of the bag, the pendulum's limits and its exact stop.
#include "LayoutFixture.h"
#include "editor/SceneAnimation.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace slantwell;

namespace
{
constexpr float frame = 1.0f / 30.0f;

float dbToGain (float db)
{
    return std::pow (10.0f, db / 20.0f);
}

// Containment up to the rounding of the float unions.
bool covers (juce::Rectangle<float> outer, juce::Rectangle<float> inner)
{
    return outer.expanded (1e-3f).contains (inner);
}

// Drives SceneAnimation the way the editor's tick does: clock first, then the step.
struct Driver
{
    BedGeometry geo{tableLayout()};
    SceneAnimation anim;
    int blocks = 0;
    bool audioRunning = true;

    SceneRepaint tick (float target, float peak = 0.0f, float dt = frame)
    {
        anim.clock += dt;
        if (audioRunning)
            blocks += 3;
        return anim.step (dt, peak, blocks, target, geo);
    }
};
} // namespace

TEST (SceneAnimation, ApproachEasesAndLandsExactly)
{
    EXPECT_NEAR (approach (0.0f, 1.0f, 0.12f, 0.12f), 1.0f - std::exp (-1.0f), 1e-6f);
    EXPECT_EQ (approach (0.9995f, 1.0f, 0.001f, 0.12f), 1.0f);
    EXPECT_EQ (approach (-0.5f, -0.5f, 0.03f, 0.12f), -0.5f);
    EXPECT_LT (approach (0.5f, 0.0f, 0.03f, 0.12f), 0.5f);
}

TEST (SceneAnimation, FaceForUsesTheMagnitudeWithHysteresis)
{
    struct Case
    {
        float x;
        int previous, expected;
    };

    const Case cases[] = {
        {0.085f, 0, 0}, {0.095f, 0, 1}, {0.065f, 1, 1}, {0.055f, 1, 0}, {1.0f, 0, 5},
        {0.0f, 5, 0},   {0.5f, 0, 3},   {0.44f, 2, 3},  {0.43f, 3, 3},  {0.40f, 3, 2},
        {0.9f, 9, 5},   {0.0f, -4, 0},  {0.86f, 4, 4},  {0.87f, 4, 5},
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (faceFor (c.x, c.previous), c.expected) << c.x << " from " << c.previous;
        EXPECT_EQ (faceFor (-c.x, c.previous), c.expected) << -c.x << " from " << c.previous;
    }
}

TEST (SceneAnimation, TimerStepClampsItsTimeStep)
{
    EXPECT_EQ (timerStepSeconds (5000.0, 0.0), 0.033333335f);
    EXPECT_FLOAT_EQ (timerStepSeconds (1250.0, 1000.0), 0.1f);
    EXPECT_FLOAT_EQ (timerStepSeconds (1000.5, 1000.0), 0.001f);
    EXPECT_FLOAT_EQ (timerStepSeconds (1040.0, 1000.0), 0.04f);
    EXPECT_FLOAT_EQ (timerStepSeconds (900.0, 1000.0), 0.001f); // a clock that went back
}

TEST (SceneAnimation, LevelValueFromDecibelsAndIdleTicks)
{
    struct Case
    {
        float db;
        int idle;
        float e;
    };

    const Case cases[] = {
        {-12.0f, 0, 1.0f}, {-3.0f, 0, 1.0f},  {-27.0f, 0, 0.5f}, {-42.0f, 0, 0.0f},
        {-50.0f, 0, 0.0f}, {-12.0f, 6, 1.0f}, {-12.0f, 7, 0.0f}, {-12.0f, 1000, 0.0f},
    };

    for (const auto& c : cases)
        EXPECT_NEAR (SceneAnimation::levelValue (dbToGain (c.db), c.idle), c.e, 1e-5f)
            << c.db << " dB, idle " << c.idle;

    EXPECT_EQ (SceneAnimation::levelValue (0.0f, 0), 0.0f);
    EXPECT_EQ (SceneAnimation::levelValue (-0.5f, 0), 0.0f);
}

TEST (SceneAnimation, StartsAtRestAtTheParameter)
{
    SceneAnimation a;
    a.start (-0.98f, 42);
    EXPECT_EQ (a.shownTilt, -0.98f);
    EXPECT_EQ (a.drawnTilt, -0.98f);
    EXPECT_EQ (a.faceIndex, 5);
    EXPECT_EQ (a.drawnFace, 5);
    EXPECT_TRUE (a.atEndStop);
    EXPECT_EQ (a.lastBlockCount, 42);
}

TEST (SceneAnimation, ParameterJumpEasesInWithRepaintsUntilItLands)
{
    Driver d;
    d.anim.start (0.0f, 0);

    // Ticks of 0.03 s: after 0.12 s the tilt has gone 63 % of the way.
    for (int i = 0; i < 4; ++i)
    {
        const auto r = d.tick (1.0f, 0.0f, 0.03f);
        EXPECT_TRUE (r.sceneChanged);
        EXPECT_EQ (d.anim.drawnTilt, d.anim.shownTilt);
    }
    EXPECT_NEAR (d.anim.shownTilt, 1.0f - std::exp (-1.0f), 1e-4f);

    int ticks = 4;
    while (d.anim.shownTilt != 1.0f && ticks < 200)
    {
        const auto before = d.anim.shownTilt;
        const auto bag = d.anim.drawnBagAngle;
        const auto r = d.tick (1.0f, 0.0f, 0.03f);
        ++ticks;
        ASSERT_TRUE (r.sceneChanged) << ticks;
        EXPECT_TRUE (covers (r.scene, d.geo.sceneBounds (before, bag)));
        EXPECT_TRUE (covers (r.scene, d.geo.sceneBounds (d.anim.shownTilt, bag)));
    }
    EXPECT_EQ (d.anim.shownTilt, 1.0f);
    EXPECT_LT (ticks, 40);
    EXPECT_EQ (d.anim.drawnFace, 5);

    // The bag got its end-stop kick on the way; let it settle, then nothing repaints.
    for (int i = 0; i < 30 * 60 && (d.anim.bagAngle != 0.0f || d.anim.bagVelocity != 0.0f); ++i)
        EXPECT_FALSE (d.tick (1.0f).sceneChanged);
    ASSERT_EQ (d.anim.bagAngle, 0.0f);
    d.tick (1.0f);

    for (int i = 0; i < 10; ++i)
    {
        const auto r = d.tick (1.0f);
        EXPECT_FALSE (r.sceneChanged);
        EXPECT_FALSE (r.bagMoved);
    }
}

TEST (SceneAnimation, EndStopKicksOncePerArrival)
{
    struct Case
    {
        float target;
        float kick;
    };

    for (const auto& c : {Case{-1.0f, 34.0f}, Case{1.0f, -34.0f}})
    {
        SCOPED_TRACE (c.target);
        Driver d;
        d.anim.start (c.target * 0.96f, 0);
        d.anim.shownTilt = c.target * 0.969f; // just short of the end stop
        d.anim.drawnTilt = d.anim.shownTilt;

        // One tick of 1 ms after moving the tilt to the stop: the kick, then a tiny pendulum
        // step. The velocity is then close to the kick.
        d.anim.shownTilt = c.target * 0.97f;
        d.tick (c.target * 0.97f, 0.0f, 0.001f);
        EXPECT_NEAR (d.anim.bagVelocity, c.kick, 0.2f);
        EXPECT_TRUE (d.anim.atEndStop);

        // Staying at the stop adds nothing: the velocity only decays.
        auto largest = std::abs (d.anim.bagVelocity);
        for (int i = 0; i < 60; ++i)
        {
            d.tick (c.target);
            EXPECT_LE (std::abs (d.anim.bagVelocity), largest + 1e-3f);
            largest = std::max (largest, std::abs (d.anim.bagVelocity));
        }

        // Leaving and coming back kicks again.
        d.anim.bagAngle = d.anim.bagVelocity = 0.0f;
        d.anim.shownTilt = c.target * 0.9f;
        d.tick (c.target * 0.9f, 0.0f, 0.001f);
        EXPECT_FALSE (d.anim.atEndStop);
        EXPECT_EQ (d.anim.bagVelocity, 0.0f);
        d.anim.shownTilt = c.target;
        d.tick (c.target, 0.0f, 0.001f);
        EXPECT_NEAR (d.anim.bagVelocity, c.kick, 0.2f);
    }
}

TEST (SceneAnimation, LevelKicksOnlyForTransientsInTheSteepZone)
{
    struct Case
    {
        float tilt;
        float riseDb;
        bool kicks;
    };

    // From a steady -30 dB: rises within the -42 ... -12 dB span.
    const Case cases[] = {
        {1.0f, 9.0f, true},  {1.0f, 6.0f, true},   {1.0f, 4.5f, true},  {1.0f, 3.5f, false},
        {1.0f, 2.0f, false}, {0.8f, 15.0f, false}, {-1.0f, 9.0f, true}, {0.0f, 15.0f, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.tilt) + " / +" + juce::String (c.riseDb) + " dB");
        Driver d;
        d.anim.start (c.tilt, 0);
        d.anim.levelEnvelope = d.anim.slowLevelEnvelope = 0.4f; // e of -30 dB

        // Two seconds of a steady level: the followers settle and nothing kicks.
        for (int i = 0; i < 60; ++i)
            d.tick (c.tilt, dbToGain (-30.0f));
        ASSERT_EQ (d.anim.bagVelocity, 0.0f);
        ASSERT_EQ (d.anim.bagAngle, 0.0f);
        ASSERT_LT (d.anim.lastKickTime, 0.0);

        d.tick (c.tilt, dbToGain (-30.0f + c.riseDb));
        EXPECT_EQ (d.anim.bagVelocity != 0.0f, c.kicks);

        if (c.kicks)
        {
            // A kick at a still bag goes the way the end stop would push it.
            EXPECT_EQ (d.anim.bagVelocity > 0.0f, c.tilt < 0.0f);
            EXPECT_EQ (d.anim.lastKickTime, d.anim.clock);
        }
    }
}

TEST (SceneAnimation, LevelKicksAreSpacedAndStopWithTheAudio)
{
    Driver d;
    d.anim.start (1.0f, 0);

    // Alternating silence and loud blocks: a transient every other tick, but at most one kick
    // per 0.3 s.
    std::vector<double> kicks;
    for (int i = 0; i < 90; ++i)
    {
        const auto before = d.anim.lastKickTime;
        d.tick (1.0f, (i % 2) ? dbToGain (-12.0f) : 0.0f);
        if (d.anim.lastKickTime != before)
            kicks.push_back (d.anim.lastKickTime);
    }

    ASSERT_GE (kicks.size(), 5u);
    for (size_t i = 1; i < kicks.size(); ++i)
        EXPECT_GT (kicks[i] - kicks[i - 1], 0.3);

    // The host stops calling the processor: from the seventh idle tick on nothing kicks, even
    // with a stale level read.
    d.audioRunning = false;
    for (int i = 0; i < 6; ++i)
        d.tick (1.0f, 0.0f);
    const auto last = d.anim.lastKickTime;
    for (int i = 0; i < 60; ++i)
        d.tick (1.0f, (i % 2) ? dbToGain (-6.0f) : 0.0f);
    EXPECT_EQ (d.anim.lastKickTime, last);
    EXPECT_EQ (d.anim.levelEnvelope, 0.0f);
}

TEST (SceneAnimation, PendulumIsLimitedAndStopsExactly)
{
    Driver d;
    d.anim.start (0.0f, 0);
    d.anim.bagVelocity = 400.0f; // far more than any kick

    float largest = 0.0f;
    int bagRepaints = 0, ticks = 0;
    while ((d.anim.bagAngle != 0.0f || d.anim.bagVelocity != 0.0f) && ticks < 30 * 120)
    {
        const auto r = d.tick (0.0f, 0.0f, 0.1f); // the largest step the timer allows
        ++ticks;
        largest = std::max (largest, std::abs (d.anim.bagAngle));
        bagRepaints += r.bagMoved ? 1 : 0;
        EXPECT_FALSE (r.sceneChanged);

        if (r.bagMoved)
        {
            EXPECT_EQ (d.anim.drawnBagAngle, d.anim.bagAngle);
            EXPECT_TRUE (covers (r.bag, d.geo.bagBounds (0.0f, d.anim.bagAngle)));
        }
    }

    EXPECT_EQ (largest, 9.0f);
    ASSERT_EQ (d.anim.bagAngle, 0.0f);
    EXPECT_EQ (d.anim.bagVelocity, 0.0f);
    EXPECT_EQ (d.anim.drawnBagAngle, 0.0f); // coming to rest is painted
    EXPECT_GT (bagRepaints, 5);

    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE (d.tick (0.0f).bagMoved);
}

TEST (SceneAnimation, SmallBagMovesRepaintOnlyPastTheThreshold)
{
    Driver d;
    d.anim.start (0.0f, 0);
    d.anim.bagAngle = 2.0f;
    d.anim.drawnBagAngle = 2.0f;

    // Near the turning point the bag moves less than 0.02 degrees in a 1 ms tick.
    d.anim.bagVelocity = 0.0f;
    const auto r = d.tick (0.0f, 0.0f, 0.001f);
    EXPECT_FALSE (r.bagMoved);
    EXPECT_EQ (d.anim.drawnBagAngle, 2.0f);
    EXPECT_NE (d.anim.bagAngle, 2.0f);
}
