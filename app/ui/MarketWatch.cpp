/*
 * Builds the tabbed market panel and carries settings, hub connection and notifications between
 * its panes and the rest of the program. The constructor makes the tape and the stock ticker at
 * once and wraps the news, alarms and indices panes in lazy pages, whose factories fill the
 * matching pointers when they run. HubReady connects the two tickers to the quote hub, and
 * HubStopping undoes this for them and for an indices board that was made. The tickers report to
 * one message window, where OnNotify sorts records by sender id, then by code, and saves options
 * or acts on the application.
 */
#include "app/ui/MarketWatch.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "app/ui/AlarmSplit.h"
#include "app/ui/ITabWnd.h"
#include "app/ui/NewsCatWnd.h"
#include "app/ui/IndicesWnd.h"
#include "app/ui/TopTenWnd.h"
#include "app/ui/MainFrame.h"
#include "libs/tapeline/StockTickerWnd.h"
#include "libs/tapeline/TickerPages.h"
#include "libs/tapeline/TickerWnd.h"
#include "platform/base/Printf.h"
#include "quotes/QuoteHub.h"
#include "res/CommandIds.h"

#include <wx/sizer.h>

#include <algorithm>
#include <cctype>

namespace {

// Both the settings section of the tape and the caption of its tab: changing this text would also
// lose sight of the options saved so far.
const char kSelectTicker[] = "Select Ticker";
const char kStockTicker[] = "Stock Ticker";

// The eleven colours of the stock ticker with their keys.
struct ColourKey {
    const char* key;
    pv::gfx::COLORREF CStockTicker::*member;
};
// One table drives the load in CreateStockTicker and the save in SaveStockTickerOptions, so a
// colour added here is both stored and restored. Renaming a key leaves a colour saved under the
// old key unread.
const ColourKey kColours[] = {
    {"Back Color", &CStockTicker::m_clrBack},
    {"Text Color", &CStockTicker::m_clrText},
    {"Up Text Color", &CStockTicker::m_clrUpText},
    {"Dn Text Color", &CStockTicker::m_clrDnText},
    {"Grid Color", &CStockTicker::m_clrGrid},
    {"Quote Back Color", &CStockTicker::m_clrQuoteBack},
    {"Quote Dn Back Color", &CStockTicker::m_clrQuoteDnBack},
    {"Quote Up Back Color", &CStockTicker::m_clrQuoteUpBack},
    {"Quote Text Color", &CStockTicker::m_clrQuoteText},
    {"Quote Dn Text Color", &CStockTicker::m_clrQuoteDnText},
    {"Quote Up Text Color", &CStockTicker::m_clrQuoteUpText},
};

// The settings hold the style flags as integers; a value other than 0 counts as set. ToSpec writes
// them back as 1 or 0, so a stored 5 returns as 1.
pv::gfx::LogFont ToLogFont(const FontSpec& spec) {
    pv::gfx::LogFont lf;
    lf.faceName = spec.m_faceName;
    lf.height = spec.m_height;
    lf.weight = spec.m_weight;
    lf.italic = spec.m_italic != 0;
    lf.underline = spec.m_underline != 0;
    lf.strikeOut = spec.m_strikeOut != 0;
    lf.orientation = spec.m_orientation;
    return lf;
}

FontSpec ToSpec(const pv::gfx::LogFont& lf) {
    FontSpec spec;
    spec.m_faceName = lf.faceName;
    spec.m_height = lf.height;
    spec.m_weight = lf.weight;
    spec.m_italic = lf.italic ? 1 : 0;
    spec.m_underline = lf.underline ? 1 : 0;
    spec.m_strikeOut = lf.strikeOut ? 1 : 0;
    spec.m_orientation = lf.orientation;
    return spec;
}

std::string LowerText(std::string s) {
    // The cast to unsigned char comes first because tolower is undefined for negative values,
    // which a plain char may hold for bytes above 127.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

CMarketWatch::CMarketWatch(wxWindow* parent) : wxPanel(parent, wxID_ANY) {
    // Attached before the panes are made, since CreateTape and CreateStockTicker pass this
    // window's handle on as the one to notify.
    m_msg.Attach(this);
    m_msg.On(pv::WM_NOTIFY, [this](pv::WPARAM, pv::LPARAM l) -> pv::LRESULT {
        return OnNotify(reinterpret_cast<const pv::NMHDR*>(l));
    });
    // A character typed in a ticker starts symbol entry.
    m_msg.On(kWmChar, [](pv::WPARAM c, pv::LPARAM) -> pv::LRESULT {
        theApp.EnterSymbol(static_cast<int>(c));
        return 0;
    });
    m_tabs = new CITabWnd(this, kTabWndId, kTabStyle);
    // The tape and the stock ticker take the hub's quotes while hidden: made
    // now. The news categories, the alarms and the indices wait for their tab
    // (or for the first alarm).
    CreateTape();
    // The factory stores the pane in m_news as it returns it; GetNewsPane relies on that side
    // effect.
    m_newsPage = new CITabLazyPage(
        m_tabs, [this](wxWindow* parent) { return m_news = new CNewsCatWnd(parent, kNewsId); });
    CreateStockTicker();
    m_alarmsPage = new CITabLazyPage(m_tabs, [this](wxWindow* parent) {
        m_alarms = new CAlarmSplit(parent, kAlarmsId);
        // Names that came before the pane existed are replayed in order, then dropped. From here
        // on m_alarms is set and UpdateMonitorName goes straight to the pane.
        for (const auto& [monitor, name] : m_monitorNames)
            m_alarms->UpdateMonitorName(monitor, name);
        m_monitorNames.clear();
        return m_alarms;
    });
    m_leaders = new CTopTenWnd(m_tabs, kLeaderBoardId);
    m_leaders->SetName("Leaderboard");
    m_indicesPage = new CITabLazyPage(m_tabs, [this](wxWindow* parent) {
        return m_indices = new CIndicesWnd(parent, kIndicesId, "Index / ETF");
    });
    // The order of these calls must match the tab enum, because OnTabSelected compares the strip's
    // index with kTabIndices, which is 5, the sixth tab.
    m_tabs->AddTab(m_leaders, "Leaderboard");
    m_tabs->AddTab(m_newsPage, "News");
    m_tabs->AddTab(m_tape, kSelectTicker);
    m_tabs->AddTab(m_stockTicker, "Stock Tickers");
    m_tabs->AddTab(m_alarmsPage, "Alarms");
    m_tabs->AddTab(m_indicesPage, "Index / ETF");
    m_tabs->ActivateTab(kTabLeaderBoard);
    // A click on a tab selects it; its pane is told once the tab shows.
    m_tabs->GetTabControl()->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
        // Skip lets the strip handle the click itself; the deferred call then reads the tab that
        // is current afterwards, not the one before the click.
        event.Skip();
        CallAfter([this] { OnTabSelected(m_tabs->GetTabControl()->GetCurrent()); });
    });
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_tabs, 1, wxEXPAND);
    SetSizer(sizer);
}

