// Lines, stepped lines, points, the trading-band fill and the pane value range.
#include "chart/KestroChart.h"

#include "chart/ChartSettings.h"
#include "platform/gfx/ColorName.h"
#include "series/PlotSpec.h"

#include <algorithm>
#include <cmath>

using namespace pv::gfx;

// Returns 0 when the time frame has no such series, and then no caption is drawn either. DrawLine
// itself returns 1 for a null series.
int CKestroChart::DrawSourceLine(Canvas& dc, int source, COLORREF colour, int penStyle, int width, CChartLayout& layout,
                                 int rsCaption, int groupCaption) {
    const float* s = GetSeries(layout.m_timeFrame, source);
    if (!s) return 0;
    return DrawLine(dc, s, colour, penStyle, width, layout, rsCaption, groupCaption);
}

// Draws one line through the series' bars in view, mirrors it to the SVG output when there is one,
// then writes the captions. Each caption moves m_paneLabelY down one line, so the next caption in
// the pane lands below it.
int CKestroChart::DrawLine(Canvas& dc, const float* series, COLORREF colour, int penStyle, int width, CChartLayout& layout,
                           int rsCaption, int groupCaption) {
    const int tf = layout.m_timeFrame;
    const int count = GetBarCount(tf);
    const COLORREF c = layout.m_color ? colour : kBlack;
    if (!series) return 1;
    const int first = FirstDrawableBar(series, count, layout);
    // The layout's last bar may lie beyond the loaded bars: with 100 bars and m_lastBar 104,
    // drawing stops at bar 99.
    const int last = std::min(layout.m_lastBar, count - 1);
    if (first >= 0 && first <= last) {
        const Pen oldPen = dc.SelectPen(ChartStylePen(penStyle, width, c));
        // the points in a buffer kept between calls (a paint draws several
        // lines of the same length): no allocation and no clearing a line
        thread_local std::vector<Point> kept;
        // The buffer only grows, so entries from n on may be left over from a longer line.
        // Everything below must go by n, not by the buffer's size.
        const size_t n = static_cast<size_t>(last - first + 1);
        if (kept.size() < n) kept.resize(n);
        Point* const pts = kept.data();
        // Copies the pane's linear scale and inversion once, so the layout's scale must be final
        // before this point.
        const CPaneYMap toY(layout);
        // the x and y of a block of bars, then its points
        constexpr int kBlock = 256;
        int xs[kBlock], ys[kBlock];
        // 600 bars go through as blocks of 256, 256 and 88, which keeps the scratch arrays at a
        // fixed size on the stack.
        for (int b = first; b <= last; b += kBlock) {
            const int n = std::min(kBlock, last - b + 1);
            layout.BarsToX(b, b + n - 1, xs);
            toY.Map(series + b, n, ys);
            // Offset from the first drawn bar, so that pts[0] belongs to bar first and not to bar
            // 0.
            Point* out = pts + (b - first);
            for (int k = 0; k < n; ++k)
                out[k] = {xs[k], ys[k]};
        }
        // a polyline leaves its last point out: draw one pixel further
        Point end = pts[n - 1];
        dc.Polyline(pts, static_cast<int>(n));
        dc.MoveTo(end.x, end.y);
        dc.LineTo(end.x + 1, end.y);
        dc.SelectPen(oldPen);
        if (m_svg) {
            m_svg->Write("\t<polyline fill=\"none\" stroke=\"");
            m_svg->Write(ColorName(c));
            m_svg->Write("\" stroke-width=\"1\"\n");
            m_svg->Printf("\t\tpoints=\"%d,%d\n", pts[0].x, pts[0].y);
            m_svg->Write("\t\t\t");
            for (int i = first + 1; i <= last; ++i) {
                const Point& p = pts[static_cast<size_t>(i - first)];
                m_svg->Printf("%d,%d ", p.x, p.y);
                // The break depends on the bar index, not on the points written: starting at bar
                // 7, the first row ends after bar 9. White space between points means nothing to
                // SVG.
                if ((i + 1) % 10 == 0) m_svg->Write("\n\t\t\t");
            }
            m_svg->Write("\" />\n");
        }
    }
    // Outside the range test above, so a series with no drawable bar in view still gets its
    // captions.
    if (rsCaption || groupCaption) {
        const unsigned oldAlign = dc.SetTextAlign(TA_LEFT | TA_TOP);
        const COLORREF oldText = dc.GetTextColor();
        const COLORREF oldBk = dc.SetBkColor(layout.m_color ? m_bkColor : kWhite);
        const int oldMode = dc.GetBkMode();
        const int lineH = layout.m_fontHeight;
        if (rsCaption) {
            dc.SetBkMode(TRANSPARENT);
            dc.SetTextColor(c);
            dc.TextOut(layout.m_plotLeft, layout.m_paneLabelY, "vs " + g_chartSettings.rsSymbol);
            layout.m_paneLabelY += lineH;
            if (g_chartSettings.GetChartOption(5)) {
                dc.SetTextColor(layout.m_color ? m_textColor : kBlack);
                char buf[64];
                // A negative rank means there is none, while 0 is printed as a real rank.
                if (m_data.m_rsRank >= 0) std::snprintf(buf, sizeof buf, "RS Rank: %d%%", m_data.m_rsRank);
                else std::snprintf(buf, sizeof buf, "RS Rank: N/A");
                dc.TextOut(layout.m_plotLeft, layout.m_paneLabelY, buf);
                layout.m_paneLabelY += lineH;
                if (m_data.m_prevRsRank >= 0) std::snprintf(buf, sizeof buf, "Prev Rank: %d%%", m_data.m_prevRsRank);
                else std::snprintf(buf, sizeof buf, "Prev Rank: N/A");
                dc.TextOut(layout.m_plotLeft, layout.m_paneLabelY, buf);
                layout.m_paneLabelY += lineH;
            }
        }
        if (groupCaption) {
            // Opaque mode fills the text's background with the colour set above, so lines already
            // drawn do not show through this caption.
            dc.SetBkMode(OPAQUE);
            dc.SetTextColor(c);
            dc.TextOut(layout.m_plotLeft, layout.m_paneLabelY, "vs " + m_data.m_secondName);
            layout.m_paneLabelY += lineH;
        }
        dc.SetBkMode(oldMode);
        dc.SetBkColor(oldBk);
        dc.SetTextColor(oldText);
        dc.SetTextAlign(oldAlign);
    }
    return 1;
}

