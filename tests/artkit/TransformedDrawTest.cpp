// Proves the kit's own drawing of transformed pictures: it agrees with the framework's medium-
// quality drawing of the same picture under the same transform; a picture drawn in pieces, with or
// without its clear-block map, in 128-bit or 256-bit lanes, gives the same pixels as drawn whole;
// the block sums hold what it would draw over clear pixels; the block map finds clear areas
// exactly, as the uniform runs find alike squares; and blending pixels over pixels is
// PixelARGB::blend.
#include "artkit/TransformedDraw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

namespace
{
// A picture with the features drawings get wrong: a clear border and clear holes, edges between
// opaque colours, soft (premultiplied, part-transparent) regions and fine detail.
juce::Image testPicture (int w, int h)
{
    juce::Image img (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    juce::Graphics g (img);
    g.setColour (juce::Colour (0xff2060c0));
    g.fillRoundedRectangle ((float) w * 0.08f, (float) h * 0.1f, (float) w * 0.84f, (float) h * 0.8f, 6.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xc0ff8040), 0.0f, 0.0f, juce::Colour (0x10ffff00),
                                             (float) w, (float) h, false));
    g.fillEllipse ((float) w * 0.3f, (float) h * 0.2f, (float) w * 0.5f, (float) h * 0.6f);
    g.setColour (juce::Colours::white);
    for (int i = 0; i < 8; ++i)
        g.drawLine ((float) w * 0.1f, (float) h * 0.15f + (float) i * 4.0f, (float) w * 0.9f,
                    (float) h * 0.25f + (float) i * 5.0f, 1.0f);
    juce::Image::BitmapData d (img, juce::Image::BitmapData::readWrite);
    for (int y = h / 2; y < h / 2 + h / 6; ++y) // a clear hole through the middle
        for (int x = w / 4; x < w / 3; ++x)
            d.setPixelColour (x, y, juce::Colours::transparentBlack);
    return img;
}

juce::Image background (int w, int h)
{
    juce::Image img (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    juce::Graphics g (img);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff8fdcbc), 0.0f, 0.0f, juce::Colour (0xff403020),
                                             (float) w, (float) h, false));
    g.fillAll();
    return img;
}

struct Placement
{
    const char* name;
    juce::AffineTransform transform; // picture pixels to destination pixels
};

// The kinds of transform the scene uses: whole scales, shrinking and growing, turns of a few
// degrees about a point, a fractional offset, and the wheel's squashed in-plane turn.
std::vector<Placement> placements()
{
    return {
        {"offset", juce::AffineTransform::translation (10.37f, 7.81f)},
        {"shrink 3/4, turned 3 degrees",
         juce::AffineTransform::scale (0.75f).rotated (0.0523599f, 60.0f, 40.0f).translated (5.2f, 9.6f)},
        {"grow 1.5, turned -5 degrees",
         juce::AffineTransform::scale (1.5f).rotated (-0.0872665f, 90.0f, 70.0f).translated (-3.4f, 12.1f)},
        {"whole scale, turned 2 degrees",
         juce::AffineTransform::rotation (0.0349066f, 70.0f, 50.0f).translated (8.5f, 4.25f)},
        {"shrink 1/2", juce::AffineTransform::scale (0.5f).translated (20.6f, 11.3f)},
        {"squashed turn", juce::AffineTransform (0.99f, 0.06f, 3.7f, -0.05f, 0.97f, 9.1f)},
    };
}

struct Difference
{
    int max = 0;
    double mean = 0.0;
};

Difference compare (const juce::Image& a, const juce::Image& b, const std::function<bool (int, int)>& counted)
{
    Difference d;
    double sum = 0.0;
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            if (! counted (x, y))
                continue;
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            for (auto c : {std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                           std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha())})
            {
                d.max = juce::jmax (d.max, c);
                sum += c;
                ++count;
            }
        }
    d.mean = count > 0 ? sum / count : 0.0;
    return d;
}

bool identical (const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y), (size_t) a.getWidth() * 4) != 0)
            return false;
    return true;
}

juce::Image drawnWhole (const juce::Image& picture, const juce::AffineTransform& t,
                        const qx::RowExtents* extents)
{
    auto dest = background (200, 150);
    qx::drawTransformedInto (dest, dest.getBounds(), picture, t, extents);
    return dest;
}
} // namespace

