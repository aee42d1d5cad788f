#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Reading the session state's XML from the framework's binary form ("VC2!" magic, 32-bit byte
// count, UTF-8 text, terminating zero) without trusting the bytes: JUCE's XML reader can run past
// the end of malformed UTF-8 and can spin on some malformed documents, so the text is checked
// first and only a well-formed document reaches it.
namespace state_xml
{
// True when text[0..length) is one well-formed XML document of ordinary shape: an optional
// declaration, comments, one root element with quoted attributes, text and entities, nested no
// deeper than maxDepth.
bool isWellFormed (const char* text, int length, int maxDepth = 32);

// Longest document text read: ours is a few hundred bytes, and a limit bounds the time and memory a
// damaged or hostile session costs the host when it loads (about 5 bytes of memory per byte read).
constexpr int maxTextBytes = 16 << 20;

// The document element, or null when the framing, the encoding or the document is malformed, or
// the text is longer than maxTextBytes.
std::unique_ptr<juce::XmlElement> readFromBinary (const void* data, int sizeInBytes);
} // namespace state_xml
