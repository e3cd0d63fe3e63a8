/*
 * Shows one security in a side bar: a quote line on top and tabbed pages below it. The panel is
 * the view of a CProfileLoader: LoadSymbol passes the symbol on, the loader calls back to clear,
 * fill and load the pages, and a page's show event tells it which tab was selected. Pages made
 * lazily may not exist when their data comes, so m_summaryText and m_noteRows hold it for them.
 * m_pages finds a page by its Tab value wherever its tab stands, and m_building mutes the show
 * events while tabs are rearranged. Queries go through the STOCK_PROFILE_SERVICES functions, which
 * may be empty.
 */
#include "app/ui/StockProfile.h"
#include "platform/ui/DesktopOpen.h"
#include "platform/ui/Clipboard.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "app/ui/ITabWnd.h"
#include "app/ui/MainFrame.h"
#include "app/ui/NewsView.h"
#include "app/ui/StockProfileNews.h"
#include "app/ui/StockProfilePeers.h"
#include "app/ui/TosSplit.h"
#include "data/KestroData.h"
#include "data/KestroLocal.h"
#include "filterwnd/FilterResultsWnd.h"
#include "fundamentals/FundSplitWnd.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/DockHost.h"
#include "platform/ui/GridShared.h"
#include "platform/ui/SymbolKeys.h"
#include "profile/Peers.h"
#include "profile/ProfileCalls.h"
#include "profile/QuoteLineWnd.h"
#include "profile/QuotePropsWnd.h"
#include "profile/ReferenceChartWnd.h"
#include "profile/SnapQuoteWnd.h"
#include "platform/base/Prompt.h"
#include "quotes/QuoteHub.h"
#include "res/CommandIds.h"
#include "server/KestroServer.h"
#include "server/ResultSet.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/fontdlg.h>
#include <wx/grid.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <cctype>

using profile::Tab;

static_assert(kWmLoadSymbol == pv::WM_APP + 4, "the quote line drops symbols with the chart view's message");

namespace {

const char* const kSnapSection = "Snap Quote";

// The query services hand back a raw pointer that the caller must delete. Wrapping it at the call
// frees it on every return path, and a null reply stays null for the caller to test.
std::unique_ptr<CResultSet> Owned(CResultSet* rs) { return std::unique_ptr<CResultSet>(rs); }

// A grid from a reply: the column names as headers, every cell as text;
// numbered columns formatted with their places.
void FillProfileGrid(wxGrid* grid, const CResultSet* rs, bool holdings) {
    // The same grid is filled again for each security, so it is resized to the reply and every
    // remaining cell is written over. The batch holds back the repainting until the end;
    // BeginBatch and EndBatch must stay paired, so no return may come between them.
    grid->BeginBatch();
    const REPLY_GRID_SHAPE shape = ReplyGridShape(*rs);
    const int cols = shape.cols, rows = shape.rows;
    if (grid->GetNumberCols() != cols) {
        if (grid->GetNumberCols() > cols)
            pv::ui::DeleteGridCols(*grid, cols, grid->GetNumberCols() - cols);
        else
            grid->AppendCols(cols - grid->GetNumberCols());
    }
    if (grid->GetNumberRows() > rows) pv::ui::DeleteGridRows(*grid, rows, grid->GetNumberRows() - rows);
    if (grid->GetNumberRows() < rows) grid->AppendRows(rows - grid->GetNumberRows());
    struct Style { const char* name; int places; };
    static const Style styles[] = {{"Market Value", 2}, {"Quantity", 0}, {"% of portfolio", 2}, {"target", 0},
                                   {"re-bal", 0}};
    for (int c = 0; c < cols; ++c) {
        const std::string name = rs->GetColumnName(c);
        grid->SetColLabelValue(c, pv::ui::FromCp(name));
        // Plain text first, which also takes off a number format left by an earlier reply whose
        // column here was a different one. The holdings formats then go on top, matched by name
        // without regard to case: "quantity" gets 0 places, "Market Value" 2.
        grid->SetColFormatCustom(c, wxGRID_VALUE_STRING);
        if (holdings)
            for (const Style& s : styles)
                if (pv::ui::FromCp(name).IsSameAs(s.name, false)) grid->SetColFormatFloat(c, -1, s.places);
    }
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) grid->SetCellValue(r, c, pv::ui::FromCp(rs->GetCell(r, c)));
    grid->AutoSizeColumns(false);
    grid->EndBatch();
}

void ClearGridCells(wxGrid* grid) {
    // The count is tested because there may be no row to delete. Columns and their labels stay, so
    // a cleared grid still shows its headings.
    if (grid->GetNumberRows() > 0) grid->DeleteRows(0, grid->GetNumberRows());
}

wxGrid* MakeProfileGrid(wxWindow* parent, int id, const char* text) {
    auto* grid = new wxGrid(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, text);
    // Starts with no rows and nine columns; FillProfileGrid adapts both counts to the reply that
    // comes later.
    grid->CreateGrid(0, 9);
    grid->SetLabel(text);
    grid->SetRowLabelSize(0);
    grid->EnableEditing(false);
    return grid;
}

// The summary's text, in the snap quote and on its own tab.
wxFont ProfileSummaryFont() {
    return wxFont(wxFontInfo(11).FaceName("MS Sans Serif"));
}

wxFont FontOfSpec(const FontSpec& spec) {
    // A negative height is a size with its sign turned, as SpecOfFont writes it: -11 gives 11
    // points. A positive 11 gives 11 as well, and 0 is raised to 1 so that the font never gets a
    // zero size.
    wxFontInfo info(spec.m_height < 0 ? -spec.m_height : std::max(1, spec.m_height));
    info.FaceName(pv::ui::FromCp(spec.m_faceName)).Bold(spec.m_weight >= 700).Italic(spec.m_italic != 0);
    wxFont font(info);
    return font;
}

