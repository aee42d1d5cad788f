#include "artkit/TransformedDraw.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// 256-bit lanes where the processor has them, chosen when drawing: the program itself stays built
// for the baseline x86-64 instruction set.
#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__)) &&                                       \
    (defined(__GNUC__) || defined(__clang__))
#define QX_WIDE_LANES 1
#include <immintrin.h>
#define QX_AVX2 __attribute__ ((target ("avx2")))
#else
#define QX_WIDE_LANES 0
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

inline int floorToInt (float v) noexcept
{
    const auto i = (int) v;
    return i - (v < (float) i ? 1 : 0);
}

inline juce::uint32 load32 (const juce::uint8* p) noexcept
{
    juce::uint32 v;
    std::memcpy (&v, p, sizeof (v));
    return v;
}

// The bilinear sample of JUCE's TransformedImageFill at 8.8 fixed-point source coordinates, edge
// rows and columns clamped.
inline juce::PixelARGB sample (const juce::uint8* pixels, int lineStride, int w, int h, int hiResX,
                               int hiResY) noexcept
{
    const int maxX = w - 1, maxY = h - 1;
    const int x = hiResX >> 8, y = hiResY >> 8;
    const auto fx = (juce::uint32) (hiResX & 255), fy = (juce::uint32) (hiResY & 255);
    auto px = [=] (int atX, int atY)
    { return pixels + (size_t) atY * (size_t) lineStride + (size_t) atX * 4; };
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
            const auto* p01 = p00 + 4;
            const auto* p11 = p01 + lineStride;
            const auto* p10 = p00 + lineStride;

            // Nothing to blend where all four taps are clear.
            if ((load32 (p00) | load32 (p01) | load32 (p10) | load32 (p11)) == 0)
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
        mix2 (row, row + 4, fx);
        return out;
    }

    if (juce::isPositiveAndBelow (y, maxY))
    {
        const auto* column = px (x < 0 ? 0 : maxX, y);
        mix2 (column, column + lineStride, fy);
        return out;
    }

    out.set (*(const juce::PixelARGB*) px (juce::jlimit (0, maxX, x), juce::jlimit (0, maxY, y)));
    return out;
}

constexpr int chunkWidth = 128; // columns tested for clear taps at once

#if defined(__SSE2__)
constexpr int alphaLane = juce::PixelARGB::indexA;
constexpr int alphaShuffle = _MM_SHUFFLE (alphaLane, alphaLane, alphaLane, alphaLane);

// Vertical then horizontal linear steps in 16-bit lanes, rounding after each (within one level of
// sample()), for two pixels whose four taps all lie inside the picture: p0 and p1 point at each
// one's top-left tap, wx holds the x weights (4 lanes each), wy0 and wy1 each pixel's y weight in
// all 8 lanes. The two samples' channels land in h (the first pixel's in lanes 0-3); false when
// all eight taps are clear.
inline bool samplePairInside (__m128i& h, const juce::uint8* p0, const juce::uint8* p1, int lineStride,
                              __m128i wx, __m128i wy0, __m128i wy1) noexcept
{
    const auto top0 = _mm_loadl_epi64 ((const __m128i*) p0);
    const auto bottom0 = _mm_loadl_epi64 ((const __m128i*) (p0 + lineStride));
    const auto top1 = _mm_loadl_epi64 ((const __m128i*) p1);
    const auto bottom1 = _mm_loadl_epi64 ((const __m128i*) (p1 + lineStride));
    const auto zero = _mm_setzero_si128();
    const auto any = _mm_or_si128 (_mm_or_si128 (top0, bottom0), _mm_or_si128 (top1, bottom1));

    if (_mm_movemask_epi8 (_mm_cmpeq_epi8 (any, zero)) == 0xffff)
        return false;

    const auto full = _mm_set1_epi16 (256), rounding = _mm_set1_epi16 (128);

    // Per pixel: its left tap's channels in lanes 0-3, its right tap's in lanes 4-7.
    auto vertical = [&] (__m128i top, __m128i bottom, __m128i wy)
    {
        const auto v =
            _mm_add_epi16 (_mm_mullo_epi16 (_mm_unpacklo_epi8 (top, zero), _mm_sub_epi16 (full, wy)),
                           _mm_mullo_epi16 (_mm_unpacklo_epi8 (bottom, zero), wy));
        return _mm_srli_epi16 (_mm_add_epi16 (v, rounding), 8);
    };

    const auto v0 = vertical (top0, bottom0, wy0);
    const auto v1 = vertical (top1, bottom1, wy1);
    const auto left = _mm_unpacklo_epi64 (v0, v1), right = _mm_unpackhi_epi64 (v0, v1);
    h = _mm_add_epi16 (_mm_mullo_epi16 (left, _mm_sub_epi16 (full, wx)), _mm_mullo_epi16 (right, wx));
    h = _mm_srli_epi16 (_mm_add_epi16 (h, rounding), 8);
    return true;
}

// The same for one pixel (p00 its top-left tap), its channels in lanes 0-3 of h.
inline bool sampleOneInside (__m128i& h, const juce::uint8* p00, int lineStride, juce::uint32 fx,
                             juce::uint32 fy) noexcept
{
    const auto top = _mm_loadl_epi64 ((const __m128i*) p00);
    const auto bottom = _mm_loadl_epi64 ((const __m128i*) (p00 + lineStride));
    const auto zero = _mm_setzero_si128();

    if (_mm_movemask_epi8 (_mm_cmpeq_epi8 (_mm_or_si128 (top, bottom), zero)) == 0xffff)
        return false;

    const auto rounding = _mm_set1_epi16 (128);
    const auto wy = _mm_set1_epi16 ((short) fy), wy0 = _mm_set1_epi16 ((short) (256 - fy));
    auto v = _mm_add_epi16 (_mm_mullo_epi16 (_mm_unpacklo_epi8 (top, zero), wy0),
                            _mm_mullo_epi16 (_mm_unpacklo_epi8 (bottom, zero), wy));
    v = _mm_srli_epi16 (_mm_add_epi16 (v, rounding), 8);

    const auto wx = _mm_set1_epi16 ((short) fx), wx0 = _mm_set1_epi16 ((short) (256 - fx));
    h = _mm_add_epi16 (_mm_mullo_epi16 (v, wx0), _mm_mullo_epi16 (_mm_srli_si128 (v, 8), wx));
    h = _mm_srli_epi16 (_mm_add_epi16 (h, rounding), 8);
    return true;
}

// Source channels (16-bit lanes, premultiplied) over destination channels: source plus
// destination times 256 - alpha, >> 8, as PixelARGB::blend does.
inline __m128i over (__m128i src16, __m128i dst16) noexcept
{
    const auto alpha = _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (src16, alphaShuffle), alphaShuffle);
    return _mm_add_epi16 (
        src16, _mm_srli_epi16 (_mm_mullo_epi16 (dst16, _mm_sub_epi16 (_mm_set1_epi16 (256), alpha)), 8));
}

