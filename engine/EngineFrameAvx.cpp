// The engine's sample loop for processors with AVX: this file alone is compiled with -mavx, and
// process() calls it only where the processor has AVX (prepare chooses; elsewhere it is the SSE2
// build).
#include "engine/SampleLoop.h"

#if defined(__AVX__)
#include "engine/SkewedKernel.h"

void TiltEngine::processAvx (float* left, float* right, int numSamples, float* historyL,
                             float* historyR) SLANTWELL_NONBLOCKING
{
    if (right != nullptr)
        processSamples<tiltengine::SkewedKernel, true> (left, right, numSamples, historyL, historyR);
    else
        processSamples<tiltengine::SkewedKernel, false> (left, right, numSamples, historyL, historyR);
}
#else
void TiltEngine::processAvx (float* left, float* right, int numSamples, float* historyL,
                             float* historyR) SLANTWELL_NONBLOCKING
{
    processSse2 (left, right, numSamples, historyL, historyR);
}
#endif
