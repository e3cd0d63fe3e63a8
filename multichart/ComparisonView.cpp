/*
 * Draws the comparison chart and its legend on a Canvas for the screen, a picture or a printed
 * page, all three through DrawChart. FillLegend measures the rows and thereby sets the legend
 * width, and Layout gives the chart the rest. SetTimeFrame and SetTimeRange choose the visible
 * bars in m_layout, from which painting, hit testing and the axes work. Lines and legend rows both
 * go by rank through the document's GetOrder, so colour and highlight agree between them. After a
 * change of frame or compare bar the legend has to be filled again, since order and values differ.
 */
#include "multichart/ComparisonView.h"

#include "shell/KestroConfig.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace pv::gfx;

// Two sets of six: entries 0 to 5 for a dark background, 6 to 11 for a light one and for colour
// printing. Users take rank % 6 and add 6 for the second set, so the sets must stay equal in
// length.
const COLORREF g_comparePalette[12] = {
    RGB(0, 255, 255), RGB(0, 255, 0),   RGB(255, 0, 255), RGB(255, 255, 0), RGB(255, 0, 0),     RGB(255, 255, 255),
    RGB(0, 0, 128),   RGB(0, 128, 0),   RGB(128, 0, 0),   RGB(128, 128, 64), RGB(0, 128, 128), RGB(255, 0, 128)};

namespace {

const char* const kCompareMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                            "July",    "August",   "September", "October", "November", "December"};

std::string ComparePercent(float v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%+0.2f%%", static_cast<double>(v));
    return buf;
}

// Two digits with an apostrophe: 2007 gives '07. The second modulo brings negative years back into
// 0 to 99.
std::string CompareYearLabel(int year) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "'%02d", ((year % 100) + 100) % 100);
    return buf;
}

// Only these four exact colours count as light; every other one, however pale, gets the palette
// for dark backgrounds.
bool CompareLightColor(COLORREF c) {
    return c == RGB(255, 255, 0) || c == RGB(192, 192, 192) || c == RGB(0, 255, 255) || c == RGB(255, 255, 255);
}

// Text centred between two x positions, top-aligned at y.
void CompareCentred(Canvas& dc, int left, int right, int y, const std::string& text) {
    dc.SetTextAlign(TA_CENTER | TA_TOP);
    dc.TextOut((left + right) / 2, y, text);
}

} // namespace

// Turns a number of bars into menu text, counting 52 weeks, 12 months or 260 days to the year.
// Weekly and monthly counts drop the remainder, so 60 weeks read as 1 year, while daily counts
// show a decimal: 390 gives 1.5 Years.
std::string CompareRangeText(int tf, int n, int key) {
    char buf[64];
    if (tf == 1) {
        if (n / 52 < 1)
            std::snprintf(buf, sizeof buf, "%d Weeks", n);
        else if (n / 52 == 1)
            std::snprintf(buf, sizeof buf, "1 Year ");
        else
            std::snprintf(buf, sizeof buf, "%d Years ", n / 52);
    } else if (tf == 2) {
        if (n / 12 < 1)
            std::snprintf(buf, sizeof buf, "%d Months", n);
        else if (n / 12 == 1)
            std::snprintf(buf, sizeof buf, "1 Year");
        else
            std::snprintf(buf, sizeof buf, "%d Years", n / 12);
    } else if (n < 260) {
        if (n == 130)
            std::snprintf(buf, sizeof buf, "6 Months");
        else
            std::snprintf(buf, sizeof buf, "%d Days", n);
    } else if (n == 550) {
        // Tested ahead of the remainder, which would otherwise make it 2.1 Years.
        std::snprintf(buf, sizeof buf, "2 Years");
    } else if (n % 260 != 0) {
        std::snprintf(buf, sizeof buf, "%0.1f Years", n / 260.0);
    } else if (n == 260) {
        std::snprintf(buf, sizeof buf, "1 Year");
    } else {
        std::snprintf(buf, sizeof buf, "%d Years", n / 260);
    }
    // The tab separates the label from the name of its function key.
    return std::string(buf) + "\tF" + std::to_string(key);
}

LogFont CompareLegendFont(Canvas& dc) {
    const int dpi = dc.GetDeviceCaps(LOGPIXELSY) > 0 ? dc.GetDeviceCaps(LOGPIXELSY) : 96;
    return PointFont(80, "MS Sans Serif", dpi, FW_NORMAL);
}

