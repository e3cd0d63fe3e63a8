/*
 * Keeps the state of one chart window: how its panes are arranged, which template they came from,
 * and the live quote feeding the last bar. An arrangement is first chosen into m_tmpl, m_frameType
 * and m_work, and the pane rectangles are then computed from the last two. Pane and splitter
 * changes go back into m_tmpl and, unless a named template is in use, into the defaults that later
 * choices start from. Quotes take a separate path: SubscribeQuote keeps a pointer to the hub's
 * record, and OnQuoteChange or ApplyPolledQuote feeds that record to the document's chart and has
 * the views repaint.
 */
#include "chartwnd/ChartFrameCore.h"

#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartServices.h"
#include "chartwnd/ChartViewCore.h"

#include "chart/ChartSettings.h"
#include "data/KestroBlock.h"

#include <algorithm>
#include <strings.h>

using pv::gfx::Rect;

namespace {

int Trunc(double v) { return static_cast<int>(v); }

bool SameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && ::strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// Both ends of a range are inclusive, and the view index is the distance from `first`: command
// 33130 falls in the second row and gives time frame 1, view 5.
struct MacroRange {
    int first, last, tf;
};
constexpr MacroRange kMacroRanges[] = {{33025, 33124, 0}, {33125, 33224, 1}, {33225, 33324, 2}, {33325, 33374, 3},
                                       {33375, 33400, 4}, {33401, 33450, 5}, {33451, 33474, 6}};

} // namespace

// An unknown type counts as one pane, in step with the default case of ChartPaneRects, which
// returns one full rectangle.
int ChartPaneCount(int frameType) {
    static constexpr int counts[kChartFrameTypes] = {1, 2, 2, 3, 3, 3, 3, 4};
    return frameType >= 0 && frameType < kChartFrameTypes ? counts[frameType] : 1;
}

// Rectangles are left, top, right, bottom, and neighbours share the same edge value, so rounding
// leaves no gap or overlap. Type 3 at 1000 x 600 with p1 0.25 and p2 0.5 has c1 = 250 and r2 =
// 300, giving {0,0,250,600}, {250,0,1000,300} and {250,300,1000,600}.
std::vector<Rect> ChartPaneRects(int type, int w, int h, float p1, float p2) {
    w = std::max(0, w);
    h = std::max(0, h);
    const int c1 = Trunc(w * static_cast<double>(p1)), r1 = Trunc(h * static_cast<double>(p1));
    const int c2 = Trunc(w * static_cast<double>(p2)), r2 = Trunc(h * static_cast<double>(p2));
    switch (type) {
    case 1: return {{0, 0, c1, h}, {c1, 0, w, h}};
    case 2: return {{0, 0, w, r1}, {0, r1, w, h}};
    case 3: return {{0, 0, c1, h}, {c1, 0, w, r2}, {c1, r2, w, h}};
    case 4: return {{0, 0, w, r1}, {0, r1, c2, h}, {c2, r1, w, h}};
    case 5: return {{0, 0, c1, r2}, {0, r2, c1, h}, {c1, 0, w, h}};
    case 6: return {{0, 0, c2, r1}, {c2, 0, w, r1}, {0, r1, w, h}};
    case 7: return {{0, 0, c1, r2}, {c1, 0, w, r2}, {0, r2, c1, h}, {c1, r2, w, h}};
    default: return {{0, 0, w, h}};
    }
}

// The inverse of ChartPaneRects: p1 belongs to the outer splitter and p2 to the inner one, so each
// case must divide by the same extent that function multiplies by. For type 4 at 1000 x 600,
// outerFirst 150 gives p1 = 0.25 of the height and innerFirst 500 gives p2 = 0.5 of the width.
void ChartProportionsAfterDrag(int type, int w, int h, int outerFirst, int innerFirst, float* p1, float* p2) {
    auto share = [](int first, int extent, float* p) {
        if (extent > 0) *p = static_cast<float>(first) / static_cast<float>(extent);
    };
    switch (type) {
    case 1: share(outerFirst, w, p1); break;
    case 2: share(outerFirst, h, p1); break;
    case 3:
    case 5:
        share(outerFirst, w, p1);
        share(innerFirst, h, p2);
        break;
    case 4:
    case 6:
        share(outerFirst, h, p1);
        share(innerFirst, w, p2);
        break;
    case 7:
        share(outerFirst, w, p1);
        share(innerFirst, h, p2);
        break;
    default: break;
    }
}

