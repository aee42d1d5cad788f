#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qx
{

struct ArtBundle;

/** A text button drawn from the bundle's "button" frame strip, its words cut from the "words"
    lettering strip or drawn with the glyph sheet. Without a "button" strip it is JUCE's text button. */
class ArtButton : public juce::TextButton
{
public:
    explicit ArtButton (const juce::String& name);

    /** Lettering from cell index of a count-cell "words" strip. */
    void setWord (int index, int count);

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;

    /** The cell of a "button" strip of n cells for these states: 1 when down or on, else 0; the
        hover cell 2 when the strip has more than two cells. */
    static int cellFor (int n, bool on, bool highlighted, bool down);

    ArtBundle* art = nullptr; // not owned; the owner assigns it and repaints

private:
    int wordIndex = -1;
    int wordCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArtButton)
};

} // namespace qx
