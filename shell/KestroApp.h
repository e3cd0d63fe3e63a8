#pragma once
// The application object's core: what start-up fills and every subsystem
// reads, without any window toolkit. The window layer's application class
// owns the event loop and forwards to `theApp`.
#include "shell/Accelerators.h"
#include "shell/AppServerPrompt.h"
#include "shell/AppServices.h"
#include "shell/FrameMessages.h"
#include "shell/ListCombo.h"
#include "shell/ProfileStore.h"
#include "filters/CustomFilter.h"
#include "filters/FilterCombo.h"
#include "filters/LocalFilter.h"
#include "lists/ISList.h"
#include "lists/ListHistory.h"
#include "lists/LocalList.h"
#include "reports/ReportFormat.h"
#include "platform/base/Messages.h"
#include "server/KestroServer.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pv::gfx {
class GlyphLibrary;
}
class IStartupSplash;

// One quick button of the command bar: what a click loads and runs.
struct QUICK_BUTTON {
    int listCode = 0;
    std::string listPath;
    std::string reportPath;
    std::string filterPath;
    std::string customPath;
    std::string quantPath;
    int actionCode = 0;
    std::string title;
    std::vector<std::string> reportNames;
};

// A symbol with its security id (-1: unknown).
struct SYMBOL_REF {
    std::string symbol;
    int id = -1;
};

// Where the news story window opens.
struct NEWS_PLACEMENT {
    int isDefault = 1;
    int x = 0;
    int y = 0;
    int cx = 640;
    int cy = 480;
};

class CQuoteFactoryWnd;

class CKESTROApp {
public:
    CKESTROApp();
    ~CKESTROApp();
    CKESTROApp(const CKESTROApp&) = delete;
    CKESTROApp& operator=(const CKESTROApp&) = delete;

    // The four profile wrappers: every settings read and write goes through them.
    int GetProfileInt(const std::string& section, const std::string& key, int defaultValue) const {
        return m_profile.GetProfileInt(section, key, defaultValue);
    }
    bool WriteProfileInt(const std::string& section, const std::string& key, int value) {
        return m_profile.WriteProfileInt(section, key, value);
    }
    std::string GetProfileString(const std::string& section, const std::string& key,
                                 const char* defaultValue = nullptr) const {
        return m_profile.GetProfileString(section, key, defaultValue);
    }
    bool WriteProfileString(const std::string& section, const std::string& key, const char* text) {
        return m_profile.WriteProfileString(section, key, text);
    }

    // Program and user-file updates (shell/Updates.cpp): 0 nothing newer (or
    // no reply), 1 the updater was started, 2 No, nothing to install by an
    // updater, or no updater set up, 3 the updater could not be started.
    int CheckProgramUpdates();
    // Brings the user's files in the user download folder up to date; 0.
    int UpdateUserFiles();

    // The pending symbol (next chart window) and its load flag.
    void SetPendingSymbol(const std::string& symbol, int id, int loadAll);
    void ClearPendingSymbol();

    // Leaving the program: stops a quote hub still running, then logs off,
    // deletes the list history and the local data object and frees the
    // glyph library (DDE and the feedback window are not built yet). Returns
    // the exit code.
    int ExitInstance();

    // ---- the session (shell/AppSession.cpp) ----
    // File > Logoff: what keeps asking the server stops (the quote hub's
    // polling, the main window's timers and auto-browse), the sessions are
    // logged out and the session sends nothing more until a new logon.
    void LogoffSession();
    // A logon accepted by File > Logon...: what LogoffSession stopped starts
    // again.
    void SessionLoggedOn();

