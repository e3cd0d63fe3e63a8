// Time and sales without a window: the trade buffer and its growth, the
// colours against bid and ask, the bid and ask directions carried from row
// to row, the symbol rules, live trades from the hub's record, the summary
// rows and the minute's page mode.
#include "intraday/TimeSales.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

RTQUOTE TosQuote(float last, float bid, float ask, int hour = 10, int minute = 5) {
    RTQUOTE q{};
    std::strcpy(q.symbol, "IBM");
    q.last = last;
    q.bid = bid;
    q.ask = ask;
    q.bidSize = 300;
    q.askSize = 400;
    q.hour = static_cast<uint8_t>(hour);
    q.minute = static_cast<uint8_t>(minute);
    q.updated = 1;
    return q;
}

TOS_TRADE Trade(float price, float bid, float ask) {
    TOS_TRADE t;
    t.price = price;
    t.bid = bid;
    t.ask = ask;
    t.size = 100;
    return t;
}

// A hub stand-in that answers every subscription with its one record and
// counts what it is asked.
struct TosHub : pv::MessageTarget {
    explicit TosHub(RTQUOTE* r) : record(r) {}
    ~TosHub() override { DestroyTarget(); }
    RTQUOTE* record;
    int subscribed = 0, unsubscribed = 0, type = -1;
    pv::LRESULT WndProc(pv::UINT message, pv::WPARAM, pv::LPARAM lParam) override {
        if (message == WM_QF_SUBSCRIBE) {
            auto* r = reinterpret_cast<QUOTE_REQUEST*>(lParam);
            ++subscribed;
            type = r->type;
            r->quote = record;
        } else if (message == WM_QF_UNSUBSCRIBE_ALL) {
            ++unsubscribed;
        }
        return 0;
    }
};

// The grid's own handle at the hub.
struct Sink : pv::MessageTarget {
    pv::LRESULT WndProc(pv::UINT, pv::WPARAM, pv::LPARAM) override { return 0; }
};

} // namespace

TEST(TimeSales, ColoursAgainstBidAndAsk) {
    const struct {
        float price, bid, ask;
        pv::gfx::COLORREF colour;
    } cases[] = {
        {10.10f, 10.00f, 10.10f, tos::kGreen},   // above the bid, at the ask
        {10.20f, 10.00f, 10.10f, tos::kGreen},   // above the ask
        {10.05f, 10.00f, 10.10f, tos::kNavy},    // inside the spread
        {10.00f, 10.00f, 10.10f, tos::kMaroon},  // at the bid
        {9.90f, 10.00f, 10.10f, tos::kMaroon},   // below the bid
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.price);
        EXPECT_EQ(tos::TradeColour(c.price, c.bid, c.ask), c.colour);
        CTosCore core(false);
        ASSERT_TRUE(core.AppendTrade(Trade(c.price, c.bid, c.ask)));
        for (int col = 0; col < 3; ++col) EXPECT_EQ(core.CellColour(1, col), c.colour);
    }
    EXPECT_EQ(tos::DirectionColour(1), tos::kGreen);
    EXPECT_EQ(tos::DirectionColour(-1), tos::kMaroon);
    EXPECT_EQ(tos::DirectionColour(0), tos::kNavy);
}

