/*
 * Holds the application's commands as a constant table and answers three questions about a row:
 * which one an id belongs to, what state its menu item and button show, and what prompt it has. A
 * caller finds the row by id, then passes it to StateOf with a snapshot of the program's facts, or
 * to PromptOf for its text. Nothing here runs a command or reads live program state; the result
 * depends on the row and the facts alone. The table is built at compile time and never changes, so
 * pointers and spans into it stay good for the whole run.
 */
#include "commands/AppCommandTable.h"

#include <array>

namespace appcmd {

namespace {

// Short names keep the rows readable. They fill the owner column only; a bare None in a row is the
// rule column, which the ROW macro turns into Rule::None.
constexpr Owner kApp = Owner::Application;
constexpr Owner kFrame = Owner::Frame;
// An owner of kNone does not disable a row. StateOf never looks at the owner, so a command without
// effect still shows as enabled unless its rule says otherwise.
constexpr Owner kNone = Owner::NoEffect;

// Areas whose windows or dialogs are built elsewhere; a row naming one waits.
constexpr const char* kWaitChartDialogs = "annotation options and chart editor dialogs";
// StateOf tests only whether a row's pointer is null, so the wording of these texts can change
// freely, but even an empty text would keep a row disabled. To make one command live, put nullptr
// in its row and leave the constant for the rows that still wait.
constexpr const char* kWaitScans = "built-in scans";

// The arguments fill COMMAND_ROW by position, so their order must stay that of the struct's
// members. The rule is written without its scope and gets Rule:: here. A header that defines None
// as a macro, as the X11 headers do, would break these rows if it were included above them.
#define ROW(first, last, reached, status, tip, owner, rule, effect, waits) \
    COMMAND_ROW { first, last, reached, status, tip, owner, Rule::rule, effect, waits }

// The array takes its size from the rows, so adding one needs no count to be changed. Keep the
// rows in ascending id order and their ranges apart, because CommandRows promises that order and
// FindCommandRow stops at the first range that holds the id. A single command repeats its id as
// first and last. The status and tip must be string literals, empty when there is no text and
// never null, because PromptOf reads both without a test. The last column is nullptr for a live
// row.
constexpr std::array kRows = {
    ROW(3007, 3007, "id only", "", "", kNone, None, "no effect (a progress caption)", nullptr),
    ROW(3044, 3044, "Tools, Ridgeline Comparison (run-time item)", "", "", kFrame, None,
        "writes and opens the weekly comparison report", nullptr),
    ROW(32877, 32877, "Create, KESTRO Chart; Standard toolbar", "Create a new Chart window", "New Chart", kFrame, None,
        "new chart window", nullptr),
    ROW(32878, 32878, "Standard toolbar", "Load all symbols into the Active List", "Tag All", kApp, None,
        "every security into the active list", nullptr),
    ROW(32884, 32884, "Standard toolbar", "Filter the Active List using current Kestro Filter", "Filter", kFrame,
        ActiveListHasSecurities, "runs the active condition filter over the active list", nullptr),
    ROW(32885, 32885, "Edit, Kestro Filter; Standard toolbar", "Edit the active Kestro Filter.", "Edit Filter", kFrame,
        None, "work-filter dialog; its result becomes the active list", nullptr),
    ROW(32886, 32886, "Edit, Stock List; Standard toolbar", "Edit the active Stock List.", "Edit List", kFrame, None,
        "stock list dialog on the active list", nullptr),
    ROW(32887, 32887, "Quick Buttons toolbar", "Run Quick1", "Quick1", kFrame, None, "runs quick button 1", nullptr),
    ROW(32888, 32888, "Quick Buttons toolbar", "Run Quick2", "Quick2", kFrame, None, "runs quick button 2", nullptr),
    ROW(32889, 32889, "Quick Buttons toolbar", "Run Quick3", "Quick3", kFrame, None, "runs quick button 3", nullptr),
    ROW(32890, 32890, "Quick Buttons toolbar", "Run Quick4", "Quick4", kFrame, None, "runs quick button 4", nullptr),
    ROW(32891, 32891, "Quick Buttons toolbar", "Run Quick5", "Quick5", kFrame, None, "runs quick button 5", nullptr),
    ROW(32892, 32892, "Quick Buttons toolbar", "Run Quick6", "Quick6", kFrame, None, "runs quick button 6", nullptr),
    ROW(32893, 32893, "Quick Buttons toolbar", "Run Quick7", "Quick7", kFrame, None, "runs quick button 7", nullptr),
    ROW(32894, 32894, "Quick Buttons toolbar", "Run Quick8", "Quick8", kFrame, None, "runs quick button 8", nullptr),
    ROW(32895, 32895, "Quick Buttons toolbar", "Run Quick9", "Quick9", kFrame, None, "runs quick button 9", nullptr),
    ROW(32897, 32897, "Create, KESTRO Report; Standard toolbar", "Create default Report window", "Default Report",
        kFrame, None, "new IReport window with no server report chosen", nullptr),
    ROW(32898, 32898, "id only", "", "", kNone, SpareToggle, "no effect", nullptr),
    ROW(32900, 32900, "button image only", "", "", kNone, None, "no effect", nullptr),
    ROW(32901, 32901, "Create, Group Membership Chart; Standard toolbar", "Create a new Group Chart window",
        "New Group Chart", kFrame, ActiveListHasSecurities, "new group membership window", nullptr),
    ROW(32903, 32903, "Edit, Work List, Clear; Worklist toolbar", "Clear the working symbol list", "Worklist Clear",
        kApp, None, "empties the work list", nullptr),
    ROW(32904, 32904, "Edit, Work List, Merge; Worklist toolbar", "Merge the Active symbol list into the Work list",
        "Worklist Merge", kApp, None, "work list := work list plus active list", nullptr),
    ROW(32905, 32905, "Edit, Work List, Extract; Worklist toolbar",
        "Extract all symbol in the Active list from the Work list", "Worklist Extract", kApp, None,
        "work list := work list minus active list", nullptr),
    ROW(32906, 32906, "Edit, Work List, Load; Worklist toolbar", "Copy the Work list into the Active symbol list",
        "Worklist Load", kApp, None, "active list := work list", nullptr),
    ROW(32907, 32907, "Window toolbar", "Reset Active KESTRO files.", "Reset Files", kFrame, None,
        "resets every active file and closes all windows", nullptr),
    ROW(32911, 32911, "Chart toolbar", "Apply Chart view changes to all chart windows", "Link Charts", kApp,
        LinkCharts, "toggles Settings/Charts Linked", nullptr),
    ROW(32918, 32918, "button image only", "Edit the active Report format", "Edit Report", kNone, None, "no effect",
        nullptr),
    ROW(32922, 32922, "Create, Rel Comparison Chart, Current List; Standard toolbar",
        "Create a Relative Comparison Chart", "Rel Compare", kFrame, ActiveListHasSecurities,
        "relative comparison chart of the active list", nullptr),
    ROW(32924, 32924, "Create, Comparison Chart, Current List; Standard toolbar",
        "Create an Absolute Comparison Chart", "Abs Compare", kFrame, ActiveListHasSecurities,
        "absolute comparison chart of the active list", nullptr),
    ROW(32937, 32937, "Edit, Time Frames", "Edit Chart Time Frames", "Edit Time Frames", kFrame, None,
        "time frame dialog", nullptr),
    ROW(32939, 32939, "id only", "Edit default P&F build criterea", "Edit P&F", kFrame, None, "P&F defaults dialog",
        nullptr),
    ROW(32974, 32974, "Tools, Options...", "Change various application options", "", kFrame, None, "the Options sheet", nullptr),
    ROW(32992, 32992, "id only", "", "", kNone, None, "no effect", nullptr),
    ROW(33476, 33476, "id only", "Edit the file list to show on the Send To menu", "", kFrame, None,
        "file-lists sheet at page 0", nullptr),
    ROW(33585, 33585, "Tools, Run Trendline Analysis", "Look for stocks with Trendline breaks", "", kFrame, None,
        "trendline analysis", nullptr),
    ROW(33606, 33606, "Create, Composite Trend Chart; Standard toolbar", "Create a new composite trend chart",
        "New Composite Chart", kFrame, AlwaysEnabled, "new composite trend chart window", nullptr),
    ROW(33609, 33609, "id only", "Edit the active Custom Filter", "Edit Custom Filter", kApp, None,
        "same as 33611", nullptr),
    ROW(33610, 33610, "button image only", "Filter the active list using current Custom Filter", "Custom Filter", kApp,
        LocalListHasSymbols, "runs the active custom filter over the local list", nullptr),
    ROW(33611, 33611, "button image only", "Edit the active Custom Filter", "Edit Custom Filter", kFrame, None,
        "custom-filter editor, then a run", nullptr),
    ROW(33616, 33616, "id only", "", "", kNone, None, "no effect", nullptr),
    ROW(33630, 33630, "id only", "Configure Toolbar Quick Buttons.", "", kFrame, None, "quick-button editor", nullptr),
    ROW(33733, 33733, "id only", "", "", kFrame, None, "file-lists sheet at page 1", nullptr),
    ROW(33740, 33740, "id only", "", "", kApp, None, "built-in scan: RSI shorts", kWaitScans),
    ROW(33741, 33741, "id only", "", "", kApp, None, "built-in scan: RSI longs", kWaitScans),
    ROW(33743, 33743, "id only", "Import trendlines from previous format", "", kFrame, None,
        "imports trendlines of the previous local format", nullptr),
    ROW(33748, 33748, "id only", "", "", kApp, None, "built-in scan: lower highs", kWaitScans),
    ROW(33749, 33749, "id only", "", "", kApp, None, "built-in scan: higher lows", kWaitScans),
    ROW(33750, 33750, "id only", "", "", kApp, None, "built-in scan: above average", kWaitScans),
    ROW(33757, 33757, "View, Auto-Browse; Window toolbar", "Auto-Browse Kestro Charts from the active Symbol List",
        "Auto-Browse", kApp, AutoBrowse, "starts or stops auto-browse", nullptr),
    ROW(33861, 33861, "id only", "Filter for spikes in intermediate vol-weighted OBOS", "", kApp, None,
        "built-in scan: OBOS volume spikes", kWaitScans),
    ROW(33864, 33864, "Window, Close All", "Close All Open Windows", "", kFrame, None, "closes every MDI child window",
        nullptr),
    ROW(33865, 33865, "Edit, Paste Symbol List", "Paste symbols from the clipboard into the active Symbol List", "",
        kFrame, ClipboardText, "pastes a symbol list from the clipboard", nullptr),
    ROW(33867, 33867, "Edit, DDE Quotes, Settings", "Configure settings for DDE Quotes", "", kApp, None,
        "DDE quote settings", nullptr),
    ROW(33869, 33869, "Edit, DDE Quotes, Chart Quote Active", "Enable/Disable DDE quote", "", kFrame, DdeState,
        "toggles [DDE Settings] Active, lays the status bar out again, reloads the stock profile", nullptr),
    ROW(33870, 33870, "Help, Contents", "", "", kFrame, None, "help contents", nullptr),
    ROW(33871, 33871, "Help, Search...", "", "", kFrame, None, "help full-text search", nullptr),
    ROW(33872, 33872, "Edit, Search; Standard toolbar", "Search company names or descriptions for ticker symbols", "",
        kFrame, None, "symbol search, then a chart", nullptr),
    ROW(33873, 33873, "Create, Rel Comparison Chart, Mkt Indices", "", "", kFrame, None,
        "relative comparison chart of the market indices", nullptr),
    ROW(33874, 33874, "Create, Comparison Chart, Mkt Indices", "", "", kFrame, None,
        "absolute comparison chart of the market indices", nullptr),
    ROW(33875, 33875, "id only", "Edit symbol list files to display as comparison chart menu choices", "", kFrame, None,
        "file-lists sheet at page 2", nullptr),
    ROW(33876, 33876, "id only", "Edit file lists used for 'Send To', 'Pattern Match', and 'Comparison Charts'", "",
        kFrame, None, "file-lists sheet at page 0", nullptr),
    ROW(33877, 33927, "id only", "", "", kFrame, None, "absolute comparison chart of comparison file n", nullptr),
    ROW(33928, 33978, "id only", "", "", kFrame, None, "relative comparison chart of comparison file n", nullptr),
    ROW(33979, 33979, "id only", "Check for KESTRO program file updates", "", kFrame, None, "program update check",
        nullptr),
    ROW(34096, 34096, "File, Save, List", "Save active stock list changes", "", kFrame, SaveList,
        "saves the active list", nullptr),
    ROW(34278, 34278, "button image only", "", "", kNone, None, "no effect", nullptr),
    ROW(34279, 34279, "id only", "", "", kApp, None, "built-in scan: MACD crossover", kWaitScans),
    ROW(34281, 34281, "id only", "", "", kNone, None, "no effect", nullptr),
    ROW(34282, 34282, "id only", "", "", kApp, None, "built-in scan: weekly stochastic cross", kWaitScans),
    ROW(34283, 34283, "id only", "Filter for rising ADX", "", kApp, None, "built-in scan: rising ADX", kWaitScans),
    ROW(34288, 34288, "id only", "Filter for rising ADX w negative directional signal", "", kApp, None,
        "built-in scan: rising ADX, negative signal", kWaitScans),
    ROW(34289, 34289, "id only", "Filter for narrow high - low range", "", kApp, None,
        "built-in scan: narrow daily range", kWaitScans),
    ROW(34290, 34290, "id only", "Filter for narrow weekly high - low range", "", kApp, None,
        "built-in scan: narrow weekly range", kWaitScans),
    ROW(34291, 34291, "id only", "", "", kApp, None, "built-in scan: ADX crossover", kWaitScans),
    ROW(34297, 34297, "id only", "", "", kApp, None, "built-in scan: daily stochastic cross", kWaitScans),
    ROW(34299, 34299, "id only", "", "", kApp, None, "built-in scan: MACD zero cross up", kWaitScans),
    ROW(34300, 34300, "id only", "", "", kApp, None, "built-in scan: MACD zero cross down", kWaitScans),
    ROW(34309, 34309, "id only", "", "", kFrame, None, "document manager", nullptr),
    ROW(34315, 34315, "File, Logon...", "Logon to Kestro Server", "", kFrame, None, "logon dialog and logon", nullptr),
    ROW(34316, 34316, "File, Logoff", "Log off of Kestro Server", "", kFrame, LoggedOn, "logoff", nullptr),
    ROW(34318, 34318, "id only", "", "", kNone, ReportOwnerOrShared, "no effect", nullptr),
    ROW(34319, 34319, "id only", "", "", kApp, None, "new IReport window", nullptr),
    ROW(34320, 34320, "id only", "", "", kFrame, None, "creates a list security and charts it", nullptr),
    ROW(34400, 34400, "the IReport view's Group Pie Chart", "", "", kFrame, None, "new group membership window", nullptr),
    ROW(34405, 34405, "id only", "", "", kNone, None, "no effect", nullptr),
    ROW(34406, 34406, "Tools, Trendlines - Upload Legacy", "", "", kFrame, None, "uploads the locally stored trendlines",
        nullptr),
    ROW(34407, 34407, "id only", "", "", kNone, None, "no effect", nullptr),
    ROW(34408, 34408, "id only", "", "", kFrame, None, "sets a flag word of the settings object", nullptr),
    ROW(34409, 34409, "id only", "", "", kFrame, None, "clears a flag word of the settings object", nullptr),
    ROW(34410, 34410, "Tools, Trendlines - Default Access, Private", "", "", kFrame, None,
        "default access of new trendlines", nullptr),
    ROW(34411, 34411, "Tools, Trendlines - Default Access, Shared", "", "", kFrame, None,
        "default access of new trendlines", nullptr),
    ROW(34412, 34412, "Tools, Trendlines - Default Access, Read Only", "", "", kFrame, None,
        "default access of new trendlines", nullptr),
    ROW(34414, 34414, "id only", "", "", kApp, None, "annotation options dialog", kWaitChartDialogs),
    ROW(34420, 34420, "id only", "", "", kApp, None, "chart editor dialog", kWaitChartDialogs),
    ROW(34437, 34437, "Help, Send Feedback...", "", "", kFrame, None, "feedback dialog and its upload", nullptr),
    ROW(34438, 34438, "Help, View Feedback Status...", "", "", kFrame, None, "modeless feedback status window",
        nullptr),
    ROW(34439, 34439, "Edit, Filter Model", "", "", kFrame, None, "filter model editor", nullptr),
    ROW(34441, 34441, "id only", "", "", kApp, ActiveListBound, "exports the active list's history",
        nullptr),
    ROW(34442, 34442, "id only", "", "", kNone, None, "no effect", nullptr),
    ROW(34444, 34444, "Edit, Work List, Common", "", "", kApp, None, "active list := active list common with the work list",
        nullptr),
    ROW(34445, 34445, "id only", "", "", kApp, None, "an IReport window on the current list history",
        nullptr),
    ROW(34447, 34447, "File, Doc Manager...; Standard toolbar", "Manage server documents", "Document Manager", kFrame,
        None, "document manager", nullptr),
    ROW(34583, 34583, "Edit, Subscriber Table", "Edit subscriptions for annotations and trendlines", "", kFrame, None,
        "subscriber table dialog", nullptr),
    ROW(34591, 34591, "id only", "Save active report format", "", kNone, None, "no effect", nullptr),
    ROW(34592, 34592, "File, Save, Filter", "Save active filter settings", "", kFrame, None,
        "saves the active condition filter", nullptr),
    ROW(34593, 34593, "File, Save, Chart Macro", "Save current chart macro", "", kApp, None, "saves the chart macro",
        nullptr),
    ROW(34595, 34595, "Edit, User Profile", "", "", kFrame, None, "user profile", nullptr),
    ROW(34597, 34597, "View, Ridgeline", "", "", kFrame, None, "the Ridgeline page in an HTML window", nullptr),
    ROW(36909, 36909, "Edit, Quote Server", "Configure Quote Server", "Set QS", kFrame, None, "quote server choice",
        nullptr),
    ROW(36920, 36920, "Tools, Check Filter Alarms", "Get Stocks with triggered Filter Alarms", "", kFrame, None,
        "triggered filter alarms into the active and work lists", nullptr),
    ROW(36942, 36942, "Help, Create ATR Table (run-time item)", "", "", kFrame, None, "writes the ATR table",
        nullptr),
    ROW(36945, 36945, "id only", "", "", kApp, None, "new group membership window in list mode", nullptr),
    ROW(36947, 36947, "Edit, Web Links", "", "", kFrame, None, "web links dialog", nullptr),
    ROW(57600, 57600, "button image only; Ctrl+N", "Create a new document", "New", kNone, None, "no effect", nullptr),
    ROW(57601, 57601, "File, Open Chart Macro...; Standard toolbar; Ctrl+O", "Open a chart macro", "Open Macro", kApp,
        None, "opens a chart macro file", nullptr),
    ROW(57604, 57604, "button image only", "Save one of the active KESTRO file types", "Save As", kApp, None,
        "saves the active list", nullptr),
    ROW(57606, 57606, "File, Print Setup...", "Change the printer and printing options", "Print Setup", kApp, None,
        "the page setup every print job starts from", nullptr),
    ROW(57664, 57664, "Help, About KESTRO...; Standard toolbar", "", "About", kFrame, None, "about box", nullptr),
    ROW(57666, 57666, "Help, Index...", "", "", kFrame, None, "help index", nullptr),
};

#undef ROW

} // namespace

// The span looks straight into the constant array, so nothing is copied and a caller may keep it,
// or a pointer to one of its rows, without owning anything.
std::span<const COMMAND_ROW> CommandRows() { return kRows; }

// Searches from the top and returns the first row whose range holds the id. The pointer leads into
// the constant table, so the caller must not free it. To tell which command of a range was meant,
// the caller has to keep the id, as the row holds only the two ends.
const COMMAND_ROW* FindCommandRow(int id) {
    for (const COMMAND_ROW& r : kRows)
        if (id >= r.first && id <= r.last) return &r;
    // Reached for an id in a gap, such as 33742, which falls between the rows 33741 and 33743.
    // Callers must test for null before they pass the row on to StateOf or PromptOf, which take a
    // reference.
    return nullptr;
}

// Works out the state afresh from the facts on each call and keeps nothing between calls, so the
// caller must gather current facts each time it updates a menu or button.
RULE_STATE StateOf(const COMMAND_ROW& row, const COMMAND_FACTS& f) {
    // Starts as enabled, not checkable and not ticked. The cases below change only what differs
    // from that, so a case that does not set enabled leaves the item usable.
    RULE_STATE s;
    // Comes before the rule, because a waiting row must stay disabled whatever its rule would
    // allow. Row 33740 has the rule None, which would leave it enabled if the switch were reached.
    if (row.waitsFor) {
        s.enabled = false;
        return s;
    }
    // Has a case for each value of Rule and no default. A value added to the enum without a case
    // here would leave its rows enabled and without a tick.
    switch (row.rule) {
    // Both rules keep the starting state and give the same result here; they differ only in name.
    case Rule::None:
    case Rule::AlwaysEnabled: break;
    // A count of 0 disables the item, and a single security is enough to enable it. The list's
    // server id plays no part in this rule.
    case Rule::ActiveListHasSecurities: s.enabled = f.activeListCount > 0; break;
    // Reads the local list's count, not the active list's. The custom filter command, which runs
    // over the local list, follows it.
    case Rule::LocalListHasSymbols: s.enabled = f.localListCount > 0; break;
    // Either condition is enough. A list bound to server id 5 can be saved with a count of 0, and
    // an unbound list can be saved once it holds a security; with both at 0 the item is disabled.
    case Rule::SaveList: s.enabled = f.activeListCount > 0 || f.activeListId > 0; break;
    // The count is left out on purpose of this rule: a bound list that is empty still enables the
    // item, while an id of 0 or less means no server list and disables it.
    case Rule::ActiveListBound: s.enabled = f.activeListId > 0; break;
    case Rule::AutoBrowse:
        // The tick and the enabling come from separate facts, so with a count of 0 and browsing
        // still on the item is disabled but ticked. That lasts until AutoBrowseUpdate stops the
        // browsing.
        s.enabled = f.activeListCount > 0;
        s.checkable = true;
        s.checked = f.autoBrowsing;
        break;
    case Rule::LinkCharts:
        // Sets only the tick. The item stays enabled in both positions, so the user can always
        // switch the link on or off.
        s.checkable = true;
        s.checked = f.chartsLinked;
        break;
    case Rule::SpareToggle:
        s.checkable = true;
        // The fact is an int and not a bool, so any value other than 0 shows the tick, a negative
        // one included.
        s.checked = f.spareToggle != 0;
        break;
    case Rule::LoggedOn: s.enabled = f.loggedOn; break;
    case Rule::ClipboardText: s.enabled = f.clipboardText; break;
    case Rule::DdeState:
        // Without a connection the item is disabled, whatever the chart quote setting is.
        s.enabled = f.ddeConnected;
        s.checkable = true;
        // The tick needs the connection as well as the setting. With the setting on and the
        // connection gone the item shows no tick, and the tick returns with the connection, as the
        // setting itself is not touched here.
        s.checked = f.ddeConnected && f.ddeChartQuote;
        break;
    // The owner passes with any rights value. Others pass only when it is exactly 1, so rights of
    // 0 or 2 leave the item disabled for them.
    case Rule::ReportOwnerOrShared: s.enabled = f.reportOwner || f.reportRights == 1; break;
    }
    return s;
}

// Joins the two texts with a line break. Row 32887 gives "Run Quick1", a break, then "Quick1", and
// a reader can split the prompt at the first break.
std::string PromptOf(const COMMAND_ROW& row) {
    std::string prompt = row.status;
    // The break is added only with a tip, so row 32974, which has none, gives its status text
    // alone. Row 57664 has a tip but no status text, and its prompt therefore begins with the
    // break. With both empty the prompt is empty.
    if (*row.tip) prompt += std::string("\n") + row.tip;
    return prompt;
}

} // namespace appcmd
