#pragma once

#include "artkit/ArtStore.h"

namespace qx
{

/** The art an editor hands its look-and-feel and controls, by non-owning pointer.
    A slot is null when the store has no present image of that name. */
struct ArtBundle
{
    ArtBundle() = default;
    explicit ArtBundle (ArtStore* sourceStore) { fillFrom (sourceStore); }

    /** Looks up the named slots, copies the documents, keeps the store, resets scale to 1. */
    void fillFrom (ArtStore* sourceStore);

    /** The store's image of that name, or null when there is none or no store. */
    ArtImage* image (const juce::String& name) const;

    /** Display pixels per design pixel: the context's physical pixel scale times `scale`. */
    float drawScale (const juce::Graphics& g) const;

    ArtImage* knob = nullptr;
    ArtImage* toggle = nullptr;
    ArtImage* button = nullptr;
    ArtImage* lamp = nullptr;
    ArtImage* bezel = nullptr;
    ArtImage* glyphs = nullptr; // the character sheet
    ArtImage* panel = nullptr;  // the face
    ArtImage* lettering = nullptr;
    ArtImage* selector = nullptr;
    ArtDocuments documents;
    ArtStore* store = nullptr;
    float scale = 1.0f; // design-to-screen factor, kept current by the editor base
};

} // namespace qx
