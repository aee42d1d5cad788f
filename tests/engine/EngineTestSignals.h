#pragma once

// Seeded test signals and a helper that runs a whole buffer through an engine in fixed-size blocks.

#include "engine/TiltEngine.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace enginetest
{
constexpr double pi = 3.141592653589793238462643383279502884;

inline std::vector<float> sine (double hz, double amplitude, double rate, size_t length, double phase = 0.0)
{
    std::vector<float> out (length);
    for (size_t i = 0; i < length; ++i)
        out[i] = static_cast<float> (amplitude *
                                     std::sin (2.0 * pi * hz * static_cast<double> (i) / rate + phase));
    return out;
}

inline std::vector<float> whiteNoise (double amplitude, size_t length, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<double> uniform (-1.0, 1.0);
    std::vector<float> out (length);
    for (auto& x : out)
        x = static_cast<float> (amplitude * uniform (random));
    return out;
}

// Paul Kellet's refined pink filter: -3 dB/oct within about 0.05 dB from 10 Hz to near Nyquist.
inline std::vector<float> pinkNoise (double amplitude, size_t length, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<double> uniform (-1.0, 1.0);
    double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
    std::vector<float> out (length);
    for (auto& x : out)
    {
        const double w = uniform (random);
        b0 = 0.99886 * b0 + w * 0.0555179;
        b1 = 0.99332 * b1 + w * 0.0750759;
        b2 = 0.96900 * b2 + w * 0.1538520;
        b3 = 0.86650 * b3 + w * 0.3104856;
        b4 = 0.55000 * b4 + w * 0.5329522;
        b5 = -0.7616 * b5 - w * 0.0168980;
        const double pink = b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362;
        b6 = w * 0.115926;
        x = static_cast<float> (amplitude * 0.11 * pink);
    }
    return out;
}

// White noise through a leaky integrator (corner about 1.5 Hz at 48 kHz): -6 dB/oct.
inline std::vector<float> brownNoise (double amplitude, size_t length, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<double> uniform (-1.0, 1.0);
    double y = 0.0;
    std::vector<float> out (length);
    for (auto& x : out)
    {
        y = 0.9998 * y + uniform (random);
        x = static_cast<float> (amplitude * 0.01 * y);
    }
    return out;
}

// Runs channels (each the same length) through the engine in blocks of blockSize samples.
inline void processInBlocks (TiltEngine& engine, std::vector<std::vector<float>>& channels, size_t blockSize,
                             size_t begin = 0, size_t end = static_cast<size_t> (-1))
{
    end = std::min (end, channels[0].size());
    std::vector<float*> pointers (channels.size());
    for (size_t pos = begin; pos < end; pos += blockSize)
    {
        const size_t n = std::min (blockSize, end - pos);
        for (size_t c = 0; c < channels.size(); ++c)
            pointers[c] = channels[c].data() + pos;
        engine.process (pointers.data(), static_cast<int> (channels.size()), static_cast<int> (n));
    }
}

inline double toDb (double linear)
{
    return 20.0 * std::log10 (linear);
}
} // namespace enginetest
