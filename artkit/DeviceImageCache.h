#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace qx
{

/** A picture of an area painted once in device pixels (the area's size times the display's
    physical pixel scale) and kept until the area or the scale changes: for layers that do not
    move, which are then drawn at identity, a plain copy of pixels. */
class DeviceImageCache
{
public:
    using Painter = std::function<void (juce::Graphics&)>;

    /** The picture of area (in the painter's coordinates) at physicalScale, painted with paint
        into a cleared ARGB image when the area or the scale differs from the cached one. */
    const juce::Image& imageFor (juce::Rectangle<int> area, float physicalScale, const Painter& paint);

    /** Draws the picture of area at the context's physical pixel scale, painting it first if needed. */
    void draw (juce::Graphics& g, juce::Rectangle<int> area, const Painter& paint);

    /** Drops the picture; the next use paints it again. */
    void clear();

    /** Bytes held by the picture. */
    size_t bytes() const noexcept;

private:
    juce::Image image;
    juce::Rectangle<int> cachedArea;
    float cachedScale = 0.0f;
};

} // namespace qx
