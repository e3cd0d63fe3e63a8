#pragma once
// The financial statements pane of the stock profile's "Fundamentals" tab:
// the statement grid on the left and the bar chart on the right of a
// splitter, the pane's context menu (menu 3002) and its commands. What it
// shows and writes is the core's (fundamentals/FundSplit.h).
#include "fundamentals/FundSplit.h"
#include "platform/ui/CommandRouter.h"

#include <wx/panel.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

class CFundView;
class CFChartWnd;
class wxKeyEvent;
class wxMenu;
class wxSplitterWindow;

// What the pane asks of the program beyond the server.
struct FUND_PANE_HOOKS {
    std::function<void(int ch)> enterSymbol;                        // symbol entry with a typed character
    std::function<void(int keyCode, int modifiers)> functionKey;    // F1..F12 for the main window
    std::function<std::pair<std::string, long>()> currentSecurity;  // the stock profile's symbol and id
    std::function<bool()> printPageNumbers;                         // report print option 3
    std::function<int()> timeFrame;                                 // the stored "Financial Time Frame"
};

class CFundSplit : public wxPanel {
public:
    static constexpr int kSplitterId = 0xE900;
    CFundSplit(wxWindow* parent, FUND_SERVICES services, FUND_PANE_HOOKS hooks);
    ~CFundSplit() override;

    // The stock profile's load: the CIK text and company first, then the
    // dividends or the statement by the pane's mode; then a repaint.
    void LoadForProfile(const std::string& symbol, long securityId, const std::string& cik,
                        const std::string& company);
    void LoadXbrl(const std::string& symbol, long securityId);
    void LoadDividends(const std::string& symbol, long securityId);
    void Clear();
    bool Cleared() const { return m_core.Cleared(); }

    // The context menu at a screen point; (-1, -1) for the menu key.
    void ShowContextMenu(wxWindow* over, wxPoint screen);
    // The menu as it would show now (tests read it; the pane pops it up).
    std::unique_ptr<wxMenu> MakeMenu();
    void RunCommand(int id);
    // The grid and chart show the core's state.
    void Sync();
    // F5 in edit mode writes the edits and reloads; F1..F12 otherwise go to
    // the main window. False for any other key.
    bool FunctionKey(const wxKeyEvent& e);

    CFundSplitCore& Core() { return m_core; }
    CFundView* Grid() const { return m_grid; }
    CFChartWnd* ChartWnd() const { return m_chart; }
    wxSplitterWindow* Splitter() const { return m_splitter; }
    FUND_PANE_HOOKS& Hooks() { return m_hooks; }
    // Print to this PDF instead of the printer (tests).
    std::string m_printPdfPath;

private:
    void OnSize(wxSizeEvent& e);
    void OnChar(wxKeyEvent& e);

    CFundSplitCore m_core;
    FUND_PANE_HOOKS m_hooks;
    wxSplitterWindow* m_splitter = nullptr;
    CFundView* m_grid = nullptr;
    CFChartWnd* m_chart = nullptr;
    bool m_sized = false;  // the user placed the sash
    bool m_syncing = false;
    int m_chartShown = -1;
    pv::ui::KeptMenuStates m_menuState;  // the open menu's items
};

// The program's pane for the stock profile's tab window: its server calls
// and settings; `currentSecurity` gives the profile's symbol and id.
CFundSplit* MakeProfileFundamentalsPage(wxWindow* tabs,
                                        std::function<std::pair<std::string, long>()> currentSecurity);
