// The kit's look-and-feel: its colour table, the vector knob (pixels at scales 1 and 2), knobs from a
// frame strip or a turned picture with the disabled veil, button and toggle cells with and without
// a hover cell, their vector fallbacks, the slider text box, and menus kept inside the editor.
#include "artkit/ArtStore.h"
#include "artkit/EditorBase.h"
#include "artkit/LookAndFeel.h"
#include "artkit/Palette.h"

#include "KitFixtures.h"
#include "TestArt.h"

#include <gtest/gtest.h>

namespace
{
using qxtest::describe;
using qxtest::near;
namespace colours = qx::colours;

// Calls the look-and-feel's drawing and menu methods directly, with off-screen images and
// components that have no window. Most drawing tests set up a component's state, paint on a blank
// canvas and compare single pixels with the palette, at points worked out from the geometry. With
// art set to a bundle the look draws pictures, and with it null or undecodable it draws vector
// shapes, so both paths are tested side by side. The closing tests ask for text boxes, fonts and
// menu options and paint nothing.
constexpr float pi = juce::MathConstants<float>::pi;

/** A store and bundle over an in-memory table, for looking at art without an editor. */
struct ArtFixture
{
    // fill runs first, so the table is complete when the store and then the bundle are made from
    // it. The bundle must outlive the look that holds its address, which is why tests create this
    // fixture before the look.
    explicit ArtFixture (std::function<void (qxtest::MemoryTable&)> fill)
    {
        fill (table);
        store = std::make_unique<qx::ArtStore> (table.source());
        bundle.fillFrom (store.get());
    }

