// The point and figure painter: the box grid with its price labels, the year
// or weekday labels under the columns, the X and O columns, the solid and
// dotted trendlines and the "HP" marks, into the grid CChartLayout::LayoutPnF
// laid out, and as SVG while the chart's sink is set.
//
// Column records: record 0 anchors the chart and is never drawn; record k + 1
// is drawn in display column k. A record ending above the one before it is an
// X column, any other an O column, so odd records end at X highs and even
// records at O lows.
#include "chart/ChartPnF.h"

#include "chart/ChartSettings.h"
#include "chart/KestroChart.h"
#include "platform/gfx/ColorName.h"
#include "series/PnFScale.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace pv::gfx;

namespace {

constexpr COLORREF kSilver = RGB(192, 192, 192);
constexpr COLORREF kGrey = RGB(128, 128, 128);
const char* const kPnfWeekdays[] = {"M", "Tu", "W", "Th", "F"};

// The grid's measures by the painter's names: S the box height and column
// width, C the drawn size of an X or O, FC and LC the first and last display
// column, TB and BB the top and bottom box shown.
struct Grid {
    int S, C, FC, LC, TB, BB, gl, gt, gr, gb;
    explicit Grid(const CChartLayout& l)
        : S(l.m_cellSize), C(l.m_boxPixels), FC(l.m_firstColumn), LC(l.m_lastColumn), TB(l.m_topBox),
          BB(l.m_bottomBox), gl(l.m_gridRect.left), gt(l.m_gridRect.top), gr(l.m_gridRect.right),
          gb(l.m_gridRect.bottom) {}
    int ColumnX(int column) const { return gl + (column - FC) * S; }
    int BoxY(int box) const { return gt + (TB - box) * S + 1; }
    // x of a trendline's start in the column of record `record`, and of its
    // end one column past the last one shown.
    int LineStartX(int record) const { return gl + C / 2 + S * (record - FC - 1); }
    int LineEndX() const { return gl + C / 2 + 1 + S * (LC - FC); }
};

int Count(const PNF_CHART& chart) {
    return std::clamp<int>(chart.columnCount, 0, static_cast<int>(chart.columns.size()));
}
int Box(const PNF_CHART& chart, int record) { return chart.columns[static_cast<size_t>(record)].box; }
CKestroDay DayOf(const PNF_CHART& chart, int record) {
    CKestroDay d;
    d.SetSerial(static_cast<unsigned short>(chart.columns[static_cast<size_t>(record)].day));
    return d;
}

void SvgLine(CSvgSink* svg, int x1, int y1, int x2, int y2, const char* extra = "") {
    if (svg) svg->Printf("\t\t<line %sx1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" />\n", extra, x1, y1, x2, y2);
}
void SvgStyledLine(CSvgSink* svg, int x1, int y1, int x2, int y2, COLORREF colour) {
    if (svg)
        svg->Printf("\t\t<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" style=\"stroke:%s\" />\n", x1, y1, x2, y2,
                    ColorName(colour).c_str());
}
void Line(Canvas& dc, int x1, int y1, int x2, int y2) {
    dc.MoveTo(x1, y1);
    dc.LineTo(x2, y2);
}
int TextHeight(Canvas& dc) {
    TextMetrics tm;
    dc.GetTextMetrics(tm);
    return tm.tmHeight;
}

} // namespace

float GetPnFBoxPrice(int box, const PNF_CHART& chart) {
    if (chart.boxSize != 0.0f) return chart.boxSize * static_cast<float>(box);
    return static_cast<float>(PnFBoxToPrice(box, 0.0f, chart.boxStep));
}

std::string PnFGridLabel(double price) {
    char buf[64];
    std::snprintf(buf, sizeof buf, " %0.3f", price);
    std::string s = buf;
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    return s;
}

int CKestroChart::DrawPnF(Canvas& dc, const PNF_CHART* chart, CChartLayout& layout) {
    const Grid g(layout);
    if (!chart || g.S < 1) return 1;
    const ChartSettings& s = g_chartSettings;
    const bool colour = layout.m_color != 0;
    const int count = Count(*chart);

    const LogFont oldFont = dc.SelectFont(layout.m_axisFont);
    const int th = TextHeight(dc);
    m_svgFontSize = m_svg ? std::abs(MulDiv(th, 72, dc.GetDeviceCaps(LOGPIXELSY))) : 10;
    const COLORREF gridColour = colour ? m_gridColor : kBlack;
    const COLORREF textColour = colour ? m_textColor : kBlack;
    const Pen oldPen = dc.SelectPen(Pen::Solid(gridColour));
    const Brush oldBrush = dc.SelectBrush(Brush::Solid(gridColour));
    const COLORREF oldText = dc.SetTextColor(textColour);
    const unsigned oldAlign = dc.SetTextAlign(TA_LEFT | TA_TOP);
    const std::string textName = SvgName(m_textColor, layout);

    // Grid rows: a line and a price label every fifth box, dots between.
    if (m_svg)
        m_svg->Printf("\t<g fill=\"none\" stroke=\"%s\" stroke-width=\"1\" font-family=\"Arial\" font-size=\"%d\" >\n",
                      SvgName(m_gridColor, layout).c_str(), m_svgFontSize);
    for (int b = g.TB, y = g.gt; y < g.gb; --b, y += g.S) {
        if (b % 5 == 0) {
            Line(dc, g.gl - 1, y, g.gr + 1, y);
            SvgLine(m_svg, g.gl - 1, y, g.gr + 1, y);
            if (b > g.BB) {
                const std::string label = PnFGridLabel(GetPnFBoxPrice(b, *chart));
                dc.TextOut(g.gr, y, label);
                if (m_svg)
                    m_svg->Printf("\t\t<text fill=\"%s\" stroke=\"none\" x=\"%d\" y=\"%d\">%s</text>\n", textName.c_str(),
                                  g.gr, y + th - 1, label.c_str());
            }
        } else if (layout.m_pnfDots) {
            for (int x = g.gl; x <= g.gr + 1; x += g.S) dc.Ellipse(x - 1, y - 1, x + 1, y + 1);
        }
    }
    if (m_svg) m_svg->Write("\t</g>\n");

    // The columns with their date labels.
    if (m_svg)
        m_svg->Printf("\t<g fill=\"none\" stroke=\"%s\" stroke-width=\"1\" font-family=\"Arial\" font-size=\"%d\" >\n",
                      SvgName(m_upColor, layout).c_str(), m_svgFontSize);
    const bool intraday = layout.m_timeFrame > TF_MONTHLY;
    int labelRight = g.gl - 1;
    for (int c = std::max(g.FC, 0); c <= g.LC && c + 1 < count; ++c) {
        const CKestroDay day = DayOf(*chart, c + 1), previous = DayOf(*chart, c);
        if (!intraday) {
            if (day.GetYear() % 100 != previous.GetYear() % 100)
                labelRight = DrawPnFYearLabel(dc, c, day.GetYear() % 100, layout, labelRight);
        } else if (day.GetWeekday() != previous.GetWeekday()) {
            DrawPnFDayLabel(dc, c, day.GetWeekday(), layout);
        }
        const int end = Box(*chart, c + 1), from = Box(*chart, c);
        const bool isX = end > from;
        const int start = std::clamp(isX ? from + 1 : from - 1, g.BB, std::max(g.TB, g.BB));
        const int stop = std::clamp(end, g.BB, std::max(g.TB, g.BB));
        if (start == stop) continue;
        const int lo = std::min(start, stop), hi = std::max(start, stop);
        if (g.S == 1)
            DrawPnFColumnLine(dc, c, hi, lo, isX, layout);
        else
            for (int b = lo; b <= hi; ++b) DrawPnFBox(dc, c, b, isX, layout);
    }
    if (m_svg) m_svg->Write("\t</g>\n");

    if (s.pfTrendLines) {
        if (m_svg) m_svg->Write("\t<g fill=\"none\" stroke=\"" + textName + "\" stroke-width=\"1\" >\n");
        if (s.allPFLines) {
            DrawPnFBullLine(dc, *chart, layout);
            DrawPnFRisingLines(dc, *chart, layout);
            DrawPnFBearLine(dc, *chart, layout);
            DrawPnFFallingLines(dc, *chart, layout);
        } else {
            if (DrawPnFBullLine(dc, *chart, layout)) DrawPnFRisingLines(dc, *chart, layout);
            if (DrawPnFBearLine(dc, *chart, layout)) DrawPnFFallingLines(dc, *chart, layout);
        }
        if (m_svg) m_svg->Write("\t</g>\n");
    }

    if (m_svg)
        m_svg->Printf("\t<g fill=\"%s\" stroke=\"none\" font-family=\"Arial\" font-size=\"%d\" text-anchor=\"middle\" >\n",
                      textName.c_str(), m_svgFontSize);
    DrawPnFHighPoles(dc, *chart, layout);
    if (m_svg) m_svg->Write("\t</g>\n");

    dc.SetTextAlign(oldAlign);
    dc.SetTextColor(oldText);
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
    dc.SelectFont(oldFont);
    return 1;
}

int CKestroChart::DrawPnFBox(Canvas& dc, int column, int box, bool isX, const CChartLayout& layout) {
    const Grid g(layout);
    const ChartSettings& s = g_chartSettings;
    const COLORREF pen = layout.m_color ? (isX ? s.upColor : s.downColor) : kBlack;
    const Pen oldPen = dc.SelectPen(Pen::Solid(pen));
    const int x = g.ColumnX(column), y = g.BoxY(box), C = g.C;
    if (isX || C < 2) {
        Line(dc, x, y, x + C, y + C);
        Line(dc, x + C - 1, y, x - 1, y + C);
        if (isX) {
            SvgLine(m_svg, x, y, x + C, y + C);
            SvgLine(m_svg, x + C - 1, y, x - 1, y + C);
        } else {
            SvgStyledLine(m_svg, x, y, x + C, y + C, pen);
            SvgStyledLine(m_svg, x + C - 1, y, x - 1, y + C, pen);
        }
    } else {
        const Brush oldBrush = dc.SelectBrush(Brush::Hollow());
        dc.Ellipse(x, y, x + C, y + C);
        dc.SelectBrush(oldBrush);
        if (m_svg)
            m_svg->Printf("\t\t<ellipse cx=\"%d\" cy=\"%d\" rx=\"%d\" ry=\"%d\" style=\"stroke:%s\" />\n", (C + 2 * x) / 2,
                          (C + 2 * y) / 2, C / 2, C / 2, ColorName(pen).c_str());
    }
    dc.SelectPen(oldPen);
    return 1;
}

int CKestroChart::DrawPnFColumnLine(Canvas& dc, int column, int highBox, int lowBox, bool isX,
                                    const CChartLayout& layout) {
    const Grid g(layout);
    const int x = g.ColumnX(column);
    if (x < g.gl) return 1;
    const int y2 = g.BoxY(lowBox);
    if (y2 > g.gb) return 1;
    const int y1 = std::min(g.BoxY(highBox), g.gb);
    const COLORREF pen = layout.m_color ? (isX ? m_upColor : m_downColor) : kBlack;
    const Pen oldPen = dc.SelectPen(Pen::Solid(pen));
    Line(dc, x, y1, x, y2);
    dc.SelectPen(oldPen);
    if (isX)
        SvgLine(m_svg, x, y1, x, y2);
    else
        SvgStyledLine(m_svg, x, y1, x, y2, pen);
    return 1;
}

int CKestroChart::DrawPnFYearLabel(Canvas& dc, int column, int twoDigitYear, const CChartLayout& layout,
                                   int previousRight) {
    const Grid g(layout);
    const int x = g.ColumnX(column);
    if (x <= previousRight) return previousRight;
    char text[16];
    std::snprintf(text, sizeof text, "%02d", twoDigitYear);
    dc.TextOut(x, g.gb, text);
    if (m_svg)
        m_svg->Printf("\t\t<text fill=\"%s\" stroke=\"none\" x=\"%d\" y=\"%d\">%s</text>\n",
                      SvgName(m_textColor, layout).c_str(), x, g.gb + TextHeight(dc) - 1, text);
    return x + dc.GetTextExtent(std::string(text) + " ").cx;
}

void CKestroChart::DrawPnFDayLabel(Canvas& dc, int column, int weekday, const CChartLayout& layout) {
    if (weekday < 1 || weekday > 5) return;
    const Grid g(layout);
    const int x = g.ColumnX(column);
    const char* text = kPnfWeekdays[weekday - 1];
    dc.TextOut(x, g.gb, text);
    if (m_svg)
        m_svg->Printf("\t\t<text fill=\"%s\" stroke=\"none\" x=\"%d\" y=\"%d\">%s</text>\n",
                      SvgName(m_textColor, layout).c_str(), x, g.gb + TextHeight(dc) - 1, text);
}

namespace {

// The solid trendline of the X or O records (bull: the even lows, a line
// rising one box a column; bear: the odd highs, falling). The start is the
// most extreme record; when the line through it is broken later, or no
// breakout in the other records is seen, the next record of the kind is tried.
// -1 when no line holds, else the record it starts from.
int FindPnFTrendline(const PNF_CHART& chart, bool bull, int* lastRecord) {
    const int count = Count(chart);
    if (count < 5) return -1;
    const int parity = bull ? 0 : 1;
    const int E = (count - 1) % 2 == parity ? count - 1 : count - 2;
    *lastRecord = E;
    int j = bull ? 2 : 1;
    for (int k = j + 2; k <= E; k += 2)
        if (bull ? Box(chart, k) < Box(chart, j) : Box(chart, k) > Box(chart, j)) j = k;
    if (j == E) return -1;
    for (; j <= E - 2; j += 2) {
        bool holds = true, turn = false;
        for (int k = j + 2; k <= E; k += 2) {
            const int gap = bull ? Box(chart, k) - Box(chart, j) : Box(chart, j) - Box(chart, k);
            if (gap < k - j && !(k == E && k - j > 2)) {
                holds = false;
                break;
            }
            if (bull ? Box(chart, k - 1) > Box(chart, k - 3) : Box(chart, k - 1) < Box(chart, k - 3)) turn = true;
        }
        if (holds && turn) return j;
    }
    return -1;
}

void SolidTrendline(Canvas& dc, CSvgSink* svg, COLORREF colour, int x0, int y0, int x1, int y1) {
    const Pen oldPen = dc.SelectPen(Pen::Solid(colour));
    Line(dc, x0, y0, x1, y1);
    dc.SelectPen(oldPen);
    SvgLine(svg, x0, y0, x1, y1);
}

} // namespace

BOOL CKestroChart::DrawPnFBullLine(Canvas& dc, const PNF_CHART& chart, const CChartLayout& layout) {
    int E = 0;
    const int j = FindPnFTrendline(chart, true, &E);
    if (j < 0) return 0;
    const Grid g(layout);
    const int d = g.LC != E ? 1 : 0;
    const int x0 = g.LineStartX(j), y0 = g.gt + (g.TB - Box(chart, j) + 1) * g.S + g.C / 2 + 1;
    const int x1 = g.LineEndX(), y1 = y0 - (E + 2 - j - d - 1) * g.S - 1;
    SolidTrendline(dc, m_svg, layout.m_color ? m_textColor : kBlack, x0, y0, x1, y1);
    return 1;
}

BOOL CKestroChart::DrawPnFBearLine(Canvas& dc, const PNF_CHART& chart, const CChartLayout& layout) {
    int E = 0;
    const int j = FindPnFTrendline(chart, false, &E);
    if (j < 0) return 0;
    const Grid g(layout);
    const int d = g.LC != E ? 1 : 0;
    const int x0 = g.LineStartX(j), y0 = g.gt + (g.TB - Box(chart, j) - 1) * g.S + g.C / 2 + 1;
    const int x1 = g.LineEndX(), y1 = y0 + (E + 2 - j - d - 1) * g.S + 1;
    SolidTrendline(dc, m_svg, layout.m_color ? m_textColor : kBlack, x0, y0, x1, y1);
    return 1;
}

namespace {

// The dotted lines of the X records (rising, from one box above a top lower
// than the top before it) or of the O records (falling, from one box below a
// bottom higher than the one before it), newest first. The first line still
// open gets the main pen, every other the secondary one; without "All PF
// Lines" only the newest qualifying line is drawn, and only while open.
void DrawPnFDottedLines(Canvas& dc, const PNF_CHART& chart, const CChartLayout& layout, COLORREF textColour,
                        CSvgSink* svg, bool rising) {
    const int count = Count(chart);
    if (count < 5) return;
    const Grid g(layout);
    const bool all = g_chartSettings.allPFLines != 0;
    const Pen main{PS_DOT, 1, layout.m_color ? textColour : kBlack};
    const Pen secondary{PS_DOT, 1, layout.m_color ? kSilver : kGrey};
    const Pen oldPen = dc.GetPen();
    const int L = count - 1;
    const int lowest = rising ? 3 : 2;
    int i = rising ? (L % 2 == 0 ? L - 3 : L - 2) : (L % 2 == 0 ? L - 2 : L - 3);
    bool drawn = false;
    for (; i >= lowest && i >= g.FC; i -= 2) {
        const int step = rising ? Box(chart, i - 2) - Box(chart, i) : Box(chart, i) - Box(chart, i - 2);
        if (step < 3) continue;
        const bool open = rising ? Box(chart, i) - i + g.LC + 4 > Box(chart, L) : Box(chart, i) + i - g.LC - 4 < Box(chart, L);
        if (!open && !all) break;
        dc.SelectPen(open && !drawn ? main : secondary);
        const int x0 = g.LineStartX(i), x1 = g.LineEndX();
        const int y0 = g.gt + (g.TB - Box(chart, i) + (rising ? -1 : 1)) * g.S + g.C / 2 + 1;
        const int y1 = rising ? y0 - (g.LC - i + 1) * g.S - 1 : y0 + (g.LC - i + 1) * g.S - 1;
        Line(dc, x0, y0, x1, y1);
        SvgLine(svg, x0, y0, x1, y1, "stroke-dasharray=\"3,3\" ");
        drawn = true;
        if (!all) break;
    }
    dc.SelectPen(oldPen);
}

} // namespace

void CKestroChart::DrawPnFRisingLines(Canvas& dc, const PNF_CHART& chart, const CChartLayout& layout) {
    DrawPnFDottedLines(dc, chart, layout, m_textColor, m_svg, true);
}

void CKestroChart::DrawPnFFallingLines(Canvas& dc, const PNF_CHART& chart, const CChartLayout& layout) {
    DrawPnFDottedLines(dc, chart, layout, m_textColor, m_svg, false);
}

void CKestroChart::DrawPnFHighPoles(Canvas& dc, const PNF_CHART& chart, const CChartLayout& layout) {
    const int count = Count(chart);
    const Grid g(layout);
    if (count < 5 || g.C <= 3) return;
    const int th = TextHeight(dc);
    const COLORREF oldText = dc.SetTextColor(layout.m_color ? m_textColor : kBlack);
    const unsigned oldAlign = dc.SetTextAlign(TA_CENTER | TA_TOP);
    for (int i = 4; i + 1 < count; i += 2) {
        if (i < g.FC) continue;
        const int a = Box(chart, i), b = Box(chart, i - 2), c = Box(chart, i - 1), d = Box(chart, i + 1);
        if (a - b <= 2 || std::abs(a - c) / 2 >= std::abs(a - d)) continue;
        const int y = g.gt + (g.TB - a - 2) * g.S + 1;
        if (y < g.gt) continue;
        const int x = g.gl + g.S * (i - g.FC - 2) + g.C / 2;
        dc.TextOut(x, y, "HP");
        if (m_svg) m_svg->Printf("\t\t<text x=\"%d\" y=\"%d\">HP</text>\n", x, y + th - 1);
    }
    dc.SetTextAlign(oldAlign);
    dc.SetTextColor(oldText);
}