    // ---- services to every subsystem (shell/AppServicesLists.cpp) ----
    // The chart a new current security comes from: its record's id and the
    // texts the web links take.
    struct CURRENT_CHART {
        bool hasRecord = false;
        int recordId = -1;
        std::string securityName;
        std::string cik;
    };
    // Makes the symbol the current security; web links open for a new one.
    void SetCurrentSymbol(const std::string& symbol, int id, const CURRENT_CHART* chart);
    // The symbol for a new chart window (the pending symbol is not cleared).
    std::string GetSymbolToOpen(std::string* symbol, int* id, int current);
    // The list-count panes, and with `refresh` the list viewer and the
    // "Load List" combo; `reset` empties, `push` grows the list history.
    void UpdateListCaptions(int refresh, int reset, int push);
    // Runs server filter `filterId` over the active list (list id 0: none);
    // the passing securities become the active list. A filter that fails on
    // the server leaves the active list as it was and says so. Returns 1.
    int RunServerFilter(int filterId, const std::string& name, int listId, int report);
    std::string BrowseNext(std::string* symbol, int* id);
    std::string BrowsePrevious(std::string* symbol, int* id);
    int GetActiveListCount() const;
    // The list history (copies of the active list).
    void ClearListHistory();
    void PushListHistory();
    void SaveListHistoryPosition();
    // The save questions for a changed stock list and chart macro; false
    // when the user cancelled or a save failed.
    bool SaveModifiedListAndMacro();
    // The save questions before an action that replaces an active file:
    // kind 0 the stock list and the chart macro, 1 the stock list only;
    // false when the user cancelled (the caller then does nothing).
    bool SaveModifiedFiles(int kind);
    // The "Save Stock List" dialog over the active list and, on OK, the
    // save on the server; true when the dialog closed with OK.
    bool SaveActiveList();
    // ----- the work filter (AppServicesFilters.cpp)
    // Installs the program's filter catalogue over the server session, loads
    // it when it is not yet and sizes the active filter's server bitsets.
    void EnsureFilterCatalog();
    // The server query the filter windows send their calls through.
    std::function<CResultSet*(std::string& call)> FilterQuery();
    // After the "Edit Filter" dialog: its copy becomes the active filter and
    // the server's change flag is read; on OK (and the list save question
    // agreed) the dialog's result becomes the active list and the count is
    // shown. History changes redraw the charts.
    void TakeEditedFilter(const CLocalFilter& edited, CISList& result, bool ok, bool historyChanged);
    // The services of the "Load Filter" combo.
    FilterComboHost MakeFilterComboHost();
    // Edit > Filter the Active List (32884).
    void OnFilterActiveList();
    // File > Save > Filter (34592): the "Save Filter" dialog, then the save
    // on the server; true when the dialog closed with OK.
    bool SaveActiveFilter();
    // File > Reset Files: after the save questions, empties the active list
    // and the filters, closes every child window and refreshes the lists.
    void OnResetFiles();
    // Forwards to the main frame (nothing without one).
    void EnterSymbol(int character);
    void OpenChart(const std::string& symbol, int id);
    void LoadSymbolInCharts(const std::string& symbol, int id);
    void SetChartBand(const std::string& symbol, int listId, int add, std::uint32_t colour);
    void NotifyMainFrame(int, int) {}
    void SetStatusPaneText(int paneId, const std::string& text, int resize);
    void SetDocumentsFolder(const std::string& folder);
    // The chart pop-up quote's owner and place (kinds below 10).
    void SetPopupQuote(int ownerId, int x, int y, int kind);
    bool GetPopupQuotePos(int ownerId, int* x, int* y) const;
    void ClearDdeFlags() { m_ddeChartQuoteActive = m_ddeQuotesOn = 0; }
    // Window/Close All: closes every child window without changing the
    // current security on the way.
    void OnCloseAll();
    // The server lines of the About box.
    ABOUT_LINES AboutLines() const;
    // A file opened from the desktop or handed over: a ".lst" file becomes
    // the active list (and a chart window opens). True when it did.
    bool OpenDocumentFile(const std::string& path);
    // The services with which a ".lst" from outside becomes the active list
    // (the caller adds the save question, messages and progress).
    ListHandOverServices MakeListOpenServices();
    // Idle work: the framework's, unchanged.
    int OnIdle(long, int frameworkResult) { return frameworkResult; }
    // What the "Load List" combo asks of the program (the frame adds its
    // own window services).
    ListComboHost MakeListComboHost();