    // Declared in build order, so destruction goes from the bundle back to the table.
    qxtest::MemoryTable table;
    std::unique_ptr<qx::ArtStore> store;
    qx::ArtBundle bundle;
};

// The index of a colour is the number of its cell in a strip. The colours differ by a full
// channel, so a pixel from the wrong cell cannot pass as a near match.
const std::vector<juce::Colour> cellColours{juce::Colour (0xffff0000), juce::Colour (0xff00ff00),
                                            juce::Colour (0xff0000ff), juce::Colour (0xffffff00)};

// Draws into a square of size logical pixels; scale enlarges only the image and the transform, so
// size 100 at scale 2 gives 200 x 200 pixels. pos is the slider's position from 0 to 1, handed
// over directly, so the slider's own value and bounds play no part; the tests use it only for its
// enabled state and properties.
juce::Image paintKnob (qx::LookAndFeel& lf, juce::Slider& slider, float pos, float start, float end,
                       float scale = 1.0f, int size = 100)
{
    auto image =
        qxtest::canvas (juce::roundToInt ((float) size * scale), juce::roundToInt ((float) size * scale));
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    lf.drawRotarySlider (g, 0, 0, size, size, pos, start, end, slider);
    return image;
}

/** The point at angle a (JUCE's: clockwise from 12 o'clock) and radius r about (cx, cy). */
juce::Point<int> onCircle (float cx, float cy, float r, float a, float scale = 1.0f)
{
    // Sine goes to x and minus cosine to y because angle 0 points up and y grows downwards. For
    // centre 50, radius 40.92 and angle 1.5 pi the point is (9.08, 50), cut to pixel (9, 50);
    // scale 2 gives (18, 100).
    return juce::Point<float> (scale * (cx + r * std::sin (a)), scale * (cy - r * std::cos (a))).toInt();
}

//==============================================================================
TEST (KitLookAndFeel, ColourTable)
{
    // A look made on its own, with no editor, must already hold the whole table.
    qx::LookAndFeel lf;
    const juce::Colour clear (0x00000000);
    const std::vector<std::pair<int, juce::Colour>> table{
        {juce::ResizableWindow::backgroundColourId, colours::ink},
        {juce::Slider::rotarySliderFillColourId, colours::accent},
        {juce::Slider::rotarySliderOutlineColourId, colours::accentDark},
        {juce::Slider::thumbColourId, colours::paper},
        {juce::Slider::textBoxTextColourId, colours::paper},
        {juce::Slider::textBoxBackgroundColourId, clear},
        {juce::Slider::textBoxOutlineColourId, clear},
        {juce::Label::textColourId, colours::paper},
        {juce::TextButton::buttonColourId, colours::body},
        {juce::TextButton::buttonOnColourId, colours::accent},
        {juce::TextButton::textColourOffId, colours::paper},
        {juce::TextButton::textColourOnId, colours::ink},
        {juce::ToggleButton::textColourId, colours::paper},
        {juce::ToggleButton::tickColourId, colours::accent},
        {juce::ComboBox::backgroundColourId, colours::body},
        {juce::ComboBox::textColourId, colours::paper},
        {juce::ComboBox::outlineColourId, colours::edge},
        {juce::PopupMenu::backgroundColourId, colours::body},
        {juce::PopupMenu::textColourId, colours::paper},
        {juce::PopupMenu::highlightedBackgroundColourId, colours::accent},
        {juce::PopupMenu::highlightedTextColourId, colours::ink},
    };

    for (auto& [id, colour] : table)
        EXPECT_EQ (lf.findColour (id), colour) << "colour id 0x" << juce::String::toHexString (id);

    // Without art a fresh look draws vector shapes, which the vector tests below rely on.
    EXPECT_EQ (lf.art, nullptr);
    EXPECT_EQ (lf.findColour (juce::TextEditor::backgroundColourId),
               juce::LookAndFeel_V4().findColour (juce::TextEditor::backgroundColourId))
        << "everything else is LookAndFeel_V4's dark scheme";
}

//==============================================================================
TEST (KitLookAndFeel, VectorKnobPixelsAtScalesOneAndTwo)
{
    // The sweep runs from 1.2 pi to 2.8 pi, so position 0.5 is 1.2 pi + 0.5 * 1.6 pi = 2 pi,
    // straight up. The samples at 1.5 pi and 2.4 pi therefore lie before and after the value, and
    // pi lies in the open gap.
    qx::LookAndFeel lf;
    juce::Slider slider;
    const float start = 1.2f * pi, end = 2.8f * pi;
    // Margin 6: area (6, 6, 88, 88), r = 44, stroke t = 6.16, arc radius r1 = 40.92, body r2 = 32.3.
    const float r1 = 40.92f;

    // The second pass repeats the same logical points on a doubled canvas, which would expose any
    // size that ignores the transform.
    for (float scale : {1.0f, 2.0f})
    {
        auto at = [scale] (const juce::Image& im, juce::Point<int> p) { return im.getPixelAt (p.x, p.y); };
        auto arc = [&] (float a) { return onCircle (50.0f, 50.0f, r1, a, scale); };

        auto half = paintKnob (lf, slider, 0.5f, start, end, scale);
        qxtest::saveRender (half, "knob_vector_x" + juce::String ((int) scale) + ".png");
        EXPECT_TRUE (near (at (half, arc (1.5f * pi)), colours::accent, 2)) << "value arc";
        EXPECT_TRUE (near (at (half, arc (2.4f * pi)), colours::accentDark, 2)) << "track beyond the value";
        EXPECT_TRUE (near (at (half, onCircle (50, 50, 22, 2.0f * pi, scale)), colours::paper, 2))
            << "pointer up";
        // Same radius as the pointer sample but a quarter turn away, so the pointer is seen to be
        // narrow and not a filled disc.
        EXPECT_TRUE (near (at (half, onCircle (50, 50, 22, 1.5f * pi, scale)), colours::body, 2)) << "body";
        EXPECT_TRUE (near (at (half, onCircle (50, 50, 32.3f, 1.5f * pi, scale)), colours::edge, 40))
            << "body rim";
        // Zero alpha, and not just a dark colour, shows that the look paints no background of its
        // own.
        EXPECT_EQ (at (half, onCircle (50, 50, 40.92f, pi, scale)).getAlpha(), 0) << "no arc below the gap";
        EXPECT_EQ (half.getPixelAt (0, 0).getAlpha(), 0);

        // At position 0 the value angle equals the start, so the value arc has no length and the
        // track shows from near one end to near the other.
        auto zero = paintKnob (lf, slider, 0.0f, start, end, scale);
        for (float a : {1.25f * pi, 1.5f * pi, 2.0f * pi, 2.75f * pi})
            EXPECT_TRUE (near (at (zero, arc (a)), colours::accentDark, 2)) << "no value arc at 0: " << a;

        // Disabled swaps the colours and keeps the geometry: muted replaces accent and edge
        // replaces accentDark at the same two points.
        slider.setEnabled (false);
        auto disabled = paintKnob (lf, slider, 0.5f, start, end, scale);
        qxtest::saveRender (disabled, "knob_vector_disabled_x" + juce::String ((int) scale) + ".png");
        EXPECT_TRUE (near (at (disabled, arc (1.5f * pi)), colours::muted, 2))
            << describe (at (disabled, arc (1.5f * pi)));
        EXPECT_TRUE (near (at (disabled, arc (2.4f * pi)), colours::edge, 2));
        // The slider is shared by both passes, so it has to be enabled again before scale 2.
        slider.setEnabled (true);
    }
}

// The margin is read from the slider's properties, so one knob can change its inset without a look
// of its own.
TEST (KitLookAndFeel, VectorKnobHonoursTheMarginProperty)
{
    qx::LookAndFeel lf;
    juce::Slider slider;
    slider.getProperties().set ("qxKnobMargin", 20.0);
    // Area (20, 20, 60, 60): r = 30, t = 4.2, r1 = 27.9.
    auto image = paintKnob (lf, slider, 1.0f, 1.2f * pi, 2.8f * pi);
    // Position 1 lights the whole arc, so its top is accent: 50 - 27.9 = 22.1, pixel row 22.
    EXPECT_TRUE (near (image.getPixelAt (50, juce::roundToInt (50 - 27.9f)), colours::accent, 2));
    // Row 9 is where the arc would run with the default margin: 50 - 40.92 = 9.08.
    EXPECT_EQ (image.getPixelAt (50, 9).getAlpha(), 0) << "nothing in the wider default ring";
}

// A margin of 6 on both sides uses up the whole 12 pixels. The look has to accept the empty area
// and leave the canvas untouched, which is why each pixel is checked.
TEST (KitLookAndFeel, TinyKnobDrawsNothingBroken)
{
    qx::LookAndFeel lf;
    juce::Slider slider;
    auto image = paintKnob (lf, slider, 0.5f, 1.2f * pi, 2.8f * pi, 1.0f, 12); // the area is 0 x 0
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            EXPECT_EQ (image.getPixelAt (x, y).getAlpha(), 0);
}

//==============================================================================
TEST (KitLookAndFeel, KnobFromAFrameStripPicksTheCellByValue)
{
    // The frame count comes from the document under the picture's own name, and the strip holds
    // four cells to match it.
    ArtFixture art (
        [] (qxtest::MemoryTable& t)
        {
            t.addText ("art_json", R"({ "frames": { "dial": 4 } })");
            t.addPng ("dial1x_png", qxtest::stripImage (20, 20, cellColours));
        });
    qx::LookAndFeel lf;
    lf.art = &art.bundle;
    juce::Slider slider;
    // This property names the picture the look takes for the slider; Knob::setArt sets the same
    // one.
    slider.getProperties().set ("qxKnobArt", "dial");

    // The expected cells agree with rounding pos * 3: 0.3 gives 0.9 and cell 1, 0.5 gives 1.5 and
    // cell 2. Position 1.0 has to land on the last cell, 3, and not one past the end.
    const std::vector<std::pair<float, int>> cases{{0.0f, 0}, {0.3f, 1}, {0.5f, 2}, {1.0f, 3}};

    for (auto [pos, cell] : cases)
    {
        // The cell is stretched from 20 x 20 to the area of 88 x 88 that the margin leaves, from 6
        // to 94, so (7, 93) is just inside its corner and (5, 50) just outside.
        auto image = paintKnob (lf, slider, pos, 0.0f, 2.0f * pi);
        EXPECT_TRUE (near (image.getPixelAt (50, 50), cellColours[(size_t) cell])) << pos;
        EXPECT_TRUE (near (image.getPixelAt (7, 93), cellColours[(size_t) cell]))
            << "the strip fills the area";
        EXPECT_EQ (image.getPixelAt (5, 50).getAlpha(), 0) << "the margin stays clear";
    }

    slider.setEnabled (false);
    auto veiled = paintKnob (lf, slider, 1.0f, 0.0f, 2.0f * pi);
    // The veil is ink at 55 percent over the picture, so the expected colour is 45 percent yellow
    // and 55 percent ink; the tolerance of 3 absorbs rounding in the blend.
    auto expected = cellColours[3].interpolatedWith (colours::ink, 0.55f);
    EXPECT_TRUE (near (veiled.getPixelAt (50, 50), expected, 3)) << describe (veiled.getPixelAt (50, 50));
    // A veil over the whole component would darken the clear margin as well.
    EXPECT_EQ (veiled.getPixelAt (5, 50).getAlpha(), 0) << "the veil covers only the drawn area";
}

// The slider has no qxKnobArt property, so the look falls back to the picture named "knob".
TEST (KitLookAndFeel, KnobFromOnePictureIsTurnedByTheValue)
{
    // Top half red, bottom half blue: turned by pi, the top is blue.
    juce::Image picture (juce::Image::ARGB, 40, 40, true);
    picture.clear ({0, 0, 40, 20}, juce::Colours::red);
    picture.clear ({0, 20, 40, 20}, juce::Colours::blue);

    // A frame count of 1 and a missing count must behave alike: both mean a single picture to
    // turn, not a strip.
    for (const char* frames : {R"({ "frames": { "knob": 1 } })", R"({ "frames": {} })"})
    {
        ArtFixture art (
            [&] (qxtest::MemoryTable& t)
            {
                t.addText ("art_json", frames);
                t.addPng ("knob1x_png", picture);
            });
        qx::LookAndFeel lf;
        lf.art = &art.bundle;
        juce::Slider slider;

        // A wide area: the picture is turned in the centred square, not stretched.
        auto image = qxtest::canvas (200, 100);
        {
            juce::Graphics g (image);
            lf.drawRotarySlider (g, 0, 0, 200, 100, 0.0f, 0.0f, 2.0f * pi, slider);
        }
        // Position 0 with a start angle of 0 leaves the picture upright.
        EXPECT_TRUE (near (image.getPixelAt (100, 20), juce::Colours::red)) << frames;
        EXPECT_TRUE (near (image.getPixelAt (100, 80), juce::Colours::blue));
        // The square spans x = 56 to 144, so x = 30 is inside the wide area but outside the
        // picture; a stretched picture would cover it.
        EXPECT_EQ (image.getPixelAt (30, 50).getAlpha(), 0) << "square of side 88 centred";

        // Half of the sweep from 0 to 2 pi is a turn by pi, which swaps the two halves.
        auto turned = qxtest::canvas (200, 100);
        {
            juce::Graphics g (turned);
            lf.drawRotarySlider (g, 0, 0, 200, 100, 0.5f, 0.0f, 2.0f * pi, slider);
        }
        EXPECT_TRUE (near (turned.getPixelAt (100, 20), juce::Colours::blue)) << frames;
        EXPECT_TRUE (near (turned.getPixelAt (100, 80), juce::Colours::red));

        // Back at position 0, so the top is red again and only the veil changes it.
        slider.setEnabled (false);
        auto veiled = qxtest::canvas (200, 100);
        {
            juce::Graphics g (veiled);
            lf.drawRotarySlider (g, 0, 0, 200, 100, 0.0f, 0.0f, 2.0f * pi, slider);
        }
        EXPECT_TRUE (
            near (veiled.getPixelAt (100, 20), juce::Colours::red.interpolatedWith (colours::ink, 0.55f), 3));
    }
}

// The bytes are present under the picture's name but do not decode, a different case from a
// missing picture.
TEST (KitLookAndFeel, UndecodableKnobArtFallsBackToTheVectorKnob)
{
    ArtFixture art ([] (qxtest::MemoryTable& t) { t.addText ("knob1x_png", "not a png at all"); });
    qx::LookAndFeel lf;
    lf.art = &art.bundle;
    juce::Slider slider;
    // Makes sure the entry did get into the bundle; otherwise the test would pass merely because
    // there was no art.
    ASSERT_NE (art.bundle.knob, nullptr);

    // Position 1 puts the top of the vector arc in accent, a colour that no other step here could
    // supply.
    auto image = paintKnob (lf, slider, 1.0f, 1.2f * pi, 2.8f * pi);
    EXPECT_TRUE (near (
        image.getPixelAt (onCircle (50, 50, 40.92f, 2.0f * pi).x, onCircle (50, 50, 40.92f, 2.0f * pi).y),
        colours::accent, 2));
}

//==============================================================================
struct CellCase
{
    // One row of the table: the number of cells in the strip, the button's three states and the
    // cell expected for them. On or down gives cell 1; otherwise highlighted gives cell 2, if the
    // strip has one, and the rest give cell 0.
    int frames;
    bool on, highlighted, down;
    int cell;
};

// Needs no shared state, as each case builds its own art, look and button.
class ButtonStripCells : public ::testing::TestWithParam<CellCase>
{
};

// The strip gets just the first c.frames colours, so picking a cell beyond its end could not
// produce the expected colour by chance.
TEST_P (ButtonStripCells, TextButtonBackgroundDrawsTheCell)
{
    const auto& c = GetParam();
    ArtFixture art (
        [&] (qxtest::MemoryTable& t)
        {
            t.addText ("art_json", "{ \"frames\": { \"button\": " + juce::String (c.frames) + " } }");
            t.addPng (
                "button1x_png",
                qxtest::stripImage (
                    10, 10, std::vector<juce::Colour> (cellColours.begin(), cellColours.begin() + c.frames)));
        });
    qx::LookAndFeel lf;
    lf.art = &art.bundle;
    juce::TextButton button ("b");
    button.setSize (40, 20);
    // The on state is read from the button, while highlighted and down are passed as arguments. No
    // notification is sent because the test only needs the state.
    button.setToggleState (c.on, juce::dontSendNotification);

    auto image = qxtest::canvas (40, 20);
    juce::Graphics g (image);
    lf.drawButtonBackground (g, button, juce::Colours::white, c.highlighted, c.down);

    EXPECT_TRUE (near (image.getPixelAt (20, 10), cellColours[(size_t) c.cell]))
        << describe (image.getPixelAt (20, 10));
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "inset by 1";
}

// The order of precedence shows in the pairs: with three cells, highlighted alone gives 2, but
// highlighted with on or down gives 1. With two cells the highlight has nothing to show and the
// button stays at 0.
INSTANTIATE_TEST_SUITE_P (Strips, ButtonStripCells,
                          ::testing::Values (CellCase{2, false, false, false, 0},
                                             CellCase{2, false, true, false, 0}, // no hover cell
                                             CellCase{2, true, true, false, 1},
                                             CellCase{2, false, false, true, 1},
                                             CellCase{3, false, true, false, 2}, // hover cell
                                             CellCase{3, true, true, false, 1},
                                             CellCase{3, false, true, true, 1},
                                             CellCase{4, false, true, false, 2}),
                          [] (const ::testing::TestParamInfo<CellCase>& param)
                          {
                              // GoogleTest wants unique names of letters, digits and underscores,
                              // so the states are spelled out: 3 cells, on and highlighted becomes
                              // "3cellsOnHighlighted".
                              const auto& c = param.param;
                              return std::to_string (c.frames) + "cells" + (c.on ? "On" : "Off") +
                                     (c.highlighted ? "Highlighted" : "") + (c.down ? "Down" : "");
                          });

// The white passed as the background colour must not appear: without art too, the fill follows the
// button's state and the palette.
TEST (KitLookAndFeel, VectorButtonBackground)
{
    qx::LookAndFeel lf;
    juce::TextButton button ("b");
    button.setSize (40, 20);

    // Each call starts on a blank canvas, so one state cannot show through the next.
    auto paint = [&] (bool on, bool highlighted, bool down)
    {
        button.setToggleState (on, juce::dontSendNotification);
        auto image = qxtest::canvas (40, 20);
        juce::Graphics g (image);
        lf.drawButtonBackground (g, button, juce::Colours::white, highlighted, down);
        return image;
    };

    EXPECT_TRUE (near (paint (false, false, false).getPixelAt (20, 10), colours::body));
    EXPECT_TRUE (near (paint (true, false, false).getPixelAt (20, 10), colours::accent));
    // Down outranks highlighted: the result is the darkened accent, with no brightening mixed in.
    EXPECT_TRUE (near (paint (true, true, true).getPixelAt (20, 10), colours::accent.darker (0.2f)));
    EXPECT_TRUE (near (paint (false, true, false).getPixelAt (20, 10), colours::body.brighter (0.08f)));
    // The wide tolerance allows for the thin outline blending with its surroundings at the edge.
    EXPECT_TRUE (near (paint (false, false, false).getPixelAt (20, 1), colours::edge, 30)) << "outline";
}

//==============================================================================
TEST (KitLookAndFeel, ToggleFromItsStripWithHoverVeilAndWords)
{
    // No frame count is given for the toggle, yet its two cells must serve as off and on.
    ArtFixture art (
        [] (qxtest::MemoryTable& t) {
            t.addPng ("toggle1x_png", qxtest::stripImage (30, 10, {colours::ink, colours::accent}));
        });
    qx::LookAndFeel lf;
    lf.art = &art.bundle;
    juce::ToggleButton toggle ("ON");
    toggle.setSize (60, 20);

    // Samples are taken at x = 1, at the left edge, to stay clear of the words drawn further in.
    auto paint = [&] (bool on, bool highlighted, bool down)
    {
        toggle.setToggleState (on, juce::dontSendNotification);
        auto image = qxtest::canvas (60, 20);
        juce::Graphics g (image);
        lf.drawToggleButton (g, toggle, highlighted, down);
        return image;
    };

    EXPECT_TRUE (near (paint (false, false, false).getPixelAt (1, 1), colours::ink));
    EXPECT_TRUE (near (paint (true, false, false).getPixelAt (1, 1), colours::accent));
    EXPECT_TRUE (near (paint (true, true, false).getPixelAt (1, 10),
                       colours::accent.interpolatedWith (colours::paper, 0.08f), 3));
    // Down removes the hover veil, so the plain on cell shows even though the toggle is still
    // highlighted.
    EXPECT_TRUE (near (paint (true, true, true).getPixelAt (1, 10), colours::accent)) << "no veil while down";

    // No panel picture: the words are drawn in the plain font (no glyph sheet), in paper.
    bool paperText = false;
    // Off gives an ink background, against which paper-coloured letters stand out. One close pixel
    // in the middle rows is enough, and the tolerance of 60 accepts smoothed glyph edges, so the
    // test does not depend on the exact font.
    auto words = paint (false, false, false);
    for (int x = 0; x < 60; ++x)
        for (int y = 6; y < 14; ++y)
            paperText = paperText || near (words.getPixelAt (x, y), colours::paper, 60);
    EXPECT_TRUE (paperText);
}

// Same toggle strip as before plus a panel picture, whose presence alone must suppress the words.
TEST (KitLookAndFeel, ToggleOnAPanelLeavesTheWordsToThePicture)
{
    ArtFixture art (
        [] (qxtest::MemoryTable& t)
        {
            t.addPng ("toggle1x_png", qxtest::stripImage (30, 10, {colours::ink, colours::accent}));
            t.addPng ("panel1x_png", qxtest::solidImage (6, 4, colours::body));
        });
    qx::LookAndFeel lf;
    lf.art = &art.bundle;
    juce::ToggleButton toggle ("ON");
    toggle.setSize (60, 20);

    auto image = qxtest::canvas (60, 20);
    juce::Graphics g (image);
    lf.drawToggleButton (g, toggle, false, false);

    // Row 10 is half the height, where words would be; any pixel other than ink there means text
    // was drawn.
    for (int x = 0; x < 60; ++x)
        ASSERT_TRUE (near (image.getPixelAt (x, 10), colours::ink)) << x;
}

// A toggle without art has to take its background from the overridable method, so that a derived
// look changes toggles along with buttons.
TEST (KitLookAndFeel, VectorToggleUsesTheVirtualBackgroundAndInkWhenOn)
{
    // Counts the calls and records the colour, then lets the base draw, so the pixels can be
    // checked as well.
    struct CountingLook : qx::LookAndFeel
    {
        void drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour& c, bool h,
                                   bool d) override
        {
            ++calls;
            lastColour = c;
            qx::LookAndFeel::drawButtonBackground (g, b, c, h, d);
        }
        int calls = 0;
        juce::Colour lastColour;
    } lf;

