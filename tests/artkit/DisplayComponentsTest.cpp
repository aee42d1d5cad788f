// Proves the display-only components: what Lamp, ValueWindow and Lane tell assistive technology
// and that they repaint (and announce) only on a change; which strip cell or fallback colour a lamp
// shows; the value window's frame and text; the lane's fills and markers. It also writes renders
// of the vector fallbacks to the build's renders folder for looking at.
#include "TestArt.h"

#include "artkit/DevReadout.h"
#include "artkit/GlyphText.h"
#include "artkit/Lamp.h"
#include "artkit/Lane.h"
#include "artkit/Palette.h"
#include "artkit/ValueWindow.h"

#include <gtest/gtest.h>

#include <list>

namespace
{
using qxtest::canvas;
using qxtest::describe;
using qxtest::near;

// Counts repaints: a visible component hands every repaint to its cached image first.
struct RepaintCounter : juce::CachedComponentImage
{
    // Refers to the test's own integer, so the test can read the count after the component has
    // taken ownership of this object.
    explicit RepaintCounter (int& c) : count (c) {}
    void paint (juce::Graphics&) override {}
    // The comma operator counts first and then returns false, which tells JUCE to pass the repaint
    // no further.
    bool invalidateAll() override { return ++count, false; }
    bool invalidate (const juce::Rectangle<int>&) override { return ++count, false; }
    void releaseResources() override {}
    int& count;
};

void countRepaints (juce::Component& c, int& count)
{
    // JUCE drops repaints of an invisible component, so without this call the count would stay at
    // zero.
    c.setVisible (true);
    // The component takes ownership of the counter and deletes it.
    c.setCachedComponentImage (new RepaintCounter (count));
    count = 0; // installing it repaints once
}

// Draws a component into an image without a window. The image grows with the scale while the
// component keeps its own coordinates, so its point (x, y) lands at pixel (x * scale, y * scale).
juce::Image render (juce::Component& c, float scale = 1.0f)
{
    auto image = canvas (juce::roundToInt ((float) c.getWidth() * scale),
                         juce::roundToInt ((float) c.getHeight() * scale));
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    // Paints the component directly and not through its cached image, so a component that carries
    // a RepaintCounter, whose paint draws nothing, still renders its real picture.
    c.paintEntireComponent (g, false);
    return image;
}

// (intercepts clicks on itself, on its children)
std::pair<bool, bool> clicks (const juce::Component& c)
{
    bool self = false, children = false;
    // Both flags come back through reference parameters, and the pair lets a test compare them in
    // one expectation.
    c.getInterceptsMouseClicks (self, children);
    return {self, children};
}

// The expected background of the value window and the lane. Many checks below read "nothing was
// drawn here" as "this pixel still has the well's colour".
const juce::Colour wellColour = qx::colours::ink.darker (0.4f);

// Art for the components: PNG bytes kept alive beside their images.
struct Art
{
    qx::ArtImage& add (const juce::Image& picture, int density = 1)
    {
        // The encoded bytes are stored first, because the slot is given a pointer into them.
        bytes.push_back (qxtest::encodePng (picture));
        images.emplace_back();
        images.back().setSlot (density, bytes.back().getData(), (int) bytes.back().getSize());
        return images.back();
    }

    // Builds the small document that tells how many cells a strip has. For "lamp" and 4 it is
    // {"frames": {"lamp": 4}}.
    void setFrames (const char* name, int n)
    {
        auto frames = std::make_unique<juce::DynamicObject>();
        frames->setProperty (name, n);
        auto doc = std::make_unique<juce::DynamicObject>();
        // The var takes over the released object by reference counting, so the unique_ptr must let
        // go of it.
        doc->setProperty ("frames", juce::var (frames.release()));
        bundle.documents.add (juce::var (doc.release()));
    }

