/*
 * Builds the kit's plain and bold fonts from a height.
 */
#include "artkit/Palette.h"

namespace qx
{

juce::Font plainFont (float height)
{
    return juce::Font (height);
}

juce::Font boldFont (float height)
{
    return juce::Font (height, juce::Font::bold);
}

} // namespace qx
