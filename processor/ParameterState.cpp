#include "processor/ParameterState.h"

ParameterState::ParameterState (juce::AudioProcessor& owner, const juce::Identifier& type,
                                ParameterLayout layout)
    : juce::AudioProcessorValueTreeState (owner, nullptr, type, std::move (layout))
{
    // The timer is a private base of the value-tree state; a C-style cast is the conversion the
    // language allows to an inaccessible base. Its first callback is 100 ms away, so stopping it here
    // means it never fires.
    ((juce::Timer&) *this).stopTimer();
}
