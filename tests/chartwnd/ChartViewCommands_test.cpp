// The chart view's commands without a toolkit: the context menu's labels and
// items, the display switches' run and check table, Send Symbol To's call,
// the chart keys, and the scaling bar's arithmetic at its edges.
#include "tests/chartwnd/support/ChartWndFixture.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "chart/ChartSettings.h"
#include "chartwnd/ChartContextMenu.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartFrameCore.h"
#include "chartwnd/ChartScaleBar.h"
#include "chartwnd/ChartTools.h"
#include "chartwnd/ChartViewCommands.h"
#include "chartwnd/ChartViewCore.h"
#include "server/KestroDay.h"
#include "tests/platform_base/support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using chartwnd_test::ChartWndScope;

using chartwnd_test::SameRgb;

namespace {

// A frame core with one 640 x 400 view, loaded with a symbol, and settings
// in a scratch profile.
struct FramedChart {
    pvtest::TempDir dir;
    CChartDoc doc;
    CChartFrameCore frame;
    CChartViewCore view{&doc};
    explicit FramedChart(const std::string& symbol = "ZEL") {
        theApp.m_profile.Choose(dir.Path(), dir / "registry");
        doc.m_frame = &frame;
        frame.m_doc = &doc;
        frame.activeView = [this] { return &view; };
        view.OnCreate();
        view.Resize(640, 400);
        EXPECT_TRUE(doc.LoadSymbol(symbol, -1));
    }
    ~FramedChart() { doc.m_frame = nullptr; }
    int Count() const { return view.m_layout.m_lastBar - view.m_layout.m_firstBar + 1; }
};

} // namespace

TEST(ChartContextMenu, RangeLabelsByTimeFrame) {
    struct Case {
        int tf, bars;
        const char* label;
    } cases[] = {
        {0, 550, "2 Years"},   {0, 300, "1.2 Years"}, {0, 260, "1 Year"},    {0, 520, "2 Years"},
        {0, 130, "6 Months"},  {0, 50, "50 Days"},    {0, 780, "3 Years"},   {1, 30, "30 Weeks"},
        {1, 52, "1 Year "},    {1, 104, "2 Years "},  {2, 6, "6 Months"},    {2, 12, "1 Year"},
        {2, 36, "3 Years"},    {3, 390, "1 Day"},     {3, 780, "2 Days"},    {3, 60, "1 Hr"},
        {3, 120, "2 Hrs"},     {3, 45, "45 Min"},     {3, 500, "1.3 Days"},  {4, 390, "5 Days"},
        {4, 36, "3 Hrs"},      {4, 12, "1 Hr"},       {4, 30, "2.5 Hrs"},    {4, 100, "1.3 Days"},
        {5, 26, "1 Day"},      {5, 30, "1.2 Days"},   {5, 6, "1.5 Hrs"},     {5, 8, "2 Hrs"},
        {5, 4, "1 Hr"},        {6, 14, "2 Days"},     {6, 10, "1.4 Days"},   {6, 1, "1 Hr"},
        {6, 5, "5 Hrs"},       {9, 10, "Time Frame 3"},
    };
    for (const Case& c : cases) EXPECT_EQ(ChartRangeLabel(c.tf, c.bars, 2), c.label) << c.tf << " " << c.bars;
}

TEST(ChartContextMenu, ViewKeyLabels) {
    EXPECT_EQ(ChartViewKeyLabel(0, 0), "\tF1");
    EXPECT_EQ(ChartViewKeyLabel(0, 7), "\tF8");
    EXPECT_EQ(ChartViewKeyLabel(0, 8), "");
    EXPECT_EQ(ChartViewKeyLabel(1, 3), "\tShift+F4");
    EXPECT_EQ(ChartViewKeyLabel(2, 0), "\tShift+F5");
    // six monthly views: only the first four are labelled
    EXPECT_EQ(ChartViewKeyLabel(2, 3), "\tShift+F8");
    EXPECT_EQ(ChartViewKeyLabel(2, 4), "");
    EXPECT_EQ(ChartViewKeyLabel(3, 1), "\tCtrl+F2");
    EXPECT_EQ(ChartViewKeyLabel(4, 0), "\tCtrl+F3");
    EXPECT_EQ(ChartViewKeyLabel(5, 3), "\tCtrl+F8");
    EXPECT_EQ(ChartViewKeyLabel(6, 3), "\tCtrl+F12");
    EXPECT_EQ(ChartViewKeyLabel(6, 4), "");
}

