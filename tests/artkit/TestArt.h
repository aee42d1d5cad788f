#pragma once

// In-memory art for the kit's tests: resource tables built from PNGs encoded on the fly and JSON
// text, and pixel helpers for reading back what was painted.

#include "artkit/ArtBundle.h"
#include "artkit/ArtSource.h"

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <string>
#include <vector>

namespace qxtest
{

/** A resource table held in memory. Each live table takes one of a fixed bank of getter functions,
    so ArtSource's plain function pointer can find it. */
class MemoryTable
{
public:
    MemoryTable();
    ~MemoryTable();

    MemoryTable& add (const std::string& identifier, const juce::MemoryBlock& bytes);
    MemoryTable& addText (const std::string& identifier, const juce::String& text);
    MemoryTable& addPng (const std::string& identifier, const juce::Image& image);

    /** The table as an ArtSource; add nothing after taking it. */
    qx::ArtSource source();

    /** How often getResource was asked for this identifier. */
    int fetches (const std::string& identifier) const;

    const char* lookup (const char* identifier, int& size);

private:
    struct Entry
    {
        std::string identifier;
        juce::MemoryBlock bytes;
        std::atomic<int> fetches{0};
    };

    std::vector<std::unique_ptr<Entry>> entries;
    std::vector<const char*> names;
    int bankIndex = -1;

    JUCE_DECLARE_NON_COPYABLE (MemoryTable)
};

/** An opaque image of w x h filled with one colour. */
juce::Image solidImage (int w, int h, juce::Colour colour);

/** A horizontal strip of cells, cell i filled with colours[i]. */
juce::Image stripImage (int cellW, int cellH, const std::vector<juce::Colour>& colours);

juce::MemoryBlock encodePng (const juce::Image& image);

/** A clear ARGB canvas. */
juce::Image canvas (int w, int h);

/** True when the pixel matches the colour within tol per channel (alpha included). */
bool near (juce::Colour actual, juce::Colour expected, int tol = 3);

std::string describe (juce::Colour c);

/** Writes a PNG under the build's renders folder, for looking at. */
void saveRender (const juce::Image& image, const juce::String& fileName);

} // namespace qxtest
