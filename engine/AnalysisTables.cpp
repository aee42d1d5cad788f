#include "engine/AnalysisTables.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <map>
#include <mutex>

namespace tiltengine
{
namespace
{
constexpr double pi = 3.141592653589793238462643383279502884;

std::shared_ptr<AnalysisTables> buildTables (double sampleRate)
{
    auto t = std::make_shared<AnalysisTables>();
    t->sampleRate = sampleRate;

    // About 8192 points per 48 kHz of rate: N = 2^round(log2(rate x 8192 / 48000)), 256..65536.
    const double x = std::log2 (std::max (256.0, sampleRate * 8192.0 / 48000.0));
    const int k = static_cast<int> (std::clamp (std::round (x), 8.0, 16.0));
    const std::int32_t n = std::int32_t{1} << k;
    const auto nu = static_cast<size_t> (n);
    t->fftSize = n;
    t->fftOrder = k;
    t->hopSize = n / 4;

    std::vector<double> window (nu); // periodic Hann
    for (size_t i = 0; i < nu; ++i)
    {
        window[i] = 0.5 - 0.5 * std::cos (2.0 * pi * static_cast<double> (i) / n);
        t->windowEnergy += window[i] * window[i];
    }
    t->frameWindow = firstPassWindow (window, k);

    // The first pass reads groups of R = 4 (even order) or 8 (odd order) at bitReverse[p], p < N/R.
    const size_t span = nu / (k % 2 != 0 ? 8 : 4);
    t->firstPassBitReverse.resize (span);
    for (size_t j = 0; j < span; ++j)
        t->firstPassBitReverse[j] = bitReversed (static_cast<std::int32_t> (j), k);

    // Twiddles e^(-2 pi i j / N), j < N/2, only to build the pass tables from.
    std::vector<std::complex<double>> twiddles (nu / 2);
    for (size_t j = 0; j < nu / 2; ++j)
    {
        const double a = static_cast<double> (j) * (-2.0 * pi) / n;
        twiddles[j] = {std::cos (a), std::sin (a)};
    }
    buildPassTables (twiddles, k, t->passTables);

    // Analysed band: about 20 Hz up to the lower of 20 kHz and 0.45 of the rate. The first bin is
    // limited in double before conversion so that a very low rate cannot overflow it.
    const double first = std::clamp (std::ceil (n * 20.0 / sampleRate), 1.0, static_cast<double> (n / 2));
    t->firstBin = static_cast<std::int32_t> (first);
    const double last = std::floor (n * std::min (0.45 * sampleRate, 20000.0) / sampleRate);
    t->lastBin = static_cast<std::int32_t> (std::min (last, static_cast<double> (n / 2 - 1)));
    const auto g = static_cast<size_t> (std::max (t->lastBin - t->firstBin + 1, 0));

    t->weightShelf = kWeightingShelf (sampleRate);
    t->weightHighPass = kWeightingHighPass (sampleRate);
    t->binLog2Hz.resize (g);
    t->binWeight.resize (g);
    for (size_t j = 0; j < g; ++j)
    {
        const double f = sampleRate * static_cast<double> (t->firstBin + static_cast<std::int32_t> (j)) / n;
        const double w = 2.0 * pi * f / sampleRate;
        t->binLog2Hz[j] = std::log2 (f);
        t->binWeight[j] = powerGainAt (t->weightHighPass, w) * powerGainAt (t->weightShelf, w);
    }
    return t;
}
} // namespace

std::int32_t bitReversed (std::int32_t j, int order)
{
    std::int32_t r = 0;
    for (int b = 0; b < order; ++b)
        r |= ((j >> b) & 1) << (order - 1 - b);
    return r;
}

std::shared_ptr<const AnalysisTables> analysisTablesFor (double sampleRate)
{
    // One set per rate in use. The lock is held while a set is built, so two engines preparing at
    // the same rate at once build it once and share it; the map holds weak references only, so a
    // set dies with its last engine, and expired entries are dropped here.
    static std::mutex lock;
    static std::map<double, std::weak_ptr<const AnalysisTables>> inUse;

    const std::lock_guard<std::mutex> hold (lock);
    for (auto it = inUse.begin(); it != inUse.end();)
        it = it->second.expired() ? inUse.erase (it) : std::next (it);
    auto& entry = inUse[sampleRate];
    if (auto shared = entry.lock())
        return shared;
    std::shared_ptr<const AnalysisTables> built = buildTables (sampleRate);
    entry = built;
    return built;
}
} // namespace tiltengine
