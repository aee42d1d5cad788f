#pragma once

#include "artkit/ArtBundle.h"

namespace qx
{

/** The frame of a value window or lane: the bundle's "bezel" stretched to the bounds; nothing when
    the panel art carries the frame; otherwise a dark rounded well with an `edge` outline. */
void drawWellFrame (juce::Graphics& g, const ArtBundle* art, juce::Rectangle<float> bounds, float cornerSize,
                    float scale);

} // namespace qx
