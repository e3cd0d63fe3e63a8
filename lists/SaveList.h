#pragma once
// The "Save Stock List" dialog's core (CSaveListModel) and the one save
// sequence every caller runs after its OK (RunSaveListSequence).
//
// The dialog names a server list and sets its stored properties: title,
// name (at most 14 characters), type, access, the "Send To" switch, the
// daily history with its chart band (colour, shading, shown only while the
// list is active) and the stop loss. For a stored list it also edits the
// list's filter alarms and can make the list the user's default or the one
// "Tag All" uses. The window (listbar/SaveListDlg) shows this model; every
// server call of the dialog is made here, through CallBuilder, on the server
// session CISList uses.
//
// Writing: a list of another owner is written only when it is shared
// (access 1); "shared d&e" (4) opens read-only like the other access codes.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/ResultSet.h"

class CISList;

// One entry of the type or access combo.
struct SAVE_LIST_ENTRY {
    std::string text;
    int id = 0;
};

// One row of the filter-alarm grid.
struct SAVE_LIST_ALARM {
    std::string filterName;
    int filterId = 0;  // 0: the reply has no "filter_id"
    bool onTrue = false;   // "Alarm - TRUE"
    bool onFalse = false;  // "Alarm - FALSE"
};

// The controls of the dialog, by their template ids.
namespace savelist {
enum : int {
    kTitle = 1007,
    kName = 1083,
    kType = 1796,
    kAccess = 1875,
    kSendTo = 1980,
    kSaveAs = 1316,
    kMakeDefault = 2045,
    kTagAll = 2048,
    kTabs = 1307,
    kHistory = 1904,
    kBandOnlyWhenActive = 2040,
    kShadeChart = 2039,
    kBandColorLabel = 2041,
    kBandColor = 2030,
    kStopLossLabel = 2057,
    kStopLoss = 1891,
    kStopLossSpin = 1892,
    kPercentLabel = 2059,
    kAlarmGrid = 2150,
    // The alarm grid's menu.
    kShowDefaultFilterItems = 36928,
    kShowAllFilterItems = 36929,
    kClearFilterAlarms = 36930,
};
}  // namespace savelist

class CSaveListModel {
public:
    static constexpr int kDefaultBandColor = 0x00FFFF00;
    static constexpr int kNameLength = 14;

    CSaveListModel();
    ~CSaveListModel();

    // Fills the members from a list (title, name, access, type, editable,
    // id, history, send-to, band flags, stop loss, colour).
    void FillFrom(const CISList& list);

    // ----- opening -----
    // The colour default, the combos' entries ("lookup('Access')",
    // "lookup('List Type')", or the fixed entries without a reply) and the
    // access the dialog opened with.
    void Open();
    std::string Caption() const;
    // The entry index of an id, -1 when no entry has it.
    static int IndexOfId(const std::vector<SAVE_LIST_ENTRY>& entries, int id);
    // Whether a control of the dialog is enabled now.
    bool IsEnabled(int controlId) const;
    // The history page's controls follow the daily history switch.
    static bool IsHistoryControl(int controlId);

    // ----- OK -----
    // Takes the combos' selections (-1: none) and the colour. When the user
    // chose Public for a list that was not public, `askPublic` is asked; on
    // No the access selection becomes the first entry with id 2 (the first
    // entry when none) and false is returned: the dialog stays open.
    bool Accept(int typeIndex, int accessIndex, int* accessIndexOut, const std::function<bool()>& askPublic);

    // ----- buttons -----
    void MakeDefault();
    void TagAllSubstitute();
    // The list chosen by the select-list dialog's save mode (id < 1: none).
    struct CHOSEN_LIST {
        int listId = -1;
        std::string title, name, rights;
        int history = 0, sendTo = 0, listType = 0;
    };
    // Takes a chosen list; the access entry index that begins with its
    // rights text (-1 to leave the combo as it is).
    int TakeChosenList(const CHOSEN_LIST& chosen);

    // ----- filter alarms -----
    void LoadFilterAlarms();
    // The user set (`checked`) or cleared a check box of row `row` (0-based),
    // column 2 ("Alarm - TRUE") or 3 ("Alarm - FALSE"). True when the change
    // was taken (and stored for a stored list): Cancel then reads "Close".
    bool SetAlarm(int row, int column, bool checked);
    void ShowAllFilterItems(bool all);
    void ClearFilterAlarms();
    const std::vector<SAVE_LIST_ALARM>& Alarms() const { return m_alarms; }

    // ----- members, in and out -----
    std::string m_title;
    std::string m_name;
    int m_history = 0;
    int m_sendTo = 0;
    int m_bandOnlyWhenActive = 0;
    int m_shadeChart = 0;
    int m_stopLossPct = 0;
    int m_propertiesMode = 0;
    int m_saveAsMode = 0;
    int m_typeLocked = 0;
    int m_access = 0;
    int m_initialAccess = 0;
    int m_listType = 0;
    int m_editable = 1;
    int m_listId = 0;
    int m_bandColor = 0;
    int m_makeDefaultPending = 0;
    int m_tagAllPending = 0;
    int m_alarmsLoaded = 0;
    int m_showAllFilterItems = 0;
    std::vector<SAVE_LIST_ENTRY> m_accessEntries;
    std::vector<SAVE_LIST_ENTRY> m_typeEntries;

private:
    std::vector<SAVE_LIST_ENTRY> LookUp(const char* name, const char* textColumn, const char* idColumn,
                                        std::vector<SAVE_LIST_ENTRY> fallback);
    std::unique_ptr<CResultSet> m_filterItems;
    std::vector<SAVE_LIST_ALARM> m_alarms;
};

// Who runs the save sequence.
enum class SaveListCaller {
    SaveActive,   // File > Save > List (34096) and the save question
    Properties,   // the list bar's Properties
    SaveAs,       // the list bar's Save As: set 1, the list becomes editable
    DocManager,   // the document manager's Properties over a loaded list
};

struct SAVE_LIST_OUTCOME {
    bool written = false;     // work_list_save was sent
    int listId = 0;           // the list's id afterwards (0: none)
    bool showTitle = false;   // the list combo shows the title
    std::string failure;      // the server's error text of a failed save
};

// Whether the list may be written: its owner's (editable) or shared.
bool MayWriteList(bool editable, int access);

// The sequence after the dialog's OK, over `list` (which takes the dialog's
// values when it has an id). The server's error text of a failed save is
// returned, not shown.
SAVE_LIST_OUTCOME RunSaveListSequence(CISList& list, const CSaveListModel& dialog, SaveListCaller caller);

// The name a list is stored under: the dialog's name, else the title; a
// title longer than 14 characters loses its blanks and then, when still
// longer, is cut to 14.
std::string SaveListName(const std::string& name, const std::string& title);
