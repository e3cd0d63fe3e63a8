#pragma once
// Helpers shared by the record, zoom and markup-text operations of a chart
// view (chartwnd/ChartToolOps.h).
#include "chart/KestroChart.h"
#include "platform/gfx/Canvas.h"

#include <memory>
#include <string>

class CChartViewCore;
class CKestroServer;

// Source keys of the price series the tools read.
constexpr int kToolKeyClose = 0;
constexpr int kToolKeyHigh = 2;
constexpr int kToolKeyLow = 3;
constexpr int kToolKeyVolume = 4;

CKestroChart& ChartOf(CChartViewCore& view);
const CKestroChart& ChartOf(const CChartViewCore& view);
std::string SymbolOf(const CChartViewCore& view);
// The server the chart saves to (null when there is none).
CKestroServer* ServerOf(const CKestroChart& chart);
// The logged-on user's id, low 16 bits: the owner of new markups.
int OwnerIdOf(const CKestroChart& chart);
pv::gfx::Rect GrowRect(pv::gfx::Rect r, int n);
// Every chart window repaints (change code 2), or this view alone when the
// program gives no broadcast.
void RedrawCharts(CChartViewCore& view);
// "Show Markup" switched on and the whole view repainted.
void SwitchMarkupsOn(CChartViewCore& view);
// Days, times and prices of a markup from its left, top, right and bottom
// (point and figure grid, or bars and the price pane).
void FillMarkupPlace(CChartViewCore& view, CTrendline& markup, int left, int top, int right, int bottom);
// A new markup of the view's symbol and time frame, owned by the user.
std::unique_ptr<CTrendline> NewMarkup(CChartViewCore& view, int style);
// The markup shape of a tool mode (0 for a mode that makes none).
int MarkupStyleOfMode(int mode);
// Stores a trendline on the server and keeps it in the chart; a refused one
// is kept in the local trendline store and on the chart, and the user is
// told. True when the server took it.
bool StoreTrendline(CChartViewCore& view, std::unique_ptr<CTrendline>& line);
// Keeps a line the server did not take: in the local trendline store and on
// the chart. True when the local store took it.
bool KeepTrendlineLocally(CChartViewCore& view, std::unique_ptr<CTrendline>& line);
