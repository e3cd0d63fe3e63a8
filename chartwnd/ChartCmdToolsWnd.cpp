// The chart view's mouse tool modes: one toggle command per mode, checked
// while its mode is the current one.
#include "chartwnd/ChartViewWnd.h"

#include "res/CommandIds.h"

#include <wx/utils.h>

namespace {

struct ToolCommand {
    int id;
    int mode;
};

constexpr ToolCommand kToolCommands[] = {
    {ids::kToolTrendline, 1},        {ids::kToolZoomIn, 2},           {ids::kToolZoomOut, 3},
    {ids::kToolZoomArea, 4},         {ids::kToolHorizontalLine, 5},   {ids::kToolParallelLines, 6},
    {ids::kToolFibonacci, 7},        {ids::kToolPercentMarkers, 8},   {ids::kToolAreaStats, 9},
    {ids::kToolGannDays, 10},        {ids::kToolCrosshair, 11},       {ids::kToolMarkupRoundRect, 12},
    {ids::kToolMarkupEllipse, 13},   {ids::kToolMarkupRect, 14},      {ids::kToolMarkupLine, 15},
    {ids::kToolMarkupText, 16},      {ids::kToolMarkupArrow, 18},     {ids::kToolMarkupArc, 19},
    {ids::kToolMarkupLetter, 20},    {ids::kToolMarkupNumber, 21},    {ids::kToolMarkupParallel, 22},
    {ids::kToolStopLoss, 23},        {ids::kToolUserStop, 24},
};

} // namespace

void InstallToolCommands(CChartView& view, pv::ui::CommandTable& table) {
    CChartTools& tools = view.Core().Tools();
    for (const ToolCommand& c : kToolCommands) {
        const int mode = c.mode;
        table.On(
            c.id, [&tools, mode](int) { tools.ToggleTool(mode, wxGetKeyState(WXK_CONTROL)); },
            [&tools, mode](pv::ui::CommandState& s) {
                s.Enable(tools.IsToolEnabled(mode));
                s.SetCheck(tools.Mode() == mode);
            });
    }
    // "Add Trendline" of the context menu: one line with the dialog, then no tool.
    table.On(ids::kToolAddTrendline, [&tools](int) { tools.SetOneShotTrendline(); });
}
