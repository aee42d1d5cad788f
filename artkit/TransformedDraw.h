#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace qx
{

/** Per row of a picture, the columns that hold any pixel that is not clear (first > last for a
    clear row), and per block of blockSize x blockSize pixels whether any is not clear. Lets a
    drawing skip the clear parts of a picture without reading them.

    Also, per pixel (x, y), how many 2 x 2 squares from the one at (x, y) on along its two rows
    hold one colour throughout (clear counting as a colour): a run of n means the pixels of rows y
    and y + 1 in columns x ... x + n are all alike (0 where the square at (x, y) is not uniform, at
    most maxRun). A bilinear sample whose taps all lie in such a run is that colour exactly, so a
    drawing can fill it (or, where it is clear, skip it) without reading the taps. The runs are kept
    only for a picture where two fifths or more of what is not clear starts a run of longRun squares
    or more: elsewhere looking them up would cost the drawing more than they save. */
struct RowExtents
{
    static constexpr int blockShift = 3, blockSize = 1 << blockShift;
    static constexpr int maxRun = 255, longRun = 16;

    std::vector<int> first, last;
    std::vector<int> firstInBlockRow, lastInBlockRow; // the same over each blockSize rows
    std::vector<juce::uint64> blocks; // a bit per block, 1 where any pixel is not clear: row by row,
    int blockWords = 0;            // blockWords words to a row, block column c in bit c % 64 of word c / 64
    std::vector<juce::uint8> runs; // row by row, width to a row (none for the last row)
    // How many outer rows (top, bottom) and columns (left, right) are clear throughout.
    int clearTop = 0, clearRight = 0, clearBottom = 0, clearLeft = 0;

    static RowExtents of (const juce::Image& picture);
    bool isEmpty() const noexcept { return first.empty(); }

    /** True when every pixel of the picture in columns x0 ... x1 and rows y0 ... y1 (inclusive,
        inside the picture) is clear. */
    bool isClear (int x0, int y0, int x1, int y1) const noexcept
    {
        const auto c0 = x0 >> blockShift, c1 = x1 >> blockShift;
        const auto w0 = c0 >> 6, w1 = c1 >> 6;
        const auto low = ~juce::uint64 (0) << (c0 & 63), high = ~juce::uint64 (0) >> (63 - (c1 & 63));

        for (auto r = y0 >> blockShift; r <= y1 >> blockShift; ++r)
        {
            const auto* row = blocks.data() + (size_t) (r * blockWords);
            if (w0 == w1)
            {
                if ((row[w0] & low & high) != 0)
                    return false;
                continue;
            }
            if ((row[w0] & low) != 0 || (row[w1] & high) != 0)
                return false;
            for (auto w = w0 + 1; w < w1; ++w)
                if (row[w] != 0)
                    return false;
        }
        return true;
    }
};

struct TapTrack;

/** A picture (premultiplied ARGB) prepared for drawing under one transform (source pixels to
    destination pixels) into ARGB pixels, as JUCE's software renderer draws a transformed image at
    medium quality: each destination pixel centre sampled bilinearly with 8-bit weights, edge rows
    and columns clamped, the outline of the transformed picture antialiased, the result blended over
    the destination. It works on the pixels directly, without JUCE's edge tables and span
    interpolators, skips transparent samples, and handles the fully covered middle of each row four
    pixels at a time; results agree with JUCE's to within two levels.

    What a destination pixel receives depends only on the picture, the transform and the pixel, never
    on the row span or clip it is drawn in, so a picture drawn in pieces equals one drawn whole. The
    picture's pixels must outlive the drawer (it keeps the image, not a copy of its pixels). */
class TransformedDrawer
{
public:
    TransformedDrawer (const juce::Image& src, const juce::AffineTransform& srcToDest,
                       const RowExtents* extents = nullptr);

    /** The destination pixels the picture can touch; empty when there is nothing to draw. */
    juce::Rectangle<int> bounds() const noexcept { return area; }

    /** True when some pixel of destArea may be drawn: it meets the bounds and, with the picture's
        block map, the source pixels it samples (with a pixel to spare) are not all clear. */
    bool touches (juce::Rectangle<int> destArea) const noexcept;

    /** True when both draw the same picture under the same transform (or both draw nothing). */
    bool drawsLike (const TransformedDrawer& other) const noexcept
    {
        return source == other.source && inverse == other.inverse && area == other.area;
    }

    /** Blends the picture over columns [x0, x1) of destination row y; line points at the row's
        pixel 0 (4 bytes a pixel). Returns the columns it may have changed (empty when none). */
    juce::Range<int> blendRow (juce::uint8* line, int y, int x0, int x1) const noexcept;

    /** Adds what blendRow would draw over clear pixels of row y, columns [x0, x1), into sums:
        4 channels a block of n columns, sums[(column / n) * 4 + channel] (block 0 at column 0).
        Returns the columns it may have added to (empty when none). */
    juce::Range<int> accumulateRow (juce::uint16* sums, int n, int y, int x0, int x1) const noexcept;

    /** Blends the picture over the pixels of dest (an ARGB image's data) inside clip. */
    void blendInto (const juce::Image::BitmapData& dest, juce::Rectangle<int> clip) const noexcept;

private:
    struct Edge
    {
        float a = 0.0f, b = 0.0f, c = 0.0f; // signed distance to the outline, positive inside: a x + b y + c
    };

    juce::PixelARGB sampleAt (int column, float cy) const noexcept;
    juce::uint32 coverageLevel (int column, float cy) const noexcept;
    template <class Sink> juce::Range<int> drawRow (const Sink&, int y, int x0, int x1) const noexcept;
    template <class Sink> void drawEdgePixel (const Sink&, int column, float cy) const noexcept;
    template <class Sink> void drawCovered (const Sink&, int column, float cy) const noexcept;
    template <class Sink>
    void drawMiddle (const Sink&, int begin, int end, float cy, const TapTrack&) const noexcept;
    bool chunkIsClear (const TapTrack&, int column, int chunkEnd) const noexcept;
    bool trimToPicture (int& first, int& last, float cy) const noexcept;
    friend struct TransformedDrawerMiddle;

    juce::Image source;
    const juce::uint8* pixels = nullptr;
    int lineStride = 0, width = 0, height = 0;
    const RowExtents* rowExtents = nullptr;
    const juce::uint8* uniformRuns = nullptr; // rowExtents' runs, where they fit the picture
    juce::AffineTransform inverse;
    float columnsPerSourceColumn = 0.0f; // 1 / inverse.mat00, or 0 where a row runs nearly down the picture
    Edge edges[4];                       // along the picture's top, right, bottom and left sides
    bool edgeShows[4] = {true, true, true, true}; // false where the pixels an edge crosses sample clear only
    juce::Rectangle<int> area;
};

/** Whether drawings may take their samples in 256-bit vector lanes where the processor has them
    (they may by default); both ways give the same pixels. For tests and measurements. */
void allowWideLanes (bool allowed) noexcept;
/** True when drawings take their samples in 256-bit lanes now. */
bool usesWideLanes() noexcept;

/** Draws src under srcToDest over the pixels of dest (ARGB) inside clip, as TransformedDrawer does. */
void drawTransformedInto (juce::Image& dest, juce::Rectangle<int> clip, const juce::Image& src,
                          const juce::AffineTransform& srcToDest, const RowExtents* extents = nullptr);

/** Blends count premultiplied ARGB pixels of src over those of dest, as PixelARGB::blend does. */
void blendPixelsOver (juce::uint8* dest, const juce::uint8* src, int count) noexcept;

/** Blends src (premultiplied ARGB) over dest (ARGB) at an integer offset, inside clip, as
    PixelARGB::blend does. */
void blendImageInto (juce::Image& dest, juce::Rectangle<int> clip, const juce::Image& src,
                     juce::Point<int> at);

/** Copies the pixels of src inside clip to the same place in dest (images of one size and format). */
void copyPixels (juce::Image& dest, const juce::Image& src, juce::Rectangle<int> clip);

} // namespace qx