// The counterpart of FontOfSpec, used when a chosen font is saved. The size is stored negative and
// the weight is reduced to two values, so a semi-bold 600 is kept as 400 and an extra-bold 800 as
// 700. Italic is kept as 1; a slanted style counts as upright.
FontSpec SpecOfFont(const wxFont& font) {
    FontSpec spec;
    spec.m_faceName = pv::ui::ToCp(font.GetFaceName());
    spec.m_height = -font.GetPointSize();
    spec.m_weight = font.GetWeight() >= wxFONTWEIGHT_BOLD ? 700 : 400;
    spec.m_italic = font.GetStyle() == wxFONTSTYLE_ITALIC ? 1 : 0;
    return spec;
}

// The "Srv Msgs" list as the frame's 500 ms timer fills it.
class ProfileServerLog : public IServerLogList {
public:
    // Holds a reference to the panel. The panel owns this object through m_logList, so the two end
    // together.
    ProfileServerLog(CStockProfile& bar) : m_bar(bar) {}
    // True when the tab was switched on, stands among the tabs and the panel is visible on screen.
    // It does not ask whether the messages tab is the active one.
    bool IsShown() const override {
        return m_bar.ServerMessagesValue() != 0 && m_bar.TabIndex(Tab::ServerMessages) >= 0 &&
               m_bar.IsShownOnScreen();
    }
    int GetCount() const override { return static_cast<int>(m_bar.ServerMessages()->GetCount()); }
    void AddString(const std::string& line) override { m_bar.ServerMessages()->Append(pv::ui::FromCp(line)); }
    void DeleteString(int index) override { m_bar.ServerMessages()->Delete(static_cast<unsigned>(index)); }
    void SetTopIndex(int index) override {
        // A negative index, such as count - 1 of an empty list, is ignored.
        if (index >= 0) m_bar.ServerMessages()->SetFirstItem(index);
    }

private:
    CStockProfile& m_bar;
};

} // namespace

// Binds the services to the running program. chartNotes is left empty here because it needs the
// frame; MakeStockProfile adds it before the panel is built.
STOCK_PROFILE_SERVICES ProgramProfileServices() {
    STOCK_PROFILE_SERVICES s;
    s.queryData = [](const std::string& call) {
        // A local copy is passed on, so the caller's const text stays as it is whatever the server
        // call does with its argument. The three services below do the same.
        std::string text = call;
        return theApp.m_server.Query(text, 0);
    };
    s.queryFilings = [](const std::string& call) {
        std::string text = call;
        return theApp.m_server.Query(text, profile::kFilingsServer);
    };
    s.queryMultiline = [](const std::string& call) {
        std::string text = call;
        return theApp.m_server.QueryMultiline(text, profile::kFilingsServer, nullptr);
    };
    s.update = [](const std::string& call) {
        std::string text = call;
        return theApp.m_server.RunUpdate(text, profile::kFilingsServer, nullptr);
    };
    s.loadRecord = [](const std::string& symbol, long id, CKestroBlock* out) {
        // The local data pointer is read at each call and not when the service is made, so a store
        // that is absent at that moment counts as a failed load and one opened later is found.
        return g_pLocalData && g_pLocalData->LoadHistoryWithQuote(symbol.c_str(), out, static_cast<int>(id)) != 0;
    };
    s.loadHistory = [](const std::string& symbol, CKestroBlock* out, int bars, long id) {
        return g_pLocalData && g_pLocalData->LoadServerHistory(symbol.c_str(), out, bars, static_cast<int>(id)) != 0;
    };
    s.openAddress = [](const std::string& address) { pv::ui::OpenWebAddress(pv::ui::FromCp(address)); };
    s.message = [](const std::string& text) { pv::MessageBox(text, pv::MB_ICONEXCLAMATION); };
    s.openChart = [](const std::string& symbol) { theApp.OpenChart(symbol, -1); };
    s.enterSymbol = [](int ch) { theApp.EnterSymbol(ch); };
    return s;
}

