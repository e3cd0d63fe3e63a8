/*
 * Holds the rules of the macro editor apart from its windows: which controls a choice shows, how
 * list entries map to stored numbers, and how views, sections, items and arrays are added, moved
 * or removed. The sheet edits its own copy of the macro, and Apply or Ok copies it into the
 * target. Functions that add something return its index, or -1 when a limit or the kind of view
 * forbids it. Most others work directly on the macro, view or item they are given.
 */
#include "chartwnd/MacroEditor.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace macroedit {

namespace {
// The first command id of each time frame; a view's number is added to it.
constexpr int kViewCommandBase[kMacroTimeFrames] = {33025, 33125, 33225, 33325, 33375, 33401, 33451};

bool ValidFrame(int tf) { return tf >= 0 && tf < kMacroTimeFrames; }

std::string Numbered(const char* prefix, size_t n) { return std::string(prefix) + std::to_string(n); }
} // namespace

// View 3 of frame 1 gives 33125 + 3 = 33128. A frame out of range or a negative view gives 0.
int ViewCommandId(int tf, int view) {
    if (!ValidFrame(tf) || view < 0) return 0;
    return kViewCommandBase[tf] + view;
}

CMacroEditSheet::CMacroEditSheet(const CChartMacro& current) { m_macro.CopyFrom(current); }

bool CMacroEditSheet::AnyModified() const {
    return std::any_of(std::begin(m_modified), std::end(m_modified), [](bool b) { return b; });
}

// The sheet stays usable afterwards: its page flags are cleared, and the returned command id
// stands for the view being edited.
int CMacroEditSheet::Apply(CChartMacro& target) {
    target.CopyFrom(m_macro);
    std::fill(std::begin(m_modified), std::end(m_modified), false);
    m_applied = true;
    return ViewCommandId(m_timeFrame, m_view);
}

void CMacroEditSheet::Ok(CChartMacro& target) {
    target.CopyFrom(m_macro);
    // Set after the copy, so that CopyFrom can't overwrite it. Unlike Apply, the sheet's own flags
    // stay as they are.
    target.m_modified = true;
}

CMacroSpec* CMacroEditSheet::CurrentView() { return m_macro.GetView(m_timeFrame, m_view); }

// Looked up from the current frame, view and section numbers at each call; null when there is no
// such view.
CPlotSpec* CMacroEditSheet::CurrentSection() {
    CMacroSpec* v = CurrentView();
    return v ? v->GetPane(m_section) : nullptr;
}

// ---- Indicators page ----

ARRAY_CONTROLS ArrayControlsFor(int kind) {
    ARRAY_CONTROLS c;
    // Sets all six switches at once, so no case can forget one. Labels are changed only in the
    // cases that name them and otherwise keep their defaults.
    auto set = [&c](bool u1, bool u2, bool u3, bool in1, bool in2, bool value) {
        c.units[0] = u1;
        c.units[1] = u2;
        c.units[2] = u3;
        c.input1 = in1;
        c.input2 = in2;
        c.value = value;
    };
    switch (kind) {
    case 1: case 3: case 4: case 7: case 25: case 34: case 48:
        set(false, false, false, false, false, false);
        break;
    case 2: case 27: case 28: case 29: case 42: case 46: case 52:
        set(true, false, false, false, false, false);
        break;
    case 5: case 12: case 49:
        set(true, true, false, true, false, false);
        break;
    case 9:
        set(true, true, true, false, false, false);
        c.labels[0] = "Units(Stoch):";
        c.labels[1] = "Units(Exp MA):";
        c.labels[2] = "Units(Exp MA2):";
        break;
    case 10:
        set(true, true, false, false, false, false);
        c.labels[0] = "Units(Stoch):";
        c.labels[1] = "Units(Exp MA):";
        break;
    case 14:
        set(true, false, false, true, true, false);
        break;
    case 18: case 19: case 20: case 21: case 22: case 26:
        set(false, false, false, true, true, false);
        break;
    case 23: case 24: case 47:
        set(false, false, false, true, false, true);
        break;
    case 35: case 36:
        set(false, false, false, true, false, false);
        break;
    case 37: case 38: case 39: case 43: case 44: case 45:
        set(true, false, false, true, false, false);
        c.labels[0] = "Units(Bars):";
        break;
    case 41:
        set(true, true, false, false, false, false);
        break;
    case 53:
        set(true, true, true, true, false, false);
        c.labels[0] = "Units(MA):";
        c.labels[1] = "Units(Period):";
        c.labels[2] = "Units(Pct):";
        break;
    // Kinds without a case of their own, such as 0 (Moving Average) and 11 (RSI), get one units
    // field and the first input.
    default:
        set(true, false, false, true, false, false);
        break;
    }
    return c;
}

