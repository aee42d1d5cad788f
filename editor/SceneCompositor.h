#pragma once

#include "artkit/TransformedDraw.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

namespace slantwell
{
/** The scene in device pixels, kept between paints: a face picture with layers composed over it,
    tile by tile. A tile is either current (its pixels are the face and the layers as they are now)
    or stale (it must be composed before its pixels are shown). When something moves, its tiles are
    marked stale and composed again, either straight away with each tile compared with what it
    held, so that only the tiles whose pixels changed need showing again, or by the paint that
    shows them. */
class SceneCompositor
{
public:
    /** One layer: a picture under a transform, or, when pixels is valid, an image already in
        device pixels blended with its top left at at. */
    struct Layer
    {
        qx::TransformedDrawer picture{{}, {}};
        juce::Image pixels;
        juce::Point<int> at;
    };

    using Layers = std::vector<Layer>;

    /** True when the buffer is for this face picture (by identity) and physical scale. */
    bool isFor (const juce::Image& face, float physicalScale) const noexcept;

    /** Makes the buffer for the face picture (ARGB) at this physical scale, every tile stale,
        in tiles of tileSize device pixels. */
    void reset (const juce::Image& face, float physicalScale, int tileSize);

    /** Lets the buffer and the face go. */
    void release();

    bool isValid() const noexcept { return buffer.isValid(); }
    float scale() const noexcept { return physicalScale; }
    const juce::Image& image() const noexcept { return buffer; }

    /** The buffer's pixels to draw: while every pixel is opaque (the face is, and layers blended
        over it keep it so), the same memory seen as RGB with 4 bytes a pixel, which the software
        renderer copies where it would blend ARGB, for the same pixels; otherwise the buffer. */
    const juce::Image& shownImage() const noexcept { return opaque.isValid() ? opaque : buffer; }
    /** True while every pixel of the buffer is opaque (shownImage is then its RGB view). */
    bool showsOpaque() const noexcept { return opaque.isValid(); }

    /** Marks the tiles that the device area touches as stale. */
    void markStale (juce::Rectangle<int> deviceArea);
    /** Marks the tiles in which the picture may draw anything as stale. */
    void markStale (const qx::TransformedDrawer& picture);
    bool hasStaleTiles() const noexcept;

    /** Composes the stale tiles that lie in deviceArea and for which shown (their device
        rectangle) holds, straight into the buffer; they are current afterwards. */
    void composeStale (juce::Rectangle<int> deviceArea,
                       const std::function<bool (juce::Rectangle<int>)>& shown, const Layers& layers);

    /** Composes every stale tile into a scratch band and keeps the ones whose pixels differ from
        the buffer's; all are current afterwards. Returns where pixels changed, as rectangles: runs
        of changed tiles along a row, each over the rows from the first that changed in any of them
        to the last, grown downwards while the rows below repeat them. */
    const juce::Array<juce::Rectangle<int>>& composeStaleComparing (const Layers& layers);

    /** Bytes held: the buffer and the scratch band. */
    size_t bytes() const noexcept;

private:
    struct Target
    {
        juce::uint8* data;
        int lineStride, originY;
        juce::uint8* line (int y) const noexcept { return data + (y - originY) * lineStride; }
    };

    void compose (const Target& target, juce::Rectangle<int> area, const Layers& layers) const;
    juce::Rectangle<int> tileRect (int column, int row) const noexcept;
    static void addRun (juce::Array<juce::Rectangle<int>>& runs, juce::Rectangle<int> run);

    juce::Image buffer, face, band, opaque;
    float physicalScale = 0.0f;
    int tile = 0, columns = 0, rows = 0;
    std::vector<juce::uint8> stale; // per tile, row by row
    juce::Array<juce::Rectangle<int>> runs;
};
} // namespace slantwell