TEST(TimeSales, BidAndAskDirectionsCarryOverEqualValues) {
    CTosCore core(false);
    // bid: first, up, same, down, same, up ; ask: first, same, down, same, up, same
    const float bids[] = {10.00f, 10.01f, 10.01f, 9.99f, 9.99f, 10.02f};
    const float asks[] = {10.10f, 10.10f, 10.05f, 10.05f, 10.20f, 10.20f};
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(core.AppendTrade(Trade(10.03f, bids[i], asks[i])));
    const int bidDirections[] = {0, 1, 1, -1, -1, 1};
    const int askDirections[] = {0, 0, -1, -1, 1, 1};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(core.Trades()[i].bidDirection, bidDirections[i]);
        EXPECT_EQ(core.Trades()[i].askDirection, askDirections[i]);
    }
    // Row 1 is the newest: a risen bid shows "+" and green; the unchanged ask
    // after a rise keeps the rise's "+" and green.
    EXPECT_EQ(core.CellText(1, 3), "+10.02");
    EXPECT_EQ(core.CellColour(1, 3), tos::kGreen);
    EXPECT_EQ(core.CellColour(1, 4), tos::kGreen);
    EXPECT_EQ(core.CellText(1, 5), "+10.20");
    // Row 3 (the fourth record): the bid fell.
    EXPECT_EQ(core.CellText(3, 3), "-9.99");
    EXPECT_EQ(core.CellColour(3, 3), tos::kMaroon);
    // The first record has no direction: navy, no sign.
    EXPECT_EQ(core.CellText(6, 3), "10.00");
    EXPECT_EQ(core.CellColour(6, 5), tos::kNavy);
}

TEST(TimeSales, BufferGrowsBy500AndTheNewestTradeIsOnTop) {
    CTosCore core(false);
    EXPECT_EQ(core.Capacity(), 1000u);
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(core.AppendTrade(Trade(10.0f + i * 0.01f, 9.0f, 20.0f)));
    EXPECT_EQ(core.Capacity(), 1000u);
    ASSERT_TRUE(core.AppendTrade(Trade(99.5f, 9.0f, 20.0f)));
    EXPECT_EQ(core.Capacity(), 1500u);
    EXPECT_EQ(core.RowCount(), 1001);
    EXPECT_EQ(core.CellText(1, 1), "99.50");
    EXPECT_EQ(core.CellText(1001, 1), "10.00");
    EXPECT_EQ(core.CellText(1002, 1), "");

    // A growth that fails keeps the buffer and drops the trade.
    for (int i = 1001; i < 1500; ++i) ASSERT_TRUE(core.AppendTrade(Trade(11.0f, 9.0f, 20.0f)));
    core.m_growthFails = [](std::size_t) { return true; };
    EXPECT_FALSE(core.AppendTrade(Trade(12.0f, 9.0f, 20.0f)));
    EXPECT_EQ(core.RowCount(), 1500);
    EXPECT_EQ(core.Capacity(), 1500u);
    EXPECT_EQ(core.CellText(1, 1), "11.00");
}

TEST(TimeSales, CellsOfATrade) {
    CTosCore core(false, TOS_SERVICES{nullptr, [](float p) { return std::to_string(static_cast<int>(p * 100)); }, nullptr});
    TOS_TRADE t = Trade(10.05f, 10.0f, 10.1f);
    t.hour = 9;
    t.minute = 7;
    t.size = 2500;
    t.bidSize = 300;
    t.askSize = 700;
    t.priceDirection = -1;
    ASSERT_TRUE(core.AppendTrade(t));
    const char* expected[] = {"09:07", "-1005", "2500", "1000", "300", "1010", "700"};
    for (int col = 0; col < 7; ++col) EXPECT_EQ(core.CellText(1, col), expected[col]) << col;
    // Sizes by kind: a bid change shows the bid size only, an ask change the ask size only.
    t.kind = 2;
    ASSERT_TRUE(core.AppendTrade(t));
    EXPECT_EQ(core.CellText(1, 2), "");
    EXPECT_EQ(core.CellText(1, 4), "300");
    EXPECT_EQ(core.CellText(1, 6), "");
    t.kind = 3;
    ASSERT_TRUE(core.AppendTrade(t));
    EXPECT_EQ(core.CellText(1, 4), "");
    EXPECT_EQ(core.CellText(1, 6), "700");
    const char* headers[] = {"Time", "Price", "Size", "Bid", "Bid Size", "Ask", "Ask Size"};
    for (int col = 0; col < 7; ++col) EXPECT_STREQ(tos::ColumnHeader(false, col), headers[col]);
}

