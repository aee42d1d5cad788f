// Proves the bed scene's transforms against the product's layout numbers: the matrices and
// landing points at full tilt, the frame choice and mix, the supersampling factor, and the
// geometric promises the art relies on (legs meet the frame, the tube meets bag and bed, the
// hole stays on its ellipse), plus the repaint bounds.
#include "LayoutFixture.h"
#include "editor/WheelFrames.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace slantwell;

namespace
{
struct Matrix
{
    float a, b, c, d, e, f;
};

// The linear part and the shift have separate tolerances because a linear error is multiplied by
// the coordinate: 1e-5 at x = 500 moves a point by 0.005 px.
void expectMatrix (const juce::AffineTransform& m, Matrix x, float linearTol, float shiftTol)
{
    EXPECT_NEAR (m.mat00, x.a, linearTol);
    EXPECT_NEAR (m.mat01, x.b, linearTol);
    EXPECT_NEAR (m.mat02, x.c, shiftTol);
    EXPECT_NEAR (m.mat10, x.d, linearTol);
    EXPECT_NEAR (m.mat11, x.e, linearTol);
    EXPECT_NEAR (m.mat12, x.f, shiftTol);
}

void expectPoint (juce::Point<float> p, float x, float y, float tol)
{
    EXPECT_NEAR (p.x, x, tol);
    EXPECT_NEAR (p.y, y, tol);
}

class BedGeometryTest : public ::testing::Test
{
protected:
    // Must stay declared before l, which refers to the layout inside geo: members are initialised
    // in declaration order.
    BedGeometry geo{tableLayout()};
    const BedLayout& l = geo.layout;
};
} // namespace

TEST_F (BedGeometryTest, AtRestEveryTransformIsTheIdentity)
{
    EXPECT_TRUE (geo.bedTransform (0.0f).isIdentity());
    EXPECT_TRUE (geo.wheelShift (0.0f).isIdentity());
    EXPECT_TRUE (geo.ringTransform (0.0f).isIdentity());
    EXPECT_TRUE (geo.holeOffset (0.0f).isIdentity());
    EXPECT_TRUE (geo.tubeTransform (0.0f, 0.0f).isIdentity());
    EXPECT_TRUE (geo.frameResidual (0.0f).isIdentity());
    EXPECT_TRUE (geo.bagTransform (0.0f).isIdentity());

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_TRUE (geo.legTransform (i, 0.0f).isIdentity()) << i;
        EXPECT_FALSE (geo.legLifted (i, 0.0f)) << i;
    }

    const auto frame = chooseWheelFrame (0.0f, l.frameTurn, 1.0f);
    EXPECT_FLOAT_EQ (frame.angle, 54.0f);
    EXPECT_TRUE (frame.exactlyOnFrame());
    EXPECT_EQ (wheelFrameName (frame.nearest), "wheelframe09");
}

TEST_F (BedGeometryTest, FullTiltMatricesAndLandingPoints)
{
    struct Case
    {
        float t;
        Matrix bed;
        // These expectations depend on each other: the darker tilt leaves the pivot at (509.77,
        // 280.47), the brighter one takes it to (507.386, 237.975), and the difference, (-2.384,
        // -42.495), is the wheel shift.
        juce::Point<float> pivot, wheelShift, holeCentre;
        bool lifted[4];
    };

    // 0.996195 and 0.0871557 are the cosine and sine of 5 degrees. With y pointing down, the
    // positive mat01 at t = +1 means an anticlockwise turn.
    const Case cases[] = {
        {+1.0f,
         {0.996195f, 0.0871557f, -24.8884f, -0.0871557f, 0.996195f, 3.00189f},
         {507.386f, 237.975f},
         {-2.384f, -42.495f},
         {530.42f, 275.20f},
         {true, true, true, true}},
        {-1.0f,
         {0.996195f, -0.0871557f, 26.3844f, 0.0871557f, 0.996195f, -43.3621f},
         {509.77f, 280.47f},
         {0.0f, 0.0f},
         {474.48f, 311.75f},
         {true, true, true, false}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.t);
        expectMatrix (geo.bedTransform (c.t), c.bed, 1e-5f, 2e-4f);
        expectPoint (l.pivot.transformedBy (geo.bedTransform (c.t)), c.pivot.x, c.pivot.y, 2e-3f);

        const auto shift = geo.wheelShift (c.t);
        EXPECT_NEAR (shift.mat00, 1.0f, 1e-6f);
        EXPECT_NEAR (shift.mat01, 0.0f, 1e-6f);
        expectPoint ({shift.mat02, shift.mat12}, c.wheelShift.x, c.wheelShift.y, 2e-3f);

        expectPoint (l.holeCentre.transformedBy (geo.holeOffset (c.t)), c.holeCentre.x, c.holeCentre.y,
                     1e-2f);

        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (geo.legLifted (i, c.t), c.lifted[i]) << "leg " << i;
    }
}

