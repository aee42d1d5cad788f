/*
 * Keeps a short text and a dimmed flag, and paints them over a well frame. The setters compare
 * before storing, so repeated calls with the same values cost no repaint.
 */
#include "artkit/ValueWindow.h"

#include "artkit/GlyphText.h"
#include "artkit/Palette.h"
#include "artkit/WellFrame.h"

namespace qx
{

ValueWindow::ValueWindow (const juce::String& name) : juce::Component (name)
{
    setTitle (name);
    setInterceptsMouseClicks (true, false);
}

void ValueWindow::setText (const juce::String& newText, const juce::String& spoken)
{
    const auto description = getTitle() + ": " + (spoken.isNotEmpty() ? spoken : newText);

    // Comparing the description too lets a new spoken form through when the visible text is
    // unchanged.
    if (newText == text && description == getDescription())
        return;

    text = newText;
    setDescription (description);

    // The description is already updated here, so a screen reader answering the event reads the
    // new value. The handler is null while the component has no window.
    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);

    repaint();
}

void ValueWindow::setDimmed (bool shouldBeDimmed)
{
    if (shouldBeDimmed == dimmed)
        return;

    dimmed = shouldBeDimmed;
    repaint();
}

void ValueWindow::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    const float scale = art != nullptr ? art->drawScale (g) : 1.0f;

    drawWellFrame (g, art, b, 4.0f, scale);

    if (text.isEmpty())
        return;

    const float w = b.getWidth(), h = b.getHeight();
    // Centres the band vertically: bounds of 100 x 50 with textFill 0.62 give x 6, y 9.5, width
    // 88, height 31.
    const juce::Rectangle<float> band (b.getX() + 0.06f * w, b.getY() + (1.0f - textFill) * h * 0.5f,
                                       juce::jmax (0.0f, 0.88f * w), juce::jmax (0.0f, textFill * h));

    const ArtBundle noArt;
    drawGlyphText (g, art != nullptr ? *art : noArt, text, band, juce::Justification::centred, scale,
                   dimmed ? colours::muted : colours::paper);
}

std::unique_ptr<juce::AccessibilityHandler> ValueWindow::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::staticText);
}

} // namespace qx
