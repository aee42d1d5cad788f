// The editor base fits the design area into any window, places the logo badge and the content
// area, paints the plain face or the art face (pixels checked at scales 1 and 2), opens one About
// panel from the badge, and answers which parameter a control edits only inside the AAX wrapper.
#include "artkit/EditorBase.h"
#include "artkit/InitialSize.h"
#include "artkit/Knob.h"
#include "artkit/Palette.h"

#include "KitFixtures.h"
#include "TestArt.h"

#include <gtest/gtest.h>

namespace
{
using qxtest::describe;
using qxtest::near;

// A concrete editor that records how the base calls its hooks and gives the tests access to the
// badge, the About panel and the art bundle.
class TestEditor : public qx::EditorBase
{
public:
    TestEditor (juce::AudioProcessor& p, int w, int h) : qx::EditorBase (p, qxtest::kitProduct, w, h) {}
    TestEditor (juce::AudioProcessor& p, const qx::ArtSource& source, int w, int h)
        : qx::EditorBase (p, qxtest::kitProduct, source, w, h)
    {
    }

    void layoutContent (juce::Rectangle<int> content) override
    {
        // Keeps the last area so that a test can compare it with contentBounds and notice a layout
        // made from an old size.
        lastContent = content;
        ++layouts;
    }

    void artChanged() override { ++artChanges; }

    LogoBadge& badge() { return logoBadge; }
    // Null until the badge has been clicked for the first time.
    AboutPanel* about() { return aboutPanel.get(); }
    qx::ArtBundle& bundle() { return art; }

    juce::Rectangle<int> lastContent;
    int layouts = 0, artChanges = 0;
};

// Renders without a window: the image is scale times as large, and coordinates in the editor are
// multiplied by scale to find their pixel.
juce::Image render (juce::Component& c, float scale)
{
    auto image = qxtest::canvas (juce::roundToInt ((float) c.getWidth() * scale),
                                 juce::roundToInt ((float) c.getHeight() * scale));
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    c.paintEntireComponent (g, false);
    return image;
}

/** Rightmost column in rows [y0, y1) that has a pixel close to colour, or -1. */
int rightmostColumnOf (const juce::Image& image, juce::Colour colour, int y0, int y1, int tol)
{
    // Searches column by column from the right edge, so the first match is the rightmost one.
    for (int x = image.getWidth(); --x >= 0;)
        for (int y = y0; y < y1; ++y)
            if (near (image.getPixelAt (x, y), colour, tol))
                return x;

    return -1;
}

bool anyPixelNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tol)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (near (image.getPixelAt (x, y), colour, tol))
                return true;

    return false;
}

// Flat colours that differ strongly from each other and from the palette colours tested here, so a
// single pixel tells which layer is on top.
const auto panelColour = juce::Colour (0xff336699);
const auto logoColour = juce::Colour (0xff20c0a0);

/** A table with the art face: panel (densities 1 and 2 in different colours), logo, art.json
    with "content" and "logo", optionally a backdrop tile. */
void addArtFace (qxtest::MemoryTable& table, bool withBackdrop)
{
    // Rectangles are x, y, width and height in design units, and the editor scales them with the
    // window.
    table.addText ("art_json", R"({ "design": { "width": 600, "height": 400 },
                                    "layout": { "content": [0, 0, 600, 400], "logo": [550, 350, 44, 44] } })");
    table.addPng ("panel1x_png", qxtest::solidImage (600, 400, panelColour));
    // Twice the pixels for the same area, in another colour, so a pixel also shows which density
    // was chosen.
    table.addPng ("panel2x_png", qxtest::solidImage (1200, 800, juce::Colour (0xff993366)));
    table.addPng ("logo1x_png", qxtest::solidImage (44, 44, logoColour));

    if (withBackdrop)
        table.addPng ("backdrop1x_png", qxtest::solidImage (8, 8, juce::Colour (0xff60a060)));
}

/** An editor of design size 600 x 400 over a table holding the art face (no backdrop). */
class ArtFaceEditor : public ::testing::Test
{
protected:
    struct ArtFaceTable : qxtest::MemoryTable
    {
        // Filled in its constructor, so the table is complete before the editor member asks it for
        // a source.
        ArtFaceTable() { addArtFace (*this, false); }
    };

