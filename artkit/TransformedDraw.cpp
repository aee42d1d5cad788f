#include "artkit/TransformedDraw.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qx
{

namespace
{
// Coverage of a pixel by a half-plane from the signed distance of its centre to the edge, in
// pixels, positive inside: exact for an edge along a pixel row or column, close for the small
// angles pictures are turned by.
inline float edgeCoverage (float distance) noexcept
{
    return juce::jlimit (0.0f, 1.0f, distance + 0.5f);
}

struct Edge
{
    float a = 0.0f, b = 0.0f, c = 0.0f; // distance = a x + b y + c

    static Edge through (juce::Point<float> p, juce::Point<float> q, juce::Point<float> inside) noexcept
    {
        const auto d = q - p;
        const auto length = std::sqrt (d.x * d.x + d.y * d.y);
        Edge e;
        if (length <= 0.0f)
            return e;
        e.a = -d.y / length;
        e.b = d.x / length;
        e.c = -(e.a * p.x + e.b * p.y);
        if (e.a * inside.x + e.b * inside.y + e.c < 0.0f)
        {
            e.a = -e.a;
            e.b = -e.b;
            e.c = -e.c;
        }
        return e;
    }
};

// The bilinear sample of JUCE's TransformedImageFill at 8.8 fixed-point source coordinates.
inline juce::PixelARGB sample (const juce::Image::BitmapData& s, int hiResX, int hiResY) noexcept
{
    const int maxX = s.width - 1, maxY = s.height - 1;
    int x = hiResX >> 8, y = hiResY >> 8;
    const auto fx = (juce::uint32) (hiResX & 255), fy = (juce::uint32) (hiResY & 255);
    auto px = [&s] (int atX, int atY) { return (const juce::uint8*) s.getPixelPointer (atX, atY); };
    juce::PixelARGB out (0, 0, 0, 0);

    auto mix2 = [&out] (const juce::uint8* p0, const juce::uint8* p1, juce::uint32 f)
    {
        juce::uint32 c[4];
        for (int i = 0; i < 4; ++i)
            c[i] = (128 + (256 - f) * p0[i] + f * p1[i]) >> 8;
        out.setARGB ((juce::uint8) c[juce::PixelARGB::indexA], (juce::uint8) c[juce::PixelARGB::indexR],
                     (juce::uint8) c[juce::PixelARGB::indexG], (juce::uint8) c[juce::PixelARGB::indexB]);
    };

    if (juce::isPositiveAndBelow (x, maxX))
    {
        if (juce::isPositiveAndBelow (y, maxY))
        {
            const auto* p00 = px (x, y);
            const auto* p01 = p00 + s.pixelStride;
            const auto* p11 = p01 + s.lineStride;
            const auto* p10 = p00 + s.lineStride;

            // Nothing to blend where all four taps are clear.
            juce::uint32 q[4];
            std::memcpy (q + 0, p00, 4);
            std::memcpy (q + 1, p01, 4);
            std::memcpy (q + 2, p10, 4);
            std::memcpy (q + 3, p11, 4);
            if ((q[0] | q[1] | q[2] | q[3]) == 0)
                return out; // transparent black

            const auto w00 = (256 - fx) * (256 - fy), w01 = fx * (256 - fy), w11 = fx * fy,
                       w10 = (256 - fx) * fy;
            juce::uint32 c[4];
            for (int i = 0; i < 4; ++i)
                c[i] = (256 * 128 + w00 * p00[i] + w01 * p01[i] + w11 * p11[i] + w10 * p10[i]) >> 16;
            out.setARGB ((juce::uint8) c[juce::PixelARGB::indexA], (juce::uint8) c[juce::PixelARGB::indexR],
                         (juce::uint8) c[juce::PixelARGB::indexG], (juce::uint8) c[juce::PixelARGB::indexB]);
            return out;
        }

        const auto* row = px (x, y < 0 ? 0 : maxY);
        mix2 (row, row + s.pixelStride, fx);
        return out;
    }

    if (juce::isPositiveAndBelow (y, maxY))
    {
        const auto* column = px (x < 0 ? 0 : maxX, y);
        mix2 (column, column + s.lineStride, fy);
        return out;
    }

    out.set (*(const juce::PixelARGB*) px (juce::jlimit (0, maxX, x), juce::jlimit (0, maxY, y)));
    return out;
}

#if defined(__SSE2__)
// The same bilinear sample inside the picture (both taps of both rows present), as two linear
// steps in 16-bit lanes, rounding after each: within one level of sample(). Blended over the
// destination pixel as PixelARGB::blend does (source plus destination times 256 - alpha, >> 8).
inline void sampleInsideOver (juce::uint8* target, const juce::uint8* p00, int lineStride, juce::uint32 fx,
                              juce::uint32 fy) noexcept
{
    const auto top = _mm_loadl_epi64 ((const __m128i*) p00);
    const auto bottom = _mm_loadl_epi64 ((const __m128i*) (p00 + lineStride));
    const auto zero = _mm_setzero_si128();

    if (_mm_movemask_epi8 (_mm_cmpeq_epi8 (_mm_or_si128 (top, bottom), zero)) == 0xffff)
        return; // four clear taps

    const auto rounding = _mm_set1_epi16 (128);
    const auto wy = _mm_set1_epi16 ((short) fy), wy0 = _mm_set1_epi16 ((short) (256 - fy));
    auto v = _mm_add_epi16 (_mm_mullo_epi16 (_mm_unpacklo_epi8 (top, zero), wy0),
                            _mm_mullo_epi16 (_mm_unpacklo_epi8 (bottom, zero), wy));
    v = _mm_srli_epi16 (_mm_add_epi16 (v, rounding), 8); // left pixel's channels, then the right one's

    const auto wx = _mm_set1_epi16 ((short) fx), wx0 = _mm_set1_epi16 ((short) (256 - fx));
    auto h = _mm_add_epi16 (_mm_mullo_epi16 (v, wx0), _mm_mullo_epi16 (_mm_srli_si128 (v, 8), wx));
    h = _mm_srli_epi16 (_mm_add_epi16 (h, rounding), 8);

    constexpr int alphaLane = juce::PixelARGB::indexA;
    const auto alpha = _mm_shufflelo_epi16 (h, _MM_SHUFFLE (alphaLane, alphaLane, alphaLane, alphaLane));
    const auto keep = _mm_sub_epi16 (_mm_set1_epi16 (256), alpha);
    juce::uint32 d;
    std::memcpy (&d, target, sizeof (d));
    const auto under =
        _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpacklo_epi8 (_mm_cvtsi32_si128 ((int) d), zero), keep), 8);
    d = (juce::uint32) _mm_cvtsi128_si32 (_mm_packus_epi16 (_mm_add_epi16 (h, under), zero));
    std::memcpy (target, &d, sizeof (d));
}
#endif
} // namespace