// Bytes from a top-left tap to that of the pixel one row down.
inline std::intptr_t tapBytesBelow (const juce::AffineTransform& inverse, int lineStride) noexcept
{
    return (std::intptr_t) (inverse.mat01 * 4.0f + inverse.mat11 * (float) lineStride);
}

// One row down, the taps move down about one source row (pictures are drawn near their own scale),
// into a row no row above has read, and the processor's own prefetching does not foresee it: the
// source rows that the bottom taps of the rows two and three below will read at this tap's column
// are asked for now (one row ahead is too little time where rows are short). A hint only, harmless
// where it points outside the picture.
inline void fetchRowsBelow (std::intptr_t tap, int lineStride, std::intptr_t below) noexcept
{
    const auto bottom = tap + lineStride;
    _mm_prefetch ((const char*) (bottom + 2 * below), _MM_HINT_T0);
    _mm_prefetch ((const char*) (bottom + 3 * below), _MM_HINT_T0);
}
#endif

#if QX_WIDE_LANES
bool wideLanesWanted = true;

bool wideLanes() noexcept
{
    static const bool available = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") != 0;
    }();
    return available && wideLanesWanted;
}

// One linear step of the bilinear sample in 16-bit lanes, (a x (256 - w) + b x w + 128) >> 8, taken
// as (a x 256 + 128 + (b - a) x w) >> 8 with a x 256 + 128 given: the same sum, below 2^16, so the
// same result (b - a may be negative; the 16-bit products wrap to the right sum).
QX_AVX2 inline __m256i linearStepFrom (__m256i a256, __m256i a, __m256i b, __m256i w) noexcept
{
    return _mm256_srli_epi16 (_mm256_add_epi16 (a256, _mm256_mullo_epi16 (_mm256_sub_epi16 (b, a), w)), 8);
}

#endif

// Where drawn pixels go: blended over ARGB pixels of a row...
struct BlendSink
{
    juce::uint8* line; // the row's pixel 0

    void add (int column, juce::PixelARGB p, juce::uint32 level) const noexcept
    {
        auto* pixel = (juce::PixelARGB*) (line + column * 4);
        if (level >= 0xfe)
            pixel->blend (p);
        else
            pixel->blend (p, level);
    }

#if defined(__SSE2__)
    void addPair (int column, __m128i h) const noexcept
    {
        const auto zero = _mm_setzero_si128();
        auto* target = line + column * 4;
        const auto d = _mm_unpacklo_epi8 (_mm_loadl_epi64 ((const __m128i*) target), zero);
        _mm_storel_epi64 ((__m128i*) target, _mm_packus_epi16 (over (h, d), zero));
    }

    void addOne (int column, __m128i h) const noexcept
    {
        const auto zero = _mm_setzero_si128();
        auto* target = line + column * 4;
        const auto d = _mm_unpacklo_epi8 (_mm_cvtsi32_si128 ((int) load32 (target)), zero);
        const auto v = (juce::uint32) _mm_cvtsi128_si32 (_mm_packus_epi16 (over (h, d), zero));
        std::memcpy (target, &v, sizeof (v));
    }
#endif

#if QX_WIDE_LANES
    // Four pixels with their channels in order, pixel 0 in lanes 0-3; full holds 256 in each lane.
    QX_AVX2 void addFourInOrder (int column, __m256i s, __m256i full) const noexcept
    {
        auto* target = line + column * 4;
        const auto d = _mm256_cvtepu8_epi16 (_mm_loadu_si128 ((const __m128i*) target));
        const auto alpha = _mm256_shufflehi_epi16 (_mm256_shufflelo_epi16 (s, alphaShuffle), alphaShuffle);
        const auto v = _mm256_add_epi16 (
            s, _mm256_srli_epi16 (_mm256_mullo_epi16 (d, _mm256_sub_epi16 (full, alpha)), 8));
        _mm_storeu_si128 ((__m128i*) target,
                          _mm_packus_epi16 (_mm256_castsi256_si128 (v), _mm256_extracti128_si256 (v, 1)));
    }

    // Eight pixels of one colour c (not clear): stored as they are where opaque, which is what
    // blending them gives.
    QX_AVX2 void addEightAlike (int column, juce::uint32 c, __m256i full) const noexcept
    {
        if ((c >> (8 * juce::PixelARGB::indexA)) == 255)
        {
            _mm256_storeu_si256 ((__m256i*) (line + column * 4), _mm256_set1_epi32 ((int) c));
            return;
        }
        const auto s = _mm256_cvtepu8_epi16 (_mm_set1_epi32 ((int) c));
        addFourInOrder (column, s, full);
        addFourInOrder (column + 4, s, full);
    }
#endif
};

// ... or added, as they would be drawn over clear pixels, into the sums of n-column blocks.
struct AccumulateSink
{
    juce::uint16* sums;      // 4 channels a block, block 0 first
    juce::uint32 reciprocal; // 2^17 / n rounded up: column / n as a product, exact below 2^16 columns
    int n;                   // columns a block

    AccumulateSink (juce::uint16* blockSums, int columnsPerBlock) noexcept
        : sums (blockSums),
          reciprocal (((1u << 17) + (juce::uint32) columnsPerBlock - 1) / (juce::uint32) columnsPerBlock),
          n (columnsPerBlock)
    {
    }

    juce::uint16* blockOf (int column) const noexcept
    {
        return sums + (((juce::uint32) column * reciprocal) >> 17) * 4;
    }

    void add (int column, juce::PixelARGB p, juce::uint32 level) const noexcept
    {
        auto* s = blockOf (column);
        const auto* c = (const juce::uint8*) &p;
        for (int i = 0; i < 4; ++i)
            s[i] = (juce::uint16) (s[i] + (level >= 0xfe ? c[i] : (c[i] * level) >> 8));
    }

#if defined(__SSE2__)
    void addPair (int column, __m128i h) const noexcept
    {
        auto* a = blockOf (column);
        auto* b = blockOf (column + 1);
        if (a == b)
        {
            h = _mm_add_epi16 (h, _mm_srli_si128 (h, 8));
            _mm_storel_epi64 ((__m128i*) a, _mm_add_epi16 (_mm_loadl_epi64 ((const __m128i*) a), h));
            return;
        }
        _mm_storel_epi64 ((__m128i*) a, _mm_add_epi16 (_mm_loadl_epi64 ((const __m128i*) a), h));
        _mm_storel_epi64 ((__m128i*) b,
                          _mm_add_epi16 (_mm_loadl_epi64 ((const __m128i*) b), _mm_srli_si128 (h, 8)));
    }

