#pragma once

// Session-state blobs for tests: the framework's binary form ("VC2!" magic, a 32-bit byte count,
// the text, a terminating zero), either as JUCE itself writes a document or framed by hand with any
// magic, count and bytes, to forge what a damaged or hostile session holds.
#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <string>

namespace testing_support
{
constexpr juce::uint32 stateMagic = 0x21324356u; // "VC2!" read as a little-endian word

// The document as juce::AudioProcessor::copyXmlToBinary writes it (empty when it does not parse).
inline juce::MemoryBlock stateFromXml (const juce::String& xmlText)
{
    juce::MemoryBlock m;
    if (auto xml = juce::parseXML (xmlText))
        juce::AudioProcessor::copyXmlToBinary (*xml, m);
    return m;
}

// Bytes framed by hand: the count defaults to the true size; bytes need not be valid UTF-8.
inline juce::MemoryBlock framedState (const std::string& bytes, std::optional<int> count = {},
                                      juce::uint32 magic = stateMagic)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) magic);
    out.writeInt (count.value_or ((int) bytes.size()));
    out.write (bytes.data(), bytes.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

// The document text held by a blob in the binary form.
inline juce::String stateText (const juce::MemoryBlock& blob)
{
    if (blob.getSize() <= 8)
        return {};
    return juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, (int) blob.getSize() - 9);
}
} // namespace testing_support
