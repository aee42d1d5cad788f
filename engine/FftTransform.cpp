/*
 * Builds the window and twiddle data of a power-of-two Fourier transform ahead of time, then gives
 * thin entry points that run it and reduce its bins to power. Buffers are sized, and the window
 * reordered and the pass tables filled, by calls that allocate; the later calls only read that
 * data. Each entry point handles degenerate arguments itself, then picks the AVX2 or the portable
 * kernel by the flag stored in the tables. The tables must therefore be built before a transform,
 * and for the same order as the reordered window.
 */
#include "engine/FftTransform.h"

#include "engine/FftKernels.h"

namespace tiltengine
{

void SplitComplex::resize (size_t n)
{
    constexpr size_t gap = 64, lineDoubles = 8;
    count = n;
    // With an unchanged size the allocation stays, so the offsets below come out as before. The
    // eight spare doubles cover the largest alignment shift, which is seven.
    if (storage.size() != 2 * n + gap + lineDoubles)
    {
        storage = {}; // nothing of the old contents to keep
        storage.resize (2 * n + gap + lineDoubles);
    }
    constexpr size_t pageDoubles = 4096 / sizeof (double);
    for (size_t i = 0; i < storage.size(); i += pageDoubles)
        storage[i] = 0.0;
    // The stride can stop short of the last page when the allocation does not start on a page
    // boundary, so the final element is written too.
    storage.back() = 0.0;
    const auto address = reinterpret_cast<std::uintptr_t> (storage.data());
    // An address 16 bytes past a line gives (64 - 16) / 8 = 6 doubles to skip; the outer modulo
    // turns 64 into 0 for an aligned one.
    reOffset = ((64 - address % 64) % 64) / sizeof (double);
    imOffset = reOffset + n + gap;
}

std::vector<double> firstPassWindow (const std::vector<double>& window, int order)
{
    const size_t n = size_t{1} << order;
    const size_t radix = order % 2 != 0 ? 8 : 4, span = n / radix;
    // Rounds span up to whole groups of four. Order 3 has span 1, so it gets 32 values, with zeros
    // in the three unused lanes of each group.
    std::vector<double> out (((span + 3) & ~size_t{3}) * radix, 0.0);
    // For order 6 (radix 4, span 16), p = 5 and m = 2 put window[37] at 4 * 4 + 8 + 1 = 25.
    for (size_t p = 0; p < span; ++p)
        for (size_t m = 0; m < radix; ++m)
            out[(p & ~size_t{3}) * radix + 4 * m + (p & 3)] = window[p + m * span];
    return out;
}

void buildPassTables (const std::vector<std::complex<double>>& twiddles, int order, FftPassTables& tables)
{
    const size_t n = size_t{1} << order;
    const size_t half = n / 2;
    tables.order = order;
    tables.values.clear();
    tables.passes.clear();

    // W_Rh^m = twiddles[m N / Rh]; for indices past N/2, e^(-i pi) = -1 folds them back.
    auto twiddle = [&] (size_t index) { return index < half ? twiddles[index] : -twiddles[index - half]; };

    // The first pass (radix 4, or radix 8 for an odd order) multiplies only by 1, -i and W_8^k. Of
    // the stages left, one or two radix-4 passes take what a run of radix-8 passes leaves over.
    size_t h = order % 2 != 0 ? 8 : 4;
    const int stagesLeft = order - (order % 2 != 0 ? 3 : 2);
    // stagesLeft is even for either parity, so a remainder of 1 means at least four stages and two
    // radix-4 passes fit. Order 10 leaves 8 stages: h goes 4, 16, 128, 1024.
    int radix4Passes = stagesLeft % 3 == 1 ? 2 : stagesLeft % 3 == 2 ? 1 : 0;
    while (h < n)
    {
        FftPass pass;
        pass.radix = radix4Passes > 0 ? 4 : 8;
        if (pass.radix == 4)
            --radix4Passes;
        pass.quarter = static_cast<std::int32_t> (h);
        // An index rather than a pointer, because values may reallocate while later passes are
        // appended.
        pass.offset = static_cast<std::int32_t> (tables.values.size());
        // Radix-4 passes over more than an inner block run out of the first-level cache: they keep
        // W^j only, so their tables are a third of the size.
        pass.compact = pass.radix == 4 && 4 * h > innerBlock;
        // The largest index, (R - 1)(h - 1) * stride, stays below N, so a single fold in twiddle
        // is enough.
        const size_t stride = n / (static_cast<size_t> (pass.radix) * h);
        const size_t powers = pass.compact ? 1 : static_cast<size_t> (pass.radix) - 1;
        for (size_t group = 0; group < h; group += 4)
            for (size_t m = 1; m <= powers; ++m)
            {
                for (size_t j = group; j < group + 4; ++j)
                    tables.values.push_back (twiddle (m * j * stride).real());
                for (size_t j = group; j < group + 4; ++j)
                    tables.values.push_back (twiddle (m * j * stride).imag());
            }
        tables.passes.push_back (pass);
        h *= static_cast<size_t> (pass.radix);
    }

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    tables.useAvx2 = __builtin_cpu_supports ("avx2");
#else
    tables.useAvx2 = false;
#endif
}

namespace
{
// The plan borrows pointers into the tables' vectors, so it is made afresh for each call and must
// not outlive a rebuild.
PassPlan planOf (const FftPassTables& tables)
{
    return {tables.values.data(), tables.passes.data(), tables.passes.size(), tables.order};
}
} // namespace

void runTransform (double* re, double* im, const FftPassTables& tables) SLANTWELL_NONBLOCKING
{
    // Tables that were never built have order 0, so the call leaves re and im as they are.
    if (tables.order < 3)
        return;
    const PassPlan plan = planOf (tables);
    if (tables.useAvx2)
        return avx2::runTransform (re, im, plan);
    runTransformKernel (re, im, plan);
}

void transformWindowedFrame (const float* left, const float* right, const double* frameWindow, int start,
                             const std::int32_t* bitReverse, double* re, double* im,
                             const FftPassTables& tables, int last) SLANTWELL_NONBLOCKING
{
    if (tables.order < 3)
        return;
    const auto s = static_cast<size_t> (start);
    // A negative last becomes 0, the value that asks for all bins, instead of wrapping to a huge
    // unsigned number.
    const auto l = static_cast<size_t> (last > 0 ? last : 0);
    const PassPlan plan = planOf (tables);
    if (tables.useAvx2)
        return avx2::transformFrame (left, right, frameWindow, s, bitReverse, re, im, plan, l);
    transformFrameKernel (left, right, frameWindow, s, bitReverse, re, im, plan, l);
}

double mirroredBinPower (const double* re, const double* im, int first, int count, const double* weight,
                         double* power, const FftPassTables& tables) SLANTWELL_NONBLOCKING
{
    // Tested before the casts, since a negative count would turn into a huge size_t.
    if (count <= 0)
        return 0.0;
    const size_t nu = size_t{1} << tables.order;
    const auto fu = static_cast<size_t> (first), cu = static_cast<size_t> (count);
    if (tables.useAvx2)
        return avx2::binPower (re, im, nu, fu, cu, weight, power);
    return binPower (re, im, nu, fu, cu, weight, power);
}

void averageBinPower (double* average, const double* power, const double* log2Hz, int count, bool firstFrame,
                      double coefficient, double& sumPower, double& sumMoment,
                      const FftPassTables& tables) SLANTWELL_NONBLOCKING
{
    // Cleared before the early return, so the caller gets defined sums even when there are no
    // bins.
    sumPower = sumMoment = 0.0;
    if (count <= 0)
        return;
    const auto cu = static_cast<size_t> (count);
    if (tables.useAvx2)
        return avx2::average (average, power, log2Hz, cu, firstFrame, coefficient, sumPower, sumMoment);
    averageKernel (average, power, log2Hz, cu, firstFrame, coefficient, sumPower, sumMoment);
}
} // namespace tiltengine
