// The kept scene as the paint shows it: over an opaque face the image drawn is the buffer's own
// memory seen as RGB, which the software renderer copies, and it gives exactly the buffer's pixels
// on ARGB and RGB targets, also after a tick composed changes into the buffer; a face that is not
// opaque is shown as the ARGB buffer itself, blended as before.
#include "editor/SceneCompositor.h"

#include <gtest/gtest.h>

namespace
{
using slantwell::SceneCompositor;

juce::Image faceOf (int w, int h, juce::uint8 alpha)
{
    juce::Image face (juce::Image::ARGB, w, h, false, juce::SoftwareImageType());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            face.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 3), (juce::uint8) (y * 5), 90, alpha));
    return face;
}

juce::Image spot()
{
    juce::Image picture (juce::Image::ARGB, 24, 16, true, juce::SoftwareImageType());
    juce::Graphics g (picture);
    g.setColour (juce::Colours::orange.withAlpha (0.6f));
    g.fillEllipse (2.0f, 2.0f, 20.0f, 12.0f);
    return picture;
}

SceneCompositor::Layers layersAt (const juce::Image& picture, float degrees)
{
    SceneCompositor::Layers layers (1);
    layers[0].picture = qx::TransformedDrawer (
        picture,
        juce::AffineTransform::rotation (degrees * 0.0174533f, 12.0f, 8.0f).translated (20.5f, 13.25f));
    return layers;
}

// The part of the shown image at its place on a target filled with a colour of its own, as the
// editor's paint draws it.
juce::Image shownOn (const juce::Image& shown, juce::Image::PixelFormat format, juce::Rectangle<int> part)
{
    juce::Image target (format, shown.getWidth(), shown.getHeight(), false, juce::SoftwareImageType());
    target.clear (target.getBounds(), juce::Colours::red);
    juce::Graphics g (target);
    g.drawImageTransformed (shown.getClippedImage (part),
                            juce::AffineTransform::translation ((float) part.getX(), (float) part.getY()));
    return target;
}

int worstDifference (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    auto worst = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            for (auto d : {p.getRed() - q.getRed(), p.getGreen() - q.getGreen(), p.getBlue() - q.getBlue(),
                           p.getAlpha() - q.getAlpha()})
                worst = juce::jmax (worst, std::abs (d));
        }
    return worst;
}

TEST (SceneCompositor, AnOpaqueSceneIsShownAsCopiedRgbWithTheBuffersOwnPixels)
{
    const auto face = faceOf (64, 48, 255);
    const auto picture = spot();
    SceneCompositor compositor;
    compositor.reset (face, 1.0f, 8);
    compositor.composeStale (
        face.getBounds(), [] (juce::Rectangle<int>) { return true; }, layersAt (picture, 4.0f));

    ASSERT_EQ (compositor.shownImage().getFormat(), juce::Image::RGB);
    ASSERT_EQ (compositor.shownImage().getBounds(), compositor.image().getBounds());

    const juce::Rectangle<int> part (8, 8, 40, 24);
    for (auto format : {juce::Image::ARGB, juce::Image::RGB})
    {
        SCOPED_TRACE (format == juce::Image::ARGB ? "ARGB target" : "RGB target");
        const auto copied = shownOn (compositor.shownImage(), format, part);
        const auto blended = shownOn (compositor.image(), format, part);
        EXPECT_EQ (worstDifference (copied, compositor.image(), part), 0);
        EXPECT_EQ (worstDifference (copied, blended, copied.getBounds()), 0); // red outside the part
    }

    // A tick turns the picture: the changed tiles go into the buffer, and the view shows them.
    const auto before = compositor.image().createCopy();
    const auto turned = layersAt (picture, -5.0f);
    compositor.markStale (layersAt (picture, 4.0f)[0].picture);
    compositor.markStale (turned[0].picture);
    const auto changedAreas = compositor.composeStaleComparing (turned);
    ASSERT_FALSE (changedAreas.isEmpty());
    ASSERT_GT (worstDifference (before, compositor.image(), face.getBounds()), 0);

    // Every pixel that changed lies in what it reported, and the buffer holds the turned scene.
    juce::RectangleList<int> reported;
    for (auto r : changedAreas)
        reported.add (r);
    for (int y = 0; y < face.getHeight(); ++y)
        for (int x = 0; x < face.getWidth(); ++x)
        {
            if (before.getPixelAt (x, y) != compositor.image().getPixelAt (x, y))
            {
                ASSERT_TRUE (reported.containsPoint ({x, y})) << x << ", " << y;
            }
        }

    SceneCompositor fresh;
    fresh.reset (face, 1.0f, 8);
    fresh.composeStale (
        face.getBounds(), [] (juce::Rectangle<int>) { return true; }, turned);
    EXPECT_EQ (worstDifference (fresh.image(), compositor.image(), face.getBounds()), 0);

    const auto copied = shownOn (compositor.shownImage(), juce::Image::ARGB, face.getBounds());
    EXPECT_EQ (worstDifference (copied, compositor.image(), face.getBounds()), 0);
}

TEST (SceneCompositor, ASceneThatIsNotOpaqueIsShownAsItsArgbBuffer)
{
    auto face = faceOf (32, 32, 255);
    face.setPixelAt (5, 7, juce::Colour (0x40102030));
    SceneCompositor compositor;
    compositor.reset (face, 1.0f, 8);
    compositor.composeStale (face.getBounds(), [] (juce::Rectangle<int>) { return true; }, {});

    EXPECT_EQ (compositor.shownImage().getFormat(), juce::Image::ARGB);
    const auto shown = shownOn (compositor.shownImage(), juce::Image::ARGB, face.getBounds());
    const auto blended = shownOn (compositor.image(), juce::Image::ARGB, face.getBounds());
    EXPECT_EQ (worstDifference (shown, blended, face.getBounds()), 0);
    EXPECT_GT (shown.getPixelAt (5, 7).getRed(), 0x30); // the red target shows through
}
} // namespace