// On false, tf and view are left untouched.
bool MacroViewOfCommand(int id, int* tf, int* view) {
    for (const MacroRange& r : kMacroRanges)
        if (id >= r.first && id <= r.last) {
            *tf = r.tf;
            *view = id - r.first;
            return true;
        }
    return false;
}

// The frame's handle: live quotes of the hub arrive here.
class CChartFrameCore::Target : public pv::MessageTarget {
public:
    explicit Target(CChartFrameCore* frame) : m_frame(frame) {}
    ~Target() override { DestroyTarget(); }
    pv::LRESULT WndProc(pv::UINT message, pv::WPARAM wParam, pv::LPARAM lParam) override {
        if (message == WM_QUOTE_CHANGE) m_frame->OnQuoteChange(wParam, reinterpret_cast<const RTQUOTE*>(lParam));
        // the auto-browse timer (1), started and stopped by the application
        else if (message == pv::WM_TIMER && wParam == kAutoBrowseTimer) m_frame->OnAutoBrowseTimer();
        return 0;
    }

private:
    CChartFrameCore* m_frame;
};

CChartFrameCore::CChartFrameCore() : m_target(std::make_unique<Target>(this)) {
    m_simple.m_view = g_chartSettings.defaultView;
    m_simple.m_interval = g_chartSettings.defaultInterval;
    m_simple.m_timeFrame = g_chartSettings.defaultTimeFrame;
}

// Defined here rather than in the header because unique_ptr needs the complete Target type to
// delete it.
CChartFrameCore::~CChartFrameCore() = default;

pv::HWND CChartFrameCore::GetSafeHwnd() const { return m_target->GetSafeHwnd(); }

// A named template, matched without regard to case, wins over the stored frame type; if the name
// isn't found, the stored type's default is used. m_tmpl is a copy, so later pane changes don't
// reach the user's template.
void CChartFrameCore::ChooseTemplate() {
    m_frameType = std::clamp(g_config.m_currentLayout, 0, kChartFrameTypes - 1);
    m_fromNamed = 0;
    if (!g_config.m_currentLayoutName.empty())
        for (const auto& t : g_config.m_userTemplates)
            if (t && SameText(t->m_name, g_config.m_currentLayoutName)) {
                m_tmpl = *t;
                m_frameType = std::clamp(static_cast<int>(t->m_frameType), 0, kChartFrameTypes - 1);
                m_fromNamed = 1;
                break;
            }
    if (!m_fromNamed) {
        // Type 0 takes its single pane from m_simple, which the constructor filled from the chart
        // settings.
        if (m_frameType < 1) {
            m_tmpl = CHART_TEMPLATE();
            m_tmpl.m_panes[0] = m_simple;
        } else {
            m_tmpl = g_config.m_defaultTemplates[m_frameType];
        }
    }
    m_tmpl.m_frameType = m_frameType;
    m_work[0] = m_tmpl.m_pct1;
    m_work[1] = m_tmpl.m_pct2;
}

bool CChartFrameCore::ChangeArrangement(int command) {
    const int type = command - kFirstFrameTypeCommand;
    if (type >= 0 && type < kChartFrameTypes) {
        // Picking the current type again is a no-op, except under a named template, where it
        // returns the frame to that type's default.
        if (type == m_frameType && !m_fromNamed) return false;
        g_config.m_currentLayout = type;
        g_config.m_currentLayoutName.clear();
        if (type == 0) {
            m_tmpl = CHART_TEMPLATE();
            m_tmpl.m_name = g_config.m_defaultTemplates[0].m_name;
            m_tmpl.m_panes[0] = m_simple;
        } else {
            m_tmpl = g_config.m_defaultTemplates[type];
        }
        m_frameType = type;
        m_fromNamed = 0;
    } else {
        // Command 36870 is template index 2; 36867, between the two command ranges, gives -1 and
        // is refused.
        const int index = command - kFirstChartTemplateCommand;
        if (index < 0 || index > 31 || index >= static_cast<int>(g_config.m_userTemplates.size()) ||
            !g_config.m_userTemplates[static_cast<size_t>(index)])
            return false;
        const CHART_TEMPLATE& t = *g_config.m_userTemplates[static_cast<size_t>(index)];
        g_config.m_currentLayout = t.m_frameType;
        g_config.m_currentLayoutName = t.m_name;
        m_tmpl = t;
        m_frameType = std::clamp(static_cast<int>(t.m_frameType), 0, kChartFrameTypes - 1);
        m_fromNamed = 1;
    }
    m_tmpl.m_frameType = m_frameType;
    m_work[0] = m_tmpl.m_pct1;
    m_work[1] = m_tmpl.m_pct2;
    // Comes last because the window's handler rebuilds its panes from m_frameType, m_work and
    // m_tmpl.
    if (onArrangementChanged) onArrangementChanged();
    return true;
}

