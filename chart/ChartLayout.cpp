/*
 * Turns bars and prices into pixels and back for a chart made of stacked panes. CreateFonts
 * measures the text, derives the plot rectangle from it and then has the bar width computed. For
 * each pane, CalcPriceScale or CalcNiceScale chooses rounded limits and a label step that fits the
 * height, and SavePaneScale keeps the result once CalcPixelsPerUnit has run. The mapping methods
 * draw on different limits: PriceToYLog on the current scale, ValueToY and YToValue on the m_snap
 * values, and the InPane pair on saved panes.
 */
#include "chart/ChartLayout.h"

#include "chart/ChartSettings.h"
#include "chart/KestroChart.h"
#include "data/ViewBars.h"
#include "series/ChartMacro.h"
#include "series/NiceStep.h"

#include <cmath>
#include <limits>

using namespace pv::gfx;

// ---------------------------------------------------------------------------
// Scale functions

double ChartLog10(double x) { return std::log2(x) * 0.30102999566398119523; }

double FractionToValue(double t, double lo, double hi) { return lo + (hi - lo) * t; }
// Equal steps of t multiply the value by equal ratios: from 10 to 1000, t = 0.5 gives 100.
double FractionToValueLog(double t, double lo, double hi) {
    return lo * std::pow(10.0, ChartLog10(hi / lo) * t);
}
// The inverse of FractionToValueLog: 100 between 10 and 1000 gives 0.5. A flat range or a value
// without a logarithm gives 0, the bottom of the scale.
double ValueToFractionLog(double v, double lo, double hi) {
    const double d = ChartLog10(hi / lo);
    if (d == 0 || !std::isfinite(d)) return 0;
    if (v <= 0 || lo <= 0) return 0;
    return ChartLog10(v / lo) / d;
}
// Pixel rows grow downwards, so the fraction is measured from the bottom: with top 100 and bottom
// 300, y = 250 gives 0.25.
double PixelToFraction(int y, int top, int bottom) {
    if (bottom == top) return 0;
    return static_cast<double>(bottom - y) / (bottom - top);
}
double PixelToValue(int y, double lo, double hi, int top, int bottom) {
    return FractionToValue(PixelToFraction(y, top, bottom), lo, hi);
}
int ValueToPixelLog(double v, double lo, double hi, int top, int bottom) {
    return FractionToPixel(ValueToFractionLog(v, lo, hi), top, bottom);
}
double PixelToValueLog(int y, double lo, double hi, int top, int bottom) {
    return FractionToValueLog(PixelToFraction(y, top, bottom), lo, hi);
}
// Works from the end with the lower price. From 20 at x = 0 to 10 at x = 10, x = 4 gives 10 + 6 *
// 10 / 10 = 16. An x outside the two points extends the line, and points sharing one x give p1.
double InterpolatePrice(double x, double x1, double x2, double p1, double p2) {
    if (x2 == x1) return p1;
    if (p1 < p2) return p1 + (x - x1) * (p2 - p1) / (x2 - x1);
    if (p1 > p2) return p2 + (x2 - x) * (p1 - p2) / (x2 - x1);
    return p1;
}
double InterpolatePriceLog(double x, double x1, double x2, double p1, double p2) {
    if (x2 == x1 || p1 <= 0 || p2 <= 0) return p1;
    if (p1 < p2) return p1 * std::pow(10.0, ChartLog10(p2 / p1) * (x - x1) / (x2 - x1));
    if (p1 > p2) return p2 * std::pow(10.0, ChartLog10(p1 / p2) * (x2 - x) / (x2 - x1));
    return p1;
}

// ---------------------------------------------------------------------------
// Construction and set-up

