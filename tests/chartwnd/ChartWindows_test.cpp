// The chart windows' decisions without a toolkit: the chart broadcast's
// change codes, browsing over unloadable symbols, frame sizing and the chart
// templates, the symbol entry plan, the document templates, and the back
// buffer's last-bar and XOR repaints.
#include "tests/chartwnd/support/ChartWndFixture.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "chart/ChartSettings.h"
#include "chartwnd/ChartBroadcast.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartFrameCore.h"
#include "chartwnd/ChartViewCore.h"
#include "chartwnd/DocTemplates.h"
#include "platform/base/EventLoop.h"
#include "series/ChartMacro.h"
#include "tests/platform_base/support/TempDir.h"

#include <gtest/gtest.h>

#include <deque>

using chartwnd_test::ChartWndScope;
using pv::gfx::Rect;

namespace {

// A document with one 640 x 400 view, loaded with a symbol.
struct OpenChart {
    CChartDoc doc;
    CChartViewCore view{&doc};
    int blits = 0;
    std::vector<Rect> parts;
    explicit OpenChart(const std::string& symbol = "ZEL") {
        view.m_onBlit = [this](const Rect* r) {
            ++blits;
            if (r) parts.push_back(*r);
        };
        view.OnCreate();
        view.Resize(640, 400);
        EXPECT_TRUE(doc.LoadSymbol(symbol, -1));
        blits = 0;
        parts.clear();
    }
};

bool SameBitmap(const pv::gfx::Bitmap& a, const pv::gfx::Bitmap& b) { return a == b; }

} // namespace

TEST(ChartDocument, LoadsIntoEveryViewAndKeepsTheChartWhenASymbolDoesNotLoad) {
    ChartWndScope scope;
    scope.data.refused = {"BAD"};
    OpenChart c("zel");
    EXPECT_EQ(c.doc.m_chart.m_symbol, "ZEL");
    EXPECT_EQ(c.doc.GetTitle(), "ZEL Company ZEL");
    const int n = c.doc.m_chart.GetBarCount(0);
    ASSERT_EQ(n, 600);
    EXPECT_EQ(c.view.m_layout.m_lastBar, n - 1);
    // the default 2 Year range ends at the newest bar and starts inside the data
    EXPECT_GE(c.view.m_layout.m_firstBar, 0);
    EXPECT_LT(c.view.m_layout.m_firstBar, n - 1);
    // the view painted something besides its background
    const pv::gfx::Bitmap& shot = *c.view.Buffer();
    std::set<uint32_t> colours;
    for (int y = 0; y < shot.Height(); y += 3)
        for (int x = 0; x < shot.Width(); x += 3) colours.insert(shot.Data()[y * shot.Width() + x]);
    EXPECT_GT(colours.size(), 4u);

    EXPECT_FALSE(c.doc.LoadSymbol("BAD", -1));
    EXPECT_EQ(c.doc.m_chart.m_symbol, "ZEL");
    EXPECT_EQ(c.doc.m_chart.GetBarCount(0), n);
}

TEST(ChartDocument, SymbolCase) {
    EXPECT_EQ(ChartSymbolCase("zel"), "ZEL");
    EXPECT_EQ(ChartSymbolCase("brk/a"), "BRK/A");
    EXPECT_EQ(ChartSymbolCase("Zel"), "Zel");
    EXPECT_EQ(ChartSymbolCase("$olv"), "$OLV");
    EXPECT_EQ(ChartSymbolCase("1234"), "1234");
}

TEST(ChartDocument, NoSymbolToOpenAndAnUnloadableOneAreTold) {
    ChartWndScope scope;
    scope.data.refused = {"BAD"};
    g_chartServices.symbolToOpen = [](std::string& s, int& id) {
        s.clear();
        id = -1;
    };
    CChartDoc empty;
    EXPECT_FALSE(empty.OnNewDocument());
    g_chartServices.symbolToOpen = [](std::string& s, int& id) {
        s = "bad";
        id = -1;
    };
    CChartDoc bad;
    EXPECT_FALSE(bad.OnNewDocument());
    ASSERT_EQ(scope.prompt.shown.size(), 2u);
    EXPECT_EQ(scope.prompt.shown[0], "No symbol found");
    EXPECT_EQ(scope.prompt.shown[1], "Unable to load data for symbol bad");
}

