#include "artkit/ArtSource.h"

namespace qx
{

namespace
{
bool isDensityDigit (juce::juce_wchar c) noexcept
{
    return c >= '1' && c <= '3';
}
} // namespace

bool parseResourceName (const juce::String& identifier, juce::String& baseName, int& density,
                        juce::String& extension)
{
    const int underscore = identifier.lastIndexOfChar ('_');

    if (underscore <= 0)
        return false;

    extension = identifier.substring (underscore + 1).toLowerCase();
    auto stem = identifier.substring (0, underscore);
    density = 1;

    const int n = stem.length();

    // "name_2x": the generator keeps an underscore that stood in the file name.
    if (n >= 3 && stem[n - 3] == '_' && isDensityDigit (stem[n - 2]) && stem[n - 1] == 'x')
    {
        density = (int) (stem[n - 2] - '0');
        stem = stem.substring (0, n - 3);
    }
    // "name2x": what "name@2x.png" becomes once the "@" is dropped.
    else if (n > 2 && isDensityDigit (stem[n - 2]) && stem[n - 1] == 'x')
    {
        density = (int) (stem[n - 2] - '0');
        stem = stem.substring (0, n - 2);
    }

    baseName = stem;
    return baseName.isNotEmpty();
}

} // namespace qx
