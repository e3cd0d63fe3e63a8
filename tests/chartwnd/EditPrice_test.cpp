// Edit Price Data without a toolkit: the texts filled from a bar (split
// factor, gap-filled flag, Adj Last), the checks of Save, Prev and Next at
// the ends of the shown bars, and the call texts of daily and one-minute
// bars, with a hostile symbol and typed junk.
#include "tests/chartwnd/support/ChartWndFixture.h"

#include "shell/KestroApp.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartViewCore.h"
#include "chartwnd/EditPrice.h"
#include "tests/platform_base/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A bar whose open and close lie between its low and high. The even prices halve exactly for a
// split of 2, so the expected texts need no rounding.
CHART_QUOTE_RECORD Quote(float split, int gapFilled) {
    CHART_QUOTE_RECORD q{};
    std::strcpy(q.symbol, "ZEL");
    q.date = 20240105;
    q.time = 930;
    q.open = 20;
    q.high = 24;
    q.low = 18;
    q.close = 22;
    q.volume = 1000;
    q.split = split;
    q.gapFilled = gapFilled;
    return q;
}

// A dialog that passes Validate, from which the tests below change single fields. The typed prices
// differ in their decimals to show that the call texts keep them; m_dateText stays as Fill set it.
CEditPrice Valid(int tf) {
    CEditPrice d;
    EDIT_PRICE_REQUEST r;
    FillEditPriceQuote(Quote(1.0f, 0), tf, &r);
    d.Fill(r);
    d.m_open = "20.50";
    d.m_high = "24 "; // as the dialog shows a whole price
    d.m_low = "18.125";
    d.m_last = "22.0";
    d.m_volume = "1500";
    return d;
}

} // namespace

// Adj Last is the split times the close shown. In row one 20 and 22 are halved to 10 and 11, the
// volume doubles to 2000 and Adj Last is 2 x 11 = 22; in row two it is 2 x 22 = 44. Time frames 1
// and 3 ignore the split, and frame 3 shows the bar's time in place of its date.
TEST(EditPriceFill, SplitFactorGapFillAndAdjLast) {
    struct Case {
        int tf;
        float split;
        int gap;
        const char* date;
        const char* open;
        const char* last;
        const char* adj;
        const char* volume;
    } cases[] = {
        {0, 2.0f, 1, "2024-01-05", "10", "11", "22", "2000"}, // factors not applied: divided here
        {0, 2.0f, 0, "2024-01-05", "20", "22", "44", "1000"}, // applied: Adj Last = f x close
        {0, 1.0f, 1, "2024-01-05", "20", "22", "22", "1000"},
        {1, 2.0f, 1, "2024-01-05", "20", "22", "22", "1000"},
        {3, 2.0f, 1, "09:30", "20", "22", "22", "1000"},
    };
    for (const Case& c : cases) {
        EDIT_PRICE_REQUEST r;
        FillEditPriceQuote(Quote(c.split, c.gap), c.tf, &r);
        SCOPED_TRACE(c.tf);
        EXPECT_EQ(r.symbol, "ZEL");
        EXPECT_EQ(r.dateText, c.date);
        // the price formatter leaves a blank after a whole number
        EXPECT_EQ(r.open, std::string(c.open) + " ");
        EXPECT_EQ(r.close, std::string(c.last) + " ");
        EXPECT_EQ(r.reference, std::string(c.adj) + " ");
        EXPECT_EQ(r.volume, c.volume);
    }
}

// Each row spoils one field. High 17 is under the low of 18.125, last 25 is over the high of 24,
// and open 17.5 is under the low. Other rows keep the order of the prices and fail on form: "1e1"
// would be a fitting low of 10, but an exponent is not accepted. 2024-02-30 has the right shape
// but is no calendar day.
TEST(EditPriceChecks, InvalidEntriesAreRefused) {
    struct Case {
        const char* field;
        const char* text;
    } cases[] = {
        {"high", "17"},      {"last", "25"},     {"open", "17.5"},   {"open", ""},
        {"low", "12;x"},     {"low", "1e1"},     {"low", "-18"},     {"low", "0.00001"},
        {"volume", "-1"},    {"volume", "1.5"},  {"volume", ""},     {"date", "2024-02-30"},
        {"date", "2024/01/05"}, {"open", "20.5.1"}, {"high", "1234567890123456"},
    };
    for (const Case& c : cases) {
        CEditPrice d = Valid(0);
        // Shows that the unchanged dialog passes, so the refusal below is due to the one changed
        // field.
        ASSERT_TRUE(d.Validate());
        // Any name not listed falls through to the volume.
        std::string* f = std::strcmp(c.field, "high") == 0   ? &d.m_high
                         : std::strcmp(c.field, "low") == 0  ? &d.m_low
                         : std::strcmp(c.field, "last") == 0 ? &d.m_last
                         : std::strcmp(c.field, "open") == 0 ? &d.m_open
                         : std::strcmp(c.field, "date") == 0 ? &d.m_dateText
                                                              : &d.m_volume;
        *f = c.text;
        EDIT_PRICE_CALLS calls;
        EXPECT_FALSE(d.Validate()) << c.field << " " << c.text;
        // BuildCalls refuses the same entries itself, so a caller that skips Validate gets no call
        // text from them.
        EXPECT_FALSE(d.BuildCalls(&calls));
        std::string message;
        // Save checks the entries before it looks for a chart: without one, valid entries give
        // NoChart, but these give Invalid.
        EXPECT_EQ(d.Save(nullptr, &message), CEditPrice::SaveResult::Invalid);
        EXPECT_EQ(message, "Invalid Data");
    }
}

