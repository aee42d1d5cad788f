#pragma once

#include <juce_core/juce_core.h>

namespace qx
{

/** One compiled-in resource table, as JUCE's binary-data generator makes it.
    A null `names` means there is no art. The address held in `names` identifies the table:
    editors built from the same table share one store. */
struct ArtSource
{
    using ResourceGetter = const char* (*) (const char* identifier, int& dataSizeInBytes);

    const char* const* names = nullptr;   // resource identifiers, e.g. "bag2x_png", "art_json"
    int count = 0;                        // number of identifiers
    ResourceGetter getResource = nullptr; // bytes of one resource; null and size 0 when unknown
};

/** Splits a resource identifier into base name, density (1..3) and lower-case extension.
    "bag2x_png" -> bag, 2, png; "bag_3x_png" -> bag, 3, png; "art_json" -> art, 1, json;
    "x4x_png" -> x4x, 1, png. Returns false when the identifier names nothing (no "_", a
    leading "_", or an empty base name); the outputs are then unspecified. */
bool parseResourceName (const juce::String& identifier, juce::String& baseName, int& density,
                        juce::String& extension);

} // namespace qx
