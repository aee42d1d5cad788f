// Proves the row copy of an opaque image into a software renderer's target: where it acts, the
// target holds what the framework's own drawing of the image gives, inside the clip and nowhere
// else; where the framework would not copy the image one to one (or cannot be reached), it draws
// nothing and says so.
#include "artkit/OpaqueBlit.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace
{
// Builds an ARGB picture with random colours and full alpha. The image is created uncleared, which
// is fine only because the loops write every pixel. A fixed seed gives the same noise on each run,
// and because neighbouring pixels differ, a copy shifted by one pixel or row shows up.
juce::Image opaqueNoise (int w, int h, unsigned seed)
{
    juce::Image img (juce::Image::ARGB, w, h, false, juce::SoftwareImageType());
    std::mt19937 rng (seed);
    juce::Image::BitmapData d (img, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            d.setPixelColour (x, y, juce::Colour (0xff000000u | (juce::uint32) (rng() & 0xffffff)));
    return img;
}

// Gives each target the same 96 x 80 half-transparent background. On ARGB a copied pixel differs
// from it in alpha as well (0xff against 0x80), so a stray write or a wrong blend is visible.
juce::Image targetFilled (juce::Image::PixelFormat format)
{
    juce::Image img (format, 96, 80, false, juce::SoftwareImageType());
    img.clear (img.getBounds(), juce::Colour (0x80102030));
    return img;
}

// Compares raw bytes row by row, leaving out any padding at the end of a line. Size and pixel
// stride come from the first image alone, so both must have the same dimensions and format.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly),
        db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y),
                         (size_t) (a.getWidth() * da.pixelStride)) != 0)
            return false;
    return true;
}

using Setup = std::function<void (juce::Graphics&)>;

// The image drawn as the editor draws it, its top left at the origin, one image pixel per device
// pixel at the given scale.
void drawAsUsual (juce::Graphics& g, const juce::Image& img, float scale)
{
    // The inverse scale cancels the context's own: at 2, 0.5 x 2 = 1 device pixel per image pixel.
    g.drawImageTransformed (img, juce::AffineTransform::scale (1.0f / scale));
}

// One drawing situation. The setup runs on a fresh context before the image is drawn, and the
// scale is what the blit is told, which need not match the context's.
struct Case
{
    const char* name;
    float scale;
    Setup setup;
    // Runs after drawing, while the context still exists; needed where the setup opened something
    // that must be closed.
    Setup finish = [] (juce::Graphics&) {};
};
} // namespace

