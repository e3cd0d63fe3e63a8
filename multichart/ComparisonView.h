#pragma once
// The comparison chart's view without a toolkit: colours from the settings
// ("Comparison Chart"), the plot layout, the legend's rows and widths, the
// range menu's texts, and the painting of the chart (lines, compare line,
// zero line, date and percent axes) onto any Canvas: the screen, the copied
// picture and the printed page. The window (ComparisonWnd.cpp) only shows it.
#include "chart/ChartLayout.h"
#include "multichart/ComparisonDoc.h"
#include "platform/gfx/Canvas.h"

#include <string>
#include <vector>

using pv::gfx::COLORREF;

// The line palette: 0-5 on dark backgrounds, 6-11 on light ones and on
// colour printers.
extern const COLORREF g_comparePalette[12];

// The label kind of the date axis.
enum class CompareAxis { MonthsFull, MonthsShort, Quarters, Years, Decades };

// The text of a range item of the context menu: n bars of time frame tf,
// followed by "\tF%d" of the key.
std::string CompareRangeText(int timeFrame, int bars, int key);

struct COMPARE_LEGEND_ROW {
    std::string name;
    std::string value;  // "%+0.2f%%"
    int symbol = 0;
};

class CCompareViewCore {
public:
    static constexpr const char* kSection = "Comparison Chart";
    explicit CCompareViewCore(CCompareDoc* doc);

    // The five colours from the settings (a missing key keeps the default)
    // and back.
    void LoadColors();
    void SaveColors() const;
    void SetColors(COLORREF background, COLORREF text, COLORREF grid, COLORREF hilite, COLORREF bkLine);
    bool IsLightBackground() const { return m_lightBackground; }
    COLORREF RowColor(int rank) const;

    CCompareDoc* Doc() const { return m_doc; }
    int TimeFrame() const { return m_layout.m_timeFrame; }
    int TimeRange() const { return m_layout.m_timeRange; }
    // The window's size: the plot in (width - legend width) x height.
    void Layout(pv::gfx::Canvas& measure, int width, int height);
    // Time range r (0-3) and time frame tf (0-2; weekly and monthly load on
    // first use); false when nothing changed.
    bool SetTimeRange(int r);
    bool SetTimeFrame(int tf);
    // The legend of the current time frame, measured on `measure`.
    void FillLegend(pv::gfx::Canvas& measure);
    const std::vector<COMPARE_LEGEND_ROW>& Legend() const { return m_legend; }
    int LegendWidth() const { return m_legendWidth; }
    int LegendTop() const { return m_layout.m_plotTop; }
    // The bar under x, clamped to the bars shown.
    int BarAt(int x) const;
    // Sets the compare bar under x; false when a daily recompute was cancelled.
    bool SetCompareDateAt(int x, ICompareProgress* progress);
    // The range items' texts of the context menu, 32871-32874.
    std::vector<std::string> RangeMenuTexts() const;
    CompareAxis AxisKind(pv::gfx::Canvas& dc, const CChartLayout& layout) const;

    // Screen: background left of the legend and the strip above it, then the chart.
    void PaintScreen(pv::gfx::Canvas& dc, int width, int height);
    // The copied picture: background, the chart and a legend drawn in it.
    void PaintPicture(pv::gfx::Canvas& dc, int width, int height);
    // One printed page of width x height dots with the document's title.
    void PrintPage(pv::gfx::Canvas& dc, int width, int height, bool colorPrinter);
    // The chart into a layout (screen, picture and page).
    void DrawChart(pv::gfx::Canvas& dc, CChartLayout& layout, bool printer, bool colorPrinter);

    CChartLayout m_layout;
    COLORREF m_background = pv::gfx::RGB(0, 0, 128);
    COLORREF m_textColor = pv::gfx::RGB(255, 255, 255);
    COLORREF m_gridColor = pv::gfx::RGB(0, 128, 0);
    COLORREF m_hiliteColor = pv::gfx::RGB(255, 255, 255);
    COLORREF m_bkLineColor = pv::gfx::RGB(128, 128, 128);
    int m_hiliteRow = 0;
    bool m_colorMode = true;  // false: highlight mode
    int m_menuX = -1;

private:
    void DrawDateAxis(pv::gfx::Canvas& dc, const CChartLayout& layout, bool printer);
    void DrawValueAxis(pv::gfx::Canvas& dc, const CChartLayout& layout, bool printer);
    void DrawLine(pv::gfx::Canvas& dc, const CChartLayout& layout, int symbol);
    // Legend rows drawn at x0 below the plot top (picture and page).
    void DrawLegendRows(pv::gfx::Canvas& dc, int x0, int top, int lineHeight, bool printer, bool colorPrinter,
                        bool useDisplayNames);

    CCompareDoc* m_doc;
    bool m_lightBackground = false;
    std::vector<COMPARE_LEGEND_ROW> m_legend;
    int m_legendWidth = 100;
    int m_nameWidth = 0, m_valueWidth = 0;
    int m_width = 0, m_height = 0;
};

// The legend's font: "MS Sans Serif" 8 points at the canvas's resolution.
pv::gfx::LogFont CompareLegendFont(pv::gfx::Canvas& dc);
