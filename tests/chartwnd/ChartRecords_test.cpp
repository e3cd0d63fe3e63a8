// What the chart view's mouse tools leave behind, without a toolkit or a
// server: zoom arithmetic, dates and prices of records from screen points
// (bar and point & figure views), area statistics, Fibonacci levels, the
// crosshair, Gann days, markup text and refused saves kept locally.
#include "tests/chartwnd/support/ChartWndFixture.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "chart/ChartSettings.h"
#include "chartwnd/AnnotationDlg.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartTools.h"
#include "chartwnd/ChartToolOps.h"
#include "chartwnd/ChartViewCore.h"
#include "chartwnd/MiniTable.h"
#include "chartwnd/StopLossDlg.h"
#include "chartwnd/TrendlineDlg.h"
#include "platform/base/Paths.h"
#include "platform/gfx/ImageWriter.h"
#include "tests/platform_base/support/TempDir.h"

#include <gtest/gtest.h>

using chartwnd_test::ChartWndScope;
using pv::gfx::Point;
using pv::gfx::Rect;

namespace {

// A loaded 800 x 500 daily chart of generated bars; settings and the local
// trendline store in a folder of the test's own.
struct RecordsChart {
    pvtest::TempDir home;
    pvtest::EnvVar xdg{"XDG_CONFIG_HOME", home.Path().c_str()};
    ChartWndScope scope;
    CChartDoc doc;
    CChartViewCore view{&doc};
    CKestroChart& chart = doc.m_chart;
    CChartLayout& L = view.m_layout;

    explicit RecordsChart(int bars = 600) {
        theApp.m_profile.Choose(home.Path(), home / "registry");
        scope.data.SetDataPath(home.Path().c_str());
        scope.data.bars = bars;
        g_config.m_trendlineCreateAccess = 0;
        g_config.m_stopLossPct = 20;
        g_config.m_stopLossSave = 0;
        view.OnCreate();
        view.Resize(800, 500);
        EXPECT_TRUE(doc.LoadSymbol("ZEL", -1));
    }
    ~RecordsChart() {
        CAddTrendDlg::s_runner = nullptr;
        CStopLossDlg::s_runner = nullptr;
        CAddAnnDlg::s_runner = nullptr;
    }
    int Count() const { return chart.GetBarCount(L.m_timeFrame); }
    int DateOf(int bar) const {
        CKestroDay d;
        chart.GetBarDate(d, L.m_timeFrame, bar);
        return d.GetYmd();
    }
    void ShowBars(int first, int last) {
        L.m_firstBar = first;
        L.m_lastBar = last;
        L.CalcBarWidth();
        view.Paint();
    }
};

// The colours of two pictures (exclusive-or drawing leaves the alpha byte
// aside).
bool SamePixels(const pv::gfx::Bitmap& a, const pv::gfx::Bitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
    return true;
}

} // namespace

