/*
 * Checks how a CKestroBlock is filled from a server reply, from a ready result set and from a live
 * quote hub. The fixture installs a server session backed by scripted HTTP, so a test sets the
 * answer first, then calls the block, and reads both the block's fields and the recorded request
 * texts. The global g_hQuoteFactory steers the path: with a hub present, the symbol lookup ends in
 * 0 instead of 1, and RefreshQuote sends no request. The merge test swaps the HTTP script for a
 * fake hub window and moves today's date to get either an updated bar or a new one.
 */
#include "data/KestroBlock.h"
#include "data/ViewBars.h"
#include "platform/base/Messages.h"
#include "server/KestroServer.h"
#include "support/ScriptedServer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using records_test::Reply;
using records_test::ScriptedHttp;
using records_test::SetUpSession;

class BlockFromServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearTradingCalendar();
        g_tradeDates.clear();
        SetUpSession(server, http);
        g_pServerSession = &server;
    }
    // g_pServerSession points at a fixture member, so it must be cleared before the fixture is
    // destroyed. The hub handle is reset here too, because the refresh test ends with it still set
    // and a failed ASSERT skips a test's own reset.
    void TearDown() override {
        g_pServerSession = nullptr;
        g_hQuoteFactory = nullptr;
        g_tradeDates.clear();
        CKestroDay::SetToday(0);
    }
    // Builds a one-row reply and captures it by value, since the lambda runs long after this
    // function returns. Every request gets the same body whatever it asks, so tests check the
    // request text through http.calls.
    void Answer(std::vector<std::string> columns, std::vector<std::string> row) {
        const std::string body = Reply(columns, {row});
        http.answer = [body](const std::string&) { return body; };
    }
    CKestroServer server;
    ScriptedHttp http;
};

// The cells of InfoRow are matched to these names by position, so both lists must change together.
// There is no "Last Close" here, which forces the previous close to come from the bars.
const std::vector<std::string> kInfo = {"Company Name", "security_id", "Ticker", "company_id", "cusip", "cik",
                                        "mg_sequence_no", "exchange_name", "exchange_id", "composite_code", "Type",
                                        "Web Site", "shares_out", "security_type_id", "group_security_id",
                                        "Group Desc", "RS-Rank", "G-Rank 4w", "Last Trade Time", "Last", "Open",
                                        "High", "Low", "Bid", "Ask", "Bid Size", "Volume", "Last Trade Exch"};

// The "<null>" cells must read back as empty text and the empty group id as 0. The open is "0" to
// reach the fallback to the last price.
std::vector<std::string> InfoRow(const char* ticker, const char* composite, const char* tradeTime, const char* exch) {
    return {"Kestro Corp", "77", ticker, "12", "<null>", "0000001077", "<null>", "KSE", "258", composite, "Stock",
            "http://example.invalid", "1500000", "1", "", "Software", "88", "42", tradeTime, "12.5", "0", "13",
            "12", "12.4", "12.6", "300", "150000", exch};
}

HISTORY_BAR Bar(float c) { return HISTORY_BAR{c - 0.5f, c + 1, c - 1, c, 1000, 1}; }