// Each change code with what it does to a chart; 11 and others do nothing.
TEST(ChartBroadcast, ChangeCodeTable) {
    ChartWndScope scope;
    OpenChart c;
    CHART_CHANGE_TARGET t;
    t.doc = &c.doc;
    t.view = &c.view;
    g_chartSettings.semiLog = 1;
    g_chartSettings.candleStick = 1;
    g_chartSettings.showAnnotations = 0;
    struct Case {
        int code;
        bool known;
        bool repaints;
    };
    const Case cases[] = {{0, true, true},  {1, true, true},  {2, true, true},  {3, true, true},
                          {4, true, true},  {5, true, true},  {6, true, false}, {7, true, true},
                          {8, true, false}, {9, true, true},  {10, true, true}, {11, false, false},
                          {-1, false, false}, {32870, false, false}, {33475, false, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.code);
        c.blits = 0;
        EXPECT_EQ(ApplyChartChange(t, k.code), k.known);
        EXPECT_EQ(c.blits > 0, k.repaints);
    }
    EXPECT_EQ(c.view.m_layout.m_semiLog, 1);
    EXPECT_EQ(c.doc.m_chart.m_semiLog, 1);
    EXPECT_EQ(c.view.m_layout.m_candlesticks, 1);
    EXPECT_EQ(c.view.m_layout.m_annotations[0], 0);
    // time ranges: 32871 2 Year .. 32874 50 Day
    EXPECT_TRUE(ApplyChartChange(t, 32874));
    EXPECT_EQ(c.view.m_layout.m_timeRange, 0);
    EXPECT_TRUE(ApplyChartChange(t, 32872));
    EXPECT_EQ(c.view.m_layout.m_timeRange, 2);
    // chart-macro views: 33125 is the first weekly view, which loads weekly bars
    EXPECT_TRUE(ApplyChartChange(t, 33125));
    EXPECT_EQ(c.view.m_layout.m_timeFrame, 1);
    EXPECT_EQ(c.view.m_layout.m_viewIndex, 0);
    EXPECT_GT(c.doc.m_chart.GetBarCount(1), 0);
    EXPECT_EQ(c.view.m_layout.m_lastBar, c.doc.m_chart.GetBarCount(1) - 1);
    // a view index beyond the macro's views changes nothing
    EXPECT_TRUE(ApplyChartChange(t, 33025 + 99));
    EXPECT_EQ(c.view.m_layout.m_timeFrame, 1);
    CHART_CHANGE_TARGET none;
    EXPECT_FALSE(ApplyChartChange(none, 0));
}

TEST(ChartBrowse, SkipsUnloadableSymbolsInListOrderAndStopsAfterOneRound) {
    ChartWndScope scope;
    scope.data.refused = {"BAD", "WORSE"};
    OpenChart c("START");
    std::deque<std::string> list = {"aaa", "BAD", "ccc", "WORSE"};
    size_t at = 0;
    int captions = 0, current = 0;
    g_chartServices.browseCount = [&] { return static_cast<int>(list.size()); };
    g_chartServices.browse = [&](bool next, std::string& s, int& id) {
        at = next ? (at + 1) % list.size() : (at + list.size() - 1) % list.size();
        s = list[at];
        id = -1;
        return true;
    };
    g_chartServices.updateListCaptions = [&] { ++captions; };
    g_chartServices.setCurrentSymbol = [&](const std::string&, int, CChartData*) { ++current; };
    c.view.m_isActiveFrame = [] { return true; };
    at = list.size() - 1;  // the next symbol is the first
    EXPECT_TRUE(c.view.Browse(true));
    EXPECT_EQ(c.doc.m_chart.m_symbol, "AAA");
    EXPECT_TRUE(c.view.Browse(true));  // BAD is skipped
    EXPECT_EQ(c.doc.m_chart.m_symbol, "CCC");
    ASSERT_EQ(scope.status.size(), 1u);
    EXPECT_EQ(scope.status[0], "Unable to load data for symbol BAD");
    EXPECT_TRUE(c.view.Browse(false));  // back: BAD skipped again
    EXPECT_EQ(c.doc.m_chart.m_symbol, "AAA");
    EXPECT_EQ(captions, 3);
    EXPECT_EQ(current, 3);
    // nothing of the list loads: the chart stays, at most count tries
    scope.data.refused = {"AAA", "BAD", "CCC", "WORSE"};
    scope.data.asked.clear();
    EXPECT_FALSE(c.view.Browse(true));
    EXPECT_EQ(c.doc.m_chart.m_symbol, "AAA");
    EXPECT_EQ(scope.data.asked.size(), list.size());
    EXPECT_EQ(captions, 4);
    // an empty list: nothing happens
    g_chartServices.browse = [](bool, std::string&, int&) { return false; };
    EXPECT_FALSE(c.view.Browse(true));
}

