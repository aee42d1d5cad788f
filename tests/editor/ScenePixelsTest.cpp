// Proves the painted scene, not just its numbers: the whole editor rendered headless at several
// window sizes and pixel scales shows the bed's own pixels where its transform puts them, the
// face chosen for the tilt and the wheel frame chosen for the angle; and the device-pixel wheel
// cache equals a fresh rendering (within a few levels of the supersampled one where it is drawn
// from box-filtered pictures), survives on-frame draws and is rebuilt on a resize or a new pixel
// scale.
#include "EditorProbe.h"
#include "PixelDifference.h"
#include "editor/WheelFrames.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
using slantwell::BedGeometry;

int colourDistance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()));
}

// The density-1 picture's colour at a design point, when the picture is opaque and even around it.
std::optional<juce::Colour> evenPixel (const juce::Image& img, juce::Rectangle<float> rect,
                                       juce::Point<float> design)
{
    const auto x = juce::roundToInt ((design.x - rect.getX()) * (float) img.getWidth() / rect.getWidth());
    const auto y = juce::roundToInt ((design.y - rect.getY()) * (float) img.getHeight() / rect.getHeight());
    if (x < 2 || y < 2 || x >= img.getWidth() - 2 || y >= img.getHeight() - 2)
        return {};

    const auto c = img.getPixelAt (x, y);
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
        {
            const auto n = img.getPixelAt (x + dx, y + dy);
            if (n.getAlpha() != 255 || colourDistance (n, c) > 10)
                return {};
        }
    return c;
}

struct Render
{
    int w, h;
    float physical;
};

const Render renders[] = {{600, 400, 1.0f}, {900, 600, 1.0f}, {1800, 1200, 1.0f}, {900, 600, 2.0f}};
const float tilts[] = {-1.0f, 0.0f, 1.0f};

class ScenePixels : public ::testing::Test
{
protected:
    SlantwellProcessor processor;
    SlantwellEditor keeper{processor}; // holds the art cache for the pictures read below

    std::unique_ptr<SlantwellEditor> editorAt (float t, int w, int h)
    {
        setTilt (processor, 2.0f * t);
        auto e = std::make_unique<SlantwellEditor> (processor);
        e->setSize (w, h);
        return e;
    }

    static juce::Colour renderedAt (const juce::Image& img, SlantwellEditor& e, juce::Point<float> design,
                                    float physical)
    {
        SlantwellEditorProbe probe{e};
        const auto p = design.transformedBy (probe.designToLocal()) * physical;
        return img.getPixelAt ((int) std::floor (p.x), (int) std::floor (p.y));
    }

    // The picture at a density (the wheel frames are rendered from density 3).
    static juce::Image picture (const juce::String& name, float density = 1.0f)
    {
        return qx::ArtStoreCache::shared()
            ->storeFor (SlantwellEditor::productArt())
            ->image (name)
            ->imageFor (density);
    }

    // The wheel as the Part draws it at the editor's drawn tilt: the frames, each one's transform
    // to device pixels, the box and the supersampling factor.
    struct WheelPlan
    {
        slantwell::WheelFrameChoice frame;
        juce::AffineTransform m1, m2;
        juce::Rectangle<int> box;
        int n;
    };

    static WheelPlan wheelPlan (SlantwellEditor& e, float physical)
    {
        SlantwellEditorProbe probe{e};
        const auto& geo = e.geometry();
        const auto t = e.animation().drawnTilt;
        WheelPlan w;
        w.frame = slantwell::chooseWheelFrame (t, geo.layout.frameTurn, probe.frameBlendWidth());

        const auto toDevice = probe.designToLocal().scaled (physical);
        w.m1 = geo.frameResidual (w.frame.residual).followedBy (geo.wheelShift (t)).followedBy (toDevice);
        w.m2 =
            geo.frameResidual (w.frame.angle - slantwell::wheelFrameStepDegrees * (float) w.frame.neighbour)
                .followedBy (geo.wheelShift (t))
                .followedBy (toDevice);
        auto box = geo.layout.wheelFrames.transformedBy (w.m1).getSmallestIntegerContainer();
        if (w.frame.weight > 0.0f)
            box = box.getUnion (geo.layout.wheelFrames.transformedBy (w.m2).getSmallestIntegerContainer());
        w.box = box.expanded (1);
        w.n = slantwell::supersampleFactor (std::sqrt (std::abs (w.m1.getDeterminant())));
        return w;
    }

