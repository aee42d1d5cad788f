#pragma once

#include "artkit/ArtBundle.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qx
{

/** A small window showing one short text in the glyph lettering, on the bundle's "bezel" picture,
    on the panel art, or on a plain dark well. */
class ValueWindow : public juce::Component
{
public:
    explicit ValueWindow (const juce::String& name);

    /** Shows text; the accessible description is "<title>: " + spoken (or text when spoken is empty).
        Announces and repaints only on a change. */
    void setText (const juce::String& newText, const juce::String& spoken = {});
    const juce::String& getText() const noexcept { return text; }

    void setDimmed (bool shouldBeDimmed);
    bool isDimmed() const noexcept { return dimmed; }

    void paint (juce::Graphics& g) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    ArtBundle* art = nullptr; // not owned; the owner assigns it and repaints
    float textFill = 0.62f;   // share of the height that the text band takes

private:
    juce::String text;
    bool dimmed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueWindow)
};

} // namespace qx