    ArtFaceTable table;
    qxtest::KitProcessor processor;
    // Declared last on purpose: members are built in order and destroyed in reverse, so the table
    // and the processor exist for the editor's whole life.
    TestEditor editor{processor, table.source(), 600, 400};
};

using ArtFaceAbout = ArtFaceEditor;

//==============================================================================
struct FitCase
{
    // The window size, and the rectangle and factor that a 600 x 400 design must get inside it.
    int width, height;
    juce::Rectangle<int> fitted;
    float scale;
};

class EditorFitting : public ::testing::TestWithParam<FitCase>
{
};

TEST_P (EditorFitting, FitsTheDesignWithOneFactorCentred)
{
    const auto& c = GetParam();
    qxtest::KitProcessor processor;
    TestEditor editor (processor, 600, 400);
    editor.setSize (c.width, c.height);

    EXPECT_EQ (editor.fittedBounds(), c.fitted);
    EXPECT_FLOAT_EQ (editor.contentScale(), c.scale);
    EXPECT_FLOAT_EQ (editor.bundle().scale, c.scale) << "resized keeps the bundle's scale current";
}

// The factor is the smaller of width / 600 and height / 400, and the spare space is split evenly.
// For 900 x 900 that is min (1.5, 2.25) = 1.5, giving 900 x 600 with 150 above. For 901 x 600 the
// one spare pixel is not split, so x stays 0.
INSTANTIATE_TEST_SUITE_P (WindowSizes, EditorFitting,
                          ::testing::Values (FitCase{600, 400, {0, 0, 600, 400}, 1.0f},
                                             FitCase{1200, 400, {300, 0, 600, 400}, 1.0f},
                                             FitCase{900, 900, {0, 150, 900, 600}, 1.5f},
                                             FitCase{901, 600, {0, 0, 900, 600}, 1.5f}),
                          [] (const ::testing::TestParamInfo<FitCase>& param) {
                              // Names each case by its window size, such as 900x900. Test names
                              // must differ within a suite, so two rows must not share a size.
                              return std::to_string (param.param.width) + "x" +
                                     std::to_string (param.param.height);
                          });

TEST (EditorBase, NonPositiveDesignSizeUsesTheLocalBounds)
{
    qxtest::KitProcessor processor;
    // One bad dimension is enough: the height of 400 is valid, yet no fitting takes place and the
    // scale stays 1, which also avoids dividing by zero.
    TestEditor editor (processor, 0, 400);
    editor.setSize (700, 300);
    EXPECT_EQ (editor.fittedBounds(), juce::Rectangle<int> (0, 0, 700, 300));
    EXPECT_FLOAT_EQ (editor.contentScale(), 1.0f);
}

TEST (EditorBase, InitialSizeHeadlessIsOneAndAHalfTimesTheDesign)
{
    qxtest::KitProcessor processor;
    TestEditor editor (processor, 600, 400);
    // Sizing is a call of its own and not part of the construction above. The checks below need it
    // to have set the size, the limits and the resizable flag.
    editor.applyInitialSize();

    EXPECT_TRUE (editor.isResizable());

    // The result depends on the machine. Without a display it is 1.5 times the design, 900 x 600;
    // with one, the expectation comes from the same sizing function applied to the real display
    // areas.
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
    {
        EXPECT_EQ (editor.getWidth(), 900);
        EXPECT_EQ (editor.getHeight(), 600);
    }
    else // run under a display: the rule fed from it
    {
        auto expected = qx::initialSizeFor (600, 400, qx::currentUsableDisplayAreas());
        EXPECT_EQ (editor.getWidth(), expected.x);
        EXPECT_EQ (editor.getHeight(), expected.y);
    }

    auto* limits = editor.getConstrainer();
    // The limits are dereferenced right after this, so the test must stop if there are none.
    ASSERT_NE (limits, nullptr);
    EXPECT_EQ (limits->getMinimumWidth(), 600);
    EXPECT_EQ (limits->getMinimumHeight(), 400);
    EXPECT_EQ (limits->getMaximumWidth(), 6000);
    EXPECT_EQ (limits->getMaximumHeight(), 6000);
    EXPECT_EQ (editor.lastContent, editor.contentBounds()) << "every resize ends in layoutContent";
}

