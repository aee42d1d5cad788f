// The shipped VST3 and LV2 binaries, loaded through JUCE's hosting as a DAW loads them: identity,
// the parameter as hosts show it, processing identical to the engine in-process, state recall,
// many rates and block sizes with clean output, and parameter changes racing the audio thread.
#include "engine/TiltEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

namespace
{
enum class Format
{
    vst3,
    lv2
};

const char* nameOf (Format f)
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
    }

    juce::PluginDescription describe (Format f)
    {
        juce::OwnedArray<juce::PluginDescription> found;
        auto* format = formats.getFormat (f == Format::vst3 ? 0 : 1);
        format->findAllTypesForFile (found, f == Format::vst3 ? SLANTWELL_VST3_BUNDLE : SLANTWELL_LV2_URI);
        return found.isEmpty() ? juce::PluginDescription() : *found[0];
    }

    std::unique_ptr<juce::AudioPluginInstance> load (Format f, double rate, int block)
    {
        juce::String error;
        auto instance = formats.createPluginInstance (describe (f), rate, block, error);
        EXPECT_NE (instance, nullptr) << nameOf (f) << ": " << error;
        return instance;
    }

    juce::AudioPluginFormatManager formats;
};

Host& host()
{
    static Host h;
    return h;
}

juce::AudioBuffer<float> makeSignal (int samples, double rate, unsigned seed)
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

void processInBlocks (juce::AudioProcessor& p, juce::AudioBuffer<float>& audio, int block)
{
    juce::MidiBuffer midi;
    for (int start = 0; start < audio.getNumSamples(); start += block)
    {
        const int n = juce::jmin (block, audio.getNumSamples() - start);
        juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), 2, start, n);
        p.processBlock (view, midi);
    }
}

juce::AudioProcessorParameter* tiltOf (juce::AudioPluginInstance& p)
{
    for (auto* param : p.getParameters())
        if (param->getName (64) == "Tilt")
            return param;
    return nullptr;
}

class HostedPlugin : public ::testing::TestWithParam<Format>
{
};
} // namespace

TEST_P (HostedPlugin, IdentityAsTheHostListsIt)
{
    const auto d = host().describe (GetParam());
    EXPECT_EQ (d.name, "Slantwell");
    EXPECT_EQ (d.manufacturerName, "Fenmoor");
    EXPECT_FALSE (d.isInstrument);
    EXPECT_EQ (d.numInputChannels, 2);
    EXPECT_EQ (d.numOutputChannels, 2);
    if (GetParam() == Format::vst3)
    {
        EXPECT_EQ (d.version, "0.1.5");
        EXPECT_EQ (d.category, "Fx|EQ");
    }
}

TEST_P (HostedPlugin, OneAutomatableTiltParameter)
{
    auto p = host().load (GetParam(), 48000.0, 512);
    ASSERT_NE (p, nullptr);
    auto* tilt = tiltOf (*p);
    ASSERT_NE (tilt, nullptr);
    EXPECT_TRUE (tilt->isAutomatable());
    EXPECT_EQ (tilt->getDefaultValue(), 0.5f);
    // VST3 asks the plug-in for its text; LV2 has no text call, so the host prints the plain value.
    struct Case
    {
        float normalised;
        const char* vst3Text;
        float plain;
    };
    for (const Case& c : {Case{0.0f, "-2.00", -2.0f}, Case{0.5f, "0.00", 0.0f}, Case{0.8125f, "+1.25", 1.25f},
                          Case{1.0f, "+2.00", 2.0f}, Case{0.4f, "-0.40", -0.4f}})
    {
        if (GetParam() == Format::vst3)
            EXPECT_EQ (tilt->getText (c.normalised, 64), c.vst3Text);
        else
            EXPECT_NEAR (tilt->getText (c.normalised, 64).getFloatValue(), c.plain, 1e-5f);
    }
    EXPECT_TRUE (p->hasEditor());
}

TEST_P (HostedPlugin, ProcessesExactlyAsTheEngineInProcess)
{
    constexpr double rate = 48000.0;
    constexpr int block = 256;
    for (float tilt : {1.5f, -1.25f})
    {
        auto p = host().load (GetParam(), rate, block);
        ASSERT_NE (p, nullptr);
        p->setRateAndBufferSizeDetails (rate, block);
        p->prepareToPlay (rate, block);
        tiltOf (*p)->setValueNotifyingHost ((tilt + 2.0f) / 4.0f);

        const auto in = makeSignal (48000, rate, 3);
        auto hosted = in;
        processInBlocks (*p, hosted, block);
        p->releaseResources();

        // The processor's own path: prepared at tilt 0, the new value arriving as a ramp target.
        TiltEngine engine;
        engine.prepare (rate);
        engine.setTiltImmediate (0.0);
        auto expected = in;
        for (int start = 0; start < expected.getNumSamples(); start += block)
        {
            engine.setTiltTarget (tilt);
            auto* const* ch = expected.getArrayOfWritePointers();
            float* chans[2] = {ch[0] + start, ch[1] + start};
            engine.process (chans, 2, juce::jmin (block, expected.getNumSamples() - start));
        }

        double worst = 0.0;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < in.getNumSamples(); ++i)
                worst = juce::jmax (worst,
                                    (double) std::abs (hosted.getSample (c, i) - expected.getSample (c, i)));
        EXPECT_LE (worst, 1e-6) << nameOf (GetParam()) << " at tilt " << tilt;
        EXPECT_GT (std::abs (hosted.getSample (0, 40000) - in.getSample (0, 40000)), 0.0f)
            << "the tilt must act";
    }
}

