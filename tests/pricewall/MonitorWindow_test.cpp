// The window's decisions, headless: the grid layout over grid type, lines
// and monitor type with fixed metrics, the hit test's gap rule, the scroll
// arithmetic, the context menu's states per monitor type, the commands that
// go to the host, printing's pagination, the property sheet's mappings and
// the progress box's text.
#include "libs/pricewall/MonitorCommands.h"
#include "libs/pricewall/MonitorPaint.h"
#include "libs/pricewall/MonitorPrint.h"
#include "libs/pricewall/MonitorProps.h"
#include "libs/pricewall/QuoteFields.h"
#include "platform/gfx/RecordingCanvas.h"
#include "tests/pricewall/support/MonitorFakes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using pricewall_test::MakeQuote;
using pricewall_test::MonitorFixture;

// Fixed metrics: fields 12 pixels high, content 60 wide, headings 14.
MonitorLayout FakeMetrics() {
    MonitorLayout L;
    L.m_nFieldHeight = 12;
    L.m_nContentWidth = 60;
    L.m_nHeadingHeight = 14;
    return L;
}

struct MonitorWindow : ::testing::Test, MonitorFixture {
    MonitorLayout layout = FakeMetrics();
    void Add(int n, int col = 0) {
        m->m_nCurCol = col;
        for (int i = 0; i < n; ++i) m->AddSymbol("S" + std::to_string(col) + "X" + std::to_string(i), -1);
    }
};

TEST_F(MonitorWindow, LayoutOverGridTypeLinesAndMonitorType) {
    struct Case {
        int gridType, gridLines;
        int cellW, cellH, gapX, gapY;
    } cases[] = {
        {2, 1, 66, 16, 1, 0},  // 3D, vertical lines
        {2, 2, 64, 18, 0, 1},  // 3D, horizontal lines
        {2, 0, 66, 18, 1, 1},  // 3D, both
        {1, 0, 62, 14, 1, 1},  // thin lines, both
        {0, 0, 62, 14, 0, 0},  // no grid: no gaps whatever the lines
    };
    for (const Case& c : cases) {
        m->m_nGridType = c.gridType;
        m->m_nGridLines = c.gridLines;
        layout.RecalcLayout(*m, 300, 100);
        SCOPED_TRACE(testing::Message() << c.gridType << "/" << c.gridLines);
        EXPECT_EQ(layout.m_nCellWidth, c.cellW);
        EXPECT_EQ(layout.m_nCellHeight, c.cellH);
        EXPECT_EQ(layout.GapX(*m), c.gapX);
        EXPECT_EQ(layout.GapY(*m), c.gapY);
        EXPECT_EQ(m->m_nVisRows, std::max(1, (100 - c.gapY) / (c.gapY + c.cellH)));
    }
}

TEST_F(MonitorWindow, AnyWindowHasARowAndAColumnAndAutoFillAddsOneColumnWhenFull) {
    layout.RecalcLayout(*m, 1, 1);
    EXPECT_EQ(m->m_nVisRows, 1);
    EXPECT_EQ(m->m_nVisCols, 1);
    EXPECT_EQ(m->m_nFullCols, 1);
    // 3D vertical: cell 66 x 16, column pitch 67; 200 x 64 holds 4 rows,
    // 2 full columns and a part (3 visible).
    layout.RecalcLayout(*m, 200, 64);
    ASSERT_EQ(m->m_nVisRows, 4);
    ASSERT_EQ(m->m_nFullCols, 2);
    ASSERT_EQ(m->m_nVisCols, 3);
    Add(5);
    layout.RecalcLayout(*m, 0, 0);
    EXPECT_EQ(m->m_nCols, 3);  // fewer than the grid holds: the visible columns
    Add(10);
    layout.RecalcLayout(*m, 0, 0);
    EXPECT_EQ(m->m_nCols, 15 / 4 + 1);
    EXPECT_EQ(layout.m_nHScrollMax, m->m_nCols - m->m_nFullCols);
}