RowExtents RowExtents::of (const juce::Image& picture)
{
    RowExtents r;
    if (! picture.isValid() || picture.getFormat() != juce::Image::ARGB)
        return r;

    const juce::Image::BitmapData data (picture, juce::Image::BitmapData::readOnly);
    r.first.assign ((size_t) data.height, data.width);
    r.last.assign ((size_t) data.height, -1);

    for (int y = 0; y < data.height; ++y)
    {
        const auto* line = data.getLinePointer (y);
        for (int x = 0; x < data.width; ++x)
        {
            juce::uint32 argb;
            std::memcpy (&argb, line + x * data.pixelStride, sizeof (argb));
            if (argb != 0)
            {
                r.first[(size_t) y] = juce::jmin (r.first[(size_t) y], x);
                r.last[(size_t) y] = x;
            }
        }
    }
    return r;
}

void drawTransformedInto (juce::Image& dest, juce::Rectangle<int> clip, const juce::Image& src,
                          const juce::AffineTransform& srcToDest, const RowExtents* extents)
{
    if (extents != nullptr && (int) extents->first.size() != src.getHeight())
        extents = nullptr;

    if (! dest.isValid() || ! src.isValid() || srcToDest.isSingularity())
        return;

    const juce::Rectangle<float> srcBounds (0.0f, 0.0f, (float) src.getWidth(), (float) src.getHeight());
    const auto area = srcBounds.transformedBy (srcToDest)
                          .getSmallestIntegerContainer()
                          .getIntersection (clip)
                          .getIntersection (dest.getBounds());
    if (area.isEmpty())
        return;

    // The outline in destination pixels, for the coverage of the pixels it crosses.
    const auto p0 = srcBounds.getTopLeft().transformedBy (srcToDest);
    const auto p1 = srcBounds.getTopRight().transformedBy (srcToDest);
    const auto p2 = srcBounds.getBottomRight().transformedBy (srcToDest);
    const auto p3 = srcBounds.getBottomLeft().transformedBy (srcToDest);
    const auto centre = srcBounds.getCentre().transformedBy (srcToDest);
    const Edge edges[] = {Edge::through (p0, p1, centre), Edge::through (p1, p2, centre),
                          Edge::through (p2, p3, centre), Edge::through (p3, p0, centre)};

    const auto inverse = srcToDest.inverted();
    const juce::Image::BitmapData s (src, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData d (dest, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                               juce::Image::BitmapData::readWrite);

    const auto x0 = (float) area.getX() + 0.5f;
    const auto width = area.getWidth();

    for (int row = 0; row < area.getHeight(); ++row)
    {
        const auto cy = (float) (area.getY() + row) + 0.5f;

        // Along the row each edge's distance is linear in x: the columns the outline covers at
        // all (distance above -0.5 for every edge) and those it covers fully (above 0.5).
        float lo = 0.0f, hi = (float) width, fullLo = 0.0f, fullHi = (float) width;
        for (const auto& e : edges)
        {
            const auto atStart = e.a * x0 + e.b * cy + e.c; // at column 0
            if (e.a == 0.0f)
            {
                if (atStart <= -0.5f)
                    hi = lo;
                if (atStart < 0.5f)
                    fullHi = fullLo;
                continue;
            }
            const auto touch = (-0.5f - atStart) / e.a, full = (0.5f - atStart) / e.a;
            if (e.a > 0.0f)
            {
                lo = juce::jmax (lo, std::floor (touch));
                fullLo = juce::jmax (fullLo, std::ceil (full));
            }
            else
            {
                hi = juce::jmin (hi, std::ceil (touch) + 1.0f);
                fullHi = juce::jmin (fullHi, std::floor (full) + 1.0f);
            }
        }

        const auto first = juce::jlimit (0, width, (int) lo), last = juce::jlimit (first, width, (int) hi);
        const auto fullFirst = juce::jlimit (first, last, (int) fullLo);
        const auto fullLast = juce::jlimit (fullFirst, last, (int) fullHi);
        auto* line = d.getLinePointer (row);

        // As JUCE: pixel centres, 8 bits of sub-pixel position, offset by half a source pixel.
        auto blendAt = [&] (int column, juce::uint32 level)
        {
            const auto cx = x0 + (float) column;
            const auto sx = inverse.mat00 * cx + inverse.mat01 * cy + inverse.mat02;
            const auto sy = inverse.mat10 * cx + inverse.mat11 * cy + inverse.mat12;
            const auto p = sample (s, (int) (sx * 256.0f) - 128, (int) (sy * 256.0f) - 128);

            if (p.getNativeARGB() == 0)
                return;

            auto* target = (juce::PixelARGB*) (line + column * d.pixelStride);
            if (level >= 0xfe)
                target->blend (p);
            else
                target->blend (p, level);
        };

        auto edgePixel = [&] (int column)
        {
            const auto cx = x0 + (float) column;
            auto coverage = 1.0f;
            for (const auto& e : edges)
                coverage *= edgeCoverage (e.a * cx + e.b * cy + e.c);

            const auto level = (juce::uint32) juce::roundToInt (coverage * 255.0f);
            if (level > 0)
                blendAt (column, level);
        };

        for (int column = first; column < fullFirst; ++column)
            edgePixel (column);

#if defined(__SSE2__)
        {
            // The covered middle of the row, where most pixels are: source positions in 8.8 fixed
            // point from the pixel centres, the sample taken in vector lanes where all four taps
            // lie inside the picture.
            const auto sxRow = inverse.mat01 * cy + inverse.mat02;
            const auto syRow = inverse.mat11 * cy + inverse.mat12;
            const auto maxX = s.width - 1, maxY = s.height - 1;

            for (int column = fullFirst; column < fullLast; ++column)
            {
                const auto cx = x0 + (float) column;
                const auto hx = (int) ((inverse.mat00 * cx + sxRow) * 256.0f) - 128;
                const auto hy = (int) ((inverse.mat10 * cx + syRow) * 256.0f) - 128;
                const auto ix = hx >> 8, iy = hy >> 8;

                if (! (juce::isPositiveAndBelow (ix, maxX) && juce::isPositiveAndBelow (iy, maxY)))
                {
                    blendAt (column, 255);
                    continue;
                }

                if (extents != nullptr)
                {
                    // Both taps of both rows clear: nothing to read or blend.
                    const auto row0 = (size_t) iy, row1 = row0 + 1;
                    if ((ix + 1 < extents->first[row0] || ix > extents->last[row0]) &&
                        (ix + 1 < extents->first[row1] || ix > extents->last[row1]))
                        continue;
                }

                sampleInsideOver (line + column * d.pixelStride, s.getPixelPointer (ix, iy), s.lineStride,
                                  (juce::uint32) (hx & 255), (juce::uint32) (hy & 255));
            }
        }
#else
        for (int column = fullFirst; column < fullLast; ++column)
            blendAt (column, 255);
#endif

        for (int column = fullLast; column < last; ++column)
            edgePixel (column);
    }
}

void blendImageInto (juce::Image& dest, juce::Rectangle<int> clip, const juce::Image& src,
                     juce::Point<int> at)
{
    if (! dest.isValid() || ! src.isValid())
        return;

    const auto area =
        src.getBounds().translated (at.x, at.y).getIntersection (clip).getIntersection (dest.getBounds());
    if (area.isEmpty())
        return;

    const juce::Image::BitmapData s (src, area.getX() - at.x, area.getY() - at.y, area.getWidth(),
                                     area.getHeight());
    juce::Image::BitmapData d (dest, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                               juce::Image::BitmapData::readWrite);

    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
            ((juce::PixelARGB*) d.getPixelPointer (x, y))
                ->blend (*(const juce::PixelARGB*) s.getPixelPointer (x, y));
}

void copyPixels (juce::Image& dest, const juce::Image& src, juce::Rectangle<int> clip)
{
    if (! dest.isValid() || ! src.isValid() || dest.getBounds() != src.getBounds() ||
        dest.getFormat() != src.getFormat())
        return;

    const auto area = clip.getIntersection (dest.getBounds());
    if (area.isEmpty())
        return;

    const juce::Image::BitmapData s (src, area.getX(), area.getY(), area.getWidth(), area.getHeight());
    juce::Image::BitmapData d (dest, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                               juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < area.getHeight(); ++y)
        std::memcpy (d.getLinePointer (y), s.getLinePointer (y), (size_t) (area.getWidth() * d.pixelStride));
}

} // namespace qx