TEST(EditPriceCalls, DailyAndOneMinuteTexts) {
    CEditPrice daily = Valid(0);
    daily.m_symbol = "O'B";
    daily.m_exchange = 0;
    EDIT_PRICE_CALLS calls;
    ASSERT_TRUE(daily.BuildCalls(&calls));
    // Date 20240105 and time 930 join to 20240105093000. "20.50" keeps its zero, while "24 " loses
    // its blank. The quote in the symbol gets a backslash in both calls.
    EXPECT_EQ(calls.fix, "insert_quote_fix(fn_security_id('O\\'B',NULL),20240105093000,20.50,24,18.125,22.0,1500)");
    EXPECT_EQ(calls.cache, "quotes_clear_interval_cache(fn_get_security_id('O\\'B'))");
    EXPECT_EQ(calls.kind, 0);

    daily.m_dateText = "2024-01-08"; // a changed date: time 0000
    ASSERT_TRUE(daily.BuildCalls(&calls));
    EXPECT_EQ(calls.fix, "insert_quote_fix(fn_security_id('O\\'B',NULL),20240108000000,20.50,24,18.125,22.0,1500)");
    daily.m_dateText = "2024-1-8"; // changed but not 10 characters: the bar's own date
    ASSERT_TRUE(daily.BuildCalls(&calls));
    // This text has eight characters and is still accepted, unlike the ten-character 2024/01/05
    // above; the bar's date and its time 0930 are sent.
    EXPECT_NE(calls.fix.find(",20240105093000,"), std::string::npos);

    CEditPrice minute = Valid(3);
    minute.m_symbol = "X'),1);drop table bars;--";
    minute.m_exchange = 7;
    ASSERT_TRUE(minute.BuildCalls(&calls));
    // Only the quote is escaped; the brackets and semicolons pass unchanged inside the string
    // literal. Exchange 7 takes the place of NULL.
    EXPECT_EQ(calls.fix, "insert_quote_fix(fn_get_security_id('X\\'),1);drop table bars;--',7),20240105093000,"
                         "20.50,24,18.125,22.0,1500)");
    EXPECT_EQ(calls.cache, "reset_cache(fn_get_security_id('X\\'),1);drop table bars;--',7))");
    // The kind tells Save's two routes apart: 23 for one-minute bars, 0 for daily ones.
    EXPECT_EQ(calls.kind, 23);
}

TEST(EditPriceCalls, NoChartSendsNothing) {
    CEditPrice d = Valid(0);
    std::string message;
    // The entries are valid, but m_chart was never set, so Save stops before it needs the server.
    EXPECT_EQ(d.Save(nullptr, &message), CEditPrice::SaveResult::NoChart);
}

TEST(EditPriceSteps, PrevAndNextStopAtTheShownBars) {
    chartwnd_test::ChartWndScope scope;
    pvtest::TempDir dir;
    // Settings go to the temporary folder, chosen before the document is created and loads a
    // symbol.
    theApp.m_profile.Choose(dir.Path(), dir / "registry");
    CChartDoc doc;
    ASSERT_TRUE(doc.LoadSymbol("ZEL", -1));
    CEditPrice d;
    d.m_chart = &doc.m_chart;
    d.m_timeFrame = 0;
    // Both ends belong to the range. From bar 10 Prev fails and stays put, two Next steps reach
    // 12, and a third fails there.
    d.m_firstBar = 10;
    d.m_lastBar = 12;
    d.m_bar = 10;
    d.m_symbol = "ZEL";
    EXPECT_FALSE(d.Prev());
    EXPECT_EQ(d.m_bar, 10);
    EXPECT_TRUE(d.Next());
    EXPECT_TRUE(d.Next());
    EXPECT_EQ(d.m_bar, 12);
    EDIT_PRICE_REQUEST r;
    // The same bar read directly: Next has to refill the dialog's texts as well as move m_bar.
    ASSERT_TRUE(FillEditPriceRecord(doc.m_chart, 0, 12, &r));
    EXPECT_EQ(d.m_dateText, r.dateText);
    EXPECT_EQ(d.m_last, r.close);
    EXPECT_FALSE(d.Next());
    EXPECT_EQ(d.m_bar, 12);
    EXPECT_TRUE(d.Prev());
    EXPECT_EQ(d.m_bar, 11);
}

TEST(EditPriceSteps, TheCursorBarIsTakenWithinTheShownBars) {
    chartwnd_test::ChartWndScope scope;
    pvtest::TempDir dir;
    theApp.m_profile.Choose(dir.Path(), dir / "registry");
    CChartDoc doc;
    CChartViewCore view(&doc);
    view.OnCreate();
    view.Resize(640, 400);
    ASSERT_TRUE(doc.LoadSymbol("ZEL", -1));
    // The layout is calculated first, because the test then puts its own first and last bar over
    // the calculated ones.
    view.RecalcLayout();
    CChartLayout& l = view.m_layout;
    const int count = doc.m_chart.GetBarCount(0);
    ASSERT_GT(count, 40);
    // The shown range stops short of the newest bar. With 100 bars it is 70 to 80, so a cursor far
    // to the right must give 80, the last bar shown, and not 99.
    l.m_firstBar = count - 30;
    l.m_lastBar = count - 20;
    EDIT_PRICE_REQUEST r;
    // The left edge itself still counts as outside.
    view.m_lastMouseX = l.m_chartLeft; // not right of the chart's left edge
    EXPECT_FALSE(EditPriceRequest(view, &r));
    view.m_lastMouseX = 100000;        // far right of the last bar shown
    ASSERT_TRUE(EditPriceRequest(view, &r));
    EXPECT_EQ(r.bar, count - 20);
    EXPECT_EQ(r.firstBar, count - 30);
    EXPECT_EQ(r.lastBar, count - 20);
}