    // Wide letters with many strokes make sure that the single middle row scanned below crosses
    // some text.
    juce::ToggleButton toggle ("WWWWWW");
    toggle.setSize (80, 24);
    toggle.setToggleState (true, juce::dontSendNotification);

    auto image = qxtest::canvas (80, 24);
    juce::Graphics g (image);
    lf.drawToggleButton (g, toggle, false, false);

    // Exactly one call through the override; a direct call to the base would leave the count at 0.
    EXPECT_EQ (lf.calls, 1);
    EXPECT_EQ (lf.lastColour, juce::Colour (0x00000000));
    // The toggle passes a transparent colour, so this accent comes from its on state. Column 2
    // lies outside the text.
    EXPECT_TRUE (near (image.getPixelAt (2, 12), colours::accent)) << "the on background";

    bool inkText = false;
    for (int x = 0; x < 80; ++x)
        inkText = inkText || near (image.getPixelAt (x, 12), colours::ink, 20);
    EXPECT_TRUE (inkText);
}

//==============================================================================
TEST (KitLookAndFeel, SliderTextBoxAndLabelFont)
{
    qx::LookAndFeel lf;
    juce::Slider slider;
    // The caller owns the returned label, so it goes straight into a unique_ptr.
    std::unique_ptr<juce::Label> box (lf.createSliderTextBox (slider));
    EXPECT_FLOAT_EQ (box->getFont().getHeight(), 14.0f);
    EXPECT_EQ (box->getJustificationType(), juce::Justification (juce::Justification::centred));

    juce::Label label;
    // Size and style both differ from the text box's 14 pixels, so a fixed font returned for each
    // label would be noticed.
    label.setFont (juce::Font (23.0f, juce::Font::italic));
    EXPECT_EQ (lf.getLabelFont (label), label.getFont());
}

