/*
 * Picks tickers out of a server reply and turns typed ids into call arguments. Tickers finds its
 * column by name, then cuts and checks each cell. HoldingsCall lets ParseId judge the text before
 * building a call. Nothing here contacts the server or keeps state.
 */
#include "reports/QueryTable.h"

#include "lists/ListBrowser.h"
#include "reports/Report.h"
#include "server/CallBuilder.h"
#include "server/ResultSet.h"

#include <cerrno>
#include <cstdlib>

namespace querytable {

int FindColumn(const CResultSet& reply, std::string_view name) {
    for (int c = 0; c < reply.GetStoredColCount(); ++c)
        if (EqualsNoCaseR(reply.GetColumnName(c), name)) return c;
    return -1;
}

std::string TickerOf(std::string_view cell) { return std::string(cell.substr(0, cell.find(','))); }

std::vector<std::string> Tickers(const CResultSet& reply, const std::vector<int>& rows) {
    std::vector<std::string> out;
    const int col = FindColumn(reply, "ticker");
    if (col < 0) return out;
    std::vector<int> take = rows;
    // A single selected row counts as no selection: {5} on a 40-row reply walks all 40 rows.
    if (take.size() < 2) {
        take.clear();
        for (int r = 0; r < reply.GetStoredRowCount(); ++r) take.push_back(r);
    }
    for (int r : take) {
        if (r < 0 || r >= reply.GetStoredRowCount()) continue;
        const std::string t = TickerOf(reply.GetCellView(r, col));
        if (!t.empty() && IsListSymbol(t)) out.push_back(t);
    }
    return out;
}

// Empty text succeeds with no value, so callers must test both results, as HoldingsCall does. "
// -12 " gives -12; "-", "+5", "12a" and numbers too large for a long are refused, leaving `out`
// untouched.
bool ParseId(std::string_view text, std::optional<long>* out) {
    std::string s(text);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    std::size_t lead = s.find_first_not_of(' ');
    s.erase(0, lead == std::string::npos ? s.size() : lead);
    if (s.empty()) {
        out->reset();
        return true;
    }
    std::size_t i = s[0] == '-' ? 1 : 0;
    if (i == s.size()) return false;
    for (; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    errno = 0;
    const long v = std::strtol(s.c_str(), nullptr, 10);
    if (errno == ERANGE) return false;
    *out = v;
    return true;
}

std::optional<std::string> HoldingsCall(std::string_view institutionId) {
    std::optional<long> id;
    if (!ParseId(institutionId, &id) || !id) return std::nullopt;
    return CallBuilder("view_institutional_holdings").Int(*id).Null().Null().Text();
}

} // namespace querytable
