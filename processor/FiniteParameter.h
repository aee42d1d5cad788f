#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

// A continuous float parameter that never holds a non-finite value: a NaN or infinite value from a
// host (JUCE's wrappers pass automation and edits straight to setValue) leaves the previous value,
// so the audio, the editor and the saved session only ever see a number. Otherwise it behaves as
// juce::AudioParameterFloat does: the same range snapping, default, steps and text conversion.
class FiniteParameter : public juce::RangedAudioParameter
{
public:
    using ToText = std::function<juce::String (float value, int maximumLength)>;

    FiniteParameter (const juce::ParameterID& id, const juce::String& parameterName,
                     juce::NormalisableRange<float> range, float defaultValue,
                     const juce::String& parameterLabel, ToText toText);

    // The current plain (not normalised) value.
    float get() const noexcept { return value.load (std::memory_order_relaxed); }

    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

    float getValue() const override;
    void setValue (float normalised) override;
    float getDefaultValue() const override;
    int getNumSteps() const override;
    juce::String getText (float normalised, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;

private:
    const juce::NormalisableRange<float> range;
    const float defaultPlain;
    const ToText toText;
    std::atomic<float> value;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FiniteParameter)
};
