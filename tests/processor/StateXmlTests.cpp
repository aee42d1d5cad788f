// The state reader's gate in front of JUCE's XML parser: well-formed documents of the shapes the
// framework writes pass, and malformed ones (including inputs that made JUCE's parser overrun or
// hang) are refused in linear time.
#include "processor/StateXml.h"
#include "tests/support/SavedState.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
bool wellFormed (const std::string& s)
{
    return state_xml::isWellFormed (s.data(), (int) s.size());
}

using testing_support::framedState;
} // namespace

TEST (StateXml, AcceptsWellFormedDocuments)
{
    const char* good[] = {
        "<STATE/>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<STATE pivotHz=\"523.25\">\n  <PARAM id=\"tilt\" "
        "value=\"1.25\"/>\n</STATE>\n",
        "<STATE a='1' b=\"x &amp; y &#10; z\"><PARAM id=\"tilt\" value=\"0\"></PARAM></STATE>",
        "<!-- saved --><STATE>text &lt; more > still text<![CDATA[ <raw> ]]><X/></STATE  >",
        "<ns:STATE-1.x _a = \"v\" />",
    };
    for (const char* text : good)
        EXPECT_TRUE (wellFormed (text)) << text;
}

TEST (StateXml, RefusesMalformedDocuments)
{
    const char* bad[] = {
        "",
        "   ",
        "<STATE pivotHz=\"300\"",      // cut off inside the root tag
        "<STATE><PARAM id=\"tilt\"/>", // root never closed
        "<STATE></OTHER>",             // mismatched close
        "<STATE/><STATE/>",            // two roots
        "<STATE a=1/>",                // unquoted attribute
        "<STATE a=\"1\"b=\"2\"/>",     // no space between attributes
        "<STATE a=\"<\"/>",            // '<' in an attribute
        "<STATE a=\"1\" a/>",          // attribute without value
        "<<STATE/>",
        "<STATE><<M/></STATE>",
        "<STATE>&unterminated</STATE>",
        "<STATE><!-- open comment </STATE>",
        "<STATE><![CDATA[ open</STATE>",
        "<1STATE/>",
        "text before<STATE/>",
        "<STATE/>trailing text",
        "<STATE><M id=\"\"ti1\"><P2R<<PE></M></STATE>", // the shape that made JUCE's parser spin
    };
    for (const char* text : bad)
        EXPECT_FALSE (wellFormed (text)) << text;
}

TEST (StateXml, LimitsNestingDepth)
{
    std::string deep;
    for (int i = 0; i < 40; ++i)
        deep += "<a>";
    for (int i = 0; i < 40; ++i)
        deep += "</a>";
    EXPECT_FALSE (state_xml::isWellFormed (deep.data(), (int) deep.size(), 32));
    EXPECT_TRUE (state_xml::isWellFormed (deep.data(), (int) deep.size(), 40));
}

TEST (StateXml, ReadsTheBinaryFormWithItsLimits)
{
    const std::string text = "<STATE pivotHz=\"300\"><PARAM id=\"tilt\" value=\"1.5\"/></STATE>";
    auto ok = framedState (text, (int) text.size());
    auto xml = state_xml::readFromBinary (ok.getData(), (int) ok.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "STATE");
    EXPECT_EQ (xml->getDoubleAttribute ("pivotHz"), 300.0);

    // A count larger than the data reads what is there, up to the terminating zero.
    auto longCount = framedState (text, 100000);
    EXPECT_NE (state_xml::readFromBinary (longCount.getData(), (int) longCount.getSize()), nullptr);

    const std::pair<juce::MemoryBlock, const char*> refused[] = {
        {framedState (text, 20), "count cutting the root tag"},
        {framedState (text, 0), "zero count"},
        {framedState (text, -1), "negative count"},
        {framedState ("<STATE a=\"\xff\xfe\"/>", 15), "malformed UTF-8"},
        {juce::MemoryBlock (ok.getData(), 8), "header only"},
        {framedState ("<STATE a=\"" + std::string ((size_t) state_xml::maxTextBytes, 'x') + "\"/>"),
         "too long"},
    };
    for (const auto& [block, what] : refused)
        EXPECT_EQ (state_xml::readFromBinary (block.getData(), (int) block.getSize()), nullptr) << what;
    EXPECT_EQ (state_xml::readFromBinary (nullptr, 100), nullptr);
}
