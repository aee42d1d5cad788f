#include "artkit/Knob.h"

#include "artkit/ArtBundle.h"
#include "artkit/EditorBase.h"
#include "artkit/LookAndFeel.h"
#include "artkit/Palette.h"

#include <cmath>

namespace qx
{

Knob::Knob (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
            const juce::String& name)
{
    auto* parameter = state.getParameter (parameterId);

    // The attachment also gives the slider the parameter's value text and its double-click default.
    if (parameter != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            state, parameterId, slider);

    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 72, 18);
    slider.setTitle (name);
    slider.setDescription (name);
    addAndMakeVisible (slider);

    if (parameter != nullptr && parameter->getParameterIndex() >= 0)
        getProperties().set (controlParameterIndexProperty(), parameter->getParameterIndex());

    label.setText (name, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setFont (plainFont (14.0f));
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);

    valueWindow.setTitle (name);
    valueWindow.setInterceptsMouseClicks (false, false);
    addChildComponent (valueWindow);

    // Enter and exit of the slider and of its text box reach the knob too.
    slider.addMouseListener (this, true);
    slider.onValueChange = [this] { updateValueWindow(); };
    valueBoxLook = &slider.getLookAndFeel();
}

Knob::~Knob()
{
    slider.removeMouseListener (this);
}

bool Knob::hasKnobArt() const
{
    if (art == nullptr)
        return false;

    auto name = slider.getProperties().getWithDefault (LookAndFeel::knobArtProperty(), "knob").toString();
    return art->image (name) != nullptr;
}

void Knob::setArt (ArtBundle* newArt, const juce::String& artName)
{
    art = newArt;
    slider.getProperties().set (LookAndFeel::knobArtProperty(), artName);
    valueWindow.art = art;
    valueWindow.repaint();

    if (hasKnobArt())
    {
        label.setVisible (art->panel == nullptr);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        popupActive = popupWanted;

        auto current = slider.getRotaryParameters();
        std::pair<float, float> sweep{current.startAngleRadians,
                                      juce::jmax (current.endAngleRadians, current.startAngleRadians)};
        sweep = art->documents.knobRange (sweep);

        // JUCE's rotary angles must start at 0 or more: add whole turns, all at once (adding one turn
        // at a time never ends for a start so large that a turn is below its precision).
        if (sweep.first < 0.0f)
        {
            const auto turns = std::ceil (-sweep.first / juce::MathConstants<float>::twoPi);
            sweep.first += turns * juce::MathConstants<float>::twoPi;
            sweep.second += turns * juce::MathConstants<float>::twoPi;
        }

        if (sweep.first >= 0.0f && sweep.second > sweep.first)
            slider.setRotaryParameters (sweep.first, sweep.second, true);
    }
    else
    {
        label.setVisible (true);
        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 72, 18);
        popupActive = false;
        valueWindow.setVisible (false);
    }

    resized();
    repaint();
}

void Knob::setLabelVisible (bool shouldBeVisible)
{
    label.setVisible (shouldBeVisible);
    resized();
}

void Knob::setValuePopupEnabled (bool on)
{
    popupWanted = on;
    popupActive = on && hasKnobArt();

    if (! popupActive)
        valueWindow.setVisible (false);
}

void Knob::updateValueWindow()
{
    if (popupActive)
        valueWindow.setText (slider.getTextFromValue (slider.getValue()));
}

void Knob::mouseEnter (const juce::MouseEvent&)
{
    if (popupActive)
    {
        updateValueWindow();
        valueWindow.setVisible (true);
    }
}

void Knob::mouseExit (const juce::MouseEvent&)
{
    if (! isMouseOverOrDragging (true))
        valueWindow.setVisible (false);
}

void Knob::parentHierarchyChanged()
{
    // JUCE bakes the look's colours and font into the value box when it makes it, and joining an
    // editor changes the inherited look without telling the slider: remake the box then.
    if (auto* look = &slider.getLookAndFeel(); look != valueBoxLook)
    {
        valueBoxLook = look;
        slider.sendLookAndFeelChange();
    }
}

void Knob::resized()
{
    auto b = getLocalBounds();

    if (label.isVisible())
        label.setBounds (b.removeFromTop (juce::jmin (18, b.getHeight())));

    slider.setBounds (b);

    const auto x0 = (float) b.getX(), y0 = (float) b.getY();
    const auto w = (float) b.getWidth(), h = (float) b.getHeight();
    valueWindow.setBounds (juce::roundToInt (x0 + (w - 0.62f * w) / 2.0f),
                           juce::roundToInt (y0 + (h - 0.24f * h) / 2.0f + 0.22f * h),
                           juce::roundToInt (0.62f * w), juce::roundToInt (0.24f * h));
}

} // namespace qx