// A menu's parent is found by walking up from its target component. inner sits two levels below
// the editor, so looking at the direct parent alone would not be enough.
TEST (KitLookAndFeel, MenusAreParentedToThePluginEditor)
{
    qxtest::KitProcessor processor;
    qx::EditorBase editor (processor, qxtest::kitProduct, 600, 400);
    juce::Component holder, inner, outside, explicitParent;
    editor.addAndMakeVisible (holder);
    holder.addAndMakeVisible (inner);
    qx::LookAndFeel lf;

    using Options = juce::PopupMenu::Options;
    EXPECT_EQ (lf.getParentComponentForMenuOptions (Options().withTargetComponent (&inner)), &editor);
    // The editor as the target counts as its own answer.
    EXPECT_EQ (lf.getParentComponentForMenuOptions (Options().withTargetComponent (&editor)), &editor);
    // A parent set by the caller comes before the search, even though the target is inside an
    // editor.
    EXPECT_EQ (lf.getParentComponentForMenuOptions (
                   Options().withTargetComponent (&inner).withParentComponent (&explicitParent)),
               &explicitParent);
    // A target outside an editor, or no target, gives null, which leaves the menu in a window of
    // its own.
    EXPECT_EQ (lf.getParentComponentForMenuOptions (Options().withTargetComponent (&outside)), nullptr);
    EXPECT_EQ (lf.getParentComponentForMenuOptions (Options()), nullptr);

    // The children are locals and are only detached here, not deleted.
    editor.removeAllChildren();
}

