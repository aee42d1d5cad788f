// Session state saved and restored on one thread while another runs processBlock without pause:
// run under ThreadSanitizer (its own build) to prove the hand-over is race-free; in any build the
// restored values must arrive and the audio must stay finite.
#include "processor/SlantwellProcessor.h"
#include "tests/support/ProcessorHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

// The main thread runs 200 rounds of saving the state, editing the pivot in its XML and restoring
// it, while the audio thread processes stereo blocks of 64 samples. The threads report through
// atomics, and the results are checked after the join.
TEST (Concurrency, StateCallsRaceTheAudioThreadCleanly)
{
    SlantwellProcessor p;
    p.setRateAndBufferSizeDetails (48000.0, 64);
    p.prepareToPlay (48000.0, 64);

    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::atomic<bool> finite{true};
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 64);
            juce::MidiBuffer midi;
            int n = 0;
            while (! stop.load())
            {
                // n runs on through both channels: the first block gives channel 0 samples 0 to 63
                // and channel 1 samples 64 to 127.
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 64; ++i, ++n)
                        buffer.setSample (
                            c, i, 0.3f * (float) std::sin (0.05 * n) + 0.1f * (float) std::sin (0.9 * n));
                p.processBlock (buffer, midi);
                for (int i = 0; i < 64; ++i)
                    if (! std::isfinite (buffer.getSample (0, i)))
                        finite = false;
                blocks.fetch_add (1);
            }
        });

    juce::MemoryBlock state;
    for (int round = 0; round < 200; ++round)
    {
        // Cycles from -2 to 2 in steps of 0.5, starting again every nine rounds.
        setTilt (p, 0.5f * (float) (round % 9) - 2.0f);
        p.getStateInformation (state);

        auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        ASSERT_NE (xml, nullptr);
        // Each round restores a different pivot, from 100 to 299.
        xml->setAttribute ("pivotHz", 100.0 + round);
        juce::MemoryBlock edited;
        juce::AudioProcessor::copyXmlToBinary (*xml, edited);
        p.setStateInformation (edited.getData(), (int) edited.getSize());
        EXPECT_EQ (p.pivotHz.load() > 0.0f, true);
        juce::Thread::yield();
    }
    // A block already running may have missed the last restore. If 500 are done, block 501 may be
    // that one, but 502 starts afterwards.
    const int afterLastRestore = blocks.load() + 2;
    while (blocks.load() < juce::jmax (2000, afterLastRestore))
        juce::Thread::yield();
    stop = true;
    audio.join();

    EXPECT_TRUE (finite.load());
    EXPECT_EQ (p.pendingPivotHz.load(), 0.0f) << "the last restored pivot was taken by a block";
    EXPECT_GE (p.blockCounter.load(), 2000);
}
