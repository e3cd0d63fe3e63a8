#pragma once
// What the chart windows use of the application and the main frame, as one
// record of calls that the program fills when its main window is made (the
// main frame lives above the chart windows). Every call may be left empty: a
// chart then goes without that service (no list to browse, no status text).
// No window toolkit here.
#include "platform/base/Messages.h"

#include <functional>
#include <string>
#include <vector>

class CChartData;

struct ChartServices {
    // The next (or previous) symbol of the active list and its security id;
    // false when the list is empty.
    std::function<bool(bool next, std::string& symbol, int& id)> browse;
    // The number of securities of the active list.
    std::function<int()> browseCount;
    // The symbol after the current one of the active list, without moving
    // (empty when there is none).
    std::function<std::string()> peekNext;
    // The next symbol of the work list and its security id (false when the
    // list is empty), and the work list's number of securities.
    std::function<bool(std::string& symbol, int& id)> browseWorkList;
    std::function<int()> workListCount;
    // Makes a symbol the application's current security (chart data may be null).
    std::function<void(const std::string& symbol, int id, CChartData* data)> setCurrentSymbol;
    // The symbol a new chart window opens (the pending symbol, else the
    // active list's, else "DJIA") and its security id (-1 unknown).
    std::function<void(std::string& symbol, int& id)> symbolToOpen;
    // Text for the status bar's message pane.
    std::function<void(const std::string& text)> statusText;
    // Asks the quote hub for intraday history (symbol, time frame, days, the
    // window the reply goes to); false when the hub runs on no outside feed.
    std::function<bool(const std::string& symbol, int tf, int days, pv::HWND reply)> requestIntradayHistory;
    // The main frame's chart broadcast with a change code.
    std::function<void(int code)> updateChartWindows;
    // The symbol entry started by a key typed over a chart.
    std::function<void(int ch)> enterSymbol;
    // Refreshes the list captions after a browse step.
    std::function<void()> updateListCaptions;
    // Every other chart frame's browse step after this one (tiled charts show
    // consecutive list symbols); `sender` is the frame that browsed.
    std::function<void(const void* sender, bool next)> browseOtherFrames;

    // Further services, by command group.
    // ---- scaling bar, context menu, keys and view commands ----
    // The main frame's function-key and time-range commands (every chart
    // with "Charts Linked", else the active one).
    std::function<void(int id)> functionKey;
    std::function<void(int id)> timeFrameKey;
    // Snapshot recording: every change of a chart is followed by a snapshot.
    std::function<bool()> snapshotRecording;
    std::function<void()> takeSnapshot;
    // Quote monitor tabs: their names, and a symbol put on tab i.
    std::function<void(std::vector<std::string>& names)> quoteMonitorNames;
    std::function<int(int index, const std::string& symbol)> addSymbolToMonitor;
    // The Options sheet at a page.
    std::function<void(int page)> runOptions;
    // A key over a chart stops auto-browse.
    std::function<void()> stopAutoBrowse;

    // ---- browse, data and service commands, data window, mini tables, notes ----
    // The chart data window feed (CKESTROApp::SetPopupQuote): kinds 0-7 go to
    // the "Chart Quote" bar (a CHART_BAR_VALUES for time frames 0-6, a
    // POPUP_TWO_VALUES for 7; only while it is shown when onlyIfVisible),
    // kinds from 10 (kPopupAreaKind) to the "Chart Area" bar (an AREA_STATS,
    // or null to keep the last). Records: chartwnd/ChartDataWindow.h.
    std::function<void(int kind, const void* record, int onlyIfVisible)> setPopupData;
    // Shows or hides the "Chart Area" bar.
    std::function<void(int show)> showChartArea;
    // The list viewer shows a symbol at a browse position of the active list.
    std::function<void(const std::string& symbol, int position)> setListViewTitle;
    // Removes a symbol from the active local list; false when there is none
    // or the symbol is not in it.
    std::function<bool(const std::string& symbol)> removeFromLocalList;
    // The application's prompt to save changed active files before the
    // active list is replaced (kind 1); false when the user cancelled.
    // Empty: nothing to save.
    std::function<bool(int kind)> saveModifiedFiles;
    // The application's "Save Stock List" over the active list.
    std::function<bool()> saveActiveList;
    // Windows of other subsystems the chart view opens; false (after telling
    // the user) when they cannot. Empty: the window is not part of the program.
    std::function<bool(const std::string& symbol, const std::string& groupSymbol, const std::string& groupName)>
        openComparisonChart;
    std::function<bool(const std::string& symbol, const std::string& name, const std::string& cik)> setupSecurity;

    // ---- mouse tools, hover tips and cursor ----
    // The "Chart Quote" bar: shown or hidden, visible, moved to a screen point.
    std::function<void(bool show)> showChartQuote;
    std::function<bool()> isChartQuoteVisible;
    std::function<void(int screenX, int screenY)> moveChartQuote;

    // ---- records from the tools, zoom and measurement, markup text ----
    // The chart's annotations changed (the stock profile's annotation tree).
    std::function<void(const std::string& symbol)> annotationsChanged;

    // ---- annotation, trendline and markup commands ----

    // ---- export: SVG, clipboard, images, layouts, trendline upload ----

    // ---- printing and thumbnails ----

};

// The program's services; empty until the main frame fills them.
extern ChartServices g_chartServices;

// Tells the user of a failure that needs no answer: in the status bar's
// message pane, or with a message box (exclamation icon) when there is no
// status bar. Used where a box for every case would stop the user's work
// (skipped symbols while browsing).
void ReportChartStatus(const std::string& text);