// Draws the series as steps: across at the old value to the new bar, then straight to the new
// value. From (10,50) to (14,40) the pen goes through (14,50).
int CKestroChart::DrawFlatLine(Canvas& dc, int source, COLORREF colour, int penStyle, int width, CChartLayout& layout) {
    // Sources 12 to 499 are not drawn here, and the call still returns 1.
    if (!(source < 12 || source >= 500)) return 1;
    SeriesInView view;
    if (!GetSeriesInView(*this, source, layout, &view) || view.first > view.last) return 1;
    const float* const s = view.values;
    const int first = view.first, last = view.last;
    const COLORREF c = layout.m_color ? colour : kBlack;
    const Pen oldPen = dc.SelectPen(ChartStylePen(penStyle, width, c));
    int px = layout.BarToX(first), py = layout.PriceToYAuto(s[first]);
    dc.MoveTo(px, py);
    if (m_svg) {
        m_svg->Printf("\t<polyline fill=\"none\" stroke=\"%s\" stroke-width=\"%d\"\n", ColorName(c).c_str(),
                      penStyle == 0 ? std::clamp(width, 1, 5) : width);
        m_svg->Printf("\t\tpoints=\"%d,%d\n", px, py);
        m_svg->Write("\t\t\t");
    }
    for (int i = first + 1; i <= last; ++i) {
        const int x = layout.BarToX(i), y = layout.PriceToYAuto(s[i]);
        // The corner point is needed only when the value's pixel changes. On a flat stretch the
        // single LineTo below is enough.
        if (y != py) {
            dc.LineTo(x, py);
            if (m_svg) m_svg->Printf("%d,%d ", x, py);
        }
        dc.LineTo(x, y);
        if (m_svg) {
            m_svg->Printf("%d,%d ", x, y);
            if ((i + 1) % 10 == 0) m_svg->Write("\n\t\t\t");
        }
        py = y;
    }
    if (m_svg) m_svg->Write("\" />\n");
    dc.SelectPen(oldPen);
    return 1;
}

