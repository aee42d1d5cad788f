#pragma once

#include "artkit/TransformedDraw.h"
#include "editor/WheelTurn.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace slantwell
{
/** Which of the 15 wheel frames to draw for a tilt. The frames show the wheel turned a further
    6 degrees each, so the picture repeats every 90 degrees; the remaining angle u (-3 ... +3)
    is drawn as an in-between rotation, and near the midpoint between two frames the
    neighbour frame fades in. */
struct WheelFrameChoice
{
    float angle = 0.0f;    // g: wheel angle in degrees, 54 at t = 0, 270 degrees end to end
    int nearest = 0;       // h: the nearest frame (unwrapped)
    float residual = 0.0f; // u = g - 6 h, degrees
    int neighbour = 0;     // m: the frame mixed in (h when w is 0)
    float weight = 0.0f;   // w: share of the neighbour, 0 ... 0.5

    bool exactlyOnFrame() const noexcept { return residual == 0.0f && weight == 0.0f; }
};

/** g = clamp (t) x 135 + frameTurn; h = floor (g / 6 + 0.5); the neighbour fades in over the
    last blendWidth degrees before the midpoint, reaching an even mix exactly there. */
WheelFrameChoice chooseWheelFrame (float t, float frameTurnDegrees, float blendWidthDegrees) noexcept;

/** The positive remainder of n modulo 15: which of the pictures frame n shows. */
int wheelFrameIndex (int n) noexcept;

/** "wheelframe" followed by wheelFrameIndex of n, two digits. */
juce::String wheelFrameName (int n);

/** Supersampling factor for q device pixels per design pixel: about three rendered pixels per
    design pixel (the density of the source pictures), 1 to 4. */
int supersampleFactor (float devicePixelsPerDesignPixel) noexcept;

/** Source pixels of a frame's picture, stretched over frameRect in design pixels, to device pixels. */
juce::AffineTransform framePictureToDevice (const juce::Image& src, juce::Rectangle<float> frameRect,
                                            const juce::AffineTransform& designToDevice);

/** Draws src (the picture of one wheel frame, stretched over frameRect in design pixels) under
    designToDevice into an image covering deviceBox, rendered n times larger and reduced by an
    n x n box filter. Transparent where nothing is drawn; a null image for an empty box. */
juce::Image renderFrameImage (const juce::Image& src, juce::Rectangle<float> frameRect,
                              const juce::AffineTransform& designToDevice, juce::Rectangle<int> deviceBox,
                              int n);

/** Reduces big (n times the size of out) into out: each channel is the rounded mean of its
    n x n block. */
void boxReduce (const juce::Image& big, juce::Image& out, int n);

/** True when a frame rendered n times larger at q device pixels per design pixel has its samples
    one picture pixel apart: q x n equals the picture's pixels per design pixel (within 0.1 %).
    Then the mean of each n x n block of samples is one sample of the picture box-filtered by n
    (boxFiltered) at the block's centre, but for the slight stretch of the turn within the
    ellipse (within a few levels). */
bool samplesOnPictureGrid (float q, int n, float picturePixelsPerDesignPixel) noexcept;

/** src (premultiplied ARGB) box-filtered by n: n - 1 pixels wider and higher, each pixel the
    rounded mean of the n x n block of src that ends at it (clear outside src). */
juce::Image boxFiltered (const juce::Image& src, int n);

/** The rectangle over which boxFiltered of src and n, drawn once a device pixel, stands in for
    src over frameRect rendered n times larger: each filtered pixel at the centre of its block. */
juce::Rectangle<float> boxFilteredRect (const juce::Image& src, juce::Rectangle<float> frameRect, int n);

/** The wheel frames' pictures box-filtered for one factor, each made on first use and kept while
    its picture and the factor stay the same. */
class FilteredFrames
{
public:
    struct Entry
    {
        juce::Image from, picture;
        qx::RowExtents extents;
    };

    /** The entry for frame index (0 ... wheelFrameCount - 1) made from src filtered by n. */
    const Entry& get (int index, const juce::Image& src, int n);
    void clear();
    size_t bytes() const noexcept;

private:
    Entry entries[wheelFrameCount];
    int factor = 0;
};

/** a = (L x b + (256 - L) x a + 128) >> 8 per 8-bit channel of the premultiplied pixels, with
    L = round (w x 256). Images of different sizes are left alone. */
void crossFade (juce::Image& a, const juce::Image& b, float w);

/** The pixels renderFrameImage gives for one frame, or crossFade gives for two, made in one pass
    with buffers kept from call to call: each supersampled row is drawn straight into the sums of
    its n x n blocks, and each row of block means, of one frame or of two mixed, is written out;
    the supersampled image is never held, and the clear parts of the pictures are skipped. */
class WheelFrameRenderer
{
public:
    struct Frame
    {
        juce::Image source;                      // the frame's picture; invalid leaves it transparent
        const qx::RowExtents* extents = nullptr; // of source, or none
        juce::AffineTransform designToDevice;    // as for renderFrameImage
    };

    /** Writes the box's width x height pixels at the top left of out (ARGB, at least that size):
        frame a, or when b is given, a and b mixed with weight w as crossFade mixes them. */
    void render (juce::Image& out, juce::Rectangle<float> frameRect, juce::Rectangle<int> box, int n,
                 const Frame& a, const Frame* b, float w);

    /** Bytes held by the buffers. */
    size_t bytes() const noexcept;

private:
    std::vector<juce::uint16> sums[2];
};
} // namespace slantwell