TEST_F(MonitorWindow, SeparateListsKeepAnEmptyColumnAfterTheLastList) {
    m->m_bSeparateLists = m->m_cellMatrix.m_bSeparate = true;
    layout.RecalcLayout(*m, 200, 64);
    for (int col = 0; col < 3; ++col) Add(2 + col, col);
    layout.RecalcLayout(*m, 0, 0);
    EXPECT_EQ(m->m_nCols, 4);  // three lists fill the three visible columns
    EXPECT_EQ(m->m_nRows, 4);
}

TEST_F(MonitorWindow, AFixedGridInALargerWindowShowsFromTheTopLeft) {
    m->m_cellMatrix.SetLayout(1, 0);
    m->m_nFirstCol = 3;
    m->m_nFirstRow = 5;
    layout.RecalcLayout(*m, 2000, 2000);
    EXPECT_EQ(m->m_nRows, 60);
    EXPECT_EQ(m->m_nCols, 10);
    EXPECT_EQ(m->m_nFirstCol, 0);  // never below 0
    EXPECT_EQ(m->m_nFirstRow, 0);
    const Rect first = layout.CellRect(*m, 0, 0);
    EXPECT_EQ(first.left, layout.GapX(*m));
    EXPECT_EQ(first.top, layout.GapY(*m));
}

TEST_F(MonitorWindow, AClickInTheGapAfterACellHitsThatCell) {
    m->m_nGridLines = 0;  // gaps in both directions
    layout.RecalcLayout(*m, 300, 100);
    Add(6);
    layout.RecalcLayout(*m, 0, 0);
    const Rect c = layout.CellRect(*m, 0, 0);
    const int rows = m->m_nRows;
    EXPECT_EQ(layout.PtToCell(*m, c.left + 2, c.top + 2), 0);
    EXPECT_EQ(layout.PtToCell(*m, c.right, c.top + 2), 0);             // the gap after it
    EXPECT_EQ(layout.PtToCell(*m, c.right + 2, c.top + 2), rows);     // the next column
    EXPECT_EQ(layout.PtToCell(*m, c.left + 2, c.bottom), 0);          // the gap below it
    EXPECT_EQ(layout.PtToCell(*m, c.left + 2, c.bottom + 2), 1);
    EXPECT_EQ(layout.PtToCell(*m, 0, c.top + 2), -1);                 // left of the first cell
    m->m_bFieldHeadings = true;
    layout.RecalcLayout(*m, 0, 0);
    EXPECT_EQ(layout.PtToCell(*m, c.left + 2, 5), -1);                // the heading row
}

TEST(MonitorScroll, TargetsAreClampedToTheGrid) {
    struct Case {
        int code, first, thumb, page, last, want;
    } cases[] = {
        {kScrollLineUp, 0, 0, 4, 10, 0},          {kScrollLineDown, 9, 0, 4, 10, 10},
        {kScrollLineDown, 10, 0, 4, 10, 10},      {kScrollPageDown, 3, 0, 4, 10, 7},
        {kScrollPageDown, 8, 0, 4, 10, 10},       {kScrollPageUp, 3, 0, 4, 10, 0},
        {kScrollThumbTrack, 0, 6, 4, 10, 6},      {kScrollThumbPosition, 0, 60, 4, 10, 10},
        {kScrollTop, 5, 0, 4, 10, 0},             {kScrollBottom, 0, 0, 4, 10, 10},
        {kScrollEnd, 5, 0, 4, 10, 5},             {kScrollBottom, 0, 0, 4, -3, 0},  // grid smaller than the window
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScrollTarget(c.code, c.first, c.thumb, c.page, c.last), c.want)
            << c.code << " from " << c.first;
}