// Works without a document too, with the default bar count. The last bar is an index, hence the -
// 1.
CCompareViewCore::CCompareViewCore(CCompareDoc* doc) : m_doc(doc) {
    m_layout.m_timeFrame = 0;
    m_layout.m_timeRange = 0;
    m_layout.m_firstBar = 0;
    m_layout.m_lastBar = (doc ? doc->m_barCount[0] : CCompareDoc::kDefaultDailyBars) - 1;
    m_layout.m_narrowLabels = 1;
    m_layout.m_semiLog = 0;
    m_layout.m_epsActive = 0;
    m_layout.m_niceScale[0] = 1;
    m_colorMode = g_config.GetCompareHighlight() == 0;
    LoadColors();
}

void CCompareViewCore::LoadColors() {
    const std::pair<const char*, COLORREF*> keys[] = {{"Background", &m_background},
                                                       {"Text Color", &m_textColor},
                                                       {"Grid Color", &m_gridColor},
                                                       {"Hilite Color", &m_hiliteColor},
                                                       {"Background Line Color", &m_bkLineColor}};
    for (const auto& [key, colour] : keys) {
        // Starts from the current colour, so a missing key leaves the member as it was. The mask
        // keeps the 24 colour bits.
        uint32_t v = *colour;
        if (g_config.GetProfileLong(kSection, key, &v)) *colour = v & 0xFFFFFF;
    }
    // Derived from the background and needed by the palette choice, so it must follow each change
    // of m_background, as in SetColors.
    m_lightBackground = CompareLightColor(m_background);
}

void CCompareViewCore::SaveColors() const {
    g_config.WriteProfileLong(kSection, "Background", m_background);
    g_config.WriteProfileLong(kSection, "Text Color", m_textColor);
    g_config.WriteProfileLong(kSection, "Grid Color", m_gridColor);
    g_config.WriteProfileLong(kSection, "Hilite Color", m_hiliteColor);
    g_config.WriteProfileLong(kSection, "Background Line Color", m_bkLineColor);
}

// Changes the running view only; SaveColors is what writes the colours to the settings.
void CCompareViewCore::SetColors(COLORREF background, COLORREF text, COLORREF grid, COLORREF hilite, COLORREF bkLine) {
    m_background = background;
    m_textColor = text;
    m_gridColor = grid;
    m_hiliteColor = hilite;
    m_bkLineColor = bkLine;
    m_lightBackground = CompareLightColor(m_background);
}

// Takes a rank, not a symbol index. In colour mode rank 7 uses entry 1 on a dark background and
// entry 7 on a light one; otherwise only the highlighted rank stands out. DrawChart picks its
// screen pens by the same rule, and the two have to stay in step.
COLORREF CCompareViewCore::RowColor(int rank) const {
    if (!m_colorMode) return rank == m_hiliteRow ? m_hiliteColor : m_bkLineColor;
    return g_comparePalette[rank % 6 + (m_lightBackground ? 6 : 0)];
}

// Remembers the full size so that FillLegend can repeat the layout when the legend width changes.
// The chart keeps at least one pixel of width.
void CCompareViewCore::Layout(Canvas& measure, int width, int height) {
    m_width = width;
    m_height = height;
    const int w = std::max(1, width - m_legendWidth);
    m_layout.CreateFonts(measure, w, height, height, 0, 0);
}

bool CCompareViewCore::SetTimeRange(int r) {
    if (r < 0 || r >= CCompareDoc::kRanges || !m_doc) return false;
    const int tf = m_layout.m_timeFrame;
    m_layout.m_timeRange = r;
    // The bar width follows from the visible bars, so CalcBarWidth comes after both ends are set.
    m_layout.m_firstBar = m_doc->m_rangeStart[tf][r];
    m_layout.m_lastBar = m_doc->m_barCount[static_cast<size_t>(tf)] - 1;
    m_layout.CalcBarWidth();
    return true;
}

// Also false when the frame is already the current one, so true means something changed. The range
// number is kept: range 2 goes from daily bars 1170 to 1299 to weekly bars 260 to 519.
bool CCompareViewCore::SetTimeFrame(int tf) {
    if (tf < 0 || tf >= CCompareDoc::kFrames || !m_doc || tf == m_layout.m_timeFrame) return false;
    // The first visit to either longer frame loads both, which marks the other as loaded as well.
    if (tf > 0 && !m_doc->m_loaded[static_cast<size_t>(tf)]) m_doc->LoadWeeklyMonthly();
    m_layout.m_timeFrame = tf;
    m_layout.m_firstBar = m_doc->m_rangeStart[tf][m_layout.m_timeRange];
    m_layout.m_lastBar = m_doc->m_barCount[static_cast<size_t>(tf)] - 1;
    m_layout.CalcBarWidth();
    return true;
}

