#pragma once

#include "processor/SlantwellProcessor.h"
#include "tests/support/ProcessorHelpers.h"

#include <cmath>
#include <memory>
#include <random>

// A processor prepared for a layout, and signal helpers shared by the processor tests.
inline std::unique_ptr<SlantwellProcessor> makeProcessor (int channels = 2, double rate = 48000.0,
                                                          int blockSize = 512)
{
    auto p = std::make_unique<SlantwellProcessor>();
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    p->setBusesLayout (layout);
    p->setRateAndBufferSizeDetails (rate, blockSize);
    p->prepareToPlay (rate, blockSize);
    return p;
}

// Seeded noise with a few tones: broadband, music-like, deterministic.
inline juce::AudioBuffer<float> makeSignal (int channels, int samples, double rate, unsigned seed = 7)
{
    juce::AudioBuffer<float> b (channels, samples);
    std::mt19937 rng (seed);
    std::normal_distribution<float> noise (0.0f, 0.05f);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
        {
            const double t = i / rate;
            b.setSample (c, i,
                         noise (rng) + 0.2f * (float) std::sin (2.0 * M_PI * (220.0 + 110.0 * c) * t) +
                             0.1f * (float) std::sin (2.0 * M_PI * 3300.0 * t));
        }
    return b;
}

// Processes a copy of the signal in blocks of the given size and returns the result.
inline juce::AudioBuffer<float> render (SlantwellProcessor& p, const juce::AudioBuffer<float>& in,
                                        int blockSize)
{
    juce::AudioBuffer<float> out (in);
    juce::MidiBuffer midi;
    for (int start = 0; start < out.getNumSamples(); start += blockSize)
    {
        const int n = juce::jmin (blockSize, out.getNumSamples() - start);
        juce::AudioBuffer<float> view (out.getArrayOfWritePointers(), out.getNumChannels(), start, n);
        p.processBlock (view, midi);
    }
    return out;
}
