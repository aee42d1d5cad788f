/*
 * Turns an automation script into a list of tilt changes, one line at a time, and stops at the
 * first line that breaks a rule. Each line loses its comment, is split into two fields, and has
 * both checked as text before they are converted. The range and order checks then work on the
 * numbers.
 */
#include "tools/render/Automation.h"

#include "engine/TiltEngine.h"

#include <cmath>

namespace render
{
namespace
{
bool isWholeNumber (const juce::String& s)
{
    // Eighteen digits stay below the 64-bit limit of about 9.22e18, so the later conversion cannot
    // overflow.
    return s.isNotEmpty() && s.containsOnly ("0123456789") && s.length() <= 18;
}

bool isPlainNumber (const juce::String& s)
{
    // The digit test refuses text such as "." or "e", and the finite test refuses an exponent too
    // large for a double.
    const auto body = s.startsWithChar ('+') || s.startsWithChar ('-') ? s.substring (1) : s;
    return body.isNotEmpty() && body.containsOnly ("0123456789.eE+-") && body.containsAnyOf ("0123456789") &&
           std::isfinite (s.getDoubleValue());
}
} // namespace

juce::String tiltRangeText()
{
    const auto m = juce::String (juce::roundToInt (TiltEngine::maxTilt));
    return "-" + m + "..+" + m + " dB/oct";
}

bool parseAutomation (const juce::String& text, std::vector<TiltChange>& changes, juce::String& error)
{
    // After a failure the list still holds the changes read before the bad line.
    changes.clear();
    const auto lines = juce::StringArray::fromLines (text);
    for (int i = 0; i < lines.size(); ++i)
    {
        const auto where = "line " + juce::String (i + 1) + ": ";
        // Cutting the comment before trimming makes a comment-only line empty; it is skipped but
        // still counts in the line numbers.
        const auto line = lines[i].upToFirstOccurrenceOf ("#", false, false).trim();
        if (line.isEmpty())
            continue;
        auto fields = juce::StringArray::fromTokens (line, " \t", "");
        fields.removeEmptyStrings();
        if (fields.size() != 2)
        {
            error = where + "expected \"<sample> <tilt>\", found \"" + line + "\"";
            return false;
        }
        if (! isWholeNumber (fields[0]))
        {
            error = where + "sample position \"" + fields[0] + "\" is not a whole number of samples";
            return false;
        }
        if (! isPlainNumber (fields[1]))
        {
            error = where + "tilt \"" + fields[1] + "\" is not a number";
            return false;
        }
        const auto sample = (std::int64_t) fields[0].getLargeIntValue();
        const double tilt = fields[1].getDoubleValue();
        if (std::abs (tilt) > TiltEngine::maxTilt)
        {
            error = where + "tilt " + fields[1] + " is outside " + tiltRangeText();
            return false;
        }
        // An equal position is refused too, so each sample has at most one change.
        if (! changes.empty() && sample <= changes.back().sample)
        {
            error = where + "sample " + fields[0] + " does not come after the previous change (" +
                    juce::String (changes.back().sample) + ")";
            return false;
        }
        changes.push_back ({sample, tilt});
    }
    return true;
}
} // namespace render
