/*
 * Keeps a device-pixel picture of a face with layers drawn over it and refreshes it by tiles.
 * reset sizes the grid and raises a flag for each tile, the markStale calls raise flags later, and
 * composeStale or composeStaleComparing redraws flagged tiles through compose and lowers the
 * flags. The first writes straight into the buffer; the second composes into the band and copies
 * across just the rows that need it. Layers are passed in on each call and not kept, so a caller
 * that moves one must mark both its old and its new place, or old pixels stay.
 */
#include "editor/SceneCompositor.h"

#include <algorithm>
#include <cstring>

namespace slantwell
{
namespace
{
// An ARGB image's pixels seen as RGB: PixelRGB reads the first three bytes of each 4-byte pixel,
// which hold blue, green and red in the order it keeps them.
static_assert ((int) juce::PixelRGB::indexR == (int) juce::PixelARGB::indexR &&
                   (int) juce::PixelRGB::indexG == (int) juce::PixelARGB::indexG &&
                   (int) juce::PixelRGB::indexB == (int) juce::PixelARGB::indexB &&
                   (int) juce::PixelARGB::indexA == 3,
               "PixelRGB's bytes are the first three of PixelARGB's");

// Shares the buffer's memory instead of copying it, so whatever is composed into the buffer shows
// through this view at once.
class OpaqueView : public juce::ImagePixelData
{
public:
    explicit OpaqueView (const juce::Image& argb)
        : juce::ImagePixelData (juce::Image::RGB, argb.getWidth(), argb.getHeight()), pixels (argb)
    {
    }

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
    {
        // Image takes a counted reference to this object, so the view must already be owned by an
        // Image or a Ptr, as it is in reset.
        return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (this));
    }

    // A deep copy, so that drawing into the clone cannot reach the compositor's buffer.
    juce::ImagePixelData::Ptr clone() override { return new OpaqueView (pixels.createCopy()); }
    std::unique_ptr<juce::ImageType> createType() const override
    {
        return std::make_unique<juce::SoftwareImageType>();
    }

    void initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y,
                               juce::Image::BitmapData::ReadWriteMode mode) override
    {
        // Covers everything from (x, y) to the bottom right corner. The pointer outlives this
        // local object because the pixels member keeps the software image's memory alive.
        const juce::Image::BitmapData source (pixels, x, y, width - x, height - y, mode);
        bitmap.data = source.data;
        bitmap.size = source.size;
        bitmap.pixelFormat = juce::Image::RGB;
        bitmap.lineStride = source.lineStride;
        // The stride stays at the 4 bytes of ARGB although the format says RGB; with a stride of
        // 3, readers would drift into the neighbouring pixels' bytes.
        bitmap.pixelStride = source.pixelStride;
    }

private:
    juce::Image pixels;
};

// ANDs the alpha bytes of a row together and tests once per row: a single alpha of 0xfe leaves
// 0xfe, which differs from 0xff and ends the search.
bool isOpaque (const juce::Image& argb)
{
    const juce::Image::BitmapData data (argb, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < data.height; ++y)
    {
        const auto* line = data.getLinePointer (y) + juce::PixelARGB::indexA;
        juce::uint8 all = 0xff;
        for (int x = 0; x < data.width; ++x)
            all &= line[x * 4]; // ARGB: 4 bytes a pixel
        if (all != 0xff)
            return false;
    }
    return true;
}
} // namespace

bool SceneCompositor::isFor (const juce::Image& facePicture, float scale) const noexcept
{
    // The tile size is not compared, and neither are pixel values: a face edited in place still
    // matches, and its tiles stay as they were.
    return buffer.isValid() && face == facePicture && physicalScale == scale;
}

void SceneCompositor::reset (const juce::Image& facePicture, float scale, int tileSize)
{
    // compose copies 4 bytes a pixel from the face and the grid divides by the tile size, so
    // anything else leaves the compositor empty.
    if (! facePicture.isValid() || facePicture.getFormat() != juce::Image::ARGB || tileSize <= 0)
    {
        release();
        return;
    }

    if (buffer.getBounds() != facePicture.getBounds())
    {
        // The view holds a reference to the old buffer, so it has to go first or that memory would
        // stay allocated beside the new one.
        opaque = {};
        buffer = {}; // the old buffer goes before the new one is made
        buffer = juce::Image (juce::Image::ARGB, facePicture.getWidth(), facePicture.getHeight(), false,
                              juce::SoftwareImageType());
    }

    // One tile row high and as wide as the buffer, so a run keeps its x positions in it. It is not
    // cleared, since compose overwrites each pixel of its area.
    if (tile != tileSize || band.getWidth() != buffer.getWidth())
        band = juce::Image (juce::Image::ARGB, buffer.getWidth(), tileSize, false, juce::SoftwareImageType());

    face = facePicture;
    opaque = isOpaque (face) ? juce::Image (new OpaqueView (buffer)) : juce::Image();
    physicalScale = scale;
    tile = tileSize;
    // Rounds up so that a partial tile at the edge counts: 100 pixels in tiles of 32 give (100 +
    // 31) / 32 = 4 columns, the last 4 pixels wide.
    columns = (buffer.getWidth() + tile - 1) / tile;
    rows = (buffer.getHeight() + tile - 1) / tile;
    stale.assign ((size_t) (columns * rows), 1);
}

