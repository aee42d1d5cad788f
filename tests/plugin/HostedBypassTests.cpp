// The host's bypass through the shipped VST3 and LV2 binaries, switched as JUCE's hosting switches
// it (VST3: the wrapper's bypass parameter; LV2: the lv2:enabled port), which both 7.0.5 wrappers
// hand to the processor's processBlockBypassed: a fade both ways, the dry input once faded out, the
// processed signal once faded in again, and the same tracked pivot (in the saved state) after five
// seconds of bypass as without.
#include "PluginHost.h"
#include "tests/support/BypassScenario.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace bypass_scenario;
using namespace plugin_host;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;
constexpr int fade = 2400; // 50 ms at 48 kHz

// A prepared instance of the built plug-in at tilt t, loaded as a Linux host loads it.
std::unique_ptr<juce::AudioPluginInstance> load (Format f, float tilt)
{
    auto p = host().load (f, rate, block);
    if (p == nullptr)
        return nullptr;
    p->prepareToPlay (rate, block);
    if (auto* param = tiltParameterOf (*p))
        param->setValueNotifyingHost ((tilt + 2.0f) / 4.0f);
    return p;
}

// The pivot the plug-in saved, read through the host's wrapping of its state: JUCE's VST3 host keeps
// the component state in an XML element, its LV2 host the plug-in's state string in a preset.
double pivotInState (juce::AudioProcessor& p)
{
    juce::MemoryBlock state;
    p.getStateInformation (state);
    juce::MemoryBlock inner;
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize()))
    {
        if (auto* component = xml->getChildByName ("IComponent"))
            inner.fromBase64Encoding (component->getAllSubText());
    }
    else
    {
        const auto text = state.toString().fromFirstOccurrenceOf (":StateString> \"", false, false);
        inner.fromBase64Encoding (text.upToFirstOccurrenceOf ("\"", false, false));
    }
    auto ours = juce::AudioProcessor::getXmlFromBinary (inner.getData(), (int) inner.getSize());
    return ours != nullptr && ours->hasTagName ("STATE") ? ours->getDoubleAttribute ("pivotHz") : 0.0;
}

class HostedBypass : public ::testing::TestWithParam<Format>
{
};
} // namespace

TEST_P (HostedBypass, FadesBothWaysThroughTheFormat)
{
    const auto in = twoSines (2, 3 * (int) rate, rate);
    auto ref = load (GetParam(), 2.0f);
    auto p = load (GetParam(), 2.0f);
    ASSERT_TRUE (ref != nullptr && p != nullptr) << nameOf (GetParam());
    const auto processed = render (*ref, in, block, {});
    ASSERT_GT (largestDifference (in, processed, 40000, 48000), 0.1) << "the tilt must act";

    const auto out = render (*p, in, block, {{48128, true}, {96256, false}, {120320, true}, {121344, false}});
    const double excess = excessStep (out, in, processed, fade);
    EXPECT_LE (excess, 0.0);
    EXPECT_GT (largestDifference (out, in, 48128, 48128 + fade / 2), 0.0) << "a fade, not a switch";
    EXPECT_EQ (largestDifference (out, in, 48128 + fade, 96256), 0.0) << "dry once faded out";
    EXPECT_EQ (largestDifference (out, processed, 96256 + fade, 120320), 0.0) << "processed again";
    EXPECT_EQ (largestDifference (out, processed, 121344 + fade, in.getNumSamples()), 0.0)
        << "after a fade turned back half-way";
    std::printf ("%s: steps exceed the fade's allowance by %.3g at worst (a hard switch: up to %.3f)\n",
                 nameOf (GetParam()), excess, largestDifference (in, processed));
}

TEST_P (HostedBypass, PivotAfterFiveSecondsOfBypassIsThePivotWithout)
{
    // Dark for the first second, bright after it: the centre moves while bypassed (0.5 s to 5.5 s).
    const int total = (int) (5.5 * rate);
    const auto in = darkThenBright (total, rate);
    auto ref = load (GetParam(), -1.0f);
    auto p = load (GetParam(), -1.0f);
    ASSERT_TRUE (ref != nullptr && p != nullptr) << nameOf (GetParam());
    render (*ref, in, block, {});
    const int start = 47 * block;
    juce::AudioBuffer<float> head (2, start);
    for (int c = 0; c < 2; ++c)
        head.copyFrom (c, 0, in, c, 0, start);
    render (*p, head, block, {});
    const double before = pivotInState (*p);
    juce::AudioBuffer<float> rest (2, total - start);
    for (int c = 0; c < 2; ++c)
        rest.copyFrom (c, 0, in, c, start, total - start);
    render (*p, rest, block, {{0, true}});

    EXPECT_EQ (pivotInState (*p), pivotInState (*ref)) << nameOf (GetParam());
    EXPECT_GT (std::abs (std::log2 (pivotInState (*p) / before)), 2.0) << "the centre must have moved";
    std::printf ("%s: pivot %.3f Hz before bypass; after 5 s of bypass %.6f Hz, never bypassed %.6f Hz\n",
                 nameOf (GetParam()), before, pivotInState (*p), pivotInState (*ref));
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedBypass, ::testing::Values (Format::vst3, Format::lv2),
                          [] (const auto& info) { return std::string (nameOf (info.param)); });