    // Lists and not vectors: adding to a list leaves earlier elements where they are, so the
    // references returned by add and the pointers held by the bundle stay valid when more pictures
    // are added.
    std::list<juce::MemoryBlock> bytes;
    std::list<qx::ArtImage> images;
    qx::ArtBundle bundle;
};

// One colour per strip cell, far enough apart that a pixel tells which cell was drawn. A case can
// ask for at most four cells.
const std::vector<juce::Colour> cellColours{juce::Colour (0xffe03030), juce::Colour (0xff30c030),
                                            juce::Colour (0xff3030e0), juce::Colour (0xffe0e030)};

//==============================================================================
TEST (Lamp, DescribesStateAndRepaintsOnlyOnChange)
{
    qx::Lamp lamp ("Power");
    EXPECT_EQ (lamp.getTitle(), "Power");
    EXPECT_EQ (lamp.getDescription(), "Power: off");
    EXPECT_EQ (clicks (lamp), std::make_pair (false, false));

    int repaints = 0;
    countRepaints (lamp, repaints);

    // The state changes from its start value while the description stays "off", and that alone
    // must cause one repaint.
    lamp.setState (2, {});
    EXPECT_EQ (lamp.getState(), 2);
    EXPECT_EQ (lamp.getDescription(), "Power: off"); // an empty text reads "off"
    EXPECT_EQ (repaints, 1);

    lamp.setState (5, "overheating");
    EXPECT_EQ (lamp.getDescription(), "Power: overheating");
    EXPECT_EQ (repaints, 2);

    lamp.setState (5, "overheating"); // the same again: no announcement, no repaint
    EXPECT_EQ (repaints, 2);

    // With the next change this separates the two triggers: a new description with the old state
    // repaints, and so does a new state with the old description.
    lamp.setState (5, {}); // same state, new description
    EXPECT_EQ (lamp.getDescription(), "Power: off");
    EXPECT_EQ (repaints, 3);

    lamp.setState (0, {}); // new state, same description
    EXPECT_EQ (lamp.getState(), 0);
    EXPECT_EQ (repaints, 4);
}

TEST (DisplayComponents, AccessibleAsStaticTextWithoutActions)
{
    qx::Lamp lamp ("Lamp");
    qx::ValueWindow window ("Window");
    qx::Lane lane ("Lane");

    // Without a window JUCE hands out no handler, so ask each component for its own.
    auto check = [] (auto& c)
    {
        auto handler = c.createAccessibilityHandler();
        // A failed ASSERT leaves just this lambda, so the remaining components are still checked,
        // and the handler is not dereferenced when it is null.
        ASSERT_NE (handler, nullptr) << c.getTitle();
        EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::staticText);
        EXPECT_FALSE (handler->getActions().contains (juce::AccessibilityActionType::press));
        EXPECT_FALSE (handler->getActions().contains (juce::AccessibilityActionType::focus));
        // With no value or text interface, a screen reader gets what these components show from
        // their title and description.
        EXPECT_EQ (handler->getValueInterface(), nullptr);
        EXPECT_EQ (handler->getTextInterface(), nullptr);
        EXPECT_FALSE (c.getWantsKeyboardFocus());
    };
    check (lamp);
    check (window);
    check (lane);

    // Unlike the lamp, which lets clicks pass through to what lies behind it, the window and the
    // lane take clicks on themselves.
    EXPECT_EQ (clicks (window), std::make_pair (true, false));
    EXPECT_EQ (clicks (lane), std::make_pair (true, false));

    qx::DevReadout readout;
    EXPECT_FALSE (readout.isVisible());
    EXPECT_FALSE (readout.isAccessible());
    EXPECT_EQ (clicks (readout), std::make_pair (false, false));
    readout.setBounds (0, 0, 10, 10);
    readout.text = "anything";
    // Painting is called directly here and JUCE does not test the component's own visible flag in
    // that call, so the pixel has to stay clear even though a text is set.
    EXPECT_EQ (render (readout).getPixelAt (5, 5).getAlpha(), 0);
}