//==============================================================================
TEST_F (ArtFaceEditor, PlacesTheLogoFromTheLayout)
{
    // The factor is 1.5, so the logo entry [550, 350, 44, 44] becomes (825, 525, 66, 66).
    editor.setSize (900, 600);

    EXPECT_TRUE (editor.badge().isVisible());
    EXPECT_EQ (editor.badge().getBounds(), juce::Rectangle<int> (825, 525, 66, 66));
    EXPECT_EQ (editor.contentBounds(), juce::Rectangle<int> (0, 0, 900, 600));
    // A name that is not in the layout uses the given fallback, which is in design units too and
    // is scaled by 1.5 like an entry.
    EXPECT_EQ (editor.scaledRect ("missing", {10.0f, 20.0f, 30.0f, 40.0f}),
               juce::Rectangle<int> (15, 30, 45, 60));
}

TEST (EditorBase, PlainFaceWithoutContentEntryKeepsTheMargins)
{
    qxtest::KitProcessor processor;
    TestEditor editor (processor, 600, 400);
    editor.setSize (600, 400);

    // The margin is 12 on each side and the band at the top is 30 high: y = 30 + 12 = 42, width
    // 600 - 24 = 576, height 400 - 42 - 12 = 346.
    EXPECT_EQ (editor.contentBounds(), juce::Rectangle<int> (12, 42, 576, 346));
    EXPECT_EQ (editor.lastContent, juce::Rectangle<int> (12, 42, 576, 346));
    // A square of 24 inside the 12-pixel margin, centred in the band: x = 600 - 12 - 24 = 564 and
    // y = (30 - 24) / 2 = 3.
    EXPECT_EQ (editor.logoBounds(), juce::Rectangle<int> (564, 3, 24, 24));
    EXPECT_FALSE (editor.badge().isVisible()) << "no logo image: the badge stays hidden";

    editor.setSize (1200, 400); // the same rule inside the fitted area
    EXPECT_EQ (editor.contentBounds(), juce::Rectangle<int> (312, 42, 576, 346));
}

TEST (EditorBase, ContentEntryWithoutPanelStillWins)
{
    qxtest::MemoryTable table;
    // Gives a content rectangle but no panel image, so the layout entry and the art face are
    // tested apart from each other.
    table.addText ("art_json", R"({ "layout": { "content": [100, 50, 200, 100] } })");
    qxtest::KitProcessor processor;
    TestEditor editor (processor, table.source(), 600, 400);
    editor.setSize (1200, 800);

    // At factor 2 every number of the entry doubles. The default logo square on the next line
    // doubles in the same way, from (564, 3, 24, 24).
    EXPECT_EQ (editor.contentBounds(), juce::Rectangle<int> (200, 100, 400, 200));
    EXPECT_EQ (editor.logoBounds(), juce::Rectangle<int> (1128, 6, 48, 48)) << "no panel: the default square";
}

//==============================================================================
TEST (EditorBase, PlainFacePixelsAtScalesOneAndTwo)
{
    qxtest::KitProcessor processor;
    TestEditor editor (processor, 600, 400);
    editor.setSize (600, 400);

    for (float scale : {1.0f, 2.0f})
    {
        auto image = render (editor, scale);
        qxtest::saveRender (image, "plain_face_x" + juce::String ((int) scale) + ".png");
        // Lets the checks below use positions at scale 1 for both pictures.
        auto at = [&] (int x, int y)
        { return image.getPixelAt ((int) ((float) x * scale), (int) ((float) y * scale)); };
        auto area = [&] (int x, int y, int w, int h)
        { return (juce::Rectangle<int> (x, y, w, h).toFloat() * scale).toNearestInt(); };

        EXPECT_TRUE (near (at (300, 200), qx::colours::ink)) << describe (at (300, 200));
        EXPECT_TRUE (near (at (5, 5), qx::colours::ink));
        EXPECT_TRUE (near (at (300, 30), qx::colours::edge))
            << "rule under the band: " << describe (at (300, 30));
        // With the next line this pins the rule to a single row: directly above and below it the
        // background is back.
        EXPECT_TRUE (near (at (300, 29), qx::colours::ink));
        EXPECT_TRUE (near (at (300, 31), qx::colours::ink));
        EXPECT_TRUE (near (at (6, 30), qx::colours::ink)) << "the rule starts at the 12-pixel margin";
        // Searches an area, because where exactly a glyph puts a full-colour pixel depends on the
        // font.
        EXPECT_TRUE (anyPixelNear (image, area (12, 0, 120, 30), qx::colours::paper, 12)) << "name in paper";
        EXPECT_TRUE (anyPixelNear (image, area (480, 0, 108, 30), qx::colours::muted, 12))
            << "version in muted";
        // The tolerance is wide here, so even faint text below the band would be found.
        EXPECT_FALSE (anyPixelNear (image, area (12, 40, 576, 340), qx::colours::paper, 40))
            << "nothing else drawn";
    }
}