void CMarketWatch::OnTabSelected(int index) {
    // The order of the tests matters: GetIndices makes the pane, so it is asked only when the
    // indices tab is the one selected. A board that already has a hub is left alone.
    if (index != kTabIndices || GetIndices()->GetHub() || !g_hQuoteFactory) return;
    m_indices->LoadQuotes(g_hQuoteFactory);
    m_indices->Refresh(false);
}

// Before the pane exists, names are kept one per monitor. If A comes as "One", then B as "Two",
// then A as "Tech", the list holds A "Tech" and B "Two". A null monitor is not kept.
void CMarketWatch::UpdateMonitorName(const void* monitor, const std::string& name) {
    if (m_alarms) {
        m_alarms->UpdateMonitorName(monitor, name);
        return;
    }
    if (!monitor) return;
    for (auto& kept : m_monitorNames)
        if (kept.first == monitor) {
            kept.second = name;
            return;
        }
    m_monitorNames.emplace_back(monitor, name);
}

CIndicesWnd* CMarketWatch::GetIndices() const {
    // Content runs the page's factory if the pane is not made yet, and that sets m_indices; the
    // method is const but may create a window.
    m_indicesPage->Content();
    return m_indices;
}

CNewsCatWnd* CMarketWatch::GetNewsPane() const {
    m_newsPage->Content();
    return m_news;
}

