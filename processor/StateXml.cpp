/*
 * Turns saved session bytes into an XML element in stages, each of which can end the read with
 * null: header, length, encoding, shape, then JUCE's parser. The shape check is a single forward
 * pass by Scanner, whose methods share the position p and leave it just past what they accepted.
 * After a failure p stays wherever the scan stopped, so a false result has to end the whole scan;
 * no method backs up to try something else.
 */
#include "processor/StateXml.h"

#include <cstring>
#include <vector>

namespace state_xml
{
namespace
{
// Every byte from 0x80 up passes, so names may hold multi-byte UTF-8 characters without being
// decoded here. The cast matters because plain char may be signed, which would make those bytes
// negative.
bool isNameStart (char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' ||
           (unsigned char) c >= 0x80;
}

bool isNameChar (char c)
{
    return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}
bool isSpace (char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A linear scanner over [p, end); every step consumes input, so it cannot loop.
class Scanner
{
public:
    // Borrows the text without copying it, so the text must outlive the scanner. No terminating
    // zero is needed, as each read is bounded by end.
    Scanner (const char* text, int length) : p (text), end (text + length) {}

    // The order is fixed: declaration, comments, one root element, comments. Anything left after
    // that, such as a second root or stray text, leaves p short of end and fails the document. A
    // DOCTYPE fails too, because element() finds '!' where a name must start.
    bool document (int maxDepth)
    {
        skipSpace();
        if (startsWith ("<?xml") && ! skipPast ("?>"))
            return false;
        if (! misc())
            return false;
        if (! element (maxDepth))
            return false;
        if (! misc())
            return false;
        return p == end;
    }

private:
    // The remaining length is compared first, so memcmp never reads beyond end.
    bool startsWith (const char* s) const
    {
        const auto n = (std::ptrdiff_t) std::strlen (s);
        return end - p >= n && std::memcmp (p, s, (size_t) n) == 0;
    }

    bool skipPast (const char* s)
    {
        const auto n = (std::ptrdiff_t) std::strlen (s);
        for (; end - p >= n; ++p)
            if (std::memcmp (p, s, (size_t) n) == 0)
            {
                p += n;
                return true;
            }
        return false;
    }

    void skipSpace()
    {
        while (p < end && isSpace (*p))
            ++p;
    }

    // Whitespace and comments outside the root element.
    bool misc()
    {
        // Fails only on an unclosed comment. Anything else that is not a comment is left in place
        // for the caller's next step to judge.
        for (;;)
        {
            skipSpace();
            if (! startsWith ("<!--"))
                return true;
            p += 4;
            if (! skipPast ("-->"))
                return false;
        }
    }

    bool name (const char*& start, std::ptrdiff_t& length)
    {
        if (p >= end || ! isNameStart (*p))
            return false;
        start = p;
        while (p < end && isNameChar (*p))
            ++p;
        length = p - start;
        return true;
    }

    // Checks the form alone, not whether the entity is known: "&amp;" and "&foo;" both pass, while
    // "&;" fails. At most 12 characters may stand before the semicolon, so a stray '&' in long
    // text is refused quickly.
    bool entity()
    {
        ++p; // '&'
        const char* start = p;
        while (p < end && p - start < 12 && *p != ';' && ! isSpace (*p) && *p != '<' && *p != '&')
            ++p;
        if (p >= end || *p != ';' || p == start)
            return false;
        ++p;
        return true;
    }

    bool attributeValue()
    {
        if (p >= end || (*p != '"' && *p != '\''))
            return false;
        const char quote = *p++;
        // Only the opening kind of quote ends the value, so "it's" is fine inside double quotes. A
        // raw '<' is refused.
        while (p < end && *p != quote)
        {
            if (*p == '<')
                return false;
            if (*p == '&')
            {
                if (! entity())
                    return false;
            }
            else
                ++p;
        }
        if (p >= end)
            return false;
        ++p;
        return true;
    }

    // '<' name attributes ('/>' | '>' content '</' name '>'), iteratively, with an explicit stack.
    bool element (int maxDepth)
    {
        // Names of the elements still open, innermost last, as pointers into the scanned text. Its
        // size is the nesting depth; keeping it here instead of recursing means deep input cannot
        // exhaust the call stack.
        std::vector<std::pair<const char*, std::ptrdiff_t>> open;
        // Each turn reads one start tag and the content after it. For <a><b/></a> the first turn
        // pushes a and stops at <b; the second reads b, pushes nothing, then meets </a>, pops a
        // and returns.
        do
        {
            if (p >= end || *p != '<')
                return false;
            ++p;
            const char* tag = nullptr;
            std::ptrdiff_t tagLength = 0;
            if (! name (tag, tagLength))
                return false;

            bool selfClosing = false;
            for (;;)
            {
                // Noted before the space is skipped, because an attribute needs space in front of
                // it while a tag's end does not: <a b="1"/> passes, <a b="1"c="2"/> fails.
                const bool spaced = p < end && isSpace (*p);
                skipSpace();
                if (startsWith ("/>"))
                {
                    p += 2;
                    selfClosing = true;
                    break;
                }
                if (p < end && *p == '>')
                {
                    ++p;
                    break;
                }
                const char* attribute = nullptr;
                std::ptrdiff_t attributeLength = 0;
                if (! spaced || ! name (attribute, attributeLength))
                    return false;
                skipSpace();
                if (p >= end || *p != '=')
                    return false;
                ++p;
                skipSpace();
                if (! attributeValue())
                    return false;
            }

            if (! selfClosing)
            {
                // With a limit of 32, a 33rd open element fails. A self-closing element is never
                // pushed, so it may still sit inside the 32nd.
                if ((int) open.size() >= maxDepth)
                    return false;
                open.emplace_back (tag, tagLength);
            }

            // Content up to the next child element, or close tags until one does not follow.
            for (;;)
            {
                // Empty means the root has just closed, or closed itself. This is tested before
                // the end of the text, since a document may end right there.
                if (open.empty())
                    return true;
                if (p >= end)
                    return false;
                // The longer markers must be tried before the bare '<', which they all begin with;
                // otherwise a comment or a closing tag would be taken for a child element.
                if (*p == '&')
                {
                    if (! entity())
                        return false;
                }
                else if (startsWith ("<!--"))
                {
                    p += 4;
                    if (! skipPast ("-->"))
                        return false;
                }
                else if (startsWith ("<![CDATA["))
                {
                    p += 9;
                    if (! skipPast ("]]>"))
                        return false;
                }
                else if (startsWith ("</"))
                {
                    p += 2;
                    const char* closing = nullptr;
                    std::ptrdiff_t closingLength = 0;
                    // name() runs first to set the length, and the lengths must agree before the
                    // bytes are compared. The match is exact, so <a></A> fails.
                    if (! name (closing, closingLength) || closingLength != open.back().second ||
                        std::memcmp (closing, open.back().first, (size_t) closingLength) != 0)
                        return false;
                    skipSpace();
                    if (p >= end || *p != '>')
                        return false;
                    ++p;
                    open.pop_back();
                }
                else if (*p == '<')
                    break; // a child element
                else
                    ++p;
            }
        } while (true);
    }

    const char* p;
    const char* const end;
};
} // namespace

bool isWellFormed (const char* text, int length, int maxDepth)
{
    if (text == nullptr || length <= 0)
        return false;
    return Scanner (text, length).document (maxDepth);
}

std::unique_ptr<juce::XmlElement> readFromBinary (const void* data, int sizeInBytes)
{
    // Eight bytes are the magic and the count alone, with no text to read.
    if (data == nullptr || sizeInBytes <= 8)
        return {};
    const auto* bytes = static_cast<const juce::uint8*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != 0x21324356u)
        return {};
    // A stored count above the int range turns negative here and is refused with zero.
    const auto count = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (count <= 0)
        return {};

    // The text read is the smaller of the stored count and the bytes given, up to a zero byte.
    const auto* text = reinterpret_cast<const char*> (bytes + 8);
    // With a stored count of 300 but 208 bytes given, 200 bytes are read.
    int length = juce::jmin (count, sizeInBytes - 8);
    if (const void* zero = std::memchr (text, 0, (size_t) length))
        length = (int) (static_cast<const char*> (zero) - text);
    if (length > maxTextBytes)
        return {};

    // The encoding is checked first, because the scanner accepts any high byte as part of a name.
    // Text that began with a zero byte has length 0 by now and fails in isWellFormed.
    if (! juce::CharPointer_UTF8::isValidString (text, length) || ! isWellFormed (text, length))
        return {};

    juce::XmlDocument document (juce::String::fromUTF8 (text, length));
    auto xml = document.getDocumentElement();
    // An element alone is not enough: a recorded parse error also refuses the state.
    if (xml == nullptr || document.getLastParseError().isNotEmpty())
        return {};
    return xml;
}
} // namespace state_xml