// Needs a canvas to measure the texts in the legend font. The rows carry the symbol index beside
// the texts, because their order is that of the ranking.
void CCompareViewCore::FillLegend(Canvas& measure) {
    m_legend.clear();
    if (!m_doc) return;
    const int tf = m_layout.m_timeFrame;
    LogFont old = measure.SelectFont(CompareLegendFont(measure));
    TextMetrics tm;
    measure.GetTextMetrics(tm);
    m_nameWidth = m_valueWidth = 0;
    for (int k = 0; k < m_doc->m_symbolCount; ++k) {
        const int i = m_doc->GetOrder(tf, k);
        COMPARE_LEGEND_ROW row{m_doc->DisplayName(i), ComparePercent(m_doc->GetLastValue(tf, i)), i};
        m_nameWidth = std::max(m_nameWidth, measure.GetTextExtent(row.name).cx);
        m_valueWidth = std::max(m_valueWidth, measure.GetTextExtent(row.value).cx);
        m_legend.push_back(std::move(row));
    }
    measure.SelectFont(old);
    constexpr int kScrollBarWidth = 16;
    // Scroll bar, margin, value, name, margin: 16 + 6 + 50 + 40 + 6 makes 118, which leaves 882 of
    // a 1000 pixel window to the chart.
    m_legendWidth = kScrollBarWidth + tm.tmAveCharWidth + m_valueWidth + m_nameWidth + tm.tmAveCharWidth;
    // The chart's share has changed, so it is laid out again; before the first Layout there is no
    // size to work with.
    if (m_width > 0) Layout(measure, m_width, m_height);
}

// A position left or right of the plot yields the first or last visible bar. The inner max keeps
// the bounds of clamp in order.
int CCompareViewCore::BarAt(int x) const {
    return std::clamp(m_layout.XToBar(x), m_layout.m_firstBar, std::max(m_layout.m_firstBar, m_layout.m_lastBar));
}

bool CCompareViewCore::SetCompareDateAt(int x, ICompareProgress* progress) {
    if (!m_doc) return false;
    const int tf = m_layout.m_timeFrame;
    if (!m_doc->SetCompareBar(tf, BarAt(x), progress)) return false;
    // What is stored is the date, not the bar number, because the same bar stands for another day
    // once the last date moves on. The document turns it back with DateToBar when it is set up. A
    // cancelled recompute returns earlier and stores nothing.
    g_config.SetCompareDate(m_doc->BarToDate(tf, m_doc->m_compareBar[static_cast<size_t>(tf)]).GetYmd(), tf);
    // The new base reorders the ranks, so the highlight goes back to the top one.
    m_hiliteRow = 0;
    return true;
}

// Each length is the bar count less the range start. The daily frame with 1300 bars gives 5 Years,
// 1 Year, 6 Months and 50 Days on F9 to F12.
std::vector<std::string> CCompareViewCore::RangeMenuTexts() const {
    std::vector<std::string> texts;
    const int tf = m_layout.m_timeFrame;
    for (int r = 0; r < CCompareDoc::kRanges; ++r) {
        const int n = (m_doc ? m_doc->m_barCount[static_cast<size_t>(tf)] : 0) - (m_doc ? m_doc->m_rangeStart[tf][r] : 0);
        texts.push_back(CompareRangeText(tf, n, 9 + r));
    }
    return texts;
}

// Picks the finest labelling whose text fits into the narrowest gap between ticks. At 2 pixels a
// bar and 19 bars a month there are 38 pixels: a 30 pixel short name fits, a 70 pixel full name
// does not. It measures on the canvas given, so print and screen can come out differently.
CompareAxis CCompareViewCore::AxisKind(Canvas& dc, const CChartLayout& layout) const {
    const double w = layout.m_barWidth;
    const int decade = dc.GetTextExtent(" '90 ").cx;
    if (layout.m_timeFrame == 2) return decade > w * 12 ? CompareAxis::Decades : CompareAxis::Years;
    const bool weekly = layout.m_timeFrame == 1;
    // Weekly gaps are fixed at the least a month or quarter holds, 4 and 12 weeks; only the daily
    // gaps are taken from the tick tables.
    const double monthGap = weekly ? 4 : (m_doc ? m_doc->m_minMonthGap : 32767);
    const double quarterGap = weekly ? 12 : (m_doc ? m_doc->m_minQuarterGap : 32767);
    const int jun = dc.GetTextExtent(" Jun ").cx;
    if (dc.GetTextExtent(" September ").cx <= w * monthGap) return CompareAxis::MonthsFull;
    if (jun <= w * monthGap) return CompareAxis::MonthsShort;
    if (jun <= w * quarterGap) return CompareAxis::Quarters;
    return decade > w * (weekly ? 52 : 260) ? CompareAxis::Decades : CompareAxis::Years;
}

