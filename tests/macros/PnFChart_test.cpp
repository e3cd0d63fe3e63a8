// Point & figure columns, box range and price objectives.
#include "series/ChartMacro.h"
#include "series/PnFChart.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Frame {
    std::vector<float> h, l, ind;
    PnFFrame Get(float newestClose = 0.0f) const {
        PnFFrame f;
        f.count = static_cast<int>(h.size());
        f.high = h.data();
        f.low = l.data();
        f.series = [this](int key) -> const float* {
            switch (key) {
            case 2: return h.data();
            case 3: return l.data();
            case 500: return ind.empty() ? nullptr : ind.data();
            default: return nullptr;
            }
        };
        f.firstValid = [](int) { return 0; };
        f.barDay = [](int i) { return 1000 + i; };
        f.newestDailyClose = newestClose;
        return f;
    }
};

// Whole-unit boxes and a two-box reversal.
CMacroSpec UnitView(int reversal = 2) {
    CMacroSpec v;
    v.m_pnf = 1;
    v.m_pnfDefault = 0;
    v.m_variableBox = 0;
    v.m_boxSize = 1.0f;
    v.m_reversal = static_cast<int16_t>(reversal);
    return v;
}

// Columns 8, 14, 11, 13, 10, 15: a drop below the last bottom, then a
// breakout above the last top from the base at 10.
Frame Breakout() {
    return Frame{{8, 14, 13, 13, 12, 15}, {8, 9, 11, 12, 10, 14}, {}};
}

std::vector<int> Ends(const PNF_CHART& r) {
    std::vector<int> e;
    for (const PNF_ENTRY& c : r.columns)
        e.push_back(c.box);
    return e;
}

} // namespace

TEST(PnFChart, ColumnsReverseOnlyByTheWholeReversal) {
    // Falling to box 40, then highs that round down to 42 (no reversal) and 43.
    Frame f{{46, 44, 42.9f, 43.2f, 43.5f}, {45, 40, 41, 42, 42}, {}};
    PNF_CHART r;
    BuildPnFChart(f.Get(), r, UnitView(3));
    EXPECT_EQ(Ends(r), (std::vector<int>{40, 43}));
    EXPECT_EQ(r.columnCount, 2);
    EXPECT_EQ(r.columns[0].day, 1000); // the start box, dated at the first bar
    EXPECT_EQ(r.columns[1].day, 1003); // the rising column, at the bar that started it
    EXPECT_EQ(r.reversal, 3);
    EXPECT_EQ(r.boxSize, 1.0f);
    EXPECT_EQ(r.sourceKey, -1);
}

TEST(PnFChart, DefaultSettingsUseTheVariableScaleAndThreeBoxes) {
    Frame f = Breakout();
    CMacroSpec v = UnitView(1);
    v.m_pnfDefault = 1;
    PNF_CHART r;
    BuildPnFChart(f.Get(), r, v);
    EXPECT_EQ(r.boxSize, 0.0f);
    EXPECT_EQ(r.reversal, 3);
    EXPECT_EQ(r.useHighLow, 1);
    // Boxes of the variable scale: 8.00 is box 26, 14 box 38.
    EXPECT_EQ(r.columns[0].box, 26);
    EXPECT_EQ(r.columns[1].box, 38);
}

TEST(PnFChart, AnIndicatorSeriesReplacesHighAndLow) {
    Frame f = Breakout();
    f.ind = {30, 35, 32, 32, 32, 32};
    CMacroSpec v = UnitView(2);
    v.m_useHighLow = 0;
    v.m_pnfIndicator = 500;
    PNF_CHART r;
    BuildPnFChart(f.Get(), r, v);
    EXPECT_EQ(r.sourceKey, 500);
    EXPECT_EQ(Ends(r), (std::vector<int>{30, 35, 32}));
    // A key that names no series leaves high and low in use.
    v.m_pnfIndicator = 501;
    PNF_CHART q;
    BuildPnFChart(Breakout().Get(), q, v);
    EXPECT_EQ(q.sourceKey, -1);
    EXPECT_EQ(Ends(q), (std::vector<int>{8, 14, 11, 13, 10, 15}));
}

