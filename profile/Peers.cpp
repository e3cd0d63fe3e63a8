/*
 * Holds the decisions behind a list of peer securities: the server call, the ticker column, the
 * symbols to copy, the header text and the keys that begin typing. The functions keep no state and
 * work on plain values, so the caller passes in what its window shows. PeersCall can refuse, and
 * its caller must test the result before using it.
 */
#include "profile/Peers.h"

#include "server/CallBuilder.h"
#include "server/ResultSet.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace profile {

namespace {

// Only the first text is lowered, so b must be given in lower case. The final test refuses a
// longer name such as "ticker2".
bool SamePeerNameNoCase(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; b[i]; ++i)
        if (i >= a.size() || std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
    return i == a.size();
}

} // namespace

bool IsServerCode(const std::string& text) { return CallBuilder::IsCode(text); }

std::optional<std::string> PeersCall(const std::string& symbol, const std::string& sicCode,
                                     const std::string& industryCode, long securityId) {
    CallBuilder b("view_sic_industry");
    b.Spaced();
    // The order of this list is the order of the arguments: SIC first, then industry. One bad code
    // drops the whole call.
    for (const std::string* code : {&sicCode, &industryCode}) {
        if (code->empty())
            b.Null();
        else if (IsServerCode(*code))
            b.Code(*code);
        else
            return std::nullopt;
    }
    if (securityId >= 1)
        b.Int(securityId);
    else
        b.Call(CallBuilder("fn_get_security_id").Str(symbol));
    b.Str("DEFAULT");
    return b.Text();
}

int FindTickerColumn(const std::vector<std::string>& names) {
    // The leftmost column with either name wins; "ticker" has no precedence over "security_name".
    for (std::size_t i = 0; i < names.size(); ++i)
        if (SamePeerNameNoCase(names[i], "ticker") || SamePeerNameNoCase(names[i], "security_name"))
            return static_cast<int>(i);
    return -1;
}

std::vector<std::string> PeerColumnNames(const CResultSet& reply) {
    std::vector<std::string> names;
    for (int c = 0; c < reply.GetStoredColCount(); ++c) {
        std::string name = reply.GetColumnName(c);
        if (name.empty()) name = "Col " + std::to_string(c + 1);
        names.push_back(name);
    }
    return names;
}

std::vector<std::string> PeerSymbolsToCopy(const std::vector<std::string>& tickers,
                                           const std::vector<int>& selectedRows) {
    std::vector<int> rows;
    // A single selected row counts as no selection, so every ticker is taken. Tickers IBM, "",
    // IBM, MSFT then give IBM, MSFT.
    if (selectedRows.size() > 1) {
        rows = selectedRows;
    } else {
        for (std::size_t r = 0; r < tickers.size(); ++r) rows.push_back(static_cast<int>(r));
    }
    std::vector<std::string> out;
    for (int r : rows) {
        if (r < 0 || static_cast<std::size_t>(r) >= tickers.size()) continue;
        const std::string& t = tickers[static_cast<std::size_t>(r)];
        if (t.empty() || std::find(out.begin(), out.end(), t) != out.end()) continue;
        out.push_back(t);
    }
    return out;
}

std::string GroupHeaderText(const std::string& industryDesc, const std::string& sicCode,
                            const std::string& sicDesc) {
    // Without a description the SIC code is not shown either, even when it is known.
    if (sicDesc.empty()) return industryDesc;
    std::string sic = "SIC:";
    if (!sicCode.empty()) sic += sicCode;
    sic += " " + sicDesc;
    if (industryDesc.empty()) return sic;
    return industryDesc + " (" + sic + ")";
}

bool PeerKeyStartsEntry(int key) { return (key >= 33 && key <= 126) || key == 27 || key == 13; }

// Narrower than PeerKeyStartsEntry: punctuation, Escape and Enter do not count here.
bool ListKeyStartsEntry(int key) {
    return (key >= 48 && key <= 57) || (key >= 65 && key <= 90) || (key >= 97 && key <= 122);
}

} // namespace profile
