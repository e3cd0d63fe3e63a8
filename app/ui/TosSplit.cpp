/*
 * Puts two CTosGrid windows side by side in a splitter, the summary linked to the trades, and
 * connects the pair to the program's server and to the stock profile. Create must succeed before a
 * symbol or quote hub is set, because it makes the grids. Symbols and clearing go to both grids,
 * while the quote hub goes to the trades grid alone. The free functions supply the grids'
 * services, find the pane inside the profile and hand it a hub that arrives late.
 */
#include "app/ui/TosSplit.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "app/ui/ISplitterWnd.h"
#include "app/ui/MainFrame.h"
#include "app/ui/StockProfile.h"
#include "intraday/TimeSalesWnd.h"
#include "res/CommandIds.h"
#include "server/PriceHistory.h"

#include <wx/settings.h>
#include <wx/sizer.h>

CTosSplit::CTosSplit(TOS_SERVICES services) : m_services(std::move(services)) {}

bool CTosSplit::Create(wxWindow* parent, int id) {
    if (!wxWindow::Create(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, "Time & Sales"))
        return false;
    SetLabel("Time & Sales");
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    m_splitter = new CISplitterWnd(this, kSplitterId);
    m_trades = new CTosGrid(false, m_services);
    m_trades->Create(m_splitter, wxID_ANY);
    m_summary = new CTosGrid(true, m_services);
    m_summary->Create(m_splitter, wxID_ANY);
    // The trades grid has to exist by now, which is why it is created first.
    m_summary->SetLinkedTrades(m_trades);
    m_splitter->SetMinimumPaneSize(kMinimumColumn);
    m_splitter->SplitVertically(m_trades, m_summary, kColumnWidth);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_splitter, 1, wxEXPAND);
    SetSizer(sizer);
    return true;
}

void CTosSplit::SetSymbol(const std::string& symbol) {
    m_summary->LoadSymbol(symbol);
    m_trades->LoadSymbol(symbol);
}

void CTosSplit::Clear() {
    m_summary->Clear();
    m_trades->Clear();
}

void CTosSplit::SetQuoteFactory(pv::HWND hub) { m_trades->SetQuoteFactory(hub); }

void CTosSplit::ReleaseQuoteFactory() {
    m_trades->ReleaseQuoteFactory();
}

TOS_SERVICES MakeTosServices() {
    TOS_SERVICES s;
    s.query = [](const std::string& call) {
        std::string text = call;
        // The caller owns the result set through the unique_ptr; the call text is passed as a
        // local copy, leaving the caller's string untouched.
        return std::unique_ptr<CResultSet>(theApp.m_server.QueryData(text));
    };
    s.formatPrice = [](float price) { return CKestroConfig::FormatPrice(price, 0); };
    s.loadTicks = [](const std::string& symbol, int count, int* page, std::vector<TOS_TRADE>*) {
        int n = 0;
        // page must not be null: it is read here and then set to 0. The vector argument is left
        // untouched.
        LoadTicks(theApp.m_server, symbol, count, *page, &n);  // the session keeps no ticks
        *page = 0;
    };
    return s;
}

// ---- the pane in the "Stock Profile" docking bar

namespace {

// Searches depth first, testing each child before its descendants; w itself is not tested. Returns
// null when nothing matches.
CTosSplit* FindTosSplit(wxWindow* w) {
    for (wxWindow* child : w->GetChildren()) {
        if (auto* pane = dynamic_cast<CTosSplit*>(child)) return pane;
        if (CTosSplit* pane = FindTosSplit(child)) return pane;
    }
    return nullptr;
}

} // namespace

// The profile makes its Time & Sales page when first selected or asked
// for: asking here makes it.
CTosSplit* GetProfileTimeSales(const CMainFrame& frame) {
    if (CStockProfile* profile = GetStockProfile(frame))
        return dynamic_cast<CTosSplit*>(profile->Page(profile::Tab::TimeSales));
    // Only reached without a profile object: the docking bar's window tree is searched instead.
    wxWindow* host = frame.GetBar(ids::kBarStockProfile);
    return host ? FindTosSplit(host) : nullptr;
}

void ProfileTimeSalesHub(CMainFrame& frame, pv::HWND hub) {
    // A page not made yet takes the hub when it is made.
    CStockProfile* profile = GetStockProfile(frame);
    // MadePage, unlike Page above, does not create the page.
    CTosSplit* pane = profile ? dynamic_cast<CTosSplit*>(profile->MadePage(profile::Tab::TimeSales)) : nullptr;
    if (!pane) return;
    pane->SetQuoteFactory(hub);
    // A symbol loaded before the hub came subscribes now.
    const std::string symbol = pane->GetTradesGrid()->Core().Symbol();
    // The symbol was copied beforehand, so clearing the grid cannot lose it before the reload.
    if (!symbol.empty()) {
        pane->GetTradesGrid()->Clear();
        pane->GetTradesGrid()->LoadSymbol(symbol);
    }
}
