#pragma once
// Everything one paint of one chart view needs to map data to pixels: the
// view and time frame, the bars shown, the plot and pane rectangles, the
// scale of the pane being painted and of the price pane, the bar width, the
// axis font and the switches that decide what is drawn. The chart view keeps
// one per view; the painters fill the scale while they paint, and the mouse
// tools map back through the same layout afterwards.
#include "chart/ChartSettings.h"
#include "platform/gfx/Canvas.h"
#include "series/PnFChart.h"
#include "server/KestroDay.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

class CKestroChart;
class CMacroSpec;
class CTrendline;

using pv::gfx::COLORREF;

// One pane's scale, kept after the paint for the mouse tools.
struct PANE_SCALE {
    int top = 0;
    int bottom = 0;
    double pixelsPerUnit = 0;
    double min = 0;
    double max = 0;
    int log = 0;
};

// A list-band row drawn in this paint.
struct BAND_RECT {
    pv::gfx::Rect rect;
    int band = 0;
};

class CChartLayout {
public:
    // Defaults from the chart settings and the bar-count table.
    CChartLayout();

    // ---- set-up ----
    void CreateFonts(pv::gfx::Canvas& dc, int width, int height, int chartHeight, int left, int top);
    void CreateMarkupFonts(pv::gfx::Canvas& dc);
    void CalcBarWidth();
    void SetPaneCount(int n);

    // ---- scale of the pane being painted ----
    int CalcPriceScale(const CKestroChart& chart);
    int CalcNiceScale();
    int CalcPixelsPerUnit();
    void SavePaneScale(int i);

    // ---- mapping ----
    bool IsLogScale() const;
    bool IsPaneLogScale() const;
    int PriceToY(double value) const;
    int PriceToYLog(double value) const;
    int PriceToYAuto(double value) const;
    int ValueToY(double value) const;
    double YToValue(int y) const;
    bool ValueToYInPane(double value, int i, int* y) const;
    bool YToValueInPane(int y, int i, double* value) const;
    int BarToX(int bar) const;
    int BarToLeftX(int bar) const;
    int XToBar(int x) const;
    int XToBarUp(int x) const;
    int XToBarDown(int x) const;
    int BarToSlot(int bar, int slots) const;
    bool IsInPlotX(pv::gfx::Point p) const;
    pv::gfx::Rect GetPlotRect() const { return {m_plotLeft, m_plotTop, m_plotRight, m_plotBottom}; }
    pv::gfx::Rect GetChartRect() const { return {m_chartLeft, m_chartTop, m_chartRight, m_chartBottom}; }
    COLORREF GetViewColor() const;
    // The bar of the x axis's end (the last bar, or the EPS end bar beyond it).
    int AxisEndBar() const;

    // ---- point and figure grid (chart/ChartPnFLayout.cpp) ----
    // Lays the grid of one point and figure chart out in a width x height chart.
    void LayoutPnF(pv::gfx::Canvas& dc, const CMacroSpec* view, const PNF_CHART* record, int width, int height);
    int PnFPriceToY(double price) const;
    double PnFBoxToPrice(int box) const;
    double PnFYToPrice(int y) const;
    // x of the column of a day; 0 outside the columns' dates.
    int PnFDateToColumn(CKestroDay day) const;
    // YYYYMMDD of the column under x; 0 outside the columns.
    int PnFXToDate(int x) const;