// The order of the steps matters. The message target comes before the loader gets its handle, the
// loader before the widgets whose callbacks ask it, and every entry of m_pages before the loop
// that binds the show events. The parameter was moved into m_services, so the loader's functions
// are copied from the member.
CStockProfile::CStockProfile(wxWindow* bar, STOCK_PROFILE_SERVICES services)
    : wxPanel(bar, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "StockProfile"),
      m_services(std::move(services)) {
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    profile::PROFILE_SERVICES ls;
    ls.feedSymbol = [](const std::string& s) { return g_config.GetFeedSymbol(s); };
    ls.loadRecord = m_services.loadRecord;
    ls.queryFundamentals = m_services.queryMultiline;
    ls.refreshQuote = [](CKestroBlock& b) { b.RefreshQuote(); };
    // Read at each call, so the loader sees the hub as it is then, also when there is none yet or
    // none any more.
    ls.hub = [] { return g_hQuoteFactory; };
    ls.loadLocalAnnotations = [](CKestroBlock& record, CAnnotationList* out) {
        if (auto* local = dynamic_cast<CKestroLocal*>(g_pLocalData)) local->LoadLegacyAnnotations(&record, out);
    };
    ls.chartNotes = m_services.chartNotes;
    profile::IProfileView& view = *this;
    m_loader = std::make_unique<profile::CProfileLoader>(view, std::move(ls));
    m_msg.Attach(this);
    m_loader->SetSelf(m_msg.GetSafeHwnd());
    // A live quote arrives as a message whose lParam points to the RTQUOTE. One the loader does
    // not accept as its own is dropped. Otherwise the quote line is redrawn, and the performance
    // part of the snap quote when LiveUpdate reports a change.
    m_msg.On(WM_QUOTE_CHANGE, [this](pv::WPARAM, pv::LPARAM lParam) -> pv::LRESULT {
        const auto* quote = reinterpret_cast<const RTQUOTE*>(lParam);
        if (!m_loader->IsLiveQuote(quote)) return 0;
        m_line->Refresh();
        if (m_snap->Data().LiveUpdate(*quote)) m_snap->RefreshPerformance();
        return 0;
    });

    m_tabs = new CITabWnd(this, kTabWndId, kTabStyle);
    m_line = new CQuoteLine(this);
    FontSpec font;
    if (g_config.GetProfileFont(kSnapSection, "Header Font", &font)) m_line->SetHeaderFont(FontOfSpec(font));
    // The line asks for its content through this callback instead of being given it, so a Refresh
    // is enough to bring it up to date after a change.
    m_line->m_source = [this] { return LineInput(); };
    m_line->m_onContextMenu = [this](const wxPoint& p) { ShowContextMenu(3509, m_line, p); };
    m_line->m_onChar = [this](int ch) { if (m_services.enterSymbol) m_services.enterSymbol(ch); };

    m_snap = new CSnapQuote(m_tabs);
    if (g_config.GetProfileFont(kSnapSection, "Font", &font)) m_snap->SetTextFont(FontOfSpec(font));
    m_snap->m_openLink = [this](const std::string& a) { if (m_services.openAddress) m_services.openAddress(a); };
    m_snap->m_refuseLink = [this](const std::string& why) { if (m_services.message) m_services.message(why); };
    m_snap->m_onContextMenu = [this](const wxPoint& p, bool inSummary) {
        ShowContextMenu(inSummary ? 3740 : 35090, m_snap, p);
    };
    // Copied from the quote line, so that line's handler must have been set before this point. A
    // key typed over either window then starts the same symbol entry.
    m_snap->m_onChar = m_line->m_onChar;
    AddPage(Tab::Quote, m_snap);
    m_snap->SummaryPane()->SetFont(ProfileSummaryFont());
    // The other pages are made when their tab is first selected.
    AddLazyPage(Tab::Fundamentals, [this](wxWindow* parent) {
        return m_fund = MakeProfileFundamentalsPage(
                   parent, [this] { return std::make_pair(m_loader->Symbol(), m_loader->SecurityId()); });
    });
    AddLazyPage(Tab::StockNews, [this](wxWindow* parent) { return m_news = MakeProfileNewsPage(parent); });
    AddLazyPage(Tab::Annotations, [this](wxWindow* parent) {
        m_annotationTree = MakeProfileAnnotationsPage(parent);
        // Annotations that came before the page existed are shown now. The rows are then dropped
        // because ShowAnnotations writes straight to the tree from here on.
        if (!m_noteRows.empty()) m_annotationTree->ShowRows(m_noteRows);
        m_noteRows.clear();
        return m_annotationTree;
    });
    AddLazyPage(Tab::Group, [this](wxWindow* parent) { return MakeProfileGroupPage(parent, m_services); });
    AddLazyPage(Tab::Summary, [this](wxWindow* parent) { return MakeSummaryPage(parent); });
    AddLazyPage(Tab::TimeSales, [this](wxWindow* parent) {
        m_tos = new CTosSplit(MakeTosServices());
        m_tos->Create(parent);
        // The page may be made long after the hub has started, so it gets the hub here.
        // HubStopping takes it away again.
        if (g_hQuoteFactory) m_tos->SetQuoteFactory(g_hQuoteFactory);
        return m_tos;
    });
    AddLazyPage(Tab::FilterResults,
                [this](wxWindow* parent) { return m_filter = MakeProfileFilterResults(parent); });
    AddLazyPage(Tab::Lists, [this](wxWindow* parent) { return MakeProfileListsPage(parent, m_services); });
    AddLazyPage(Tab::Positions, [this](wxWindow* parent) {
        return m_positions = MakeProfileGrid(parent, 3108, "Positions");
    });
    AddLazyPage(Tab::InstHoldings, [this](wxWindow* parent) {
        return m_holdings = MakeProfileHoldingsPage(parent, m_services);
    });
    // Not tabs until the security or the settings ask for them.
    m_reference = new CReferenceChart(m_tabs);
    m_reference->Hide();
    m_pages[static_cast<int>(Tab::Reference)] = m_reference;
    m_serverMessages = new wxListBox(m_tabs, 3110, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                     wxLB_EXTENDED | wxLB_NEEDED_SB);
    m_serverMessages->Hide();
    m_pages[static_cast<int>(Tab::ServerMessages)] = m_serverMessages;
    // Ctrl+C copies as the list's "Copy" does.
    m_serverMessages->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
        if (e.GetModifiers() != wxMOD_CONTROL || e.GetKeyCode() != 'C') {
            e.Skip();
            return;
        }
        RunCommand(kCopyMessages);
    });
    m_serverMessages->Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& e) {
        wxPoint p = e.GetPosition();
        // A context menu opened by the keyboard carries no mouse position, so the menu goes near
        // the list's upper left corner. A real position comes in screen coordinates and is
        // converted.
        p = p == wxDefaultPosition ? wxPoint(5, 5) : m_serverMessages->ScreenToClient(p);
        ShowContextMenu(3704, m_serverMessages, p);
    });
    // Each page, shown by the tab window, is a selected tab.
    for (int i = 0; i < profile::kTabCount; ++i) {
        wxWindow* page = m_pages[static_cast<std::size_t>(i)];
        if (!page) continue;
        // Bound to the entry in m_pages, which for a lazy page is its holder and not the content.
        // The captured number is the Tab value, so the handler stays right when tab positions
        // shift. Skip lets the window handle its own show event too.
        page->Bind(wxEVT_SHOW, [this, i](wxShowEvent& e) {
            e.Skip();
            if (e.IsShown() && !m_building) m_loader->OnTabSelected(static_cast<Tab>(i));
        });
    }
    const int debug = g_config.GetProfileInt("Settings", "Debug", 0);
    // Needs the list box made above. The setting's value is passed through and kept as the tab's
    // value; 0 leaves the tab out.
    if (debug) ShowServerMessagesTab(debug);
    m_tabs->ActivateTab(0);
    // Cleared after the first tab is up, so from here on a page that becomes visible makes the
    // loader load it.
    m_building = false;

    Bind(wxEVT_SIZE, &CStockProfile::OnSize, this);
    BindIndustryConfig(*this);
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { m_menuState.Answer(e); });
    Bind(wxEVT_MENU, [this](wxCommandEvent& e) {
        switch (e.GetId()) {
        case kKestroChart: case kHeaderFont: case kFont: case kProperties: case kDividendData: case kRankData:
        case kListingData: case kClassification: case kSummaryToggle: case kClearMessages: case kCopyMessages:
        case kCopySummary: case kSelectAll: case kPasteSummary:
            RunCommand(e.GetId());
            return;
        // Other commands are passed on, so handlers further up still get them.
        default: e.Skip();
        }
    });
}