TEST (EditorBase, PlainFaceVersionStopsShortOfTheBadge)
{
    qxtest::MemoryTable table;
    // Supplies a logo without a panel, which gives the plain face with a visible badge.
    table.addPng ("logo1x_png", qxtest::solidImage (24, 24, logoColour));
    qxtest::KitProcessor processor;
    TestEditor editor (processor, table.source(), 600, 400);
    editor.setSize (600, 400);

    ASSERT_TRUE (editor.badge().isVisible());
    EXPECT_EQ (editor.badge().getBounds(), juce::Rectangle<int> (564, 3, 24, 24));

    auto image = render (editor, 1.0f);
    qxtest::saveRender (image, "plain_face_badge_x1.png");

    // The version is right-aligned in a box ending at 564 - 6 = 558.
    auto lastText = rightmostColumnOf (image, qx::colours::muted, 0, 30, 40);
    EXPECT_LT (lastText, 558);
    // The lower bound shows that the text really ends near its right limit. It also fails when no
    // text was found, because the search then returns -1.
    EXPECT_GT (lastText, 545);
    EXPECT_TRUE (near (image.getPixelAt (557, 30), qx::colours::edge));
    EXPECT_TRUE (near (image.getPixelAt (560, 30), qx::colours::ink)) << "the rule stops with the text";
    EXPECT_TRUE (near (image.getPixelAt (576, 15), logoColour)) << "badge drawn";
}

TEST_F (ArtFaceEditor, DrawsThePanelAtTheDensityOfTheScreen)
{
    // The factor stays 1 and the design sits at x = 300 to 900, which leaves bare margins left and
    // right.
    editor.setSize (1200, 400);

    auto x1 = render (editor, 1.0f);
    EXPECT_TRUE (near (x1.getPixelAt (100, 200), qx::colours::ink)) << "margin, no backdrop";
    EXPECT_TRUE (near (x1.getPixelAt (600, 200), panelColour)) << "density 1 at scale 1";
    // The badge starts at 300 + 550 = 850 and y = 350, so with its size of 44 this pixel is its
    // centre.
    EXPECT_TRUE (near (x1.getPixelAt (872, 372), logoColour)) << "badge over the panel";

    auto x2 = render (editor, 2.0f);
    // Pixel (1200, 400) at scale 2 is the same point (600, 200) that was checked at scale 1, now
    // in the colour of the larger image.
    EXPECT_TRUE (near (x2.getPixelAt (1200, 400), juce::Colour (0xff993366))) << "density 2 at scale 2";
    qxtest::saveRender (x2, "art_face_x2.png");
}

TEST (EditorBase, LetteringIsDrawnOverThePanel)
{
    juce::Image lettering (juce::Image::ARGB, 600, 400, true);
    // The picture is transparent except for this block, so the panel has to remain visible
    // everywhere else.
    lettering.clear ({100, 100, 50, 20}, qx::colours::paper);

    qxtest::MemoryTable table;
    addArtFace (table, false);
    table.addPng ("lettering1x_png", lettering);
    qxtest::KitProcessor processor;
    TestEditor editor (processor, table.source(), 600, 400);
    editor.setSize (900, 600);

    auto image = render (editor, 1.0f);
    // At factor 1.5 the block runs from 150 to 225 across and from 150 to 180 down, so the sample
    // lies inside it. In an unstretched picture it would lie outside.
    EXPECT_TRUE (near (image.getPixelAt (160, 160), qx::colours::paper)) << "stretched with the panel";
    // The screen scale is 1, but the panel is drawn at 1.5 times its design size, so the choice of
    // density has to count the editor's factor as well.
    EXPECT_TRUE (near (image.getPixelAt (300, 300), juce::Colour (0xff993366)))
        << "the panel at density 2 shows through";
}

