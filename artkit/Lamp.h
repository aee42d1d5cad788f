#pragma once

#include "artkit/ArtBundle.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qx
{

/** A state light: 0 off, 1..3 lit (other numbers draw as 3). Drawn from the bundle's "lamp" strip,
    or as a coloured dot. Its accessible description is "<title>: <state text>". */
class Lamp : public juce::Component
{
public:
    explicit Lamp (const juce::String& name);

    /** Stores the state and describes it as text ("off" when empty); announces and repaints only
        when the state or the description changes. */
    void setState (int newState, const juce::String& text);
    int getState() const noexcept { return state; }

    void paint (juce::Graphics& g) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    ArtBundle* art = nullptr; // not owned; the owner assigns it and repaints

private:
    int state = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lamp)
};

} // namespace qx
