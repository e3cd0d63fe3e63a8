// The "Inst. Holdings" grid (filled by the bar with the institutions that
// hold the security): its menu, copying, symbol entry by typing, and
// "Manager Holdings", which opens a query table with everything the selected
// institution holds. Also the wiring of the profile's two dialogs: the snap
// quote's double click opens the industry configuration; the chart view's
// and the query table's "Setup Security" open the security set-up dialog.
#include "app/ui/StockProfilePeers.h"
#include "platform/ui/Clipboard.h"

#include "shell/KestroApp.h"
#include "app/ui/IMDIClient.h"
#include "app/ui/MainFrame.h"
#include "app/ui/StockProfile.h"
#include "chartwnd/ChartServices.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/SymbolKeys.h"
#include "profile/IndustryConfigWnd.h"
#include "profile/InstHoldings.h"
#include "profile/SecuritySetupWnd.h"
#include "profile/SnapQuoteWnd.h"
#include "reportwnd/QueryWnd.h"
#include "server/KestroServer.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/menu.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <set>

namespace {

// The query table window "Manager Holdings" opens (the main frame's).
std::function<bool(const std::string& title, const std::string& call)> g_holdingsTable;
// The frame the openers were last wired to.
const CMainFrame* g_profilePanesFrame = nullptr;

} // namespace

CInstHldWnd::CInstHldWnd(wxWindow* parent, STOCK_PROFILE_SERVICES& services)
    : wxGrid(parent, 3109, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, "Inst. Holdings"), m_services(services) {
    CreateGrid(0, 9);
    SetLabel("Inst. Holdings");
    SetRowLabelSize(0);
    EnableEditing(false);
    Bind(wxEVT_GRID_CELL_RIGHT_CLICK, [this](wxGridEvent& e) {
        ShowMenu(e.GetPosition());  // the grid's own client point
    });
    Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& e) {
        const wxPoint at = e.GetPosition();
        ShowMenu(at == wxDefaultPosition ? wxPoint(5, 5) : ScreenToClient(at));
    });
    GetGridWindow()->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
        if (e.GetKeyCode() == 'C' && e.GetModifiers() == wxMOD_CONTROL) {
            CopySelection();
            return;
        }
        e.Skip();
    });
    GetGridWindow()->Bind(wxEVT_CHAR, [this](wxKeyEvent& e) {
        if (e.GetUnicodeKey() > 32 && pv::ui::TypesSymbolCharacter(e)) {
            if (m_services.enterSymbol) m_services.enterSymbol(static_cast<int>(e.GetUnicodeKey()));
            return;
        }
        e.Skip();
    });
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ManagerHoldings(); }, kManagerHoldings);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { CopySelection(); }, kCopy);
    Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(true); }, kManagerHoldings);
    Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(true); }, kCopy);
}

void CInstHldWnd::ShowMenu(const wxPoint& client) {
    std::unique_ptr<wxMenu> menu(wxXmlResource::Get()->LoadMenu(wxString::Format("%d", static_cast<int>(kMenuId))));
    if (menu) PopupMenu(menu.get(), client);
}

std::vector<int> CInstHldWnd::SelectedRowsOrCurrent() const {
    std::set<int> rows;
    for (const wxGridBlockCoords& b : GetSelectedBlocks())
        for (int r = std::max(0, b.GetTopRow()); r <= b.GetBottomRow() && r < GetNumberRows(); ++r) rows.insert(r);
    if (rows.empty() && GetGridCursorRow() >= 0 && GetGridCursorRow() < GetNumberRows())
        rows.insert(GetGridCursorRow());
    return {rows.begin(), rows.end()};
}

bool CInstHldWnd::ManagerHoldings() {
    const std::optional<profile::MANAGER_HOLDINGS> m =
        profile::ManagerHoldings(SelectedRowsOrCurrent(), [this](int row, int col) {
            return col < GetNumberCols() ? pv::ui::ToCp(GetCellValue(row, col)) : std::string();
        });
    if (!m || !g_holdingsTable) return false;
    return g_holdingsTable(m->title, m->call);
}