CAlarmSplit* CMarketWatch::GetAlarmsPane() const {
    m_alarmsPage->Content();
    return m_alarms;
}

CMarketWatch::~CMarketWatch() {
    // The hub must not deliver to a tape that is gone.
    if (g_hQuoteFactory && m_tape) {
        // A zero handle withdraws the tape. The message is sent, not posted, so the hub has dealt
        // with it before the base class destroys the child windows.
        pv::SendMessage(g_hQuoteFactory, WM_QF_SETTICKER, 0, 0);
    }
    // The handlers capture this, so the message target goes while the object is still whole.
    m_msg.Attach(nullptr);
    m_msg.DestroyTarget();
}

// The second argument of each read is the value used when nothing is stored. The keys must stay
// the same as those in SaveTapeOptions, or a saved option would not come back.
void CMarketWatch::CreateTape() {
    m_tape = new CTickerWnd;
    m_tape->Create(m_tabs, kTapeId);
    m_tape->m_pNotifyWnd = m_msg.GetSafeHwnd();
    m_tape->m_nFormat = g_config.GetProfileInt(kSelectTicker, "Format Code", 0);
    m_tape->m_bShowTrades = g_config.GetProfileInt(kSelectTicker, "Show Trades", 1);
    m_tape->m_bShowBidAskChange = g_config.GetProfileInt(kSelectTicker, "Show Bid/Ask Chg", 0);
    // Read from the key it is written under; older settings have the other.
    m_tape->m_bShowSizeChange = g_config.GetProfileInt(
        kSelectTicker, "Show Bid/Ask Size Chg", g_config.GetProfileInt(kSelectTicker, "Show Bid Size/Ask Size Chg", 0));
    m_tape->m_nColorCode = g_config.GetProfileInt(kSelectTicker, "Color Code", 0);
    const std::string minimum = g_config.GetProfileString(kSelectTicker, "Min Trade Vol", "");
    // With no stored minimum the tape keeps its own; fonts below follow the same rule.
    if (!minimum.empty()) m_tape->m_fMinTradeSize = static_cast<float>(tapeline::ParseMinTradeSize(minimum));
    FontSpec font;
    if (g_config.GetProfileFont(kSelectTicker, "Symbol Font", &font)) m_tape->m_fontSymbol = ToLogFont(font);
    if (g_config.GetProfileFont(kSelectTicker, "Font", &font)) m_tape->m_fontText = ToLogFont(font);
    // Layout is worked out after the formats and fonts are in place, since it is to reflect them.
    m_tape->ReCalcLayout();
    SetHubBidAsk();
}

void CMarketWatch::CreateStockTicker() {
    m_stockTicker = new CStockTicker;
    const int count = g_config.GetTickerFieldCount();
    // A negative count leaves the ticker's built-in fields; 0 gives an empty list. At most 64 are
    // read, so a stored count of 80 yields fields 0 to 63.
    if (count >= 0) {
        m_stockTicker->m_arrFields.clear();
        for (int i = 0; i < std::min(count, 64); ++i) m_stockTicker->m_arrFields.push_back(g_config.GetTickerField(i));
    }
    m_stockTicker->m_nFormat = g_config.GetTickerFormat();
    m_stockTicker->m_nLinesPerQuote = g_config.GetTickerTwoLines() ? 2 : 1;
    m_stockTicker->m_bQuoteOnRight = g_config.GetProfileInt(kStockTicker, "Quote On Right", 0);
    m_stockTicker->m_bFieldHeadings = g_config.GetProfileInt(kStockTicker, "Show Field Headings", 0);
    m_stockTicker->m_nColorCode = g_config.GetProfileInt(kStockTicker, "Color Code", 0);
    for (const ColourKey& c : kColours) {
        uint32_t value = 0;
        // A colour that is not stored keeps the ticker's default, because the member is written
        // only after a successful read.
        if (g_config.GetProfileLong(kStockTicker, c.key, &value)) m_stockTicker->*c.member = value;
    }
    m_stockTicker->Create(m_tabs, kStockTickerId, "Stock Tickers");
    m_stockTicker->SetNotifyWnd(m_msg.GetSafeHwnd());
    m_stockTicker->m_strListFolder = g_config.GetDocumentsPath();
}

