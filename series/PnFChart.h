#pragma once
// Point & figure charts built from a frame's bars for the point & figure
// views of the chart macro: alternating rising (X) and falling (O) columns in
// box numbers (the box scale of PnFScale.h), the box range to draw and the
// short- and long-term price objectives.
#include <cstdint>
#include <functional>
#include <vector>

class CChartMacro;
class CMacroSpec;

// One column: the box of its end (top of a rising column, bottom of a
// falling one), the trading-day serial of the bar that started it, and a
// word kept for the chart file (0). Column 0 is the starting box; columns
// 1, 3, 5 .. rise, 2, 4, 6 .. fall.
struct PNF_ENTRY {
    int16_t box = 0;
    int32_t day = 0;
    int16_t spare = 0;
    bool operator==(const PNF_ENTRY&) const = default;
};

// One point & figure chart of a frame (fields in the chart file's order).
struct PNF_CHART {
    int32_t reserved1 = 0;    // kept for the chart file
    int16_t reserved2 = 0;    // kept for the chart file
    int32_t columnCount = 0;
    int32_t boxRows = 0;      // top - bottom + 1
    int32_t topBox = 0;
    int32_t bottomBox = 0;
    int32_t boxStep = 20;     // box size above price 1000
    float boxSize = 0.0f;     // 0 = by price band
    int32_t reversal = 3;     // in boxes
    int32_t useHighLow = 1;
    int32_t stValid = 0;      // short-term objective valid
    int32_t ltValid = 0;      // long-term objective valid
    int32_t spare[2] = {};    // two words kept for the chart file
    float stObjective = 0.0f; // short-term objective price
    float ltObjective = 0.0f; // long-term objective price
    int32_t direction = 0;    // 0 upward, 1 downward
    int32_t sourceKey = -1;   // -1 = high and low
    std::vector<PNF_ENTRY> columns; // columnCount entries
    int32_t reserved3 = 0;    // kept for the chart file
};

// What a chart is built from: one frame of the chart data.
struct PnFFrame {
    int count = 0;                 // bar count
    const float* high = nullptr;   // base slot 2
    const float* low = nullptr;    // base slot 3
    // Series of a source key (null when the key names none) and its first
    // valid bar.
    std::function<const float*(int key)> series;
    std::function<int(int key)> firstValid;
    // Trading-day serial of bar i.
    std::function<int32_t(int i)> barDay;
    int boxStep = 20;              // the chart data's stored box step
    float newestDailyClose = 0.0f; // for the upward-objective check
};

// Number of views of frame tf with the point & figure flag.
int CountPnFViews(const CChartMacro& macro, int tf);

// Builds one chart from the view's settings (default settings: box size by
// price band, reversal 3, high and low). Returns 1.
int BuildPnFChart(const PnFFrame& frame, PNF_CHART& record, const CMacroSpec& view);

// One objective (short-term: multiplier 2, long-term: 3). Needs at least 4
// columns; otherwise the objective is marked not valid.
void CalcPnFObjective(PNF_CHART& record, bool shortTerm);

// Makes `count` records and builds one per point & figure view of frame tf
// of `macro`, in view order, storing each record's index in its view
// (m_pnfChartIndex) and computing both objectives. An upward objective whose
// price x 1.1 is not above the newest daily close is marked not valid.
void BuildPnFCharts(const PnFFrame& frame, CChartMacro& macro, int tf, int count,
                    std::vector<PNF_CHART>& records);

// The box range to draw over the end boxes of columns 1 .. count - 1 (column
// 0, the starting box, is not counted): top and bottom with room around the
// last two columns, rows = top - bottom + 1. Fewer than 2 columns: all three
// stay as they are.
void CalcPnFBoxRange(const int* ends, int count, int32_t& top, int32_t& bottom, int32_t& rows);