CChartLayout::CChartLayout() {
    const ChartSettings& s = g_chartSettings;
    m_viewIndex = s.defaultView;
    // The setting defaultInterval feeds m_timeFrame, and defaultTimeFrame feeds m_timeRange.
    // Values out of range become 0 and 3, as both are used as indexes.
    m_timeFrame = s.defaultInterval >= 0 && s.defaultInterval < 7 ? s.defaultInterval : 0;
    m_timeRange = s.defaultTimeFrame >= 0 && s.defaultTimeFrame < 4 ? s.defaultTimeFrame : 3;
    if (g_pViewBars) {
        m_firstBar = g_pViewBars->GetStartOffset(m_timeRange, m_timeFrame);
        m_lastBar = g_pViewBars->GetMaxBars(m_timeFrame) - 1;
    }
    m_semiLog = s.semiLog;
    m_candlesticks = s.candleStick;
    m_annotations[0] = s.showAnnotations;
    m_annotations[1] = s.GetChartOption(16);
    m_annotations[2] = s.GetChartOption(17);
    m_annotations[3] = s.showVorlik;
    m_annotations[4] = s.showRsVorlik;
}

void CChartLayout::CreateFonts(Canvas& dc, int width, int height, int chartHeight, int left, int top) {
    m_dpi = dc.GetDeviceCaps(LOGPIXELSY);
    if (m_dpi <= 0) m_dpi = 96;
    // Caps the axis text at 13 points, which is 17 pixels at 96 dpi.
    const int limit = MulDiv(13, m_dpi, 72);
    LogFont lf;
    // The font grows by one unit per 52 pixels above 312: a height of 520 gives 12 + 208 / 52 =
    // 16.
    lf.height = height <= 312 ? 12 : 12 + (height - 312) / 52;
    lf.faceName = "Arial";
    lf.quality = PROOF_QUALITY;
    lf.pitchAndFamily = FF_MODERN;
    LogFont old = dc.SelectFont(lf);
    TextMetrics tm;
    dc.GetTextMetrics(tm);
    if (limit < tm.tmHeight - tm.tmInternalLeading) {
        // A negative height asks for the character height without internal leading, the same
        // measure the test above compares.
        lf.height = -limit;
        dc.SelectFont(lf);
        dc.GetTextMetrics(tm);
    }
    m_axisFont = lf;
    m_fontHeight = tm.tmHeight;
    m_plotTop = top + tm.tmHeight + (tm.tmHeight + 1) / 2;
    if (m_epsActive)
        m_plotLeft = left + dc.GetTextExtent(" 000.00 ").cx;
    else
        m_plotLeft = left + (tm.tmMaxCharWidth + 1) / 2;
    m_vapWidth = 0;
    if (m_narrowLabels) {
        m_plotRight = left + width - dc.GetTextExtent(" 0000.0 ").cx;
    } else {
        const int w = dc.GetTextExtent(" 0000.000 ").cx;
        m_plotRight = left + width - w;
        m_labelWidth = w;
        if (g_chartSettings.showVolAtPrice && m_timeFrame == 0) {
            // The volume-at-price strip takes a tenth of the plot width off the right side, 80
            // pixels out of 800, so both edges must be known by now.
            const int h = PixelTrunc((m_plotRight - m_plotLeft) * 0.1);
            m_plotRight -= h;
            m_vapWidth = h;
            m_vapHistogramWidth = h - (tm.tmMaxCharWidth + 1) / 2;
        }
    }
    m_plotBottom = top + height - 2 * tm.tmHeight;
    // Keeps the edges in order when the window is too small: the plot shrinks to zero size instead
    // of turning inside out.
    if (m_plotBottom < 0) m_plotBottom = 0;
    if (m_plotTop > m_plotBottom) m_plotTop = m_plotBottom;
    if (m_plotRight < 0) m_plotRight = 0;
    if (m_plotLeft > m_plotRight) m_plotLeft = m_plotRight;
    m_chartLeft = left;
    m_chartTop = top;
    m_chartRight = left + width;
    m_chartBottom = top + chartHeight;
    m_paneTop = m_plotTop;
    m_paneBottom = m_plotBottom;
    m_paneLabelY = m_plotTop + 5;
    dc.SelectFont(old);
    // Needs the final left and right edges, so it comes after the clamping.
    CalcBarWidth();
    CreateMarkupFonts(dc);
}

