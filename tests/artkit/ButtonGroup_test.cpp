// The button group makes one radio button per value of a discrete parameter, sets the parameter by
// index in one gesture when a button is clicked, lights the button of the parameter's value, lays its
// buttons out in a row or a column with the remainders at the end, and takes its radio id from one
// process-wide counter that starts at 39680.
#include "artkit/ArtBundle.h"
#include "artkit/ButtonGroup.h"

#include "KitFixtures.h"

#include <gtest/gtest.h>

namespace
{
// Read before main: the counter is constant-initialised, so this sees its first value.
const int radioIdAtStart = qx::ButtonGroup::nextRadioGroupId.load();

// Counts what the parameter reports while a test runs, so one click can be shown to send exactly
// one begin and one end. The parameter keeps a plain pointer to its listener, so a counter that
// lives on the stack must be removed before it goes out of scope.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override { ++changes; }
    // The conditional picks which counter to raise: true marks the start of a gesture, false its
    // end.
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }
    int changes = 0, begins = 0, ends = 0;
};

// Reads the toggle states in button order, so one comparison checks the dark buttons as well as
// the lit one.
std::vector<bool> lit (const qx::ButtonGroup& group)
{
    std::vector<bool> states;
    for (int i = 0; i < group.getNumButtons(); ++i)
        states.push_back (group.getButton (i)->getToggleState());
    return states;
}

class ButtonGroupTest : public ::testing::Test
{
protected:
    // Googletest builds a new fixture for each test, so parameter values do not carry over, and
    // the processor outlives the groups made in the test bodies.
    qxtest::KitProcessor processor;
};

TEST_F (ButtonGroupTest, RadioIdsComeFromOneCounterStartingAt39680)
{
    EXPECT_EQ (radioIdAtStart, 39680);

    // Read again instead of assuming 39680, because tests that ran earlier in this process may
    // have taken ids. If it reads 39685 here, the two groups must get 39685 and 39686.
    const auto next = qx::ButtonGroup::nextRadioGroupId.load();
    qx::ButtonGroup first (processor.state, "mode", "Mode");
    qx::ButtonGroup second (processor.state, "bypass", "Bypass");
    EXPECT_EQ (first.getRadioGroupId(), next);
    EXPECT_EQ (second.getRadioGroupId(), next + 1);

    for (int i = 0; i < first.getNumButtons(); ++i)
        EXPECT_EQ (first.getButton (i)->getRadioGroupId(), first.getRadioGroupId());

    qx::ButtonGroup empty (processor.state, "nope", "Nope");
    EXPECT_EQ (qx::ButtonGroup::nextRadioGroupId.load(), next + 2) << "an empty group takes no id";
}

TEST_F (ButtonGroupTest, SwitchGivesTwoButtonsAndAClickSetsOneInOneGesture)
{
    auto* bypass = processor.state.getParameter ("bypass");
    GestureCounter counter;
    // Added before the group is built, so a gesture sent by the constructor would also be counted
    // and break the expected single begin and end.
    bypass->addListener (&counter);

    qx::ButtonGroup group (processor.state, "bypass", "Bypass");
    // Stops the test here on a wrong count, because the buttons at 0 and 1 are dereferenced below.
    ASSERT_EQ (group.getNumButtons(), 2);
    EXPECT_EQ (group.getButton (0)->getButtonText(), "Off");
    EXPECT_EQ (group.getButton (1)->getButtonText(), "On");
    EXPECT_EQ (lit (group), (std::vector<bool>{true, false})) << "the initial update";

    // The click is posted as a message, so nothing has changed until the queue is pumped on the
    // next line.
    group.getButton (1)->triggerClick();
    qxtest::pumpMessages();

    EXPECT_FLOAT_EQ (bypass->getValue(), 1.0f);
    EXPECT_EQ (counter.begins, 1);
    EXPECT_EQ (counter.ends, 1);
    EXPECT_EQ (lit (group), (std::vector<bool>{false, true})) << "the radio group turns the first off";

    // The counter dies with this test body while the processor lives on in the fixture, so the
    // pointer has to be taken back here.
    bypass->removeListener (&counter);
}

TEST_F (ButtonGroupTest, ClickSendsTheIndexAsThePlainValue)
{
    auto* mode = processor.state.getParameter ("mode");
    qx::ButtonGroup group (processor.state, "mode", "Mode");

    group.getButton (2)->triggerClick();
    qxtest::pumpMessages();
    // Converted back to the plain range, because getValue gives a value from 0 to 1 and the
    // expectation is the button's index.
    EXPECT_FLOAT_EQ (mode->convertFrom0to1 (mode->getValue()), 2.0f);

    // Going down from 2 to 1 shows that the value follows the clicked button and does not just
    // step upwards.
    group.getButton (1)->triggerClick();
    qxtest::pumpMessages();
    EXPECT_FLOAT_EQ (mode->convertFrom0to1 (mode->getValue()), 1.0f);
    EXPECT_EQ (lit (group), (std::vector<bool>{false, true, false}));
}

