// Open-high-low-close bars and the high-low-close bars of old local records.
#include "chart/KestroChart.h"

#include "chart/ChartSettings.h"
#include "chart/ColumnStrokes.h"
#include "data/KestroBlock.h"
#include "platform/gfx/ColorName.h"

#include <algorithm>

using namespace pv::gfx;

// Draws the price bars of a view, picking the shape from the bar width: a filled body with ticks
// above 4 pixels, a thin line with ticks above 1, and a bare high-low column below that. Bars with
// opens are drawn here; old local records without them are passed to DrawSimpleBars, which shows
// only the close tick. Both compare a close with the one before it to choose the up or down
// colour, and both return 1 even with nothing to draw, so the caller carries on. Very narrow bars
// are gathered in CColumnStrokes, which has to be flushed before the pen changes.
int CKestroChart::DrawOhlcBars(Canvas& dc, COLORREF colour, CChartLayout& layout, int colourCoding) {
    const int tf = layout.m_timeFrame;
    // The bar count is tested as well as the empty opens, so a record with no bars at all is not
    // taken for one that merely lacks opens.
    if (tf <= TF_MONTHLY && g_priceRecordLayout.version == 1 && m_record && !m_record->m_fromServer &&
        m_record->m_barCount > 0 && m_record->m_opens.empty())
        return DrawSimpleBars(dc, colour, layout, colourCoding);
    PriceBarsInView v;
    if (!GetPriceBarsInView(*this, layout, &v)) return 1;
    const float *high = v.high, *low = v.low, *close = v.close, *open = v.open;
    const int first = v.first, last = v.last;
    // Without colour output, bars are plain black, so the up and down colours are switched off.
    if (!layout.m_color) colourCoding = 0;
    const COLORREF c = layout.m_color ? colour : kBlack;
    const ChartSettings& s = g_chartSettings;
    const Pen mainPen = Pen::Solid(c), upPen = Pen::Solid(s.upColor), downPen = Pen::Solid(s.downColor);
    const Brush mainBrush = Brush::Solid(c), upBrush = Brush::Solid(s.upColor), downBrush = Brush::Solid(s.downColor);
    const Pen oldPen = dc.SelectPen(colourCoding ? upPen : mainPen);
    const Brush oldBrush = dc.SelectBrush(colourCoding ? upBrush : mainBrush);
    const double w = layout.m_barWidth;
    const int vres = dc.GetDeviceCaps(VERTRES);
    // The SVG group carries the up colour when coding is on; down bars then override it with a
    // style of their own.
    const std::string groupName = ColorName(colourCoding ? s.upColor : c);
    const std::string downName = ColorName(s.downColor);
    if (m_svg) {
        if (w > 4)
            m_svg->Printf("\t<g fill=\"%s\" stroke=\"%s\" stroke-width=\"1\">\n", groupName.c_str(), groupName.c_str());
        else if (w > 1)
            m_svg->Printf("\t<g fill=\"none\" stroke=\"%s\" stroke-width=\"1\" >\n", groupName.c_str());
        else
            m_svg->Printf("\t<g fill=\"none\" stroke=\"%s\" stroke-width=\"1\">\n", groupName.c_str());
    }
    const int iw = PixelTrunc(w);
    // bars narrower than a pixel share columns
    CColumnStrokes strokes(dc);
    // The start value matches neither state, so the first coded bar always selects its pen and
    // brush.
    int current = -1;  // 0 up, 1 down
    const CPaneYMap toY(layout);
    // the positions of a block of bars at a time; bars narrower than a pixel
    // use only the x, the high and the low (the close of a bar with no range)
    constexpr int kBlock = 256;
    int xs[kBlock], highs[kBlock], lows[kBlock], opens[kBlock], closes[kBlock];
    const bool ticks = w > 1;
    for (int i = first; i <= last; ++i) {
        // Position inside the current block. With first at 100, bar 356 gives 0 again and triggers
        // the next refill.
        const int j = static_cast<int>(static_cast<unsigned>(i - first) % kBlock);
        if (j == 0) {
            // The last block may be short: 600 bars are mapped as 256, 256 and 88.
            const int n = std::min(kBlock, last - i + 1);
            layout.BarsToX(i, i + n - 1, xs);
            toY.Map(high + i, n, highs);
            toY.Map(low + i, n, lows);
            if (ticks) {
                toY.Map(open + i, n, opens);
                toY.Map(close + i, n, closes);
            }
        }
        bool down = false;
        if (colourCoding) {
            // The first bar of the series has nothing to compare with and counts as up, as does an
            // unchanged close: closes of 10, 10 and 9 give up, up, down. The index runs over the
            // whole series, so the first visible bar is compared with the one just left of the
            // view.
            down = !(i < 1 || close[i] >= close[i - 1]);
            const int want = down ? 1 : 0;
            if (want != current) {
                // Strokes still waiting belong to the old colour and must be drawn before the pen
                // is replaced.
                strokes.Flush();
                dc.SelectPen(down ? downPen : upPen);
                dc.SelectBrush(down ? downBrush : upBrush);
                current = want;
            }
        }
        const int x = xs[j];
        const int yh = highs[j], yl = lows[j];
        // The open and close arrays are not filled for narrow bars, so they must not be read then.
        const int yo = ticks ? opens[j] : 0, yc = ticks ? closes[j] : 0;
        // A bar whose high is below its low has no range to draw. Wider bars then keep only their
        // ticks, and narrow ones become a single dot at the close.
        const bool valid = high[i] >= low[i];
        auto svgRect = [&](int x0, int y0, int ww, int hh) {
            if (!m_svg) return;
            if (down)
                m_svg->Printf("\t\t<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\"  style=\"fill:%s;stroke:%s\" />\n", x0, y0,
                              ww, hh, downName.c_str(), downName.c_str());
            else
                m_svg->Printf("\t\t<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\"/>\n", x0, y0, ww, hh);
        };
        auto svgLine = [&](int x1, int y1, int x2, int y2) {
            if (!m_svg) return;
            if (down)
                m_svg->Printf("\t\t<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" style=\"stroke:%s\" />\n", x1, y1, x2, y2,
                              downName.c_str());
            else
                m_svg->Printf("\t\t<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" />\n", x1, y1, x2, y2);
        };
        if (w > 4) {
            // The body takes about a third of the bar width. For iw of 12 and x of 100, p is 4,
            // the body runs from 98 to 102, and the ticks reach out to 94 and 106.
            const int p = iw / 3;
            const int left = x - p / 2, right = left + p;
            if (valid) {
                // The bottom edge is exclusive, so one is added to include the low; a bar with
                // equal high and low still gets one pixel row.
                dc.Rectangle(left, yh, right, yl + 1);
                svgRect(left, yh, right - left, yl + 1 - yh);
            }
            int h = x - iw / 2, f = x + iw / 2;
            // Wide bars have their ticks shortened at the outer ends, which keeps neighbours
            // apart: iw of 28 takes 2 pixels off either side.
            if (iw >= 14) {
                h += iw / 14;
                f -= iw / 14;
            }
            if (vres <= 2000) {
                dc.MoveTo(h, yo);
                dc.LineTo(right, yo);
                dc.MoveTo(left, yc);
                dc.LineTo(f, yc);
                // On a taller device the ticks get a second pixel row just above the first.
                if (vres > 1023) {
                    dc.MoveTo(h, yo - 1);
                    dc.LineTo(right, yo - 1);
                    dc.MoveTo(left, yc - 1);
                    dc.LineTo(f, yc - 1);
                }
                svgLine(h, yo, right, yo);
                svgLine(left, yc, iw < 14 ? f + 1 : f, yc);
            } else {
                // On devices with more than 2000 rows a thin line would hardly show, so ticks are
                // built from several rows: 3300 gives 6 of them, from yo - 3 to yo + 2.
                const int t = std::max(vres / 512, 3);
                const int hp = PixelTrunc(x - 0.4 * w), fp = PixelTrunc(x + 0.4 * w);
                for (int k = 0; k < t; ++k) {
                    dc.MoveTo(hp, yo - t / 2 + k);
                    dc.LineTo(right, yo - t / 2 + k);
                    dc.MoveTo(left, yc - t / 2 - 1 + k);
                    dc.LineTo(fp, yc - t / 2 - 1 + k);
                }
                svgLine(hp - 1, yo, right, yo);
                svgLine(left, yc, fp, yc);
            }
        } else if (w > 1) {
            if (valid) {
                dc.MoveTo(x, yh);
                dc.LineTo(x, yl + 1);
                svgLine(x, yh, x, yl + 1);
            }
            dc.MoveTo(x - iw / 2, yo);
            dc.LineTo(x + 1, yo);
            svgLine(x - iw / 2 - 1, yo, x, yo);
            int end = x + iw / 2;
            // LineTo leaves out its end point, so a tick ending at x + 1 would cover only the
            // column itself. Moving the end to x + 2 makes one pixel stand out on the right.
            if (end == x + 1) end = x + 2;
            dc.MoveTo(x, yc);
            dc.LineTo(end, yc);
            svgLine(x, yc, end, yc);
        } else {
            if (valid) {
                strokes.Stroke(x, yh, yl + 1);
                svgLine(x, yh, x, yl + 1);
            } else {
                // Columns still held back are drawn first, so the dot keeps its place in the
                // drawing order.
                strokes.Flush();
                // The close is mapped singly here because the block arrays hold no closes at this
                // width.
                const int y = toY(close[i]);
                dc.SetPixel(x, y, dc.GetPen().color);
                svgLine(x, y, x, y + 1);
            }
        }
    }
    // The last strokes have to go out while their pen is still selected.
    strokes.Flush();
    if (m_svg) m_svg->Write("\t</g>\n");
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
    return 1;
}

// Works from high, low and close alone and maps bar by bar. The column sits to the left of x where
// the width allows, and the close tick starts at the column's left side and runs on to the right.
int CKestroChart::DrawSimpleBars(Canvas& dc, COLORREF colour, CChartLayout& layout, int colourCoding) {
    const int tf = layout.m_timeFrame;
    const float* high = GetSeries(tf, SLOT_HIGH);
    const float* low = GetSeries(tf, SLOT_LOW);
    const float* close = GetSeries(tf, SLOT_CLOSE);
    const int count = GetBarCount(tf);
    if (!high || !low || !close) return 1;
    const int first = FirstDrawableBar(high, count, layout);
    if (first < 0) return 1;
    // The view may reach past the loaded bars, so the end is limited to the last index of the
    // series.
    const int last = std::min(layout.m_lastBar, count - 1);
    if (!layout.m_color) colourCoding = 0;
    const COLORREF c = layout.m_color ? colour : kBlack;
    const ChartSettings& s = g_chartSettings;
    const Pen mainPen = Pen::Solid(c), upPen = Pen::Solid(s.upColor), downPen = Pen::Solid(s.downColor);
    const Pen oldPen = dc.SelectPen(mainPen);
    const Brush oldBrush = dc.SelectBrush(Brush::Solid(c));
    const double w = layout.m_barWidth;
    const int iw = PixelTrunc(w);
    const int vres = dc.GetDeviceCaps(VERTRES);
    const std::string name = ColorName(c);
    if (m_svg) {
        if (w > 4) m_svg->Printf("\t<g fill=\"%s\" stroke=\"%s\" stroke-width=\"1\">\n", name.c_str(), name.c_str());
        else if (w > 1) m_svg->Printf("\t<g fill=\"none\" stroke=\"%s\" stroke-width=\"1\" >\n", name.c_str());
        else m_svg->Printf("\t<g fill=\"none\" stroke=\"%s\" stroke-width=\"1\">\n", name.c_str());
    }
    const CPaneYMap toY(layout);
    for (int i = first; i <= last; ++i) {
        if (colourCoding) {
            const bool up = i < 1 || close[i] >= close[i - 1];
            dc.SelectPen(up ? upPen : downPen);
            dc.SelectBrush(Brush::Solid(up ? s.upColor : s.downColor));
        }
        const int x = layout.BarToX(i);
        const int yh = toY(high[i]), yl = toY(low[i]), yc = toY(close[i]);
        const bool valid = high[i] >= low[i];
        if (w > 4) {
            if (valid) {
                dc.Rectangle(x - iw / 2, yh, x, yl + 1);
                if (m_svg)
                    m_svg->Printf("\t\t<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\"/>\n", x - iw / 2, yh, iw / 2, yl + 1 - yh);
            }
            // The tick extends past x by up to 4 pixels, or by about a quarter of the width once
            // that is more than 4. On a screen, iw of 12 gives 4 and iw of 40 gives 9.
            int r = std::min(iw / 2, 4);
            const bool big = vres > 2000;
            const int quarter = big ? iw / 4 : iw / 4 - 1;
            if (iw / 2 > 3 && quarter > 4) r = quarter;
            if (big) {
                // The same thickness rule as in DrawOhlcBars, so both kinds of bar look alike in
                // print.
                const int t = std::max(vres / 512, 3);
                for (int k = 0; k < t; ++k) {
                    dc.MoveTo(x - iw / 2, yc - t / 2 + k);
                    dc.LineTo(x + r, yc - t / 2 + k);
                }
            } else {
                dc.MoveTo(x - iw / 2, yc);
                dc.LineTo(x + r, yc);
            }
            if (m_svg) m_svg->Printf("\t\t<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" />\n", x - iw / 2, yc, x + r, yc);
        } else if (w > 1) {
            const int xp = x - iw / 2;
            if (valid) {
                dc.MoveTo(xp, yh);
                dc.LineTo(xp, yl + 1);
                if (m_svg) m_svg->Printf("\t\t<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" />\n", xp, yh, xp, yl + 1);
            }
            dc.MoveTo(xp, yc);
            dc.LineTo(x + iw / 2, yc);
            if (m_svg) m_svg->Printf("\t\t<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" />\n", xp, yc, x + iw / 2, yc);
        } else if (valid) {
            dc.MoveTo(x, yh);
            dc.LineTo(x, yl + 1);
            if (m_svg) m_svg->Printf("\t\t<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" />\n", x, yh, x, yl + 1);
        } else {
            dc.SetPixel(x, yc, dc.GetPen().color);
        }
    }
    if (m_svg) m_svg->Write("\t</g>\n");
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
    return 1;
}
