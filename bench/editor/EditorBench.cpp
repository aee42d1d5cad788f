// The editor's 30 Hz step: a tick that moves the tilt and a tick in which only the bag swings,
// each with the regions it asks to repaint painted into an image, against a full repaint of the
// same window (with the editor's render caches warm, and with them dropped first, the face drawn
// from its pictures); and a tick with nothing moving. Window sizes 900 x 600 and 1800 x 1200 (the
// design area at 1.5 and 3 times).
#include "editor/SlantwellEditor.h"
#include "tests/editor/EditorProbe.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <set>

namespace
{
struct Scene
{
    SlantwellProcessor processor;
    std::unique_ptr<SlantwellEditor> editor;
    juce::Image canvas;
    juce::RectangleList<int> dirty;

    Scene (int w, int h)
    {
        editor = std::make_unique<SlantwellEditor> (processor);
        editor->setSize (w, h);
        editor->onRepaintArea = [this] (juce::Rectangle<int> r) { dirty.add (r); };
        canvas = juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());

        // Decode every picture this size needs before timing (once per size: the art cache
        // keeps them): a sweep over every wheel frame and face.
        static std::set<int> warmed;
        const auto firstOfSize = warmed.insert (w).second;
        for (int i = 0; i <= 60 && firstOfSize; ++i)
        {
            setTilt (-2.0f + (float) i / 15.0f);
            editor->tick (0.1f);
            paint (editor->getLocalBounds());
        }
    }

    void setTilt (float dbPerOctave)
    {
        auto* p = processor.parameters.getParameter (SlantwellProcessor::tiltId);
        p->setValueNotifyingHost (p->convertTo0to1 (dbPerOctave));
    }

    void paint (juce::RectangleList<int> area)
    {
        juce::Graphics g (canvas);
        g.reduceClipRegion (area);
        editor->paintEntireComponent (g, false);
    }
};

void tickMovingTilt (benchmark::State& state)
{
    Scene s ((int) state.range (0), (int) state.range (1));
    double phase = 0.0;
    juce::int64 pixels = 0;

    for (auto _ : state)
    {
        // A slow sweep, as a drag or automation gives: the tilt moves on every tick.
        phase += 0.05;
        s.setTilt ((float) (1.8 * std::sin (phase)));
        s.dirty.clear();
        s.editor->tick (1.0f / 30.0f);
        s.paint (s.dirty);
        pixels += s.dirty.getBounds().getWidth() * (juce::int64) s.dirty.getBounds().getHeight();
    }

    state.counters["dirtyPixels"] = benchmark::Counter ((double) pixels / (double) state.iterations());
}

void tickBagSwing (benchmark::State& state)
{
    // The tilt still at the brighter end stop, the audio running: every 10th tick a loud block
    // (-12 dB) after quiet ones knocks the bag, as transients in the music do, so it keeps swinging.
    Scene s ((int) state.range (0), (int) state.range (1));
    s.setTilt (2.0f);
    for (int i = 0; i < 60; ++i)
        s.editor->tick (1.0f / 30.0f);

    int tick = 0;
    juce::int64 pixels = 0, repaints = 0;

    for (auto _ : state)
    {
        s.processor.blockCounter.fetch_add (1);
        s.processor.outputLevel.store (++tick % 10 == 0 ? 0.25f : 0.0f);
        s.dirty.clear();
        s.editor->tick (1.0f / 30.0f);
        s.paint (s.dirty);
        pixels += s.dirty.getBounds().getWidth() * (juce::int64) s.dirty.getBounds().getHeight();
        repaints += s.dirty.isEmpty() ? 0 : 1;
    }

    if (s.editor->animation().shownTilt != 1.0f)
        state.SkipWithError ("the tilt moved");

    state.counters["dirtyPixels"] = benchmark::Counter ((double) pixels / (double) state.iterations());
    state.counters["repaintingTicks"] = benchmark::Counter ((double) repaints / (double) state.iterations());
}

void fullRepaint (benchmark::State& state)
{
    Scene s ((int) state.range (0), (int) state.range (1));
    s.setTilt (0.7f); // off a frame: the wheel comes from its cache
    for (int i = 0; i < 60; ++i)
        s.editor->tick (1.0f / 30.0f);

    for (auto _ : state)
        s.paint (s.editor->getLocalBounds());
}

void fullRepaintFromPictures (benchmark::State& state)
{
    // The whole window painted with the editor's render caches dropped first (the face's
    // picture, the scene buffer, the wheel's picture), as on opening, after a resize or on a
    // screen of another scale: the face drawn from its pictures, as every paint once did.
    Scene s ((int) state.range (0), (int) state.range (1));
    s.setTilt (0.7f);
    for (int i = 0; i < 60; ++i)
        s.editor->tick (1.0f / 30.0f);

    SlantwellEditorProbe probe{*s.editor};
    for (auto _ : state)
    {
        probe.dropRenderCaches();
        s.paint (s.editor->getLocalBounds());
    }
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
    s.setTilt (0.7f);
    for (int i = 0; i < 30 * 30; ++i) // ease in and let the bag settle
        s.editor->tick (1.0f / 30.0f);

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
