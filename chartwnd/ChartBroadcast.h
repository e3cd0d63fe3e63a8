#pragma once
// The main frame's drive of every chart window, without a window toolkit:
// the change codes 0-10 and the function-key and time-range commands of its
// chart broadcast, and the plan of a symbol entry (which symbols load into
// the active chart and which open new chart windows).
#include <string>
#include <vector>

class CChartDoc;
class CChartFrameCore;
class CChartViewCore;

// One chart window as the broadcast sees it: its document, its frame, the
// active view and that view's pane (-1 none).
struct CHART_CHANGE_TARGET {
    CChartDoc* doc = nullptr;
    CChartFrameCore* frame = nullptr;
    CChartViewCore* view = nullptr;
    int pane = -1;
};

// Applies a change code to one chart window: 0 studies recomputed and
// repainted; 1 "Semi-Log"; 2 repaint; 3 "Candle Stick"; 4 "Show
// Annotations"; 5 market series reloaded, studies, repaint; 6 DDE quote; 7
// "Show EPS" then repaint; 8 the polled quote; 9 list bands reloaded and
// repainted; 10 fonts rebuilt; 32871-32874 time range; 33025-33474 chart
// macro view. Any other code does nothing. False for a code it ignores.
bool ApplyChartChange(const CHART_CHANGE_TARGET& target, int code);

// What the symbol entry dialog hands back.
struct SYMBOL_ENTRY {
    std::string symbol;   // one symbol, or several separated by commas or blanks
    int securityId = 0;   // of a chosen directory row or recent entry, else 0
    std::string rsSymbol; // the relative-strength symbol
    int loadAll = 0;      // "Load All Available Price Data"
};

struct SYMBOL_ENTRY_STEP {
    std::string symbol;
    int securityId = 0;
    bool intoActiveChart = false; // else a new chart window
};

struct SYMBOL_ENTRY_PLAN {
    std::vector<SYMBOL_ENTRY_STEP> steps;
    bool tile = false;  // several symbols: the windows are tiled
};

// The plan of a confirmed symbol entry opened by character `ch`, with
// `activeIsChart` when the active window is a chart: a text with a comma is
// split at commas and blanks (the security id then 0); the first symbol goes
// into the active chart when the entry was opened by a key, every other one
// opens a new window.
SYMBOL_ENTRY_PLAN PlanSymbolEntry(const SYMBOL_ENTRY& entry, int ch, bool activeIsChart);
