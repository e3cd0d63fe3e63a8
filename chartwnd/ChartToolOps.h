#pragma once
// What a chart view's mouse tool does when it acts or finishes: the records
// it makes from screen points (trendlines, user stops, parallel pairs,
// markups, stop/loss lines), the zooms, the area statistics, the Fibonacci
// levels, the crosshair arms and the Gann days, and the markup text and
// annotation records. Toolkit-free: screen points of the view's client area
// in, records out; the mouse handling (state machine, capture, rubber
// figures) calls these and nothing here touches the mouse.
//
// The Add Trendline, Stop/Loss and Add Annotation dialogs run through their
// classes (CAddTrendDlg, CStopLossDlg, CAddAnnDlg); the "Chart Area" data
// window and the Gann-day tables are reached through the records section of
// ChartServices (g_chartServices), where a missing hook means nothing is
// shown.
//
// Failures keep the user's work: a trendline the server refuses is kept in
// the local trendline store and on the chart, and the user is told so; a
// stop/loss line that cannot be saved stays on the chart (told); an
// annotation the server refuses is reported and not kept.
#include "chart/KestroChart.h"
#include "chartwnd/ChartDataWindow.h"
#include "chartwnd/ChartTools.h"
#include "platform/base/Messages.h"
#include "platform/gfx/Canvas.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class CChartViewCore;

// The area statistics record of the "Chart Area" data window (kind 10).
using CHART_AREA_STATS = AREA_STATS;

// A line of the parallel tools: (x1, y1) to (x2, y2).
struct TOOL_LINE {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// Per-view state of the records, zoom and markup text (the view core keeps
// one: RecordState below).
struct CHART_RECORD_STATE {
    // Records drawn provisionally while the Add Trendline dialog is open.
    std::unique_ptr<CTrendline> pending[2];
    // The in-place markup text editor (the window keeps the edit control).
    bool editorOpen = false;
    pv::gfx::Rect editorRect;     // client coordinates
    bool trackerShown = false;
    int editingMarkup = -1;       // index in the chart's markups; -1 new
    // Set by the context menu: the text markup / annotation under the click.
    int selectedMarkup = -1;
    bool annotationHit = false;
    int annotationIndex = -1;
};

// The view's record state (made on first use).
CHART_RECORD_STATE& RecordState(CChartViewCore& view);

// ---- price and date from screen points ----

// The price at y through the price pane's scale (log when the pane is).
double PriceAtY(const CChartViewCore& view, int y);
// The bar under x (CChartLayout::XToBar), not beyond the last bar shown.
int BarAtX(const CChartViewCore& view, int x);

// ---- records from the tools ----

// Modes 1, 5, 24: a trendline (or user stop) from two points. `oneShot`:
// the line of the "Add Trend&line" command, which always asks the Add
// Trendline dialog. Returns 1.
int AddTrendlineFromPoints(CChartViewCore& view, int x1, int y1, int x2, int y2, bool userStop,
                           bool oneShot = false);
// Modes 6 and 22: the base line and its parallel copy as two trendlines or
// (markup) two line markups. Returns 1.
int AddParallelPair(CChartViewCore& view, const TOOL_LINE& base, const TOOL_LINE& copy, bool markup);
// Modes 12-15, 18, 19: the markup of a shape release. `mode` is the tool
// mode; `rect` the rubber rectangle (normalised), `p1`, `p2` the press and
// release points (line, arrow, arc). Returns the index in the chart's
// markups, -1 when nothing was made.
int AddMarkupFromRect(CChartViewCore& view, int mode, const pv::gfx::Rect& rect, pv::gfx::Point p1,
                      pv::gfx::Point p2);
// Mode 23 release with a span of 4 pixels or more: the Stop/Loss dialog,
// then the stop/loss line. False when the dialog was cancelled (nothing made).
bool AddStopLossFromSpan(CChartViewCore& view, int x1, int x2);

// ---- zoom, measurement, Gann days ----

// Command 32879 and the mode-2 press: halves the bars shown round the
// context point's bar. False when nothing changed.
bool OnZoomIn(CChartViewCore& view);
// Mode-3 press: doubles the bars shown round the context point's bar.
bool ZoomOutAtPoint(CChartViewCore& view);
// Mode-4 release: the bars whose centres lie between x1 and x2.
bool ZoomToSelection(CChartViewCore& view, int x1, int x2);
// The mode a zoom press leaves: 3 after a zoom in that leaves fewer than 20
// bars, 2 after a zoom out that shows everything, else `mode`.
int ModeAfterZoom(const CChartViewCore& view, int mode);
// Mode 9: the statistics of a rectangle.
void CalcAreaStats(const CChartViewCore& view, int x1, int y1, int x2, int y2, CHART_AREA_STATS* out);
// Mode 9 moves: the statistics to the "Chart Area" window (shown on the first).
void ShowAreaStats(CChartViewCore& view, int x1, int y1, int x2, int y2, bool first);
// Mode 7: the five level lines between the press and the cursor.
std::array<LEVEL_LINE, 5> FibonacciLevels(int pressX, int pressY, int x, int y);
// Mode 11: the arms of the crosshair at `p` clipped to `plot`.
std::vector<CROSSHAIR_ARM> CrosshairArms(pv::gfx::Point p, const pv::gfx::Rect& plot);
// Mode 10 press at x (daily frame only): the Gann days of the bar, merged
// into the chart's markers, and a "Gann Days" mini table left of the screen
// point. False when nothing was projected.
bool ProjectGannDays(CChartViewCore& view, int x, pv::gfx::Point screen);
// The Gann Days command turning the mode off: markers cleared, the view's
// mini tables closed.
void ClearGannDays(CChartViewCore& view);

// ---- markup text and annotations ----

// Mode-16 release: opens the editor over `rect` for a new text markup.
void OpenMarkupTextEditor(CChartViewCore& view, const pv::gfx::Rect& rect);
// Opens the editor over an existing text markup; false when it is not shown.
bool BeginMarkupTextEdit(CChartViewCore& view, int markup);
// The edit ended with `key` (13 stores); `text` is the box's text. Returns
// the index of the stored markup, -1 when nothing was stored.
int EndMarkupTextEdit(CChartViewCore& view, int key, const std::string& text);
// The tracker moved or resized the box.
void MoveMarkupEditor(CChartViewCore& view, const pv::gfx::Rect& rect);
// Drops an open edit without storing it (press outside, range change).
void CancelMarkupTextEdit(CChartViewCore& view);
// Command 33617: edits the selected text markup, or adds/modifies an
// annotation at the context point through the Add Annotation dialog.
void OnAddAnnotation(CChartViewCore& view);
