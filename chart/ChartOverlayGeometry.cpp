// Overlay geometry: trendlines, stop-losses and markups are two dated points
// with prices; these turn them into screen points and rectangles of the view
// last painted, with the chart's clipping and extension rules.
#include "chart/ChartLayout.h"

#include "chart/ChartSettings.h"
#include "chart/KestroChart.h"
#include "store/Trendline.h"

#include <algorithm>
#include <cstdio>
#include <string>

using namespace pv::gfx;

namespace {

// A record is found by date and time on intraday frames: an intraday record
// always, a record of one time frame (the markups) when that frame is the
// intraday one shown. On the daily, weekly and monthly frames such a record
// is found by date like every end-of-day record.
bool FoundByTime(const CTrendline& r, int tf) { return r.m_intervalKind == 1 || (r.m_intervalKind == 2 && tf > 2); }

// The bars of a record in the layout's frame: intraday records by date and
// time, the others by date.
void RecordBars(const CTrendline& r, const CKestroChart& chart, int tf, bool intraday, int* s, int* e) {
    if (intraday) {
        *s = r.m_startDay.m_serial ? chart.CountBarsBetween(tf, r.m_startDay.GetYmd(), r.m_startTime) : -1;
        *e = r.m_endDay.m_serial ? chart.CountBarsBetween(tf, r.m_endDay.GetYmd(), r.m_endTime) : -1;
    } else {
        *s = chart.GetBarIndex(tf, r.m_startDay);
        *e = chart.GetBarIndex(tf, r.m_endDay);
    }
}

// Top and bottom in order, at least 2 pixels apart.
void OrderAndWiden(Rect* r) {
    if (r->top > r->bottom) std::swap(r->top, r->bottom);
    if (r->left > r->right) std::swap(r->left, r->right);
    if (r->top == r->bottom) {
        r->top -= 1;
        r->bottom += 1;
    } else if (r->bottom - r->top == 1) {
        r->bottom += 1;
    }
}

// The line of a record in bars and prices, moved to the shown bars by the
// extension and left-end rules. False when it does not reach the view.
struct BarLine {
    int s = 0, e = 0;
    double p1 = 0, p2 = 0;
};

bool ClipBarLine(const CChartLayout& l, const CTrendline& r, const CKestroChart& chart, bool intraday,
                 bool clipRight, BarLine* out) {
    int s = 0, e = 0;
    RecordBars(r, chart, l.m_timeFrame, intraday, &s, &e);
    const double s0 = s, e0 = e, a = r.m_startPrice, b = r.m_endPrice;
    const bool log = l.IsPaneLogScale();
    auto priceAt = [&](int bar) {
        return log ? InterpolatePriceLog(bar, s0, e0, a, b) : InterpolatePrice(bar, s0, e0, a, b);
    };
    double p1 = a, p2 = b;
    if ((r.m_extend && e < l.m_lastBar) || (clipRight && e > l.m_lastBar)) {
        p2 = priceAt(l.m_lastBar);
        e = l.m_lastBar;
    }
    if (s < l.m_firstBar) {
        if (e <= l.m_firstBar) return false;
        p1 = priceAt(l.m_firstBar);
        s = l.m_firstBar;
    }
    if (s > l.m_lastBar) return false;
    *out = BarLine{s, e, p1, p2};
    return true;
}

// Both points on one outer side of the chart rectangle.
bool OutsideChart(const CChartLayout& l, Point a, Point b) {
    return (a.x < l.m_chartLeft && b.x < l.m_chartLeft) || (a.x > l.m_chartRight && b.x > l.m_chartRight) ||
           (a.y < l.m_chartTop && b.y < l.m_chartTop) || (a.y > l.m_chartBottom && b.y > l.m_chartBottom);
}

} // namespace

bool CChartLayout::GetBarRecordPoints(Point* first, Point* second, const CTrendline& record,
                                      const CKestroChart& chart, bool test) const {
    BarLine line;
    if (!ClipBarLine(*this, record, chart, FoundByTime(record, m_timeFrame), true, &line)) return false;
    const Point a{BarToX(line.s), ValueToY(line.p1)}, b{BarToX(line.e), ValueToY(line.p2)};
    if (test && OutsideChart(*this, a, b)) return false;
    *first = a;
    *second = b;
    return true;
}

bool CChartLayout::GetRecordPoints(Point* first, Point* second, const CTrendline& record, const CKestroChart& chart,
                                   bool test) const {
    if (!m_pointFigure) return GetBarRecordPoints(first, second, record, chart, test);
    Point a{PnFDateToColumn(record.m_startDay), PnFPriceToY(record.m_startPrice)};
    Point b{PnFDateToColumn(record.m_endDay), PnFPriceToY(record.m_endPrice)};
    const int gridLeft = m_gridRect.left, gridRight = m_gridRect.right;
    if (std::max(a.x, b.x) < gridLeft || std::min(a.x, b.x) > gridRight) return false;
    const Point a0 = a, b0 = b;
    // the line's price at x, on the grid's box scale
    auto yAt = [&](int x) { return PnFPriceToY(InterpolatePrice(x, a0.x, b0.x, record.m_startPrice, record.m_endPrice)); };
    for (Point* p : {&a, &b}) {
        if (p->x < gridLeft) *p = Point{gridLeft, yAt(gridLeft)};
        else if (p->x > gridRight) *p = Point{gridRight, yAt(gridRight)};
    }
    if (test && OutsideChart(*this, a, b)) return false;
    *first = a;
    *second = b;
    return true;
}

