// The shipped VST3 and LV2 binaries, loaded through JUCE's hosting as a DAW loads them: identity,
// the parameter as hosts show it, processing identical to the engine in-process, state recall,
// many rates and block sizes with clean output, and parameter changes racing the audio thread.
#include "PluginHost.h"
#include "engine/TiltEngine.h"

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

namespace
{
using namespace plugin_host;

// The fixture holds no state; its parameter is the plug-in format, and the instantiation at the
// end of the file runs each test once for VST3 and once for LV2. The tests share the one host but
// load their own instances, so a tilt or state set in one test does not carry into the next.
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
        EXPECT_EQ (d.version, SLANTWELL_VERSION);
        EXPECT_EQ (d.category, "Fx|EQ");
    }
}

TEST_P (HostedPlugin, OneAutomatableTiltParameter)
{
    auto p = host().load (GetParam(), 48000.0, 512);
    ASSERT_NE (p, nullptr);
    auto* tilt = tiltParameterOf (*p);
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
    // The normalised range maps linearly to the plain value as 4 * n - 2, so 0.8125 gives 1.25 and
    // 0.4 gives -0.4. The VST3 text must match exactly: two decimals, a plus sign on positive
    // values and no sign on zero.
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
        // A new instance for each tilt, so both runs ramp from the default of 0 dB/oct and not
        // from where the previous run ended.
        auto p = host().load (GetParam(), rate, block);
        ASSERT_NE (p, nullptr);
        p->setRateAndBufferSizeDetails (rate, block);
        p->prepareToPlay (rate, block);
        // Inverse of the plain mapping: 1.5 becomes 0.875 and -1.25 becomes 0.1875. It is set
        // after prepareToPlay so that the change reaches the processor as a ramp, which the engine
        // below reproduces.
        tiltParameterOf (*p)->setValueNotifyingHost ((tilt + 2.0f) / 4.0f);

        const auto in = makeSignal (48000, rate, 3);
        auto hosted = in;
        processInBlocks (*p, hosted, block);
        p->releaseResources();

        // The processor's own path: prepared at tilt 0, the new value arriving as a ramp target.
        TiltEngine engine;
        engine.prepare (rate);
        engine.setTiltImmediate (0.0);
        auto expected = in;
        // The engine gets the same block boundaries as the hosted run: 187 blocks of 256 samples
        // and a last one of 128.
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
        // The bound is on the largest difference at a single sample, not on a sum or an average.
        EXPECT_LE (worst, 1e-6) << nameOf (GetParam()) << " at tilt " << tilt;
        // Agreement alone would also hold if both paths left the audio untouched, so one sample
        // about 0.83 s in is compared with the dry input.
        EXPECT_GT (std::abs (hosted.getSample (0, 40000) - in.getSample (0, 40000)), 0.0f)
            << "the tilt must act";
    }
}

TEST_P (HostedPlugin, StateRestoresEveryValueAndTheSameBytes)
{
    auto a = host().load (GetParam(), 48000.0, 512);
    ASSERT_NE (a, nullptr);
    a->prepareToPlay (48000.0, 512);
    tiltParameterOf (*a)->setValueNotifyingHost (0.8125f);
    auto audio = makeSignal (48000, 48000.0, 5); // enough for the tracker to measure a pivot
    processInBlocks (*a, audio, 512);
    juce::MemoryBlock saved;
    a->getStateInformation (saved);

    auto b = restoredInstance (GetParam(), saved, 512);
    ASSERT_NE (b, nullptr);
    EXPECT_NEAR (tiltParameterOf (*b)->getValue(), 0.8125f, 1e-6f) << nameOf (GetParam());
    juce::MemoryBlock again;
    b->getStateInformation (again);
    // The second instance has already processed a block of different audio by now, so this also
    // requires that such a short run leaves the saved data unchanged.
    EXPECT_EQ (again, saved) << nameOf (GetParam());
}