TEST(ChartBrowse, ShiftSpaceStepsTheWorkListWithoutCaptionsOrOtherFrames) {
    ChartWndScope scope;
    scope.data.refused = {"BAD"};
    OpenChart c("START");
    std::deque<std::string> work = {"BAD", "eee", "fff"};
    size_t at = work.size() - 1;
    int captions = 0, others = 0, current = 0, activeSteps = 0;
    g_chartServices.workListCount = [&] { return static_cast<int>(work.size()); };
    g_chartServices.browseWorkList = [&](std::string& s, int& id) {
        at = (at + 1) % work.size();
        s = work[at];
        id = -1;
        return true;
    };
    g_chartServices.browse = [&](bool, std::string&, int&) { return ++activeSteps, false; };
    g_chartServices.updateListCaptions = [&] { ++captions; };
    g_chartServices.browseOtherFrames = [&](const void*, bool) { ++others; };
    g_chartServices.setCurrentSymbol = [&](const std::string&, int, CChartData*) { ++current; };
    c.view.m_isActiveFrame = [] { return true; };
    EXPECT_TRUE(c.view.BrowseWorkList());  // BAD is skipped
    EXPECT_EQ(c.doc.m_chart.m_symbol, "EEE");
    EXPECT_EQ(current, 1);
    EXPECT_EQ(captions, 0);
    EXPECT_EQ(others, 0);
    EXPECT_EQ(activeSteps, 0);  // the active list is not moved
    // nothing of the work list loads: at most its count tries
    scope.data.refused = {"BAD", "EEE", "FFF"};
    scope.data.asked.clear();
    EXPECT_FALSE(c.view.BrowseWorkList());
    EXPECT_EQ(c.doc.m_chart.m_symbol, "EEE");
    EXPECT_EQ(scope.data.asked.size(), work.size());
    // no work list service: nothing happens
    g_chartServices.browseWorkList = nullptr;
    EXPECT_FALSE(c.view.BrowseWorkList());
}

TEST(ChartFrameSizing, PaneRectanglesByFrameType) {
    const int w = 1001, h = 601;
    const float p1 = 0.3f, p2 = 0.6f;
    const int c1 = 300, r1 = 180, c2 = 600, r2 = 360;
    struct Case {
        int type;
        std::vector<Rect> rects;
    };
    const Case cases[] = {
        {0, {{0, 0, w, h}}},
        {1, {{0, 0, c1, h}, {c1, 0, w, h}}},
        {2, {{0, 0, w, r1}, {0, r1, w, h}}},
        {3, {{0, 0, c1, h}, {c1, 0, w, r2}, {c1, r2, w, h}}},
        {4, {{0, 0, w, r1}, {0, r1, c2, h}, {c2, r1, w, h}}},
        {5, {{0, 0, c1, r2}, {0, r2, c1, h}, {c1, 0, w, h}}},
        {6, {{0, 0, c2, r1}, {c2, 0, w, r1}, {0, r1, w, h}}},
        {7, {{0, 0, c1, r2}, {c1, 0, w, r2}, {0, r2, c1, h}, {c1, r2, w, h}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type);
        const std::vector<Rect> got = ChartPaneRects(k.type, w, h, p1, p2);
        ASSERT_EQ(got.size(), k.rects.size());
        EXPECT_EQ(static_cast<int>(got.size()), ChartPaneCount(k.type));
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].left, k.rects[i].left) << i;
            EXPECT_EQ(got[i].top, k.rects[i].top) << i;
            EXPECT_EQ(got[i].right, k.rects[i].right) << i;
            EXPECT_EQ(got[i].bottom, k.rects[i].bottom) << i;
        }
    }
    // a splitter drag: the first column or row over the client extent
    float a = 0.5f, b = 0.5f;
    ChartProportionsAfterDrag(4, 800, 400, 100, 200, &a, &b);
    EXPECT_FLOAT_EQ(a, 0.25f);
    EXPECT_FLOAT_EQ(b, 0.25f);
    ChartProportionsAfterDrag(3, 0, 400, 100, 100, &a, &b);  // no width: p1 kept
    EXPECT_FLOAT_EQ(a, 0.25f);
    EXPECT_FLOAT_EQ(b, 0.25f);
    int tf = -1, view = -1;
    EXPECT_TRUE(MacroViewOfCommand(33401 + 3, &tf, &view));
    EXPECT_EQ(tf, 5);
    EXPECT_EQ(view, 3);
    EXPECT_FALSE(MacroViewOfCommand(33475, &tf, &view));
}

