/*
 * Puts CFundSplitCore on screen in a panel whose splitter has the grid on the left and the bar
 * chart on the right, both showing the core's state. Loads, menu commands and F5 follow one path:
 * call the core, then Sync, which carries the result to the two child windows. Commands that act
 * on selected cells first need the grid's selection taken. What the pane needs from the
 * application comes in through services and hooks, which the factory at the end fills in.
 */
#include "fundamentals/FundSplitWnd.h"

#include "shell/Accelerators.h"
#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "fundamentals/FChartWnd.h"
#include "fundamentals/FundViewWnd.h"
#include "platform/base/Prompt.h"
#include "platform/ui/SymbolKeys.h"

#include <wx/app.h>
#include <wx/event.h>
#include <wx/menu.h>
#include <wx/splitter.h>
#include <wx/utils.h>

#include <algorithm>

CFundSplit::CFundSplit(wxWindow* parent, FUND_SERVICES services, FUND_PANE_HOOKS hooks)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxWANTS_CHARS, "Fundamentals"),
      m_core(std::move(services)), m_hooks(std::move(hooks)) {
    m_splitter = new wxSplitterWindow(this, kSplitterId, wxDefaultPosition, wxDefaultSize,
                                      wxSP_LIVE_UPDATE | wxSP_3DSASH | wxSP_NO_XP_THEME);
    m_splitter->SetMinimumPaneSize(50);
    // The core makes its cells and templates before the grid and chart windows are built over it.
    // Without a hook the time frame is 0, annual.
    m_core.OnCreate(m_hooks.timeFrame ? m_hooks.timeFrame() : 0);
    m_grid = new CFundView(m_splitter, *this);
    m_chart = new CFChartWnd(m_splitter, wxID_ANY, &m_core.Chart(), false);
    // The pane may still be tiny here, so the first sash position has a floor: a client width of
    // 20 gives 400, a width of 1000 gives 500.
    const int half = std::max(400, GetClientSize().x / 2);
    m_splitter->SplitVertically(m_grid, m_chart, half);
    m_splitter->SetSashGravity(0.5);
    // Only the user's drag moves the sash for good (its moves come as
    // changing): the splitter reports the moves its own resizing makes as
    // changed too.
    m_splitter->Bind(wxEVT_SPLITTER_SASH_POS_CHANGING, [this](wxSplitterEvent& e) {
        m_sized = true;
        e.Skip();
    });
    m_grid->Sync(false);
    Bind(wxEVT_SIZE, &CFundSplit::OnSize, this);
    Bind(wxEVT_CHAR, &CFundSplit::OnChar, this);
    // Function keys typed anywhere in the pane (the cell editor included)
    // are the pane's before the frames' accelerators see them.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
        // A key that isn't skipped here goes no further, so neither the cell editor nor an
        // accelerator sees it as well.
        if (!FunctionKey(e)) e.Skip();
    });
    Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& e) { ShowContextMenu(this, e.GetPosition()); });
    Bind(wxEVT_MENU, [this](wxCommandEvent& e) { RunCommand(e.GetId()); });
    // The open menu's items keep the states the pane gave them (the update
    // passes go up through the profile to the main frame otherwise).
    auto update = [this](wxUpdateUIEvent& e) { m_menuState.Answer(e); };
    Bind(wxEVT_UPDATE_UI, update);
    m_grid->Bind(wxEVT_UPDATE_UI, update);
}

// Members are destroyed before the wxPanel base, and it is the base that would otherwise delete
// the child windows. Without the explicit DestroyChildren the chart would outlive the core object
// it points to.
CFundSplit::~CFundSplit() {
    // Closing the pane writes the dividend edits it still holds.
    m_core.OnDestroy();
    // The grid and the chart show the core's state: they go before it.
    DestroyChildren();
}

void CFundSplit::OnSize(wxSizeEvent& e) {
    const wxSize size = GetClientSize();
    // The splitter is placed by hand to fill the pane. Once the user has dragged the sash, only
    // its gravity of 0.5 moves it: widening the pane by 200 pixels shifts the sash by 100.
    m_splitter->SetSize(0, 0, size.x, size.y);
    // Half and half until the user moves the sash (a tab's page is sized
    // small before it first shows).
    if (!m_sized && size.x > 0) m_splitter->SetSashPosition(static_cast<int>(size.x * 0.5));
    e.Skip();
}

// A printable character typed over a statement starts symbol entry through the hook. In dividends
// mode it is passed on instead, as are control characters, the space and keys that yield no
// character.
void CFundSplit::OnChar(wxKeyEvent& e) {
    const int ch = e.GetUnicodeKey();
    if (m_core.DividendsMode() || ch <= 32 || ch == WXK_NONE || !pv::ui::TypesSymbolCharacter(e)) {
        e.Skip();
        return;
    }
    if (m_hooks.enterSymbol) m_hooks.enterSymbol(ch);
}

