/*
 * Holds the data of a bar graph and paints it on a canvas. CFundGraph keeps values by group and
 * index, with labels and styles by the same index, in arrays that grow as they are set.
 * CFChartCore::Create clears the graph and lays out a title strip over one display, so it must run
 * before the data is filled in. Paint then fits the components to the canvas size, derives the
 * scales from the values and draws group 0 as bars and, in a compound display, group 1 as a line
 * with its own scale on the right.
 */
#include "fundamentals/FundGraph.h"

#include "series/NiceStep.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace pv::gfx;

// ----- CFundGraph

void CFundGraph::Empty() {
    // The components are kept, so the owner can fill in new data without another Create; Reset
    // drops them too.
    m_title.clear();
    m_values.clear();
    m_labels.clear();
    m_styles.clear();
}

void CFundGraph::Reset() {
    Empty();
    m_components.clear();
}

// Grows the arrays as needed, and the gaps hold no value: on an empty graph, setting group 1,
// index 3 makes two groups, the first empty and the second with indexes 0 to 2 unset. A nullopt
// clears a value; negative positions are ignored.
void CFundGraph::SetValue(int group, int index, std::optional<double> value) {
    if (group < 0 || index < 0) return;
    if (static_cast<int>(m_values.size()) <= group) m_values.resize(static_cast<std::size_t>(group) + 1);
    auto& values = m_values[static_cast<std::size_t>(group)];
    if (static_cast<int>(values.size()) <= index) values.resize(static_cast<std::size_t>(index) + 1);
    values[static_cast<std::size_t>(index)] = value;
}

std::optional<double> CFundGraph::Value(int group, int index) const {
    if (group < 0 || index < 0 || group >= Groups()) return std::nullopt;
    const auto& values = m_values[static_cast<std::size_t>(group)];
    if (index >= static_cast<int>(values.size())) return std::nullopt;
    return values[static_cast<std::size_t>(index)];
}

void CFundGraph::SetLabel(int index, const std::string& label) {
    if (index < 0) return;
    if (static_cast<int>(m_labels.size()) <= index) m_labels.resize(static_cast<std::size_t>(index) + 1);
    m_labels[static_cast<std::size_t>(index)] = label;
}

std::string CFundGraph::Label(int index) const {
    if (index < 0 || index >= static_cast<int>(m_labels.size())) return std::string();
    return m_labels[static_cast<std::size_t>(index)];
}

void CFundGraph::SetStyle(int index, const FUND_BAR_STYLE& style) {
    if (index < 0) return;
    if (static_cast<int>(m_styles.size()) <= index) m_styles.resize(static_cast<std::size_t>(index) + 1);
    m_styles[static_cast<std::size_t>(index)] = style;
}

FUND_BAR_STYLE CFundGraph::Style(int index) const {
    if (index < 0 || index >= static_cast<int>(m_styles.size())) return FUND_BAR_STYLE{};
    return m_styles[static_cast<std::size_t>(index)];
}

// The longest of the labels and the value groups: 4 labels with groups of 6 and 2 values give 6.
// Styles do not count.
int CFundGraph::Indexes() const {
    std::size_t n = m_labels.size();
    for (const auto& values : m_values) n = std::max(n, values.size());
    return static_cast<int>(n);
}

// ----- CFChartCore

void CFChartCore::Create(std::optional<int> measuredTitle) {
    m_graph.Reset();
    // Without a usable measurement the strip is 20 high.
    m_titleHeight = measuredTitle && *measuredTitle > 0 ? *measuredTitle : 20;
    FUND_COMPONENT title;
    title.kind = FUND_COMPONENT::Title;
    // A negative edge stands for the canvas edge: FundComponentRect turns left -1 into 0 and right
    // -1 into the full width, so the strip follows the window.
    title.left = -1;
    title.top = 0;
    title.right = -1;
    title.bottom = m_titleHeight;
    m_graph.m_components.push_back(title);
    FUND_COMPONENT display;
    display.kind = m_compound ? FUND_COMPONENT::Compound : FUND_COMPONENT::Display;
    display.top = m_titleHeight;
    if (!m_compound) {
        display.style = 0x0B0F;
    } else {
        for (int part = 0; part < 2; ++part) {
            FUND_COMPONENT d;
            d.kind = FUND_COMPONENT::Display;
            d.style = 0x0201;
            d.group = part;
            d.scale = part;
            display.parts.push_back(d);
        }
    }
    m_graph.m_components.push_back(display);
}

LogFont CFChartCore::TitleFont(const Canvas& dc) {
    LogFont font;
    font.faceName = "Times New Roman";
    const int dpi = dc.GetDeviceCaps(LOGPIXELSY);
    // Ten points in pixels; the 36, half of 72, rounds to the nearest. At 96 dpi this is -(960 +
    // 36) / 72 = -13, where the minus sign asks for character height and not cell height.
    font.height = -(10 * (dpi > 0 ? dpi : 96) + 36) / 72;
    return font;
}

