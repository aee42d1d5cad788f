/*
 * Keeps a painter's output as an image at the display's own pixel size and draws it again while
 * area and scale stay equal. The painter itself is not compared, so clear must be called when its
 * output would change.
 */
#include "artkit/DeviceImageCache.h"

namespace qx
{

const juce::Image& DeviceImageCache::imageFor (juce::Rectangle<int> area, float physicalScale,
                                               const Painter& paint)
{
    if (image.isValid() && area == cachedArea && physicalScale == cachedScale)
        return image;

    image = {}; // the old picture goes before the new one is made
    cachedArea = area;
    cachedScale = physicalScale;

    const auto w = juce::roundToInt ((float) area.getWidth() * physicalScale);
    const auto h = juce::roundToInt ((float) area.getHeight() * physicalScale);
    if (w <= 0 || h <= 0)
        return image;

    image = juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    // Lets the painter use the same coordinates as the area. For (10, 20, 100, 50) at scale 2 the
    // image is 200 x 100, and point (10, 20) lands on its pixel (0, 0).
    g.addTransform (juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY())
                        .scaled (physicalScale));
    paint (g);
    return image;
}

void DeviceImageCache::draw (juce::Graphics& g, juce::Rectangle<int> area, const Painter& paint)
{
    const auto p = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto& picture = imageFor (area, p, paint);

    // Undoes the physical scale, so image pixels match display pixels.
    if (picture.isValid())
        g.drawImageTransformed (picture, juce::AffineTransform::scale (1.0f / p).translated (
                                             (float) area.getX(), (float) area.getY()));
}

void DeviceImageCache::clear()
{
    image = {};
    cachedArea = {};
    cachedScale = 0.0f;
}

size_t DeviceImageCache::bytes() const noexcept
{
    return image.isValid() ? (size_t) image.getWidth() * (size_t) image.getHeight() * 4 : 0;
}

} // namespace qx