    void addOne (int column, __m128i h) const noexcept
    {
        auto* a = blockOf (column);
        _mm_storel_epi64 ((__m128i*) a, _mm_add_epi16 (_mm_loadl_epi64 ((const __m128i*) a), h));
    }
#endif

#if QX_WIDE_LANES
    // Four pixels with pixels 0 and 2 in the low half, 1 and 3 in the high half, n above 1.
    QX_AVX2 void addFourSpread (int column, __m256i h) const noexcept
    {
        const auto lo = _mm256_castsi256_si128 (h), hi = _mm256_extracti128_si256 (h, 1);
        if (n == 2 && (column & 1) == 0) // two blocks in a row, pixels 0 and 1 in the first
        {
            auto* a = blockOf (column);
            _mm_storeu_si128 ((__m128i*) a,
                              _mm_add_epi16 (_mm_loadu_si128 ((const __m128i*) a), _mm_add_epi16 (lo, hi)));
            return;
        }
        if (n == 2) // three blocks in a row: pixel 0, pixels 1 and 2, pixel 3
        {
            auto* a = blockOf (column);
            const auto t = _mm_add_epi16 (_mm_srli_si128 (lo, 8), hi); // pixels 2 + 1, then 3
            _mm_storeu_si128 ((__m128i*) a, _mm_add_epi16 (_mm_loadu_si128 ((const __m128i*) a),
                                                           _mm_unpacklo_epi64 (lo, t)));
            _mm_storel_epi64 ((__m128i*) (a + 8), _mm_add_epi16 (_mm_loadl_epi64 ((const __m128i*) (a + 8)),
                                                                 _mm_unpackhi_epi64 (t, t)));
            return;
        }
        addPair (column, _mm_unpacklo_epi64 (lo, hi));
        addPair (column + 2, _mm_unpackhi_epi64 (lo, hi));
    }

    QX_AVX2 void addFourInOrder (int column, __m256i h, __m256i) const noexcept
    {
        if (n == 1) // four blocks in a row
        {
            auto* a = sums + column * 4;
            _mm256_storeu_si256 ((__m256i*) a, _mm256_add_epi16 (_mm256_loadu_si256 ((const __m256i*) a), h));
            return;
        }
        addFourSpread (column, _mm256_permute4x64_epi64 (h, _MM_SHUFFLE (3, 1, 2, 0)));
    }

    QX_AVX2 void addEightAlike (int column, juce::uint32 c, __m256i full) const noexcept
    {
        const auto s = _mm256_cvtepu8_epi16 (_mm_set1_epi32 ((int) c));
        addFourInOrder (column, s, full);
        addFourInOrder (column + 4, s, full);
    }
#endif
};
} // namespace

RowExtents RowExtents::of (const juce::Image& picture)
{
    RowExtents r;
    if (! picture.isValid() || picture.getFormat() != juce::Image::ARGB)
        return r;

    const juce::Image::BitmapData data (picture, juce::Image::BitmapData::readOnly);
    r.first.assign ((size_t) data.height, data.width);
    r.last.assign ((size_t) data.height, -1);
    r.blockWords = (((data.width + blockSize - 1) >> blockShift) + 63) >> 6;
    r.blocks.assign ((size_t) (r.blockWords * ((data.height + blockSize - 1) >> blockShift)), 0);

    if (data.height >= 2)
        r.runs.assign ((size_t) ((data.height - 1) * data.width), 0);

    juce::int64 notClear = 0, inLongRuns = 0;
    for (int y = 0; y + 1 < data.height; ++y)
    {
        const auto* top = data.getLinePointer (y);
        const auto* bottom = data.getLinePointer (y + 1);
        auto* run = r.runs.data() + (size_t) (y * data.width);
        for (int x = data.width - 2; x >= 0; --x)
        {
            const auto c = load32 (top + x * data.pixelStride);
            if (load32 (top + (x + 1) * data.pixelStride) == c &&
                load32 (bottom + x * data.pixelStride) == c &&
                load32 (bottom + (x + 1) * data.pixelStride) == c)
                run[x] = (juce::uint8) juce::jmin (maxRun, run[x + 1] + 1);
            notClear += c != 0 ? 1 : 0;
            inLongRuns += c != 0 && run[x] >= longRun ? 1 : 0;
        }
    }

    // Looking runs up costs every drawing step a little: worth it only where they fill many.
    if (inLongRuns * 5 < notClear * 2)
        r.runs = {};

    for (int y = 0; y < data.height; ++y)
    {
        const auto* line = data.getLinePointer (y);
        auto* blockRow = r.blocks.data() + (size_t) ((y >> blockShift) * r.blockWords);
        for (int x = 0; x < data.width; ++x)
        {
            if (load32 (line + x * data.pixelStride) != 0)
            {
                r.first[(size_t) y] = juce::jmin (r.first[(size_t) y], x);
                r.last[(size_t) y] = x;
                const auto column = x >> blockShift;
                blockRow[column >> 6] |= juce::uint64 (1) << (column & 63);
            }
        }
    }

    const auto blockRows = (data.height + blockSize - 1) >> blockShift;
    r.firstInBlockRow.assign ((size_t) blockRows, data.width);
    r.lastInBlockRow.assign ((size_t) blockRows, -1);
    for (int y = 0; y < data.height; ++y)
    {
        auto& f = r.firstInBlockRow[(size_t) (y >> blockShift)];
        auto& l = r.lastInBlockRow[(size_t) (y >> blockShift)];
        f = juce::jmin (f, r.first[(size_t) y]);
        l = juce::jmax (l, r.last[(size_t) y]);
    }

    auto clearRow = [&r] (int y) { return r.first[(size_t) y] > r.last[(size_t) y]; };
    while (r.clearTop < data.height && clearRow (r.clearTop))
        ++r.clearTop;
    while (r.clearBottom < data.height && clearRow (data.height - 1 - r.clearBottom))
        ++r.clearBottom;
    r.clearLeft = r.clearRight = data.width;
    for (int y = r.clearTop; y < data.height - r.clearBottom; ++y)
        if (! clearRow (y))
        {
            r.clearLeft = juce::jmin (r.clearLeft, r.first[(size_t) y]);
            r.clearRight = juce::jmin (r.clearRight, data.width - 1 - r.last[(size_t) y]);
        }
    return r;
}

