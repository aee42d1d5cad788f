#pragma once

// The transform's kernels, included by the baseline build (FftTransform.cpp) and by the AVX2 build
// (FftTransformAvx2.cpp, compiled with -mavx2 and called only on processors that have AVX2). The
// same source in both: no FMA, so every product and sum rounds as in the other. Internal linkage
// in each file that includes it, and no inline function of the standard library, so nothing built
// for AVX2 can stand in for a baseline copy at link time.

#include "engine/FftTransform.h"

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#pragma GCC diagnostic ignored "-Wpsabi" // vector arguments of always-inline helpers never cross an ABI

namespace tiltengine
{
// The pass tables as plain pointers, for the kernels.
struct PassPlan
{
    const double* values = nullptr;
    const FftPass* passes = nullptr;
    size_t numPasses = 0;
    int order = 0;
};

// The kernels' entry points in the AVX2 build (FftTransformAvx2.cpp).
namespace avx2
{
void runTransform (double* re, double* im, const PassPlan& plan) SLANTWELL_NONBLOCKING;
void transformFrame (const float* left, const float* right, const double* frameWindow, size_t start,
                     const std::int32_t* bitReverse, double* re, double* im, const PassPlan& plan,
                     size_t last) SLANTWELL_NONBLOCKING;
double binPower (const double* re, const double* im, size_t n, size_t first, size_t count,
                 const double* weight, double* power) SLANTWELL_NONBLOCKING;
void average (double* average, const double* power, const double* log2Hz, size_t count, bool firstFrame,
              double coefficient, double& sumPower, double& sumMoment) SLANTWELL_NONBLOCKING;
} // namespace avx2

namespace
{
// Points per block for the passes that stay inside a block: 16 KB of data for the first-level
// cache, 128 KB for the second.
constexpr size_t innerBlock = 1024, outerBlock = 8192;

// Four doubles: two SSE2 halves in the baseline build, one AVX register in the AVX2 build. Loads and
// stores go through memcpy, so no alignment is assumed.
typedef double Vec __attribute__ ((vector_size (32)));
typedef double Vec2 __attribute__ ((vector_size (16)));

inline __attribute__ ((always_inline)) Vec load (const double* p)
{
    Vec v;
    __builtin_memcpy (&v, p, sizeof (v));
    return v;
}

// Four floats widened to four doubles (exactly). GCC splits a generic conversion of four floats
// into halves through the stack, so x86 builds name the instructions: one vcvtps2pd from memory
// in the AVX2 build, two cvtps2pd of two floats each in the SSE2 one.
inline __attribute__ ((always_inline)) Vec loadFloats (const float* p)
{
#if defined(__AVX2__)
    return (Vec) _mm256_cvtps_pd (_mm_loadu_ps (p));
#elif defined(__SSE2__)
    const auto low =
        (Vec2) _mm_cvtps_pd (_mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (p))));
    const auto high =
        (Vec2) _mm_cvtps_pd (_mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (p + 2))));
    return __builtin_shufflevector (low, high, 0, 1, 2, 3);
#else
    typedef float Vec4f __attribute__ ((vector_size (16)));
    Vec4f v;
    __builtin_memcpy (&v, p, sizeof (v));
    return __builtin_convertvector(v, Vec);
#endif
}

inline __attribute__ ((always_inline)) void store (double* p, Vec v)
{
    __builtin_memcpy (p, &v, sizeof (v));
}