// Draws a filled dot per bar. An empty range needs no test, as the loop then does not run.
int CKestroChart::DrawPoints(Canvas& dc, int source, COLORREF colour, CChartLayout& layout) {
    SeriesInView view;
    if (!GetSeriesInView(*this, source, layout, &view)) return 1;
    const float* const s = view.values;
    const int first = view.first, last = view.last;
    const COLORREF c = layout.m_color ? colour : kBlack;
    const Pen oldPen = dc.SelectPen(Pen::Solid(c));
    const Brush oldBrush = dc.SelectBrush(Brush::Solid(c));
    const int res = std::max(dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
    int r = res <= 1280 ? 2 : res <= 4000 ? 4 : 8;
    // The radius is held to the bar width, but to at least 1: on a 1920 pixel wide screen it
    // starts at 4, a bar width of 3.7 cuts it to 3, and one of 0.6 gives 1.
    r = std::max(1, std::min(r, PixelTrunc(layout.m_barWidth)));
    for (int i = first; i <= last; ++i) {
        const int x = layout.BarToX(i), y = layout.PriceToYAuto(s[i]);
        dc.Ellipse(x - r, y - r, x + r, y + r);
    }
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
    return 1;
}

// Fills the area between the daily upper and lower bands, from the paint start date to the last
// bar in view.
int CKestroChart::DrawBandExtras(Canvas& dc, COLORREF colour, CChartLayout& layout) {
    // The RS paint start and direction have no loader yet: with direction 0
    // this draws nothing.
    if (m_rsPaintDirection == 0) return 1;
    const float* up = GetSeries(TF_DAILY, SLOT_UPPER_BAND);
    const float* lo = GetSeries(TF_DAILY, SLOT_LOWER_BAND);
    const int count = GetBarCount(TF_DAILY);
    if (!up || !lo) return 1;
    const int last = std::min(layout.m_lastBar, count - 1);
    int b = 0;
    while (b < count && !(up[b] > 0.0001f)) ++b;
    // Starts at the later of the first bar with an upper band value and the first bar in view,
    // then walks on to the paint start date.
    b = std::max(b, layout.m_firstBar);
    while (b < last && m_data.GetBarDate(TF_DAILY, b).GetYmd() < m_rsPaintStart) ++b;
    // At least two bars are needed to enclose an area.
    if (b >= last) return 0;
    std::vector<Point> pts;
    for (int i = b; i <= last; ++i) pts.push_back({layout.BarToX(i), layout.PriceToYAuto(up[i])});
    // Going back along the lower band closes the outline without crossing it: bars 3 to 5 give
    // upper 3, 4, 5, then lower 5, 4, 3.
    for (int i = last; i >= b; --i) pts.push_back({layout.BarToX(i), layout.PriceToYAuto(lo[i])});
    const Pen oldPen = dc.SelectPen(Pen::Solid(colour));
    const Brush oldBrush = dc.SelectBrush(Brush::Solid(m_rsPaintDirection < 0 ? 0x000080 : 0x008000));
    dc.Polygon(pts.data(), static_cast<int>(pts.size()));
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
    return 1;
}

// Finds the value range that the pane's first itemCount items need and stores it in m_paneMax and
// m_paneMin. When no item yields a range it returns 0 and leaves both as they were.
BOOL CKestroChart::GetViewRange(const CPlotSpec& pane, int itemCount, CChartLayout& layout) {
    const int tf = layout.m_timeFrame;
    // The limits start crossed, so the first finite pair replaces both.
    double high = -1.0e12, low = 1.0e12;
    bool any = false, price = false;
    auto widen = [&](double h, double l) {
        // values that are not finite never reach the scale
        if (!std::isfinite(h) || !std::isfinite(l)) return;
        high = std::max(high, h);
        low = std::min(low, l);
        any = true;
    };
    auto rangeOf = [&](int key, double* h, double* l) {
        float fh = 0, fl = 0;
        bool ok;
        // With range fit on, the limits come from the stored time range; otherwise from just the
        // bars in view.
        if (layout.m_rangeFit) {
            ok = GetRangeHigh(tf, key, layout.m_timeRange, &fh) && GetRangeLow(tf, key, layout.m_timeRange, &fl);
        } else {
            ok = GetRangeHighLow(tf, key, layout.m_firstBar, layout.m_lastBar, &fh, &fl) != 0;
        }
        *h = fh;
        *l = fl;
        // The outputs are written even on failure, as zeros if nothing was filled in, so callers
        // must test the result before widening.
        return ok;
    };
    const int n = std::min(itemCount, pane.GetItemCount());
    for (int k = 0; k < n; ++k) {
        const PLOT_ITEM& it = pane.m_items[static_cast<size_t>(k)];
        double h = 0, l = 0, h2 = 0, l2 = 0;
        switch (it.style) {
        case kPlotOhlc:
            price = true;
            // The top comes from the highs and the bottom from the lows; l2 and h2 are only
            // placeholders for the unused halves.
            if (rangeOf(SLOT_HIGH, &h, &l2) && rangeOf(SLOT_LOW, &h2, &l)) widen(h, l);
            break;
        case kPlotLine:
        case kPlotFlatLine:
            if (it.source1 == 0) price = true;
            if (rangeOf(it.source1, &h, &l)) widen(h, l);
            break;
        case kPlotBars:
        case kPlotDeparture:
        case kPlotDirectionalBars:
            // Bars grow from zero, so zero must be in the range: values 3 to 8 give 0 to 8, and -5
            // to -2 give -5 to 0.
            if (rangeOf(it.source1, &h, &l)) widen(std::max(h, 0.0), std::min(l, 0.0));
            break;
        case kPlotTradingBands:
            if (tf == TF_DAILY && m_data.m_bandsComputed && rangeOf(SLOT_UPPER_BAND, &h, &l2) &&
                rangeOf(SLOT_LOWER_BAND, &h2, &l))
                widen(h, l);
            break;
        case kPlotHashLine:
            widen(it.level, it.level);
            break;
        default:
            break;
        }
    }
    // The earnings line widens the range only in a pane that shows price, that is, OHLC bars or a
    // line of source 0.
    if (price && layout.m_epsActive && m_data.m_epsCount > 0) {
        float fh = 0, fl = 0;
        bool ok;
        if (layout.m_rangeFit)
            ok = m_data.GetEpsLineHigh(tf, layout.m_timeRange, &fh) && m_data.GetEpsLineLow(tf, layout.m_timeRange, &fl);
        else
            ok = m_data.GetEpsLineRange(tf, layout.m_firstBar, layout.m_lastBar, &fh, &fl);
        if (ok) widen(fh, fl);
    }
    if (!any) return 0;
    // A zero span would map every value to the pane's bottom edge. A constant 5 becomes 4 to 6,
    // while 0.4 becomes 0.4 to 1.4, so a small positive low is not pushed below zero.
    if (high == low) {
        high += 1;
        if (low >= 1) low -= 1;
    }
    m_paneMax = high;
    m_paneMin = low;
    return 1;
}