    // Design points where the named layer shows through at every tested tilt: not under any
    // layer painted above the bed, the face or the wheel.
    static bool uncovered (const BedGeometry& geo, juce::Point<float> atRest,
                           const juce::AffineTransform& toScene, bool includeFace)
    {
        const auto& l = geo.layout;
        const auto p = atRest.transformedBy (toScene);
        juce::Array<juce::Rectangle<float>> above{l.stand.expanded (2.0f)};
        for (float t : tilts)
        {
            if (includeFace)
                above.add (l.face.transformedBy (geo.bedTransform (t)).expanded (2.0f));
            above.add (l.wheelFrames.transformedBy (geo.wheelShift (t)).expanded (2.0f));
            above.add (geo.handleBounds (t).expanded (2.0f));
            above.add (geo.bagBounds (t, 0.0f).expanded (2.0f));
            for (int i = 0; i < 4; ++i)
                above.add (l.leg[(size_t) i].transformedBy (geo.legTransform (i, t)).expanded (2.0f));
        }
        for (auto r : above)
            if (r.contains (p))
                return false;
        return true;
    }
};
} // namespace

TEST_F (ScenePixels, BedPixelsMoveWithTheTilt)
{
    // Pick even, uncovered spots of the bed picture spread along it, head to foot.
    const auto geo = keeper.geometry();
    const auto& bed = geo.layout.bed;
    const auto bedImage = picture ("bed");
    std::vector<std::pair<juce::Point<float>, juce::Colour>> spots;

    for (int column = 0; column < 10; ++column)
    {
        // The first even, uncovered spot in each tenth of the bed's length.
        bool found = false;
        for (float y = bed.getY() + 3.0f; y < bed.getBottom() - 3.0f && ! found; y += 1.0f)
            for (float x = bed.getX() + (float) column * bed.getWidth() / 10.0f;
                 x < bed.getX() + (float) (column + 1) * bed.getWidth() / 10.0f && ! found; x += 1.0f)
            {
                const juce::Point<float> p (x, y);
                bool ok = true;
                for (float t : tilts)
                    ok = ok && uncovered (geo, p, geo.bedTransform (t), true);
                if (auto c = evenPixel (bedImage, bed, p); ok && c)
                {
                    spots.push_back ({p, *c});
                    found = true;
                }
            }
    }

    ASSERT_GE (spots.size(), 3u) << "the bed picture has too few even spots to check";
    for (const auto& spot : spots) // each spot moves far enough for a wrong transform to show
        EXPECT_GT (spot.first.getDistanceFrom (spot.first.transformedBy (geo.bedTransform (1.0f))), 8.0f);

    for (const auto& r : renders)
        for (float t : tilts)
        {
            SCOPED_TRACE (juce::String (r.w) + " x " + juce::String (r.h) + " @" + juce::String (r.physical) +
                          ", t " + juce::String (t));
            auto e = editorAt (t, r.w, r.h);
            const auto img = renderEditor (*e, r.physical);

            for (const auto& [p, colour] : spots)
            {
                const auto moved = p.transformedBy (e->geometry().bedTransform (t));
                EXPECT_LE (colourDistance (renderedAt (img, *e, moved, r.physical), colour), 16)
                    << p.toString();
            }
        }
}