// Zoom in halves the bars round the context bar, which keeps its place; the
// data's ends and the 20-bar floor hold, and the tool mode follows.
TEST(ChartRecordsZoom, ZoomInAndOutTable) {
    RecordsChart c;
    const int n = c.Count();
    const int e = c.chart.GetEarliestRangeStart(0);
    struct Case {
        int first, last;
        double at;  // context x as a fraction of the plot width
        bool zoomIn;
        bool changes;
    };
    const Case cases[] = {
        {n - 200, n - 1, 0.5, true, true},   // middle
        {n - 200, n - 1, 0.98, true, true},  // near the newest bar: stays inside the data
        {e, e + 199, 0.02, true, true},      // near the earliest range start
        {n - 21, n - 1, 0.5, true, true},    // last - first = 20: still zooms
        {n - 20, n - 1, 0.5, true, false},   // last - first = 19: too few bars
        {n - 100, n - 1, 0.5, false, true},  // zoom out doubles
        {e, n - 1, 0.5, false, false},       // everything shown
    };
    for (const Case& k : cases) {
        c.ShowBars(k.first, k.last);
        const int shown = k.last - k.first + 1;
        c.view.m_contextPoint = {c.L.m_plotLeft + static_cast<int>((c.L.m_plotRight - c.L.m_plotLeft) * k.at), 100};
        const int bar = c.L.XToBar(c.view.m_contextPoint.x);
        const bool changed = k.zoomIn ? OnZoomIn(c.view) : ZoomOutAtPoint(c.view);
        EXPECT_EQ(changed, k.changes) << k.first << ".." << k.last << " at " << k.at;
        EXPECT_GE(c.L.m_firstBar, std::min(k.first, e));
        EXPECT_LE(c.L.m_lastBar, n - 1);
        EXPECT_EQ(c.L.m_followLastBar, 0);
        if (!changed) {
            EXPECT_EQ(c.L.m_firstBar, k.first);
            EXPECT_EQ(c.L.m_lastBar, k.last);
            continue;
        }
        const int want = k.zoomIn ? shown / 2 : std::min(2 * (k.last - k.first) + 2, n - e);
        EXPECT_EQ(c.L.m_lastBar - c.L.m_firstBar + 1, want);
        EXPECT_GE(c.L.m_firstBar, e);
        // the bar under the cursor keeps its place unless an end of the data moved the range
        if (c.L.m_firstBar > e && c.L.m_lastBar < n - 1) {
            EXPECT_NEAR(c.L.XToBar(c.view.m_contextPoint.x), bar, 1);
        }
    }
    // a zoom in leaving fewer than 20 bars switches to zoom out; showing all switches back
    c.ShowBars(n - 30, n - 1);
    c.view.m_contextPoint = {400, 100};
    ASSERT_TRUE(OnZoomIn(c.view));
    EXPECT_EQ(ModeAfterZoom(c.view, 2), 3);
    c.ShowBars(e, n - 1);
    EXPECT_EQ(ModeAfterZoom(c.view, 3), 2);
    c.ShowBars(n - 100, n - 1);
    EXPECT_EQ(ModeAfterZoom(c.view, 3), 3);
    EXPECT_EQ(ModeAfterZoom(c.view, 2), 2);
}

TEST(ChartRecordsZoom, ZoomToSelectionTakesTheBarCentresInsideTheSpan) {
    RecordsChart c;
    const int n = c.Count();
    c.ShowBars(n - 100, n - 1);
    const int x1 = c.L.BarToX(n - 80), x2 = c.L.BarToX(n - 41);
    EXPECT_TRUE(ZoomToSelection(c.view, x2, x1));  // either direction
    EXPECT_EQ(c.L.m_firstBar, n - 80);
    EXPECT_EQ(c.L.m_lastBar, n - 41);
    // a span holding no bar centre leaves the range
    c.ShowBars(n - 100, n - 1);
    const int mid = c.L.BarToX(n - 50);
    EXPECT_FALSE(ZoomToSelection(c.view, mid + 1, mid + 2));
    EXPECT_FALSE(ZoomToSelection(c.view, mid, mid));
    EXPECT_EQ(c.L.m_firstBar, n - 100);
    // nothing on a point and figure view
    c.L.m_pointFigure = 1;
    EXPECT_FALSE(ZoomToSelection(c.view, x1, x2));
    EXPECT_FALSE(OnZoomIn(c.view));
    EXPECT_FALSE(ZoomOutAtPoint(c.view));
}

// A line drawn with the trendline tool asks the Add Trendline dialog only
// when the chart option says so; the one-shot line of "Add Trend&line"
// always asks it.
TEST(ChartRecordsPoints, TheOneShotTrendlineToolAlwaysAsksTheDialog) {
    RecordsChart c;
    const int n = c.Count();
    c.ShowBars(n - 100, n - 1);
    ASSERT_EQ(g_chartSettings.GetChartOption(8), 0);
    int asked = 0;
    CAddTrendDlg::s_runner = [&](CAddTrendDlg&) {
        ++asked;
        return pv::IDCANCEL;
    };
    const int y = (c.L.m_plotTop + c.L.m_plotBottom) / 2;
    const auto drag = [&] {
        const int x1 = c.L.BarToX(n - 60), x2 = c.L.BarToX(n - 20);
        c.view.Tools().OnLButtonDown({x1, y});
        c.view.Tools().OnMouseMove({(x1 + x2) / 2, y - 10}, true);
        c.view.Tools().OnMouseMove({x2, y - 20}, true);
        c.view.Tools().OnLButtonUp({x2, y - 20});
    };
    const int before = c.chart.GetTrendlineCount();
    c.view.Tools().SetTool(1);
    drag();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(c.chart.GetTrendlineCount(), before + 1);
    c.view.Tools().SetOneShotTrendline();
    drag();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(c.chart.GetTrendlineCount(), before + 1);  // cancelled
    EXPECT_EQ(g_config.GetChartTool(), 0);
}