//==============================================================================
TransformedDrawer::TransformedDrawer (const juce::Image& src, const juce::AffineTransform& srcToDest,
                                      const RowExtents* extents)
{
    if (! src.isValid() || srcToDest.isSingularity())
        return;

    source = src.getFormat() == juce::Image::ARGB ? src : src.convertedToFormat (juce::Image::ARGB);
    const juce::Image::BitmapData s (source, juce::Image::BitmapData::readOnly);
    pixels = s.data;
    lineStride = s.lineStride;
    width = s.width;
    height = s.height;

    const auto blockRows = (height + RowExtents::blockSize - 1) >> RowExtents::blockShift;
    if (extents != nullptr && (int) extents->first.size() == height && (int) extents->last.size() == height &&
        extents->blockWords == (((width + RowExtents::blockSize - 1) >> RowExtents::blockShift) + 63) >> 6 &&
        extents->blocks.size() == (size_t) (extents->blockWords * blockRows) &&
        extents->firstInBlockRow.size() == (size_t) blockRows &&
        extents->lastInBlockRow.size() == (size_t) blockRows && source == src)
        rowExtents = extents;
    if (rowExtents != nullptr && height >= 2 && rowExtents->runs.size() == (size_t) ((height - 1) * width))
        uniformRuns = rowExtents->runs.data();

    const juce::Rectangle<float> srcBounds (0.0f, 0.0f, (float) width, (float) height);
    area = srcBounds.transformedBy (srcToDest).getSmallestIntegerContainer();
    inverse = srcToDest.inverted();
    columnsPerSourceColumn = std::abs (inverse.mat00) >= 1.0e-3f ? 1.0f / inverse.mat00 : 0.0f;

    // A pixel an edge crosses has its centre less than half a destination pixel inside the outline,
    // so less than half the inverse's stretch across that side (source pixels per destination
    // pixel) from the picture's border: its taps lie within that, less a half, plus one, of it.
    // Where the picture is clear that far in, such pixels sample clear pixels only, as do those
    // outside the edge (clamped to the border): the edge need not cut the row spans there.
    if (rowExtents != nullptr)
    {
        const auto across = std::hypot (inverse.mat00, inverse.mat01),
                   down = std::hypot (inverse.mat10, inverse.mat11);
        auto clearEnough = [] (int clear, float stretch)
        { return std::isfinite (stretch) && (float) clear >= std::ceil (0.5f * stretch) + 2.0f; };
        edgeShows[0] = ! clearEnough (rowExtents->clearTop, down);
        edgeShows[1] = ! clearEnough (rowExtents->clearRight, across);
        edgeShows[2] = ! clearEnough (rowExtents->clearBottom, down);
        edgeShows[3] = ! clearEnough (rowExtents->clearLeft, across);
    }

    // The outline in destination pixels, for the coverage of the pixels it crosses.
    const juce::Point<float> corners[] = {srcBounds.getTopLeft().transformedBy (srcToDest),
                                          srcBounds.getTopRight().transformedBy (srcToDest),
                                          srcBounds.getBottomRight().transformedBy (srcToDest),
                                          srcBounds.getBottomLeft().transformedBy (srcToDest)};
    const auto centre = srcBounds.getCentre().transformedBy (srcToDest);

    for (int i = 0; i < 4; ++i)
    {
        const auto p = corners[i], q = corners[(i + 1) % 4];
        const auto d = q - p;
        const auto length = std::sqrt (d.x * d.x + d.y * d.y);
        auto& e = edges[i];
        if (length <= 0.0f)
            continue;
        e.a = -d.y / length;
        e.b = d.x / length;
        e.c = -(e.a * p.x + e.b * p.y);
        if (e.a * centre.x + e.b * centre.y + e.c < 0.0f)
        {
            e.a = -e.a;
            e.b = -e.b;
            e.c = -e.c;
        }
    }
}

juce::PixelARGB TransformedDrawer::sampleAt (int column, float cy) const noexcept
{
    // As JUCE: pixel centres, 8 bits of sub-pixel position, offset by half a source pixel.
    const auto cx = (float) column + 0.5f;
    const auto sx = inverse.mat00 * cx + inverse.mat01 * cy + inverse.mat02;
    const auto sy = inverse.mat10 * cx + inverse.mat11 * cy + inverse.mat12;
    return sample (pixels, lineStride, width, height, (int) (sx * 256.0f) - 128, (int) (sy * 256.0f) - 128);
}

juce::uint32 TransformedDrawer::coverageLevel (int column, float cy) const noexcept
{
    const auto cx = (float) column + 0.5f;
    auto coverage = 1.0f;
    for (const auto& e : edges)
        coverage *= edgeCoverage (e.a * cx + e.b * cy + e.c);
    return (juce::uint32) juce::roundToInt (coverage * 255.0f);
}

template <class Sink>
void TransformedDrawer::drawEdgePixel (const Sink& sink, int column, float cy) const noexcept
{
    if (rowExtents != nullptr)
    {
        // Near the outline the picture is mostly clear: its taps (clamped to the picture, with a
        // pixel to spare) looked up in the block map before anything is sampled.
        const auto cx = (float) column + 0.5f;
        const auto sx = inverse.mat00 * cx + inverse.mat01 * cy + inverse.mat02 - 0.5f;
        const auto sy = inverse.mat10 * cx + inverse.mat11 * cy + inverse.mat12 - 0.5f;
        const auto x = floorToInt (sx), y = floorToInt (sy);
        if (rowExtents->isClear (juce::jlimit (0, width - 1, x - 1), juce::jlimit (0, height - 1, y - 1),
                                 juce::jlimit (0, width - 1, x + 2), juce::jlimit (0, height - 1, y + 2)))
            return;
    }

    const auto p = sampleAt (column, cy);
    if (p.getNativeARGB() == 0)
        return;

    if (const auto level = coverageLevel (column, cy); level > 0)
        sink.add (column, p, level);
}

template <class Sink>
void TransformedDrawer::drawCovered (const Sink& sink, int column, float cy) const noexcept
{
#if defined(__SSE2__)
    const auto cx = (float) column + 0.5f;
    const auto hx = (int) ((inverse.mat00 * cx + (inverse.mat01 * cy + inverse.mat02)) * 256.0f) - 128;
    const auto hy = (int) ((inverse.mat10 * cx + (inverse.mat11 * cy + inverse.mat12)) * 256.0f) - 128;
    const auto ix = hx >> 8, iy = hy >> 8;

    if (juce::isPositiveAndBelow (ix, width - 1) && juce::isPositiveAndBelow (iy, height - 1))
    {
        __m128i h;
        if (sampleOneInside (h, pixels + (size_t) iy * (size_t) lineStride + (size_t) ix * 4, lineStride,
                             (juce::uint32) (hx & 255), (juce::uint32) (hy & 255)))
            sink.addOne (column, h);
        return;
    }
#endif

    if (const auto p = sampleAt (column, cy); p.getNativeARGB() != 0)
        sink.add (column, p, 255);
}

// The left-tap position of each column of a row in 16.16 fixed point, x and y, stepped column by
// column: for telling whether a chunk of columns reads clear pixels only (with a pixel to spare
// either way, which covers the rounding of the step).
struct TapTrack
{
    juce::int64 x, y, dx, dy; // at column `at`, and per column
    int at;

    TapTrack (const juce::AffineTransform& inverse, int column, float cy) noexcept
        : x (juce::roundToInt (
              (inverse.mat00 * ((float) column + 0.5f) + inverse.mat01 * cy + inverse.mat02 - 0.5f) *
              65536.0f)),
          y (juce::roundToInt (
              (inverse.mat10 * ((float) column + 0.5f) + inverse.mat11 * cy + inverse.mat12 - 0.5f) *
              65536.0f)),
          dx (juce::roundToInt (inverse.mat00 * 65536.0f)), dy (juce::roundToInt (inverse.mat10 * 65536.0f)),
          at (column)
    {
    }
};

inline bool TransformedDrawer::chunkIsClear (const TapTrack& track, int column, int chunkEnd) const noexcept
{
    const auto ax = track.x + (column - track.at) * track.dx, bx = ax + (chunkEnd - 1 - column) * track.dx;
    const auto ay = track.y + (column - track.at) * track.dy, by = ay + (chunkEnd - 1 - column) * track.dy;
    const auto x0 = juce::jmax (0, (int) (juce::jmin (ax, bx) >> 16) - 1);
    const auto x1 = juce::jmin (width - 1, (int) (juce::jmax (ax, bx) >> 16) + 2);
    const auto y0 = juce::jmax (0, (int) (juce::jmin (ay, by) >> 16) - 1);
    const auto y1 = juce::jmin (height - 1, (int) (juce::jmax (ay, by) >> 16) + 2);
    return x0 <= x1 && y0 <= y1 && rowExtents->isClear (x0, y0, x1, y1);
}

