#pragma once
// The application object's small services to every subsystem, the parts
// that decide: the list-count captions, the symbol for a new chart window,
// whether a symbol is the current security again, the web links a new
// current security opens, the About box lines and which shell-opened files
// are acted on. The main window's side of these services comes in through
// APP_FRAME_SERVICES, which the main frame fills; a service whose window is
// not built yet is left empty and does nothing.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "filters/WorkFilter.h"
#include "lists/DocManager.h"
#include "lists/SaveList.h"

// What the application object asks of the main frame. Every member may be
// empty (no main frame, or its window is not built yet).
struct APP_FRAME_SERVICES {
    // Status bar: the "List Pos" switch; a pane's text by id (136, 139),
    // sizing the panes to their texts with `resize`.
    std::function<bool()> listPositionShown;
    std::function<void(int paneId, const std::string& text, bool resize)> setStatusPaneText;
    // The list browser bar: clears its selection and rebuilds over the active
    // list; its title line; selects a browsed row; shows the bar when hidden.
    std::function<void(bool reset)> refreshListViewer;
    std::function<void(const std::string& title)> setListViewerTitle;
    std::function<void(const std::string& symbol, int position)> setListViewTitle;
    std::function<void()> showListViewer;
    // The "Load List" combo shows a list name.
    std::function<void(const std::string& name)> setListComboFile;
    // Charts.
    std::function<void(const std::string& symbol, int id)> showSymbolInChart;
    std::function<void(const std::string& symbol, int id)> loadSymbolInCharts;
    std::function<void(int character)> enterSymbol;
    std::function<void(const std::string& symbol, int listId, int add, std::uint32_t colour)> setChartBand;
    std::function<void(const std::string& symbol, int id)> onCurrentSymbolChanged;
    std::function<void()> closeAllChildren;
    std::function<void()> createChart;
    // "Browse Charts" of a results dialog: the topmost chart frame activated
    // and browsed to the active list's next symbol, or a new chart when no
    // chart window is open.
    std::function<void()> browseCharts;
    // The "Load Chart Macro" combo reloads.
    std::function<void()> refreshMacroCombo;
    // The "Load Report" combo reads the server's reports again (a report was
    // added) and shows the application's report.
    std::function<void()> refreshReportCombo;
    // Hands a web address to the desktop's browser, without activating it.
    std::function<void(const std::string& url)> openUrl;
    // Runs the "Save Stock List" dialog over `dialog`; true for OK.
    std::function<bool(CSaveListModel* dialog)> saveListDialog;
    // The "Save Filter" dialog over the values; true for OK.
    std::function<bool(SAVE_FILTER_VALUES* values)> saveFilterDialog;
    // The "Load Filter" combo shows this title (empty: " <no filter>").
    std::function<void(const std::string& title)> setFilterComboFile;
    // Redraws the chart windows after a change of kind `code`.
    std::function<void(int code)> updateChartWindows;
    // The "Load Chart Macro" combo shows a macro's title.
    std::function<void(const std::string& title)> setMacroComboFile;
    // Opens a server report window on a report and one of its views (-1:
    // the report's own); empty while the program has no report window.
    std::function<void(std::int32_t reportId, std::int32_t viewId)> openServerReport;
    // The filter model editor on a model (id 0: a new model), storing it on
    // OK; true when stored. Empty while the program has no model editor.
    std::function<bool(const docmgr::MODEL_DOCUMENT& model)> editFilterModel;
    // The session logged off (false) or on again (true): the main window's
    // work that asks the server stops or starts.
    std::function<void(bool loggedOn)> sessionChanged;
};

// Pane 136: "%d/%d" (position + 1, count) when the list has securities, the
// position is shown and lies within it; else "List %d".
std::string ListCountCaption(int count, int position, bool showPosition);

// The symbol for a new chart window.
struct SYMBOL_TO_OPEN {
    enum Source { Pending, PendingId, Default, FromList } source = Default;
    std::string symbol;
    int id = -1;
};
// Pending symbol first, then a pending id alone, "DJIA" for an empty active
// list, else the active list (the caller moves it).
SYMBOL_TO_OPEN ChooseSymbolToOpen(const std::string& pendingSymbol, int pendingId, int activeListCount);

// Whether SetCurrentSymbol meets the current security again: the same
// symbol (case-sensitive), an id of 0 or less or the current one, and no
// chart record or one with the current id.
bool IsCurrentSecurity(const std::string& symbol, int id, const std::string& currentSymbol, int currentId,
                       bool chartHasRecord, int chartRecordId);

// The web address of one web link: the tokens delimiter + "ticker" /
// "company" / "cik" + delimiter (delimiter "~" when empty) are replaced by
// the values (left to right, case-sensitive, the search going on behind the
// inserted text). An empty value leaves its token in the links opened for a
// new current security, and removes it with `emptyRemovesToken` (the status
// bar's link panes, ExpandLinkAddress). Values are percent-encoded, so a
// name cannot change the address beyond its own field. Empty when the
// address is not an http or https one.
std::string ExpandWebLink(const std::string& url, const std::string& delimiter, const std::string& ticker,
                          const std::string& company, const std::string& cik, bool emptyRemovesToken = false);

// The three server lines of the About box.
struct ABOUT_LINES {
    std::string quoteServer;
    std::string logonServer;
    std::string dataServer;
};
ABOUT_LINES AboutServerLines(bool feedConnected, bool outsideFeed, const std::string& logonHost, bool onBackup,
                             const std::string& backupHost, const std::string& dataHost);

// A shell-opened path is acted on only for a three-character extension
// "lst" (any case).
bool IsListFilePath(const std::string& path);

// The filter-run title: the name, or "<active name> - <name>"; empty for an
// empty name or "(untitled)".
std::string FilterRunTitle(const std::string& filterName, const std::string& activeListName);
// "1 Stock passed the filter" / "%d Stocks passed the filter".
std::string FilterPassedText(int count);
