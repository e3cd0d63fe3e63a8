// The chart view's data side without a toolkit: the data window's rows for
// each kind of record, the mini table's size, the note tip's link split,
// placement and hide timer, the service calls' texts, the view keys, and
// the display switches.
#include "tests/chartwnd/support/ChartWndFixture.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "chart/ChartSettings.h"
#include "chartwnd/ChartDataCommands.h"
#include "chartwnd/ChartDataWindow.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartViewCore.h"
#include "chartwnd/MiniTable.h"
#include "chartwnd/NoteTip.h"
#include "data/ChartData.h"
#include "platform/gfx/ImageCanvas.h"
#include "series/ChartMacro.h"
#include "tests/platform_base/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using chartwnd_test::ChartWndScope;

namespace {

CHART_BAR_VALUES Bar(const char* symbol, int date, int time) {
    CHART_BAR_VALUES b{};
    std::strncpy(b.symbol, symbol, sizeof b.symbol - 1);
    b.date = date;
    b.time = time;
    b.open = 10.5f;
    b.high = 12.25f;
    b.low = 10.0f;
    b.close = 11.75f;
    b.netChange = 1.25f;
    b.percentChange = 11.9f;
    b.average[0] = 9.1234f;
    b.average[1] = 10.5f;
    b.average[2] = 11.0f;
    b.upperBand = 13.0f;
    b.lowerBand = 9.0f;
    b.volume = 1234567.0f;
    b.averageVolume = 2500.0f;
    b.volumePercent = 49.38f;
    return b;
}

// A document with one 800 x 600 view of ZEL.
struct LoadedView {
    CChartDoc doc;
    CChartViewCore view{&doc};
    LoadedView() {
        view.OnCreate();
        view.Resize(800, 600);
        EXPECT_TRUE(doc.LoadSymbol("ZEL", -1));
    }
};

} // namespace

TEST(ChartDataWindow, RowsAndValuesFollowTheTimeFrameOfTheRecord) {
    CPopQuoteCore q;
    // a new bar is daily with 16 rows and shows only its labels
    EXPECT_EQ(q.m_mode, 0);
    EXPECT_EQ(q.m_rows, 16);
    for (const std::string& v : q.Values()) EXPECT_TRUE(v.empty());

    const CHART_BAR_VALUES weekly = Bar("ZEL", 20261127, 0);
    EXPECT_TRUE(q.SetData(1, &weekly));
    EXPECT_EQ(q.m_rows, 12);
    EXPECT_EQ(q.Labels(), (std::vector<std::string>{"Symbol", "Date", "Open", "High", "Low", "Last", "Chg", "% Chg",
                                                     "MA104", "MA52", "MA26", "Vol"}));
    const std::vector<std::string> w = q.Values();
    ASSERT_EQ(w.size(), 12u);
    EXPECT_EQ(w[0], "ZEL");
    EXPECT_EQ(w[1], "11/27/26");
    EXPECT_EQ(w[6], CKestroConfig::FormatPrice(1.25f, 1));
    EXPECT_EQ(w[7], "+11.9");
    EXPECT_EQ(w[8], "9.123");
    EXPECT_EQ(w[11], "1.2M");

    // a daily record after a weekly one changes the size; a second one does not
    const CHART_BAR_VALUES daily = Bar("ZEL", 20261130, 0);
    EXPECT_TRUE(q.SetData(0, &daily));
    EXPECT_EQ(q.m_rows, 16);
    EXPECT_FALSE(q.SetData(0, &daily));
    const std::vector<std::string> d = q.Values();
    ASSERT_EQ(d.size(), 16u);
    EXPECT_EQ(d[11], "13.000");
    EXPECT_EQ(d[14], "2.5K");
    EXPECT_EQ(d[15], "49.4");
    EXPECT_EQ(q.Labels()[13], "Vol");

    // intraday: the time row, empty at time 0
    const CHART_BAR_VALUES fiveMin = Bar("ZEL", 20261130, 935);
    EXPECT_TRUE(q.SetData(4, &fiveMin));
    EXPECT_EQ(q.m_rows, 10);
    EXPECT_EQ(q.Values()[2], "09:35");
    const CHART_BAR_VALUES opening = Bar("ZEL", 20261130, 0);
    q.SetData(4, &opening);
    EXPECT_EQ(q.Values()[2], "");
    EXPECT_EQ(q.LayoutSize().cy, 10 * q.m_rowHeight - 2);

    // a record with no symbol shows the labels only
    const CHART_BAR_VALUES none = Bar("", 20261130, 0);
    q.SetData(0, &none);
    for (const std::string& v : q.Values()) EXPECT_TRUE(v.empty());
    // two values: always shown, a value near 0 as "0"
    POPUP_TWO_VALUES two;
    two.date = 20260105;
    two.value1 = 0.000001f;
    two.value2 = 3.5f;
    EXPECT_TRUE(q.SetData(kPopupTwoValueKind, &two));
    EXPECT_EQ(q.Values(), (std::vector<std::string>{"01/05/26", "0", CKestroConfig::FormatPrice(3.5f, 0)}));
    // out of range or without a record: nothing changes
    EXPECT_FALSE(q.SetData(9, &daily));
    EXPECT_FALSE(q.SetData(0, nullptr));
    EXPECT_EQ(q.m_mode, kPopupTwoValueKind);
}

