// The editor's 30 Hz step: a tick that moves the tilt and a tick in which only the bag swings,
// each with the regions it asks to repaint painted into an image, against a full repaint of the
// same window (with the editor's render caches warm, and with the pictures it renders and keeps
// dropped first, so that every layer is drawn from its picture); and a tick with nothing moving.
// Window sizes 900 x 600 and 1800 x 1200 (the design area at 1.5 and 3 times).
#include "bench/editor/BenchScene.h"

#include <benchmark/benchmark.h>

namespace
{
using editor_bench::Scene;

void tickMovingTilt (benchmark::State& state)
{
    Scene s ((int) state.range (0), (int) state.range (1));
    double phase = 0.0;
    juce::int64 pixels = 0, region = 0;

    for (auto _ : state)
    {
        pixels += s.movingTick (phase);
        region += s.lastRegionPixels;
    }

    // The bounds of what a tick asks to repaint, and the area of the region itself.
    state.counters["dirtyPixels"] = benchmark::Counter ((double) pixels / (double) state.iterations());
    state.counters["regionPixels"] = benchmark::Counter ((double) region / (double) state.iterations());
}

void tickBagSwing (benchmark::State& state)
{
    Scene s ((int) state.range (0), (int) state.range (1));
    s.startSwing();
    int tick = 0;
    juce::int64 pixels = 0, region = 0, repaints = 0;

    for (auto _ : state)
    {
        const auto p = s.swingTick (tick);
        pixels += p;
        region += s.lastRegionPixels;
        repaints += p > 0 ? 1 : 0;
    }

    if (s.editor->animation().shownTilt != 1.0f)
        state.SkipWithError ("the tilt moved");

    state.counters["dirtyPixels"] = benchmark::Counter ((double) pixels / (double) state.iterations());
    state.counters["regionPixels"] = benchmark::Counter ((double) region / (double) state.iterations());
    state.counters["repaintingTicks"] = benchmark::Counter ((double) repaints / (double) state.iterations());
}

void fullRepaint (benchmark::State& state)
{
    Scene s ((int) state.range (0), (int) state.range (1));
    s.settleAt (0.7f, 60); // off a frame: the wheel comes from its cache

    for (auto _ : state)
        s.paint (s.editor->getLocalBounds());
}

void fullRepaintFromPictures (benchmark::State& state)
{
    Scene s ((int) state.range (0), (int) state.range (1));
    s.settleAt (0.7f, 60);

    for (auto _ : state)
        s.paintFromPictures();
}

void repaintMovedAreaOnly (benchmark::State& state)
{
    // The region one moving tick asks for, painted again and again with the wheel cache valid:
    // the difference to tickMovingTilt is the tick itself and the wheel's re-rendering.
    Scene s ((int) state.range (0), (int) state.range (1));
    s.setTilt (0.7f);
    s.dirty.clear();
    s.editor->tick (1.0f / 30.0f);
    const auto area = s.dirty;
    s.paint (area);

    for (auto _ : state)
        s.paint (area);

    state.counters["dirtyPixels"] = (double) area.getBounds().getWidth() * area.getBounds().getHeight();
}

void tickStill (benchmark::State& state)
{
    Scene s ((int) state.range (0), (int) state.range (1));
    s.settleAt (0.7f, 30 * 30); // ease in and let the bag settle

    for (auto _ : state)
    {
        s.dirty.clear();
        s.editor->tick (1.0f / 30.0f);
        benchmark::DoNotOptimize (s.dirty.getNumRectangles());
    }

    if (! s.dirty.isEmpty())
        state.SkipWithError ("a still scene asked for a repaint");
}
} // namespace

BENCHMARK (tickMovingTilt)->Args ({900, 600})->Args ({1800, 1200})->Unit (benchmark::kMicrosecond);
BENCHMARK (fullRepaint)->Args ({900, 600})->Args ({1800, 1200})->Unit (benchmark::kMicrosecond);
BENCHMARK (fullRepaintFromPictures)->Args ({900, 600})->Args ({1800, 1200})->Unit (benchmark::kMicrosecond);
BENCHMARK (repaintMovedAreaOnly)->Args ({900, 600})->Args ({1800, 1200})->Unit (benchmark::kMicrosecond);
BENCHMARK (tickBagSwing)->Args ({900, 600})->Args ({1800, 1200})->Unit (benchmark::kMicrosecond);
BENCHMARK (tickStill)->Args ({900, 600})->Args ({1800, 1200})->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;

    // Keeps the process-wide art cache, and the pictures decoded in it, alive across runs.
    SlantwellProcessor keeperProcessor;
    SlantwellEditor keeper (keeperProcessor);
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
