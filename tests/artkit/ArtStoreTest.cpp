// Proves how a resource table becomes a store: identifiers parse into base name, density and
// extension; only "common" and "art" JSON objects load, common first; PNG slots fill by density
// with the later duplicate winning; and the generator's own table (QxTestArt) loads as expected.
#include "TestArt.h"

#include "artkit/ArtBundle.h"
#include "artkit/ArtStore.h"

#include <QxTestArt.h>

#include <gtest/gtest.h>

using qxtest::MemoryTable;

namespace
{
struct ParseCase
{
    const char* identifier;
    bool names;
    const char* base;
    int density;
    const char* extension;
};

class ParseResourceName : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P (ParseResourceName, SplitsIdentifier)
{
    const auto& c = GetParam();
    juce::String base, extension;
    int density = -1;

    ASSERT_EQ (qx::parseResourceName (c.identifier, base, density, extension), c.names) << c.identifier;

    if (c.names)
    {
        EXPECT_EQ (base, c.base);
        EXPECT_EQ (density, c.density);
        EXPECT_EQ (extension, c.extension);
    }
}

INSTANTIATE_TEST_SUITE_P (
    Table, ParseResourceName,
    ::testing::Values (
        ParseCase{"bag2x_png", true, "bag", 2, "png"}, ParseCase{"bag_3x_png", true, "bag", 3, "png"},
        ParseCase{"leg0Inner1x_png", true, "leg0Inner", 1, "png"},
        ParseCase{"art_json", true, "art", 1, "json"}, ParseCase{"face01x_png", true, "face0", 1, "png"},
        ParseCase{"wheelframe003x_png", true, "wheelframe00", 3, "png"},
        ParseCase{"x4x_png", true, "x4x", 1, "png"}, ParseCase{"art_JSON", true, "art", 1, "json"},
        ParseCase{"bag2X_png", true, "bag2X", 1, "png"}, // upper-case X is no density
        ParseCase{"2x_png", true, "2x", 1, "png"},       // stem too short to cut
        ParseCase{"_2x_png", false, "", 0, ""},          // nothing left of the name
        ParseCase{"artjson", false, "", 0, ""},          // no "_"
        ParseCase{"_png", false, "", 0, ""}));           // begins with "_"

juce::Colour red()
{
    return juce::Colour (0xffff0000);
}
juce::Colour blue()
{
    return juce::Colour (0xff0000ff);
}

TEST (ArtStore, LoadsOnlyCommonAndArtObjectsCommonFirst)
{
    MemoryTable table;
    table
        .addText ("art2x_json", R"({ "who": "art2x", "onlyArt": 1 })") // density ignored for documents
        .addText ("Art_json", R"({ "who": "Art", "caseWrong": 1 })")   // base names are case-sensitive
        .addText ("art_JSON", R"({ "who": "artJSON" })")               // extension compared lower-case
        .addText ("common_json", R"({ "who": "common", "onlyCommon": 1 })")
        .addText ("art3x_json", "[1, 2, 3]")                 // not an object
        .addText ("art_json", "{ \"broken\": ")              // does not parse
        .addText ("charset_json", R"({ "who": "charset" })") // shipped, never loaded
        .add ("art1x_json", {})                              // no bytes
        .addText ("logo_png", "{ \"who\": \"png\" }");

    qx::ArtStore store (table.source());
    const auto& docs = store.documents();

    // common_json, then art2x_json and art_JSON in table order.
    ASSERT_EQ (docs.size(), 3);
    EXPECT_EQ (docs.getList()[0]["who"].toString(), "common");
    EXPECT_EQ (docs.getList()[1]["who"].toString(), "art2x");
    EXPECT_EQ (docs.getList()[2]["who"].toString(), "artJSON");

    EXPECT_EQ (docs.find ("who").toString(), "artJSON"); // the last art document wins
    EXPECT_EQ ((int) docs.find ("onlyArt"), 1);
    EXPECT_EQ ((int) docs.find ("onlyCommon"), 1);
    EXPECT_TRUE (docs.find ("caseWrong").isVoid());
    EXPECT_TRUE (docs.find ("broken").isVoid());
}

TEST (ArtStore, FillsDensitySlotsAndLaterDuplicateWins)
{
    MemoryTable table;
    table.addPng ("bag_2x_png", qxtest::solidImage (4, 4, red()))
        .addPng ("bag2x_png", qxtest::solidImage (4, 4, blue()))
        .addPng ("bag1x_png", qxtest::solidImage (2, 2, red()))
        .addPng ("Bag3x_png", qxtest::solidImage (6, 6, red()))
        .add ("empty1x_png", {})
        .addText ("stray_txt", "not an image");

    qx::ArtStore store (table.source());

    auto* bag = store.image ("bag");
    ASSERT_NE (bag, nullptr);
    EXPECT_EQ (bag->maxDensity, 2);
    EXPECT_EQ (bag->densityFor (3.0f), 2);
    EXPECT_TRUE (bag->imageFor (2.0f).getPixelAt (1, 1) == blue()); // bag2x_png came later
    EXPECT_FALSE (bag->slot (1).image.isValid());                   // density 1 never decoded

    ASSERT_NE (store.image ("Bag"), nullptr);
    EXPECT_EQ (store.image ("Bag")->maxDensity, 3);
    EXPECT_EQ (store.image ("empty"), nullptr);
    EXPECT_EQ (store.image ("stray"), nullptr);
    EXPECT_EQ (store.image ("BAG"), nullptr);
    EXPECT_EQ (store.imageCount(), 2);
}

TEST (ArtStore, NullNamesGivesEmptyStoreAndFallbacks)
{
    qx::ArtStore store (qx::ArtSource{});
    EXPECT_EQ (store.documents().size(), 0);
    EXPECT_EQ (store.imageCount(), 0);
    EXPECT_EQ (store.image ("panel"), nullptr);
    EXPECT_EQ (store.purgeImages(), 0);

    qx::ArtBundle bundle (&store);
    for (auto* slot : {bundle.knob, bundle.toggle, bundle.button, bundle.lamp, bundle.bezel, bundle.glyphs,
                       bundle.panel, bundle.lettering, bundle.selector})
        EXPECT_EQ (slot, nullptr);

    const juce::Rectangle<float> fallback (1, 2, 3, 4);
    EXPECT_EQ (bundle.documents.rect ("logo", fallback), fallback);
    EXPECT_FALSE (bundle.documents.hasRect ("logo"));
    EXPECT_EQ (bundle.documents.frames ("lamp", 3), 3);
    EXPECT_EQ (bundle.documents.glyphOrder ("0123"), "0123");
    EXPECT_EQ (bundle.documents.knobRange ({-1.0f, 1.0f}), std::make_pair (-1.0f, 1.0f));
    EXPECT_EQ (bundle.documents.designSize ({600, 400}), std::make_pair (600, 400));
    EXPECT_EQ (bundle.image ("logo"), nullptr);

    // A table with names but no getter, or no entries, is just as empty.
    MemoryTable table;
    table.addText ("art_json", "{ \"a\": 1 }");
    auto noGetter = table.source();
    noGetter.getResource = nullptr;
    EXPECT_EQ (qx::ArtStore (noGetter).documents().size(), 0);
    auto noCount = table.source();
    noCount.count = 0;
    EXPECT_EQ (qx::ArtStore (noCount).documents().size(), 0);
}

TEST (ArtBundle, FillsNamedSlotsAndKeepsStore)
{
    MemoryTable table;
    table.addPng ("panel1x_png", qxtest::solidImage (6, 4, red()))
        .addPng ("lamp2x_png", qxtest::solidImage (6, 2, red()))
        .addPng ("logo1x_png", qxtest::solidImage (4, 4, blue()))
        .addText ("art_json", R"({ "frames": { "lamp": 3 } })");

    qx::ArtStore store (table.source());
    qx::ArtBundle bundle (&store);

    EXPECT_EQ (bundle.panel, store.image ("panel"));
    EXPECT_EQ (bundle.lamp, store.image ("lamp"));
    EXPECT_NE (bundle.panel, nullptr);
    EXPECT_EQ (bundle.knob, nullptr);
    EXPECT_EQ (bundle.glyphs, nullptr);
    EXPECT_EQ (bundle.image ("logo"), store.image ("logo"));
    EXPECT_EQ (bundle.documents.frames ("lamp", 0), 3);
    EXPECT_FLOAT_EQ (bundle.scale, 1.0f);

    // drawScale: the context's physical pixel scale times the bundle's scale.
    bundle.scale = 1.5f;
    auto img = qxtest::canvas (8, 8);
    juce::Graphics g (img);
    EXPECT_FLOAT_EQ (bundle.drawScale (g), 1.5f);
    g.addTransform (juce::AffineTransform::scale (2.0f));
    EXPECT_FLOAT_EQ (bundle.drawScale (g), 3.0f);
}

// The table made by JUCE's generator from tests/artkit/fixtures: "strip@2x.png" must come out as a
// density-2 slot of "strip", and art.json must win over common.json.
TEST (ArtStore, LoadsGeneratedFixtureTable)
{
    qx::ArtSource source{QxTestArt::namedResourceList, QxTestArt::namedResourceListSize,
                         &QxTestArt::getNamedResource};
    qx::ArtStore store (source);

    auto* strip = store.image ("strip");
    ASSERT_NE (strip, nullptr);
    EXPECT_EQ (strip->maxDensity, 3);
    for (int d = 1; d <= 3; ++d)
        EXPECT_NE (strip->slot (d).data, nullptr) << d;
    EXPECT_EQ (strip->designSize(), std::make_pair (16, 4));

    auto* solo = store.image ("solo");
    ASSERT_NE (solo, nullptr);
    EXPECT_EQ (solo->maxDensity, 2);
    EXPECT_EQ (solo->slot (1).data, nullptr);
    EXPECT_EQ (solo->designSize(), std::make_pair (5, 3));

    auto* knob = store.image ("knob");
    ASSERT_NE (knob, nullptr);
    EXPECT_EQ (knob->maxDensity, 3);

    const auto& docs = store.documents();
    ASSERT_EQ (docs.size(), 2);
    EXPECT_EQ (docs.frames ("lamp", 0), 2);  // art.json over common.json
    EXPECT_EQ (docs.frames ("strip", 0), 4); // common.json only
    EXPECT_EQ (docs.designSize ({0, 0}), std::make_pair (600, 400));
    EXPECT_EQ (docs.rect ("logo", {}), juce::Rectangle<float> (550, 350, 44, 44));

    // "startDegrees" is null in art.json, so common's -150 stands; art's end of 120 wins.
    const auto range = docs.knobRange ({0.0f, 0.0f});
    EXPECT_NEAR (range.first, -150.0f * 0.017453292f, 1e-6f);
    EXPECT_NEAR (range.second, 120.0f * 0.017453292f, 1e-6f);

    // Every picture decodes at the densities it ships, at its density's multiple of the design size.
    for (auto* image : {strip, solo, knob})
    {
        const auto size = image->designSize();
        for (int d = 1; d <= 3; ++d)
        {
            if (image->slot (d).data == nullptr)
                continue;
            const auto& decoded = image->imageFor ((float) d);
            ASSERT_TRUE (decoded.isValid());
            EXPECT_EQ (decoded.getWidth(), size.first * d);
            EXPECT_EQ (decoded.getHeight(), size.second * d);
        }
    }
}
} // namespace
