// Proves drawGlyphText by reading the painted boxes back: each box shows the sheet cell of its
// character in the order in force (blank when the order lacks it), advances keep the cell's aspect
// at the area's height, justification offsets the run, and every missing piece takes the font path.
#include "TestArt.h"

#include "artkit/GlyphText.h"
#include "artkit/Palette.h"

#include <gtest/gtest.h>

#include <list>
#include <optional>

namespace
{
using qxtest::canvas;
using qxtest::describe;

const char* const sharedOrder = "0123456789.-+% ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Cell i of a test sheet is filled with a colour whose red channel names i.
juce::Colour cellColour (int i)
{
    return juce::Colour ((juce::uint8) (40 + 5 * i), 100, 200);
}

// The cell index a pixel shows, -1 when it is blank, -2 when it is no sheet colour.
int cellAt (juce::Colour c)
{
    if (c.getAlpha() < 8)
        return -1;

    const int i = (c.getRed() - 40 + 2) / 5;
    return (c.getAlpha() > 247 && std::abs (c.getGreen() - 100) <= 2 && std::abs (c.getBlue() - 200) <= 2 &&
            std::abs (c.getRed() - (40 + 5 * i)) <= 2)
               ? i
               : -2;
}

// A bundle whose "glyphs" sheet has the given cells, with optional "glyphs.order" documents.
struct Sheet
{
    Sheet (int cellW, int cellH, int cells, std::vector<const char*> orders = {}, int sheetWidth = -1)
    {
        std::vector<juce::Colour> colours;
        for (int i = 0; i < cells; ++i)
            colours.push_back (cellColour (i));

        auto picture = qxtest::stripImage (cellW, cellH, colours);
        if (sheetWidth >= 0)
            picture = picture.getClippedImage ({0, 0, sheetWidth, cellH}).createCopy();

        png = qxtest::encodePng (picture);
        image.setSlot (1, png.getData(), (int) png.getSize());
        bundle.glyphs = &image;

        for (auto* order : orders)
        {
            auto doc = std::make_unique<juce::DynamicObject>();
            auto glyphs = std::make_unique<juce::DynamicObject>();
            glyphs->setProperty ("order", juce::String (order));
            doc->setProperty ("glyphs", juce::var (glyphs.release()));
            bundle.documents.add (juce::var (doc.release()));
        }
    }

    juce::MemoryBlock png;
    qx::ArtImage image;
    qx::ArtBundle bundle;
};

struct SheetCase
{
    const char* label;
    std::vector<const char*> orders; // documents in order; none means the 14-character default
    int cells;
    const char* text;
    juce::Justification justification;
    float areaWidth;
    float expectedStart; // x of the first box
    std::vector<int> expectedCells;
};

class GlyphSheetPath : public ::testing::TestWithParam<SheetCase>
{
};

// Cells 18 x 30 drawn into an area 20 high: each character advances 12.
TEST_P (GlyphSheetPath, DrawsCellsIntoBoxes)
{
    const auto& c = GetParam();
    Sheet sheet (18, 30, c.cells, c.orders);

    auto target = canvas (200, 40);
    const juce::Rectangle<float> area (20, 10, c.areaWidth, 20);
    float width;
    {
        juce::Graphics g (target);
        width = qx::drawGlyphText (g, sheet.bundle, c.text, area, c.justification, 1.0f, juce::Colours::lime);
    }

    const int n = (int) c.expectedCells.size();
    EXPECT_FLOAT_EQ (width, 12.0f * (float) n);

    for (int k = 0; k < n; ++k)
    {
        const int x = (int) (c.expectedStart + 12.0f * (float) k + 6.0f);
        for (int y : {11, 20, 28}) // the box runs from the area's top to its bottom
            EXPECT_EQ (cellAt (target.getPixelAt (x, y)), c.expectedCells[(size_t) k])
                << "box " << k << " at " << x << "," << y << ": " << describe (target.getPixelAt (x, y));
        EXPECT_EQ (target.getPixelAt (x, 8).getAlpha(), 0) << "above the area, box " << k;
        EXPECT_EQ (target.getPixelAt (x, 31).getAlpha(), 0) << "below the area, box " << k;
    }

    // Nothing left of the first box or right of the last.
    EXPECT_EQ (target.getPixelAt ((int) c.expectedStart - 2, 20).getAlpha(), 0);
    EXPECT_EQ (target.getPixelAt ((int) (c.expectedStart + 12.0f * (float) n) + 1, 20).getAlpha(), 0);
}

const auto left = juce::Justification::centredLeft;
const auto right = juce::Justification::centredRight;
const auto centred = juce::Justification::centred;

INSTANTIATE_TEST_SUITE_P (
    Table, GlyphSheetPath,
    ::testing::Values (
        SheetCase{"shared order", {sharedOrder}, 41, "12.5%", left, 120, 20, {1, 2, 10, 5, 13}},
        SheetCase{"default order lacks %", {}, 14, "12.5%", left, 120, 20, {1, 2, 10, 5, -1}},
        SheetCase{"lower case uses capitals", {sharedOrder}, 41, "db", left, 120, 20, {18, 16}},
        SheetCase{"hash advances blank", {sharedOrder}, 41, "1#2", left, 120, 20, {1, -1, 2}},
        SheetCase{"product order wins", {sharedOrder, "0123456789"}, 10, "7A3", left, 120, 20, {7, -1, 3}},
        SheetCase{"right overflows left", {sharedOrder}, 41, "1234", right, 40, 12, {1, 2, 3, 4}},
        SheetCase{"centred overflows both", {sharedOrder}, 41, "1234", centred, 40, 16, {1, 2, 3, 4}},
        SheetCase{"centred", {sharedOrder}, 41, "+0", centred, 120, 68, {12, 0}},
        SheetCase{"top-left ignores vertical",
                  {sharedOrder},
                  41,
                  "Z",
                  juce::Justification::topLeft,
                  120,
                  20,
                  {40}}),
    [] (const auto& testInfo)
    {
        auto name = juce::String (testInfo.param.label).replaceCharacters (" %", "__");
        return name.retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_").toStdString();
    });

TEST (GlyphText, AdvanceFollowsCellAspectAndScaleChoosesSheet)
{
    // Density 2 of the sheet holds different colours; a scale of 2 must cut cells from it.
    std::vector<juce::Colour> low, high;
    for (int i = 0; i < 14; ++i)
    {
        low.push_back (juce::Colours::black);
        high.push_back (cellColour (i));
    }
    const auto lowPng = qxtest::encodePng (qxtest::stripImage (9, 15, low));
    const auto highPng = qxtest::encodePng (qxtest::stripImage (18, 30, high));
    qx::ArtImage image;
    image.setSlot (1, lowPng.getData(), (int) lowPng.getSize());
    image.setSlot (2, highPng.getData(), (int) highPng.getSize());
    qx::ArtBundle bundle;
    bundle.glyphs = &image;

    auto target = canvas (100, 40);
    juce::Graphics g (target);
    const float width = qx::drawGlyphText (g, bundle, "90", {0, 0, 100, 40}, left, 2.0f, juce::Colours::lime);
    EXPECT_FLOAT_EQ (width, 48.0f); // 40 / 30 x 18 = 24 per character
    EXPECT_EQ (cellAt (target.getPixelAt (12, 20)), 9);
    EXPECT_EQ (cellAt (target.getPixelAt (36, 20)), 0);
    EXPECT_EQ (target.getPixelAt (50, 20).getAlpha(), 0);
}

// Counts pixels of the fallback colour and of any sheet colour.
struct Ink
{
    int fallback = 0, sheet = 0;
};

Ink inkOf (const juce::Image& image, juce::Colour fallback)
{
    Ink ink;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            if (p.getAlpha() > 200 && qxtest::near (p.withAlpha ((juce::uint8) 255), fallback, 8))
                ++ink.fallback;
            else if (cellAt (p) >= 0)
                ++ink.sheet;
        }
    return ink;
}

