/*
 * Writes text by cutting one cell per character out of a single-row picture, and falls back to the
 * plain font when no cell size can be worked out. Each character takes the same advance, so the
 * width is known before drawing starts and sets the justified start position.
 */
#include "artkit/GlyphText.h"

#include "artkit/Palette.h"

namespace qx
{

const char* const defaultGlyphOrder = "0123456789.-+ ";

float drawGlyphText (juce::Graphics& g, const ArtBundle& art, const juce::String& text,
                     juce::Rectangle<float> area, juce::Justification justification, float scale,
                     juce::Colour fallbackColour)
{
    const juce::Image* sheet = nullptr;
    juce::String order;
    int cellWidth = 0, cellHeight = 0;

    if (art.glyphs != nullptr && art.glyphs->isPresent() && text.isNotEmpty())
    {
        const auto& image = art.glyphs->imageFor (scale);

        if (image.isValid())
        {
            order = art.documents.glyphOrder (defaultGlyphOrder);

            // Also guards the division below. A 283 px sheet with 14 characters gives cells 20 px
            // wide and leaves 3 px over.
            if (order.isNotEmpty())
            {
                // Pixels left over at the right edge of the sheet are never shown.
                cellWidth = image.getWidth() / order.length();
                cellHeight = image.getHeight();

                // A sheet with fewer pixels across than characters gives a width of 0 and falls
                // back to the font.
                if (cellWidth > 0 && cellHeight > 0)
                    sheet = &image;
            }
        }
    }

    if (sheet == nullptr)
    {
        g.setColour (fallbackColour);
        g.setFont (plainFont (area.getHeight()));
        g.drawText (text, area, justification, false);
        return area.getWidth();
    }

    // One cell scaled to the full height of the area, keeping the cell's aspect.
    const float advance = area.getHeight() / (float) cellHeight * (float) cellWidth;
    // Cells of 20 x 40 in an area 20 high advance by 10, so "-12.5" takes 50 and, centred in a
    // width of 100, starts 25 in. Text wider than the area runs past it.
    const float total = (float) text.length() * advance;

    float x = area.getX();

    if (justification.testFlags (juce::Justification::horizontallyCentred))
        x += (area.getWidth() - total) * 0.5f;
    else if (justification.testFlags (juce::Justification::right))
        x += area.getWidth() - total;

    juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        int index = order.indexOfChar (c);

        // The exact character wins; upper case is tried only when the order lacks it.
        if (index < 0)
            index = order.indexOfChar (juce::CharacterFunctions::toUpperCase (c));

        if (index >= 0)
        {
            // Refers to the sheet's pixels without copying them.
            const auto cell = sheet->getClippedImage ({index * cellWidth, 0, cellWidth, cellHeight});
            g.drawImage (cell, {x, area.getY(), advance, area.getHeight()},
                         juce::RectanglePlacement::stretchToFit, false);
        }

        x += advance; // a character the order lacks leaves a blank box
    }

    return total;
}

} // namespace qx
