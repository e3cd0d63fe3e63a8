#pragma once
// The chart data window: what the "Chart Quote" and "Chart Area" docking
// bars of the main frame show and how they size and paint themselves,
// without a window toolkit. The bar window keeps one CPopQuoteCore, hands it
// the records the chart views send (through g_chartServices.setPopupData)
// and copies what it paints on a canvas to the screen.
//
// Modes: 0-6 the time frame of the bar shown (a CHART_BAR_VALUES record),
// 7 two values of a comparison chart (POPUP_TWO_VALUES), 10 the statistics
// of a dragged area (AREA_STATS).
#include "chart/KestroChart.h"
#include "platform/gfx/Canvas.h"

#include <string>
#include <vector>

// The first kind that goes to the "Chart Area" bar.
inline constexpr int kPopupAreaKind = 10;
inline constexpr int kPopupTwoValueKind = 7;

// Statistics of a rectangle dragged over a chart with the area tool.
struct AREA_STATS {
    std::string symbol;
    int startDate = 0;    // YYYYMMDD
    int endDate = 0;      // YYYYMMDD
    int reserved[2] = {};
    int tradingDays = 0;
    int calendarDays = 0;
    float top = 0;        // price at the rectangle's top edge
    float bottom = 0;     // price at its bottom edge
    float high = 0;       // highest high of the bars inside
    float low = 0;        // lowest low
    float avgVolume = 0;  // shares
    float avgClose = 0;
};

// Two values of one date (comparison charts).
struct POPUP_TWO_VALUES {
    int date = 0;         // YYYYMMDD
    std::string symbol;
    std::string text2;
    float value1 = 0;
    float value2 = 0;
};

class CPopQuoteCore {
public:
    CPopQuoteCore();

    // Measures the bar's font on `dc` (row height, column widths, the
    // wanted size); the window calls it once it has a canvas.
    void OnCreate(pv::gfx::Canvas& dc);
    // Takes a record of mode 0-7 (a CHART_BAR_VALUES for 0-6, a
    // POPUP_TWO_VALUES for 7). True when the mode and so the bar's size
    // changed (the frame lays itself out again); false when only the values
    // changed.
    bool SetData(int mode, const void* record);
    // Area statistics (mode 10); null keeps the last ones.
    void SetMeasure(const AREA_STATS* stats, pv::gfx::Canvas* dc = nullptr);

    // The labels and value texts of the current mode, one per row. The
    // values are empty while no symbol is shown (mode 7 always has them).
    std::vector<std::string> Labels() const;
    std::vector<std::string> Values() const;
    // The client size the bar wants: (label + value width, rows x row height - 2).
    pv::gfx::Size LayoutSize() const;
    // Paints the client of w x h.
    void Paint(pv::gfx::Canvas& dc, int w, int h) const;

    int m_mode = 0;
    int m_rows = 16;
    int m_textHeight = 13;
    int m_rowHeight = 15;
    int m_avgCharWidth = 6;
    int m_labelWidth = 50;
    int m_valueWidth = 60;
    int m_popup = 0;          // shown as a pop-up by a chart press
    std::string m_symbol;
    CHART_BAR_VALUES m_bar{};
    AREA_STATS m_area;
    POPUP_TWO_VALUES m_two;
};

// The bar's font: 8 point "MS Sans Serif", normal weight.
pv::gfx::LogFont PopQuoteFont();
// Row count of a mode: 16, 12, 12, 10 (intraday), 3 (two values), 14 (area).
int PopQuoteRows(int mode);
