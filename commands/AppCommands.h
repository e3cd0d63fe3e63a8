#pragma once
// What the application's commands do, without a window toolkit: the
// document windows asked for by template name with their hand-over values,
// the active files opened as a set and the chart macro, the work-list
// operations and Tag All over the server instances, the custom-filter run
// over the local list, auto-browse and Link Charts. What a command needs of
// windows comes in through the hosts below, which the window layer fills.
#include <functional>
#include <string>
#include <vector>

#include "platform/base/Messages.h"

class CDocTemplates;
struct DOC_TEMPLATE;

namespace appcmd {

// ---- document windows ----

// The first template (in registration order) whose document name (field 1
// of its document string) equals `name` exactly; null when none.
DOC_TEMPLATE* FindTemplateByName(CDocTemplates& templates, const std::string& name);

struct DOC_OPEN_HOST {
    // Whether an MDI child window is active in the main frame.
    std::function<bool()> childActive;
    // Maximises the child window that is active now.
    std::function<void()> maximiseActive;
};

enum class DocOpen { Opened, NoTemplate, NotBuilt, Failed };

// Opens a document of the template named `name` (empty path: a new one).
// When no child was active before and `maximise` is set, the new window is
// maximised. A template whose windows are not built refuses with a message.
DocOpen OpenDocumentByName(const std::string& name, const std::string& path, bool maximise,
                           const DOC_OPEN_HOST& host);

// What a comparison command hands to the new "Comparison" document.
struct COMPARE_REQUEST {
    int relative = 0;
    int indices = 0;
    std::string listPath;
    std::string symbol, groupSymbol, groupName;
    bool checkActiveList = false; // "No stocks in the active list" when it is empty
    bool clearTexts = false;      // the three texts go back to empty after the open
};
DocOpen OpenComparison(const COMPARE_REQUEST& request, const DOC_OPEN_HOST& host);
// The comparison file of a command of a range starting at `first` (the
// absolute range 33877, the relative 33928): its index into `files`, or -1
// when the entry is at or beyond 50 or beyond the list.
int ComparisonFileIndex(int id, int first, int fileCount);
// Commands 33877-33927 and 33928-33978.
DocOpen OpenComparisonFile(int id, const DOC_OPEN_HOST& host);
// Commands 32901, 34400 (list mode off) and 36945 (on).
DocOpen OpenGroupChart(bool listMode, const DOC_OPEN_HOST& host);
// An HTML window on a URL handed over (the title is theApp.m_htmlTitle).
DocOpen OpenHtmlUrl(const std::string& url, const DOC_OPEN_HOST& host);

// ---- work list and Tag All ----

// The instance the work list merges into when it shares the active list's
// instance: a free one, or the active one + 1 when the free one is the same.
int MergeTargetInstance(int workInstance, int activeInstance, const std::function<int()>& allocate);
// 32903, 32904, 32905, 32906, 34444; false when the server call failed
// (the captions then stay as they were).
bool WorkListClear();
bool WorkListMerge();
bool WorkListExtract();
bool WorkListLoad();
bool WorkListCommon();
// 32878: every security into the active list.
bool TagAllSymbols();

// ---- Link Charts and auto-browse ----

// 32911: the inverse of "Charts Linked", stored.
void ToggleLinkCharts();

struct AUTO_BROWSE_HOST {
    // The topmost chart frame's message handle (null: none), activating it.
    std::function<pv::HWND()> topChartFrame;
    std::function<void(pv::HWND frame)> activate;
    // Sends command 32875 (next symbol of the list) to the frame.
    std::function<void(pv::HWND frame)> browseNext;
    // Opens a new chart window (New Chart).
    std::function<void()> createChart;
    // The frame's browsing flag.
    std::function<void(pv::HWND frame, bool on)> setBrowsing;
};
// 33757 while not browsing: the first step at once, then the frame's timer 1
// with the "Auto-Browse Interval" in seconds. Auto-browse runs only with a
// chart frame and a non-empty active list.
void StartAutoBrowse(const AUTO_BROWSE_HOST& host);
// Stops it (the command again, the chart view, the symbol entry, the close).
void StopAutoBrowse(const AUTO_BROWSE_HOST& host);
// The update pass: an active list that became empty stops a running browse.
void AutoBrowseUpdate(const AUTO_BROWSE_HOST& host);
// The timer interval in milliseconds.
int AutoBrowseIntervalMs();

// ---- active files ----

// What opening active files needs of the main frame and the other commands.
struct FILE_SET_HOST {
    std::function<void(const std::string& title)> setFilterComboFile;
    std::function<void(const std::string& title)> setCustomFilterComboFile;
    std::function<void(const std::string& title)> setReportComboFile;
    std::function<void(const std::string& title)> setMacroComboFile;
    std::function<bool(const std::string& path)> openQuoteMonitor;
    std::function<void()> runFilter;       // 32884
    std::function<void()> runCustomFilter; // 33610
    // "Custom Filter Results" after a run by name (the count passed).
    std::function<void(int passed)> showCustomFilterResults;
    std::function<void()> defaultReport;   // 32897
    std::function<void(int code)> updateChartWindows;
};

// The extension of a path (after its last '.', lower case; empty: none).
std::string ExtensionOf(const std::string& path);
// Up to and including the last '/' (or '\\'); empty for none.
std::string FolderOf(const std::string& path);
// Loads a set of files into the active documents in five passes: lists
// (the first replaces the local list, the others are appended), condition
// filters (then Filter), custom filters (then Custom Filter), chart macros
// and quote monitors, report formats (then Default Report). A failure shows
// its stop box with the path. Once a file has loaded, the first file's
// folder becomes the documents folder. Always true.
bool OpenFileSet(const std::vector<std::string>& paths, const FILE_SET_HOST& host);

// 57601 after its dialog: loads a ".chm" into the chart macro, stores it as
// the configured macro, redraws the charts (code 0) and makes its folder the
// documents folder. False (after the stop box) when it did not load.
bool OpenChartMacroFile(const std::string& path, const FILE_SET_HOST& host);
// 34593 after its dialog: saves the chart macro at `path` (".CHM" added when
// the name has none), stores it as the configured macro and makes its folder
// the documents folder. False when it could not be written.
bool SaveChartMacroTo(std::string path);

// 33610: the active custom filter over the local list. The text of the
// result ("%d Stocks passed the filter" or "Unable to run custom filter");
// `passed` is the local list's count after a run that worked, else -1.
std::string RunCustomFilterOverLocalList(int* passed);

// The custom-filter combo's first entry: picking it empties the active
// custom filter.
inline constexpr const char* kNoCustomFilter = " <no custom filter>";
// The file a custom filter picked by name loads: the active filter's own
// path when the name is its title, else the documents folder + the name +
// ".cfi". A name that is not a plain file name (a folder part, "..", control
// characters) gives no path.
std::string CustomFilterPathFor(const std::string& name, const std::string& documents, const std::string& title,
                                const std::string& path);
// A custom filter picked by name: kNoCustomFilter empties the active custom
// filter; any other name, after the stock list's save question, loads the
// filter of that name (a failed load is not reported) and runs it over the
// local list: "Unable to run custom filter", or the captions refreshed and
// the results shown. The combo shows the name either way.
void RunCustomFilterByName(const std::string& name, const FILE_SET_HOST& host);

} // namespace appcmd
