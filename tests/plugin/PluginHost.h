#pragma once

// The built VST3 and LV2 binaries as a Linux DAW loads them, through JUCE's own hosting, and the
// small helpers every hosted suite shares. The host lives from the first use to the end of the
// test run (a global test environment tears it down while JUCE is still initialised).
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

namespace plugin_host
{
enum class Format
{
    vst3,
    lv2
};

inline const char* nameOf (Format f)
{
    return f == Format::vst3 ? "VST3" : "LV2";
}

struct Host
{
    Host()
    {
        formats.addFormat (new juce::VST3PluginFormat());
        auto* lv2 = new juce::LV2PluginFormat();
        formats.addFormat (lv2);
        // The built bundle's folder, searched like a host's LV2 path; the plug-in is then found by URI.
        lv2->searchPathsForPlugins (
            juce::FileSearchPath (juce::File (SLANTWELL_LV2_BUNDLE).getParentDirectory().getFullPathName()),
            true, false);
        for (auto f : {Format::vst3, Format::lv2})
        {
            juce::OwnedArray<juce::PluginDescription> found;
            formats.getFormat (f == Format::vst3 ? 0 : 1)
                ->findAllTypesForFile (found, f == Format::vst3 ? SLANTWELL_VST3_BUNDLE : SLANTWELL_LV2_URI);
            descriptions[f == Format::vst3 ? 0 : 1] = found.isEmpty() ? juce::PluginDescription() : *found[0];
        }
    }

    const juce::PluginDescription& describe (Format f) const
    {
        return descriptions[f == Format::vst3 ? 0 : 1];
    }

    // Creates an instance; call from the thread that runs the tests (the host's message thread).
    std::unique_ptr<juce::AudioPluginInstance> load (Format f, double rate, int block)
    {
        juce::String error;
        auto instance = formats.createPluginInstance (describe (f), rate, block, error);
        EXPECT_NE (instance, nullptr) << nameOf (f) << ": " << error;
        return instance;
    }

    juce::AudioPluginFormatManager formats;
    juce::PluginDescription descriptions[2];
};

namespace detail
{
inline std::unique_ptr<Host>& hostSlot()
{
    static std::unique_ptr<Host> h;
    return h;
}

struct HostEnvironment : ::testing::Environment
{
    void TearDown() override { hostSlot().reset(); }
};

inline const bool environmentAdded = (::testing::AddGlobalTestEnvironment (new HostEnvironment), true);
} // namespace detail

inline Host& host()
{
    auto& h = detail::hostSlot();
    (void) detail::environmentAdded;
    if (h == nullptr)
        h = std::make_unique<Host>();
    return *h;
}

// Seeded noise with two tones, one per channel: broadband and deterministic.
inline juce::AudioBuffer<float> makeSignal (int samples, double rate, unsigned seed)
{
    juce::AudioBuffer<float> b (2, samples);
    std::mt19937 rng (seed);
    std::normal_distribution<float> noise (0.0f, 0.05f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < samples; ++i)
            b.setSample (c, i,
                         noise (rng) + 0.3f * (float) std::sin (2.0 * M_PI * (180.0 + 400.0 * c) * i / rate));
    return b;
}

inline void processInBlocks (juce::AudioProcessor& p, juce::AudioBuffer<float>& audio, int block)
{
    juce::MidiBuffer midi;
    for (int start = 0; start < audio.getNumSamples(); start += block)
    {
        const int n = juce::jmin (block, audio.getNumSamples() - start);
        juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), 2, start, n);
        p.processBlock (view, midi);
    }
}

// A new instance given a saved state, as a host reopening a session: the state set, prepared at
// 48 kHz and run for one block (JUCE's LV2 host reports restored parameter values after a run).
inline std::unique_ptr<juce::AudioPluginInstance> restoredInstance (Format f, const juce::MemoryBlock& saved,
                                                                    int block)
{
    auto p = host().load (f, 48000.0, block);
    if (p == nullptr)
        return nullptr;
    p->setStateInformation (saved.getData(), (int) saved.getSize());
    p->prepareToPlay (48000.0, block);
    auto one = makeSignal (block, 48000.0, 1);
    processInBlocks (*p, one, block);
    return p;
}

// The hosted instance's tilt parameter, found by the name hosts show.
inline juce::AudioProcessorParameter* tiltParameterOf (juce::AudioPluginInstance& p)
{
    for (auto* param : p.getParameters())
        if (param->getName (64) == "Tilt")
            return param;
    return nullptr;
}

// True when every sample is finite and not subnormal.
inline bool isClean (const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            const float x = b.getSample (c, i);
            if (! std::isfinite (x) || (x != 0.0f && std::abs (x) < std::numeric_limits<float>::min()))
                return false;
        }
    return true;
}

// The component's own state as the plug-in writes it: the processor's data, then JUCE's private
// section (eight zero bytes, the section, its 64-bit size, "JUCEPrivateData").
inline juce::MemoryBlock componentState (juce::AudioPluginInstance& p)
{
    juce::MemoryBlock hostState;
    p.getStateInformation (hostState);
    auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    juce::MemoryBlock component;
    if (xml != nullptr)
        if (auto* e = xml->getChildByName ("IComponent"))
            component.fromBase64Encoding (e->getAllSubText());
    return component;
}

// The tilt a hosted VST3 saves in its component state (NaN when there is none).
inline float savedVst3Tilt (juce::AudioPluginInstance& p)
{
    const auto component = componentState (p);
    auto xml = juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize());
    if (xml == nullptr || xml->getChildByName ("PARAM") == nullptr)
        return std::numeric_limits<float>::quiet_NaN();
    return (float) xml->getChildByName ("PARAM")->getDoubleAttribute ("value");
}
} // namespace plugin_host