// ---- painting ----

void CCompareViewCore::PaintScreen(Canvas& dc, int width, int height) {
    // Covers the chart and the strip above the legend rows; the legend column below m_plotTop is
    // not filled here.
    dc.FillSolidRect(Rect{0, 0, std::max(0, width - m_legendWidth), height}, m_background);
    dc.FillSolidRect(Rect{std::max(0, width - m_legendWidth), 0, width, m_layout.m_plotTop}, m_background);
    dc.SetBkMode(TRANSPARENT);
    DrawChart(dc, m_layout, false, false);
}

// Writes the scale into L, which is why the layout is not const. The value range must be set
// before CalcNiceScale, and the scale must exist before anything is placed by value. Pen, font and
// clip are put back at the end.
void CCompareViewCore::DrawChart(Canvas& dc, CChartLayout& L, bool printer, bool colorPrinter) {
    if (!m_doc) return;
    const int tf = std::clamp(L.m_timeFrame, 0, 2);
    const int r = std::clamp(L.m_timeRange, 0, 3);
    const Pen hilite = Pen::Solid(printer ? kBlack : m_hiliteColor);
    const Pen bkLine = Pen::Solid(printer ? RGB(128, 128, 128) : m_bkLineColor);
    const Pen oldPen = dc.SelectPen(m_colorMode ? hilite : bkLine);
    L.m_niceScale[0] = 1;
    L.m_niceMin = m_doc->m_rangeMin[tf][r];
    L.m_niceMax = m_doc->m_rangeMax[tf][r];
    L.m_paneTop = L.m_plotTop;
    L.m_paneBottom = L.m_plotBottom;
    // Without a usable scale no value has a place, so nothing is drawn and only the pen needs
    // restoring.
    if (!L.CalcNiceScale() || !L.CalcPixelsPerUnit()) {
        dc.SelectPen(oldPen);
        return;
    }
    const LogFont oldFont = dc.SelectFont(L.m_axisFont);
    dc.SetBkMode(TRANSPARENT);
    DrawDateAxis(dc, L, printer);
    DrawValueAxis(dc, L, printer);
    // The compare line.
    dc.SelectPen(m_colorMode ? hilite : bkLine);
    const int cx = L.BarToLeftX(m_doc->m_compareBar[static_cast<size_t>(tf)]);
    dc.MoveTo(cx, L.m_plotTop);
    dc.LineTo(cx, L.m_plotBottom);
    const std::string rs = g_config.GetRSSymbol();
    // Relative to itself the reference symbol would just lie on the zero line, so its own line is
    // left out below. The comparison ignores case.
    auto isRs = [&](int i) {
        return m_doc->m_relative && i >= 0 && i < static_cast<int>(m_doc->m_symbols.size()) &&
               ::strcasecmp(m_doc->m_symbols[static_cast<size_t>(i)].c_str(), rs.c_str()) == 0;
    };
    if (m_doc->m_relative) {
        dc.SelectPen(hilite);
        const int y = L.PriceToYAuto(0.0);
        dc.MoveTo(L.m_plotLeft, y);
        dc.LineTo(L.m_plotRight, y);
        if (!m_colorMode) dc.SelectPen(bkLine);
    }
    // Set only after the axes are drawn, because their labels lie outside the plot. The + 1 keeps
    // the right and bottom edge pixels inside.
    dc.IntersectClipRect(Rect{L.m_plotLeft, L.m_plotTop, L.m_plotRight + 1, L.m_plotBottom + 1});
    const int saved = dc.SaveDC();
    for (int k = 0; k < m_doc->m_symbolCount; ++k) {
        const int i = m_doc->GetOrder(tf, k);
        if (isRs(i)) continue;
        // The highlighted line is skipped here and drawn after the loop, so that the others do not
        // cover it.
        if (!m_colorMode && k == m_hiliteRow) continue;
        if (m_colorMode) {
            // Paper is light, so colour printing uses the second palette half whatever the screen
            // background is; other printers get black.
            if (!printer)
                dc.SelectPen(Pen::Solid(g_comparePalette[k % 6 + (m_lightBackground ? 6 : 0)]));
            else
                dc.SelectPen(Pen::Solid(colorPrinter ? g_comparePalette[k % 6 + 6] : kBlack));
        }
        DrawLine(dc, L, i);
    }
    if (!m_colorMode && m_hiliteRow < m_doc->m_symbolCount) {
        const int i = m_doc->GetOrder(tf, m_hiliteRow);
        if (!isRs(i)) {
            dc.SelectPen(hilite);
            DrawLine(dc, L, i);
        }
    }
    dc.RestoreDC(saved);
    dc.SelectClipRgn(nullptr);
    dc.SelectFont(oldFont);
    dc.SelectPen(oldPen);
}