TEST_F (ScenePixels, FaceAndWheelFrameFollowTheTilt)
{
    const auto geo = keeper.geometry();
    const auto& l = geo.layout;

    // A spot where face0 and face5 differ plainly, both even and uncovered.
    const auto calm = picture ("face0");
    const auto alarmed = picture ("face5");
    std::optional<juce::Point<float>> faceSpot;
    for (float y = l.face.getY() + 4.0f; y < l.face.getBottom() - 4.0f && ! faceSpot; y += 1.0f)
        for (float x = l.face.getX() + 4.0f; x < l.face.getRight() - 4.0f && ! faceSpot; x += 1.0f)
        {
            const juce::Point<float> p (x, y);
            const auto a = evenPixel (calm, l.face, p), b = evenPixel (alarmed, l.face, p);
            bool ok = a && b && colourDistance (*a, *b) > 28;
            for (float t : tilts)
                ok = ok && uncovered (geo, p, geo.bedTransform (t), false);
            if (ok)
                faceSpot = p;
        }
    ASSERT_TRUE (faceSpot.has_value()) << "face0 and face5 never differ on an even spot";

    // How far the rendered wheel area is from a frame picture, over the frame's solid inside
    // (away from its edges and from the hole and handle).
    const auto handle = geo.handleBounds (0.0f).expanded (2.0f);
    auto frameDistance =
        [&] (const juce::Image& frame, const juce::Image& img, SlantwellEditor& e, float physical)
    {
        double sum = 0.0;
        int count = 0;
        for (int y = 1; y < frame.getHeight() - 1; ++y)
            for (int x = 1; x < frame.getWidth() - 1; ++x)
            {
                bool solid = true;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        solid = solid && frame.getPixelAt (x + dx, y + dy).getAlpha() == 255;
                const auto p =
                    l.wheelFrames.getPosition() + juce::Point<float> ((float) x + 0.5f, (float) y + 0.5f);
                if (! solid || handle.contains (p))
                    continue;
                sum += colourDistance (renderedAt (img, e, p, physical), frame.getPixelAt (x, y));
                ++count;
            }
        return count > 0 ? sum / count : 1e9;
    };

    for (const auto& r : renders)
    {
        SCOPED_TRACE (juce::String (r.w) + " x " + juce::String (r.h) + " @" + juce::String (r.physical));

        for (float t : tilts)
        {
            auto e = editorAt (t, r.w, r.h);
            EXPECT_EQ (e->animation().drawnFace, t == 0.0f ? 0 : 5);
            const auto img = renderEditor (*e, r.physical);
            const auto shown =
                renderedAt (img, *e, faceSpot->transformedBy (e->geometry().bedTransform (t)), r.physical);
            const auto expected = t == 0.0f ? calm : alarmed;
            EXPECT_LE (colourDistance (shown, *evenPixel (expected, l.face, *faceSpot)), 12) << "t " << t;

            if (t == 0.0f)
            {
                // At rest the wheel is frame 9, drawn as it is: plainly closer than its neighbours.
                const auto d09 = frameDistance (picture ("wheelframe09"), img, *e, r.physical);
                EXPECT_LT (d09, 10.0);
                for (auto other : {"wheelframe08", "wheelframe10", "wheelframe02"})
                    EXPECT_GT (frameDistance (picture (other), img, *e, r.physical), 1.5 * d09 + 4.0)
                        << other << " vs " << d09;
            }
        }
    }
}

