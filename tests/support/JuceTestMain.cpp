// Test entry point for suites that use JUCE: the message manager (parameter state, plug-in hosting,
// timers), fonts and image formats live for the whole run on the thread that runs the tests;
// painting into a juce::Image needs no display.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
