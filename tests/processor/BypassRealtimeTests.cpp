// The host's bypass keeps the audio thread free of allocation and locks: bypass switched on and off
// mid-fade and at rest, with blocks up to four times the prepared size.
#include "ProcessorFixture.h"
#include "tests/support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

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

#if defined(__linux__)
TEST (Realtime, FreshProcessorTakesNoPageFaultWhenBypassed)
{
    // A first processor runs the same path first (code, shared tables, stack mapped) and stays
    // alive, so the second's buffers are memory of its own; its first bypassed blocks, fades
    // included, must not fault a page in on the audio thread.
    auto minorFaults = []
    {
        rusage usage{};
        getrusage (RUSAGE_THREAD, &usage);
        return usage.ru_minflt;
    };
    juce::MidiBuffer midi;
    auto run = [&] (SlantwellProcessor& p)
    {
        auto signal = makeSignal (2, 512, 48000.0);
        for (int k = 0; k < 40; ++k)
            if ((k / 5) % 2 == 1)
                p.processBlockBypassed (signal, midi);
            else
                p.processBlock (signal, midi);
    };
    auto warm = makeProcessor (2, 48000.0, 512);
    run (*warm);

    std::vector<std::unique_ptr<SlantwellProcessor>> fresh;
    for (int i = 0; i < 8; ++i) // fresh heap, not memory the first one freed
        fresh.push_back (makeProcessor (2, 48000.0, 512));
    auto signal = makeSignal (2, 512, 48000.0);
    const long before = minorFaults();
    for (int k = 0; k < 40; ++k)
        fresh.back()->processBlockBypassed (signal, midi);
    EXPECT_EQ (minorFaults() - before, 0);
}
#endif
