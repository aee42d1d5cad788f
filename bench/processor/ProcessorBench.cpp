// What a host waits for when it adds another instance at a rate already in use (the tracker's
// tables are shared, so only the instance's own buffers are made): SlantwellProcessor's
// prepareToPlay, at 48 and 192 kHz with 512-sample blocks. Each instance is constructed before
// the timing. With fresh:1 the instances are kept alive, as a host keeps them, so every prepare
// gets memory that has not been touched yet (its first-touch page faults are part of the cost;
// they are destroyed in batches, outside the timing); with fresh:0 each is destroyed before the
// next, whose buffers then reuse its memory: the prepare's own work alone.

#include "processor/SlantwellProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace
{
constexpr int blockSize = 512;
constexpr size_t batch = 32;

void BM_PrepareAnotherProcessor (benchmark::State& state)
{
    const double rate = static_cast<double> (state.range (0));
    const size_t keep = state.range (1) != 0 ? batch : 1;
    SlantwellProcessor first; // holds the rate's shared tables
    first.prepareToPlay (rate, blockSize);

    std::vector<std::unique_ptr<SlantwellProcessor>> alive;
    for (auto _ : state)
    {
        if (alive.size() == keep)
            alive.clear();
        alive.push_back (std::make_unique<SlantwellProcessor>());
        SlantwellProcessor& p = *alive.back();
        const auto start = std::chrono::steady_clock::now();
        p.prepareToPlay (rate, blockSize);
        state.SetIterationTime (
            std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK (BM_PrepareAnotherProcessor)
    ->ArgNames ({"rate", "fresh"})
    ->ArgsProduct ({{48000, 192000}, {1, 0}})
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond);
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce; // the processor's parameter state expects a message manager
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
