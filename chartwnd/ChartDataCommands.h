#pragma once
// The chart view's browse, data and service commands without a window
// toolkit: what each does to the view, its chart and the active list, when
// it is enabled or checked, and the server calls it makes (built with
// CallBuilder, so a symbol is always data). Results the server answers are
// checked: a refusal is told in the status bar (ReportChartStatus).
//
// The window (ChartCmdDataWnd.cpp) installs them in the view's command table
// and runs the dialogs (the alias) before calling them.
#include <string>
#include <utility>
#include <vector>

class CChartViewCore;
class CKestroServer;

// Server kinds of these calls.
inline constexpr int kRequestFixServer = 12;
inline constexpr int kDailyCacheServer = 0;
inline constexpr int kIntradayCacheServer = 23;
inline constexpr int kFundamentalsServer = 21;

// ---- call texts ----
std::string RequestFixCall(const std::string& symbol, int securityId);
// The cache call of Request Fix for a time frame: quotes_clear_interval_cache
// (daily, weekly, monthly; server kind 0) or reset_cache (intraday; kind 23).
std::string ClearCacheCall(int tf, const std::string& symbol, int securityId, int exchange, int* kind);
std::string AliasCall(const std::string& symbol, int securityId, const std::string& alias);
std::string PatternMatchCall(const std::string& symbol, int securityId, int exchange, bool tight);
std::string VolumeAtPriceCall(const std::string& symbol, int securityId, int start, int end, float step);
std::string CikCall(const std::string& symbol);
std::string GroupInfoCall(int groupId);

// An alias the server may take as a symbol: 1 to 15 letters, digits or
// ". - _ ^ $ # / : &".
bool IsAliasSymbol(const std::string& alias);
// The price step of the volume-at-price query: a hundredth of the range,
// at least 0.1; 1 when high does not exceed low.
float VolumeAtPriceStep(float high, float low);

// The key actions of a chart view (WM_KEYDOWN).
enum class ChartDataKey {
    None,
    BrowsePrev,      // Backspace, Page Up, Left
    BrowseNext,      // Right
    FocusDialogBar,  // Tab
    SelectView,      // Page Down, End, Home, Up, Down: *tf, *view
    RemoveFromLocalList, // Delete
};
// Keys by their virtual-key codes (VK_BACK 8, VK_TAB 9, VK_PRIOR 33,
// VK_NEXT 34, VK_END 35, VK_HOME 36, VK_LEFT 37, VK_UP 38, VK_RIGHT 39,
// VK_DOWN 40, VK_DELETE 46). For SelectView *tf and *view are the choice;
// None when it would not change the view.
ChartDataKey ChartDataKeyAction(int vk, int* tf, int* view);
// The view's horizontal scroll bar by its scroll code (SB_LINELEFT 0,
// SB_LINERIGHT 1, SB_PAGELEFT 2, SB_PAGERIGHT 3): line and page left browse
// to the previous symbol, line and page right to the next; every other code
// (thumb, ends, end of scroll) is None.
ChartDataKey ChartScrollAction(int code);

// ---- the commands; each takes the view whose chart it works on ----
CKestroServer* ChartServer(const CChartViewCore& view);

// Add Symbol To Browse List / Remove Symbol From Browse List (the active
// work list, saved); false when nothing changed.
bool AddSymbolToBrowseList(CChartViewCore& view);
bool RemoveSymbolFromBrowseList(CChartViewCore& view);
// Create Data Table: a new document of the "Data Table" template.
bool CreateDataTable();
// Set As Default: the view's macro view, time frame and time range.
void SetViewAsDefault(const CChartViewCore& view);
// Request Fix: the fix request, then the price cache call of the view's
// time frame. False when either was refused (told in the status bar).
bool RequestFix(CChartViewCore& view);
// Alias Symbol with the alias typed; false for an alias that is not a
// symbol (told with a message box) or when the server refused it.
bool AliasSymbol(CChartViewCore& view, const std::string& alias);
// vs Mkt & Group: the group's symbol and name (empty without a group),
// then the comparison chart.
bool CompareWithGroup(CChartViewCore& view, std::string* groupSymbol = nullptr, std::string* groupName = nullptr);
// Pattern match (loose or tight): the number of stocks that passed, which
// then are the active list; -1 when cancelled or without a result.
int PatternMatch(CChartViewCore& view, bool tight);
// Loads the volume-at-price data of a daily view; false without a result.
bool LoadVolumeAtPrice(CChartViewCore& view);
// The dates (yyyymmdd) of the view's first and last daily bar shown, and
// whether the view's volume at price was asked for them (and for its symbol
// and frame).
std::pair<int, int> VolumeAtPriceDates(const CChartViewCore& view);
bool VolumeAtPriceCurrent(const CChartViewCore& view);
// Setup Security: the CIK the dialog gets (the chart's, or the server's).
std::string SecurityCik(CChartViewCore& view);
bool SetupSecurity(CChartViewCore& view);

// The switches: Split Adjusted (daily views; checked while adjusted), list
// bands and volume at price (saved settings, every chart repaints), price
// only (in memory).
bool SplitAdjustedEnabled(const CChartViewCore& view);
bool SplitAdjustedChecked();
void ToggleSplitAdjusted(CChartViewCore& view);
bool ListBandsChecked();
void ToggleListBands();
bool VolumeAtPriceChecked();
void ToggleVolumeAtPrice(CChartViewCore& view);
bool PriceOnlyChecked();
void TogglePriceOnly();

// The edit-price record of the bar under the last mouse x (Edit Price Data):
// false when x is not right of the chart's left edge.
struct EDIT_PRICE_REQUEST {
    std::string symbol;
    std::string dateText;   // "%04d-%02d-%02d", or the time "%02d:%02d" intraday
    std::string open, high, low, close, reference, volume;
    int date = 0;
    int time = 0;
    int bar = 0;
    int tf = 0;
    int firstBar = 0;
    int lastBar = 0;
};
bool EditPriceRequest(const CChartViewCore& view, EDIT_PRICE_REQUEST* out);

// Pane split positions of the view's macro view: top and bottom y of each
// pane; empty for a point and figure view or a chart area without height.
struct PANE_SPLIT {
    int top = 0;
    int bottom = 0;
};
std::vector<PANE_SPLIT> PaneSplitPositions(const CChartViewCore& view);

// Double click on a list band item (hit code above 99): zooms the view to
// the item; false when nothing changed.
bool ZoomToBandItem(CChartViewCore& view, int hitCode);