TEST(ChartFrameTemplates, ChoiceMemoryAndPersistence) {
    ChartWndScope scope;
    pvtest::TempDir dir;
    theApp.m_profile.Choose(dir.Path(), dir / "registry");
    g_config.m_userTemplates.clear();
    for (auto& t : g_config.m_defaultTemplates) t = CHART_TEMPLATE();
    g_config.m_defaultTemplates[6].m_name = "2x1 h";
    g_config.m_defaultTemplates[6].m_frameType = 6;
    auto named = std::make_unique<CHART_TEMPLATE>();
    named->m_name = "Weekly Pair";
    named->m_frameType = 1;
    named->m_panes[1].m_interval = 1;
    named->m_pct1 = 0.7f;
    g_config.m_userTemplates.push_back(std::move(named));

    // the frame type of "Current Layout" with its default template
    g_config.m_currentLayout = 6;
    g_config.m_currentLayoutName.clear();
    CChartDoc doc;
    CChartFrameCore frame;
    frame.m_doc = &doc;
    frame.ChooseTemplate();
    EXPECT_EQ(frame.m_frameType, 6);
    EXPECT_EQ(frame.m_fromNamed, 0);
    EXPECT_EQ(frame.m_tmpl.m_name, "2x1 h");
    // a function key with the lower view (pane 2) active is remembered in
    // pane 2 of the default template of type 6
    CChartViewCore lower(&doc);
    lower.OnCreate();
    frame.SelectMacroView(33125, &lower, 2);
    frame.SelectTimeRange(32873, &lower, 2);
    EXPECT_EQ(g_config.m_defaultTemplates[6].m_panes[2].m_interval, 1);
    EXPECT_EQ(g_config.m_defaultTemplates[6].m_panes[2].m_timeFrame, 1);
    EXPECT_EQ(frame.m_tmpl.m_panes[2].m_interval, 1);
    // dragging a bar stores the proportions in the default template too
    frame.OnSplitterMoved(1000, 500, 100, 250);
    EXPECT_FLOAT_EQ(g_config.m_defaultTemplates[6].m_pct1, 0.2f);
    EXPECT_FLOAT_EQ(g_config.m_defaultTemplates[6].m_pct2, 0.25f);
    // the default templates are written to the profile and read back
    g_config.SaveDefaultChartTemplates();
    CHART_TEMPLATE back;
    g_config.LoadChartTemplate(7, &back, 1);
    EXPECT_EQ(back.m_panes[2].m_interval, 1);
    EXPECT_EQ(back.m_panes[2].m_timeFrame, 1);
    EXPECT_NEAR(back.m_pct1, 0.2f, 0.001);

    // a named template wins and is never changed by the panes or a drag
    g_config.m_currentLayoutName = "weekly pair";
    CChartFrameCore fromNamed;
    fromNamed.ChooseTemplate();
    EXPECT_EQ(fromNamed.m_fromNamed, 1);
    EXPECT_EQ(fromNamed.m_frameType, 1);
    EXPECT_FLOAT_EQ(fromNamed.m_work[0], 0.7f);
    const CHART_TEMPLATE before = g_config.m_defaultTemplates[1];
    fromNamed.SelectMacroView(33225, &lower, 0);
    fromNamed.OnSplitterMoved(1000, 500, 400, 0);
    EXPECT_FLOAT_EQ(fromNamed.m_work[0], 0.4f);
    EXPECT_EQ(g_config.m_defaultTemplates[1], before);
    // choosing "Simple" twice: the second time changes nothing
    EXPECT_TRUE(fromNamed.ChangeArrangement(kFirstFrameTypeCommand));
    EXPECT_FALSE(fromNamed.ChangeArrangement(kFirstFrameTypeCommand));
    EXPECT_EQ(g_config.m_currentLayout, 0);
    EXPECT_TRUE(g_config.m_currentLayoutName.empty());
    // a template index beyond the list is ignored
    EXPECT_FALSE(fromNamed.ChangeArrangement(kFirstChartTemplateCommand + 1));
    EXPECT_TRUE(fromNamed.ChangeArrangement(kFirstChartTemplateCommand));
    EXPECT_EQ(fromNamed.m_frameType, 1);
    g_config.m_userTemplates.clear();
    g_config.m_currentLayout = 0;
    g_config.m_currentLayoutName.clear();
}

