// The first editor size is chosen from the usable display areas: 1.5 times the design on a large
// screen, the design size on a small one, never outside [1.0, 1.5] times it, 1.5 with no display.
#include "artkit/InitialSize.h"

#include <gtest/gtest.h>

namespace
{
struct SizeCase
{
    const char* what;
    std::vector<juce::Rectangle<int>> areas;
    int expectedWidth, expectedHeight;
};

class InitialSizeRule : public ::testing::TestWithParam<SizeCase>
{
};

TEST_P (InitialSizeRule, ChoosesTheSizeFromTheSmallestUsableArea)
{
    const auto& c = GetParam();
    juce::Array<juce::Rectangle<int>> areas;

    for (auto& a : c.areas)
        areas.add (a);

    auto size = qx::initialSizeFor (600, 400, areas);
    EXPECT_EQ (size.x, c.expectedWidth) << c.what;
    EXPECT_EQ (size.y, c.expectedHeight) << c.what;
}

INSTANTIATE_TEST_SUITE_P (
    Displays, InitialSizeRule,
    ::testing::Values (SizeCase{"large screen: 1.5 caps 1.82", {{0, 0, 1920, 1040}}, 900, 600},
                       SizeCase{"height-bound: 0.7 x 700 / 400", {{0, 0, 1024, 700}}, 735, 490},
                       SizeCase{"small screen: raised to 1.0", {{0, 0, 800, 500}}, 600, 400},
                       SizeCase{"width-bound: 0.9 x 800 / 600 = 1.2", {{0, 0, 800, 1200}}, 720, 480},
                       SizeCase{"headless: no display", {}, 900, 600},
                       SizeCase{"empty areas are skipped", {{0, 0, 0, 700}, {0, 0, 1024, -1}}, 900, 600},
                       SizeCase{"smallest width and height over both displays",
                                {{0, 0, 1920, 700}, {1920, 0, 1024, 1200}},
                                735,
                                490},
                       SizeCase{
                           "the offset of a display does not matter", {{-1024, 300, 1024, 700}}, 735, 490}),
    [] (const ::testing::TestParamInfo<SizeCase>& param) { return "case" + std::to_string (param.index); });

TEST (InitialSizeRule, NonPositiveDesignSizeKeepsScaleOne)
{
    juce::Array<juce::Rectangle<int>> areas;
    areas.add ({0, 0, 1920, 1040});
    EXPECT_FLOAT_EQ (qx::initialSizeScale (0, 400, areas), 1.0f);
    EXPECT_FLOAT_EQ (qx::initialSizeScale (600, -3, areas), 1.0f);
    EXPECT_FLOAT_EQ (qx::initialSizeScale (600, 400, {}), 1.5f);
}

TEST (InitialSizeRule, HeadlessDisplayListGivesNoAreas)
{
    // The tests run without an X display: the list is empty and the mouse is never asked.
    if (! juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "a display is present";

    EXPECT_TRUE (qx::currentUsableDisplayAreas().isEmpty());
}
} // namespace