#if defined(__SSE2__)
// The row's covered middle four pixels a step: source positions in 8.8 fixed point from the pixel
// centres, computed as drawCovered computes them; groups whose taps all lie inside the picture
// sampled in vector lanes, chunks of clear blocks skipped whole. Wide: the samples taken eight or
// four at a time in 256-bit lanes, otherwise two at a time in 128-bit lanes.
struct TransformedDrawerMiddle
{
    template <bool wide, class Sink>
    static inline __attribute__ ((always_inline)) int draw (const TransformedDrawer& d, const Sink& sink,
                                                            int begin, int end, float cy,
                                                            const TapTrack& track) noexcept
    {
        const auto sxRow = d.inverse.mat01 * cy + d.inverse.mat02;
        const auto syRow = d.inverse.mat11 * cy + d.inverse.mat12;
        const auto m00 = _mm_set1_ps (d.inverse.mat00), m10 = _mm_set1_ps (d.inverse.mat10);
        const auto rowX = _mm_set1_ps (sxRow), rowY = _mm_set1_ps (syRow), hiRes = _mm_set1_ps (256.0f);
        const auto half = _mm_set1_epi32 (128), lowByte = _mm_set1_epi32 (255);
        const auto limitX = _mm_set1_epi32 (d.width - 1), limitY = _mm_set1_epi32 (d.height - 1);
        const auto below = _mm_set1_epi32 (-1);
        const auto steps = _mm_setr_ps (0.5f, 1.5f, 2.5f, 3.5f);
        const auto* pixels = d.pixels;
        const auto lineStride = d.lineStride;
        [[maybe_unused]] const auto offsetsFit = (juce::int64) lineStride * d.height < (juce::int64) 1 << 31;
        const auto tapsBelow = tapBytesBelow (d.inverse, lineStride);

        auto column = begin;
        auto testedUntil = begin; // the end of the chunk last found not clear: no test before it

#if QX_WIDE_LANES
        [[maybe_unused]] const std::conditional_t<wide, Eights, NoEights> eights (d, cy, offsetsFit);
#endif

        for (; column + 4 <= end; column += 4)
        {
            if (d.rowExtents != nullptr && column >= testedUntil)
            {
                const auto chunkEnd = juce::jmin (end, column + chunkWidth);
                if (d.chunkIsClear (track, column, chunkEnd))
                {
                    column = chunkEnd - 4; // the loop steps on to chunkEnd
                    continue;
                }
                testedUntil = chunkEnd;
            }

#if QX_WIDE_LANES
            if constexpr (wide)
            {
                // Up to the end of the chunk found not clear (or of the row), eight pixels a step.
                if (eights.usable)
                    if (const auto next =
                            eights.drawRun (sink, column, d.rowExtents != nullptr ? testedUntil : end);
                        next != column)
                    {
                        column = next - 4; // the loop steps on to next
                        continue;
                    }
            }
#endif

            const auto cx = _mm_add_ps (_mm_cvtepi32_ps (_mm_set1_epi32 (column)), steps);
            const auto hx = _mm_sub_epi32 (
                _mm_cvttps_epi32 (_mm_mul_ps (_mm_add_ps (_mm_mul_ps (m00, cx), rowX), hiRes)), half);
            const auto hy = _mm_sub_epi32 (
                _mm_cvttps_epi32 (_mm_mul_ps (_mm_add_ps (_mm_mul_ps (m10, cx), rowY), hiRes)), half);
            const auto ix = _mm_srai_epi32 (hx, 8), iy = _mm_srai_epi32 (hy, 8);

            const auto inside =
                _mm_and_si128 (_mm_and_si128 (_mm_cmpgt_epi32 (ix, below), _mm_cmplt_epi32 (ix, limitX)),
                               _mm_and_si128 (_mm_cmpgt_epi32 (iy, below), _mm_cmplt_epi32 (iy, limitY)));
            if (_mm_movemask_epi8 (inside) != 0xffff)
            {
                for (int k = 0; k < 4; ++k)
                    d.drawCovered (sink, column + k, cy);
                continue;
            }

            const auto f = _mm_packs_epi32 (_mm_and_si128 (hx, lowByte), _mm_and_si128 (hy, lowByte));
            alignas (16) int xs[4], ys[4];
            _mm_store_si128 ((__m128i*) xs, ix);
            _mm_store_si128 ((__m128i*) ys, iy);

#if QX_WIDE_LANES
            if constexpr (wide)
            {
                long long at[4];
                for (int k = 0; k < 4; ++k)
                    at[k] = (long long) ys[k] * lineStride + (long long) xs[k] * 4;
                eights.drawFourAt (sink, column, at, f);
                continue;
            }
#endif

            const juce::uint8* taps[4];
            for (int k = 0; k < 4; ++k)
                taps[k] = pixels + (size_t) ys[k] * (size_t) lineStride + (size_t) xs[k] * 4;
            fetchRowsBelow ((std::intptr_t) taps[3], lineStride, tapsBelow);

            const auto fxx = _mm_unpacklo_epi16 (f, f), fyy = _mm_unpackhi_epi16 (f, f);
            __m128i h;
            if (samplePairInside (h, taps[0], taps[1], lineStride, _mm_unpacklo_epi32 (fxx, fxx),
                                  _mm_shuffle_epi32 (fyy, _MM_SHUFFLE (0, 0, 0, 0)),
                                  _mm_shuffle_epi32 (fyy, _MM_SHUFFLE (1, 1, 1, 1))))
                sink.addPair (column, h);
            if (samplePairInside (h, taps[2], taps[3], lineStride, _mm_unpackhi_epi32 (fxx, fxx),
                                  _mm_shuffle_epi32 (fyy, _MM_SHUFFLE (2, 2, 2, 2)),
                                  _mm_shuffle_epi32 (fyy, _MM_SHUFFLE (3, 3, 3, 3))))
                sink.addPair (column + 2, h);
        }
        return column;
    }

#if QX_WIDE_LANES
    // Samples in 256-bit lanes: eight pixels a step where the row's tap offsets fit 31 bits (usable),
    // with the same source positions as the four-pixel step (the same operations lane by lane), and
    // any four pixels whose taps lie inside the picture; the same two linear steps as the 128-bit
    // lanes, so the same pixels.
    struct Eights
    {
        bool usable;
        __m256 m00, m10, rowX, rowY, steps;
        __m256i lastX, lastY, stride, bytes128, words128, words256, low8, half, pickWy02, pickWy13, pickWx;
        const juce::uint8* pixels;
        const juce::uint8* runs; // the picture's uniform runs, or none
        int lineStride, width;
        std::intptr_t below; // bytes from a pixel's top-left tap to that of the pixel one row down

