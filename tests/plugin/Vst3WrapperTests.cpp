// Hosts that misbehave, seen through the built VST3: a process call with more samples than were
// prepared is processed in prepared-size pieces with exactly the output of ordinary blocks, and a
// session whose state carries a forged private-data size neither crashes nor loses the tilt, while
// a genuine private section (the bypass) still restores.
#include "PluginHost.h"
#include "tests/support/SavedState.h"

#include <cstring>

namespace
{
using namespace plugin_host;

constexpr double rate = 48000.0;
constexpr int prepared = 512;

std::unique_ptr<juce::AudioPluginInstance> preparedVst3 (float normalisedTilt)
{
    auto p = host().load (Format::vst3, rate, prepared);
    if (p != nullptr)
    {
        p->prepareToPlay (rate, prepared);
        tiltParameterOf (*p)->setValueNotifyingHost (normalisedTilt);
    }
    return p;
}

float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float worst = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            worst = juce::jmax (worst, std::abs (a.getSample (c, i) - b.getSample (c, i)));
    return worst;
}

// A host session holding the given component state (the format JUCE's VST3 hosting reads).
juce::MemoryBlock hostStateFor (const juce::MemoryBlock& component)
{
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (component.toBase64Encoding());
    juce::MemoryBlock m;
    juce::AudioProcessor::copyXmlToBinary (state, m);
    return m;
}

constexpr const char* privateMagic = "JUCEPrivateData";

juce::uint64 trailerSize (const juce::MemoryBlock& component)
{
    juce::uint64 size = 0;
    std::memcpy (&size,
                 static_cast<const char*> (component.getData()) + component.getSize() -
                     std::strlen (privateMagic) - 8,
                 8);
    return size;
}

juce::MemoryBlock withTrailerSize (juce::MemoryBlock component, juce::uint64 size)
{
    std::memcpy (static_cast<char*> (component.getData()) + component.getSize() - std::strlen (privateMagic) -
                     8,
                 &size, 8);
    return component;
}

} // namespace

TEST (Vst3Wrapper, BlockLargerThanPreparedIsProcessedInPreparedPieces)
{
    auto big = preparedVst3 (0.85f);
    auto ordinary = preparedVst3 (0.85f);
    ASSERT_NE (big, nullptr);
    ASSERT_NE (ordinary, nullptr);

    const int sizes[] = {520, prepared, 4096, 1, 16384, 1023};
    int total = 0;
    for (int n : sizes)
        total += n;
    const auto in = makeSignal (total, rate, 4);

    auto hosted = in;
    juce::MidiBuffer midi;
    for (int start = 0, k = 0; start < total; start += sizes[k++])
    {
        juce::AudioBuffer<float> view (hosted.getArrayOfWritePointers(), 2, start, sizes[k]);
        big->processBlock (view, midi);
    }
    auto reference = in;
    processInBlocks (*ordinary, reference, 64);

    EXPECT_EQ (largestDifference (hosted, reference), 0.0f);
    EXPECT_GT (largestDifference (hosted, in), 0.01f) << "the tilt must act";
    EXPECT_TRUE (isClean (hosted));
    big.reset(); // the heap is intact: a scratch-buffer overrun shows up here at the latest
    ordinary.reset();
}

TEST (Vst3Wrapper, ForgedPrivateDataSizeNeitherCrashesNorLosesTheTilt)
{
    auto source = preparedVst3 (0.8125f); // +1.25 dB/oct
    ASSERT_NE (source, nullptr);
    juce::AudioBuffer<float> one (2, prepared);
    one.clear();
    juce::MidiBuffer midi;
    source->processBlock (one, midi); // hands the tilt to the plug-in
    const auto genuine = componentState (*source);
    ASSERT_GT (genuine.getSize(), std::strlen (privateMagic) + 16);
    const auto size = trailerSize (genuine);
    ASSERT_GT (size, 0u) << "the private section holds the bypass";

    const juce::uint64 forged[] = {
        size + 1,                                                          // one byte more than the section
        (juce::uint64) genuine.getSize(),                                  // the whole state
        (juce::uint64) genuine.getSize() - std::strlen (privateMagic) - 8, // leaves no room for the zero word
        0x7fffffffffffffffull,
        ~0ull,
    };
    for (auto s : forged)
    {
        auto target = preparedVst3 (0.25f); // -1 dB/oct
        ASSERT_NE (target, nullptr);
        const auto session = hostStateFor (withTrailerSize (genuine, s));
        target->setStateInformation (session.getData(), (int) session.getSize());
        EXPECT_FLOAT_EQ (savedVst3Tilt (*target), 1.25f) << "forged size " << s;
        auto audio = makeSignal (prepared, rate, 1);
        target->processBlock (audio, midi);
        EXPECT_TRUE (isClean (audio)) << "forged size " << s;
    }
}

// A session holding a state that is not ours (another plug-in's, a damaged one) leaves the tilt.
TEST (Vst3Wrapper, StateThatIsNotOursLeavesTheTilt)
{
    for (const char* xml : {R"(<STATE pivotHz="300"/>)", R"(<STATE><OTHER id="tilt" value="2"/></STATE>)",
                            R"(<STATE><OTHER id="tilt" value="abc"/></STATE>)"})
    {
        auto target = preparedVst3 (0.6875f); // +0.75 dB/oct
        ASSERT_NE (target, nullptr);
        juce::AudioBuffer<float> one (2, prepared);
        one.clear();
        juce::MidiBuffer midi;
        target->processBlock (one, midi);

        const auto session = hostStateFor (testing_support::stateFromXml (xml));
        target->setStateInformation (session.getData(), (int) session.getSize());
        EXPECT_FLOAT_EQ (savedVst3Tilt (*target), 0.75f) << xml;
    }
}

TEST (Vst3Wrapper, GenuinePrivateSectionStillRestoresTheBypass)
{
    auto source = preparedVst3 (0.8125f);
    ASSERT_NE (source, nullptr);
    auto* bypass = source->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    bypass->setValueNotifyingHost (1.0f);
    juce::AudioBuffer<float> one (2, prepared);
    one.clear();
    juce::MidiBuffer midi;
    source->processBlock (one, midi);
    const auto session = hostStateFor (componentState (*source));

    auto target = preparedVst3 (0.25f);
    ASSERT_NE (target, nullptr);
    target->setStateInformation (session.getData(), (int) session.getSize());
    EXPECT_FLOAT_EQ (savedVst3Tilt (*target), 1.25f);
    ASSERT_NE (target->getBypassParameter(), nullptr);
    EXPECT_EQ (target->getBypassParameter()->getValue(), 1.0f);
}