TEST_F(MonitorWindow, MenuStatesFollowTheMonitorType) {
    // Auto Fill / Sort: the column commands are grayed; the sort mode is checked.
    m->m_cellMatrix.SetSortMode(kSortPctGainers, 0);
    auto menu = BuildMonitorMenu(*m, 0);
    EXPECT_TRUE(FindMenuItem(menu, ID_CLEAR_COL)->grayed);
    EXPECT_TRUE(FindMenuItem(menu, ID_COLUMN_PROPERTIES)->grayed);
    EXPECT_TRUE(FindMenuItem(menu, ID_SORTBY_FIRST + kSortPctGainers)->checked);
    EXPECT_FALSE(FindMenuItem(menu, ID_SORT_FIXED)->checked);
    EXPECT_EQ(FindMenuItem(menu, ID_MONITOR_DETACH)->label, "Detach");
    EXPECT_EQ(FindMenuItem(menu, ID_EDIT_MODE)->label, "Disable Symbol Entry");
    EXPECT_TRUE(FindMenuItem(menu, ID_SHOW_FLAGS)->checked);
    // Fixed position: "Fixed Position" checked (and disabled), no sort mode.
    m->m_cellMatrix.SetLayout(1, 0);
    menu = BuildMonitorMenu(*m, 0);
    EXPECT_TRUE(FindMenuItem(menu, ID_SORT_FIXED)->checked);
    EXPECT_TRUE(FindMenuItem(menu, ID_SORT_FIXED)->grayed);
    for (unsigned id = ID_SORTBY_FIRST; id <= ID_SORT_PCTAVGVOL; ++id) EXPECT_FALSE(FindMenuItem(menu, id)->checked) << id;
    // Separate lists: the column commands for a column with a list.
    m->m_cellMatrix.SetLayout(0, 0);
    m->m_bSeparateLists = m->m_cellMatrix.m_bSeparate = true;
    Add(1, 1);
    EXPECT_FALSE(FindMenuItem(BuildMonitorMenu(*m, 1), ID_CLEAR_COL)->grayed);
    EXPECT_TRUE(FindMenuItem(BuildMonitorMenu(*m, 5), ID_COLUMN_PROPERTIES)->grayed);
    // Detached and without symbol entry.
    m->m_bDetached = true;
    m->m_bSymbolEntry = false;
    menu = BuildMonitorMenu(*m, 0);
    EXPECT_EQ(FindMenuItem(menu, ID_MONITOR_DETACH)->label, "Re-Attach");
    EXPECT_EQ(FindMenuItem(menu, ID_EDIT_MODE)->label, "Enable Symbol Entry");
}

TEST_F(MonitorWindow, HostCommandsSendTheirCodes) {
    m->m_nCtrlId = 3100;
    RunMonitorCommand(*m, ID_MONITOR_DETACH);
    m->m_bDetached = true;
    RunMonitorCommand(*m, ID_MONITOR_DETACH);
    RunMonitorCommand(*m, ID_NEW_MONITOR);
    RunMonitorCommand(*m, ID_REMOVE_MONITOR);
    RunMonitorCommand(*m, ID_NEW_POSITION);
    RunMonitorCommand(*m, ID_LOAD_BROWSELIST);
    RunMonitorCommand(*m, ID_COPY_TO_BROWSE);
    EXPECT_EQ(notify.Codes(), (std::vector<unsigned>{1033, 1034, 1027, 1028, 1032, 1039, 1035}));
    // "Kestro Chart" over no cell sends nothing; over a cell its symbol.
    m->m_pMenuCell = nullptr;
    RunMonitorCommand(*m, ID_KESTRO_CHART);
    EXPECT_TRUE(notify.charts.empty());
    m->m_pMenuCell = m->AddSymbol("IBM", -1);
    RunMonitorCommand(*m, ID_KESTRO_CHART);
    EXPECT_EQ(notify.charts, std::vector<std::string>{"IBM"});
    // Without a host nothing is sent and nothing fails.
    m->SetNotify(nullptr);
    EXPECT_TRUE(RunMonitorCommand(*m, ID_NEW_MONITOR));
    // The window's own commands are not taken here.
    EXPECT_FALSE(RunMonitorCommand(*m, ID_PROPERTIES));
    EXPECT_FALSE(RunMonitorCommand(*m, ID_PRINT_PRICEWALL));
}

