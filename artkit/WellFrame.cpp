/*
 * Tries the bezel picture first, then defers to panel art, and otherwise draws the well from
 * palette colours.
 */
#include "artkit/WellFrame.h"

#include "artkit/Palette.h"

namespace qx
{

void drawWellFrame (juce::Graphics& g, const ArtBundle* art, juce::Rectangle<float> b, float cornerSize,
                    float scale)
{
    // Empty bounds or no valid image at this scale fall through to the next choice.
    if (art != nullptr && art->bezel != nullptr && art->bezel->isPresent() && b.getWidth() > 0.0f &&
        b.getHeight() > 0.0f && art->bezel->imageFor (scale).isValid())
    {
        art->bezel->draw (g, b, scale, juce::RectanglePlacement::stretchToFit);
        return;
    }

    if (art != nullptr && art->panel != nullptr && art->panel->isPresent())
        return; // the panel picture carries the frame

    g.setColour (colours::ink.darker (0.4f));
    g.fillRoundedRectangle (b, cornerSize);

    g.setColour (colours::edge);
    // The stroke straddles its path, so the half-pixel inset keeps it inside the bounds: width 10
    // gives a path from 0.5 to 9.5.
    g.drawRoundedRectangle ({b.getX() + 0.5f, b.getY() + 0.5f, juce::jmax (0.0f, b.getWidth() - 1.0f),
                             juce::jmax (0.0f, b.getHeight() - 1.0f)},
                            cornerSize, 1.0f);
}

} // namespace qx