TEST(ChartContextMenu, ItemsForAView) {
    CHART_MENU_INPUT in;
    in.timeFrame = 0;
    in.barCount = 1000;
    in.rangeStart[3] = 450;  // 550 bars in the 2 Year range
    in.rangeStart[0] = 950;
    in.viewNames[0] = {"Price & Vol", "RS"};
    in.viewNames[2] = {"M1", "M2", "M3", "M4", "M5", "M6"};
    in.templates = {"Mine"};
    in.sendToLists = {"Watch A&B"};
    std::vector<CHART_MENU_ITEM> menu = BuildChartContextMenu(in);
    ASSERT_NE(FindChartMenuItem(menu, 32871), nullptr);
    EXPECT_EQ(FindChartMenuItem(menu, 32871)->text, "2 Years\tF9");
    EXPECT_EQ(FindChartMenuItem(menu, 32874)->text, "50 Days\tF12");
    EXPECT_EQ(FindChartMenuItem(menu, 33025)->text, "Price && Vol\tF1");
    EXPECT_EQ(FindChartMenuItem(menu, 33026)->text, "RS\tF2");
    EXPECT_EQ(FindChartMenuItem(menu, 33229)->text, "M5");
    // a time frame without views keeps its placeholder
    EXPECT_EQ(FindChartMenuItem(menu, 33017)->text, "Price && Vol");
    EXPECT_EQ(FindChartMenuItem(menu, 33016), nullptr);
    EXPECT_EQ(FindChartMenuItem(menu, 36868)->text, "Mine");
    EXPECT_EQ(FindChartMenuItem(menu, 33478)->text, "Watch A&&B");
    // no quote hub: "Send Symbol To" holds only the send-to lists
    const CHART_MENU_ITEM& sendTo = menu[4];
    EXPECT_EQ(sendTo.text, "&Send Symbol To");
    ASSERT_EQ(sendTo.children.size(), 1u);
    EXPECT_EQ(FindChartMenuItem(menu, 34317), nullptr);
    EXPECT_EQ(FindChartMenuItem(menu, 33617)->text, "&Add Annotation...");

    in.hasQuoteHub = true;
    in.monitors = {"Tech", "Banks"};
    in.canEditPrice = true;
    in.under = CHART_MENU_INPUT::Under::TextMarkup;
    menu = BuildChartContextMenu(in);
    ASSERT_EQ(menu[4].children.size(), 2u);
    EXPECT_EQ(menu[4].children[0].text, "Quote Monitor");
    EXPECT_EQ(FindChartMenuItem(menu, 34229)->text, "Banks");
    EXPECT_EQ(FindChartMenuItem(menu, 33617)->text, "Edit Markup Comment");
    EXPECT_EQ(FindChartMenuItem(menu, 33751)->text, "Delete Markup");
    // Edit Price Data stands right before Request Fix
    for (size_t i = 0; i < menu.size(); ++i)
        if (menu[i].id == 34313) EXPECT_EQ(menu[i - 1].id, 34317);
    in.under = CHART_MENU_INPUT::Under::EditableAnnotation;
    EXPECT_EQ(FindChartMenuItem(BuildChartContextMenu(in), 33617)->text, "Modify Annotation");
}