// A name's position is the kind number used by ArrayControlsFor and ChooseKind: 41 is Bollinger
// Bands. Inserting a name in the middle would shift the meaning of later kinds.
const std::vector<std::string>& StudyKindNames() {
    static const std::vector<std::string> names = {
        "Moving Average", "Cum Money Flow", "Money Flow Pct", "RS vs. Mkt", "RS vs. Group", "MACD",
        "Pct of Mvg Avg", "On-Balance Volume", "Overbought/Oversold", "Stochastic (Slow D)",
        "Stochastic (Fast D)", "RSI", "TSI", "Exponential MA", "Weighted MA", "Least Squares MA", "Moving Sum",
        "Momentum", "Percent Diff", "Sum", "Difference", "Multiply", "Ratio", "Multiply (value)",
        "Divide (value)", "RS (Grp vs. Mkt)", "Normalized Ratio", "Welles DI+", "Welles DI-", "Welles ADX",
        "P/E", "Price/Sales", "Price/Book", "Price/Cash Flow", "True Range", "Upside Trailing Stop",
        "Downside Trailing Stop", "Gann Monthly Swing", "Gann Qtrly Swing", "Gann Wkly Swing",
        "Mvg Std Deviation", "Bollinger Bands", "Stochastic (Raw K)", "Gann Daily Swing", "Gann X Swing",
        "Gann Hourly Swing", "CCI", "Cumulative Sum", "Market Cap", "Regression Line", "Shares Outstanding",
        "General Stochastic", "Williams %R", "Kestro Bands"};
    return names;
}

// The list and the stored keys differ after the fifth entry: entry 5 (RS Rank) is key 11, and
// entry 6, the first array, is 494 + 6 = 500. InputKeyToEntry must stay its exact inverse.
int InputEntryToKey(int entry) {
    if (entry < 0) return 0;
    if (entry < 5) return entry;
    if (entry == 5) return 11;
    return 494 + entry;
}

int InputKeyToEntry(int key) {
    if (key >= 0 && key < 5) return key;
    if (key == 11) return 5;
    if (key >= kArrayKeyBase) return key - 494;
    // Keys the list doesn't offer, such as 5 (Upper Band), have no entry.
    return -1;
}

namespace {
// The order is tied to InputEntryToKey, and the six entries are why arrays begin at entry 6.
const char* const kBaseEntries[6] = {"Close", "Open", "High", "Low", "Volume", "RS Rank"};
}

// Offers only the arrays before index, so an array can't take itself or a later one as input. For
// index 2 the list has 6 + 2 = 8 entries, if the frame has that many arrays.
std::vector<std::string> InputEntries(const CChartMacro& macro, int tf, int index) {
    std::vector<std::string> out(std::begin(kBaseEntries), std::end(kBaseEntries));
    for (int j = 0; j < index && j < macro.GetArrayCount(tf); ++j) out.push_back(macro.GetArray(tf, j)->m_name);
    return out;
}

void ChooseKind(CArraySpec& spec, int kind) {
    spec.m_kind = static_cast<int16_t>(kind);
    // A negative argument leaves that period as it was: kind 5 sets 5 and 34 and keeps the third.
    auto periods = [&spec](int p1, int p2, int p3) {
        if (p1 >= 0) spec.m_period1 = static_cast<int16_t>(p1);
        if (p2 >= 0) spec.m_period2 = static_cast<int16_t>(p2);
        if (p3 >= 0) spec.m_period3 = static_cast<int16_t>(p3);
    };
    switch (kind) {
    case 5: periods(5, 34, -1); break;
    case 9: periods(14, 3, 3); break;
    case 10: periods(14, 3, -1); break;
    case 37: case 38: case 39: case 43: case 44: case 45: periods(1, -1, -1); break;
    case 41: periods(21, 2, -1); break;
    case 42: periods(14, -1, -1); break;
    case 53: periods(21, 250, 85); break;
    // Other kinds have no preset and keep the periods entered so far.
    default: break;
    }
}

int NewArray(CChartMacro& macro, int tf) {
    if (!ValidFrame(tf) || macro.GetArrayCount(tf) >= kMacroMaxCount) return -1;
    CArraySpec spec;
    // The number is the new count, so the array added to a frame with two is "Array 3".
    spec.m_name = Numbered("Array ", macro.m_arrays[tf].size() + 1);
    macro.m_arrays[tf].push_back(spec);
    return macro.GetArrayCount(tf) - 1;
}

// ---- Chart Views page ----

