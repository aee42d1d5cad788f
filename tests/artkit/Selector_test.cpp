// The selector draws the strip cell of its selected item (the strip's own count, else one cell per
// item), hides its text only over art, and in cycle mode steps to the next item on a left click while
// a right click opens the list.
#include "artkit/ArtStore.h"
#include "artkit/Palette.h"
#include "artkit/Selector.h"

#include "KitFixtures.h"
#include "TestArt.h"

#include <gtest/gtest.h>

namespace
{
using qxtest::describe;
using qxtest::near;
using Mode = qx::Selector::Mode;

// Each test builds a selector, sends it synthetic clicks or paints it into an image, then reads
// back the selected index, the number of list openings or the pixels. Click tests pump the message
// queue before reading that number, because JUCE posts the opening of the list instead of doing it
// inside the click. Art tests declare table, store, bundle and selector in that order, so each is
// destroyed before the one it draws on. These colours tell the strip cells apart.
const std::vector<juce::Colour> cells{juce::Colour (0xffd03030), juce::Colour (0xff30d030),
                                      juce::Colour (0xff3030d0), juce::Colour (0xffd0d030)};

/** Records the list being opened instead of opening a window. */
struct CountingSelector : qx::Selector
{
    using qx::Selector::Selector;
    // The base is not called, so a click leaves no menu waiting for an answer.
    void showPopup() override { ++opened; }
    int opened = 0;
};

// Ids run one ahead of indices because JUCE keeps id 0 for "nothing selected": three items get ids
// 1 to 3 at indices 0 to 2.
void addItems (juce::ComboBox& box, int n)
{
    for (int i = 0; i < n; ++i)
        box.addItem ("Item " + juce::String (i + 1), i + 1);
}

// One button flag and no keys: a left click with ctrl held would count as a popup click on macOS.
const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys rightButton (juce::ModifierKeys::rightButtonModifier);

TEST (Selector, CycleStepsAndWrapsOnALeftClick)
{
    CountingSelector selector ("Shape", Mode::cycle);
    selector.setSize (80, 20);
    addItems (selector, 3);
    int changes = 0;
    selector.onChange = [&] { ++changes; };

    selector.mouseDown (qxtest::mouseDownOn (selector, leftButton));
    EXPECT_EQ (selector.getSelectedItemIndex(), 0) << "from nothing selected: the first item";
    // Read before any message is pumped, so a notification that was only posted would still leave
    // 0 here.
    EXPECT_EQ (changes, 1) << "notified synchronously";

    // Moves to the last of the three items silently, so the count of 2 below comes from the two
    // clicks alone.
    selector.setSelectedItemIndex (2, juce::dontSendNotification);
    selector.mouseDown (qxtest::mouseDownOn (selector, leftButton));
    EXPECT_EQ (selector.getSelectedItemIndex(), 0) << "wraps";
    EXPECT_EQ (changes, 2);

    qxtest::pumpMessages();
    EXPECT_EQ (selector.opened, 0) << "a left click never opens the list";
}

TEST (Selector, RightClickStillOpensTheListInCycleMode)
{
    CountingSelector selector ("Shape", Mode::cycle);
    selector.setSize (80, 20);
    addItems (selector, 3);
    // Starting in the middle makes an unwanted step visible: index 1 would become 2.
    selector.setSelectedItemIndex (1, juce::dontSendNotification);

    selector.mouseDown (qxtest::mouseDownOn (selector, rightButton));
    qxtest::pumpMessages();
    EXPECT_EQ (selector.opened, 1);
    EXPECT_EQ (selector.getSelectedItemIndex(), 1);

    selector.setEnabled (false);
    selector.mouseDown (qxtest::mouseDownOn (selector, rightButton));
    qxtest::pumpMessages();
    // The count is not reset between the clicks, so 1 means the second one added nothing.
    EXPECT_EQ (selector.opened, 1) << "not while disabled";
}

TEST (Selector, EmptyCycleAndDropDownBehaveAsAComboBox)
{
    CountingSelector empty ("Shape", Mode::cycle);
    empty.setSize (80, 20);
    empty.mouseDown (qxtest::mouseDownOn (empty, leftButton));
    qxtest::pumpMessages();
    EXPECT_EQ (empty.opened, 1) << "no items: JUCE's own click opens the list";

    CountingSelector dropDown ("Shape", Mode::dropDown);
    dropDown.setSize (80, 20);
    addItems (dropDown, 3);
    // On the last item a cycling click would wrap to 0, so the 2 expected below shows that the
    // selection was left alone.
    dropDown.setSelectedItemIndex (2, juce::dontSendNotification);
    dropDown.mouseDown (qxtest::mouseDownOn (dropDown, leftButton));
    qxtest::pumpMessages();
    EXPECT_EQ (dropDown.opened, 1);
    EXPECT_EQ (dropDown.getSelectedItemIndex(), 2);

    CountingSelector odd ("Shape", static_cast<Mode> (7));
    EXPECT_EQ (odd.getMode(), Mode::dropDown) << "any value but 1 is a drop-down";
    addItems (odd, 2);
    odd.mouseDown (qxtest::mouseDownOn (odd, leftButton));
    qxtest::pumpMessages();
    // Nothing was selected, and a cycling click would have chosen index 0.
    EXPECT_EQ (odd.getSelectedItemIndex(), -1);
    EXPECT_EQ (odd.opened, 1);
}

TEST (Selector, NameAndTextColourFollowTheArt)
{
    qxtest::MemoryTable table;
    // The art name "selector" finds this entry; the "1x_png" ending belongs to the table's
    // identifier and is not passed to setArt.
    table.addPng ("selector1x_png", qxtest::stripImage (10, 10, {cells[0], cells[1], cells[2]}));
    qx::ArtStore store (table.source());
    qx::ArtBundle bundle (&store);

    qx::Selector selector ("Shape", Mode::dropDown);
    // The constructor's string goes to the title and description, while the component name stays
    // empty.
    EXPECT_EQ (selector.getName(), "");
    EXPECT_EQ (selector.getTitle(), "Shape");
    EXPECT_EQ (selector.getDescription(), "Shape");
    EXPECT_FALSE (selector.hasArt());

    selector.setArt (&bundle, "selector");
    EXPECT_TRUE (selector.hasArt());
    // The text is hidden by a fully transparent colour, not by removing it.
    EXPECT_EQ (selector.findColour (juce::ComboBox::textColourId), juce::Colour (0x00000000));

    selector.setArt (&bundle, "dial"); // no such strip: the text shows again
    EXPECT_FALSE (selector.hasArt());
    EXPECT_EQ (selector.findColour (juce::ComboBox::textColourId), qx::colours::paper);
}

TEST (Selector, DrawsTheCellOfTheSelectedItem)
{
    // Calling paint directly leaves out child components, so the combo box's text label cannot
    // cover the sampled pixels.
    auto render = [] (qx::Selector& s)
    {
        auto image = qxtest::canvas (s.getWidth(), s.getHeight());
        juce::Graphics g (image);
        s.paint (g);
        return image;
    };

    {
        // The strip's own count: 3 cells, 6 items.
        qxtest::MemoryTable table;
        table.addText ("art_json", R"({ "frames": { "selector": 3 } })");
        table.addPng ("selector1x_png", qxtest::stripImage (10, 10, {cells[0], cells[1], cells[2]}));
        qx::ArtStore store (table.source());
        qx::ArtBundle bundle (&store);
        qx::Selector selector ("Shape", Mode::cycle);
        selector.setSize (40, 20);
        addItems (selector, 6);
        selector.setArt (&bundle, "selector");

        // Pairs of selected index and expected cell. With a stated count the index is not scaled:
        // item 1 of 6 shows cell 1, where 1 * 3 / 6 would give 0. Item 5 shows the last cell, and
        // no selection shows cell 0.
        const std::vector<std::pair<int, int>> cases{{-1, 0}, {0, 0}, {1, 1}, {5, 2}};
        for (auto [index, cell] : cases)
        {
            selector.setSelectedItemIndex (index, juce::dontSendNotification);
            if (index < 0)
                selector.setSelectedId (0, juce::dontSendNotification);
            auto image = render (selector);
            EXPECT_TRUE (near (image.getPixelAt (20, 10), cells[(size_t) cell]))
                << index << ": " << describe (image.getPixelAt (20, 10));
            // The cell is square and the bounds are 40 x 20, so a cell drawn in proportion and
            // centred would leave this corner clear.
            EXPECT_TRUE (near (image.getPixelAt (0, 0), cells[(size_t) cell])) << "fills the bounds";
        }
    }
    {
        // No count in the documents: one cell per item, so 2 items split a 4-colour strip in halves.
        qxtest::MemoryTable table;
        table.addPng ("knobs1x_png", qxtest::stripImage (10, 10, cells));
        qx::ArtStore store (table.source());
        qx::ArtBundle bundle (&store);
        qx::Selector selector ("Shape", Mode::dropDown);
        selector.setSize (40, 20);
        addItems (selector, 2);
        selector.setArt (&bundle, "knobs");
        selector.setSelectedItemIndex (1, juce::dontSendNotification);

        auto image = render (selector);
        // The strip is 40 pixels wide, so each of the 2 items gets 20 pixels holding two colours.
        // Item 1 covers strip pixels 20 to 39, cells[2] then cells[3]. Stretched over the bounds
        // they meet at x = 20, and sampling at 5 and 35 keeps clear of the blended seam.
        EXPECT_TRUE (near (image.getPixelAt (5, 10), cells[2])) << describe (image.getPixelAt (5, 10));
        EXPECT_TRUE (near (image.getPixelAt (35, 10), cells[3]));
    }
}

TEST (Selector, WithoutArtItPaintsAsAComboBox)
{
    qx::Selector selector ("Shape", Mode::dropDown);
    juce::ComboBox reference;
    // The cast gives both list elements one type, which the braced list needs to be deduced.
    for (juce::ComboBox* box : {(juce::ComboBox*) &selector, &reference})
    {
        box->setSize (80, 24);
        addItems (*box, 2);
        box->setSelectedItemIndex (1, juce::dontSendNotification);
    }

    auto a = qxtest::canvas (80, 24), b = qxtest::canvas (80, 24);
    {
        // The inner scope ends the Graphics, and with it any pending drawing, before the pixels
        // are read.
        juce::Graphics g (a);
        selector.paint (g);
    }
    {
        juce::Graphics g (b);
        reference.paint (g);
    }

    int differing = 0, drawn = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 80; ++x)
        {
            differing += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
            drawn += a.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        }

    EXPECT_EQ (differing, 0);
    // Two blank canvases would also match, so something must have been painted.
    EXPECT_GT (drawn, 0);
}
} // namespace
