// The host's bypass: a 50 ms cross-fade both ways with no step larger than such a fade allows,
// the dry input exactly once it is done, the processed signal exactly once bypass has faded out
// again (the engine kept running), a tracker that keeps listening while bypassed, the same
// result whatever the block size (blocks larger than prepared included), and an ordinary path that
// stays the engine's own, bit for bit.
#include "ProcessorFixture.h"
#include "processor/BypassFade.h"
#include "tests/support/BypassScenario.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace bypass_scenario;

namespace
{
constexpr double rate = 48000.0;
constexpr int prepared = 512;
const int fade = (int) std::lround (BypassFade::fadeSeconds * rate);

// On at 1 s, off at 2 s, on at 2.5 s and off again 20 ms later, before that fade has finished.
// An owned copy of part of a buffer (a copy of a buffer view would share the view's samples).
juce::AudioBuffer<float> slice (const juce::AudioBuffer<float>& b, int start, int n)
{
    juce::AudioBuffer<float> part (b.getNumChannels(), n);
    for (int c = 0; c < b.getNumChannels(); ++c)
        part.copyFrom (c, 0, b, c, start, n);
    return part;
}

const std::vector<Toggle> schedule = {{48000, true}, {96000, false}, {120000, true}, {120960, false}};
} // namespace

TEST (Bypass, FadesBothWaysAndSettlesOnDryAndProcessed)
{
    const auto in = twoSines (2, 3 * (int) rate, rate);
    auto ref = makeProcessor (2, rate, prepared);
    setTilt (*ref, 2.0f);
    const auto processed = render (*ref, in, prepared, {});
    ASSERT_GT (largestDifference (in, processed, 40000, 48000), 0.1)
        << "the processed and the dry signal must differ, or a hard switch would pass too";

    juce::AudioBuffer<float> first;
    for (int block : {prepared, 64, 1, 4096})
    {
        auto p = makeProcessor (2, rate, prepared);
        setTilt (*p, 2.0f);
        const auto out = render (*p, in, block, schedule);
        SCOPED_TRACE (testing::Message() << "blocks of " << block);

        const double excess = excessStep (out, in, processed, fade);
        EXPECT_LE (excess, 0.0);
        std::printf ("blocks of %d: steps exceed the fade's allowance by %.3g at worst (a hard switch: up to "
                     "%.3f); largest step %.4f\n",
                     block, excess, largestDifference (in, processed), largestStep (out));
        EXPECT_EQ (largestDifference (out, processed, 0, 48000), 0.0) << "untouched before bypass";
        EXPECT_EQ (largestDifference (out, in, 48000 + fade, 96000), 0.0) << "dry once faded out";
        EXPECT_GT (largestDifference (out, in, 48000, 48000 + fade / 2), 0.0) << "a fade, not a switch";
        EXPECT_EQ (largestDifference (out, processed, 96000 + fade, 120000), 0.0)
            << "processed again, the engine never stopped";
        EXPECT_EQ (largestDifference (out, processed, 120960 + fade, in.getNumSamples()), 0.0)
            << "after a fade turned back half-way";

        if (first.getNumSamples() == 0)
            first = out;
        else
            EXPECT_EQ (largestDifference (out, first), 0.0) << "the block size changes nothing";
    }
}

TEST (Bypass, NeverBypassedIsTheEngineBitForBit)
{
    // The bypass adds nothing to the ordinary path: the processor's output is the engine's own,
    // sample for sample, with a tilt change in the middle.
    const auto in = twoSines (2, (int) rate, rate);
    auto p = makeProcessor (2, rate, prepared);
    juce::AudioBuffer<float> out;
    out.makeCopyOf (in);
    juce::AudioBuffer<float> expected;
    expected.makeCopyOf (in);
    TiltEngine engine;
    engine.prepare (rate);
    engine.setTiltImmediate (0.0); // prepared at the default; 1.25 arrives as a ramp target
    juce::MidiBuffer midi;
    for (int start = 0; start < in.getNumSamples(); start += prepared)
    {
        const float tilt = start < 24000 ? 1.25f : -0.5f;
        setTilt (*p, tilt);
        const int n = juce::jmin (prepared, in.getNumSamples() - start);
        juce::AudioBuffer<float> view (out.getArrayOfWritePointers(), 2, start, n);
        p->processBlock (view, midi);
        engine.setTiltTarget (tilt);
        float* chans[2] = {expected.getWritePointer (0, start), expected.getWritePointer (1, start)};
        engine.process (chans, 2, n);
    }
    EXPECT_EQ (largestDifference (out, expected), 0.0);
}

TEST (Bypass, TrackerKeepsListeningWhileBypassed)
{
    // Dark material for the first second, then bright: the centre moves while the plug-in is
    // bypassed from 0.5 s to 5.5 s.
    const int total = (int) (6 * rate);
    const auto in = darkThenBright (total, rate);
    const int start = (int) (0.5 * rate), leave = (int) (5.5 * rate);
    const auto head = slice (in, 0, start), bypassed = slice (in, start, leave - start),
               whole = slice (in, 0, leave);

    auto ref = makeProcessor (2, rate, prepared);
    setTilt (*ref, -1.0f);
    render (*ref, whole, prepared, {});

    auto p = makeProcessor (2, rate, prepared);
    setTilt (*p, -1.0f);
    render (*p, head, prepared, {});
    const float before = p->pivotHz.load();
    render (*p, bypassed, prepared, {{0, true}});

    EXPECT_EQ (p->pivotHz.load(), ref->pivotHz.load());
    std::printf ("pivot %.3f Hz before bypass; after 5 s of bypass %.6f Hz, never bypassed %.6f Hz\n", before,
                 p->pivotHz.load(), ref->pivotHz.load());
    EXPECT_GT (std::abs (std::log2 (p->pivotHz.load() / before)), 2.0)
        << "the centre must have moved during bypass, " << before << " Hz -> " << p->pivotHz.load() << " Hz";
}

TEST (Bypass, PublishedLevelIsTheOutputsWhileBypassed)
{
    // At +2 dB/oct the processed signal is far quieter than the dry input; bypassed, the editor's
    // level must follow what the host hears, the dry signal, not what the engine made of it.
    const auto in = twoSines (2, (int) rate, rate);
    auto p = makeProcessor (2, rate, prepared);
    setTilt (*p, 2.0f);
    render (*p, in, prepared, {{0, true}}); // bypassed from the start: nothing to fade
    p->outputLevel.exchange (0.0f);

    juce::AudioBuffer<float> block (2, prepared);
    for (int c = 0; c < 2; ++c)
        block.copyFrom (c, 0, in, c, 0, prepared);
    float dryLevel = 0.0f;
    for (int c = 0; c < 2; ++c)
        dryLevel = juce::jmax (dryLevel, block.getRMSLevel (c, 0, prepared));
    juce::MidiBuffer midi;
    p->processBlockBypassed (block, midi);

    EXPECT_NEAR (p->outputLevel.exchange (0.0f), dryLevel, 1e-6f * dryLevel);
}