TEST_P (HostedPlugin, StateRestoresEveryValueAndTheSameBytes)
{
    auto a = host().load (GetParam(), 48000.0, 512);
    ASSERT_NE (a, nullptr);
    a->prepareToPlay (48000.0, 512);
    tiltOf (*a)->setValueNotifyingHost (0.8125f);
    auto audio = makeSignal (48000, 48000.0, 5); // enough for the tracker to measure a pivot
    processInBlocks (*a, audio, 512);
    juce::MemoryBlock saved;
    a->getStateInformation (saved);

    auto b = host().load (GetParam(), 48000.0, 512);
    ASSERT_NE (b, nullptr);
    b->setStateInformation (saved.getData(), (int) saved.getSize());
    b->prepareToPlay (48000.0, 512);
    auto one = makeSignal (512, 48000.0, 1); // LV2 reports restored parameter values after a run
    processInBlocks (*b, one, 512);
    EXPECT_NEAR (tiltOf (*b)->getValue(), 0.8125f, 1e-6f) << nameOf (GetParam());
    juce::MemoryBlock again;
    b->getStateInformation (again);
    EXPECT_EQ (again, saved) << nameOf (GetParam());
}

TEST_P (HostedPlugin, ManyRatesAndBlockSizesGiveCleanOutput)
{
    for (double rate : {22050.0, 44100.0, 48000.0, 96000.0, 192000.0})
    {
        auto p = host().load (GetParam(), rate, 1024);
        ASSERT_NE (p, nullptr);
        p->prepareToPlay (rate, 1024);
        auto* tilt = tiltOf (*p);
        std::mt19937 rng (11);
        auto audio = makeSignal ((int) rate, rate, 9);
        audio.setSample (0, 1000, std::numeric_limits<float>::quiet_NaN());
        audio.setSample (1, 2000, std::numeric_limits<float>::infinity());
        juce::MidiBuffer midi;
        int start = 0, k = 0;
        const int sizes[] = {1, 7, 8, 64, 250, 512, 1024, 333};
        while (start < audio.getNumSamples())
        {
            const int n = juce::jmin (sizes[k++ % 8], audio.getNumSamples() - start);
            if (k % 5 == 0)
                tilt->setValueNotifyingHost (std::uniform_real_distribution<float> (0.0f, 1.0f) (rng));
            juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), 2, start, n);
            p->processBlock (view, midi);
            start += n;
        }
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < audio.getNumSamples(); ++i)
            {
                const float x = audio.getSample (c, i);
                ASSERT_TRUE (std::isfinite (x) &&
                             (x == 0.0f || std::abs (x) >= std::numeric_limits<float>::min()))
                    << nameOf (GetParam()) << " " << rate << " Hz, sample " << i << " = " << x;
            }
    }
}

TEST_P (HostedPlugin, ParameterAndStateCallsWhileAudioRuns)
{
    auto p = host().load (GetParam(), 48000.0, 128);
    ASSERT_NE (p, nullptr);
    p->prepareToPlay (48000.0, 128);
    std::atomic<bool> stop{false};
    std::atomic<bool> clean{true};
    std::thread audio (
        [&]
        {
            auto buffer = makeSignal (128, 48000.0, 2);
            juce::MidiBuffer midi;
            while (! stop.load())
            {
                auto work = buffer;
                p->processBlock (work, midi);
                for (int i = 0; i < 128; ++i)
                    if (! std::isfinite (work.getSample (0, i)))
                        clean = false;
            }
        });
    auto* tilt = tiltOf (*p);
    juce::MemoryBlock state;
    for (int i = 0; i < 300; ++i)
    {
        tilt->setValueNotifyingHost ((float) (i % 11) / 10.0f);
        if (i % 10 == 0)
        {
            p->getStateInformation (state);
            p->setStateInformation (state.getData(), (int) state.getSize());
        }
        juce::Thread::sleep (1);
    }
    stop = true;
    audio.join();
    EXPECT_TRUE (clean.load());
    EXPECT_NEAR (tilt->getValue(), (float) (299 % 11) / 10.0f, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedPlugin, ::testing::Values (Format::vst3, Format::lv2),
                          [] (const auto& info) { return std::string (nameOf (info.param)); });
