/*
 * Checks the progress arithmetic: the percent text for a position in a range, the step that wraps
 * at the upper bound, and the cancel flag that reading clears.
 */
#include "platform/base/ProgressModel.h"

#include <gtest/gtest.h>

// Percentages are cut, not rounded: 2 of 3 is 66%. The upper bound itself shows 100%, but a
// position past it wraps by the width of the range, so 4 in 0..3 counts as 1 and shows 33%.
TEST(ProgressModel, PercentTextTable) {
    struct Case {
        int32_t lower, upper;
        int64_t pos;
        const char* text;
    } cases[] = {
        {0, 3, 1, "33%"},   {0, 3, 2, "66%"},  {0, 3, 3, "100%"}, {0, 3, 4, "33%"},
        {0, 100, 0, "0%"},  {0, 100, 200, "0%"}, {0, 100, 250, "50%"},
        {10, 20, 15, "50%"},
        // 32-bit ranges do not overflow the arithmetic.
        {0, 2000000000, 1000000000, "50%"}, {-2000000000, 2000000000, 0, "50%"},
        // An empty (or reversed) range never divides by zero.
        {5, 5, 5, "100%"},  {7, 3, 4, "100%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CProgressModel::PercentText(c.lower, c.upper, c.pos), c.text)
            << c.lower << ".." << c.upper << " at " << c.pos;
}

TEST(ProgressModel, StepWrapsPastUpperBound) {
    CProgressModel m;
    m.SetRange(0, 3);
    std::vector<std::string> labels;
    for (int i = 0; i < 5; ++i) {
        // StepIt returns the position before the step, so adding Step labels the position being
        // entered: 3 + 1 = 4 shows 33%.
        const int32_t before = m.StepIt();
        labels.push_back(CProgressModel::PercentText(0, 3, int64_t(before) + m.Step()));
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"33%", "66%", "100%", "33%", "66%"}));
    EXPECT_EQ(m.Pos(), 2); // 3 stepped to 4 wrapped to 1, then 2
}

TEST(ProgressModel, EmptyRangeStepStaysAtLowerBound) {
    CProgressModel m;
    m.SetRange(4, 4);
    m.SetPos(4);
    EXPECT_EQ(m.StepIt(), 4);
    EXPECT_EQ(m.Pos(), 4);
}

TEST(ProgressModel, CancelIsReportedOnce) {
    CProgressModel m;
    EXPECT_FALSE(m.TakeCancel());
    m.RaiseCancel();
    m.RaiseCancel(); // two clicks before one check still count once
    EXPECT_TRUE(m.TakeCancel());
    EXPECT_FALSE(m.TakeCancel());
}