// Records from a bar chart: dates of the bars under the x coordinates, prices
// through the price pane's scale, defaults of each kind.
TEST(ChartRecordsPoints, TrendlineMarkupAndStopLossFromBarChartPoints) {
    RecordsChart c;
    const int n = c.Count();
    c.ShowBars(n - 100, n - 1);
    const int xa = c.L.BarToX(n - 60), xb = c.L.BarToX(n - 20);
    const int ya = c.L.m_snapTop + 40, yb = c.L.m_snapBottom - 30;

    // the server refuses (there is none): the line is kept on the chart and
    // in the local trendline store, and the user is told
    const int before = c.chart.GetTrendlineCount();
    AddTrendlineFromPoints(c.view, xa, ya, xb, yb, false);
    ASSERT_EQ(c.chart.GetTrendlineCount(), before + 1);
    const CTrendline& t = *c.chart.GetTrendline(before);
    EXPECT_EQ(t.m_startDay.GetYmd(), c.DateOf(n - 60));
    EXPECT_EQ(t.m_endDay.GetYmd(), c.DateOf(n - 20));
    EXPECT_FLOAT_EQ(t.m_startPrice, static_cast<float>(c.L.YToValue(ya)));
    EXPECT_FLOAT_EQ(t.m_endPrice, static_cast<float>(c.L.YToValue(yb)));
    EXPECT_EQ(t.m_extend, 0);
    EXPECT_EQ(t.m_intervalKind, 0);
    EXPECT_EQ(t.m_symbol, "ZEL");
    ASSERT_EQ(c.scope.prompt.shown.size(), 1u);
    EXPECT_NE(c.scope.prompt.shown[0].find("kept in the local trendline store"), std::string::npos);
    CTrendlineList local;
    c.scope.data.LoadTrendlines("ZEL", &local);
    ASSERT_EQ(local.size(), 1u);
    EXPECT_EQ(local[0]->m_startDay, t.m_startDay);

    // a second point right of the last bar shown extends; a user stop always does
    AddTrendlineFromPoints(c.view, xa, ya, c.L.m_plotRight, ya, false);
    EXPECT_EQ(c.chart.GetTrendline(before + 1)->m_extend, 1);
    EXPECT_EQ(c.chart.GetTrendline(before + 1)->m_endDay.GetYmd(), c.DateOf(n - 1));
    AddTrendlineFromPoints(c.view, xa, ya, xa + 30, ya, true);
    const CTrendline& stop = *c.chart.GetTrendline(before + 2);
    EXPECT_EQ(stop.m_extend, 1);
    EXPECT_EQ(stop.m_style, 2);
    EXPECT_EQ(stop.m_bold, 1);

    // a rectangle markup widened to the bar centres, owner and kind fields
    const Rect box{xa + 2, ya, xb - 2, yb};
    const int m = AddMarkupFromRect(c.view, 14, box, {box.left, box.top}, {box.right, box.bottom});
    ASSERT_GE(m, 0);
    const CTrendline& mk = *c.chart.m_markups[static_cast<size_t>(m)];
    EXPECT_EQ(mk.m_style, 3);
    EXPECT_EQ(mk.m_intervalKind, 2);
    EXPECT_EQ(mk.m_category, 9);
    EXPECT_EQ(mk.m_saved, 0);
    EXPECT_EQ(mk.m_startDay.GetYmd(), c.DateOf(c.L.XToBar(box.left)));
    EXPECT_FLOAT_EQ(mk.m_startPrice, static_cast<float>(c.L.YToValue(ya)));
    EXPECT_FLOAT_EQ(mk.m_endPrice, static_cast<float>(c.L.YToValue(yb)));
    // an arrow keeps its direction: start at the press, end at the release
    const int a = AddMarkupFromRect(c.view, 18, {xa, ya, xb, yb}, {xb, yb}, {xa, ya});
    EXPECT_EQ(c.chart.m_markups[static_cast<size_t>(a)]->m_startDay.GetYmd(), c.DateOf(n - 20));
    EXPECT_EQ(c.chart.m_markups[static_cast<size_t>(a)]->m_style, 5);
    // shapes of 2 pixels or less make nothing
    EXPECT_EQ(AddMarkupFromRect(c.view, 13, {xa, ya, xa + 2, ya + 40}, {}, {}), -1);

    // a markup made while "Show Markup" is off switches it on
    g_chartSettings.showMarkup = 0;
    EXPECT_GE(AddMarkupFromRect(c.view, 12, box, {}, {}), 0);
    EXPECT_EQ(g_chartSettings.showMarkup, 1);

    // stop/loss: a percentage of 0 is stored as 20 and written back
    CStopLossDlg::s_runner = [](CStopLossDlg& v) {
        EXPECT_EQ(v.m_percent, 20);
        EXPECT_EQ(v.m_extend, 0);
        v.m_percent = 0;
        v.m_extend = 1;
        return pv::IDOK;
    };
    g_config.m_stopLossPct = 20;
    ASSERT_TRUE(AddStopLossFromSpan(c.view, xb, xa));
    const CTrendline& sl = *c.chart.m_stopLosses.back();
    EXPECT_FLOAT_EQ(sl.m_startPrice, 20.0f);
    EXPECT_EQ(sl.m_extend, 1);
    EXPECT_EQ(sl.m_startDay.GetYmd(), c.DateOf(n - 60));
    EXPECT_EQ(sl.m_endDay.GetYmd(), c.DateOf(n - 1));
    CStopLossDlg::s_runner = [](CStopLossDlg& v) {
        v.m_percent = 12;
        return pv::IDOK;
    };
    ASSERT_TRUE(AddStopLossFromSpan(c.view, xa, xb));
    EXPECT_EQ(g_config.m_stopLossPct, 12);
    EXPECT_EQ(theApp.GetProfileInt("Settings", "Stoploss Pct", 0), 12);
    CStopLossDlg::s_runner = [](CStopLossDlg&) { return pv::IDCANCEL; };
    const size_t stops = c.chart.m_stopLosses.size();
    EXPECT_FALSE(AddStopLossFromSpan(c.view, xa, xb));
    EXPECT_EQ(c.chart.m_stopLosses.size(), stops);
}

