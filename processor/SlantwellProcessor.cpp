#include "processor/SlantwellProcessor.h"
#include "processor/FiniteParameter.h"
#include "processor/QuitSignals.h"
#include "processor/StateXml.h"

#include "editor/SlantwellEditor.h"

#include <cmath>
#include <limits>

namespace
{

// A stored number, or NaN when the text is not a plain finite number.
double storedNumber (const juce::String& stored)
{
    const auto text = stored.trim();
    if (text.isEmpty() || ! text.containsOnly ("0123456789+-.eE"))
        return std::numeric_limits<double>::quiet_NaN();
    const double v = text.getDoubleValue();
    return std::isfinite (v) ? v : std::numeric_limits<double>::quiet_NaN();
}

double clampedTilt (const std::atomic<float>* value)
{
    const double t = value != nullptr ? (double) value->load() : 0.0;
    if (! (t == t))
        return 0.0; // a NaN parameter value plays as no tilt
    return juce::jlimit (-TiltEngine::maxTilt, TiltEngine::maxTilt, t);
}
} // namespace

SlantwellProcessor::SlantwellProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, juce::Identifier ("STATE"), createParameterLayout())
{
    tiltValue = parameters.getRawParameterValue (tiltId);
    if (wrapperType == wrapperType_Standalone)
        quit_signals::install();
}

juce::AudioProcessorValueTreeState::ParameterLayout SlantwellProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<FiniteParameter> (
        juce::ParameterID{tiltId, 1}, "Tilt",
        juce::NormalisableRange<float> ((float) -TiltEngine::maxTilt, (float) TiltEngine::maxTilt, 0.01f,
                                        1.0f, false),
        0.0f, "dB/oct", &SlantwellProcessor::tiltToText));
    return layout;
}

juce::String SlantwellProcessor::tiltToText (float value, int)
{
    if (std::abs ((double) value) < 0.005) // the float nearest 0.005 lies below it
        return "0.00";
    return (value > 0.0f ? "+" : "-") + juce::String (std::abs (value), 2);
}

const juce::String SlantwellProcessor::getName() const
{
    return "Slantwell";
}

void SlantwellProcessor::prepareToPlay (double sampleRate, int)
{
    pendingPivotHz.store (0.0f);
    engine.prepare (sampleRate);
    bypass.prepare (sampleRate);
    engine.setTiltImmediate (clampedTilt (tiltValue));
    const float known = pivotHz.load (std::memory_order_relaxed);
    if (known > 0.0f)
        engine.setPivotHz (known);
    setLatencySamples (0);
}

void SlantwellProcessor::releaseResources() {}

void SlantwellProcessor::processBlock (juce::AudioBuffer<float>& buffer,
                                       juce::MidiBuffer&) SLANTWELL_NONBLOCKING
{
    processAudio (buffer, false);
}

void SlantwellProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer,
                                               juce::MidiBuffer&) SLANTWELL_NONBLOCKING
{
    processAudio (buffer, true);
}

void SlantwellProcessor::processAudio (juce::AudioBuffer<float>& buffer, bool bypassed) SLANTWELL_NONBLOCKING
{
    juce::ScopedNoDenormals noDenormals;
    bypass.setBypassed (bypassed);

    const int numSamples = buffer.getNumSamples();
    const int bufferChannels = buffer.getNumChannels();
    const int n = juce::jmin (getTotalNumInputChannels(), getTotalNumOutputChannels());

    if (! buffer.hasBeenCleared())
        for (int c = juce::jmax (0, n); c < bufferChannels; ++c)
            buffer.clear (c, 0, numSamples);

    blockCounter.fetch_add (1);

    const float p = pendingPivotHz.exchange (0.0f);
    if (p > 0.0f)
        engine.setPivotHz (p);

    engine.setTiltTarget (clampedTilt (tiltValue));

    const int processed = juce::jmin (n, bufferChannels);
    // The engine's output is the block's output only when no bypass fade mixes it afterwards.
    const bool engineIsOutput = bypass.isProcessedOnly();
    if (processed > 0)
    {
        auto* const* channels = buffer.getArrayOfWritePointers(); // also flags the buffer as not clear
        if (engineIsOutput)
            engine.process (channels, processed, numSamples);
        else
            bypass.run (channels, processed, numSamples,
                        [this] (float* const* piece, int c, int length)
                        { engine.process (piece, c, length); });
    }

    if (engine.hasPivotEstimate())
        pivotHz.store ((float) engine.currentPivotHz(), std::memory_order_relaxed);

    // Largest channel RMS of the output: squares in single precision, summed in double (by the
    // engine as it writes the channels it filtered, when its output is the block's).
    float level = 0.0f;
    if (numSamples > 0 && ! buffer.hasBeenCleared())
    {
        for (int c = 0; c < processed; ++c)
        {
            double sum = 0.0;
            if (! (engineIsOutput && engine.outputSumOfSquares (c, sum)))
            {
                const float* x = buffer.getReadPointer (c);
                for (int i = 0; i < numSamples; ++i)
                    sum += (double) (x[i] * x[i]);
            }
            level = juce::jmax (level, (float) std::sqrt (sum / numSamples));
        }
    }

    float current = outputLevel.load();
    while (level > current && ! outputLevel.compare_exchange_weak (current, level))
    {
    }
}