// Rows a, b, c, d become columns: out[l] = (a[l], b[l], c[l], d[l]).
inline __attribute__ ((always_inline)) void transpose (Vec a, Vec b, Vec c, Vec d, Vec out[4])
{
    const Vec t0 = __builtin_shufflevector (a, b, 0, 4, 2, 6);
    const Vec t1 = __builtin_shufflevector (a, b, 1, 5, 3, 7);
    const Vec t2 = __builtin_shufflevector (c, d, 0, 4, 2, 6);
    const Vec t3 = __builtin_shufflevector (c, d, 1, 5, 3, 7);
    out[0] = __builtin_shufflevector (t0, t2, 0, 1, 4, 5);
    out[1] = __builtin_shufflevector (t1, t3, 0, 1, 4, 5);
    out[2] = __builtin_shufflevector (t0, t2, 2, 3, 6, 7);
    out[3] = __builtin_shufflevector (t1, t3, 2, 3, 6, 7);
}

// Radix-4 pass over blocks of 4h (h a multiple of 4): quarters A0..A3 hold the h-point DFTs of
// residues 0, 2, 1, 3 (mod 4) of the block's subsequence. With p0 = A0, p1 = W^j A2, p2 = W^2j A1,
// p3 = W^3j A3: Y[j] = p0 + p1 + p2 + p3, Y[j+h] = p0 - i p1 - p2 + i p3,
// Y[j+2h] = p0 - p1 + p2 - p3, Y[j+3h] = p0 + i p1 - p2 - i p3.
template <bool compactTwiddles>
inline __attribute__ ((always_inline)) void radix4Pass (double* re, double* im, size_t n, size_t h,
                                                        const double* w)
{
    for (size_t b = 0; b < n; b += 4 * h)
    {
        double* r0 = re + b;
        double* i0 = im + b;
        const double* t = w;
        for (size_t j = 0; j < h; j += 4, t += compactTwiddles ? 8 : 24)
        {
            const Vec w1r = load (t), w1i = load (t + 4);
            Vec w2r, w2i, w3r, w3i;
            if constexpr (compactTwiddles)
            {
                w2r = w1r * w1r - w1i * w1i; // W^2j = (W^j)^2
                w2i = 2.0 * w1r * w1i;
                w3r = w2r * w1r - w2i * w1i; // W^3j = W^2j W^j
                w3i = w2r * w1i + w2i * w1r;
            }
            else
            {
                w2r = load (t + 8);
                w2i = load (t + 12);
                w3r = load (t + 16);
                w3i = load (t + 20);
            }
            const Vec p0r = load (r0 + j), p0i = load (i0 + j);
            const Vec br = load (r0 + h + j), bi = load (i0 + h + j);
            const Vec ar = load (r0 + 2 * h + j), ai = load (i0 + 2 * h + j);
            const Vec cr = load (r0 + 3 * h + j), ci = load (i0 + 3 * h + j);
            const Vec p1r = w1r * ar - w1i * ai, p1i = w1r * ai + w1i * ar;
            const Vec p2r = w2r * br - w2i * bi, p2i = w2r * bi + w2i * br;
            const Vec p3r = w3r * cr - w3i * ci, p3i = w3r * ci + w3i * cr;
            const Vec t0r = p0r + p2r, t0i = p0i + p2i;
            const Vec t1r = p0r - p2r, t1i = p0i - p2i;
            const Vec t2r = p1r + p3r, t2i = p1i + p3i;
            const Vec t3r = p1r - p3r, t3i = p1i - p3i;
            store (r0 + j, t0r + t2r);
            store (i0 + j, t0i + t2i);
            store (r0 + 2 * h + j, t0r - t2r);
            store (i0 + 2 * h + j, t0i - t2i);
            store (r0 + h + j, t1r + t3i); // t1 - i t3
            store (i0 + h + j, t1i - t3r);
            store (r0 + 3 * h + j, t1r - t3i); // t1 + i t3
            store (i0 + 3 * h + j, t1i + t3r);
        }
    }
}

