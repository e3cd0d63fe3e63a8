/*
 * Constexpr tables tie command ids to buttons, button arrays to toolbars and customise groups, and
 * some of the same ids to extra combo data. The rows of kToolBars and kCommandGroups hold spans,
 * not copies, so an edit to an array that both use, such as kWindowButtons, changes the toolbar
 * and the group together. The Chart and docs toolbars have a separate array for their group, so a
 * button meant for both must be added twice. FindComboButton links a button to its combo row by id
 * alone.
 */
#pragma once
// The nine default toolbars of the main frame and their buttons (0 is a
// separator), with each button's tool tip; and the combo buttons.
#include <span>

namespace res {

// An id of 0 marks a separator. A null tip does not: 32984 has no tip but is a real button, so
// test the id, and check the tip for null before using it as text.
struct ToolButton {
    int id;
    const char* tip; // short text; null for none
};

enum class ToolSide { Top, Bottom, Left, Right };

struct ToolBarDef {
    int id;
    const char* title;
    bool anySide; // false: top or bottom only
    ToolSide side;
    int after; // the toolbar it docks next to, 0 for none
    bool visible;
    // A view that owns nothing: the array behind it must live as long as the row, as the
    // namespace-scope arrays here do.
    std::span<const ToolButton> buttons;
};

struct ComboButtonDef {
    int id;
    int width;
    bool sorted;
    const char* name;
};

// The customise group "Standard" views this same array, so the three separators reach that group
// too.
inline constexpr ToolButton kStandardButtons[] = {
    {34447, "Document Manager"}, {57601, "Open Macro"}, {0, nullptr}, {57634, "Copy"},
    {57637, "Paste"}, {0, nullptr}, {57607, "Print"}, {57664, "About"},
    {32928, "Toggle Quote Monitors"}, {32926, "Toggle Profile bar"}, {32927, "Toggle Market Watch"},
    {0, nullptr}, {32878, "Tag All"}, {32886, "Edit List"}, {32877, "New Chart"},
    {32922, "Rel Compare"}, {32924, "Abs Compare"}, {33606, "New Composite Chart"},
    {32897, "Default Report"}, {32885, "Edit Filter"}, {32884, "Filter"},
    {32901, "New Group Chart"}, {32912, "Data Table"}, {33872, "Search"}};

inline constexpr ToolButton kWindowButtons[] = {
    {32875, "Browse Fwd"}, {32876, "Browse Bkwd"}, {34227, "Add Symbol"},
    {33739, "Remove Symbol"}, {57651, "Tile Horizontally"}, {57652, "Tile Vertically"},
    {57650, "Cascade Windows"}, {32907, "Reset Files"}, {32991, "Full Screen"},
    {33757, "Auto-Browse"}, {36858, "Upload Snapshot"}};

inline constexpr ToolButton kChartLayoutButtons[] = {
    {36859, "Chart Layout 1"}, {36860, "Chart Layout 2"}, {36861, "Chart Layout 3"},
    {36862, "Chart Layout 4"}, {36863, "Chart Layout 5"}, {36864, "Chart Layout 6"},
    {36865, "Chart Layout 7"}, {36866, "Chart Layout 8"}};

inline constexpr ToolButton kWorklistButtons[] = {
    {32904, "Worklist Merge"}, {32906, "Worklist Load"}, {32903, "Worklist Clear"},
    {32905, "Worklist Extract"}};

// Quick buttons: the tool tip comes from the button's record.
inline constexpr ToolButton kQuickButtons[] = {
    {32887, nullptr}, {32888, nullptr}, {32889, nullptr}, {32890, nullptr}, {32891, nullptr},
    {32892, nullptr}, {32893, nullptr}, {32894, nullptr}, {32895, nullptr}};

// The ids are not one run: F8 is 33032 but F9 is 32871, so a key number cannot come from
// subtracting a single base.
inline constexpr ToolButton kFunctionKeyButtons[] = {
    {33025, "F1"}, {33026, "F2"}, {33027, "F3"}, {33028, "F4"}, {33029, "F5"}, {33030, "F6"},
    {33031, "F7"}, {33032, "F8"}, {32871, "F9"}, {32872, "F10"}, {32873, "F11"}, {32874, "F12"}};

inline constexpr ToolButton kDocsButtons[] = {
    {32930, "Load List"}, {32931, "Load Filter"}, {32932, "Load Report"},
    {32933, "Load Chart Macro"}, {36905, "Custom Report"}};

// kChartGroupButtons repeats these twenty buttons and adds four more; a button added here does not
// reach that group by itself.
inline constexpr ToolButton kChartButtons[] = {
    {32944, "Draw Trendline"}, {32983, "Horizontal Line"}, {32984, nullptr},
    {32985, nullptr}, {32945, "Zoom In"}, {32943, "Zoom Out"}, {32940, "Zoom Area"},
    {32911, "Link Charts"}, {32998, "Popup Quote"}, {32881, "Semi-log"},
    {32938, "Candle Stick"}, {32951, "All P&F Lines"}, {32989, "Toggle Annotations"},
    {34613, "List Bands"}, {34643, "Vol at Price"}, {34216, "Overlay EPS"},
    {34292, nullptr}, {36904, "Stop Loss"}, {33860, "Del Trends"}, {36970, "User Stop"}};

inline constexpr ToolButton kMarkupButtons[] = {
    {34424, "Markup Text"}, {34421, "Markup Rect"}, {34431, "Markup Round Rect"},
    {34423, "Markup Ellipse"}, {34652, "Markup Arc"}, {34432, "Markup Line"},
    {34662, "Markup Parallel"}, {34645, "Markup Arrow"}, {34650, "Markup Number"},
    {34651, "Markup Letter"}, {34648, "Erase Markups"}, {34649, "Save Markups"},
    {36733, "Show/Hide Markups"}, {36734, "Markup Access"}, {36735, "Markup Font Size"}};

// Each non-zero `after` names an earlier row on the same side, so a pass from the top meets the
// neighbour first: 59410 follows 59399, which follows 59392. New rows should keep that order.
inline constexpr ToolBarDef kToolBars[] = {
    {59392, "Standard", true, ToolSide::Top, 0, true, kStandardButtons},
    {59399, "Window", true, ToolSide::Top, 59392, true, kWindowButtons},
    {59410, "Chart Layout", true, ToolSide::Top, 59399, true, kChartLayoutButtons},
    {59400, "Worklist", true, ToolSide::Bottom, 0, false, kWorklistButtons},
    {59401, "Quick Buttons", true, ToolSide::Bottom, 59400, false, kQuickButtons},
    {59402, "Function Keys", true, ToolSide::Bottom, 59401, false, kFunctionKeyButtons},
    {59403, "KESTRO Docs", false, ToolSide::Top, 0, true, kDocsButtons},
    {59404, "Chart", true, ToolSide::Right, 0, true, kChartButtons},
    {59405, "Markup", true, ToolSide::Top, 59403, false, kMarkupButtons},
};

// The command groups of the customise sheet's "Commands" page.
inline constexpr ToolButton kChartGroupButtons[] = {
    {32944, "Draw Trendline"}, {32983, "Horizontal Line"}, {32984, nullptr}, {32985, nullptr},
    {32945, "Zoom In"}, {32943, "Zoom Out"}, {32940, "Zoom Area"}, {32911, "Link Charts"},
    {32998, "Popup Quote"}, {32881, "Semi-log"}, {32938, "Candle Stick"}, {32951, "All P&F Lines"},
    {32989, "Toggle Annotations"}, {34613, "List Bands"}, {34643, "Vol at Price"}, {33587, nullptr},
    {33868, "Area Stats"}, {34188, nullptr}, {34216, "Overlay EPS"}, {34292, nullptr},
    {36904, "Stop Loss"}, {33860, "Del Trends"}, {36970, "User Stop"}, {38005, "Price Only"}};

// The "KESTRO Files" group also offers buttons that stand on no toolbar
// until the user puts them there.
inline constexpr ToolButton kDocsGroupButtons[] = {
    {32930, "Load List"}, {32931, "Load Filter"}, {32932, "Load Report"},
    {32933, "Load Chart Macro"}, {36905, "Custom Report"}, {33611, "Edit Custom Filter"}};

struct CommandGroupDef {
    const char* name;
    std::span<const ToolButton> buttons;
};

// Quick Buttons has no row here, and the docs group is named differently from its toolbar, so
// names do not reliably pair groups with toolbars.
inline constexpr CommandGroupDef kCommandGroups[] = {
    {"Standard", kStandardButtons},     {"KESTRO Files", kDocsGroupButtons},
    {"Window", kWindowButtons},         {"Worklist", kWorklistButtons},
    {"Function Keys", kFunctionKeyButtons}, {"Chart", kChartGroupButtons},
    {"Markup", kMarkupButtons},         {"Chart Layout", kChartLayoutButtons},
};

// Each id here also stands in kDocsButtons or kMarkupButtons; this row only adds the combo data to
// that button.
inline constexpr ComboButtonDef kComboButtons[] = {
    {32930, 180, false, "Load List"},      {32931, 150, false, "Load Filter"},
    {32932, 150, false, "Load Report"},    {32933, 150, true, "Load Chart Macro"},
    {36734, 120, false, "Markup Access"},  {36905, 120, false, "Custom Report"},
    {36735, 60, false, "Markup Font Size"}};

// Scans the rows in order and returns the first match as a pointer into the static table, which
// the caller must not free: 32932 gives the row of width 150.
inline const ComboButtonDef* FindComboButton(int id) {
    for (const ComboButtonDef& c : kComboButtons)
        if (c.id == id)
            return &c;
    // Ordinary buttons such as 57634, and the separator id 0, end here, so callers must check for
    // null before reading a width.
    return nullptr;
}

} // namespace res