TEST (EditorBase, BackdropTilesTheMarginAndShadesItsCorners)
{
    qxtest::MemoryTable table;
    addArtFace (table, true);
    qxtest::KitProcessor processor;
    TestEditor editor (processor, table.source(), 600, 400);
    // Leaves 300 pixels on each side of the panel for the backdrop to fill.
    editor.setSize (1200, 400);

    auto image = render (editor, 1.0f);
    qxtest::saveRender (image, "backdrop_x1.png");
    const juce::Colour tile (0xff60a060);

    // Near the fitted area the shade is clear; at the window's corner it is 30 % black.
    EXPECT_TRUE (near (image.getPixelAt (298, 200), tile, 4)) << describe (image.getPixelAt (298, 200));
    auto corner = image.getPixelAt (0, 0);
    // Under 30 % black each channel keeps 0.7 of its value: green goes from 160 to 112 and red
    // from 96 to about 67.
    EXPECT_NEAR (corner.getGreen(), 0.7 * 0xa0, 6) << describe (corner);
    EXPECT_NEAR (corner.getRed(), 0.7 * 0x60, 6) << describe (corner);
    EXPECT_TRUE (near (image.getPixelAt (600, 200), panelColour));

    editor.setSize (600, 400); // the fitted area fills the window: no shading
    auto full = render (editor, 1.0f);
    EXPECT_TRUE (near (full.getPixelAt (0, 0), panelColour));
}

TEST_F (ArtFaceEditor, FlushArtDropsDecodedImagesAndTellsTheEditor)
{
    editor.setSize (600, 400);
    // The picture itself is not needed. Painting is what decodes the image, and the check below
    // relies on that having happened.
    render (editor, 1.0f);

    auto* panel = editor.bundle().panel;
    ASSERT_NE (panel, nullptr);
    EXPECT_TRUE (panel->slot (1).image.isValid());

    editor.flushArt();
    // The panel object stays in the bundle and the old pointer remains usable; just the decoded
    // picture inside it is dropped.
    EXPECT_FALSE (panel->slot (1).image.isValid());
    EXPECT_EQ (editor.artChanges, 1);

    auto again = render (editor, 1.0f);
    EXPECT_TRUE (near (again.getPixelAt (300, 200), panelColour)) << "decoded again on the next paint";
}

TEST_F (ArtFaceEditor, LogoBadgeShrinksWhilePressedAndVeilsOnHover)
{
    editor.setSize (1200, 800);
    auto& badge = editor.badge();
    // The painting checks below use an 88 x 88 canvas, so the test must not go on with a badge of
    // another size.
    ASSERT_EQ (badge.getBounds(), juce::Rectangle<int> (1100, 700, 88, 88));

    // Calls the paint method directly with the wanted flags, so hovering and pressing can be
    // tested without a mouse.
    auto paintBadge = [&] (bool highlighted, bool down)
    {
        auto image = qxtest::canvas (88, 88);
        juce::Graphics g (image);
        badge.paintButton (g, highlighted, down);
        return image;
    };

    auto pressed = paintBadge (false, true);
    // The inset is 0.04 x 88 = 3.52 pixels, so column 2 is clear and column 5 already shows the
    // logo.
    EXPECT_EQ (pressed.getPixelAt (2, 44).getAlpha(), 0) << "4 % of 88 px inset on every side";
    EXPECT_TRUE (near (pressed.getPixelAt (5, 44), logoColour));

    auto hovered = paintBadge (true, false);
    // The veil is white at 8 %, so the expected colour is the logo moved that far towards white.
    auto veiled = logoColour.interpolatedWith (juce::Colours::white, 0.08f);
    EXPECT_TRUE (near (hovered.getPixelAt (44, 44), veiled, 3)) << describe (hovered.getPixelAt (44, 44));
    EXPECT_TRUE (near (hovered.getPixelAt (1, 1), logoColour)) << "the veil is an ellipse";

    // Without a logo nothing may be drawn, and the hover flag is set to show that the veil is left
    // out too.
    badge.art = nullptr;
    auto none = paintBadge (true, false);
    EXPECT_EQ (none.getPixelAt (44, 44).getAlpha(), 0);
}

