// The "Lists" tab: the server lists that hold the current security on the
// left and, for a list that keeps a history, the periods the security
// belonged to it on the right, with the price change over each.
#include "app/ui/StockProfilePeers.h"

#include "app/ui/ISplitterWnd.h"
#include "app/ui/StockProfile.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/SymbolKeys.h"
#include "profile/ListMembership.h"
#include "profile/Peers.h"
#include "server/ResultSet.h"

#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <algorithm>
#include <memory>

// Selection events are bound on the left list alone, while the handler for typed symbols serves
// both. The panes start out split, and the first ClearLists takes the history pane away.
CListSplit::CListSplit(wxWindow* parent, STOCK_PROFILE_SERVICES& services)
    : wxPanel(parent, 3105, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, "Lists"), m_services(services) {
    const wxFont font(wxFontInfo(8).FaceName("MS Sans Serif"));
    m_splitter = new CISplitterWnd(this, wxID_ANY);
    m_splitter->SetMinimumPaneSize(50);
    const long style = wxLC_REPORT | wxLC_SINGLE_SEL | wxBORDER_NONE;
    m_lists = new wxListCtrl(m_splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize, style);
    m_history = new wxListCtrl(m_splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize, style);
    for (wxListCtrl* l : {m_lists, m_history}) l->SetFont(font);
    m_lists->AppendColumn("List Title", wxLIST_FORMAT_LEFT,
                          m_lists->GetTextExtent("Standard and Poor's Small Cap 600 List Components").x);
    m_lists->AppendColumn("List Type", wxLIST_FORMAT_LEFT, 2 * m_lists->GetTextExtent("2007-2007-2007").x);
    for (const char* title : {"Date On", "Date Off", "Days", "Pct Chg"})
        m_history->AppendColumn(title, wxLIST_FORMAT_LEFT, m_history->GetTextExtent("2007-2007-2007").x);
    m_splitter->SplitVertically(m_lists, m_history, 400);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_splitter, 1, wxEXPAND);
    SetSizer(sizer);

    for (wxListCtrl* l : {m_lists, m_history})
        l->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
            // Letters are folded to capitals before the test, so 'a' (97) becomes 'A' (65). A key
            // that starts a symbol entry is swallowed here, whereas the others go on to the list's
            // own navigation.
            int key = e.GetKeyCode();
            if (key >= 'a' && key <= 'z') key = key - 'a' + 'A';
            if (pv::ui::TypesSymbolCharacter(e) && profile::ListKeyStartsEntry(key)) {
                if (m_services.enterSymbol) m_services.enterSymbol(key);
                return;
            }
            e.Skip();
        });
    // Both events lead to one handler, which asks the control for its selected row instead of
    // trusting the event.
    m_lists->Bind(wxEVT_LIST_ITEM_SELECTED, &CListSplit::OnListSelection, this);
    m_lists->Bind(wxEVT_LIST_ITEM_DESELECTED, &CListSplit::OnListSelection, this);
}

bool CListSplit::HistoryShown() const { return m_splitter->IsSplit() && m_history->IsShown(); }

// Opens the history pane at half the client width, but never below the splitter's 50 pixel
// minimum: 600 wide gives 300, 80 wide gives 50. SplitVertically is called only while unsplit; an
// open pane just gets its sash moved.
void CListSplit::ShowHistoryPane(bool show) {
    if (show) {
        const int half = std::max(50, GetClientSize().x / 2);
        if (m_splitter->IsSplit())
            m_splitter->SetSashPosition(half);
        else
            m_splitter->SplitVertically(m_lists, m_history, half);
    } else if (m_splitter->IsSplit()) {
        m_splitter->Unsplit(m_history);
    }
    m_splitter->UpdateSize();
    Refresh();
}

// The id and flag arrays are emptied together with the rows, because a row number is the index
// into both.
void CListSplit::ClearLists() {
    m_lists->DeleteAllItems();
    m_history->DeleteAllItems();
    m_listIds.clear();
    m_historyFlags.clear();
    ShowHistoryPane(false);
}

// The record is kept as a bare pointer, not a copy. LoadHistory passes it on at each later
// selection, so it must stay valid until the next LoadLists replaces it.
void CListSplit::LoadLists(const std::string& symbol, long securityId, const CKestroBlock* record) {
    m_record = record;
    ClearLists();
    // Paints the emptied panes now, so that the old security's lists are not left on screen during
    // the query.
    Update();
    m_symbol = symbol;
    m_securityId = securityId;
    wxBusyCursor wait;
    std::unique_ptr<CResultSet> reply(
        m_services.queryData ? m_services.queryData(profile::ListsBySecurityCall(securityId, symbol)) : nullptr);
    for (const profile::MEMBER_LIST& l : profile::MemberLists(reply.get())) {
        const long row = m_lists->InsertItem(m_lists->GetItemCount(), pv::ui::FromCp(l.title));
        if (row >= 0) m_lists->SetItem(row, 1, pv::ui::FromCp(l.type));
        // One id and one flag are added per list in row order; OnListSelection looks both up by
        // the selected row.
        m_listIds.push_back(l.id);
        m_historyFlags.push_back(l.history ? 1 : 0);
    }
}

// The query names only the security and its symbol; the list id comes in afterwards, when
// MemberPeriods picks the periods out of the reply. Every selection of a list with a history
// therefore asks the server again.
void CListSplit::LoadHistory(long listId) {
    m_history->DeleteAllItems();
    wxBusyCursor wait;
    std::unique_ptr<CResultSet> reply(
        m_services.queryData ? m_services.queryData(profile::ListHistoryCall(m_securityId, m_symbol)) : nullptr);
    for (const profile::MEMBER_PERIOD& p : profile::MemberPeriods(reply.get(), listId, m_record)) {
        const long row = m_history->InsertItem(m_history->GetItemCount(), pv::ui::FromCp(p.dateOn));
        if (row < 0) continue;
        m_history->SetItem(row, 1, pv::ui::FromCp(p.dateOff));
        m_history->SetItem(row, 2, pv::ui::FromCp(p.days));
        m_history->SetItem(row, 3, pv::ui::FromCp(p.pctChg));
    }
}

// The old periods go first, whatever happened. When nothing is selected GetNextItem gives -1 and
// the handler stops there, leaving the pane open or closed as it was.
void CListSplit::OnListSelection(wxListEvent& e) {
    e.Skip();
    m_history->DeleteAllItems();
    const long row = m_lists->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (row < 0 || static_cast<std::size_t>(row) >= m_historyFlags.size()) return;
    const bool history = m_historyFlags[static_cast<std::size_t>(row)] != 0;
    // A list without a history closes the pane, and no query is sent for it.
    ShowHistoryPane(history);
    if (history) LoadHistory(m_listIds[static_cast<std::size_t>(row)]);
}

CListSplit* MakeProfileListsPage(wxWindow* tabs, STOCK_PROFILE_SERVICES& services) {
    return new CListSplit(tabs, services);
}
