// Helpers only (no tests): the processor, message pump and mouse events of KitFixtures.h.
#include "KitFixtures.h"

namespace juce
{
// JUCE's own message-loop step (juce_linux_Messaging.cpp); it has no public declaration.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace qxtest
{

namespace
{
// Builds one parameter of each kind: stepped float, three-way choice and switch. Gain's range is
// symmetric, so its default of 0 sits at normalised (0 + 2) / 4 = 0.5.
juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID{"gain", 1}, "Gain", juce::NormalisableRange<float> (-2.0f, 2.0f, 0.01f), 0.0f));
    // The last argument is an index, so the default is "Soft"; the three choices normalise to 0,
    // 0.5 and 1.
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID{"mode", 1}, "Mode",
                                                              juce::StringArray{"Soft", "Firm", "Hard"}, 0));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID{"bypass", 1}, "Bypass", false));
    return layout;
}
} // namespace

// Declares a stereo output and no input bus. Passing the undo manager to the state lets parameter
// changes made through it be undone.
KitProcessor::KitProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      state (*this, &undo, "STATE", makeLayout())
{
}

std::unique_ptr<KitProcessor> KitProcessor::createAs (juce::AudioProcessor::WrapperType type)
{
    // JUCE 7 takes the wrapper type of the next processor from this thread-local setting.
    juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    // The base constructor reads the setting, so it must be in place before this line.
    auto processor = std::make_unique<KitProcessor>();
    // Without this reset, later processors created on the same thread would take the same type.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

void pumpMessages()
{
    // Passing true makes the call return false once nothing is pending, instead of waiting. The
    // cap of 1000 ends the loop even if handlers keep posting new messages, so some may remain
    // queued.
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

juce::MouseEvent mouseDownOn (juce::Component& component, juce::ModifierKeys mods)
{
    // Local coordinates, because the event's position is relative to its component.
    const auto centre = component.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();

    // Only builds the event; the caller must hand it to a handler. Equal positions and times, one
    // click and no drag describe a fresh press.
    return juce::MouseEvent (
        juce::Desktop::getInstance().getMainMouseSource(), centre, mods,
        juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
        juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
        juce::MouseInputSource::defaultTiltY, &component, &component, now, centre, now, 1, false);
}

} // namespace qxtest