TEST_F (BedGeometryTest, BedBeyondFullTiltStaysAtFullTilt)
{
    // The angle is clamped; only the brighter lift would run on without min (t, 1).
    const auto a = geo.bedTransform (1.0f);
    const auto b = geo.bedTransform (1.7f);
    expectMatrix (b, {a.mat00, a.mat01, a.mat02, a.mat10, a.mat11, a.mat12}, 1e-6f, 1e-4f);

    const auto c = geo.bedTransform (-1.0f);
    const auto d = geo.bedTransform (-3.0f);
    expectMatrix (d, {c.mat00, c.mat01, c.mat02, c.mat10, c.mat11, c.mat12}, 1e-6f, 1e-4f);
}

TEST_F (BedGeometryTest, WheelFrameChoiceAndMix)
{
    struct Case
    {
        float t, angle;
        const char* nearest;
        const char* neighbour;
        float residual, weight;
    };

    // The angle is 54 + 135 t with t held to -1..1, and frames are 6 degrees apart. At t = 1, 189
    // / 6 = 31.5 rounds up to 32, which wraps to frame 2 with 189 - 192 = -3 degrees left; at t =
    // -1, -13.5 also rounds up, to -13, again frame 2. At t = 0.02 the remaining 2.7 degrees are
    // 0.3 short of the midpoint, so a blend width of 1 gives 0.5 x (1 - 0.3) = 0.35.
    const Case cases[] = {
        {+1.0f, 189.0f, "wheelframe02", "wheelframe01", -3.0f, 0.5f},
        {-1.0f, -81.0f, "wheelframe02", "wheelframe01", -3.0f, 0.5f},
        {0.02f, 56.7f, "wheelframe09", "wheelframe10", 2.7f, 0.35f},
        {0.5f, 121.5f, "wheelframe05", "wheelframe05", 1.5f, 0.0f},
        {0.0f, 54.0f, "wheelframe09", "wheelframe09", 0.0f, 0.0f},
        {-2.0f, -81.0f, "wheelframe02", "wheelframe01", -3.0f, 0.5f},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.t);
        const auto f = chooseWheelFrame (c.t, l.frameTurn, 1.0f);
        EXPECT_NEAR (f.angle, c.angle, 1e-4f);
        EXPECT_EQ (wheelFrameName (f.nearest), c.nearest);
        EXPECT_EQ (wheelFrameName (f.neighbour), c.neighbour);
        EXPECT_NEAR (f.residual, c.residual, 1e-4f);
        EXPECT_NEAR (f.weight, c.weight, 1e-4f);
    }

    // The mix is continuous where the nearest frame changes: just either side of the
    // midpoint the same two frames are mixed about half and half.
    const auto below = chooseWheelFrame (0.0f, 56.999f, 1.0f);
    // At tilt 0 the angle is simply the second argument, so the two calls straddle 57 degrees,
    // midway between frames 9 and 10. The frames swap roles there, and the picture doesn't jump
    // only because the weight is near 0.5 on both sides.
    const auto above = chooseWheelFrame (0.0f, 57.001f, 1.0f);
    EXPECT_EQ (below.nearest, 9);
    EXPECT_EQ (below.neighbour, 10);
    EXPECT_EQ (above.nearest, 10);
    EXPECT_EQ (above.neighbour, 9);
    EXPECT_NEAR (below.weight, 0.5f, 1e-3f);
    EXPECT_NEAR (above.weight, 0.5f, 1e-3f);

    // No blend width: never a mix.
    EXPECT_EQ (chooseWheelFrame (1.0f, l.frameTurn, 0.0f).weight, 0.0f);
}

TEST (WheelFrames, FrameNamesWrapForEveryInteger)
{
    // The wrap must not go negative: in C++ -16 % 15 is -1, which has to become 14, so a plain
    // remainder would fail on negative rows.
    const std::pair<int, const char*> cases[] = {
        {0, "wheelframe00"},   {9, "wheelframe09"},   {14, "wheelframe14"},  {15, "wheelframe00"},
        {32, "wheelframe02"},  {-1, "wheelframe14"},  {-13, "wheelframe02"}, {-14, "wheelframe01"},
        {-15, "wheelframe00"}, {-16, "wheelframe14"}, {-31, "wheelframe14"},
    };

    for (const auto& [n, name] : cases)
        EXPECT_EQ (wheelFrameName (n), name) << n;
}