TEST(ChartDataWindow, AreaStatisticsShowNaWithoutAPriceToDivideBy) {
    CPopQuoteCore q;
    pv::gfx::ImageCanvas dc(8, 8);
    q.OnCreate(dc);
    const int narrow = q.m_labelWidth;
    AREA_STATS a;
    a.symbol = "ZEL";
    a.startDate = 20260102;
    a.endDate = 20260302;
    a.tradingDays = 40;
    a.calendarDays = 59;
    a.top = 12.0f;
    a.bottom = 0.0f;
    a.high = 11.5f;
    a.low = 8.25f;
    a.avgVolume = 150000.0f;
    a.avgClose = 10.125f;
    q.SetMeasure(&a, &dc);
    EXPECT_EQ(q.m_mode, kPopupAreaKind);
    EXPECT_EQ(q.m_rows, 14);
    EXPECT_GT(q.m_labelWidth, narrow);  // "Calendar Days" fits
    std::vector<std::string> v = q.Values();
    ASSERT_EQ(v.size(), 14u);
    EXPECT_EQ(v[3], "40");
    EXPECT_EQ(v[7], "12.00");
    EXPECT_EQ(v[8], "NA");
    EXPECT_EQ(v[9], "-100.0%");
    EXPECT_EQ(v[13], "150.0K");
    a.bottom = 10.0f;
    a.top = 0.0f;
    q.SetMeasure(&a, &dc);
    v = q.Values();
    EXPECT_EQ(v[8], "-100.0%");
    EXPECT_EQ(v[9], "NA");
    // null keeps the last statistics
    q.SetMeasure(nullptr, &dc);
    EXPECT_EQ(q.Values()[6], "10.00");
}

TEST(MiniTable, NarrowTablesWidenBothColumnsToTheCaptionAndKeepTheirSize) {
    pv::gfx::ImageCanvas dc(8, 8);
    MINI_TABLE t;
    t.left = {"21", "36"};
    t.right = {"1", "2"};
    CMiniTableCore narrow(t);
    narrow.Measure(dc, 4, 10);  // raised to 8 x 24
    EXPECT_EQ(narrow.m_frameW, 8);
    EXPECT_EQ(narrow.m_frameH, 24);
    dc.SelectFont(MiniTableFont());
    const int leftText = dc.GetTextExtent("36").cx, rightText = dc.GetTextExtent("2").cx;
    const int caption = dc.GetTextExtent("Gann Days").cx + 4 + 2 * narrow.m_avgCharWidth;
    EXPECT_EQ(narrow.m_windowWidth, caption + 8);
    const int grow = caption - (3 * narrow.m_avgCharWidth + leftText + rightText);
    EXPECT_EQ(narrow.m_leftWidth - leftText, grow / 2);
    EXPECT_EQ(narrow.m_rightWidth - rightText, grow - grow / 2);
    EXPECT_EQ(narrow.m_windowHeight, 3 * narrow.m_rowHeight + 24);

    // wide texts set the width themselves
    t.heading = "Dec 01, 2026";
    t.left = {"360", "1000000000"};
    t.right = {"Nov 26, 2027", "Monday, 29 November 2027"};
    CMiniTableCore wide(t);
    wide.Measure(dc, 10, 30);
    EXPECT_EQ(wide.m_windowWidth,
              3 * wide.m_avgCharWidth + wide.m_leftWidth + wide.m_rightWidth + 10);
    // the Gann days tool places it left of the press, centred on it
    const pv::gfx::Point at = MiniTablePlacement(500, 300, wide);
    EXPECT_EQ(at.x, 500 - 2 * wide.m_avgCharWidth - wide.m_windowWidth);
    EXPECT_EQ(at.y, 300 - wide.m_windowHeight / 2);
    // a row without a right text is kept empty
    MINI_TABLE uneven;
    uneven.left = {"a", "b"};
    uneven.right = {"x"};
    EXPECT_EQ(CMiniTableCore(uneven).m_table.right.size(), 2u);
}

