/*
 * Builds a directory call from a field choice and a text, runs it through the query the caller
 * supplies, and turns the reply into rows, sorted by ticker on request. The reply itself is left
 * with the caller in `last`.
 */
#include "controls/CompanySearch.h"

#include "server/CallBuilder.h"
#include "server/ResultSet.h"

#include <algorithm>

namespace controls {

const char* LookInField(int lookIn) {
    switch (lookIn) {
    case 1: return "TICKER";
    case 2: return "BUSINESS_DESC";
    default: return "COMPANY_NAME";
    }
}

std::string SearchCall(int lookIn, const std::string& text) {
    return CallBuilder("security_directory_find").Str(LookInField(lookIn)).Str(text).Text();
}

std::vector<SEARCH_ROW> SearchRows(const CResultSet* reply, bool sortedByTicker) {
    std::vector<SEARCH_ROW> rows;
    if (!reply) return rows;
    // The rows the reply holds, never the count it announces.
    const int n = reply->GetStoredRowCount();
    rows.reserve(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r) rows.push_back({reply->GetField(r, "Ticker"), reply->GetField(r, "Security Description")});
    // Rows with equal tickers keep the reply's order.
    if (sortedByTicker)
        std::stable_sort(rows.begin(), rows.end(), [](const SEARCH_ROW& a, const SEARCH_ROW& b) { return a.ticker < b.ticker; });
    return rows;
}

bool RunCompanySearch(const DirectoryQuery& query, int lookIn, const std::string& text, bool sortedByTicker,
                      std::vector<SEARCH_ROW>& rows, std::unique_ptr<CResultSet>& last) {
    rows.clear();
    // An empty text clears the rows but leaves the earlier reply in `last`. True means that the
    // search was tried: without a query or a reply the rows are just empty.
    if (text.empty()) return false;
    std::string call = SearchCall(lookIn, text);
    last = query ? query(call) : nullptr;
    rows = SearchRows(last.get(), sortedByTicker);
    return true;
}

} // namespace controls
