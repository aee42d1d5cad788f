/*
 * Chooses, decodes and draws one picture held at several pixel densities. Each drawing method
 * checks its area, then goes through imageFor, which asks densityFor for a slot and decodes its
 * bytes if no image is held yet. The decoded image and its row extents stay in the slot until
 * purge or setSlot clears them, and references handed out point at that shared state.
 */
#include "artkit/ArtImage.h"

#include <cmath>
#include <cstring>

namespace qx
{

namespace
{
// A static object, so imageFor can return a reference that outlives the call.
const juce::Image& noImage()
{
    static const juce::Image none;
    return none;
}

bool isDrawableArea (juce::Rectangle<float> area) noexcept
{
    return area.getWidth() > 0.0f && area.getHeight() > 0.0f;
}

// Width and height from a PNG's IHDR chunk, without decoding the pixels.
bool readPngSize (const void* data, int size, int& width, int& height)
{
    static const unsigned char signature[] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    auto* bytes = static_cast<const unsigned char*> (data);

    // The 24 bytes are the 8-byte signature, a 4-byte chunk length, the 4-byte type at offset 12,
    // and width and height at 16 and 20. The null and size tests must come first, because the
    // comparisons read the bytes.
    if (data == nullptr || size < 24 || std::memcmp (bytes, signature, sizeof (signature)) != 0 ||
        std::memcmp (bytes + 12, "IHDR", 4) != 0)
        return false;

    // PNG stores its numbers with the high byte first: 00 00 01 2c reads as 300.
    auto bigEndian = [bytes] (int offset)
    {
        return (juce::uint32) bytes[offset] << 24 | (juce::uint32) bytes[offset + 1] << 16 |
               (juce::uint32) bytes[offset + 2] << 8 | (juce::uint32) bytes[offset + 3];
    };

    const auto w = bigEndian (16), h = bigEndian (20);

    // The upper bound is the largest int, so the casts below cannot turn negative.
    if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu)
        return false;

    width = (int) w;
    height = (int) h;
    return true;
}
} // namespace

void ArtImage::setSlot (int density, const void* data, int size)
{
    if (density < 1 || density > 3)
        return;

    auto& s = slots[density - 1];
    s.data = data;
    s.size = size;
    // The decoded image and extents belong to the old bytes and must go with them.
    s.image = {};
    s.extents = {};
    maxDensity = juce::jmax (maxDensity, density);
}

int ArtImage::densityFor (float scale) const
{
    if (maxDensity <= 0)
        return 0;

    // ceil (scale - 0.001): a scale just above a whole number stays on that number's density.
    const double wanted = std::ceil ((double) scale - 0.001);
    // Limits are applied before the cast, so a huge scale cannot overflow the int. Scale 1.5 gives
    // 2, 2.0005 also gives 2, and 2.01 gives 3.
    const int d = wanted >= 3.0 ? 3 : (wanted > 1.0 ? (int) wanted : 1); // NaN falls to 1

    // Denser slots are tried first, so the picture is shrunk rather than enlarged; then the
    // nearest lower one. With densities 1 and 3 filled, a wish for 2 gets 3.
    for (int i = d; i <= 3; ++i)
        if (slots[i - 1].data != nullptr && slots[i - 1].size > 0)
            return i;

    for (int i = d - 1; i >= 1; --i)
        if (slots[i - 1].data != nullptr && slots[i - 1].size > 0)
            return i;

    return 0;
}

const juce::Image& ArtImage::imageFor (float scale)
{
    const int d = densityFor (scale);

    if (d == 0)
        return noImage();

    auto& s = slots[d - 1];

    if (! s.image.isValid())
        s.image = juce::ImageFileFormat::loadFrom (s.data, (size_t) s.size);

    return s.image;
}

