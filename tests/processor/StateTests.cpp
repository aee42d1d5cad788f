// Session state: what getStateInformation writes, what setStateInformation restores (tilt and
// tracked pivot, handed to the audio thread), and that malformed data changes nothing.
#include "ProcessorFixture.h"
#include "tests/support/SavedState.h"

#include <gtest/gtest.h>

namespace
{
using testing_support::framedState;
using testing_support::stateFromXml;

juce::MemoryBlock saveState (SlantwellProcessor& p)
{
    juce::MemoryBlock m;
    p.getStateInformation (m);
    return m;
}

// A saved state holds the root with the pivot (when known) and the one tilt parameter: nothing else.
void expectOnlyWhatWeOwn (const juce::MemoryBlock& saved, float tilt, float pivot)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "STATE");
    EXPECT_EQ (xml->getNumAttributes(), pivot > 0.0f ? 1 : 0) << xml->toString();
    EXPECT_FLOAT_EQ ((float) xml->getDoubleAttribute ("pivotHz"), pivot);
    ASSERT_EQ (xml->getNumChildElements(), 1) << xml->toString();
    const auto* param = xml->getFirstChildElement();
    EXPECT_EQ (param->getTagName(), "PARAM");
    EXPECT_EQ (param->getNumAttributes(), 2) << xml->toString();
    EXPECT_EQ (param->getStringAttribute ("id"), SlantwellProcessor::tiltId);
    EXPECT_FLOAT_EQ ((float) param->getDoubleAttribute ("value"), tilt);
    EXPECT_TRUE (param->getStringAttribute ("value").containsOnly ("0123456789+-.eE")) << xml->toString();
    EXPECT_EQ (saved.getSize(),
               (size_t) xml->toString (juce::XmlElement::TextFormat().singleLine()).getNumBytesAsUTF8() + 9)
        << "no bytes beyond the document";
}

// Output of a fresh engine whose pivot is set to hz before the first sample.
juce::AudioBuffer<float> engineWithPivot (const juce::AudioBuffer<float>& in, double hz, double tilt)
{
    TiltEngine e;
    e.prepare (48000.0);
    e.setTiltImmediate (tilt);
    e.setPivotHz (hz);
    juce::AudioBuffer<float> out (in);
    e.process (out.getArrayOfWritePointers(), out.getNumChannels(), out.getNumSamples());
    return out;
}
} // namespace

TEST (State, SavedBeforeAudioHasNoPivot)
{
    SlantwellProcessor p;
    const auto m = saveState (p);
    auto xml = juce::AudioProcessor::getXmlFromBinary (m.getData(), (int) m.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("STATE"));
    EXPECT_FALSE (xml->hasAttribute ("pivotHz"));
    auto* param = xml->getChildByName ("PARAM");
    ASSERT_NE (param, nullptr);
    EXPECT_EQ (param->getStringAttribute ("id"), "tilt");
    EXPECT_EQ (param->getDoubleAttribute ("value"), 0.0);

    // The binary form: "VC2!" magic, the byte count, the text and a terminating zero.
    ASSERT_GT (m.getSize(), 9u);
    const auto* bytes = static_cast<const juce::uint8*> (m.getData());
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    EXPECT_EQ ((size_t) juce::ByteOrder::littleEndianInt (bytes + 4) + 9, m.getSize());
    EXPECT_EQ (bytes[m.getSize() - 1], 0);
}

TEST (State, TrackedPivotRoundTripsAndFiltersTheFirstBlock)
{
    auto source = makeProcessor (2);
    setTilt (*source, 1.25f);
    source->pivotHz.store (523.25f);
    const auto saved = saveState (*source);

    auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_NEAR (xml->getDoubleAttribute ("pivotHz"), 523.25, 1e-9);

    auto restored = makeProcessor (2);
    restored->setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_FLOAT_EQ (tiltOf (*restored), 1.25f);
    EXPECT_FLOAT_EQ (restored->pivotHz.load(), 523.25f);
    EXPECT_FALSE (restored->parameters.state.hasProperty ("pivotHz"));

    // Saving again reproduces the same bytes.
    const auto resaved = saveState (*restored);
    EXPECT_EQ (resaved, saved);

    // The first block runs about the restored pivot: same output as an engine set to it at once.
    // The restored tilt arrives as a ramp target from 0, as in any block after prepare.
    const auto in = makeSignal (2, 1024, 48000.0);
    const auto out = render (*restored, in, 1024);
    TiltEngine e;
    e.prepare (48000.0);
    e.setTiltImmediate (0.0);
    e.setPivotHz (523.25);
    e.setTiltTarget (1.25);
    juce::AudioBuffer<float> expected (in);
    e.process (expected.getArrayOfWritePointers(), 2, 1024);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 1024; ++i)
            ASSERT_EQ (out.getSample (c, i), expected.getSample (c, i)) << c << " " << i;
    EXPECT_NEAR (restored->pivotHz.load(), 523.25f, 0.5f);
}

