/*
 * Paints a button in layers: a frame cell chosen from its state, then a word cut from a lettering
 * strip, or its text in glyphs when no word applies. The bundle is read afresh at each paint, so
 * new art needs only a repaint.
 */
#include "artkit/ArtButton.h"

#include "artkit/ArtBundle.h"
#include "artkit/GlyphText.h"
#include "artkit/Palette.h"

namespace qx
{

ArtButton::ArtButton (const juce::String& name) : juce::TextButton (name)
{
    setTitle (name);
    setDescription (name);
}

void ArtButton::setWord (int index, int count)
{
    wordIndex = index;
    wordCount = count;
    repaint();
}

int ArtButton::cellFor (int n, bool on, bool highlighted, bool down)
{
    auto cell = (down || on) ? 1 : 0;

    // Being pressed or on wins over hover. An idle hovered button gets cell 2 of 3, but stays on
    // cell 0 of 2.
    if (n > 2 && highlighted && cell == 0)
        cell = 2;

    // Keeps a one-cell strip on cell 0 even when pressed.
    return juce::jmin (cell, n - 1);
}

void ArtButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    if (art == nullptr || art->button == nullptr)
    {
        juce::TextButton::paintButton (g, highlighted, down);
        return;
    }

    const auto area = getLocalBounds().toFloat();
    const auto scale = art->drawScale (g);
    const auto n = art->documents.frames ("button", 2);

    art->button->drawFrame (g, area, scale, cellFor (n, getToggleState(), highlighted, down), n);

    if (auto* words = art->image ("words"); words != nullptr && wordIndex >= 0 && wordCount > 0)
    {
        words->drawFrame (g, area, scale, wordIndex, wordCount);
        return;
    }

    // A 100 x 40 button at the origin gives its text the box (10, 12, 80, 16).
    const juce::Rectangle<float> textArea (
        area.getX() + 0.1f * area.getWidth(), area.getY() + 0.3f * area.getHeight(),
        juce::jmax (0.0f, 0.8f * area.getWidth()), juce::jmax (0.0f, 0.4f * area.getHeight()));
    drawGlyphText (g, *art, getButtonText(), textArea, juce::Justification::centred, scale,
                   getToggleState() ? colours::ink : colours::paper);
}

} // namespace qx
