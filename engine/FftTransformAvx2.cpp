// The transform's kernels compiled for AVX2 (four doubles per register): on x86 this file alone is
// compiled with -mavx2, and the dispatch in FftTransform.cpp calls it only where the processor has
// AVX2 (elsewhere it is the baseline build again, never called).
#include "engine/FftKernels.h"

namespace tiltengine::avx2
{
void runTransform (double* re, double* im, const PassPlan& plan) SLANTWELL_NONBLOCKING
{
    runTransformKernel (re, im, plan);
}

void transformFrame (const float* left, const float* right, const double* frameWindow, size_t start,
                     const std::int32_t* bitReverse, double* re, double* im, const PassPlan& plan,
                     size_t last) SLANTWELL_NONBLOCKING
{
    transformFrameKernel (left, right, frameWindow, start, bitReverse, re, im, plan, last);
}

double binPower (const double* re, const double* im, size_t n, size_t first, size_t count,
                 const double* weight, double* power) SLANTWELL_NONBLOCKING
{
    return tiltengine::binPower (re, im, n, first, count, weight, power);
}

void average (double* a, const double* power, const double* log2Hz, size_t count, bool firstFrame,
              double coefficient, double& sumPower, double& sumMoment) SLANTWELL_NONBLOCKING
{
    averageKernel (a, power, log2Hz, count, firstFrame, coefficient, sumPower, sumMoment);
}
} // namespace tiltengine::avx2
