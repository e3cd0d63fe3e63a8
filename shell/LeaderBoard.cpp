/*
 * Loads a leader list from the server and turns it into display rows, row quotes and charts.
 * Board::Load checks the tree item's data through LeaderCall, runs the query and passes the kept
 * result to BuildRows. Result, rows and quotes share one row index, which OpenRow and the row
 * colour depend on, so rows and quotes are rebuilt together after every load. BrowseList then
 * makes the leaders the program's active list.
 */
#include "shell/LeaderBoard.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "platform/base/Printf.h"
#include "server/CallBuilder.h"
#include "server/ResultSet.h"

#include <cstdlib>
#include <strings.h>

namespace leaderboard {

std::optional<std::string> LeaderCall(std::uint32_t data, int instance) {
    // Data below 65536 has group 0, for which group - 1 would wrap around. 131073 is 2 x 65536 +
    // 1, so it asks for "MIDCAP" and "PCTGAINER".
    if (data < 65536u) return std::nullopt;
    const std::uint32_t list = data & 0xFFFFu, group = data >> 16;
    if (list >= kListCodes.size() || group - 1 >= kCapCodes.size()) return std::nullopt;
    return CallBuilder("view_leaderboard").Str(kListCodes[list]).Str(kCapCodes[group - 1]).Int(instance).Text();
}

namespace {

float Number(const std::string& text) { return static_cast<float>(std::atof(text.c_str())); }

} // namespace

std::vector<Row> BuildRows(const CResultSet* set, std::array<RTQUOTE, kRowQuotes>& quotes) {
    // Cleared before the null test, so a missing result leaves no quotes from an earlier list.
    quotes.fill(RTQUOTE{});
    std::vector<Row> rows;
    if (!set) return rows;
    for (int i = 0; i < set->GetStoredRowCount(); ++i) {
        Row row;
        row.texts[0] = set->GetField(i, "security_name");
        row.texts[1] = set->GetField(i, "security_desc");
        row.texts[2] = set->GetField(i, "last");
        const std::string prevText = set->GetField(i, "prev"), volumeText = set->GetField(i, "volume");
        const float last = Number(row.texts[2]), prev = Number(prevText);
        float change = 0;
        // Both prices must be above zero, which also keeps the division below from a zero divisor.
        // Last 51 and previous 50 give "+1.00" and "2.0%"; otherwise both texts stay empty and the
        // change stays 0, which RowInk paints navy.
        if (!prevText.empty() && last > 0 && prev > 0) {
            change = last - prev;
            row.texts[3] = pv::Printf("%+0.2f", static_cast<double>(change));
            row.texts[4] = pv::Printf("%0.1f%%", static_cast<double>(change / prev * 100.0f));
        }
        if (!volumeText.empty()) row.texts[5] = CKestroConfig::FormatLargeNumber(Number(volumeText), 0);
        if (i < kRowQuotes) {
            RTQUOTE& q = quotes[static_cast<std::size_t>(i)];
            q.last = last;
            q.change = change;
            q.volume = Number(volumeText);
            q.previousClose = prev;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::uint32_t RowInk(int row, const std::array<RTQUOTE, kRowQuotes>& quotes) {
    if (row < 0 || row >= kRowQuotes) return kNavy;
    const float change = quotes[static_cast<std::size_t>(row)].change;
    return change > 0 ? kGreen : change < 0 ? kMaroon : kNavy;
}

int SecurityIdOf(const CResultSet* set, int row, const std::string& symbol) {
    if (!set || symbol.empty() || row < 0 || row >= set->GetStoredRowCount()) return -1;
    // The symbol must still be the one in that result row; otherwise the id could belong to
    // another security.
    if (strcasecmp(set->GetField(row, "security_name").c_str(), symbol.c_str()) != 0) return -1;
    const int id = std::atoi(set->GetField(row, "security_id").c_str());
    return id > 0 ? id : -1;
}

// Defined here, where CResultSet is a complete type, because the unique_ptr member must be able to
// delete it and the header only declares the class.
Board::Board() = default;
Board::~Board() = default;

void Board::Load(std::uint32_t data) {
    m_loaded = true;
    // Instance 0 serves only to test the data. The call that is sent is built below, once
    // EnsureInstance has run and m_instanceId can be used.
    if (auto call = LeaderCall(data, 0)) {
        // Set for valid data only and before the query, so Reload repeats the last valid choice
        // even when its query failed.
        m_currentData = data;
        m_serverList.EnsureInstance();
        m_serverList.Reset(2);
        std::string text = *LeaderCall(data, m_serverList.m_instanceId);
        std::unique_ptr<CResultSet> set(theApp.m_server.Query(text, kServerData));
        if (set) {
            m_result = std::move(set);
            m_serverList.UpdateFromInstanceTable(nullptr);
        }
    }
    m_rows = BuildRows(m_result.get(), m_quotes);
}

void Board::Reload() {
    if (m_loaded) Load(m_currentData);
}

void Board::OpenRow(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= m_rows.size()) return;
    const std::string& symbol = m_rows[static_cast<std::size_t>(row)].texts[0];
    if (symbol.empty()) return;
    theApp.OpenChart(symbol, SecurityIdOf(m_result.get(), row, symbol));
}

bool Board::BrowseList() {
    if (m_rows.empty() || !theApp.SaveModifiedFiles(1)) return false;
    CISList& active = theApp.m_activeList;
    active.EnsureInstance();
    // Without a filled server list, the symbols come from the rows shown, leaving out empty ones.
    // The active list's properties and modified mark change only when the upload succeeds.
    if (m_serverList.m_count <= 0) {
        std::vector<std::string> symbols;
        for (const Row& r : m_rows)
            if (!r.texts[0].empty()) symbols.push_back(r.texts[0]);
        if (theApp.m_server.AddToWorkList(&symbols, 1, active.m_instanceId)) {
            active.ClearProperties();
            active.m_modified = true;
            active.UpdateFromInstanceTable(nullptr);
        }
    } else {
        active.Reset(2);
        active.Merge(m_serverList.m_instanceId, active.m_instanceId);
    }
    theApp.UpdateListCaptions(1, 1, 1);
    std::string symbol;
    theApp.GetSymbolToOpen(&symbol, nullptr, 0);
    // This symbol comes from the active list and not from a result row, so no security id is at
    // hand and -1 is passed.
    if (!symbol.empty()) theApp.OpenChart(symbol, -1);
    return true;
}

} // namespace leaderboard
