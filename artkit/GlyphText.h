#pragma once

#include "artkit/ArtBundle.h"

namespace qx
{

/** Draws text from the bundle's character sheet ("glyphs": one row of equal cells in the order of
    "glyphs.order"), each character scaled to the area's height; or, without a usable sheet, in the
    kit's plain font at the area's height in fallbackColour.
    Returns the width the text takes: the total advance on the sheet, the area's width otherwise. */
float drawGlyphText (juce::Graphics& g, const ArtBundle& art, const juce::String& text,
                     juce::Rectangle<float> area, juce::Justification justification, float scale,
                     juce::Colour fallbackColour);

/** The order used when no document gives "glyphs.order": digits, ".", "-", "+", space. */
extern const char* const defaultGlyphOrder;

} // namespace qx