TEST(NoteTip, BracesCarryTheLinkAndTheRestIsShown) {
    struct Case {
        const char* text;
        const char* shown;
        const char* link;
    } cases[] = {
        {"Report {http://example.invalid/r}", "Report ", "http://example.invalid/r"},
        {"{x}", "x", "x"},
        {"{http://a.invalid} after", " after", "http://a.invalid"},
        {"plain text", "plain text", "plain text"},
        {"empty {} braces", "empty {} braces", "empty {} braces"},
        {"open { only", "open { only", "open { only"},
    };
    for (const Case& c : cases) {
        const NOTE_TEXT n = SplitNoteLink(c.text);
        EXPECT_EQ(n.shown, c.shown) << c.text;
        EXPECT_EQ(n.link, c.link) << c.text;
    }
}

TEST(NoteTip, PlacementKeepsTheTipInsideTheMainWindowAndHidesAfterFifteenSeconds) {
    pv::gfx::ImageCanvas dc(8, 8);
    CNoteCore note;
    note.OnCreate(dc);
    EXPECT_EQ(note.m_maxWidth, 40 * note.m_avgCharWidth);
    const pv::gfx::Rect main{0, 0, 1000, 700};
    // a plain tip at x
    pv::gfx::Rect r = note.ShowText(3, "Buy", 100, 200, 60, main, dc);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 200);
    EXPECT_TRUE(note.m_link.empty());
    // near the right edge it opens left of the alternative x
    r = note.ShowText(3, "A longer note near the right edge", 990, 200, 900, main, dc);
    EXPECT_EQ(r.right, 900);
    // an item below 0 goes left of the alternative x when that fits, else at x
    r = note.ShowText(-1, "trendline", 300, 100, 250, main, dc);
    EXPECT_EQ(r.right, 250);
    r = note.ShowText(-1, "trendline", 300, 100, 5, main, dc);
    EXPECT_EQ(r.left, 300);
    // below the bottom it moves up to end at the bottom; above the top it starts there
    r = note.ShowText(1, "low", 100, 695, 50, main, dc);
    EXPECT_EQ(r.bottom, 700);
    r = note.ShowText(1, "high", 100, -20, 50, main, dc);
    EXPECT_EQ(r.top, 0);
    // a link tip is underlined (its link is kept) and words wrap at 40 characters
    r = note.ShowLink(2, "Filing {http://x.invalid/f}", 100, 100, 50, main, dc);
    EXPECT_EQ(note.m_text, "Filing ");
    EXPECT_EQ(note.m_link, "http://x.invalid/f");
    std::string words;
    for (int i = 0; i < 30; ++i) words += "word ";
    r = note.ShowText(2, words, 100, 100, 50, main, dc);
    EXPECT_LE(r.Width(), note.m_maxWidth + 4);
    dc.SelectFont(NoteFont(false));
    EXPECT_GT(r.Height(), 2 * dc.GetTextExtent("w").cy);
    // fifteen ticks hide it and forget the item
    for (int i = 0; i < 14; ++i) EXPECT_FALSE(note.OnTimerTick());
    EXPECT_EQ(note.m_item, 2);
    EXPECT_TRUE(note.OnTimerTick());
    EXPECT_EQ(note.m_item, -1);
    EXPECT_FALSE(note.OnTimerTick());
}