// One row of the strip table: how many cells the picture has, what the documents say about it, and
// which cell a state must show.
struct LampStripCase
{
    int cells;
    int framesInDocs; // 0: no "frames.lamp", the default of 3 applies
    int state;
    int expectedCell;
};

class LampStrip : public ::testing::TestWithParam<LampStripCase>
{
};

TEST_P (LampStrip, ShowsCellOfState)
{
    const auto& c = GetParam();
    Art art;
    // Takes the first cells of the palette in order, so cell i has colour i and the expected
    // colour can be looked up by the expected cell.
    art.bundle.lamp =
        &art.add (qxtest::stripImage (6, 6, {cellColours.begin(), cellColours.begin() + c.cells}));
    // For 0 no document is added at all, which is how the default count gets tested.
    if (c.framesInDocs > 0)
        art.setFrames ("lamp", c.framesInDocs);

    qx::Lamp lamp ("Lamp");
    // The art is declared before the lamp, so it is destroyed after the lamp that points to it.
    lamp.art = &art.bundle;
    lamp.setBounds (0, 0, 12, 12);
    lamp.setState (c.state, {});

    // Sampled at the centre, away from the edges where scaling may blend colours. The tolerance of
    // 6 leaves room for small rounding differences.
    const auto pixel = render (lamp).getPixelAt (6, 6);
    EXPECT_TRUE (near (pixel, cellColours[(size_t) c.expectedCell], 6)) << describe (pixel);
}

// A state inside the strip shows its own cell, and any other state shows the last one. With four
// cells, 5 and -1 both give cell 3. With two cells, 2 and 5 give cell 1. With the default of
// three, state 3 gives cell 2.
INSTANTIATE_TEST_SUITE_P (Table, LampStrip,
                          ::testing::Values (LampStripCase{4, 4, 0, 0}, LampStripCase{4, 4, 1, 1},
                                             LampStripCase{4, 4, 2, 2}, LampStripCase{4, 4, 3, 3},
                                             LampStripCase{4, 4, 5, 3}, LampStripCase{4, 4, -1, 3},
                                             LampStripCase{2, 2, 0, 0}, LampStripCase{2, 2, 1, 1},
                                             LampStripCase{2, 2, 2, 1}, LampStripCase{2, 2, 5, 1},
                                             LampStripCase{3, 0, 1, 1}, LampStripCase{3, 0, 3, 2}));

TEST (Lamp, DotColoursAndGlowWithoutUsableStrip)
{
    struct Case
    {
        int state;
        juce::Colour colour;
    };

    Art broken; // a lamp image that does not decode: the dot is drawn instead
    // The length of 11 covers the characters without the terminating zero. These bytes are no PNG,
    // so decoding has to fail.
    const juce::MemoryBlock garbage ("no png here", 11);
    broken.images.emplace_back();
    broken.images.back().setSlot (1, garbage.getData(), (int) garbage.getSize());
    broken.bundle.lamp = &broken.images.back();

    // A lamp without a bundle and a lamp whose image cannot be decoded must look the same. The
    // cast gives the list one element type, which a bare nullptr would not.
    for (auto* bundle : {(qx::ArtBundle*) nullptr, &broken.bundle})
    {
        // States 0, 1 and 2 have their own colours. The others tried here, 3, 5 and the negative
        // -2, fall back to the accent.
        for (auto c :
             {Case{0, qx::colours::edge}, Case{1, qx::colours::amber}, Case{2, qx::colours::green},
              Case{3, qx::colours::accent}, Case{5, qx::colours::accent}, Case{-2, qx::colours::accent}})
        {
            qx::Lamp lamp ("Lamp");
            lamp.art = bundle;
            lamp.setBounds (0, 0, 60, 50); // d = 50: dot radius 19, glow radius 26
            lamp.setState (c.state, {});
            const auto image = render (lamp);

            EXPECT_TRUE (near (image.getPixelAt (30, 25), c.colour))
                << c.state << ": " << describe (image.getPixelAt (30, 25));

            // Between the outline and the glow's rim: a quarter-alpha glow when lit, nothing when off.
            const auto rim = image.getPixelAt (30 + 23, 25);
            // The sample lies 23 pixels right of the centre, so it is beyond the dot's radius of
            // 19 and still inside the glow's radius of 26.
            if (c.state == 0)
                EXPECT_EQ (rim.getAlpha(), 0) << describe (rim);
            else
                EXPECT_TRUE (near (rim, c.colour.withAlpha (0.25f), 4)) << c.state << ": " << describe (rim);

            // The outline: ink at 0.6 over the dot, on the dot's edge.
            const auto outline = image.getPixelAt (30 + 19, 25);
            // Just compared as darker, because this pixel sits on the dot's edge, where
            // antialiasing mixes the outline with its surroundings.
            EXPECT_LT (outline.getBrightness(), c.colour.getBrightness()) << c.state;
            // The point (2, 2) is about 36 pixels from the centre, well outside the glow, so the
            // canvas must still be clear there.
            EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0);
        }
    }
}

