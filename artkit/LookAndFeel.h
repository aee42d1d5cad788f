#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace qx
{

struct ArtBundle;

/** The kit's look-and-feel: the palette as JUCE's colour scheme, rotary sliders, text buttons and
    toggles drawn from the bundle's frame strips (or as vector shapes in the palette when the art is
    absent), and pop-up menus kept inside the plug-in editor. */
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    LookAndFeel();

    // Button methods
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;

    // PopupMenu methods
    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options&) override;

    // ComboBox methods
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;

    // Label methods
    juce::Font getLabelFont (juce::Label&) override;

    // Slider methods
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;

    /** Not owned; the owner keeps the bundle alive while this look-and-feel is in use.
        Null: every drawing override takes its vector path. */
    ArtBundle* art = nullptr;

    /** Slider property "qxKnobArt": name of the knob image in the art store (default "knob"). */
    static const juce::Identifier& knobArtProperty();
    /** Slider property "qxKnobMargin": design pixels kept free on every side of the drawn knob
        (default 6.0). */
    static const juce::Identifier& knobMarginProperty();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel)
};

} // namespace qx
