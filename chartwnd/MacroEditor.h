#pragma once
// The chart macro editor without a window toolkit: the sheet's working copy
// of the macro and the time frame, view and section its four pages share,
// and every decision of the pages (Chart Views, Chart Sections, Chart Items,
// Indicators). The windows (MacroEditorWnd.cpp) show these values and
// forward their controls' events here.
#include "series/ChartMacro.h"

#include <cstdint>
#include <string>
#include <vector>

namespace macroedit {

inline constexpr const char* kTimeFrameNames[kMacroTimeFrames] = {"Daily", "Weekly", "Monthly", "1 Min",
                                                                   "5 Min", "15 Min", "Hourly"};

// The pages, in the order the sheet adds them.
enum Page { kPageViews = 0, kPageSections = 1, kPageItems = 2, kPageIndicators = 3, kPageCount = 4 };

// The function-key command that shows view `view` of time frame `tf`
// (33025 + view daily, 33125 weekly, ...); 0 for a time frame out of range.
int ViewCommandId(int tf, int view);

// The sheet: a working copy of the macro and what the pages share.
class CMacroEditSheet {
public:
    explicit CMacroEditSheet(const CChartMacro& current);

    CChartMacro m_macro;
    int m_timeFrame = 0;
    int m_view = 0;
    int m_section = 0;
    bool m_modified[kPageCount] = {};
    // Apply was pressed: Cancel reads "Close".
    bool m_applied = false;

    void MarkModified(Page page) { m_modified[page] = true; }
    bool AnyModified() const;
    // Apply Now: the working macro's content into `target`, every page not
    // modified; returns the function-key command of the current time frame
    // and view (0 when none).
    int Apply(CChartMacro& target);
    // OK: the content into `target`, which is marked modified.
    void Ok(CChartMacro& target);

    // The current view and section, or null when they are out of range.
    CMacroSpec* CurrentView();
    CPlotSpec* CurrentSection();
};

// ---- Indicators page ----

// What the controls of one study kind show: enabled units, inputs and
// value, and the three units labels.
struct ARRAY_CONTROLS {
    bool units[3] = {};
    bool input1 = false;
    bool input2 = false;
    bool value = false;
    std::string labels[3] = {"Units (1):", "Units (2):", "Units (3):"};
};
ARRAY_CONTROLS ArrayControlsFor(int kind);
// The study kind names of the "Formula:" combo (54 entries).
const std::vector<std::string>& StudyKindNames();
// Input combo entries: 0-4 keys 0-4, 5 key 11 (RS Rank), 6 + j array j.
int InputEntryToKey(int entry);
// The entry a key selects; -1 for a key no entry shows.
int InputKeyToEntry(int key);
// The entries of the input combos of array `index` of frame `tf`: the six
// base entries, then the names of the arrays before it.
std::vector<std::string> InputEntries(const CChartMacro& macro, int tf, int index);
// Stores the kind and the periods some kinds start with.
void ChooseKind(CArraySpec& spec, int kind);
// Appends "Array n" with the defaults; returns its index (-1 when full).
int NewArray(CChartMacro& macro, int tf);

// ---- Chart Views page ----

enum ColourWell { kWellBackground = 1040, kWellText = 1307, kWellGrid = 1308 };
struct VIEW_COLOURS {
    uint32_t background = 0x800000;
    uint32_t text = 0xFFFFFF;
    uint32_t grid = 0x008000;
};
// A colour picked in well `well`: into every view of every frame when the
// apply-colours flag is set (all three colours), else the one colour of view
// `view`.
void PickViewColour(CChartMacro& macro, int tf, int view, int well, const VIEW_COLOURS& wells);
// "Apply Colors To All Views" toggled.
void SetApplyColoursToAll(CChartMacro& macro, bool on, const VIEW_COLOURS& wells);
// The list editor's notifications: 1124 new (appends a default view named
// `text`), 1125 deleted, 1126 moved (from -> to), 1127 renamed. False when
// nothing changed.
bool ApplyListEdit(CChartMacro& macro, int tf, int code, int index, int newIndex, const std::string& text);

// ---- Chart Sections page ----

// Top and bottom spins: 0-1000 in steps of 50 a click.
inline constexpr int kSectionSpinStep = 50;
// Appends "Section n"; returns its index, -1 in a point & figure view.
int NewSection(CMacroSpec& view);
// Removes pane i; returns the selection after it (-1 when none is left).
int RemoveSection(CMacroSpec& view, int i);
// Swaps pane i with the one above (dir -1) or below (+1); returns where it is.
int MoveSection(CMacroSpec& view, int i, int dir);

class CPaneClipboard {
public:
    void Copy(const CPlotSpec& pane, int tf, int view);
    bool CanPaste(int tf, int view) const { return m_has && tf == m_tf && view != m_view; }
    // Appends the copy to `target`; returns its index, -1 when refused.
    int Paste(CMacroSpec& target, int tf, int view) const;

private:
    bool m_has = false;
    CPlotSpec m_pane;
    int m_tf = -1;
    int m_view = -1;
};

// ---- Chart Items page ----

// "Plot Type:" entry i = style kPlotTypeStyles[i] (5 and 6 not offered).
inline constexpr int kPlotTypeStyles[9] = {0, 1, 2, 3, 4, 7, 8, 9, 10};
// The entry of a style; -1 for a style not offered (the combo keeps what it
// shows).
int PlotTypeEntry(int style);
const char* PlotStyleName(int style);
const char* BaseSeriesName(int key);

struct ITEM_CONTROLS {
    bool indicator = false;      // the indicator combo enabled
    bool valueShown = false;     // the "Value:" edit in its place
    bool positive = false;       // label "Positive:" instead of "Color:"
    bool negative = false;       // negative well and border check enabled
    bool fillStyles = false;     // fill-style combo shown instead of the line styles
    bool styleEnabled = false;
    bool widthShown = true;
    bool widthEnabled = false;
    bool gradient = false;
};
ITEM_CONTROLS ItemControlsFor(int style);
// The items list entry: the style's name, " - " and the series' name.
std::string ItemLabel(const CChartMacro& macro, int tf, const PLOT_ITEM& item);
// The indicator entries of frame tf: the six base entries and the arrays.
std::vector<std::string> IndicatorEntries(const CChartMacro& macro, int tf);
// Line style entry chosen (width entry = width - 1).
void ChooseLineStyle(PLOT_ITEM& item, int entry);
void ChooseWidth(PLOT_ITEM& item, int entry);
// Border check box: -1 when unchecked, else the well's colour.
void SetBorder(PLOT_ITEM& item, bool checked, uint32_t wellColour);
// Appends a default item; -1 in a point & figure view or without a pane.
int NewItem(CMacroSpec* view, CPlotSpec* pane);

// Parses a decimal number as the pages' edits do: invalid text gives 0.
double ParseDecimal(const std::string& text);

} // namespace macroedit