    // ---- view ----
    int m_viewIndex = 0;
    int m_timeFrame = 0;
    int m_timeRange = 3;
    int m_firstBar = 0;
    int m_lastBar = 0;
    int m_followLastBar = 0;
    // ---- switches ----
    int m_semiLog = 0;
    int m_candlesticks = 0;
    int m_annotations[5] = {};
    int m_trendlines = 1;
    int m_gannDays = 0;
    int m_pointFigure = 0;
    int m_color = 1;
    int m_dpi = 72;
    int m_rangeFit = 0;
    int m_epsShown = 0;
    int m_epsActive = 0;
    int m_epsExtension = 0;
    int m_epsExtensionCount = 0;
    int m_epsEndBar[7] = {};
    // ---- rectangles ----
    int m_plotLeft = 0, m_plotRight = 0, m_plotTop = 0, m_plotBottom = 0;
    int m_chartLeft = 0, m_chartRight = 0, m_chartTop = 0, m_chartBottom = 0;
    int m_paneTop = 0, m_paneBottom = 0, m_paneLabelY = 0;
    int m_labelWidth = 0;
    int m_vapWidth = 0;
    int m_vapHistogramWidth = 0;
    // ---- scale of the pane being painted ----
    double m_barWidth = 0;
    double m_pixelsPerUnit = 0;
    double m_scaleMax = 0;
    double m_scaleMin = 0;
    int m_fontHeight = 0;
    double m_labelStep = 0;
    int m_labelCount = 0;
    int m_niceScale[2] = {};
    double m_niceMax = 0, m_niceMin = 0;  // the comparison chart's stored range
    // ---- fonts ----
    pv::gfx::LogFont m_axisFont;
    pv::gfx::LogFont m_markupFont;
    pv::gfx::LogFont m_boldMarkupFont;
    // ---- price pane snapshot ----
    int m_snapTop = 0, m_snapBottom = 0;
    double m_snapPixelsPerUnit = 0, m_snapLabelStep = 0, m_snapMin = 0, m_snapMax = 0;
    int m_recorded = 0;
    int m_pricePane = 0;
    // ---- adjustments ----
    int m_widthAdjust = -1;
    int m_rightMarginBars = 1;
    int m_heightAdjust = -1;
    // ---- point and figure (filled by the point and figure layout) ----
    int m_boxPixels = 0, m_cellSize = 0, m_firstColumn = 0, m_lastColumn = 0;
    int m_topBox = 0, m_bottomBox = 0;
    pv::gfx::Rect m_gridRect;
    int m_requestedColumns = 0;
    int m_boxStep = 20;
    float m_boxSize = 0;
    std::vector<PNF_ENTRY> m_columnCopy;
    int m_extraColumns = 0;
    int m_extraColumnCount = 30;
    pv::gfx::LogFont m_pnfFont;
    int m_pnfDots = 0;  // dots in the cells between the grid lines
    // ---- per-paint records ----
    std::vector<std::pair<int, pv::gfx::Rect>> m_markupRects;
    std::vector<BAND_RECT> m_bandRects;
    pv::gfx::Rect m_currencyRect;
    pv::gfx::Rect m_specialRect;
    pv::gfx::Rect m_webRect;
    int m_webShown = 1;
    int m_narrowLabels = 0;
    std::vector<PANE_SCALE> m_panes;
    int GetPaneCount() const { return static_cast<int>(m_panes.size()); }

    // ---- overlay geometry: two-point records (trendlines, stop-losses,
    // markups) as screen geometry of the view last painted ----
    bool GetBarRecordPoints(pv::gfx::Point* first, pv::gfx::Point* second, const CTrendline& record,
                            const CKestroChart& chart, bool test) const;
    bool GetRecordPoints(pv::gfx::Point* first, pv::gfx::Point* second, const CTrendline& record,
                         const CKestroChart& chart, bool test) const;
    bool GetRecordLineRect(pv::gfx::Rect* rect, const CTrendline& record, const CKestroChart& chart) const;
    bool GetRecordRect(pv::gfx::Rect* rect, const CTrendline& record, const CKestroChart& chart) const;
    // From the cache of markup rectangles placed in this paint when `id` is
    // there, else measured with the markup fonts on `dc`.
    bool GetMarkupRect(int id, pv::gfx::Rect* rect, const CTrendline& record, pv::gfx::Canvas& dc,
                       const CKestroChart& chart) const;
    // ---- overlay hit lists and print state ----
    // Markups drawn in this paint, in drawing order (indexes into the chart's markups).
    std::vector<int> m_drawnMarkups;
    // With rectangle caching on, each annotation drawn adds its rectangle and
    // its index in the chart's annotation list.
    int m_cacheRects = 0;
    std::vector<pv::gfx::Rect> m_annotationRects;
    std::vector<int> m_annotationIds;
    // Set by the printing path: the page is a printer, its scale against the screen.
    int m_printing = 0;
    double m_printScale = 1.0;

private:
    void FitLabels(int a, double min, double max, double f, double lo, double hi);
};

