// The knob binds a slider to a parameter by id, tags itself with the parameter's index, stays plain
// (caption, value box) without usable art, and with art drops the box, takes its sweep from the
// documents and shows a value window on hover; its layout places caption, slider and window.
#include "artkit/ArtStore.h"
#include "artkit/EditorBase.h"
#include "artkit/Knob.h"
#include "artkit/LookAndFeel.h"
#include "artkit/Palette.h"

#include "KitFixtures.h"
#include "TestArt.h"

#include <gtest/gtest.h>

namespace
{
// Builds qx::Knob objects on a fresh KitProcessor and checks what shows from outside: slider
// settings, visibility, bounds and, in the last test, rendered pixels. Art travels from an
// in-memory table through an ArtStore into an ArtBundle whose address setArt takes, so the tests
// create the art before the knob and the knob is destroyed first. Parameter changes go through the
// processor's state and are read back at once, and hovering is played by calling mouseEnter and
// mouseExit directly, so the tests run no message loop.
constexpr float pi = juce::MathConstants<float>::pi;

// Owns the whole art chain of one test. The members are declared in the order they build on each
// other, so destruction runs bundle, store, table, and none outlives what it was made from.
struct KnobArt
{
    // A sweep in artJson wins over the one in common_json, while "{}" leaves the common -150 to
    // 150 degrees in force. The panel is optional because its mere presence hides the knob's
    // caption.
    explicit KnobArt (const juce::String& artJson, bool withPanel = false)
    {
        table.addText ("common_json", R"({ "knob": { "startDegrees": -150, "endDegrees": 150 } })");
        table.addText ("art_json", artJson);
        table.addPng ("knob1x_png", qxtest::solidImage (20, 20, juce::Colours::red));
        if (withPanel)
            table.addPng ("panel1x_png", qxtest::solidImage (6, 4, juce::Colours::grey));
        // The store is made only once the table is filled, and the bundle comes last because it is
        // filled from the store.
        store = std::make_unique<qx::ArtStore> (table.source());
        bundle.fillFrom (store.get());
    }