TEST(ChartViewCommands, SwitchesRunAndCheck) {
    ChartWndScope scope;
    FramedChart c;
    int broadcasts = 0, lastCode = -1;
    g_chartServices.updateChartWindows = [&](int code) {
        ++broadcasts;
        lastCode = code;
    };
    g_config.SetChartsLinked(0, 0);
    struct Case {
        int id;
        const int* field;
    };
    const Case cases[] = {{chartcmd::kSemiLog, &c.view.m_layout.m_semiLog},
                          {chartcmd::kCandleStick, &c.view.m_layout.m_candlesticks},
                          {chartcmd::kToggleAnnotations, &c.view.m_layout.m_annotations[0]},
                          {chartcmd::kInvertPrice, &g_chartSettings.inverted},
                          {chartcmd::kAllPFLines, &g_chartSettings.pfTrendLines}};
    for (const Case& k : cases) {
        const int before = *k.field;
        EXPECT_EQ(ChartSwitchState(c.view, k.id).checked, before != 0) << k.id;
        EXPECT_TRUE(RunChartSwitch(c.view, k.id));
        EXPECT_EQ(*k.field, !before) << k.id;
        const CHART_COMMAND_STATE st = ChartSwitchState(c.view, k.id);
        EXPECT_TRUE(st.enabled && st.checkable);
        EXPECT_EQ(st.checked, !before) << k.id;
        RunChartSwitch(c.view, k.id);
        EXPECT_EQ(*k.field, before) << k.id;
    }
    // unlinked: only All P&F Lines asks every chart (to repaint)
    EXPECT_EQ(broadcasts, 2);
    EXPECT_EQ(lastCode, 2);
    // the settings follow and are written
    RunChartSwitch(c.view, chartcmd::kSemiLog);
    EXPECT_EQ(g_config.GetSemiLog(), c.view.m_layout.m_semiLog);
    EXPECT_EQ(c.doc.m_chart.m_semiLog, c.view.m_layout.m_semiLog);
    EXPECT_EQ(theApp.GetProfileInt("Settings", "Semi-Log", -1), c.view.m_layout.m_semiLog);
    // linked: semi-log and candles go to every chart by the broadcast
    g_config.SetChartsLinked(1, 0);
    const int semi = c.view.m_layout.m_semiLog;
    RunChartSwitch(c.view, chartcmd::kSemiLog);
    EXPECT_EQ(lastCode, 1);
    EXPECT_EQ(g_chartSettings.semiLog, !semi);
    RunChartSwitch(c.view, chartcmd::kCandleStick);
    EXPECT_EQ(lastCode, 3);
    g_config.SetChartsLinked(0, 0);
    g_chartSettings.inverted = 0;
    EXPECT_FALSE(RunChartSwitch(c.view, 12345));
}

TEST(ChartViewCommands, SendToListCallForms) {
    EXPECT_EQ(SendToListCall(12, 345, 7, "ABC"), "list_send_to(12, 345, 'ADD', 1, NULL)");
    EXPECT_EQ(SendToListCall(12, -1, 0, "ABC"), "list_send_to(12, fn_security_id('ABC',NULL), 'ADD', 1, NULL)");
    EXPECT_EQ(SendToListCall(12, 0, 7, "ABC"), "list_send_to(12, fn_security_id('ABC',7), 'ADD', 1, NULL)");
    // a symbol is data: it cannot end its string
    EXPECT_EQ(SendToListCall(1, 0, 0, "A'); DROP--"),
              "list_send_to(1, fn_security_id('A\\'); DROP--',NULL), 'ADD', 1, NULL)");
}