TEST (GlyphText, FontPathWhenSheetUnusable)
{
    const auto fallback = juce::Colour (0xff00ff40);
    const juce::Rectangle<float> area (10, 5, 80, 20);

    struct Case
    {
        const char* label;
        std::function<std::unique_ptr<Sheet>()> make;
    };

    const std::vector<Case> cases{
        {"no sheet", [] { return std::unique_ptr<Sheet>(); }},
        {"sheet narrower than its order",
         [] { return std::make_unique<Sheet> (1, 30, 41, std::vector<const char*>{sharedOrder}, 40); }},
        {"empty order", [] { return std::make_unique<Sheet> (18, 30, 14, std::vector<const char*>{""}); }},
        {"undecodable sheet",
         []
         {
             auto s = std::make_unique<Sheet> (18, 30, 14);
             s->png.fillWith (0);
             return s;
         }},
    };

    for (auto& c : cases)
    {
        auto sheet = c.make();
        qx::ArtBundle empty;
        const auto& bundle = sheet != nullptr ? sheet->bundle : empty;

        auto target = canvas (100, 30);
        juce::Graphics g (target);
        const float width = qx::drawGlyphText (g, bundle, "88", area, centred, 1.0f, fallback);
        EXPECT_FLOAT_EQ (width, 80.0f) << c.label;
        EXPECT_FLOAT_EQ (g.getCurrentFont().getHeight(), 20.0f) << c.label;
        EXPECT_FALSE (g.getCurrentFont().isBold()) << c.label;
        EXPECT_EQ (g.getCurrentFont().getTypefaceName(), juce::Font::getDefaultSansSerifFontName());

        const auto ink = inkOf (target, fallback);
        EXPECT_GT (ink.fallback, 20) << c.label; // the text, in the plain font and the fallback colour
        EXPECT_EQ (ink.sheet, 0) << c.label;
    }
}

TEST (GlyphText, EmptyTextTakesFontPathAndDrawsNothing)
{
    Sheet sheet (18, 30, 41, {sharedOrder});
    auto target = canvas (100, 30);
    juce::Graphics g (target);
    EXPECT_FLOAT_EQ (
        qx::drawGlyphText (g, sheet.bundle, {}, {10, 5, 80, 20}, centred, 1.0f, juce::Colours::red), 80.0f);
    EXPECT_FALSE (sheet.image.slot (1).image.isValid()); // the sheet was not even decoded

    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ (target.getPixelAt (x, y).getAlpha(), 0);
}

TEST (GlyphText, KitFontsAreDefaultFaceAtHeight)
{
    const auto plain = qx::plainFont (13.0f), bold = qx::boldFont (16.0f);
    EXPECT_FLOAT_EQ (plain.getHeight(), 13.0f);
    EXPECT_FALSE (plain.isBold());
    EXPECT_FLOAT_EQ (bold.getHeight(), 16.0f);
    EXPECT_TRUE (bold.isBold());
    EXPECT_EQ (bold.getTypefaceStyle(), "Bold");
    EXPECT_EQ (bold.getTypefaceName(), plain.getTypefaceName());
}
} // namespace
