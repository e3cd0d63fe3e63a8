// The "Group" tab: the current security's industry peers as the data server
// lists them, under a strip that names the industry.
#include "app/ui/StockProfilePeers.h"

#include "shell/FrameMessages.h"
#include "shell/KestroApp.h"
#include "app/ui/StockProfile.h"
#include "lists/LocalList.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/SymbolKeys.h"
#include "profile/Peers.h"
#include "server/ResultSet.h"
#include "platform/ui/ScrollBarRoom.h"

#include <wx/dcbuffer.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <memory>

namespace {

// The virtual-key code of a key the list saw go down (letters in capitals,
// digits, the page and arrow keys, the keypad, F1-F12, Escape, Enter); 0
// for a key without one in the range the pane looks at.
int PeerVirtualKey(const wxKeyEvent& e) {
    // Letters, digits, Escape, Enter and the space bar have the same number in wx as their virtual
    // key, so they pass through unchanged.
    const int k = e.GetKeyCode();
    if ((k >= 'A' && k <= 'Z') || (k >= '0' && k <= '9') || k == WXK_ESCAPE || k == WXK_RETURN || k == WXK_SPACE)
        return k;
    // A small letter is folded to its capital: 'c' (99) gives 99 - 97 + 65 = 67, the code of the C
    // key.
    if (k >= 'a' && k <= 'z') return k - 'a' + 'A';
    // wx numbers these keys in its own way, so each is translated by the table; a key that neither
    // the table nor the ranges below cover ends as 0.
    static const struct { int wx, vk; } keys[] = {
        {WXK_PAGEUP, 33}, {WXK_PAGEDOWN, 34}, {WXK_END, 35}, {WXK_HOME, 36}, {WXK_LEFT, 37}, {WXK_UP, 38},
        {WXK_RIGHT, 39}, {WXK_DOWN, 40}, {WXK_INSERT, 45}, {WXK_DELETE, 46}, {WXK_MULTIPLY, 106},
        {WXK_ADD, 107}, {WXK_SUBTRACT, 109}, {WXK_DECIMAL, 110}, {WXK_DIVIDE, 111}};
    for (const auto& m : keys)
        if (m.wx == k) return m.vk;
    // Keypad digits run from 96, so keypad 3 gives 99; on the next line the function keys run from
    // 112, so F5 gives 116.
    if (k >= WXK_NUMPAD0 && k <= WXK_NUMPAD9) return 96 + (k - WXK_NUMPAD0);
    if (k >= WXK_F1 && k <= WXK_F12) return 112 + (k - WXK_F1);
    return 0;
}

} // namespace

CGroupWnd::CGroupWnd(wxWindow* parent, STOCK_PROFILE_SERVICES& services)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE, "Group"),
      m_services(services) {
    // The auto-buffered DC in OnPaint needs this style. The system then erases nothing beforehand,
    // so OnPaint has to fill the strip itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_font = wxFont(wxFontInfo(8).FaceName("MS Sans Serif"));
    SetFont(m_font);
    m_list = new wxListCtrl(this, 1, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxBORDER_NONE);
    m_list->SetFont(m_font);
    // These columns only stand in until the first LoadPeers, which deletes them all and takes its
    // headings from the reply. Each is as wide as its sample text in the list's font, so the font
    // has to be set before they are measured.
    static const struct { const char* title; const char* sample; } placeholders[] = {
        {"Symbol", "WWWWWWO"}, {"Company", "WWWWWWWWWWWWWWWWWWW"}, {"Last", "5555 55/55 "}, {"Chg", "5555 55/55 "},
        {"High", "5555 55/55 "}, {"Low", "5555 55/55 "}, {"Volume", "55555.5 K"}, {"% Chg", "55555.55%"},
        {"QTD %Chg", "5555555.55%"}, {"YTD %Chg", "5555555.55%"}, {"% Off 52Wk-Hi", "55555555555.55%"},
        {"Cor Coef", "Cor Coef 55."}};
    for (const auto& p : placeholders)
        m_list->AppendColumn(p.title, wxLIST_FORMAT_LEFT, m_list->GetTextExtent(p.sample).x);
    // Used both as the strip's left margin and as the unit of column padding; it is kept at 1 or
    // more.
    m_charWidth = std::max(1, GetCharWidth());
    const int textHeight = GetCharHeight();
    // One and a half text heights: a 13 pixel font gives 13 + 6 = 19. The last two pixel rows
    // belong to the raised edge.
    m_headerHeight = textHeight + textHeight / 2;

    Bind(wxEVT_PAINT, &CGroupWnd::OnPaint, this);
    Bind(wxEVT_SIZE, &CGroupWnd::OnSize, this);
    // Key-down comes before the character event. When OnKeyDown takes a key it doesn't skip the
    // event, so no character event follows and the key isn't entered twice.
    m_list->Bind(wxEVT_KEY_DOWN, &CGroupWnd::OnKeyDown, this);
    m_list->Bind(wxEVT_CHAR, [this](wxKeyEvent& e) {
        // Characters that reach the pane (the space bar's among them) are
        // not the list's to search with.
        if (e.GetUnicodeKey() > 32 && pv::ui::TypesSymbolCharacter(e) && m_services.enterSymbol)
            m_services.enterSymbol(static_cast<int>(e.GetUnicodeKey()));
    });
    m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& e) {
        const std::string ticker = TickerOf(e.GetIndex());
        if (!ticker.empty() && m_services.openChart) m_services.openChart(ticker);
    });
    m_list->Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& e) {
        const wxPoint at = e.GetPosition();
        // A menu asked for from the keyboard carries no position and opens near the list's corner.
        // A mouse position is in screen coordinates and is converted to the pane's, because
        // ShowMenu pops the menu up on the pane.
        ShowMenu(at == wxDefaultPosition ? m_list->GetPosition() + wxPoint(5, 5) : ScreenToClient(at));
    });
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(m_list->GetItemCount() > 0); }, kChart);
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(m_list->GetItemCount() > 0); }, kCopyToBrowseList);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ChartSelected(); }, kChart);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { CopyToBrowseList(); }, kCopyToBrowseList);
    // The alert list's entries of the shared menu do nothing here: greyed.
    for (int id : {kClearAll, kClearSelected, kRefreshAlarms}) {
        Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(false); }, id);
        // The empty handler ends the command here; without it the event would climb to the parent
        // windows.
        Bind(wxEVT_MENU, [](wxCommandEvent&) {}, id);
    }
}

