#pragma once

#include <juce_core/juce_core.h>

namespace qx
{

/** What the kit shows of the product it serves: in the plain face's title band and on the About
    panel. The product hands it to EditorBase; the kit knows nothing else of it. */
struct ProductInfo
{
    juce::String name;    // "Slantwell"
    juce::String version; // shown after "v" and "Version "
    juce::String maker;   // the logo badge's title and the About panel's tag line
    juce::String site;    // the maker's web address without scheme, opened over https
};

} // namespace qx