// Starts with m_summaryText, since SetSummary may have run before this tab was ever opened. From
// then on SetSummary and ClearPanes keep the control and the stored text in step.
wxTextCtrl* CStockProfile::MakeSummaryPage(wxWindow* parent) {
    m_summary = new wxTextCtrl(parent, 3100, pv::ui::FromCp(m_summaryText), wxDefaultPosition,
                               wxDefaultSize, wxTE_MULTILINE | wxTE_READONLY | wxBORDER_NONE);
    m_summary->SetFont(ProfileSummaryFont());
    // The read-only text makes no character events: the key is read here,
    // a letter in the case Shift gives it.
    m_summary->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
        int c = e.GetKeyCode();
        if (c <= 32 || c > 126 || !pv::ui::TypesSymbolCharacter(e) || !m_services.enterSymbol) {
            e.Skip();
            return;
        }
        // Letter keys report their capital code whatever Shift does: the K key gives 75, which
        // becomes 107 for "k" unless Shift is down. Space, control codes and codes above 126 were
        // passed on before this.
        if (c >= 'A' && c <= 'Z' && !e.ShiftDown()) c += 'a' - 'A';
        m_services.enterSymbol(c);
    });
    m_summary->Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& e) {
        wxPoint p = e.GetPosition();
        p = p == wxDefaultPosition ? wxPoint(5, 5) : m_summary->ScreenToClient(p);
        ShowContextMenu(3740, m_summary, p);
    });
    return m_summary;
}

// The loader was given this message target's handle, so it unregisters first; the target goes
// after that, when the loader no longer uses it to receive quotes.
CStockProfile::~CStockProfile() {
    m_loader->Unregister();
    m_msg.DestroyTarget();
}

// To be called while the hub still exists. The loader and the time and sales page let go of it,
// and the quote line is redrawn from what is left. The page is skipped when it was never made.
void CStockProfile::HubStopping() {
    m_loader->Unregister();
    if (m_tos) m_tos->ReleaseQuoteFactory();
    m_line->Refresh();
}

// Made at the first request and kept, so callers get the same object each time. The pointer
// belongs to the panel and must not be used after it.
IServerLogList* CStockProfile::ServerLog() {
    if (!m_logList) m_logList = std::make_unique<ProfileServerLog>(*this);
    return m_logList.get();
}

void CStockProfile::AddPage(Tab tab, wxWindow* page) {
    m_pages[static_cast<int>(tab)] = page;
    m_tabs->AddTab(page, profile::TabLabel(tab));
}

// The holder takes the page's place both in m_pages and in the tab window, which is why Page and
// MadePage have to look through it for the content.
void CStockProfile::AddLazyPage(Tab tab, std::function<wxWindow*(wxWindow* parent)> make) {
    AddPage(tab, new CITabLazyPage(m_tabs, std::move(make)));
}

// Use this when the page is needed, as LoadTab does: asking a lazy holder for its content builds
// it. Use MadePage to look without building, as ClearTab does.
wxWindow* CStockProfile::Page(Tab tab) const {
    wxWindow* page = m_pages[static_cast<int>(tab)];
    if (auto* lazy = dynamic_cast<CITabLazyPage*>(page)) return lazy->Content();
    return page;
}

wxWindow* CStockProfile::MadePage(Tab tab) const {
    wxWindow* page = m_pages[static_cast<int>(tab)];
    if (auto* lazy = dynamic_cast<CITabLazyPage*>(page)) return lazy->MadeContent();
    return page;
}

// Looks the position up each time, because adding or removing a dynamic tab can shift the others.
// It compares with the holder of a lazy page, since that is what the tab window has. The result is
// -1 for a page that is currently no tab.
int CStockProfile::TabIndex(Tab tab) const {
    wxWindow* page = m_pages[static_cast<int>(tab)];
    const int n = m_tabs->GetTabControl()->GetTabCount();
    for (int i = 0; i < n; ++i)
        if (m_tabs->GetPage(i) == page) return i;
    return -1;
}

Tab CStockProfile::ActiveTab() const {
    const int current = m_tabs->GetTabControl()->GetCurrent();
    // The tab control can have no valid current tab while tabs are being changed; the answer is
    // then the quote tab, so callers get a usable value in that case too.
    if (current < 0 || current >= m_tabs->GetTabControl()->GetTabCount()) return Tab::Quote;
    wxWindow* page = m_tabs->GetPage(current);
    for (int i = 0; i < profile::kTabCount; ++i)
        if (m_pages[static_cast<std::size_t>(i)] == page) return static_cast<Tab>(i);
    return Tab::Quote;
}

void CStockProfile::ActivateTab(Tab tab) {
    const int index = TabIndex(tab);
    if (index >= 0) m_tabs->ActivateTab(index);
}

// Adds the tab or, when it is there already, gives it a new label. m_pages must hold the window
// beforehand.
void CStockProfile::AddDynamicTab(Tab tab, const std::string& label) {
    const int index = TabIndex(tab);
    wxWindow* page = m_pages[static_cast<int>(tab)];
    if (index < 0) {
        m_tabs->AddTab(page, pv::ui::FromCp(label));
    } else {
        // Relabelled in place: removed and put back at the same position.
        const bool active = m_tabs->GetTabControl()->GetCurrent() == index;
        // The old value is saved and put back instead of setting false, because the call may come
        // while the constructor or another rearrangement has the flag on. Without the flag,
        // removing and reinserting the page would look like the user selecting it.
        const bool was = m_building;
        m_building = true;
        m_tabs->RemoveTab(index);
        m_tabs->InsertTab(index, page, pv::ui::FromCp(label));
        if (active) m_tabs->ActivateTab(index);
        m_building = was;
    }
    m_tabs->Refresh();
}