bool CChartLayout::GetRecordLineRect(Rect* rect, const CTrendline& record, const CKestroChart& chart) const {
    Rect r;
    if (record.m_scale == 2) {
        Point a, b;
        if (!GetRecordPoints(&a, &b, record, chart, false)) return false;
        r = Rect{a.x, a.y, b.x, b.y};
    } else {
        BarLine line;
        if (!ClipBarLine(*this, record, chart, FoundByTime(record, m_timeFrame), false, &line)) return false;
        r = Rect{BarToX(line.s), ValueToY(line.p1), BarToX(line.e), ValueToY(line.p2)};
    }
    OrderAndWiden(&r);
    *rect = r;
    return true;
}

// The rectangle spanned by a record's two dates and two prices, without
// extension: point and figure records by columns and boxes, the others by
// bars; false when it lies outside the shown columns or bars.
static bool SpanRect(const CChartLayout& l, const CTrendline& record, const CKestroChart& chart, bool markup,
                     Rect* out) {
    Rect r;
    if (record.m_scale == 2) {
        const int x1 = l.PnFDateToColumn(record.m_startDay), x2 = l.PnFDateToColumn(record.m_endDay);
        r = Rect{x1, l.PnFPriceToY(record.m_startPrice), x2, l.PnFPriceToY(record.m_endPrice)};
        if (x1 <= 0 || x2 <= 0 || (markup && (r.top <= 0 || r.bottom <= 0))) return false;
        if (!markup && std::max(x1, x2) < l.m_gridRect.left - 1) return false;
    } else {
        int s = 0, e = 0;
        RecordBars(record, chart, l.m_timeFrame, FoundByTime(record, l.m_timeFrame), &s, &e);
        if (e < l.m_firstBar || s > l.m_lastBar) return false;
        r = Rect{l.BarToX(s), l.ValueToY(record.m_startPrice), l.BarToX(e), l.ValueToY(record.m_endPrice)};
    }
    OrderAndWiden(&r);
    *out = r;
    return true;
}

bool CChartLayout::GetRecordRect(Rect* rect, const CTrendline& record, const CKestroChart& chart) const {
    Rect r;
    if (!SpanRect(*this, record, chart, false, &r)) return false;
    *rect = r;
    return !(r.top > m_chartBottom || r.bottom < m_chartTop);
}

bool CChartLayout::GetMarkupRect(int id, Rect* rect, const CTrendline& record, Canvas& dc,
                                 const CKestroChart& chart) const {
    if (id >= 0)
        for (const auto& [cachedId, cached] : m_markupRects)
            if (cachedId == id) {
                *rect = cached;
                return true;
            }
    Rect r;
    if (!SpanRect(*this, record, chart, true, &r)) return false;
    if (r.top < m_plotTop) r.Offset(0, m_plotTop - r.top);

    TextMetrics tm;
    if (record.m_startPrice != record.m_endPrice) {
        const std::string text = MarkupText(record);
        const LogFont old = dc.SelectFont(m_markupFont);
        dc.GetTextMetrics(tm);
        const int minWidth = tm.tmAveCharWidth * std::min(static_cast<int>(text.size()) + 1, 20);
        if (r.Width() < minWidth) {
            const int grow = minWidth - r.Width();
            r.left -= grow / 2;
            r.right = r.left + minWidth;
        }
        const int rightLimit = std::min(m_chartRight, m_plotRight + 5);
        if (r.right > rightLimit) r.Offset(rightLimit - r.right, 0);
        if (r.left < m_chartLeft) r.Offset(m_chartLeft - r.left, 0);
        Rect measure{r.left, r.top, r.right, r.top};
        dc.DrawText(text, measure, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        if (measure.Height() > r.Height()) r.bottom = r.top + measure.Height();
        if (r.right > m_chartRight) r.Offset(m_chartRight - r.right, 0);
        if (r.left < m_chartLeft) r.Offset(m_chartLeft - r.left, 0);
        if (r.bottom > m_chartBottom) r.Offset(0, m_chartBottom - r.bottom);
        if (r.top < m_chartTop) r.Offset(0, m_chartTop - r.top);
        dc.SelectFont(old);
    } else {
        const LogFont old = dc.SelectFont(m_boldMarkupFont);
        dc.GetTextMetrics(tm);
        const int dx = tm.tmAveCharWidth / 2 + 1, dy = tm.tmHeight / 2 + 1;
        r.Inflate(dx, dy);
        dc.SelectFont(old);
    }
    *rect = r;
    return true;
}

std::string MarkupText(const CTrendline& record) {
    std::string text = record.m_note;
    if (g_chartSettings.showCommentaryDate && record.m_createdDay.m_serial) {
        char buf[32];
        std::snprintf(buf, sizeof buf, " (%d/%d/%.2d)", record.m_createdDay.GetMonth(), record.m_createdDay.GetDay(),
                      record.m_createdDay.GetYear() % 100);
        text += buf;
    }
    return text;
}
