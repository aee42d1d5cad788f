/*
 * Crossfades between the processed audio and the copy held in dry when bypass is switched.
 * position runs from 0 (dry) to fadeLength (processed); setBypassed picks its direction, and mix
 * moves it one step per sample and carries it across blocks.
 */
#include "processor/BypassFade.h"

#include <cmath>

void BypassFade::prepare (double sampleRate)
{
    const double rate = sampleRate > 0.0 && std::isfinite (sampleRate) ? sampleRate : 44100.0;
    fadeLength = juce::jmax (1, (int) std::lround (fadeSeconds * rate));
    capacity = pieceSize;
    dry.setSize (2, capacity, false, false, true);
    for (int c = 0; c < dry.getNumChannels(); ++c) // written now, so its pages fault here, not in audio
        juce::FloatVectorOperations::clear (dry.getWritePointer (c), capacity);
    position = bypassed ? 0 : fadeLength;
    settled = false;
}

void BypassFade::setBypassed (bool shouldBeBypassed) noexcept SLANTWELL_NONBLOCKING
{
    bypassed = shouldBeBypassed;
    if (! settled)
    {
        // The first call after prepare jumps straight to its end state; later calls leave position
        // for mix to move.
        position = bypassed ? 0 : fadeLength;
        settled = true;
    }
}

void BypassFade::mix (float* const* channels, int numChannels, int numSamples) noexcept SLANTWELL_NONBLOCKING
{
    const int step = bypassed ? -1 : 1;
    const int start = position;
    for (int c = 0; c < numChannels; ++c)
    {
        const float* d = dry.getReadPointer (c);
        float* out = channels[c];
        int p = start;
        for (int i = 0; i < numSamples; ++i)
        {
            p = juce::jlimit (0, fadeLength, p + step);
            const float x = std::isfinite (d[i]) ? d[i] : 0.0f;
            // out = dry + g (processed - dry), g = p / fadeLength: exactly dry at 0 and processed at 1
            const auto g = (float) ((double) p / fadeLength);
            // At p = 0 the processed sample stays out of the arithmetic, so a NaN in it cannot
            // reach the output.
            out[i] = p == 0 ? x : (p == fadeLength ? out[i] : x + g * (out[i] - x));
        }
    }
    // Each channel replays the walk from start, so position advances once: from 98 of 100, five
    // samples end at 100.
    position = juce::jlimit (0, fadeLength, start + step * numSamples);
}
