#pragma once

#include <juce_graphics/juce_graphics.h>

namespace qx
{

/** The kit's palette. */
namespace colours
{
inline const juce::Colour ink (0xff1f1d1b);        // backgrounds, text on lit surfaces
inline const juce::Colour body (0xff2a2724);       // dark fills
inline const juce::Colour edge (0xff4a453f);       // outlines
inline const juce::Colour paper (0xfff2e9dc);      // light text
inline const juce::Colour muted (0xff9a918a);      // dimmed text and marks
inline const juce::Colour accent (0xffff7a3d);     // the orange accent
inline const juce::Colour accentDark (0xff8a4a2a); // dark orange
inline const juce::Colour green (0xff7ed07e);      // lamp state
inline const juce::Colour amber (0xffffc857);      // lamp state
} // namespace colours

/** The framework's default typeface at this height. */
juce::Font plainFont (float height);

/** The default typeface at this height, style "Bold". */
juce::Font boldFont (float height);

} // namespace qx