//==============================================================================
TEST (ValueWindow, DescribesTextOrSpokenAndRepaintsOnlyOnChange)
{
    qx::ValueWindow window ("Gain");
    EXPECT_EQ (window.getTitle(), "Gain");
    EXPECT_TRUE (window.getText().isEmpty());
    EXPECT_FLOAT_EQ (window.textFill, 0.62f);
    EXPECT_FALSE (window.isDimmed());

    int repaints = 0;
    countRepaints (window, repaints);

    window.setText ("1.25");
    EXPECT_EQ (window.getText(), "1.25");
    EXPECT_EQ (window.getDescription(), "Gain: 1.25");
    EXPECT_EQ (repaints, 1);

    // The same text again must cost nothing, so callers may set it on every timer tick.
    window.setText ("1.25");
    EXPECT_EQ (repaints, 1);

    // The shown text stays the same and just the spoken one changes. The description has to
    // follow, and the change counts as one repaint.
    window.setText ("1.25", "one point two five decibels");
    EXPECT_EQ (window.getText(), "1.25"); // shows the display text, speaks the other
    EXPECT_EQ (window.getDescription(), "Gain: one point two five decibels");
    EXPECT_EQ (repaints, 2);

    window.setText ("1.25", "one point two five decibels");
    EXPECT_EQ (repaints, 2);

    // Called twice on purpose: the count below rises by one, so the second call must do nothing.
    window.setDimmed (true);
    window.setDimmed (true);
    EXPECT_TRUE (window.isDimmed());
    EXPECT_EQ (repaints, 3);
}

TEST (ValueWindow, EmptyTextDrawsOnlyTheWell)
{
    qx::ValueWindow window ("Gain");
    window.setBounds (0, 0, 80, 30);
    const auto image = render (window);

    EXPECT_TRUE (near (image.getPixelAt (40, 15), wellColour)) << describe (image.getPixelAt (40, 15));
    EXPECT_TRUE (near (image.getPixelAt (40, 0), qx::colours::edge, 12))
        << describe (image.getPixelAt (40, 0));
    EXPECT_TRUE (near (image.getPixelAt (0, 15), qx::colours::edge, 12));
    EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 200); // rounded corner

    // The two outermost pixels on each side belong to the frame and are skipped. ASSERT stops at
    // the first wrong pixel instead of reporting up to 76 x 26 of them.
    for (int x = 2; x < 78; ++x)
        for (int y = 2; y < 28; ++y)
            ASSERT_TRUE (near (image.getPixelAt (x, y), wellColour)) << x << "," << y;
}

// Counts opaque-ish pixels close to a colour.
int countNear (const juce::Image& image, juce::Colour colour, int tol = 10)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (near (image.getPixelAt (x, y), colour, tol))
                ++n;
    return n;
}

