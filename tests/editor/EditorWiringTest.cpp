// Proves the editor's wiring on the real processor and art: the bed scene with its wheel and
// 30 Hz timer, the fallback face when a scene picture is missing, the clamped timer step, the
// wheel's elliptical hit area with double-click and Alt-click reset, the host's question of
// which parameter the wheel edits, the mint knob's arcs, and editors opened and closed while
// audio runs.
#include "EditorProbe.h"
#include "LayoutFixture.h"
#include "editor/WheelFrames.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

namespace
{
// Delivers a click to whatever component the editor routes the point to, as the framework's
// mouse dispatch does after its hit tests.
juce::Component* clickAt (juce::Component& editor, juce::Point<int> local, juce::ModifierKeys mods,
                          int clicks)
{
    editor.setVisible (true); // hit tests only find showing components
    auto* target = editor.getComponentAt (local);
    if (target == nullptr)
        return nullptr;

    const auto pos = target->getLocalPoint (&editor, local).toFloat();
    const auto now = juce::Time::getCurrentTime();
    const auto down = mods.withFlags (juce::ModifierKeys::leftButtonModifier);
    auto source = juce::Desktop::getInstance().getMainMouseSource();

    const juce::MouseEvent press (source, pos, down, 1.0f, 0, 0, 0, 0, target, target, now, pos, now, clicks,
                                  false);
    const juce::MouseEvent release (source, pos, mods, 1.0f, 0, 0, 0, 0, target, target, now, pos, now,
                                    clicks, false);
    target->mouseDown (press);
    target->mouseUp (release);
    if (clicks == 2)
        target->mouseDoubleClick (press);
    return target;
}

bool hasColourNear (const juce::Image& img, juce::Rectangle<int> area, juce::Colour c, int tolerance)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = img.getPixelAt (x, y);
            if (std::abs (p.getRed() - c.getRed()) <= tolerance &&
                std::abs (p.getGreen() - c.getGreen()) <= tolerance &&
                std::abs (p.getBlue() - c.getBlue()) <= tolerance && p.getAlpha() == 255)
                return true;
        }
    return false;
}
// The editor on the product's art and a fresh processor, as most wiring tests start.
class EditorWiring : public ::testing::Test
{
protected:
    SlantwellProcessor p;
    SlantwellEditor editor{p};
    SlantwellEditorProbe probe{editor};
};
// Relative luminance of an sRGB colour (WCAG 2).
double luminance (juce::Colour c)
{
    auto channel = [] (juce::uint8 v)
    {
        const auto x = v / 255.0;
        return x <= 0.03928 ? x / 12.92 : std::pow ((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
}

// The contrast of a text against what lies under it: the largest contrast ratio between a pixel
// of the painting with the text and the same pixel without it.
double textContrast (const juce::Image& withText, const juce::Image& without, juce::Rectangle<int> area)
{
    auto ratio = 1.0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto lt = luminance (withText.getPixelAt (x, y)),
                       lb = luminance (without.getPixelAt (x, y));
            ratio = juce::jmax (ratio, (juce::jmax (lb, lt) + 0.05) / (juce::jmin (lb, lt) + 0.05));
        }
    return ratio;
}
} // namespace

TEST (ProductArt, TableAndLayoutAreWhatTheSceneExpects)
{
    const auto source = SlantwellEditor::productArt();
    ASSERT_EQ (source.count, 114);
    EXPECT_STREQ (source.names[0], "art_json");
    EXPECT_STREQ (source.names[1], "bag1x_png");
    EXPECT_STREQ (source.names[108], "wheelframe143x_png");
    EXPECT_STREQ (source.names[109], "charset_json");
    EXPECT_STREQ (source.names[110], "common_json");
    EXPECT_STREQ (source.names[111], "logo1x_png");
    EXPECT_STREQ (source.names[113], "logo3x_png");

    // The shipped layout is the table the geometry was built for, entry by entry.
    SlantwellProcessor p;
    SlantwellEditor editor (p); // holds the art cache
    auto* store = qx::ArtStoreCache::shared()->storeFor (source);
    const auto table = layoutTable();
    for (const auto& [name, rect] : table)
        EXPECT_EQ (store->documents().rect (name, {-1, -1, -1, -1}), rect) << name;

    EXPECT_EQ (editor.geometry().layout.tiltDegrees, 5.0f);
    EXPECT_EQ (editor.geometry().layout.frameTurn, 54.0f);
    EXPECT_EQ (editor.geometry().layout.legSplit[2], juce::Point<float> (384.77f, 345.7f));

    // Every scene picture at every density is its layout rectangle times the density.
    juce::StringArray names{"bag", "bed", "handle", "hole", "stand", "tube"};
    for (int i = 0; i < 4; ++i)
        names.addArray (juce::StringArray{"leg" + juce::String (i), "leg" + juce::String (i) + "Inner"});
    for (int i = 0; i < 6; ++i)
        names.add ("face" + juce::String (i));
    for (int i = 0; i < slantwell::wheelFrameCount; ++i)
        names.add (slantwell::wheelFrameName (i));

    for (const auto& name : names)
    {
        auto* image = store->image (name);
        ASSERT_NE (image, nullptr) << name;
        const auto rectName = name.startsWith ("face")         ? "face"
                              : name.startsWith ("wheelframe") ? "wheelFrames"
                                                               : name;
        const auto r = table.at (rectName);
        for (int d = 1; d <= 3; ++d)
        {
            const auto& img = image->imageFor ((float) d);
            ASSERT_TRUE (img.isValid()) << name << " @" << d;
            EXPECT_EQ (img.getWidth(), std::lround (r.getWidth() * (float) d)) << name << " @" << d;
            EXPECT_EQ (img.getHeight(), std::lround (r.getHeight() * (float) d)) << name << " @" << d;
        }
    }
}

TEST_F (EditorWiring, TheKitShowsTheProductsOwnIdentity)
{
    // The plug-in's settings, the version being the project's.
    EXPECT_EQ (editor.product().name, "Slantwell");
    EXPECT_EQ (editor.product().version, SLANTWELL_PROJECT_VERSION);
    EXPECT_EQ (editor.product().maker, "Fenmoor");
    EXPECT_EQ (editor.product().site, "fenmoor.example");

    const qx::EditorBase::AboutPanel about (editor.product());
    EXPECT_EQ (about.versionLabel.getText(), "Version " SLANTWELL_PROJECT_VERSION);
    EXPECT_EQ (about.siteUrl().toString (false), "https://fenmoor.example");
}

TEST_F (EditorWiring, BedSceneShowsTheWheelAndRunsTheTimer)
{
    ASSERT_TRUE (editor.hasBedScene());
    EXPECT_TRUE (probe.wheel().isVisible());
    EXPECT_EQ (probe.wheel().getParentComponent(), &editor);
    EXPECT_FALSE (probe.knob().isVisible());
    EXPECT_EQ (probe.devReadout().getParentComponent(), &editor);
    EXPECT_FALSE (probe.devReadout().isVisible());
    EXPECT_TRUE (probe.timer().isTimerRunning());
    EXPECT_EQ (probe.timer().getTimerInterval(), 33);
    EXPECT_EQ (probe.wheel().getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (probe.wheel().getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ (probe.wheel().getTitle(), "Tilt");
    EXPECT_TRUE (probe.wheel().getHelpText().endsWith ("head down (brighter)."));
    EXPECT_TRUE (probe.knob().slider.getHelpText().endsWith ("Centre is off. Double-click to reset."));
    EXPECT_EQ (probe.wheel().getMinimum(), -2.0);
    EXPECT_EQ (probe.wheel().getMaximum(), 2.0);

    // The wheel lies over the rim wherever the design area sits in the window.
    for (auto size : {juce::Point<int> (600, 400), juce::Point<int> (900, 600), juce::Point<int> (1200, 500)})
    {
        editor.setSize (size.x, size.y);
        const auto rim = editor.geometry().layout.wheelRim.transformedBy (probe.designToLocal());
        EXPECT_EQ (probe.wheel().getBounds(), rim.getSmallestIntegerContainer()) << size.toString();
    }

    // The wheel follows the foot of the bed when brighter.
    editor.setSize (600, 400);
    const auto atRest = probe.wheel().getBounds();
    setTilt (p, 2.0f);
    for (int i = 0; i < 60; ++i)
        editor.tick (1.0f / 30.0f);
    EXPECT_EQ (probe.wheel().getBounds(),
               editor.geometry()
                   .layout.wheelRim.transformedBy (editor.geometry().wheelShift (1.0f))
                   .getSmallestIntegerContainer());
    EXPECT_LT (probe.wheel().getY(), atRest.getY() - 40);

    // About 30 ticks in a second of the message loop; the lower bound leaves room for a loaded
    // machine (the exact rate is the interval checked above).
    int ticks = 0;
    auto step = probe.timer().callback;
    probe.timer().callback = [&]
    {
        ++ticks;
        step();
    };
    juce::Timer::callAfterDelay (1000, [] { juce::MessageManager::getInstance()->stopDispatchLoop(); });
    juce::MessageManager::getInstance()->runDispatchLoop();
    EXPECT_GE (ticks, 12);
    EXPECT_LE (ticks, 32);
}

TEST (EditorFallback, MissingScenePictureShowsTheMintKnob)
{
    SlantwellProcessor p;
    SlantwellEditor editor (p, productArtWithout ("face3"));
    SlantwellEditorProbe probe{editor};

    ASSERT_FALSE (editor.hasBedScene());
    EXPECT_TRUE (probe.knob().isVisible());
    EXPECT_FALSE (probe.wheel().isVisible());
    EXPECT_EQ (probe.wheel().getParentComponent(), nullptr);
    EXPECT_FALSE (probe.timer().isTimerRunning());
    EXPECT_EQ (&probe.knob().slider.getLookAndFeel(), &probe.mintLook());

    struct Case
    {
        int w, h;
        juce::Rectangle<int> knob, mark;
    };

    const Case cases[] = {
        {600, 400, {180, 90, 240, 240}, {500, 106, 96, 44}},
        {900, 600, {270, 135, 360, 360}, {750, 159, 144, 66}},
        {1200, 400, {480, 90, 240, 240}, {800, 106, 96, 44}}, // 300 px margins
    };

    for (const auto& c : cases)
    {
        editor.setSize (c.w, c.h);
        EXPECT_EQ (probe.knob().getBounds(), c.knob) << c.w << " x " << c.h;
        EXPECT_EQ (probe.markArea(), c.mark) << c.w << " x " << c.h;
    }

    // The bed icon is painted in mint in its area; the knob shows its dark mint track.
    editor.setSize (900, 600);
    const auto img = renderEditor (editor);
    EXPECT_TRUE (hasColourNear (img, probe.markArea(), juce::Colour (SlantwellEditor::mint), 2));
    EXPECT_TRUE (hasColourNear (img, probe.knob().getBounds(), juce::Colour (SlantwellEditor::mintDark), 2));

    // The bed icon keeps clear of what the panel picture shows near it and of the knob.
    const juce::Rectangle<int> namePlate (392, 40, 178, 61), clock (463, 129, 36, 37); // in the picture
    editor.setSize (600, 400);
    for (auto other : {namePlate, clock, probe.knob().getBounds()})
        EXPECT_FALSE (probe.markArea().intersects (other)) << other.toString();
    EXPECT_TRUE (editor.fittedBounds().contains (probe.markArea()));

    // Caption and value read on the mint room: at least 4.5 : 1 against what lies under them.
    editor.setSize (900, 600);
    const auto face = renderEditor (editor);
    auto* valueBox = probe.knob().slider.getChildComponent (0);
    ASSERT_NE (valueBox, nullptr);
    auto* caption =
        probe.knob().getChildComponent (probe.knob().getIndexOfChildComponent (&probe.knob().getCaption()));
    ASSERT_NE (caption, nullptr);
    for (auto* text : {caption, valueBox})
    {
        const auto area = editor.getLocalArea (text, text->getLocalBounds());
        text->setVisible (false);
        const auto bare = renderEditor (editor);
        text->setVisible (true);
        EXPECT_GE (textContrast (face, bare, area), 4.5) << area.toString();
    }

    // Without the scene no tick animates, however the parameter moves.
    setTilt (p, 2.0f);
    for (int i = 0; i < 10; ++i)
        editor.tick (1.0f / 30.0f);
    EXPECT_EQ (editor.animation().shownTilt, 0.0f);
    EXPECT_EQ (editor.animation().idleTicks, 1000);
}

TEST_F (EditorWiring, TimerStepClampsTheTimeStep)
{
    struct Step
    {
        double nowMs;
        float dt;
    };

    const Step steps[] = {{1000.0, 0.033333335f}, {1250.0, 0.1f}, {1250.5, 0.001f}, {1290.5, 0.04f}};

    for (const auto& s : steps)
    {
        const auto before = editor.animation().clock;
        editor.timerStep (s.nowMs);
        EXPECT_NEAR (editor.animation().clock - before, (double) s.dt, 1e-9) << s.nowMs;
    }
}

TEST_F (EditorWiring, WheelRimTakesClicksAndResetsTheTilt)
{
    editor.setSize (900, 600);
    auto& wheel = probe.wheel();
    const auto centre = wheel.getBounds().getCentre();

    struct Case
    {
        const char* what;
        juce::ModifierKeys mods;
        int clicks;
        bool resets;
    };

    const Case cases[] = {
        {"double-click", {}, 2, true},
        {"Alt-click", juce::ModifierKeys::altModifier, 1, true},
        {"plain click", {}, 1, false},
    };

    for (const auto& c : cases)
    {
        setTilt (p, 1.5f);
        ASSERT_FLOAT_EQ ((float) wheel.getValue(), 1.5f);
        EXPECT_EQ (clickAt (editor, centre, c.mods, c.clicks), &wheel) << c.what;
        EXPECT_NEAR (tiltOf (p), c.resets ? 0.0f : 1.5f, 1e-6f) << c.what;
    }

    // Inside the bounding box but outside the inscribed ellipse: the click goes to the editor.
    setTilt (p, 1.5f);
    const auto corner = wheel.getBounds().getTopLeft() + juce::Point<int> (2, 2);
    EXPECT_TRUE (wheel.getBounds().contains (corner));
    EXPECT_EQ (clickAt (editor, corner, {}, 2), &editor);
    EXPECT_NEAR (tiltOf (p), 1.5f, 1e-6f);

    // The ellipse itself: edge points in, corners out.
    const auto w = wheel.getWidth(), h = wheel.getHeight();
    EXPECT_TRUE (wheel.hitTest (w / 2, 1));
    EXPECT_TRUE (wheel.hitTest (1, h / 2));
    EXPECT_FALSE (wheel.hitTest (w / 8, h / 8));
    EXPECT_FALSE (wheel.hitTest (w - 1 - w / 8, h - 1 - h / 8));
    SlantwellEditor::WheelDial empty;
    EXPECT_FALSE (empty.hitTest (0, 0));
}

TEST_F (EditorWiring, DragUpOrRightMakesItBrighter)
{
    editor.setSize (900, 600);
    auto& wheel = probe.wheel();
    auto source = juce::Desktop::getInstance().getMainMouseSource();

    auto drag = [&] (juce::Point<float> by)
    {
        setTilt (p, 0.0f);
        const auto start = wheel.getLocalBounds().getCentre().toFloat();
        const auto now = juce::Time::getCurrentTime();
        const auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        auto event = [&] (juce::Point<float> at, bool dragged)
        {
            return juce::MouseEvent (source, at, mods, 1.0f, 0, 0, 0, 0, &wheel, &wheel, now, start, now, 1,
                                     dragged);
        };
        wheel.mouseDown (event (start, false));
        wheel.mouseDrag (event (start + by, true));
        wheel.mouseUp (event (start + by, true));
        return tiltOf (p);
    };

    EXPECT_GT (drag ({0.0f, -40.0f}), 0.1f);
    EXPECT_GT (drag ({40.0f, 0.0f}), 0.1f);
    EXPECT_LT (drag ({0.0f, 40.0f}), -0.1f);
    EXPECT_LT (drag ({-40.0f, 0.0f}), -0.1f);
}

TEST_F (EditorWiring, TiltChangesRepaintOnlyWhatTheTickMoves)
{
    // Records every area that reaches the editor to be repainted (a cached image is told of each
    // repaint before the window is).
    struct Recorder : juce::CachedComponentImage
    {
        juce::RectangleList<int> asked;
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override
        {
            asked.add ({0, 0, 1 << 16, 1 << 16});
            return true;
        }
        bool invalidate (const juce::Rectangle<int>& area) override
        {
            asked.add (area);
            return true;
        }
        void releaseResources() override {}
    };

    editor.setSize (900, 600);
    editor.setVisible (true);
    auto* recorder = new Recorder();
    editor.setCachedComponentImage (recorder); // the editor owns it
    for (int i = 0; i < 60; ++i)
        editor.tick (1.0f / 30.0f);
    recorder->asked.clear();

    // A value reaching the wheel from the host, and one from a drag: the invisible control asks
    // for nothing; the scene moves on the next tick.
    setTilt (p, 1.0f);
    probe.wheel().setValue (-1.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (tiltOf (p), -1.0f);
    EXPECT_TRUE (recorder->asked.isEmpty()) << recorder->asked.getBounds().toString();

    editor.tick (1.0f / 30.0f);
    EXPECT_FALSE (recorder->asked.isEmpty());
}

TEST (EditorInHost, HostLearnsWhichParameterTheWheelEdits)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_AAX);
    SlantwellProcessor p;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    SlantwellEditor editor (p);
    SlantwellEditorProbe probe{editor};
    const auto index = p.parameters.getParameter (SlantwellProcessor::tiltId)->getParameterIndex();
    ASSERT_GE (index, 0);
    EXPECT_EQ (editor.getControlParameterIndex (probe.wheel()), index);
    EXPECT_EQ (editor.getControlParameterIndex (editor), -1);
}

TEST (MintKnobLook, ArcsGrowFromTheMiddleOfTheSweep)
{
    const auto start = -2.5f, end = 2.5f;
    SlantwellEditor::MintKnobLook mintLook;
    qx::LookAndFeel baseLook;
    juce::Slider slider;
    slider.setBounds (0, 0, 200, 200);

    auto draw = [&] (juce::LookAndFeel& look, float pos)
    {
        juce::Image img (juce::Image::ARGB, 200, 200, true, juce::SoftwareImageType());
        juce::Graphics g (img);
        look.drawRotarySlider (g, 0, 0, 200, 200, pos, start, end, slider);
        return img;
    };

    // Where the arc of radius r1 passes at an angle (0 is up, clockwise).
    const auto bw = 188.0f, radius = bw * 0.5f, thickness = juce::jmax (radius * 0.14f, 3.0f);
    const auto r1 = radius - thickness / 2.0f;
    auto onArc = [&] (float angle)
    {
        return juce::Point<int> (juce::roundToInt (100.0f + r1 * std::sin (angle)),
                                 juce::roundToInt (100.0f - r1 * std::cos (angle)));
    };
    auto isColour = [] (const juce::Image& img, juce::Point<int> p, juce::uint32 argb)
    {
        const auto c = img.getPixelAt (p.x, p.y);
        const juce::Colour want (argb);
        return std::abs (c.getRed() - want.getRed()) <= 2 && std::abs (c.getGreen() - want.getGreen()) <= 2 &&
               std::abs (c.getBlue() - want.getBlue()) <= 2;
    };

    struct Case
    {
        float pos, angle;
        juce::uint32 colour;
    };

    const Case cases[] = {
        {0.5f, 0.0f, SlantwellEditor::mintDark}, // centre: the dark track, no mint arc
        {0.5f, 2.0f, SlantwellEditor::mintDark},
        {0.5f, -2.0f, SlantwellEditor::mintDark},
        {1.0f, 0.5f, SlantwellEditor::mint}, // +2 dB/oct: mint from the middle to the end
        {1.0f, 2.3f, SlantwellEditor::mint},
        {1.0f, -1.0f, SlantwellEditor::mintDark}, // the darker half stays dark
        {0.0f, -1.0f, SlantwellEditor::mint},     // -2 dB/oct: mint from the start to the middle
        {0.0f, 1.0f, SlantwellEditor::mintDark},
    };

    for (const auto& c : cases)
        EXPECT_TRUE (isColour (draw (mintLook, c.pos), onArc (c.angle), c.colour))
            << c.pos << " at " << c.angle;

    // At the centre nothing mint is drawn at all.
    const auto centre = draw (mintLook, 0.5f);
    EXPECT_FALSE (hasColourNear (centre, centre.getBounds(), juce::Colour (SlantwellEditor::mint), 6));

    // Disabled: exactly the base drawing.
    slider.setEnabled (false);
    const auto mintDisabled = draw (mintLook, 1.0f);
    const auto baseDisabled = draw (baseLook, 1.0f);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ (mintDisabled.getPixelAt (x, y), baseDisabled.getPixelAt (x, y)) << x << ", " << y;
}

TEST (EditorLifetime, OpenAndCloseWhileAudioRuns)
{
    SlantwellProcessor p;
    p.prepareToPlay (48000.0, 256);
    std::atomic<bool> running{true};

    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            juce::Random random (7);
            while (running)
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 256; ++i)
                        buffer.setSample (ch, i, random.nextFloat() * 0.5f - 0.25f);
                p.processBlock (buffer, midi);
            }
        });

    for (int round = 0; round < 40; ++round)
    {
        auto editor = std::make_unique<SlantwellEditor> (p);
        editor->setSize (600 + 10 * round, 400 + 5 * round);
        setTilt (p, (float) (round % 5) - 2.0f);
        for (int i = 0; i < 5; ++i)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (3));
            editor->tick (1.0f / 30.0f);
        }
        renderEditor (*editor);
        EXPECT_LT (editor->animation().idleTicks, 5); // the block counter moved
    }

    running = false;
    audio.join();

    // The last editor gone, the art cache went with it: a new one starts empty.
    EXPECT_EQ (qx::ArtStoreCache::shared().use_count(), 1);
}
