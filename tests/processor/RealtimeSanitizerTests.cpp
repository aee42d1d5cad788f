// RealtimeSanitizer over the audio thread (its own clang build, -fsanitize=realtime): processBlock
// (and its bypassed twin) is marked nonblocking, so every allocation, lock or blocking system call anywhere
// within it (the engine, JUCE) ends the process with a report. The real-time scenario must run through; the
// deliberate violations below prove that this build catches them, callees included.
#include "RealtimeScenario.h"
#include "tests/support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <mutex>

namespace
{
// processBlock and processBlockBypassed (the float ones a host calls) carry the mark in their type.
constexpr bool isMarked (void (SlantwellProcessor::*) (juce::AudioBuffer<float>&, juce::MidiBuffer&)
                             SLANTWELL_NONBLOCKING)
{
    return true;
}
constexpr bool isMarked (void (SlantwellProcessor::*) (juce::AudioBuffer<float>&, juce::MidiBuffer&))
{
    return false;
}
static_assert (isMarked (&SlantwellProcessor::processBlock), "processBlock must be nonblocking");
static_assert (isMarked (&SlantwellProcessor::processBlockBypassed),
               "processBlockBypassed must be nonblocking");

// Unmarked callees of a nonblocking function, as the engine's functions are of processBlock.
void allocates()
{
    delete[] testing_support::escape (new float[64]);
}
void locks()
{
    static std::mutex m;
    const std::lock_guard<std::mutex> l (m);
}

void audioCallback (void (*callee)()) SLANTWELL_NONBLOCKING
{
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wfunction-effects" // the deliberate violation
    callee();
#pragma clang diagnostic pop
}
} // namespace

TEST (RealtimeSanitizer, ProcessBlockPassesTheRealtimeScenario)
{
    runRealtimeScenario (
        [] (SlantwellProcessor& p, juce::AudioBuffer<float>& block, juce::MidiBuffer& midi, bool bypassed)
        {
            if (bypassed)
                p.processBlockBypassed (block, midi);
            else
                p.processBlock (block, midi);
        });
}

TEST (RealtimeSanitizer, CatchesAnAllocationOrALockWithinANonblockingFunction)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_DEATH (audioCallback (&allocates), "RealtimeSanitizer: unsafe-library-call.*(malloc|new)");
    EXPECT_DEATH (audioCallback (&locks), "RealtimeSanitizer: unsafe-library-call.*pthread_mutex_lock");
    allocates(); // outside a nonblocking function nothing is reported
    locks();
}