TEST(PnFChart, BoxRangeLeavesRoomAroundTheLastColumns) {
    int32_t top = 0, bottom = 0, rows = 0;
    const int one[] = {45};
    CalcPnFBoxRange(one, 1, top, bottom, rows);
    EXPECT_EQ(top, 0);
    EXPECT_EQ(bottom, 0);
    EXPECT_EQ(rows, 0);

    const int four[] = {45, 50, 41, 48};
    CalcPnFBoxRange(four, 4, top, bottom, rows);
    EXPECT_EQ(top, 60);    // 50, +10 for the last column
    EXPECT_EQ(bottom, 31); // 41, -10 for the last column
    EXPECT_EQ(rows, 30);

    // The column before the last near the top: 35, +10 for it.
    const int nearTop[] = {0, 33, 24};
    CalcPnFBoxRange(nearTop, 3, top, bottom, rows);
    EXPECT_EQ(top, 45);
    EXPECT_EQ(bottom, 11); // 21, -10 for the last
    EXPECT_EQ(rows, 35);
    // ... and near the bottom: 11, -10 for it.
    const int nearBottom[] = {0, 12, 21};
    CalcPnFBoxRange(nearBottom, 3, top, bottom, rows);
    EXPECT_EQ(top, 35); // 25, +10 for the last
    EXPECT_EQ(bottom, 1);
    EXPECT_EQ(rows, 35);
}

TEST(PnFChart, ObjectivesCountFromTheBaseOfTheLatestBreak) {
    Frame f = Breakout();
    PNF_CHART r;
    BuildPnFChart(f.Get(), r, UnitView(2));
    ASSERT_EQ(Ends(r), (std::vector<int>{8, 14, 11, 13, 10, 15}));
    EXPECT_EQ(r.topBox, 25);
    EXPECT_EQ(r.bottomBox, -4);
    EXPECT_EQ(r.boxRows, 30);
    // Short term: 10 + 2 x (15 - 10); long term: 10 + 3 x 5.
    CalcPnFObjective(r, true);
    CalcPnFObjective(r, false);
    EXPECT_EQ(r.direction, 0);
    EXPECT_FLOAT_EQ(r.stObjective, 20.0f);
    EXPECT_FLOAT_EQ(r.ltObjective, 25.0f);
    EXPECT_EQ(r.stValid, 1);
    EXPECT_EQ(r.ltValid, 1);

    // Stop before the breakout: the drop to 10 under the bottom at 11 counts
    // down from the top at 13: 13 - 2 x 3.
    PNF_CHART down = r;
    down.columns.resize(5);
    down.columnCount = 5;
    CalcPnFObjective(down, true);
    EXPECT_EQ(down.direction, 1);
    EXPECT_FLOAT_EQ(down.stObjective, 7.0f);
    EXPECT_EQ(down.stValid, 1);
    // 13 - 3 x 3 = 4.
    CalcPnFObjective(down, false);
    EXPECT_FLOAT_EQ(down.ltObjective, 4.0f);

    // Fewer than four columns: not valid.
    PNF_CHART few = r;
    few.columns.resize(3);
    few.columnCount = 3;
    few.stValid = few.ltValid = 1;
    CalcPnFObjective(few, true);
    CalcPnFObjective(few, false);
    EXPECT_EQ(few.stValid, 0);
    EXPECT_EQ(few.ltValid, 0);
}

TEST(PnFChart, AnUpwardObjectiveMustLieTenPercentAboveTheClose) {
    CChartMacro macro;
    macro.m_views[0][7] = UnitView(2);
    macro.m_views[0][7].m_name = "Point & Figure";
    for (float close : {21.5f, 22.5f}) {
        std::vector<PNF_CHART> records;
        Frame f = Breakout();
        BuildPnFCharts(f.Get(close), macro, 0, CountPnFViews(macro, 0), records);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(macro.m_views[0][7].m_pnfChartIndex, 0);
        EXPECT_FLOAT_EQ(records[0].stObjective, 20.0f);
        EXPECT_EQ(records[0].stValid, close < 22.0f ? 1 : 0) << close;
        EXPECT_EQ(records[0].ltValid, 1); // 25 x 1.1 lies above both
    }
}

TEST(PnFChart, ChartsFollowThePointFigureViewsInOrder) {
    CChartMacro macro;
    EXPECT_EQ(CountPnFViews(macro, 0), 1);
    EXPECT_EQ(CountPnFViews(macro, 2), 1);
    EXPECT_EQ(CountPnFViews(macro, 3), 0);
    EXPECT_EQ(CountPnFViews(macro, 9), 0);

    macro.m_views[1].insert(macro.m_views[1].begin(), UnitView(2));
    ASSERT_EQ(CountPnFViews(macro, 1), 2);
    std::vector<PNF_CHART> records;
    Frame f = Breakout();
    BuildPnFCharts(f.Get(), macro, 1, 2, records);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(macro.m_views[1][0].m_pnfChartIndex, 0);
    EXPECT_EQ(macro.m_views[1][2].m_pnfChartIndex, 1);
    EXPECT_EQ(records[0].boxSize, 1.0f);
    EXPECT_EQ(records[1].boxSize, 0.0f); // the default view's settings

    // No point & figure views: no records.
    BuildPnFCharts(f.Get(), macro, 3, CountPnFViews(macro, 3), records);
    EXPECT_TRUE(records.empty());
}