// 4-point DFT of inputs already in bit-reversed order (x0, x1, x2, x3 = residues 0, 2, 1, 3), as
// two radix-2 stages: t0 = x0 + x1, t1 = x0 - x1, t2 = x2 + x3, t3 = x2 - x3, then
// y0 = t0 + t2, y1 = t1 - i t3, y2 = t0 - t2, y3 = t1 + i t3. T is a double or a lane vector.
template <typename T>
inline __attribute__ ((always_inline)) void dft4 (T x0r, T x0i, T x1r, T x1i, T x2r, T x2i, T x3r, T x3i,
                                                  T* yr, T* yi)
{
    const T t0r = x0r + x1r, t0i = x0i + x1i;
    const T t1r = x0r - x1r, t1i = x0i - x1i;
    const T t2r = x2r + x3r, t2i = x2i + x3i;
    const T t3r = x2r - x3r, t3i = x2i - x3i;
    yr[0] = t0r + t2r;
    yi[0] = t0i + t2i;
    yr[1] = t1r + t3i;
    yi[1] = t1i - t3r;
    yr[2] = t0r - t2r;
    yi[2] = t0i - t2i;
    yr[3] = t1r - t3i;
    yi[3] = t1i + t3r;
}

// First pass of an even order: radix-4 butterflies of adjacent groups of four, all twiddles 1
// (and -i inside). With bit-reversed input, positions 4q..4q+3 hold the length-1 DFTs of residues
// 0, 2, 1, 3.
inline __attribute__ ((always_inline)) void firstPass (double* __restrict re, double* __restrict im, size_t n)
{
    for (size_t b = 0; b < n; b += 4)
    {
        double yr[4], yi[4];
        dft4 (re[b], im[b], re[b + 1], im[b + 1], re[b + 2], im[b + 2], re[b + 3], im[b + 3], yr, yi);
        for (size_t k = 0; k < 4; ++k)
        {
            re[b + k] = yr[k];
            im[b + k] = yi[k];
        }
    }
}

constexpr double halfSqrt2 = 0.70710678118654752440; // |W_8| components

// First pass of an odd order: radix-8 butterflies of adjacent groups of eight. Positions 8q..8q+7
// hold residues 0, 4, 2, 6, 1, 5, 3, 7 (mod 8): the first four give the 4-point DFT E of the even
// residues, the last four O of the odd ones, and Y[k] = E[k] + W_8^k O[k], Y[k+4] = E[k] - W_8^k O[k].
inline __attribute__ ((always_inline)) void firstPass8 (double* __restrict re, double* __restrict im,
                                                        size_t n)
{
    for (size_t b = 0; b < n; b += 8)
    {
        double er[4], ei[4], orr[4], oi[4];
        for (size_t half = 0; half < 2; ++half)
        {
            const size_t o = b + 4 * half;
            dft4 (re[o], im[o], re[o + 1], im[o + 1], re[o + 2], im[o + 2], re[o + 3], im[o + 3],
                  half == 0 ? er : orr, half == 0 ? ei : oi);
        }
        // W_8^k O[k]: k = 1: (1 - i) / sqrt 2; k = 2: -i; k = 3: -(1 + i) / sqrt 2.
        const double pr[4] = {orr[0], halfSqrt2 * (orr[1] + oi[1]), oi[2], halfSqrt2 * (oi[3] - orr[3])};
        const double pi[4] = {oi[0], halfSqrt2 * (oi[1] - orr[1]), -orr[2], -halfSqrt2 * (orr[3] + oi[3])};
        for (size_t k = 0; k < 4; ++k)
        {
            re[b + k] = er[k] + pr[k];
            im[b + k] = ei[k] + pi[k];
            re[b + k + 4] = er[k] - pr[k];
            im[b + k + 4] = ei[k] - pi[k];
        }
    }
}