TEST(ChartDataCalls, TextsAreThePlainFormatsWithSymbolsAsData) {
    int kind = -1;
    EXPECT_EQ(RequestFixCall("ZEL", 17), "bug_list_set_properties(-1,1,'ZEL','',17,'HIGH','KESTRO')");
    EXPECT_EQ(RequestFixCall("ZEL", -1), "bug_list_set_properties(-1,1,'ZEL','',0,'HIGH','KESTRO')");
    EXPECT_EQ(ClearCacheCall(1, "ZEL", 17, 2, &kind), "quotes_clear_interval_cache(17)");
    EXPECT_EQ(kind, kDailyCacheServer);
    EXPECT_EQ(ClearCacheCall(0, "ZEL", -1, 2, &kind), "quotes_clear_interval_cache(fn_get_security_id('ZEL'))");
    EXPECT_EQ(ClearCacheCall(4, "ZEL", 17, 2, &kind), "reset_cache(fn_get_security_id('ZEL',2))");
    EXPECT_EQ(kind, kIntradayCacheServer);
    EXPECT_EQ(ClearCacheCall(6, "ZEL", 17, 0, &kind), "reset_cache(fn_get_security_id('ZEL',NULL))");
    EXPECT_EQ(AliasCall("ZEL", 17, "ZL"), "alias_ticker(17,'ZL')");
    EXPECT_EQ(AliasCall("ZEL", 0, "ZL"), "alias_ticker(fn_get_security_id('ZEL'),'ZL')");
    EXPECT_EQ(PatternMatchCall("ZEL", 17, 2, false), "filter_pattern_match(17, NULL)");
    EXPECT_EQ(PatternMatchCall("ZEL", 17, 2, true), "filter_pattern_match(17, '_TIGHT')");
    EXPECT_EQ(PatternMatchCall("ZEL", -1, 2, false), "filter_pattern_match(fn_security_id('ZEL',2), NULL)");
    EXPECT_EQ(PatternMatchCall("ZEL", -1, 0, true), "filter_pattern_match(fn_security_id('ZEL',NULL), '_TIGHT')");
    EXPECT_EQ(VolumeAtPriceCall("ZEL", 17, 20250102, 20261130, 1.0f), "volume_at_price(17,0,20250102,20261130,1.00)");
    EXPECT_EQ(VolumeAtPriceCall("ZEL", -1, 1, 2, 0.1f), "volume_at_price(fn_get_security_id('ZEL'),0,1,2,0.10)");
    EXPECT_EQ(CikCall("ZEL"), "view_variant_fundamentals(fn_get_cik('ZEL'))");
    EXPECT_EQ(GroupInfoCall(31), "view_security_info('#31',NULL,0)");
    // a hostile symbol stays inside its quotes
    EXPECT_EQ(RequestFixCall("Z'),x('", 0), "bug_list_set_properties(-1,1,'Z\\'),x(\\'','',0,'HIGH','KESTRO')");
}

TEST(ChartDataCalls, AliasesAreSymbolsAndTheVolumeStepHasAFloor) {
    for (const char* ok : {"ZL", "BRK.B", "I:DJI", "A&B", "X_1-2", "ABCDEFGHIJKLMNO"}) EXPECT_TRUE(IsAliasSymbol(ok)) << ok;
    for (const char* bad : {"", "ABCDEFGHIJKLMNOP", "Z'L", "A B", "A;B", "A)"}) EXPECT_FALSE(IsAliasSymbol(bad)) << bad;
    EXPECT_FLOAT_EQ(VolumeAtPriceStep(10, 10), 1.0f);
    EXPECT_FLOAT_EQ(VolumeAtPriceStep(10, 12), 1.0f);
    EXPECT_FLOAT_EQ(VolumeAtPriceStep(12, 10), 0.1f);
    EXPECT_FLOAT_EQ(VolumeAtPriceStep(300, 100), 2.0f);
}