TEST_F(BlockFromServerTest, LoadFromServerFillsIdentityQuoteAndBars) {
    Answer(kInfo, InfoRow("KES", "US", "2007-03-06 14:30:00", "Q"));
    // Bar(0) has a close of 0, so it counts as a bar but not as a valid one: 3 bars, 2 valid.
    const HISTORY_BAR bars[3] = {Bar(0), Bar(11), Bar(12)};
    const std::vector<uint32_t> dates = {20070302, 20070305, 20070306};
    CKestroBlock b;
    ASSERT_EQ(b.LoadFromServer("KES", 77, bars, 3, 20070306, 0, &dates, 0), 1);
    ASSERT_EQ(http.calls.size(), 1u);
    // A non-zero id selects the lookup by id.
    EXPECT_EQ(http.calls[0], "view_security_info_by_id(77,1)");
    EXPECT_EQ(b.m_companyName, "Kestro Corp");
    EXPECT_EQ(b.m_securityId, 77);
    EXPECT_EQ(b.m_ticker, "KES");
    EXPECT_EQ(b.m_companyId, 12);
    EXPECT_EQ(b.m_cusip, "");
    EXPECT_EQ(b.m_cik, "0000001077");
    EXPECT_EQ(b.m_exchangeCode, 2);  // low 8 bits of 258
    EXPECT_EQ(b.m_liveQuotes, 1);
    EXPECT_EQ(b.m_securityTypeId, 1);
    EXPECT_EQ(b.m_groupSecurityId, 0);
    // "RS-Rank" lands in slot 0 and "G-Rank 4w" in slot 23; a rank without a column in the reply
    // reads -1.
    EXPECT_EQ(b.m_ranks[0], 88);
    EXPECT_EQ(b.m_ranks[23], 42);
    EXPECT_EQ(b.m_ranks[1], -1);
    // The time of day is kept as hour x 100 + minute, so 14:30 becomes 1430.
    EXPECT_EQ(b.m_lastTradeTime, 1430);
    EXPECT_EQ(b.m_hasQuote, 1);
    EXPECT_FLOAT_EQ(b.m_quote.last, 12.5f);
    EXPECT_FLOAT_EQ(b.m_quote.open, 12.5f);  // 0 falls back to the last
    EXPECT_FLOAT_EQ(b.m_quote.high, 13.0f);
    EXPECT_FLOAT_EQ(b.m_quote.volume, 150000.0f);
    EXPECT_FLOAT_EQ(b.m_quote.previousClose, 11.0f);  // no "Last Close": bar count - 2
    EXPECT_FLOAT_EQ(b.m_quote.change, 1.5f);
    EXPECT_EQ(b.m_quote.exchange, 'Q');
    ASSERT_EQ(b.GetBarCount(), 3);
    // 1000 shares / 100 = 10. The quote's own volume above stays in shares.
    EXPECT_FLOAT_EQ(b.GetValue(3, 2), 10.0f);  // volumes in hundreds
    EXPECT_EQ(b.m_validBars, 2);
    EXPECT_EQ(b.GetLastDateYmd(), 20070306);
    EXPECT_EQ(b.m_dates, dates);
    EXPECT_EQ(b.m_fromServer, 1);
    EXPECT_EQ(b.GetUpperBandPercent(), 12);
    float split[3];
    EXPECT_EQ(b.GetExtraSeries(split, 0), 1);
    EXPECT_FLOAT_EQ(split[2], 1.0f);
    // The raw bars are sized to the history and zero.
    ASSERT_EQ(b.m_slotCount, 3);
    for (const PRICE_FILE_BAR& raw : b.m_rawBars) EXPECT_FLOAT_EQ(raw.close, 0.0f);
    EXPECT_NE(b.m_info, nullptr);
}

TEST_F(BlockFromServerTest, QuoteRulesAndCallForms) {
    // By symbol, with a hub present (mode 0); a composite code of another market
    // turns live quotes off; an old trade date leaves the quote empty.
    Answer(kInfo, InfoRow("", "CA", "20070302", "Z"));
    g_hQuoteFactory = reinterpret_cast<pv::HWND>(1);
    const HISTORY_BAR bars[2] = {Bar(11), Bar(12)};
    CKestroBlock b;
    // Id 0 forces the lookup by symbol, whose apostrophe must be escaped to keep the quoted
    // argument whole. The empty ticker cell leaves the given symbol in place, and as the trade of
    // 2 March is older than the last bar of 6 March, the time stays at the 1015 passed in.
    ASSERT_EQ(b.LoadFromServer("O'KES", 0, bars, 2, 20070306, 1015, nullptr, 0), 1);
    EXPECT_EQ(http.calls.back(), "view_security_info('O\\'KES',NULL,0)");
    EXPECT_EQ(b.m_ticker, "O'KES");
    EXPECT_EQ(b.m_liveQuotes, 0);
    EXPECT_EQ(b.m_hasQuote, 0);
    EXPECT_EQ(b.m_lastTradeTime, 1015);
    g_hQuoteFactory = nullptr;

    // The exchange letter is taken only strictly inside a..z and A..Z.
    for (const char* exch : {"Z", "a", "A", "z"}) {
        Answer(kInfo, InfoRow("KES", "", "2007-03-06 14:30:00", exch));
        CKestroBlock c;
        c.LoadFromServer("KES", 77, bars, 2, 20070306, 0, nullptr, 0);
        EXPECT_EQ(c.m_quote.exchange, 0) << exch;
        EXPECT_EQ(c.m_liveQuotes, 1);
    }

    // A failed call still builds the bars and keeps the given id.
    http.answer = [](const std::string&) { return std::string(); };
    CKestroBlock d;
    // 70306 is a date with a short year, 07-03-06, and must come out as 20070306.
    ASSERT_EQ(d.LoadFromServer("KES", 91, bars, 2, 70306, 0, nullptr, 0), 1);
    EXPECT_EQ(d.m_securityId, 91);
    EXPECT_EQ(d.m_ticker, "KES");
    EXPECT_EQ(d.GetLastDateYmd(), 20070306);
    EXPECT_EQ(d.GetBarCount(), 2);
}

