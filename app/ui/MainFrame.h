#pragma once
// The program's one top-level window: the MDI client with overlapping chart,
// report, list and web windows, around it the nine toolbars, the menu bar,
// the status bar and the nine docking bars, whose layout comes back as the
// user left it ("KESTROBarState" in the profile).
#include "shell/FramePlacement.h"
#include "shell/FrameMessages.h"
#include "shell/FrameTimers.h"
#include "shell/HandOverQueue.h"
#include "app/ui/FrameChartHooks.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/DockHost.h"
#include "platform/ui/MessageWindow.h"
#include "server/ResultSet.h"

#include <wx/eventfilter.h>
#include <wx/frame.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <memory>
#include <vector>

class wxAuiToolBar;
class wxComboBox;
class wxControl;
class wxMenu;
class CIMDIClient;
class CIStatusBar;
class CDetachBar;
class CChartData;
class CChartFrame;
class CPopQuote;
struct SYMBOL_ENTRY;
namespace pv::ui {
class MdiChildFrame;
}
class CIListView;
class CListCombo;
class CAppCommands;
struct FRAME_CLOSE_STEPS;

class CMainFrame : public wxFrame, public pv::ui::CommandTarget {
public:
    // The profile name of the saved toolbar and docking-bar layout, and its
    // key of the status bar's shown state.
    static constexpr const char* kBarStateName = "KESTROBarState";
    static constexpr const char* kStatusBarKey = "Status Bar";

    CMainFrame();
    ~CMainFrame() override;

    // Creates the window and everything in it (the creation handler); false
    // when the window or the status bar or a docking bar cannot be made.
    bool LoadFrame();
    // Shows the frame maximised or normal as its placement says.
    void ShowPlaced();
    // A later start handed its command line over: the window is shown
    // (keeping its maximised or normal state) and raised.
    void BringToFront();

    pv::ui::CommandTable& Commands() override { return m_commands; }
    pv::ui::CommandRouter& Router() { return m_router; }
    pv::ui::DockHost& Docks() { return *m_docks; }
    CIMDIClient* GetMdiClient() const { return m_mdi; }
    CIStatusBar* GetIStatusBar() const { return m_statusBar; }
    wxAuiToolBar* GetToolBarById(int id) const;
    wxWindow* GetBar(int id) const;

    // The list browser bar (listbar/IListView.h) in the "List Viewer" bar.
    CIListView* GetListView() const;

    // Saved layout of the bars.
    void SaveBarState();
    bool LoadBarState();

    // Detached bars: a window moved into a floating docking bar of its own.
    // `barId` is the bar's id when it is free (a restart gives a window back
    // the bar it was saved with, and so that bar's saved place); otherwise the
    // first free detach bar id.
    CDetachBar* DetachWindow(wxWindow* window, int barId = 0);
    void ReattachWindow(wxWindow* window, int flag);
    // The monitor bar's hand-back of a detached window (flag 0).
    std::function<void(wxWindow*)> m_reattachMonitor;
    // The logged-on workstation id (0 when not logged on).
    std::function<int()> m_workstationId;
    // A data-server query (the session's); null while there is none.
    std::function<CResultSet*(std::string& call)> m_queryData;
    // Sets the tool tips of the quick buttons from their records.
    void UpdateQuickButtonTips(const std::vector<struct QUICK_BUTTON_TIP_SOURCE>& buttons);
    // From the application's quick buttons.
    void UpdateQuickButtonTips();
    // Shows a chart macro's title in the "Load Chart Macro" combo.
    void SetMacroComboFile(const std::string& name);
    // Fills the "Custom Report" combo from the catalogue, fetched once.
    void LoadCustomReports();
    // The frame's handle in the message layer.
    pv::ui::MessageWindow m_msg;
    pv::HWND GetSafeHwnd() const { return m_msg.GetSafeHwnd(); }
    std::unique_ptr<CResultSet> m_customReports;

