/*
 * Carries monitor and column settings between CPricewallCore and plain value structs that a
 * property sheet can edit. FillMonitorSheet copies the settings out, the Fields functions move
 * field ids between the chosen and the available list, and ApplyMonitorSheet writes the values
 * back, then has the view measure, lay out and repaint. Several controls list their choices in
 * another order than the stored numbers, so each conversion on the way out has its inverse on the
 * way in, and the two must be changed together.
 */
#include "libs/pricewall/MonitorProps.h"

#include "libs/pricewall/AlarmInfo.h"
#include "libs/pricewall/QuoteFields.h"

#include <algorithm>
#include <cstdio>

// Preset 30 is shown fourth, which shifts the later ones by one: index 3 gives 30, index 4 gives 3
// and index 5 gives 4. A negative index, as for no selection, gives preset 0.
int PresetFromComboIndex(int index) {
    if (index < 0) return 0;
    if (index <= 2) return index;
    if (index == 3) return 30;
    return std::min(index - 1, kQuotePresetCount - 1);
}

// The inverse of PresetFromComboIndex: 30 gives 3, 3 gives 4, and negative presets fall to 0.
int ComboIndexFromPreset(int preset) {
    if (preset <= 2) return std::max(preset, 0);
    if (preset == 30) return 3;
    return preset + 1;
}

std::vector<std::string> PresetComboTexts() {
    std::vector<std::string> texts;
    for (int i = 0; i < kQuotePresetCount; ++i) texts.emplace_back(QuotePresetName(PresetFromComboIndex(i)));
    return texts;
}

// Items 6 and 7 carry their threshold in the text, so they must be built again when a percentage
// changes: 5 gives "5 Pct Gainer".
std::string AlarmItemText(int item, int gainerPct, int loserPct) {
    char text[48];
    if (item == 6) {
        std::snprintf(text, sizeof text, "%d Pct Gainer", gainerPct);
        return text;
    }
    if (item == 7) {
        std::snprintf(text, sizeof text, "%d Pct Loser", loserPct);
        return text;
    }
    return AlarmKindName(item);
}

namespace {

// Indexed by colour well, in the same order as the sheet's `colors`. The up and down text colours
// each appear twice, at 3 and 4 and at 6 and 7.
COLORREF MonitorData::*const kColourMembers[10] = {
    &MonitorData::m_crBack,     &MonitorData::m_crText,       &MonitorData::m_crUpBack,
    &MonitorData::m_crUpText,   &MonitorData::m_crUpText,     &MonitorData::m_crDownBack,
    &MonitorData::m_crDownText, &MonitorData::m_crDownText,   &MonitorData::m_crNoVolBack,
    &MonitorData::m_crNoVolText};
// The "-Tick" wells (4 and 7) open with the up and down text colours and
// write nothing back.
bool WritesBack(int well) { return well != 4 && well != 7; }

// Leaves the available fields in ascending id order, whatever order the chosen ones are in.
void RebuildAvailable(MonitorSheetValues& v) {
    v.available.clear();
    for (unsigned short f = 0; f < kQuoteFieldCount; ++f)
        if (std::find(v.userFields.begin(), v.userFields.end(), f) == v.userFields.end()) v.available.push_back(f);
}

// Takes the items at `sel` out of `from`, in list order.
std::vector<unsigned short> Take(std::vector<unsigned short>& from, std::vector<int> sel) {
    std::sort(sel.begin(), sel.end());
    // A repeated index would otherwise take its item twice and then erase a neighbour as well.
    sel.erase(std::unique(sel.begin(), sel.end()), sel.end());
    std::vector<unsigned short> taken;
    for (int i : sel)
        if (i >= 0 && i < static_cast<int>(from.size())) taken.push_back(from[static_cast<std::size_t>(i)]);
    // Erased from the highest index down, so the lower ones still point at the right items:
    // indexes 3 and 1 of {a, b, c, d} leave {a, c}.
    for (auto it = sel.rbegin(); it != sel.rend(); ++it)
        if (*it >= 0 && *it < static_cast<int>(from.size())) from.erase(from.begin() + *it);
    return taken;
}

} // namespace

