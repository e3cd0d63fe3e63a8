// Candlesticks, histogram bars and the Departure area painter.
#include "chart/KestroChart.h"

#include "chart/ChartSettings.h"
#include "chart/ColumnStrokes.h"
#include "platform/gfx/ColorName.h"
#include "series/PlotSpec.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace pv::gfx;

namespace {

// The points of bars first .. last of a series (x, and the value's y on a
// linear scale), mapped a block of bars at a time: At asks for the bars in
// order.
class SeriesPoints {
public:
    // The layout is held by reference and the values by pointer, so both must outlive this object.
    // The values must reach index last, since whole blocks up to it are read. No bar is mapped
    // until At is called.
    SeriesPoints(const CChartLayout& layout, const float* values, int first, int last)
        : m_layout(layout), m_toY(layout, false), m_values(values), m_first(first), m_last(last) {}

    Point At(int i) {
        // The block is refilled only when i is a multiple of 256 bars after first; other calls
        // read what that refill left behind. With first 10 and last 600 the refills come at 10,
        // 266 and 522, the final one with 79 bars. Skipping such a bar would return points of the
        // previous block.
        const int j = static_cast<int>(static_cast<unsigned>(i - m_first) % kBlock);
        if (j == 0) {
            const int n = std::min(kBlock, m_last - i + 1);
            m_layout.BarsToX(i, i + n - 1, m_xs);
            m_toY.Map(m_values + i, n, m_ys);
        }
        return {m_xs[j], m_ys[j]};
    }

private:
    static constexpr int kBlock = 256;
    const CChartLayout& m_layout;
    const CPaneYMap m_toY;
    const float* m_values;
    int m_first, m_last;
    int m_xs[kBlock], m_ys[kBlock];
};

// Halves each channel with integer division, 255 to 127, for the darker outlines of candle bodies.
// Black stays black, so monochrome output is unaffected.
COLORREF Halve(COLORREF c) { return RGB(GetRValue(c) / 2, GetGValue(c) / 2, GetBValue(c) / 2); }

} // namespace

