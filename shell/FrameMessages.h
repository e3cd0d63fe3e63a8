#pragma once
// What the main frame decides when other parts of the program, or a later
// start of it, talk to it: the document handed over by a later start (or
// named on the command line), the chart snapshot's file names, the web-link
// addresses of the status bar's link panes and the "Custom Report" call.
// No window toolkit: app/ui/MainFrameTimers.cpp does the window side.
#include "shell/StatusBarModel.h"

#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// ----- documents from the command line or a later start -----
enum class HandOverKind {
    None,  // nothing to open (another extension, an empty text)
    List,  // a ".lst" stock list: loaded as the active list
    Chart, // a ".ich" chart document: opened in a chart window
};

// The document of a handed-over command line: one leading and one trailing
// double quote removed; the kind from the text after the last '.', compared
// without regard to case. *path gets the path (empty for None).
HandOverKind HandOverDocument(std::string_view commandLine, std::string* path);

// Why a handed-over path is not opened; empty when it is a regular file the
// user can read (only such a file is opened: a path from another process
// never reaches a device, a folder or a pipe).
std::string HandOverPathProblem(const std::string& path);

// The document named on the program's own command line: the last argument
// that is not a switch ("/USER=x", "/EOD"; a switch is a '/' with a name and
// no further '/'), made absolute against `currentDir`. Empty when there is
// none.
std::string CommandLineDocument(const std::vector<std::string>& args, const std::string& currentDir);

// ----- chart snapshot -----
// The snapshot's name from a chart's symbol: ':', '/' and '\\' become '_'
// ("BRK/A" names a file, never a folder), and what is left is reduced to a
// safe base name ("snapshot" when nothing usable is left).
std::string SnapshotName(std::string_view symbol);
// The name of the uploaded copy: name + "_%Y%m%d_%I%M%S" (local time) + ext.
std::string SnapshotUploadName(const std::string& name, const std::string& ext, const std::tm& local);

// ----- web links of the status bar -----
// The address a link pane opens: every marker+name+marker of "ticker",
// "company" and "cik" (in that order) replaced by the symbol, the company
// name and the CIK, a value the security lacks leaving its field empty; the
// search is case-sensitive and goes on behind the inserted text. An empty
// marker is "~". The values are percent-encoded, and only an http or https
// address is given back (empty otherwise), as for every web link
// (ExpandWebLink).
std::string ExpandLinkAddress(const std::string& url, const std::string& marker, const std::string& symbol,
                              const std::string& company, const std::string& cik);

// ----- the "Custom Report" combo -----
struct CUSTOM_REPORT_ARGS {
    int reportId = 0;
    bool needsSecurity = false;
    bool needsTradeDate = false;
    bool needsEndDate = false;
    bool needsList = false;
    bool needsInstance = false;
};
// The parameters of a catalogue row's "params" text (names split at commas,
// compared without regard to case).
CUSTOM_REPORT_ARGS ParseCustomReportParams(int reportId, std::string_view params);

// The call "custom_report_view(id, security, list, instance, start, end)"; an
// argument left empty is NULL. `securityId` > 0 gives the security as a
// number; else a non-empty `symbol` gives fn_get_security_id('symbol').
// Dates are YYYYMMDD (0: NULL).
std::string CustomReportCall(int reportId, long securityId, const std::string& symbol, bool symbolAsked,
                             long listId, long instanceId, long startDate, long endDate);

// ----- a stock list handed over by a later start -----
class CISList;
class CKestroServer;

struct ListHandOverServices {
    CKestroServer* server = nullptr;
    CISList* activeList = nullptr;
    // Asks to save a changed stock list first; false when the user refuses
    // (null: nothing to save).
    std::function<bool()> saveChangedList;
    // Shows a message (exclamation icon).
    std::function<void(const std::string& text)> message;
    // Refreshes the list captions, the list viewer and the list history
    // after the active list changed.
    std::function<void()> updateListCaptions;
    // Told the symbols uploaded so far and the number to upload, before the
    // first batch and after each; false cancels (null: no progress shown).
    std::function<bool(std::size_t sent, std::size_t total)> progress;
    // Takes the progress away once the upload ended (before any other call,
    // so a Cancel given to the upload stops nothing else).
    std::function<void()> endProgress;
    // True while another handle (an entry of the list history) holds the
    // instance: the old active list's instance is then kept.
    std::function<bool(int instance)> instanceInUse;
    // Opens a chart window of the new active list's first symbol (null:
    // none, as for a list a later start hands over).
    std::function<void()> openChart;
};

inline constexpr const char* kTextCannotOpenList = "Unable to open list file";
inline constexpr const char* kTextNoSymbolsInList = "No symbols found in list file";

// Loads the ".lst" file at `path` as the active list: read locally (only a
// regular file the user can read; one that holds no symbol is told before
// the save question is asked), uploaded in batches into a fresh server
// instance, titled after the file; the active list then becomes that copy
// and its old instance is released unless another handle holds it. False
// when anything refused, failed or was cancelled: the active list is then
// left as it was and the fresh instance is released.
bool LoadHandedOverList(const std::string& path, const ListHandOverServices& services);
// The upload and hand-over of LoadHandedOverList for a list already in
// memory (its title names the new active list).
class CLocalList;
bool MakeActiveList(const CLocalList& list, const ListHandOverServices& services);

// ----- the chart quote bar and the status bar's options -----
// Where the floating "Chart Quote" bar goes for a point (x, y): its right
// edge 8 pixels left of x, its top (bar height + caption button height + 7)
// above y, or at 1 when that would be negative.
struct BAR_POSITION {
    int left = 0;
    int top = 0;
};
BAR_POSITION ChartQuotePosition(int x, int y, int barWidth, int barHeight, int captionButtonHeight);

// The status bar's settings as the options page edits them: the four index
// panes (enabled flag and symbol) and the display switches.
struct STATUS_BAR_OPTIONS {
    int indexEnabled[4] = {};
    std::string indexSymbol[4];
    STATUS_SWITCHES switches;
};
