#pragma once

#include "ProcessorFixture.h"
#include "tests/support/SavedState.h"

#include <gtest/gtest.h>

// The audio thread's working life, for the real-time checks (the allocation guard, and
// RealtimeSanitizer in its own build): rates from 44.1 to 192 kHz, mono and stereo, blocks of many
// sizes from 1 to the prepared 1024, automation, enough audio for several analysis hops, session
// restores whose pivot the next block takes over, and the host's bypass switched on and off (fades
// under way and at rest). processChecked (processor, block, midi, bypassed) runs one block under the
// check, through processBlockBypassed when bypassed.
template <typename ProcessChecked> void runRealtimeScenario (ProcessChecked&& processChecked)
{
    const int sizes[] = {1, 7, 8, 64, 250, 512, 513, 1024, 3};
    const auto restore =
        testing_support::stateFromXml (R"(<STATE pivotHz="700"><PARAM id="tilt" value="-1"/></STATE>)");
    for (double rate : {44100.0, 48000.0, 96000.0, 192000.0})
    {
        for (int channels : {1, 2})
        {
            auto p = makeProcessor (channels, rate, 1024);
            auto signal = makeSignal (channels, 1024, rate);
            juce::MidiBuffer midi;
            auto& tilt = tiltParameter (*p);

            const int total = (int) (rate * 1.5); // several analysis hops
            int restores = 0;
            for (int done = 0, k = 0; done < total; ++k)
            {
                const int n = sizes[k % 9];
                juce::AudioBuffer<float> view (signal.getArrayOfWritePointers(), channels, 0, n);
                if (k % 37 == 0) // automation, set from outside the audio callback
                    tilt.setValueNotifyingHost ((float) (k % 5) / 4.0f);
                if (k % 101 == 50) // a session restored while audio runs: the block takes its pivot
                {
                    p->setStateInformation (restore.getData(), (int) restore.getSize());
                    ++restores;
                }
                const bool bypassed = (k / 40) % 3 == 2; // a third of the time, in runs of 40 blocks
                processChecked (*p, view, midi, bypassed);
                done += n;
            }
            EXPECT_GT (restores, 0);
            EXPECT_EQ (p->pendingPivotHz.load(), 0.0f) << "the last restored pivot was handed over";
            EXPECT_TRUE (p->pivotHz.load() > 0.0f) << "the analysis must have run";
        }
    }
}
