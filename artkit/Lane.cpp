/*
 * Draws a level as a horizontal bar with markers over it. The setters sanitise what they are given
 * and request a repaint, so paint can use the stored fractions without checking them. Paint layers
 * the frame, then the fill, then the markers, which therefore stay visible over the fill.
 */
#include "artkit/Lane.h"

#include "artkit/WellFrame.h"

#include <cmath>

namespace qx
{

Lane::Lane (const juce::String& name) : juce::Component (name)
{
    setTitle (name);
    setInterceptsMouseClicks (true, false);
}

void Lane::setValue (float v, const juce::String& text)
{
    // NaN is replaced first, because clamping by comparison would let it through.
    v = std::isnan (v) ? 0.0f : juce::jlimit (0.0f, 1.0f, v);

    // The comparison is with the last stored value, so slow drift still shows once it adds up to
    // 0.002. Any non-empty text gets past this test.
    if (std::abs (v - value) < 0.002f && text.isEmpty())
        return;

    value = v;

    // Empty text leaves the previous description in place.
    if (text.isNotEmpty())
        setDescription (getTitle() + ": " + text);

    repaint();
}

void Lane::setMarker (int index, float position, juce::Colour colour, const juce::String& label)
{
    if (index < 0 || index > 3)
        return;

    auto& m = markers[(size_t) index];
    m.position = std::isnan (position) ? 0.0f : juce::jlimit (0.0f, 1.0f, position);
    m.colour = colour;
    m.label = label;
    m.visible = true;
    repaint();
}

void Lane::clearMarkers()
{
    for (auto& m : markers)
        m = Marker{0.0f, juce::Colour(), {}, false};

    repaint();
}

void Lane::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    const float scale = art != nullptr ? art->drawScale (g) : 1.0f;

    drawWellFrame (g, art, b, 3.0f, scale);

    // Inner track: inset by 0.22 h on every side.
    const float x = b.getX(), y = b.getY(), w = b.getWidth(), h = b.getHeight();
    const float ix = x + 0.22f * h, iy = y + 0.22f * h;
    const float iw = juce::jmax (0.0f, w - 0.44f * h), ih = juce::jmax (0.0f, 0.56f * h);

    // A lane with no room for the track draws no markers either.
    if (iw <= 0.0f || ih <= 0.0f)
        return;

    g.setColour (fillColour);

    if (bipolar)
    {
        const float c = ix + iw * 0.5f;
        // Signed length from the centre: value 0.25 on a track 100 wide gives -25, so the fill
        // starts 25 left of the centre and is 25 wide.
        const float e = (value - 0.5f) * iw;
        g.fillRect (juce::Rectangle<float> (juce::jmin (c, c + e), iy, std::abs (e), ih));
    }
    else
    {
        g.fillRect (juce::Rectangle<float> (ix, iy, juce::jmax (0.0f, value * iw), ih));
    }

    for (auto& m : markers)
    {
        if (! m.visible)
            continue;

        g.setColour (m.colour);
        g.fillRect (juce::Rectangle<float> (ix + iw * m.position - 1.0f, y, 2.0f, h));
    }
}

std::unique_ptr<juce::AccessibilityHandler> Lane::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::staticText);
}

} // namespace qx