TEST (WheelFrames, SupersamplingGivesAboutThreePixelsPerDesignPixel)
{
    struct Case
    {
        float contentScale, physicalScale;
        int n;
    };

    // The factor is 3 divided by the product of the scales, held within 1 to 4: 1.5 x 1 gives 2,
    // 0.5 would give 6 and stops at 4, and 3 x 2 would give 0.5 and is raised to 1.
    const Case cases[] = {
        {1.0f, 1.0f, 3}, {1.5f, 2.0f, 1}, {1.5f, 1.0f, 2}, {0.75f, 1.0f, 4},
        {0.5f, 1.0f, 4}, {0.1f, 1.0f, 4}, {1.0f, 3.0f, 1}, {3.0f, 2.0f, 1},
    };

    for (const auto& c : cases)
        EXPECT_EQ (supersampleFactor (c.contentScale * c.physicalScale), c.n)
            << c.contentScale << " x " << c.physicalScale;
}

TEST_F (BedGeometryTest, TubeFollowsTheBagAndTheBed)
{
    // With the bed level the foot must stay put: the x shift cancels at y = 12.6367 / 0.0537368,
    // about 235.2, the foot's height. Points above it move sideways in proportion to their
    // distance from it.
    expectMatrix (geo.tubeTransform (0.0f, 5.0f), {1.0f, 0.0537368f, -12.6367f, 0.0f, 1.00063f, -0.147678f},
                  2e-5f, 2e-3f);

    // Whatever the tilt and swing, the top lands on the bag's outlet and the foot on the bed.
    for (float t : {-1.0f, -0.4f, 0.0f, 0.3f, 1.0f})
        for (float b : {-9.0f, -2.0f, 0.0f, 4.0f, 9.0f})
        {
            SCOPED_TRACE (juce::String (t) + " / " + juce::String (b));
            // Two landing points settle four of the six coefficients. Zero in mat10 and, as in the
            // matrix above, 1 in mat00 settle the rest.
            const auto m = geo.tubeTransform (t, b);
            const auto top = l.tubeTop.transformedBy (geo.bagTransform (b));
            const auto end = l.tubeEnd.transformedBy (geo.bedTransform (t));
            expectPoint (l.tubeTop.transformedBy (m), top.x, top.y, 1e-3f);
            expectPoint (l.tubeEnd.transformedBy (m), end.x, end.y, 1e-3f);
            EXPECT_EQ (m.mat10, 0.0f); // sheared in x, never rotated
        }

    // Top and end within a pixel of each other vertically: left untransformed.
    auto flat = l;
    // flat is a copy, so the fixture's layout is untouched. Shear and stretch depend on dividing
    // by the height between top and foot, which blows up near zero. Tilt and swing are non-zero
    // below, so only the small height can explain the identity.
    flat.tubeEnd.y = flat.tubeTop.y + 0.5f;
    EXPECT_TRUE (BedGeometry (flat).tubeTransform (1.0f, 5.0f).isIdentity());
}

TEST_F (BedGeometryTest, LegsMeetTheFrameAndTheFloor)
{
    for (float t : {-1.0f, -0.6f, -0.05f, 0.05f, 0.5f, 1.0f})
        for (int i = 0; i < 4; ++i)
        {
            SCOPED_TRACE (juce::String (t) + " leg " + juce::String (i));
            const auto s = l.legSplit[(size_t) i];
            const auto s2 = s.transformedBy (geo.bedTransform (t));
            const auto leg = geo.legTransform (i, t);

            // The leg's top follows the frame sideways.
            EXPECT_NEAR (s.transformedBy (leg).x, s2.x, 1e-3f);

            // y grows downwards, so a smaller s2.y means the frame has risen at this leg. The leg
            // then only slides sideways and the inner tube fills the gap; where the frame sinks,
            // the leg's top must follow it down.
            if (s.y > s2.y)
            {
                // Lifted top: the leg stands on the floor (no vertical move).
                EXPECT_EQ (leg.mat12, 0.0f);
                EXPECT_TRUE (leg.mat00 == 1.0f && leg.mat11 == 1.0f && leg.mat01 == 0.0f);
            }
            else
            {
                EXPECT_NEAR (s.transformedBy (leg).y, s2.y, 1e-3f);
            }

            if (geo.legLifted (i, t))
            {
                // The inner tube runs from the lifted split point to 1.5 px below the leg's
                // unmoved top, narrowed to 72 % about the split point.
                const auto inner = l.legInner[(size_t) i];
                const auto m = geo.legInnerTransform (i, t);
                // These sums use only mat11 and mat12, which is enough without skew. For a split
                // point at y = 345.7 raised by 10 px, the tube runs from 335.7 to 347.2; the last
                // 1.5 px overlap the leg so that no gap opens.
                EXPECT_NEAR (inner.getY() * m.mat11 + m.mat12, s2.y, 1e-3f);
                EXPECT_NEAR (inner.getBottom() * m.mat11 + m.mat12, s.y + 1.5f, 1e-3f);
                EXPECT_NEAR (s.x * m.mat00 + m.mat02, s2.x, 1e-3f);
                EXPECT_FLOAT_EQ (m.mat00, 0.72f);
            }
        }
}