// One hub switch serves two tape options: with price change 0 and size change 1 it becomes 1.
// Without a hub nothing happens, and HubReady calls this again later.
void CMarketWatch::SetHubBidAsk() {
    CQuoteFactoryWnd* hub = theApp.m_quoteFactory.get();
    if (hub && m_tape) hub->m_bidAskTicker = (m_tape->m_bShowBidAskChange || m_tape->m_bShowSizeChange) ? 1 : 0;
}

void CMarketWatch::HubStopping() {
    if (g_hQuoteFactory && m_tape) pv::SendMessage(g_hQuoteFactory, WM_QF_SETTICKER, 0, 0);
    if (m_stockTicker) m_stockTicker->ReleaseQuoteFactory();
    // Uses the pointer, not GetIndices, so that stopping the hub does not create a board that was
    // never shown.
    if (m_indices) m_indices->ReleaseHub();
}

// The tape is registered by its message handle before the bid/ask switch is set. The stock ticker
// gets the hub before its rows, and its layout is computed once after the last row.
void CMarketWatch::HubReady(pv::HWND hub) {
    if (!hub) return;
    pv::SendMessage(hub, WM_QF_SETTICKER, reinterpret_cast<pv::WPARAM>(m_tape->GetMessageHwnd()), 0);
    SetHubBidAsk();
    m_stockTicker->SetQuoteFactory(hub);
    const int count = g_config.GetTickerCount();
    // The count comes from the settings, so it is capped: 12 gives rows 0 to 11, and a negative
    // count gives none.
    for (int i = 0; i < count && i < 10000; ++i) {
        std::string symbol;
        g_config.GetTickerSymbol(i, symbol);
        m_stockTicker->SetTickerAt(i, symbol);
    }
    m_stockTicker->RecalcLayout();
    m_stockTicker->ApplyOptions();
}

void CMarketWatch::SaveTickers() {
    if (!m_stockTicker) return;
    const int count = m_stockTicker->GetRowCount();
    g_config.SetTickerCount(count);
    for (int i = 0; i < count; ++i) {
        const CStockTickLine* row = m_stockTicker->GetRow(i);
        // A missing row is written as an empty symbol, so the rows after it keep their numbers at
        // the next start.
        g_config.SetTickerSymbol(i, row ? row->m_strSymbol : std::string());
    }
}

// Fonts are not part of this save; OnNotify writes them when TKN_FONTCHANGED arrives.
void CMarketWatch::SaveTapeOptions() {
    g_config.WriteProfileInt(kSelectTicker, "Format Code", m_tape->m_nFormat);
    g_config.WriteProfileInt(kSelectTicker, "Show Trades", m_tape->m_bShowTrades);
    g_config.WriteProfileInt(kSelectTicker, "Show Bid/Ask Chg", m_tape->m_bShowBidAskChange);
    g_config.WriteProfileInt(kSelectTicker, "Show Bid/Ask Size Chg", m_tape->m_bShowSizeChange);
    g_config.WriteProfileString(kSelectTicker, "Min Trade Vol", tapeline::FormatMinTradeSize(m_tape->m_fMinTradeSize));
    g_config.WriteProfileInt(kSelectTicker, "Color Code", m_tape->m_nColorCode);
}

void CMarketWatch::SaveStockTickerOptions() {
    const CStockTicker& t = *m_stockTicker;
    g_config.SetTickerFieldCount(static_cast<int>(t.m_arrFields.size()));
    for (std::size_t i = 0; i < t.m_arrFields.size(); ++i) g_config.SetTickerField(static_cast<int>(i), t.m_arrFields[i]);
    g_config.SetTickerFormat(t.m_nFormat);
    // Stored as a flag: 2 lines become 1, anything else 0. CreateStockTicker turns 1 back into 2
    // lines and 0 into 1.
    g_config.SetTickerTwoLines(t.m_nLinesPerQuote == 2 ? 1 : 0);
    g_config.WriteProfileInt(kStockTicker, "Quote On Right", t.m_bQuoteOnRight);
    g_config.WriteProfileInt(kStockTicker, "Show Field Headings", t.m_bFieldHeadings);
    for (const ColourKey& c : kColours) g_config.WriteProfileLong(kStockTicker, c.key, t.*c.member);
    g_config.WriteProfileInt(kStockTicker, "Color Code", t.m_nColorCode);
}

