// Proves ArtImage's behaviour by reading pixels back: which density a scale picks and decodes,
// that a failed decode is retried and never replaced by another density, which cell of a strip
// drawFrame shows, that drawRotated turns about the centre, and what purge and designSize report.
#include "TestArt.h"

#include "artkit/ArtImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <list>

namespace
{
using qxtest::canvas;
using qxtest::describe;
using qxtest::near;

// Keeps the PNG bytes alive beside the image whose slots point at them.
struct OwnedImage
{
    qx::ArtImage image;
    std::list<juce::MemoryBlock> bytes; // stable addresses

    void set (int density, const juce::Image& picture)
    {
        bytes.push_back (qxtest::encodePng (picture));
        image.setSlot (density, bytes.back().getData(), (int) bytes.back().getSize());
    }
};

// Density d of the test picture is 2d x d pixels, filled with a colour that names d.
juce::Colour densityColour (int d)
{
    return juce::Colour ((juce::uint8) (60 * d), 20, 200);
}

struct DensityCase
{
    std::vector<int> present;
    float scale;
    int expected;
};

class ArtImageDensity : public ::testing::TestWithParam<DensityCase>
{
};

TEST_P (ArtImageDensity, ChoosesAndDecodesDensity)
{
    const auto& c = GetParam();
    OwnedImage owned;

    for (int d : c.present)
        owned.set (d, qxtest::solidImage (2 * d, d, densityColour (d)));

    auto& image = owned.image;
    EXPECT_EQ (image.densityFor (c.scale), c.expected);

    const auto& decoded = image.imageFor (c.scale);

    if (c.expected == 0)
    {
        EXPECT_FALSE (image.isPresent());
        EXPECT_FALSE (decoded.isValid());
        return;
    }

    ASSERT_TRUE (decoded.isValid());
    EXPECT_EQ (decoded.getWidth(), 2 * c.expected);
    EXPECT_TRUE (near (decoded.getPixelAt (0, 0), densityColour (c.expected)));

    // Only the chosen density was decoded.
    for (int d = 1; d <= 3; ++d)
        EXPECT_EQ (image.slot (d).image.isValid(), d == c.expected) << "density " << d;
}

INSTANTIATE_TEST_SUITE_P (
    Table, ArtImageDensity,
    ::testing::Values (DensityCase{{1, 2, 3}, 1.0f, 1}, DensityCase{{1, 2, 3}, 1.25f, 2},
                       DensityCase{{1, 2, 3}, 2.0f, 2}, DensityCase{{1, 2, 3}, 2.0005f, 2},
                       DensityCase{{1, 2, 3}, 2.01f, 3}, DensityCase{{1, 2, 3}, 4.0f, 3},
                       DensityCase{{1, 2, 3}, 0.5f, 1}, DensityCase{{1, 2, 3}, 0.0f, 1},
                       DensityCase{{1, 2, 3}, std::nanf (""), 1}, DensityCase{{1, 2}, 3.0f, 2},
                       DensityCase{{2}, 0.5f, 2}, DensityCase{{2}, 1.0f, 2}, DensityCase{{2}, 3.0f, 2},
                       DensityCase{{1, 3}, 1.6f, 3}, DensityCase{{1, 3}, 1.0f, 1}, DensityCase{{3}, 1.0f, 3},
                       DensityCase{{}, 1.0f, 0}));

TEST (ArtImage, FailedDecodeIsRetriedAndNotReplaced)
{
    const auto png = qxtest::encodePng (qxtest::solidImage (4, 4, densityColour (1)));
    juce::MemoryBlock buffer (png.getSize(), true); // zeros: not an image yet

    qx::ArtImage image;
    image.setSlot (1, buffer.getData(), (int) buffer.getSize());

    EXPECT_FALSE (image.imageFor (1.0f).isValid());
    auto target = canvas (8, 8);
    {
        juce::Graphics g (target);
        EXPECT_FALSE (image.draw (g, {0, 0, 8, 8}, 1.0f, juce::RectanglePlacement::stretchToFit));
        EXPECT_FALSE (image.drawFrame (g, {0, 0, 8, 8}, 1.0f, 0, 1));
        EXPECT_FALSE (image.drawRotated (g, {0, 0, 8, 8}, 1.0f, 0.5f));
    }
    EXPECT_EQ (target.getPixelAt (4, 4).getAlpha(), 0);

    // The same slot decodes on the next request once its bytes are good.
    std::memcpy (buffer.getData(), png.getData(), png.getSize());
    EXPECT_TRUE (image.imageFor (1.0f).isValid());

    // A broken density 2 is not replaced by the good density 1.
    const juce::MemoryBlock garbage ("not a png at all", 16);
    image.setSlot (2, garbage.getData(), (int) garbage.getSize());
    EXPECT_FALSE (image.imageFor (2.0f).isValid());
    EXPECT_EQ (image.densityFor (2.0f), 2);
}

// A strip of solid cells; each case draws one frame into a 10 x 10 area and reads its colours.
struct FrameCase
{
    int cells;
    int index;
    int count;
    int expectedCell; // -1: nothing drawn
};

const std::vector<juce::Colour> cellColours{juce::Colour (0xffe03030), juce::Colour (0xff30c030),
                                            juce::Colour (0xff3030e0), juce::Colour (0xffe0e030)};

class ArtImageDrawFrame : public ::testing::TestWithParam<FrameCase>
{
};

TEST_P (ArtImageDrawFrame, DrawsClampedCellStretched)
{
    const auto& c = GetParam();
    OwnedImage owned;
    owned.set (1, qxtest::stripImage (4, 3, {cellColours.begin(), cellColours.begin() + c.cells}));

    auto target = canvas (12, 12);
    bool drew;
    {
        juce::Graphics g (target);
        drew = owned.image.drawFrame (g, {1, 1, 10, 10}, 1.0f, c.index, c.count);
    }

    if (c.expectedCell < 0)
    {
        EXPECT_FALSE (drew);
        EXPECT_EQ (target.getPixelAt (5, 5).getAlpha(), 0);
        return;
    }

    ASSERT_TRUE (drew);
    const auto want = cellColours[(size_t) c.expectedCell];

    // The cell fills the area exactly: corners and centre in its colour, nothing outside.
    for (auto p : {juce::Point<int> (1, 1), juce::Point<int> (10, 10), juce::Point<int> (5, 5),
                   juce::Point<int> (1, 10), juce::Point<int> (10, 1)})
        EXPECT_TRUE (near (target.getPixelAt (p.x, p.y), want, 6))
            << "at " << p.x << "," << p.y << ": " << describe (target.getPixelAt (p.x, p.y));

    EXPECT_EQ (target.getPixelAt (0, 5).getAlpha(), 0);
    EXPECT_EQ (target.getPixelAt (11, 5).getAlpha(), 0);
}

INSTANTIATE_TEST_SUITE_P (Table, ArtImageDrawFrame,
                          ::testing::Values (FrameCase{4, 0, 4, 0}, FrameCase{4, 1, 4, 1},
                                             FrameCase{4, 3, 4, 3}, FrameCase{4, -1, 4, 0},
                                             FrameCase{3, 7, 3, 2}, FrameCase{3, -1, 3, 0},
                                             FrameCase{4, 9, 4, 3}, FrameCase{3, 0, 0, -1},
                                             FrameCase{3, 0, -2, -1}));

TEST (ArtImage, DrawFrameRefusesNarrowStripAndEmptyArea)
{
    OwnedImage owned;
    owned.set (1, qxtest::solidImage (5, 4, cellColours[0])); // 5 pixels, 6 frames: cells of 0 px

    auto target = canvas (10, 10);
    juce::Graphics g (target);
    EXPECT_FALSE (owned.image.drawFrame (g, {0, 0, 10, 10}, 1.0f, 0, 6));
    EXPECT_FALSE (owned.image.drawFrame (g, {0, 0, 0, 10}, 1.0f, 0, 1));
    EXPECT_FALSE (owned.image.drawFrame (g, {0, 0, 10, -1}, 1.0f, 0, 1));
    EXPECT_FALSE (owned.image.draw (g, {0, 0, 0, 0}, 1.0f, juce::RectanglePlacement::centred));
    EXPECT_EQ (target.getPixelAt (5, 5).getAlpha(), 0);

    EXPECT_TRUE (owned.image.drawFrame (g, {0, 0, 10, 10}, 1.0f, 0, 5)); // 1-pixel cells are fine
}

TEST (ArtImage, DrawFrameUsesDensityOfScale)
{
    OwnedImage owned;
    for (int d = 1; d <= 3; ++d)
        owned.set (d, qxtest::solidImage (8 * d, 4 * d, densityColour (d)));

    for (int d = 1; d <= 3; ++d)
    {
        auto target = canvas (8, 8);
        juce::Graphics g (target);
        ASSERT_TRUE (owned.image.drawFrame (g, {0, 0, 8, 8}, (float) d, 1, 2));
        EXPECT_TRUE (near (target.getPixelAt (4, 4), densityColour (d))) << d;
    }
}

// A 20 x 10 picture, left half red and right half blue.
juce::Image halves()
{
    return qxtest::stripImage (10, 10, {juce::Colour (0xffff0000), juce::Colour (0xff0000ff)});
}

TEST (ArtImage, DrawHonoursPlacement)
{
    OwnedImage owned;
    owned.set (1, halves());

    auto fitted = canvas (40, 40), stretched = canvas (40, 40);
    {
        juce::Graphics g (fitted);
        ASSERT_TRUE (owned.image.draw (g, {0, 0, 40, 40}, 1.0f, juce::RectanglePlacement::centred));
    }
    {
        juce::Graphics g (stretched);
        ASSERT_TRUE (owned.image.draw (g, {0, 0, 40, 40}, 1.0f, juce::RectanglePlacement::stretchToFit));
    }

    // Centred keeps the 2:1 aspect: 40 x 20, rows 10..29.
    EXPECT_EQ (fitted.getPixelAt (20, 5).getAlpha(), 0);
    EXPECT_TRUE (near (fitted.getPixelAt (5, 20), juce::Colour (0xffff0000)));
    EXPECT_TRUE (near (fitted.getPixelAt (35, 20), juce::Colour (0xff0000ff)));
    EXPECT_TRUE (near (stretched.getPixelAt (5, 5), juce::Colour (0xffff0000)));
    EXPECT_TRUE (near (stretched.getPixelAt (35, 35), juce::Colour (0xff0000ff)));
}

TEST (ArtImage, DrawRotatedTurnsAboutCentreAtAreaWidth)
{
    OwnedImage owned;
    owned.set (1, halves());
    const auto red = juce::Colour (0xffff0000), blue = juce::Colour (0xff0000ff);

    auto flat = canvas (40, 40), turned = canvas (40, 40);
    {
        juce::Graphics g (flat);
        ASSERT_TRUE (owned.image.drawRotated (g, {0, 0, 40, 40}, 1.0f, 0.0f));
    }
    {
        juce::Graphics g (turned);
        ASSERT_TRUE (owned.image.drawRotated (g, {0, 0, 40, 40}, 1.0f, juce::MathConstants<float>::halfPi));
    }

    // Unturned: scaled to the area's width (40 x 20), centred vertically.
    EXPECT_TRUE (near (flat.getPixelAt (10, 20), red));
    EXPECT_TRUE (near (flat.getPixelAt (30, 20), blue));
    EXPECT_EQ (flat.getPixelAt (20, 5).getAlpha(), 0);
    EXPECT_EQ (flat.getPixelAt (20, 35).getAlpha(), 0);

    // A quarter turn clockwise about the centre: the left half goes to the top, 20 x 40.
    EXPECT_TRUE (near (turned.getPixelAt (20, 10), red)) << describe (turned.getPixelAt (20, 10));
    EXPECT_TRUE (near (turned.getPixelAt (20, 30), blue)) << describe (turned.getPixelAt (20, 30));
    EXPECT_EQ (turned.getPixelAt (5, 20).getAlpha(), 0);
    EXPECT_EQ (turned.getPixelAt (35, 20).getAlpha(), 0);
}

TEST (ArtImage, PurgeReportsBytesAndNextRequestDecodesAgain)
{
    OwnedImage owned;
    owned.set (1, qxtest::solidImage (4, 2, densityColour (1)));
    owned.set (2, qxtest::solidImage (8, 4, densityColour (2)));
    owned.set (3, qxtest::solidImage (12, 6, densityColour (3)));
    auto& image = owned.image;

    EXPECT_EQ (image.purge(), 0); // nothing decoded yet

    ASSERT_TRUE (image.imageFor (1.0f).isValid());
    ASSERT_TRUE (image.imageFor (2.0f).isValid());
    EXPECT_EQ (image.purge(), (4 * 2 + 8 * 4) * 4);
    EXPECT_FALSE (image.slot (1).image.isValid());
    EXPECT_FALSE (image.slot (2).image.isValid());
    EXPECT_EQ (image.purge(), 0);

    EXPECT_TRUE (near (image.imageFor (2.0f).getPixelAt (1, 1), densityColour (2)));
    EXPECT_EQ (image.maxDensity, 3);
}

TEST (ArtImage, DesignSizeFromDensestWithoutDecoding)
{
    OwnedImage owned;
    owned.set (1, qxtest::solidImage (7, 5, densityColour (1)));
    owned.set (3, qxtest::solidImage (20, 14, densityColour (3)));

    EXPECT_EQ (owned.image.designSize(), std::make_pair (6, 4)); // 20 / 3, 14 / 3
    EXPECT_FALSE (owned.image.slot (3).image.isValid());

    EXPECT_EQ (qx::ArtImage().designSize(), std::make_pair (0, 0));

    const juce::MemoryBlock garbage ("garbage bytes, no picture", 25);
    qx::ArtImage broken;
    broken.setSlot (2, garbage.getData(), (int) garbage.getSize());
    EXPECT_EQ (broken.designSize(), std::make_pair (0, 0));
}
} // namespace
