// The shell's settings reach the chart engine's record.
#include "chart/ChartSettingsFill.h"
#include "shell/KestroConfig.h"
#include "chart/ChartSettings.h"

#include <gtest/gtest.h>

TEST(ChartSettingsFill, CopiesTheChartSwitchesAndColours) {
    CKestroConfig c;
    // The two colours differ, so a fill that mixed up the two fields would fail the checks below.
    c.m_upColor = 0x112233;
    c.m_candleDownColor = 0x445566;
    c.m_verticalLineDays = {21, 50};
    c.m_showRdglineShading = 1;
    c.SetChartOption(6, 1, 0);
    c.SetChartOption(18, 0, 0);
    ChartSettings s;
    FillChartSettings(c, s);
    EXPECT_EQ(s.upColor, 0x112233u);
    EXPECT_EQ(s.candleDownColor, 0x445566u);
    EXPECT_EQ(s.verticalLineDays, (std::vector<int>{21, 50}));
    EXPECT_EQ(s.showRdglineShading, 1);
    EXPECT_EQ(s.GetChartOption(6), 1);
    EXPECT_EQ(s.GetChartOption(18), 0);
    // Option 1 is not set here, so the copy is compared with whatever the config holds and the
    // test does not depend on the default.
    EXPECT_EQ(s.GetChartOption(1), c.GetChartOption(1));
    EXPECT_EQ(s.rsSymbol, c.GetRSSymbol());
}
