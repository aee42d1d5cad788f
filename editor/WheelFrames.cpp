/*
 * Draws a turning wheel from a ring of pictures a fixed angle apart. A tilt becomes an angle, then
 * the nearest picture, the residual turn left over and, near the midpoint between two pictures, a
 * second one to mix in. Pictures are sampled n by n per device pixel and averaged; where the
 * samples would fall on the picture's own pixels, a copy averaged in advance can be sampled once
 * instead. WheelFrameRenderer samples, averages and mixes row by row in buffers it keeps between
 * calls, while renderFrameImage and crossFade do that work in whole-image steps.
 */
#include "editor/WheelFrames.h"

#include "artkit/TransformedDraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace slantwell
{
// Rounds the clamped tilt's angle to the nearest step; the residual is the turn the picture still
// needs. nearest and neighbour are not wrapped, so they can be negative or past the last picture
// until wheelFrameIndex folds them into the ring.
WheelFrameChoice chooseWheelFrame (float t, float frameTurnDegrees, float blendWidthDegrees) noexcept
{
    WheelFrameChoice c;
    c.angle = juce::jlimit (-1.0f, 1.0f, t) * wheelTurnDegrees + frameTurnDegrees;
    c.nearest = (int) std::floor (c.angle / wheelFrameStepDegrees + 0.5f);
    c.residual = c.angle - wheelFrameStepDegrees * (float) c.nearest;
    c.neighbour = c.nearest;
    c.weight = 0.0f;

    const auto edge = 3.0f - blendWidthDegrees;

    if (blendWidthDegrees > 0.0f && std::abs (c.residual) > edge)
    {
        c.neighbour = c.residual > 0.0f ? c.nearest + 1 : c.nearest - 1;
        // The weight climbs from 0 at the edge to 0.5 at a residual of 3 degrees, where both
        // frames count equally and can swap roles without a jump. With a width of 1 the edge is 2,
        // so a residual of 2.5 gives 0.5 * 0.5 / 1 = 0.25.
        c.weight = (std::abs (c.residual) - edge) * 0.5f / blendWidthDegrees;
    }

    return c;
}

int wheelFrameIndex (int n) noexcept
{
    // The remainder keeps the sign of n, so -1 stays -1; adding the count and reducing again turns
    // it into the last index.
    return ((n % wheelFrameCount) + wheelFrameCount) % wheelFrameCount;
}

juce::String wheelFrameName (int n)
{
    return "wheelframe" + juce::String (wheelFrameIndex (n)).paddedLeft ('0', 2);
}

int supersampleFactor (float q) noexcept
{
    // q = 1 gives ceil (2.99) = 3, q = 1.5 gives 2, and q = 0.5 would give 6 but is capped at 4.
    // The 0.01 stops a quotient a hair above a whole number from costing another level, and the
    // floor of 0.25 keeps a zero q out of the division.
    const auto n = (int) std::ceil (3.0f / juce::jmax (q, 0.25f) - 0.01f);
    return juce::jlimit (1, 4, n);
}

// Divides by the picture's size, so src must be valid; both drawing paths check that before they
// get here.
juce::AffineTransform framePictureToDevice (const juce::Image& src, juce::Rectangle<float> frameRect,
                                            const juce::AffineTransform& designToDevice)
{
    return juce::AffineTransform::scale (frameRect.getWidth() / (float) src.getWidth(),
                                         frameRect.getHeight() / (float) src.getHeight())
        .translated (frameRect.getX(), frameRect.getY())
        .followedBy (designToDevice);
}

namespace
{
// Source pixels of a frame's picture to supersampled pixels of the box.
juce::AffineTransform framePlacement (const juce::Image& src, juce::Rectangle<float> frameRect,
                                      const juce::AffineTransform& designToDevice, juce::Rectangle<int> box,
                                      int n)
{
    // The box's corner moves to the origin while the units are still device pixels. Scaling first
    // would make the shift n times too small.
    return framePictureToDevice (src, frameRect, designToDevice)
        .translated ((float) -box.getX(), (float) -box.getY())
        .scaled ((float) n);
}

// The rounded mean of an n x n block sum: (sum + n x n / 2) / (n x n).
inline unsigned blockMean (unsigned sum, int n) noexcept
{
    // A 2 x 2 block with sum 6 gives (6 + 2) / 4 = 2. A block full of 255 gives 255 again, so the
    // result fits a byte.
    const auto cells = (unsigned) (n * n);
    return (sum + cells / 2) / cells;
}

// The 8-bit weight of crossFade.
juce::uint32 fadeLevel (float w) noexcept
{
    // Full weight is 256, not 255, so the mix can divide by a shift and a weight of 1 leaves
    // nothing of the first frame.
    return (juce::uint32) juce::jlimit (0, 256, juce::roundToInt (w * 256.0f));
}
} // namespace

// An empty box gives a null image; an invalid picture or empty frameRect gives a transparent image
// of the box's size.
juce::Image renderFrameImage (const juce::Image& src, juce::Rectangle<float> frameRect,
                              const juce::AffineTransform& designToDevice, juce::Rectangle<int> deviceBox,
                              int n)
{
    if (deviceBox.isEmpty())
        return {};

    juce::Image out (juce::Image::ARGB, deviceBox.getWidth(), deviceBox.getHeight(), true,
                     juce::SoftwareImageType());

    if (! src.isValid() || frameRect.getWidth() <= 0.0f || frameRect.getHeight() <= 0.0f)
        return out;

    n = juce::jlimit (1, 4, n);
    juce::Image big (juce::Image::ARGB, deviceBox.getWidth() * n, deviceBox.getHeight() * n, true,
                     juce::SoftwareImageType());

    qx::drawTransformedInto (big, big.getBounds(), src,
                             framePlacement (src, frameRect, designToDevice, deviceBox, n));

    if (n == 1)
        return big;

    boxReduce (big, out, n);
    return out;
}

void boxReduce (const juce::Image& big, juce::Image& out, int n)
{
    // A size mismatch leaves out untouched; past this check the block reads stay inside big.
    if (n < 1 || big.getWidth() != out.getWidth() * n || big.getHeight() != out.getHeight() * n)
        return;

    const juce::Image::BitmapData src (big, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData dst (out, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < out.getHeight(); ++y)
    {
        auto* d = dst.getLinePointer (y);

        for (int x = 0; x < out.getWidth(); ++x)
        {
            unsigned sum[4] = {};

            for (int sy = 0; sy < n; ++sy)
            {
                const auto* s = src.getPixelPointer (x * n, y * n + sy);

                // ARGB pixels are premultiplied, so the four channels can be averaged
                // independently without transparent pixels tinting the edges.
                for (int sx = 0; sx < n; ++sx, s += src.pixelStride)
                    for (int c = 0; c < 4; ++c)
                        sum[c] += s[c];
            }

            for (int c = 0; c < 4; ++c)
                d[x * dst.pixelStride + c] = (juce::uint8) blockMean (sum[c], n);
        }
    }
}

bool samplesOnPictureGrid (float q, int n, float picturePixelsPerDesignPixel) noexcept
{
    // Compares samples per design pixel with picture pixels per design pixel, within 0.1 percent.
    // With q = 2 and a density of 4, n = 2 matches and n = 3 does not.
    return picturePixelsPerDesignPixel > 0.0f &&
           std::abs (q * (float) n / picturePixelsPerDesignPixel - 1.0f) <= 0.001f;
}

// Averages the n x n block at each position where it overlaps the picture, which adds n - 1 pixels
// to both dimensions. Summing down the columns first and then across takes about 2n additions per
// channel instead of n x n, and rounding happens once.
juce::Image boxFiltered (const juce::Image& src, int n)
{
    if (! src.isValid() || src.getFormat() != juce::Image::ARGB || n < 1)
        return {};

    const auto width = src.getWidth(), height = src.getHeight();
    const auto outWidth = width + n - 1, outHeight = height + n - 1;
    juce::Image out (juce::Image::ARGB, outWidth, outHeight, false, juce::SoftwareImageType());
    const juce::Image::BitmapData s (src, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData d (out, juce::Image::BitmapData::writeOnly);
    std::vector<unsigned> columns ((size_t) width * 4); // per picture column, the sums down the block

    for (int y = 0; y < outHeight; ++y)
    {
        // Out pixel (x, y) holds the block of picture pixels x - n + 1 ... x by y - n + 1 ... y.
        std::fill (columns.begin(), columns.end(), 0u);
        for (int row = juce::jmax (0, y - n + 1); row <= juce::jmin (y, height - 1); ++row)
        {
            const auto* line = s.getLinePointer (row);
            for (size_t i = 0; i < columns.size(); ++i)
                columns[i] += line[i];
        }

        auto* target = d.getLinePointer (y);
        for (int x = 0; x < outWidth; ++x)
            for (int c = 0; c < 4; ++c)
            {
                unsigned sum = 0;
                // Pixels beyond the picture add nothing, yet the mean still divides by the full
                // block, so the borders fade to transparent.
                for (int column = juce::jmax (0, x - n + 1); column <= juce::jmin (x, width - 1); ++column)
                    sum += columns[(size_t) column * 4 + (size_t) c];
                target[x * 4 + c] = (juce::uint8) blockMean (sum, n);
            }
    }
    return out;
}

// Takes the unfiltered picture and the n given to boxFiltered. For 100 pixels over 50 design
// pixels and n = 3, the result starts 0.5 earlier and is 51 wide, which keeps the filtered picture
// centred on the original.
juce::Rectangle<float> boxFilteredRect (const juce::Image& src, juce::Rectangle<float> frameRect, int n)
{
    if (! src.isValid())
        return frameRect;

    // A picture pixel in design pixels; the filtered picture starts (n - 1) / 2 of them before.
    const auto px = frameRect.getWidth() / (float) src.getWidth(),
               py = frameRect.getHeight() / (float) src.getHeight();
    const auto half = (float) (n - 1) * 0.5f;
    return {frameRect.getX() - half * px, frameRect.getY() - half * py, (float) (src.getWidth() + n - 1) * px,
            (float) (src.getHeight() + n - 1) * py};
}

// Holds pictures for one factor at a time; another n empties the whole cache. The index is
// clamped, not wrapped, and the returned entry can be replaced by a later call.
const FilteredFrames::Entry& FilteredFrames::get (int index, const juce::Image& src, int n)
{
    if (n != factor)
    {
        clear();
        // Must follow clear(), which resets factor to 0; otherwise the next call would empty the
        // cache again.
        factor = n;
    }

    auto& e = entries[juce::jlimit (0, wheelFrameCount - 1, index)];
    // Images compare by the pixel data they share, so a picture edited in place is not filtered
    // again.
    if (! (e.from == src) || ! e.picture.isValid())
    {
        e.picture = {};
        e.from = src;
        e.picture = boxFiltered (src, n);
        e.extents = qx::RowExtents::of (e.picture);
    }
    return e;
}

void FilteredFrames::clear()
{
    if (factor == 0)
        return; // holds nothing

    for (auto& e : entries)
        e = {};
    factor = 0;
}

size_t FilteredFrames::bytes() const noexcept
{
    size_t total = 0;
    for (const auto& e : entries)
        if (e.picture.isValid())
            total += (size_t) e.picture.getWidth() * (size_t) e.picture.getHeight() * 4;
    return total;
}

void crossFade (juce::Image& a, const juce::Image& b, float w)
{
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
        return;

    const auto l = fadeLevel (w);
    juce::Image::BitmapData da (a, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < a.getHeight(); ++y)
    {
        auto* pa = da.getLinePointer (y);
        const auto* pb = db.getLinePointer (y);

        // With w = 0.25 the level is 64, so 100 in a and 200 in b give (12800 + 19200 + 128) >> 8
        // = 125.
        for (int i = 0; i < a.getWidth() * da.pixelStride; ++i)
            pa[i] = (juce::uint8) ((l * pb[i] + (256u - l) * pa[i] + 128u) >> 8);
    }
}

// Writes just the top left box of out, which may be larger, and leaves out alone if it is too
// small or not ARGB. Without b, the weight has no effect.
void WheelFrameRenderer::render (juce::Image& out, juce::Rectangle<float> frameRect, juce::Rectangle<int> box,
                                 int n, const Frame& a, const Frame* b, float w)
{
    const auto width = box.getWidth(), height = box.getHeight();
    if (! out.isValid() || out.getFormat() != juce::Image::ARGB || width <= 0 || height <= 0 ||
        out.getWidth() < width || out.getHeight() < height)
        return;

    n = juce::jlimit (1, 4, n);
    const auto frames = b != nullptr ? 2 : 1;
    const auto bigWidth = width * n;

    // The sums must be zero when a row starts. New cells are zeroed here and used ones as they are
    // read below, so a buffer that is large enough needs no clearing. A 4 x 4 block reaches 4080,
    // well within 16 bits.
    for (auto& s : sums)
        if (s.size() < (size_t) width * 4)
            s.assign ((size_t) width * 4, 0);

    const auto drawable = frameRect.getWidth() > 0.0f && frameRect.getHeight() > 0.0f;
    auto drawerFor = [&] (const Frame& f)
    {
        return drawable && f.source.isValid()
                   ? qx::TransformedDrawer (
                         f.source, framePlacement (f.source, frameRect, f.designToDevice, box, n), f.extents)
                   : qx::TransformedDrawer ({}, {});
    };
    const qx::TransformedDrawer drawers[] = {drawerFor (a),
                                             b != nullptr ? drawerFor (*b) : qx::TransformedDrawer ({}, {})};

    const auto l = (int) fadeLevel (w);
    const juce::Image::BitmapData o (out, 0, 0, width, height, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
    {
        juce::Range<int> touched; // out columns with any sum
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < frames; ++k)
            {
                const auto span = drawers[k].accumulateRow (sums[k].data(), n, y * n + j, 0, bigWidth);
                if (span.isEmpty())
                    continue;
                // Rounds outwards to whole out columns: with n = 3, samples 4 up to 8 touch
                // columns 1 and 2.
                const juce::Range<int> columns (span.getStart() / n, (span.getEnd() + n - 1) / n);
                // An empty range starts at 0, so a union with it would stretch the span to the
                // left edge.
                touched = touched.isEmpty() ? columns : touched.getUnionWith (columns);
            }

        auto* line = o.getLinePointer (y);
        // out may hold an earlier picture, so the columns outside the span are cleared; with
        // nothing touched, that is the whole row.
        std::memset (line, 0, (size_t) touched.getStart() * 4);
        std::memset (line + touched.getEnd() * 4, 0, (size_t) (width - touched.getEnd()) * 4);

        auto* sa = sums[0].data();
        auto* sb = sums[1].data();
        int x = touched.getStart();

#if defined(__SSE2__)
        // Two pixels a step: the block means, then the mix (madd of the two means against
        // 256 - L and L, exact in 32 bits).
        const auto zero = _mm_setzero_si128();
        // The low half of each pair weights the first frame and the high half the second, matching
        // the unpack order below.
        const auto fade = _mm_set1_epi32 ((256 - l) | (l << 16));
        const auto round8 = _mm_set1_epi32 (128);
        // Each case adds half the block before dividing, as blockMean does, so these pixels agree
        // with the scalar loop's.
        auto means = [n] (__m128i s)
        {
            switch (n)
            {
            case 1:
                return s;
            case 2:
                return _mm_srli_epi16 (_mm_add_epi16 (s, _mm_set1_epi16 (2)), 2);
            case 3:
                return _mm_mulhi_epu16 (_mm_add_epi16 (s, _mm_set1_epi16 (4)),
                                        _mm_set1_epi16 (7282)); // exact to 9 x 255 + 4
            default:
                return _mm_srli_epi16 (_mm_add_epi16 (s, _mm_set1_epi16 (8)), 4);
            }
        };

        for (; x + 2 <= touched.getEnd(); x += 2)
        {
            auto va = means (_mm_loadu_si128 ((const __m128i*) (sa + x * 4)));
            _mm_storeu_si128 ((__m128i*) (sa + x * 4), zero);

            if (frames == 2)
            {
                const auto vb = means (_mm_loadu_si128 ((const __m128i*) (sb + x * 4)));
                _mm_storeu_si128 ((__m128i*) (sb + x * 4), zero);
                const auto lo = _mm_srli_epi32 (
                    _mm_add_epi32 (_mm_madd_epi16 (_mm_unpacklo_epi16 (va, vb), fade), round8), 8);
                const auto hi = _mm_srli_epi32 (
                    _mm_add_epi32 (_mm_madd_epi16 (_mm_unpackhi_epi16 (va, vb), fade), round8), 8);
                va = _mm_packs_epi32 (lo, hi);
            }

            _mm_storel_epi64 ((__m128i*) (line + x * 4), _mm_packus_epi16 (va, zero));
        }
#endif

        // Finishes an odd last pixel, or does the whole span where SSE2 is not available.
        for (; x < touched.getEnd(); ++x)
            for (int c = 0; c < 4; ++c)
            {
                auto v = blockMean (sa[x * 4 + c], n);
                sa[x * 4 + c] = 0;
                if (frames == 2)
                {
                    v = ((unsigned) l * blockMean (sb[x * 4 + c], n) + (256u - (unsigned) l) * v + 128u) >> 8;
                    sb[x * 4 + c] = 0;
                }
                line[x * 4 + c] = (juce::uint8) v;
            }
    }
}

size_t WheelFrameRenderer::bytes() const noexcept
{
    return (sums[0].size() + sums[1].size()) * sizeof (juce::uint16);
}
} // namespace slantwell
