#pragma once

#include "artkit/ArtBundle.h"
#include "artkit/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace qx
{

/** A horizontal bar meter: a fill from the left edge (or from the centre when bipolar) plus up to
    four thin full-height markers. */
class Lane : public juce::Component
{
public:
    struct Marker
    {
        float position = 0.0f; // 0..1 along the track
        juce::Colour colour;
        juce::String label; // stored, not drawn
        bool visible = false;
    };

    explicit Lane (const juce::String& name);

    /** v is clamped to 0..1. A change below 0.002 with an empty text is ignored; a non-empty text
        becomes the description "<title>: <text>". */
    void setValue (float v, const juce::String& text);
    float getValue() const noexcept { return value; }

    /** index 0..3 (others ignored); position clamped to 0..1; the marker becomes visible. */
    void setMarker (int index, float position, juce::Colour colour, const juce::String& label);
    void clearMarkers();
    const Marker& getMarker (int index) const { return markers[(size_t) juce::jlimit (0, 3, index)]; }

    void paint (juce::Graphics& g) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    ArtBundle* art = nullptr; // not owned; the owner assigns it and repaints
    bool bipolar = false;     // fill grows from the centre
    juce::Colour fillColour = colours::accent;

private:
    float value = 0.0f;
    std::array<Marker, 4> markers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lane)
};

} // namespace qx