TEST_F (ScenePixels, WheelIsAFreshRenderingOfTheSameTilt)
{
    struct Case
    {
        float t;
        int nearest, neighbour;
        float weight;
    };

    // 0.5: frame 5 turned 1.5 degrees, no mix; 0.02: frames 9 and 10 at 0.35; +1: 2 and 1 half and half.
    const Case cases[] = {{0.5f, 20, 20, 0.0f}, {0.02f, 9, 10, 0.35f}, {1.0f, 32, 31, 0.5f}};

    for (const auto& r : renders)
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (r.w) + " x " + juce::String (r.h) + " @" + juce::String (r.physical) +
                          ", t " + juce::String (c.t));
            auto e = editorAt (c.t, r.w, r.h);
            SlantwellEditorProbe probe{*e};
            const auto t = e->animation().drawnTilt; // c.t up to the parameter's rounding
            ASSERT_NEAR (t, c.t, 1e-5f);
            const auto img = renderEditor (*e, r.physical);

            const auto& geo = e->geometry();
            const auto [frame, m1, m2, box, n] = wheelPlan (*e, r.physical);
            ASSERT_EQ (frame.nearest, c.nearest);
            ASSERT_EQ (frame.neighbour, c.neighbour);
            ASSERT_NEAR (frame.weight, c.weight, 1e-4f);
            EXPECT_EQ (n, slantwell::supersampleFactor (e->contentScale() * r.physical));
            auto fresh = probe.renderWheelFrame (slantwell::wheelFrameName (frame.nearest), m1, box, n);
            if (frame.weight > 0.0f)
                slantwell::crossFade (
                    fresh, probe.renderWheelFrame (slantwell::wheelFrameName (frame.neighbour), m2, box, n),
                    frame.weight);

            // At 1.5 and 1 device pixels per design pixel the supersampled pixels lie on the frame
            // pictures' own grid: the wheel is drawn once a device pixel from the pictures
            // box-filtered, within a few levels of the supersampled rendering.
            EXPECT_TRUE (
                slantwell::samplesOnPictureGrid (std::sqrt (std::abs (m1.getDeterminant())), n, 3.0f));
            const auto filtered = n > 1;
            auto drawn = fresh;
            if (filtered)
            {
                auto once = [&] (int frameNumber, const juce::AffineTransform& m)
                {
                    const auto src = picture (slantwell::wheelFrameName (frameNumber), 3.0f);
                    return slantwell::renderFrameImage (
                        slantwell::boxFiltered (src, n),
                        slantwell::boxFilteredRect (src, geo.layout.wheelFrames, n), m, box, 1);
                };
                drawn = once (frame.nearest, m1);
                if (frame.weight > 0.0f)
                    slantwell::crossFade (drawn, once (frame.neighbour, m2), frame.weight);

                EXPECT_LE (maxChannelDifference (drawn, fresh), 3);
            }

            // One frame drawn once a device pixel goes straight into the scene, with no render of
            // its own; otherwise the cache holds the rendering exactly.
            const auto direct = (n == 1 || filtered) && frame.weight == 0.0f;
            if (direct)
            {
                EXPECT_EQ (probe.wheelRenders(), 0);
            }
            else
            {
                ASSERT_TRUE (probe.wheelCache().isValid());
                EXPECT_EQ (probe.wheelCacheTilt(), t);
                EXPECT_EQ (probe.wheelCacheScale(), r.physical);
                EXPECT_TRUE (probe.wheelCacheTransform() == probe.designToLocal());
                EXPECT_EQ (probe.wheelCacheBox(), box);
                ASSERT_EQ (drawn.getBounds(), probe.wheelCache().getBounds());
            }

            int opaque = 0, shown = 0;
            for (int y = 0; y < drawn.getHeight(); ++y)
                for (int x = 0; x < drawn.getWidth(); ++x)
                {
                    const auto rendered = drawn.getPixelAt (x, y);
                    if (! direct)
                    {
                        ASSERT_EQ (probe.wheelCache().getPixelAt (x, y), rendered) << x << ", " << y;
                    }

                    // On device pixels: opaque wheel pixels reach the window as they are.
                    const auto wx = x + box.getX(), wy = y + box.getY();
                    if (rendered.getAlpha() == 255 && img.getBounds().contains (wx, wy))
                    {
                        ++opaque;
                        shown += img.getPixelAt (wx, wy) == rendered ? 1 : 0;
                    }
                }
            EXPECT_GT (opaque, 100);
            EXPECT_GT (shown, opaque * 8 / 10); // the rest lie under the hole and handle
        }
}

TEST_F (ScenePixels, AMissingInBetweenFrameMixesInAsClear)
{
    // At 900 x 600 with frame 5 missing and frame 6 mixed in: the missing frame cannot be
    // box-filtered with the other, so both are supersampled, the missing one clear.
    setTilt (processor, 1.02f); // t 0.51: frame 5 turned 2.85 degrees, frame 6 mixed in at 0.425
    SlantwellEditor e (processor, productArtWithout ("wheelframe05"));
    e.setSize (900, 600);
    SlantwellEditorProbe probe{e};
    ASSERT_TRUE (e.hasBedScene());
    renderEditor (e);

    const auto [frame, m1, m2, box, n] = wheelPlan (e, 1.0f);
    ASSERT_EQ (slantwell::wheelFrameIndex (frame.nearest), 5);
    ASSERT_EQ (slantwell::wheelFrameIndex (frame.neighbour), 6);
    ASSERT_GT (frame.weight, 0.2f);
    ASSERT_EQ (n, 2);

    auto expected = probe.renderWheelFrame ("wheelframe05", m1, box, n);
    slantwell::crossFade (expected, probe.renderWheelFrame ("wheelframe06", m2, box, n), frame.weight);
    ASSERT_TRUE (probe.wheelCache().isValid());
    ASSERT_EQ (probe.wheelCache().getBounds(), expected.getBounds());

    int shown = 0;
    for (int y = 0; y < box.getHeight(); ++y)
        for (int x = 0; x < box.getWidth(); ++x)
        {
            ASSERT_EQ (probe.wheelCache().getPixelAt (x, y), expected.getPixelAt (x, y)) << x << ", " << y;
            shown += expected.getPixelAt (x, y).getAlpha() > 32 ? 1 : 0;
        }
    EXPECT_GT (shown, 100); // the frame that is there shows, faintly
}

