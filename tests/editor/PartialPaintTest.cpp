// Proves that the scene the editor keeps between paints never shows stale pixels: a window painted
// only where the editor asks to be repainted, tick after tick (with paints that fall behind the
// ticks and areas the framework adds of its own), shows exactly what a paint of the whole window
// from scratch shows, at pixel scales that are and are not powers of two.
#include "EditorProbe.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
// A window as the framework paints it: a device-pixel image, each paint clipped to the device
// pixels of the local areas asked for (rounded out, as a window's own repaint region is).
struct Window
{
    SlantwellEditor& editor;
    float scale;
    juce::Image pixels;
    juce::RectangleList<int> asked;

    Window (SlantwellEditor& e, float physicalScale)
        : editor (e), scale (physicalScale),
          pixels (juce::Image::ARGB, juce::roundToInt ((float) e.getWidth() * physicalScale),
                  juce::roundToInt ((float) e.getHeight() * physicalScale), true, juce::SoftwareImageType())
    {
        editor.onRepaintArea = [this] (juce::Rectangle<int> r) { asked.add (r); };
    }

    ~Window() { editor.onRepaintArea = nullptr; }

    void paint (const juce::RectangleList<int>& local)
    {
        juce::RectangleList<int> device;
        for (auto r : local)
            device.add ((r.toFloat() * scale).getSmallestIntegerContainer());

        juce::Graphics g (pixels);
        g.reduceClipRegion (device);
        g.addTransform (juce::AffineTransform::scale (scale));
        editor.paintEntireComponent (g, false);
    }

    void paintAsked()
    {
        paint (asked);
        asked.clear();
    }
};

// The first pixel where the window differs from the whole paint, or none: exactly, except inside
// the child components (device pixels in children), which the framework paints itself over the
// scene (the logo badge, the resize corner; not the wheel's control, which draws nothing): its image fills
// and antialiased lines round along each clipped span, so a part painted again may come out a level or two
// apart.
std::optional<juce::Point<int>> firstDifference (const juce::Image& window, const juce::Image& whole,
                                                 const juce::RectangleList<int>& children)
{
    for (int y = 0; y < window.getHeight(); ++y)
        for (int x = 0; x < window.getWidth(); ++x)
        {
            const auto a = window.getPixelAt (x, y), b = whole.getPixelAt (x, y);
            const auto allowed = children.containsPoint ({x, y}) ? 2 : 0;
            if (std::abs (a.getRed() - b.getRed()) > allowed ||
                std::abs (a.getGreen() - b.getGreen()) > allowed ||
                std::abs (a.getBlue() - b.getBlue()) > allowed || a.getAlpha() != b.getAlpha())
                return juce::Point<int> (x, y);
        }
    return {};
}

struct Case
{
    int width, height;
    float scale;
};
} // namespace

TEST (PartialPaints, ShowWhatAWholePaintShows)
{
    // 900 x 600 and 1200 x 500 (margins beside the design) at scale 1; 600 x 400 at 2, where the
    // buffer is drawn in parts; 800 x 500 at 1.5, where it is drawn whole.
    const Case cases[] = {{900, 600, 1.0f}, {1200, 500, 1.0f}, {600, 400, 2.0f}, {800, 500, 1.5f}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height) + " @" +
                      juce::String (c.scale));
        SlantwellProcessor processor;
        setTilt (processor, -0.4f);
        SlantwellEditor editor (processor);
        editor.setSize (c.width, c.height);
        Window window (editor, c.scale);
        window.paint (editor.getLocalBounds());

        int checks = 0;
        for (int step = 0; step < 150; ++step)
        {
            // A sweep to the brighter end stop, a hold there while the bag swings from the kick it
            // gets (and from loud blocks now and then), and a sweep back past the middle.
            const auto tilt = step < 60    ? -0.4f + 2.4f * (float) step / 60.0f
                              : step < 100 ? 2.0f
                                           : 2.0f - 3.0f * (float) (step - 100) / 50.0f;
            setTilt (processor, tilt);
            processor.blockCounter.fetch_add (1);
            processor.outputLevel.store (step % 9 == 0 ? 0.3f : 0.01f);
            editor.tick (1.0f / 30.0f);

            if (step % 7 == 3 && step % 25 != 24)
                continue; // the paint falls behind: two ticks' areas in one paint

            if (step % 11 == 5)
                window.asked.add ({c.width / 3 + step, c.height / 4, 90, 70}); // the framework's own

            window.paintAsked();

            if (step % 25 == 24)
            {
                // The same scene painted whole by an editor that has kept nothing.
                SlantwellEditor fresh (processor);
                fresh.setSize (c.width, c.height);
                SlantwellEditorProbe{fresh}.scene() = SlantwellEditorProbe{editor}.scene();
                const auto whole = renderEditor (fresh, c.scale);

                ASSERT_EQ (whole.getBounds(), window.pixels.getBounds());
                juce::RectangleList<int> children;
                for (auto* child : editor.getChildren())
                    if (child->isVisible() && dynamic_cast<SlantwellEditor::WheelDial*> (child) == nullptr)
                        children.add ((child->getBounds().toFloat() * c.scale)
                                          .getSmallestIntegerContainer()
                                          .expanded (1));
                const auto at = firstDifference (window.pixels, whole, children);
                EXPECT_FALSE (at.has_value()) << "step " << step << ": stale pixel at " << at->toString();
                ++checks;
            }
        }
        EXPECT_EQ (checks, 6);
    }
}