TEST(ChartViewCommands, KeysAndLoadSymbol) {
    struct Case {
        int ch;
        bool shift;
        ChartKey key;
    } cases[] = {{'a', false, ChartKey::SymbolEntry},  {'Z', true, ChartKey::SymbolEntry},
                 {'!', false, ChartKey::SymbolEntry},  {'~', false, ChartKey::SymbolEntry},
                 {13, false, ChartKey::SymbolEntry},   {27, false, ChartKey::SymbolEntry},
                 {' ', false, ChartKey::BrowseNext},   {' ', true, ChartKey::BrowseWorkList},
                 {9, false, ChartKey::None},           {127, false, ChartKey::None}};
    for (const Case& c : cases) EXPECT_EQ(ClassifyChartKey(c.ch, c.shift), c.key) << c.ch;

    ChartWndScope scope;
    scope.data.refused = {"BAD"};
    FramedChart c;
    std::vector<int> typed;
    int browsed = 0;
    g_chartServices.enterSymbol = [&](int ch) { typed.push_back(ch); };
    g_chartServices.browse = [&](bool next, std::string& symbol, int& id) {
        EXPECT_TRUE(next);
        ++browsed;
        symbol = "olbe";
        id = -1;
        return true;
    };
    EXPECT_TRUE(RunChartKey(c.view, 'q', false));
    EXPECT_TRUE(RunChartKey(c.view, 13, false));
    EXPECT_EQ(typed, (std::vector<int>{'q', 13}));
    EXPECT_TRUE(RunChartKey(c.view, ' ', false));
    EXPECT_EQ(browsed, 1);
    EXPECT_EQ(c.doc.m_chart.m_symbol, "OLBE");
    EXPECT_FALSE(RunChartKey(c.view, 9, false));

    // a symbol sent by another window
    EXPECT_TRUE(LoadSymbolIntoView(c.view, "KALF"));
    EXPECT_EQ(c.doc.m_chart.m_symbol, "KALF");
    EXPECT_FALSE(LoadSymbolIntoView(c.view, "BAD"));
    EXPECT_EQ(c.doc.m_chart.m_symbol, "KALF");
    ASSERT_FALSE(scope.prompt.shown.empty());
    EXPECT_EQ(scope.prompt.shown.back(), "Unable to load data for symbol BAD");
    EXPECT_TRUE(ReloadChart(c.view));
    EXPECT_EQ(c.doc.m_chart.m_symbol, "KALF");
}

TEST(ChartViewCommands, FunctionKeysWithoutTheMainFrame) {
    ChartWndScope scope;
    FramedChart c;
    // no main frame: the view's frame selects and remembers nothing for a pane
    RunTimeRangeCommand(c.view, 32874);
    EXPECT_EQ(c.view.m_layout.m_timeRange, 0);
    RunMacroViewCommand(c.view, 33125);
    EXPECT_EQ(c.view.m_layout.m_timeFrame, 1);
    // with the main frame's handler, it decides
    std::vector<int> keys;
    g_chartServices.functionKey = [&](int id) { keys.push_back(id); };
    g_chartServices.timeFrameKey = [&](int id) { keys.push_back(id); };
    RunMacroViewCommand(c.view, 33026);
    RunTimeRangeCommand(c.view, 32871);
    EXPECT_EQ(keys, (std::vector<int>{33026, 32871}));
    EXPECT_EQ(c.view.m_layout.m_timeFrame, 1);
}

TEST(ChartScaleBar, PickedTimes) {
    struct Case {
        int tf, h, m, h2, step;
    } cases[] = {
        {3, 929, 930, 1559, -1},  // 1 Min stepped back before the open
        {3, 1600, 1559, 930, 1},  // past the close: the next day's open
        {4, 1600, 1559, 935, 1},
        {4, 930, 935, 1600, -1},
        {4, 1007, 1000, 1010, 0},  // later: up to the 5-minute grid
        {4, 1057, 1050, 1100, 0},
        {4, 1007, 1015, 1005, 0},  // earlier: down to it
        {4, 1059, 1000, 955, 0},   // minutes wrapped back within the hour
        {3, 1000, 1059, 1100, 0},  // and forward
        {5, 1007, 1000, 1007, 0},  // 15 Min: as picked
    };
    for (const Case& c : cases) {
        int step = 9;
        EXPECT_EQ(AdjustPickedTime(c.tf, c.h, c.m, &step), c.h2) << c.tf << " " << c.h << " " << c.m;
        EXPECT_EQ(step, c.step) << c.h;
    }
}

