#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "artkit/ValueWindow.h"

namespace qx
{

struct ArtBundle;

/** A captioned rotary slider bound by id to one parameter of a value-tree state.

    Plain (no usable knob image): caption above, editable value box below. Drawn from art (the
    image named by the slider's "qxKnobArt" property): no value box, the sweep from the art
    documents, the caption only when there is no panel picture, and a value window on hover. */
class Knob : public juce::Component
{
public:
    Knob (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
          const juce::String& name);
    ~Knob() override;

    /** Switches to drawing from the image artName of the bundle; a null bundle or a missing image
        returns the knob to its plain form. May be called again. */
    void setArt (ArtBundle* art, const juce::String& artName);
    void setLabelVisible (bool shouldBeVisible);
    void setValuePopupEnabled (bool on);
    bool hasKnobArt() const;
    void updateValueWindow();

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void resized() override;
    void parentHierarchyChanged() override;

    juce::Slider slider;

    bool isValuePopupActive() const noexcept { return popupActive; }
    const ValueWindow& getValueWindow() const noexcept { return valueWindow; }
    const juce::Label& getCaption() const noexcept { return label; }

private:
    juce::Label label;
    ValueWindow valueWindow{"Value"};
    ArtBundle* art = nullptr;
    bool popupActive = false;
    bool popupWanted = true;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    const juce::LookAndFeel* valueBoxLook = nullptr; // compared only: the look the value box was made by

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};

} // namespace qx
