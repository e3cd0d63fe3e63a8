#pragma once
// The chart view's context menu, decided without a window toolkit: the fixed
// items of the menu with their ids, completed for one view with the range
// lengths of its time frame and their function keys, the chart-macro view
// names with their keys, the user's chart templates, the quote monitors and
// send-to lists, and the annotation or markup under the mouse. The window
// turns the model into a popup menu; the commands go through the normal
// routing.
#include <string>
#include <vector>

// One item of the menu: a command (id > 0), a separator (id 0, no children)
// or a submenu (children).
struct CHART_MENU_ITEM {
    int id = 0;
    std::string text;
    std::vector<CHART_MENU_ITEM> children;
    bool submenu = false;
    bool IsSeparator() const { return id == 0 && !submenu; }
};

// What the view knows when the menu opens.
struct CHART_MENU_INPUT {
    int timeFrame = 0;
    // Bars of the view's time frame and the start bar of each range 0-3.
    int barCount = 0;
    int rangeStart[4] = {};
    // View names of the current chart macro, per time frame 0-6.
    std::vector<std::string> viewNames[7];
    // The user's named chart templates (at most 32 are offered).
    std::vector<std::string> templates;
    // Quote monitor names; `hasQuoteHub` false drops the submenu.
    bool hasQuoteHub = false;
    std::vector<std::string> monitors;
    std::vector<std::string> sendToLists;
    // Edit Price Data is offered: the session is enabled and either the view
    // is Daily and logged on, or the view is 1 Min.
    bool canEditPrice = false;
    // The thing under the mouse at the last move.
    enum class Under { None, EditableAnnotation, Markup, TextMarkup } under = Under::None;
};

// Command ids of the menu (the program's own).
namespace chartmenu {
inline constexpr int kSetAsDefault = 34298;
inline constexpr int kSplitAdjusted = 34580;
inline constexpr int kSaveCurrentLayout = 36867;
inline constexpr int kFirstMonitor = 34228;
inline constexpr int kMaxMonitors = 50;
inline constexpr int kFirstSendTo = 33478;
inline constexpr int kMaxSendTo = 100;
inline constexpr int kAddAnnotation = 33617;
inline constexpr int kAddTrendline = 36802;
inline constexpr int kDeleteAnnotation = 33751;
inline constexpr int kDeleteTrendline = 33581;
inline constexpr int kPatternLoose = 36857;
inline constexpr int kPatternTight = 38006;
inline constexpr int kCompareMktGroup = 34443;
inline constexpr int kCopy = 33607;
inline constexpr int kScalingBar = 34296;
inline constexpr int kBlackAndWhite = 32883;
inline constexpr int kCreateDataTable = 32912;
inline constexpr int kPrint = 57607;
inline constexpr int kEditPriceData = 34317;
inline constexpr int kRequestFix = 34313;
inline constexpr int kAliasSymbol = 36908;
inline constexpr int kSetupSecurity = 38008;
inline constexpr int kProperties = 32882;
inline constexpr int kMaxTemplates = 32;
} // namespace chartmenu

// First command id of the chart-macro views of a time frame (0-6): 33025,
// 33125, 33225, 33325, 33375, 33401, 33451; 0 otherwise.
int ChartViewCommandBase(int tf);
// The length label of range i (0 50 Day .. 3 2 Year) for b bars of a time
// frame, without the key ("2 Years", "1.2 Years", "5 Days", "3 Hrs" ...).
std::string ChartRangeLabel(int tf, int b, int i);
// The key label of view k of a time frame ("\tF1", "\tShift+F5", ...), empty
// when no key selects it.
std::string ChartViewKeyLabel(int tf, int k);
// A menu text that shows the name as it is ("&" doubled).
std::string MenuEscape(const std::string& name);
// The whole menu for a view.
std::vector<CHART_MENU_ITEM> BuildChartContextMenu(const CHART_MENU_INPUT& in);
// The item of an id anywhere in the menu (null when absent).
const CHART_MENU_ITEM* FindChartMenuItem(const std::vector<CHART_MENU_ITEM>& menu, int id);
