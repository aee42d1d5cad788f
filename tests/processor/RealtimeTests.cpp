// The audio thread allocates nothing and takes no lock: processBlock is run under a guard over
// many blocks of varying sizes, including blocks that run the spectral analysis, at several rates.
#include "ProcessorFixture.h"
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
    const int sizes[] = {1, 7, 8, 64, 250, 512, 513, 1024, 3};
    for (double rate : {44100.0, 48000.0, 96000.0, 192000.0})
    {
        for (int channels : {1, 2})
        {
            auto p = makeProcessor (channels, rate, 1024);
            auto signal = makeSignal (channels, 1024, rate);
            juce::MidiBuffer midi;
            auto* tilt = p->parameters.getParameter ("tilt");

            const int total = (int) (rate * 1.5); // several analysis hops
            int done = 0, k = 0;
            testing_support::AllocationCounts counts;
            while (done < total)
            {
                const int n = sizes[k % 9];
                juce::AudioBuffer<float> view (signal.getArrayOfWritePointers(), channels, 0, n);
                if (k % 37 == 0) // automation, set from outside the audio callback
                    tilt->setValueNotifyingHost ((float) (k % 5) / 4.0f);
                {
                    ScopedAllocationGuard guard;
                    p->processBlock (view, midi);
                    counts.allocations += guard.counts().allocations;
                    counts.frees += guard.counts().frees;
                    counts.locks += guard.counts().locks;
                }
                done += n;
                ++k;
            }
            EXPECT_EQ (counts.allocations, 0u) << rate << " Hz, " << channels << " channels";
            EXPECT_EQ (counts.frees, 0u) << rate << " Hz, " << channels << " channels";
            EXPECT_EQ (counts.locks, 0u) << rate << " Hz, " << channels << " channels";
            EXPECT_TRUE (p->pivotHz.load() > 0.0f) << "the analysis must have run";
        }
    }
}
