#pragma once
// The application's command table: every menu, toolbar and accelerator
// command that no window in front handles goes to the application, which
// answers it whatever window is active. One row per command (a range of ids
// is one row), in id order: how a user reaches it, its prompt (status text
// and tool tip), who runs it and the rule its menu item and button follow.
// The window layer (commands/AppCommandsWnd.h) routes each row; nothing here
// knows a window toolkit.
#include <span>
#include <string>

namespace appcmd {

// Who runs a row.
enum class Owner {
    Application, // the application's handler (commands/AppCommands.h and the window layer)
    Frame,       // a handler of the main frame's own table, which the chain asks first
    NoEffect,    // a valid command whose handler does nothing
};

// The update rule of a row.
enum class Rule {
    None,                    // enabled (a row that waits is disabled)
    AlwaysEnabled,           // enabled whatever the state
    ActiveListHasSecurities, // the active list's security count > 0
    LocalListHasSymbols,     // the local list's symbol count > 0
    SaveList,                // active list count > 0 or bound to a server list (id > 0)
    ActiveListBound,         // bound to a server list (id > 0)
    AutoBrowse,              // ticked while auto-browse runs; enabled while the active list has securities
    LinkCharts,              // ticked while the charts are linked
    SpareToggle,             // ticked while the settings object's spare switch is non-zero
    LoggedOn,                // enabled while logged on
    ClipboardText,           // enabled while the clipboard holds text
    DdeState,                // enabled while DDE quotes are connected; ticked while the chart quote is on
    ReportOwnerOrShared,     // enabled when the user owns the active server report or it is shared
};

struct COMMAND_ROW {
    int first;
    int last;              // == first for a single command
    const char* reachedBy; // menu path, toolbar, "id only", "button image only"
    const char* status;    // status-bar text; empty for none
    const char* tip;       // tool tip; empty for none
    Owner owner;
    Rule rule;
    const char* effect;
    // The area whose windows or dialogs the handler needs while they are not
    // built in this program (the row stays disabled until they are); null
    // when the row is live. One row per command: wiring one is clearing this.
    const char* waitsFor;
};

// The rows in id order.
std::span<const COMMAND_ROW> CommandRows();
// The row of a command id (inside a range too); null when none.
const COMMAND_ROW* FindCommandRow(int id);

// What the update rules read.
struct COMMAND_FACTS {
    int activeListCount = 0;
    int activeListId = 0; // the bound server list (0 or less: none)
    int localListCount = 0;
    bool autoBrowsing = false;
    bool chartsLinked = false;
    int spareToggle = 0;
    bool loggedOn = false;
    bool clipboardText = false;
    bool ddeConnected = false;
    bool ddeChartQuote = false;
    bool reportOwner = false;
    int reportRights = 0;
};

struct RULE_STATE {
    bool enabled = true;
    bool checkable = false;
    bool checked = false;
};

// The state a row's menu item and button show.
RULE_STATE StateOf(const COMMAND_ROW& row, const COMMAND_FACTS& facts);

// The status text and tool tip as one prompt string ("status\ntip").
std::string PromptOf(const COMMAND_ROW& row);

} // namespace appcmd
