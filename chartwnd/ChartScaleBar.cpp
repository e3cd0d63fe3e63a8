/*
 * Translates changes made on the scaling bar into range, view and symbol operations on the active
 * chart view, and reads that view's state back into a plain Controls structure. Handlers fetch the
 * view anew, limit the input to what the chart holds, and act only when the result differs from
 * the present state. They then normally finish with a forced Update, which compares the view with
 * the remembered members and rewrites the affected fields. Those members therefore serve both as
 * change detectors and as the starting point for the next user action.
 */
#include "chartwnd/ChartScaleBar.h"

#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartFrameCore.h"
#include "chartwnd/ChartTools.h"
#include "chartwnd/ChartViewCore.h"

#include "series/ChartMacro.h"
#include "server/KestroDay.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The view's range setters as the bar uses them: each first ends any mouse
// operation of the view (a figure being drawn, a range drag), so no rubber
// line is left on a moved chart and the mouse is released.
void ShowLastBars(CChartViewCore& v, int count) {
    v.EndMouseOperation();
    v.Tools().ShowLastBars(count);
}

void ScrollBars(CChartViewCore& v, int lastBar) {
    v.EndMouseOperation();
    v.Tools().ScrollBars(lastBar);
}

void SetVisibleRange(CChartViewCore& v, int first, int last) {
    v.EndMouseOperation();
    v.Tools().SetVisibleRange(first, last);
}

// Labels of the elements count by time frame.
constexpr const char* kElementLabels[7] = {"Days", "Weeks", "Months", "Minutes", "5 Min", "15 Min", "Hours"};

int BarCount(const CChartViewCore& view) { return view.GetDocument()->m_chart.GetBarCount(view.m_layout.m_timeFrame); }

} // namespace

// Times are hhmm numbers, and m is the time of the bar being replaced. The wrap correction comes
// first because the session-end tests below rely on its result: from 1559 a picker that wraps to
// 1500 becomes 1600, which then moves to the next day.
int AdjustPickedTime(int tf, int h, int m, int* dayStep) {
    *dayStep = 0;
    if (tf != 3 && tf != 4) return h;
    // the picker's minutes wrapped within the hour
    if (h / 100 == m / 100) {
        // Stepping down from 1000 the picker shows 1059; 1000 - 41 gives the intended 959. The
        // opposite step, 1059 to 1000, becomes 1100 in the next branch.
        if (m % 100 == 0 && h % 100 == 59) h = (h / 100) * 100 - 41;
        else if (m % 100 == 59 && h % 100 == 0) h = (h / 100 + 1) * 100;
    }
    if (m == 1559 && h == 1600) {
        *dayStep = 1;
        return tf == 4 ? 935 : 930;
    }
    if (tf == 3 && m == 930 && h == 929) {
        *dayStep = -1;
        return 1559;
    }
    if (tf == 4 && m == 935 && h < 935) {
        *dayStep = -1;
        return 1600;
    }
    if (tf != 4) return h;
    int minutes = h % 100;
    // A later time rounds up to the 5-minute grid and an earlier one down, so a one-minute step
    // always reaches another bar. From 1055, 1056 gives (56 + 4) / 5 * 5 = 60 and carries to 1100;
    // from 1005, 1004 gives 1000.
    if (h > m) {
        minutes = (minutes + 4) / 5 * 5;
        return minutes >= 60 ? (h / 100 + 1) * 100 + minutes - 60 : h / 100 * 100 + minutes;
    }
    return h / 100 * 100 + minutes / 5 * 5;
}

CChartScaleBar::CChartScaleBar(CChartFrameCore* frame) : m_frame(frame) { Reset(); }

// Null covers a missing frame, callback, view or document, so after one test a handler may use the
// document freely.
CChartViewCore* CChartScaleBar::View() const {
    CChartViewCore* v = m_frame && m_frame->activeView ? m_frame->activeView() : nullptr;
    return v && v->GetDocument() ? v : nullptr;
}

void CChartScaleBar::FillViewNames(int tf) {
    m_controls.viewNames.clear();
    const int count = g_chartMacro.GetViewCount(tf);
    // The position in the list is the view number: the window passes the selected index straight
    // to OnView.
    for (int i = 0; i < count; ++i) {
        std::string name;
        g_chartMacro.GetViewName(tf, i, name);
        m_controls.viewNames.push_back(name);
    }
}