    // ---- chart windows (MainFrameCharts.cpp) ----
    // Applies a change code (0-10, a time-range or chart-macro view command)
    // to every chart window, in z-order.
    void UpdateChartWindows(int code);
    CChartFrame* GetTopChartFrame() const;
    std::string GetTopChartSymbol() const;
    pv::ui::MdiChildFrame* GetFirstMDIChild() const;
    pv::ui::MdiChildFrame* GetFirstChildWindow() const;
    void CloseAllChildren();
    void ShowSymbolInChart(const std::string& symbol, int id);
    void LoadSymbolInCharts(const std::string& symbol, int id);
    void SetChartBand(const std::string& symbol, int listId, int add, std::uint32_t colour);
    void OnFunctionKey(int id);
    // Edit > Chart Macro (MainFrameMacro.cpp) and the P&F data defaults.
    void RunChartMacroEditor();
    static void RunPnFDefaults();
    wxControl* MakeMacroCombo(wxWindow* bar, int id, int width);
    void OnTimeFrameKey(int id);
    // The symbol entry started by a typed character (0: the Create/Chart
    // command with nothing to open).
    void EnterSymbol(int ch);
    void OnCurrentSymbolChanged(const std::string& symbol, int id, CChartData* data, int flag);
    void UpdateProfileChartData(CChartData* data);
    // Stock profile: the chart showing `symbol` changed its notes (MainFrameProfile.cpp).
    void OnChartAnnotationsChanged(const std::string& symbol);
    // Create/Chart: a new chart window for the symbol the application proposes.
    void OnCreateChart();
    // Fills the chart windows' services and the chart commands.
    void InstallChartServices();
    // The chart menu, the chart keys and the chart view commands' services
    // (MainFrameChartMenu.cpp); the chart menu joins the menu bar while a
    // chart window is active.
    void InstallChartMenu();
    void SyncChartMenu();
    // The keys of table 128 for a frame with or without an active chart.
    void SyncChartKeys(bool chart);
    void BindTextEntryEdits();
    int m_chartKeys = -1; // the keys installed: -1 none yet, 0 without a chart, 1 with one
    wxMenu* m_chartMenu = nullptr;          // in the menu bar, or owned below
    std::unique_ptr<wxMenu> m_chartMenuOwned;
    wxString m_chartMenuTitle;
    std::vector<std::string> m_chartMenuViews;
    // Runs the symbol entry dialog seeded with a character; true on OK with
    // the entry filled.
    std::function<bool(int ch, SYMBOL_ENTRY& entry)> m_runSymbolDialog;

    FRAME_PLACEMENT m_placement;
    bool m_closing = false;
    bool m_windowMoved = false;
    wxComboBox* m_markupAccessCombo = nullptr;
    wxComboBox* m_markupFontCombo = nullptr;
    wxComboBox* m_customReportCombo = nullptr;
    std::vector<CDetachBar*> m_detachBars;

    // ----- messages and timers (MainFrameTimers.cpp) -----
    // The chart windows' operations that the frame's messages use.
    FrameChartHooks m_chartHooks;
    std::unique_ptr<CFrameTimers> m_timers;
    // Every symbol loaded is followed by a snapshot (View/Snapshot with Ctrl);
    // for this run only.
    bool m_snapshotOnLoad = false;
    // The frame's timers and message handlers (at creation).
    void StartFrameTimers();
    // The DDE chart refresh every `seconds` (0: stopped).
    void SetRefreshTimer(int seconds);
    // The quote hub announced itself (WM_FEED_READY): the quote windows get
    // it, the relative-strength base security is watched and reloaded.
    pv::LRESULT OnQuoteFactoryReady(pv::HWND hub);
    // Start-up ended before the quote hub announced itself: start-up's
    // replies stay for the announcement, which asks the same (false when
    // no announcement is to come). They are forgotten at its end, at the
    // user's first key or click before it, or when the frame goes.
    bool KeepStartupRepliesForHub();
    void ForgetStartupRepliesForHub();
    std::unique_ptr<wxEventFilter> m_repliesForHub;
    // The session moved to the backup host or back (also Edit/Refresh Quotes).
    void OnServerSwitched();
    // A command line handed over (by a later start, WM_COPYDATA of kind 1, or
    // the document named on this start's own command line) runs once the
    // program is free: after any modal dialog that is open, and after the
    // hand-overs before it. `ownStart`: the document of this start's own
    // command line.
    void HandOver(const std::string& commandLine, bool ownStart = false);
    // Runs the hand-overs that wait, while the program is free.
    void RunHandOvers();
    std::unique_ptr<CHandOverQueue> m_handOvers;
    // One hand-over: a ".lst" file becomes the active list, a ".ich" file
    // opens in a chart window; anything else is ignored.
    void OnCopyData(const std::string& commandLine, bool ownStart = false);
    // A ".lst" from the desktop, the command line or a later start becomes
    // the active list (a file that is no list is told first; then the save
    // question; progress over long lists). Only the list of this start's own
    // command line opens a chart of its first symbol.
    void LoadListFromOutside(const std::string& path, bool openChart);
    // Lists longer than this show the progress box while they upload.
    static constexpr std::size_t kListProgressFrom = 100;
    // Saves and uploads a picture of the topmost chart or of the window.
    void TakeSnapshot();

