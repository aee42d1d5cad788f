#pragma once

// Fixtures of the kit's control and editor tests: a neutral product identity, a minimal processor
// with a value-tree state (a continuous "gain" -2..2, a three-way choice "mode", a switch "bypass",
// an undo manager), a way to run posted messages without a modal loop, and synthetic mouse events.

#include "artkit/ProductInfo.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace qxtest
{

/** The product the kit's editors serve in its tests: no real one. */
inline const qx::ProductInfo kitProduct{"Kit Test", "3.2.1", "Qx Test Maker", "maker.example"};

class KitProcessor : public juce::AudioProcessor
{
public:
    KitProcessor();

    /** Builds the processor as if the given plug-in wrapper had created it. */
    static std::unique_ptr<KitProcessor> createAs (juce::AudioProcessor::WrapperType type);

    const juce::String getName() const override { return "KitProcessor"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::UndoManager undo;
    juce::AudioProcessorValueTreeState state;
};

/** Runs every message already posted to the message queue (async clicks, callAsync). */
void pumpMessages();

/** A mouse-down event on component at its centre with the given buttons held. */
juce::MouseEvent mouseDownOn (juce::Component& component, juce::ModifierKeys mods);

} // namespace qxtest