bool SlantwellProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == out;
}

juce::AudioProcessorEditor* SlantwellProcessor::createEditor()
{
    return new SlantwellEditor (*this);
}

bool SlantwellProcessor::hasEditor() const
{
    return true;
}
bool SlantwellProcessor::acceptsMidi() const
{
    return false;
}
bool SlantwellProcessor::producesMidi() const
{
    return false;
}
bool SlantwellProcessor::isMidiEffect() const
{
    return false;
}
bool SlantwellProcessor::supportsMPE() const
{
    return false;
}
double SlantwellProcessor::getTailLengthSeconds() const
{
    return 0.0;
}

int SlantwellProcessor::getNumPrograms()
{
    return 1;
}
int SlantwellProcessor::getCurrentProgram()
{
    return 0;
}
void SlantwellProcessor::setCurrentProgram (int) {}
const juce::String SlantwellProcessor::getProgramName (int)
{
    return {};
}
void SlantwellProcessor::changeProgramName (int, const juce::String&) {}

void SlantwellProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = parameters.copyState();
    const float pivot = pivotHz.load (std::memory_order_relaxed);
    if (pivot > 0.0f)
        state.setProperty ("pivotHz", (double) pivot, nullptr);
    else
        state.removeProperty ("pivotHz", nullptr);

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

// A state is taken only when it is ours: the root "STATE" (exact case) holding a "PARAM" child with
// id "tilt". Anything else (another plug-in's state, a damaged session, a foreign element that
// carries the id) changes nothing. What is taken is rebuilt from the values we know, so unknown
// attributes, parameters and elements are dropped and the next save holds only what we own.
void SlantwellProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = state_xml::readFromBinary (data, sizeInBytes);
    const auto type = parameters.state.getType();
    if (xml == nullptr || xml->getTagName() != type.toString())
        return;

    const juce::XmlElement* storedTilt = nullptr;
    for (const auto* child : xml->getChildIterator())
        if (child->getTagName() == "PARAM" && child->getStringAttribute ("id") == tiltId)
        {
            storedTilt = child;
            break;
        }
    if (storedTilt == nullptr)
        return;

    // A tilt that is not a finite number would reach the host as NaN: it keeps its current value.
    // A number keeps its stored text (without surrounding space), so that saving again gives the
    // same bytes.
    juce::ValueTree param ("PARAM");
    param.setProperty ("id", tiltId, nullptr);
    const auto tiltText = storedTilt->getStringAttribute ("value").trim();
    if (std::isnan (storedNumber (tiltText)))
        param.setProperty ("value", tiltValue->load(), nullptr);
    else
        param.setProperty ("value", tiltText, nullptr);

    juce::ValueTree tree (type);
    tree.appendChild (param, nullptr);
    parameters.replaceState (tree);

    const double pivot = storedNumber (xml->getStringAttribute ("pivotHz"));
    if (pivot > 0.0)
    {
        const auto c = (float) juce::jlimit (TiltEngine::minPivotHz, TiltEngine::maxPivotHz, pivot);
        pivotHz.store (c, std::memory_order_relaxed);
        pendingPivotHz.store (c);
    }
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new SlantwellProcessor();
}