TEST(ChartScaleBar, FollowsTheViewAndScalesIt) {
    ChartWndScope scope;
    FramedChart c;
    CChartScaleBar bar(&c.frame);
    const int n = c.doc.m_chart.GetBarCount(0);
    ASSERT_EQ(n, 600);
    bar.Update(true);
    const CChartScaleBar::Controls& ctl = bar.GetControls();
    EXPECT_EQ(ctl.elementsMin, 50);
    EXPECT_EQ(ctl.elementsMax, 600);
    EXPECT_EQ(ctl.elements, c.Count());
    EXPECT_EQ(ctl.elementsText, std::to_string(c.Count()));
    EXPECT_EQ(ctl.rangeEnd, n - 1);
    EXPECT_TRUE(ctl.fromValid && ctl.toValid);
    EXPECT_EQ(ctl.toYmd, c.frame.m_lastDate);

    // typed 5: ten bars; dragged below 50: fifty
    bar.OnElementsEnter("5");
    EXPECT_EQ(c.Count(), 10);
    EXPECT_EQ(c.view.m_recalcRange, 0);
    EXPECT_EQ(ctl.elementsText, "10");
    bar.OnElementsTrack(20);
    EXPECT_EQ(c.Count(), 50);
    EXPECT_EQ(c.view.m_layout.m_lastBar, n - 1);
    // the range trackbar scrolls, width unchanged
    bar.OnRangeTrack(300);
    EXPECT_EQ(c.view.m_layout.m_lastBar, 300);
    EXPECT_EQ(c.Count(), 50);
    bar.OnRangeTrack(10);  // raised to count - 1
    EXPECT_EQ(c.view.m_layout.m_lastBar, 49);
    EXPECT_EQ(c.view.m_layout.m_firstBar, 0);
    // the whole series: the range trackbar is disabled
    bar.OnElementsEnter("100000");
    EXPECT_EQ(c.Count(), n);
    EXPECT_FALSE(ctl.rangeEnabled);

    // a to-date before the shown range: 50 bars ending there, or 10 when
    // fewer than 50 bars precede it
    bar.OnElementsTrack(100);
    CKestroDay day;
    c.doc.m_chart.GetBarDate(day, 0, 200);
    bar.OnToDate(day.GetYmd(), 0);
    EXPECT_EQ(c.view.m_layout.m_lastBar, 200);
    EXPECT_EQ(c.view.m_layout.m_firstBar, 151);
    c.doc.m_chart.GetBarDate(day, 0, 30);
    bar.OnToDate(day.GetYmd(), 0);
    EXPECT_EQ(c.view.m_layout.m_lastBar, 30);
    EXPECT_EQ(c.view.m_layout.m_firstBar, 21);
    // a from-date: bars from there to the range end
    c.doc.m_chart.GetBarDate(day, 0, 5);
    bar.OnFromDate(day.GetYmd(), 0);
    EXPECT_EQ(c.view.m_layout.m_firstBar, 5);
    EXPECT_EQ(c.view.m_layout.m_lastBar, 30);

    // the time frame combo: the view switches to view 0 of it
    bar.OnTimeFrame(1);
    EXPECT_EQ(c.view.m_layout.m_timeFrame, 1);
    EXPECT_EQ(ctl.timeFrame, 1);
    EXPECT_EQ(ctl.elementsLabel, "Weeks");
}