// The eight inputs of one radix-8 butterfly at offset j of a block of 8 h, each times its twiddle
// (t: seven complex twiddles of four lanes, real then imaginary): p_q = W^(q j) x[j + eighthOf[q] h],
// residue q sitting in eighth eighthOf[q] of the block (bit-reversed order).
inline __attribute__ ((always_inline)) void loadTwiddled (const double* re, const double* im, size_t h,
                                                          size_t j, const double* t, Vec* pr, Vec* pi)
{
    constexpr size_t eighthOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    pr[0] = load (re + j);
    pi[0] = load (im + j);
    for (size_t q = 1; q < 8; ++q)
    {
        const size_t at = eighthOf[q] * h + j;
        const Vec ar = load (re + at), ai = load (im + at);
        const Vec wr = load (t + 8 * (q - 1)), wi = load (t + 8 * (q - 1) + 4);
        pr[q] = wr * ar - wi * ai;
        pi[q] = wr * ai + wi * ar;
    }
}

// Radix-8 pass over blocks of 8h (h a multiple of 4): eighths E_0..E_7 hold the h-point DFTs of
// residues 0, 4, 2, 6, 1, 5, 3, 7 (mod 8) of the block's subsequence. With p_q = W^(q j) A_q (A_q
// the sub-DFT of residue q), Y[j + k h] = sum over q of p_q W_8^(q k): E = the 4-point DFT of the
// even q, O of the odd q, Y[j + k h] = E[k] + W_8^k O[k], Y[j + (k + 4) h] = E[k] - W_8^k O[k].
inline __attribute__ ((always_inline)) void radix8Pass (double* re, double* im, size_t n, size_t h,
                                                        const double* w)
{
    const Vec c = {halfSqrt2, halfSqrt2, halfSqrt2, halfSqrt2};
    for (size_t b = 0; b < n; b += 8 * h)
    {
        double* r0 = re + b;
        double* i0 = im + b;
        const double* t = w;
        for (size_t j = 0; j < h; j += 4, t += 56)
        {
            Vec pr[8], pi[8];
            loadTwiddled (r0, i0, h, j, t, pr, pi);
            Vec er[4], ei[4], orr[4], oi[4];
            dft4 (pr[0], pi[0], pr[4], pi[4], pr[2], pi[2], pr[6], pi[6], er, ei);  // q = 0, 2, 4, 6
            dft4 (pr[1], pi[1], pr[5], pi[5], pr[3], pi[3], pr[7], pi[7], orr, oi); // q = 1, 3, 5, 7
            // W_8^k O[k]: k = 1: (1 - i) / sqrt 2; k = 2: -i; k = 3: -(1 + i) / sqrt 2.
            const Vec tr[4] = {orr[0], c * (orr[1] + oi[1]), oi[2], c * (oi[3] - orr[3])};
            const Vec ti[4] = {oi[0], c * (oi[1] - orr[1]), -orr[2], -(c * (orr[3] + oi[3]))};
            for (size_t k = 0; k < 4; ++k)
            {
                store (r0 + k * h + j, er[k] + tr[k]);
                store (i0 + k * h + j, ei[k] + ti[k]);
                store (r0 + (k + 4) * h + j, er[k] - tr[k]);
                store (i0 + (k + 4) * h + j, ei[k] - ti[k]);
            }
        }
    }
}

