// Rows of the data server's quote and alarm polls.
#include "quotes/QuotePolling.h"

#include "server/ResultSet.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Builds a result set as the server would return it, with every cell as text. The column count
// comes from names, so each row needs one cell for each name, in that order.
CResultSet Rows(const std::vector<std::string>& names, const std::vector<std::vector<std::string>>& rows) {
    CResultSet rs(static_cast<int>(rows.size()), static_cast<int>(names.size()));
    for (const auto& n : names) rs.AddName(n);
    for (const auto& r : rows) {
        rs.BeginRow();
        for (const auto& c : r) rs.AddCell(c);
    }
    return rs;
}

// Starts a record from all zeros, so a field that a row leaves alone has a known value.
RTQUOTE Zero() {
    RTQUOTE q;
    std::memset(&q, 0, sizeof q);
    return q;
}

// The rows below fill these fourteen columns by position; an empty string keeps the place of a
// missing value.
const std::vector<std::string> kCols = {"security_name", "daily_close", "prev", "prev_unadj", "daily_open",
                                        "daily_high", "daily_low", "bid", "ask", "bid_size", "ask_size",
                                        "daily_volume", "trade_size", "trade_time"};

// The close of "0" counts as missing, so last becomes prev, 12.5, and the empty open, high and low
// follow it. Change is then 12.5 - 12.5 = 0. Bid and ask sizes are multiplied by 100, so 3 becomes
// 300, but the trade size is not.
TEST(QuotePollingTest, PreviousCloseStandsInForAMissingLast) {
    CResultSet rs = Rows(kCols, {{"IBM", "0", "12.5", "", "", "", "", "12.4", "12.6", "3", "4", "1500", "100",
                                  "2004-03-05 14:07:00"}});
    RTQUOTE q = Zero();
    // Starts at a value no row gives, to show that the call writes it.
    int size = -1;
    ASSERT_TRUE(ApplyPolledRow(rs, 0, {}, q, size));
    EXPECT_FLOAT_EQ(q.last, 12.5f);
    EXPECT_FLOAT_EQ(q.open, 12.5f);
    EXPECT_FLOAT_EQ(q.high, 12.5f);
    EXPECT_FLOAT_EQ(q.low, 12.5f);
    EXPECT_FLOAT_EQ(q.previousClose, 12.5f);
    EXPECT_FLOAT_EQ(q.change, 0);
    EXPECT_FLOAT_EQ(q.bidSize, 300);
    EXPECT_FLOAT_EQ(q.askSize, 400);
    EXPECT_EQ(size, 100);
    EXPECT_EQ(q.date, 20040305);
    EXPECT_EQ(q.hour, 14);
    EXPECT_EQ(q.minute, 7);
    EXPECT_EQ(q.updated, 1);
}

TEST(QuotePollingTest, TradeTimeForms) {
    int h, m, s;
    EXPECT_EQ(PolledDate("2004-03-05 14:07:00"), 20040305);
    EXPECT_EQ(PolledDate("20040305"), 20040305);
    EXPECT_EQ(PolledDate("2004-03-05"), 20040305);
    // Seven digits are one short of a date, so the result is 0.
    EXPECT_EQ(PolledDate("2004035"), 0);
    EXPECT_FALSE(PolledTime("20040305", h, m, s));
    // The eight-character form keeps the record's time of day.
    CResultSet rs = Rows({"security_name", "daily_close", "trade_time"}, {{"IBM", "10", "20040305"}});
    RTQUOTE q = Zero();
    // Preset, because a date without a time must not reset them to midnight.
    q.hour = 9;
    q.minute = 45;
    int size = 0;
    ASSERT_TRUE(ApplyPolledRow(rs, 0, {}, q, size));
    EXPECT_EQ(q.hour, 9);
    EXPECT_EQ(q.minute, 45);
    EXPECT_EQ(size, 0);  // no trade_size column
}

TEST(QuotePollingTest, NonNumericFieldsSkipTheRowNotZeroPrices) {
    CResultSet rs = Rows(kCols, {{"IBM", "n/a", "12.5", "", "", "", "", "", "", "", "", "", "", ""},
                                 {"IBM", "13", "12.5", "", "", "abc", "", "", "", "", "", "", "", ""},
                                 {"IBM", "13", "12.5", "", "", "", "", "", "", "", "", "", "", ""}});
    RTQUOTE q = Zero();
    // In the second row the close of 13 is readable and only the high is not. Last staying at 11
    // shows that a refused row changes nothing, not even the fields read before the bad one.
    q.last = 11;
    int size = 0;
    EXPECT_FALSE(ApplyPolledRow(rs, 0, {}, q, size));
    EXPECT_FALSE(ApplyPolledRow(rs, 1, {}, q, size));
    EXPECT_FLOAT_EQ(q.last, 11);
    EXPECT_EQ(q.updated, 0);
    EXPECT_TRUE(ApplyPolledRow(rs, 2, {}, q, size));  // empty cells are missing values
    EXPECT_FLOAT_EQ(q.last, 13);
    EXPECT_NEAR(q.change, 0.5f, 1e-5);
}

// The list runs from the newest date down. The row's date, 20261209, is behind the first two, so
// volume, change and trade size become 0, and high and previous close take the last price, 13,
// instead of the row's 13.5 and 12.
TEST(QuotePollingTest, AStaleQuoteIsShownUnchanged) {
    CResultSet rs = Rows(kCols, {{"IBM", "13", "12", "", "12.5", "13.5", "12.2", "", "", "", "", "9000", "50",
                                  "2026-12-09 15:59:00"}});
    RTQUOTE q = Zero();
    int size = 0;
    ASSERT_TRUE(ApplyPolledRow(rs, 0, {20261211, 20261210, 20261209}, q, size));
    EXPECT_FLOAT_EQ(q.volume, 0);
    EXPECT_FLOAT_EQ(q.change, 0);
    EXPECT_FLOAT_EQ(q.high, 13);
    EXPECT_FLOAT_EQ(q.previousClose, 13);
    EXPECT_EQ(size, 0);
    // The day before the newest is not stale.
    RTQUOTE fresh = Zero();
    CResultSet rs2 = Rows(kCols, {{"IBM", "13", "12", "", "12.5", "13.5", "12.2", "", "", "", "", "9000", "50",
                                   "2026-12-10 15:59:00"}});
    // Dated 20261210, second in the list, so the row keeps its own volume and trade size.
    ASSERT_TRUE(ApplyPolledRow(rs2, 0, {20261211, 20261210}, fresh, size));
    EXPECT_FLOAT_EQ(fresh.volume, 9000);
    EXPECT_EQ(size, 50);
}

TEST(QuotePollingTest, SymbolsAndAlarmDirections) {
    EXPECT_EQ(PolledSymbol("ibm"), "IBM");
    EXPECT_EQ(PolledSymbol("BRK.a"), "BRK.a");
    // The second argument decides how the flag is read: "1" gives 2 with 8 but 1 with 3, and "0"
    // gives 1 with 7 but 2 with 3. An empty flag gives 0, no direction.
    EXPECT_EQ(AlarmDirection("1", 8), 2);
    EXPECT_EQ(AlarmDirection("0", 7), 1);
    EXPECT_EQ(AlarmDirection("1", 3), 1);
    EXPECT_EQ(AlarmDirection("0", 3), 2);
    EXPECT_EQ(AlarmDirection("", 3), 0);
}

} // namespace
