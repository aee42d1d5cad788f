#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/DefaultInitAllocator.h"
#include "engine/Nonblocking.h"

// The analysis transform: forward complex DFT of N = 2^order points over bit-reversed input,
// result in natural order, X[k] = sum x[n] e^(-2 pi i k n / N). It computes what radix-2 decimation
// in time with the twiddle table e^(-2 pi i k / N) computes, over split real and imaginary arrays:
// a first pass of radix 4 (even order) or radix 8 (odd order), then passes of radix 4 and 8, each
// combining two or three radix-2 stages; the results agree to rounding. Short passes run block by
// block while the block is in cache.
namespace tiltengine
{
// N complex values: the real parts, then the imaginary parts in the same allocation, 64 doubles
// past the end of the real run so that re[i] and im[i] never fall into the same cache set. Both
// runs start on a 64-byte line, so a first-pass group of eight fills exactly one line. Work space
// that every transform writes before it reads: its values are not cleared.
class SplitComplex
{
public:
    // Sizes it and writes once into every 4 KB of it, so that fresh memory is mapped here rather
    // than at its first use on the audio thread.
    void resize (size_t n);
    size_t size() const { return count; }
    double* re() { return storage.data() + reOffset; }
    double* im() { return storage.data() + imOffset; }
    const double* re() const { return storage.data() + reOffset; }
    const double* im() const { return storage.data() + imOffset; }

private:
    std::vector<double, DefaultInitAllocator<double>> storage;
    size_t count = 0, reOffset = 0, imOffset = 0;
};

// The passes after the first, in order, each with its twiddles copied from the N/2-entry table in
// the order the pass reads them, so no pass reads the table with a stride. A pass of radix R
// combines R sub-transforms of length h into one of R h; for each group of four j (j = 0..h-1) it
// holds W^(q j) for q = 1..R-1 (W = e^(-2 pi i / R h)) as re[4], im[4] of each. Radix-4 passes
// longer than 1024 points hold W^j alone and form W^2j and W^3j from it.
struct FftPass
{
    int radix = 4;
    std::int32_t quarter = 0; // h
    std::int32_t offset = 0;  // into values
    bool compact = false;
};

struct FftPassTables
{
    std::vector<double> values;
    std::vector<FftPass> passes;
    int order = 0;
    bool useAvx2 = false; // chosen once from the processor's features when the tables are built
};

// Builds the pass tables from twiddles[k] = e^(-2 pi i k / N), k = 0..N/2 - 1 (order 3..16).
void buildPassTables (const std::vector<std::complex<double>>& twiddles, int order, FftPassTables& tables);

// The transform in place: re, im hold the input in bit-reversed order and receive the result.
void runTransform (double* re, double* im, const FftPassTables& tables) SLANTWELL_NONBLOCKING;

// The analysis window w[i] (N values, N = 2^order, order 3..16) in the order the frame's load
// reads it: four consecutive p of the first pass's groups (p < N/R, R = 4 for an even order, 8
// for an odd one) for residue m = 0, then m = 1, ..., each group of four p holding w[p + m N/R].
std::vector<double> firstPassWindow (const std::vector<double>& window, int order);

// The transform of a windowed frame read straight from two rings of N float samples: frame sample
// i is (w[i] x left[s], w[i] x right[s]) with s = (start + i) mod N, in double, and frameWindow
// w in the order firstPassWindow gives. The same arithmetic as writing the frame to bitReverse[i]
// and calling runTransform, with the frame's load folded into the first pass. With last > 0 only
// X[k] for k <= last and k >= N - last are sure to be written (the last pass skips the middle
// eighths when the bins lie in the first and last one or two); last = 0 writes all of X.
void transformWindowedFrame (const float* left, const float* right, const double* frameWindow, int start,
                             const std::int32_t* bitReverse, double* re, double* im,
                             const FftPassTables& tables, int last = 0) SLANTWELL_NONBLOCKING;

// Frame spectrum of the two channels: power[k] = 0.5 (|X[b]|^2 + |X[N-b]|^2) weight[k] for
// b = first + k, k < count; returns the sum of power (in four interleaved partial sums). power may
// be re itself: power[k] is written only after every bin it overwrites has been read.
double mirroredBinPower (const double* re, const double* im, int first, int count, const double* weight,
                         double* power, const FftPassTables& tables) SLANTWELL_NONBLOCKING;

// The long-term average of the frame power: average[k] = power[k] for the first frame, else
// average[k] + (power[k] - average[k]) x coefficient; then the sums of average[k] and of
// average[k] x log2Hz[k] (four interleaved partial sums each, lane j taking k = j mod 4).
void averageBinPower (double* average, const double* power, const double* log2Hz, int count, bool firstFrame,
                      double coefficient, double& sumPower, double& sumMoment,
                      const FftPassTables& tables) SLANTWELL_NONBLOCKING;
} // namespace tiltengine
