// The art button draws the cell of its "button" strip for its state (a hover cell only with three or
// more cells), then its word cell from the "words" strip or its text, and is JUCE's text button
// without a strip.
#include "artkit/ArtButton.h"
#include "artkit/ArtStore.h"
#include "artkit/LookAndFeel.h"
#include "artkit/Palette.h"

#include "TestArt.h"

#include <gtest/gtest.h>

namespace
{
using qxtest::describe;
using qxtest::near;

// The index is the cell number, so a painted pixel tells which cell was drawn.
const std::vector<juce::Colour> strip{juce::Colour (0xff202020), juce::Colour (0xffc04040),
                                      juce::Colour (0xff4040c0)};
// None of these colours occurs in the button strip, so a word cell cannot be mistaken for the
// button cell under it.
const std::vector<juce::Colour> words{juce::Colour (0xff101010), juce::Colour (0xff303030),
                                      juce::Colour (0xff50a050), juce::Colour (0xff707070),
                                      juce::Colour (0xff909090)};

// Art built in memory: the table feeds the store, and the store fills the bundle that a button
// points to. The members are declared in that order so that they are destroyed in reverse, the
// bundle first and the table last.
struct ButtonArt
{
    // Takes the first cells colours of the strip, so cells must not exceed 3. The frame count in
    // the JSON and the width of the image come from the same number and so agree.
    ButtonArt (int cells, bool withWords)
    {
        table.addText ("art_json", "{ \"frames\": { \"button\": " + juce::String (cells) + " } }");
        table.addPng (
            "button1x_png",
            qxtest::stripImage (8, 8, std::vector<juce::Colour> (strip.begin(), strip.begin() + cells)));
        if (withWords)
            table.addPng ("words1x_png", qxtest::stripImage (8, 8, words));
        store = std::make_unique<qx::ArtStore> (table.source());
        bundle.fillFrom (store.get());
    }

