// Test entry point of the art kit: JUCE's GUI is initialised once (message manager, fonts, image
// formats), then GoogleTest runs headless; painting into a juce::Image needs no display.
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
