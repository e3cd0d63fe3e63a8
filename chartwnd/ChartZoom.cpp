// The chart view's zooms, area statistics, Fibonacci levels, crosshair and
// Gann days.
#include "chartwnd/ChartRecordsShared.h"
#include "chartwnd/ChartToolOps.h"

#include "chartwnd/ChartDataCommands.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartServices.h"
#include "chartwnd/ChartViewCore.h"
#include "chartwnd/MiniTable.h"
#include "store/OldTArrays.h"

#include <algorithm>
#include <cstdio>

using pv::gfx::Point;
using pv::gfx::Rect;

namespace {

// Fewer bars than this (last - first) are not zoomed in further.
constexpr int kMinZoomBars = 20;

// Shows `first`..`last` after a zoom: the range no longer follows the time
// range or the last bar, the bars are measured again and the view repainted.
void ShowZoomedRange(CChartViewCore& view, int first, int last) {
    // L is a reference into the view's own layout, so the new bounds are in place before
    // CalcBarWidth measures them and before the volume at price is loaded for them.
    CChartLayout& L = view.m_layout;
    L.m_firstBar = first;
    L.m_lastBar = last;
    L.m_followLastBar = 0;
    view.m_recalcRange = 0;
    L.CalcBarWidth();
    // Volume at price is reloaded only when it was loaded already; a zoom does not load it for the
    // first time.
    if (view.m_vap.loaded) LoadVolumeAtPrice(view);  // the range's volume at price
    view.Invalidate();
    // Both hooks are optional, so each is tested before it is called. While recording is on, every
    // range change made here takes one snapshot.
    if (g_chartServices.snapshotRecording && g_chartServices.snapshotRecording() && g_chartServices.takeSnapshot)
        g_chartServices.takeSnapshot();
}

// n bars round bar c, c keeping its place on the screen, within the data.
bool ZoomAround(CChartViewCore& view, int c, int n) {
    // Returns false when there is no data, when n is not positive or when the range would not
    // change; only a real change reaches ShowZoomedRange.
    const CChartLayout& L = view.m_layout;
    const CKestroChart& chart = ChartOf(view);
    const int tf = L.m_timeFrame;
    const int count = chart.GetBarCount(tf);
    if (count <= 0 || n <= 0) return false;
    // g is the slot bar c is to take among n bars, counted from the left edge. With c = 100, n =
    // 40 and g = 10 the range becomes 90 to 129, which is again 40 bars.
    const int g = L.BarToSlot(c, n);
    int first = c - g;
    int last = c + n - g - 1;
    const int e = chart.GetEarliestRangeStart(tf);
    // A range that runs past one end of the data is shifted rather than cut, so it keeps n bars
    // where the data has that many. Bar c then loses its place on the screen.
    if (first < e) {
        first = e;
        last = std::min(e + n - 1, count - 1);
    } else if (last >= count) {
        // With 200 bars and n = 50, a range past the right end becomes 150 to 199; e still limits
        // how far left it may reach.
        last = count - 1;
        first = std::max(count - n, e);
    }
    first = std::max(first, 0);
    // Nothing is measured or repainted when the range stays as it was, and the caller learns that
    // no zoom took place.
    if (first == L.m_firstBar && last == L.m_lastBar) return false;
    ShowZoomedRange(view, first, last);
    return true;
}

// The bar a zoom is centred on. The x is first held inside the plot, so a point beside it gives
// the nearest edge. The inner max keeps the upper bound from falling below the lower one, which
// std::clamp requires.
int ContextBar(const CChartViewCore& view) {
    const CChartLayout& L = view.m_layout;
    const int x = std::clamp(view.m_contextPoint.x, L.m_plotLeft, std::max(L.m_plotLeft, L.m_plotRight));
    return L.XToBar(x);
}

// True when neither end has more bars to show. It stops zooming out and also decides when
// ModeAfterZoom leaves mode 3.
bool ShowsEverything(const CChartViewCore& view) {
    const CChartLayout& L = view.m_layout;
    const CKestroChart& chart = ChartOf(view);
    return L.m_firstBar <= chart.GetEarliestRangeStart(L.m_timeFrame) &&
           L.m_lastBar >= chart.GetBarCount(L.m_timeFrame) - 1;
}

// "%.2d/%.2d/%.2d" (month, day, two-digit year) of a calendar date.
std::string GannDateText(int ymd) {
    char text[16];
    // 20240315 gives 3, 15 and 24, printed as "03/15/24".
    std::snprintf(text, sizeof text, "%.2d/%.2d/%.2d", ymd / 100 % 100, ymd % 100, ymd / 10000 % 100);
    return text;
}

} // namespace

