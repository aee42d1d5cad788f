#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <functional>

namespace slantwell
{
/** The bed scene's layout, in design pixels (600 x 400), as read from the "layout" object of
    "art.json". Rectangles are (x, y, width, height); points and single values are the first
    one or two numbers of an entry. A missing entry reads as zeros. */
struct BedLayout
{
    juce::Rectangle<float> bed, face;
    juce::Point<float> headPivot, pivot;
    float tiltDegrees = 0.0f;

    std::array<juce::Rectangle<float>, 4> leg, legInner;
    std::array<juce::Point<float>, 4> legSplit;

    juce::Rectangle<float> stand, bag, tube;
    juce::Point<float> hook, tubeTop, tubeEnd;

    juce::Rectangle<float> wheelFrames, wheelRim;
    juce::Rectangle<float> holeRing; // centre (x, y) and semi-axes (width, height)
    float holeRingTilt = 0.0f;       // degrees
    juce::Point<float> holeCentre, framePivot;
    float frameTurn = 0.0f; // degrees
    juce::Rectangle<float> hole, handle;

    /** Looks every entry up by name; rectFor returns the rectangle of a layout name, or
        (0, 0, 0, 0) when there is none. */
    static BedLayout read (const std::function<juce::Rectangle<float> (const juce::String&)>& rectFor);
};

/** Degrees to radians with the single-precision factor the scene uses throughout. */
inline float toRadians (float degrees) noexcept
{
    return degrees * 0.017453292f;
}

/** Every transform of the bed scene, as functions of the normalised tilt t (-1 darker ... +1
    brighter) and the bag's swing angle in degrees. All results map design pixels to design
    pixels; "A then B" is A.followedBy (B). */
class BedGeometry
{
public:
    BedGeometry() = default;
    explicit BedGeometry (const BedLayout& l) : layout (l) {}

    BedLayout layout;

    /** Brighter (t > 0): turns anticlockwise about "headPivot" and lifts 9 px at full tilt.
        Darker: turns clockwise about "pivot" at the foot end. Identity at t = 0. */
    juce::AffineTransform bedTransform (float t) const noexcept;

    /** The wheel assembly rides with the foot of the bed when brighter. */
    juce::AffineTransform wheelShift (float t) const noexcept;

    /** Carries the hole round the tilted "holeRing" ellipse by t x 135 degrees. */
    juce::AffineTransform ringTransform (float t) const noexcept;
    juce::AffineTransform holeOffset (float t) const noexcept;

    /** Shears and stretches the tube so its top stays on the bag and its foot on the bed. */
    juce::AffineTransform tubeTransform (float t, float bagDegrees) const noexcept;

    bool legLifted (int leg, float t) const noexcept;
    juce::AffineTransform legTransform (int leg, float t) const noexcept;
    juce::AffineTransform legInnerTransform (int leg, float t) const noexcept;

    /** Turns a wheel frame by delta degrees within the plane of the tilted ellipse. */
    juce::AffineTransform frameResidual (float deltaDegrees) const noexcept;

    /** The bag's swing about "hook". */
    juce::AffineTransform bagTransform (float bagDegrees) const noexcept;

    /** The bounds of each layer that moves with the tilt, in a fixed order (bed with face, tube,
        the four legs, the four inner tubes when lifted, the wheel, the hole with the handle):
        the old and new entries of one layer together are what a tilt change repaints of it. */
    std::array<juce::Rectangle<float>, 12> tiltLayerBounds (float t, float bagDegrees) const noexcept;
    /** The bag and the tube, the layers a swing moves. */
    std::array<juce::Rectangle<float>, 2> swingLayerBounds (float t, float bagDegrees) const noexcept;

    /** Design-pixel regions that change when the tilt or the bag moves. */
    juce::Rectangle<float> sceneBounds (float t, float bagDegrees) const noexcept;
    juce::Rectangle<float> handleBounds (float t) const noexcept;
    juce::Rectangle<float> bagBounds (float t, float bagDegrees) const noexcept;
};

/** Rectangle helpers for the repaint bounds: a union that skips empty rectangles, and growing
    that never leaves a negative size. */
juce::Rectangle<float> unionSkippingEmpty (juce::Rectangle<float> a, juce::Rectangle<float> b) noexcept;
juce::Rectangle<float> grownBy (juce::Rectangle<float> r, float g) noexcept;

/** The design-to-local transform: scale by the content scale, then move to the fitted area. */
juce::AffineTransform designToLocal (float contentScale, juce::Point<int> fittedTopLeft) noexcept;

/** The local pixels to repaint for a design rectangle: mapped, grown by 2 pixels and clipped
    to the fitted area. Empty when nothing needs painting. */
juce::Rectangle<int> localRepaintArea (juce::Rectangle<float> designArea,
                                       const juce::AffineTransform& designToLocalTransform,
                                       juce::Rectangle<int> fitted) noexcept;
} // namespace slantwell