void PickViewColour(CChartMacro& macro, int tf, int view, int well, const VIEW_COLOURS& wells) {
    // While the option is on, a change in one well writes all three colours to every view of every
    // frame.
    if (macro.m_applyColorsToAll) {
        SetApplyColoursToAll(macro, true, wells);
        return;
    }
    CMacroSpec* v = macro.GetView(tf, view);
    if (!v) return;
    // Only the colour of the picked well is written; the view's other two stay.
    if (well == kWellBackground) v->SetBackground(wells.background);
    else if (well == kWellText) v->m_textColor = wells.text;
    else if (well == kWellGrid) v->m_gridColor = wells.grid;
}

void SetApplyColoursToAll(CChartMacro& macro, bool on, const VIEW_COLOURS& wells) {
    macro.m_applyColorsToAll = on ? 1 : 0;
    // Switching the option off leaves the views with the colours they already received.
    if (!on) return;
    for (auto& views : macro.m_views)
        for (CMacroSpec& v : views) {
            v.SetBackground(wells.background);
            v.m_textColor = wells.text;
            v.m_gridColor = wells.grid;
        }
}

// The codes stand for add (1124), remove (1125), move (1126) and rename (1127). False means the
// list was not changed.
bool ApplyListEdit(CChartMacro& macro, int tf, int code, int index, int newIndex, const std::string& text) {
    if (!ValidFrame(tf)) return false;
    std::vector<CMacroSpec>& views = macro.m_views[tf];
    const int n = static_cast<int>(views.size());
    switch (code) {
    case 1124: {
        if (n >= kMacroMaxCount) return false;
        CMacroSpec v;
        v.m_name = text;
        views.push_back(v);
        return true;
    }
    case 1125:
        if (index < 0 || index >= n) return false;
        views.erase(views.begin() + index);
        return true;
    case 1126: {
        if (index < 0 || index >= n || newIndex < 0 || newIndex >= n || index == newIndex) return false;
        // A copy is taken because erase destroys the original. newIndex is the place in the
        // finished list: moving 0 to 2 in A B C D leaves B C D, then gives B C A D. As newIndex is
        // below n, it is still a valid insert position after the erase.
        CMacroSpec moved = views[index];
        views.erase(views.begin() + index);
        views.insert(views.begin() + newIndex, moved);
        return true;
    }
    case 1127:
        if (index < 0 || index >= n) return false;
        views[index].m_name = text;
        return true;
    default:
        return false;
    }
}

// ---- Chart Sections page ----

int NewSection(CMacroSpec& view) {
    // Point and figure views take no added sections, and the count stops at kMacroMaxCount.
    if (view.IsPointFigure() || view.GetPaneCount() >= kMacroMaxCount) return -1;
    CPlotSpec pane;
    pane.m_name = Numbered("Section ", view.m_panes.size() + 1);
    view.m_panes.push_back(pane);
    return view.GetPaneCount() - 1;
}

// Returns the section to select next: the one that moved into the gap, or the new last one.
// Removing section 2 of three gives 1. The result is -1 for a bad index and also when no section
// is left.
int RemoveSection(CMacroSpec& view, int i) {
    if (i < 0 || i >= view.GetPaneCount()) return -1;
    view.m_panes.erase(view.m_panes.begin() + i);
    const int n = view.GetPaneCount();
    if (n == 0) return -1;
    return std::min(i, n - 1);
}

// Swaps the section with the one dir places away and returns where it ended up. At either end
// nothing moves and i comes back, so the selection can follow the result.
int MoveSection(CMacroSpec& view, int i, int dir) {
    const int j = i + dir;
    if (i < 0 || i >= view.GetPaneCount() || j < 0 || j >= view.GetPaneCount()) return i;
    std::swap(view.m_panes[i], view.m_panes[j]);
    return j;
}

// The frame and view are stored with the section because Paste passes its target's numbers to
// CanPaste for the decision.
void CPaneClipboard::Copy(const CPlotSpec& pane, int tf, int view) {
    m_pane.CopyFrom(pane);
    m_tf = tf;
    m_view = view;
    m_has = true;
}

// Appends a fresh copy and leaves the clipboard as it was, so one Copy can serve several pastes.
int CPaneClipboard::Paste(CMacroSpec& target, int tf, int view) const {
    if (!CanPaste(tf, view) || target.IsPointFigure() || target.GetPaneCount() >= kMacroMaxCount) return -1;
    CPlotSpec copy;
    copy.CopyFrom(m_pane);
    target.m_panes.push_back(copy);
    return target.GetPaneCount() - 1;
}

// ---- Chart Items page ----

int PlotTypeEntry(int style) {
    // The position in kPlotTypeStyles is the list entry, which need not equal the style number. A
    // style outside that list gives -1.
    for (int i = 0; i < 9; ++i)
        if (kPlotTypeStyles[i] == style) return i;
    return -1;
}

