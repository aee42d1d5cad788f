// The AAX effect description, as the wrapper would build it from this binary's plug-in settings
// and the processor: identity, category, codes, version and exactly two stem-format components.
#include "AaxDescription.h"
#include "processor/SlantwellProcessor.h"

#include <gtest/gtest.h>

namespace
{
// The array reference takes exactly four characters plus the terminator; a literal of another
// length does not compile.
constexpr std::uint32_t fourCC (const char (&c)[5])
{
    // The first character lands in the highest byte. Going through uint8_t first keeps a character
    // above 0x7f from being sign-extended over the other bytes.
    return (std::uint32_t (std::uint8_t (c[0])) << 24) | (std::uint32_t (std::uint8_t (c[1])) << 16) |
           (std::uint32_t (std::uint8_t (c[2])) << 8) | std::uint32_t (std::uint8_t (c[3]));
}
} // namespace

TEST (AaxDescription, IdentityFromThePluginSettings)
{
    SlantwellProcessor p;
    const auto d = aax::describe (p);

    // Asserted rather than expected, because the indexing below needs both entries.
    ASSERT_EQ (d.packageNames.size(), 2);
    EXPECT_EQ (d.packageNames[0],
               "One knob darker or brighter, pivoting on the track's own spectral centre rather "
               "than a fixed frequency.");
    EXPECT_EQ (d.packageNames[1], "Slantwell");
    // A single entry means that every alternate name the processor gives equals the product name
    // exactly and was merged with it.
    EXPECT_EQ (d.effectNames, juce::StringArray ("Slantwell"));
    EXPECT_EQ (d.packageVersion, (std::uint32_t) SLANTWELL_VERSION_CODE); // major << 16 | minor << 8 | patch
    EXPECT_EQ (d.category, 1u);
    EXPECT_EQ (d.manufacturerCode, fourCC ("Fnmr"));
    EXPECT_EQ (d.productCode, fourCC ("Slwl"));
    // The same code as a plain number, so that the byte order is also checked without fourCC: F,
    // n, m, r are 46, 6e, 6d, 72.
    EXPECT_EQ (d.manufacturerCode, 0x466e6d72u);
    EXPECT_TRUE (d.effectIdentifier.endsWith (".slantwell")) << d.effectIdentifier;
    EXPECT_TRUE (d.effectIdentifier.contains ("fenmoor")) << d.effectIdentifier;
    EXPECT_EQ (juce::String (JucePlugin_VersionString), SLANTWELL_VERSION);
    EXPECT_EQ (juce::String (JucePlugin_Manufacturer), "Fenmoor");
}

TEST (AaxDescription, OneComponentPerAcceptedStemPairAndNothingElse)
{
    SlantwellProcessor p;
    const auto d = aax::describe (p);

    // Mono comes before stereo because describe walks allStemFormats in order; mixed pairs such as
    // mono to stereo must have been refused.
    ASSERT_EQ (d.components.size(), 2u);
    EXPECT_EQ (d.components[0].input, aax::StemFormat::mono);
    EXPECT_EQ (d.components[0].output, aax::StemFormat::mono);
    EXPECT_EQ (d.components[1].input, aax::StemFormat::stereo);
    EXPECT_EQ (d.components[1].output, aax::StemFormat::stereo);
    EXPECT_NE (d.components[0].nativePluginId, d.components[1].nativePluginId);
    EXPECT_NE (d.components[0].nativePluginId, d.components[0].audioSuitePluginId);

    EXPECT_FALSE (d.hasMidiInputNode);
    EXPECT_FALSE (d.hasMidiOutputNode);
    EXPECT_EQ (d.numMeters, 0);
    EXPECT_FALSE (d.hasSideChainInput);
    p.prepareToPlay (48000.0, 256);
    // The description is a snapshot, so latency and tail need a new one after prepareToPlay; the
    // remaining checks still read the first.
    const auto prepared = aax::describe (p);
    EXPECT_EQ (prepared.latencySamples, 0);
    EXPECT_EQ (prepared.tailSeconds, 0.0);
    EXPECT_TRUE (d.hasCustomEditor);
    EXPECT_FALSE (d.hasPageTable);
    EXPECT_EQ (d.numPrograms, 1);
    EXPECT_EQ (d.firstProgramName, "");
}

// A processor that accepts every layout would get a component for every pair; the description
// follows the processor's answers rather than a fixed list.
TEST (AaxDescription, ComponentsFollowTheProcessorsAnswers)
{
    struct AnyLayout : SlantwellProcessor
    {
        bool isBusesLayoutSupported (const BusesLayout& l) const override
        {
            // Accepts matching pairs only, 18 of the 324. The count also shows that channelSetFor
            // gives each format a set of its own: two formats sharing one would match crosswise as
            // well and make it 20.
            return l.getMainInputChannelSet() == l.getMainOutputChannelSet();
        }
    } p;
    EXPECT_EQ (aax::describe (p).components.size(), aax::allStemFormats().size());
}
