#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <vector>

// A host's bypass switched on and off at given samples, and the measures the bypass tests take of
// the result. Shared by the processor's own tests and the tests through the plug-in formats.
namespace bypass_scenario
{
struct Toggle
{
    int sample;
    bool bypassed;
};

// Two sines far apart (150 Hz and 3 kHz), so that the tilted and the dry signal differ clearly.
inline juce::AudioBuffer<float> twoSines (int channels, int samples, double rate)
{
    juce::AudioBuffer<float> b (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            b.setSample (c, i,
                         (float) (0.4 * std::sin (2.0 * M_PI * 150.0 * i / rate + c) +
                                  0.1 * std::sin (2.0 * M_PI * 3000.0 * i / rate)));
    return b;
}

// Dark for the first second (a 120 Hz sine), bright after it (4 kHz): a centre that moves by
// more than two octaves, for the tracker to follow while bypassed.
inline juce::AudioBuffer<float> darkThenBright (int samples, double rate)
{
    juce::AudioBuffer<float> b (2, samples);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < samples; ++i)
            b.setSample (c, i,
                         (float) (i < rate ? 0.4 * std::sin (2.0 * M_PI * 120.0 * i / rate)
                                           : 0.2 * std::sin (2.0 * M_PI * 4000.0 * i / rate + c)));
    return b;
}

// Renders a copy of the input in blocks of at most blockSize samples, cut at every toggle, switching
// bypass as a JUCE host does: through the hosted plug-in's bypass parameter where it has one (VST3's
// bypass parameter, LV2's lv2:enabled port), else by calling processBlockBypassed while bypassed.
inline juce::AudioBuffer<float> render (juce::AudioProcessor& p, const juce::AudioBuffer<float>& in,
                                        int blockSize, const std::vector<Toggle>& toggles)
{
    juce::AudioBuffer<float> out (in);
    juce::MidiBuffer midi;
    bool bypassed = false;
    size_t next = 0;
    for (int start = 0; start < out.getNumSamples();)
    {
        while (next < toggles.size() && toggles[next].sample <= start)
            bypassed = toggles[next++].bypassed;
        int end = juce::jmin (out.getNumSamples(), start + blockSize);
        if (next < toggles.size())
            end = juce::jmin (end, toggles[next].sample);
        juce::AudioBuffer<float> view (out.getArrayOfWritePointers(), out.getNumChannels(), start,
                                       end - start);
        if (auto* hostBypass = p.getBypassParameter()) // a hosted plug-in's own bypass control
        {
            if (hostBypass->getValue() != (bypassed ? 1.0f : 0.0f))
                hostBypass->setValueNotifyingHost (bypassed ? 1.0f : 0.0f);
            p.processBlock (view, midi);
        }
        else if (bypassed)
            p.processBlockBypassed (view, midi);
        else
            p.processBlock (view, midi);
        start = end;
    }
    return out;
}

// Largest |x[i] - x[i-1]| over every channel, for i in [from, to).
inline double largestStep (const juce::AudioBuffer<float>& x, int from = 1, int to = -1)
{
    to = to < 0 ? x.getNumSamples() : to;
    double worst = 0.0;
    for (int c = 0; c < x.getNumChannels(); ++c)
        for (int i = juce::jmax (1, from); i < to; ++i)
            worst = juce::jmax (worst, std::abs ((double) x.getSample (c, i) - x.getSample (c, i - 1)));
    return worst;
}

// Largest |a[i] - b[i]| over every channel, for i in [from, to).
inline double largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b,
                                 int from = 0, int to = -1)
{
    to = to < 0 ? a.getNumSamples() : to;
    double worst = 0.0;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = from; i < to; ++i)
            worst = juce::jmax (worst, std::abs ((double) a.getSample (c, i) - b.getSample (c, i)));
    return worst;
}

// How far the output's steps exceed what a linear cross-fade over fadeSamples allows, at worst
// (<= 0 when the bypass is a proper fade). With out[i] = d[i] + g[i] (p[i] - d[i]) and g moving by
// at most 1 / fadeSamples per sample,
//   out[i] - out[i-1] = (1 - g[i]) (d[i] - d[i-1]) + g[i] (p[i] - p[i-1]) + (g[i] - g[i-1]) (p[i-1] -
//   d[i-1]),
// so |out[i] - out[i-1]| <= max (|d[i] - d[i-1]|, |p[i] - p[i-1]|) + |p[i-1] - d[i-1]| / fadeSamples.
// A hard switch exceeds it by up to |p - d|. The margin covers float rounding.
inline double excessStep (const juce::AudioBuffer<float>& out, const juce::AudioBuffer<float>& dry,
                          const juce::AudioBuffer<float>& processed, int fadeSamples)
{
    double worst = -1.0;
    for (int c = 0; c < out.getNumChannels(); ++c)
        for (int i = 1; i < out.getNumSamples(); ++i)
        {
            const auto at = [c] (const juce::AudioBuffer<float>& b, int k)
            { return (double) b.getSample (c, k); };
            const double own = juce::jmax (std::abs (at (dry, i) - at (dry, i - 1)),
                                           std::abs (at (processed, i) - at (processed, i - 1)));
            const double allowed =
                own + std::abs (at (processed, i - 1) - at (dry, i - 1)) / fadeSamples + 1e-6;
            worst = juce::jmax (worst, std::abs (at (out, i) - at (out, i - 1)) - allowed);
        }
    return worst;
}
} // namespace bypass_scenario
