#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/Nonblocking.h"
#include "engine/TiltEngine.h"
#include "processor/BypassFade.h"
#include "processor/ParameterState.h"

#include <atomic>

// The plug-in's audio processor: buses, the one tilt parameter, the engine, session state,
// and the few values published to other threads.
class SlantwellProcessor : public juce::AudioProcessor
{
public:
    SlantwellProcessor();
    ~SlantwellProcessor() override = default;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    // The audio thread's entry: allocates nothing, locks nothing, calls no blocking service.
    void processBlock (juce::AudioBuffer<float>& buffer,
                       juce::MidiBuffer& midi) SLANTWELL_NONBLOCKING override;
    using juce::AudioProcessor::processBlock;
    // The host's bypass: a 50 ms cross-fade to the dry input; the tracker keeps listening.
    void processBlockBypassed (juce::AudioBuffer<float>& buffer,
                               juce::MidiBuffer& midi) SLANTWELL_NONBLOCKING override;
    using juce::AudioProcessor::processBlockBypassed;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    bool supportsMPE() const override;
    double getTailLengthSeconds() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // The one parameter's id, as hosts, sessions and the editor know it.
    static constexpr const char* tiltId = "tilt";

    // Value-to-text of the tilt: "0.00" below 0.005 in magnitude, else signed with two decimals.
    static juce::String tiltToText (float value, int maximumLength);

    ParameterState parameters;

    // Last known pivot in Hz (0 = none). Relaxed loads and stores.
    std::atomic<float> pivotHz{0.0f};
    // processBlock calls since construction; only its changes matter.
    std::atomic<int> blockCounter{0};
    // Largest per-channel output RMS since the editor last took it (exchange with 0).
    std::atomic<float> outputLevel{0.0f};

private:
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    void processAudio (juce::AudioBuffer<float>& buffer, bool bypassed) SLANTWELL_NONBLOCKING;

    std::atomic<float>* tiltValue = nullptr;

public:
    // A pivot restored from a session, not yet handed to the engine (0 = none).
    std::atomic<float> pendingPivotHz{0.0f};

private:
    TiltEngine engine;
    BypassFade bypass;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SlantwellProcessor)
};
