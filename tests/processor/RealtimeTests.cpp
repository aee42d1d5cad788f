// The audio thread allocates nothing and takes no lock: processBlock is run under a guard over
// many blocks of varying sizes, including blocks that run the spectral analysis, at several rates,
// with automation and session restores between blocks.
#include "RealtimeScenario.h"
#include "tests/support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <mutex>

using testing_support::ScopedAllocationGuard;

TEST (Realtime, GuardCatchesAnAllocation)
{
    ScopedAllocationGuard guard;
    delete testing_support::escape (new std::vector<float> (16));
    EXPECT_GE (guard.counts().allocations, 2u);
    EXPECT_GE (guard.counts().frees, 2u);
}

TEST (Realtime, GuardCatchesALock)
{
    std::mutex mutex;
    juce::CriticalSection section;
    ScopedAllocationGuard guard;
    {
        std::lock_guard<std::mutex> l (mutex);
    }
    {
        const juce::ScopedLock l (section);
    }
    EXPECT_GE (guard.counts().locks, 2u);
}

TEST (Realtime, ProcessBlockAllocatesNothing)
{
    testing_support::AllocationCounts counts;
    runRealtimeScenario (
        [&] (SlantwellProcessor& p, juce::AudioBuffer<float>& block, juce::MidiBuffer& midi, bool bypassed)
        {
            ScopedAllocationGuard guard;
            if (bypassed)
                p.processBlockBypassed (block, midi);
            else
                p.processBlock (block, midi);
            counts.allocations += guard.counts().allocations;
            counts.frees += guard.counts().frees;
            counts.locks += guard.counts().locks;
        });
    EXPECT_EQ (counts.allocations, 0u);
    EXPECT_EQ (counts.frees, 0u);
    EXPECT_EQ (counts.locks, 0u);
}