TEST(ChartRecordsPoints, AddTrendlineDialogOffersHorizontalPricesAndCancels) {
    RecordsChart c;
    const int n = c.Count();
    c.ShowBars(n - 100, n - 1);
    g_chartSettings.chartOptions[8] = 1;
    const int b1 = n - 60, b2 = n - 30;
    const int y = (c.L.m_snapTop + c.L.m_snapBottom) / 2;
    CAddTrendDlg seen;
    CAddTrendDlg::s_runner = [&](CAddTrendDlg& v) {
        seen = v;
        v.m_priceChanged = 1;
        v.m_linePrice = v.m_highRange;
        v.m_access = 1;
        return pv::IDOK;
    };
    const int count = c.chart.GetTrendlineCount();
    AddTrendlineFromPoints(c.view, c.L.BarToX(b1), y, c.L.BarToX(b2), y, false);
    float high = 0, low = 0, unused = 0;
    c.chart.GetRangeHighLow(0, 2, b1, b2, &high, &unused);
    c.chart.GetRangeHighLow(0, 3, b1, b2, &unused, &low);
    EXPECT_EQ(seen.m_pricePointsGiven, 1);
    EXPECT_FLOAT_EQ(seen.m_highRange, high);
    EXPECT_FLOAT_EQ(seen.m_lowRange, low);
    EXPECT_FLOAT_EQ(seen.m_highPoint, c.chart.GetSeries(0, 2)[b1]);
    EXPECT_FLOAT_EQ(seen.m_lastPoint, c.chart.GetSeries(0, 0)[b1]);
    EXPECT_EQ(seen.m_autoColour, 1);
    ASSERT_EQ(c.chart.GetTrendlineCount(), count + 1);
    const CTrendline& t = *c.chart.GetTrendline(count);
    EXPECT_FLOAT_EQ(t.m_startPrice, high);
    EXPECT_FLOAT_EQ(t.m_endPrice, high);
    EXPECT_EQ(t.m_access, 1);
    EXPECT_EQ(g_config.m_trendlineCreateAccess, 1);
    EXPECT_EQ(theApp.GetProfileInt("Settings", "Trendline Create Access", 0), 1);
    // cancelled: nothing made; the line showed while the dialog was open and
    // the picture is as it was afterwards
    c.view.Paint();
    const pv::gfx::Bitmap before = *c.view.Buffer();
    bool showing = false;
    CAddTrendDlg::s_runner = [&](CAddTrendDlg&) {
        showing = !SamePixels(*c.view.Buffer(), before);
        return pv::IDCANCEL;
    };
    AddTrendlineFromPoints(c.view, c.L.BarToX(b1), y, c.L.BarToX(b2), y - 20, false);
    EXPECT_TRUE(showing);
    EXPECT_TRUE(SamePixels(*c.view.Buffer(), before));
    EXPECT_EQ(c.chart.GetTrendlineCount(), count + 1);
    EXPECT_FALSE(RecordState(c.view).pending[0]);
}