void CChartFrameCore::ApplyLayoutToViews(const std::vector<CChartViewCore*>& panes) {
    for (size_t k = 0; k < panes.size() && k < 4; ++k) {
        // A null entry is skipped but keeps its index, so the panes after it still get their own
        // records.
        if (!panes[k]) continue;
        const CHART_TEMPLATE::Pane& p = m_tmpl.m_panes[k];
        panes[k]->SelectView(p.m_interval, p.m_view);
        panes[k]->SetTimeRange(p.m_timeFrame);
    }
}

// The flags select which fields are copied, so callers may leave the others in `values` at their
// defaults. The frame's own template is updated in each case; the lasting copy is m_simple for
// type 0 or the type's default template, and a named template is not written. Pane -1 is ignored.
void CChartFrameCore::RememberPane(int pane, const CHART_TEMPLATE::Pane& values, bool view, bool range) {
    if (pane < 0 || pane > 3) return;
    auto take = [&](CHART_TEMPLATE::Pane& p) {
        if (view) {
            p.m_interval = values.m_interval;
            p.m_view = values.m_view;
        }
        if (range) p.m_timeFrame = values.m_timeFrame;
    };
    take(m_tmpl.m_panes[pane]);
    if (m_frameType == 0) take(m_simple);
    else if (!m_fromNamed) take(g_config.m_defaultTemplates[m_frameType].m_panes[pane]);
}

void CChartFrameCore::SelectMacroView(int id, CChartViewCore* view, int pane) {
    int tf = 0, index = 0;
    if (!MacroViewOfCommand(id, &tf, &index) || !view) return;
    view->SelectView(tf, index);
    CHART_TEMPLATE::Pane values;
    values.m_interval = tf;
    values.m_view = index;
    RememberPane(pane, values, true, false);
}

void CChartFrameCore::SelectTimeRange(int id, CChartViewCore* view, int pane) {
    if (id < 32871 || id > 32874 || !view) return;
    // The ids run backwards: 32871 is range 3 and 32874 is range 0.
    view->SetTimeRange(32874 - id);
    CHART_TEMPLATE::Pane values;
    values.m_timeFrame = 32874 - id;
    RememberPane(pane, values, false, true);
}

void CChartFrameCore::OnSplitterMoved(int w, int h, int outerFirst, int innerFirst) {
    if (m_frameType < 1) return;
    // m_work goes in holding the current proportions, so one whose extent is 0 keeps its value.
    ChartProportionsAfterDrag(m_frameType, w, h, outerFirst, innerFirst, &m_work[0], &m_work[1]);
    m_tmpl.m_pct1 = m_work[0];
    m_tmpl.m_pct2 = m_work[1];
    if (!m_fromNamed) {
        g_config.m_defaultTemplates[m_frameType].m_pct1 = m_work[0];
        g_config.m_defaultTemplates[m_frameType].m_pct2 = m_work[1];
    }
}

// Returns 1 with a copy of the quote in *out, or 0 with *out untouched. Symbols are compared in
// their feed form, as that is what the hub is asked for.
BOOL CChartFrameCore::SubscribeQuote(const std::string& symbol, int requestType, RTQUOTE* out) {
    const std::string feed = g_config.GetFeedSymbol(symbol);
    if (!g_hQuoteFactory) {
        m_subscribedSymbol.clear();
        return 0;
    }
    const auto self = reinterpret_cast<pv::WPARAM>(GetSafeHwnd());
    // The hub drops subscriptions by handle, so the old symbol must go before the new request, and
    // m_quote is cleared with it because it points at the old record.
    if (m_subscribed && m_subscribedSymbol != feed) {
        pv::SendMessage(g_hQuoteFactory, WM_QF_UNSUBSCRIBE_ALL, self, 0);
        m_subscribedSymbol.clear();
        m_quote = nullptr;
        m_subscribed = 0;
        m_noPriceYet = 0;
    }
    // Same symbol again: the held record already carries the current values, so the hub isn't
    // asked.
    if (m_subscribed && m_quote) {
        *out = *m_quote;
        return 1;
    }
    m_noPriceYet = 0;
    QUOTE_REQUEST request{};
    if (!request.SetSymbol(feed)) return 0;
    request.type = requestType;
    request.quote = nullptr;
    // SendMessage returns after the hub has handled the request, so a request on the stack is
    // enough. Success needs both a zero result and a filled quote pointer.
    if (pv::SendMessage(g_hQuoteFactory, WM_QF_SUBSCRIBE, self, reinterpret_cast<pv::LPARAM>(&request)) != 0 ||
        !request.quote)
        return 0;
    // Remembers that the record has no price, so that the first real trade gets the full update in
    // OnQuoteChange.
    if (request.quote->last < 0.0001f) m_noPriceYet = 1;
    *out = *request.quote;
    m_subscribedSymbol = feed;
    m_quote = request.quote;
    m_subscribed = 1;
    return 1;
}

