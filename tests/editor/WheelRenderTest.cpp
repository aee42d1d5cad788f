// Proves the pixel arithmetic of the wheel: the n x n box-filter reduction rounds each channel,
// the cross-fade mixes premultiplied channels with the 8-bit weight, a supersampled frame
// matches the picture where it is solid and is transparent outside it, the one-pass renderer
// the editor uses gives exactly those rendered, reduced and mixed pixels, and a box-filtered
// picture drawn once a pixel stands in for supersampling where the samples lie on its grid.
#include "PixelDifference.h"
#include "editor/WheelFrames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace slantwell;

namespace
{
juce::Image solid (int w, int h, juce::Colour c)
{
    juce::Image img (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    img.clear (img.getBounds(), c);
    return img;
}

// A frame-like picture: an opaque ring with soft edges and a clear middle and corners, drawn
// inset pixels further in from the picture's edges.
juce::Image ring (juce::Colour colour, float turn, float inset = 0.0f)
{
    juce::Image img (juce::Image::ARGB, 96, 104, true, juce::SoftwareImageType());
    juce::Graphics g (img);
    g.setColour (colour);
    g.drawEllipse (6.0f + inset, 6.0f + inset, 84.0f - 2.0f * inset, 92.0f - 2.0f * inset, 10.0f);
    g.addTransform (juce::AffineTransform::rotation (turn, 48.0f, 52.0f));
    g.fillRect (44.0f, 8.0f + inset, 8.0f, 88.0f - 2.0f * inset); // a spoke
    return img;
}
} // namespace

TEST (WheelRender, BoxReduceRoundsTheMeanOfEachBlock)
{
    juce::Image big (juce::Image::ARGB, 4, 2, true, juce::SoftwareImageType());
    // Left block: alphas 255, 255, 0, 1 -> (511 + 2) / 4 = 128. Right block all 255.
    big.setPixelAt (0, 0, juce::Colour (0xffffffff));
    big.setPixelAt (1, 0, juce::Colour (0xffffffff));
    big.setPixelAt (0, 1, juce::Colour (0x00000000));
    big.setPixelAt (1, 1, juce::Colour (0x01010101));
    for (int x = 2; x < 4; ++x)
        for (int y = 0; y < 2; ++y)
            big.setPixelAt (x, y, juce::Colour (0xff204060));

    juce::Image out (juce::Image::ARGB, 2, 1, true, juce::SoftwareImageType());
    boxReduce (big, out, 2);

    const juce::Image::BitmapData d (out, juce::Image::BitmapData::readOnly);
    const auto* left = d.getPixelPointer (0, 0);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ (left[c], 128) << c; // (255 + 255 + 0 + 1 + 2) / 4
    EXPECT_EQ (out.getPixelAt (1, 0).getARGB(), 0xff204060u);

    // A size that does not match n is left alone.
    juce::Image wrong (juce::Image::ARGB, 3, 1, true, juce::SoftwareImageType());
    boxReduce (big, wrong, 2);
    EXPECT_EQ (wrong.getPixelAt (0, 0).getARGB(), 0u);
}

TEST (WheelRender, CrossFadeUsesTheEightBitWeight)
{
    struct Case
    {
        float w;
        int expected; // channel value of a black-to-white mix
    };

    // (L x 255 + (256 - L) x 0 + 128) >> 8 with L = round (w x 256)
    const Case cases[] = {{0.0f, 0}, {0.35f, 90}, {0.5f, 128}, {0.25f, 64}, {1.0f, 255}};

    for (const auto& c : cases)
    {
        auto a = solid (3, 2, juce::Colour (0x00000000));
        const auto b = solid (3, 2, juce::Colour (0xffffffff));
        crossFade (a, b, c.w);
        const juce::Image::BitmapData d (a, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                for (int ch = 0; ch < 4; ++ch)
                    ASSERT_EQ (d.getPixelPointer (x, y)[ch], c.expected) << c.w;
    }
}

TEST (WheelRender, SupersampledFrameCoversItsRectangle)
{
    // A 30 x 30 opaque red source stretched over the design rectangle (10, 10, 10, 10), drawn
    // at 2 device pixels per design pixel into the device box (16, 16, 28, 28).
    const auto src = solid (30, 30, juce::Colour (0xffff0000));
    const juce::Rectangle<float> rect (10, 10, 10, 10);
    const auto toDevice = juce::AffineTransform::scale (2.0f);
    const juce::Rectangle<int> box (16, 16, 28, 28);

    for (int n : {1, 3})
    {
        SCOPED_TRACE (n);
        const auto out = renderFrameImage (src, rect, toDevice, box, n);
        ASSERT_EQ (out.getBounds(), juce::Rectangle<int> (0, 0, 28, 28));
        EXPECT_EQ (out.getPixelAt (14, 14).getARGB(), 0xffff0000u); // device (30, 30)
        EXPECT_EQ (out.getPixelAt (5, 5).getARGB(), 0xffff0000u);   // device (21, 21)
        EXPECT_EQ (out.getPixelAt (2, 2).getAlpha(), 0);            // device (18, 18): outside
        EXPECT_EQ (out.getPixelAt (25, 14).getAlpha(), 0);          // device (41, 30): outside
    }

    // Nothing to draw: a transparent image of the box; an empty box: no image.
    const auto none = renderFrameImage ({}, rect, toDevice, box, 3);
    ASSERT_TRUE (none.isValid());
    EXPECT_EQ (none.getPixelAt (14, 14).getAlpha(), 0);
    EXPECT_FALSE (renderFrameImage (src, rect, toDevice, {}, 3).isValid());
}

TEST (WheelRender, SupersamplingSmoothsAHalfCoveredEdge)
{
    // The source's right edge falls in the middle of a device pixel: one sample per pixel
    // gives all or nothing, three per axis give a partial alpha.
    const auto src = solid (3, 3, juce::Colour (0xff00ff00));
    const juce::Rectangle<float> rect (0.0f, 0.0f, 2.5f, 4.0f);
    const juce::Rectangle<int> box (0, 0, 4, 4);

    const auto fine = renderFrameImage (src, rect, {}, box, 4);
    const auto edge = fine.getPixelAt (2, 1).getAlpha();
    EXPECT_GT (edge, 80);
    EXPECT_LT (edge, 180);
    EXPECT_EQ (fine.getPixelAt (0, 1).getAlpha(), 255);
    EXPECT_EQ (fine.getPixelAt (3, 1).getAlpha(), 0);
}

TEST (WheelRender, OnePassRendererGivesTheRenderedReducedAndMixedPixels)
{
    const auto a = ring (juce::Colour (0xffd03828), 0.0f), b = ring (juce::Colour (0xffe04838), 0.1f);
    const auto extentsA = qx::RowExtents::of (a), extentsB = qx::RowExtents::of (b);
    const juce::Rectangle<float> frameRect (20.0f, 30.0f, 32.0f, 34.7f);
    const auto turnA =
        juce::AffineTransform::rotation (0.04f, 36.0f, 47.0f).scaled (1.5f).translated (3.2f, 1.7f);
    const auto turnB =
        juce::AffineTransform::rotation (-0.06f, 36.0f, 47.0f).scaled (1.5f).translated (3.2f, 1.7f);
    const auto box = frameRect.transformedBy (turnA).getSmallestIntegerContainer().expanded (1);

    slantwell::WheelFrameRenderer renderer; // kept across the cases, as the editor keeps it
    juce::Image out (juce::Image::ARGB, box.getWidth() + 5, box.getHeight() + 5, false,
                     juce::SoftwareImageType());

    struct Case
    {
        int n;
        float weight; // 0: one frame
        bool secondMissing;
    };
    const Case cases[] = {{1, 0.0f, false}, {2, 0.0f, false}, {3, 0.35f, false}, {4, 0.5f, false},
                          {2, 0.2f, true},  {3, 0.0f, false}, {1, 0.5f, false}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("n " + juce::String (c.n) + ", w " + juce::String (c.weight) +
                      (c.secondMissing ? ", missing" : ""));
        auto expected = renderFrameImage (a, frameRect, turnA, box, c.n);
        const slantwell::WheelFrameRenderer::Frame first{a, &extentsA, turnA};
        const slantwell::WheelFrameRenderer::Frame second{c.secondMissing ? juce::Image() : b, &extentsB,
                                                          turnB};

        if (c.weight > 0.0f)
        {
            crossFade (expected, renderFrameImage (second.source, frameRect, turnB, box, c.n), c.weight);
            renderer.render (out, frameRect, box, c.n, first, &second, c.weight);
        }
        else
        {
            renderer.render (out, frameRect, box, c.n, first, nullptr, 0.0f);
        }

        int drawn = 0;
        for (int y = 0; y < box.getHeight(); ++y)
            for (int x = 0; x < box.getWidth(); ++x)
            {
                ASSERT_EQ (out.getPixelAt (x, y).getARGB(), expected.getPixelAt (x, y).getARGB())
                    << x << ", " << y;
                drawn += expected.getPixelAt (x, y).getAlpha() > 128 ? 1 : 0;
            }
        EXPECT_GT (drawn, 100); // the ring is there
    }
}

TEST (WheelRender, BoxFilterRoundsTheMeanOfTheBlockEndingAtEachPixel)
{
    // Two rows of premultiplied greys 0, 10, 255.
    juce::Image src (juce::Image::ARGB, 3, 2, true, juce::SoftwareImageType());
    {
        const juce::Image::BitmapData d (src, juce::Image::BitmapData::writeOnly);
        const juce::uint8 levels[] = {0, 10, 255};
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                std::memset (d.getPixelPointer (x, y), levels[x], 4);
    }

    struct Case
    {
        int n, row;
        std::vector<int> expected; // every channel, column by column; clear outside the picture
    };
    const Case cases[] = {
        {1, 1, {0, 10, 255}},
        {2, 0, {0, 3, 66, 64}},   // one row in the block: (0 + 10 + 2) / 4, (10 + 255 + 2) / 4, (255 + 2) / 4
        {2, 1, {0, 5, 133, 128}}, // two rows: (20 + 2) / 4, (530 + 2) / 4, (510 + 2) / 4
        {2, 2, {0, 3, 66, 64}},   // one row again, past the bottom
        {3, 2, {0, 2, 59, 59, 57}}, // two rows of three columns: (20 + 4) / 9, (530 + 4) / 9, (510 + 4) / 9
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("n " + juce::String (c.n) + ", row " + juce::String (c.row));
        const auto out = boxFiltered (src, c.n);
        ASSERT_EQ (out.getBounds(), juce::Rectangle<int> (0, 0, 3 + c.n - 1, 2 + c.n - 1));
        const juce::Image::BitmapData d (out, juce::Image::BitmapData::readOnly);
        ASSERT_EQ ((int) c.expected.size(), out.getWidth());
        for (int x = 0; x < out.getWidth(); ++x)
            for (int ch = 0; ch < 4; ++ch)
                ASSERT_EQ (d.getPixelPointer (x, c.row)[ch], c.expected[(size_t) x]) << x;
    }

    EXPECT_FALSE (boxFiltered ({}, 2).isValid());
}

TEST (WheelRender, BoxFilteredPictureStandsInForSupersamplingOnItsGrid)
{
    struct Case
    {
        float q;     // device pixels per design pixel
        int n;       // the supersampling factor for q
        bool onGrid; // q x n is the picture's 3 pixels per design pixel
    };
    const Case cases[] = {{1.5f, 2, true},  {1.0f, 3, true},   {0.75f, 4, true}, {3.0f, 1, true},
                          {2.0f, 2, false}, {1.25f, 3, false}, {1.52f, 2, false}};

    // Clear along its edges, as the wheel frames are; 3 pixels a design pixel.
    const auto src = ring (juce::Colour (0xffd03828), 0.3f, 3.0f);
    const juce::Rectangle<float> frameRect (20.0f, 30.0f, 32.0f, 104.0f / 3.0f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("q " + juce::String (c.q));
        ASSERT_EQ (supersampleFactor (c.q), c.n);
        EXPECT_EQ (samplesOnPictureGrid (c.q, c.n, 3.0f), c.onGrid);
        if (! c.onGrid || c.n == 1)
            continue;

        // Turned a little and squeezed, as a frame turned within the tilted ellipse is.
        const auto toDevice = juce::AffineTransform::rotation (0.05f, 36.0f, 47.0f)
                                  .scaled (c.q * 1.02f, c.q / 1.02f)
                                  .translated (3.3f, 1.6f);
        const auto box = frameRect.transformedBy (toDevice).getSmallestIntegerContainer().expanded (1);
        const auto supersampled = renderFrameImage (src, frameRect, toDevice, box, c.n);
        const auto filtered = boxFiltered (src, c.n);
        const auto once =
            renderFrameImage (filtered, boxFilteredRect (src, frameRect, c.n), toDevice, box, 1);
        EXPECT_LE (maxChannelDifference (once, supersampled), 3);

        // Not moved back by half a block, each filtered pixel would stand at its block's corner.
        const auto half = (float) (c.n - 1) / 6.0f; // (n - 1) / 2 picture pixels in design pixels
        const auto cornered = renderFrameImage (
            filtered, boxFilteredRect (src, frameRect, c.n).translated (half, half), toDevice, box, 1);
        EXPECT_GT (maxChannelDifference (cornered, supersampled), 20);
    }
}