// Expects the plot clip and the pen to be set by DrawChart.
void CCompareViewCore::DrawLine(Canvas& dc, const CChartLayout& L, int symbol) {
    const int tf = L.m_timeFrame;
    const float* s = m_doc->GetSeries(tf, symbol);
    if (!s) return;
    // Begins one bar before the view so that the line enters from the left edge, where the clip
    // cuts it. First bar 1250 with older data gives 1249. A symbol without data starts at the bar
    // count and ends at the test below.
    const int first = std::max(m_doc->GetFirstValid(tf, symbol), std::max(0, L.m_firstBar - 1));
    const int last = std::min(L.m_lastBar, m_doc->m_barCount[static_cast<size_t>(tf)] - 1);
    if (first > last) return;
    std::vector<Point> points;
    points.reserve(static_cast<size_t>(last - first + 2));
    for (int b = first; b <= last; ++b) points.push_back(Point{L.BarToX(b), L.PriceToYAuto(s[b])});
    // A line that consists of a single bar would have no length, so it gets a second point one
    // pixel to the right.
    if (points.size() == 1) points.push_back(Point{points[0].x + 1, points[0].y});
    // Polyline leaves the last point out: repeat it one pixel on.
    points.push_back(Point{points.back().x + 1, points.back().y});
    dc.Polyline(points.data(), static_cast<int>(points.size()));
}

void CCompareViewCore::DrawValueAxis(Canvas& dc, const CChartLayout& L, bool printer) {
    const COLORREF grid = printer ? kBlack : m_gridColor;
    dc.SetTextColor(printer ? kBlack : m_textColor);
    dc.SelectPen(Pen{PS_DOT, 1, grid});
    // Labels wait until all are measured, because they are right-aligned to the widest one.
    std::vector<std::pair<int, std::string>> labels;
    int widest = 0;
    for (int i = 0; i < L.m_labelCount; ++i) {
        const double v = L.m_scaleMin + i * L.m_labelStep;
        char buf[48];
        // Steps of 1 or more show whole percents. Rounding absorbs floating-point dust: 19.9999
        // shows +20%, where a plain cast would give 19.
        if (L.m_labelStep >= 1)
            std::snprintf(buf, sizeof buf, "%+ld%%", static_cast<long>(std::lround(v)));
        else
            std::snprintf(buf, sizeof buf, "%+.2f%%", v);
        const int y = L.PriceToYAuto(v);
        dc.MoveTo(L.m_plotLeft, y);
        dc.LineTo(L.m_plotRight, y);
        labels.emplace_back(y, buf);
        widest = std::max(widest, dc.GetTextExtent(buf).cx);
    }
    TextMetrics tm;
    dc.GetTextMetrics(tm);
    const int x = L.m_plotRight + dc.GetTextExtent(" ").cx + widest;
    dc.SetTextAlign(TA_RIGHT | TA_TOP);
    // Half the text height up, so the label is centred on its grid line.
    for (const auto& [y, text] : labels) dc.TextOut(x, y - tm.tmHeight / 2, text);
}

