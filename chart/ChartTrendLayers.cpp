// The trendline layer (trendlines and the Gann day markers) and the
// stop-loss layer (trailing stops of list bands and of the chart's stop-loss
// records), drawn over the price pane. On dark backgrounds they draw by
// exclusive-or, so drawing a layer twice gives the picture back.
#include "chart/KestroChart.h"

#include "chart/ChartSettings.h"

#include <algorithm>
#include <cmath>

using namespace pv::gfx;

// Draws lines from the chart's records over the price pane. DrawTrendlines takes the trendlines
// and the Gann days; DrawStopLossLines takes the list bands and the stop-loss records and passes
// each period to DrawTrailingStop. Bars and prices become pixels through the layout, so it must
// already be set up for the frame on show. Both methods put the canvas's pen and raster operation
// back before they return.
int CKestroChart::DrawTrendlines(Canvas& dc, CChartLayout& layout) {
    const int intraday = layout.m_timeFrame > 2 ? 1 : 0;
    const bool plain = !layout.m_color || m_bkColor == kWhite;
    const bool thick = g_chartSettings.GetChartOption(20) != 0;
    const int scale = layout.IsPaneLogScale() ? 1 : 0;
    const std::string stroke = SvgName(layout.m_color && m_bkColor != kWhite ? m_textColor : kBlack, layout);
    bool group = false;
    for (const auto& t : m_data.m_trendlines) {
        if (!t || t->m_intervalKind != intraday) continue;
        // A sloped line is straight only on the kind of scale it was made for, so it is hidden on
        // the other. A level one, with prices less than 0.0001 apart, shows on both.
        if (std::fabs(t->m_startPrice - t->m_endPrice) >= 0.0001f && t->m_scale != scale) continue;
        const int width = thick || t->m_bold ? 2 : 1;
        Pen pen;
        int rop = dc.GetROP2();
        if (plain) {
            pen = Pen::Solid(kBlack, width);
        } else if (t->m_colour != 0) {
            // Colour 0 means that the line has none of its own, so black has to be stored as 1.
            pen = Pen::Solid(t->m_colour == 1 ? kBlack : static_cast<COLORREF>(t->m_colour), width);
            rop = R2_COPYPEN;
        } else {
            // White with exclusive-or inverts what lies beneath, and a second pass inverts it
            // back.
            pen = Pen::Solid(kWhite, width);
            rop = R2_XORPEN;
        }
        const Pen oldPen = dc.SelectPen(pen);
        const int oldRop = dc.SetROP2(rop);
        Point a, b;
        if (layout.GetBarRecordPoints(&a, &b, *t, *this, true)) {
            dc.MoveTo(a.x, a.y);
            dc.LineTo(b.x, b.y);
            if (m_svg) {
                // The group is opened at the first line that has points, so a chart without
                // visible trendlines writes no empty group.
                if (!group) {
                    m_svg->Write("\t<g id=\"trendlines\" fill=\"none\" stroke=\"");
                    m_svg->Write(stroke);
                    m_svg->Write("\" stroke-width=\"1\">\n");
                    group = true;
                }
                m_svg->Printf("\t\t<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" />\n", a.x, a.y, b.x, b.y);
            }
        }
        dc.SelectPen(oldPen);
        dc.SetROP2(oldRop);
    }
    if (group) m_svg->Write("\t</g>\n");

    // g.bar is a daily bar index, so the markers make sense on the daily frame only.
    if (layout.m_timeFrame == TF_DAILY && layout.m_gannDays && !m_gannDays.empty()) {
        const Pen wide = Pen::Solid(layout.m_color ? m_textColor : kBlack, 2);
        const Pen red = Pen::Solid(layout.m_color ? RGB(255, 0, 0) : kBlack, 1);
        const Pen stock = Pen::Solid(layout.m_color ? kWhite : kBlack, 1);
        const Pen oldPen = dc.SelectPen(stock);
        const int oldRop = dc.SetROP2(R2_COPYPEN);
        for (const GANN_DAY& g : m_gannDays) {
            if (g.bar < layout.m_firstBar || g.bar > layout.m_lastBar) continue;
            // A first count of 49 wins over the weight: such a day is red even when its weight
            // would ask for the wide pen.
            dc.SelectPen(g.firstCount == 49 ? red : g.weight < 2 ? stock : wide);
            const int x = layout.BarToX(g.bar);
            dc.MoveTo(x, layout.m_snapTop);
            dc.LineTo(x, layout.m_snapBottom);
        }
        dc.SelectPen(oldPen);
        dc.SetROP2(oldRop);
    }
    return 1;
}

namespace {

// The trailing stop of one period from bar s to bar e: it starts pct percent
// under the high of bar s and steps up at every new high.
void DrawTrailingStop(Canvas& dc, const CKestroChart& chart, const CChartLayout& l, int s, int e, double pct) {
    if (s > l.m_lastBar || e < l.m_firstBar) return;
    float high = 0;
    if (!chart.m_data.GetValue(l.m_timeFrame, SLOT_HIGH, s, &high)) return;
    // With a high of 100 and 8 percent the stop is 92; a later high of 110 lifts it to 101.2.
    double peak = high, stop = peak - peak * pct * 0.01;
    int anchor = s;
    for (int i = s + 1; i <= e; ++i) {
        float h = 0;
        // A bar without a high counts as 0, so it cannot raise the peak.
        if (!chart.m_data.GetValue(l.m_timeFrame, SLOT_HIGH, i, &h)) h = 0;
        // Only a new peak or the last bar ends a level piece; the bars between just lengthen it.
        if (!(h > peak || i == e)) continue;
        const int x1 = l.BarToX(anchor);
        int x2 = l.BarToX(i);
        const int y = l.ValueToY(stop);
        // Pieces left of the plot are not drawn, but the peak is still followed through them, so
        // the stop has the right height where it enters the view.
        if (x2 > l.m_plotLeft) {
            x2 = std::min(x2, l.m_plotRight);
            dc.MoveTo(std::max(x1, l.m_plotLeft), y);
            dc.LineTo(x2, y);
        }
        if (x2 == l.m_plotRight) return;
        if (i < e) {
            peak = h;
            anchor = i;
            stop = peak - peak * pct * 0.01;
            if (x2 > l.m_plotLeft) {
                // LineTo leaves out its end pixel. The step starts on the pixel the level line
                // left out and leaves its own end to the next level line, so exclusive-or does not
                // flip a corner twice.
                dc.MoveTo(x2, y);
                dc.LineTo(x2, l.ValueToY(stop));
            }
        }
    }
}

} // namespace

int CKestroChart::DrawStopLossLines(Canvas& dc, CChartLayout& layout) {
    const int tf = layout.m_timeFrame;
    const bool xorDraw = layout.m_color && m_bkColor != kWhite;
    const Pen oldPen = dc.SelectPen(Pen::Solid(xorDraw ? kWhite : kBlack, 1));
    const int oldRop = xorDraw ? dc.SetROP2(R2_XORPEN) : dc.GetROP2();
    for (int b = 0; b < m_listBands.GetCount(); ++b) {
        const CBandInfo* band = m_listBands.GetBand(b);
        if (!band || !band->m_stopLoss) continue;
        for (const CBandItem& item : band->m_items) {
            // An item without a dateOff is still on the list, and its stop runs to the last bar.
            const int e = item.dateOff > 0 ? m_data.GetBarIndex(tf, CKestroDay(item.dateOff)) : GetBarCount(tf) - 1;
            const int s = GetBarIndex(tf, CKestroDay(item.dateOn));
            DrawTrailingStop(dc, *this, layout, s, e, band->m_stopLossPct);
        }
    }
    for (const auto& stop : m_stopLosses) {
        if (!stop) continue;
        // These records carry their percentage in m_startPrice, which goes in as pct.
        DrawTrailingStop(dc, *this, layout, GetBarIndex(tf, stop->m_startDay), GetBarIndex(tf, stop->m_endDay),
                         stop->m_startPrice);
    }
    dc.SelectPen(oldPen);
    if (xorDraw) dc.SetROP2(oldRop);
    return 1;
}
