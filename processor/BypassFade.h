#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "engine/Nonblocking.h"

// The host's bypass without a click: the output cross-fades linearly between the processed and the
// dry signal over 50 ms, both ways, and turns back from where it is when the host changes its mind
// mid-fade. While bypassed the processing still runs on the input (so the tracker keeps listening
// and leaving bypass tilts about the current centre); only the output is dry. Used from the audio
// thread; the dry store holds one piece of 256 samples, made in prepare(), and a fade or a
// bypassed block is taken piece by piece.
class BypassFade
{
public:
    static constexpr double fadeSeconds = 0.05;
    static constexpr int pieceSize = 256; // samples per channel in the dry store

    // Makes the dry store (two channels of one piece) and the fade's length for the rate.
    void prepare (double sampleRate);
    // Where the output is heading. The first call after prepare() goes there at once: nothing has
    // been heard yet that a jump could break.
    void setBypassed (bool shouldBeBypassed) noexcept SLANTWELL_NONBLOCKING;

    // True when the output is the processed signal alone and no fade runs: the caller processes in
    // place and needs nothing else from here (also before prepare(), when nothing can fade).
    bool isProcessedOnly() const noexcept SLANTWELL_NONBLOCKING
    {
        return capacity == 0 || (! bypassed && position == fadeLength);
    }

    // Runs process (channels, numChannels, numSamples) in place, piece by piece, and mixes each
    // piece's result with its dry input by the fade. Non-finite dry samples count as 0, as they do
    // in the processed signal.
    template <typename Process>
    void run (float* const* channels, int numChannels, int numSamples,
              Process&& process) SLANTWELL_NONBLOCKING
    {
        numChannels = juce::jmin (numChannels, dry.getNumChannels());
        for (int start = 0; start < numSamples; start += capacity)
        {
            const int n = juce::jmin (capacity, numSamples - start);
            float* piece[2] = {nullptr, nullptr};
            for (int c = 0; c < numChannels; ++c)
            {
                piece[c] = channels[c] + start;
                dry.copyFrom (c, 0, piece[c], n);
            }
            process (piece, numChannels, n);
            mix (piece, numChannels, n);
        }
    }

private:
    void mix (float* const* channels, int numChannels, int numSamples) noexcept SLANTWELL_NONBLOCKING;

    juce::AudioBuffer<float> dry;
    int capacity = 0;
    int fadeLength = 1; // samples
    int position = 1;   // samples into the fade toward processed: 0 = dry, fadeLength = processed
    bool bypassed = false;
    bool settled = false;
};