// Returns true when the key is used up, which holds for F1 to F12 even if no hook is set to
// receive them.
bool CFundSplit::FunctionKey(const wxKeyEvent& e) {
    const int key = e.GetKeyCode();
    if (key < WXK_F1 || key > WXK_F12) return false;
    if (key == WXK_F5 && m_core.View().m_editMode) {
        // Text being typed stays in the editor control until it is saved, so it is put into the
        // grid before the core handles the key.
        if (m_grid->IsCellEditControlEnabled()) m_grid->SaveEditControlValue();
        m_core.OnRefreshKey();
        Sync();
        return true;
    }
    // The function keys belong to the main window.
    if (m_hooks.functionKey) m_hooks.functionKey(key, e.GetModifiers());
    return true;
}

// Brings the windows in line with the core, and must follow each core call that may change what is
// shown. The chart is repainted only when the core's version differs from the one last painted, so
// several changes between two calls cost one repaint.
void CFundSplit::Sync() {
    // The grid's own events while it takes new sizes come back here.
    if (m_syncing) return;
    m_syncing = true;
    m_grid->Sync(m_core.m_fitColumns);
    m_syncing = false;
    // A request to fit the columns is spent by one pass; later passes leave the widths alone until
    // the core asks again.
    m_core.m_fitColumns = false;
    if (m_chartShown != m_core.m_chartVersion) {
        m_chartShown = m_core.m_chartVersion;
        m_chart->Refresh(false);
        m_chart->Update();
    }
}

void CFundSplit::LoadForProfile(const std::string& symbol, long securityId, const std::string& cik,
                                const std::string& company) {
    // The core builds its company key from m_cik, so this has to be set before the load. The
    // current mode decides what is loaded: a pane showing dividends stays on dividends when the
    // security changes.
    m_core.m_cik = cik;
    m_core.View().m_companyName = company;
    if (m_core.DividendsMode())
        LoadDividends(symbol, securityId);
    else
        LoadXbrl(symbol, securityId);
    Refresh(false);
}

void CFundSplit::LoadXbrl(const std::string& symbol, long securityId) {
    wxBusyCursor wait;
    m_core.LoadXbrl(symbol, securityId);
    Sync();
}

void CFundSplit::LoadDividends(const std::string& symbol, long securityId) {
    wxBusyCursor wait;
    m_core.LoadDividends(symbol, securityId);
    Sync();
}

void CFundSplit::Clear() {
    m_core.Clear();
    Sync();
}

// The selection is taken before the core is asked for the menu state, so the state can reflect
// what is selected now. The caller owns the returned menu, and the menu owns its submenu.
std::unique_ptr<wxMenu> CFundSplit::MakeMenu() {
    m_grid->TakeSelection();
    const FUND_MENU_STATE s = m_core.MenuState();
    auto menu = std::make_unique<wxMenu>();
    auto* statements = new wxMenu;
    // The menu's order puts "Operating Ratios" before "Unclassified".
    for (int i : {0, 1, 2, 3, 4, 6, 5}) {
        // The loop index, not the position in the menu, gives the id and the name: the sixth item
        // has index 6 and id 37997, the seventh index 5 and id 37996.
        statements->AppendCheckItem(fund::kIdIncome + i, fund::kStatementNames[i]);
        statements->Check(fund::kIdIncome + i, s.checkedStatement == fund::kIdIncome + i);
    }
    statements->AppendSeparator();
    statements->Append(fund::kIdRebuild, "Rebuild");
    statements->Append(fund::kIdMerge, "Merge Fields");
    statements->Enable(fund::kIdMerge, s.mergeEnabled);
    menu->AppendSubMenu(statements, "Statements");
    menu->AppendCheckItem(fund::kIdDividends, "&Dividends");
    menu->Check(fund::kIdDividends, s.dividends);
    menu->AppendSeparator();
    menu->Append(fund::kIdHideSelected, "Hide Selected");
    menu->Append(fund::kIdHideUnselected, "Hide Unselected");
    menu->Append(fund::kIdShowAll, "Show All Fields");
    menu->Enable(fund::kIdHideSelected, s.hideEnabled);
    menu->Enable(fund::kIdHideUnselected, s.hideEnabled);
    menu->Enable(fund::kIdShowAll, s.showAllEnabled);
    menu->AppendSeparator();
    menu->Append(fund::kIdPrint, "Print...");
    menu->AppendCheckItem(fund::kIdAnnual, "Annual");
    menu->AppendCheckItem(fund::kIdQuarterly, "Quarterly");
    menu->Check(fund::kIdAnnual, s.checkedTimeFrame == fund::kIdAnnual);
    menu->Check(fund::kIdQuarterly, s.checkedTimeFrame == fund::kIdQuarterly);
    menu->Enable(fund::kIdAnnual, s.timeFramesEnabled);
    menu->Enable(fund::kIdQuarterly, s.timeFramesEnabled);
    menu->AppendSeparator();
    menu->Append(fund::kIdCopy, "&Copy");
    if (s.deleteRowsShown) menu->Append(fund::kIdDeleteRows, "Delete Rows");
    if (s.dividendItemsShown) {
        menu->Append(fund::kIdDividendReset, "Dividend Reset");
        menu->Append(fund::kIdAddRow, "Add Row");
    }
    // Done last, when every item is in and has its final check and enable state.
    m_menuState.Keep(*menu);
    return menu;
}

