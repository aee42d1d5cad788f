#pragma once

#include <complex>
#include <cstdint>
#include <vector>

// The analysis transform: forward complex DFT of N = 2^order points over bit-reversed input,
// result in natural order, X[k] = sum x[n] e^(-2 pi i k n / N). It computes what radix-2 decimation
// in time with the twiddle table e^(-2 pi i k / N) computes, combining two radix-2 stages into one
// radix-4 pass (and one closing radix-2 pass when the order is odd), over split real and imaginary
// arrays; the results agree to rounding.
namespace tiltengine
{
// N complex values with the real and imaginary parts in two arrays.
struct SplitComplex
{
    std::vector<double> re, im;
};

// Twiddles copied from the N/2-entry table into the order each pass reads them, so no pass reads
// the table with a stride. Radix-4 pass p (quarter length h = 4^p) holds W^j, W^2j, W^3j
// (W = e^(-2 pi i / 4h), j = 0..h-1) as six runs of h doubles (re, im of each) from offset[p];
// for an odd order the closing radix-2 pass holds the table itself as two runs of N/2 from
// radix2Offset.
struct FftPassTables
{
    std::vector<double> values;
    std::vector<std::int32_t> offset;
    std::int32_t radix2Offset = 0;
    int order = 0;
    bool useAvx2 = false; // chosen once from the processor's features when the tables are built
};

// Builds the pass tables from twiddles[k] = e^(-2 pi i k / N), k = 0..N/2 - 1 (order >= 2).
void buildPassTables (const std::vector<std::complex<double>>& twiddles, int order, FftPassTables& tables);

// The transform in place: data holds the input in bit-reversed order and receives the result.
void runTransform (double* re, double* im, const FftPassTables& tables);
} // namespace tiltengine
