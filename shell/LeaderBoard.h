#pragma once
// The leader board's model (no window toolkit): the 24 lists of the tree (six
// lists for each of four capitalisation groups, told apart by their item
// data 65536 x group + list), the server call that loads one, the rows made
// from its result with their texts and the quote each row keeps, the colour
// of a row, and the security id a row opens a chart with.
#include "lists/ISList.h"
#include "quotes/QuoteRecords.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CResultSet;

namespace leaderboard {

inline constexpr int kGroups = 4;
inline constexpr int kLists = 6;
inline constexpr int kRowQuotes = 100;

inline constexpr std::array<const char*, kGroups> kCapCodes = {"LARGECAP", "MIDCAP", "SMALLCAP", "MICROCAP"};
inline constexpr std::array<const char*, kGroups> kGroupTexts = {"Large Cap", "Mid Cap", "Small Cap", "Micro Cap"};
inline constexpr std::array<const char*, kLists> kListCodes = {"VOLUME", "PCTGAINER", "PCTLOSER",
                                                               "GAINER", "LOSER",     "PCTAVGVOL"};
inline constexpr std::array<const char*, kLists> kListTexts = {"Most Active", "Percent Gainers", "Percent Losers",
                                                               "Gainers",     "Losers",          "Pct Avg Volume"};
inline constexpr std::array<int, kLists> kListImages = {0, 1, 2, 3, 4, 0};
// The default list: "Percent Gainers" of "Large Cap".
inline constexpr int kDefaultGroup = 1, kDefaultList = 1;

// The list columns and the texts whose widths size them.
inline constexpr std::array<const char*, 6> kColumnTitles = {"Symbol", "Company", "Last (Delayed)",
                                                             "Chg",    "% Chg",   "Vol"};
inline constexpr std::array<const char*, 6> kColumnSamples = {"WWWWWWO",  "COMPANY COMPANY COMPANY",
                                                              "Last (Delayed) 555", "5555 55/55 ",
                                                              "5555.55%", "55555.5 K"};

// A tree item's data: group 1..4, list 0..5.
constexpr std::uint32_t ItemData(int group, int list) {
    return 65536u * static_cast<std::uint32_t>(group) + static_cast<std::uint32_t>(list);
}

// The call that loads the list of item data `data` into server list
// `instance`; none for data outside the 24 lists (group items, 0).
std::optional<std::string> LeaderCall(std::uint32_t data, int instance);

// One row of the list as shown, and the quote it keeps.
struct Row {
    std::array<std::string, 6> texts;  // symbol, company, last, change, percent, volume
};

// The rows of a result (all of them; rows past kRowQuotes keep no quote),
// and the row quotes (zeroed, then filled for the first kRowQuotes rows).
std::vector<Row> BuildRows(const CResultSet* set, std::array<RTQUOTE, kRowQuotes>& quotes);

// The text colour of row i: green when its change is above 0, maroon below,
// navy otherwise and past the row quotes (COLORREF values).
inline constexpr std::uint32_t kNavy = 0x800000, kGreen = 0x008000, kMaroon = 0x000080;
std::uint32_t RowInk(int row, const std::array<RTQUOTE, kRowQuotes>& quotes);

// The security id of result row `row` when its "security_name" is `symbol`
// (any case) and its "security_id" is above 0; else -1.
int SecurityIdOf(const CResultSet* set, int row, const std::string& symbol);

// The board's state behind its window: the last result, the server list the
// server fills with the leaders, the rows shown and their quotes.
class Board {
public:
    Board();
    ~Board();
    // Loads the list of a tree item's data (anything outside the 24 lists
    // loads nothing but still counts as a load). A failed query keeps the
    // previous result, and the rows are made from it again.
    void Load(std::uint32_t data);
    // The current list again (nothing before the first load).
    void Reload();
    // The whole result as the active list, then the first symbol in a
    // chart: the server list merged when the server filled it, else the
    // shown symbols uploaded. False when there is nothing to browse or the
    // user kept a changed list.
    bool BrowseList();
    // The chart of row `row` (its symbol with the result's security id).
    void OpenRow(int row) const;

    bool Loaded() const { return m_loaded; }
    bool CanBrowse() const { return !m_rows.empty() || m_serverList.m_count > 0; }
    std::uint32_t CurrentData() const { return m_currentData; }
    const std::vector<Row>& Rows() const { return m_rows; }
    const CResultSet* Result() const { return m_result.get(); }
    const CISList& ServerList() const { return m_serverList; }
    std::uint32_t Ink(int row) const { return RowInk(row, m_quotes); }

private:
    std::array<RTQUOTE, kRowQuotes> m_quotes{};
    std::unique_ptr<CResultSet> m_result;
    std::vector<Row> m_rows;
    CISList m_serverList;
    bool m_loaded = false;
    std::uint32_t m_currentData = 0;
};

} // namespace leaderboard