void CStockProfile::RemoveDynamicTab(Tab tab) {
    const int index = TabIndex(tab);
    if (index < 0) return;
    const bool was = m_building;
    m_building = true;
    // The tab is found by its window: the other dynamic tab keeps its place
    // and, unless this one was the active tab, the active tab stays.
    if (m_tabs->GetTabControl()->GetCurrent() == index) m_tabs->ActivateTab(0);
    // The active page is remembered as a window because positions after the removed tab move down
    // by one. With tabs 0 to 10, the messages at 11 and an active reference chart at 12, removing
    // the messages puts the chart at 11, and the loop below finds it there.
    wxWindow* active = m_tabs->GetPage(m_tabs->GetTabControl()->GetCurrent());
    m_tabs->RemoveTab(index);
    // The window is kept hidden and not destroyed: m_pages still points to it, and AddDynamicTab
    // can use it again.
    m_pages[static_cast<int>(tab)]->Hide();
    for (int i = 0; i < m_tabs->GetTabControl()->GetTabCount(); ++i)
        if (m_tabs->GetPage(i) == active) m_tabs->ActivateTab(i);
    m_building = was;
    m_tabs->Refresh();
}

// Keeps three things in step: the stored value that ProfileServerLog tests, the tab itself and the
// server's message log. Calling it again with the same value neither adds a second tab nor fails
// on a missing one.
void CStockProfile::ShowServerMessagesTab(int show) {
    m_serverMessagesValue = show;
    if (show && TabIndex(Tab::ServerMessages) < 0)
        AddDynamicTab(Tab::ServerMessages, profile::TabLabel(Tab::ServerMessages));
    else if (!show)
        RemoveDynamicTab(Tab::ServerMessages);
    theApp.m_server.m_msgLog.Enable(show ? 1 : 0);
}

// The line takes the height its font needs and the tabs get the rest. With a client height of 300
// and a line of 40, the tabs start at 40 and are 260 high; with a client height of 30 they get 0
// instead of -10.
void CStockProfile::OnSize(wxSizeEvent& e) {
    const wxSize size = GetClientSize();
    const int h = m_line->GetLineHeight();
    m_line->SetSize(0, 0, size.x, h);
    m_tabs->SetSize(0, h, size.x, std::max(0, size.y - h));
    e.Skip();
}

void CStockProfile::LoadSymbol(const std::string& symbol, long securityId, const CKestroBlock* chartRecord,
                               bool force) {
    m_loader->LoadSymbol(symbol, securityId, chartRecord, force);
}

void CStockProfile::LoadSymbol(const std::string& symbol, long securityId, const profile::PROFILE_CHART& chart,
                               bool force) {
    m_loader->LoadSymbol(symbol, securityId, chart, force);
}

// ---- the loader's view

bool CStockProfile::IsBarShown() const {
    const wxWindow* bar = GetParent();
    return bar && bar->IsShown() && IsShownOnScreen();
}

void CStockProfile::ClearSnapQuote() {
    m_snap->Data().Clear();
    m_snap->Refresh();
}

void CStockProfile::RepaintQuoteLine() {
    m_line->Refresh();
    // Paints at once, so the line is already right if the caller goes on with work that holds up
    // the event loop.
    m_line->Update();
}

// Removes the previous security's data from the pages that exist. The held summary and annotation
// rows go too; otherwise a page first opened later would show them for the wrong security.
void CStockProfile::ClearPanes() {
    // A page not made yet has nothing to clear.
    if (m_filter) m_filter->ResetGrid();
    m_summaryText.clear();
    if (m_summary) m_summary->Clear();
    m_snap->SummaryPane()->Clear();
    if (m_positions) ClearGridCells(m_positions);
    if (m_holdings) ClearGridCells(m_holdings);
    m_noteRows.clear();
    if (m_annotationTree) m_annotationTree->Clear();
}

void CStockProfile::ShowAnnotations(const CAnnotationList& notes) {
    // Kept for the page until it is made.
    if (m_annotationTree)
        m_annotationTree->ShowAnnotations(notes);
    else
        m_noteRows = CAnnotationTree::RowsOf(notes);
}

void CStockProfile::FillSnapQuote() {
    const CKestroBlock& record = m_loader->Record();
    // Stays null when there is no record, no security id of at least 1 or no query service. Fill
    // is then called without dividend data, and without a loaded record it is not called at all,
    // so the snap quote keeps what it has.
    std::unique_ptr<CResultSet> dividend;
    if (m_loader->RecordLoaded() && record.m_securityId >= 1 && m_services.queryData)
        dividend = Owned(m_services.queryData(profile::DividendCall(record.m_securityId)));
    if (m_loader->RecordLoaded())
        m_snap->Data().Fill(m_loader->Symbol(), record, m_loader->Fundamentals(), dividend.get());
    m_snap->Refresh();
}

void CStockProfile::SetSummary(const std::string& text) {
    m_summaryText = text;
    // ChangeValue sends no text event, so setting the text from here does not look like an edit.
    if (m_summary) m_summary->ChangeValue(pv::ui::FromCp(text));
    m_snap->SummaryPane()->ChangeValue(pv::ui::FromCp(text));
}

void CStockProfile::LoadTab(Tab tab) {
    // The maker functions set m_tos, m_filter, m_news, m_fund, m_positions and m_holdings, so the
    // cases below can use those pointers only after this call.
    Page(tab); // made first when it was not yet
    switch (tab) {
    case Tab::TimeSales: m_tos->SetSymbol(g_config.GetFeedSymbol(m_loader->Symbol())); break;
    case Tab::FilterResults:
        m_filter->ShowSecurity(m_loader->Symbol(), m_loader->SecurityId(), m_loader->DisplayName());
        break;
    case Tab::Positions: LoadPositions(); break;
    case Tab::InstHoldings: LoadHoldings(); break;
    case Tab::Reference: LoadReferenceChart(); break;
    case Tab::StockNews:
        LoadProfileNews(*m_news, m_loader->FeedSymbol(),
                        m_loader->RecordLoaded() ? m_loader->Record().m_exchangeCode : 0);
        break;
    case Tab::Fundamentals:
        m_fund->LoadForProfile(m_loader->Symbol(), m_loader->SecurityId(),
                               m_loader->RecordLoaded() ? m_loader->Record().m_cik : std::string(), m_loader->DisplayName());
        break;
    case Tab::Group:
        if (auto* group = dynamic_cast<CGroupWnd*>(Page(Tab::Group))) {
            // The codes come from the snap quote's data, so the peers match the security that
            // FillSnapQuote filled in last.
            const profile::CSnapQuoteData& d = m_snap->Data();
            group->LoadPeers(m_loader->Symbol(), d.m_sicCode, d.m_industryCode, d.m_securityId,
                             profile::GroupHeaderText(d.m_industryDesc, d.m_sicCode, d.m_sicDesc));
        }
        break;
    case Tab::Lists:
        if (auto* lists = dynamic_cast<CListSplit*>(Page(Tab::Lists)))
            lists->LoadLists(m_loader->Symbol(), m_loader->SecurityId(),
                             m_loader->RecordLoaded() ? &m_loader->Record() : nullptr);
        break;
    default: break;
    }
}