TEST (ValueWindow, PlainTextInPaperOrMutedWhenDimmed)
{
    qx::ValueWindow window ("Gain");
    // The text band takes textFill of the height: 0.62 x 40 = 24.8 pixels, centred from (40 -
    // 24.8) / 2 = 7.6 down to 32.4. Rows 2 and 37, sampled below, lie outside it.
    window.setBounds (0, 0, 100, 40);
    window.setText ("88.8");

    // Rendered before dimming and again after it from the same window, so the two pictures differ
    // by the dimming alone.
    const auto lit = render (window);
    window.setDimmed (true);
    const auto dim = render (window);

    // Asks for more than ten pixels and not an exact count, because glyph shapes depend on the
    // font of the machine.
    EXPECT_GT (countNear (lit, qx::colours::paper), 10);
    EXPECT_GT (countNear (dim, qx::colours::muted), 10);
    // A tighter tolerance than the default of 10, so that just real paper pixels would count in
    // the dimmed picture.
    EXPECT_EQ (countNear (dim, qx::colours::paper, 4), 0);

    // The text stays within the band: x 6..94, y 7.6..32.4.
    for (int x = 0; x < 100; ++x)
        for (int y : {2, 37})
            ASSERT_TRUE (near (lit.getPixelAt (x, y), wellColour) || lit.getPixelAt (x, y).getAlpha() < 255 ||
                         near (lit.getPixelAt (x, y), qx::colours::edge, 40))
                << x << "," << y << ": " << describe (lit.getPixelAt (x, y));
}

TEST (ValueWindow, BezelStretchedOrPanelCarriesFrame)
{
    const auto magenta = juce::Colour (0xffc000c0);

    Art withBezel;
    // A 4 x 2 picture in a 60 x 20 window: finding its colour in two opposite corners and in the
    // centre shows that it is stretched over the whole window and that no well covers it.
    withBezel.bundle.bezel = &withBezel.add (qxtest::solidImage (4, 2, magenta));
    Art withPanel;
    withPanel.bundle.panel = &withPanel.add (qxtest::solidImage (4, 2, magenta));

    qx::ValueWindow window ("Gain");
    window.setBounds (0, 0, 60, 20);

    window.art = &withBezel.bundle;
    const auto bezel = render (window);
    for (auto p : {juce::Point<int> (0, 0), juce::Point<int> (59, 19), juce::Point<int> (30, 10)})
        EXPECT_TRUE (near (bezel.getPixelAt (p.x, p.y), magenta, 4))
            << describe (bezel.getPixelAt (p.x, p.y));

    window.art = &withPanel.bundle;
    const auto panel = render (window);
    // With a panel and no bezel the window draws no frame or well of its own, so even its centre
    // stays clear and the panel behind it would show.
    EXPECT_EQ (panel.getPixelAt (30, 10).getAlpha(), 0);
    EXPECT_EQ (panel.getPixelAt (0, 0).getAlpha(), 0);
}

TEST (ValueWindow, TextFromGlyphSheetInBand)
{
    // Cell i has red 40 + 60 i; order "0123456789.-+ " (the default).
    std::vector<juce::Colour> cells;
    // By this code red rises by 15 per cell, from 40 to 40 + 15 * 13 = 235. That fits in eight
    // bits, and neighbouring cells differ by far more than the tolerance of 4 used below.
    for (int i = 0; i < 14; ++i)
        cells.push_back (juce::Colour ((juce::uint8) (40 + 15 * i), 100, 200));

    Art art;
    art.bundle.glyphs = &art.add (qxtest::stripImage (18, 30, cells));

    qx::ValueWindow window ("Gain");
    window.art = &art.bundle;
    window.setBounds (0, 0, 100, 50);
    // In the sheet's order '-' is cell 11 and '7' is cell 7, so this text tests a sign as well as
    // a digit.
    window.setText ("-7");

    // Band (6, 9.5, 88, 31): advance 31 / 30 x 18 = 18.6; two boxes centred from x = 31.4.
    const auto image = render (window);
    // The boxes run from 31.4 to 50.0 and from 50.0 to 68.6, so x = 40 and x = 59 are close to
    // their centres.
    EXPECT_TRUE (near (image.getPixelAt (40, 25), cells[11], 4)) << describe (image.getPixelAt (40, 25));
    EXPECT_TRUE (near (image.getPixelAt (59, 25), cells[7], 4)) << describe (image.getPixelAt (59, 25));
    EXPECT_TRUE (near (image.getPixelAt (50, 5), wellColour));  // above the band: the well
    EXPECT_TRUE (near (image.getPixelAt (20, 25), wellColour)); // left of the text
}