TEST(ChartDataKeys, PagesAndArrowsSelectFramesAndViewsAndWrapAround) {
    struct Case {
        int vk, tf, view;
        ChartDataKey action;
        int wantTf, wantView;
    } cases[] = {
        {34, 6, 3, ChartDataKey::SelectView, 0, 0},  // Page Down after Hourly: Daily
        {34, 0, 2, ChartDataKey::SelectView, 1, 0},
        {35, 0, 2, ChartDataKey::SelectView, 3, 0},  // End: 1 Min
        {36, 4, 1, ChartDataKey::SelectView, 0, 0},  // Home: Daily
        {36, 0, 0, ChartDataKey::None, 0, 0},        // already there
        {38, 2, 7, ChartDataKey::SelectView, 2, 0},  // Up after view 7: view 0
        {40, 2, 0, ChartDataKey::SelectView, 2, 7},  // Down before view 0: view 7
        {8, 0, 0, ChartDataKey::BrowsePrev, 0, 0},
        {33, 0, 0, ChartDataKey::BrowsePrev, 0, 0},
        {37, 0, 0, ChartDataKey::BrowsePrev, 0, 0},
        {39, 0, 0, ChartDataKey::BrowseNext, 0, 0},
        {9, 0, 0, ChartDataKey::FocusDialogBar, 0, 0},
        {46, 0, 0, ChartDataKey::RemoveFromLocalList, 0, 0},
        {65, 0, 0, ChartDataKey::None, 0, 0},
    };
    for (const Case& c : cases) {
        int tf = c.tf, view = c.view;
        EXPECT_EQ(ChartDataKeyAction(c.vk, &tf, &view), c.action) << c.vk;
        if (c.action == ChartDataKey::SelectView) {
            EXPECT_EQ(tf, c.wantTf) << c.vk;
            EXPECT_EQ(view, c.wantView) << c.vk;
        }
    }
}

TEST(ChartDataKeys, OnlyLineAndPageClicksOfTheScrollBarBrowse) {
    const std::pair<int, ChartDataKey> cases[] = {
        {0, ChartDataKey::BrowsePrev}, {1, ChartDataKey::BrowseNext}, {2, ChartDataKey::BrowsePrev},
        {3, ChartDataKey::BrowseNext}, {4, ChartDataKey::None},       {5, ChartDataKey::None},
        {6, ChartDataKey::None},       {7, ChartDataKey::None},       {8, ChartDataKey::None},
        {-1, ChartDataKey::None},
    };
    for (const auto& [code, action] : cases) EXPECT_EQ(ChartScrollAction(code), action) << code;
}

// A new symbol (hint 1) closes the mini tables of every view of the document:
// the view that loaded it closes its own, the document's update closes the
// others'; other updates keep them and take the volume colour again.
TEST(ChartDataViews, ANewSymbolClosesTheMiniTablesOfEveryViewOfTheDocument) {
    ChartWndScope scope;
    LoadedView loaded;
    CChartDoc& doc = loaded.doc;
    CChartViewCore& first = loaded.view;
    CChartViewCore second(&doc);
    second.OnCreate();
    second.Resize(400, 300);
    int closed[2] = {0, 0};
    first.m_closeMiniTables = [&] { ++closed[0]; };
    second.m_closeMiniTables = [&] { ++closed[1]; };

    doc.UpdateAllViews(nullptr, 0);
    EXPECT_EQ(closed[0] + closed[1], 0);
    second.m_volumeColor = 0x123456;
    doc.UpdateAllViews(&first, 1);
    EXPECT_EQ(closed[0], 0) << "the sender is left to itself";
    EXPECT_EQ(closed[1], 1);
    EXPECT_EQ(second.m_volumeColor, first.m_volumeColor) << "the volume colour comes from the macro again";

    // a browse step: both views lose their tables
    std::vector<std::string> list = {"KALF"};
    g_chartServices.browse = [&](bool, std::string& symbol, int& id) {
        symbol = list.front();
        id = -1;
        return true;
    };
    g_chartServices.browseCount = [] { return 1; };
    EXPECT_TRUE(first.Browse(true));
    EXPECT_EQ(doc.m_chart.m_symbol, "KALF");
    EXPECT_EQ(closed[0], 1);
    EXPECT_EQ(closed[1], 2);
    // a symbol that does not load closes nothing
    scope.data.refused.insert("NOPE");
    list = {"NOPE"};
    EXPECT_FALSE(first.Browse(true));
    EXPECT_EQ(closed[0], 1);
    EXPECT_EQ(closed[1], 2);
}