void CGroupWnd::OnSize(wxSizeEvent& e) {
    const wxSize size = GetClientSize();
    pv::ui::PlaceWithScrollBarRoom(m_list, wxRect(0, m_headerHeight, size.x, size.y - m_headerHeight));
    Refresh(false);
    e.Skip();
}

void CGroupWnd::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxColour(192, 192, 192)));
    dc.DrawRectangle(0, 0, size.x, m_headerHeight);
    // A raised edge along the strip's bottom.
    dc.SetPen(wxPen(*wxWHITE));
    // With a strip 19 high the white line lies at y = 17 and the grey one at y = 18.
    dc.DrawLine(0, m_headerHeight - 2, size.x, m_headerHeight - 2);
    dc.SetPen(wxPen(wxColour(128, 128, 128)));
    dc.DrawLine(0, m_headerHeight - 1, size.x, m_headerHeight - 1);
    if (m_header.empty()) return;
    // The width is held at 0 or more for a pane narrower than the margins.
    const wxRect text(m_charWidth, 0, std::max(0, size.x - m_charWidth - 2), m_headerHeight - 2);
    dc.SetFont(m_font);
    dc.SetTextForeground(wxColour(0, 0, 128));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    // A header too long for the strip is cut off at the right margin.
    wxDCClipper clip(dc, text);
    const wxSize extent = dc.GetTextExtent(pv::ui::FromCp(m_header));
    dc.DrawText(pv::ui::FromCp(m_header), text.x, text.y + (text.height - extent.y) / 2);
}

void CGroupWnd::OnKeyDown(wxKeyEvent& e) {
    const int vk = PeerVirtualKey(e);
    // Both tests must agree and the key must have a code; otherwise the event is skipped on to the
    // list, which keeps its own handling such as moving the selection.
    if (pv::ui::TypesSymbolCharacter(e) && vk && profile::PeerKeyStartsEntry(vk)) {
        if (m_services.enterSymbol) m_services.enterSymbol(vk);
        return;
    }
    e.Skip();
}

void CGroupWnd::Clear() {
    m_list->DeleteAllItems();
    // With -1 here TickerOf returns an empty string for every row. The columns themselves stay
    // until the next LoadPeers.
    m_tickerColumn = -1;
    m_header.clear();
    Refresh();
}

std::string CGroupWnd::TickerOf(long row) const {
    // Row -1 is allowed, so callers can pass on what GetNextItem returns when nothing is selected;
    // they treat the empty string as "do nothing".
    if (m_tickerColumn < 0 || row < 0 || row >= m_list->GetItemCount()) return std::string();
    return pv::ui::ToCp(m_list->GetItemText(row, m_tickerColumn));
}