void CChartFrameCore::Unsubscribe() {
    if (!m_subscribed) return;
    if (g_hQuoteFactory)
        pv::SendMessage(g_hQuoteFactory, WM_QF_UNSUBSCRIBE_ALL, reinterpret_cast<pv::WPARAM>(GetSafeHwnd()), 0);
    m_subscribedSymbol.clear();
    m_quote = nullptr;
    m_subscribed = 0;
}

void CChartFrameCore::RepaintLastBars() {
    if (!m_doc) return;
    const RTQUOTE* q = m_quote;
    for (CChartViewCore* v : m_doc->Views()) v->InvalidateLastBar(q ? q->high : 0, q ? q->low : 0);
}

void CChartFrameCore::OnQuoteChange(pv::WPARAM tradeSize, const RTQUOTE* quote) {
    // Compares the record's address, not its symbol, so a notice for a record the frame no longer
    // holds is dropped.
    if (!quote || quote != m_quote || !m_doc) return;
    // Written as !(last > 0) so that a NaN price is refused along with zero and negative ones.
    if (!(quote->last > 0) || tradeSize == 0 || (quote->updated != 1 && quote->updated != 2)) return;
    CKestroChart& chart = m_doc->m_chart;
    chart.ApplyQuote(quote);
    // The first price after an empty record also goes into the security record, and studies and
    // views are redone in full; later quotes repaint just the last bar.
    if (m_noPriceYet) {
        m_noPriceYet = 0;
        RTQUOTE copy = *quote;
        if (CKestroBlock* record = chart.GetSecurityRecord()) record->MergeLiveQuote(&copy);
        m_doc->RecalcStudies();
        m_doc->UpdateAllViews(nullptr);
        if (isActive && isActive() && g_chartServices.setCurrentSymbol)
            g_chartServices.setCurrentSymbol(chart.m_symbol, chart.m_securityId, &chart.m_data);
    } else {
        RepaintLastBars();
    }
    // The new-bar and high/low marks last for one quote: they are cleared after the views were
    // told, so the next quote starts without them.
    for (int& mark : chart.m_data.m_intradayNewBar) mark = 0;
    chart.m_data.ClearNewHighLowFlags();
}

// Works from the held record without a notice, and leaves m_noPriceYet alone, so a pending
// first-price update still happens in OnQuoteChange.
void CChartFrameCore::ApplyPolledQuote() {
    if (!m_subscribed || !m_doc || !m_quote || !(m_quote->last > 0)) return;
    CKestroChart& chart = m_doc->m_chart;
    chart.ApplyQuote(m_quote);
    RepaintLastBars();
    for (int& mark : chart.m_data.m_intradayNewBar) mark = 0;
    chart.m_data.ClearNewHighLowFlags();
}

// Unregisters the handle even when nothing is subscribed. It has to run while m_target still
// exists, since the hub is given its handle.
void CChartFrameCore::OnDestroy() {
    if (g_hQuoteFactory)
        pv::SendMessage(g_hQuoteFactory, WM_QF_UNREGISTER, reinterpret_cast<pv::WPARAM>(GetSafeHwnd()), 0);
    m_subscribed = 0;
    m_quote = nullptr;
    m_subscribedSymbol.clear();
}

void CChartFrameCore::OnAutoBrowseTimer() {
    if (!m_autoBrowse || !m_autoBrowseReady) return;
    // Guards against re-entry: a tick arriving while Browse is still running returns at the test
    // above.
    m_autoBrowseReady = 0;
    if (CChartViewCore* view = activeView ? activeView() : nullptr) view->Browse(true);
    m_autoBrowseReady = 1;
}
