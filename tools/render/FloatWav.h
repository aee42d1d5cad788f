#pragma once

#include <cstdint>
#include <cstdio>

// Writes IEEE-float WAV (32- or 64-bit) in the canonical form: RIFF/WAVE, an 18-byte fmt chunk
// (WAVE_FORMAT_IEEE_FLOAT with cbSize 0, as WAVEFORMATEX asks of every non-PCM format), a fact
// chunk with the frame count, then the data. JUCE's WavAudioFormat and libsndfile write the 16-byte
// fmt without cbSize, and their extensible form trips sox 14.4 as well ("wave header missing
// extended part of fmt chunk"); this form reads cleanly everywhere.
namespace render
{
class FloatWavWriter
{
public:
    // Takes ownership of an open, empty, seekable file.
    FloatWavWriter (std::FILE* file, int channels, int sampleRate, int bitsPerSample = 32);
    ~FloatWavWriter();

    bool isOpen() const { return file != nullptr; }
    // Appends n frames of planar samples; false on a write error or past 4 GiB of data.
    bool write (const float* const* channels, int n);
    // Fills in the sizes and closes; false on failure.
    bool close();

    FloatWavWriter (const FloatWavWriter&) = delete;
    FloatWavWriter& operator= (const FloatWavWriter&) = delete;

private:
    bool header();

    std::FILE* file;
    int numChannels, rate, bytesPerSample;
    std::uint64_t frames = 0;
    bool ok = true;
};
} // namespace render