TEST(SymbolEntry, PlanOfOneOrSeveralSymbols) {
    SYMBOL_ENTRY e;
    e.symbol = "IBM, MSFT, AAPL";
    e.securityId = 77;
    for (const char* text : {"IBM, MSFT, AAPL", "IBM,MSFT,AAPL"}) {
        e.symbol = text;
        const SYMBOL_ENTRY_PLAN p = PlanSymbolEntry(e, 'I', true);
        ASSERT_EQ(p.steps.size(), 3u) << text;
        EXPECT_TRUE(p.steps[0].intoActiveChart);
        EXPECT_FALSE(p.steps[1].intoActiveChart);
        EXPECT_EQ(p.steps[2].symbol, "AAPL");
        EXPECT_EQ(p.steps[0].securityId, 0);  // a list has no security id
        EXPECT_TRUE(p.tile);
    }
    e.symbol = "IBM";
    // opened by 0 (Create/Chart): a new window even with a chart active
    SYMBOL_ENTRY_PLAN p = PlanSymbolEntry(e, 0, true);
    ASSERT_EQ(p.steps.size(), 1u);
    EXPECT_FALSE(p.steps[0].intoActiveChart);
    EXPECT_EQ(p.steps[0].securityId, 77);
    EXPECT_FALSE(p.tile);
    p = PlanSymbolEntry(e, 'I', false);
    EXPECT_FALSE(p.steps[0].intoActiveChart);
    e.symbol.clear();
    EXPECT_TRUE(PlanSymbolEntry(e, 'I', true).steps.empty());
}

TEST(DocumentTemplates, TenInOrderAndFilesByExtension) {
    ChartWndScope scope;
    CDocTemplates list;
    list.RegisterAll();
    ASSERT_EQ(list.Templates().size(), 10u);
    const int order[] = {129, 130, 135, 134, 132, 137, 149, 148, 139, 140};
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(list.Templates()[i].resource, order[i]);
    const DOC_TEMPLATE& chart = list.Templates()[0];
    EXPECT_EQ(chart.FileFilter(), "KESTRO Charts (*.ich)");
    EXPECT_EQ(chart.Extension(), ".ICH");
    EXPECT_EQ(chart.FileTypeId(), "KESTRO.Chart");
    ASSERT_NE(list.ForFile("/home/u/ibm.ich"), nullptr);
    EXPECT_EQ(list.ForFile("/home/u/ibm.ich")->resource, 129);
    EXPECT_EQ(list.ForFile("page.html")->resource, 148);
    EXPECT_EQ(list.ForFile("/a.dir/noext"), nullptr);
    EXPECT_EQ(list.ForFile("x.bin"), nullptr);
    // an opener given before registration is kept
    int opened = 0;
    list.Find(129)->open = [&](const std::string&) { return ++opened > 0; };
    list.RegisterAll();
    EXPECT_TRUE(list.OpenDocumentFile("a.ICH"));
    EXPECT_EQ(opened, 1);
    // a list file: its windows are not built, the user is told
    EXPECT_FALSE(list.OpenDocumentFile("my.lst"));
    EXPECT_FALSE(list.OpenDocumentFile("my.xyz"));
    EXPECT_EQ(scope.prompt.shown.size(), 2u);
}