TEST (TransformedDraw, AgreesWithTheFrameworksMediumQualityDrawing)
{
    const auto picture = testPicture (120, 90);

    for (const auto& p : placements())
    {
        SCOPED_TRACE (p.name);
        auto ours = background (200, 150);
        qx::drawTransformedInto (ours, ours.getBounds(), picture, p.transform);

        auto theirs = background (200, 150);
        {
            juce::Graphics g (theirs);
            g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
            g.drawImageTransformed (picture, p.transform);
        }

        // Over the picture (inside its outline by two pixels) and everywhere, outline included:
        // within two levels (the covered middle rounds after each of its two linear steps, the
        // framework once and along spans), and hardly ever off at all.
        juce::Path outline;
        outline.addRectangle (picture.getBounds().toFloat());
        outline.applyTransform (p.transform);
        auto inside = [&] (int x, int y)
        {
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    if (! outline.contains ((float) (x + dx) + 0.5f, (float) (y + dy) + 0.5f))
                        return false;
            return true;
        };
        const auto overPicture = compare (ours, theirs, inside);
        EXPECT_LE (overPicture.max, 2);
        EXPECT_LT (overPicture.mean, 0.1);
        EXPECT_LE (compare (ours, theirs, [] (int, int) { return true; }).max, 2);
    }
}

// The test picture with a frame reaching its outer pixels, so that its antialiased outline has
// something to draw (in the plain one the outline crosses only clear pixels).
juce::Image framedPicture (int w, int h)
{
    auto img = testPicture (w, h);
    juce::Graphics g (img);
    g.setColour (juce::Colour (0xffc03020));
    g.drawRect (img.getBounds(), 3);
    g.setColour (juce::Colour (0x80204080)); // part-transparent along one side
    g.fillRect (0, h / 3, w, 4);
    return img;
}

