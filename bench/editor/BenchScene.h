// The editor on the real processor and art at one window size, painted headless into an image the
// way the framework paints it: the regions a tick asks for, or the whole window. Shared by the
// editor benchmark and the instruction-count probe.
#pragma once

#include "editor/SlantwellEditor.h"
#include "tests/editor/EditorProbe.h"

#include <cmath>
#include <memory>
#include <set>

namespace editor_bench
{
struct Scene
{
    SlantwellProcessor processor;
    std::unique_ptr<SlantwellEditor> editor;
    juce::Image canvas;
    juce::RectangleList<int> dirty;
    juce::int64 lastRegionPixels = 0; // pixels of the region the last tick asked to repaint

    static juce::int64 boundsPixels (const juce::RectangleList<int>& r)
    {
        return r.getBounds().getWidth() * (juce::int64) r.getBounds().getHeight();
    }

    static juce::int64 regionPixels (const juce::RectangleList<int>& r) // its rectangles do not overlap
    {
        juce::int64 n = 0;
        for (auto q : r)
            n += q.getWidth() * (juce::int64) q.getHeight();
        return n;
    }

    Scene (int w, int h)
    {
        editor = std::make_unique<SlantwellEditor> (processor);
        editor->setSize (w, h);
        editor->onRepaintArea = [this] (juce::Rectangle<int> r) { dirty.add (r); };
        canvas = juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());

        // Decode every picture this size needs before measuring (once per size: the art cache
        // keeps them while an editor lives): a sweep over every wheel frame and face.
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

    /** The tilt held at a value off every wheel frame until the scene and the bag are still. */
    void settleAt (float dbPerOctave, int ticks)
    {
        setTilt (dbPerOctave);
        for (int i = 0; i < ticks; ++i)
            editor->tick (1.0f / 30.0f);
    }

    /** One tick of a slow sweep, as a drag or automation gives (the tilt moves on every tick), with
        the repaint it asks for; returns the pixels of the bounds of the region it asked for. */
    juce::int64 movingTick (double& phase)
    {
        phase += 0.05;
        setTilt ((float) (1.8 * std::sin (phase)));
        dirty.clear();
        editor->tick (1.0f / 30.0f);
        paint (dirty);
        lastRegionPixels = regionPixels (dirty);
        return boundsPixels (dirty);
    }

    /** Ready for swingTick: the tilt still at the brighter end stop, the bag knocked there. */
    void startSwing() { settleAt (2.0f, 60); }

    /** One tick with the tilt still and the audio running: every 10th a loud block (-12 dB) after
        quiet ones knocks the bag, as transients in the music do, so it keeps swinging. */
    juce::int64 swingTick (int& count)
    {
        processor.blockCounter.fetch_add (1);
        processor.outputLevel.store (++count % 10 == 0 ? 0.25f : 0.0f);
        dirty.clear();
        editor->tick (1.0f / 30.0f);
        paint (dirty);
        lastRegionPixels = regionPixels (dirty);
        return boundsPixels (dirty);
    }

    /** The whole window painted with the pictures the editor renders and keeps dropped first (the
        face's, the wheel's, the hole and handle's): the face drawn from its pictures and every layer
        from its picture, as on opening, after a resize or on a screen of another scale. The decoded
        art stays (no PNG is decoded), as do the editor's working buffers. */
    void paintFromPictures()
    {
        SlantwellEditorProbe{*editor}.dropPictureCaches();
        paint (editor->getLocalBounds());
    }
};
} // namespace editor_bench