// The choice shows in getItemThatMustBeVisible: 0 means a plain list below the box, while the
// selected id means JUCE's placement over that item.
TEST (KitLookAndFeel, ComboListOpensAsADropDownWhenItFits)
{
    qxtest::KitProcessor processor;
    qx::EditorBase editor (processor, qxtest::kitProduct, 600, 400);
    juce::ComboBox box;
    editor.addAndMakeVisible (box);
    box.setSize (100, 10);
    for (int i = 1; i <= 5; ++i)
        box.addItem ("Item " + juce::String (i), i);
    box.setSelectedId (4, juce::dontSendNotification);

    qx::LookAndFeel lf;
    juce::Label label;
    label.setSize (100, 10);
    // The border is asked from the look, so the test does not depend on its size. The qualified
    // call takes JUCE's own options and bypasses the method under test.
    const auto border = lf.getPopupMenuBorderSizeWithOptions (
        lf.juce::LookAndFeel_V4::getOptionsForComboBoxPopupMenu (box, label));
    // Five items at the label's height of 10, the border above and below, and 8 pixels to spare.
    // With a border of 2 this is 62, so the switch would lie between editor heights 94 and 93.
    const auto need = 5 * 10 + 2 * border + 8;

    editor.setSize (600, need + 32); // fits exactly: a plain drop-down
    EXPECT_EQ (lf.getOptionsForComboBoxPopupMenu (box, label).getItemThatMustBeVisible(), 0);
    EXPECT_EQ (lf.getOptionsForComboBoxPopupMenu (box, label).getTargetComponent(), &box);

    editor.setSize (600, need + 31); // one pixel short: JUCE's placement over the selected item
    EXPECT_EQ (lf.getOptionsForComboBoxPopupMenu (box, label).getItemThatMustBeVisible(), 4);

    // With the item height raised from 0 to 1, the limit for five items is 5 + 2 * border + 8 +
    // 32, the height set on the next line.
    label.setSize (100, 0); // item height counts at least 1
    editor.setSize (600, 5 + 2 * border + 8 + 32);
    EXPECT_EQ (lf.getOptionsForComboBoxPopupMenu (box, label).getItemThatMustBeVisible(), 0);

    // A box without an editor gives no height to compare with, so the options keep the selected
    // id, 7. The id differs from the item's position to show which of the two is passed.
    juce::ComboBox loose;
    loose.addItem ("A", 7);
    loose.setSelectedId (7, juce::dontSendNotification);
    EXPECT_EQ (lf.getOptionsForComboBoxPopupMenu (loose, label).getItemThatMustBeVisible(), 7) << "no editor";

    editor.removeAllChildren();
}
} // namespace