void CChartScaleBar::Reset() {
    m_controls = Controls();
    FillViewNames(0);
    m_timeFrame = 0;
    m_view = 0;
    // These three numbers match the defaults in Controls, since Update treats a matching number as
    // already shown.
    m_total = 550;
    m_count = 50;
    m_rangeEnd = 549;
}

void CChartScaleBar::Update(bool force) {
    if (!force && !m_visible) return;
    CChartViewCore* v = View();
    if (!v) return;
    const CKestroChart& chart = v->GetDocument()->m_chart;
    const CChartLayout& layout = v->m_layout;
    const int t = layout.m_timeFrame, view = layout.m_viewIndex;
    const int f = layout.m_firstBar, l = layout.m_lastBar;
    const int n = std::max(0, chart.GetBarCount(t));
    Controls& c = m_controls;
    // View names belong to a time frame, so a new one reloads the list and sets the view index
    // even if its number is unchanged.
    if (t != m_timeFrame) {
        c.timeFrame = t;
        c.elementsLabel = t >= 0 && t < 7 ? kElementLabels[t] : "";
        FillViewNames(t);
        c.view = view;
        m_timeFrame = t;
        m_view = view;
    }
    if (view != m_view) {
        c.view = view;
        m_view = view;
    }
    // Both ends are inclusive: bars 500 to 549 make 50.
    const int count = std::max(0, l - f + 1);
    bool changed = false;
    if (n != m_total) {
        // 50..n from 50 bars on; fewer bars leave one position
        c.elementsMin = std::min(50, n);
        c.elementsMax = n;
        if (count == m_count) c.elements = count;
        m_total = n;
        changed = true;
    }
    if (count != m_count) {
        c.elements = count;
        m_count = count;
        c.elementsText = std::to_string(count);
        changed = true;
    }
    if (changed || l != m_rangeEnd) {
        if (changed) {
            // The range position is the last bar shown, so it cannot go below count - 1: 50 of 550
            // bars give 49..549. With all bars shown there is nothing to scroll, and the control
            // is disabled.
            c.rangeMin = std::max(0, count - 1);
            c.rangeMax = std::max(c.rangeMin, n - 1);
            c.rangeEnabled = count != n;
        }
        c.rangeEnd = l;
        m_rangeEnd = l;
    }
    CKestroDay from, to;
    chart.GetBarDate(from, t, f);
    chart.GetBarDate(to, t, l);
    c.withTime = t == 3 || t == 4;
    // A zero serial counts as no date. The old date fields then stay, and the window leaves that
    // picker alone.
    c.fromValid = n > 0 && from.m_serial != 0;
    c.toValid = n > 0 && to.m_serial != 0;
    if (c.fromValid) {
        c.fromYmd = from.GetYmd();
        c.fromTime = c.withTime ? chart.GetBarTime(t, f) : 0;
    }
    if (c.toValid) {
        c.toYmd = to.GetYmd();
        c.toTime = c.withTime ? chart.GetBarTime(t, l) : 0;
        if (m_frame) m_frame->m_lastDate = c.toYmd;
    }
    c.setLastDate = m_frame && m_frame->m_setLastDate;
}

void CChartScaleBar::OnTimeFrame(int tf) {
    CChartViewCore* v = View();
    if (!v || tf < 0 || tf > 6) return;
    // A view number means something only within its time frame, so a new time frame starts at view
    // 0.
    if (tf != v->m_layout.m_timeFrame) v->SelectView(tf, 0);
    Update(true);
}

void CChartScaleBar::OnView(int view) {
    CChartViewCore* v = View();
    if (!v) return;
    if (view != v->m_layout.m_viewIndex) v->SelectView(v->m_layout.m_timeFrame, view);
    Update(true);
}

void CChartScaleBar::OnElementsTrack(int pos) {
    CChartViewCore* v = View();
    if (!v) return;
    pos = std::max(pos, 50);
    if (pos != m_count) ShowLastBars(*v, pos);
    Update(true);
}

void CChartScaleBar::OnRangeTrack(int pos) {
    CChartViewCore* v = View();
    if (!v) return;
    const int n = BarCount(*v);
    // The lower limit keeps the number of bars shown: with 50 of 550 bars, positions stay within
    // 49..549.
    pos = std::max(std::min(pos, n - 1), m_count - 1);
    if (pos != m_rangeEnd) {
        m_rangeEnd = pos;
        ScrollBars(*v, pos);
    }
    Update(true);
}

