// The host's bypass keeps the audio thread free of allocation and locks: bypass switched on and off
// mid-fade and at rest, with blocks up to four times the prepared size.
#include "ProcessorFixture.h"
#include "tests/support/AllocationGuard.h"

#include <gtest/gtest.h>

using testing_support::ScopedAllocationGuard;

TEST (Realtime, BypassAllocatesNothing)
{
    for (int channels : {1, 2})
    {
        auto p = makeProcessor (channels, 48000.0, 512);
        setTilt (*p, 1.5f);
        auto signal = makeSignal (channels, 2048, 48000.0);
        juce::MidiBuffer midi;
        const int sizes[] = {512, 7, 2048, 64, 1000, 1};
        testing_support::AllocationCounts counts;
        for (int k = 0; k < 400; ++k)
        {
            juce::AudioBuffer<float> view (signal.getArrayOfWritePointers(), channels, 0, sizes[k % 6]);
            const bool bypassed = (k / 9) % 2 == 1 || k % 13 == 0;
            ScopedAllocationGuard guard;
            if (bypassed)
                p->processBlockBypassed (view, midi);
            else
                p->processBlock (view, midi);
            counts.allocations += guard.counts().allocations;
            counts.frees += guard.counts().frees;
            counts.locks += guard.counts().locks;
        }
        EXPECT_EQ (counts.allocations, 0u) << channels << " channels";
        EXPECT_EQ (counts.frees, 0u) << channels << " channels";
        EXPECT_EQ (counts.locks, 0u) << channels << " channels";
        for (int i = 0; i < 2048; ++i)
            ASSERT_TRUE (std::isfinite (signal.getSample (0, i)));
    }
}