TEST_F (ScenePixels, WheelCacheRebuildRule)
{
    auto e = editorAt (0.25f, 900, 600);
    SlantwellEditorProbe probe{*e};

    renderEditor (*e);
    const auto first = probe.wheelCache();
    ASSERT_TRUE (first.isValid());
    EXPECT_EQ (probe.wheelCacheTilt(), 0.25f);
    const auto renders = probe.wheelRenders();
    EXPECT_GT (probe.filteredFrameBytes(), 0u); // drawn from the box-filtered frames at this scale

    // A repaint at the same tilt, scale and size reuses the very same image.
    renderEditor (*e);
    EXPECT_TRUE (probe.wheelCache() == first);
    EXPECT_EQ (probe.wheelRenders(), renders);

    // Exactly on a frame (tilt 0, frame 9) the picture is drawn directly and the cache kept as the
    // last tilt off a frame left it (the ticks on the way compose the scene and render the wheel).
    setTilt (processor, 0.0f);
    for (int i = 0; i < 60 && e->animation().drawnTilt != 0.0f; ++i)
        e->tick (1.0f / 30.0f);
    ASSERT_EQ (e->animation().drawnTilt, 0.0f);
    const auto keptTilt = probe.wheelCacheTilt();
    const auto onTheWay = probe.wheelRenders();
    EXPECT_NE (keptTilt, 0.0f);
    renderEditor (*e);
    ASSERT_TRUE (probe.wheelCache().isValid());
    EXPECT_EQ (probe.wheelCacheTilt(), keptTilt);
    EXPECT_EQ (probe.wheelRenders(), onTheWay);

    // Back off the frame: the cache follows the tilt, and a paint at that tilt renders nothing more.
    setTilt (processor, 0.5f);
    for (int i = 0; i < 60 && e->animation().drawnTilt != 0.25f; ++i)
        e->tick (1.0f / 30.0f);
    ASSERT_EQ (e->animation().drawnTilt, 0.25f);
    renderEditor (*e);
    EXPECT_EQ (probe.wheelCacheTilt(), 0.25f);
    const auto back = probe.wheelRenders();
    renderEditor (*e);
    EXPECT_EQ (probe.wheelRenders(), back);

    // A resize and a new pixel scale each rebuild it. At 1200 x 800 the frames are supersampled
    // and no filtered frames are kept.
    e->setSize (1200, 800);
    renderEditor (*e);
    EXPECT_FALSE (probe.wheelCache() == first);
    EXPECT_EQ (probe.wheelRenders(), back + 1);
    EXPECT_EQ (probe.filteredFrameBytes(), 0u);
    EXPECT_TRUE (probe.wheelCacheTransform() == probe.designToLocal());
    const auto resized = probe.wheelCache();
    EXPECT_GT (resized.getWidth(), first.getWidth());

    renderEditor (*e, 2.0f);
    EXPECT_FALSE (probe.wheelCache() == resized);
    EXPECT_EQ (probe.wheelRenders(), back + 2);
    EXPECT_EQ (probe.wheelCacheScale(), 2.0f);
    EXPECT_NEAR (probe.wheelCache().getWidth(), 2 * resized.getWidth(), 3);

    // The filtered frames go with a move to a screen of another scale, with no resize.
    e->setSize (900, 600);
    renderEditor (*e);
    EXPECT_GT (probe.filteredFrameBytes(), 0u);
    renderEditor (*e, 2.0f);
    EXPECT_EQ (probe.filteredFrameBytes(), 0u);
}