TEST(ChartDataSwitches, SwitchesAreWrittenAndReachEveryChart) {
    ChartWndScope scope;
    pvtest::TempDir dir;
    theApp.m_profile.Choose(dir.Path(), dir / "registry");
    std::vector<int> codes;
    g_chartServices.updateChartWindows = [&](int code) { codes.push_back(code); };
    LoadedView loaded;
    CChartViewCore& view = loaded.view;

    g_config.m_showRdglineShading = 0;
    ToggleListBands();
    EXPECT_TRUE(ListBandsChecked());
    EXPECT_EQ(g_chartSettings.showRdglineShading, 1);
    EXPECT_EQ(g_config.GetProfileInt("Settings", "Show Rdgline Shading", 0), 1);
    ToggleListBands();
    EXPECT_FALSE(ListBandsChecked());

    EXPECT_FALSE(PriceOnlyChecked());
    TogglePriceOnly();
    EXPECT_TRUE(PriceOnlyChecked());
    TogglePriceOnly();
    EXPECT_EQ(codes, (std::vector<int>{7, 7, 2, 2}));

    // Split Adjusted: daily views only; flipping it reloads the chart
    EXPECT_TRUE(SplitAdjustedEnabled(view));
    EXPECT_TRUE(SplitAdjustedChecked());
    const std::size_t asked = scope.data.asked.size();
    ToggleSplitAdjusted(view);
    EXPECT_FALSE(SplitAdjustedChecked());
    EXPECT_GT(scope.data.asked.size(), asked);
    ToggleSplitAdjusted(view);
    view.SelectView(1, 0);
    EXPECT_FALSE(SplitAdjustedEnabled(view));

    // Set As Default: view, time frame and range
    view.SetTimeRange(1);
    SetViewAsDefault(view);
    EXPECT_EQ(g_config.m_defaultView, 0);
    EXPECT_EQ(g_config.m_defaultInterval, 1);
    EXPECT_EQ(g_config.m_defaultTimeFrame, 1);
    g_config.SetDefaultView(0, 0, 3, 0);
    g_config.m_showVolAtPrice = 0;
}

TEST(ChartDataPanes, SplitPositionsFollowTheMacroViewsPerMille) {
    ChartWndScope scope;
    LoadedView loaded;
    CChartViewCore& view = loaded.view;
    view.Paint();
    const std::vector<PANE_SPLIT> panes = PaneSplitPositions(view);
    const CMacroSpec* spec = g_chartMacro.GetView(0, 0);
    ASSERT_NE(spec, nullptr);
    ASSERT_EQ(panes.size(), spec->m_panes.size());
    const int top = view.m_layout.m_plotTop, h = view.m_layout.m_plotBottom - top;
    for (std::size_t i = 0; i < panes.size(); ++i) {
        EXPECT_EQ(panes[i].top, top + static_cast<int>(std::lround(h * spec->m_panes[i].m_top * 0.001)));
        EXPECT_EQ(panes[i].bottom, top + static_cast<int>(std::lround(h * spec->m_panes[i].m_bottom * 0.001)));
    }
}

TEST(ChartDataBands, ADoubleClickedBandItemZoomsTheViewAroundIt) {
    ChartWndScope scope;
    LoadedView loaded;
    CChartViewCore& view = loaded.view;
    CChartDoc& doc = loaded.doc;
    const int last = doc.m_chart.GetBarCount(0) - 1;
    CKestroDay day;
    doc.m_chart.GetBarDate(day, 0, 100);
    const int on = day.GetYmd();
    doc.m_chart.GetBarDate(day, 0, 150);
    const int off = day.GetYmd();
    CBandInfo* band = doc.m_chart.m_listBands.Add();
    band->m_items.push_back({on, off, "closed"});
    band->m_items.push_back({on, 0, "open"});

    // band 0, item 0: one bar before its start to one after its end
    EXPECT_TRUE(ZoomToBandItem(view, 100));
    EXPECT_EQ(view.m_layout.m_firstBar, 99);
    EXPECT_EQ(view.m_layout.m_lastBar, 151);
    EXPECT_EQ(view.m_recalcRange, 0);
    // an item without an end date: to the last bar
    EXPECT_TRUE(ZoomToBandItem(view, 101));
    EXPECT_EQ(view.m_layout.m_firstBar, 99);
    EXPECT_EQ(view.m_layout.m_lastBar, last);
    // items and bands that are not there, hidden bands, codes below 100
    EXPECT_FALSE(ZoomToBandItem(view, 102));
    EXPECT_FALSE(ZoomToBandItem(view, 110));
    EXPECT_FALSE(ZoomToBandItem(view, 1));
    band->m_visible = 0;
    EXPECT_FALSE(ZoomToBandItem(view, 100));
}