        // A value the compiler cannot see through, so that it reads it where it is kept instead of
        // building it again in a register for every use.
        QX_AVX2 static __m256i kept (__m256i v) noexcept
        {
            __asm__("" : "+x"(v));
            return v;
        }

        // The positions in 8.8 fixed point: (m x cx + row) x 256 as m x 256 x cx + row x 256, the
        // same floats since scaling by 256 is exact. The y weights of pixels 0 and 2 (a half each),
        // of 1 and 3, and the x weights of pixels 0, 1 | 2, 3 are picked out of the weights by
        // byte shuffles.
        QX_AVX2 Eights (const TransformedDrawer& d, float cy, bool offsetsFit) noexcept
            : usable (offsetsFit && d.width >= 2 && d.height >= 2),
              m00 (_mm256_set1_ps (d.inverse.mat00 * 256.0f)),
              m10 (_mm256_set1_ps (d.inverse.mat10 * 256.0f)),
              rowX (_mm256_set1_ps ((d.inverse.mat01 * cy + d.inverse.mat02) * 256.0f)),
              rowY (_mm256_set1_ps ((d.inverse.mat11 * cy + d.inverse.mat12) * 256.0f)),
              steps (_mm256_setr_ps (0.5f, 1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f, 7.5f)),
              lastX (_mm256_set1_epi32 (d.width - 2)), lastY (_mm256_set1_epi32 (d.height - 2)),
              stride (_mm256_set1_epi32 (d.lineStride)), bytes128 (kept (_mm256_set1_epi8 ((char) 128))),
              words128 (kept (_mm256_set1_epi16 (128))), words256 (kept (_mm256_set1_epi16 (256))),
              low8 (kept (_mm256_set1_epi32 (255))), half (kept (_mm256_set1_epi32 (128))),
              pickWy02 (kept (_mm256_setr_epi8 (8, 9, 8, 9, 8, 9, 8, 9, 8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12,
                                                13, 12, 13, 12, 13, 12, 13, 12, 13, 12, 13, 12, 13))),
              pickWy13 (
                  kept (_mm256_setr_epi8 (10, 11, 10, 11, 10, 11, 10, 11, 10, 11, 10, 11, 10, 11, 10, 11, 14,
                                          15, 14, 15, 14, 15, 14, 15, 14, 15, 14, 15, 14, 15, 14, 15))),
              pickWx (kept (_mm256_setr_epi8 (0, 1, 0, 1, 0, 1, 0, 1, 2, 3, 2, 3, 2, 3, 2, 3, 4, 5, 4, 5, 4,
                                              5, 4, 5, 6, 7, 6, 7, 6, 7, 6, 7))),
              pixels (d.pixels), runs (d.uniformRuns), lineStride (d.lineStride), width (d.width),
              below (tapBytesBelow (d.inverse, d.lineStride))
        {
        }

        // Eight-pixel steps from column on while they stay before stop and their taps lie inside;
        // returns the column after the last one drawn. The pixel centres (column + 0.5 ...) are
        // stepped by 8, exactly: they are small multiples of a half.
        template <class Sink>
        QX_AVX2 inline int drawRun (const Sink& sink, int column, int stop) const noexcept
        {
            auto cx = _mm256_add_ps (_mm256_cvtepi32_ps (_mm256_set1_epi32 (column)), steps);
            const auto eight = _mm256_set1_ps (8.0f);
            for (; column + 8 <= stop && draw (sink, column, cx); column += 8)
                cx = _mm256_add_ps (cx, eight);
            return column;
        }

        // Draws columns column ... column + 7, whose centres are cx, and returns true when every
        // one's taps lie inside the picture; otherwise draws nothing and returns false.
        template <class Sink>
        QX_AVX2 inline bool draw (const Sink& sink, int column, __m256 cx) const noexcept
        {
            const auto hx =
                _mm256_sub_epi32 (_mm256_cvttps_epi32 (_mm256_add_ps (_mm256_mul_ps (m00, cx), rowX)), half);
            const auto hy =
                _mm256_sub_epi32 (_mm256_cvttps_epi32 (_mm256_add_ps (_mm256_mul_ps (m10, cx), rowY)), half);
            const auto ix = _mm256_srai_epi32 (hx, 8), iy = _mm256_srai_epi32 (hy, 8);

            // 0 <= ix <= width - 2 and 0 <= iy <= height - 2, as unsigned comparisons.
            const auto inside = _mm256_and_si256 (_mm256_cmpeq_epi32 (_mm256_min_epu32 (ix, lastX), ix),
                                                  _mm256_cmpeq_epi32 (_mm256_min_epu32 (iy, lastY), iy));
            if (_mm256_movemask_epi8 (inside) != -1)
                return false;

            if (runs != nullptr && fillAlike (sink, column, ix, iy))
                return true;

            const auto offsets =
                _mm256_add_epi32 (_mm256_mullo_epi32 (iy, stride), _mm256_slli_epi32 (ix, 2));
            // Per 128-bit half, four pixels' x weights then their y weights, 16 bits each.
            const auto f = _mm256_packs_epi32 (_mm256_and_si256 (hx, low8), _mm256_and_si256 (hy, low8));

            // The offsets read back from memory one by one, each into the register its loads
            // index with (the empty asm keeps the compiler from taking them out of the vector).
            alignas (32) int at[8];
            _mm256_store_si256 ((__m256i*) at, offsets);
            __asm__("" : "+m"(at));

            fetchRowsBelow ((std::intptr_t) pixels + at[7], lineStride, below);

            drawFour (sink, column, pairsAt (pixels, at), pairsAt (pixels + lineStride, at),
                      _mm256_permute2x128_si256 (f, f, 0x00));
            drawFour (sink, column + 4, pairsAt (pixels, at + 4), pairsAt (pixels + lineStride, at + 4),
                      _mm256_permute2x128_si256 (f, f, 0x11));
            return true;
        }

        // Where the eight pixels' taps all lie in one uniform run of the picture (at most two rows
        // of squares; the taps move monotonically along a row, so the first and last pixels' bound
        // them all), each sample is that colour exactly: filled without reading the taps, or
        // nothing drawn where it is clear.
        template <class Sink>
        QX_AVX2 inline bool fillAlike (const Sink& sink, int column, __m256i ix, __m256i iy) const noexcept
        {
            const auto x0 = _mm256_cvtsi256_si32 (ix),
                       x7 = _mm_extract_epi32 (_mm256_extracti128_si256 (ix, 1), 3);
            const auto y0 = _mm256_cvtsi256_si32 (iy),
                       y7 = _mm_extract_epi32 (_mm256_extracti128_si256 (iy, 1), 3);
            const auto x = juce::jmin (x0, x7), y = juce::jmin (y0, y7);
            const auto squares = juce::jmax (x0, x7) - x + 1;
            const auto rows = juce::jmax (y0, y7) - y;
            if (rows > 1)
                return false;

            const auto* run = runs + y * width + x;
            if (run[0] < squares || (rows == 1 && run[width] < squares))
                return false;

            if (const auto c = load32 (pixels + y * lineStride + x * 4); c != 0)
                sink.addEightAlike (column, c, words256);
            return true;
        }