TEST_F (ButtonGroupTest, ParameterChangesLightTheMatchingButton)
{
    auto* mode = processor.state.getParameter ("mode");
    // Set before the group exists, so the constructor has to pick up the current value. The call
    // takes a normalised value, hence the conversion.
    mode->setValueNotifyingHost (mode->convertTo0to1 (2.0f));

    qx::ButtonGroup group (processor.state, "mode", "Mode");
    EXPECT_EQ (lit (group), (std::vector<bool>{false, false, true}));

    // No messages are pumped before the check, so the group has to follow a change made on this
    // thread within the call itself.
    mode->setValueNotifyingHost (mode->convertTo0to1 (1.0f));
    EXPECT_EQ (lit (group), (std::vector<bool>{false, true, false}));
}

TEST_F (ButtonGroupTest, ButtonsCarryTheGroupsNamesEdgesAndTag)
{
    qx::ButtonGroup group (processor.state, "mode", "Mode");

    EXPECT_EQ (group.getTitle(), "Mode");
    EXPECT_EQ (group.getDescription(), "Mode");
    EXPECT_TRUE (group.isFocusContainer());
    EXPECT_FALSE (group.isKeyboardFocusContainer());
    EXPECT_EQ ((int) group.getProperties()["qxControlParameterIndex"], 1);

    const char* names[] = {"Soft", "Firm", "Hard"};
    // Neighbours share an edge: the first button is joined on its right, the middle one on both
    // sides and the last on its left.
    const int edges[] = {juce::Button::ConnectedOnRight,
                         juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight,
                         juce::Button::ConnectedOnLeft};

    for (int i = 0; i < 3; ++i)
    {
        auto* b = group.getButton (i);
        EXPECT_EQ (b->getTitle(), names[i]);
        EXPECT_EQ (b->getDescription(), juce::String ("Mode: ") + names[i]);
        EXPECT_EQ (b->getConnectedEdgeFlags(), edges[i]) << i;
        EXPECT_TRUE (b->getClickingTogglesState());
        EXPECT_TRUE (b->isVisible());
        EXPECT_EQ (b->getParentComponent(), &group);
    }

    group.setHelpText ("Pick one.");
    EXPECT_EQ (group.getHelpText(), "Pick one.");
    // The buttons were made before the text was set, so the group has to pass it on to buttons
    // that already exist.
    EXPECT_EQ (group.getButton (2)->getHelpText(), "Pick one.");

    qx::ArtBundle bundle;
    group.setArt (&bundle);
    // Addresses are compared, so each button must point at the very bundle given to the group.
    EXPECT_EQ (group.getButton (0)->art, &bundle);
    EXPECT_EQ (group.getButton (2)->art, &bundle);
}

TEST_F (ButtonGroupTest, UnknownParameterGivesAnEmptyGroup)
{
    qx::ButtonGroup group (processor.state, "nope", "Nope");
    EXPECT_EQ (group.getNumButtons(), 0);
    EXPECT_FALSE (group.getProperties().contains ("qxControlParameterIndex"));
    group.setSize (100, 20); // lays out nothing, and nothing breaks
    group.setArt (nullptr);
}

TEST_F (ButtonGroupTest, LayoutRowColumnAndRemainders)
{
    struct Case
    {
        int w, h;
        bool vertical;
        std::vector<juce::Rectangle<int>> bounds;
    };

    // The size is divided by three in whole pixels and the last buttons take what is left: 100
    // gives 33, 33 and 34, while 20 gives 6, 7 and 7.
    const std::vector<Case> cases{
        {100, 20, false, {{0, 0, 33, 20}, {33, 0, 33, 20}, {66, 0, 34, 20}}},
        {20, 100, false, {{0, 0, 20, 33}, {0, 33, 20, 33}, {0, 66, 20, 34}}}, // taller: a column
        {100, 20, true, {{0, 0, 100, 6}, {0, 6, 100, 7}, {0, 13, 100, 7}}},
        {30, 30, false, {{0, 0, 10, 30}, {10, 0, 10, 30}, {20, 0, 10, 30}}}, // square: a row
    };

    for (auto& c : cases)
    {
        qx::ButtonGroup group (processor.state, "mode", "Mode");
        // Sized before the direction is set, so setVertical has to lay out again by itself. In the
        // third case, 100 x 20 is a row until that call turns it into a column.
        group.setSize (c.w, c.h);
        group.setVertical (c.vertical);

        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (group.getButton (i)->getBounds(), c.bounds[(size_t) i])
                << c.w << "x" << c.h << " #" << i;
    }
}
} // namespace
