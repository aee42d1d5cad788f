/*
 * Shows a state as a light and tells accessibility clients about it. setState keeps the number and
 * the spoken text in step and requests a repaint; paint later turns the stored number into a strip
 * cell or, failing that, a vector dot. Mouse clicks pass through to whatever lies behind.
 */
#include "artkit/Lamp.h"

#include "artkit/Palette.h"

namespace qx
{

Lamp::Lamp (const juce::String& name) : juce::Component (name)
{
    setTitle (name);
    setDescription (name + ": off");
    setInterceptsMouseClicks (false, false);
}

void Lamp::setState (int newState, const juce::String& text)
{
    const auto description = getTitle() + ": " + (text.isEmpty() ? juce::String ("off") : text);

    // Both must match to skip, so new text for the same state is still announced.
    if (newState == state && description == getDescription())
        return;

    state = newState;
    setDescription (description);

    // The description is already updated here, so a client answering the event reads the new text.
    // The handler can be null.
    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);

    repaint();
}

void Lamp::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    const int cell = (state >= 0 && state <= 2) ? state : 3;

    if (art != nullptr && art->lamp != nullptr && art->lamp->isPresent())
    {
        const int n = art->documents.frames ("lamp", 3);

        // The cell is capped at the last frame: with three frames, state 3 draws cell 2.
        if (art->lamp->drawFrame (g, b, art->drawScale (g), juce::jmin (cell, n - 1), n))
            return;
    }

    const auto colour = state == 0   ? colours::edge
                        : state == 1 ? colours::amber
                        : state == 2 ? colours::green
                                     : colours::accent;

    const float d = juce::jmin (b.getWidth(), b.getHeight());
    const float side = juce::jmax (0.0f, 0.76f * d);
    const auto dot = juce::Rectangle<float> (side, side).withCentre (b.getCentre());

    g.setColour (colour);
    g.fillEllipse (dot);

    if (state != 0)
    {
        // For d = 20 the dot is 15.2 across and the glow 20.8.
        const float glowSide = juce::jmax (0.0f, side + 0.28f * d);
        g.setColour (colour.withAlpha (0.25f));
        g.fillEllipse (juce::Rectangle<float> (glowSide, glowSide).withCentre (b.getCentre()));
    }

    g.setColour (colours::ink.withAlpha (0.6f));
    g.drawEllipse (dot, juce::jmax (1.0f, 0.06f * d));
}

std::unique_ptr<juce::AccessibilityHandler> Lamp::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::staticText);
}

} // namespace qx
