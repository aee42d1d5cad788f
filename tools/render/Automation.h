#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

// Scripted tilt changes for an offline render. The text format, one change a line:
//
//   # comment (also after a change)
//   <sample position> <tilt in dB/oct>
//
// Positions are whole samples from the start of the file, strictly increasing; tilts lie in
// -2..+2. A change takes effect at its sample as a host's automation point does: the tilt moves
// there with the plug-in's own 50 ms ramp (a change at sample 0 sets the starting tilt).
namespace render
{
struct TiltChange
{
    std::int64_t sample;
    double tilt;
};

// "-2..+2 dB/oct", from the engine's range.
juce::String tiltRangeText();

// Reads the text into changes, or returns false with error set to "line N: what is wrong".
bool parseAutomation (const juce::String& text, std::vector<TiltChange>& changes, juce::String& error);
} // namespace render