void CFundSplit::ShowContextMenu(wxWindow* over, wxPoint screen) {
    if (!over) over = this;
    // From the keyboard: 5 pixels right of and below the pane's corner.
    if (screen == wxDefaultPosition || screen == wxPoint(-1, -1)) screen = ClientToScreen(wxPoint(5, 5));
    // PopupMenu returns only after the menu has closed, so the menu can be freed at the end of
    // this function.
    std::unique_ptr<wxMenu> menu = MakeMenu();
    // The items run through this pane whichever window shows the menu.
    menu->Bind(wxEVT_MENU, [this](wxCommandEvent& e) { RunCommand(e.GetId()); });
    over->PopupMenu(menu.get(), over->ScreenToClient(screen));
}

// Cases that break end in the Sync at the bottom. Those that return early have either synced
// already or, like Print and Copy, only use the grid.
void CFundSplit::RunCommand(int id) {
    m_grid->TakeSelection();
    // Without a hook, the security last loaded into the core stands in for the profile's current
    // one.
    const auto current = [this] {
        return m_hooks.currentSecurity ? m_hooks.currentSecurity() : std::make_pair(m_core.Symbol(), m_core.SecurityId());
    };
    // Seven consecutive ids map onto the statement codes by offset: 37993 picks index 2.
    if (id >= fund::kIdIncome && id < fund::kIdIncome + 7) {
        wxBusyCursor wait;
        m_core.ShowXbrlStatement(fund::kStatementCodes[id - fund::kIdIncome]);
        Sync();
        return;
    }
    switch (id) {
    case fund::kIdRebuild: {
        wxBusyCursor wait;
        m_core.Rebuild();
        break;
    }
    case fund::kIdMerge: {
        wxBusyCursor wait;
        m_core.MergeFields();
        break;
    }
    case fund::kIdDividends: {
        const auto [symbol, securityId] = current();
        LoadDividends(symbol, securityId);
        return;
    }
    case fund::kIdHideSelected: m_core.HideRows(true); break;
    case fund::kIdHideUnselected: m_core.HideRows(false); break;
    case fund::kIdShowAll: m_core.ShowAllFields(); break;
    case fund::kIdPrint: m_grid->Print(); return;
    case fund::kIdAnnual:
    case fund::kIdQuarterly: {
        const auto [symbol, securityId] = current();
        wxBusyCursor wait;
        m_core.OnTimeFrame(id == fund::kIdAnnual ? 0 : 1, symbol, securityId);
        break;
    }
    case fund::kIdCopy: m_grid->CopySelection(); return;
    case fund::kIdDeleteRows: m_core.DeleteRows(); break;
    case fund::kIdDividendReset: m_core.DividendReset(); break;
    case fund::kIdAddRow: m_core.AddRow(); break;
    default: return;
    }
    Sync();
}

// Supplies the message and settings services that FundServerServices leaves empty. The new pane
// belongs to its parent window, so the caller must not delete it.
CFundSplit* MakeProfileFundamentalsPage(wxWindow* tabs, std::function<std::pair<std::string, long>()> currentSecurity) {
    FUND_SERVICES s = FundServerServices(theApp.m_server);
    s.message = [](const std::string& text) { pv::MessageBox(text, pv::MB_ICONEXCLAMATION); };
    s.writeTimeFrame = [](int tf) { g_config.WriteProfileInt("Settings", "Financial Time Frame", tf); };
    FUND_PANE_HOOKS h;
    h.enterSymbol = [](int ch) { theApp.EnterSymbol(ch); };
    // The pane has already used up the key, so the main window's accelerator table is searched by
    // hand and the matching command sent to it. A key without an entry does nothing.
    h.functionKey = [](int key, int modifiers) {
        wxWindow* main = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
        if (!main) return;
        unsigned char want = 0;
        if (modifiers & wxMOD_SHIFT) want |= ACCEL_ENTRY::kShift;
        if (modifiers & wxMOD_CONTROL) want |= ACCEL_ENTRY::kControl;
        if (modifiers & wxMOD_ALT) want |= ACCEL_ENTRY::kAlt;
        for (const ACCEL_ENTRY& a : AcceleratorTable128()) {
            // Keys are matched by their distance from F1, so F5 is kVkF1 + 4. Modifiers must match
            // exactly: Shift+F5 doesn't run an entry for plain F5.
            if (a.key != kVkF1 + (key - WXK_F1) || a.modifiers != want) continue;
            main->SetFocus();
            wxCommandEvent command(wxEVT_MENU, a.command);
            command.SetEventObject(main);
            main->GetEventHandler()->ProcessEvent(command);
            return;
        }
    };
    h.currentSecurity = std::move(currentSecurity);
    h.printPageNumbers = [] { return g_config.GetReportPrintOption(3) != 0; };
    h.timeFrame = [] { return g_config.GetProfileInt("Settings", "Financial Time Frame", 0); };
    return new CFundSplit(tabs, std::move(s), std::move(h));
}