    // ----- services to bars, combos and the status bar (MainFrameServices.cpp) -----
    void ShowAlertsBar();
    void ShowChartQuote(int show);
    void ShowChartArea(int show);
    int IsChartQuoteVisible() const;
    void MoveChartQuote(int x, int y);
    // Kinds 0 to 9 go to the "Chart Quote" bar (when `onlyIfVisible` is 0 or
    // the bar shows), others to the "Chart Area" bar as a two-point measure.
    void SetPopupQuoteData(int kind, const void* data, int onlyIfVisible);
    // The chart data windows in the "Chart Quote" and "Chart Area" bars
    // (MainFrameChartBars.cpp); null before the bars are made.
    CPopQuote* GetChartQuoteBar() const { return m_chartQuote; }
    CPopQuote* GetChartAreaBar() const { return m_chartArea; }
    void ShowListViewer();
    void SetListViewTitle(const std::string& symbol, int index);
    void ApplyMonitorOnTrade(int flag);
    int OpenQuoteMonitor(const std::string& file);
    int ReloadMonitorLists();
    void GetMonitorTabs(std::vector<std::string>* names, std::vector<int>* sources);
    void GetQuoteMonitorNames(std::vector<std::string>* names);
    int AddSymbolToMonitor(int index, const std::string& symbol);
    void OnTickerSelect(int index, int source);
    void ClearTickerLinks();
    void SetListComboFile(const std::string& name);
    void SetFilterComboFile(const std::string& name);
    void SetReportComboFile(const std::string& name);
    void SetCustomFilterComboFile(const std::string& name);
    void RefreshReportCombo();
    void RefreshMacroCombo();
    void SetStatusPaneText(int paneId, const std::string& text, int redraw);
    void SetAlertIndicator(int state);
    void BeginStatusProgress(const std::string& caption, int low, int high);
    void SetStatusProgress(int position);
    void EndStatusProgress();
    void GetStatusBarOptions(STATUS_BAR_OPTIONS* page);
    int SetStatusBarOptions(const STATUS_BAR_OPTIONS& page);
    int RefreshProfileAndStatus();
    // Live quotes in the status bar: the quote hub exists, or DDE chart
    // quotes are connected and on.
    bool LiveStatusQuotes() const;
    int m_progressLow = 0;
    // The application's services and the close (MainFrameAppServices.cpp,
    // MainFrameClose.cpp): fills theApp.m_frame; the "Load List" combo; the
    // close's steps (a close that cannot be refused passes every question).
    void InstallAppServices();
    CListCombo* MakeListCombo(wxWindow* parent, int id, int width);
    FRAME_CLOSE_STEPS CloseSteps(bool canVeto);
    CListCombo* m_listCombo = nullptr;
    // ----- the application's commands (MainFrameCommands.cpp) -----
    // The application's target joins the chain after the frame; it leaves
    // (auto-browse stopped) as the frame closes.
    void InstallAppCommands();
    void StopAppCommands();
    std::unique_ptr<CAppCommands> m_appCommands;

private:
    bool CreateToolBars();
    bool CreateDockingBars();
    // The list browser in its bar, the lists' status progress and the
    // application's Paste Symbol List (MainFrameLists.cpp).
    void MakeListBar();
    // The filter commands, dialogs and the "Load Filter" combo's services
    // (MainFrameFilters.cpp).
    void WireFilters();
    void WireReports();
    // Multi-security charts: the composite trend chart and the chart data
    // table (MainFrameComposite.cpp); after the router's active target is set.
    void WireComposite();
    // The active child takes the whole key table as a chart window does.
    std::function<bool()> m_activeTakesChartKeys;
    // The chart data windows in their bars and the charts' feed to them.
    void MakeChartBars();
    CPopQuote* m_chartQuote = nullptr;
    CPopQuote* m_chartArea = nullptr;
    void BuildCommandTable();
    void OnMenuOpen(wxMenuEvent& event);
    // The Window menu's list of windows, as the workspace holds them.
    void UpdateWindowMenu();
    void OnCloseFrame(wxCloseEvent& event);
    void OnSizeFrame(wxSizeEvent& event);
    void OnMoveFrame(wxMoveEvent& event);
    void OnMarkupAccess(wxCommandEvent& event);
    void OnMarkupFontSize(wxCommandEvent& event);
    void ToggleBarCommand(int barId, int commandId);

    pv::ui::CommandTable m_commands;
    pv::ui::CommandRouter m_router;
    std::unique_ptr<pv::ui::DockHost> m_docks;
    CIMDIClient* m_mdi = nullptr;
    CIStatusBar* m_statusBar = nullptr;
    std::map<int, wxAuiToolBar*> m_toolBars;
    std::map<int, wxWindow*> m_bars;
};