const char* PlotStyleName(int style) {
    static const char* const names[11] = {"Open High Low Close", "Line", "Bars", "Departure", "Trading Bands",
                                          "KESTRO Point & Figure", "Custom Point & Figure", "Hash Line",
                                          "Flat Line", "Point", "Directional Bars"};
    return style >= 0 && style < 11 ? names[style] : "";
}

// Indexed by stored key, not by list entry: keys 5 to 10 have names here although InputEntries
// doesn't offer them.
const char* BaseSeriesName(int key) {
    static const char* const names[12] = {"Close",     "Open",      "High",      "Low",
                                          "Volume",    "Upper Band", "Lower Band", "Average 1",
                                          "Average 2", "Average 3",  "Volume Average", "RS Rank"};
    return key >= 0 && key < 12 ? names[key] : "";
}

ITEM_CONTROLS ItemControlsFor(int style) {
    ITEM_CONTROLS c;
    switch (style) {
    case kPlotOhlc:
        break;
    case kPlotLine: case kPlotFlatLine: case kPlotTradingBands:
        // Trading bands share the width control with the two line styles but have no indicator to
        // choose.
        c.indicator = style != kPlotTradingBands;
        c.widthEnabled = true;
        break;
    case kPlotBars: case kPlotDirectionalBars: case kPlotDeparture:
        c.indicator = true;
        c.positive = true;
        c.negative = true;
        c.fillStyles = true;
        c.styleEnabled = true;
        // Filled styles show no width control; they use the fill styles instead, and only
        // Departure adds a gradient.
        c.widthShown = false;
        c.gradient = style == kPlotDeparture;
        break;
    case kPlotHashLine:
        c.valueShown = true;
        c.styleEnabled = true;
        c.widthEnabled = true;
        break;
    case kPlotPoint:
        c.indicator = true;
        break;
    default:
        break;
    }
    return c;
}

std::string ItemLabel(const CChartMacro& macro, int tf, const PLOT_ITEM& item) {
    std::string label = PlotStyleName(item.style);
    // These styles are labelled by name alone, the same three that get no indicator control.
    if (item.style == kPlotOhlc || item.style == kPlotTradingBands || item.style == kPlotHashLine) return label;
    const int key = item.source1;
    if (key >= kArrayKeyBase) {
        // A key whose array isn't found leaves just the style name. Otherwise the label reads like
        // "Line - Array 1".
        if (const CArraySpec* a = macro.GetArray(tf, key - kArrayKeyBase)) label += " - " + a->m_name;
    } else if (key >= 0) {
        label += std::string(" - ") + BaseSeriesName(key);
    }
    return label;
}

std::vector<std::string> IndicatorEntries(const CChartMacro& macro, int tf) {
    // Passing the full count lifts the earlier-arrays limit, since an item may plot any array of
    // the frame.
    return InputEntries(macro, tf, macro.GetArrayCount(tf));
}

void ChooseLineStyle(PLOT_ITEM& item, int entry) {
    item.penStyle = static_cast<int16_t>(entry);
    // A pen style other than 0 goes only with width 1, so a width of 2 or more is brought back to
    // 1. ChooseWidth keeps the same rule from the other side.
    if (entry >= 1 && item.width - 1 >= 1) item.width = 1;
}

void ChooseWidth(PLOT_ITEM& item, int entry) {
    // Entry 0 is width 1: entry 2 stores width 3 and sets the pen style to 0, while entry 0 leaves
    // the style alone.
    item.width = static_cast<int16_t>(entry + 1);
    if (entry >= 1 && item.penStyle >= 1) item.penStyle = 0;
}

void SetBorder(PLOT_ITEM& item, bool checked, uint32_t wellColour) {
    // The "no border" state is a special colour value, so clearing the box drops the earlier
    // border colour.
    item.borderColor = checked ? wellColour : kNoBorder;
}

// Null pointers are accepted and refused with -1, so results of CurrentView and CurrentSection can
// be passed straight in.
int NewItem(CMacroSpec* view, CPlotSpec* pane) {
    if (!view || !pane || view->IsPointFigure() || pane->GetItemCount() >= kMacroMaxCount) return -1;
    pane->m_items.push_back(PLOT_ITEM{});
    return pane->GetItemCount() - 1;
}

// Reads the leading number and ignores what follows: "2.5x" gives 2.5. Text without a number,
// values out of range such as "1e999", and "inf" or "nan" give 0.
double ParseDecimal(const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtod sets errno only on failure, so an old ERANGE would otherwise reject a good number.
    errno = 0;
    const double v = std::strtod(begin, &end);
    if (end == begin || errno == ERANGE || !std::isfinite(v)) return 0.0;
    return v;
}

} // namespace macroedit
