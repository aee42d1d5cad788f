/*
 * Answers typed questions about layout, frame counts and the like from a list of JSON documents.
 * The typed getters build a dotted path, pass it to find, and turn the result into numbers or
 * text, using the caller's fallback when it is void. Since find searches document by document for
 * the full path, a later document overrides single values and leaves its neighbours in earlier
 * ones visible.
 */
#include "artkit/ArtDocuments.h"

namespace qx
{

namespace
{
// pi / 180 as a float
constexpr float radiansPerDegree = 0.017453292f;

bool isRectValue (const juce::var& v)
{
    auto* array = v.getArray();
    return array != nullptr && array->size() >= 4;
}
} // namespace

void ArtDocuments::add (const juce::var& document)
{
    if (document.getDynamicObject() != nullptr) // var::isObject is also true for arrays
        list.add (document);
}

// Splits the path at its dots, then walks each document one member at a time. An empty name passed
// to rect makes the path "layout.", whose last token is empty, so the result is void and the
// fallback applies.
juce::var ArtDocuments::find (const juce::String& dottedPath) const
{
    juce::StringArray tokens;

    for (int start = 0;;)
    {
        const int dot = dottedPath.indexOfChar (start, '.');

        if (dot < 0)
        {
            tokens.add (dottedPath.substring (start));
            break;
        }

        tokens.add (dottedPath.substring (start, dot));
        start = dot + 1;
    }

    // An empty token can never name a member (and juce::Identifier must not be empty).
    for (auto& token : tokens)
        if (token.isEmpty())
            return {};

    for (int i = list.size(); --i >= 0;)
    {
        // A pointer walks down the tree, so only the value finally returned is copied.
        const juce::var* current = &list.getReference (i);
        bool found = true;

        for (auto& token : tokens)
        {
            auto* object = current->getDynamicObject();
            const juce::var* next =
                object != nullptr ? object->getProperties().getVarPointer (token) : nullptr;
            if (next == nullptr)
            {
                found = false;
                break;
            }

            current = next;
        }

        // JSON null parses to a void var: it does not hide the same key in an earlier document.
        if (found && ! current->isVoid())
            return *current;
    }

    return {};
}

juce::Rectangle<float> ArtDocuments::rect (const juce::String& name, juce::Rectangle<float> fallback) const
{
    const auto v = find ("layout." + name);

    if (! isRectValue (v))
        return fallback;

    return {(float) v[0], (float) v[1], (float) v[2], (float) v[3]};
}

bool ArtDocuments::hasRect (const juce::String& name) const
{
    return isRectValue (find ("layout." + name));
}

int ArtDocuments::frames (const juce::String& name, int fallback) const
{
    const auto v = find ("frames." + name);

    if (v.isVoid())
        return fallback;

    const int n = (int) v;
    // Keeps the count usable as a divisor: 0, 1 and negative values all give 1.
    return n < 2 ? 1 : n;
}

juce::String ArtDocuments::glyphOrder (const juce::String& fallback) const
{
    const auto v = find ("glyphs.order");
    return v.isVoid() ? fallback : v.toString();
}

std::pair<float, float> ArtDocuments::knobRange (std::pair<float, float> fallback) const
{
    const auto start = find ("knob.startDegrees");
    const auto end = find ("knob.endDegrees");

    // Both ends must be present; one alone is dropped, so a document's angle is not paired with a
    // fallback one.
    if (start.isVoid() || end.isVoid())
        return fallback;

    const float s = (float) start * radiansPerDegree;
    const float e = (float) end * radiansPerDegree;
    // Degrees -135 and 135 give about -2.356 and 2.356; 135 and 45 give 2.356 twice, a range of no
    // width.
    return {s, juce::jmax (s, e)};
}

std::pair<int, int> ArtDocuments::designSize (std::pair<int, int> fallback) const
{
    const auto w = find ("design.width");
    const auto h = find ("design.height");

    if (w.isVoid() || h.isVoid())
        return fallback;

    return {(int) w, (int) h};
}

} // namespace qx