void CChartLayout::CreateMarkupFonts(Canvas& dc) {
    int points = g_chartSettings.markupFontSize;
    // Sizes outside 8 to 14 points fall back to 8.
    if (points < 8 || points > 14) points = 8;
    const int dpi = dc.GetDeviceCaps(LOGPIXELSY) > 0 ? dc.GetDeviceCaps(LOGPIXELSY) : 96;
    m_markupFont = PointFont(points * 10, "MS Sans Serif", dpi, FW_NORMAL);
    m_boldMarkupFont = PointFont(points * 10, "MS Sans Serif", dpi, FW_BOLD);
}

// The last bar the axis must show. The EPS extension can move it further right but not back, and
// the frame is checked before it indexes m_epsEndBar.
int CChartLayout::AxisEndBar() const {
    int last = m_lastBar;
    if (m_epsShown && m_epsActive && m_epsExtensionCount > 0 && m_timeFrame >= 0 && m_timeFrame < 7 &&
        m_epsEndBar[m_timeFrame] > last)
        last = m_epsEndBar[m_timeFrame];
    return last;
}

void CChartLayout::CalcBarWidth() {
    // With a margin of 10 and bars 0 to 249 this gives 259 units, so 777 pixels make bars 3 wide.
    // Without units the width is 0, and the x-to-bar methods then answer m_firstBar.
    const int bars = m_rightMarginBars + AxisEndBar() - m_firstBar;
    m_barWidth = bars > 0 ? static_cast<double>(m_plotRight - m_plotLeft + m_widthAdjust) / bars : 0;
    if (!std::isfinite(m_barWidth) || m_barWidth < 0) m_barWidth = 0;
}

void CChartLayout::SetPaneCount(int n) {
    if (n < 0) n = 0;
    // An unchanged count keeps the saved scales; a different one resets all panes.
    if (n != GetPaneCount()) m_panes.assign(static_cast<size_t>(n), PANE_SCALE{});
}

// ---------------------------------------------------------------------------
// Scale

namespace {

// The semi-log replacement of a rounded minimum at or below 0.
double SemiLogFloor(double m, double current, bool fine) {
    // Takes the largest whole number from 1 to 9 strictly below m: 5.5 gives 5, 5 gives 4 and 250
    // gives 9.
    if (m > 1) {
        for (int k = 9; k >= 2; --k)
            if (k < m) return k;
        return 1;
    }
    if (m > 0.75) return 0.75;
    if (m > 0.5) return 0.5;
    if (m > 0.25) return 0.25;
    if (m > 0.1) return 0.1;
    if (m > 0.05) return 0.05;
    // For m = 0.04 the fine steps give 0.03; without them the result is 0.01.
    if (fine) {
        if (m > 0.03) return 0.03;
        if (m > 0.02) return 0.02;
    }
    if (m >= 0.01) return 0.01;
    return current;
}

} // namespace

// Coarser steps until the labels fit the pane's `a` text lines.
void CChartLayout::FitLabels(int a, double min, double max, double f, double lo, double hi) {
    int count = PixelTrunc((hi - lo) / f + 1.5);
    while (count > a + 1) {
        const double g = NiceStepRound(f);
        // Stops if the next step is no larger, as the loop would otherwise never end.
        if (!(g > f)) break;
        f = g;
        // Starts again from the raw min and max, so the roundings of earlier steps don't add up.
        lo = std::floor(min / f) * f;
        hi = std::ceil(max / f) * f;
        count = PixelTrunc((hi - lo) / f + 1.5);
        if (count > a + 1 && count == 3 && a == 1) {
            count = 2;
            break;
        }
    }
    m_scaleMin = lo;
    m_scaleMax = hi;
    m_labelCount = count;
    m_labelStep = f;
}