// Flat colours, as the scene's cartoon pictures mostly are: opaque areas, a part-transparent band,
// a clear hole and a frame reaching the outer pixels; most of it lies in long uniform runs.
juce::Image flatPicture (int w, int h)
{
    juce::Image img (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    juce::Graphics g (img);
    g.setColour (juce::Colour (0xff2060c0));
    g.fillRect (0, 0, w, h * 2 / 3);
    g.setColour (juce::Colour (0xfff0c040));
    g.fillRect (w / 2, h / 5, w / 3, h / 3);
    g.setColour (juce::Colour (0x80204080)); // over clear pixels, so it stays part-transparent
    g.fillRect (0, h * 3 / 4, w, 8);
    g.setColour (juce::Colour (0xffc03020));
    g.drawRect (img.getBounds(), 3);
    juce::Image::BitmapData d (img, juce::Image::BitmapData::readWrite);
    for (int y = h / 2; y < h / 2 + h / 6; ++y)
        for (int x = w / 6; x < w / 3; ++x)
            d.setPixelColour (x, y, juce::Colours::transparentBlack);
    return img;
}

// Opaque colours a pixel or a few from the border (1 on the left, 2 at the top, 3 on the right, 4
// at the bottom): close enough that the pixels the outline crosses sample them on some sides only.
juce::Image marginPicture (int w, int h)
{
    juce::Image img (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    juce::Graphics g (img);
    g.setColour (juce::Colour (0xff2060c0));
    g.fillRect (1, 2, w - 4, h - 6);
    g.setColour (juce::Colour (0xfff0c040));
    g.fillRect (1, h / 3, w - 4, h / 4);
    return img;
}

TEST (TransformedDraw, PiecesBlockMapAndLanesGiveThePixelsOfOneWholeDrawing)
{
    std::mt19937 random (7);

    for (const auto& [kind, picture] :
         {std::pair{"clear border", testPicture (120, 90)}, std::pair{"framed", framedPicture (120, 90)},
          std::pair{"flat colours", flatPicture (120, 90)}, std::pair{"margins", marginPicture (120, 90)}})
        for (const auto& p : placements())
        {
            const auto extents = qx::RowExtents::of (picture);
            SCOPED_TRACE (juce::String (kind) + ", " + p.name);
            if (juce::String (kind) == "flat colours")
            {
                ASSERT_FALSE (extents.runs.empty()); // so that its uniform runs are filled
            }
            if (juce::String (kind) == "margins")
            {
                ASSERT_EQ (std::vector ({extents.clearLeft, extents.clearTop, extents.clearRight,
                                         extents.clearBottom}),
                           std::vector ({1, 2, 3, 4}));
            }
            const auto whole = drawnWhole (picture, p.transform, nullptr);

            // Drawn in tiles of odd sizes, and in rows cut at random columns, with the block map.
            auto tiled = background (200, 150);
            for (int y = 0; y < 150; y += 13)
                for (int x = 0; x < 200; x += 17)
                    qx::drawTransformedInto (tiled, {x, y, 17, 13}, picture, p.transform, &extents);
            EXPECT_TRUE (identical (tiled, whole));

            auto rows = background (200, 150);
            const qx::TransformedDrawer drawer (picture, p.transform, &extents);
            const juce::Image::BitmapData pixels (rows, juce::Image::BitmapData::readWrite);
            for (int y = 0; y < 150; ++y)
            {
                const auto cut = (int) (random() % 201);
                drawer.blendRow (pixels.getLinePointer (y), y, 0, cut);
                drawer.blendRow (pixels.getLinePointer (y), y, cut, 200);
            }
            EXPECT_TRUE (identical (rows, whole));

            // In 128-bit lanes only (where the processor has wider ones, they are what ran above).
            qx::allowWideLanes (false);
            const auto narrow = drawnWhole (picture, p.transform, &extents);
            qx::allowWideLanes (true);
            EXPECT_TRUE (identical (narrow, whole));
        }

    if (! qx::usesWideLanes())
        std::printf ("this processor has no 256-bit lanes: both drawings took 128-bit lanes\n");
}

TEST (TransformedDraw, BlockSumsHoldWhatItDrawsOverClearPixels)
{
    for (const auto& [picture, flat] :
         {std::pair{testPicture (120, 90), false}, std::pair{flatPicture (120, 90), true}})
    {
        const auto extents = qx::RowExtents::of (picture);
        if (flat)
        {
            ASSERT_FALSE (extents.runs.empty()); // so that uniform runs are filled
        }
        const auto t = placements()[2].transform; // grows, so each block gathers several samples

        // Drawn without the picture's map: the sums, taken with it, must hold the same.
        juce::Image overClear (juce::Image::ARGB, 200, 150, true, juce::SoftwareImageType());
        qx::drawTransformedInto (overClear, overClear.getBounds(), picture, t, nullptr);
        const qx::TransformedDrawer drawer (picture, t, &extents);

        for (int n = 1; n <= 4; ++n)
        {
            SCOPED_TRACE (n);
            std::vector<juce::uint16> sums ((size_t) ((200 + n - 1) / n) * 4);
            for (int y = 0; y < 150; ++y)
            {
                std::fill (sums.begin(), sums.end(), (juce::uint16) 0);
                drawer.accumulateRow (sums.data(), n, y, 0, 200);

                for (int block = 0; block < (200 + n - 1) / n; ++block)
                    for (int c = 0; c < 4; ++c)
                    {
                        unsigned expected = 0;
                        for (int x = block * n; x < juce::jmin (200, (block + 1) * n); ++x)
                            expected += juce::Image::BitmapData (overClear, juce::Image::BitmapData::readOnly)
                                            .getPixelPointer (x, y)[c];
                        ASSERT_EQ (sums[(size_t) (block * 4 + c)], expected)
                            << "row " << y << " block " << block;
                    }
            }
        }
    }
}

TEST (TransformedDraw, BlockMapFindsClearAreasExactly)
{
    // Wider than 64 blocks, so a row's bits span more than one word; a few scattered pixels.
    juce::Image picture (juce::Image::ARGB, 600, 40, true, juce::SoftwareImageType());
    const juce::Point<int> dots[] = {{0, 0}, {511, 8}, {512, 8}, {599, 39}, {300, 17}};
    for (auto d : dots)
        picture.setPixelAt (d.x, d.y, juce::Colour (0x40102030));
    const auto map = qx::RowExtents::of (picture);

    std::mt19937 random (3);
    for (int i = 0; i < 2000; ++i)
    {
        const int x0 = (int) (random() % 600), y0 = (int) (random() % 40);
        const int x1 = juce::jmin (599, x0 + (int) (random() % 140)),
                  y1 = juce::jmin (39, y0 + (int) (random() % 12));

        // Clear by the map exactly when no dot's block lies in the rectangle's blocks.
        bool anyBlock = false;
        for (auto d : dots)
            anyBlock = anyBlock || (d.x >> 3 >= x0 >> 3 && d.x >> 3 <= x1 >> 3 && d.y >> 3 >= y0 >> 3 &&
                                    d.y >> 3 <= y1 >> 3);
        ASSERT_EQ (map.isClear (x0, y0, x1, y1), ! anyBlock) << x0 << "," << y0 << " - " << x1 << "," << y1;
    }
    EXPECT_EQ (map.first[8], 511);
    EXPECT_EQ (map.last[8], 512);
    EXPECT_GT (map.first[1], map.last[1]);   // a clear row
    EXPECT_EQ (map.firstInBlockRow[1], 511); // rows 8 ... 15
    EXPECT_EQ (map.lastInBlockRow[1], 512);
    EXPECT_EQ (map.firstInBlockRow[0], 0);
}

TEST (TransformedDraw, UniformRunsCountTheAlikeSquaresAlongEachRow)
{
    // Patches of a few colours (clear among them) sprinkled with odd pixels, and rows of one
    // colour longer than the longest run kept. Wide patches keep their runs; narrow ones, whose
    // runs could fill few drawing steps, keep none.
    const juce::uint32 colours[] = {0, 0xff2060c0, 0x80204080, 0xff2060c1};
    for (const auto& [patchWidth, kept] : {std::pair{64, true}, std::pair{9, false}})
    {
        SCOPED_TRACE (patchWidth);
        std::mt19937 random (5);
        juce::Image picture (juce::Image::ARGB, 300, 40, true, juce::SoftwareImageType());
        {
            const juce::Image::BitmapData d (picture, juce::Image::BitmapData::writeOnly);
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 300; ++x)
                {
                    auto c = colours[(size_t) ((x / patchWidth + y / 8) % 4)];
                    if (y >= 38)
                        c = colours[1];
                    else if (random() % 400 == 0)
                        c = colours[random() % 4];
                    std::memcpy (d.getPixelPointer (x, y), &c, 4);
                }
        }
        const auto map = qx::RowExtents::of (picture);
        if (! kept)
        {
            EXPECT_TRUE (map.runs.empty());
            continue;
        }
        ASSERT_EQ (map.runs.size(), (size_t) (39 * 300));

        const juce::Image::BitmapData d (picture, juce::Image::BitmapData::readOnly);
        auto at = [&] (int x, int y)
        {
            juce::uint32 c;
            std::memcpy (&c, d.getPixelPointer (x, y), 4);
            return c;
        };
        for (int y = 0; y + 1 < 40; ++y)
            for (int x = 0; x < 300; ++x)
            {
                // Squares from x on whose four pixels are all the colour at (x, y), clear or not.
                const auto c = at (x, y);
                int n = 0;
                while (x + n + 1 < 300 && at (x + n, y + 1) == c && at (x + n + 1, y) == c &&
                       at (x + n + 1, y + 1) == c)
                    ++n;
                ASSERT_EQ ((int) map.runs[(size_t) (y * 300 + x)], juce::jmin (n, qx::RowExtents::maxRun))
                    << x << "," << y;
            }
        EXPECT_EQ (map.runs[38 * 300], qx::RowExtents::maxRun);
    }
}

TEST (TransformedDraw, BlendingPixelsIsPixelBlend)
{
    std::mt19937 random (11);
    for (int count : {1, 3, 4, 7, 33})
    {
        std::vector<juce::uint8> src ((size_t) count * 4), dst ((size_t) count * 4);
        for (int i = 0; i < count; ++i)
        {
            // Premultiplied sources: each colour channel at most the alpha; some fully clear.
            const auto a = (juce::uint8) (i % 5 == 0 ? 0 : random() % 256);
            const juce::uint8 px[4] = {(juce::uint8) (random() % (a + 1u)),
                                       (juce::uint8) (random() % (a + 1u)),
                                       (juce::uint8) (random() % (a + 1u)), a};
            std::memcpy (&src[(size_t) i * 4], px, 4);
            for (int c = 0; c < 4; ++c)
                dst[(size_t) i * 4 + (size_t) c] = (juce::uint8) (random() % 256);
        }

        auto expected = dst;
        for (int i = 0; i < count; ++i)
            ((juce::PixelARGB*) &expected[(size_t) i * 4])
                ->blend (*(const juce::PixelARGB*) &src[(size_t) i * 4]);

        qx::blendPixelsOver (dst.data(), src.data(), count);
        EXPECT_EQ (dst, expected) << count;
    }
}
