#pragma once

#include <complex>
#include <cstdint>
#include <vector>

namespace tiltengine
{
// N complex values with the real and imaginary parts in two arrays, so the passes run over
// contiguous doubles.
struct SplitComplex
{
    std::vector<double> re, im;
};

// The twiddles each pass reads, copied from the e^(-2 pi i k / N) table into the order the pass
// walks them, so no pass reads the table with a stride.
struct FftPassTables
{
    std::vector<double> re, im;
    std::vector<std::int32_t> passOffset;
};

// Builds the per-pass tables from the N/2-entry twiddle table.
void buildPassTables (const std::vector<std::complex<double>>& twiddles, int order, FftPassTables& tables);

// Forward transform in place over bit-reversed input; result in natural order. Same result, to
// rounding, as radix-2 decimation in time with the given twiddles.
void runTransform (SplitComplex& data, const FftPassTables& tables, int order);
} // namespace tiltengine
