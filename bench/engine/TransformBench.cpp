// The analysis beside FFTW (double precision, in-place complex, planned with FFTW_MEASURE outside
// the timed loop) at every transform length the engine uses at 24 to 192 kHz (N = 4096 to 32768):
//  - BM_AnalysisBlockVsFftw: the analysis block, the windowed frame read from the two float history
//    rings and transformed, against FFTW doing the same window-and-load work (into its interleaved
//    buffer) and its transform; both timed alternately in one loop, the ratio reported;
//  - BM_TransformOurs / BM_TransformFftw: the transforms alone, over data refreshed every 32 runs so
//    the values never overflow;
//  - BM_TransformTextbookRadix2: the plain radix-2 reference (tests/support) at 8192.

#include "engine/TiltEngine.h"
#include "tests/support/Radix2Reference.h"
#include "tests/support/TiltEngineProbe.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <chrono>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace
{
constexpr int refreshEvery = 32;

// Prepares the engine at the rate whose transform is n long (N = 8192 per 48 kHz); false, with the
// benchmark skipped, when the engine picks another length.
bool prepareForLength (TiltEngine& engine, int n, benchmark::State& state)
{
    engine.prepare (48000.0 * n / 8192.0);
    if (TiltEngineProbe (engine).getFftSize() == n)
        return true;
    state.SkipWithError ("unexpected transform length");
    return false;
}

std::vector<double> randomValues (size_t n, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<double> uniform (-1.0, 1.0);
    std::vector<double> v (n);
    for (auto& x : v)
        x = uniform (random);
    return v;
}

std::vector<float> noise (size_t n, unsigned seed)
{
    const auto v = randomValues (n, seed);
    return std::vector<float> (v.begin(), v.end());
}

double secondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

void BM_AnalysisBlockVsFftw (benchmark::State& state)
{
    const int n = static_cast<int> (state.range (0));
    const auto nu = static_cast<size_t> (n);
    TiltEngine engine;
    if (! prepareForLength (engine, n, state))
        return;
    TiltEngineProbe probe (engine);
    // Fill the engine's history (and leave its ring position mid-ring), then give FFTW rings of the
    // same kind: two float channels of N samples, read oldest first from a ring position.
    auto l = noise (nu + nu / 3, 1), r = noise (nu + nu / 3, 2);
    float* channels[] = {l.data(), r.data()};
    engine.process (channels, 2, static_cast<int> (l.size()));
    const auto ringL = noise (nu, 3), ringR = noise (nu, 4);
    std::vector<double> window (nu);
    for (size_t i = 0; i < nu; ++i)
        window[i] = 0.5 - 0.5 * std::cos (2.0 * 3.141592653589793 * static_cast<double> (i) / n);
    const size_t start = nu / 3;
    auto* data = static_cast<fftw_complex*> (fftw_malloc (sizeof (fftw_complex) * nu));
    const fftw_plan plan = fftw_plan_dft_1d (n, data, data, FFTW_FORWARD, FFTW_MEASURE);

    double ours = 0.0, theirs = 0.0;
    for (auto _ : state)
    {
        auto t0 = std::chrono::steady_clock::now();
        probe.transformFrame();
        benchmark::ClobberMemory();
        ours += secondsSince (t0);

        t0 = std::chrono::steady_clock::now();
        for (size_t i = 0; i < nu; ++i)
        {
            const size_t s = (start + i) & (nu - 1);
            data[i][0] = window[i] * static_cast<double> (ringL[s]);
            data[i][1] = window[i] * static_cast<double> (ringR[s]);
        }
        fftw_execute (plan);
        benchmark::ClobberMemory();
        theirs += secondsSince (t0);
    }
    const auto runs = static_cast<double> (state.iterations());
    state.counters["ours_us"] = 1e6 * ours / runs;
    state.counters["fftw_us"] = 1e6 * theirs / runs;
    state.counters["ratio"] = ours / theirs;
    fftw_destroy_plan (plan);
    fftw_free (data);
}

void BM_TransformOurs (benchmark::State& state)
{
    const int n = static_cast<int> (state.range (0));
    TiltEngine engine;
    if (! prepareForLength (engine, n, state))
        return;
    TiltEngineProbe probe (engine);
    const auto re = randomValues (static_cast<size_t> (n), 1), im = randomValues (static_cast<size_t> (n), 2);
    std::vector<double> outRe (re.size()), outIm (im.size());
    int count = 0;
    for (auto _ : state)
    {
        if (count++ % refreshEvery == 0)
        {
            state.PauseTiming();
            probe.transform (re.data(), im.data(), outRe.data(), outIm.data()); // reloads the work buffer
            state.ResumeTiming();
        }
        probe.transformInPlace();
        benchmark::ClobberMemory();
    }
}

void BM_TransformFftw (benchmark::State& state)
{
    const int n = static_cast<int> (state.range (0));
    auto* data = static_cast<fftw_complex*> (fftw_malloc (sizeof (fftw_complex) * static_cast<size_t> (n)));
    const fftw_plan plan = fftw_plan_dft_1d (n, data, data, FFTW_FORWARD, FFTW_MEASURE);
    const auto re = randomValues (static_cast<size_t> (n), 1), im = randomValues (static_cast<size_t> (n), 2);
    int count = 0;
    for (auto _ : state)
    {
        if (count++ % refreshEvery == 0)
        {
            state.PauseTiming();
            for (int i = 0; i < n; ++i)
            {
                data[i][0] = re[static_cast<size_t> (i)];
                data[i][1] = im[static_cast<size_t> (i)];
            }
            state.ResumeTiming();
        }
        fftw_execute (plan);
        benchmark::ClobberMemory();
    }
    fftw_destroy_plan (plan);
    fftw_free (data);
}

void BM_TransformTextbookRadix2 (benchmark::State& state)
{
    const auto n = static_cast<size_t> (state.range (0));
    const testing_support::Radix2Reference reference (n);
    const auto re = randomValues (n, 1), im = randomValues (n, 2);
    std::vector<std::complex<double>> a (n);
    int count = 0;
    for (auto _ : state)
    {
        if (count++ % refreshEvery == 0)
        {
            state.PauseTiming();
            for (size_t i = 0; i < n; ++i)
                a[i] = {re[i], im[i]};
            state.ResumeTiming();
        }
        reference.runInPlace (a);
        benchmark::ClobberMemory();
    }
}

BENCHMARK (BM_AnalysisBlockVsFftw)
    ->Arg (4096)
    ->Arg (8192)
    ->Arg (16384)
    ->Arg (32768)
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_TransformOurs)
    ->Arg (4096)
    ->Arg (8192)
    ->Arg (16384)
    ->Arg (32768)
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_TransformFftw)
    ->Arg (4096)
    ->Arg (8192)
    ->Arg (16384)
    ->Arg (32768)
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_TransformTextbookRadix2)->Arg (8192)->Unit (benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
