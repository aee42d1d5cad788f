#include "artkit/Selector.h"

#include "artkit/ArtBundle.h"
#include "artkit/Palette.h"

namespace qx
{

Selector::Selector (const juce::String& name, Mode m) : mode (m == Mode::cycle ? Mode::cycle : Mode::dropDown)
{
    setTitle (name);
    setDescription (name);
}

bool Selector::hasArt() const
{
    return art != nullptr && art->image (artKey) != nullptr;
}

void Selector::setArt (ArtBundle* newArt, const juce::String& newKey)
{
    art = newArt;
    artKey = newKey;
    setColour (juce::ComboBox::textColourId, hasArt() ? juce::Colour (0x00000000) : colours::paper);
    repaint();
}

void Selector::paint (juce::Graphics& g)
{
    if (hasArt())
    {
        // The strip's own count when the documents give one, else one cell per item.
        auto count = art->documents.find ("frames." + artKey);
        auto n = juce::jmax (1, (count.isInt() || count.isInt64() || count.isDouble())
                                    ? art->documents.frames (artKey, 1)
                                    : getNumItems());
        auto cell = juce::jmin (juce::jmax (0, getSelectedItemIndex()), n - 1);

        if (art->image (artKey)->drawFrame (g, getLocalBounds().toFloat(), art->drawScale (g), cell, n))
            return;
    }

    juce::ComboBox::paint (g);
}

void Selector::mouseDown (const juce::MouseEvent& e)
{
    const auto items = getNumItems();

    if (mode == Mode::cycle && ! e.mods.isRightButtonDown() && items > 0)
    {
        // From nothing selected (-1) this selects the first item.
        setSelectedItemIndex ((getSelectedItemIndex() + 1) % items, juce::sendNotificationSync);
        return;
    }

    // JUCE's own mouseDown ignores a pop-up-menu click (the right button), which would leave the list
    // of a cycle selector out of reach: open it here, asynchronously as JUCE does for a left click.
    if (mode == Mode::cycle && e.mods.isPopupMenu() && isEnabled())
    {
        juce::MessageManager::callAsync (
            [safe = juce::Component::SafePointer<Selector> (this)]
            {
                if (safe != nullptr)
                    safe->showPopup();
            });
        return;
    }

    juce::ComboBox::mouseDown (e);
}

} // namespace qx