// The last radix-8 pass over the whole array when the analysis reads only its first and last
// eighths (bins up to `last` < h and from n - last > 7h on, as at 176.4 kHz and above): Y[j] and
// Y[j + 7h] alone, with the very operations of radix8Pass for those two outputs.
inline __attribute__ ((always_inline)) void radix8PassEnds (double* re, double* im, size_t h, const double* w)
{
    const Vec c = {halfSqrt2, halfSqrt2, halfSqrt2, halfSqrt2};
    const double* t = w;
    for (size_t j = 0; j < h; j += 4, t += 56)
    {
        Vec pr[8], pi[8];
        loadTwiddled (re, im, h, j, t, pr, pi);
        // dft4 outputs 0 and 3 of (p0, p4, p2, p6) and of (p1, p5, p3, p7).
        const Vec et0r = pr[0] + pr[4], et0i = pi[0] + pi[4], et1r = pr[0] - pr[4], et1i = pi[0] - pi[4];
        const Vec et2r = pr[2] + pr[6], et2i = pi[2] + pi[6], et3r = pr[2] - pr[6], et3i = pi[2] - pi[6];
        const Vec ot0r = pr[1] + pr[5], ot0i = pi[1] + pi[5], ot1r = pr[1] - pr[5], ot1i = pi[1] - pi[5];
        const Vec ot2r = pr[3] + pr[7], ot2i = pi[3] + pi[7], ot3r = pr[3] - pr[7], ot3i = pi[3] - pi[7];
        const Vec e0r = et0r + et2r, e0i = et0i + et2i, e3r = et1r - et3i, e3i = et1i + et3r;
        const Vec o0r = ot0r + ot2r, o0i = ot0i + ot2i, o3r = ot1r - ot3i, o3i = ot1i + ot3r;
        const Vec t3r = c * (o3i - o3r), t3i = -(c * (o3r + o3i)); // W_8^3 O[3]
        store (re + j, e0r + o0r);
        store (im + j, e0i + o0i);
        store (re + 7 * h + j, e3r - t3r);
        store (im + 7 * h + j, e3i - t3i);
    }
}

// The last radix-8 pass over the whole array when the analysis reads only its first two and last
// two eighths (bins up to `last` < 2h and from n - last > 6h on, as at 88.2 and 96 kHz): Y[j + k h]
// for k = 0, 1, 6, 7 alone, with the very operations of radix8Pass for those outputs.
inline __attribute__ ((always_inline)) void radix8PassQuarterEnds (double* re, double* im, size_t h,
                                                                   const double* w)
{
    const Vec c = {halfSqrt2, halfSqrt2, halfSqrt2, halfSqrt2};
    const double* t = w;
    for (size_t j = 0; j < h; j += 4, t += 56)
    {
        Vec pr[8], pi[8];
        loadTwiddled (re, im, h, j, t, pr, pi);
        Vec er[4], ei[4], orr[4], oi[4];
        dft4 (pr[0], pi[0], pr[4], pi[4], pr[2], pi[2], pr[6], pi[6], er, ei);
        dft4 (pr[1], pi[1], pr[5], pi[5], pr[3], pi[3], pr[7], pi[7], orr, oi);
        const Vec tr[4] = {orr[0], c * (orr[1] + oi[1]), oi[2], c * (oi[3] - orr[3])};
        const Vec ti[4] = {oi[0], c * (oi[1] - orr[1]), -orr[2], -(c * (orr[3] + oi[3]))};
        for (size_t k = 0; k < 2; ++k) // eighths 0, 1: E[k] + W_8^k O[k]; 6, 7: E[k + 2] - ...
        {
            store (re + k * h + j, er[k] + tr[k]);
            store (im + k * h + j, ei[k] + ti[k]);
            store (re + (k + 6) * h + j, er[k + 2] - tr[k + 2]);
            store (im + (k + 6) * h + j, ei[k + 2] - ti[k + 2]);
        }
    }
}

inline __attribute__ ((always_inline)) void runPass (double* re, double* im, size_t n, const FftPass& pass,
                                                     const double* w)
{
    const auto h = static_cast<size_t> (pass.quarter);
    if (pass.radix == 8)
        radix8Pass (re, im, n, h, w + pass.offset);
    else if (pass.compact)
        radix4Pass<true> (re, im, n, h, w + pass.offset);
    else
        radix4Pass<false> (re, im, n, h, w + pass.offset);
}

