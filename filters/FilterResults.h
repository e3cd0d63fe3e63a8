#pragma once
// The filter results of one security and its filter alarms, without windows:
// which items of the user's server filters the security passes, the rows the
// "Filter Results" pane shows, and the alarm calls its check boxes and menu
// send. The pane (filterwnd/FilterResultsWnd.h) forwards its cells here.
//
// A security is named by its id when that is 1 or more, else by the nested
// fn_security_id('symbol',NULL). Alarms of the kind 'FILTER_ITEM' are kept
// per security; the security number 0 holds the user's alarm defaults.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CResultSet;

namespace filterresults {

// Column numbers of the pane's grid (1-based, as the grid reports them).
enum { kColTitle = 1, kColState, kColShowHistory, kColBandColor, kColAlarmTrue, kColAlarmFalse, kColId, kColumns = 7 };
// Colour wells a display creates at most.
inline constexpr int kMaxWells = 120;
// Results mode 2 shows every item; any other value only the passed ones.
inline constexpr int kModeAll = 2;

// Default band colour of history row n (COLORREF, red in the low byte).
std::uint32_t DefaultColour(int n);

struct SECURITY {
    std::string symbol;
    int id = -1;
};

// ----- call texts (through the call builder)
std::string ViewSecurityCall(const SECURITY& sec, bool all);
// One alarm of the security on an item: 'Y' raises it when the item turns
// TRUE, 'N' when it turns FALSE.
std::string AlarmSetCall(const SECURITY& sec, int item, bool onTrue);
std::string AlarmDeleteCall(const SECURITY& sec, int item);
// Every alarm of the security.
std::string AlarmDeleteAllCall(const SECURITY& sec);
std::string DefaultsViewCall();
std::string DefaultSetCall(int item, bool onTrue);
std::string DefaultDeleteCall(int item);
std::string DefaultsClearCall();
std::string ClearEverySecurityCall();

// ----- one display
struct ROW {
    int filterId = 0;
    std::string title;
    std::string state;       // "TRUE", "FALSE" or empty
    bool history = false;    // the item's history is kept: check box and well
    bool showHistory = false;
    std::uint32_t colour = 0;
    int well = -1;           // colour well index, -1 for none (beyond 120)
    bool alarmTrue = false, alarmFalse = false;
};
struct DISPLAY {
    bool replied = false;
    int rowCount = 0;        // the grid's rows (step 3 of a display)
    std::vector<ROW> rows;   // the filled rows, from grid row 1
};
// The rows of a "filter_view_security" reply; in the alarm view only those
// with an alarm.
DISPLAY ReadDisplay(const CResultSet* set, bool alarmView);

// ----- the pane's decisions over the server
using Query = std::function<CResultSet*(std::string& call)>;  // reply owned by the caller
using Send = std::function<void(std::string& call)>;           // result not looked at

class CFilterResultsModel {
public:
    CFilterResultsModel(Query query, Send send) : m_query(std::move(query)), m_send(std::move(send)) {}

    int m_mode = 0;              // "Settings" / "Filter Results Mode"
    bool m_modeChosen = false;   // write the mode back at the close
    bool m_alarmView = false;    // never stored

    const SECURITY& Security() const { return m_sec; }
    const std::string& Name() const { return m_name; }
    // Keeps the security and asks for its results.
    DISPLAY Show(const std::string& symbol, int id, const std::string& name);
    // The kept security again (nothing when no symbol is kept).
    DISPLAY Refresh();
    bool ShowsAll() const { return m_alarmView || m_mode == kModeAll; }

    // The menu's modes.
    void ChoosePassed();
    void ChooseAll();
    void ChooseAlarms();

    // A check box of an alarm column changed to `checked`: a TRUE alarm
    // replaces a FALSE one (the other column is to be unchecked) and
    // unchecking deletes it. False when the item is not above 0.
    bool AlarmChecked(int item, bool onTrue, bool checked);
    // "Save Item Setting to Alarm Defaults".
    void SaveItemToDefaults(int item, bool alarmTrue, bool alarmFalse);
    // "Set Alarms Using Defaults": the defaults are read first; only when
    // they came are the security's alarms replaced by them. False without a
    // reply (nothing changed).
    bool SetAlarmsFromDefaults();
    void ClearAlarms();
    void ClearDefaults();
    void ClearEverySecurity();

private:
    Query m_query;
    Send m_send;
    SECURITY m_sec;
    std::string m_name;
};

} // namespace filterresults
