#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The processor's parameter state: juce::AudioProcessorValueTreeState without its 10 Hz timer.
//
// That timer copies parameter values into the value tree on whatever thread runs the message loop.
// In an LV2 host it is the wrapper's own "Plugin Message Thread", while hosts construct and destroy
// instances on threads of their own, and a Timer neither waits for a callback in flight when it is
// stopped nor is safe to start from another thread: the flush raced the parameter state's
// construction and destruction and crashed under instance churn. Nothing here needs the timer: the
// tree is only read through copyState(), which flushes the values itself.
class ParameterState : public juce::AudioProcessorValueTreeState
{
public:
    ParameterState (juce::AudioProcessor& owner, const juce::Identifier& type, ParameterLayout layout);

private:
    // The base class stops the timer in its destructor; the override keeps a callback that was due
    // before the constructor stopped it from touching anything.
    void timerCallback() override {}
};