TEST_F(MonitorWindow, GridAndToggleCommands) {
    view.layouts = 0;
    RunMonitorCommand(*m, ID_3DGRID);  // already 3D: nothing
    EXPECT_EQ(view.layouts, 0);
    RunMonitorCommand(*m, ID_NOGRID);
    EXPECT_EQ(m->m_nGridType, 0);
    RunMonitorCommand(*m, ID_GRID_HORZ);
    EXPECT_EQ(m->m_nColGap, 0);
    EXPECT_EQ(m->m_nRowGap, 1);
    EXPECT_FALSE(m->m_bModified);  // the twelve leave the modified flag
    RunMonitorCommand(*m, ID_TRADE_INVERT);
    EXPECT_EQ(m->m_nTradeMode, 1);
    EXPECT_EQ(m->m_nBlinkCount, 7);
    RunMonitorCommand(*m, ID_SHOW_FLAGS);
    EXPECT_FALSE(m->m_bAlertFlags);
    EXPECT_TRUE(m->m_bModified);
    const bool entry = m->m_bSymbolEntry;
    RunMonitorCommand(*m, ID_EDIT_MODE);
    EXPECT_NE(m->m_bSymbolEntry, entry);
}

// ---- Printing

struct MonitorPrinting : MonitorWindow {
    struct Job : IMonitorPrintJob {
        int pages = 1;
        bool NextPage() override {
            ++pages;
            return true;
        }
    };
    pv::gfx::RecordingCanvas dc{2000, 3000, 300};
    MonitorPrintGeometry g;
    void Measure() {
        dc.SelectFont(MonitorPrinterFont(*m, 300, 300));
        g = ComputePrintGeometry(*m, dc, 100000, 100000);
    }
    // The DrawText records with this text.
    std::vector<pv::gfx::DrawRecord> Texts(const std::string& text) const {
        std::vector<pv::gfx::DrawRecord> out;
        for (const auto& r : dc.Records())
            if (r.op == pv::gfx::DrawRecord::Op::DrawText && r.text == text) out.push_back(r);
        return out;
    }
};

TEST_F(MonitorPrinting, TwentyFiveCellsOnTwoPagesOfTenRowsAndTwoColumns) {
    m->m_bFieldHeadings = true;
    Add(25);
    Measure();
    // A page of 10 rows and 2 columns.
    const int vert = g.top0 + 14 * g.h, horz = 2 * g.m + 2 * g.W + g.W / 2;
    const MonitorPrintGeometry page = ComputePrintGeometry(*m, dc, horz, vert);
    ASSERT_EQ(page.R, 10);
    ASSERT_EQ(page.C, 2);
    Job job;
    EXPECT_EQ(PrintMonitorPages(*m, dc, horz, vert, "Tech", "12/13/26", &job, 0), 2);
    EXPECT_EQ(job.pages, 2);
    EXPECT_EQ(Texts("Page 1").size(), 1u);
    EXPECT_EQ(Texts("Page 2").size(), 1u);
    EXPECT_EQ(Texts("12/13/26").size(), 2u);  // one date for the whole job
    EXPECT_EQ(Texts("Tech").size(), 2u);
    // Headings: two column blocks on page 1, one on page 2 (5 cells).
    EXPECT_EQ(Texts(QuoteFieldHeading(0)).size(), 3u);
    // Headings at 3h, the first row at 4h.
    EXPECT_EQ(Texts(QuoteFieldHeading(0)).front().rect.top, 3 * g.h);
    const auto first = Texts("S0X0");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first.front().rect.top, 4 * g.h);
    EXPECT_EQ(Texts("S0X20").front().rect.top, 4 * g.h);  // page 2 starts at the top
}

