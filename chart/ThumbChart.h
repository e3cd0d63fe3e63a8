#pragma once
// A thumbnail chart: a small high-low bar chart of one security (the last N
// daily, weekly or monthly bars) with a caption naming the period and a
// price scale at the right, on a navy background. The list browser's
// thumbnail view draws one per row. It owns a chart data object of its own
// and paints into any Canvas; the arithmetic (caption, scale, bar pitch and
// positions) is public for the tests.
#include "data/ChartData.h"
#include "platform/gfx/Canvas.h"

#include <string>

// The period label of a time frame (0 Daily, 1 Weekly, 2 Monthly) and bar
// count: "6 Mo", "30 Days", "1 Yr", "1.5 Yrs", "2 Years", "2 Yrs ", "30 Wks".
// Empty for any other time frame.
std::string ThumbCaption(int timeFrame, int bars);

// The price scale of a thumbnail: step, rounded bottom and top, label count.
struct THUMB_SCALE {
    double step = 0;
    double bottom = 0;
    double top = 0;
    int count = 0;
};
// Labels of `textHeight` in a plot `plotHeight` high over low..high; false
// when no label fits or the range is flat.
bool CalcThumbScale(int plotHeight, int textHeight, double low, double high, bool semiLog, THUMB_SCALE* out);
// The text of a scale label.
std::string ThumbScaleLabel(double value, double step, double top);

class CThumbChart {
public:
    CThumbChart();

    // Loads the last bars of the thumbnail's time frame for a symbol from the
    // local data object; the low and high span bars 0 .. N - 1 of the frame.
    // TRUE always (a symbol without data draws the caption only).
    int LoadSymbol(const std::string& symbol);
    // Paints into the rectangle. TRUE always.
    int Draw(pv::gfx::Canvas& dc, const pv::gfx::Rect& rect);

    // Pixels per bar and the x of bar i (from the left of the plot).
    double BarPitch(int plotWidth, int scaleWidth) const;
    int BarX(int i) const;

    int m_plotWidth = 128;
    int m_plotHeight = 128;
    int m_scaleWidth = 0;
    int m_bars = 52;
    float m_low = 0;
    float m_high = 1.0f;
    int m_leftMargin = 2;
    int m_topMargin = 2;
    double m_pitch = 1.0;
    int m_textHeight = 0;
    double m_labelStep = 0;
    int m_labelCount = 0;
    int m_timeFrame = 1;
    CChartData m_data;
    pv::gfx::COLORREF m_bkColor = 0x800000;
    pv::gfx::COLORREF m_textColor = 0xFFFFFF;
    pv::gfx::COLORREF m_scaleColor = 0x008000;
    int m_semiLog = 0;
    // The small chart font of the caption and the scale.
    pv::gfx::LogFont m_font;

private:
    // The first bar of the frame that the thumbnail shows.
    int FirstBar() const;
    int ValueToY(double v) const;
    bool CalcScale();
    int DrawScale(pv::gfx::Canvas& dc);
    void DrawBars(pv::gfx::Canvas& dc);
    THUMB_SCALE m_scale;
};