//==============================================================================
TEST (Lane, ValueThresholdClampAndDescription)
{
    qx::Lane lane ("Level");
    EXPECT_EQ (lane.getTitle(), "Level");
    EXPECT_FALSE (lane.bipolar);
    EXPECT_EQ (lane.fillColour, qx::colours::accent);

    int repaints = 0;
    countRepaints (lane, repaints);

    lane.setValue (0.3f, {});
    EXPECT_FLOAT_EQ (lane.getValue(), 0.3f);
    EXPECT_EQ (repaints, 1);

    lane.setValue (0.3005f, {}); // below the 0.002 threshold without a text: nothing
    EXPECT_FLOAT_EQ (lane.getValue(), 0.3f);
    EXPECT_EQ (repaints, 1);

    // The value moves by just 0.0005, but a given text lifts the threshold, so value, description
    // and repaint all follow.
    lane.setValue (0.3005f, "30 %");
    EXPECT_FLOAT_EQ (lane.getValue(), 0.3005f);
    EXPECT_EQ (lane.getDescription(), "Level: 30 %");
    EXPECT_EQ (repaints, 2);

    lane.setValue (0.8f, {}); // no text: the description stays
    EXPECT_EQ (lane.getDescription(), "Level: 30 %");

    lane.setValue (1.7f, {});
    EXPECT_FLOAT_EQ (lane.getValue(), 1.0f);
    lane.setValue (-2.0f, {});
    EXPECT_FLOAT_EQ (lane.getValue(), 0.0f);
    // Moves away from 0 first, so that the 0 expected after NaN cannot be left over from the
    // clamped -2.
    lane.setValue (0.5f, {});
    lane.setValue (std::numeric_limits<float>::quiet_NaN(), {});
    EXPECT_FLOAT_EQ (lane.getValue(), 0.0f);
}

