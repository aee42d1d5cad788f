#pragma once

#include <juce_core/juce_core.h>

// The command line of slantwell-render.
namespace render
{
struct RenderOptions
{
    juce::String in, out;
    bool tiltGiven = false;
    double tilt = 0.0;
    int blockSize = 512;
    juce::String automation, report, plot;
    double pivotHz = 0.0;
    bool asFloat = false;
    bool help = false;
};

// False with error set (one line, no program name) when the command line is wrong.
bool parseOptions (const juce::StringArray& args, RenderOptions& options, juce::String& error);
juce::String usageText();
} // namespace render