TEST_F(BlockFromServerTest, SecurityInfoMakesATwoBarRecord) {
    // Newest first. With the quote's 7 March in front these give three dates; the two older ones
    // are counted back over the weekend to 2 and 1 March.
    g_tradeDates = {20070306, 20070305};
    CViewBars viewBars;
    viewBars.SetViewBars(0, 0, 5);
    viewBars.SetViewBars(1, 0, 5);
    viewBars.SetViewBars(2, 0, 5);
    viewBars.SetViewBars(3, 0, 5);
    viewBars.Recompute();
    // The global borrows a local object, so it is cleared again right after the call that uses it.
    g_pViewBars = &viewBars;
    auto* info = new CResultSet(1, 4);
    for (const char* name : {"Last Trade Time", "Last", "Open", "Volume"}) info->AddName(name);
    info->BeginRow();
    for (const char* cell : {"2007-03-07 10:00:00", "12.5", "12", "2000"}) info->AddCell(cell);
    CKestroBlock b;
    ASSERT_EQ(b.ReadSecurityInfo("KES", info), 1);
    g_pViewBars = nullptr;
    ASSERT_EQ(b.GetBarCount(), 5);
    // The quote fills bar 4 and its previous close fills bar 3 with no volume; the older bars stay
    // 0, which leaves 2 valid bars out of 5.
    EXPECT_FLOAT_EQ(b.GetValue(0, 4), 12.5f);
    EXPECT_FLOAT_EQ(b.GetValue(3, 4), 20.0f);
    EXPECT_FLOAT_EQ(b.GetValue(0, 3), 12.0f);
    EXPECT_FLOAT_EQ(b.GetValue(3, 3), 0.0f);
    EXPECT_FLOAT_EQ(b.GetValue(0, 2), 0.0f);
    EXPECT_FLOAT_EQ(b.m_quote.previousClose, 12.0f);  // the open stands in
    EXPECT_FLOAT_EQ(b.m_quote.change, 0.5f);
    EXPECT_EQ(b.GetLastDateYmd(), 20070307);
    EXPECT_EQ(b.m_lastTradeTime, 1000);
    EXPECT_EQ(b.m_dates, (std::vector<uint32_t>{20070301, 20070302, 20070305, 20070306, 20070307}));
    EXPECT_EQ(b.m_validBars, 2);
    EXPECT_EQ(b.m_ticker, "KES");
    EXPECT_EQ(b.ReadSecurityInfo("KES", nullptr), 0);
}