TEST (Lane, MarkersIndexIgnoredPositionClampedAndCleared)
{
    qx::Lane lane ("Level");
    int repaints = 0;
    countRepaints (lane, repaints);

    // Four markers exist, 0 to 3. The indices on either side of that range must change nothing and
    // cause no repaint.
    lane.setMarker (4, 0.5f, juce::Colours::red, "four");
    lane.setMarker (-1, 0.5f, juce::Colours::red, "minus one");
    EXPECT_EQ (repaints, 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE (lane.getMarker (i).visible);

    // Uses the first and the last valid index, with positions beyond both ends, so one pair of
    // calls tests the index limits and the clamping.
    lane.setMarker (0, 1.5f, juce::Colours::red, "peak");
    lane.setMarker (3, -0.5f, juce::Colours::blue, "floor");
    EXPECT_TRUE (lane.getMarker (0).visible);
    EXPECT_FLOAT_EQ (lane.getMarker (0).position, 1.0f);
    EXPECT_EQ (lane.getMarker (0).label, "peak");
    EXPECT_FLOAT_EQ (lane.getMarker (3).position, 0.0f);
    EXPECT_EQ (repaints, 2);

    // Drawn as 2-pixel bars over the whole height: the clamped one at the track's right end.
    lane.setBounds (0, 0, 100, 20); // track x 4.4..95.6, y 4.4..15.6
    const auto image = render (lane);
    for (int y : {0, 10, 19})
    {
        // Rows 0 and 19 lie outside the track's height, so finding the marker there shows that its
        // bar spans the whole lane.
        EXPECT_TRUE (near (image.getPixelAt (95, y), juce::Colours::red, 4))
            << y << ": " << describe (image.getPixelAt (95, y));
        EXPECT_TRUE (near (image.getPixelAt (4, y), juce::Colours::blue, 70))
            << y << ": " << describe (image.getPixelAt (4, y));
    }
    // Three pixels left of the last sample the marker must be gone, which limits how wide the bar
    // may be.
    EXPECT_FALSE (near (image.getPixelAt (92, 10), juce::Colours::red, 40));

    const int beforeClear = repaints; // resizing repainted too
    // Clearing two used and two unused markers is one change and must repaint once, not once per
    // marker.
    lane.clearMarkers();
    EXPECT_EQ (repaints, beforeClear + 1);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FALSE (lane.getMarker (i).visible);
        EXPECT_EQ (lane.getMarker (i).colour, juce::Colour());
        EXPECT_TRUE (lane.getMarker (i).label.isEmpty());
    }
    // This test gives the lane no value, so there is no fill beneath the removed marker and the
    // well shows again.
    EXPECT_TRUE (near (render (lane).getPixelAt (95, 10), wellColour));
}

// One row of the fill table. Sample points keep a pixel or more away from the fill's ends, where
// antialiasing would blend the colours.
struct LaneFillCase
{
    bool bipolar;
    float value;
    std::vector<int> filledX, emptyX; // sampled on the middle row
};

class LaneFill : public ::testing::TestWithParam<LaneFillCase>
{
};

// A 100 x 20 lane: the track runs x 4.4..95.6 (centre 50), y 4.4..15.6.
TEST_P (LaneFill, FillsFromEdgeOrCentre)
{
    const auto& c = GetParam();
    qx::Lane lane ("Level");
    // The track is inset by 0.22 of the height on each side: 0.22 x 20 = 4.4, which leaves 100 -
    // 8.8 = 91.2 pixels of length.
    lane.setBounds (0, 0, 100, 20);
    lane.bipolar = c.bipolar;
    lane.fillColour = juce::Colour (0xff20d0d0);
    lane.setValue (c.value, {});
    const auto image = render (lane);

    for (int x : c.filledX)
        EXPECT_TRUE (near (image.getPixelAt (x, 10), lane.fillColour))
            << "x " << x << ": " << describe (image.getPixelAt (x, 10));
    for (int x : c.emptyX)
        EXPECT_TRUE (near (image.getPixelAt (x, 10), wellColour))
            << "x " << x << ": " << describe (image.getPixelAt (x, 10));

    // Never outside the track vertically.
    EXPECT_TRUE (near (image.getPixelAt (50, 2), wellColour));
    EXPECT_TRUE (near (image.getPixelAt (50, 17), wellColour));
}

// A plain lane fills from the left to 4.4 + value x 91.2, so 0.5 ends at 50. A bipolar lane fills
// between the centre and that point: 0.25 covers 27.2 to 50 and 0.75 covers 50 to 72.8. At 0.5 the
// two meet and nothing is filled, while 0 fills the whole left half.
INSTANTIATE_TEST_SUITE_P (Table, LaneFill,
                          ::testing::Values (LaneFillCase{false, 0.0f, {}, {5, 50, 90}},
                                             LaneFillCase{false, 0.5f, {5, 30, 48}, {52, 90}},
                                             LaneFillCase{false, 1.0f, {5, 50, 94}, {97}},
                                             LaneFillCase{true, 0.5f, {}, {30, 49, 50, 51, 70}},
                                             LaneFillCase{true, 0.25f, {29, 40, 49}, {26, 51, 70}},
                                             LaneFillCase{true, 0.75f, {51, 60, 71}, {30, 49, 74}},
                                             LaneFillCase{true, 0.0f, {5, 30, 49}, {51, 70}}));