void SceneCompositor::release()
{
    opaque = {};
    buffer = {};
    face = {};
    band = {};
    physicalScale = 0.0f;
    tile = columns = rows = 0;
    stale.clear();
    stale.shrink_to_fit();
    runs.clear();
}

juce::Rectangle<int> SceneCompositor::tileRect (int column, int row) const noexcept
{
    // Tiles at the right and bottom edges are cut to the buffer, so composing never writes past
    // it.
    return juce::Rectangle<int> (column * tile, row * tile, tile, tile).getIntersection (buffer.getBounds());
}

void SceneCompositor::markStale (juce::Rectangle<int> deviceArea)
{
    // Without a buffer the bounds are empty, so this returns before the divisions by a tile size
    // of 0.
    const auto area = deviceArea.getIntersection (buffer.getBounds());
    if (area.isEmpty())
        return;

    // Right and bottom are exclusive, hence the - 1: with tiles of 32, x from 30 to 70 covers
    // columns 30 / 32 = 0 to 69 / 32 = 2, so three flags are set.
    for (int r = area.getY() / tile; r <= (area.getBottom() - 1) / tile; ++r)
        std::fill_n (stale.begin() + r * columns + area.getX() / tile,
                     (area.getRight() - 1) / tile - area.getX() / tile + 1, (juce::uint8) 1);
}

void SceneCompositor::markStale (const qx::TransformedDrawer& picture)
{
    const auto area = picture.bounds().getIntersection (buffer.getBounds());
    if (area.isEmpty())
        return;

    // Tests tile by tile because a turned picture can leave corners of its bounds untouched; tiles
    // already stale skip the test.
    for (int r = area.getY() / tile; r <= (area.getBottom() - 1) / tile; ++r)
        for (int c = area.getX() / tile; c <= (area.getRight() - 1) / tile; ++c)
            if (stale[(size_t) (r * columns + c)] == 0 && picture.touches (tileRect (c, r)))
                stale[(size_t) (r * columns + c)] = 1;
}

bool SceneCompositor::hasStaleTiles() const noexcept
{
    return std::find (stale.begin(), stale.end(), (juce::uint8) 1) != stale.end();
}

void SceneCompositor::compose (const Target& target, juce::Rectangle<int> area, const Layers& layers) const
{
    // The face, then each layer in order over it.
    const juce::Image::BitmapData facePixels (face, juce::Image::BitmapData::readOnly);
    // Copying the face replaces whatever the target held, so translucent layers are never blended
    // twice over their own earlier result. The area must lie within the face.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        std::memcpy (target.line (y) + area.getX() * 4, facePixels.getPixelPointer (area.getX(), y),
                     (size_t) area.getWidth() * 4);

    for (const auto& layer : layers)
    {
        if (layer.pixels.isValid())
        {
            const auto r =
                layer.pixels.getBounds().translated (layer.at.x, layer.at.y).getIntersection (area);
            if (r.isEmpty())
                continue;

            const juce::Image::BitmapData src (layer.pixels, juce::Image::BitmapData::readOnly);
            // The source position is the device position less the layer's offset: a layer at x =
            // 10 drawn from x = 32 is read from its column 22.
            for (int y = r.getY(); y < r.getBottom(); ++y)
                qx::blendPixelsOver (target.line (y) + r.getX() * 4,
                                     src.getPixelPointer (r.getX() - layer.at.x, y - layer.at.y),
                                     r.getWidth());
            continue;
        }

        const auto r = layer.picture.bounds().getIntersection (area);
        if (! layer.picture.touches (r))
            continue;
        for (int y = r.getY(); y < r.getBottom(); ++y)
            layer.picture.blendRow (target.line (y), y, r.getX(), r.getRight());
    }
}

void SceneCompositor::addRun (juce::Array<juce::Rectangle<int>>& list, juce::Rectangle<int> run)
{
    // Joins a run to one that ends exactly where it begins and has the same left and right edges;
    // otherwise it becomes a new entry.
    for (auto& r : list)
        if (r.getX() == run.getX() && r.getRight() == run.getRight() && r.getBottom() == run.getY())
        {
            r.setBottom (run.getBottom());
            return;
        }
    list.add (run);
}

