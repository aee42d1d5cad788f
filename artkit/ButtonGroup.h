#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "artkit/ArtButton.h"

#include <atomic>

namespace qx
{

struct ArtBundle;

/** A row or column of art buttons acting as one radio group bound to a discrete parameter (a choice
    or a switch): one button per value string, in value order. */
class ButtonGroup : public juce::Component
{
public:
    ButtonGroup (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                 const juce::String& name);
    ~ButtonGroup() override;

    void setArt (ArtBundle* art);
    /** Forces a column even when the group is wider than tall. */
    void setVertical (bool shouldBeVertical);
    /** Sets the help text of the group and of every button. */
    void setHelpText (const juce::String& text);

    void resized() override;

    int getRadioGroupId() const noexcept { return radioGroupId; }
    int getNumButtons() const noexcept { return buttons.size(); }
    ArtButton* getButton (int index) const noexcept { return buttons[index]; }

    /** Radio group ids, one per group in the process, from 39680 upwards. */
    static std::atomic<int> nextRadioGroupId;

private:
    void buttonClicked (int index);
    void parameterChanged (float plainValue);

    juce::RangedAudioParameter* parameter = nullptr;
    juce::OwnedArray<ArtButton> buttons;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    bool vertical = false;
    int radioGroupId = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonGroup)
};

} // namespace qx