void CStockProfile::ClearTab(Tab tab) {
    // A page not made yet is empty.
    if (tab == Tab::TimeSales && m_tos) m_tos->Clear();
    if (tab == Tab::StockNews && m_news) m_news->Clear();
    if (tab == Tab::Fundamentals && m_fund && !m_fund->Cleared()) m_fund->Clear();
    if (tab == Tab::Group)
        if (auto* group = dynamic_cast<CGroupWnd*>(MadePage(Tab::Group))) group->Clear();
    if (tab == Tab::Lists)
        if (auto* lists = dynamic_cast<CListSplit*>(MadePage(Tab::Lists))) lists->ClearLists();
}

// The busy cursor lasts until the function returns, covering the synchronous query. A null reply
// leaves the grid as it was. The grid must exist, which LoadTab sees to.
void CStockProfile::LoadPositions() {
    wxBusyCursor wait;
    if (!m_services.queryData) return;
    auto rs = Owned(m_services.queryData(profile::PositionsCall(m_loader->SecurityId(), m_loader->Symbol())));
    if (rs) FillProfileGrid(m_positions, rs.get(), false);
}

void CStockProfile::LoadHoldings() {
    wxBusyCursor wait;
    if (!m_services.queryFilings) return;
    // Without a loaded record the call is made with an empty CIK and the symbol alone.
    const std::string cik = m_loader->RecordLoaded() ? m_loader->Record().m_cik : std::string();
    auto rs = Owned(m_services.queryFilings(profile::HoldingsCall(cik, m_loader->Symbol())));
    if (rs) FillProfileGrid(m_holdings, rs.get(), true);
}

// Decides whether the current security has a reference chart. The old chart is cleared first. A
// reply with a row and an ID of at least 1 adds or relabels the tab; anything else, a failed query
// included, removes it.
void CStockProfile::SettleReference() {
    m_reference->Clear();
    std::unique_ptr<CResultSet> rs;
    if (m_services.queryData) rs = Owned(m_services.queryData(profile::ReferenceCall(m_loader->SecurityId(), m_loader->Symbol())));
    int id = 0;
    if (rs && rs->GetStoredRowCount() > 0 && rs->GetIntField(0, "ID", &id) && id >= 1) {
        m_referenceLabel = rs->GetField(0, "Reference Name");
        m_reference->m_header = rs->GetField(0, "Reference Desc");
        m_loader->SetReferenceId(id);
        AddDynamicTab(Tab::Reference, m_referenceLabel.empty() ? "Reference" : m_referenceLabel);
        // If the tab was active already, it stays so under its new label, and AddDynamicTab mutes
        // the show event that would have started the load. The chart is therefore loaded here and
        // marked as loaded, so the loader need not do it again.
        if (ActiveTab() == Tab::Reference) {
            LoadReferenceChart();
            m_reference->Refresh();
            m_loader->SetLoaded(Tab::Reference);
        }
    } else {
        RemoveDynamicTab(Tab::Reference);
    }
}

void CStockProfile::LoadReferenceChart() {
    const int id = m_loader->ReferenceId();
    if (id < 1 || !m_services.queryData) return;
    auto rs = Owned(m_services.queryData(profile::ReferenceDataCall(id)));
    if (!rs) return;
    const int rows = rs->GetStoredRowCount();
    // The three arrays share one index, a row of the reply, and get the same length. Closes begin
    // at 0 and keep that where the history has no bar.
    m_reference->m_reference.assign(static_cast<std::size_t>(rows), 0);
    m_reference->m_closes.assign(static_cast<std::size_t>(rows), 0);
    m_reference->m_labels.assign(static_cast<std::size_t>(rows), std::string());
    for (int i = 0; i < rows; ++i) {
        m_reference->m_reference[static_cast<std::size_t>(i)] =
            static_cast<float>(std::atof(rs->GetField(i, "reference_value").c_str()));
        m_reference->m_labels[static_cast<std::size_t>(i)] = profile::ReferencePointLabel(rs->GetField(i, "trade_date"));
    }
    CKestroBlock history;
    if (rows > 0 && m_services.loadHistory &&
        m_services.loadHistory(m_loader->Symbol(), &history, rows, m_loader->SecurityId())) {
        const int last = history.GetBarCount() - 1;
        // Aligns both series at their newest end, on the assumption that row and bar order both
        // run from old to new. With 5 rows and 3 bars, last is 2: row 4 takes bar 2, row 3 bar 1
        // and row 2 bar 0, then written reaches 3 and the loop ends. With 3 rows and 10 bars, rows
        // 2 and 1 take bars 9 and 8.
        for (int n = rows - 1, written = 0; n >= 1 && written <= last; --n, ++written) {
            const int bar = last - (rows - 1) + n;
            if (bar >= 0) m_reference->m_closes[static_cast<std::size_t>(n)] = history.GetValue(0, bar);
        }
    }
    m_reference->Refresh();
}

// ---- the quote line's content

profile::QUOTE_LINE_INPUT CStockProfile::LineInput() const {
    profile::QUOTE_LINE_INPUT in;
    in.symbol = m_loader->Symbol();
    in.displayName = m_loader->DisplayName();
    const CKestroBlock& record = m_loader->Record();
    const bool loaded = m_loader->RecordLoaded();
    const bool eod = g_config.m_endOfDayMode != 0;
    in.quote = profile::GetLineQuote(m_loader->LiveQuote(), loaded ? &record : nullptr, loaded, eod,
                                     theApp.m_quoteFactory && theApp.m_quoteFactory->m_serverPolling != 0);
    if (loaded) {
        in.compositeCode = record.m_compositeCode;
        in.recordHasQuote = record.m_hasQuote != 0;
        in.recordTradeTime = record.m_lastTradeTime;
        in.quoteMessage = record.m_quoteMessage;
        in.recordLastDateYmd = record.m_lastDate.GetYmd();
    }
    in.endOfDay = eod;
    return in;
}