// The parallel markup lines on a 5-minute chart: interval kind 1, time frame
// and category 0, style 4.
TEST(ChartRecordsPoints, ParallelMarkupPairOnAnIntradayFrame) {
    RecordsChart c;
    c.L.m_timeFrame = 4;
    const TOOL_LINE base{100, 150, 300, 200}, copy{100, 250, 300, 300};
    const size_t before = c.chart.m_markups.size();
    AddParallelPair(c.view, base, copy, true);
    ASSERT_EQ(c.chart.m_markups.size(), before + 2);
    for (size_t i = before; i < before + 2; ++i) {
        const CTrendline& m = *c.chart.m_markups[i];
        EXPECT_EQ(m.m_intervalKind, 1);
        EXPECT_EQ(m.m_timeFrame, 0);
        EXPECT_EQ(m.m_category, 0);
        EXPECT_EQ(m.m_style, 4);
    }
    EXPECT_FLOAT_EQ(c.chart.m_markups[before + 1]->m_startPrice, static_cast<float>(c.L.YToValue(250)));
}

// On a point and figure view days come from the grid's columns and prices
// from its boxes; the record says so with scale 2.
TEST(ChartRecordsPoints, PointAndFigureMarkupTakesGridColumnsAndBoxes) {
    RecordsChart c;
    CChartLayout& L = c.L;
    L.m_pointFigure = 1;
    L.m_cellSize = 10;
    L.m_gridRect = {50, 20, 650, 420};
    L.m_firstColumn = 0;
    L.m_topBox = 60;
    L.m_boxSize = 1.0f;
    L.m_columnCopy.clear();
    for (int k = 0; k < 60; ++k) {
        PNF_ENTRY e{};
        e.day = CKestroDay(20260105).m_serial + k * 3;
        L.m_columnCopy.push_back(e);
    }
    const Rect box{95, 100, 205, 180};
    const int m = AddMarkupFromRect(c.view, 13, box, {}, {});
    ASSERT_GE(m, 0);
    const CTrendline& mk = *c.chart.m_markups[static_cast<size_t>(m)];
    EXPECT_EQ(mk.m_scale, 2);
    EXPECT_EQ(mk.m_startDay.GetYmd(), L.PnFXToDate(95));
    EXPECT_EQ(mk.m_endDay.GetYmd(), L.PnFXToDate(205));
    EXPECT_NE(L.PnFXToDate(95), L.PnFXToDate(205));
    EXPECT_FLOAT_EQ(mk.m_startPrice, static_cast<float>(L.PnFYToPrice(100)));
    EXPECT_FLOAT_EQ(mk.m_endPrice, static_cast<float>(L.PnFYToPrice(180)));
    EXPECT_GT(mk.m_startPrice, mk.m_endPrice);
}