TEST_F (BedGeometryTest, HoleTravelsOnItsEllipseAndFramesTurnWithinIt)
{
    // This rectangle is not a bounding box: its position serves as the ellipse's centre and its
    // width and height as the two radii.
    const auto& h = l.holeRing;
    const auto phi = toRadians (l.holeRingTilt);

    // Where a point lies relative to the tilted ellipse: 1 on it.
    auto ellipseRadius = [&] (juce::Point<float> p)
    {
        const auto local = (p - h.getPosition()).rotatedAboutOrigin (-phi);
        return std::hypot (local.x / h.getWidth(), local.y / h.getHeight());
    };

    EXPECT_NEAR (ellipseRadius (l.holeCentre), 1.0f, 2e-3f); // the art's start point

    for (float t : {-1.0f, -0.5f, -0.01f, 0.2f, 0.75f, 1.0f})
    {
        SCOPED_TRACE (t);
        // ringTransform already includes the wheel shift. followedBy applies its argument last, so
        // the inverted shift takes the point back to the resting ring before it is measured.
        const auto onRing =
            l.holeCentre.transformedBy (geo.ringTransform (t).followedBy (geo.wheelShift (t).inverted()));
        EXPECT_NEAR (ellipseRadius (onRing), ellipseRadius (l.holeCentre), 1e-3f);
    }

    // Brighter turns clockwise (the hole goes right over the top), darker anticlockwise.
    EXPECT_GT (l.holeCentre.transformedBy (geo.holeOffset (0.1f)).x, l.holeCentre.x);
    EXPECT_LT (l.holeCentre.transformedBy (geo.holeOffset (-0.1f)).x, l.holeCentre.x);

    // The in-between frame rotation keeps the pivot, keeps the ellipse and composes.
    const auto r = geo.frameResidual (2.5f);
    expectPoint (l.framePivot.transformedBy (r), l.framePivot.x, l.framePivot.y, 1e-3f);
    EXPECT_NEAR (ellipseRadius (l.holeCentre.transformedBy (r)), ellipseRadius (l.holeCentre), 1e-3f);
    // Turns about the same pivot on the same ellipse add up: 1 + 1.5 = 2.5 degrees.
    const auto twice = geo.frameResidual (1.0f).followedBy (geo.frameResidual (1.5f));
    expectMatrix (twice, {r.mat00, r.mat01, r.mat02, r.mat10, r.mat11, r.mat12}, 1e-5f, 2e-3f);

    // Darker (no wheel shift), a 6-degree frame turn moves the hole as far as the ring does.
    const auto frameStep = l.holeCentre.transformedBy (geo.frameResidual (-wheelFrameStepDegrees));
    // ringTransform takes a tilt, not an angle. Full tilt turns the wheel 135 degrees, so 6
    // degrees darker is t = -6 / 135, about -0.044.
    const auto ringStep =
        l.holeCentre.transformedBy (geo.ringTransform (-wheelFrameStepDegrees / wheelTurnDegrees));
    expectPoint (frameStep, ringStep.x, ringStep.y, 1e-2f);
}

TEST_F (BedGeometryTest, EmptyHoleRingLeavesOnlyTheWheelShift)
{
    auto noRing = l;
    noRing.holeRing = {};
    const BedGeometry g (noRing);

    for (float t : {-1.0f, 0.5f, 1.0f})
    {
        const auto ring = g.ringTransform (t);
        const auto shift = g.wheelShift (t);
        // Zero tolerance demands equal values. An empty ring has zero radii, so no turn can be
        // worked out from it and only the shift may remain.
        expectMatrix (ring, {shift.mat00, shift.mat01, shift.mat02, shift.mat10, shift.mat11, shift.mat12}, 0,
                      0);
    }

    EXPECT_TRUE (g.frameResidual (2.0f).isIdentity());
}

