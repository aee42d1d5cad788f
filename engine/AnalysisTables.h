#pragma once

#include "engine/FftTransform.h"
#include "engine/KWeighting.h"

#include <cstdint>
#include <memory>
#include <vector>

// The tracker's read-only tables for one sample rate: transform length and hop, analysis window,
// bit reversal of the first pass, the transform's pass tables, the analysed bin range and each
// bin's log2 frequency and K-weighting power gain. Every engine prepared at the same rate shares
// one set; it is freed with the last engine that holds it.
namespace tiltengine
{
struct AnalysisTables
{
    double sampleRate = 0.0;
    std::int32_t fftSize = 0, fftOrder = 0, hopSize = 0;
    std::int32_t firstBin = 0, lastBin = 0;        // G = max(lastBin - firstBin + 1, 0) bins
    std::vector<double> frameWindow;               // periodic Hann, N values in firstPassWindow order
    double windowEnergy = 0.0;                     // sum of the window's squares
    std::vector<std::int32_t> firstPassBitReverse; // bit reversal of p for p < N/4 (even order) or N/8 (odd)
    FftPassTables passTables;
    std::vector<double> binLog2Hz, binWeight; // G values each
    Biquad weightShelf{}, weightHighPass{};

    int numBins() const { return static_cast<int> (binWeight.size()); }
};

// The tables for the rate: the set already in use at that rate, or a new one. Thread-safe; it may
// block and allocate, so it is called from prepare, never from the audio thread.
std::shared_ptr<const AnalysisTables> analysisTablesFor (double sampleRate);

// j with its low `order` bits in reverse order.
std::int32_t bitReversed (std::int32_t j, int order);
} // namespace tiltengine