// Each label names the period between two ticks and is centred there. A tick opens a new period,
// so the name comes from the bar before it. Month and quarter axes have a second row with the
// years; year and decade axes use the first row only.
void CCompareViewCore::DrawDateAxis(Canvas& dc, const CChartLayout& L, bool printer) {
    const int tf = L.m_timeFrame;
    const COLORREF grid = printer ? kBlack : m_gridColor;
    const Pen penA{PS_DOT, 1, grid}, penB{PS_DASH, 1, grid};
    dc.SetTextColor(printer ? kBlack : m_textColor);
    TextMetrics tm;
    dc.GetTextMetrics(tm);
    const CompareAxis kind = AxisKind(dc, L);
    const int first = L.m_firstBar, last = L.m_lastBar;
    auto inView = [&](const std::vector<int>& ticks) {
        std::vector<int> out;
        for (int t : ticks)
            if (t >= first && t <= last) out.push_back(t);
        return out;
    };
    // The left edge of the bar after the last one, which closes the newest, perhaps unfinished
    // period.
    const int endX = L.BarToLeftX(last + 1);
    const int row1 = L.m_plotBottom, row2 = L.m_plotBottom + tm.tmHeight;
    const CKestroDay lastDay = m_doc->BarToDate(tf, last);
    // isB picks the dashed pen, which marks the start of a year among month or quarter ticks; the
    // others are dotted.
    auto lines = [&](const std::vector<int>& ticks, auto isB) {
        for (int t : ticks) {
            dc.SelectPen(isB(t) ? penB : penA);
            const int x = L.BarToLeftX(t);
            dc.MoveTo(x, L.m_plotTop);
            dc.LineTo(x, L.m_plotBottom);
        }
    };
    // A tick that opens 2024 closes 2023, hence year - 1. The piece before the first tick is
    // labelled only with lead set and enough room. With no tick in view the loop does nothing and
    // the last year is centred over the whole plot.
    auto yearRow = [&](const std::vector<int>& ticks, int y, bool lead) {
        const int need = dc.GetTextExtent(" '90 ").cx;
        int prevX = L.m_plotLeft;
        for (size_t i = 0; i < ticks.size(); ++i) {
            const int x = L.BarToLeftX(ticks[i]);
            const int year = m_doc->GetBarYear(tf, ticks[i]);
            if (i > 0 || (lead && x - prevX >= need)) CompareCentred(dc, prevX, x, y, CompareYearLabel(year - 1));
            prevX = x;
        }
        if (endX - prevX >= need) CompareCentred(dc, prevX, endX, y, CompareYearLabel(lastDay.GetYear()));
    };
    if (kind == CompareAxis::MonthsFull || kind == CompareAxis::MonthsShort) {
        const std::vector<int> ticks = inView(m_doc->m_monthTicks[static_cast<size_t>(tf)]);
        lines(ticks, [&](int t) { return m_doc->GetBarMonth(tf, t) == 1; });
        const size_t chars = kind == CompareAxis::MonthsFull ? 9 : 3;
        // Nine characters hold the longest name, September. Adding 11 modulo 12 maps month 1 to
        // index 0 and month 12 to index 11.
        auto name = [&](int month) { return std::string(kCompareMonthNames[(month + 11) % 12]).substr(0, chars); };
        for (size_t i = 1; i < ticks.size(); ++i)
            CompareCentred(dc, L.BarToLeftX(ticks[i - 1]), L.BarToLeftX(ticks[i]), row1,
                           name(m_doc->GetBarMonth(tf, ticks[i] - 1)));
        // The newest month has no closing tick, so it runs to endX and is named after the last
        // day, if the text fits. Without ticks it spans the whole plot.
        const int from = ticks.empty() ? L.m_plotLeft : L.BarToLeftX(ticks.back());
        const int need = dc.GetTextExtent(kind == CompareAxis::MonthsFull ? " September " : " Jun ").cx;
        if (endX - from >= need) CompareCentred(dc, from, endX, row1, name(lastDay.GetMonth()));
        yearRow(inView(m_doc->m_yearTicks[static_cast<size_t>(tf)]), row2, true);
    } else if (kind == CompareAxis::Quarters) {
        // A quarter is named after its last month; (quarter + 3) % 4 maps 1 to Mar and 4 to Dec.
        static const char* const kQuarterNames[4] = {"Mar", "Jun", "Sep", "Dec"};
        const std::vector<int> ticks = inView(m_doc->m_quarterTicks[static_cast<size_t>(tf)]);
        lines(ticks, [&](int t) { return m_doc->GetBarMonth(tf, t) == 1; });
        for (size_t i = 1; i < ticks.size(); ++i)
            CompareCentred(dc, L.BarToLeftX(ticks[i - 1]), L.BarToLeftX(ticks[i]), row1,
                           kQuarterNames[(m_doc->GetBarQuarter(tf, ticks[i] - 1) + 3) % 4]);
        const int from = ticks.empty() ? L.m_plotLeft : L.BarToLeftX(ticks.back());
        if (endX - from >= dc.GetTextExtent(" Jun ").cx)
            CompareCentred(dc, from, endX, row1, kQuarterNames[(lastDay.GetQuarter() + 3) % 4]);
        yearRow(inView(m_doc->m_yearTicks[static_cast<size_t>(tf)]), row2, true);
    } else if (kind == CompareAxis::Years) {
        const std::vector<int> ticks = inView(m_doc->m_yearTicks[static_cast<size_t>(tf)]);
        lines(ticks, [](int) { return true; });
        yearRow(ticks, row1, true);
    } else {
        const std::vector<int> ticks = inView(m_doc->m_decadeTicks[static_cast<size_t>(tf)]);
        lines(ticks, [](int) { return true; });
        int prevX = L.m_plotLeft;
        for (size_t i = 0; i < ticks.size(); ++i) {
            const int x = L.BarToLeftX(ticks[i]);
            // Ten years back from the tick, for the decade that ended there: 2010 gives 2000,
            // shown as '00. The piece before the first tick stays without a label.
            if (i > 0) CompareCentred(dc, prevX, x, row1, CompareYearLabel(m_doc->GetBarDecade(tf, ticks[i]) - 10));
            prevX = x;
        }
        CompareCentred(dc, prevX, endX, row1, CompareYearLabel(lastDay.GetDecade()));
    }
}