const RowExtents& ArtImage::extentsFor (float scale)
{
    static const RowExtents none;
    // This call decodes if needed, and densityFor then names the same slot because decoding does
    // not alter the choice.
    const auto& image = imageFor (scale);
    const int d = densityFor (scale);

    if (d == 0 || ! image.isValid())
        return none;

    auto& s = slots[d - 1];
    if (s.extents.isEmpty())
        s.extents = RowExtents::of (image);
    return s.extents;
}

bool ArtImage::draw (juce::Graphics& g, juce::Rectangle<float> area, float scale,
                     juce::RectanglePlacement placement)
{
    if (! isDrawableArea (area))
        return false;

    const auto& image = imageFor (scale);

    if (! image.isValid())
        return false;

    // The final false draws the image's own colours instead of using it as a mask for the current
    // brush.
    g.drawImage (image, area, placement, false);
    return true;
}

bool ArtImage::drawFrame (juce::Graphics& g, juce::Rectangle<float> area, float scale, int frameIndex,
                          int frameCount)
{
    if (! isDrawableArea (area))
        return false;

    const auto& image = imageFor (scale);

    if (! image.isValid() || frameCount < 1)
        return false;

    // Whole pixels only: a strip 130 wide with 4 cells has cells of 32, and its last 2 columns are
    // not drawn.
    const int cellWidth = image.getWidth() / frameCount;

    if (cellWidth < 1)
        return false;

    const int index = juce::jlimit (0, frameCount - 1, frameIndex);
    // The clipped image is a view onto the strip's pixels, not a copy.
    const auto cell = image.getClippedImage ({index * cellWidth, 0, cellWidth, image.getHeight()});

    g.drawImage (cell, area, juce::RectanglePlacement::stretchToFit, false);
    return true;
}

bool ArtImage::drawRotated (juce::Graphics& g, juce::Rectangle<float> area, float scale, float angleRadians)
{
    if (! isDrawableArea (area))
        return false;

    const auto& image = imageFor (scale);

    if (! image.isValid())
        return false;

    const float w = (float) image.getWidth(), h = (float) image.getHeight();
    // Width alone sets the factor, for both directions: a 200 x 200 image in a 50 x 60 area is
    // drawn 50 x 50.
    const float s = area.getWidth() / w;
    const auto centre = area.getCentre();

    // Order matters: the image's centre moves to the origin first, since scaling and turning work
    // about the origin, and only then to the area's centre.
    const auto transform = juce::AffineTransform::translation (-w * 0.5f, -h * 0.5f)
                               .scaled (s, s)
                               .rotated (angleRadians)
                               .translated (centre.x, centre.y);

    // Gives the caller back its own resampling quality afterwards.
    juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImageTransformed (image, transform, false);
    return true;
}

std::pair<int, int> ArtImage::designSize() const
{
    if (maxDensity <= 0)
        return {0, 0};

    const auto& s = slots[maxDensity - 1];
    int w = 0, h = 0;

    // Tries the cheapest source first: an image already decoded, then the PNG header, then a full
    // decode.
    if (s.image.isValid())
    {
        w = s.image.getWidth();
        h = s.image.getHeight();
    }
    else if (! readPngSize (s.data, s.size, w, h))
    {
        // Not a PNG: decode a throw-away copy; the slot is filled only when a draw needs it.
        const auto decoded = juce::ImageFileFormat::loadFrom (s.data, (size_t) s.size);

        if (! decoded.isValid())
            return {0, 0};

        w = decoded.getWidth();
        h = decoded.getHeight();
    }

    // A density-2 image of 301 x 120 gives (150, 60), as the division drops the remainder.
    return {w / maxDensity, h / maxDensity};
}

juce::int64 ArtImage::purge()
{
    juce::int64 released = 0;

    for (auto& s : slots)
    {
        if (s.image.isValid())
            released += (juce::int64) s.image.getWidth() * s.image.getHeight() * 4;

        // The compressed bytes stay in the slot, so the next draw can decode them again.
        s.image = {};
        s.extents = {};
    }

    return released;
}

} // namespace qx
