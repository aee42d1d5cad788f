#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <vector>

// What the AAX host reads about the plug-in: the effect description that the AAX wrapper
// builds from the plug-in settings and from the processor's answers. Computed here without
// the AAX SDK, so every format we build can be checked against the same values.
namespace aax
{
// The stem formats the wrapper offers, in the order it walks them.
enum class StemFormat
{
    mono,
    stereo,
    lcr,
    lcrs,
    quad,
    fiveZero,
    fiveOne,
    sixZero,
    sixOne,
    sevenZeroSdds,
    sevenOneSdds,
    sevenZeroDts,
    sevenOneDts,
    sevenZeroTwo,
    sevenOneTwo,
    ambisonics1,
    ambisonics2,
    ambisonics3
};

juce::AudioChannelSet channelSetFor (StemFormat format);
const std::vector<StemFormat>& allStemFormats();

struct Component
{
    StemFormat input;
    StemFormat output;
    std::int32_t nativePluginId;
    std::int32_t audioSuitePluginId;
};

struct EffectDescription
{
    juce::StringArray packageNames;
    std::uint32_t packageVersion = 0;
    juce::String effectIdentifier;
    juce::StringArray effectNames;
    std::uint32_t category = 0;
    std::uint32_t manufacturerCode = 0;
    std::uint32_t productCode = 0;
    std::vector<Component> components;
    bool hasMidiInputNode = false;
    bool hasMidiOutputNode = false;
    int numMeters = 0;
    bool hasSideChainInput = false;
    int latencySamples = 0;
    double tailSeconds = 0.0;
    bool hasCustomEditor = false;
    bool hasPageTable = false;
    int numPrograms = 0;
    juce::String firstProgramName;
};

// Builds the description from this binary's plug-in settings and the given processor.
EffectDescription describe (juce::AudioProcessor& processor);
} // namespace aax