std::optional<int> CFChartCore::MeasureTitle(Canvas& dc) {
    const LogFont old = dc.SelectFont(TitleFont(dc));
    TextMetrics tm;
    const bool ok = dc.GetTextMetrics(tm);
    // The canvas gets its former font back on failure as well, before the result is checked.
    dc.SelectFont(old);
    if (!ok || tm.tmHeight <= 0) return std::nullopt;
    return tm.tmHeight;
}

namespace {

Rect FundComponentRect(const FUND_COMPONENT& c, int width, int height) {
    return Rect{c.left < 0 ? 0 : c.left, c.top < 0 ? 0 : c.top, c.right < 0 ? width : c.right,
                c.bottom < 0 ? height : c.bottom};
}

std::string FundAxisText(double v, double step) {
    char buf[48];
    // Just enough decimals for the step's first digit, at most six: a step of 0.05 gives ceil(1.3)
    // = 2 places, a step of 20 gives none.
    const int places = step >= 1 ? 0 : std::min(6, static_cast<int>(std::ceil(-std::log10(step))));
    std::snprintf(buf, sizeof buf, "%.*f", places, v);
    return buf;
}

struct FundScale {
    double low = 0, high = 1, step = 1;
    // Canvas y grows downwards, so low lies at the bottom: on a scale of 0 to 100 in a plot from y
    // 20 to 220, the value 25 lands at 220 - 50 = 170. High must be above low, which FundScaleOf
    // sees to.
    int Y(double v, const Rect& plot) const {
        return plot.bottom - static_cast<int>(std::lround((v - low) / (high - low) * plot.Height()));
    }
};

// A group of -1 takes the values of all groups together. The first pass includes zero, because
// bars start from it.
FundScale FundScaleOf(const CFundGraph& g, int group) {
    double lo = 0, hi = 0;
    bool any = false;
    for (int i = 0; i < g.Indexes(); ++i)
        for (int gr = 0; gr < g.Groups(); ++gr) {
            if (group >= 0 && gr != group) continue;
            if (const auto v = g.Value(gr, i)) {
                lo = any ? std::min(lo, *v) : std::min(0.0, *v);
                hi = any ? std::max(hi, *v) : std::max(0.0, *v);
                any = true;
            }
        }
    if (group == 1 && any) {
        // A line's scale need not reach zero.
        lo = hi = 0;
        bool first = true;
        for (int i = 0; i < g.Indexes(); ++i)
            if (const auto v = g.Value(1, i)) {
                lo = first ? *v : std::min(lo, *v);
                hi = first ? *v : std::max(hi, *v);
                first = false;
            }
    }
    FundScale s;
    // Equal values have no span, so the range is widened by 1 each way: a line of nothing but 5
    // gets 4 to 6. With no values it is 0 to 1.
    if (!any || hi - lo <= 0) {
        s.low = any ? lo - 1 : 0;
        s.high = any ? hi + 1 : 1;
    } else {
        s.low = lo;
        s.high = hi;
    }
    s.step = NiceStepCeil((s.high - s.low) / 5);
    if (!(s.step > 0)) s.step = 1;
    // Both ends move outwards to whole steps, so that the marks fall on round values: with a step
    // of 10, 3 to 47 becomes 0 to 50.
    s.low = std::floor(s.low / s.step) * s.step;
    s.high = std::ceil(s.high / s.step) * s.step;
    // Y divides by the span, which therefore must not be zero.
    if (s.high <= s.low) s.high = s.low + s.step;
    return s;
}

void FundDrawScale(Canvas& dc, const FundScale& s, const Rect& plot, bool left, bool grid) {
    dc.SetTextAlign((left ? TA_RIGHT : TA_LEFT) | TA_TOP);
    const int half = [&] {
        TextMetrics tm;
        return dc.GetTextMetrics(tm) ? tm.tmHeight / 2 : 6;
    }();
    // The half step of slack keeps the top mark when repeated addition ends slightly above high.
    for (double v = s.low; v <= s.high + s.step / 2; v += s.step) {
        const int y = s.Y(v, plot);
        if (grid) {
            dc.SelectPen(Pen::Solid(RGB(160, 160, 160)));
            dc.MoveTo(plot.left, y);
            dc.LineTo(plot.right, y);
        }
        dc.SelectPen(Pen::Solid(kBlack));
        dc.MoveTo(left ? plot.left - 4 : plot.right, y);
        dc.LineTo(left ? plot.left : plot.right + 4, y);
        // Addition can also leave a tiny remainder where zero belongs; below a millionth of the
        // step it is written as 0, which avoids a label such as "-0.0".
        dc.TextOut(left ? plot.left - 6 : plot.right + 6, y - half, FundAxisText(std::fabs(v) < s.step / 1e6 ? 0 : v, s.step));
    }
}

// Measures the labels that FundDrawScale writes, in the font now selected. Of the 10 extra pixels,
// 6 are the gap between label and axis.
int FundLabelWidth(Canvas& dc, const FundScale& s) {
    int w = 0;
    for (double v = s.low; v <= s.high + s.step / 2; v += s.step)
        w = std::max(w, dc.GetTextExtent(FundAxisText(v, s.step)).cx);
    return w + 10;
}

} // namespace

