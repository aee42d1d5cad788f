// Proves that process() allocates, frees and locks nothing, over blocks of many sizes at several rates,
// including the blocks that run the analysis; a deliberate allocation shows the counter works. And
// (on Linux) that a freshly prepared engine's process takes no page fault: prepare has mapped all
// the memory it writes.

#include "EngineTestSignals.h"

#include "tests/support/TiltEngineProbe.h"

#include "tests/support/AllocationGuard.h"

#include <gtest/gtest.h>

#if defined(__linux__)
#include <sys/resource.h>
#endif

TEST (RealTimeSafety, ProcessAllocatesNothing)
{
    using namespace enginetest;
    for (const double rate : {44100.0, 48000.0, 192000.0})
    {
        TiltEngine engine;
        engine.prepare (rate);
        engine.setTiltImmediate (0.5);
        const size_t length = static_cast<size_t> (rate); // a second: many hops
        std::vector<std::vector<float>> io{pinkNoise (0.5, length, 91), whiteNoise (0.5, length, 92)};
        std::vector<float*> ptrs (2);
        const size_t sizes[] = {1, 7, 64, 250, 512, 4096, 333};
        testing_support::AllocationCounts counted;
        {
            testing_support::ScopedAllocationGuard guard;
            size_t pos = 0, s = 0;
            while (pos < length)
            {
                const size_t n = std::min (sizes[s++ % 7], length - pos);
                ptrs[0] = io[0].data() + pos;
                ptrs[1] = io[1].data() + pos;
                engine.setTiltTarget (s % 5 == 0 ? -1.0 : 1.5);
                engine.process (ptrs.data(), s % 3 == 0 ? 1 : 2, static_cast<int> (n));
                pos += n;
            }
            TiltEngineProbe (engine).analyseFrame();
            counted = guard.counts();
        }
        EXPECT_TRUE (engine.hasPivotEstimate());
        EXPECT_EQ (counted.allocations, 0u) << rate;
        EXPECT_EQ (counted.frees, 0u) << rate;
        EXPECT_EQ (counted.locks, 0u) << rate;
    }
}

TEST (RealTimeSafety, GuardSeesADeliberateAllocation)
{
    testing_support::ScopedAllocationGuard guard;
    delete testing_support::escape (new std::vector<double> (16));
    EXPECT_GE (guard.counts().allocations, 2u); // the guard sees allocations and frees
    EXPECT_GE (guard.counts().frees, 2u);
}

#if defined(__linux__)
TEST (RealTimeSafety, FreshEngineTakesNoPageFaultInProcess)
{
    using namespace enginetest;
    auto minorFaults = []
    {
        rusage usage{};
        getrusage (RUSAGE_THREAD, &usage);
        return usage.ru_minflt;
    };
    for (const double rate : {48000.0, 192000.0})
    {
        const size_t length = static_cast<size_t> (rate);
        const std::vector<std::vector<float>> input{pinkNoise (0.5, length, 93),
                                                    whiteNoise (0.5, length, 94)};
        auto warmIo = input, io = input;
        // A first engine at the rate runs the same path first: the code, the shared tables and the
        // stack are mapped by then. It stays alive, so the second's buffers are memory of its own.
        TiltEngine warm;
        warm.prepare (rate);
        processInBlocks (warm, warmIo, 512);

        auto engine = std::make_unique<TiltEngine>();
        engine->prepare (rate);
        const long before = minorFaults();
        processInBlocks (*engine, io, 512); // several analyses, every sample of the history rings
        EXPECT_EQ (minorFaults() - before, 0) << rate;
        EXPECT_EQ (io, warmIo); // the same work as the first engine's
    }
}
#endif
