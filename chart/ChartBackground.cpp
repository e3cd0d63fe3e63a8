// Background, list-band shading and the hash line.
#include "chart/KestroChart.h"

#include "chart/ChartSettings.h"
#include "platform/gfx/ColorName.h"

#include <cstdio>

#include <algorithm>

using namespace pv::gfx;

namespace {

// Paints what lies behind and across a chart view: the background fill, see-through shading over
// date ranges, and a horizontal line at a given price level. Geometry is read from the layout, so
// the plot area and bar positions must be set before these methods run. When m_svg is set, a
// method also writes an SVG counterpart of what it puts on the canvas, so a change to one output
// usually needs the same change in the other. Pens and brushes that are swapped in are swapped out
// again before returning.
int Brightness(COLORREF c) { return (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3; }
COLORREF Scale(COLORREF c, double f) {
    return RGB(PixelTrunc(GetRValue(c) * f), PixelTrunc(GetGValue(c) * f), PixelTrunc(GetBValue(c) * f));
}

} // namespace

int CKestroChart::DrawBackground(Canvas& dc, CChartLayout& layout) {
    const COLORREF c = layout.m_color ? m_bkColor : kWhite;
    const Pen oldPen = dc.SelectPen(Pen::Solid(c));
    const Brush oldBrush = dc.SelectBrush(Brush::Solid(c));
    const bool dark = Brightness(c) <= 128;
    const Rect chart = layout.GetChartRect();
    // The three-part gradient needs colour output, more than 15 bits per pixel, option 18 and a
    // dark colour; otherwise one flat rectangle is drawn.
    if (layout.m_color && dc.GetDeviceCaps(BITSPIXEL) > 15 && g_chartSettings.GetChartOption(18) && dark) {
        // The middle part is bounded by g from both ends, so it takes up the rounding: a height of
        // 100 gives parts of 33, 34 and 33.
        const int h = chart.bottom - chart.top, g = h / 3;
        const COLORREF edge = RGB(GetRValue(c) * 2 / 3, GetGValue(c) * 2 / 3, GetBValue(c) * 2 / 3);
        dc.GradientFillV(Rect{chart.left, chart.top, chart.right, chart.top + g}, edge, c);
        dc.Rectangle(chart.left, chart.top + g, chart.right, chart.bottom - g);
        dc.GradientFillV(Rect{chart.left, chart.bottom - g, chart.right, chart.bottom}, c, edge);
    } else {
        dc.Rectangle(chart);
    }
    // The SVG gradient depends only on colour output and darkness, not on option 18 or the colour
    // depth of the canvas.
    if (m_svg) {
        if (layout.m_color && dark) {
            char c1buf[40], c2buf[40];
            std::snprintf(c1buf, sizeof c1buf, "rgb(%d,%d,%d)", GetRValue(c), GetGValue(c), GetBValue(c));
            const COLORREF d = Scale(c, 0.58);
            std::snprintf(c2buf, sizeof c2buf, "rgb(%d,%d,%d)", GetRValue(d), GetGValue(d), GetBValue(d));
            m_svg->Write("\t<defs>\n");
            // The gradient vector covers the upper half and is reflected, so the fill runs from
            // the darker colour at the top to c in the middle and back.
            m_svg->Write("\t\t<linearGradient id=\"bkgradient\" x1=\"0%\" y1=\"0%\" x2=\"0%\" y2=\"50%\" spreadMethod=\"reflect\">\n");
            m_svg->Printf("\t\t\t<stop offset=\"0%%\" style=\"stop-color:%s\" />\n", c2buf);
            m_svg->Printf("\t\t\t<stop offset=\"100%%\" style=\"stop-color:%s\" />\n", c1buf);
            m_svg->Write("\t\t</linearGradient>\n");
            m_svg->Write("\t</defs>\n");
            m_svg->Printf("\t<rect x=\"0\" y=\"0\" width=\"%d\" height=\"%d\"\n", chart.right, chart.bottom);
            m_svg->Printf("\t\tfill=\"url(#bkgradient)\" stroke=\"%s\" stroke-width=\"1\"/>\n", c1buf);
        } else {
            const std::string name = ColorName(c);
            m_svg->Printf("\t<rect x=\"0\" y=\"0\" width=\"%d\" height=\"%d\"\n", chart.right, chart.bottom);
            m_svg->Printf("\t\tfill=\"%s\" stroke=\"%s\" stroke-width=\"1\"/>\n", name.c_str(), name.c_str());
        }
        m_svg->Write("\n");
    }
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
    return 1;
}

void CKestroChart::DrawBandShading(Canvas& dc, CChartLayout& layout) {
    const int h = layout.m_plotBottom - layout.m_plotTop;
    const int tf = layout.m_timeFrame;
    const bool any = m_listBands.GetCount() > 0;
    // The group is opened and closed under the same test, which keeps the tags balanced even if no
    // item turns out to be in view.
    if (m_svg && any) m_svg->Write("\t<g id=\"shading\">\n");
    for (int b = 0; b < m_listBands.GetCount(); ++b) {
        const CBandInfo* band = m_listBands.GetBand(b);
        if (!band || !band->m_visible) continue;
        const Pen oldPen = dc.SelectPen(Pen::Solid(band->m_color));
        for (const CBandItem& item : band->m_items) {
            // A sticky band shades its items regardless of their own shade flag.
            if (!band->m_sticky && !item.shade) continue;
            // An end date of zero or less marks an open range, which runs to the last bar.
            int e = item.dateOff <= 0 ? GetBarCount(tf) - 1 : m_data.GetBarIndex(tf, CKestroDay(item.dateOff));
            int s = m_data.GetBarIndex(tf, CKestroDay(item.dateOn));
            // This must come before the clamping: with bars 100 to 200 in view, an item on bars 20
            // to 50 would otherwise become 100 to 50.
            if (s > layout.m_lastBar || e < layout.m_firstBar) continue;
            s = std::max(s, layout.m_firstBar);
            e = std::min(e, layout.m_lastBar);
            // An item that reaches the first or last visible bar is extended to the plot edge, not
            // stopped at the bar's own position.
            const int x1 = s == layout.m_firstBar ? layout.m_plotLeft : layout.BarToX(s);
            int x2 = e == layout.m_lastBar ? layout.m_plotRight : layout.BarToX(e);
            // An item that starts and ends at the same x still gets a strip one pixel wide.
            if (x1 == x2) x2 = x1 + 1;
            const int w = x2 - x1;
            if (w > 0 && h > 0) {
                Bitmap shade(w, h, band->m_color);
                // An alpha of 64 out of 255 is about a quarter, which the SVG states as opacity
                // 0.25.
                dc.AlphaBlend(x1, layout.m_plotTop, w, h, shade, 0, 0, w, h, 64);
            }
            if (m_svg)
                m_svg->Printf("\t\t<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" style=\"fill:%s;stroke:none;opacity:0.25\" />\n",
                              x1, layout.m_plotTop, w, h, ColorName(band->m_color).c_str());
        }
        dc.SelectPen(oldPen);
    }
    if (m_svg && any) m_svg->Write("\t</g>\n");
}

namespace {

// Width counts only for style 0, where 9 becomes 5 and 0 becomes 1. The patterned styles stay at
// width 1 because GDI draws those patterns only with thin pens.
Pen StylePen(int style, int width, COLORREF c) {
    switch (style) {
    case 0: return Pen::Solid(c, std::clamp(width, 1, 5));
    case 1: return Pen{PS_DASH, 1, c};
    case 2: return Pen{PS_DOT, 1, c};
    case 3: return Pen{PS_DASHDOT, 1, c};
    case 4: return Pen{PS_DASHDOTDOT, 1, c};
    default: return Pen::Solid(c, 1);
    }
}

} // namespace

// StylePen is local to this file, so this wrapper is what other files can link to.
Pen ChartStylePen(int style, int width, COLORREF c) { return StylePen(style, width, c); }

// The level is mapped with the scale now in the layout, so the pane's scale has to be worked out
// first. The result is 1, which DrawPanes takes as success.
int CKestroChart::DrawHashLine(Canvas& dc, double value, COLORREF colour, int penStyle, int width, CChartLayout& layout) {
    const COLORREF c = layout.m_color ? colour : kBlack;
    const Pen oldPen = dc.SelectPen(StylePen(penStyle, width, c));
    const int y = layout.PriceToY(value);
    dc.MoveTo(layout.m_plotLeft, y);
    dc.LineTo(layout.m_plotRight, y);
    if (m_svg)
        m_svg->Printf("\t<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" style=\"fill:none;stroke:%s;stroke-width:%d\"/>\n",
                      layout.m_plotLeft, y, layout.m_plotRight, y, ColorName(c).c_str(),
                      penStyle == 0 ? std::clamp(width, 1, 5) : width);
    dc.SelectPen(oldPen);
    return 1;
}
