// The field catalogue, the presets and the number formatters.
#include "libs/pricewall/AlarmInfo.h"
#include "libs/pricewall/QuoteCell.h"
#include "libs/pricewall/QuoteFields.h"
#include "tests/pricewall/support/MonitorFakes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(MonitorFields, TheCatalogue) {
    const char* const headings[kQuoteFieldCount] = {
        "Symbol",    "Open",     "High",     "Low",      "Last",    "Chg",    "% Chg",     "TVol",      "CVol",
        "Ex",        "Bid",      "Ask",      "Size",     "BSz",     "ASz",    "BidxAsk",   "UserLimit", "UserStop",
        "AutoLimit", "AutoStop", "LimitSrc", "StopSrc",  "VLimit",  "MktCap", "% Vol",     "Time"};
    for (int f = 0; f < kQuoteFieldCount; ++f) EXPECT_STREQ(QuoteFieldHeading(f), headings[f]) << f;
    EXPECT_STREQ(QuoteFieldName(6), "% Change");
    EXPECT_STREQ(QuoteFieldName(12), "BsxAs");
    EXPECT_STREQ(QuoteFieldSample(15), "8888 88/88x8888 88/88");
    // Index 26 is one past the last heading above. Its heading is empty, but it still gets a
    // sample text, so code that measures a column by the sample has something to measure.
    EXPECT_STREQ(QuoteFieldSample(26), "WWWWA");
    EXPECT_STREQ(QuoteFieldHeading(26), "");
    // Decimal is wider than "holds a price": LimitSrc, StopSrc and Time (20, 21 and 25) count,
    // while the sizes, MktCap and the combined BidxAsk do not. A number outside the catalogue,
    // such as 40 below, counts as decimal too.
    const bool decimal[kQuoteFieldCount] = {0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 1, 0,
                                            0, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1};
    for (int f = 0; f < kQuoteFieldCount; ++f) EXPECT_EQ(IsDecimalField(f), decimal[f]) << f;
    EXPECT_TRUE(IsDecimalField(40));
    EXPECT_STREQ(GetFracExtStr(6), "88% ");
    EXPECT_STREQ(GetFracExtStr(24), "88% ");
    EXPECT_STREQ(GetFracExtStr(4), "888 ");
}

TEST(MonitorFields, ThePresets) {
    EXPECT_STREQ(QuotePresetName(0), "User Defined");
    EXPECT_STREQ(QuotePresetName(26), "Sym, Last, Auto Stop,  Auto Limit");
    EXPECT_STREQ(QuotePresetName(30), "Sym, Open, High, Low, Last, Chg, %Chg, Vol, Time");
    using W = std::vector<unsigned short>;
    // The lists hold field numbers of the catalogue in column order: preset 1 is Symbol, Last, Chg
    // and CVol. A preset need not start with the symbol, as 29 shows.
    EXPECT_EQ(QuotePresetFields(1, {}), (W{0, 4, 5, 8}));
    EXPECT_EQ(QuotePresetFields(16, {}), (W{0, 4, 5, 10, 11, 2, 3, 1, 8, 6}));
    EXPECT_EQ(QuotePresetFields(27, {}), (W{0, 4, 19, 21, 18, 20}));
    EXPECT_EQ(QuotePresetFields(29, {}), (W{4, 5, 6}));
    // Preset 0 hands back the list passed as the second argument; the numbered presets ignore it,
    // and numbers outside the table give an empty list.
    EXPECT_EQ(QuotePresetFields(0, {9, 3}), (W{9, 3}));
    EXPECT_TRUE(QuotePresetFields(31, {}).empty());
    EXPECT_TRUE(QuotePresetFields(-1, {}).empty());
    int total = 0;
    for (int p = 1; p < kQuotePresetCount; ++p) {
        const W f = QuotePresetFields(p, {});
        EXPECT_FALSE(f.empty()) << p;
        total += static_cast<int>(f.size());
    }
    // The sum of all the lengths catches a field added to or dropped from a preset that is not
    // spelled out above. It does not notice a changed order or a swapped field.
    EXPECT_EQ(total, 143);
}

TEST(MonitorFields, FormatPrice) {
    // Prices round to three decimals and a third decimal of 0 is dropped, so 12.5 gives "12.50"
    // and 3.14159 gives "3.142". Rounding comes before the split into whole and fraction: 9.9996
    // carries to "10 ". Whole numbers end in a blank, a leading 0 is left out, and what rounds to
    // nothing gives an empty text.
    const struct {
        float v;
        const char* text;
    } cases[] = {{12.5f, "12.50"},   {12, "12 "},        {0.25f, ".25"},        {-1.125f, "-1.125"},
                 {0, ""},            {9.9996f, "10 "},   {0.9996f, "1 "},       {0.5f, ".50"},
                 {0.125f, ".125"},   {100.1f, "100.10"}, {-0.5f, "-.50"},       {1e-7f, ""},
                 {3.14159f, "3.142"}};
    for (const auto& c : cases) EXPECT_EQ(FormatPrice(c.v), c.text) << c.v;
    // Huge or broken values stay within the buffer.
    char buf[kFormatBufferSize];
    // The buffer starts without a zero byte, so strlen below depends on the terminator that
    // FormatPrice writes. Plain digits of 3.4e38 would need 39 places.
    std::memset(buf, 'x', sizeof buf);
    FormatPrice(3.4e38f, buf);
    EXPECT_LT(std::strlen(buf), 21u);
    FormatPrice(-3.4e38f, buf);
    EXPECT_LT(std::strlen(buf), 21u);
    EXPECT_EQ(FormatPrice(std::numeric_limits<float>::infinity()).size() < 21, true);
    EXPECT_EQ(FormatPrice(std::numeric_limits<float>::quiet_NaN()), "");
}