// ---- menus and commands

std::unique_ptr<wxMenu> CStockProfile::MakeMenu(int menuId) {
    auto menu = std::make_unique<wxMenu>();
    if (menuId == 3509 || menuId == 35090) {
        // 3509 from the quote line (without "Dividend Data"); 35090 the snap quote's full menu.
        const bool snap = menuId == 35090;
        menu->Append(kKestroChart, "Kestro Chart");
        menu->Append(kHeaderFont, "Header Font...");
        menu->Append(kFont, "Font...");
        if (snap) {
            menu->AppendSeparator();
            menu->AppendCheckItem(kDividendData, "Dividend Data")->Check(m_snap->m_flags.dividend);
        }
        menu->AppendCheckItem(kRankData, "Rank Data")->Check(m_snap->m_flags.rank);
        menu->AppendCheckItem(kListingData, "Listing Data")->Check(m_snap->m_flags.listing);
        menu->AppendCheckItem(kClassification, "Classification")->Check(m_snap->m_flags.classification);
        menu->AppendCheckItem(kSummaryToggle, "Summary")->Check(m_snap->m_flags.summary);
        menu->AppendSeparator();
        menu->Append(kProperties, "Properties");
    } else if (menuId == 3740) {
        // This menu serves both the summary tab and the pane in the snap quote. The active tab
        // decides which one is meant, and RunCommand makes the same choice when the item is
        // picked.
        wxTextCtrl* pane = ActiveTab() == Tab::Summary ? SummaryEdit() : m_snap->SummaryPane();
        long from = 0, to = 0;
        pane->GetSelection(&from, &to);
        menu->Append(kCopySummary, "Copy")->Enable(from != to);
        menu->Append(kSelectAll, "Select All");
        bool text = false;
        // The clipboard has to be closed again after the test, or other programs could not use it.
        // If it cannot be opened, the paste item stays disabled.
        if (wxTheClipboard->Open()) {
            text = wxTheClipboard->IsSupported(wxDF_UNICODETEXT) || wxTheClipboard->IsSupported(wxDF_TEXT);
            wxTheClipboard->Close();
        }
        menu->Append(kPasteSummary, "Paste Summary")->Enable(text);
    } else if (menuId == 3704) {
        menu->Append(kClearMessages, "Clear");
        menu->Append(kCopyMessages, "Copy");
    }
    // The update passes of the pop-up keep what was set here.
    m_menuState.Keep(*menu);
    return menu;
}

void CStockProfile::ShowContextMenu(int menuId, wxWindow* over, const wxPoint& client) {
    std::unique_ptr<wxMenu> menu = MakeMenu(menuId);
    // PopupMenu returns when the menu is closed, so the menu may be freed at the end of this
    // function.
    over->PopupMenu(menu.get(), client);
}

// Turns one of the four boxes on or off and stores it as 1 or 0. The table ties the command to its
// flag and settings key, so another box needs one more entry. The summary is not in it because
// ShowSummary changes its flag.
void CStockProfile::ToggleBox(int id) {
    profile::SNAP_FLAGS& f = m_snap->m_flags;
    const struct { int id; bool* flag; const char* key; } toggles[] = {
        {kDividendData, &f.dividend, "Show Div"}, {kRankData, &f.rank, "Show Rank"},
        {kListingData, &f.listing, "Show Listing"}, {kClassification, &f.classification, "Show Classification"}};
    for (const auto& t : toggles)
        if (t.id == id) {
            *t.flag = !*t.flag;
            g_config.WriteProfileInt(kSnapSection, t.key, *t.flag ? 1 : 0);
        }
    m_snap->ShowSummary(f.summary);  // re-places the summary after the boxes
    m_snap->Refresh();
}

void CStockProfile::RunCommand(int id) {
    switch (id) {
    case kKestroChart:
        if (!m_loader->Symbol().empty() && m_services.openChart) m_services.openChart(m_loader->Symbol());
        return;
    case kHeaderFont:
    case kFont: {
        wxFontData data;
        data.SetInitialFont(id == kHeaderFont ? m_line->GetHeaderFont() : m_snap->GetTextFont());
        // Colour, underline and strike-out are not offered, as FontSpec as filled by SpecOfFont
        // has no place for them.
        data.EnableEffects(false);
        wxFontDialog dlg(this, data);
        if (dlg.ShowModal() != wxID_OK) return;
        const wxFont font = dlg.GetFontData().GetChosenFont();
        if (id == kHeaderFont) {
            m_line->SetHeaderFont(font);
            // The header font sets the line's height, and OnSize is where that height is read;
            // without this the tabs would keep their old place.
            SendSizeEvent();
            g_config.WriteProfileFont(kSnapSection, "Header Font", SpecOfFont(font));
        } else {
            m_snap->SetTextFont(font);
            g_config.WriteProfileFont(kSnapSection, "Font", SpecOfFont(font));
        }
        Refresh();
        return;
    }
    case kProperties: RunProperties(); return;
    case kDividendData: case kRankData: case kListingData: case kClassification: ToggleBox(id); return;
    case kSummaryToggle:
        m_snap->ShowSummary(!m_snap->m_flags.summary);
        g_config.WriteProfileInt(kSnapSection, "Show Summary", m_snap->m_flags.summary ? 1 : 0);
        return;
    case kClearMessages: m_serverMessages->Clear(); return;
    case kCopyMessages: {
        wxArrayInt sel;
        m_serverMessages->GetSelections(sel);
        std::string text;
        // Two or more selected lines are copied by themselves. With one or none selected, the
        // whole list is copied. Each line ends in CR LF.
        if (sel.size() > 1) {
            for (int i : sel) text += m_serverMessages->GetString(static_cast<unsigned>(i)).ToStdString(wxConvUTF8) + "\r\n";
        } else {
            for (unsigned i = 0; i < m_serverMessages->GetCount(); ++i)
                text += m_serverMessages->GetString(i).ToStdString(wxConvUTF8) + "\r\n";
        }
        pv::ui::PutOnClipboard(new wxTextDataObject(wxString::FromUTF8(text)));
        return;
    }
    case kCopySummary:
        (ActiveTab() == Tab::Summary ? SummaryEdit() : m_snap->SummaryPane())->Copy();
        return;
    case kSelectAll:
        (ActiveTab() == Tab::Summary ? SummaryEdit() : m_snap->SummaryPane())->SelectAll();
        return;
    case kPasteSummary:
        PasteSummary(ActiveTab() == Tab::Summary ? SummaryEdit() : m_snap->SummaryPane());
        return;
    default: return;
    }
}

