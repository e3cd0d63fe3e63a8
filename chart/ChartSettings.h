#pragma once
// The settings the chart engine reads, as plain values. The shell copies its
// settings in at start-up and whenever they change; tests and the render
// tool set them directly. Nothing here reaches the settings object.
#include <cstdint>
#include <string>
#include <vector>

struct ChartSettings {
    ChartSettings();

    // Chart options 1-20 (index 0 unused): 1 "Show Chart View Heading",
    // 2 "Show Chart Horiz Grid", 3 "Show Chart Vert Grid", 4 "Show Chart Web
    // Address", 5 "Show Chart RS Rank", 6 "Color Code Price Bars", 7 "Color
    // Code Vol Bars", 12 "Paint RS", 14 "Show EPS", 16 "Show EPS
    // Annotations", 17 "Show BC/SC Annotations", 18 "Gradient Chart
    // Background".
    int chartOptions[21] = {};
    int GetChartOption(int number) const {
        return number >= 1 && number <= 20 ? chartOptions[number] : 0;
    }

    int defaultView = 0;        // "Default View"
    int defaultInterval = 0;    // "Default Interval" (time frame)
    int defaultTimeFrame = 3;   // "Default Time Frame" (time range)
    int semiLog = 0;            // "Semi-Log"
    int candleStick = 0;        // "Candle Stick"
    int showAnnotations = 1;    // "Show Annotations"
    int showVorlik = 0;         // "Show Vorlik Annotations"
    int showRsVorlik = 0;       // "Show RS Vorlik Annotations"
    int showStopLoss = 0;       // "Show StopLoss"
    int showRdglineShading = 0; // "Show Rdgline Shading"
    int rsSemi = 0;             // "RS Semi"
    int showVolAtPrice = 0;     // "Show Vol At Price"
    int markupFontSize = 8;     // "Markup Font Size"
    int showMarkup = 1;         // "Show Markup"
    int showCommentaryDate = 0; // "Show Commentary Date"
    int verticalLinesShow = 0;  // "Vertical Lines - Show"
    std::vector<int> verticalLineDays;     // "Vertical Lines - Days"
    uint32_t verticalLinesColor = 0xFFFF00; // "Vertical Lines - Color"
    int verticalLinesHighLow = 0;           // "Vertical Lines - High/Low Range"
    uint32_t upColor = 0x00FF00;            // "Up Color"
    uint32_t downColor = 0x0000FF;          // "Down Color"
    uint32_t candleUpColor = 0xFFFFFF;      // "Candle Up Color"
    uint32_t candleDownColor = 0x000000;    // "Candle Down Color"
    std::string rsSymbol = "I:SPX";         // the market index of the RS studies
    // Point and figure views.
    int pfTrendLines = 1;  // "PF Trend Lines"
    int allPFLines = 1;    // "All PF Lines": broken lines too
    int pfFitVert = 1;     // "PF Fit Vert"
    int showPFDots = 0;    // "Show PF Dots" (printing)
    int addPFCols = 0;     // "Add PF Cols" (printing)
    int pfExtraCols = 30;  // "PF Extra Cols" (printing)

    // Program-wide switches that are not saved: Price Only mode (the chart
    // view's "Hide other chart items" command) and the upside-down top pane.
    int priceOnly = 0;
    int inverted = 0;
};

extern ChartSettings g_chartSettings;