TEST_F(BlockFromServerTest, RefreshQuoteTakesOnlyValuesAboveTheirFloor) {
    // The open of 0 and the volume of 0.005 are too small to be taken, so the block's 11 and 99
    // survive. The change is 12.5 - 12 = 0.5.
    Answer({"Last", "Open", "Volume", "Bid Size", "Last Close"}, {"12.5", "0", "0.005", "300", "12"});
    CKestroBlock b;
    b.m_ticker = "KES";
    b.m_quote.open = 11;
    b.m_quote.volume = 99;
    b.RefreshQuote();
    EXPECT_EQ(http.calls.back(), "view_security_info('KES',NULL,1)");
    EXPECT_FLOAT_EQ(b.m_quote.last, 12.5f);
    EXPECT_FLOAT_EQ(b.m_quote.open, 11.0f);
    EXPECT_FLOAT_EQ(b.m_quote.volume, 99.0f);
    EXPECT_FLOAT_EQ(b.m_quote.bidSize, 300.0f);
    EXPECT_FLOAT_EQ(b.m_quote.change, 0.5f);
    b.m_securityId = 77;
    b.RefreshQuote();
    EXPECT_EQ(http.calls.back(), "view_security_info_by_id(77,1)");
    g_hQuoteFactory = reinterpret_cast<pv::HWND>(1);
    b.RefreshQuote();
    // The third refresh adds no call, because a hub is present.
    EXPECT_EQ(http.calls.size(), 2u);
}

// A quote hub that answers the copy request for one symbol.
class FakeHub : public pv::MessageTarget {
public:
    RTQUOTE quote{};
    std::string symbol;
    std::string asked;
    pv::LRESULT WndProc(pv::UINT message, pv::WPARAM, pv::LPARAM lParam) override {
        if (message != WM_QF_GETQUOTE) return 0;
        auto* req = reinterpret_cast<QUOTE_REQUEST*>(lParam);
        // Recorded before the comparison, so a test can also see what was asked when the hub
        // refuses.
        asked = req->symbol;
        if (asked != symbol) return -1;
        // The quote is written straight into the requester's buffer, so the request has to stay
        // alive until this handler returns.
        std::memcpy(req->quote, &quote, sizeof quote);
        return 0;
    }
};

TEST_F(BlockFromServerTest, MergeQuoteRecordAsksTheHub) {
    FakeHub hub;
    hub.symbol = "KES";
    hub.quote.last = 12.5f;
    hub.quote.volume = 3000;
    // Today equals the last bar's date, so the first merge rewrites bar 1 instead of adding a bar.
    CKestroDay::SetToday(20070306);
    CKestroBlock b;
    b.m_closes = {10, 11};
    b.m_highs = {10, 11};
    b.m_lows = {10, 11};
    b.m_opens = {10, 11};
    b.m_volumes = {1, 1};
    b.m_barCount = 2;
    b.m_lastDate = CKestroDay(20070306);
    EXPECT_EQ(b.MergeQuoteRecord("KES"), 0);  // no hub yet
    g_hQuoteFactory = hub.GetSafeHwnd();
    EXPECT_EQ(b.MergeQuoteRecord("KES"), 1);
    EXPECT_EQ(hub.asked, "KES");
    // The hub's quote has only a last price and a volume: close, high and open all become 12.5,
    // and 3000 shares become 30.
    EXPECT_FLOAT_EQ(b.GetValue(0, 1), 12.5f);
    EXPECT_FLOAT_EQ(b.GetValue(1, 1), 12.5f);
    EXPECT_FLOAT_EQ(b.GetValue(5, 1), 12.5f);
    EXPECT_FLOAT_EQ(b.GetValue(3, 1), 30.0f);

    // A symbol the hub does not watch merges an empty quote: today's bar stays.
    EXPECT_EQ(b.MergeQuoteRecord("ABCDEFGHIJKLMNOPQRS"), 0);
    EXPECT_EQ(hub.asked, "");  // too long for the request: refused, never cut

    // The day after: the hub's quote becomes a new bar.
    CKestroDay::SetToday(20070307);
    hub.quote.last = 13.0f;
    EXPECT_EQ(b.MergeQuoteRecord("KES"), 1);
    EXPECT_EQ(b.GetLastDateYmd(), 20070307);
    // The record keeps its two bars: yesterday's 12.5 moves down to bar 0 and the oldest bar drops
    // out.
    EXPECT_FLOAT_EQ(b.GetValue(0, 0), 12.5f);
    EXPECT_FLOAT_EQ(b.GetValue(0, 1), 13.0f);
    g_hQuoteFactory = nullptr;
}

} // namespace