// Stores the clipboard's text as the summary on the server and then shows what the server returns.
// Nothing is changed on screen until the update has succeeded, and an empty or non-text clipboard
// ends it without a message.
void CStockProfile::PasteSummary(wxTextCtrl* into) {
    std::string text;
    if (!wxTheClipboard->Open()) return;
    if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) || wxTheClipboard->IsSupported(wxDF_TEXT)) {
        wxTextDataObject data;
        if (wxTheClipboard->GetData(data)) text = pv::ui::ToCp(data.GetText());
    }
    // Closed before the server calls and message boxes, so the clipboard is not held while they
    // wait.
    wxTheClipboard->Close();
    if (text.empty()) return;
    const std::string cik = m_loader->RecordLoaded() ? m_loader->Record().m_cik : std::string();
    std::string why;
    // No call comes back when the text or the CIK is not acceptable; why then has the reason to
    // tell the user.
    const std::optional<std::string> call = profile::PasteSummaryCall(cik, text, &why);
    if (!call) {
        if (m_services.message) m_services.message(why);
        return;
    }
    if (!m_services.update || m_services.update(*call) < 0) {
        if (m_services.message) m_services.message("The server did not store the summary.");
        return;
    }
    if (!m_services.queryMultiline) return;
    // Read back instead of showing the pasted text, so the control holds the summary as it was
    // stored. A failed read leaves the old text standing.
    auto rs = Owned(m_services.queryMultiline(profile::FundamentalsCall(cik, m_loader->Symbol())));
    if (rs) into->ChangeValue(pv::ui::FromCp(profile::SummaryText(rs.get())));
}

void CStockProfile::RunProperties() {
    QUOTE_PROPS initial = PropsFromStyle(m_line->m_style, m_snap->m_cikLink, m_snap->m_figiLink, m_snap->m_cusipLink);
    CSnapProp sheet(this, initial);
    // Apply puts the style on the line while the sheet stays open. The links and the colour
    // settings are taken over further down, after OK.
    sheet.m_onApply = [this](const QUOTE_PROPS& p) {
        StyleFromProps(p, &m_line->m_style);
        m_line->SaveFields();
        m_line->Refresh();
    };
    if (sheet.ShowModal() != wxID_OK) return;
    const QUOTE_PROPS p = sheet.Values();
    StyleFromProps(p, &m_line->m_style);
    m_line->SaveFields();
    m_line->Refresh();
    // Pairs the sheet's values with the members they replace and their settings keys. A link that
    // did not change is neither copied nor written.
    const struct { const std::string* value; std::string* kept; const char* key; } links[] = {
        {&p.cikLink, &m_snap->m_cikLink, "CIK link"}, {&p.figiLink, &m_snap->m_figiLink, "FIGI link"},
        {&p.cusipLink, &m_snap->m_cusipLink, "CUSIP link"}};
    for (const auto& l : links) {
        if (pv::ui::FromCp(*l.value).IsSameAs(pv::ui::FromCp(*l.kept), false)) continue;
        *l.kept = *l.value;
        g_config.WriteProfileString(kSnapSection, l.key, *l.value);
        if (l.kept == &m_snap->m_cusipLink) m_snap->Refresh();
    }
    const struct { const char* key; uint32_t value; } colours[] = {
        {"Back Color", m_line->m_style.back}, {"Text Color", m_line->m_style.text},
        {"Up Back Color", m_line->m_style.upBack}, {"Up Text Color", m_line->m_style.upText},
        {"Down Back Color", m_line->m_style.downBack}, {"Down Text Color", m_line->m_style.downText}};
    // Read from the line's style after StyleFromProps, so what is stored is what the line now
    // draws with. All six are written at each OK, changed or not.
    for (const auto& c : colours) g_config.WriteProfileLong(kSnapSection, c.key, c.value);
}

// ---- the frame's bar

void MakeStockProfile(CMainFrame& frame) {
    WireProfilePanes(frame);
    wxWindow* bar = frame.GetBar(ids::kBarStockProfile);
    if (!bar || GetStockProfile(frame)) return;
    STOCK_PROFILE_SERVICES services = ProgramProfileServices();
    // Holds the frame by reference, so the frame must outlive the panel that keeps this service.
    services.chartNotes = [&frame](const std::string& symbol) { return ChartNotesOf(frame, symbol); };
    frame.Docks().SetBarContents(ids::kBarStockProfile, new CStockProfile(bar, std::move(services)));
    // Shown, the bar loads the symbol that came while it was hidden.
    bar->Bind(wxEVT_SHOW, [&frame](wxShowEvent& e) {
        e.Skip();
        // Put off until the show event is over, when the bar's windows are visible and IsBarShown
        // can answer true. The panel is looked up again then and not captured, since it might be
        // gone by that time.
        if (e.IsShown()) frame.CallAfter([&frame] {
            if (CStockProfile* p = GetStockProfile(frame)) p->TakePending();
        });
    });
}

// Looks among the bar's direct children by type, so the panel must stay an immediate child of the
// bar. Null means there is no bar or no panel in it yet, and callers have to test for it.
CStockProfile* GetStockProfile(const CMainFrame& frame) {
    wxWindow* bar = frame.GetBar(ids::kBarStockProfile);
    if (!bar) return nullptr;
    for (wxWindow* child : bar->GetChildren())
        if (auto* p = dynamic_cast<CStockProfile*>(child)) return p;
    return nullptr;
}
