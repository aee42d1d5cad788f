/*
 * Builds one button for each value string of a parameter and keeps the lit button and the
 * parameter in step. A click goes through buttonClicked to the attachment, and a parameter change
 * comes back through parameterChanged, which sets the toggles silently so that the two do not feed
 * each other. The button's index doubles as the parameter's plain value.
 */
#include "artkit/ButtonGroup.h"

#include "artkit/ArtBundle.h"
#include "artkit/EditorBase.h"

namespace qx
{

std::atomic<int> ButtonGroup::nextRadioGroupId{39680};

ButtonGroup::ButtonGroup (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                          const juce::String& name)
{
    setTitle (name);
    setDescription (name);
    setFocusContainerType (juce::Component::FocusContainerType::focusContainer);

    parameter = state.getParameter (parameterId);

    // An unknown id leaves a group with no buttons and no attachment, which the other methods must
    // allow for.
    if (parameter == nullptr)
        return;

    // JUCE gives an index of -1 to a parameter that no processor has taken on.
    if (parameter->getParameterIndex() >= 0)
        getProperties().set (controlParameterIndexProperty(), parameter->getParameterIndex());

    const auto values = parameter->getAllValueStrings();
    // The atomic step returns the old value, so groups made at the same time still get different
    // ids.
    radioGroupId = nextRadioGroupId.fetch_add (1);

    for (int i = 0; i < values.size(); ++i)
    {
        auto* button = buttons.add (new ArtButton (values[i]));
        button->setButtonText (values[i]);
        button->setTitle (values[i]);
        button->setDescription (name + ": " + values[i]);
        button->setClickingTogglesState (true);
        button->setRadioGroupId (radioGroupId, juce::dontSendNotification);

        // Of three buttons the first joins on the right, the middle on both sides and the last on
        // the left.
        int edges = 0;
        if (i < values.size() - 1)
            edges |= juce::Button::ConnectedOnRight;
        if (i > 0)
            edges |= juce::Button::ConnectedOnLeft;
        button->setConnectedEdges (edges);

        button->onClick = [this, i] { buttonClicked (i); };
        addAndMakeVisible (button);
    }

    attachment = std::make_unique<juce::ParameterAttachment> (
        *parameter, [this] (float value) { parameterChanged (value); }, state.undoManager);
    // Must follow the loop: it calls parameterChanged, which lights the button for the current
    // value.
    attachment->sendInitialUpdate();
}

ButtonGroup::~ButtonGroup()
{
    // Detached first, so no parameter change can reach buttons that are being deleted.
    attachment.reset();

    // Buttons go from last to first.
    for (int i = buttons.size(); --i >= 0;)
        buttons.remove (i);
}

void ButtonGroup::buttonClicked (int index)
{
    // The index is the parameter's plain value; a click that leaves the button off changes nothing.
    if (attachment != nullptr && buttons[index]->getToggleState())
        attachment->setValueAsCompleteGesture ((float) index);
}

void ButtonGroup::parameterChanged (float plainValue)
{
    const auto lit = juce::roundToInt (plainValue);

    // A value outside the index range turns every button off.
    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setToggleState (i == lit, juce::dontSendNotification);
}

void ButtonGroup::setArt (ArtBundle* art)
{
    for (auto* button : buttons)
    {
        button->art = art;
        button->repaint();
    }
}

void ButtonGroup::setVertical (bool shouldBeVertical)
{
    // Passing false does not force a row: resized still makes a column when the group is taller
    // than wide.
    vertical = shouldBeVertical;
    resized();
}

void ButtonGroup::setHelpText (const juce::String& text)
{
    // The base class must be named here, or this method would call itself without end.
    juce::Component::setHelpText (text);

    for (auto* button : buttons)
        button->setHelpText (text);
}

void ButtonGroup::resized()
{
    if (buttons.isEmpty())
        return;

    const bool column = vertical || getHeight() > getWidth();
    auto b = getLocalBounds();
    const auto n = buttons.size();

    // Each button takes its share of what is left, so rounding remainders go to the last ones.
    for (int i = 0; i < n; ++i)
    {
        // Three buttons across 100 pixels get 33, then 67 / 2 = 33, then the remaining 34.
        if (column)
            buttons[i]->setBounds (b.removeFromTop (b.getHeight() / (n - i)));
        else
            buttons[i]->setBounds (b.removeFromLeft (b.getWidth() / (n - i)));
    }
}

} // namespace qx