// Halves the number of bars, rounding down: 100 to 139 is 40 bars and becomes 20. The limit tests
// last - first, so 21 bars still zoom in to 10, while 20 bars are refused.
bool OnZoomIn(CChartViewCore& view) {
    const CChartLayout& L = view.m_layout;
    if (L.m_pointFigure || L.m_lastBar - L.m_firstBar < kMinZoomBars) return false;
    return ZoomAround(view, ContextBar(view), (L.m_lastBar - L.m_firstBar + 1) / 2);
}

// Doubles the number of bars: the argument equals 2 * (last - first + 1), so 100 to 139 asks for
// 80. ZoomAround trims this to the data.
bool ZoomOutAtPoint(CChartViewCore& view) {
    const CChartLayout& L = view.m_layout;
    if (L.m_pointFigure || ShowsEverything(view)) return false;
    return ZoomAround(view, ContextBar(view), 2 * (L.m_lastBar - L.m_firstBar) + 2);
}

// Switches mode 2 to 3 once OnZoomIn would refuse the range as too narrow, and mode 3 to 2 once
// there is nothing left to zoom out to. Other modes pass through unchanged.
int ModeAfterZoom(const CChartViewCore& view, int mode) {
    const CChartLayout& L = view.m_layout;
    if (mode == 2 && L.m_lastBar - L.m_firstBar < kMinZoomBars) return 3;
    if (mode == 3 && ShowsEverything(view)) return 2;
    return mode;
}

// Takes the two x positions in either order. It does not use ZoomAround or its minimum, so a
// selection may show fewer than kMinZoomBars bars; OnZoomIn then goes no further.
bool ZoomToSelection(CChartViewCore& view, int x1, int x2) {
    const CChartLayout& L = view.m_layout;
    if (L.m_pointFigure || x1 == x2) return false;
    const int l = std::max(std::min(x1, x2), L.m_plotLeft);
    const int r = std::min(std::max(x1, x2), L.m_plotRight);
    const int c = L.XToBarUp(l);
    const int d = L.XToBarDown(r);
    if (c >= d) return false;
    const int count = ChartOf(view).GetBarCount(L.m_timeFrame);
    const int first = std::max(c, 0);
    const int last = std::min(d, count - 1);
    // Tested again because holding the bars within the data can leave fewer than two of them.
    if (first >= last) return false;
    ShowZoomedRange(view, first, last);
    return true;
}

// The corners may come in any order. The result is reset first, so a chart without bars leaves
// only the symbol filled in.
void CalcAreaStats(const CChartViewCore& view, int x1, int y1, int x2, int y2, CHART_AREA_STATS* out) {
    *out = CHART_AREA_STATS();
    const CChartLayout& L = view.m_layout;
    const CKestroChart& chart = ChartOf(view);
    out->symbol = SymbolOf(view);
    const int left = std::min(x1, x2), right = std::max(x1, x2);
    const int top = std::min(y1, y2), bottom = std::max(y1, y2);
    int i = L.XToBar(left);
    int j = L.XToBar(right);
    // A box whose two edges fall on the same bar skips this step and keeps that bar, however
    // narrow the box is.
    if (i < j) {
        // only bars whose centres lie inside
        i = L.XToBarUp(left);
        j = L.XToBarDown(right);
    }
    const int tf = L.m_timeFrame;
    const int count = chart.GetBarCount(tf);
    if (count <= 0) return;
    // A box may reach beyond the data, so both ends are brought back to existing bars before their
    // dates are read.
    i = std::clamp(i, 0, count - 1);
    j = std::clamp(j, 0, count - 1);
    CKestroDay start, end;
    chart.GetBarDate(start, tf, i);
    chart.GetBarDate(end, tf, j);
    out->startDate = start.GetYmd();
    out->endDate = end.GetYmd();
    out->tradingDays = start.TradingDaysBetween(end.m_serial) + 1;
    out->calendarDays = start.CalendarDaysBetween(end) + 1;
    out->top = static_cast<float>(L.YToValue(top));
    out->bottom = static_cast<float>(L.YToValue(bottom));
    int n = 0;
    double closes = 0, volumes = 0;
    for (int k = i; k <= j; ++k) {
        float close = 0, high = 0, low = 0, volume = 0;
        // A bar without a usable close is left out of n as well, so it neither lowers the averages
        // nor pulls the low down to zero.
        if (!chart.m_data.GetValue(tf, kToolKeyClose, k, &close) || close <= 0.0001f) continue;
        chart.m_data.GetValue(tf, kToolKeyHigh, k, &high);
        chart.m_data.GetValue(tf, kToolKeyLow, k, &low);
        chart.m_data.GetValue(tf, kToolKeyVolume, k, &volume);
        // The first usable bar sets both high and low whatever the defaults are; otherwise a low
        // starting at zero would never be replaced by a positive price.
        if (n == 0 || high > out->high) out->high = high;
        if (n == 0 || low < out->low) out->low = low;
        closes += close;
        volumes += volume;
        ++n;
    }
    // Without a usable bar the prices and averages keep their defaults, and the division by n is
    // avoided.
    if (n > 0) {
        out->avgClose = static_cast<float>(closes / n);
        out->avgVolume = static_cast<float>(volumes / n * 100);  // held in hundreds
    }
}