void CFChartCore::Paint(Canvas& dc, int width, int height) const {
    // Filled again by each paint, with one rectangle per bar drawn. Indexes without a value add
    // none, so a position in m_bars need not be the value's index.
    m_bars.clear();
    LogFont small;
    small.faceName = "Arial";
    small.height = -(8 * (dc.GetDeviceCaps(LOGPIXELSY) > 0 ? dc.GetDeviceCaps(LOGPIXELSY) : 96) + 36) / 72;
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(kBlack);
    for (const FUND_COMPONENT& c : m_graph.m_components) {
        const Rect r = FundComponentRect(c, width, height);
        if (r.IsEmpty()) continue;
        dc.FillSolidRect(r, c.background);
        if (c.kind == FUND_COMPONENT::Title) {
            const LogFont old = dc.SelectFont(TitleFont(dc));
            Rect text = r;
            dc.DrawText(m_graph.m_title, text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            dc.SelectFont(old);
            continue;
        }
        // Selected before anything is measured, as the label widths and text height below depend
        // on it; each way out of the loop body restores the old font.
        const LogFont old = dc.SelectFont(small);
        const bool compound = c.kind == FUND_COMPONENT::Compound;
        const int n = m_graph.Indexes();
        const FundScale left = FundScaleOf(m_graph, compound ? 0 : -1);
        const FundScale right = FundScaleOf(m_graph, 1);
        TextMetrics tm;
        const int textHeight = dc.GetTextMetrics(tm) ? tm.tmHeight : 12;
        // The margins leave room for the left labels and for the index labels, which start 4
        // pixels below the plot. A compound display gives up more on the right for the second
        // scale.
        Rect plot{r.left + FundLabelWidth(dc, left), r.top + textHeight, r.right - 12, r.bottom - textHeight - 10};
        if (compound) plot.right = r.right - FundLabelWidth(dc, right);
        if (plot.IsEmpty()) {
            dc.SelectFont(old);
            continue;
        }
        dc.FillSolidRect(plot, kWhite);
        FundDrawScale(dc, left, plot, true, true);
        if (compound) FundDrawScale(dc, right, plot, false, false);
        if (n > 0) {
            const double slot = static_cast<double>(plot.Width()) / n;
            // A bar takes 70% of its slot but at least one pixel: 8 values across 400 pixels give
            // slots of 50 and bars of 35, the first centred 25 from the left.
            const int barWidth = std::max(1, static_cast<int>(slot * 0.7));
            const int zero = left.Y(std::clamp(0.0, left.low, left.high), plot);
            int labelWidth = 1;
            for (int i = 0; i < n; ++i) labelWidth = std::max(labelWidth, dc.GetTextExtent(m_graph.Label(i)).cx + 6);
            // Thins out labels that would overlap: a widest label of 90 in slots of 40 gives
            // ceil(2.25) = 3, so indexes 0, 3 and 6 are labelled.
            const int every = std::max(1, static_cast<int>(std::ceil(labelWidth / std::max(1.0, slot))));
            dc.SetTextAlign(TA_CENTER | TA_TOP);
            for (int i = 0; i < n; ++i) {
                const int cx = plot.left + static_cast<int>((i + 0.5) * slot);
                if (i % every == 0) dc.TextOut(cx, plot.bottom + 4, m_graph.Label(i));
                const auto v = m_graph.Value(0, i);
                // An index without a value keeps its slot and label but gets no bar.
                if (!v) continue;
                const int y = left.Y(*v, plot);
                // The min and max let a negative value hang below the zero line. The extra pixel
                // keeps a value of zero visible as a bar one pixel high.
                const Rect bar{cx - barWidth / 2, std::min(y, zero), cx - barWidth / 2 + barWidth,
                               std::max(y, zero) + 1};
                const FUND_BAR_STYLE st = compound ? FUND_BAR_STYLE{} : m_graph.Style(i);
                if (st.fill == fund::kFillTwo)
                    dc.GradientFillV(bar, st.first, st.second);
                else
                    dc.FillSolidRect(bar, st.first);
                dc.FrameRect(bar, Brush::Solid(kBlack));
                m_bars.push_back(bar);
            }
            if (compound) {
                dc.SelectPen(Pen::Solid(RGB(128, 0, 0), 2));
                bool started = false;
                for (int i = 0; i < n; ++i) {
                    const auto v = m_graph.Value(1, i);
                    // Indexes without a value are passed over, so the line joins the neighbours on
                    // both sides of a gap.
                    if (!v) continue;
                    const int cx = plot.left + static_cast<int>((i + 0.5) * slot);
                    const int y = right.Y(*v, plot);
                    if (started) dc.LineTo(cx, y);
                    else dc.MoveTo(cx, y);
                    started = true;
                }
            }
            // The zero line and the plot's frame come last, over the bars and the line that would
            // otherwise cover them.
            dc.SelectPen(Pen::Solid(kBlack));
            dc.MoveTo(plot.left, zero);
            dc.LineTo(plot.right, zero);
        }
        dc.FrameRect(plot, Brush::Solid(kBlack));
        dc.SelectFont(old);
    }
}