        // Four pixels whose taps all lie inside the picture, at byte offsets at[k] of their top-left
        // taps; f as the four-pixel step packs them: four x weights, then four y weights.
        template <class Sink>
        QX_AVX2 inline void drawFourAt (const Sink& sink, int column, const long long* at,
                                        __m128i f) const noexcept
        {
            drawFour (sink, column, pairsAt (pixels, at), pairsAt (pixels + lineStride, at),
                      _mm256_broadcastsi128_si256 (f));
        }

        // The 8 bytes at base + at[k] for k = 0 ... 3, in that order (loaded one by one: gathers
        // are slower than loads on many processors).
        template <class Offset>
        QX_AVX2 static inline __m256i pairsAt (const juce::uint8* b, const Offset* at) noexcept
        {
            const auto lo = _mm_castpd_si128 (
                _mm_loadh_pd (_mm_castsi128_pd (_mm_loadl_epi64 ((const __m128i*) (b + at[0]))),
                              (const double*) (b + at[1])));
            const auto hi = _mm_castpd_si128 (
                _mm_loadh_pd (_mm_castsi128_pd (_mm_loadl_epi64 ((const __m128i*) (b + at[2]))),
                              (const double*) (b + at[3])));
            return _mm256_inserti128_si256 (_mm256_castsi128_si256 (lo), hi, 1);
        }

        // Four pixels from their taps, t holding each one's top pair (8 bytes, pixel 0 first) and b
        // its bottom pair; f their weights as four x then four y, in both halves.
        template <class Sink>
        QX_AVX2 inline void drawFour (const Sink& sink, int column, __m256i t, __m256i b,
                                      __m256i f) const noexcept
        {
            if (_mm256_testz_si256 (_mm256_or_si256 (t, b), _mm256_or_si256 (t, b)))
                return;

            // Pixels 0 and 2 in one register, 1 and 3 in the other (a half each), left tap then
            // right. For the vertical steps a x 256 + 128 is the top byte interleaved with 128.
            const auto zero = _mm256_setzero_si256();
            const auto v02 =
                linearStepFrom (_mm256_unpacklo_epi8 (bytes128, t), _mm256_unpacklo_epi8 (t, zero),
                                _mm256_unpacklo_epi8 (b, zero), _mm256_shuffle_epi8 (f, pickWy02));
            const auto v13 =
                linearStepFrom (_mm256_unpackhi_epi8 (bytes128, t), _mm256_unpackhi_epi8 (t, zero),
                                _mm256_unpackhi_epi8 (b, zero), _mm256_shuffle_epi8 (f, pickWy13));

            const auto left = _mm256_unpacklo_epi64 (v02, v13), right = _mm256_unpackhi_epi64 (v02, v13);
            const auto left256 = _mm256_or_si256 (_mm256_slli_epi16 (left, 8), words128);
            sink.addFourInOrder (
                column, linearStepFrom (left256, left, right, _mm256_shuffle_epi8 (f, pickWx)), words256);
        }
    };

    struct NoEights
    {
        static constexpr bool usable = false;
        NoEights (const TransformedDrawer&, float, bool) noexcept {}
    };

#endif

    template <class Sink>
    static int drawNarrow (const TransformedDrawer& d, const Sink& sink, int begin, int end, float cy,
                           const TapTrack& track) noexcept
    {
        return draw<false> (d, sink, begin, end, cy, track);
    }

#if QX_WIDE_LANES
    template <class Sink>
    QX_AVX2 static int drawWide (const TransformedDrawer& d, const Sink& sink, int begin, int end, float cy,
                                 const TapTrack& track) noexcept
    {
        return draw<true> (d, sink, begin, end, cy, track);
    }
#endif
};
#endif

template <class Sink>
void TransformedDrawer::drawMiddle (const Sink& sink, int begin, int end, float cy,
                                    const TapTrack& track) const noexcept
{
    auto column = begin;

#if QX_WIDE_LANES
    column = wideLanes() ? TransformedDrawerMiddle::drawWide (*this, sink, begin, end, cy, track)
                         : TransformedDrawerMiddle::drawNarrow (*this, sink, begin, end, cy, track);
#elif defined(__SSE2__)
    column = TransformedDrawerMiddle::drawNarrow (*this, sink, begin, end, cy, track);
#endif

    for (; column < end; ++column)
        drawCovered (sink, column, cy);
}

bool TransformedDrawer::trimToPicture (int& first, int& last, float cy) const noexcept
{
    if (first >= last)
        return false;

    // The source rows the span's taps read (with a row to spare either way, and clamped as edge
    // samples are), and the columns that hold anything not clear in any of them (or in the rows
    // of the same blocks).
    const auto syA = inverse.mat10 * ((float) first + 0.5f) + inverse.mat11 * cy + inverse.mat12;
    const auto syB = inverse.mat10 * ((float) last - 0.5f) + inverse.mat11 * cy + inverse.mat12;
    const auto r0 = juce::jlimit (0, height - 1, floorToInt (juce::jmin (syA, syB) - 0.5f) - 1);
    const auto r1 = juce::jlimit (0, height - 1, floorToInt (juce::jmax (syA, syB) - 0.5f) + 2);
    auto left = width, right = -1;
    for (auto r = r0 >> RowExtents::blockShift; r <= r1 >> RowExtents::blockShift; ++r)
    {
        left = juce::jmin (left, rowExtents->firstInBlockRow[(size_t) r]);
        right = juce::jmax (right, rowExtents->lastInBlockRow[(size_t) r]);
    }
    if (left > right)
        return false;

    // Columns whose taps lie wholly left or right of those draw nothing. A pixel's taps are the
    // source columns at its position less a half and the next: they can meet left ... right only
    // for positions from left - 0.5 to right + 1.5, taken here from left - 2 to right + 3.
    if (columnsPerSourceColumn == 0.0f)
        return true;
    const auto rowX = inverse.mat01 * cy + inverse.mat02;
    auto a = ((float) left - 2.0f - rowX) * columnsPerSourceColumn - 0.5f;
    auto b = ((float) right + 3.0f - rowX) * columnsPerSourceColumn - 0.5f;
    if (a > b)
        std::swap (a, b);
    if (! (std::isfinite (a) && std::isfinite (b)))
        return true;
    if (b <= (float) first || a >= (float) last)
        return false;
    first = juce::jmax (first, floorToInt (juce::jmax (a, (float) first - 2.0f)) - 1);
    last = juce::jmin (last, (int) std::ceil (juce::jmin (b, (float) last + 2.0f)) + 2);
    return first < last;
}

