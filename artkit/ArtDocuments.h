#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <utility>

namespace qx
{

/** The JSON documents of one store, in order: "common" documents first, then "art" documents.
    Look-ups run from the last document to the first, so a product's "art.json" wins over the
    shared "common.json". A JSON null reads as absent and does not hide an earlier document. */
class ArtDocuments
{
public:
    /** Appends a document; anything that is not a JSON object is ignored. */
    void add (const juce::var& document);

    int size() const noexcept { return list.size(); }
    bool isEmpty() const noexcept { return list.isEmpty(); }
    const juce::Array<juce::var>& getList() const noexcept { return list; }

    /** Value at a dotted path such as "layout.logo", or a void var. */
    juce::var find (const juce::String& dottedPath) const;

    /** "layout.<name>" as (x, y, width, height) when it is an array of at least four numbers. */
    juce::Rectangle<float> rect (const juce::String& name, juce::Rectangle<float> fallback) const;
    bool hasRect (const juce::String& name) const;

    /** "frames.<name>"; values below 2 read as 1. */
    int frames (const juce::String& name, int fallback) const;

    /** "glyphs.order". */
    juce::String glyphOrder (const juce::String& fallback) const;

    /** ("knob.startDegrees", "knob.endDegrees") in radians, end raised to start when smaller. */
    std::pair<float, float> knobRange (std::pair<float, float> fallback) const;

    /** ("design.width", "design.height"). */
    std::pair<int, int> designSize (std::pair<int, int> fallback) const;

private:
    juce::Array<juce::var> list;
};

} // namespace qx
