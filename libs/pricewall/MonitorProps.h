#pragma once
// The values of the monitor's property sheet ("Quote Monitor Properties":
// General, Fields, Colors, Alarms, Load) and of "Column Properties", with
// what the pages decide: the combo mappings, the field lists' buttons, which
// controls are enabled, and filling the sheet from a monitor and applying it
// back (on OK and on Apply Now). The sheet works on these copies; Cancel
// keeps nothing.
#include "libs/pricewall/PricewallCore.h"

#include <array>
#include <string>
#include <vector>

constexpr std::size_t kMonitorTitleMax = 32;

struct MonitorSheetValues {
    // General
    int type = 0;  // 0 Auto Fill / Sort, 1 Fixed Position, 2 separate lists
    int rows = 0, cols = 0;  // shown, no effect
    std::string title;
    int priceFormat = 0;
    int gridTypeIndex = 0;   // "3D", "Thin Lines", "No Grid"
    int gridPlaceIndex = 0;  // "Vertical", "Vert and Horiz"
    bool fieldHeadings = false, colHeadings = false, alertFlags = true, summaryData = false,
         activityMeters = false;
    // Fields
    int preset = 1;
    std::vector<unsigned short> userFields;
    std::vector<unsigned short> available;
    // Colors: the ten wells in page order (Backgrnd, Text, Up Backgrnd, Up
    // Text, Up Text (-Tick), Down Backgrnd, Down Text, Dn Text (-Tick),
    // Zero Vol Back, Zero Vol Text).
    std::array<COLORREF, 10> colors{};
    // Alarms (only when the page is in the sheet)
    bool alarmsPage = false;
    std::array<bool, 17> alarmFlags{};
    float avgVolMultiple = 2.0f;
    int blockSize = 0, bidSizeLimit = 0, askSizeLimit = 0;
    int gainerPct = 5, loserPct = 5;
    bool alarmsToTicker = true;
    // Load
    std::string folder, listFile;
    bool fromFile = false, reload = true, saveChanges = false;
};

// The preset of a "Quote Format:" combo index and back: index 3 is preset
// 30, indexes 4-30 are presets 3-29.
int PresetFromComboIndex(int index);
int ComboIndexFromPreset(int preset);
// The combo's texts in order.
std::vector<std::string> PresetComboTexts();
// The Alarms page's check-list item text.
std::string AlarmItemText(int item, int gainerPct, int loserPct);

// Fills the sheet from the monitor. First the monitor's grid type is limited
// to 2 and its grid lines to 1 (kept whether or not the sheet is
// confirmed).
MonitorSheetValues FillMonitorSheet(CPricewallCore& m, bool alarmsPage);
// Applies the sheet (OK and Apply Now): type, options, title (at most 32
// bytes), formats, colours, fields, alarm settings when the page was in the
// sheet; then the format, layout, repaint, PWN_NEWLABEL, modified.
void ApplyMonitorSheet(CPricewallCore& m, const MonitorSheetValues& v);
// After OK: whether an alarm setting changed against the filled copy.
bool AlarmSettingsChanged(const MonitorSheetValues& filled, const MonitorSheetValues& now);

// Fields page buttons. `sel` are indexes into the list they name.
void FieldsAdd(MonitorSheetValues& v, const std::vector<int>& selAvailable);
void FieldsInsert(MonitorSheetValues& v, const std::vector<int>& selAvailable, const std::vector<int>& selSelected);
void FieldsRemove(MonitorSheetValues& v, const std::vector<int>& selSelected);
void FieldsAddAll(MonitorSheetValues& v);
void FieldsClearAll(MonitorSheetValues& v);
// The field lists are enabled for preset 0 only.
inline bool FieldListsEnabled(int preset) { return preset == 0; }

// Alarms page: gainer controls by item 6, loser by item 7, the average
// volume multiple by item 16.
struct AlarmControlStates {
    bool gainer = false, loser = false, avgVol = false;
};
AlarmControlStates AlarmControlsEnabled(const std::array<bool, 17>& flags);

// Load page: the from-file box is enabled for type 0 only; the file edit,
// its label and the hidden boxes for type 0 with the box checked.
struct LoadPageStates {
    bool fromFileBox = false, fileEdit = false;
};
LoadPageStates LoadPageEnabled(int type, bool fromFile);

// "Column Properties" of the current column.
struct ColumnSheetValues {
    std::string heading, listFile;
    bool fromFile = false;
};
ColumnSheetValues FillColumnSheet(const CPricewallCore& m, int col);
void ApplyColumnSheet(CPricewallCore& m, int col, const ColumnSheetValues& v);

// The progress box's percentage, "%d%%": (pos - low) x 100 / (high - low),
// the value itself at 100, otherwise modulo 100.
std::string ProgressPercentText(int low, int high, int pos);
