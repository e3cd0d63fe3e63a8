#pragma once
// The chart view's display switches, Send Symbol To, reload and load-symbol
// commands and its keys, decided without a window toolkit: what each command
// does to the view, the chart and the settings, when its menu item is
// enabled or checked, and which server call it makes. The view window's
// command table only forwards here.
#include "platform/base/Messages.h"

#include <string>

class CChartViewCore;

// A window sends a chart view a symbol to load (lParam: the NUL-terminated
// symbol text, valid for the call).
inline constexpr pv::UINT WM_LOADSYMBOL = pv::WM_APP + 4;

namespace chartcmd {
// Display switches of the main toolbar.
inline constexpr int kSemiLog = 32881;
inline constexpr int kCandleStick = 32938;
inline constexpr int kToggleAnnotations = 32989;
inline constexpr int kInvertPrice = 33587;
inline constexpr int kAllPFLines = 32951;
inline constexpr int kProperties = 32882;
inline constexpr int kRefreshChart = 33579;
inline constexpr int kScalingBar = 34296;
// Browse the active list.
inline constexpr int kBrowseNext = 32875;
inline constexpr int kBrowsePrev = 32876;
// Time ranges 2 Year .. 50 Day, chart-macro views, time frames by command.
inline constexpr int kFirstRange = 32871;
inline constexpr int kLastRange = 32874;
inline constexpr int kFirstMacroView = 33025;
inline constexpr int kLastMacroView = 33474;
inline constexpr int kFirstTimeFrameCmd = 33005;
inline constexpr int kLastTimeFrameCmd = 33010;
} // namespace chartcmd

// The state a switch's menu item or button shows.
struct CHART_COMMAND_STATE {
    bool enabled = true;
    bool checkable = false;
    bool checked = false;
};

// The display switches: semi-log, candlesticks, annotations, the inverted
// price pane and all P&F lines. Each flips its state (in the settings and,
// as the switch says, in this view's layout, the chart's defaults or every
// chart through the broadcast); false for another id.
bool RunChartSwitch(CChartViewCore& view, int id);
// Enabled, checked while the switch is on.
CHART_COMMAND_STATE ChartSwitchState(const CChartViewCore& view, int id);
bool IsChartSwitch(int id);

// The call that sends a chart's symbol to server list `listId`: by security
// id when there is one, else by symbol (and exchange id when above 0).
std::string SendToListCall(int listId, int securityId, int exchangeId, const std::string& symbol);
// Send Symbol To list i of the session's send-to lists: the call is made and
// its refusal told in the status bar; the work list reloads when it is that
// list. False when i is not a send-to list.
bool SendSymbolToList(CChartViewCore& view, int index);
// Send Symbol To quote monitor tab i.
bool SendSymbolToMonitor(CChartViewCore& view, int index);
// Loads a symbol another window sends (the stock profile's quote line);
// a symbol that does not load is told with a message box.
bool LoadSymbolIntoView(CChartViewCore& view, const std::string& symbol);
// Refresh chart data and redraw (also after a price edit); silent on failure.
bool ReloadChart(CChartViewCore& view);
// The view commands 33005-33010: time frame 0-5, view 0, a reset range.
void SelectTimeFrameCommand(CChartViewCore& view, int id);
// The function-key ranges: the main frame handles them when there is one
// (linked charts), else the view's frame, else the view itself.
void RunMacroViewCommand(CChartViewCore& view, int id);
void RunTimeRangeCommand(CChartViewCore& view, int id);

// What a key typed over a chart does.
enum class ChartKey { None, SymbolEntry, BrowseNext, BrowseWorkList };
ChartKey ClassifyChartKey(int ch, bool shift);
// Runs the key: the symbol entry seeded with it, or a browse step. True when
// the key was used.
bool RunChartKey(CChartViewCore& view, int ch, bool shift);