// Area statistics count only bars with a close; both day counts include both ends.
TEST(ChartRecordsMeasure, AreaStatisticsOverBarsWithAndWithoutCloses) {
    RecordsChart c;
    const int n = c.Count();
    c.ShowBars(n - 40, n - 1);
    const int i = n - 30, j = n - 21;  // ten bars
    float* close = c.chart.m_data.GetSeries(0, 0);
    close[i + 1] = 0;  // a bar without a close
    close[i + 2] = 0;
    const float* high = c.chart.GetSeries(0, 2);
    const float* low = c.chart.GetSeries(0, 3);
    const float* volume = c.chart.GetSeries(0, 4);
    float hh = 0, ll = 1e9f;
    double sc = 0, sv = 0;
    int bars = 0;
    for (int k = i; k <= j; ++k) {
        if (close[k] <= 0) continue;
        hh = std::max(hh, high[k]);
        ll = std::min(ll, low[k]);
        sc += close[k];
        sv += volume[k];
        ++bars;
    }
    ASSERT_EQ(bars, 8);
    // edges just outside the first and last bar centres
    const int x1 = c.L.BarToX(i) - 1, x2 = c.L.BarToX(j) + 1;
    CHART_AREA_STATS s;
    CalcAreaStats(c.view, x2, 300, x1, 100, &s);
    EXPECT_EQ(s.symbol, "ZEL");
    EXPECT_EQ(s.startDate, c.DateOf(i));
    EXPECT_EQ(s.endDate, c.DateOf(j));
    EXPECT_EQ(s.tradingDays, 10);
    EXPECT_EQ(s.calendarDays, CKestroDay(s.startDate).CalendarDaysBetween(CKestroDay(s.endDate)) + 1);
    EXPECT_GE(s.calendarDays, 12);
    EXPECT_FLOAT_EQ(s.top, static_cast<float>(c.L.YToValue(100)));
    EXPECT_FLOAT_EQ(s.bottom, static_cast<float>(c.L.YToValue(300)));
    EXPECT_FLOAT_EQ(s.high, hh);
    EXPECT_FLOAT_EQ(s.low, ll);
    EXPECT_NEAR(s.avgClose, sc / bars, 1e-4);
    EXPECT_NEAR(s.avgVolume, sv / bars * 100, 1e-1);

    // the "Chart Area" window gets them, shown on the first drawing
    int shows = 0;
    CHART_AREA_STATS got;
    g_chartServices.setPopupData = [&](int kind, const void* record, int) {
        EXPECT_EQ(kind, kPopupAreaKind);
        got = *static_cast<const CHART_AREA_STATS*>(record);
    };
    g_chartServices.showChartArea = [&](int show) { shows += show; };
    ShowAreaStats(c.view, x1, 100, x2, 300, true);
    ShowAreaStats(c.view, x1, 100, x2, 300, false);
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(got.tradingDays, 10);
}

TEST(ChartRecordsMeasure, FibonacciLevelsAndCrosshairArms) {
    const auto lines = FibonacciLevels(300, 200, 100, 100);
    const int ys[5] = {100, 150, 200, 161, 138};
    const COLORREF colours[5] = {pv::gfx::RGB(0, 255, 0), pv::gfx::RGB(255, 0, 0), pv::gfx::RGB(0, 255, 0),
                                 pv::gfx::RGB(0, 255, 255), pv::gfx::RGB(0, 255, 255)};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(lines[k].x1, 100);
        EXPECT_EQ(lines[k].x2, 300);
        EXPECT_EQ(lines[k].y1, ys[k]);
        EXPECT_EQ(lines[k].y2, ys[k]);
        EXPECT_EQ(lines[k].colour, colours[k]);
    }
    const Rect plot{10, 10, 500, 400};
    const auto arms = CrosshairArms({200, 100}, plot);
    ASSERT_EQ(arms.size(), 4u);
    EXPECT_EQ(arms[0].x1, 10);
    EXPECT_EQ(arms[0].x2, 187);
    EXPECT_EQ(arms[1].x1, 214);
    EXPECT_EQ(arms[2].y1, 114);
    EXPECT_EQ(arms[3].y2, 87);
    // at the plot's corner only two arms have length
    EXPECT_EQ(CrosshairArms({10, 10}, plot).size(), 2u);
}