TEST (OpaqueBlit, CopiesWhatTheRendererWouldDrawInsideTheClip)
{
    const auto image = opaqueNoise (70, 50, 7);
    const Case cases[] = {
        {"whole target, no offset", 1.0f, [] (juce::Graphics&) {}},
        {"an origin, partly off the target", 1.0f,
         [] (juce::Graphics& g) {
             // The 70 x 50 image would reach 110 x 95, past the 96 x 80 target on both sides.
             g.setOrigin ({40, 45});
         }},
        {"a negative origin", 1.0f,
         [] (juce::Graphics& g) {
             g.setOrigin ({-13, -9});
         }},
        {"a clip of several rectangles", 1.0f,
         [] (juce::Graphics& g)
         {
             juce::RectangleList<int> r;
             r.add ({3, 4, 10, 7});
             r.add ({20, 2, 33, 5});
             r.add ({50, 30, 60, 60});
             r.add ({0, 40, 2, 2});
             g.setOrigin ({5, 6});
             // The origin was moved first, so these rectangles shift by (5, 6); the third then
             // reaches (115, 96), beyond both image and target.
             g.reduceClipRegion (r);
         }},
        {"a rectangle excluded", 1.0f,
         [] (juce::Graphics& g)
         {
             g.reduceClipRegion (2, 3, 60, 40);
             g.excludeClipRegion ({10, 10, 15, 12});
         }},
        {"device pixels at a scale of 2", 2.0f,
         [] (juce::Graphics& g)
         {
             g.addTransform (juce::AffineTransform::scale (2.0f));
             // Set after the scale, so the offset is (6, 4) in device pixels.
             g.setOrigin ({3, 2});
             g.reduceClipRegion (1, 1, 25, 30);
         }},
        {"device pixels at a scale of 1.5, whole offset", 1.5f,
         [] (juce::Graphics& g)
         {
             // Scaling the translation too gives an offset of (9, 6), whole device pixels despite
             // the factor of 1.5.
             g.addTransform (juce::AffineTransform::translation (6.0f, 4.0f).scaled (1.5f));
             g.reduceClipRegion (2, 1, 40, 30);
         }},
        {"in a see-through layer over part of the target", 1.0f,
         [] (juce::Graphics& g)
         {
             g.reduceClipRegion (7, 5, 50, 40);
             g.beginTransparencyLayer (0.6f);
             g.setOrigin ({-3, 2});
         },
         [] (juce::Graphics& g) { g.endTransparencyLayer(); }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Images share their pixels when assigned, so a real copy is needed to keep the two
        // drawings apart.
        auto expected = targetFilled (juce::Image::ARGB), actual = expected.createCopy();
        {
            juce::Graphics g (expected);
            c.setup (g);
            drawAsUsual (g, image, c.scale);
            c.finish (g);
        }
        {
            juce::Graphics g (actual);
            c.setup (g);
            EXPECT_TRUE (qx::blitOpaque (g, image, c.scale));
            c.finish (g);
        }
        // The whole target is compared, so pixels outside the clip count too.
        EXPECT_TRUE (samePixels (expected, actual));
        EXPECT_FALSE (samePixels (actual, targetFilled (juce::Image::ARGB))); // it did draw
    }
}

TEST (OpaqueBlit, LeavesToTheRendererWhatItWouldNotCopyOneToOne)
{
    // Each setup breaks one condition. With the image's scale given as 2 on an unscaled context,
    // for example, usual drawing would shrink 40 x 30 to 20 x 15.
    const auto image = opaqueNoise (40, 30, 3);
    const Case cases[] = {
        {"a clip that is not rectangles", 1.0f,
         [] (juce::Graphics& g)
         {
             juce::Path p;
             p.addEllipse (0.0f, 0.0f, 50.0f, 40.0f);
             g.reduceClipRegion (p);
         }},
        {"part of a pixel off", 1.0f,
         [] (juce::Graphics& g) { g.addTransform (juce::AffineTransform::translation (0.5f, 0.0f)); }},
        {"turned", 1.0f, [] (juce::Graphics& g) { g.addTransform (juce::AffineTransform::rotation (0.1f)); }},
        {"a scale other than the image's", 2.0f, [] (juce::Graphics&) {}},
        {"see-through", 1.0f, [] (juce::Graphics& g) { g.setOpacity (0.5f); }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto target = targetFilled (juce::Image::ARGB);
        {
            juce::Graphics g (target);
            c.setup (g);
            EXPECT_FALSE (qx::blitOpaque (g, image, c.scale));
        }
        // Returning false is not enough: the target must also be untouched, so that the caller can
        // still draw the image itself.
        EXPECT_TRUE (samePixels (target, targetFilled (juce::Image::ARGB)));
    }

    auto rgb = targetFilled (juce::Image::RGB);
    {
        juce::Graphics g (rgb);
        EXPECT_FALSE (qx::blitOpaque (g, image, 1.0f)) << "an RGB target";
    }
    EXPECT_TRUE (samePixels (rgb, targetFilled (juce::Image::RGB)));

    auto argb = targetFilled (juce::Image::ARGB);
    {
        juce::Graphics g (argb);
        EXPECT_FALSE (qx::blitOpaque (g, image.convertedToFormat (juce::Image::RGB), 1.0f)) << "an RGB image";
        // Reduced only after the RGB image was refused, so that refusal is tested with the full
        // clip. The empty clip then counts as handled and returns true.
        g.reduceClipRegion (0, 0, 0, 0);
        EXPECT_TRUE (qx::blitOpaque (g, image, 1.0f)) << "an empty clip: nothing to show";
    }
    // One comparison covers both calls, as neither may change a pixel.
    EXPECT_TRUE (samePixels (argb, targetFilled (juce::Image::ARGB)));
}
