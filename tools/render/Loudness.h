#pragma once

#include <memory>

#include <ebur128.h>

// EBU R128 loudness through libebur128: integrated loudness (LUFS) and true peak (dBTP, the
// largest over the channels, 4x oversampled by the library). Silence measures -infinity.
namespace render
{
class LoudnessMeter
{
public:
    LoudnessMeter (int channels, int sampleRate);
    ~LoudnessMeter();

    // Adds n frames of planar samples.
    void add (const float* const* channels, int n);
    double integratedLufs() const;
    double truePeakDbtp() const;

    LoudnessMeter (const LoudnessMeter&) = delete;
    LoudnessMeter& operator= (const LoudnessMeter&) = delete;

private:
    ebur128_state* state = nullptr;
    int numChannels;
    std::unique_ptr<float[]> frames;
    int capacity = 0;
};
} // namespace render
