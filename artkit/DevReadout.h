#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qx
{

/** An inert placeholder holding a text: invisible, ignores the mouse, hidden from accessibility,
    and draws nothing. */
class DevReadout : public juce::Component
{
public:
    DevReadout();

    void paint (juce::Graphics&) override {}

    juce::String text;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DevReadout)
};

} // namespace qx