// ---- scale functions ----
// The linear ones, and the layout's bar and price positions built on them,
// are defined here so that the painters' per-bar loops inline them.
// Truncation toward zero of a double into an int that never overflows and
// turns NaN into 0: the one door from values to pixels.
inline int PixelTrunc(double v) {
    // one test for the common case (NaN fails it too)
    if (v >= -1000000.0 && v <= 1000000.0) return static_cast<int>(v);
    if (std::isnan(v)) return 0;
    return v > 0 ? 1000000 : -1000000;
}
double FractionToValue(double t, double lo, double hi);
inline double ValueToFraction(double v, double lo, double hi) {
    const double d = hi - lo;
    if (d == 0 || !std::isfinite(d)) return 0;
    return (v - lo) / d;
}
double FractionToValueLog(double t, double lo, double hi);
double ValueToFractionLog(double v, double lo, double hi);
inline int FractionToPixel(double t, int top, int bottom) {
    return bottom - PixelTrunc((bottom - top) * t + 0.5);
}
double PixelToFraction(int y, int top, int bottom);
inline int ValueToPixel(double v, double lo, double hi, int top, int bottom) {
    return FractionToPixel(ValueToFraction(v, lo, hi), top, bottom);
}
double PixelToValue(int y, double lo, double hi, int top, int bottom);
int ValueToPixelLog(double v, double lo, double hi, int top, int bottom);
double PixelToValueLog(int y, double lo, double hi, int top, int bottom);
double InterpolatePrice(double x, double x1, double x2, double p1, double p2);
double InterpolatePriceLog(double x, double x1, double x2, double p1, double p2);
// log10 as this program computes it (log2 x 0.30102999566398119523).
double ChartLog10(double x);

inline bool CChartLayout::IsLogScale() const {
    return m_semiLog && m_pricePane && m_scaleMin > 0;
}

inline int CChartLayout::PriceToY(double value) const {
    int y = ValueToPixel(value, m_scaleMin, m_scaleMax, m_paneTop, m_paneBottom);
    if (g_chartSettings.inverted && m_paneTop == m_plotTop) y = m_paneTop + m_paneBottom - y;
    return y;
}

inline int CChartLayout::PriceToYAuto(double value) const {
    return IsLogScale() ? PriceToYLog(value) : PriceToY(value);
}

// PriceToYAuto (or PriceToY) for the many values of one pane: the scale,
// its checks and the inversion taken once, the same y for every value.
class CPaneYMap {
public:
    explicit CPaneYMap(const CChartLayout& layout, bool logScale = true)
        : m_layout(layout), m_log(logScale && layout.IsLogScale()), m_lo(layout.m_scaleMin),
          m_span(layout.m_scaleMax - layout.m_scaleMin), m_flat(m_span == 0 || !std::isfinite(m_span)),
          m_top(layout.m_paneTop), m_bottom(layout.m_paneBottom),
          m_height(layout.m_paneBottom - layout.m_paneTop),
          m_flip(g_chartSettings.inverted && layout.m_paneTop == layout.m_plotTop) {}
    int operator()(double value) const {
        if (m_log) return m_layout.PriceToYLog(value);
        const double t = m_flat ? 0.0 : (value - m_lo) / m_span;
        const int y = m_bottom - PixelTrunc(m_height * t + 0.5);
        return m_flip ? m_top + m_bottom - y : y;
    }

private:
    const CChartLayout& m_layout;
    bool m_log;
    double m_lo, m_span;
    bool m_flat;
    int m_top, m_bottom;
    double m_height;
    bool m_flip;
};

inline int CChartLayout::BarToX(int bar) const {
    return PixelTrunc((bar - m_firstBar) * m_barWidth + m_barWidth / 2 + 0.5) + m_plotLeft;
}
