/*
 * Turns a tilt t and a bag angle into the affine transforms and repaint rectangles of a jointed
 * bed scene. BedLayout::read fills the layout by name, and the methods work from that layout and
 * their arguments alone, so the same call serves an old and a new tilt. bedTransform is the root:
 * the wheel, the legs and the tube's foot follow from where it takes their anchor points, while
 * the bag turns on its own. The bounds methods run layout rectangles through these transforms, and
 * localRepaintArea brings a design rectangle to local pixels.
 */
#include "editor/BedGeometry.h"

#include "editor/WheelTurn.h"

#include <cmath>

namespace slantwell
{
namespace
{
juce::Point<float> pointOf (juce::Rectangle<float> r) noexcept
{
    return r.getPosition();
}

bool hasArea (juce::Rectangle<float> r) noexcept
{
    return r.getWidth() > 0.0f && r.getHeight() > 0.0f;
}

juce::Rectangle<float> under (juce::Rectangle<float> r, const juce::AffineTransform& t) noexcept
{
    return r.transformedBy (t);
}
} // namespace

BedLayout BedLayout::read (const std::function<juce::Rectangle<float> (const juce::String&)>& rectFor)
{
    BedLayout l;
    l.bed = rectFor ("bed");
    l.face = rectFor ("face");
    l.headPivot = pointOf (rectFor ("headPivot"));
    l.pivot = pointOf (rectFor ("pivot"));
    l.tiltDegrees = rectFor ("tiltDegrees").getX();

    for (int i = 0; i < 4; ++i)
    {
        const juce::String leg ("leg" + juce::String (i));
        l.leg[(size_t) i] = rectFor (leg);
        l.legSplit[(size_t) i] = pointOf (rectFor (leg + "Split"));
        l.legInner[(size_t) i] = rectFor (leg + "Inner");
    }

    l.stand = rectFor ("stand");
    l.bag = rectFor ("bag");
    l.hook = pointOf (rectFor ("hook"));
    l.tube = rectFor ("tube");
    l.tubeTop = pointOf (rectFor ("tubeTop"));
    l.tubeEnd = pointOf (rectFor ("tubeEnd"));

    l.wheelFrames = rectFor ("wheelFrames");
    l.wheelRim = rectFor ("wheelRim");
    l.holeRing = rectFor ("holeRing");
    l.holeRingTilt = rectFor ("holeRingTilt").getX();
    l.holeCentre = pointOf (rectFor ("holeCentre"));
    l.framePivot = pointOf (rectFor ("framePivot"));
    l.frameTurn = rectFor ("frameTurn").getX();
    l.hole = rectFor ("hole");
    l.handle = rectFor ("handle");
    return l;
}

juce::AffineTransform BedGeometry::bedTransform (float t) const noexcept
{
    // theta = tiltDegrees x clamp (-t); positive turns clockwise on screen.
    const auto theta = toRadians (layout.tiltDegrees * juce::jlimit (-1.0f, 1.0f, -t));

    // The lift comes after the turn, so it goes straight up the screen. With tiltDegrees at 10 and
    // t at 0.5 the bed turns by -5 degrees and rises 4.5 px.
    if (t > 0.0f)
        return juce::AffineTransform::rotation (theta, layout.headPivot.x, layout.headPivot.y)
            .translated (0.0f, -9.0f * juce::jmin (t, 1.0f));

    return juce::AffineTransform::rotation (theta, layout.pivot.x, layout.pivot.y);
}

juce::AffineTransform BedGeometry::wheelShift (float t) const noexcept
{
    if (t <= 0.0f)
        return {};

    // Only the pivot's displacement is kept, so the wheel moves without turning with the bed.
    const auto moved = layout.pivot.transformedBy (bedTransform (t));
    return juce::AffineTransform::translation (moved - layout.pivot);
}

juce::AffineTransform BedGeometry::ringTransform (float t) const noexcept
{
    const auto alpha = toRadians (juce::jlimit (-1.0f, 1.0f, t) * wheelTurnDegrees);
    const auto& h = layout.holeRing;

    // An ellipse with a zero semi-axis gives a matrix that has no inverse, so only the shift is
    // applied then.
    if (alpha == 0.0f || ! hasArea (h))
        return wheelShift (t);

    // E maps the unit circle onto the tilted ellipse; conjugating a rotation by it moves a
    // point along the ellipse.
    const auto e = juce::AffineTransform::scale (h.getWidth(), h.getHeight())
                       .rotated (toRadians (layout.holeRingTilt))
                       .translated (h.getX(), h.getY());

    // Read from left to right: back to the unit circle, turn by alpha, out to the ellipse, then
    // along with the bed. The end of the first semi-axis is (1, 0) on the circle; a quarter turn
    // takes it to (0, 1), the end of the second.
    return e.inverted().rotated (alpha).followedBy (e).followedBy (wheelShift (t));
}

// Takes from the ring's transform only how far it moves the hole's centre, so hole and handle keep
// their shape and angle.
juce::AffineTransform BedGeometry::holeOffset (float t) const noexcept
{
    const auto moved = layout.holeCentre.transformedBy (ringTransform (t));
    return juce::AffineTransform::translation (moved - layout.holeCentre);
}

juce::AffineTransform BedGeometry::bagTransform (float bagDegrees) const noexcept
{
    return juce::AffineTransform::rotation (toRadians (bagDegrees), layout.hook.x, layout.hook.y);
}

juce::AffineTransform BedGeometry::tubeTransform (float t, float bagDegrees) const noexcept
{
    const auto a = layout.tubeTop;
    const auto b = layout.tubeEnd;

    // Both factors below are divided by this height.
    if (std::abs (a.y - b.y) < 1.0f)
        return {};

    const auto a2 = a.transformedBy (bagTransform (bagDegrees));
    const auto b2 = b.transformedBy (bedTransform (t));

    // x' = x + s (y - B.y) + (B2.x - B.x), y' = k (y - B.y) + B2.y: A goes to A2 and B to B2.
    const auto dy = a.y - b.y;
    // With A (10, 0), B (10, 100), A2 (15, 0) and B2 (10, 90), dy is -100, s is -0.05 and k is
    // 0.9. Point A then gives x' = 10 + 5 = 15 and y' = -90 + 90 = 0, which is A2.
    const auto s = ((a2.x - b2.x) - (a.x - b.x)) / dy;
    const auto k = (a2.y - b2.y) / dy;
    return {1.0f, s, b2.x - s * b.y - b.x, 0.0f, k, b2.y - k * b.y};
}

// y grows downwards, so a positive difference is a rise. Up to 0.25 px it doesn't count here,
// although legTransform already keeps such a leg on the floor.
bool BedGeometry::legLifted (int leg, float t) const noexcept
{
    const auto s = layout.legSplit[(size_t) juce::jlimit (0, 3, leg)];
    const auto s2 = s.transformedBy (bedTransform (t));
    return s.y - s2.y > 0.25f;
}

juce::AffineTransform BedGeometry::legTransform (int leg, float t) const noexcept
{
    const auto s = layout.legSplit[(size_t) juce::jlimit (0, 3, leg)];
    const auto bed = bedTransform (t);
    const auto s2 = s.transformedBy (bed);

    // A leg whose top rises stays on the floor and only follows the bed sideways.
    if (s.y > s2.y)
        return juce::AffineTransform::translation (s2.x - s.x, 0.0f);

    return bed;
}

juce::AffineTransform BedGeometry::legInnerTransform (int leg, float t) const noexcept
{
    const auto i = (size_t) juce::jlimit (0, 3, leg);
    const auto s = layout.legSplit[i];
    const auto inner = layout.legInner[i];
    const auto s2 = s.transformedBy (bedTransform (t));

    // Narrowed to 72 % about the split point's x; top edge at the lifted split point, bottom
    // edge 1.5 px below the leg's unmoved top, so the tube fills the gap.
    const auto narrow = 0.72f;
    // If the split point goes from y 300 to 294 and the inner tube is 15 px high, d is 7.5 / 15 =
    // 0.5: the top lands on 294 and the bottom on 301.5. The 0.01 floor avoids a division by zero
    // when the entry is missing.
    const auto d = (s.y + 1.5f - s2.y) / juce::jmax (inner.getHeight(), 0.01f);
    // In x, s.x maps to 0.72 s.x + s2.x - s.x + 0.28 s.x = s2.x, so the tube stays in line with
    // its shifted leg.
    return {narrow, 0.0f, s2.x - s.x + (1.0f - narrow) * s.x, 0.0f, d, s2.y - d * inner.getY()};
}

juce::AffineTransform BedGeometry::frameResidual (float deltaDegrees) const noexcept
{
    const auto& h = layout.holeRing;

    if (deltaDegrees == 0.0f || ! hasArea (h))
        return {};

    auto f = layout.framePivot;
    // A missing pivot reads as (0, 0), so that value selects the ring's centre instead.
    if (f.x == 0.0f && f.y == 0.0f)
        f = h.getPosition();

    // No translation here, unlike in ringTransform: the pivot goes to the origin first and back
    // last, which makes it the fixed point.
    const auto s =
        juce::AffineTransform::scale (h.getWidth(), h.getHeight()).rotated (toRadians (layout.holeRingTilt));

    return juce::AffineTransform::translation (-f.x, -f.y)
        .followedBy (s.inverted())
        .rotated (toRadians (deltaDegrees))
        .followedBy (s)
        .translated (f.x, f.y);
}

juce::Rectangle<float> BedGeometry::handleBounds (float t) const noexcept
{
    const auto offset = holeOffset (t);
    return grownBy (unionSkippingEmpty (under (layout.hole, offset), under (layout.handle, offset)), 1.5f);
}

juce::Rectangle<float> BedGeometry::bagBounds (float t, float bagDegrees) const noexcept
{
    return grownBy (unionSkippingEmpty (under (layout.bag, bagTransform (bagDegrees)),
                                        under (layout.tube, tubeTransform (t, bagDegrees))),
                    1.5f);
}

// The slots are fixed, so entry n of two calls is the same layer. Slot 6 + i stays an empty
// rectangle while leg i isn't lifted.
std::array<juce::Rectangle<float>, 12> BedGeometry::tiltLayerBounds (float t, float bagDegrees) const noexcept
{
    const auto bed = bedTransform (t);
    std::array<juce::Rectangle<float>, 12> r;
    r[0] = grownBy (unionSkippingEmpty (under (layout.bed, bed), under (layout.face, bed)), 1.5f);
    r[1] = grownBy (under (layout.tube, tubeTransform (t, bagDegrees)), 1.5f);

    for (int i = 0; i < 4; ++i)
    {
        r[(size_t) (2 + i)] = grownBy (under (layout.leg[(size_t) i], legTransform (i, t)), 1.5f);
        if (legLifted (i, t))
            r[(size_t) (6 + i)] =
                grownBy (under (layout.legInner[(size_t) i], legInnerTransform (i, t)), 1.5f);
    }

    r[10] = grownBy (under (grownBy (layout.wheelFrames, 5.0f), wheelShift (t)), 1.5f);
    r[11] = handleBounds (t);
    return r;
}

std::array<juce::Rectangle<float>, 2> BedGeometry::swingLayerBounds (float t, float bagDegrees) const noexcept
{
    return {grownBy (under (layout.bag, bagTransform (bagDegrees)), 1.5f),
            grownBy (under (layout.tube, tubeTransform (t, bagDegrees)), 1.5f)};
}

juce::Rectangle<float> BedGeometry::sceneBounds (float t, float bagDegrees) const noexcept
{
    const auto bed = bedTransform (t);

    auto r = unionSkippingEmpty (under (layout.bed, bed), under (layout.face, bed));
    r = unionSkippingEmpty (r, under (layout.tube, tubeTransform (t, bagDegrees)));

    // The margins add up: by the end the wheel frames have 5 + 1.5 + 1.5 = 8 px, and the handle,
    // already grown in handleBounds, has 4.5 px.
    const auto wheel =
        unionSkippingEmpty (under (grownBy (layout.wheelFrames, 5.0f), wheelShift (t)), handleBounds (t));
    r = unionSkippingEmpty (r, grownBy (wheel, 1.5f));

    for (int i = 0; i < 4; ++i)
    {
        r = unionSkippingEmpty (r, under (layout.leg[(size_t) i], legTransform (i, t)));

        if (legLifted (i, t))
            r = unionSkippingEmpty (r, under (layout.legInner[(size_t) i], legInnerTransform (i, t)));
    }

    return grownBy (r, 1.5f);
}

juce::Rectangle<float> unionSkippingEmpty (juce::Rectangle<float> a, juce::Rectangle<float> b) noexcept
{
    if (! hasArea (b))
        return a;
    if (! hasArea (a))
        return b;
    return a.getUnion (b);
}

// Growing gives even a zero-size rectangle an area (1.5 makes it 3 x 3), after which
// unionSkippingEmpty no longer skips it.
juce::Rectangle<float> grownBy (juce::Rectangle<float> r, float g) noexcept
{
    return {r.getX() - g, r.getY() - g, juce::jmax (0.0f, r.getWidth() + 2.0f * g),
            juce::jmax (0.0f, r.getHeight() + 2.0f * g)};
}

juce::AffineTransform designToLocal (float contentScale, juce::Point<int> fittedTopLeft) noexcept
{
    return juce::AffineTransform::scale (contentScale)
        .translated ((float) fittedTopLeft.x, (float) fittedTopLeft.y);
}

juce::Rectangle<int> localRepaintArea (juce::Rectangle<float> designArea,
                                       const juce::AffineTransform& designToLocalTransform,
                                       juce::Rectangle<int> fitted) noexcept
{
    if (! hasArea (designArea))
        return {};

    // Rounds outwards before the 2 px are added: at scale 1, a span from 10.3 to 20.6 becomes 10
    // to 21, then 8 to 23.
    const auto m = designArea.transformedBy (designToLocalTransform).getSmallestIntegerContainer();
    const juce::Rectangle<int> grown (m.getX() - 2, m.getY() - 2, juce::jmax (0, m.getWidth() + 4),
                                      juce::jmax (0, m.getHeight() + 4));
    return grown.getIntersection (fitted);
}
} // namespace slantwell
