/*
 * Builds a BedLayout from the product's layout rows by way of a name-to-rectangle map, so scene
 * geometry can be made without an editor.
 */
#pragma once

#include "editor/BedGeometry.h"
#include "tests/support/ProductLayout.h"

#include <map>

// The product's layout values (tests/support/ProductLayout.h) as the scene reads them, in floats.
inline std::map<juce::String, juce::Rectangle<float>> layoutTable()
{
    std::map<juce::String, juce::Rectangle<float>> table;
    // If a name occurs twice, its later row wins.
    for (const auto& e : testing_support::layoutTable)
        table[e.name] = {(float) e.x, (float) e.y, (float) e.w, (float) e.h};
    return table;
}

inline slantwell::BedLayout tableLayout()
{
    const auto table = layoutTable();
    // The reader borrows the local map, so it must not be called after this function returns.
    return slantwell::BedLayout::read (
        [&table] (const juce::String& name)
        {
            const auto it = table.find (name);
            // An unknown name gives an empty rectangle at the origin, not an error.
            return it == table.end() ? juce::Rectangle<float>() : it->second;
        });
}