TEST(ChartViewBuffer, LastBarAndXorLinesRepaintOnlyTheirPart) {
    ChartWndScope scope;
    OpenChart c;
    c.view.SetTimeRange(0);  // 50 days: wide bars
    const pv::gfx::Bitmap before = *c.view.Buffer();
    const Rect col = c.view.LastBarRect();
    ASSERT_FALSE(col.IsEmpty());
    EXPECT_GE(col.right, c.view.m_layout.BarToX(c.view.m_layout.m_lastBar));
    // a trade inside the range repaints the last bar's column only
    c.doc.m_chart.m_data.ClearNewHighLowFlags();
    c.blits = 0;
    c.parts.clear();
    EXPECT_EQ(c.view.InvalidateLastBar(0, 0), CChartViewCore::Repaint::LastBar);
    ASSERT_EQ(c.parts.size(), 1u);
    EXPECT_EQ(c.parts[0].left, col.left);
    EXPECT_EQ(c.parts[0].right, col.right);
    EXPECT_TRUE(SameBitmap(before, *c.view.Buffer()));
    // a new high of the shown range repaints everything
    c.doc.m_chart.m_data.m_newHighLow[0][0] = 1;
    c.parts.clear();
    EXPECT_EQ(c.view.InvalidateLastBar(0, 0), CChartViewCore::Repaint::All);
    EXPECT_TRUE(c.parts.empty());
    c.doc.m_chart.m_data.ClearNewHighLowFlags();
    // the last bar scrolled out of view: nothing
    c.view.m_layout.m_lastBar -= 5;
    EXPECT_EQ(c.view.InvalidateLastBar(0, 0), CChartViewCore::Repaint::None);
    c.view.m_layout.m_lastBar += 5;
    // an XOR rubber line drawn twice leaves the buffer as it was
    c.view.Paint();
    const pv::gfx::Bitmap painted = *c.view.Buffer();
    c.view.DrawRubberLine(20, 30, 400, 250);
    EXPECT_FALSE(SameBitmap(painted, *c.view.Buffer()));
    c.view.DrawRubberLine(20, 30, 400, 250);
    int diff = 0, fx = -1, fy = -1;
    for (int y = 0; y < painted.Height(); ++y)
        for (int x = 0; x < painted.Width(); ++x)
            if (painted.GetPixel(x, y) != c.view.Buffer()->GetPixel(x, y)) {
                if (!diff++) fx = x, fy = y;
            }
    EXPECT_EQ(diff, 0) << fx << "," << fy << " " << std::hex << painted.GetPixel(fx, fy) << " "
                       << c.view.Buffer()->GetPixel(fx, fy);
}

TEST(ChartView, IntradayDaysAndHistoryReplies) {
    EXPECT_EQ(IntradayHistoryDays(3, true), 5);
    EXPECT_EQ(IntradayHistoryDays(4, true), 8);
    EXPECT_EQ(IntradayHistoryDays(5, true), 15);
    EXPECT_EQ(IntradayHistoryDays(6, true), 29);
    EXPECT_EQ(IntradayHistoryDays(6, false), 30);
    EXPECT_EQ(IntradayHistoryDays(0, true), 0);
    ChartWndScope scope;
    OpenChart c;
    // a reply of another kind, or for a daily view, is ignored
    c.blits = 0;
    c.view.OnHistoryReply(4, nullptr);
    c.view.OnHistoryReply(1, nullptr);
    EXPECT_EQ(c.blits, 0);
    // switching to Hourly asks the hub (when it runs on the feed) for 30 days
    std::vector<int> asked;
    g_chartServices.requestIntradayHistory = [&](const std::string&, int tf, int days, pv::HWND) {
        asked = {tf, days};
        return true;
    };
    c.view.SelectView(6, 0);
    EXPECT_EQ(asked, (std::vector<int>{6, 30}));
}

namespace {

// The quote hub as the frame sees it: it fills a subscription with its own
// record and counts the drops.
class FakeHub : public pv::MessageTarget {
public:
    pv::LRESULT WndProc(pv::UINT message, pv::WPARAM, pv::LPARAM lParam) override {
        if (message == WM_QF_SUBSCRIBE) {
            auto* request = reinterpret_cast<QUOTE_REQUEST*>(lParam);
            symbols.push_back(request->symbol);
            request->quote = &record;
            return 0;
        }
        if (message == WM_QF_UNSUBSCRIBE_ALL) ++drops;
        return 0;
    }
    RTQUOTE record{};
    std::vector<std::string> symbols;
    int drops = 0;
};

} // namespace