TEST(TimeSales, SymbolRules) {
    const struct {
        const char* typed;
        const char* loaded;
    } cases[] = {{"ibm", "IBM"}, {"IBM", "IBM"}, {"BRK.a", "BRK.a"}, {"i:spx", "I:SPX"}, {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(tos::LoadedSymbol(c.typed), c.loaded) << c.typed;
    EXPECT_EQ(tos::SummaryCall("IBM"), "get_tos_summary('IBM',0,0,1)");
    // The symbol stays inside its quotes, whatever it holds.
    EXPECT_EQ(tos::SummaryCall("A'B"), "get_tos_summary('A\\'B',0,0,1)");

    int calls = 0;
    CTosCore summary(true, TOS_SERVICES{[&calls](const std::string&) {
                                            ++calls;
                                            return std::unique_ptr<CResultSet>();
                                        },
                                        nullptr, nullptr});
    EXPECT_TRUE(summary.LoadSymbol("ibm"));
    EXPECT_EQ(summary.Symbol(), "IBM");
    EXPECT_FALSE(summary.LoadSymbol("ibm"));  // the same symbol again: nothing
    EXPECT_EQ(calls, 1);
    // Without a result the summary shows only its headings.
    EXPECT_EQ(summary.RowCount(), 0);
    EXPECT_EQ(summary.Caption(), "Summary");
}

TEST(TimeSales, LiveTradesOnlyFromTheGridsOwnUpdatedRecordWithASize) {
    RTQUOTE record = TosQuote(10.05f, 10.00f, 10.10f);
    TosHub hub(&record);
    Sink self;

    CTosCore core(false);
    core.SetQuoteFactory(hub.GetSafeHwnd());
    core.SetSelf(self.GetSafeHwnd());
    ASSERT_TRUE(core.LoadSymbol("IBM"));
    EXPECT_EQ(hub.subscribed, 1);
    EXPECT_EQ(hub.type, kQuoteRequestImmediate);
    EXPECT_TRUE(core.IsLive());
    EXPECT_EQ(core.Caption(), "Records - Current");

    EXPECT_FALSE(core.OnQuoteChange(0, &record));  // a bid/ask update: no row
    RTQUOTE other = record;
    EXPECT_FALSE(core.OnQuoteChange(100, &other));  // not the grid's record
    record.updated = 0;
    EXPECT_FALSE(core.OnQuoteChange(100, &record));
    record.updated = 1;
    EXPECT_TRUE(core.OnQuoteChange(200, &record));
    ASSERT_EQ(core.RowCount(), 1);
    EXPECT_EQ(core.CellText(1, 0), "10:05");
    EXPECT_EQ(core.CellText(1, 2), "200");
    EXPECT_EQ(core.CellColour(1, 1), tos::kNavy);  // above the bid, below the ask
    EXPECT_EQ(core.Trades()[0].bidSize, 300);

    // "Trades Only" reloads: the rows go, the subscription is taken again.
    const int left = hub.unsubscribed;
    core.ToggleTradesOnly();
    EXPECT_EQ(core.m_tradesOnly, 0);
    EXPECT_GT(hub.unsubscribed, left);
    EXPECT_EQ(hub.subscribed, 2);
    EXPECT_EQ(core.RowCount(), 0);
    EXPECT_TRUE(core.IsLive());

    // Cleared, the grid leaves the hub and reads no record.
    const int before = hub.unsubscribed;
    core.Clear();
    EXPECT_EQ(hub.unsubscribed, before + 1);
    EXPECT_FALSE(core.OnQuoteChange(100, &record));
    EXPECT_TRUE(core.Symbol().empty());
}

TEST(TimeSales, ChoosingAMinuteStopsLiveTradesAndShowCurrentResumes) {
    RTQUOTE record = TosQuote(10.05f, 10.00f, 10.10f);
    TosHub hub(&record);
    Sink self;

    auto summaryReply = [](const std::string&) {
        auto rs = std::make_unique<CResultSet>(2, 4);
        for (const char* n : {"minute", "HIGHEST", "Page No", "VWAP"}) rs->AddName(n);
        const char* rows[][4] = {{"09:30", "10.2", "1", "10.1"}, {"09:31", "10.4", "2", "10.3"}};
        for (const auto& row : rows) {
            rs->BeginRow();
            for (const char* cell : row) rs->AddCell(cell);
        }
        return rs;
    };
    CTosCore trades(false);
    trades.SetQuoteFactory(hub.GetSafeHwnd());
    trades.SetSelf(self.GetSafeHwnd());
    CTosCore summary(true, TOS_SERVICES{summaryReply, nullptr, nullptr});
    summary.m_linked = &trades;
    summary.LoadSymbol("IBM");
    trades.LoadSymbol("IBM");
    ASSERT_EQ(summary.RowCount(), 2);
    // The last result row comes first; a column the reply lacks stays empty.
    EXPECT_EQ(summary.CellText(1, 0), "09:31");
    EXPECT_EQ(summary.CellText(1, 1), "10.4");
    EXPECT_EQ(summary.CellText(2, 3), "10.1");
    EXPECT_EQ(summary.CellText(1, 4), "");
    EXPECT_STREQ(tos::ColumnHeader(true, 3), "Vol Wt. Price");

    ASSERT_TRUE(trades.OnQuoteChange(100, &record));
    ASSERT_TRUE(summary.SelectSummaryRow(2));
    EXPECT_EQ(trades.m_pageMode, 1);
    EXPECT_EQ(trades.Caption(), "Records - 09:30");
    EXPECT_EQ(trades.Symbol(), "IBM");
    EXPECT_EQ(trades.RowCount(), 0);
    EXPECT_FALSE(trades.OnQuoteChange(100, &record));
    EXPECT_STREQ(trades.RefreshLabel(), "Show Current");

    trades.Refresh();  // "Show Current"
    EXPECT_EQ(trades.m_pageMode, 0);
    EXPECT_EQ(trades.Caption(), "Records - Current");
    EXPECT_TRUE(trades.OnQuoteChange(100, &record));
    EXPECT_EQ(trades.RowCount(), 1);

    // A summary without "Page No" hands nothing on.
    CTosCore bare(true, TOS_SERVICES{[](const std::string&) {
                                         auto rs = std::make_unique<CResultSet>(1, 1);
                                         rs->AddName("Minute");
                                         rs->BeginRow();
                                         rs->AddCell("09:30");
                                         return rs;
                                     },
                                     nullptr, nullptr});
    bare.m_linked = &trades;
    bare.LoadSymbol("IBM");
    EXPECT_FALSE(bare.SelectSummaryRow(1));
    EXPECT_EQ(trades.m_pageMode, 0);
}

// The session's tick pages (numbered from the oldest): the newest comes with
// the symbol, each change of the rows in view puts the next older page below
// the rows, page 1 ends it; a minute's page and "Show Current" start over.
TEST(TimeSales, OlderTickPagesGoBelowTheRowsDownToTheFirstPage) {
    std::vector<int> asked;
    int ticksPerPage = 4;
    int newest = 3;
    TOS_SERVICES s;
    s.loadTicks = [&](const std::string& symbol, int count, int* page, std::vector<TOS_TRADE>* out) {
        EXPECT_EQ(symbol, "IBM");
        EXPECT_EQ(count, 100);
        asked.push_back(*page);
        const int p = *page == 0 ? newest : *page;
        // page p, tick i (oldest first): price p * 10 + i / 1000
        for (int i = 0; i < ticksPerPage; ++i) out->push_back(Trade(p * 10.0f + i / 1000.0f, 1, 2));
        *page = p;
    };
    CTosCore trades(false, s);
    ASSERT_TRUE(trades.LoadSymbol("IBM"));
    EXPECT_EQ(trades.RowCount(), 4);
    EXPECT_EQ(trades.m_nextPage, 3);
    EXPECT_FLOAT_EQ(trades.TradeAt(1)->price, 30.003f);  // the newest on top
    EXPECT_EQ(trades.OnVisibleRowsChanged(), 4u);
    ASSERT_EQ(trades.RowCount(), 8);
    EXPECT_FLOAT_EQ(trades.TradeAt(4)->price, 30.0f);
    EXPECT_FLOAT_EQ(trades.TradeAt(5)->price, 20.003f);  // page 2 right below
    EXPECT_FLOAT_EQ(trades.TradeAt(8)->price, 20.0f);
    EXPECT_EQ(trades.OnVisibleRowsChanged(), 4u);
    EXPECT_FLOAT_EQ(trades.TradeAt(12)->price, 10.0f);
    EXPECT_EQ(trades.m_nextPage, 1);
    EXPECT_EQ(trades.OnVisibleRowsChanged(), 0u);  // nothing is older than page 1
    EXPECT_EQ(asked, (std::vector<int>{0, 2, 1}));

    // A minute's page holds no tick pages; "Show Current" loads the newest again.
    trades.ShowMinute(5, "10:01");
    EXPECT_EQ(trades.OnVisibleRowsChanged(), 0u);
    trades.Refresh();
    EXPECT_EQ(trades.RowCount(), 4);
    EXPECT_EQ(trades.m_nextPage, 3);
    EXPECT_EQ(asked.size(), 4u);

    // A summary grid never asks for ticks.
    CTosCore summary(true, s);
    summary.LoadSymbol("IBM");
    EXPECT_EQ(summary.OnVisibleRowsChanged(), 0u);
    EXPECT_EQ(asked.size(), 4u);
}

TEST(TimeSales, OlderTickPagesGrowTheBufferOrLeaveTheirOldestTicksOut) {
    int ticksPerPage = 600;
    int newerAnswer = 0;  // when set: the page number an older request is answered with
    TOS_SERVICES s;
    s.loadTicks = [&](const std::string&, int, int* page, std::vector<TOS_TRADE>* out) {
        const int p = *page == 0 ? 9 : *page;
        for (int i = 0; i < ticksPerPage; ++i) out->push_back(Trade(p * 10.0f + i / 1000.0f, 1, 2));
        *page = *page != 0 && newerAnswer ? newerAnswer : p;
    };
    CTosCore grows(false, s);
    grows.LoadSymbol("IBM");
    EXPECT_EQ(grows.OnVisibleRowsChanged(), 600u);
    EXPECT_EQ(grows.RowCount(), 1200);
    EXPECT_EQ(grows.Capacity(), 1700u);
    EXPECT_FLOAT_EQ(grows.TradeAt(1200)->price, 80.0f);

    // No memory for more: the newest 400 of the older page fill the buffer.
    CTosCore full(false, s);
    full.LoadSymbol("IBM");
    full.m_growthFails = [](std::size_t) { return true; };
    EXPECT_EQ(full.OnVisibleRowsChanged(), 400u);
    EXPECT_EQ(full.RowCount(), 1000);
    EXPECT_FLOAT_EQ(full.TradeAt(601)->price, 80.599f);
    EXPECT_FLOAT_EQ(full.TradeAt(1000)->price, 80.2f);
    EXPECT_EQ(full.OnVisibleRowsChanged(), 0u);  // full: nothing more fits

    // A session that answers with a page no older than the last stops paging.
    newerAnswer = 9;
    CTosCore stuck(false, s);
    stuck.LoadSymbol("IBM");
    EXPECT_EQ(stuck.OnVisibleRowsChanged(), 0u);
    EXPECT_EQ(stuck.RowCount(), 600);
    EXPECT_EQ(stuck.m_nextPage, 0);
}
