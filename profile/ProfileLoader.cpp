/*
 * Drives what a stock profile shows when a symbol arrives. LoadSymbol resolves the symbol to a
 * record, moves the hub subscription, resets the per-tab flags and then tells the view which panes
 * to fill or clear. Tabs left unloaded wait for OnTabSelected, which reads the flags LoadSymbol
 * left behind. While the bar is hidden only the symbol is kept, and TakePending replays it later.
 * TakeChartData swaps in newer chart data without touching flags or subscriptions. The services
 * are optional callbacks, so each is tested before it is called.
 */
#include "profile/ProfileLoader.h"

#include "profile/ProfileCalls.h"

#include <cctype>

namespace profile {

namespace {

// The sizes must match first, since the loop indexes b with a's positions. The casts matter for
// bytes above 127: a negative int passed to tolower is undefined behaviour.
bool SameNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// An exchange code of 10 asks for no particular exchange.
constexpr int kNoExchangeCode = 10;

} // namespace

// The strings stand in the order of the enum, so a new tab needs its label at the same position.
// Count and values out of range give an empty string instead of a read past the array.
const char* TabLabel(Tab tab) {
    static const char* const labels[kTabCount] = {
        "Quote", "Fundamentals", "Stock News", "Annotations", "Group", "Summary", "Time & Sales", "Filter Results",
        "Lists", "Positions", "Inst. Holdings", "Reference", "Srv Msgs"};
    const int i = static_cast<int>(tab);
    return i >= 0 && i < kTabCount ? labels[i] : "";
}

// An empty country name gives false, so a record that doesn't name its country can still get a
// live quote.
bool IsNonUsListing(const CKestroBlock& record) {
    return !record.m_countryName.empty() && !SameNoCase(record.m_countryName, "US") &&
           !SameNoCase(record.m_countryName, "USA");
}

CProfileLoader::CProfileLoader(IProfileView& view, PROFILE_SERVICES services)
    : m_view(view), m_services(std::move(services)), m_record(std::make_unique<CKestroBlock>()) {}

CProfileLoader::~CProfileLoader() = default;

// The Fundamentals flag is read before the fill wipes it, and is put back for a forced reload,
// because LoadSymbol then neither reloads nor clears that pane.
void CProfileLoader::ClearFlags(bool sameSymbol) {
    const bool fundamentals = IsLoaded(Tab::Fundamentals);
    m_loaded.fill(false);
    if (sameSymbol) SetLoaded(Tab::Fundamentals, fundamentals);
    m_referenceId = 0;
}

// The message carries a bare pointer into the caller's string, so that string must stay unchanged
// until the call returns.
void CProfileLoader::Unsubscribe(const std::string& feedSymbol) {
    pv::HWND hub = m_services.hub ? m_services.hub() : nullptr;
    if (!hub || feedSymbol.empty()) return;
    pv::SendMessage(hub, WM_QF_UNSUBSCRIBE, reinterpret_cast<pv::WPARAM>(m_self),
                    reinterpret_cast<pv::LPARAM>(feedSymbol.c_str()));
}

void CProfileLoader::LoadSymbol(const std::string& symbol, long securityId, const CKestroBlock* chartRecord,
                                bool force) {
    // The annotations pointer stays null here. With a chart record given, the full load then shows
    // no notes and looks for none elsewhere.
    PROFILE_CHART chart;
    chart.record = chartRecord;
    LoadSymbol(symbol, securityId, chart, force);
}

void CProfileLoader::LoadSymbol(const std::string& symbolIn, long securityId, const PROFILE_CHART& chart,
                                bool force) {
    const CKestroBlock* chartRecord = chart.record;
    // Copied because symbolIn may refer to one of the loader's own strings, such as the one
    // Symbol() returns, and those change below.
    std::string symbol = symbolIn;
    // 1. A hidden bar only keeps the symbol.
    m_pending.clear();
    // The id, the chart and the force flag are not kept: TakePending later loads with id -1, no
    // chart and no force.
    if (!m_view.IsBarShown()) {
        m_pending = symbol;
        return;
    }
    pv::HWND hub = m_services.hub ? m_services.hub() : nullptr;
    // 2-3.
    std::string feed = m_services.feedSymbol ? m_services.feedSymbol(symbol) : symbol;
    bool noQuote = false;
    const long shownId = m_recordLoaded ? m_record->m_securityId : -1;
    bool changed;
    if (chartRecord) {
        changed = chartRecord->m_securityId != shownId;
        if (IsNonUsListing(*chartRecord)) noQuote = true;
    } else {
        // Ids below 1 never count as a change. With 42 shown, -1 leaves the security unchanged,
        // while 57 forces a full load even under the same ticker.
        changed = securityId >= 1 && securityId != shownId;
    }
    // 4. The same symbol again.
    const bool same = SameNoCase(symbol, m_symbol) && !changed;
    // With a hub and no chart record this returns without doing anything. A symbol that was not
    // found is not retried either, unless the load is forced or brings a known id.
    if (same && !force) {
        if (chartRecord && m_recordLoaded) {
            // The same security from a chart: the chart's record is the newer
            // copy (its bars and the quotes merged into them), and its notes
            // are the security's (the profile may have loaded it first).
            m_record->CopyFrom(const_cast<CKestroBlock*>(chartRecord));
            if (chart.annotations) m_view.ShowAnnotations(*chart.annotations);
            m_view.RepaintQuoteLine();
        } else if (!hub && m_recordLoaded && m_record->m_hasQuote) {
            if (m_services.refreshQuote) m_services.refreshQuote(*m_record);
            m_view.RepaintQuoteLine();
        }
        return;
    }
    // Set before the panes are touched, so the view can ask SameSymbolLoad() while it is being
    // driven.
    m_sameSymbolLoad = same;
    if (!same) m_fundamentals.reset();
    // 5.
    m_view.ClearSnapQuote();
    // 6. The security record.
    bool found = false;
    // Filled apart from m_record, so a failed lookup leaves the old block whole.
    auto fresh = std::make_unique<CKestroBlock>();
    if (chartRecord) {
        fresh->CopyFrom(const_cast<CKestroBlock*>(chartRecord));
        found = true;
    } else if (m_services.loadRecord && m_services.loadRecord(symbol, securityId, fresh.get())) {
        found = true;
        if (IsNonUsListing(*fresh)) noQuote = true;
    }
    if (found) {
        // The record's ticker replaces the symbol as given, so the feed symbol has to be worked
        // out again from it.
        if (!fresh->m_ticker.empty()) symbol = fresh->m_ticker;
        feed = m_services.feedSymbol ? m_services.feedSymbol(symbol) : symbol;
        // The previous record is destroyed here, so a reference obtained from Record() must not be
        // held across a load.
        m_record = std::move(fresh);
    }
    // 7. The live quote.
    RTQUOTE* live = nullptr;
    if (hub && !noQuote) {
        QUOTE_REQUEST r{};
        if (r.SetSymbol(feed)) {
            // No record, or exchange code 10, sends type 0; a code of 3 would be sent as 3.
            r.type = found && m_record->m_exchangeCode != kNoExchangeCode ? m_record->m_exchangeCode : 0;
            if (pv::SendMessage(hub, WM_QF_SUBSCRIBE, reinterpret_cast<pv::WPARAM>(m_self),
                                reinterpret_cast<pv::LPARAM>(&r)) == 0)
                live = r.quote;
        }
        // Without a new record m_record still belongs to the previous security, whose bars must
        // not pass for this symbol's.
        if (live && !found) m_record->FreeBars();
    }
    // 9. The previous symbol leaves the hub (also when the new one is
    // unknown: its quote is no longer shown).
    if (hub && !m_feedSymbol.empty() && !SameNoCase(m_feedSymbol, feed)) Unsubscribe(m_feedSymbol);
    // 8 / 15. Neither a record nor a quote.
    if (!found && !live) {
        m_symbol = symbol;
        m_feedSymbol = feed;
        m_displayName = symbol;
        m_liveQuote = nullptr;
        // m_record keeps its old block, so this flag is what tells readers to ignore it;
        // SecurityId() then answers -1.
        m_recordLoaded = false;
        m_website.clear();
        m_view.RepaintQuoteLine();
        m_view.ClearPanes();
        ClearFlags(same);
        return;
    }
    // 10.
    m_symbol = symbol;
    m_feedSymbol = feed;
    m_displayName = symbol;
    m_recordLoaded = found;
    if (found && !m_record->m_companyName.empty()) m_displayName = m_record->m_companyName;
    m_website.clear();
    m_liveQuote = live;
    // The view reads the loader through its getters, so the symbol, name, record flag and live
    // quote are all set before this call.
    m_view.RepaintQuoteLine();
    m_view.ClearPanes();
    if (IsLoaded(Tab::Group)) m_view.ClearTab(Tab::Group);
    // Comes after the Group test, which needs the old flags, and before each SetLoaded below,
    // which it would undo.
    ClearFlags(same);
    const Tab active = m_view.ActiveTab();
    // 11. News.
    if (active == Tab::StockNews) {
        m_view.LoadTab(Tab::StockNews);
        SetLoaded(Tab::StockNews);
    } else {
        m_view.ClearTab(Tab::StockNews);
    }
    // The notes: the chart's (the one given, else one that shows the
    // symbol), else the local files' (shown when there are any).
    if (found) {
        const CAnnotationList* notes = chartRecord             ? chart.annotations
                                       : m_services.chartNotes ? m_services.chartNotes(symbol)
                                                               : nullptr;
        if (notes) {
            m_view.ShowAnnotations(*notes);
        } else if (!chartRecord && m_services.loadLocalAnnotations) {
            CAnnotationList local;
            m_services.loadLocalAnnotations(*m_record, &local);
            if (!local.empty()) m_view.ShowAnnotations(local);
        }
    }
    // 12. Fundamentals.
    if (!m_fundamentals && found && m_services.queryFundamentals) {
        ++m_fundamentalsAsked;
        // Asked only when no reply is held, so a forced reload reuses the old one; a null reply is
        // asked for again. The loader owns the result.
        m_fundamentals.reset(m_services.queryFundamentals(FundamentalsCall(m_record->m_cik, symbol)));
    }
    // 13. Time and sales, then the snap quote.
    if (active == Tab::TimeSales) {
        m_view.LoadTab(Tab::TimeSales);
        SetLoaded(Tab::TimeSales);
    } else {
        m_view.ClearTab(Tab::TimeSales);
    }
    // Placed after step 12 because the snap quote draws on the fundamentals as well as the record.
    m_view.FillSnapQuote();
    // 14. The summary, then the active tab's pane.
    m_view.SetSummary(SummaryText(m_fundamentals.get(), &m_website));
    if (!same) {
        if (active == Tab::Fundamentals) {
            m_view.LoadTab(Tab::Fundamentals);
            SetLoaded(Tab::Fundamentals);
        } else {
            m_view.ClearTab(Tab::Fundamentals);
        }
    }
    // Lists gets no flag, in line with OnTabSelected, which loads it each time. News, time and
    // sales and fundamentals were dealt with above.
    switch (active) {
    case Tab::Group:
    case Tab::FilterResults:
    case Tab::Positions:
    case Tab::InstHoldings:
        m_view.LoadTab(active);
        SetLoaded(active);
        break;
    case Tab::Lists: m_view.LoadTab(Tab::Lists); break;
    default: break;
    }
    if (active != Tab::Lists) m_view.ClearTab(Tab::Lists);
    m_view.SettleReference();
    m_view.RepaintQuoteLine();
}

// Copies into the existing record instead of replacing it. A symbol shown from its live quote
// alone gains a record this way, and an empty company name leaves the display name as it was.
bool CProfileLoader::TakeChartData(const std::string& chartSymbol, const PROFILE_CHART& chart) {
    if (!chart.record || m_symbol.empty() || !SameNoCase(chartSymbol, m_symbol)) return false;
    m_record->CopyFrom(const_cast<CKestroBlock*>(chart.record));
    m_recordLoaded = true;
    if (!m_record->m_companyName.empty()) m_displayName = m_record->m_companyName;
    m_view.FillSnapQuote();
    if (chart.annotations) m_view.ShowAnnotations(*chart.annotations);
    m_view.RepaintQuoteLine();
    return true;
}

void CProfileLoader::TakePending() {
    if (m_pending.empty() || !m_view.IsBarShown()) return;
    // LoadSymbol clears m_pending early on, so it is handed a copy.
    const std::string symbol = m_pending;
    LoadSymbol(symbol, -1, nullptr, false);
}

// Count has to return early, since its flag would lie past the end of the array. Lists returns
// before the symbol test and so loads even when no symbol is shown.
void CProfileLoader::OnTabSelected(Tab tab) {
    switch (tab) {
    case Tab::Quote:
    case Tab::Annotations:
    case Tab::Summary:
    case Tab::ServerMessages:
    case Tab::Count: return;
    case Tab::Lists: m_view.LoadTab(Tab::Lists); return;
    default: break;
    }
    if (IsLoaded(tab) || m_symbol.empty()) return;
    m_view.LoadTab(tab);
    SetLoaded(tab);
}

// Forgetting the feed symbol keeps the next load from unsubscribing something the hub has already
// dropped. The symbol and its record stay.
void CProfileLoader::Unregister() {
    pv::HWND hub = m_services.hub ? m_services.hub() : nullptr;
    if (hub) pv::SendMessage(hub, WM_QF_UNREGISTER, reinterpret_cast<pv::WPARAM>(m_self), 0);
    m_liveQuote = nullptr;
    m_feedSymbol.clear();
}

} // namespace profile
