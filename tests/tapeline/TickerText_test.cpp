// The ticker texts: prices, abbreviations, the seven trade formats, bid/ask
// texts and the stock ticker's sixteen field texts.
#include "libs/tapeline/TickerText.h"

#include <gtest/gtest.h>

namespace {

using namespace tapeline;

TEST(TickerText, Prices) {
    // Exact zero gives no text, but 0.0004 still prints as .00. A fraction shows at least two
    // digits and a third only when needed: 12.5 gives 12.50, 12.005 stays 12.005.
    const struct {
        float v;
        const char* text;
    } cases[] = {{12.25f, "12.25"}, {12.5f, "12.50"}, {12.0f, "12"},     {0.5f, ".50"},   {-1.25f, "-1.25"},
                 {0.0f, ""},        {0.0004f, ".00"}, {12.0004f, "12.00"}, {12.005f, "12.005"},
                 // a fraction that rounds to a whole unit carries into the whole part
                 {12.9996f, "13"},  {0.9996f, "1"},   {-3.9999f, "-4"}};
    for (const auto& c : cases) EXPECT_EQ(FormatPrice(c.v), c.text) << c.v;
    EXPECT_EQ(FormatFraction(0.0000005), "");
    // Unlike FormatPrice, this keeps the zero before the point.
    EXPECT_EQ(FormatFraction(0.25), "0.25");
    EXPECT_EQ(FormatFraction(0.125), "0.125");
}

TEST(TickerText, Abbreviations) {
    // The second argument is the number of decimals, used only once a suffix applies: 500 reads
    // the same with 0 or 1. The scaled value is rounded, not cut, so 1800 becomes 2K.
    EXPECT_EQ(Abbrevnum(500, 0), "500");
    EXPECT_EQ(Abbrevnum(500, 1), "500");
    EXPECT_EQ(Abbrevnum(1200, 0), "1K");
    EXPECT_EQ(Abbrevnum(1800, 0), "2K");
    EXPECT_EQ(Abbrevnum(1200, 1), "1.2K");
    EXPECT_EQ(Abbrevnum(2300000, 0), "2M");
    EXPECT_EQ(Abbrevnum(3.5e9f, 1), "3.5B");
}

TEST(TickerText, TheSevenTradeFormats) {
    CTickerItem item;
    item.m_fLast = 12.25f;
    item.m_fChange = 0.5f;
    item.m_fTradeSize = 1200;
    // The array index is the format number. The percentage is taken from the price before the
    // change: 12.25 - 0.5 = 11.75, and 0.5 / 11.75 gives 4.3%.
    const char* expected[] = {"12.25 1K", "12.25 +.50 1K", "12.25 +.50", "12.25 +4.3% 1K", "12.25 +4.3%", "12.25",
                              "+.50"};
    for (int f = 0; f < 7; ++f) {
        std::string text;
        ASSERT_TRUE(FormatQuoteText(item, f, 0, text));
        EXPECT_EQ(text, expected[f]) << f;
    }
    std::string kept = "kept";
    // A format outside 0 to 6 returns false and leaves the caller's string as it was.
    EXPECT_FALSE(FormatQuoteText(item, 7, 0, kept));
    EXPECT_FALSE(FormatQuoteText(item, -1, 0, kept));
    EXPECT_EQ(kept, "kept");
    std::string withDecimal;
    FormatQuoteText(item, 0, 1, withDecimal);
    EXPECT_EQ(withDecimal, "12.25 1.2K");
}

TEST(TickerText, UnchangedAndPercentEdges) {
    CTickerItem item;
    item.m_fLast = 10;
    item.m_fChange = 0;
    std::string text;
    FormatQuoteText(item, 6, 0, text);
    EXPECT_EQ(text, "unch");
    item.m_fChange = 1;
    // The base is 10 - 1 = 9, so a change of 1 reads as 11.1%, not 10%.
    FormatQuoteText(item, 4, 0, text);
    EXPECT_EQ(text, "10 +11.1%");
    item.m_fChange = 10;  // last equal to the change: no base
    FormatQuoteText(item, 4, 0, text);
    EXPECT_EQ(text, "10 +0.0%");
    item.m_fChange = -1.25f;
    FormatQuoteText(item, 2, 0, text);
    EXPECT_EQ(text, "10 -1.25");
}

TEST(TickerText, BidAsk) {
    CTickerItem item;
    item.m_fBid = 12.25f;
    item.m_fAsk = 12.5f;
    item.m_fBidSize = 500;
    item.m_fAskSize = 1000;
    // Sizes are shown in hundreds: 500 and 1000 become 5x10.
    EXPECT_EQ(FormatBidAskText(item), "b 12.25 a 12.50 5x10");
    item.m_fBidSize = 1e30f;  // beyond a long: cut, never undefined
    // Only the presence of a text is checked here, not the number an oversized value is cut to.
    EXPECT_FALSE(FormatBidAskText(item).empty());
}

TEST(TickerText, TheSixteenFieldTexts) {
    RTQUOTE q{};
    q.open = 10;
    q.high = 12.5f;
    q.low = 9.75f;
    q.last = 12.25f;
    q.change = 0.5f;
    q.previousClose = 11.75f;
    q.tradeSize = 1200;
    q.volume = 2300000;
    q.bid = 12.0f;
    q.ask = 12.5f;
    q.bidSize = 500;
    q.askSize = 1000;
    q.exchange = 'N';
    CStockTickLine row;
    row.m_strSymbol = "IBM";
    // The row holds a pointer to q, so the later edits to q show in its texts without setting it
    // again.
    row.m_pQuote = &q;
    // Field 6 divides by the previous close and has two decimals and no plus sign: 0.5 / 11.75
    // gives 4.26%, where the trade formats show +4.3%.
    const char* expected[16] = {"IBM",  "10",   "12.50", "9.75",       "12.25", "+.50", "4.26%", "1.2K",
                                "2.3M", "",     "12",    "12.50",      "5x10",  "5",    "10",    "12x12.50"};
    for (int f = 0; f < 16; ++f) EXPECT_EQ(QuoteFieldText(&row, f), expected[f]) << f;
    EXPECT_EQ(QuoteFieldText(&row, 16), "");
    // A previous close of zero cannot be a divisor, so the text falls back to 0.00%.
    q.previousClose = 0;
    EXPECT_EQ(QuoteFieldText(&row, 6), "0.00%");
    q.bid = q.ask = 0;
    EXPECT_EQ(QuoteFieldText(&row, 15), "");
    row.m_pQuote = nullptr;
    // Without a quote even field 0 is empty, although the row still has its symbol.
    EXPECT_EQ(QuoteFieldText(&row, 0), "");
    EXPECT_EQ(QuoteFieldText(nullptr, 4), "");
    EXPECT_STREQ(FieldTemplate(15), "8888 88/88x8888 88/88");
    // An index beyond the sixteen fields still gets an id.
    EXPECT_EQ(FieldTemplateId(99), 6000);
    EXPECT_STREQ(FieldHeading(7), "Size");
    EXPECT_STREQ(FieldName(12), "Bid Size X Ask Size");
}

TEST(TickerText, TradeColours) {
    CTickerItem t;
    t.m_fLast = 10;
    t.m_fBid = 9.9f;
    t.m_fAsk = 10.1f;
    t.m_nTick = 2;
    t.m_fChange = 0.5f;
    // The second argument picks the rule. Here 1 gives the tick's 2 although the change is
    // positive, 2 gives 1 for that positive change, and 0 compares the last price with bid and
    // ask.
    EXPECT_EQ(TradeColorFlag(t, 1), 2);
    EXPECT_EQ(TradeColorFlag(t, 2), 1);
    EXPECT_EQ(TradeColorFlag(t, 0), 0);  // between bid and ask
    t.m_fBid = t.m_fAsk = 0;             // no quote: every trade is up
    EXPECT_EQ(TradeColorFlag(t, 0), 1);
}

} // namespace