TEST (Lane, TooShortForATrackDrawsFrameOnly)
{
    qx::Lane lane ("Level");
    // Here 8 - 0.44 x 20 = -0.8, so no track fits. The full value and the marker in the middle
    // would show up at once if either were still drawn.
    lane.setBounds (0, 0, 8, 20); // w - 0.44 h < 0
    lane.setValue (1.0f, {});
    lane.setMarker (0, 0.5f, juce::Colours::red, {});
    const auto image = render (lane);
    EXPECT_EQ (countNear (image, qx::colours::accent), 0);
    EXPECT_EQ (countNear (image, juce::Colours::red), 0);
    // The lane does not vanish when it is too short: its well is still painted.
    EXPECT_TRUE (near (image.getPixelAt (4, 10), wellColour));
}

//==============================================================================
// Renders of the vector fallbacks at scales 1 and 2, for looking at.
TEST (DisplayComponents, RendersFallbackGallery)
{
    // All positions below are given at scale 1 and the transform enlarges them, so both pictures
    // share one layout.
    for (float scale : {1.0f, 2.0f})
    {
        const int w = 360, h = 150;
        auto sheet = canvas (juce::roundToInt (w * scale), juce::roundToInt (h * scale));
        juce::Graphics g (sheet);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.fillAll (qx::colours::body);

        auto place = [&g] (juce::Component& c, int x, int y)
        {
            // Restores the origin after each component. Without it the offsets would add up, and
            // every later component would land too far right and down.
            juce::Graphics::ScopedSaveState saved (g);
            g.setOrigin (x, y);
            c.paintEntireComponent (g, false);
        };

        for (int s = 0; s < 4; ++s)
        {
            qx::Lamp lamp ("Lamp");
            lamp.setBounds (0, 0, 30, 30);
            // The lamps start at x = 10, 50, 90 and 130. Lamp 1 covers 50 to 80, so the amber
            // pixel checked at (65, 25) is its centre.
            lamp.setState (s, {});
            place (lamp, 10 + 40 * s, 10);
        }

        qx::Lane plain ("Level"), bi ("Tilt");
        plain.setBounds (0, 0, 160, 18);
        plain.setValue (0.62f, {});
        plain.setMarker (0, 0.8f, qx::colours::paper, "peak");
        plain.setMarker (1, 0.3f, qx::colours::green, "floor");
        bi.setBounds (0, 0, 160, 18);
        bi.bipolar = true;
        bi.fillColour = qx::colours::amber;
        bi.setValue (0.25f, {});
        bi.setMarker (0, 0.5f, qx::colours::muted, "centre");
        place (plain, 10, 55);
        place (bi, 10, 85);

        qx::ValueWindow value ("Gain"), dim ("Gain"), empty ("Gain");
        for (auto* v : {&value, &dim, &empty})
            v->setBounds (0, 0, 90, 30);
        value.setText ("+1.25");
        dim.setText ("-0.50");
        dim.setDimmed (true);
        place (value, 190, 50);
        place (dim, 190, 90);
        place (empty, 190, 10);

        qxtest::saveRender (sheet, "fallbacks@" + juce::String ((int) scale) + "x.png");

        // The gallery holds what it should: lit lamp colours and the lane fill.
        EXPECT_TRUE (near (sheet.getPixelAt (juce::roundToInt (65 * scale), juce::roundToInt (25 * scale)),
                           qx::colours::amber));
        // The point is 20 pixels into the plain lane. Its fill of 0.62 reaches to about 98 and its
        // nearest marker is at about 50, so just the fill can be there.
        EXPECT_TRUE (near (sheet.getPixelAt (juce::roundToInt (30 * scale), juce::roundToInt (64 * scale)),
                           qx::colours::accent));
    }
}
} // namespace
