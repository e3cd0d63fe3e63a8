// The leader board's model: the call of each tree item, the row texts and
// the quotes the rows keep, the row colours and the security id a row opens
// a chart with.
#include "shell/LeaderBoard.h"
#include "server/ResultSet.h"
#include "tests/lists/support/ListSets.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Checks the leader board's functions without a server, on result sets built in memory. Leaders
// makes a set with the six columns the board reads. BuildRows turns it into row texts and also
// fills an array of quotes owned by the caller; RowInk later picks a colour from that array alone,
// so BuildRows has to run first on the same array. SecurityIdOf goes back to the result set for
// the id that a chart is opened with. LeaderCall needs no result: it turns the number packed by
// ItemData into the text of a server call.
std::unique_ptr<CResultSet> Leaders(const std::vector<std::vector<std::string>>& rows) {
    return pv::test::MakeSet({"security_id", "security_name", "security_desc", "last", "prev", "volume"}, rows);
}

} // namespace

// ItemData takes the group, 1 to 4, and then the kind of list, 0 to 5. The call names them the
// other way round, so (2, 4) gives 'LOSER' before 'MIDCAP'; the last argument is the number of the
// list to be filled.
TEST(LeaderBoard, EachOfTheTwentyFourListsHasItsCallAndGroupItemsHaveNone) {
    EXPECT_EQ(leaderboard::LeaderCall(leaderboard::ItemData(2, 4), 7), "view_leaderboard('LOSER','MIDCAP',7)");
    EXPECT_EQ(leaderboard::LeaderCall(leaderboard::ItemData(1, 1), 3), "view_leaderboard('PCTGAINER','LARGECAP',3)");
    EXPECT_EQ(leaderboard::LeaderCall(leaderboard::ItemData(4, 5), 2), "view_leaderboard('PCTAVGVOL','MICROCAP',2)");
    // Each list that has a call adds 1, so 4 groups of 6 kinds must come to 24; a gap in either
    // range lowers the sum.
    int calls = 0;
    for (int g = 1; g <= 4; ++g)
        for (int k = 0; k < 6; ++k) calls += leaderboard::LeaderCall(leaderboard::ItemData(g, k), 2).has_value();
    EXPECT_EQ(calls, 24);
    // A group item (no data), a seventh list, a fifth group, group 0.
    for (std::uint32_t data : {0u, 65535u, leaderboard::ItemData(1, 6), leaderboard::ItemData(5, 0), 6u})
        EXPECT_FALSE(leaderboard::LeaderCall(data, 2).has_value()) << data;
}

TEST(LeaderBoard, RowTextsAndTheQuotesTheRowsKeep) {
    auto set = Leaders({{"11", "IBM", "International Business", "105.50", "100.00", "1234567"},
                        {"12", "LOW", "Lower Co", "9.00", "10", ""},
                        {"13", "NOPREV", "No Previous", "5.00", "", "800"},
                        {"14", "ZERO", "Zero Previous", "5.00", "0", "25000"},
                        {"15", "FLAT", "Flat Co", "7.25", "7.25", "2000000000"}});
    std::array<RTQUOTE, leaderboard::kRowQuotes> quotes{};
    // Stands for a quote left by an earlier, longer list. Slot 20 lies past the five rows here and
    // still has to be cleared.
    quotes[20].last = 99;  // zeroed by the load
    const auto rows = leaderboard::BuildRows(set.get(), quotes);
    ASSERT_EQ(rows.size(), 5u);
    using T = std::array<std::string, 6>;
    // The change carries a plus sign but the percentage does not: 105.50 less 100.00 is +5.50, or
    // 5.5%. Volumes are shortened to a whole number and a letter, so 1234567 reads 1M, while 800
    // below stays as it is.
    EXPECT_EQ(rows[0].texts, (T{"IBM", "International Business", "105.50", "+5.50", "5.5%", "1M"}));
    EXPECT_EQ(rows[1].texts, (T{"LOW", "Lower Co", "9.00", "-1.00", "-10.0%", ""}));
    // No previous close, or one of 0: no change and no percent.
    EXPECT_EQ(rows[2].texts, (T{"NOPREV", "No Previous", "5.00", "", "", "800"}));
    // A percentage of 0 cannot be worked out, so both texts stay empty, unlike the flat row below,
    // which shows a real change of +0.00.
    EXPECT_EQ(rows[3].texts, (T{"ZERO", "Zero Previous", "5.00", "", "", "25K"}));
    EXPECT_EQ(rows[4].texts, (T{"FLAT", "Flat Co", "7.25", "+0.00", "0.0%", "2B"}));
    // The quotes keep numbers, not the shortened texts: the volume remains 1234567 although the
    // row shows 1M.
    EXPECT_FLOAT_EQ(quotes[0].last, 105.5f);
    EXPECT_FLOAT_EQ(quotes[0].change, 5.5f);
    EXPECT_FLOAT_EQ(quotes[0].volume, 1234567.0f);
    EXPECT_FLOAT_EQ(quotes[0].previousClose, 100.0f);
    // An unknown change is stored as 0, so the colour cannot tell it from an unchanged price and
    // both rows are navy.
    EXPECT_FLOAT_EQ(quotes[2].change, 0.0f);
    EXPECT_FLOAT_EQ(quotes[20].last, 0.0f);
    // Colours: green above 0, maroon below, navy when unchanged or unknown.
    EXPECT_EQ(leaderboard::RowInk(0, quotes), leaderboard::kGreen);
    EXPECT_EQ(leaderboard::RowInk(1, quotes), leaderboard::kMaroon);
    EXPECT_EQ(leaderboard::RowInk(2, quotes), leaderboard::kNavy);
    EXPECT_EQ(leaderboard::RowInk(4, quotes), leaderboard::kNavy);
    EXPECT_TRUE(leaderboard::BuildRows(nullptr, quotes).empty());
}