TEST_F (ScenePixels, TickRepaintsStayInTheDesignAreaAndStopWhenStill)
{
    auto e = editorAt (0.0f, 1200, 500); // margins left and right
    juce::Array<juce::Rectangle<int>> areas;
    e->onRepaintArea = [&] (juce::Rectangle<int> r) { areas.add (r); };
    const auto fitted = e->fittedBounds();

    setTilt (processor, 2.0f);
    for (int i = 0; i < 30 * 20 && ! (e->animation().shownTilt == 1.0f && e->animation().bagAngle == 0.0f);
         ++i)
        e->tick (1.0f / 30.0f);
    ASSERT_EQ (e->animation().bagAngle, 0.0f);

    ASSERT_GT (areas.size(), 10);
    for (auto r : areas)
    {
        EXPECT_FALSE (r.isEmpty());
        EXPECT_TRUE (fitted.contains (r)) << r.toString();
        EXPECT_LT (r.getWidth() * r.getHeight(),
                   fitted.getWidth() * fitted.getHeight()); // never the whole window
    }

    areas.clear();
    for (int i = 0; i < 30; ++i)
        e->tick (1.0f / 30.0f);
    EXPECT_TRUE (areas.isEmpty());
}

TEST_F (ScenePixels, TheSwingRepaintsOnlyBagAndTube)
{
    auto e = editorAt (0.0f, 900, 600);
    SlantwellEditorProbe probe{*e};
    juce::RectangleList<int> areas;
    e->onRepaintArea = [&] (juce::Rectangle<int> r) { areas.add (r); };
    const auto toLocal = probe.designToLocal();
    auto local = [&] (juce::Rectangle<float> design)
    { return slantwell::localRepaintArea (design, toLocal, e->fittedBounds()); };

    setTilt (processor, 0.6f);
    // The bag knocked with the tilt still: its old and new bounds and the tube's, nothing else.
    for (int i = 0; i < 60; ++i)
        e->tick (1.0f / 30.0f);
    ASSERT_EQ (e->animation().shownTilt, e->animation().drawnTilt);
    probe.scene().bagVelocity = 30.0f;
    const auto t = e->animation().drawnTilt;
    const auto before = e->geometry().swingLayerBounds (t, e->animation().drawnBagAngle);
    areas.clear();
    e->tick (1.0f / 30.0f);
    const auto after = e->geometry().swingLayerBounds (t, e->animation().drawnBagAngle);
    ASSERT_FALSE (areas.isEmpty());

    juce::RectangleList<int> allowed;
    for (size_t i = 0; i < before.size(); ++i)
        allowed.add (local (slantwell::unionSkippingEmpty (before[i], after[i])));
    for (auto r : areas)
        EXPECT_TRUE (allowed.containsRectangle (r)) << r.toString();
    EXPECT_FALSE (areas.intersects (local (e->geometry().layout.bed.reduced (40.0f)))) << "the bed stays";
}

TEST_F (ScenePixels, RenderCachesFollowTheWindowAndAreFreedOnAResize)
{
    // Face and scene buffer one device image each of the window, the wheel one small picture.
    auto e = editorAt (0.3f, 1800, 1200);
    SlantwellEditorProbe probe{*e};
    EXPECT_EQ (probe.renderCacheBytes(), 0u) << "nothing before the first paint";

    const auto first = renderEditor (*e);
    const auto window = (size_t) 1800 * 1200 * 4;
    const auto held = probe.renderCacheBytes();
    EXPECT_GE (held, 2 * window);
    EXPECT_LT (held, 2 * window + window / 8);
    std::printf ("render caches at 1800 x 1200: %.1f MB\n", (double) held / (1024.0 * 1024.0));

    e->setSize (900, 600);
    EXPECT_EQ (probe.renderCacheBytes(), 0u) << "a resize lets the pictures of the old size go";
    renderEditor (*e, 2.0f);
    EXPECT_GE (probe.renderCacheBytes(), 2 * window) << "made again at the new size and scale";

    // Back at the first size the picture is the same as before.
    e->setSize (1800, 1200);
    const auto again = renderEditor (*e);
    for (int y = 0; y < again.getHeight(); y += 7)
        for (int x = 0; x < again.getWidth(); x += 7)
            ASSERT_EQ (again.getPixelAt (x, y), first.getPixelAt (x, y)) << x << ", " << y;
}
