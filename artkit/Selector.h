#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qx
{

struct ArtBundle;

/** A combo box drawn as the cell of a frame strip chosen by the selected item. In cycle mode a left
    click steps to the next item instead of opening the list (a right click still opens it). */
class Selector : public juce::ComboBox
{
public:
    enum class Mode
    {
        dropDown = 0,
        cycle = 1
    };

    Selector (const juce::String& name, Mode mode);

    /** Draws from the strip named artKey; the text is hidden while that strip is present. */
    void setArt (ArtBundle* art, const juce::String& artKey);
    bool hasArt() const;

    Mode getMode() const noexcept { return mode; }

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    ArtBundle* art = nullptr; // not owned
    juce::String artKey{"selector"};
    const Mode mode;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Selector)
};

} // namespace qx