// Draws in the font the caller has selected and needs a document, which both callers check. It
// measures all rows first, because the value column is right-aligned to a common edge.
void CCompareViewCore::DrawLegendRows(Canvas& dc, int x0, int top, int lineHeight, bool printer, bool colorPrinter,
                                      bool useDisplayNames) {
    const int tf = m_layout.m_timeFrame;
    int nameWidth = 0, valueWidth = 0;
    std::vector<std::pair<std::string, std::string>> rows;
    for (int k = 0; k < m_doc->m_symbolCount; ++k) {
        const int i = m_doc->GetOrder(tf, k);
        std::string name = useDisplayNames ? m_doc->DisplayName(i)
                                           : (i < static_cast<int>(m_doc->m_symbols.size()) ? m_doc->m_symbols[static_cast<size_t>(i)] : std::string());
        std::string value = ComparePercent(m_doc->GetLastValue(tf, i));
        nameWidth = std::max(nameWidth, dc.GetTextExtent(name).cx);
        valueWidth = std::max(valueWidth, dc.GetTextExtent(value).cx);
        rows.emplace_back(std::move(name), std::move(value));
    }
    TextMetrics tm;
    dc.GetTextMetrics(tm);
    for (size_t k = 0; k < rows.size(); ++k) {
        const int rank = static_cast<int>(k);
        COLORREF c;
        // Follows the pen choice of DrawChart, so a printed row has the colour of its line.
        if (printer)
            c = !m_colorMode ? (rank == m_hiliteRow ? kBlack : RGB(128, 128, 128))
                             : (colorPrinter ? g_comparePalette[rank % 6 + 6] : kBlack);
        else
            c = RowColor(rank);
        dc.SetTextColor(c);
        // Rank 0 begins one line below top: with top 20 and line height 12 it stands at 32.
        const int y = top + (rank + 1) * lineHeight;
        dc.SetTextAlign(TA_LEFT | TA_TOP);
        dc.TextOut(x0, y, rows[k].first);
        dc.SetTextAlign(TA_RIGHT | TA_TOP);
        dc.TextOut(x0 + nameWidth + tm.tmAveCharWidth + valueWidth, y, rows[k].second);
    }
}

// The chart is placed by m_layout as it stands; width and height only serve the background, the
// legend position and its font size.
void CCompareViewCore::PaintPicture(Canvas& dc, int width, int height) {
    dc.FillSolidRect(Rect{0, 0, width, height}, m_background);
    dc.SetBkMode(TRANSPARENT);
    DrawChart(dc, m_layout, false, false);
    if (!m_doc || m_doc->m_symbolCount <= 0) return;
    const int dpi = dc.GetDeviceCaps(LOGPIXELSY) > 0 ? dc.GetDeviceCaps(LOGPIXELSY) : 96;
    LogFont font = PointFont(80, "Arial", dpi, FW_NORMAL);
    LogFont old = dc.SelectFont(font);
    TextMetrics tm;
    dc.GetTextMetrics(tm);
    // Too many rows for the height shrink the font: 40 symbols in 300 pixels get 300 / 40 = 7. The
    // metrics are read again because they set the line spacing. The early return above rules out a
    // division by 0.
    if (height < m_doc->m_symbolCount * tm.tmHeight) {
        font.height = -std::max(1, height / m_doc->m_symbolCount);
        dc.SelectFont(font);
        dc.GetTextMetrics(tm);
    }
    // Measures the plain symbols, not the display names, to match the last argument given to
    // DrawLegendRows.
    int nameWidth = 0, valueWidth = 0;
    for (int k = 0; k < m_doc->m_symbolCount; ++k) {
        const int i = m_doc->GetOrder(m_layout.m_timeFrame, k);
        if (i < static_cast<int>(m_doc->m_symbols.size()))
            nameWidth = std::max(nameWidth, dc.GetTextExtent(m_doc->m_symbols[static_cast<size_t>(i)]).cx);
        valueWidth = std::max(valueWidth, dc.GetTextExtent(ComparePercent(m_doc->GetLastValue(m_layout.m_timeFrame, i))).cx);
    }
    const int x0 = width - (valueWidth + 2 * tm.tmAveCharWidth + nameWidth);
    DrawLegendRows(dc, x0, m_layout.m_plotTop, tm.tmHeight, false, false, false);
    dc.SelectFont(old);
}

