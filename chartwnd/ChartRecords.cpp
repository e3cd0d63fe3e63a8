// Records made by the chart view's mouse tools (stubs until the operations land).
#include "chartwnd/ChartToolOps.h"

#include "chartwnd/ChartViewCore.h"

CHART_RECORD_STATE& RecordState(CChartViewCore& view) {
    if (!view.m_recordState) view.m_recordState = std::make_shared<CHART_RECORD_STATE>();
    return *view.m_recordState;
}

double PriceAtY(const CChartViewCore&, int) { return 0; }
int BarAtX(const CChartViewCore&, int) { return 0; }
int AddTrendlineFromPoints(CChartViewCore&, int, int, int, int, bool) { return 1; }
int AddParallelPair(CChartViewCore&, const TOOL_LINE&, const TOOL_LINE&, bool) { return 1; }
int AddMarkupFromRect(CChartViewCore&, int, const pv::gfx::Rect&, pv::gfx::Point, pv::gfx::Point) { return -1; }
bool AddStopLossFromSpan(CChartViewCore&, int, int) { return false; }
bool OnZoomIn(CChartViewCore&) { return false; }
bool ZoomOutAtPoint(CChartViewCore&) { return false; }
bool ZoomToSelection(CChartViewCore&, int, int) { return false; }
int ModeAfterZoom(const CChartViewCore&, int mode) { return mode; }
void CalcAreaStats(const CChartViewCore&, int, int, int, int, CHART_AREA_STATS* out) { *out = {}; }
void ShowAreaStats(CChartViewCore&, int, int, int, int, bool) {}
std::array<LEVEL_LINE, 5> FibonacciLevels(int, int, int, int) { return {}; }
std::vector<CROSSHAIR_ARM> CrosshairArms(pv::gfx::Point, const pv::gfx::Rect&) { return {}; }
bool ProjectGannDays(CChartViewCore&, int, pv::gfx::Point) { return false; }
void ClearGannDays(CChartViewCore&) {}
void OpenMarkupTextEditor(CChartViewCore&, const pv::gfx::Rect&) {}
bool BeginMarkupTextEdit(CChartViewCore&, int) { return false; }
int EndMarkupTextEdit(CChartViewCore&, int, const std::string&) { return -1; }
void MoveMarkupEditor(CChartViewCore&, const pv::gfx::Rect&) {}
void CancelMarkupTextEdit(CChartViewCore&) {}
void OnAddAnnotation(CChartViewCore&) {}