    qxtest::MemoryTable table;
    std::unique_ptr<qx::ArtStore> store;
    qx::ArtBundle bundle;
};

// GoogleTest builds a new fixture object for each test, so a parameter moved in one test is back
// at its default in the next. Knobs are locals of the test bodies and die before the processor
// whose state they are attached to.
class KnobTest : public ::testing::Test
{
protected:
    qxtest::KitProcessor processor;
};

TEST_F (KnobTest, PlainKnobIsBoundAndTagged)
{
    qx::Knob knob (processor.state, "mode", "Mode");
    auto& slider = knob.slider;

    EXPECT_EQ (slider.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_EQ (slider.getTextBoxWidth(), 72);
    EXPECT_EQ (slider.getTextBoxHeight(), 18);
    EXPECT_TRUE (slider.isTextBoxEditable());
    EXPECT_EQ (slider.getTitle(), "Mode");
    EXPECT_EQ (slider.getDescription(), "Mode");
    EXPECT_EQ (knob.getCaption().getText(), "Mode");
    EXPECT_TRUE (knob.getCaption().isVisible());
    // Both flags start as true, so a false result must have been written by the call.
    bool self = true, children = true;
    knob.getCaption().getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
    EXPECT_FALSE (knob.getValueWindow().isVisible());
    // The index is zero-based in the processor's parameter order.
    EXPECT_EQ ((int) knob.getProperties()["qxControlParameterIndex"], 1);

    // The attachment: the slider follows the parameter both ways and shows its value text.
    auto* mode = processor.state.getParameter ("mode");
    // Choice 2 is the top of the range 0..2 and is sent as 1.0 normalised; the slider must show it
    // as 2.
    mode->setValueNotifyingHost (mode->convertTo0to1 (2.0f));
    EXPECT_DOUBLE_EQ (slider.getValue(), 2.0);
    // The synchronous notification matters, as the parameter is read on the next line: slider
    // value 1 is stored as 0.5 and converts back to 1.
    slider.setValue (1.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (mode->convertFrom0to1 (mode->getValue()), 1.0f);
    EXPECT_EQ (slider.getTextFromValue (1.0), "Firm");
    EXPECT_TRUE (slider.isDoubleClickReturnEnabled());
    EXPECT_DOUBLE_EQ (slider.getDoubleClickReturnValue(), 0.0);
}

// An id the state does not know is accepted: the knob still works as a free slider and simply has
// no parameter behind it.
TEST_F (KnobTest, UnknownParameterLeavesAnUnboundUntaggedSlider)
{
    qx::Knob knob (processor.state, "nope", "Nope");
    EXPECT_FALSE (knob.getProperties().contains ("qxControlParameterIndex"));
    knob.slider.setValue (0.7, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (knob.slider.getValue(), 0.7);
    // Gain runs from -2 to 2, so its untouched value 0 is (0 + 2) / 4 = 0.5 normalised.
    EXPECT_FLOAT_EQ (processor.state.getParameter ("gain")->getValue(), 0.5f) << "nothing else moved";
}

// Follows one art knob through a full hover: hidden at first, shown on enter, updated while shown,
// hidden on exit, then kept hidden by the switch.
TEST_F (KnobTest, ArtKnobDropsTheBoxTakesTheSweepAndShowsTheValueOnHover)
{
    KnobArt art ("{}");
    qx::Knob knob (processor.state, "gain", "Gain");
    knob.setSize (200, 218);
    knob.setArt (&art.bundle, "knob");

    ASSERT_TRUE (knob.hasKnobArt());
    EXPECT_EQ ((juce::String) knob.slider.getProperties()["qxKnobArt"], "knob");
    EXPECT_EQ (knob.slider.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_TRUE (knob.getCaption().isVisible()) << "no panel picture: the caption stays";
    EXPECT_TRUE (knob.isValuePopupActive());
    EXPECT_EQ (knob.getValueWindow().art, &art.bundle);

    // -150 and 150 degrees, wrapped to a start of 0 or more.
    auto sweep = knob.slider.getRotaryParameters();
    // One full turn is added to both ends, which keeps the span of 300 degrees: -150 + 360 = 210
    // degrees is 3.66519, and 150 + 360 = 510 degrees is 8.90118.
    EXPECT_NEAR (sweep.startAngleRadians, 3.66519f, 1e-4f);
    EXPECT_NEAR (sweep.endAngleRadians, 8.90118f, 1e-4f);
    EXPECT_TRUE (sweep.stopAtEnd);

    auto* gain = processor.state.getParameter ("gain");
    // A value change alone must not open the window; only the hover below does.
    gain->setValueNotifyingHost (gain->convertTo0to1 (1.25f));
    EXPECT_FALSE (knob.getValueWindow().isVisible());

    // The event names the slider as its component, although the knob's own handler is called: the
    // slider covers most of the knob, so hovering over it has to count.
    knob.mouseEnter (qxtest::mouseDownOn (knob.slider, {}));
    EXPECT_TRUE (knob.getValueWindow().isVisible());
    EXPECT_EQ (knob.getValueWindow().getText(), knob.slider.getTextFromValue (1.25));

    // Changed while the window is open, so its text has to be refreshed without another
    // mouseEnter.
    gain->setValueNotifyingHost (gain->convertTo0to1 (-0.5f));
    EXPECT_EQ (knob.getValueWindow().getText(), knob.slider.getTextFromValue (-0.5)) << "follows the value";

    knob.mouseExit (qxtest::mouseDownOn (knob.slider, {}));
    EXPECT_FALSE (knob.getValueWindow().isVisible()) << "the mouse is not over the knob any more";

    // The switch works with the art still set, and turning it on again needs no second setArt.
    knob.setValuePopupEnabled (false);
    knob.mouseEnter (qxtest::mouseDownOn (knob, {}));
    EXPECT_FALSE (knob.getValueWindow().isVisible());
    knob.setValuePopupEnabled (true);
    EXPECT_TRUE (knob.isValuePopupActive());
}

TEST_F (KnobTest, PanelArtHidesTheCaption)
{
    // Differs from the previous test's art only by the panel picture, so the hidden caption can
    // come from nothing else.
    KnobArt art ("{}", true);
    qx::Knob knob (processor.state, "gain", "Gain");
    knob.setArt (&art.bundle, "knob");
    EXPECT_FALSE (knob.getCaption().isVisible());
}

TEST_F (KnobTest, SweepKeepsItsValuesWhenTheDocumentsCannotGiveOne)
{
    struct SweepCase
    {
        const char* artJson;
        float start, end;
    };

    // The slider's own sweep is 1.2 pi .. 2.8 pi; an end below the start leaves it as it was.
    const std::vector<SweepCase> cases{
        {R"({ "knob": { "startDegrees": 100, "endDegrees": 50 } })", 1.2f * pi, 2.8f * pi},
        {R"({ "knob": { "startDegrees": -90, "endDegrees": 90 } })", 1.5f * pi, 2.5f * pi},
        {R"({ "knob": { "startDegrees": 0, "endDegrees": 270 } })", 0.0f, 1.5f * pi},
        {R"({ "knob": { "startDegrees": -360, "endDegrees": 0 } })", 0.0f, 2.0f * pi},
        {R"({ "knob": { "startDegrees": -500, "endDegrees": -400 } })", 220.0f / 180.0f * pi,
         320.0f / 180.0f * pi},
    };

    // Art and knob are rebuilt for each case, so a rejected sweep is measured against the slider's
    // own default and not against the case before.
    for (auto& c : cases)
    {
        KnobArt art (c.artJson);
        qx::Knob knob (processor.state, "gain", "Gain");
        knob.setArt (&art.bundle, "knob");
        auto sweep = knob.slider.getRotaryParameters();
        EXPECT_NEAR (sweep.startAngleRadians, c.start, 1e-4f) << c.artJson;
        EXPECT_NEAR (sweep.endAngleRadians, c.end, 1e-4f) << c.artJson;
    }

    // A start far below any turn's precision: settled at once instead of turning forever.
    {
        KnobArt art (R"({ "knob": { "startDegrees": -1e30, "endDegrees": 150 } })");
        qx::Knob knob (processor.state, "gain", "Gain");
        knob.setArt (&art.bundle, "knob");
        // Adding 360 to -1e30 is lost in rounding, so repeated turns would never reach 0. Only the
        // lower bound is checked; the exact angle is left open.
        EXPECT_GE (knob.slider.getRotaryParameters().startAngleRadians, 0.0f);
    }

    // Either key absent: the current sweep stays (re-applied with stop at end).
    qxtest::MemoryTable table;
    // The table is filled by hand because KnobArt would add the common document, and with it both
    // sweep keys.
    table.addPng ("knob1x_png", qxtest::solidImage (20, 20, juce::Colours::red));
    qx::ArtStore store (table.source());
    qx::ArtBundle bundle (&store);
    qx::Knob knob (processor.state, "gain", "Gain");
    // Neither end is the slider's default, so a reset to the default sweep would show. The false
    // must turn into true, which proves that the sweep was applied again.
    knob.slider.setRotaryParameters (0.25f * pi, 1.75f * pi, false);
    knob.setArt (&bundle, "knob");
    auto sweep = knob.slider.getRotaryParameters();
    EXPECT_NEAR (sweep.startAngleRadians, 0.25f * pi, 1e-4f);
    EXPECT_NEAR (sweep.endAngleRadians, 1.75f * pi, 1e-4f);
    EXPECT_TRUE (sweep.stopAtEnd);
}

// Asking for a picture the bundle lacks has the same result as having no art, and a knob can
// change between both states at any time.
TEST_F (KnobTest, MissingKnobImageStaysPlain)
{
    KnobArt art ("{}");
    qx::Knob knob (processor.state, "gain", "Gain");
    knob.setSize (200, 218);
    knob.setArt (&art.bundle, "dial"); // the bundle has "knob", not "dial"

    EXPECT_FALSE (knob.hasKnobArt());
    EXPECT_EQ (knob.slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_TRUE (knob.slider.isTextBoxEditable());
    EXPECT_FALSE (knob.isValuePopupActive());
    knob.mouseEnter (qxtest::mouseDownOn (knob.slider, {}));
    EXPECT_FALSE (knob.getValueWindow().isVisible());

    // Back and forth: art, then no bundle at all.
    knob.setArt (&art.bundle, "knob");
    knob.mouseEnter (qxtest::mouseDownOn (knob.slider, {}));
    EXPECT_TRUE (knob.getValueWindow().isVisible());
    // The window is open at this moment and no mouseExit follows, so setArt itself has to hide it.
    // A null bundle is a valid argument and brings the text box back.
    knob.setArt (nullptr, "knob");
    EXPECT_FALSE (knob.getValueWindow().isVisible());
    EXPECT_EQ (knob.slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_TRUE (knob.getCaption().isVisible());
}

// The window's percentages refer to the slider's 200 x 200, not to the knob's 218 height. Width is
// 0.62 * 200 = 124, so x = (200 - 124) / 2 = 38. Height is 0.24 * 200 = 48; its centre is at 18 +
// 100 + 0.22 * 200 = 162, so y = 162 - 24 = 138.
TEST_F (KnobTest, LayoutOfCaptionSliderAndValueWindow)
{
    qx::Knob knob (processor.state, "gain", "Gain");
    knob.setSize (200, 218);

    EXPECT_EQ (knob.getCaption().getBounds(), juce::Rectangle<int> (0, 0, 200, 18));
    EXPECT_EQ (knob.slider.getBounds(), juce::Rectangle<int> (0, 18, 200, 200));
    // 62 % of the width, 24 % of the height, centred across, 22 % of the height below the middle.
    EXPECT_EQ (knob.getValueWindow().getBounds(), juce::Rectangle<int> (38, 138, 124, 48));

    // A hidden caption gives its 18 pixels back to the slider.
    knob.setLabelVisible (false);
    EXPECT_EQ (knob.slider.getBounds(), juce::Rectangle<int> (0, 0, 200, 218));

    knob.setLabelVisible (true);
    knob.setSize (100, 10); // the caption takes what there is
    EXPECT_EQ (knob.getCaption().getBounds(), juce::Rectangle<int> (0, 0, 100, 10));
    // The caption wants 18 pixels but gets the 10 there are; the slider is left with a height of
    // 0, not a negative one.
    EXPECT_EQ (knob.slider.getHeight(), 0);
}

// The window lies over the slider, so it has to let clicks through or it would block dragging
// while it is shown.
TEST_F (KnobTest, ValueWindowIgnoresClicksAndStartsHidden)
{
    qx::Knob knob (processor.state, "gain", "Gain");
    bool self = true, children = true;
    knob.getValueWindow().getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_EQ (knob.getValueWindow().getTitle(), "Gain");
    EXPECT_EQ (knob.getValueWindow().getParentComponent(), &knob);
}
} // namespace

namespace
{
// Renders a plain knob inside a real editor, to show that the look reaches a slider that was built
// before it had a parent.
TEST_F (KnobTest, InsideAnEditorItIsDrawnByTheKitsLook)
{
    qx::EditorBase editor (processor, qxtest::kitProduct, 600, 400);
    qx::Knob knob (processor.state, "gain", "Gain");
    editor.addAndMakeVisible (knob);
    editor.setSize (600, 400);
    knob.setBounds (200, 100, 200, 218);

    auto* gain = processor.state.getParameter ("gain");
    // This value is normalised, so 1.0 is gain 2, the end of the sweep, and the whole arc is lit.
    gain->setValueNotifyingHost (1.0f);

    // The slider has no look of its own set here; it finds the editor's by walking up its parents.
    EXPECT_NE (dynamic_cast<qx::LookAndFeel*> (&knob.slider.getLookAndFeel()), nullptr);

    // The value box was made before the knob joined the editor: it is remade by the kit's look.
    auto* box = dynamic_cast<juce::Label*> (knob.slider.getChildComponent (0));
    ASSERT_NE (box, nullptr);
    EXPECT_FLOAT_EQ (box->getFont().getHeight(), 14.0f);
    EXPECT_EQ (box->findColour (juce::Label::outlineColourId), juce::Colour (0x00000000));
    // Centred at the bottom of the 200 x 200 slider: x = (200 - 72) / 2 = 64, y = 200 - 18 = 182.
    EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (64, 182, 72, 18));

    // The layout stays at 600 x 400 and only the transform grows, so one set of coordinates,
    // multiplied by the scale, serves both passes.
    for (float scale : {1.0f, 2.0f})
    {
        auto image = qxtest::canvas (juce::roundToInt (600 * scale), juce::roundToInt (400 * scale));
        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            editor.paintEntireComponent (g, false);
        }
        qxtest::saveRender (image, "editor_with_knob_x" + juce::String ((int) scale) + ".png");

        // The slider is (200, 118, 200, 200) less the 18-pixel value box: the rotary area is
        // (206, 124, 188, 164) after the 6-pixel margin, r = 82, arc radius 82 - 0.14 * 82 / 2.
        const float cx = 300.0f, cy = 118.0f + 6.0f + 82.0f, r1 = 82.0f - 0.07f * 82.0f;
        auto top = image.getPixelAt (juce::roundToInt (cx * scale), juce::roundToInt ((cy - r1) * scale));
        EXPECT_TRUE (qxtest::near (top, qx::colours::accent, 3))
            << "full value arc: " << qxtest::describe (top);
        // The default sweep of 1.2 pi to 2.8 pi leaves 6 o'clock free, so even a full arc shows
        // the editor's background there.
        auto empty = image.getPixelAt (juce::roundToInt (cx * scale), juce::roundToInt ((cy + r1) * scale));
        EXPECT_TRUE (qxtest::near (empty, qx::colours::ink, 3)) << "the gap at the bottom";
        // In editor coordinates the box's top edge is at 118 + 182 = 300, and x = 300 is its
        // middle.
        auto boxEdge = image.getPixelAt (juce::roundToInt (300 * scale), juce::roundToInt (300 * scale));
        EXPECT_TRUE (qxtest::near (boxEdge, qx::colours::ink, 3)) << "no outline round the value box";
    }

    // Detaches the knob while both objects are alive; the editor does not own it.
    editor.removeChildComponent (&knob);
}
} // namespace
