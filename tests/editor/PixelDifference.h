#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>

// The largest difference of any premultiplied channel of two images (256 when their sizes differ).
inline int maxChannelDifference (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return 256;
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    int worst = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth() * 4; ++x)
            worst = juce::jmax (worst,
                                std::abs ((int) da.getLinePointer (y)[x] - (int) db.getLinePointer (y)[x]));
    return worst;
}