TEST (State, RestoredPivotSurvivesAnotherPrepare)
{
    auto p = makeProcessor (2);
    const auto m = stateFromXml (R"(<STATE pivotHz="500"><PARAM id="tilt" value="0.0"/></STATE>)");
    p->setStateInformation (m.getData(), (int) m.getSize());
    p->prepareToPlay (48000.0, 512); // clears the pending hand-over, keeps pivotHz
    EXPECT_EQ (p->pendingPivotHz.load(), 0.0f);
    setTilt (*p, 2.0f);
    p->prepareToPlay (48000.0, 512);
    const auto in = makeSignal (2, 2048, 48000.0);
    const auto out = render (*p, in, 512);
    const auto expected = engineWithPivot (in, 500.0, 2.0);
    for (int i = 0; i < 2048; ++i)
        ASSERT_EQ (out.getSample (0, i), expected.getSample (0, i)) << i;
}

TEST (State, StoredPivotIsClampedOrIgnored)
{
    struct Case
    {
        const char* attribute;
        float expectedPivot;
    };
    const Case cases[] = {
        {R"(pivotHz="20000")", 8000.0f},
        {R"(pivotHz="12")", 40.0f},
        {R"(pivotHz="1234.5")", 1234.5f},
        {R"(pivotHz="abc")", 0.0f},
        {R"(pivotHz="0")", 0.0f},
        {R"(pivotHz="-300")", 0.0f},
        {R"(pivotHz="inf")", 0.0f},
        {R"(pivotHz="nan")", 0.0f},
        {R"(pivotHz="1e400")", 0.0f},
        {R"(pivotHz="")", 0.0f},
        {"", 0.0f},
    };
    for (const auto& c : cases)
    {
        SlantwellProcessor p;
        const auto m = stateFromXml (juce::String ("<STATE ") + c.attribute +
                                     R"(><PARAM id="tilt" value="-0.75"/></STATE>)");
        ASSERT_GT (m.getSize(), 8u);
        p.setStateInformation (m.getData(), (int) m.getSize());
        EXPECT_FLOAT_EQ (tiltOf (p), -0.75f) << c.attribute;
        EXPECT_FLOAT_EQ (p.pivotHz.load(), c.expectedPivot) << c.attribute;
        EXPECT_FLOAT_EQ (p.pendingPivotHz.load(), c.expectedPivot) << c.attribute;
    }
}

TEST (State, NonNumericTiltKeepsTheCurrentValue)
{
    for (const char* value : {"nan", "inf", "-inf", "abc", ""})
    {
        SlantwellProcessor p;
        setTilt (p, -1.0f);
        const auto m = stateFromXml (juce::String (R"(<STATE pivotHz="300"><PARAM id="tilt" value=")") +
                                     value + R"("/></STATE>)");
        p.setStateInformation (m.getData(), (int) m.getSize());
        EXPECT_FLOAT_EQ (tiltOf (p), -1.0f) << value;
        EXPECT_FLOAT_EQ (p.pivotHz.load(), 300.0f) << value;
    }
}

