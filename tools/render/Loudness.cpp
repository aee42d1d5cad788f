/*
 * Feeds planar audio to a libebur128 state and reads the loudness and peak back from it. The
 * library takes interleaved frames, so add reorders each block through a buffer that is kept
 * between calls. If the state could not be created, add does nothing and both readings are
 * -infinity.
 */
#include "tools/render/Loudness.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace render
{
LoudnessMeter::LoudnessMeter (int channels, int sampleRate) : numChannels (channels)
{
    state = ebur128_init ((unsigned) channels, (unsigned long) sampleRate,
                          EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
}

LoudnessMeter::~LoudnessMeter()
{
    if (state != nullptr)
        ebur128_destroy (&state);
}

void LoudnessMeter::add (const float* const* channels, int n)
{
    if (state == nullptr || n <= 0)
        return;
    // The buffer only grows, so blocks of equal or smaller size allocate nothing.
    if (n > capacity)
    {
        frames.reset (new float[(size_t) n * (size_t) numChannels]);
        capacity = n;
    }
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < numChannels; ++c)
            frames[(size_t) (i * numChannels + c)] = channels[c][i];
    ebur128_add_frames_float (state, frames.get(), (size_t) n);
}

double LoudnessMeter::integratedLufs() const
{
    double lufs = -std::numeric_limits<double>::infinity();
    // The value is set again because a failed call may have changed it.
    if (state != nullptr && ebur128_loudness_global (state, &lufs) != EBUR128_SUCCESS)
        lufs = -std::numeric_limits<double>::infinity();
    return lufs;
}

double LoudnessMeter::truePeakDbtp() const
{
    double peak = 0.0;
    for (int c = 0; state != nullptr && c < numChannels; ++c)
    {
        double p = 0.0;
        if (ebur128_true_peak (state, (unsigned) c, &p) == EBUR128_SUCCESS)
            peak = std::max (peak, p);
    }
    // The library's peak is linear: 0.5 gives about -6.02 dBTP, and zero is kept away from the
    // logarithm.
    return peak > 0.0 ? 20.0 * std::log10 (peak) : -std::numeric_limits<double>::infinity();
}
} // namespace render
