// The analysis transform beside FFTW's double-precision in-place complex transform (planned with
// FFTW_MEASURE, outside the timed loop) and beside a textbook radix-2 loop, at N = 8192, 16384
// and 32768. Both transforms run over the same random data, refreshed every 32 runs so the
// values never overflow.

#include "engine/TiltEngine.h"
#include "tests/support/TiltEngineProbe.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <random>
#include <vector>

namespace
{
constexpr int refreshEvery = 32;

double rateFor (int n)
{
    return 48000.0 * n / 8192.0; // the engine picks N = 8192 per 48 kHz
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

void BM_TransformOurs (benchmark::State& state)
{
    const int n = static_cast<int> (state.range (0));
    TiltEngine engine;
    engine.prepare (rateFor (n));
    if (TiltEngineProbe (engine).getFftSize() != n)
    {
        state.SkipWithError ("unexpected transform length");
        return;
    }
    const auto re = randomValues (static_cast<size_t> (n), 1), im = randomValues (static_cast<size_t> (n), 2);
    std::vector<double> outRe (re.size()), outIm (im.size());
    int count = 0;
    for (auto _ : state)
    {
        if (count++ % refreshEvery == 0)
        {
            state.PauseTiming();
            TiltEngineProbe (engine).transform (re.data(), im.data(), outRe.data(),
                                                outIm.data()); // reloads the work buffer
            state.ResumeTiming();
        }
        TiltEngineProbe (engine).transformInPlace();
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

// Radix-2 decimation in time as written out plainly: complex pairs, strided twiddle reads.
void BM_TransformTextbookRadix2 (benchmark::State& state)
{
    const auto n = static_cast<size_t> (state.range (0));
    std::vector<std::complex<double>> twiddles (n / 2), a (n);
    for (size_t j = 0; j < n / 2; ++j)
        twiddles[j] =
            std::polar (1.0, static_cast<double> (j) * -2.0 * 3.141592653589793 / static_cast<double> (n));
    const auto re = randomValues (n, 1), im = randomValues (n, 2);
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
        for (size_t len = 2; len <= n; len *= 2)
        {
            const size_t stride = n / len;
            for (size_t b = 0; b < n; b += len)
                for (size_t j = 0; j < len / 2; ++j)
                {
                    const auto w = twiddles[j * stride];
                    const auto x = a[b + j + len / 2];
                    const std::complex<double> t (w.real() * x.real() - w.imag() * x.imag(),
                                                  w.real() * x.imag() + w.imag() * x.real());
                    a[b + j + len / 2] = a[b + j] - t;
                    a[b + j] += t;
                }
        }
        benchmark::ClobberMemory();
    }
}

BENCHMARK (BM_TransformOurs)->Arg (8192)->Arg (16384)->Arg (32768)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_TransformFftw)->Arg (8192)->Arg (16384)->Arg (32768)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_TransformTextbookRadix2)->Arg (8192)->Unit (benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
