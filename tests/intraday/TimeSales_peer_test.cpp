// The time and sales summary from the stand-in: the call, the rows of the
// newest day's minutes with the last minute on top, and the minute's page.
#include "intraday/TimeSales.h"
#include "tests/support/LoggedOnPeer.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class TimeSalesPeer : public LoggedOnPeer {
protected:
    TOS_SERVICES Services() {
        TOS_SERVICES s;
        s.query = [this](const std::string& call) {
            std::string text = call;
            return std::unique_ptr<CResultSet>(server.QueryData(text));
        };
        return s;
    }
};

} // namespace

TEST_F(TimeSalesPeer, TheSummaryShowsTheDaysMinutesNewestFirst) {
    CTosCore summary(true, Services());
    ASSERT_TRUE(summary.LoadSymbol("zel"));
    const auto calls = standin_->Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].call, "wp_get_tos_summary('ZEL',0,0,1)");
    EXPECT_EQ(calls[0].status, 200);
    // About 390 minutes of one session, a few without trades.
    const int rows = summary.RowCount();
    ASSERT_GT(rows, 350);
    ASSERT_LE(rows, 390);
    EXPECT_EQ(summary.CellText(rows, 0), "09:30");
    EXPECT_EQ(summary.CellText(1, 0), "15:59");
    for (int r = 1; r <= rows; ++r) {
        const double high = std::atof(summary.CellText(r, 1).c_str());
        const double low = std::atof(summary.CellText(r, 2).c_str());
        const double vwap = std::atof(summary.CellText(r, 3).c_str());
        ASSERT_GT(low, 0) << r;
        ASSERT_LE(low, vwap + 1e-6) << r;
        ASSERT_LE(vwap, high + 1e-6) << r;
        ASSERT_GT(std::atoi(summary.CellText(r, 4).c_str()), 0) << r;
        ASSERT_GE(std::atoi(summary.CellText(r, 5).c_str()), 1) << r;
        for (int c = 0; c < tos::kSummaryColumns; ++c) ASSERT_FALSE(summary.CellText(r, c).empty()) << r << "," << c;
    }

    // Choosing a minute hands its page to the trades grid.
    CTosCore trades(false);
    trades.LoadSymbol("ZEL");
    summary.m_linked = &trades;
    ASSERT_TRUE(summary.SelectSummaryRow(rows));
    EXPECT_EQ(trades.Caption(), "Records - 09:30");

    // "Refresh Summary" asks again; an unknown symbol leaves only the headings.
    summary.Refresh();
    EXPECT_EQ(standin_->Calls().size(), 2u);
    EXPECT_EQ(summary.RowCount(), rows);
    ASSERT_TRUE(summary.LoadSymbol("NOSUCH"));
    EXPECT_EQ(summary.RowCount(), 0);
    // A symbol with a quote in it stays one argument.
    ASSERT_TRUE(summary.LoadSymbol("A'B"));
    EXPECT_EQ(standin_->Calls().back().call, "wp_get_tos_summary('A\\'B',0,0,1)");
    EXPECT_EQ(standin_->Calls().back().status, 200);
    EXPECT_EQ(summary.RowCount(), 0);
}