// Places the title on top, the chart below it on the left and the legend on the right. The legend
// is measured before the chart is laid out, since it decides how much width the chart gets.
void CCompareViewCore::PrintPage(Canvas& dc, int width, int height, bool colorPrinter) {
    if (!m_doc) return;
    const int dpi = dc.GetDeviceCaps(LOGPIXELSY) > 0 ? dc.GetDeviceCaps(LOGPIXELSY) : 300;
    dc.SetBkMode(TRANSPARENT);
    const LogFont oldFont = dc.SelectFont(PointFont(80, "Arial", dpi, FW_BOLD));
    TextMetrics tm;
    dc.GetTextMetrics(tm);
    const int titleHeight = tm.tmHeight;
    dc.SetTextColor(kBlack);
    dc.SetTextAlign(TA_CENTER | TA_TOP);
    dc.TextOut(width / 2, 0, m_doc->GetTitle());
    LogFont legendFont = PointFont(80, "Arial", dpi, FW_NORMAL);
    dc.SelectFont(legendFont);
    dc.GetTextMetrics(tm);
    // At least 1, so that an empty chart does not divide by 0 below.
    const int count = std::max(1, m_doc->m_symbolCount);
    if ((height - titleHeight) < count * tm.tmHeight) {
        legendFont.height = -std::max(1, (height - titleHeight) / count);
        dc.SelectFont(legendFont);
        dc.GetTextMetrics(tm);
    }
    int nameWidth = 0, valueWidth = 0;
    for (int k = 0; k < m_doc->m_symbolCount; ++k) {
        const int i = m_doc->GetOrder(m_layout.m_timeFrame, k);
        nameWidth = std::max(nameWidth, dc.GetTextExtent(m_doc->DisplayName(i)).cx);
        valueWidth = std::max(valueWidth, dc.GetTextExtent(ComparePercent(m_doc->GetLastValue(m_layout.m_timeFrame, i))).cx);
    }
    const int lineHeight = tm.tmHeight;
    const int plotWidth = std::max(1, width - (valueWidth + 2 * tm.tmAveCharWidth + nameWidth));
    // A layout of its own, so printing does not disturb the one on the screen. It copies frame,
    // range and visible bars and thus shows the same stretch of time.
    CChartLayout page;
    page.m_narrowLabels = 1;
    page.m_semiLog = 0;
    page.m_epsActive = 0;
    page.m_timeFrame = m_layout.m_timeFrame;
    page.m_timeRange = m_layout.m_timeRange;
    page.m_firstBar = m_layout.m_firstBar;
    page.m_lastBar = m_layout.m_lastBar;
    // Despite its name, chartFont holds the legend font that was selected until now; it is
    // selected again before the legend rows are drawn.
    const LogFont chartFont = dc.SelectFont(oldFont);
    page.CreateFonts(dc, plotWidth, height - titleHeight, height - titleHeight, 0, 0);
    page.CalcBarWidth();
    // The page is laid out from y = 0, so the origin moves down past the title while the chart is
    // drawn. The legend comes after the origin is back, which is why titleHeight is added to its
    // top.
    const Point origin = dc.SetViewportOrg(0, titleHeight);
    DrawChart(dc, page, true, colorPrinter);
    dc.SetViewportOrg(origin.x, origin.y);
    dc.SelectFont(chartFont);
    DrawLegendRows(dc, plotWidth, titleHeight + page.m_plotTop, lineHeight, true, colorPrinter, true);
    dc.SelectFont(oldFont);
}
