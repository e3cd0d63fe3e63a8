#pragma once
// What the stock profile does when a symbol comes (CStockProfile::LoadSymbol)
// and when a tab is first selected, apart from the windows: the shown
// security's record, its live quote subscription at the hub, its
// fundamentals reply, the pending symbol of a hidden bar and the per-tab
// loaded flags. The bar (or a test) is the view: it says which tab is active
// and fills or clears the panes when told.
#include "data/KestroBlock.h"
#include "platform/base/Messages.h"
#include "quotes/QuoteRecords.h"
#include "server/ResultSet.h"
#include "store/Annotation.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace profile {

// The tabs, by what they show (never by position: the reference and server
// message tabs come and go).
enum class Tab {
    Quote, Fundamentals, StockNews, Annotations, Group, Summary, TimeSales, FilterResults, Lists, Positions,
    InstHoldings, Reference, ServerMessages, Count
};
constexpr int kTabCount = static_cast<int>(Tab::Count);
// "Quote", "Fundamentals", ... "Inst. Holdings", the reference tab's default
// label, "Srv Msgs".
const char* TabLabel(Tab tab);

class IProfileView {
public:
    virtual ~IProfileView() = default;
    virtual bool IsBarShown() const = 0;
    virtual Tab ActiveTab() const = 0;
    // The snap quote's boxes are emptied (a new load starts).
    virtual void ClearSnapQuote() = 0;
    virtual void RepaintQuoteLine() = 0;
    // The panes that follow every symbol are emptied: filter results grid,
    // both summary texts, annotation tree, positions and holdings cells.
    virtual void ClearPanes() = 0;
    // The snap quote is filled from the loader's record and fundamentals.
    virtual void FillSnapQuote() = 0;
    // Both summary texts.
    virtual void SetSummary(const std::string& text) = 0;
    // A tab's pane loads the shown security / lets go of it.
    virtual void LoadTab(Tab tab) = 0;
    virtual void ClearTab(Tab tab) = 0;
    // The reference tab is added, relabelled or removed for the security.
    virtual void SettleReference() = 0;
    // The "Annotations" tree shows these notes (ClearPanes empties it).
    virtual void ShowAnnotations(const CAnnotationList& /*notes*/) {}
};

struct PROFILE_SERVICES {
    // The symbol as the hub knows it.
    std::function<std::string(const std::string&)> feedSymbol;
    // Fills a record with the security's history and quote; false when unknown.
    std::function<bool(const std::string& symbol, long securityId, CKestroBlock* out)> loadRecord;
    // A fundamentals call on the filings server (multi-line reply); null when none.
    std::function<CResultSet*(const std::string& call)> queryFundamentals;
    // The record's server quote is refreshed (no hub announced).
    std::function<void(CKestroBlock&)> refreshQuote;
    // The quote hub, null while none is announced.
    std::function<pv::HWND()> hub;
    // The security's notes of the local annotation files; none when empty.
    std::function<void(CKestroBlock& record, CAnnotationList* out)> loadLocalAnnotations;
};

// A chart that shows the security already: its record (identity, quote and
// the bars it loaded) and its notes are taken over.
struct PROFILE_CHART {
    const CKestroBlock* record = nullptr;
    const CAnnotationList* annotations = nullptr;
};

class CProfileLoader {
public:
    CProfileLoader(IProfileView& view, PROFILE_SERVICES services);
    ~CProfileLoader();
    CProfileLoader(const CProfileLoader&) = delete;
    CProfileLoader& operator=(const CProfileLoader&) = delete;

    // The bar's own handle at the hub (subscriptions are made for it).
    void SetSelf(pv::HWND self) { m_self = self; }

    // Shows a security. securityId below 1 is unknown; chartRecord, when
    // given, is the record of a chart that shows the security already; force
    // reloads the shown symbol (keeping its fundamentals).
    void LoadSymbol(const std::string& symbol, long securityId, const CKestroBlock* chartRecord, bool force);
    void LoadSymbol(const std::string& symbol, long securityId, const PROFILE_CHART& chart, bool force);
    // A chart's data changed (its notes, its bars): when it shows the shown
    // symbol (without case), the record becomes a copy of the chart's, the
    // snap quote is filled again and the tree shows the chart's notes. False
    // when the chart shows another symbol.
    bool TakeChartData(const std::string& chartSymbol, const PROFILE_CHART& chart);
    // The bar became visible: the pending symbol loads.
    void TakePending();
    // A tab was selected: its pane loads once per symbol ("Lists" every time).
    void OnTabSelected(Tab tab);
    // The bar goes away, or the hub is about to stop: the hub drops the
    // bar's subscriptions and the live quote is forgotten (never read again).
    void Unregister();
    // True when the quote is the bar's live quote.
    bool IsLiveQuote(const RTQUOTE* quote) const { return quote && quote == m_liveQuote; }

    bool IsLoaded(Tab tab) const { return m_loaded[static_cast<int>(tab)]; }
    void SetLoaded(Tab tab, bool loaded = true) { m_loaded[static_cast<int>(tab)] = loaded; }

    const std::string& Symbol() const { return m_symbol; }
    const std::string& FeedSymbol() const { return m_feedSymbol; }
    const std::string& DisplayName() const { return m_displayName; }
    const std::string& PendingSymbol() const { return m_pending; }
    const std::string& Website() const { return m_website; }
    bool RecordLoaded() const { return m_recordLoaded; }
    const CKestroBlock& Record() const { return *m_record; }
    const RTQUOTE* LiveQuote() const { return m_liveQuote; }
    const CResultSet* Fundamentals() const { return m_fundamentals.get(); }
    long SecurityId() const { return m_recordLoaded ? m_record->m_securityId : -1; }
    int ReferenceId() const { return m_referenceId; }
    void SetReferenceId(int id) { m_referenceId = id; }
    bool SameSymbolLoad() const { return m_sameSymbolLoad; }
    // Loads counted for tests: how often the fundamentals were asked.
    int FundamentalsAsked() const { return m_fundamentalsAsked; }

private:
    void ClearFlags(bool sameSymbol);
    void Unsubscribe(const std::string& feedSymbol);

    IProfileView& m_view;
    PROFILE_SERVICES m_services;
    pv::HWND m_self = nullptr;
    std::string m_symbol, m_feedSymbol, m_displayName, m_pending, m_website;
    std::unique_ptr<CKestroBlock> m_record;
    bool m_recordLoaded = false;
    bool m_sameSymbolLoad = false;
    RTQUOTE* m_liveQuote = nullptr;
    std::unique_ptr<CResultSet> m_fundamentals;
    std::array<bool, kTabCount> m_loaded{};
    int m_referenceId = 0;
    int m_fundamentalsAsked = 0;
};

// True when the record says the security is listed outside the US.
bool IsNonUsListing(const CKestroBlock& record);

} // namespace profile