int CChartLayout::CalcPriceScale(const CKestroChart& chart) {
    m_labelCount = 0;
    double max = chart.m_paneMax, min = chart.m_paneMin;
    if (!std::isfinite(max) || !std::isfinite(min)) return 0;
    // With both flags clear the raw limits are used and no labels are counted, which still counts
    // as success.
    if (!chart.m_plotFlags.Test(1) && !chart.m_plotFlags.Test(4)) {
        m_scaleMax = max;
        m_scaleMin = min;
        return 1;
    }
    if (m_fontHeight <= 0) return 0;
    const int a = (m_paneBottom - m_paneTop) / m_fontHeight;
    if (a == 0) return 0;
    // The value span of one text line. For 41.3 to 58.2 over 10 lines it is 1.69; with a step of 2
    // the limits become 40 and 60, and the 11 labels fit.
    const double c = (max - min) / a;
    if (c == 0 || !std::isfinite(c)) return 0;
    double f = NiceStepCeil(c);
    if (f < 0.01) f = 0.01;
    double lo = std::floor(min / f) * f;
    lo = std::floor(lo * 100.0) / 100.0;
    double hi = std::ceil(max / f) * f;
    // The small deduction keeps a product such as 1234.0000000002 from being raised a whole cent.
    hi = std::ceil(hi * 100.0 - 1e-7) / 100.0;
    // A logarithmic scale can't start at 0 or below, so a positive floor is derived from the raw
    // minimum.
    if (m_semiLog && m_pricePane && lo < 0.0001) lo = SemiLogFloor(min, lo, true);
    FitLabels(a, min, max, f, lo, hi);
    return 1;
}

int CChartLayout::CalcNiceScale() {
    // With neither flag set, the present scale and labels stay as they are.
    if (!m_niceScale[0] && !m_niceScale[1]) return 1;
    m_labelCount = 0;
    const double max = m_niceMax, min = m_niceMin;
    if (m_fontHeight <= 0 || !std::isfinite(max) || !std::isfinite(min)) return 0;
    const int a = (m_paneBottom - m_paneTop) / m_fontHeight;
    if (a == 0) return 0;
    const double c = (max - min) / a;
    if (c == 0) return 0;
    double f = NiceStepCeil(c);
    double lo = std::floor(min / f) * f;
    double hi = std::ceil(max / f) * f;
    if (m_semiLog && m_pricePane && lo < 0.0001) lo = SemiLogFloor(min, lo, false);
    FitLabels(a, min, max, f, lo, hi);
    return 1;
}

int CChartLayout::CalcPixelsPerUnit() {
    // A flat scale would divide by zero; the previous m_pixelsPerUnit is then kept.
    if (m_scaleMax == m_scaleMin || !std::isfinite(m_scaleMax - m_scaleMin)) return 0;
    m_pixelsPerUnit = (m_paneBottom - m_paneTop + m_heightAdjust) / (m_scaleMax - m_scaleMin);
    return 1;
}

