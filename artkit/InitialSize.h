#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qx
{

/** The first window size of an art editor, chosen from the usable areas of the displays
    (the display less its task bars, in logical pixels).

    s = min (0.7 x smallest usable height / designHeight, 0.9 x smallest usable width / designWidth),
    kept within [1.0, 1.5]; 1.5 when no area has a positive size; 1.0 when the design size is not
    positive. The window is round (designWidth x s) by round (designHeight x s). */
float initialSizeScale (int designWidth, int designHeight,
                        const juce::Array<juce::Rectangle<int>>& usableAreas);

/** The window size, (width, height), for the given design size and usable areas. */
juce::Point<int> initialSizeFor (int designWidth, int designHeight,
                                 const juce::Array<juce::Rectangle<int>>& usableAreas);

/** The usable areas of the primary display and of the display under the mouse pointer, as far as
    they exist. Empty when there is no display (headless): the mouse is then never queried. */
juce::Array<juce::Rectangle<int>> currentUsableDisplayAreas();

} // namespace qx
