// Proves that process() allocates, frees and locks nothing, over blocks of many sizes at several rates,
// including the blocks that run the analysis; a deliberate allocation shows the counter works.

#include "EngineTestSignals.h"

#include "tests/support/TiltEngineProbe.h"

#include "tests/support/AllocationGuard.h"

#include <gtest/gtest.h>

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
