/*
 * Combines the plug-in's build-time settings with the processor's answers into one plain record.
 * Ordered pairs of stem formats are turned into JUCE channel sets and put to the processor as bus
 * layouts, and each accepted pair becomes a component with two ids. The processor is only queried,
 * never prepared or switched to another layout, so latency and tail are whatever it reports at the
 * moment of the call.
 */
#include "AaxDescription.h"

namespace aax
{
juce::AudioChannelSet channelSetFor (StemFormat format)
{
    using Set = juce::AudioChannelSet;
    switch (format)
    {
    case StemFormat::mono:
        return Set::mono();
    case StemFormat::stereo:
        return Set::stereo();
    case StemFormat::lcr:
        return Set::createLCR();
    case StemFormat::lcrs:
        return Set::createLCRS();
    case StemFormat::quad:
        return Set::quadraphonic();
    case StemFormat::fiveZero:
        return Set::create5point0();
    case StemFormat::fiveOne:
        return Set::create5point1();
    case StemFormat::sixZero:
        return Set::create6point0();
    case StemFormat::sixOne:
        return Set::create6point1();
    case StemFormat::sevenZeroSdds:
        return Set::create7point0SDDS();
    case StemFormat::sevenOneSdds:
        return Set::create7point1SDDS();
    // JUCE's plain 7.0 and 7.1 sets have side and rear surrounds; the SDDS sets above have an
    // extra front pair instead, so the two kinds must not be swapped.
    case StemFormat::sevenZeroDts:
        return Set::create7point0();
    case StemFormat::sevenOneDts:
        return Set::create7point1();
    case StemFormat::sevenZeroTwo:
        return Set::create7point0point2();
    case StemFormat::sevenOneTwo:
        return Set::create7point1point2();
    // The argument is the ambisonic order, not a channel count: orders 1, 2 and 3 hold 4, 9 and 16
    // channels.
    case StemFormat::ambisonics1:
        return Set::ambisonic (1);
    case StemFormat::ambisonics2:
        return Set::ambisonic (2);
    case StemFormat::ambisonics3:
        return Set::ambisonic (3);
    }
    // Reached only by a value outside the enumerators; the empty set is JUCE's disabled bus.
    return {};
}

// This order decides the order of the components, and a format left out here is never offered to
// the processor, even if channelSetFor knows it.
const std::vector<StemFormat>& allStemFormats()
{
    static const std::vector<StemFormat> formats{
        StemFormat::mono,          StemFormat::stereo,       StemFormat::lcr,
        StemFormat::lcrs,          StemFormat::quad,         StemFormat::fiveZero,
        StemFormat::fiveOne,       StemFormat::sixZero,      StemFormat::sixOne,
        StemFormat::sevenZeroSdds, StemFormat::sevenOneSdds, StemFormat::sevenZeroDts,
        StemFormat::sevenOneDts,   StemFormat::sevenZeroTwo, StemFormat::sevenOneTwo,
        StemFormat::ambisonics1,   StemFormat::ambisonics2,  StemFormat::ambisonics3};
    return formats;
}

EffectDescription describe (juce::AudioProcessor& processor)
{
    EffectDescription d;

    d.packageNames.add (JucePlugin_Desc);
    d.packageNames.add (JucePlugin_Name);
    d.packageVersion = (std::uint32_t) JucePlugin_VersionCode;
    d.effectIdentifier = JUCE_STRINGIFY (JucePlugin_AAXIdentifier);

    d.effectNames = processor.getAlternateDisplayNames();
    d.effectNames.insert (0, JucePlugin_Name);
    // Keeps the first of equal names, so the product name stays in front when the processor also
    // lists it. The comparison is case-sensitive.
    d.effectNames.removeDuplicates (false);

    d.category = (std::uint32_t) JucePlugin_AAXCategory;
    d.manufacturerCode = (std::uint32_t) JucePlugin_AAXManufacturerCode;
    d.productCode = (std::uint32_t) JucePlugin_AAXProductId;

    // One component per main-bus stem pair that the processor accepts.
    const bool hasInput = processor.getBusCount (true) > 0;
    for (auto in : allStemFormats())
    {
        for (auto out : allStemFormats())
        {
            juce::AudioProcessor::BusesLayout layout;
            if (hasInput)
                layout.inputBuses.add (channelSetFor (in));
            layout.outputBuses.add (channelSetFor (out));
            // With 18 formats this asks about 18 x 18 = 324 layouts.
            if (! processor.checkBusesLayoutSupported (layout))
                continue;

            const auto inSet = layout.getMainInputChannelSet();
            const auto outSet = layout.getMainOutputChannelSet();
            d.components.push_back ({in, out, processor.getAAXPluginIDForMainBusConfig (inSet, outSet, false),
                                     processor.getAAXPluginIDForMainBusConfig (inSet, outSet, true)});
        }
    }

    d.hasMidiInputNode = processor.acceptsMidi() || processor.isMidiEffect();
    d.hasMidiOutputNode = processor.producesMidi() || processor.isMidiEffect();

    // Meters are parameters in the meter category; side chain is a mono second input bus.
    for (auto* p : processor.getParameters())
        if (((static_cast<unsigned> (p->getCategory()) & 0xffff0000u) >> 16) == 2u)
            ++d.numMeters;
    // Bus index 1 is the second input, null when there is none. The default layout is compared, so
    // a side chain that is currently disabled still counts.
    if (auto* sideChain = processor.getBus (true, 1))
        d.hasSideChainInput = sideChain->getDefaultLayout() == juce::AudioChannelSet::mono();

    d.latencySamples = processor.getLatencySamples();
    d.tailSeconds = processor.getTailLengthSeconds();
    d.hasCustomEditor = processor.hasEditor();
#ifdef JucePlugin_AAXPageTableFile
    d.hasPageTable = true;
#endif
    d.numPrograms = processor.getNumPrograms();
    // Program 0 is asked for only if it exists.
    d.firstProgramName = d.numPrograms > 0 ? processor.getProgramName (0) : juce::String();
    return d;
}
} // namespace aax