void CChartScaleBar::OnElementsEnter(const std::string& text) {
    CChartViewCore* v = View();
    if (!v) return;
    int value = std::atoi(text.c_str());
    // Text that is not a number reads as 0 and becomes 10. The minimum is applied last, so it also
    // wins on a chart with fewer than 10 bars.
    value = std::max(std::min(value, BarCount(*v)), 10);
    if (value != m_count) ShowLastBars(*v, value);
    Update(true);
}

// Callers must have checked the view and that the chart has bars. The result is not limited here;
// both callers clamp it.
int CChartScaleBar::PickedBar(int ymd, int hhmm, int refBar) {
    CChartViewCore* v = View();
    const CKestroChart& chart = v->GetDocument()->m_chart;
    const int t = v->m_layout.m_timeFrame;
    CKestroDay ref, d;
    chart.GetBarDate(ref, t, refBar);
    if (ref < CKestroDay(ymd)) d.SetYmdForward(ymd);
    else d.SetYmd(ymd);
    int h = hhmm;
    // The time is adjusted only on the reference bar's own day; on another day it is used as
    // picked.
    if ((t == 3 || t == 4) && d == ref) {
        int step = 0;
        h = AdjustPickedTime(t, h, chart.GetBarTime(t, refBar), &step);
        if (step > 0) d.NextTradingDay();
        if (step < 0) d.PrevTradingDay();
    }
    return t <= 2 ? chart.GetBarIndex(t, d) : chart.CountBarsBetween(t, d.GetYmd(), h);
}

void CChartScaleBar::OnFromDate(int ymd, int hhmm) {
    CChartViewCore* v = View();
    if (!v) return;
    const int n = BarCount(*v);
    if (n <= 0) return;
    int b = PickedBar(ymd, hhmm, v->m_layout.m_firstBar);
    // std::clamp needs its lower limit not above the upper one, which n - 10 would break below 10
    // bars.
    b = n >= 10 ? std::clamp(b, 0, n - 10) : 0;
    const int e = m_rangeEnd;
    // The end bar stays if at least 10 bars remain: b = 500 and e = 549 show 50. Otherwise the
    // range runs to the chart's end: b = 295 and e = 300 of 550 bars give 295..549.
    if (e - b >= 9) {
        if (e - b + 1 != m_count) ShowLastBars(*v, e - b + 1);
    } else if (e != n - 1 || n - b != m_count) {
        SetVisibleRange(*v, b, n - 1);
    }
    Update(true);
}

void CChartScaleBar::OnToDate(int ymd, int hhmm) {
    CChartViewCore* v = View();
    if (!v) return;
    CChartDoc* doc = v->GetDocument();
    const int t = v->m_layout.m_timeFrame;
    const int n = BarCount(*v);
    if (t <= 2) {
        CKestroDay ref, d;
        doc->m_chart.GetBarDate(ref, t, v->m_layout.m_lastBar);
        if (ref < CKestroDay(ymd)) d.SetYmdForward(ymd);
        else d.SetYmd(ymd);
        if (m_frame) m_frame->m_lastDate = d.GetYmd();
        // With the last date set, a pick reloads the symbol instead of moving the range. This
        // comes before the empty-chart test, so it also works on a chart without bars.
        if (m_frame && m_frame->m_setLastDate) {
            if (doc->LoadSymbol(doc->m_chart.m_symbol, -1)) doc->UpdateAllViews(nullptr, 1);
            Update(true);
            return;
        }
    }
    if (n <= 0) return;
    const int l = v->m_layout.m_lastBar;
    int b = PickedBar(ymd, hhmm, l);
    // The lower limit leaves ten bars up to the end bar where possible; with 6 bars both limits
    // are 5.
    b = std::clamp(b, std::min(9, n - 1), n - 1);
    int u = v->m_layout.m_firstBar;
    // An end picked before the first bar shown pulls the start back: b = 200 gives 151 (50 bars),
    // b = 30 gives 21 (10 bars).
    if (b < u) u = std::max(0, b >= 50 ? b - 49 : b - 9);
    if (b != l || b - u + 1 != m_count) SetVisibleRange(*v, u, b);
    Update(true);
}

void CChartScaleBar::OnSetLastDate(bool on) {
    CChartViewCore* v = View();
    if (!v || !m_frame) return;
    // Only a real change of the flag reloads the symbol, and the views are updated only if the
    // load succeeds.
    if ((on ? 1 : 0) != m_frame->m_setLastDate) {
        m_frame->m_setLastDate = on ? 1 : 0;
        CChartDoc* doc = v->GetDocument();
        if (doc->LoadSymbol(doc->m_chart.m_symbol, -1)) doc->UpdateAllViews(nullptr, 1);
    }
    Update(true);
}