TEST_F(MonitorPrinting, WithoutHeadingsTheFirstRowIsAt3hAndBlinkingCellsPrint) {
    Add(3);
    hub.Quote("S0X1") = MakeQuote("S0X1", 12.5f, 0.5f, 1000);
    m->m_nTradeMode = 0;
    m->SetQuoteFactory(hub.GetSafeHwnd());
    CQuoteCell* blinking = m->GetCell(1);
    ASSERT_NE(blinking, nullptr);
    ASSERT_NE(blinking->m_pQuote, nullptr);
    blinking->m_nBlink = 3;  // the dark half of a blink
    Measure();
    Job job;
    EXPECT_EQ(PrintMonitorPages(*m, dc, 2400, 3300, "", "01/02/03", &job, 0), 1);
    const auto first = Texts("S0X0");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first.front().rect.top, 3 * g.h);
    EXPECT_EQ(Texts("S0X1").size(), 1u);  // still printed
    // A page too short for a row prints one row per column.
    EXPECT_EQ(ComputePrintGeometry(*m, dc, 10, 10).R, 1);
    EXPECT_EQ(ComputePrintGeometry(*m, dc, 10, 10).C, 1);
}

TEST_F(MonitorPrinting, AnEmptyMonitorStartsNoPageAndTitlesFallBack) {
    Measure();
    Job job;
    EXPECT_EQ(PrintMonitorPages(*m, dc, 2400, 3300, "x", "d", &job, 0), 0);
    EXPECT_TRUE(dc.Records().empty());
    m->m_strFileName = "/tmp/a/Tech.qmn";
    EXPECT_EQ(PrintTitle(*m, "Monitor 1"), "Tech.qmn");
    m->m_strTitle = "Mine";
    EXPECT_EQ(PrintTitle(*m, "Monitor 1"), "Mine");
    EXPECT_EQ(PrintDate(2026, 3, 7), "03/07/26");
}

// ---- Property sheet

TEST(MonitorSheet, PresetComboMapping) {
    EXPECT_EQ(PresetFromComboIndex(0), 0);
    EXPECT_EQ(PresetFromComboIndex(2), 2);
    EXPECT_EQ(PresetFromComboIndex(3), 30);
    EXPECT_EQ(PresetFromComboIndex(4), 3);
    EXPECT_EQ(PresetFromComboIndex(30), 29);
    for (int i = 0; i < 31; ++i) EXPECT_EQ(ComboIndexFromPreset(PresetFromComboIndex(i)), i);
    EXPECT_EQ(PresetComboTexts().size(), 31u);
    EXPECT_EQ(AlarmItemText(6, 12, 3), "12 Pct Gainer");
    EXPECT_EQ(AlarmItemText(7, 12, 3), "3 Pct Loser");
    EXPECT_EQ(AlarmItemText(16, 12, 3), "Avg Volume Limit");
}