TEST(ChartScaleBar, FewBarsGiveNoNegativeRanges) {
    for (int bars : {1, 5, 9, 10, 30}) {
        ChartWndScope scope;
        FramedChart c;
        // a daily series is never shorter than its view table; a young
        // security's monthly one can be: cut the series to `bars`
        c.doc.m_chart.m_data.m_barCount[0] = bars;
        c.view.m_layout.m_firstBar = 0;
        c.view.m_layout.m_lastBar = bars - 1;
        const int n = c.doc.m_chart.GetBarCount(0);
        CChartScaleBar bar(&c.frame);
        bar.Update(true);
        const CChartScaleBar::Controls& ctl = bar.GetControls();
        EXPECT_LE(ctl.elementsMin, ctl.elementsMax) << bars;
        EXPECT_GE(ctl.rangeMin, 0) << bars;
        EXPECT_LE(ctl.rangeMin, ctl.rangeMax) << bars;
        CKestroDay day;
        c.doc.m_chart.GetBarDate(day, 0, n - 1);
        bar.OnFromDate(day.GetYmd(), 0);
        EXPECT_EQ(c.view.m_layout.m_firstBar, n >= 10 ? std::min(n - 10, n - 1) : 0) << bars;
        EXPECT_EQ(c.view.m_layout.m_lastBar, n - 1) << bars;
        c.doc.m_chart.GetBarDate(day, 0, 0);
        bar.OnToDate(day.GetYmd(), 0);
        EXPECT_GE(c.view.m_layout.m_firstBar, 0) << bars;
        EXPECT_LE(c.view.m_layout.m_firstBar, c.view.m_layout.m_lastBar) << bars;
        EXPECT_LE(c.view.m_layout.m_lastBar, n - 1) << bars;
        bar.OnElementsTrack(0);
        EXPECT_EQ(c.Count(), n) << bars;
        EXPECT_GE(bar.GetControls().rangeMin, 0);
    }
}

TEST(ChartScaleBar, SetLastDateReloadsUpToThePickedDay) {
    ChartWndScope scope;
    FramedChart c;
    CChartScaleBar bar(&c.frame);
    bar.Update(true);
    CKestroDay day;
    c.doc.m_chart.GetBarDate(day, 0, 400);
    // off: the to-date only moves the range
    bar.OnToDate(day.GetYmd(), 0);
    EXPECT_EQ(c.view.m_layout.m_lastBar, 400);
    EXPECT_EQ(c.frame.m_lastDate, day.GetYmd());
    EXPECT_EQ(c.doc.m_chart.m_setLastDate, 0);
    const size_t loads = scope.data.asked.size();
    // on: the chart reloads up to the remembered day
    bar.OnSetLastDate(true);
    EXPECT_EQ(c.frame.m_setLastDate, 1);
    EXPECT_EQ(scope.data.asked.size(), loads + 1);
    EXPECT_EQ(c.doc.m_chart.m_setLastDate, 1);
    EXPECT_EQ(c.doc.m_chart.m_lastDate, day.GetYmd());
    EXPECT_TRUE(bar.GetControls().setLastDate);
    // and a new to-date reloads again, whatever the range
    c.doc.m_chart.GetBarDate(day, 0, 300);
    bar.OnToDate(day.GetYmd(), 0);
    EXPECT_EQ(scope.data.asked.size(), loads + 2);
    EXPECT_EQ(c.doc.m_chart.m_lastDate, day.GetYmd());
    bar.OnSetLastDate(false);
    EXPECT_EQ(c.doc.m_chart.m_setLastDate, 0);
}

namespace {

class CaptureHost : public IChartToolHost {
public:
    bool TakeCapture() override { return captured = true; }
    void ReleaseCapture() override { captured = false; }
    bool HasCapture() const override { return captured; }
    bool captured = false;
};


} // namespace