// Passes after the first: those that stay within 1024 points run block by block in the first-level
// cache, those within 8192 points block by block in the second, the rest over the whole array.
// With last > 0, a last radix-8 pass over the whole array computes only the eighths the analysis
// reads (X[k] for k <= last and k >= n - last), when those are the first and the last one or two.
inline __attribute__ ((always_inline)) void runPasses (double* re, double* im, const PassPlan& plan,
                                                       bool withFirstPass, size_t last = 0)
{
    const size_t n = size_t{1} << plan.order;
    const bool odd = plan.order % 2 != 0;
    const size_t block1 = n < innerBlock ? n : innerBlock;
    const size_t block2 = n < outerBlock ? n : outerBlock;
    const double* w = plan.values;
    const size_t numPasses = plan.numPasses;
    const FftPass* passes = plan.passes;
    auto length = [&] (size_t p)
    { return static_cast<size_t> (passes[p].radix) * static_cast<size_t> (passes[p].quarter); };

    size_t inner = 0; // passes within an inner block, then within an outer block
    while (inner < numPasses && length (inner) <= block1)
        ++inner;
    size_t outer = inner;
    while (outer < numPasses && length (outer) <= block2)
        ++outer;

    for (size_t b2 = 0; b2 < n; b2 += block2)
    {
        for (size_t b1 = b2; b1 < b2 + block2; b1 += block1)
        {
            if (withFirstPass)
            {
                if (odd)
                    firstPass8 (re + b1, im + b1, block1);
                else
                    firstPass (re + b1, im + b1, block1);
            }
            for (size_t p = 0; p < inner; ++p)
                runPass (re + b1, im + b1, block1, passes[p], w);
        }
        for (size_t p = inner; p < outer; ++p)
            runPass (re + b2, im + b2, block2, passes[p], w);
    }
    for (size_t p = outer; p < numPasses; ++p)
    {
        const FftPass& pass = passes[p];
        const auto h = static_cast<size_t> (pass.quarter);
        const bool lastPass = last > 0 && p + 1 == numPasses && pass.radix == 8;
        if (lastPass && last < h && n - last > 7 * h)
            radix8PassEnds (re, im, h, w + pass.offset);
        else if (lastPass && last < 2 * h && n - last > 6 * h)
            radix8PassQuarterEnds (re, im, h, w + pass.offset);
        else
            runPass (re, im, n, pass, w);
    }
}

// Frame load folded into the first pass. With R = 4 (even order) or 8 (odd), for p < N/R the
// bit-reversed positions R q..R q + R-1 (R q = bitReverse[p]) receive the frame samples p + m N/R
// in the residue order of firstPass / firstPass8: each group's inputs lie N/R apart, so they are
// read contiguously across p, four p at a time. The window comes in that reading order (see
// firstPassWindow): frameWindow[(p - p mod 4) R + 4 m + p mod 4] = window[p + m N/R].
template <size_t radix> inline __attribute__ ((always_inline)) size_t frameWindowIndex (size_t p, size_t m)
{
    return (p & ~size_t{3}) * radix + 4 * m + (p & 3);
}

// One group alone: load it, then the in-place first pass on it. l and r point at the ring position
// of frame sample p; residue m's sample lies offset[m] past it.
template <size_t radix>
inline __attribute__ ((always_inline)) void
loadGroup (const float* l, const float* r, const std::ptrdiff_t* offset, const double* frameWindow, size_t p,
           size_t d, double* re, double* im)
{
    for (size_t m = 0; m < radix; ++m)
    {
        // Residue m sits at the bit reversal of m within the group.
        const size_t slot =
            radix == 8 ? ((m & 1) << 2) | (m & 2) | ((m & 4) >> 2) : ((m & 1) << 1) | ((m & 2) >> 1);
        const double win = frameWindow[frameWindowIndex<radix> (p, m)];
        re[d + slot] = win * static_cast<double> (l[offset[m]]);
        im[d + slot] = win * static_cast<double> (r[offset[m]]);
    }
    if constexpr (radix == 8)
        firstPass8 (re + d, im + d, 8);
    else
        firstPass (re + d, im + d, 4);
}