std::vector<int> CGroupWnd::SelectedRows() const {
    std::vector<int> rows;
    // Starting from -1 includes row 0, and the search ends when GetNextItem returns -1. The rows
    // come out in ascending order.
    for (long i = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i >= 0;
         i = m_list->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        rows.push_back(static_cast<int>(i));
    return rows;
}

void CGroupWnd::LoadPeers(const std::string& symbol, const std::string& sicCode, const std::string& industryCode,
                          long securityId, const std::string& header) {
    wxBusyCursor wait;
    // The old rows, columns and ticker column go before the query, so an early return below can't
    // leave the previous symbol's peers under the new header.
    m_list->DeleteAllItems();
    m_header = header;
    m_list->DeleteAllColumns();
    m_tickerColumn = -1;
    Refresh();
    // SIC and industry codes stand unquoted in the call: anything but a
    // plain code leaves the pane empty under its header.
    const std::optional<std::string> call = profile::PeersCall(symbol, sicCode, industryCode, securityId);
    // The pointer owns the reply and frees it on every way out. A refused call, a missing service
    // and a null reply all end the load at the next line.
    std::unique_ptr<CResultSet> reply(call && m_services.queryData ? m_services.queryData(*call) : nullptr);
    if (!reply) return;
    const std::vector<std::string> names = profile::PeerColumnNames(*reply);
    m_tickerColumn = profile::FindTickerColumn(names);
    for (const std::string& name : names) m_list->AppendColumn(pv::ui::FromCp(name));
    const int rows = ReplyGridShape(*reply).rows, cols = static_cast<int>(names.size());
    // Each width starts at its heading's and grows to the widest cell; an unnamed column starts at
    // 0.
    std::vector<int> widths(static_cast<std::size_t>(cols), 0);
    // Measured in the list's font (the pane's).
    for (int c = 0; c < cols; ++c) widths[static_cast<std::size_t>(c)] = names[static_cast<std::size_t>(c)].empty()
        ? 0 : m_list->GetTextExtent(pv::ui::FromCp(names[static_cast<std::size_t>(c)])).x;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const wxString cell = pv::ui::FromCp(reply->GetCell(r, c));
            if (c == 0)
                m_list->InsertItem(r, cell);
            else if (!cell.empty())
                m_list->SetItem(r, c, cell);
            if (!cell.empty())
                widths[static_cast<std::size_t>(c)] = std::max(widths[static_cast<std::size_t>(c)], m_list->GetTextExtent(cell).x);
        }
    }
    for (int c = 0; c < cols; ++c) {
        const int w = widths[static_cast<std::size_t>(c)];
        // Column 0 is hidden by its zero width, though its text can still be read. Others get five
        // characters of padding: 40 pixels of text with a character width of 6 gives 70. A column
        // with neither heading nor text gets 50.
        m_list->SetColumnWidth(c, c == 0 ? 0 : (w > 0 ? w + 5 * m_charWidth : 50));
    }
    Refresh();
}

void CGroupWnd::ChartSelected() {
    // With several rows selected only the topmost is charted.
    const long first = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    const std::string ticker = TickerOf(first);
    if (!ticker.empty() && m_services.openChart) m_services.openChart(ticker);
}

bool CGroupWnd::CopyToBrowseList() {
    if (m_list->GetItemCount() == 0 || m_tickerColumn < 0) return false;
    std::vector<std::string> tickers;
    // One entry is pushed for each row, even when its ticker is empty, so the indexes from
    // SelectedRows match positions in this vector.
    for (long r = 0; r < m_list->GetItemCount(); ++r) tickers.push_back(TickerOf(r));
    CLocalList peers;
    peers.m_symbols = profile::PeerSymbolsToCopy(tickers, SelectedRows());
    if (peers.m_symbols.empty()) return false;
    peers.m_titleFromFileName = false;
    peers.SetTitle(m_header);
    // Uploaded into an instance of its own, which then becomes the active
    // list's; the old one is released unless the list history holds it.
    ListHandOverServices s = theApp.MakeListOpenServices();
    // Cleared in this local copy only, so this hand-over has no callback to open a chart with.
    s.openChart = nullptr;
    return MakeActiveList(peers, s);
}

void CGroupWnd::ShowMenu(const wxPoint& client) {
    // The menu resource is looked up by its number written as text. PopupMenu returns only once
    // the menu is closed, so the menu can be freed at the end of this method.
    std::unique_ptr<wxMenu> menu(wxXmlResource::Get()->LoadMenu(wxString::Format("%d", static_cast<int>(kMenuId))));
    if (menu) PopupMenu(menu.get(), client);
}

CGroupWnd* MakeProfileGroupPage(wxWindow* tabs, STOCK_PROFILE_SERVICES& services) {
    return new CGroupWnd(tabs, services);
}