TEST (State, MalformedDataChangesNothing)
{
    const juce::String good = R"(<STATE pivotHz="300"><PARAM id="tilt" value="1.5"/></STATE>)";
    const auto valid = framedState (good.toStdString());
    std::vector<juce::MemoryBlock> bad{
        juce::MemoryBlock(),
        juce::MemoryBlock (valid.getData(), 8),
        framedState (good.toStdString(), {}, 0x12345678u),
        framedState (good.toStdString(), 0),
        framedState (good.toStdString(), -5),
        framedState (good.substring (0, 20).toStdString(),
                     100000), // count larger than the data: truncated text
        framedState ("not xml at all", 12),
        stateFromXml (R"(<OTHER pivotHz="300"><PARAM id="tilt" value="1.5"/></OTHER>)"),
        stateFromXml (R"(<state pivotHz="300"><PARAM id="tilt" value="1.5"/></state>)"),
        framedState (
            "<STATE pivotHz=\"20\xff\xff\xff\xff\xff\xff\"><PARAM id=\"tilt\" value=\"1\"/></STATE>"),
    };
    for (size_t k = 0; k < bad.size(); ++k)
    {
        SlantwellProcessor p;
        setTilt (p, -1.0f);
        p.pivotHz.store (700.0f);
        p.setStateInformation (bad[k].getData(), (int) bad[k].getSize());
        EXPECT_FLOAT_EQ (tiltOf (p), -1.0f) << "case " << k;
        EXPECT_FLOAT_EQ (p.pivotHz.load(), 700.0f) << "case " << k;
        EXPECT_EQ (p.pendingPivotHz.load(), 0.0f) << "case " << k;
    }
    SlantwellProcessor p;
    p.setStateInformation (nullptr, 100);
    p.setStateInformation (valid.getData(), -1);
    EXPECT_EQ (tiltOf (p), 0.0f);

    // The valid form of the same text does restore, so the cases above fail for their own fault.
    p.setStateInformation (valid.getData(), (int) valid.getSize());
    EXPECT_FLOAT_EQ (tiltOf (p), 1.5f);
    EXPECT_FLOAT_EQ (p.pivotHz.load(), 300.0f);
}

// Saved by version 0.1.5: tilt +1.25 dB/oct, pivot 523.25 Hz. Old sessions must keep loading.
TEST (State, FixtureFromAnEarlierSessionLoads)
{
    const char* base64 =
        "VkMyIWYAAAA8P3htbCB2ZXJzaW9uPSIxLjAiIGVuY29kaW5nPSJVVEYtOCI/Pgo8U1RBVEUgcGl2b3RIej0iNTIzLjI1Ij48UEFS"
        "QU0gaWQ9InRpbHQiIHZhbHVlPSIxLjI1Ii8+PC9TVEFURT4A";
    juce::MemoryOutputStream decoded;
    ASSERT_TRUE (juce::Base64::convertFromBase64 (decoded, base64));
    SlantwellProcessor p;
    p.setStateInformation (decoded.getData(), (int) decoded.getDataSize());
    EXPECT_FLOAT_EQ (tiltOf (p), 1.25f);
    EXPECT_FLOAT_EQ (p.pivotHz.load(), 523.25f);
    EXPECT_FLOAT_EQ (p.pendingPivotHz.load(), 523.25f);
}

// A state is taken only when it is ours: the root "STATE" with a "PARAM" child whose id is the
// tilt's. Only such children bind; anything else leaves the tilt and the pivot as they were.
TEST (State, OnlyOurOwnStateIsTaken)
{
    struct Case
    {
        const char* what;
        const char* xml;
        bool taken;
        float tilt;
    };
    const Case cases[] = {
        {"no tilt parameter", R"(<STATE pivotHz="300"/>)", false, 0.0f},
        {"another parameter only", R"(<STATE pivotHz="300"><PARAM id="mix" value="1"/></STATE>)", false,
         0.0f},
        {"a foreign element with the tilt's id",
         R"(<STATE pivotHz="300"><OTHER id="tilt" value="1.5"/></STATE>)", false, 0.0f},
        {"the tilt one level down",
         R"(<STATE pivotHz="300"><GROUP><PARAM id="tilt" value="1.5"/></GROUP></STATE>)", false, 0.0f},
        {"a lower-case parameter tag", R"(<STATE pivotHz="300"><param id="tilt" value="1.5"/></STATE>)",
         false, 0.0f},
        {"a foreign element beside ours",
         R"(<STATE pivotHz="300"><OTHER id="tilt" value="abc"/><PARAM id="tilt" value="1.5"/></STATE>)", true,
         1.5f},
        {"the first of two tilt parameters",
         R"(<STATE pivotHz="300"><PARAM id="tilt" value="1.5"/><PARAM id="tilt" value="-2"/></STATE>)", true,
         1.5f},
    };
    for (const auto& c : cases)
    {
        SlantwellProcessor p;
        setTilt (p, -1.0f);
        p.pivotHz.store (700.0f);
        const auto m = stateFromXml (c.xml);
        ASSERT_GT (m.getSize(), 8u) << c.what;
        p.setStateInformation (m.getData(), (int) m.getSize());
        EXPECT_FLOAT_EQ (tiltOf (p), c.taken ? c.tilt : -1.0f) << c.what;
        EXPECT_FLOAT_EQ (p.parameters.getRawParameterValue (SlantwellProcessor::tiltId)->load(),
                         c.taken ? c.tilt : -1.0f)
            << c.what;
        EXPECT_FLOAT_EQ (p.pivotHz.load(), c.taken ? 300.0f : 700.0f) << c.what;
        EXPECT_FLOAT_EQ (p.pendingPivotHz.load(), c.taken ? 300.0f : 0.0f) << c.what;
    }
}