// Draws each visible bar as a wick from high to low and, when bars are wider than a pixel, a body
// between open and close on top of it. The same shapes go to the SVG writer if there is one. Pen
// and brush are put back at the end.
int CKestroChart::DrawCandlesticks(Canvas& dc, COLORREF colour, CChartLayout& layout) {
    PriceBarsInView v;
    if (!GetPriceBarsInView(*this, layout, &v)) return 1;
    const float *high = v.high, *low = v.low, *close = v.close, *open = v.open;
    const int first = v.first, last = v.last;
    const ChartSettings& s = g_chartSettings;
    const bool mono = !layout.m_color;
    const bool coded = !mono && s.GetChartOption(6);
    const COLORREF mainC = mono ? kBlack : colour;
    const COLORREF upC = mono ? kBlack : s.candleUpColor, downC = mono ? kBlack : s.candleDownColor;
    const COLORREF darkUp = Halve(upC), darkDown = Halve(downC);
    const Pen mainPen = Pen::Solid(mainC);
    const Pen upPen = Pen::Solid(upC), downPen = Pen::Solid(downC);
    COLORREF riseFill = s.candleUpColor, fallFill = s.candleDownColor;
    // In monochrome the chosen candle colours are kept only if both are pure black or white. Any
    // other colour in either of them switches the pair to white for rising and black for falling.
    if (mono && ((s.candleUpColor != kWhite && s.candleUpColor != kBlack) ||
                 (s.candleDownColor != kBlack && s.candleDownColor != kWhite))) {
        riseFill = kWhite;
        fallFill = kBlack;
    }
    const Brush riseBrush = Brush::Solid(riseFill), fallBrush = Brush::Solid(fallFill);
    const Pen oldPen = dc.SelectPen(mainPen);
    const Brush oldBrush = dc.SelectBrush(Brush::Solid(mainC));
    const double w = layout.m_barWidth;
    const std::string mainName = ColorName(mainC);
    auto name = [&](COLORREF c) { return ColorName(mono ? kBlack : c); };
    if (m_svg) {
        if (w > 1) {
            m_svg->Write("\t<g fill=\"");
            m_svg->Write(name(s.candleUpColor));
            m_svg->Write("\" stroke=\"");
            m_svg->Write(coded ? name(darkUp) : mainName);
            m_svg->Write("\" stroke-width=\"1\" >\n");
        } else {
            m_svg->Write("\t<g fill=\"none\" stroke=\"");
            m_svg->Write(coded ? name(s.candleUpColor) : mainName);
            m_svg->Write("\" stroke-width=\"1\">\n");
        }
    }
    // Half width of the body; the body covers x - h to x + h, so its width is always odd and
    // centred on the wick. A bar width of 10 gives k = 5 and h = (3 + 5 - 1) / 2 = 3, a body of 7
    // pixels. Width 5 gives h = 2, and up to width 1 there is no body.
    int h = 0;
    if (w > 6) {
        const int k = PixelTrunc(w / 2);
        h = (std::min(k, 3) + k - 1) / 2;
    } else if (w > 4) {
        h = PixelTrunc((w - 1) * 0.5);
    } else if (w > 1) {
        h = PixelTrunc(w * 0.5);
    }
    for (int i = first; i <= last; ++i) {
        // An equal open and close counts as rising.
        const bool falling = open[i] > close[i];
        const int x = layout.BarToX(i);
        const int yh = layout.PriceToYAuto(high[i]), yl = layout.PriceToYAuto(low[i]);
        const Pen& wick = coded ? (falling ? downPen : upPen) : mainPen;
        const COLORREF wickC = coded ? (falling ? downC : upC) : mainC;
        dc.SelectPen(wick);
        dc.MoveTo(x, yh);
        // LineTo leaves out its end pixel, so the extra one makes the low's own row part of the
        // wick, and a bar with high equal to low still shows a dot.
        dc.LineTo(x, yl + 1);
        if (m_svg) {
            // The group's stroke is the dark rising colour for wide bars, so each coded wick there
            // needs its own. For narrow bars the group already has the rising colour and only
            // falling wicks differ.
            if (coded && (w > 1 || falling))
                m_svg->Printf("\t\t<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" style=\"stroke:%s\" />\n", x, yh, x, yl + 1,
                              name(wickC).c_str());
            else
                m_svg->Printf("\t\t<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" />\n", x, yh, x, yl + 1);
        }
        if (w <= 1) continue;
        const int yo = layout.PriceToYAuto(open[i]), yc = layout.PriceToYAuto(close[i]);
        // Bodies of at least 4 pixels get the darker outline; shorter ones keep the wick's pen.
        // The pen needs no reset here because the next bar selects its wick pen first.
        const bool tall = std::abs(yc - yo) >= 4;
        COLORREF outline = wickC;
        if (tall) {
            outline = coded ? (falling ? darkDown : darkUp) : mainC;
            dc.SelectPen(Pen::Solid(outline));
        }
        dc.SelectBrush(falling ? fallBrush : riseBrush);
        const COLORREF fill = falling ? fallFill : riseFill;
        const bool plain = !falling && tall;
        if (yc != yo) {
            const int top = std::min(yc, yo), bottom = std::max(yc, yo);
            // Rectangle excludes its right and bottom edges, hence the added ones. The SVG rect
            // uses 2 * h and bottom - top without them, because its one pixel stroke is centred on
            // the edges and adds half a pixel on each side.
            dc.Rectangle(x - h, top, x + h + 1, bottom + 1);
            if (m_svg) {
                if (plain)
                    m_svg->Printf("\t\t<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\"/>\n", x - h, top, 2 * h, bottom - top);
                else
                    m_svg->Printf("\t\t<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\"  style=\"fill:%s;stroke:%s\" />\n",
                                  x - h, top, 2 * h, bottom - top, name(fill).c_str(), name(outline).c_str());
            }
        } else {
            // With open and close on the same row a rectangle would have no height between its
            // edges, so the body becomes a horizontal line as wide as a body.
            dc.MoveTo(x - h, yc);
            dc.LineTo(x + h + 1, yc);
            if (m_svg) {
                if (plain)
                    m_svg->Printf("\t\t<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" />\n", x - h, yc, x + h + 1, yc);
                else
                    m_svg->Printf("\t\t<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" style=\"stroke:%s\" />\n", x - h, yc, x + h + 1,
                                  yc, name(outline).c_str());
            }
        }
    }
    if (m_svg) m_svg->Write("\t</g>\n");
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
    return 1;
}

// Draws one bar per value from the zero line, as a rectangle when bars are wider than 6 pixels and
// as a single stroke otherwise. A missing series or no drawable bar leaves the canvas untouched.
int CKestroChart::DrawHistogram(Canvas& dc, int source, COLORREF colour, COLORREF colour2, COLORREF colour3, int,
                                CChartLayout& layout, int directional) {
    const int tf = layout.m_timeFrame;
    const float* v = GetSeries(tf, source);
    const float* close = GetSeries(tf, SLOT_CLOSE);
    const int count = GetBarCount(tf);
    if (!v) return 1;
    const int first = FirstDrawableBar(v, count, layout);
    if (first < 0) return 1;
    const int last = std::min(layout.m_lastBar, count - 1);
    const ChartSettings& s = g_chartSettings;
    const bool mono = !layout.m_color;
    const bool hasBorder = colour3 != kNoBorder;
    // Colour by direction comes either from the caller, comparing the series with its own previous
    // value, or from the volume option, comparing closes and using the up and down colours of the
    // settings. Without either, and always in monochrome, the sign of the value decides.
    bool dirColour = false;
    COLORREF upC = colour, downC = colour2;
    if (!mono) {
        if (directional) {
            dirColour = true;
        } else if (source == SLOT_VOLUME && s.GetChartOption(7)) {
            dirColour = true;
            upC = s.upColor;
            downC = s.downColor;
        }
    }
    const bool volColour = dirColour && !directional;
    const double w = layout.m_barWidth;
    Pen posPen, negPen;
    Brush posBrush, negBrush;
    if (mono) {
        posPen = negPen = Pen::Solid(kBlack);
        posBrush = Brush::Hatched(HS_BDIAGONAL, kBlack);
        negBrush = Brush::Hatched(HS_FDIAGONAL, kBlack);
    } else if (dirColour) {
        posPen = Pen::Solid(upC);
        negPen = Pen::Solid(downC);
        posBrush = Brush::Solid(upC);
        negBrush = Brush::Solid(downC);
    } else {
        posPen = Pen::Solid(colour);
        negPen = Pen::Solid(colour2);
        posBrush = Brush::Solid(colour);
        negBrush = Brush::Solid(colour2);
    }
    // A separate border is used only for bars wide enough to keep visible filling inside it.
    const bool outline = !mono && hasBorder && w > 12;
    const Pen borderPen = Pen::Solid(colour3);
    const Pen oldPen = dc.SelectPen(posPen);
    const Brush oldBrush = dc.SelectBrush(posBrush);
    // Opaque mode paints the gaps of the hatched brushes with the background colour, so what lies
    // beneath does not show through.
    const int oldMode = mono ? dc.SetBkMode(OPAQUE) : dc.GetBkMode();
    auto name = [&](COLORREF c) { return ColorName(mono ? kBlack : c); };
    const std::string upName = name(dirColour ? upC : colour);
    if (m_svg) {
        if (w > 6)
            m_svg->Printf("\t<g fill=\"%s\" stroke=\"%s\" stroke-width=\"1\">\n", upName.c_str(),
                          (outline && !volColour) ? name(colour3).c_str() : "none");
        else
            m_svg->Printf("\t<g fill=\"none\" stroke=\"%s\" stroke-width=\"1\">\n", upName.c_str());
    }
    const int y0 = layout.PriceToY(0);
    // A rectangle runs from x - third up to but not including x + third. At a bar width of 9 that
    // is 6 pixels, which leaves a gap of 3 to the next bar.
    const int third = PixelTrunc(w / 3);
    // bars narrower than a pixel share columns
    CColumnStrokes strokes(dc);
    const Pen* pen = nullptr;
    SeriesPoints points(layout, v, first, last);
    for (int i = first; i <= last; ++i) {
        const Point at = points.At(i);
        float value = v[i];
        if (source == SLOT_VOLUME && value < 0) value = 0;
        bool up;
        if (dirColour) {
            // The very first bar of the series has no predecessor and counts as up, which also
            // keeps i - 1 in range. If there are no closes, later volume bars count as down.
            up = i == 0 || (directional ? v[i] >= v[i - 1] : (close && close[i] >= close[i - 1]));
        } else {
            up = value >= 0;
        }
        const Pen* want = outline ? &borderPen : (up ? &posPen : &negPen);
        // Strokes collected so far belong to the old pen, so they are flushed before the new one
        // is selected. The null start value forces a selection for the first bar.
        if (want != pen) {
            strokes.Flush();
            dc.SelectPen(*want);
            pen = want;
        }
        dc.SelectBrush(up ? posBrush : negBrush);
        const int x = at.x;
        // a negative volume is drawn as none
        const int y = source == SLOT_VOLUME && v[i] < 0 ? y0 : at.y;
        const COLORREF barC = up ? (dirColour ? upC : colour) : (dirColour ? downC : colour2);
        // The SVG group carries the up colour, so only down bars name their own. In monochrome
        // everything is black and no bar needs to.
        const bool styled = !mono && !up;
        if (w > 6) {
            const int top = std::min(y, y0), bottom = std::max(y, y0);
            dc.Rectangle(x - third, top, x + third, bottom);
            if (m_svg) {
                if (styled)
                    m_svg->Printf("\t\t<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" style=\"fill:%s\" />\n", x - third, top,
                                  2 * third, bottom - top, name(barC).c_str());
                else
                    m_svg->Printf("\t\t<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" />\n", x - third, top, 2 * third,
                                  bottom - top);
            }
        } else {
            // The end lies one pixel past the zero line, seen from the value. With an end pixel
            // that is left out, as LineTo does, the zero row still belongs to the bar.
            const int end = value >= 0 ? y0 + 1 : y0 - 1;
            strokes.Stroke(x, y, end);
            if (m_svg) {
                if (styled)
                    m_svg->Printf("\t\t<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" style=\"stroke:%s\" />\n", x, y, x, end,
                                  name(barC).c_str());
                else
                    m_svg->Printf("\t\t<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" />\n", x, y, x, end);
            }
        }
    }
    // Must come before the old pen returns, or the last strokes would be drawn with the wrong one.
    strokes.Flush();
    if (m_svg) m_svg->Write("\t</g>\n");
    if (mono) dc.SetBkMode(oldMode);
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
    return 1;
}

namespace {

// Gives the hatch style of a fill pattern number, or -1 for a solid fill. HS_HORIZONTAL is 0, so
// callers have to test for >= 0 rather than for non-zero.
int HatchOf(int pattern) {
    switch (pattern) {
    case 1: return HS_BDIAGONAL;
    case 2: return HS_CROSS;
    case 3: return HS_DIAGCROSS;
    case 4: return HS_FDIAGONAL;
    case 5: return HS_HORIZONTAL;
    case 6: return HS_VERTICAL;
    default: return -1;
    }
}

// a / b rounded half away from zero (b > 0), as std::lround rounds the quotient.
long long WalkStepRound(long long a, long long b) {
    return a >= 0 ? (2 * a + b) / (2 * b) : -((-2 * a + b) / (2 * b));
}

// The x at which the pixel walk of a segment last has y == z (the segment's
// crossing of the zero line, as a line-drawing walk reaches it). The walk's
// step k (0 <= k < steps) is at (x1 + round(dx k / steps), y1 + round(dy k /
// steps)); y moves one way only, so the last step on z is the largest k with
// round(|dy| k / steps) <= |z - y1|, if its y is z; otherwise x1.
int CrossingX(int x1, int y1, int x2, int y2, int z) {
    const long long dx = x2 - x1, dy = y2 - y1;
    const long long steps = std::max(std::llabs(dx), std::llabs(dy));
    const long long a = std::llabs(dy), t = std::llabs(static_cast<long long>(z) - y1);
    // A level segment has no crossing to look for, and the division by a below would fail.
    if (a == 0) return x1;
    // Step k stays on z while |dy| k / steps is below t + 0.5; the -1 keeps the bound strict
    // because halves round away. From (0,0) to (10,5) with z = 2, k = (5 * 10 - 1) / 10 = 4 and x
    // becomes 4, while step 5 would round 2.5 to 3. The cap at steps - 1 leaves out the end point.
    const long long k = std::min(steps - 1, ((2 * t + 1) * steps - 1) / (2 * a));
    if (k < 0 || WalkStepRound(a * k, steps) != t) return x1;
    return static_cast<int>(x1 + WalkStepRound(dx * k, steps));
}

} // namespace

// Fills the area between the series and its zero line. The bars are cut into runs on one side of
// the line; each run is closed on the line, filled as a polygon in the colour of its side and
// followed by a new run starting at the same point.
int CKestroChart::DrawDeparture(Canvas& dc, int source, COLORREF colour, COLORREF colour2, COLORREF colour3,
                                int fillPattern, CChartLayout& layout, int gradient) {
    SeriesInView view;
    // nothing to draw when the series starts after the bars shown
    if (!GetSeriesInView(*this, source, layout, &view) || view.first > view.last) return 1;
    const float* const v = view.values;
    const int first = view.first, last = view.last;
    const bool mono = !layout.m_color;
    const bool hasBorder = colour3 != kNoBorder;
    Brush above, below;
    Pen abovePen, belowPen;
    if (mono) {
        above = Brush::Hatched(HS_BDIAGONAL, kBlack);
        below = Brush::Hatched(HS_FDIAGONAL, kBlack);
        abovePen = belowPen = Pen::Solid(kBlack);
    } else {
        const int hatch = HatchOf(fillPattern);
        above = hatch >= 0 ? Brush::Hatched(hatch, colour) : Brush::Solid(colour);
        below = hatch >= 0 ? Brush::Hatched(hatch, colour2) : Brush::Solid(colour2);
        abovePen = Pen::Solid(hasBorder ? colour3 : colour);
        belowPen = Pen::Solid(hasBorder ? colour3 : colour2);
    }
    const Pen oldPen = dc.SelectPen(abovePen);
    const Brush oldBrush = dc.SelectBrush(above);
    const int oldMode = dc.GetBkMode();
    const COLORREF oldBk = dc.GetBkColor();
    if (mono) {
        dc.SetBkColor(kWhite);
        dc.SetBkMode(OPAQUE);
    }
    // Both hatch patterns are defined once and then referenced by id from the monochrome polygons.
    // The flag is a member, so later calls that find it set do not define the ids again.
    if (m_svg && mono && !m_patternsWritten) {
        m_patternsWritten = 1;
        m_svg->Write("\t<defs>\n");
        const char* ids[2] = {"bdiagonal", "fdiagonal"};
        const char* paths[2] = {"\t\t\t\t<path d=\"M10,0 l-10,10\"/>\n", "\t\t\t\t<path d=\"M0,0 l10,10\"/>\n"};
        for (int k = 0; k < 2; ++k) {
            m_svg->Printf("\t\t<pattern id=\"%s\" patternUnits=\"userSpaceOnUse\" x=\"0\" y=\"0\" width=\"10\" height=\"10\">\n", ids[k]);
            m_svg->Write("\t\t\t<g style=\"fill:none; stroke:black; stroke-width:1\">\n");
            m_svg->Write(paths[k]);
            m_svg->Write("\t\t\t</g>\n");
            m_svg->Write("\t\t</pattern>\n");
        }
        m_svg->Write("\t</defs>\n");
    }
    const int z = layout.PriceToY(0);
    std::vector<Point> pts;
    // Room for the largest possible run: every bar plus a point on the zero line at either end.
    pts.reserve(static_cast<size_t>(last - first + 3));
    int extreme = z;
    // Draws the collected run and empties it. Screen y grows downwards, so an extreme smaller than
    // z means the run lies above the line. Both pts and extreme are reset here, which is why
    // callers close the run before the call and push the next start after it.
    auto fill = [&]() {
        if (pts.size() >= 2) {
            const bool isAbove = extreme < z;
            const COLORREF gc = isAbove ? colour : colour2;
            const int far = isAbove ? layout.m_paneTop : layout.m_paneBottom;
            dc.SelectPen(isAbove ? abovePen : belowPen);
            dc.SelectBrush(isAbove ? above : below);
            if (!mono && gradient)
                FillGradientPolygon(dc, gc, pts.data(), static_cast<int>(pts.size()), z, far);
            else
                dc.Polygon(pts.data(), static_cast<int>(pts.size()));
            if (m_svg) {
                const std::string fillName = mono ? (isAbove ? "url(#bdiagonal)" : "url(#fdiagonal)") : ColorName(gc);
                const COLORREF oc = mono ? kBlack : (hasBorder ? colour3 : gc);
                m_svg->Write("\t<polygon fill=\"");
                m_svg->Write(fillName);
                m_svg->Write("\" stroke=\"");
                m_svg->Write(ColorName(oc));
                m_svg->Write("\" stroke-width=\"1\"\n");
                m_svg->Write("\t\tpoints=\"");
                for (size_t k = 0; k < pts.size(); ++k) {
                    m_svg->Printf("%d,%d ", pts[k].x, pts[k].y);
                    if ((k + 1) % 10 == 0) m_svg->Write("\n\t\t\t");
                }
                m_svg->Write("\" />\n");
            }
        }
        pts.clear();
        extreme = z;
    };
    // Starting on the zero line means the first bar can never be taken for a crossing.
    Point prev{layout.BarToX(first), z};
    pts.push_back(prev);
    SeriesPoints points(layout, v, first, last);
    for (int i = first; i <= last; ++i) {
        const Point at = points.At(i);
        const int x = at.x;
        const int y = at.y;
        // A bar exactly on the line ends one run and starts the next at the same point. As prev.y
        // is then z, the following bar is not treated as a crossing either.
        if (y == z) {
            pts.push_back({x, z});
            fill();
            pts.push_back({x, z});
        } else if ((prev.y < z && y > z) || (prev.y > z && y < z)) {
            // The sides changed between two bars, so the old run ends where the segment meets the
            // line and the new one begins there. The current bar is pushed only after the fill, as
            // it belongs to the new run.
            const int cx = CrossingX(prev.x, prev.y, x, y, z);
            pts.push_back({cx, z});
            fill();
            pts.push_back({cx, z});
            pts.push_back({x, y});
        } else {
            pts.push_back({x, y});
        }
        // Comes after the branches because fill resets extreme; the bar that opens a new run has
        // to count towards that run's side.
        if (std::abs(y - z) > std::abs(extreme - z)) extreme = y;
        prev = {x, y};
    }
    // The last run is still open; it is brought down to the zero line below or above the last bar
    // and filled.
    pts.push_back({layout.BarToX(last), z});
    fill();
    if (mono) {
        dc.SetBkMode(oldMode);
        dc.SetBkColor(oldBk);
    }
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
    return 1;
}

// Paints a polygon row by row, with the colour brightening from baseY towards farY. The polygon
// serves as the clip region, so each row is simply drawn across the full bounding width. Fewer
// than three points or a polygon without width draw nothing.
void CKestroChart::FillGradientPolygon(Canvas& dc, COLORREF colour, const Point* points, int count, int baseY, int farY) {
    if (count <= 2) return;
    int minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
    for (int i = 1; i < count; ++i) {
        minX = std::min(minX, points[i].x);
        maxX = std::max(maxX, points[i].x);
        minY = std::min(minY, points[i].y);
        maxY = std::max(maxY, points[i].y);
    }
    if (minX == maxX) return;
    int c[3] = {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
    int d[3], L[3];
    bool fits = true;
    for (int k = 0; k < 3; ++k) {
        // d is the span of the gradient per channel, about three sevenths of it. A channel of 140
        // has d = 60 and L = 170, running from about 110 to 170. With 210 the sum 210 + 90 passes
        // the limit, so L stays 210 and the run starts near 120. One channel over the limit holds
        // back all three.
        d[k] = c[k] - c[k] * 4 / 7;
        fits &= c[k] + d[k] < 255;
    }
    for (int k = 0; k < 3; ++k) L[k] = fits ? c[k] + d[k] / 2 : c[k];
    const Region clip = Region::FromPolygon(points, count, ALTERNATE);
    // Saved before the clip region is narrowed, so that RestoreDC at the end brings the caller's
    // clipping back.
    dc.SaveDC();
    dc.IntersectClipRgn(clip);
    const Pen oldPen = dc.SelectPen(Pen::Solid(colour));
    COLORREF current = colour;
    auto lineColour = [&](int k, int N) {
        int ch[3];
        // Row k of N: near L - d at the base and exactly L at k = N, the row of farY.
        for (int j = 0; j < 3; ++j) ch[j] = (k * d[j] / N + (L[j] - d[j])) & 0xFF;
        return RGB(ch[0], ch[1], ch[2]);
    };
    // A line across the area at y, in `lc`.
    auto line = [&](int y, COLORREF lc) {
        // Integer division gives neighbouring rows the same colour when N is large, so a new pen
        // is selected only on a change.
        if (lc != current) {
            dc.SelectPen(Pen::Solid(lc));
            current = lc;
        }
        dc.MoveTo(minX, y);
        dc.LineTo(maxX + 1, y);
    };
    if (farY < baseY) {
        // N spans the distance to farY rather than the polygon's height, so a given row has the
        // same shade in every run drawn with the same colour and limits. The loop itself stops at
        // the polygon's top edge.
        const int N = baseY - farY + 1;
        for (int k = 1;; ++k) {
            const int y = baseY - k + 1;
            if (y < minY) break;
            line(y, lineColour(k, N));
        }
    } else if (maxY >= baseY) {
        // The mirrored case for an area below the line, walking down until the polygon's lowest
        // row. N is at least 1 here, because farY is not above baseY.
        const int N = farY - baseY + 1;
        for (int k = 1;; ++k) {
            const int y = baseY + k - 1;
            if (y > maxY) break;
            line(y, lineColour(k, N));
        }
    }
    dc.SelectPen(oldPen);
    dc.RestoreDC(-1);
}