TEST(ChartFrameQuotes, FirstPricedTradeMergesAndRepaintsThenTradesRepaintTheLastBar) {
    ChartWndScope scope;
    FakeHub hub;
    g_hQuoteFactory = hub.GetSafeHwnd();
    CChartFrameCore frame;
    OpenChart c;
    frame.m_doc = &c.doc;
    c.doc.m_frame = &frame;
    // the subscription's first quote has no price yet: no merge at load
    ASSERT_TRUE(c.doc.LoadSymbol("ZEL", -1));
    ASSERT_EQ(hub.symbols, (std::vector<std::string>{"ZEL"}));
    EXPECT_EQ(frame.m_subscribed, 1);
    EXPECT_EQ(frame.m_noPriceYet, 1);
    c.view.SetTimeRange(0);
    // quotes of another record, without a trade or without an update mark: dropped
    RTQUOTE other = hub.record;
    other.last = 30;
    other.updated = 1;
    c.blits = 0;
    frame.OnQuoteChange(100, &other);
    hub.record.last = 30;
    hub.record.updated = 1;
    frame.OnQuoteChange(0, &hub.record);
    hub.record.updated = 0;
    frame.OnQuoteChange(100, &hub.record);
    EXPECT_EQ(c.blits, 0);
    // the first priced trade: merged, studies recomputed, everything repainted
    hub.record.updated = 1;
    hub.record.high = hub.record.low = 30;
    c.parts.clear();
    frame.OnQuoteChange(100, &hub.record);
    EXPECT_EQ(frame.m_noPriceYet, 0);
    EXPECT_GT(c.blits, 0);
    EXPECT_TRUE(c.parts.empty());  // whole view
    // a later trade inside the range: only the last bar's column
    c.blits = 0;
    c.parts.clear();
    frame.OnQuoteChange(100, &hub.record);
    EXPECT_EQ(c.blits, 1);
    ASSERT_EQ(c.parts.size(), 1u);
    EXPECT_EQ(c.parts[0].left, c.view.LastBarRect().left);
    // "Set Last Date" drops the live quote at the next load
    frame.m_setLastDate = 1;
    frame.m_lastDate = 20260630;
    ASSERT_TRUE(c.doc.LoadSymbol("ZEL", -1));
    EXPECT_EQ(hub.drops, 1);
    EXPECT_EQ(frame.m_subscribed, 0);
    EXPECT_EQ(c.doc.m_chart.m_setLastDate, 1);
    EXPECT_EQ(c.doc.m_chart.m_lastDate, 20260630);
    frame.OnDestroy();
    c.doc.m_frame = nullptr;
    g_hQuoteFactory = nullptr;
}

// The application runs auto-browse on the frame's timer 1: each tick browses
// the active view to the next list symbol, never while a step runs.
TEST(ChartFrameAutoBrowse, EachTimerTickBrowsesOnce) {
    ChartWndScope scope;
    pv::FakeEventLoop loop;
    loop.MakeCurrent();
    OpenChart c;
    CChartFrameCore frame;
    frame.m_doc = &c.doc;
    frame.activeView = [&c]() -> CChartViewCore* { return &c.view; };
    std::vector<std::string> list = {"AAA", "BBB", "CCC"};
    size_t at = 0;
    g_chartServices.browseCount = [&] { return 3; };
    g_chartServices.browse = [&](bool, std::string& s, int& id) {
        s = list[at++ % 3];
        id = -1;
        return true;
    };
    ASSERT_NE(pv::SetTimer(frame.GetSafeHwnd(), kAutoBrowseTimer, 2000), 0u);
    loop.AdvanceTime(1999);
    EXPECT_EQ(c.doc.m_chart.m_symbol, "ZEL");  // not browsing yet: the flag is off
    frame.m_autoBrowse = 1;
    loop.AdvanceTime(1);
    EXPECT_EQ(c.doc.m_chart.m_symbol, "AAA");
    loop.AdvanceTime(2000);
    EXPECT_EQ(c.doc.m_chart.m_symbol, "BBB");
    frame.m_autoBrowseReady = 0;  // a step still running
    loop.AdvanceTime(2000);
    EXPECT_EQ(c.doc.m_chart.m_symbol, "BBB");
    pv::KillTimer(frame.GetSafeHwnd(), kAutoBrowseTimer);
}
