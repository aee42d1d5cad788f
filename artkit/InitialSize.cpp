/*
 * Picks a first window size that suits the smallest of the displays the window may open on.
 * currentUsableDisplayAreas gathers the areas, initialSizeScale turns them into one factor, and
 * initialSizeFor applies it to both sides.
 */
#include "artkit/InitialSize.h"

namespace qx
{

float initialSizeScale (int designWidth, int designHeight,
                        const juce::Array<juce::Rectangle<int>>& usableAreas)
{
    if (designWidth <= 0 || designHeight <= 0)
        return 1.0f;

    int smallestWidth = 0, smallestHeight = 0;
    bool any = false;

    for (const auto& area : usableAreas)
    {
        if (area.getWidth() <= 0 || area.getHeight() <= 0)
            continue;

        // Width and height are minimised separately and may come from different displays: 1920 x
        // 1040 and 1200 x 1880 give 1200 x 1040.
        smallestWidth = any ? juce::jmin (smallestWidth, area.getWidth()) : area.getWidth();
        smallestHeight = any ? juce::jmin (smallestHeight, area.getHeight()) : area.getHeight();
        any = true;
    }

    if (! any)
        return 1.5f;

    // An 800 x 500 design on 1920 x 1040 gives min (1.456, 2.16) = 1.456, a window of 1165 x 728.
    auto s = juce::jmin (0.7f * (float) smallestHeight / (float) designHeight,
                         0.9f * (float) smallestWidth / (float) designWidth);
    return juce::jlimit (1.0f, 1.5f, s);
}

juce::Point<int> initialSizeFor (int designWidth, int designHeight,
                                 const juce::Array<juce::Rectangle<int>>& usableAreas)
{
    auto s = initialSizeScale (designWidth, designHeight, usableAreas);
    return {juce::roundToInt ((float) designWidth * s), juce::roundToInt ((float) designHeight * s)};
}

juce::Array<juce::Rectangle<int>> currentUsableDisplayAreas()
{
    juce::Array<juce::Rectangle<int>> areas;
    const auto& displays = juce::Desktop::getInstance().getDisplays();

    // Without any display there is no mouse to ask about either (asking X11 then would crash).
    if (displays.displays.isEmpty())
        return areas;

    if (auto* primary = displays.getPrimaryDisplay())
        areas.add (primary->userArea);

    auto mouse = juce::Desktop::getMousePosition();

    // May add the primary display a second time, which does not change the minima.
    if (auto* underMouse = displays.getDisplayForPoint (mouse))
        areas.add (underMouse->userArea);

    return areas;
}

} // namespace qx