// Not a pure read: it lowers too large grid settings in the monitor itself and, with the alarms
// page, clears m_bAlarmSettingsChanged.
MonitorSheetValues FillMonitorSheet(CPricewallCore& m, bool alarmsPage) {
    m.m_nGridType = std::min(m.m_nGridType, 2);
    m.m_nGridLines = std::min(m.m_nGridLines, 1);
    MonitorSheetValues v;
    v.type = m.m_bSeparateLists ? 2 : (m.m_cellMatrix.IsFixed(0) == 1 ? 1 : 0);
    v.title = m.m_strTitle.substr(0, kMonitorTitleMax);
    v.priceFormat = m.m_nPriceFormat;
    // The list runs opposite to the stored value: grid type 2 is index 0 and type 0 is index 2.
    // The upper limit set at the top keeps the index from going negative.
    v.gridTypeIndex = 2 - std::max(0, m.m_nGridType);
    v.gridPlaceIndex = 1 - std::max(0, m.m_nGridLines);
    v.fieldHeadings = m.m_bFieldHeadings;
    v.colHeadings = m.m_bColHeadings;
    v.alertFlags = m.m_bAlertFlags;
    v.summaryData = m.m_bSummaryData;
    v.activityMeters = m.m_bActivityMeters;
    v.preset = m.m_nQuoteFormat;
    v.userFields = m.m_userFields;
    RebuildAvailable(v);
    for (int i = 0; i < 10; ++i) v.colors[static_cast<std::size_t>(i)] = m.*kColourMembers[i];
    v.alarmsPage = alarmsPage;
    if (alarmsPage) {
        for (int i = 0; i < 17; ++i) v.alarmFlags[static_cast<std::size_t>(i)] = m.m_autoAlarms[static_cast<std::size_t>(i)] != 0;
        v.avgVolMultiple = m.m_fAvgVolMultiple;
        v.blockSize = m.m_nBlockSize;
        v.bidSizeLimit = m.m_nBidSizeLimit;
        v.askSizeLimit = m.m_nAskSizeLimit;
        v.gainerPct = m.m_nGainerPct;
        v.loserPct = m.m_nLoserPct;
        v.alarmsToTicker = m.m_bAlarmsToTicker;
        m.m_bAlarmSettingsChanged = false;
    }
    v.folder = m.m_strFolder;
    if (const CQuoteCellList* l = m.m_cellMatrix.List(0)) {
        v.listFile = l->m_strListFile;
        v.fromFile = l->m_bFromFile;
        v.reload = l->m_bReloadIfAltered;
        v.saveChanges = l->m_bSaveListChanges;
    }
    return v;
}

void ApplyMonitorSheet(CPricewallCore& m, const MonitorSheetValues& v) {
    if (v.type == 1) {
        // The monitor and its cell matrix each hold this flag, and every branch sets both to the
        // same value.
        m.m_bSeparateLists = m.m_cellMatrix.m_bSeparate = false;
        m.m_cellMatrix.SetLayout(1, 0);
    } else if (v.type == 2) {
        m.m_bSeparateLists = m.m_cellMatrix.m_bSeparate = true;
    } else {
        m.m_bSeparateLists = m.m_cellMatrix.m_bSeparate = false;
        m.m_cellMatrix.SetLayout(0, 0);
        // The list file settings are written back only for type 0, the one type for which
        // LoadPageEnabled can return true.
        if (CQuoteCellList* l = m.m_cellMatrix.List(0)) {
            l->m_strListFile = v.listFile;
            l->m_bFromFile = v.fromFile;
            l->m_bReloadIfAltered = v.reload;
            l->m_bSaveListChanges = v.saveChanges;
        }
    }
    m.m_bColHeadings = v.colHeadings;
    m.m_bAlertFlags = v.alertFlags;
    m.m_bFieldHeadings = v.fieldHeadings;
    m.m_bActivityMeters = v.activityMeters;
    m.m_bSummaryData = v.summaryData;
    if (v.title.empty()) {
        m.m_strTitle.clear();
    } else {
        m.m_strTitle = v.title.substr(0, kMonitorTitleMax);
        m.View().SetWindowText(m.m_strTitle);
    }
    m.m_nPriceFormat = v.priceFormat;
    m.m_nGridType = std::clamp(2 - v.gridTypeIndex, 0, 2);
    m.m_nGridLines = std::clamp(1 - v.gridPlaceIndex, 0, 1);
    // Wells 4 and 7 share a member with the well before them. Written back, they would overwrite a
    // colour just chosen in well 3 or 6.
    for (int i = 0; i < 10; ++i)
        if (WritesBack(i)) m.*kColourMembers[i] = v.colors[static_cast<std::size_t>(i)];
    m.m_nQuoteFormat = std::clamp(v.preset, 0, kQuotePresetCount - 1);
    m.m_userFields = v.userFields;
    // Without the alarms page these values were never filled from the monitor, and storing them
    // would replace its alarm settings.
    if (v.alarmsPage) {
        for (int i = 0; i < 17; ++i) m.m_autoAlarms[static_cast<std::size_t>(i)] = v.alarmFlags[static_cast<std::size_t>(i)] ? 1 : 0;
        m.m_nGainerPct = v.gainerPct;
        m.m_nLoserPct = v.loserPct;
        m.m_bAlarmsToTicker = v.alarmsToTicker;
        m.m_fAvgVolMultiple = v.avgVolMultiple;
        m.m_nBlockSize = v.blockSize;
        m.m_nBidSizeLimit = v.bidSizeLimit;
        m.m_nAskSizeLimit = v.askSizeLimit;
    }
    // The order matters: the layout is worked out from the cell size that the format step
    // measures, and the repaint needs both.
    m.View().RecalcFormat();
    m.View().RecalcLayout();
    m.View().InvalidateAll();
    m.SendMonitorNotify(PWN_NEWLABEL);
    m.m_bModified = true;
}