//==============================================================================
TEST_F (ArtFaceAbout, OpensFromTheBadgeOnceAndLaysOutItsBlock)
{
    editor.setSize (600, 400);
    EXPECT_EQ (editor.about(), nullptr) << "made on the first click only";

    editor.badge().triggerClick();
    // The click arrives as a message, so the panel does not exist until the queue has been pumped.
    qxtest::pumpMessages();

    auto* panel = editor.about();
    ASSERT_NE (panel, nullptr);
    EXPECT_TRUE (panel->isVisible());
    EXPECT_EQ (panel->getBounds(), editor.getLocalBounds());
    EXPECT_EQ (editor.getIndexOfChildComponent (panel), editor.getNumChildComponents() - 1) << "in front";

    // b = min (600 - 24, 300) = 300, x = 150, y0 = (400 - 166) / 2 = 117.
    EXPECT_EQ (panel->titleLabel.getBounds(), juce::Rectangle<int> (150, 117, 300, 38));
    // The rows stack downwards from 117: 38 for the title, 28 for the version, 28 for the tagline,
    // a gap of 12, 28 for the site button, a gap of 4 and 28 for the close button. Together that
    // is the 166 used for centring.
    EXPECT_EQ (panel->versionLabel.getBounds(), juce::Rectangle<int> (150, 155, 300, 28));
    EXPECT_EQ (panel->taglineLabel.getBounds(), juce::Rectangle<int> (150, 183, 300, 28));
    EXPECT_EQ (panel->siteButton.getBounds(), juce::Rectangle<int> (150, 223, 300, 28));
    EXPECT_EQ (panel->closeButton.getBounds(), juce::Rectangle<int> (150, 255, 300, 28));

    EXPECT_EQ (panel->titleLabel.getText(), "Kit Test");
    EXPECT_EQ (panel->versionLabel.getText(), "Version 3.2.1");
    EXPECT_EQ (panel->taglineLabel.getText(), "Free, from Qx Test Maker.");
    EXPECT_EQ (editor.badge().getTitle(), "Qx Test Maker");
    EXPECT_EQ (panel->closeButton.getButtonText(), "Close");

    panel->closeButton.triggerClick();
    qxtest::pumpMessages();
    // Closing hides the panel but keeps it, which is why the old pointer may still be used here
    // and compared after the next click.
    EXPECT_FALSE (panel->isVisible());

    editor.badge().triggerClick();
    qxtest::pumpMessages();
    EXPECT_EQ (editor.about(), panel) << "the same panel shows again";
    EXPECT_TRUE (panel->isVisible());

    // Counted by type among the children, so a second panel left behind unseen would be noticed
    // even if the pointer is right.
    int panels = 0;
    for (auto* child : editor.getChildren())
        panels += dynamic_cast<qx::EditorBase::AboutPanel*> (child) != nullptr ? 1 : 0;
    EXPECT_EQ (panels, 1);

    editor.setSize (900, 600);
    EXPECT_EQ (panel->getBounds(), editor.getLocalBounds()) << "follows the editor";
    // The block keeps its size of 300 x 166 and is just centred again: x = (900 - 300) / 2 = 300,
    // top = (600 - 166) / 2 = 217, and the close button sits 138 below that.
    EXPECT_EQ (panel->closeButton.getBounds(), juce::Rectangle<int> (300, 355, 300, 28)) << "does not scale";

    auto image = render (*panel, 1.0f);
    qxtest::saveRender (image, "about_panel_x1.png");
    // The accent covers row 1 and is gone by row 3, so it is a thin strip along the top edge.
    EXPECT_TRUE (near (image.getPixelAt (450, 1), qx::colours::accentDark));
    EXPECT_TRUE (near (image.getPixelAt (450, 3), qx::colours::ink));
    EXPECT_TRUE (near (image.getPixelAt (20, 300), qx::colours::ink));
}