void ShowAreaStats(CChartViewCore& view, int x1, int y1, int x2, int y2, bool first) {
    CHART_AREA_STATS stats;
    CalcAreaStats(view, x1, y1, x2, y2, &stats);
    // The window is asked for only on the first call of a series; later calls just replace its
    // data. The stats live on the stack, so the pointer passed below is good only during that
    // call.
    if (first && g_chartServices.showChartArea) g_chartServices.showChartArea(1);
    if (g_chartServices.setPopupData) g_chartServices.setPopupData(kPopupAreaKind, &stats, 1);
}

// Works for a drag in any direction. For y from 100 to 300 the inner lines lie at 176, 200 and
// 223, fractions cut off. The shares are measured down from the upper edge.
std::array<LEVEL_LINE, 5> FibonacciLevels(int pressX, int pressY, int x, int y) {
    const int l = std::min(pressX, x), r = std::max(pressX, x);
    const int t = std::min(pressY, y), b = std::max(pressY, y);
    const int h = t + (b - t) / 2;
    const int t618 = static_cast<int>((b - t) * 0.618 + t);
    const int t382 = static_cast<int>((b - t) * 0.382 + t);
    const COLORREF green = pv::gfx::RGB(0, 255, 0), red = pv::gfx::RGB(255, 0, 0), cyan = pv::gfx::RGB(0, 255, 255);
    return {{{l, t, r, t, green}, {l, h, r, h, red}, {l, b, r, b, green}, {l, t618, r, t618, cyan},
             {l, t382, r, t382, cyan}}};
}

// Leaves a gap round the point: with p.x = 100 the left arm ends at 87 and the right one starts at
// 114.
std::vector<CROSSHAIR_ARM> CrosshairArms(Point p, const Rect& plot) {
    std::vector<CROSSHAIR_ARM> arms;
    const auto add = [&arms](int x1, int y1, int x2, int y2) {
        // Drops an arm with no length left, as happens when the point is close to an edge of the
        // plot.
        if (x2 - x1 > 0 || y2 - y1 > 0) arms.push_back({x1, y1, x2, y2});
    };
    add(plot.left, p.y, std::min(p.x - 13, plot.right), p.y);
    add(std::max(p.x + 14, plot.left), p.y, plot.right, p.y);
    add(p.x, std::max(p.y + 14, plot.top), p.x, plot.bottom);
    add(p.x, plot.top, p.x, std::min(p.y - 13, plot.bottom));
    return arms;
}

// Adds to the days already projected, so calls from several bars build up together until
// ClearGannDays empties the list.
bool ProjectGannDays(CChartViewCore& view, int x, Point screen) {
    CChartLayout& L = view.m_layout;
    if (L.m_pointFigure || L.m_timeFrame != 0) return false;
    CKestroChart& chart = ChartOf(view);
    if (chart.GetBarCount(0) <= 0) return false;
    CKestroDay day;
    chart.GetBarDate(day, 0, BarAtX(view, x));
    const int d = day.GetYmd();
    const int dayNumber = YmdToDayNumber(d);
    if (d <= 0 || dayNumber <= 0) return false;
    MINI_TABLE table;
    table.title = "Gann Days";
    table.heading = day.Format();
    for (const int n : {21, 36, 49, 72, 144, 180, 270, 360}) {
        const int t = DayNumberToYmd(dayNumber + n);
        const int bar = chart.GetBarIndex(0, CKestroDay(t));
        table.left.push_back(std::to_string(n));
        table.right.push_back(GannDateText(t));
        // A date reached before is counted again instead of being listed twice. The first hit has
        // weight 1 and sits in firstCount; the second goes to counts[0], the fifth to counts[3].
        auto it = std::find_if(chart.m_gannDays.begin(), chart.m_gannDays.end(),
                               [t](const GANN_DAY& g) { return g.date == t; });
        if (it == chart.m_gannDays.end()) {
            GANN_DAY g;
            g.date = t;
            g.bar = bar;
            g.weight = 1;
            g.firstCount = n;
            chart.m_gannDays.push_back(g);
        } else {
            // hits 2 to 5 keep their day counts; later hits only count
            if (it->weight >= 1 && it->weight < 5) it->counts[it->weight - 1] = n;
            // Raised after the store above, which uses the old weight as its index.
            ++it->weight;
        }
    }
    L.m_gannDays = 1;
    view.Invalidate();
    view.OpenMiniTable(table, screen.x, screen.y);
    return true;
}

// Closes every mini table the view opened, not only those with Gann days.
void ClearGannDays(CChartViewCore& view) {
    ChartOf(view).m_gannDays.clear();
    view.m_layout.m_gannDays = 0;
    view.CloseMiniTables();
    view.Invalidate();
}