TEST_F (BedGeometryTest, RepaintBoundsCoverWhatMovesAndStayInTheDesign)
{
    const juce::Rectangle<float> design (0, 0, 600, 400);

    for (float t : {-1.0f, -0.3f, 0.0f, 0.6f, 1.0f})
        for (float b : {-9.0f, 0.0f, 9.0f})
        {
            SCOPED_TRACE (juce::String (t) + " / " + juce::String (b));
            const auto scene = geo.sceneBounds (t, b);
            EXPECT_TRUE (design.contains (scene));
            // Transforming a rectangle gives the upright box round its turned corners, so
            // containing that box covers the tilted picture.
            EXPECT_TRUE (scene.contains (l.bed.transformedBy (geo.bedTransform (t))));
            EXPECT_TRUE (scene.contains (l.face.transformedBy (geo.bedTransform (t))));
            EXPECT_TRUE (scene.contains (l.wheelFrames.transformedBy (geo.wheelShift (t))));
            EXPECT_TRUE (scene.contains (l.tube.transformedBy (geo.tubeTransform (t, b))));
            for (int i = 0; i < 4; ++i)
                EXPECT_TRUE (scene.contains (l.leg[(size_t) i].transformedBy (geo.legTransform (i, t))));

            const auto handle = geo.handleBounds (t);
            EXPECT_TRUE (handle.contains (l.handle.transformedBy (geo.holeOffset (t))));
            EXPECT_TRUE (handle.contains (l.hole.transformedBy (geo.holeOffset (t))));

            // The bag's bounds need the tilt as well as the swing because they include the tube,
            // whose foot rides on the bed.
            const auto bag = geo.bagBounds (t, b);
            EXPECT_TRUE (design.contains (bag));
            EXPECT_TRUE (bag.contains (l.bag.transformedBy (geo.bagTransform (b))));
            EXPECT_TRUE (bag.contains (l.tube.transformedBy (geo.tubeTransform (t, b))));
        }

    // Growing and uniting: 1.5 px round the handle at rest, and empty rectangles skipped.
    EXPECT_EQ (geo.handleBounds (0.0f), l.hole.getUnion (l.handle).expanded (1.5f));
    EXPECT_EQ (unionSkippingEmpty ({}, {1, 2, 3, 4}), juce::Rectangle<float> (1, 2, 3, 4));
    // Zero width counts as empty despite the height of 9; joining the corners would have stretched
    // the result to x = 5 and y = 14.
    EXPECT_EQ (unionSkippingEmpty ({5, 5, 0, 9}, {1, 2, 3, 4}), juce::Rectangle<float> (1, 2, 3, 4));
    // Shrinking by 3 per side would leave 2 - 6 = -4, so the size stops at 0.
    EXPECT_EQ (grownBy ({10, 10, 2, 2}, -3.0f), juce::Rectangle<float> (13, 13, 0, 0));
}

TEST (RepaintArea, MapsGrowsAndClipsToTheFittedArea)
{
    // 900 x 900 window: the design fits at 900 x 600, 150 px down.
    const juce::Rectangle<int> fitted (0, 150, 900, 600);
    const auto d = designToLocal (1.5f, fitted.getPosition());

    // 100 x 1.5 = 150 across, 150 + 150 = 300 down, and 15 x 30 in size; 2 px more on each side
    // gives the expected area.
    EXPECT_EQ (localRepaintArea ({100.0f, 100.0f, 10.0f, 20.0f}, d, fitted),
               juce::Rectangle<int> (148, 298, 19, 34));
    // The edges at 150.3 and 165.3 round outwards to 150 and 166, so with 2 px on each side the
    // width is 20.
    EXPECT_EQ (localRepaintArea ({100.2f, 100.2f, 10.0f, 20.0f}, d, fitted),
               juce::Rectangle<int> (148, 298, 20, 35));
    EXPECT_EQ (localRepaintArea ({0.0f, 0.0f, 5.0f, 5.0f}, d, fitted), juce::Rectangle<int> (0, 150, 10, 10));
    // The area starts at 897, 747 less 2 px and is cut off at the fitted edges, 900 and 750.
    EXPECT_EQ (localRepaintArea ({598.0f, 398.0f, 20.0f, 20.0f}, d, fitted),
               juce::Rectangle<int> (895, 745, 5, 5));
    // Emptiness has to be settled before growing, which would otherwise make this area 4 px wide.
    EXPECT_TRUE (localRepaintArea ({10.0f, 10.0f, 0.0f, 5.0f}, d, fitted).isEmpty());
    EXPECT_TRUE (localRepaintArea ({700.0f, 10.0f, 5.0f, 5.0f}, d, fitted).isEmpty());
}