// The header is the start of a larger record for some codes, so the casts are made only inside the
// case of the code concerned.
pv::LRESULT CMarketWatch::OnNotify(const pv::NMHDR* header) {
    if (!header) return 0;
    if (header->idFrom == static_cast<pv::UINT_PTR>(kStockTickerId)) {
        switch (header->code) {
        case tapeline::STN_SYMBOLSCHANGED: {
            const auto* record = reinterpret_cast<const tapeline::NMSTOCKTICKER*>(header);
            // The length is bounded by the array, so a symbol that fills it without a terminator
            // is still read within bounds.
            const std::string symbol(record->symbol, strnlen(record->symbol, sizeof record->symbol));
            if (!symbol.empty()) theApp.SetCurrentSymbol(symbol, -1, nullptr);
            break;
        }
        case tapeline::STN_LOADBROWSELIST: {
            const CLocalList& list = theApp.m_localList;
            // Tested before Clear: an empty browse list leaves the present rows standing.
            if (list.GetCount() == 0) break;
            m_stockTicker->Clear();
            for (int i = 0; i < list.GetCount(); ++i) m_stockTicker->AddTicker(list.GetSymbol(i));
            m_stockTicker->ApplyOptions();
            break;
        }
        case tapeline::STN_FILELOADED: {
            const std::string folder = m_stockTicker->m_strListFolder;
            // The documents folder moves only if the list came from another place; differences in
            // case alone do not count.
            if (!folder.empty() && LowerText(folder) != LowerText(g_config.GetDocumentsPath())) theApp.SetDocumentsFolder(folder);
            break;
        }
        case tapeline::STN_PROPERTIES: SaveStockTickerOptions(); break;
        default: break;
        }
        return 0;
    }
    if (header->idFrom == static_cast<pv::UINT_PTR>(kTapeId)) {
        switch (header->code) {
        case TKN_CONTEXTMENU:
            // Emptied first, so that without a monitorTabs callback the tape is left with no
            // sources, not with those of an earlier menu.
            m_tape->m_arrSourceNames.clear();
            m_tape->m_arrSourceChecks.clear();
            if (monitorTabs) monitorTabs(m_tape->m_arrSourceNames, m_tape->m_arrSourceChecks);
            break;
        case TKN_SOURCELIST:
            if (clearTickerLinks) clearTickerLinks();
            break;
        case TKN_PROPERTIES:
            SaveTapeOptions();
            // The user may have switched a bid/ask option, and the hub must learn of it now, not
            // at its next start.
            SetHubBidAsk();
            break;
        case TKN_FONTCHANGED:
            g_config.WriteProfileFont(kSelectTicker, "Symbol Font", ToSpec(m_tape->m_fontSymbol));
            g_config.WriteProfileFont(kSelectTicker, "Font", ToSpec(m_tape->m_fontText));
            break;
        case TKN_SETDATASOURCE: {
            const auto* record = reinterpret_cast<const NMTICKERSOURCE*>(header);
            if (setTickerSource) setTickerSource(record->index, record->state);
            break;
        }
        default: break;
        }
    }
    return 0;
}

void MakeMarketWatchBar(CMainFrame& frame) {
    wxWindow* host = frame.GetBar(ids::kBarMarketWatch);
    // The second test keeps a repeated call from making another panel.
    if (!host || GetMarketWatch(frame)) return;
    frame.Docks().SetBarContents(ids::kBarMarketWatch, new CMarketWatch(host));
}

CMarketWatch* GetMarketWatch(const CMainFrame& frame) {
    wxWindow* host = frame.GetBar(ids::kBarMarketWatch);
    if (!host) return nullptr;
    // The panel is found by its type among the host's children, so the host must remain its
    // parent.
    for (wxWindow* child : host->GetChildren())
        if (auto* bar = dynamic_cast<CMarketWatch*>(child)) return bar;
    return nullptr;
}