// Call it after the scale is final. The copy includes the log flag, so the InPane methods still
// work once another pane has replaced the current scale.
void CChartLayout::SavePaneScale(int i) {
    if (i < 0 || i >= GetPaneCount()) return;
    PANE_SCALE& p = m_panes[static_cast<size_t>(i)];
    p.top = m_paneTop;
    p.bottom = m_paneBottom;
    p.pixelsPerUnit = m_pixelsPerUnit;
    p.min = m_scaleMin;
    p.max = m_scaleMax;
    p.log = IsLogScale() ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Mapping

bool CChartLayout::IsPaneLogScale() const { return m_semiLog && m_snapMin > 0; }

int CChartLayout::PriceToYLog(double value) const {
    int y = ValueToPixelLog(value, m_scaleMin, m_scaleMax, m_paneTop, m_paneBottom);
    // Mirrors y within the pane, and just for the pane at the plot's top: between 100 and 300, 150
    // becomes 250.
    if (g_chartSettings.inverted && m_paneTop == m_plotTop) y = m_paneTop + m_paneBottom - y;
    return y;
}

int CChartLayout::ValueToY(double value) const {
    int y = IsPaneLogScale() ? ValueToPixelLog(value, m_snapMin, m_snapMax, m_snapTop, m_snapBottom)
                             : ValueToPixel(value, m_snapMin, m_snapMax, m_snapTop, m_snapBottom);
    if (g_chartSettings.inverted) y = m_paneTop + m_paneBottom - y;
    return y;
}

double CChartLayout::YToValue(int y) const {
    return IsPaneLogScale() ? PixelToValueLog(y, m_snapMin, m_snapMax, m_snapTop, m_snapBottom)
                            : PixelToValue(y, m_snapMin, m_snapMax, m_snapTop, m_snapBottom);
}

bool CChartLayout::ValueToYInPane(double value, int i, int* y) const {
    if (i < 0 || i >= GetPaneCount()) return false;
    const PANE_SCALE& p = m_panes[static_cast<size_t>(i)];
    *y = p.log ? ValueToPixelLog(value, p.min, p.max, p.top, p.bottom)
               : ValueToPixel(value, p.min, p.max, p.top, p.bottom);
    return true;
}

bool CChartLayout::YToValueInPane(int y, int i, double* value) const {
    if (i < 0 || i >= GetPaneCount()) return false;
    const PANE_SCALE& p = m_panes[static_cast<size_t>(i)];
    *value = p.log ? PixelToValueLog(y, p.min, p.max, p.top, p.bottom)
                   : PixelToValue(y, p.min, p.max, p.top, p.bottom);
    return true;
}

int CChartLayout::BarToLeftX(int bar) const {
    return PixelTrunc((bar - m_firstBar) * m_barWidth + 0.5) + m_plotLeft;
}

int CChartLayout::XToBar(int x) const {
    if (m_barWidth <= 0) return m_firstBar;
    // Rounds to the bar with the nearest centre. With plot left 50, width 4 and first bar 0, x =
    // 61 gives 2.25 and so bar 2; XToBarUp gives 3 for it.
    return PixelTrunc((x - m_plotLeft - m_barWidth / 2) / m_barWidth + 0.5) + m_firstBar;
}

int CChartLayout::XToBarUp(int x) const {
    if (m_barWidth <= 0) return m_firstBar;
    const double f = (x - m_plotLeft - m_barWidth / 2) / m_barWidth;
    int i = PixelTrunc(f);
    if (f - i > 0.001) ++i;
    return i + m_firstBar;
}

int CChartLayout::XToBarDown(int x) const {
    if (m_barWidth <= 0) return m_firstBar;
    const double f = (x - m_plotLeft - m_barWidth / 2) / m_barWidth;
    int i = PixelTrunc(f);
    // Rounds down except just short of the next centre, so 2.995 counts as 3.
    if (f - i > 0.99) ++i;
    return i + m_firstBar;
}

int CChartLayout::BarToSlot(int bar, int slots) const {
    const int divisor = m_rightMarginBars + slots - 1;
    if (divisor <= 0) return 0;
    const double s = static_cast<double>(m_plotRight - m_plotLeft + m_widthAdjust) / divisor;
    if (s <= 0) return 0;
    const int xp = PixelTrunc((bar - m_firstBar) * m_barWidth + m_barWidth / 2 + 0.5);
    // Finds the slot holding the bar's centre: a centre at 42 with slots 10 wide gives slot 4.
    return PixelTrunc((xp - s / 2) / s + 0.5);
}

bool CChartLayout::IsInPlotX(Point p) const {
    if (!m_recorded) return false;
    return p.x >= m_plotLeft && p.x <= m_plotRight;
}

COLORREF CChartLayout::GetViewColor() const {
    const int tf = m_timeFrame >= 0 && m_timeFrame < 7 ? m_timeFrame : 0;
    const CMacroSpec* view = g_chartMacro.GetView(tf, m_viewIndex);
    // An unknown view falls back to view 0 of the same frame, and dark blue is used if that is
    // absent too.
    if (!view) view = g_chartMacro.GetView(tf, 0);
    return view ? view->m_bkgndColor : RGB(0, 0, 128);
}
