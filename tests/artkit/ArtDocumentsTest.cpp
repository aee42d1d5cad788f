// Proves the look-up rules over the JSON documents: the last document wins, a JSON null falls
// through to an earlier document, "_comment" members stay out of the way, and each typed look-up
// returns its fallback for missing or malformed values.
#include "artkit/ArtDocuments.h"

#include <gtest/gtest.h>

namespace
{
juce::var parse (const char* json)
{
    return juce::JSON::parse (juce::String (json));
}

class ArtDocumentsMerge : public ::testing::Test
{
protected:
    void SetUp() override
    {
        docs.add (parse (R"({
            "_comment": ["shared defaults"],
            "frames": { "_comment": ["cells per strip"], "lamp": 3, "button": 2, "toggle": 2 },
            "glyphs": { "order": "0123456789.-+% ABCDEFGHIJKLMNOPQRSTUVWXYZ" },
            "knob": { "startDegrees": -150, "endDegrees": 150 },
            "layout": { "logo": [1, 2, 3, 4] },
            "shadow": { "deep": { "value": "common" } }
        })"));
        docs.add (parse (R"({
            "_comment": ["the product's own"],
            "design": { "width": 600, "height": 400 },
            "frames": { "lamp": 2, "button": null, "zero": 0, "one": 1, "negative": -3, "many": 15 },
            "layout": {
                "logo": [550, 350, 44, 44],
                "three": [1, 2, 3],
                "five": [10, 20, 30, 40, 50],
                "notArray": 7
            },
            "shadow": 5
        })"));
    }

    qx::ArtDocuments docs;
};

TEST_F (ArtDocumentsMerge, LastDocumentWinsAndNullFallsThrough)
{
    EXPECT_EQ (docs.frames ("lamp", 0), 2);   // both give it: art wins
    EXPECT_EQ (docs.frames ("button", 0), 2); // art's null does not hide common's value
    EXPECT_EQ (docs.frames ("toggle", 0), 2); // common only
    EXPECT_EQ (docs.rect ("logo", {}), juce::Rectangle<float> (550, 350, 44, 44));

    // A path that stops at a non-object in the last document is still found in an earlier one.
    EXPECT_EQ (docs.find ("shadow.deep.value").toString(), "common");
    EXPECT_EQ ((int) docs.find ("shadow"), 5);

    EXPECT_TRUE (docs.find ("frames.absent").isVoid());
    EXPECT_TRUE (docs.find ("").isVoid());
    EXPECT_TRUE (docs.find ("frames.").isVoid());
    EXPECT_TRUE (docs.find (".frames").isVoid());
}

TEST_F (ArtDocumentsMerge, RectNeedsFourNumbers)
{
    const juce::Rectangle<float> fallback (9, 8, 7, 6);
    EXPECT_EQ (docs.rect ("three", fallback), fallback);
    EXPECT_FALSE (docs.hasRect ("three"));
    EXPECT_EQ (docs.rect ("five", fallback), juce::Rectangle<float> (10, 20, 30, 40));
    EXPECT_TRUE (docs.hasRect ("five"));
    EXPECT_EQ (docs.rect ("notArray", fallback), fallback);
    EXPECT_EQ (docs.rect ("absent", fallback), fallback);
    EXPECT_TRUE (docs.hasRect ("logo"));
}

TEST_F (ArtDocumentsMerge, FrameCountsBelowTwoReadAsOne)
{
    struct Case
    {
        const char* name;
        int expected;
    };

    for (auto c :
         {Case{"zero", 1}, Case{"one", 1}, Case{"negative", 1}, Case{"many", 15}, Case{"absent", 42}})
        EXPECT_EQ (docs.frames (c.name, 42), c.expected) << c.name;
}

TEST_F (ArtDocumentsMerge, OrderRangeAndDesignSize)
{
    EXPECT_EQ (docs.glyphOrder ("x"), "0123456789.-+% ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ (docs.designSize ({1, 1}), std::make_pair (600, 400));

    const auto range = docs.knobRange ({0.0f, 0.0f});
    EXPECT_NEAR (range.first, -2.6179938f, 1e-5f);
    EXPECT_NEAR (range.second, 2.6179938f, 1e-5f);
}

TEST (ArtDocuments, KnobRangeAndDesignSizeFallbacks)
{
    qx::ArtDocuments reversed;
    reversed.add (parse (R"({ "knob": { "startDegrees": 90, "endDegrees": -90 } })"));
    const auto r = reversed.knobRange ({0.0f, 0.0f});
    EXPECT_NEAR (r.first, 1.5707963f, 1e-5f);
    EXPECT_EQ (r.second, r.first); // end raised to the start

    qx::ArtDocuments half;
    half.add (parse (R"({ "knob": { "startDegrees": 90 }, "design": { "width": 300 } })"));
    EXPECT_EQ (half.knobRange ({-1.0f, 1.0f}), std::make_pair (-1.0f, 1.0f));
    EXPECT_EQ (half.designSize ({5, 6}), std::make_pair (5, 6));
    EXPECT_EQ (half.glyphOrder ("0123456789.-+ "), "0123456789.-+ ");
}

TEST (ArtDocuments, AcceptsOnlyObjects)
{
    qx::ArtDocuments docs;
    docs.add (parse ("[1, 2]"));
    docs.add (parse ("3"));
    docs.add (juce::var());
    docs.add (parse (R"("text")"));
    EXPECT_EQ (docs.size(), 0);
    docs.add (parse ("{}"));
    EXPECT_EQ (docs.size(), 1);
}
} // namespace
