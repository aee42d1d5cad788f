/*
 * Keeps the plain value in one relaxed atomic and converts to and from the host's 0..1 form at
 * each call, through the range given at construction. After construction only setValue writes the
 * value, so its finiteness check covers every reader of get().
 */
#include "processor/FiniteParameter.h"

#include <cmath>

FiniteParameter::FiniteParameter (const juce::ParameterID& id, const juce::String& parameterName,
                                  juce::NormalisableRange<float> r, float defaultValue,
                                  const juce::String& parameterLabel, ToText textFunction)
    : juce::RangedAudioParameter (id, parameterName,
                                  juce::AudioProcessorParameterWithIDAttributes().withLabel (parameterLabel)),
      range (std::move (r)), defaultPlain (defaultValue), toText (std::move (textFunction)),
      value (defaultValue)
{
    static_assert (std::atomic<float>::is_always_lock_free, "the audio thread reads the value lock-free");
}

float FiniteParameter::getValue() const
{
    return convertTo0to1 (get());
}

void FiniteParameter::setValue (float normalised)
{
    // A refused value stores nothing. An accepted one is limited to 0..1, mapped and snapped
    // before the store: in a range of 0 to 10, 0.5 is kept as 5.
    if (std::isfinite (normalised))
        value.store (convertFrom0to1 (normalised), std::memory_order_relaxed);
}

float FiniteParameter::getDefaultValue() const
{
    return convertTo0to1 (defaultPlain);
}

int FiniteParameter::getNumSteps() const
{
    return juce::AudioProcessor::getDefaultNumParameterSteps(); // continuous, as hosts knew it
}

juce::String FiniteParameter::getText (float normalised, int maximumLength) const
{
    return toText (convertFrom0to1 (normalised), maximumLength);
}

float FiniteParameter::getValueForText (const juce::String& text) const
{
    // Reads the leading number and ignores what follows, so "+1.50 dB" gives 1.5; text without a
    // number counts as 0.
    return convertTo0to1 (text.getFloatValue());
}