bool AlarmSettingsChanged(const MonitorSheetValues& a, const MonitorSheetValues& b) {
    return a.alarmsPage && (a.alarmFlags != b.alarmFlags || a.avgVolMultiple != b.avgVolMultiple ||
                            a.gainerPct != b.gainerPct || a.loserPct != b.loserPct);
}

// Added fields follow their order in the available list, not the order in which they were
// selected.
void FieldsAdd(MonitorSheetValues& v, const std::vector<int>& sel) {
    for (unsigned short f : Take(v.available, sel)) v.userFields.push_back(f);
}

void FieldsInsert(MonitorSheetValues& v, const std::vector<int>& selAvailable, const std::vector<int>& selSelected) {
    if (selSelected.empty()) return;
    const int at = *std::min_element(selSelected.begin(), selSelected.end());
    // Checked before Take, which already removes the fields from the available list; returning
    // later would lose them. Inserting field 5 with positions 2 and 1 selected turns {0, 4, 9}
    // into {0, 5, 4, 9}.
    if (at < 0 || at > static_cast<int>(v.userFields.size())) return;
    const std::vector<unsigned short> moved = Take(v.available, selAvailable);
    v.userFields.insert(v.userFields.begin() + at, moved.begin(), moved.end());
}

// Removed fields go to the end of the available list, so it is no longer in id order until
// RebuildAvailable runs.
void FieldsRemove(MonitorSheetValues& v, const std::vector<int>& sel) {
    for (unsigned short f : Take(v.userFields, sel)) v.available.push_back(f);
}

void FieldsAddAll(MonitorSheetValues& v) {
    v.userFields.insert(v.userFields.end(), v.available.begin(), v.available.end());
    v.available.clear();
}

void FieldsClearAll(MonitorSheetValues& v) {
    v.userFields.clear();
    RebuildAvailable(v);
}

// The states are filled by position, so this order must match the members of AlarmControlStates.
AlarmControlStates AlarmControlsEnabled(const std::array<bool, 17>& flags) {
    return {flags[6], flags[7], flags[16]};
}

LoadPageStates LoadPageEnabled(int type, bool fromFile) { return {type == 0, type == 0 && fromFile}; }

ColumnSheetValues FillColumnSheet(const CPricewallCore& m, int col) {
    ColumnSheetValues v;
    v.heading = m.m_cellMatrix.Heading(col, false);
    if (const CQuoteCellList* l = m.m_cellMatrix.List(col)) {
        v.listFile = l->m_strListFile;
        v.fromFile = l->m_bFromFile;
    }
    return v;
}

void ApplyColumnSheet(CPricewallCore& m, int col, const ColumnSheetValues& v) {
    // Without a list for the column nothing is stored, not even the heading, yet the monitor is
    // still marked modified and repainted.
    if (CQuoteCellList* l = m.m_cellMatrix.List(col)) {
        m.m_cellMatrix.SetHeading(col, v.heading);
        l->m_strListFile = v.listFile;
        l->m_bFromFile = v.fromFile;
    }
    m.m_bModified = true;
    m.View().InvalidateAll();
}

std::string ProgressPercentText(int low, int high, int pos) {
    // Widened first, because the difference of two ints and the product with 100 can exceed an
    // int.
    const long long span = static_cast<long long>(high) - low;
    long long value = span == 0 ? 0 : (static_cast<long long>(pos) - low) * 100 / span;
    // Exactly 100 is kept, while larger results wrap: on a range of 0 to 200, position 50 gives
    // 25%, 200 gives 100% and 300 gives 50%. An empty range gives 0%.
    if (value != 100) value %= 100;
    char text[32];
    std::snprintf(text, sizeof text, "%lld%c", value, '%');
    return text;
}
