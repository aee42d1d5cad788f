#pragma once

#include <juce_core/juce_core.h>

#include "tools/render/FloatWav.h"

#include <sndfile.h>

#include <cstdint>
#include <memory>

// Audio files through libsndfile, a block at a time, as planar float samples (1.0 = full scale).
// PCM is converted here, not by libsndfile: an integer sample s of b bits reads as s / 2^(b-1)
// and writes back as round(x 2^(b-1)) clamped to the b-bit range, so an unchanged sample comes
// back bit for bit. Float, double and lossy encodings pass as float. Float WAV is written by
// FloatWavWriter, in the header form every reader accepts.
namespace render
{
// "WAV, PCM 24-bit", "FLAC, PCM 16-bit", "OGG, Vorbis", ...
juce::String describeFormat (int format);
// Bits of a PCM subtype (8, 16, 24, 32), or 0 for float, double and encoded subtypes.
int pcmBits (int format);

class SoundFileIn
{
public:
    // Opens for reading; on failure isOpen() is false and error() says why.
    explicit SoundFileIn (const juce::File& file);
    ~SoundFileIn();
    bool isOpen() const { return handle != nullptr; }
    const juce::String& error() const { return message; }
    const SF_INFO& info() const { return fileInfo; }

    // Reads up to n frames into channels[0 .. channels-1]; returns the frames read (0 at the end).
    int read (float* const* channels, int n);

    SoundFileIn (const SoundFileIn&) = delete;
    SoundFileIn& operator= (const SoundFileIn&) = delete;

private:
    SNDFILE* handle = nullptr;
    SF_INFO fileInfo{};
    juce::String message;
    juce::HeapBlock<int> ints;
    juce::HeapBlock<float> floats;
    int capacity = 0;
};

class SoundFileOut
{
public:
    // Writes to an open descriptor (which it then owns) in the given format.
    SoundFileOut (int fd, int format, int channels, int sampleRate);
    ~SoundFileOut();
    bool isOpen() const { return handle != nullptr || floatWav != nullptr; }
    const juce::String& error() const { return message; }

    // Writes n frames; false with error() set on failure. Integer formats clamp at full scale and
    // count each clamped sample.
    bool write (const float* const* channels, int n);
    // Flushes and closes; false with error() set on failure.
    bool close();
    std::int64_t clippedSamples() const { return clipped; }

    SoundFileOut (const SoundFileOut&) = delete;
    SoundFileOut& operator= (const SoundFileOut&) = delete;

private:
    SNDFILE* handle = nullptr;
    std::unique_ptr<FloatWavWriter> floatWav;
    int numChannels = 0;
    int bits = 0;
    juce::String message;
    juce::HeapBlock<int> ints;
    juce::HeapBlock<float> floats;
    int capacity = 0;
    std::int64_t clipped = 0;
};
} // namespace render
