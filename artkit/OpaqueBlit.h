#pragma once

#include <juce_graphics/juce_graphics.h>

namespace qx
{
/** Shows an opaque image of device pixels, its top left at the component's origin, through a
    software-rendered Graphics by copying its rows straight into the target image inside the clip.

    The software renderer copies an image drawn at an exact translation pixel by pixel (ARGB over
    ARGB, or RGB converted to ARGB), and it clips each drawing against the whole region first;
    for an opaque image on an ARGB target the result is the image's bytes as they are, which a row
    copy gives at a fraction of the cost. Works only where that holds: a software renderer, a clip of
    rectangles, a transform that maps the image's pixels one to one onto the target's at a whole
    offset (the context's transform followed by a scale of 1 / scale), full opacity and an ARGB
    target. Returns false, having drawn nothing, where any of these fails: the caller then draws the
    image as usual. */
bool blitOpaque (juce::Graphics& g, const juce::Image& devicePixels, float scale);
} // namespace qx
