#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace qx
{

/** Per row of a picture, the columns that hold any pixel that is not clear: first > last for a
    clear row. Lets a drawing skip the clear parts of a picture without reading them. */
struct RowExtents
{
    std::vector<int> first, last;

    static RowExtents of (const juce::Image& picture);
    bool isEmpty() const noexcept { return first.empty(); }
};

/** Draws src (premultiplied ARGB) under srcToDest (source pixels to destination pixels) over the
    pixels of dest (ARGB) inside clip, as JUCE's software renderer draws a transformed image at
    medium quality: each destination pixel centre sampled bilinearly with 8-bit weights, edge
    rows and columns clamped, the outline of the transformed picture antialiased, the result
    blended over the destination. It works on the pixels directly, without JUCE's edge tables
    and span interpolators, and skips transparent samples, for pictures drawn many times a
    second; results agree with JUCE's to about one level. */
void drawTransformedInto (juce::Image& dest, juce::Rectangle<int> clip, const juce::Image& src,
                          const juce::AffineTransform& srcToDest, const RowExtents* extents = nullptr);

/** Blends src (premultiplied ARGB) over dest at an integer offset, inside clip. */
void blendImageInto (juce::Image& dest, juce::Rectangle<int> clip, const juce::Image& src,
                     juce::Point<int> at);

/** Copies the pixels of src inside clip to the same place in dest (images of one size and format). */
void copyPixels (juce::Image& dest, const juce::Image& src, juce::Rectangle<int> clip);

} // namespace qx