TEST(LeaderBoard, RowsPastTheHundredthAreListedButStayNavy) {
    std::vector<std::vector<std::string>> rows;
    // Every row rises from 10 to 11, so a navy row can only mean that no quote was kept for it.
    for (int i = 0; i < 150; ++i) rows.push_back({std::to_string(i + 1), "S" + std::to_string(i), "", "11", "10", "1"});
    auto set = Leaders(rows);
    std::array<RTQUOTE, leaderboard::kRowQuotes> quotes{};
    ASSERT_EQ(leaderboard::BuildRows(set.get(), quotes).size(), 150u);
    // Index 99 is the last with a quote. Index 100 is a valid row but lies past the array, so
    // RowInk has to check the range before reading.
    EXPECT_EQ(leaderboard::RowInk(99, quotes), leaderboard::kGreen);
    EXPECT_EQ(leaderboard::RowInk(100, quotes), leaderboard::kNavy);
    EXPECT_EQ(leaderboard::RowInk(149, quotes), leaderboard::kNavy);
}

TEST(LeaderBoard, ARowOpensItsChartWithTheResultsSecurityIdWhenTheSymbolMatches) {
    auto set = Leaders({{"42", "IBM", "", "1", "1", "1"}, {"0", "MSFT", "", "1", "1", "1"}});
    // The symbol is compared without regard to case. It has to agree with the row asked for, so
    // that a row and a result that no longer match give -1 and not the id of another security.
    EXPECT_EQ(leaderboard::SecurityIdOf(set.get(), 0, "ibm"), 42);
    EXPECT_EQ(leaderboard::SecurityIdOf(set.get(), 0, "MSFT"), -1);  // another row's symbol
    EXPECT_EQ(leaderboard::SecurityIdOf(set.get(), 1, "MSFT"), -1);  // id 0
    EXPECT_EQ(leaderboard::SecurityIdOf(set.get(), 2, "IBM"), -1);   // past the result
    EXPECT_EQ(leaderboard::SecurityIdOf(nullptr, 0, "IBM"), -1);
}

TEST(LeaderBoard, OnlyTheRowsAReplyHoldsAreListedWhateverCountItAnnounces) {
    // Announces 2147483647 rows but receives two. Code that sized or looped by the announced count
    // would run far past the cells that exist.
    CResultSet set(2147483647, 6);
    for (const char* n : {"security_id", "security_name", "security_desc", "last", "prev", "volume"}) set.AddName(n);
    for (const char* symbol : {"IBM", "MSFT"}) {
        // A row is begun before its cells are added, and the cells follow the order of the names
        // above.
        set.BeginRow();
        for (const char* cell : {"1", symbol, "", "10", "9", "100"}) set.AddCell(cell);
    }
    std::array<RTQUOTE, leaderboard::kRowQuotes> quotes{};
    EXPECT_EQ(leaderboard::BuildRows(&set, quotes).size(), 2u);
    // Row 5 is below the announced count but past the two rows held, so it has no id.
    EXPECT_EQ(leaderboard::SecurityIdOf(&set, 5, "IBM"), -1);
}