    ProfileStore m_profile;

    // What the session shows the user; installed at start-up.
    CAppServerPrompt m_serverPrompt;
    CKestroServer m_server;
    SYMBOL_REF m_pendingSymbol;
    std::string m_programFolder; // folder of the program file, with its trailing '/'
    SYMBOL_REF m_currentSymbol;
    // The active local stock list (a ".lst" list in memory); the only list
    // that takes the list rules of the settings when it loads a file.
    CLocalList m_localList;
    CLocalFilter m_activeFilter;
    CCustomFilter m_activeCustomFilter;
    std::vector<std::uint32_t> m_tradeDates; // YYYYMMDD, filled at start-up
    int m_ddeChartQuoteActive = 0;
    int m_ddeQuotesOn = 0;
    // The quote hub (made at the end of start-up, gone with the main window)
    // and its window handle.
    std::unique_ptr<CQuoteFactoryWnd> m_quoteFactory;
    pv::HWND m_hQuoteHubWnd = nullptr;
    NEWS_PLACEMENT m_newsStoryPlacement;
    // The application icon (a picture of the program's resources) and the
    // name of the window class the news story window uses.
    int m_appIcon = 0;
    std::string m_iconClassName;
    std::array<QUICK_BUTTON, 9> m_quickButtons; // buttons 1 to 9
    // Start-up's reply of "lookup('User Bookmarks')" (its browse links),
    // kept until start-up ends: the status bar builds its panes twice while
    // start-up runs (with the main window, then with the quote hub's
    // subscriptions) and takes its web links from a copy of it instead of
    // asking the server again. Null when the call failed or start-up ended.
    std::unique_ptr<CResultSet> m_startupBookmarks;
    // Start-up's kept replies (the bookmarks, the security information and
    // the reference series) are forgotten: asked again from now on.
    void ForgetStartupReplies();
    // The accelerator table the main window's keys go through first.
    std::vector<ACCEL_ENTRY> m_accelerators;
    // The splash window while start-up runs, else null.
    IStartupSplash* m_pSplash = nullptr;
    // The main window once start-up has made it, else null.
    pv::HWND m_pMainWnd = nullptr;
    // Live quotes from the logon's answer (0 in end-of-day mode or without a
    // logon); the quote windows read it.
    int m_realTime = 0;
    // The server work lists: the active list (the list browser shows it,
    // charts browse it), the work list and the scratch list for monitors;
    // and the history of the active list's versions.
    CISList m_activeList;
    CISList m_workList;
    CISList m_monitorList;
    CListHistory m_listHistory;
    // The main frame's side of the services above; empty without one.
    APP_FRAME_SERVICES m_frame;
    struct {
        int ownerId = 0;
        int x = 0;
        int y = 0;
    } m_popupQuote;

    // ---- application commands (commands/) ----
    // The active local report format (".rpt").
    CKestroReportFormat m_reportFormat;
    // Handed to a new document: set just before its template creates it and
    // read by the new document as it is made.
    int m_compareRelative = 0;         // 1 relative comparison, 0 absolute
    int m_compareIndices = 0;          // 1 the market indices, 0 a list
    std::string m_compareListPath;     // a list file to compare; empty: the active list
    std::string m_compareSymbol;       // the chart's symbol and its related group security
    std::string m_compareGroupSymbol;
    std::string m_compareGroupName;
    int m_groupListMode = 0;           // 1 while the group chart opens in list mode
    std::string m_htmlUrl;             // the address of a new HTML window without a path
    std::string m_htmlTitle;
    // Auto-browse: running, and the chart frame it steps (its message handle).
    int m_autoBrowsing = 0;
    pv::HWND m_autoBrowseFrame = nullptr;
};

extern CKESTROApp theApp;

// The glyph library, loaded at start-up; null when it is missing.
extern std::shared_ptr<pv::gfx::GlyphLibrary> g_hGlyphLib;