void SceneCompositor::composeStale (juce::Rectangle<int> deviceArea,
                                    const std::function<bool (juce::Rectangle<int>)>& shown,
                                    const Layers& layers)
{
    const auto area = deviceArea.getIntersection (buffer.getBounds());
    if (area.isEmpty())
        return;

    const juce::Image::BitmapData pixels (buffer, juce::Image::BitmapData::readWrite);
    const Target target{pixels.data, pixels.lineStride, 0};

    for (int r = area.getY() / tile; r <= (area.getBottom() - 1) / tile; ++r)
    {
        // Runs of stale, shown tiles along the row, each composed in one go.
        auto runStart = -1;
        // Goes one column past the last so that a run reaching the edge is closed by the same code
        // as one ended by a tile not taken.
        for (int c = area.getX() / tile;; ++c)
        {
            const auto inside = c <= (area.getRight() - 1) / tile;
            // In the extra column this refers to column 0 just to be a valid element; take is
            // false there, so it is neither read nor written.
            auto& flag = stale[(size_t) (r * columns + (inside ? c : 0))];
            const auto take = inside && flag != 0 && shown (tileRect (c, r));

            if (take)
            {
                // Tiles that shown refuses keep their flag for a later call. A taken tile is
                // composed whole, even where deviceArea covers part of it, because its flag speaks
                // for all its pixels.
                flag = 0;
                if (runStart < 0)
                    runStart = c;
                continue;
            }

            if (runStart >= 0)
            {
                compose (target, tileRect (runStart, r).getUnion (tileRect (c - 1, r)), layers);
                runStart = -1;
            }

            if (! inside)
                break;
        }
    }
}

const juce::Array<juce::Rectangle<int>>& SceneCompositor::composeStaleComparing (const Layers& layers)
{
    // The returned reference is to this same list, so the next call overwrites the result of the
    // last.
    runs.clearQuick();
    if (! buffer.isValid())
        return runs;

    const juce::Image::BitmapData pixels (buffer, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData scratch (band, juce::Image::BitmapData::readWrite);

    for (int r = 0; r < rows; ++r)
    {
        const auto* flags = stale.data() + r * columns;
        for (int c = 0; c < columns;)
        {
            if (flags[c] == 0)
            {
                ++c;
                continue;
            }

            // A run of stale tiles, composed into the band at its place along the row.
            auto end = c;
            while (end < columns && flags[end] != 0)
                ++end;

            const auto run = tileRect (c, r).getUnion (tileRect (end - 1, r));
            // The origin maps the run's first device row to row 0 of the band, so compose and the
            // comparison below can both use device coordinates.
            const Target target{scratch.data, scratch.lineStride, run.getY()};
            compose (target, run, layers);

            // Each tile whose pixels differ goes into the buffer, from its first changed row to its
            // last, and a run of such tiles is reported over the rows changed in any of them.
            auto changedStart = -1, top = 0, bottom = 0;
            // t == end stands for an unchanged tile, which closes a run of changed tiles still
            // open at the end.
            for (int t = c; t <= end; ++t)
            {
                auto changed = false;
                if (t < end)
                {
                    const auto cell = tileRect (t, r);
                    const auto bytes = (size_t) cell.getWidth() * 4;
                    auto differs = [&] (int y)
                    {
                        return std::memcmp (target.line (y) + cell.getX() * 4,
                                            pixels.getPixelPointer (cell.getX(), y), bytes) != 0;
                    };

                    auto first = cell.getY();
                    while (first < cell.getBottom() && ! differs (first))
                        ++first;
                    changed = first < cell.getBottom();

                    if (changed)
                    {
                        auto last = cell.getBottom() - 1;
                        // Needs no lower limit, as row first is known to differ.
                        while (! differs (last))
                            --last;
                        for (int y = first; y <= last; ++y)
                            std::memcpy (pixels.getPixelPointer (cell.getX(), y),
                                         target.line (y) + cell.getX() * 4, bytes);

                        // Must come before changedStart is set, since a negative value means this
                        // tile opens the run. Tiles changed over rows 3 to 5 and 1 to 4 give top 1
                        // and bottom 6.
                        top = changedStart < 0 ? first : juce::jmin (top, first);
                        bottom = changedStart < 0 ? last + 1 : juce::jmax (bottom, last + 1);
                    }
                }

                if (changed && changedStart < 0)
                    changedStart = t;
                if (! changed && changedStart >= 0)
                {
                    const auto tiles = tileRect (changedStart, r).getUnion (tileRect (t - 1, r));
                    addRun (runs, tiles.withY (top).withBottom (bottom));
                    changedStart = -1;
                }
            }

            std::fill (stale.begin() + r * columns + c, stale.begin() + r * columns + end, (juce::uint8) 0);
            c = end;
        }
    }

    return runs;
}

size_t SceneCompositor::bytes() const noexcept
{
    // The opaque view adds nothing because it shares the buffer's memory; the face is left out,
    // and the flags count one byte a tile.
    auto bytesOf = [] (const juce::Image& img)
    { return img.isValid() ? (size_t) img.getWidth() * (size_t) img.getHeight() * 4 : 0; };
    return bytesOf (buffer) + bytesOf (band) + stale.size();
}
} // namespace slantwell