TEST(MonitorFields, FormatFractionAbbrevnumAndVolume) {
    char buf[kFormatBufferSize];
    // Unlike FormatPrice, this keeps the 0 before the point: 0.5 is "0.50" here and ".50" there.
    FormatFraction(0.5, buf);
    EXPECT_STREQ(buf, "0.50");
    FormatFraction(0.125, buf);
    EXPECT_STREQ(buf, "0.125");
    FormatFraction(5e-7, buf);
    EXPECT_STREQ(buf, "");
    // The flag asks for one decimal once a unit letter is used; 999 has none and stays whole.
    // Without it, halves go to the even number: 2.5 million gives "2M" and 1.5 thousand gives
    // "2K".
    const struct {
        float v;
        bool one;
        const char* text;
    } abbrev[] = {{2500000, false, "2M"}, {2500000, true, "2.5M"}, {999, true, "999"},   {1500, false, "2K"},
                  {1e9f, true, "1.0B"},   {12345, true, "12.3K"},  {0, false, "0"}};
    for (const auto& c : abbrev) {
        std::string s;
        Abbrevnum(c.v, s, c.one);
        EXPECT_EQ(s, c.text) << c.v;
    }
    // A unit starts above its limit, not at it: 1000 stays "1000" and 1000000 is still "1000K".
    // Thousands are cut, not rounded, so 1500 gives "1K".
    const struct {
        long v;
        const char* text;
    } volumes[] = {{1000, "1000"}, {1500, "1K"}, {1000000, "1000K"}, {12345678, "12.3M"}, {-5, "-5"}};
    for (const auto& c : volumes) {
        FormatVolume(c.v, buf);
        EXPECT_STREQ(buf, c.text) << c.v;
    }
    char dest[8] = "abcd";
    EXPECT_STREQ(insertstr(dest, sizeof dest, "XY", 1), "aXYbcd");
    // This works on the result of the call before. Position 99 is taken as the end, and of the
    // four letters one fits: seven characters and the terminator fill the 8 bytes.
    EXPECT_STREQ(insertstr(dest, sizeof dest, "ZZZZ", 99), "aXYbcdZ");  // cut to the buffer
    EXPECT_EQ(insertstr(dest, sizeof dest, "", 0), nullptr);
    EXPECT_EQ(insertstr(dest, sizeof dest, nullptr, 0), nullptr);
}

TEST(MonitorFields, FieldTexts) {
    RTQUOTE q = pricewall_test::MakeQuote("IBM", 125.5f, 2.5f, 2500000, 123);
    q.open = 123;
    q.high = 126;
    q.low = 122.25f;
    q.tradeSize = 1500;
    q.exchange = 'N';
    q.bid = 125.25f;
    q.ask = 125.75f;
    q.bidSize = 12345;
    q.askSize = 99;
    q.sharesOutstanding = 1e9f;
    q.averageVolume = 1e6f;
    q.hour = 9;
    q.minute = 5;
    q.date = 20260314;
    CQuoteCell cell("IBM");
    CAlarmInfo alarm("IBM");
    alarm.SetUserLimit(130);
    alarm.SetUserStop(120.5f);
    cell.m_pAlarm = &alarm;
    // Derived values: % Chg is 2.5 / 123, MktCap is 125.5 times 1e9 shares, and % Vol is 2.5
    // million against an average of 1 million. Bid and ask sizes are shown in whole hundreds, so
    // 12345 gives 123 and 99 gives 0. With user values set, the auto columns show those, with
    // "User" as the source.
    const char* const expected[kQuoteFieldCount] = {
        "IBM",     "123 ",    "126 ",         "122.25",  "125.50", "+2.50",    "2.03%",   "2K",       "2M",
        "N",       "125.25",  "125.75",       "123x0",   "123",    "0",        "125.25x125.75", "130 ", "120.50",
        "130 ",    "120.50",  "User",         "User",    "",       "125.5B",   "250.0%",  "09:05"};
    std::string s;
    for (int f = 0; f < kQuoteFieldCount; ++f) {
        GetQuoteFieldStr(&cell, q, f, s, 5, 5);
        EXPECT_EQ(s, expected[f]) << "field " << f;
    }
    // A time of 00:00 means no time is known, and the column falls back to month and day of the
    // date.
    q.hour = q.minute = 0;
    GetQuoteFieldStr(&cell, q, 25, s, 5, 5);
    EXPECT_EQ(s, "03/14");
    q.change = 0;
    GetQuoteFieldStr(&cell, q, 5, s, 5, 5);
    EXPECT_EQ(s, "");
    // The change is already 0 here, so a plain division would be 0 / 0; the column must show a
    // number all the same.
    q.previousClose = 0;
    GetQuoteFieldStr(&cell, q, 6, s, 5, 5);
    EXPECT_EQ(s, "0.00%");
    q.sharesOutstanding = 0;
    GetQuoteFieldStr(&cell, q, 23, s, 5, 5);
    EXPECT_EQ(s, "");
    GetQuoteFieldStr(&cell, q, 99, s, 5, 5);
    EXPECT_EQ(s, "");
    cell.m_pAlarm = nullptr;
    GetQuoteFieldStr(&cell, q, 16, s, 5, 5);
    EXPECT_EQ(s, "");
}

} // namespace
