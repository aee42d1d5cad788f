// Engine costs: one second of 48 kHz stereo, the slope filter per sample, one control step,
// analyseFrame alone, and the slowest 64-sample block (the one that runs the analysis) against
// its real-time deadline.

#include "engine/SlopeFilter.h"
#include "engine/TiltEngine.h"
#include "tests/support/TiltEngineProbe.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

namespace
{
std::vector<float> noise (size_t length, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    std::vector<float> out (length);
    double lp = 0.0;
    for (auto& x : out) // gently darkened noise, so the pivot settles mid-band
    {
        lp += 0.2 * (uniform (random) - lp);
        x = static_cast<float> (lp + 0.3 * uniform (random));
    }
    return out;
}

void primeEngine (TiltEngine& engine, double rate, double tilt)
{
    engine.prepare (rate);
    engine.setTiltImmediate (tilt);
    auto l = noise (static_cast<size_t> (rate), 1), r = noise (static_cast<size_t> (rate), 2);
    float* channels[] = {l.data(), r.data()};
    engine.process (channels, 2, static_cast<int> (l.size()));
}

// One second of 48 kHz stereo in 512-sample blocks, analyses and control steps included.
void BM_EngineSecondStereo48k (benchmark::State& state)
{
    const double rate = 48000.0;
    TiltEngine engine;
    primeEngine (engine, rate, 1.25);
    const auto sourceL = noise (48000, 3), sourceR = noise (48000, 4);
    auto l = sourceL, r = sourceR;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        l = sourceL; // the copy is 0.2 % of the work; it keeps the input realistic
        r = sourceR;
        for (int pos = 0; pos < 48000; pos += 512)
        {
            float* channels[] = {l.data() + pos, r.data() + pos};
            engine.process (channels, 2, std::min (512, 48000 - pos));
        }
        benchmark::DoNotOptimize (l.data());
        benchmark::DoNotOptimize (r.data());
    }
    const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count() /
                           static_cast<double> (state.iterations());
    // Per sample frame (both channels), and the fraction of the second of audio spent computing it.
    state.counters["ns_per_sample"] = seconds / 48000.0 * 1e9;
    state.counters["realtime_fraction"] = seconds / 1.0;
}
BENCHMARK (BM_EngineSecondStereo48k)->Unit (benchmark::kMillisecond);

// The six-shelf cascade alone, both channels, per sample frame.
void BM_SlopeFilterPerSample (benchmark::State& state)
{
    std::array<double, 6> coef{}, mix{};
    tiltengine::designSlope (48000.0, std::log2 (1000.0), 1.25, coef, mix);
    double left[6]{}, right[6]{};
    const auto input = noise (4096, 5);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        double sum = 0.0;
        for (const float x : input)
        {
            sum += tiltengine::runShelves (x, coef.data(), mix.data(), left);
            sum += tiltengine::runShelves (-x, coef.data(), mix.data(), right);
        }
        benchmark::DoNotOptimize (sum);
    }
    const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    state.counters["ns_per_sample"] = seconds / static_cast<double> (state.iterations() * input.size()) * 1e9;
}
BENCHMARK (BM_SlopeFilterPerSample);

// One control step during a ramp and a glide: shelf design and make-up gain.
void BM_ControlStep (benchmark::State& state)
{
    TiltEngine engine;
    primeEngine (engine, 48000.0, -1.0);
    bool up = true;
    for (auto _ : state)
    {
        if (TiltEngineProbe (engine).getRampLeft() == 0)
        {
            engine.setTiltTarget (up ? 1.5 : -1.5);
            up = ! up;
        }
        TiltEngineProbe (engine).controlStep();
        benchmark::DoNotOptimize (TiltEngineProbe (engine).getMakeupGain());
    }
}
BENCHMARK (BM_ControlStep);

// analyseFrame alone, at 48 kHz (N = 8192) and 192 kHz (N = 32768).
void BM_AnalyseFrame (benchmark::State& state)
{
    TiltEngine engine;
    primeEngine (engine, static_cast<double> (state.range (0)), 1.0);
    for (auto _ : state)
    {
        TiltEngineProbe (engine).analyseFrame();
        benchmark::DoNotOptimize (TiltEngineProbe (engine).getTargetLog2Pivot());
    }
}
BENCHMARK (BM_AnalyseFrame)->Arg (48000)->Arg (192000)->Unit (benchmark::kMicrosecond);

// The 64-sample block that contains the hop (range 1 = 1) or, for comparison, the one before it
// (range 1 = 0): the rest of the hop runs untimed and the chosen block is timed on its own.
// deadline_fraction = block time / (64 / rate).
void BM_Block64 (benchmark::State& state)
{
    const double rate = static_cast<double> (state.range (0));
    const bool withAnalysis = state.range (1) != 0;
    TiltEngine engine;
    primeEngine (engine, rate, 1.5);
    const int hop = TiltEngineProbe (engine).getHopSize();
    auto l = noise (static_cast<size_t> (hop), 6), r = noise (static_cast<size_t> (hop), 7);
    // Align to a hop: after a reset the analysis runs on the last sample of each hop.
    engine.reset();
    const int timedStart = withAnalysis ? hop - 64 : hop - 128;
    double total = 0.0;
    for (auto _ : state)
    {
        for (int pos = 0; pos < hop; pos += 64)
        {
            float* channels[] = {l.data() + pos, r.data() + pos};
            if (pos != timedStart)
            {
                engine.process (channels, 2, 64);
                continue;
            }
            const auto start = std::chrono::steady_clock::now();
            engine.process (channels, 2, 64);
            const auto stop = std::chrono::steady_clock::now();
            const double seconds = std::chrono::duration<double> (stop - start).count();
            total += seconds;
            state.SetIterationTime (seconds);
        }
    }
    state.counters["deadline_fraction"] = total / static_cast<double> (state.iterations()) / (64.0 / rate);
}
BENCHMARK (BM_Block64)
    ->ArgNames ({"rate", "analysis"})
    ->Args ({48000, 1})
    ->Args ({192000, 1})
    ->Args ({48000, 0})
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond);
} // namespace

namespace
{
// A second engine at a rate already in use (the tables are shared, so only its own buffers are
// made and cleared): construction and prepare, then destruction outside the timing.
void BM_PrepareAnotherInstance (benchmark::State& state)
{
    const double rate = static_cast<double> (state.range (0));
    TiltEngine first;
    first.prepare (rate);
    for (auto _ : state)
    {
        auto* engine = new TiltEngine;
        engine->prepare (rate);
        benchmark::DoNotOptimize (engine);
        state.PauseTiming();
        delete engine;
        state.ResumeTiming();
    }
}
BENCHMARK (BM_PrepareAnotherInstance)->Arg (48000)->Arg (192000)->Unit (benchmark::kMicrosecond);
} // namespace
