#include "engine/FftTransform.h"

namespace tiltengine
{
void buildPassTables (const std::vector<std::complex<double>>& twiddles, int order, FftPassTables& tables)
{
    const size_t n = size_t { 1 } << order;
    const size_t half = n / 2;
    tables.order = order;
    tables.values.clear();
    tables.offset.clear();

    // W_4h^m = twiddles[m N / 4h]; for indices past N/2, e^(-i pi) = -1 folds them back.
    auto twiddle = [&] (size_t index) {
        return index < half ? twiddles[index] : -twiddles[index - half];
    };

    for (size_t h = 4; 4 * h <= n; h *= 4) // h = 1 needs no twiddles
    {
        const size_t stride = n / (4 * h);
        tables.offset.push_back (static_cast<std::int32_t> (tables.values.size()));
        const size_t base = tables.values.size();
        tables.values.resize (base + 6 * h);
        for (size_t j = 0; j < h; ++j)
        {
            for (size_t m = 1; m <= 3; ++m)
            {
                const auto w = twiddle (m * j * stride);
                tables.values[base + (2 * m - 2) * h + j] = w.real();
                tables.values[base + (2 * m - 1) * h + j] = w.imag();
            }
        }
    }

    tables.radix2Offset = static_cast<std::int32_t> (tables.values.size());
    if (order % 2 != 0)
    {
        for (size_t j = 0; j < half; ++j)
            tables.values.push_back (twiddles[j].real());
        for (size_t j = 0; j < half; ++j)
            tables.values.push_back (twiddles[j].imag());
    }

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    tables.useAvx2 = __builtin_cpu_supports ("avx2");
#else
    tables.useAvx2 = false;
#endif
}

namespace
{
// First pass: radix-4 butterflies of adjacent groups of four, all twiddles 1 (and -i inside).
// With bit-reversed input, positions 4q..4q+3 hold the length-1 DFTs of residues 0, 2, 1, 3.
inline __attribute__ ((always_inline)) void firstPass (double* __restrict re, double* __restrict im, size_t n)
{
    for (size_t b = 0; b < n; b += 4)
    {
        const double a0r = re[b], a0i = im[b];
        const double a1r = re[b + 1], a1i = im[b + 1];
        const double a2r = re[b + 2], a2i = im[b + 2];
        const double a3r = re[b + 3], a3i = im[b + 3];
        const double t0r = a0r + a1r, t0i = a0i + a1i;
        const double t1r = a0r - a1r, t1i = a0i - a1i;
        const double t2r = a2r + a3r, t2i = a2i + a3i;
        const double t3r = a2r - a3r, t3i = a2i - a3i;
        re[b] = t0r + t2r;
        im[b] = t0i + t2i;
        re[b + 2] = t0r - t2r;
        im[b + 2] = t0i - t2i;
        re[b + 1] = t1r + t3i; // t1 - i t3
        im[b + 1] = t1i - t3r;
        re[b + 3] = t1r - t3i; // t1 + i t3
        im[b + 3] = t1i + t3r;
    }
}

// Radix-4 pass over blocks of 4h: quarters A0..A3 hold the h-point DFTs of residues 0, 2, 1, 3
// (mod 4) of the block's subsequence. With p0 = A0, p1 = W^j A2, p2 = W^2j A1, p3 = W^3j A3:
// Y[j] = p0 + p1 + p2 + p3, Y[j+h] = p0 - i p1 - p2 + i p3, Y[j+2h] = p0 - p1 + p2 - p3,
// Y[j+3h] = p0 + i p1 - p2 - i p3.
inline __attribute__ ((always_inline)) void radix4Pass (double* __restrict re, double* __restrict im, size_t n,
                                                        size_t h, const double* __restrict w)
{
    const double* __restrict w1r = w;
    const double* __restrict w1i = w + h;
    const double* __restrict w2r = w + 2 * h;
    const double* __restrict w2i = w + 3 * h;
    const double* __restrict w3r = w + 4 * h;
    const double* __restrict w3i = w + 5 * h;

    for (size_t b = 0; b < n; b += 4 * h)
    {
        double* __restrict r0 = re + b;
        double* __restrict r1 = r0 + h;
        double* __restrict r2 = r0 + 2 * h;
        double* __restrict r3 = r0 + 3 * h;
        double* __restrict i0 = im + b;
        double* __restrict i1 = i0 + h;
        double* __restrict i2 = i0 + 2 * h;
        double* __restrict i3 = i0 + 3 * h;

        for (size_t j = 0; j < h; ++j)
        {
            const double p0r = r0[j], p0i = i0[j];
            const double ar = r2[j], ai = i2[j];
            const double br = r1[j], bi = i1[j];
            const double cr = r3[j], ci = i3[j];
            const double p1r = w1r[j] * ar - w1i[j] * ai, p1i = w1r[j] * ai + w1i[j] * ar;
            const double p2r = w2r[j] * br - w2i[j] * bi, p2i = w2r[j] * bi + w2i[j] * br;
            const double p3r = w3r[j] * cr - w3i[j] * ci, p3i = w3r[j] * ci + w3i[j] * cr;
            const double t0r = p0r + p2r, t0i = p0i + p2i;
            const double t1r = p0r - p2r, t1i = p0i - p2i;
            const double t2r = p1r + p3r, t2i = p1i + p3i;
            const double t3r = p1r - p3r, t3i = p1i - p3i;
            r0[j] = t0r + t2r;
            i0[j] = t0i + t2i;
            r2[j] = t0r - t2r;
            i2[j] = t0i - t2i;
            r1[j] = t1r + t3i;
            i1[j] = t1i - t3r;
            r3[j] = t1r - t3i;
            i3[j] = t1i + t3r;
        }
    }
}

// Closing radix-2 pass for an odd order: t = W_N^j X[j + N/2]; X[j + N/2] = X[j] - t; X[j] += t.
inline __attribute__ ((always_inline)) void radix2Pass (double* __restrict re, double* __restrict im, size_t n,
                                                        const double* __restrict w)
{
    const size_t h = n / 2;
    const double* __restrict wr = w;
    const double* __restrict wi = w + h;
    double* __restrict r1 = re + h;
    double* __restrict i1 = im + h;
    for (size_t j = 0; j < h; ++j)
    {
        const double tr = wr[j] * r1[j] - wi[j] * i1[j];
        const double ti = wr[j] * i1[j] + wi[j] * r1[j];
        const double xr = re[j], xi = im[j];
        r1[j] = xr - tr;
        i1[j] = xi - ti;
        re[j] = xr + tr;
        im[j] = xi + ti;
    }
}

inline __attribute__ ((always_inline)) void runPasses (double* re, double* im, const FftPassTables& tables)
{
    const size_t n = size_t { 1 } << tables.order;
    firstPass (re, im, n);
    size_t pass = 0;
    for (size_t h = 4; 4 * h <= n; h *= 4, ++pass)
        radix4Pass (re, im, n, h, tables.values.data() + tables.offset[pass]);
    if (tables.order % 2 != 0)
        radix2Pass (re, im, n, tables.values.data() + tables.radix2Offset);
}

void runPassesBaseline (double* re, double* im, const FftPassTables& tables)
{
    runPasses (re, im, tables);
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
// The same passes compiled for AVX2 (four doubles per vector; no FMA, so every product and sum
// rounds exactly as in the baseline build).
__attribute__ ((target ("avx2"))) void runPassesAvx2 (double* re, double* im, const FftPassTables& tables)
{
    runPasses (re, im, tables);
}
#endif
} // namespace

void runTransform (double* re, double* im, const FftPassTables& tables)
{
    if (tables.order < 2)
        return;
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    if (tables.useAvx2)
    {
        runPassesAvx2 (re, im, tables);
        return;
    }
#endif
    runPassesBaseline (re, im, tables);
}
} // namespace tiltengine