template <size_t radix>
inline __attribute__ ((always_inline)) void
loadFrameFirstPass (const float* left, const float* right, const double* frameWindow, size_t start,
                    const std::int32_t* bitReverse, double* re, double* im, size_t n)
{
    const size_t span = n / radix;
    size_t p = 0;
    while (p < span)
    {
        // Frame sample p + m N/R sits at ring position (start + p + m N/R) mod N, offset[m] past that
        // of sample p, over the longest run of p in which none of the positions wraps.
        const size_t ring0 = (start + p) & (n - 1);
        std::ptrdiff_t offset[radix];
        size_t run = span - p;
        for (size_t m = 0; m < radix; ++m)
        {
            const size_t ring = (start + p + m * span) & (n - 1);
            run = run < n - ring ? run : n - ring;
            offset[m] = static_cast<std::ptrdiff_t> (ring) - static_cast<std::ptrdiff_t> (ring0);
        }
        const float* l = left + ring0 - p; // l[q] is frame sample q's ring position for q in the run
        const float* r = right + ring0 - p;
        const size_t end = p + run;

        size_t q = p;
        for (; q < end && (q & 3) != 0; ++q) // to a group of four p that shares its window line
            loadGroup<radix> (l + q, r + q, offset, frameWindow, q, static_cast<size_t> (bitReverse[q]), re,
                              im);
        for (; q + 4 <= end; q += 4)
        {
            // f_m = frame sample q + lane + m N/R, lanes holding four consecutive p.
            const double* w = frameWindow + q * radix;
            Vec fr[radix], fi[radix];
            for (size_t m = 0; m < radix; ++m)
            {
                const Vec win = load (w + 4 * m);
                fr[m] = win * loadFloats (l + q + offset[m]);
                fi[m] = win * loadFloats (r + q + offset[m]);
            }
            // Radix 4 on the residues m = 0, 2, 1, 3 (quarter offsets of the first-pass group).
            Vec yr[radix], yi[radix];
            const size_t step = radix / 4; // m of the next quarter
            for (size_t half = 0; half < radix / 4; ++half)
            {
                const size_t m0 = half, m1 = half + 2 * step, m2 = half + step, m3 = half + 3 * step;
                dft4 (fr[m0], fi[m0], fr[m1], fi[m1], fr[m2], fi[m2], fr[m3], fi[m3], yr + 4 * half,
                      yi + 4 * half);
            }
            if constexpr (radix == 8)
            {
                // E = yr[0..3] (even residues), O = yr[4..7]; Y[k] = E[k] ± W_8^k O[k].
                const Vec c = {halfSqrt2, halfSqrt2, halfSqrt2, halfSqrt2};
                const Vec pr[4] = {yr[4], c * (yr[5] + yi[5]), yi[6], c * (yi[7] - yr[7])};
                const Vec pim[4] = {yi[4], c * (yi[5] - yr[5]), -yr[6], -(c * (yr[7] + yi[7]))};
                for (size_t k = 0; k < 4; ++k)
                {
                    const Vec er = yr[k], ei = yi[k];
                    yr[k] = er + pr[k];
                    yi[k] = ei + pim[k];
                    yr[k + 4] = er - pr[k];
                    yi[k + 4] = ei - pim[k];
                }
            }
            for (size_t quarter = 0; quarter < radix / 4; ++quarter)
            {
                Vec outR[4], outI[4];
                transpose (yr[4 * quarter], yr[4 * quarter + 1], yr[4 * quarter + 2], yr[4 * quarter + 3],
                           outR);
                transpose (yi[4 * quarter], yi[4 * quarter + 1], yi[4 * quarter + 2], yi[4 * quarter + 3],
                           outI);
                for (size_t lane = 0; lane < 4; ++lane)
                {
                    const auto d = static_cast<size_t> (bitReverse[q + lane]) + 4 * quarter;
                    store (re + d, outR[lane]);
                    store (im + d, outI[lane]);
                }
            }
        }
        for (; q < end; ++q) // the rest of the run one p at a time
            loadGroup<radix> (l + q, r + q, offset, frameWindow, q, static_cast<size_t> (bitReverse[q]), re,
                              im);
        p = end;
    }
}

