/*
 * Instantiates one shelf loop per lane type and instruction set, in stereo and mono, and hands out
 * matching pairs; AVX is chosen at run time, SSE2 or scalar at compile time.
 */
#include "engine/ShelfKernel.h"

namespace tiltengine
{
namespace
{
void scalarStereo (const ShelfRun& r)
{
    runShelfPair<ScalarPair, true> (r);
}
void scalarMono (const ShelfRun& r)
{
    runShelfPair<ScalarPair, false> (r);
}

#if defined(__SSE2__)
void sse2Stereo (const ShelfRun& r)
{
    runShelfPair<Sse2Pair, true> (r);
}
void sse2Mono (const ShelfRun& r)
{
    runShelfPair<Sse2Pair, false> (r);
}
#endif

#if defined(__SSE2__) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define TILTENGINE_HAS_AVX_KERNEL 1
// The lane type is still Sse2Pair: the target attribute only lets the compiler use AVX
// instructions, so these two may run only after the processor check in bestShelfKernel.
__attribute__ ((target ("avx"))) void avxStereo (const ShelfRun& r)
{
    runShelfPair<Sse2Pair, true> (r);
}
__attribute__ ((target ("avx"))) void avxMono (const ShelfRun& r)
{
    runShelfPair<Sse2Pair, false> (r);
}
#endif
} // namespace

ShelfKernel bestShelfKernel()
{
#ifdef TILTENGINE_HAS_AVX_KERNEL
    if (__builtin_cpu_supports ("avx"))
        return {avxStereo, avxMono};
#endif
#if defined(__SSE2__)
    return {sse2Stereo, sse2Mono};
#else
    return scalarShelfKernel();
#endif
}

ShelfKernel scalarShelfKernel()
{
    return {scalarStereo, scalarMono};
}
} // namespace tiltengine