TEST_P (HostedPlugin, ManyRatesAndBlockSizesGiveCleanOutput)
{
    for (double rate : {22050.0, 44100.0, 48000.0, 96000.0, 192000.0})
    {
        auto p = host().load (GetParam(), rate, 1024);
        ASSERT_NE (p, nullptr);
        p->prepareToPlay (rate, 1024);
        auto* tilt = tiltParameterOf (*p);
        std::mt19937 rng (11);
        auto audio = makeSignal ((int) rate, rate, 9);
        // With the block sizes below, the NaN falls in the 1024-sample block that starts at 842
        // and the infinity in the 333-sample block after it. The final check covers those samples
        // too, so neither may reach the output.
        audio.setSample (0, 1000, std::numeric_limits<float>::quiet_NaN());
        audio.setSample (1, 2000, std::numeric_limits<float>::infinity());
        juce::MidiBuffer midi;
        int start = 0, k = 0;
        const int sizes[] = {1, 7, 8, 64, 250, 512, 1024, 333};
        while (start < audio.getNumSamples())
        {
            // The last block is cut to what remains. Because k is incremented here, the tilt
            // changes before the 5th, 10th, 15th block and so on; as 5 and 8 share no factor, each
            // block size meets a change within 40 blocks.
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
                // Exact zero passes; any other value must be at least the smallest normal float in
                // magnitude, which rules out subnormals.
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
                // Processing is in place, so each pass starts from a fresh copy; otherwise the
                // output would be fed back as the next input.
                auto work = buffer;
                p->processBlock (work, midi);
                for (int i = 0; i < 128; ++i)
                    if (! std::isfinite (work.getSample (0, i)))
                        clean = false;
            }
        });
    auto* tilt = tiltParameterOf (*p);
    juce::MemoryBlock state;
    for (int i = 0; i < 300; ++i)
    {
        tilt->setValueNotifyingHost ((float) (i % 11) / 10.0f);
        if (i % 10 == 0)
        {
            // The state is restored straight after it is saved on the same thread, so the recall
            // brings back the tilt just set while the audio thread is still processing.
            p->getStateInformation (state);
            p->setStateInformation (state.getData(), (int) state.getSize());
        }
        juce::Thread::sleep (1);
    }
    // The flag must be set before the join, or the audio loop would never end; the join in turn
    // keeps the instance alive until the thread has finished with it.
    stop = true;
    audio.join();
    EXPECT_TRUE (clean.load());
    // The last pass has i = 299, and 299 % 11 is 2, so the tilt must end at 0.2. The last recall,
    // at i = 290, carried 0.4 and must not win over the later changes.
    EXPECT_NEAR (tilt->getValue(), (float) (299 % 11) / 10.0f, 1e-6f);
}

// A host that sends NaN for the tilt (JUCE's wrappers hand it straight to the parameter): the
// plug-in keeps playing the previous tilt, and the session it saves restores that tilt.
TEST_P (HostedPlugin, NaNFromTheHostKeepsThePreviousTilt)
{
    // Returns null on a failed load and leaves the assertion to the caller, since ASSERT macros
    // cannot be used in a lambda that returns a value.
    auto prepared = [&]
    {
        auto p = host().load (GetParam(), 48000.0, 256);
        if (p != nullptr)
        {
            p->prepareToPlay (48000.0, 256);
            tiltParameterOf (*p)->setValueNotifyingHost (0.8125f); // +1.25 dB/oct
        }
        return p;
    };
    auto fed = prepared(), steady = prepared();
    ASSERT_NE (fed, nullptr);
    ASSERT_NE (steady, nullptr);
    const auto in = makeSignal (256 * 180, 48000.0, 8); // whole blocks
    auto a = in, b = in;
    juce::MidiBuffer midi;
    for (int start = 0, k = 0; start < in.getNumSamples(); start += 256, ++k)
    {
        // Only this instance gets the NaN, at sample 5120; the other is the control that keeps its
        // tilt throughout.
        if (k == 20)
            tiltParameterOf (*fed)->setValue (std::numeric_limits<float>::quiet_NaN());
        juce::AudioBuffer<float> va (a.getArrayOfWritePointers(), 2, start, 256);
        juce::AudioBuffer<float> vb (b.getArrayOfWritePointers(), 2, start, 256);
        fed->processBlock (va, midi);
        steady->processBlock (vb, midi);
    }
    // Both instances run the same binary on the same input, so the samples are compared for
    // equality, with no tolerance.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < in.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << nameOf (GetParam()) << " sample " << i;

    juce::MemoryBlock saved;
    fed->getStateInformation (saved);
    auto restored = restoredInstance (GetParam(), saved, 256);
    ASSERT_NE (restored, nullptr);
    EXPECT_NEAR (tiltParameterOf (*restored)->getValue(), 0.8125f, 1e-6f) << nameOf (GetParam());
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedPlugin, ::testing::Values (Format::vst3, Format::lv2),
                          [] (const auto& info) { return std::string (nameOf (info.param)); });