inline __attribute__ ((always_inline)) Vec reversed (Vec v)
{
    return __builtin_shufflevector (v, v, 3, 2, 1, 0);
}

inline __attribute__ ((always_inline)) double binPower (const double* re, const double* im, size_t n,
                                                        size_t first, size_t count, const double* weight,
                                                        double* power)
{
    Vec sum = {0.0, 0.0, 0.0, 0.0};
    size_t k = 0;
    for (; k + 4 <= count; k += 4)
    {
        const size_t b = first + k;
        const size_t m = n - b - 3; // X[N-b-3..N-b], reversed to line up with X[b..b+3]
        const Vec xr = load (re + b), xi = load (im + b);
        const Vec yr = reversed (load (re + m)), yi = reversed (load (im + m));
        const Vec p = 0.5 * (xr * xr + xi * xi + (yr * yr + yi * yi)) * load (weight + k);
        store (power + k, p);
        sum += p;
    }
    double total = (sum[0] + sum[1]) + (sum[2] + sum[3]);
    for (; k < count; ++k)
    {
        const size_t b = first + k;
        const size_t m = n - b;
        const double p = 0.5 * (re[b] * re[b] + im[b] * im[b] + (re[m] * re[m] + im[m] * im[m])) * weight[k];
        power[k] = p;
        total += p;
    }
    return total;
}

template <bool firstFrame>
inline __attribute__ ((always_inline)) void average (double* average, const double* power,
                                                     const double* log2Hz, size_t count, double coefficient,
                                                     double& sumPower, double& sumMoment)
{
    const Vec c = {coefficient, coefficient, coefficient, coefficient};
    Vec t = {0.0, 0.0, 0.0, 0.0}, m = t;
    size_t k = 0;
    for (; k + 4 <= count; k += 4)
    {
        const Vec p = load (power + k);
        const Vec a = firstFrame ? p : load (average + k) + (p - load (average + k)) * c;
        store (average + k, a);
        t += a;
        m += a * load (log2Hz + k);
    }
    sumPower = (t[0] + t[1]) + (t[2] + t[3]);
    sumMoment = (m[0] + m[1]) + (m[2] + m[3]);
    for (; k < count; ++k)
    {
        const double a = firstFrame ? power[k] : average[k] + (power[k] - average[k]) * coefficient;
        average[k] = a;
        sumPower += a;
        sumMoment += a * log2Hz[k];
    }
}

// The entry points over the kernels, the same in both builds.
inline __attribute__ ((always_inline)) void runTransformKernel (double* re, double* im, const PassPlan& plan)
{
    runPasses (re, im, plan, true);
}

inline __attribute__ ((always_inline)) void transformFrameKernel (const float* left, const float* right,
                                                                  const double* frameWindow, size_t start,
                                                                  const std::int32_t* bitReverse, double* re,
                                                                  double* im, const PassPlan& plan,
                                                                  size_t last)
{
    const size_t n = size_t{1} << plan.order;
    if (plan.order % 2 != 0)
        loadFrameFirstPass<8> (left, right, frameWindow, start, bitReverse, re, im, n);
    else
        loadFrameFirstPass<4> (left, right, frameWindow, start, bitReverse, re, im, n);
    runPasses (re, im, plan, false, last);
}

inline __attribute__ ((always_inline)) void averageKernel (double* a, const double* power,
                                                           const double* log2Hz, size_t count,
                                                           bool firstFrame, double coefficient,
                                                           double& sumPower, double& sumMoment)
{
    if (firstFrame)
        average<true> (a, power, log2Hz, count, coefficient, sumPower, sumMoment);
    else
        average<false> (a, power, log2Hz, count, coefficient, sumPower, sumMoment);
}
} // namespace
} // namespace tiltengine