void CInstHldWnd::CopySelection() {
    int top = GetGridCursorRow(), bottom = top, left = GetGridCursorCol(), right = left;
    const wxGridBlocks blocks = GetSelectedBlocks();
    for (const wxGridBlockCoords& b : blocks) {
        top = b.GetTopRow();
        bottom = b.GetBottomRow();
        left = b.GetLeftCol();
        right = b.GetRightCol();
        break;
    }
    if (top < 0 || left < 0 || GetNumberRows() == 0) return;
    wxString text;
    for (int r = top; r <= bottom && r < GetNumberRows(); ++r) {
        for (int c = left; c <= right && c < GetNumberCols(); ++c) {
            if (c > left) text += '\t';
            text += GetCellValue(r, c);
        }
        text += "\r\n";
    }
    pv::ui::PutOnClipboard(new wxTextDataObject(text));
}

CInstHldWnd* MakeProfileHoldingsPage(wxWindow* tabs, STOCK_PROFILE_SERVICES& services) {
    return new CInstHldWnd(tabs, services);
}

void BindIndustryConfig(CStockProfile& profile) {
    CSnapQuote* snap = profile.Snap();
    snap->Bind(wxEVT_LEFT_DCLICK, [&profile, snap](wxMouseEvent& e) {
        e.Skip();
        if (!snap->m_sicRect.Contains(e.GetPosition()) && !snap->m_industryRect.Contains(e.GetPosition())) return;
        const profile::CSnapQuoteData& d = snap->Data();
        CIndustryConfig::CLASSIFICATION shown;
        shown.symbol = d.m_symbol;
        shown.securityId = d.m_securityId;
        shown.companyId = d.m_companyId;
        shown.sicCode = d.m_sicCode;
        shown.sicDesc = d.m_sicDesc;
        shown.industryCode = d.m_industryCode;
        shown.industryName = d.m_industryDesc;
        const std::string symbol = shown.symbol;
        const long id = shown.securityId;
        // Shown from the event loop: the double click is over first.
        snap->CallAfter([&profile, shown, symbol, id] {
            CIndustryConfig dlg(&profile, shown);
            if (dlg.ShowModal() != wxID_OK) return;
            // The classification changed on the server: its fundamentals are
            // asked again with the reload.
            profile.Loader().DropFundamentals();
            profile.LoadSymbol(symbol, id, nullptr, true);
        });
    });
}

namespace {

// The set-up dialog over the fields given; true on OK (the fields then as typed).
bool RunSecuritySetup(wxWindow* parent, std::string* symbol, std::string* name, std::string* cik) {
    CSecuritySetupDlg dlg(parent);
    dlg.m_symbol = *symbol;
    dlg.m_name = *name;
    dlg.m_cik = *cik;
    if (dlg.ShowModal() != wxID_OK) return false;
    *symbol = dlg.m_symbol;
    *name = dlg.m_name;
    *cik = dlg.m_cik;
    return true;
}

} // namespace

void WireProfilePanes(CMainFrame& frame) {
    g_profilePanesFrame = &frame;
    g_holdingsTable = [&frame](const std::string& title, const std::string& call) {
        return reportwnd::OpenQueryTable(frame.GetMdiClient(), title, call, kServerEdgar) != nullptr;
    };
    g_chartServices.setupSecurity = [&frame](const std::string& symbol, const std::string& name,
                                             const std::string& cik) {
        std::string s = symbol, n = name, c = cik;
        RunSecuritySetup(&frame, &s, &n, &c);
        return true;
    };
    reportwnd::g_securitySetupDialog = [&frame](std::string* symbol, std::string* name, std::string* cik) {
        return RunSecuritySetup(&frame, symbol, name, cik);
    };
    // The openers go with the frame (unless a later frame took them over).
    frame.Bind(wxEVT_DESTROY, [&frame](wxWindowDestroyEvent& e) {
        e.Skip();
        if (e.GetEventObject() != &frame || g_profilePanesFrame != &frame) return;
        g_profilePanesFrame = nullptr;
        g_holdingsTable = nullptr;
        g_chartServices.setupSecurity = nullptr;
        reportwnd::g_securitySetupDialog = nullptr;
    });
}