// States of other forms than today's: a framework that wrote indented text, a session saved before
// any audio ran, a newer version's session with a parameter and attributes this one does not know.
// Each keeps what it says of the tilt and the pivot, and saving again writes only what we own.
TEST (State, FixturesOfOtherFormsLoadAndResaveAsOurs)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        float tilt;
        float pivot;
    };
    const Case cases[] = {
        {"indented, with a declaration",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<STATE pivotHz=\"523.25\">\n  <PARAM id=\"tilt\" "
         "value=\"1.25\"/>\n</STATE>\n",
         1.25f, 523.25f},
        {"no declaration, no pivot", "<STATE><PARAM id=\"tilt\" value=\"-0.5\"/></STATE>", -0.5f, 0.0f},
        {"an unknown parameter",
         "<STATE pivotHz=\"250\"><PARAM id=\"tilt\" value=\"2\"/><PARAM id=\"mix\" value=\"0.5\"/></STATE>",
         2.0f, 250.0f},
        {"version attributes",
         "<STATE version=\"2\" pivotHz=\"1000\"><PARAM id=\"tilt\" value=\"-1.75\" version=\"2\"/></STATE>",
         -1.75f, 1000.0f},
        {"space around the number (found by the fuzzer)",
         "<STATE pivotHz=\"523.25\"><PARAM id=\"tilt\" value=\"\n 1.5 \"/></STATE>", 1.5f, 523.25f},
        {"unknown elements and text",
         "<STATE pivotHz=\"440\" editorWidth=\"600\"><EDITOR w=\"600\">text</EDITOR><PARAM id=\"tilt\" "
         "value=\"0.25\"/><!-- note --></STATE>",
         0.25f, 440.0f},
    };
    for (const auto& c : cases)
    {
        SlantwellProcessor p;
        const auto m = framedState (c.bytes);
        p.setStateInformation (m.getData(), (int) m.getSize());
        EXPECT_FLOAT_EQ (tiltOf (p), c.tilt) << c.what;
        EXPECT_FLOAT_EQ (p.pivotHz.load(), c.pivot) << c.what;
        expectOnlyWhatWeOwn (saveState (p), c.tilt, c.pivot);
    }
}

// A session whose state carries megabytes of junk around our values (a damaged file, another
// tool's data appended): the tilt and pivot are recovered and the junk is not saved again.
TEST (State, TenMegabytesOfJunkAroundOurStateAreDropped)
{
    juce::MemoryOutputStream text;
    text << "<STATE pivotHz=\"300\"><PARAM id=\"tilt\" value=\"1.5\"/>";
    const juce::String filler (juce::String::repeatedString ("x", 1000));
    for (int i = 0; i < 10000; ++i)
        text << "<JUNK n=\"" << i << "\">" << filler << "</JUNK>";
    text << "</STATE>";
    const auto m = framedState (text.toString().toStdString());
    ASSERT_GT (m.getSize(), 10000000u);

    SlantwellProcessor p;
    p.setStateInformation (m.getData(), (int) m.getSize());
    EXPECT_FLOAT_EQ (tiltOf (p), 1.5f);
    EXPECT_FLOAT_EQ (p.pivotHz.load(), 300.0f);
    expectOnlyWhatWeOwn (saveState (p), 1.5f, 300.0f);
}
