/*
 * Collects borrowed image pointers from a store for quick use while painting, and passes look-ups
 * of other names on to that store. The slots are a snapshot taken by fillFrom, so the store must
 * outlive them.
 */
#include "artkit/ArtBundle.h"

namespace qx
{

void ArtBundle::fillFrom (ArtStore* sourceStore)
{
    store = sourceStore;

    auto find = [sourceStore] (const char* name)
    { return sourceStore != nullptr ? sourceStore->image (name) : nullptr; };

    knob = find ("knob");
    toggle = find ("toggle");
    button = find ("button");
    lamp = find ("lamp");
    bezel = find ("bezel");
    glyphs = find ("glyphs");
    panel = find ("panel");
    lettering = find ("lettering");
    selector = find ("selector");

    documents = sourceStore != nullptr ? sourceStore->documents() : ArtDocuments();
    scale = 1.0f;
}

ArtImage* ArtBundle::image (const juce::String& name) const
{
    return store != nullptr ? store->image (name) : nullptr;
}

float ArtBundle::drawScale (const juce::Graphics& g) const
{
    // On a 2x display with `scale` 1.5 this is 3.
    return g.getInternalContext().getPhysicalPixelScaleFactor() * scale;
}

} // namespace qx