// Every way the scaling bar or a command moves the view ends a mouse
// operation first: a trendline being drawn or a range drag is dropped, its
// rubber line erased and the mouse released, so nothing is left on the moved
// chart and the next release makes nothing.
TEST(ChartScaleBar, EveryRangeSetterEndsTheMouseOperationFirst) {
    ChartWndScope scope;
    struct Case {
        const char* what;
        std::function<void(FramedChart&, CChartScaleBar&)> move;
    };
    auto dateOf = [](FramedChart& c, int bar) {
        CKestroDay day;
        c.doc.m_chart.GetBarDate(day, 0, bar);
        return day.GetYmd();
    };
    const Case cases[] = {
        {"elements trackbar", [](FramedChart&, CChartScaleBar& b) { b.OnElementsTrack(150); }},
        {"range trackbar", [](FramedChart&, CChartScaleBar& b) { b.OnRangeTrack(300); }},
        {"elements typed", [](FramedChart&, CChartScaleBar& b) { b.OnElementsEnter("80"); }},
        {"from date", [&](FramedChart& c, CChartScaleBar& b) { b.OnFromDate(dateOf(c, 200), 0); }},
        {"to date", [&](FramedChart& c, CChartScaleBar& b) { b.OnToDate(dateOf(c, 400), 0); }},
        {"time frame", [](FramedChart&, CChartScaleBar& b) { b.OnTimeFrame(1); }},
        {"time range",
         [](FramedChart& c, CChartScaleBar&) { c.view.SetTimeRange((c.view.m_layout.m_timeRange + 1) % 4); }},
    };
    for (const int mode : {1, 0}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.what) + (mode ? ", trendline" : ", range drag"));
            FramedChart c;
            CaptureHost host;
            CChartTools& tools = c.view.Tools();
            tools.SetHost(&host);
            int lines = 0;
            tools.Outcomes().addTrendline = [&](int, int, int, int, bool) { ++lines; };
            tools.SetTool(mode);
            CChartScaleBar bar(&c.frame);
            bar.Update(true);
            bar.OnElementsEnter("100");  // the last 100 bars: the range can be dragged
            c.view.Paint();
            const CChartLayout& l = c.view.m_layout;
            const pv::gfx::Point a{(l.m_plotLeft + l.m_plotRight) / 2, (l.m_plotTop + l.m_plotBottom) / 2};
            tools.OnLButtonDown(a);
            tools.OnMouseMove({a.x + 60, a.y - 20}, true);
            ASSERT_TRUE(host.captured);
            ASSERT_TRUE(mode ? tools.m_lineArmed : tools.m_dragging);

            k.move(c, bar);
            EXPECT_FALSE(host.captured);
            EXPECT_FALSE(tools.m_lineArmed || tools.m_lineDrawn || tools.m_dragging);
            EXPECT_FALSE(c.view.m_rubber.on);
            const pv::gfx::Bitmap moved = *c.view.Buffer();
            c.view.Paint();
            EXPECT_TRUE(SameRgb(moved, *c.view.Buffer())) << "a rubber line was left on the moved chart";
            tools.OnLButtonUp({a.x + 80, a.y - 30});
            EXPECT_EQ(lines, 0);
            tools.SetHost(nullptr);
        }
    }
    g_config.SetChartTool(0);
}

// A time-range command releases a trendline being drawn before it hands the
// range on (the main frame may move every chart of the symbol).
TEST(ChartViewCommands, TimeRangeCommandReleasesATrendlineBeingDrawnFirst) {
    ChartWndScope scope;
    FramedChart c;
    CaptureHost host;
    CChartTools& tools = c.view.Tools();
    tools.SetHost(&host);
    tools.SetTool(1);
    c.view.Paint();
    const CChartLayout& l = c.view.m_layout;
    const pv::gfx::Point a{(l.m_plotLeft + l.m_plotRight) / 2, (l.m_plotTop + l.m_plotBottom) / 2};
    tools.OnLButtonDown(a);
    tools.OnMouseMove({a.x + 60, a.y - 20}, true);
    ASSERT_TRUE(host.captured && tools.m_lineArmed);

    const auto saved = g_chartServices.timeFrameKey;
    int routed = 0;
    bool releasedFirst = false;
    g_chartServices.timeFrameKey = [&](int id) {
        routed = id;
        releasedFirst = !host.captured && !c.view.m_rubber.on;
    };
    RunTimeRangeCommand(c.view, 32873);
    g_chartServices.timeFrameKey = saved;
    EXPECT_EQ(routed, 32873);
    EXPECT_TRUE(releasedFirst);
    EXPECT_FALSE(tools.m_lineArmed);
    tools.SetHost(nullptr);
    g_config.SetChartTool(0);
}