TEST (AboutPanel, SiteButtonNamesAndOpensTheMakerSiteOverHttps)
{
    qx::EditorBase::AboutPanel panel (qxtest::kitProduct);
    EXPECT_EQ (panel.siteButton.getButtonText(), "maker.example");
    EXPECT_EQ (panel.siteButton.getTitle(), "Open maker.example");
    // Checks the address that the panel builds and does not click the button, so the test opens
    // nothing.
    EXPECT_EQ (panel.siteUrl().toString (false), "https://maker.example");
    EXPECT_EQ (panel.siteUrl().getDomain(), "maker.example");
}

TEST (AboutPanel, NarrowWindowDoesNotGiveNegativeSizes)
{
    qx::EditorBase::AboutPanel panel (qxtest::kitProduct);
    // The block's width would be 20 - 24 = -4. It has to stop at 0, and a block of no width is
    // centred at x = 10.
    panel.setSize (20, 100);
    EXPECT_EQ (panel.closeButton.getWidth(), 0);
    EXPECT_EQ (panel.closeButton.getX(), 10);
}

//==============================================================================
TEST (ControlParameterIndex, WalksUpToTheTaggedAncestorInsideAax)
{
    auto processor = qxtest::KitProcessor::createAs (juce::AudioProcessor::wrapperType_AAX);
    // The rest of the test depends on this type: under another wrapper each lookup below would
    // give -1.
    ASSERT_EQ (processor->wrapperType, juce::AudioProcessor::wrapperType_AAX);
    TestEditor editor (*processor, 600, 400);

    qx::Knob gain (processor->state, "gain", "Gain");
    qx::Knob mode (processor->state, "mode", "Mode");
    juce::Component plain, plainChild;
    editor.addAndMakeVisible (gain);
    editor.addAndMakeVisible (mode);
    editor.addAndMakeVisible (plain);
    // Puts an untagged component two levels below the editor, so the search has to climb past an
    // untagged parent before it gives up.
    plain.addAndMakeVisible (plainChild);
    editor.setSize (600, 400);

    // The lookup starts at the inner slider and climbs to the knob that carries the tag, so a
    // control needs no tag on its inner parts.
    EXPECT_EQ (editor.getControlParameterIndex (gain.slider), 0);
    EXPECT_EQ (editor.getControlParameterIndex (gain), 0);
    EXPECT_EQ (editor.getControlParameterIndex (mode.slider), 1);
    // Makes sure there is a child before the next line dereferences it.
    ASSERT_GT (gain.slider.getNumChildComponents(), 0);
    EXPECT_EQ (editor.getControlParameterIndex (*gain.slider.getChildComponent (0)), 0) << "the value box";

    // The editor's own properties are never consulted.
    editor.getProperties().set (qx::controlParameterIndexProperty(), 7);
    EXPECT_EQ (editor.getControlParameterIndex (plainChild), -1);
    EXPECT_EQ (editor.getControlParameterIndex (editor), -1);

    // The children are locals that the editor does not own, so they are detached while everything
    // still exists.
    editor.removeAllChildren();
}

TEST (ControlParameterIndex, OutsideAaxIsAlwaysMinusOne)
{
    for (auto type : {juce::AudioProcessor::wrapperType_Undefined, juce::AudioProcessor::wrapperType_VST3,
                      juce::AudioProcessor::wrapperType_LV2})
    {
        auto processor = qxtest::KitProcessor::createAs (type);
        TestEditor editor (*processor, 600, 400);
        // The same kind of knob gives 0 in the test above, so the wrapper type alone accounts for
        // the -1 here.
        qx::Knob gain (processor->state, "gain", "Gain");
        editor.addAndMakeVisible (gain);

        EXPECT_EQ (editor.getControlParameterIndex (gain.slider), -1);
        editor.removeAllChildren();
    }
}

TEST (ControlParameterIndex, OneIdentifierObject)
{
    // Compares addresses and not names: each call, also through the editor class, must return the
    // same object.
    EXPECT_EQ (&qx::controlParameterIndexProperty(), &qx::controlParameterIndexProperty());
    EXPECT_EQ (&qx::EditorBase::controlParameterIndexProperty(), &qx::controlParameterIndexProperty());
    // Fixes the spelling, because the button group's tests look the property up by this literal
    // name.
    EXPECT_EQ (qx::controlParameterIndexProperty().toString(), "qxControlParameterIndex");
}
} // namespace