// Gann days from a press: the day counts in order with their calendar dates;
// a second projection landing on the same date raises that marker's hits.
TEST(ChartRecordsMeasure, GannDaysTableAndMarkers) {
    RecordsChart c;
    const int n = c.Count();
    c.ShowBars(n - 400, n - 1);
    int bar = -1;
    for (int k = n - 400; k < n; ++k)
        if (c.DateOf(k) % 10000 == 304) bar = k;  // 4 March
    ASSERT_GE(bar, 0);
    const int year = c.DateOf(bar) / 10000;
    std::vector<MINI_TABLE> tables;
    c.view.m_openMiniTable = [&](const MINI_TABLE& t, int, int) {
        tables.push_back(t);
        return true;
    };
    int closed = 0;
    c.view.m_closeMiniTables = [&] { ++closed; };
    ASSERT_TRUE(ProjectGannDays(c.view, c.L.BarToX(bar), {500, 300}));
    ASSERT_EQ(tables.size(), 1u);
    const MINI_TABLE& t = tables[0];
    EXPECT_EQ(t.title, "Gann Days");
    char heading[16];
    std::snprintf(heading, sizeof heading, "03/04/%02d", year % 100);
    EXPECT_EQ(t.heading, heading);
    const char* counts[8] = {"21", "36", "49", "72", "144", "180", "270", "360"};
    ASSERT_EQ(t.left.size(), 8u);
    ASSERT_EQ(t.right.size(), 8u);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(t.left[k], counts[k]);
    char first[16];
    std::snprintf(first, sizeof first, "03/25/%02d", year % 100);
    EXPECT_EQ(t.right[0], first);
    ASSERT_EQ(c.chart.m_gannDays.size(), 8u);
    EXPECT_EQ(c.chart.m_gannDays[0].date, year * 10000 + 325);
    EXPECT_EQ(c.chart.m_gannDays[0].weight, 1);
    EXPECT_EQ(c.chart.m_gannDays[0].firstCount, 21);
    // a press on 17 February: its 36 lands on the first press's 21
    int earlier = -1;
    for (int k = bar - 20; k < bar; ++k)
        if (c.DateOf(k) == year * 10000 + 217) earlier = k;
    ASSERT_GE(earlier, 0);
    ASSERT_TRUE(ProjectGannDays(c.view, c.L.BarToX(earlier), {400, 300}));
    EXPECT_EQ(c.chart.m_gannDays[0].weight, 2);
    EXPECT_EQ(c.chart.m_gannDays[0].counts[0], 36);
    EXPECT_EQ(c.chart.m_gannDays.size(), 15u);
    // daily frame only
    c.L.m_timeFrame = 1;
    EXPECT_FALSE(ProjectGannDays(c.view, c.L.BarToX(bar), {0, 0}));
    c.L.m_timeFrame = 0;
    ClearGannDays(c.view);
    EXPECT_TRUE(c.chart.m_gannDays.empty());
    EXPECT_EQ(closed, 1);
}

// Typed text becomes a text markup where the box was when Enter was pressed;
// editing an existing one clears its saved flag and dates it today.
TEST(ChartRecordsMarkupText, NewAndEditedTextMarkups) {
    RecordsChart c;
    const int n = c.Count();
    c.ShowBars(n - 100, n - 1);
    const Rect first{200, 150, 320, 190};
    OpenMarkupTextEditor(c.view, first);
    const Rect moved{400, 200, 520, 240};
    MoveMarkupEditor(c.view, moved);
    const int m = EndMarkupTextEdit(c.view, 13, "Breakout");
    ASSERT_GE(m, 0);
    CTrendline& mk = *c.chart.m_markups[static_cast<size_t>(m)];
    EXPECT_EQ(mk.m_note, "Breakout");
    EXPECT_EQ(mk.m_style, 6);
    EXPECT_EQ(mk.m_startDay.GetYmd(), c.DateOf(c.L.XToBar(400)));
    EXPECT_FLOAT_EQ(mk.m_startPrice, static_cast<float>(c.L.YToValue(200)));
    EXPECT_FALSE(RecordState(c.view).editorOpen);

    // empty text, a box of 2 pixels, Escape: nothing stored
    const size_t count = c.chart.m_markups.size();
    OpenMarkupTextEditor(c.view, first);
    EXPECT_EQ(EndMarkupTextEdit(c.view, 13, ""), -1);
    OpenMarkupTextEditor(c.view, {10, 10, 12, 50});
    EXPECT_EQ(EndMarkupTextEdit(c.view, 13, "x"), -1);
    OpenMarkupTextEditor(c.view, first);
    EXPECT_EQ(EndMarkupTextEdit(c.view, 27, "x"), -1);
    EXPECT_EQ(c.chart.m_markups.size(), count);

    // editing the stored one
    mk.m_saved = 1;
    mk.m_createdDay = CKestroDay(20200101);
    c.view.Paint();
    RecordState(c.view).selectedMarkup = m;
    OnAddAnnotation(c.view);  // the context menu's "Edit Markup Comment"
    ASSERT_TRUE(RecordState(c.view).editorOpen);
    EXPECT_EQ(RecordState(c.view).editingMarkup, m);
    EXPECT_EQ(EndMarkupTextEdit(c.view, 13, std::string(300, 'a')), m);
    EXPECT_EQ(mk.m_saved, 0);
    EXPECT_EQ(mk.m_createdDay.GetYmd(), CKestroDay(CKestroDay::TodayYmd()).GetYmd());
    EXPECT_EQ(mk.m_note.size(), 254u);
    EXPECT_EQ(c.chart.m_markups.size(), count);
}