template <class Sink>
juce::Range<int> TransformedDrawer::drawRow (const Sink& sink, int y, int x0, int x1) const noexcept
{
    if (pixels == nullptr || y < area.getY() || y >= area.getBottom())
        return {};

    x0 = juce::jmax (x0, area.getX());
    x1 = juce::jmin (x1, area.getRight());
    if (x0 >= x1)
        return {};

    const auto cy = (float) y + 0.5f;

    // Along the row each edge's distance is linear in x: the columns the outline covers at all
    // (distance above -0.5 for every edge) and those it covers fully (above 0.5). Counted from
    // column 0, so the split does not depend on the part of the row drawn.
    auto lo = (float) area.getX(), hi = (float) area.getRight(), fullLo = lo, fullHi = hi;
    for (int i = 0; i < 4; ++i)
    {
        if (! edgeShows[i])
            continue;
        const auto& e = edges[i];
        const auto atZero = e.a * 0.5f + e.b * cy + e.c; // at column 0's centre
        if (e.a == 0.0f)
        {
            if (atZero <= -0.5f)
                hi = lo;
            if (atZero < 0.5f)
                fullHi = fullLo;
            continue;
        }
        const auto touch = (-0.5f - atZero) / e.a, full = (0.5f - atZero) / e.a;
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

    auto first = juce::jlimit (x0, x1, (int) lo), last = juce::jlimit (first, x1, (int) hi);
    if (rowExtents != nullptr && ! trimToPicture (first, last, cy))
        return {};
    const auto fullFirst = juce::jlimit (first, last, (int) fullLo);
    const auto fullLast = juce::jlimit (fullFirst, last, (int) fullHi);

    // The row's tap positions for the clear tests, from its first drawn column.
    const TapTrack track (inverse, first, cy);

    // Edge spans (long where an edge runs nearly along the row) skipped whole where they read clear
    // pixels only: each of their pixels would find its own taps clear.
    auto clearSpan = [&] (int from, int to)
    { return rowExtents != nullptr && to - from > 1 && chunkIsClear (track, from, to); };

    if (! clearSpan (first, fullFirst))
        for (int column = first; column < fullFirst; ++column)
            drawEdgePixel (sink, column, cy);

    drawMiddle (sink, fullFirst, fullLast, cy, track);

    if (! clearSpan (fullLast, last))
        for (int column = fullLast; column < last; ++column)
            drawEdgePixel (sink, column, cy);

    return {first, last};
}

juce::Range<int> TransformedDrawer::blendRow (juce::uint8* line, int y, int x0, int x1) const noexcept
{
    return drawRow (BlendSink{line}, y, x0, x1);
}

juce::Range<int> TransformedDrawer::accumulateRow (juce::uint16* sums, int n, int y, int x0,
                                                   int x1) const noexcept
{
    return n >= 1 && x1 < (1 << 16) ? drawRow (AccumulateSink (sums, n), y, x0, x1) : juce::Range<int>();
}

bool TransformedDrawer::touches (juce::Rectangle<int> destArea) const noexcept
{
    const auto r = destArea.getIntersection (area);
    if (r.isEmpty() || pixels == nullptr)
        return false;
    if (rowExtents == nullptr)
        return true;

    // The source pixels under r's corners bound those its pixels sample (the map is affine).
    const auto s = r.toFloat().transformedBy (inverse);
    const auto x0 = juce::jlimit (0, width - 1, floorToInt (s.getX()) - 2);
    const auto x1 = juce::jlimit (0, width - 1, floorToInt (s.getRight()) + 2);
    const auto y0 = juce::jlimit (0, height - 1, floorToInt (s.getY()) - 2);
    const auto y1 = juce::jlimit (0, height - 1, floorToInt (s.getBottom()) + 2);
    return ! rowExtents->isClear (x0, y0, x1, y1);
}

void TransformedDrawer::blendInto (const juce::Image::BitmapData& dest,
                                   juce::Rectangle<int> clip) const noexcept
{
    if (dest.pixelFormat != juce::Image::ARGB)
        return;

    const auto r = area.getIntersection (clip).getIntersection (dest.getBounds());
    for (int y = r.getY(); y < r.getBottom(); ++y)
        blendRow (dest.getLinePointer (y), y, r.getX(), r.getRight());
}

//==============================================================================
void drawTransformedInto (juce::Image& dest, juce::Rectangle<int> clip, const juce::Image& src,
                          const juce::AffineTransform& srcToDest, const RowExtents* extents)
{
    if (! dest.isValid() || dest.getFormat() != juce::Image::ARGB)
        return;

    const TransformedDrawer drawer (src, srcToDest, extents);
    const auto area = drawer.bounds().getIntersection (clip).getIntersection (dest.getBounds());
    if (area.isEmpty())
        return;

    const juce::Image::BitmapData d (dest, juce::Image::BitmapData::readWrite);
    drawer.blendInto (d, area);
}

void blendPixelsOver (juce::uint8* dest, const juce::uint8* src, int count) noexcept
{
    int x = 0;

#if defined(__SSE2__)
    const auto zero = _mm_setzero_si128();

    for (; x + 4 <= count; x += 4)
    {
        const auto sv = _mm_loadu_si128 ((const __m128i*) (src + x * 4));
        if (_mm_movemask_epi8 (_mm_cmpeq_epi8 (sv, zero)) == 0xffff)
            continue;
        const auto dv = _mm_loadu_si128 ((const __m128i*) (dest + x * 4));
        const auto lo = over (_mm_unpacklo_epi8 (sv, zero), _mm_unpacklo_epi8 (dv, zero));
        const auto hi = over (_mm_unpackhi_epi8 (sv, zero), _mm_unpackhi_epi8 (dv, zero));
        _mm_storeu_si128 ((__m128i*) (dest + x * 4), _mm_packus_epi16 (lo, hi));
    }
#endif

    for (; x < count; ++x)
        ((juce::PixelARGB*) (dest + x * 4))->blend (*(const juce::PixelARGB*) (src + x * 4));
}

void blendImageInto (juce::Image& dest, juce::Rectangle<int> clip, const juce::Image& src,
                     juce::Point<int> at)
{
    if (! dest.isValid() || ! src.isValid() || dest.getFormat() != juce::Image::ARGB ||
        src.getFormat() != juce::Image::ARGB)
        return;

    const auto area =
        src.getBounds().translated (at.x, at.y).getIntersection (clip).getIntersection (dest.getBounds());
    if (area.isEmpty())
        return;

    const juce::Image::BitmapData s (src, area.getX() - at.x, area.getY() - at.y, area.getWidth(),
                                     area.getHeight());
    const juce::Image::BitmapData d (dest, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                     juce::Image::BitmapData::readWrite);

    for (int y = 0; y < area.getHeight(); ++y)
        blendPixelsOver (d.getLinePointer (y), s.getLinePointer (y), area.getWidth());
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
    const juce::Image::BitmapData d (dest, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                     juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < area.getHeight(); ++y)
        std::memcpy (d.getLinePointer (y), s.getLinePointer (y), (size_t) (area.getWidth() * d.pixelStride));
}

void allowWideLanes (bool allowed) noexcept
{
#if QX_WIDE_LANES
    wideLanesWanted = allowed;
#else
    juce::ignoreUnused (allowed);
#endif
}

bool usesWideLanes() noexcept
{
#if QX_WIDE_LANES
    return wideLanes();
#else
    return false;
#endif
}

} // namespace qx
