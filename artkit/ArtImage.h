#pragma once

#include "artkit/TransformedDraw.h"

#include <juce_graphics/juce_graphics.h>

#include <utility>

namespace qx
{

/** One named picture at up to three pixel densities (1, 2 or 3 image pixels per design pixel).
    The slots point at compressed bytes inside the resource table (never copied); each is decoded
    on first use and kept until purged.

    Every `scale` argument is display pixels per design pixel (see ArtBundle::drawScale). */
class ArtImage
{
public:
    struct Slot
    {
        const void* data = nullptr; // compressed PNG bytes, not owned
        int size = 0;
        juce::Image image;  // decoded; invalid until first needed
        RowExtents extents; // of the decoded image, made on first request
    };

    /** Sets the bytes of a density (1..3) and raises maxDensity; other densities are ignored. */
    void setSlot (int density, const void* data, int size);
    const Slot& slot (int density) const { return slots[juce::jlimit (1, 3, density) - 1]; }

    bool isPresent() const noexcept { return maxDensity > 0; }

    /** The density imageFor would use at this scale: 1..3, or 0 when there is none. */
    int densityFor (float scale) const;

    /** The decoded image at the chosen density, decoding it on first use; an invalid image when
        there is nothing to show or the bytes do not decode (tried again on the next call). */
    const juce::Image& imageFor (float scale);

    /** The clear and covered columns of each row of the image imageFor gives at this scale, for
        drawings that skip what is clear; empty when there is no image. Kept until purged. */
    const RowExtents& extentsFor (float scale);

    /** Draws the whole image into area with the given placement. */
    bool draw (juce::Graphics& g, juce::Rectangle<float> area, float scale,
               juce::RectanglePlacement placement);

    /** Draws cell frameIndex (clamped) of a horizontal strip of frameCount cells, stretched to area. */
    bool drawFrame (juce::Graphics& g, juce::Rectangle<float> area, float scale, int frameIndex,
                    int frameCount);

    /** Draws the image scaled to the area's width and turned by angleRadians about its centre,
        placed at the centre of area. */
    bool drawRotated (juce::Graphics& g, juce::Rectangle<float> area, float scale, float angleRadians);

    /** (width, height) of the densest image divided by its density, or (0, 0). */
    std::pair<int, int> designSize() const;

    /** Drops the decoded images; returns the bytes released (width x height x 4 per image). */
    juce::int64 purge();

    int maxDensity = 0; // highest density that has bytes, 0 when none

private:
    Slot slots[3];
};

} // namespace qx