// Add Annotation without a server: the refusal is told and a modified note
// stays as it was.
TEST(ChartRecordsMarkupText, RefusedAnnotationChangesNothing) {
    RecordsChart c;
    auto note = std::make_unique<CAnnotation>();
    note->m_symbol = "ZEL";
    note->m_text = "old";
    note->m_date = c.DateOf(c.Count() - 5);
    c.chart.m_annotations.clear();
    c.chart.m_annotations.push_back(std::move(note));
    RecordState(c.view).annotationHit = true;
    RecordState(c.view).annotationIndex = 0;
    CAddAnnDlg seen;
    CAddAnnDlg::s_runner = [&](CAddAnnDlg& v) {
        seen = v;
        v.m_text = "new";
        return pv::IDOK;
    };
    OnAddAnnotation(c.view);
    EXPECT_EQ(seen.m_text, "old");
    EXPECT_EQ(seen.m_addMode, 0);
    ASSERT_EQ(c.chart.m_annotations.size(), 1u);
    EXPECT_EQ(c.chart.m_annotations[0]->m_text, "old");
    ASSERT_FALSE(c.scope.prompt.shown.empty());
    EXPECT_EQ(c.scope.prompt.shown.back(), "Unable to add annotation to KESTRO Database");
    // an annotation index that is not there
    RecordState(c.view).annotationIndex = 5;
    OnAddAnnotation(c.view);
    EXPECT_EQ(c.scope.prompt.shown.back(), "Unable to modify selected annotation");
}

// A zoomed chart with Gann-day markers, a trendline, a markup, the
// Fibonacci levels and an area rectangle, written as a picture for the
// documentation (docs/images/chart-records.png is a copy of it).
TEST(ChartRecordsPicture, ZoomedChartWithRecordsAndMeasures) {
    RecordsChart c;
    c.view.Resize(900, 560);
    const int n = c.Count();
    c.ShowBars(n - 160, n - 1);
    c.view.m_contextPoint = {c.L.BarToX(n - 40), 200};
    ASSERT_TRUE(OnZoomIn(c.view));
    ASSERT_EQ(c.L.m_lastBar - c.L.m_firstBar + 1, 80);
    const int first = c.L.m_firstBar;
    ASSERT_TRUE(ProjectGannDays(c.view, c.L.BarToX(first + 2), {0, 0}));
    const int top = c.L.m_snapTop, bottom = c.L.m_snapBottom;
    AddTrendlineFromPoints(c.view, c.L.BarToX(first + 5), bottom - 60, c.L.BarToX(first + 70), top + 40, false);
    AddMarkupFromRect(c.view, 13, {c.L.BarToX(first + 30), top + 30, c.L.BarToX(first + 45), top + 90}, {}, {});
    c.view.Paint();
    pv::gfx::ImageCanvas& dc = *c.view.BufferCanvas();
    const int saved = dc.SaveDC();
    for (const LEVEL_LINE& l : FibonacciLevels(c.L.BarToX(first + 50), top + 20, c.L.BarToX(first + 75), bottom - 20)) {
        dc.SelectPen(pv::gfx::Pen::Solid(l.colour));
        dc.MoveTo(l.x1, l.y1);
        dc.LineTo(l.x2, l.y2);
    }
    dc.SetROP2(pv::gfx::R2_XORPEN);
    dc.SelectPen(pv::gfx::Pen::Solid(pv::gfx::kWhite));
    const Rect area{c.L.BarToX(first + 10), top + 60, c.L.BarToX(first + 25), bottom - 30};
    for (const auto& arm : CrosshairArms({c.L.BarToX(first + 60), (top + bottom) / 2}, c.L.GetPlotRect())) {
        dc.MoveTo(arm.x1, arm.y1);
        dc.LineTo(arm.x2, arm.y2);
    }
    dc.MoveTo(area.left, area.top);
    dc.LineTo(area.right, area.top);
    dc.LineTo(area.right, area.bottom);
    dc.LineTo(area.left, area.bottom);
    dc.LineTo(area.left, area.top);
    dc.RestoreDC(saved);
    CHART_AREA_STATS s;
    CalcAreaStats(c.view, area.left, area.top, area.right, area.bottom, &s);
    EXPECT_GT(s.tradingDays, 10);
    const std::string path = std::string(PV_BINARY_DIR) + "/chart-records.png";
    EXPECT_TRUE(pv::gfx::WritePng(*c.view.Buffer(), path));
}