    qxtest::MemoryTable table;
    std::unique_ptr<qx::ArtStore> store;
    qx::ArtBundle bundle;
};

/** JUCE's text button with its paintButton reachable, for comparison. */
struct ReferenceButton : juce::TextButton
{
    using juce::TextButton::paintButton;
    using juce::TextButton::TextButton;
};

// Calls paintButton directly, so the highlight and down states are exactly those passed in, with
// no mouse or window involved. The canvas has the button's size, so set that first.
template <typename ButtonType> juce::Image paint (ButtonType& button, bool highlighted, bool down)
{
    auto image = qxtest::canvas (button.getWidth(), button.getHeight());
    juce::Graphics g (image);
    button.paintButton (g, highlighted, down);
    return image;
}

TEST (ArtButton, NameGivesTextTitleAndDescription)
{
    qx::ArtButton button ("Hard");
    EXPECT_EQ (button.getName(), "Hard");
    EXPECT_EQ (button.getButtonText(), "Hard");
    EXPECT_EQ (button.getTitle(), "Hard");
    EXPECT_EQ (button.getDescription(), "Hard");
}

TEST (ArtButton, StripCellForTheState)
{
    struct Case
    {
        int cells;
        bool on, highlighted, down;
        int cell;
    };

    // Together the rows fix the order of choice: cell 1 when on or down, else cell 2 when
    // highlighted and the strip has three cells, else cell 0.
    const std::vector<Case> cases{
        {3, false, true, false, 2}, // hover cell
        {3, true, true, false, 1},  // on wins over the highlight
        {3, true, false, false, 1}, {3, false, false, false, 0},
        {3, false, true, true, 1},  {2, false, true, false, 0}, // no hover cell in a 2-cell strip
        {2, true, false, false, 1},
    };

    for (auto& c : cases)
    {
        // Declared before the button, which holds a plain pointer to its bundle, so the art is
        // destroyed after it.
        ButtonArt art (c.cells, false);
        qx::ArtButton button ("x");
        button.art = &art.bundle;
        button.setSize (40, 20);
        button.setToggleState (c.on, juce::dontSendNotification);

        auto image = paint (button, c.highlighted, c.down);
        EXPECT_TRUE (near (image.getPixelAt (1, 1), strip[(size_t) c.cell]))
            << c.cells << " cells, on " << c.on << ", hl " << c.highlighted << ", down " << c.down << ": "
            << describe (image.getPixelAt (1, 1));
        // The corner pixel shows that the cell reaches the button's edge.
        EXPECT_TRUE (near (image.getPixelAt (0, 0), strip[(size_t) c.cell])) << "no inset";
    }
}

TEST (ArtButton, WordCellReplacesTheText)
{
    ButtonArt art (2, true);
    qx::ArtButton button ("x");
    button.art = &art.bundle;
    button.setSize (50, 20);
    // Word 2 of the five cells in the strip; the centre pixel below must then show words[2]
    // instead of the button cell.
    button.setWord (2, 5);

    auto image = paint (button, false, false);
    EXPECT_TRUE (near (image.getPixelAt (25, 10), words[2])) << describe (image.getPixelAt (25, 10));

    button.setWord (-1, 5); // no word: the button's text instead, over the button cell
    auto text = paint (button, false, false);
    // The button is off, so cell 0 must still be painted under the text.
    EXPECT_TRUE (near (text.getPixelAt (1, 1), strip[0]));
}

TEST (ArtButton, TextWithoutWordsIsPaperWhenOffAndInkWhenOn)
{
    ButtonArt art (2, false);
    qx::ArtButton button ("WWW");
    button.art = &art.bundle;
    button.setSize (80, 40);
    button.setWord (1, 5); // no "words" strip: ignored

    // One matching pixel is enough, since where the glyphs fall depends on the font. The wide
    // letters in a large button make a pixel of full text colour likely.
    auto hasColourInTextBand = [] (const juce::Image& image, juce::Colour colour)
    {
        // The band is (8, 12, 64, 16).
        for (int y = 12; y < 28; ++y)
            for (int x = 8; x < 72; ++x)
                if (near (image.getPixelAt (x, y), colour, 40))
                    return true;
        return false;
    };

    auto off = paint (button, false, false);
    EXPECT_TRUE (hasColourInTextBand (off, qx::colours::paper));
    EXPECT_TRUE (near (off.getPixelAt (2, 2), strip[0]));
    // The point lies at y = 5, above the band's top at 12, so the bare cell must show there.
    EXPECT_TRUE (near (off.getPixelAt (40, 5), strip[0])) << "text stays inside its band";

    button.setToggleState (true, juce::dontSendNotification);
    auto on = paint (button, false, false);
    EXPECT_TRUE (hasColourInTextBand (on, qx::colours::ink));
    // The colour has to change with the state: finding ink alone would not show that the paper
    // text is gone.
    EXPECT_FALSE (hasColourInTextBand (on, qx::colours::paper));
}

TEST (ArtButton, WithoutAStripItIsJucesTextButton)
{
    qx::LookAndFeel lf;
    qx::ArtBundle empty;

    // No bundle and a bundle without art must behave alike. The casts give both list entries one
    // type.
    for (auto* art : {(qx::ArtBundle*) nullptr, &empty})
    {
        qx::ArtButton button ("Go");
        ReferenceButton reference ("Go");
        button.art = art;
        // Both buttons get the same look-and-feel and size, so any differing pixel comes from
        // their painting.
        for (juce::Button* b : {(juce::Button*) &button, (juce::Button*) &reference})
        {
            b->setLookAndFeel (&lf);
            b->setSize (60, 24);
        }

        auto mine = paint (button, true, false), theirs = paint (reference, true, false);
        // ASSERT stops at the first difference instead of reporting up to 60 x 24 = 1440 pixels.
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 60; ++x)
                ASSERT_EQ (mine.getPixelAt (x, y), theirs.getPixelAt (x, y)) << x << ", " << y;

        // Two blank images would also be equal, so this checks that the highlighted body was
        // really drawn.
        EXPECT_TRUE (near (mine.getPixelAt (30, 3), qx::colours::body.brighter (0.08f)))
            << "drawn by the look-and-feel";
        button.setLookAndFeel (nullptr);
        reference.setLookAndFeel (nullptr);
    }
}
} // namespace