TEST_F(MonitorWindow, SheetFillsAndAppliesAndClampsTheGrid) {
    m->m_nGridLines = 2;  // horizontal only
    m->m_strTitle = "Old";
    MonitorSheetValues v = FillMonitorSheet(*m, false);
    EXPECT_EQ(m->m_nGridLines, 1);  // kept vertical even when cancelled
    EXPECT_EQ(v.gridPlaceIndex, 0);
    EXPECT_EQ(v.gridTypeIndex, 0);  // 3D
    EXPECT_FALSE(v.alarmsPage);
    v.gridTypeIndex = 2;  // "No Grid"
    v.title = std::string(40, 'T');
    v.colors[0] = RGB(10, 20, 30);
    v.colors[4] = RGB(1, 1, 1);  // "Up Text (-Tick)": nothing
    v.preset = 30;
    m->m_nGainerPct = 9;
    v.gainerPct = 50;  // not in the sheet: not applied
    ApplyMonitorSheet(*m, v);
    EXPECT_EQ(m->m_nGridType, 0);
    EXPECT_EQ(m->m_strTitle.size(), kMonitorTitleMax);
    EXPECT_EQ(m->m_crBack, RGB(10, 20, 30));
    EXPECT_EQ(m->m_crUpText, RGB(0, 255, 0));
    EXPECT_EQ(m->m_nQuoteFormat, 30);
    EXPECT_EQ(m->m_nGainerPct, 9);
    EXPECT_TRUE(m->m_bModified);
    EXPECT_EQ(notify.Codes().back(), static_cast<unsigned>(PWN_NEWLABEL));
    // With the Alarms page the percents apply and the change is seen.
    MonitorSheetValues a = FillMonitorSheet(*m, true);
    const MonitorSheetValues filled = a;
    a.gainerPct = 12;
    a.alarmFlags[6] = true;
    ApplyMonitorSheet(*m, a);
    EXPECT_EQ(m->m_nGainerPct, 12);
    EXPECT_TRUE(AlarmSettingsChanged(filled, a));
    EXPECT_FALSE(AlarmSettingsChanged(filled, filled));
}

TEST(MonitorSheet, FieldButtonsMoveFieldsInOrder) {
    MonitorSheetValues v;
    v.userFields = {0, 4, 5, 8};
    FieldsClearAll(v);
    EXPECT_TRUE(v.userFields.empty());
    EXPECT_EQ(v.available.size(), 26u);
    FieldsAdd(v, {0, 4, 5});  // fields 0, 4, 5
    ASSERT_EQ(v.userFields, (std::vector<unsigned short>{0, 4, 5}));
    // Inserting two fields before the third selected puts them at 3 and 4.
    const int nine = static_cast<int>(std::find(v.available.begin(), v.available.end(), 9) - v.available.begin());
    const int seven = static_cast<int>(std::find(v.available.begin(), v.available.end(), 7) - v.available.begin());
    FieldsInsert(v, {nine, seven}, {2});
    EXPECT_EQ(v.userFields, (std::vector<unsigned short>{0, 4, 7, 9, 5}));
    FieldsInsert(v, {0}, {});  // no insertion point: nothing
    EXPECT_EQ(v.userFields.size(), 5u);
    FieldsRemove(v, {0});
    EXPECT_EQ(v.available.back(), 0);
    FieldsAddAll(v);
    EXPECT_TRUE(v.available.empty());
    EXPECT_TRUE(FieldListsEnabled(0));
    EXPECT_FALSE(FieldListsEnabled(1));
}

TEST(MonitorSheet, PageEnablement) {
    std::array<bool, 17> flags{};
    flags[7] = true;
    const AlarmControlStates a = AlarmControlsEnabled(flags);
    EXPECT_FALSE(a.gainer);
    EXPECT_TRUE(a.loser);
    EXPECT_FALSE(a.avgVol);
    EXPECT_TRUE(LoadPageEnabled(0, true).fileEdit);
    EXPECT_FALSE(LoadPageEnabled(0, false).fileEdit);
    EXPECT_TRUE(LoadPageEnabled(0, false).fromFileBox);
    EXPECT_FALSE(LoadPageEnabled(1, true).fromFileBox);  // Fixed Position: the whole page off
    EXPECT_FALSE(LoadPageEnabled(1, true).fileEdit);
}

TEST(MonitorProgress, PercentText) {
    EXPECT_EQ(ProgressPercentText(0, 200, 50), "25%");
    EXPECT_EQ(ProgressPercentText(0, 200, 200), "100%");
    EXPECT_EQ(ProgressPercentText(0, 100, 150), "50%");  // modulo 100 past the end
    EXPECT_EQ(ProgressPercentText(5, 5, 5), "0%");
}

} // namespace
