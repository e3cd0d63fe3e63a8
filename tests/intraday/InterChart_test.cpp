// The minute chart's model: scales, history rows and live quotes to bars,
// the averages of the daily closes, and the bar colours of its picture.
#include "intraday/InterChart.h"
#include "platform/gfx/ImageCanvas.h"
#include "server/ResultSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

namespace {

RTQUOTE Quote(float last, float previousClose, int hour, int minute, float tradeSize = 0) {
    RTQUOTE q{};
    CopySymbolField(q.symbol, sizeof q.symbol, "KES");
    q.last = last;
    q.previousClose = previousClose;
    q.change = last - previousClose;
    q.hour = static_cast<uint8_t>(hour);
    q.minute = static_cast<uint8_t>(minute);
    q.tradeSize = tradeSize;
    q.bid = last - 0.01f;
    q.ask = last + 0.01f;
    q.updated = 1;
    return q;
}

struct Row {
    const char* date;
    const char* last;
    const char* open;
    const char* high;
    const char* low;
    const char* volume;
};

// A minute history reply, rows newest first as the server sends them.
CResultSet Rows(const std::vector<Row>& rows) {
    CResultSet rs(static_cast<int>(rows.size()), 6);
    for (const char* name : {"TRADE_DATE", "Open", "High", "Low", "Last", "Volume"}) rs.AddName(name);
    for (const Row& r : rows) {
        rs.BeginRow();
        for (const char* cell : {r.date, r.open, r.high, r.low, r.last, r.volume}) rs.AddCell(cell);
    }
    return rs;
}

} // namespace

TEST(InterChart, PriceScaleStartsFromThePreviousClose) {
    struct Case {
        float close;
        bool set;
        float min, max;
    } cases[] = {
        {612.40f, true, 607, 617}, {31.75f, true, 31, 32}, {500.0f, true, 495, 505},
        {499.99f, true, 499, 500}, {0.0005f, false, 0, 100},
    };
    for (const Case& c : cases) {
        float min = 0, max = 100;
        EXPECT_EQ(PriceScaleOfClose(c.close, &min, &max), c.set) << c.close;
        EXPECT_FLOAT_EQ(min, c.min) << c.close;
        EXPECT_FLOAT_EQ(max, c.max) << c.close;
    }
}

TEST(InterChart, RowTimesAndPropertiesClamps) {
    EXPECT_EQ(MinuteRowTime("2026-12-11 09:45:00"), 945);
    EXPECT_EQ(MinuteRowTime("2026-12-11 15:59:00"), 1559);
    EXPECT_EQ(MinuteRowTime("2026-12-11 09:45"), -1);      // not 19 characters
    EXPECT_EQ(MinuteRowTime("2026-12-11 0x:45:00"), -1);   // not a time
    EXPECT_EQ(ClampPreferredTicks(3), 10);
    EXPECT_EQ(ClampPreferredTicks(5000), 1000);
    EXPECT_EQ(ClampPreferredTicks(250), 250);
}

TEST(InterChart, SubscriptionStartsFromTheQuote) {
    CInterChartCore chart;
    RTQUOTE q = Quote(0, 612.40f, 9, 20);
    q.high = 0;
    q.low = 0;
    q.open = 0;
    chart.m_barCount = 12;
    chart.StartFromQuote(&q);
    EXPECT_EQ(chart.m_subscribed, 1);
    EXPECT_EQ(chart.m_barCount, 0);
    EXPECT_EQ(chart.m_currentBarTime, 0);
    // no trade yet: the previous close stands in everywhere
    EXPECT_FLOAT_EQ(chart.m_currentBar.close, 612.40f);
    EXPECT_FLOAT_EQ(chart.m_currentBar.high, 612.40f);
    EXPECT_FLOAT_EQ(chart.m_currentBar.low, 612.40f);
    EXPECT_FLOAT_EQ(chart.m_currentBar.open, 612.40f);
    EXPECT_FLOAT_EQ(chart.m_priceMin, 607);
    EXPECT_FLOAT_EQ(chart.m_priceMax, 617);
}

TEST(InterChart, AQuoteAt945WithoutHistoryStartsAtIndex15AndShowsUpTo10) {
    CInterChartCore chart;
    RTQUOTE q = Quote(31.90f, 31.75f, 9, 45, 200);
    q.high = 32.10f;
    q.low = 31.80f;
    q.open = 31.85f;
    chart.StartFromQuote(&q);
    ASSERT_TRUE(chart.OnQuoteChange(&q));
    EXPECT_EQ(chart.m_firstBarIndex, 15);
    EXPECT_EQ(chart.m_currentIndex, 15);
    EXPECT_EQ(chart.m_barCount, 16);
    EXPECT_EQ(chart.m_lastShown, 30);  // 10:00
    EXPECT_EQ(chart.m_currentBarTime, 9 << 8 | 45);
    EXPECT_FLOAT_EQ(chart.m_bars[15].close, 31.90f);
    EXPECT_FLOAT_EQ(chart.m_bars[15].volume, 200);
    EXPECT_FLOAT_EQ(chart.m_priceMax, 33);  // widened by the day's high

    // subscribed before the first trade (a record without prices): the bar
    // starts at the trade, not at 0
    CInterChartCore fresh;
    RTQUOTE empty{};
    fresh.StartFromQuote(&empty);
    empty = Quote(11800.5f, 0, 10, 15, 300);
    fresh.OnQuoteChange(&empty);
    EXPECT_FLOAT_EQ(fresh.m_bars[45].low, 11800.5f);
    EXPECT_FLOAT_EQ(fresh.m_bars[45].open, 11800.5f);
    EXPECT_FLOAT_EQ(fresh.m_priceMin, 11800);
    EXPECT_FLOAT_EQ(fresh.m_priceMax, 11801);

    // a quote of another symbol's record is not the chart's
    RTQUOTE other = q;
    EXPECT_FALSE(chart.OnQuoteChange(&other));
    // before the open nothing starts
    CInterChartCore early;
    RTQUOTE pre = Quote(31.9f, 31.75f, 9, 10, 100);
    early.StartFromQuote(&pre);
    early.OnQuoteChange(&pre);
    EXPECT_EQ(early.m_currentBarTime, 0);
    EXPECT_EQ(early.m_barCount, 0);
}

TEST(InterChart, ALaterMinuteClosesTheBarAndFillsSkippedMinutesFlat) {
    CInterChartCore chart;
    RTQUOTE q = Quote(32.00f, 31.75f, 9, 45, 100);
    q.high = 32.0f;
    q.low = 31.9f;
    chart.StartFromQuote(&q);
    chart.OnQuoteChange(&q);
    q.last = 32.20f;
    q.tradeSize = 50;
    chart.OnQuoteChange(&q);  // the same minute: the bar takes the trade
    EXPECT_FLOAT_EQ(chart.m_bars[15].high, 32.20f);
    EXPECT_FLOAT_EQ(chart.m_bars[15].volume, 150);

    q.minute = 48;
    q.last = 31.60f;
    q.tradeSize = 300;
    chart.OnQuoteChange(&q);
    EXPECT_EQ(chart.m_barCount, 19);
    EXPECT_EQ(chart.m_currentIndex, 18);
    for (int i : {16, 17}) {
        const MINUTE_BAR& flat = chart.m_bars[static_cast<std::size_t>(i)];
        EXPECT_FLOAT_EQ(flat.open, 32.20f) << i;
        EXPECT_FLOAT_EQ(flat.high, 32.20f) << i;
        EXPECT_FLOAT_EQ(flat.low, 32.20f) << i;
        EXPECT_FLOAT_EQ(flat.close, 32.20f) << i;
        EXPECT_FLOAT_EQ(flat.volume, 0) << i;
    }
    const MINUTE_BAR& now = chart.m_bars[18];
    EXPECT_FLOAT_EQ(now.open, 32.20f);
    EXPECT_FLOAT_EQ(now.high, 32.20f);
    EXPECT_FLOAT_EQ(now.low, 31.60f);
    EXPECT_FLOAT_EQ(now.close, 31.60f);
    EXPECT_FLOAT_EQ(now.volume, 300);
    EXPECT_FLOAT_EQ(chart.m_priceMin, 31);

    // the minute 15:59 ends the day: later minutes make no bars
    q.hour = 15;
    q.minute = 59;
    chart.OnQuoteChange(&q);
    EXPECT_EQ(chart.m_currentIndex, 389);
    EXPECT_EQ(chart.m_dayOver, 1);
    q.hour = 16;
    q.minute = 5;
    chart.OnQuoteChange(&q);
    EXPECT_EQ(chart.m_currentIndex, 389);
    EXPECT_EQ(chart.m_barCount, 390);
}

TEST(InterChart, HistoryRowsMakeBarsFromTheOldestSessionRow) {
    CInterChartCore chart;
    RTQUOTE q = Quote(31.9f, 31.75f, 9, 40);
    chart.StartFromQuote(&q);
    // newest first; a pre-market row at the end and a row without a price
    chart.ApplyHistory(Rows({
        {"2026-12-11 09:35:00", "31.95", "31.90", "32.40", "31.88", "900"},
        {"2026-12-11 09:34:00", "", "", "", "", ""},
        {"2026-12-11 09:32:00", "31.80", "", "", "", "500"},
        {"2026-12-11 09:31:00", "31.70", "31.72", "31.75", "30.60", "700"},
        {"2026-12-11 09:15:00", "31.00", "31.00", "31.00", "31.00", "100"},
    }));
    EXPECT_EQ(chart.m_firstBarIndex, 1);
    EXPECT_EQ(chart.m_barCount, 6);
    EXPECT_EQ(chart.m_currentIndex, 5);
    EXPECT_EQ(chart.m_currentBarTime, 9 << 8 | 35);
    EXPECT_EQ(chart.m_lastShown, 30);
    EXPECT_FLOAT_EQ(chart.m_bars[1].low, 30.60f);
    // a missing open, high or low stays the close
    EXPECT_FLOAT_EQ(chart.m_bars[2].open, 31.80f);
    EXPECT_FLOAT_EQ(chart.m_bars[2].high, 31.80f);
    // skipped minutes are flat at the previous bar's close
    for (int i : {3, 4}) {
        EXPECT_FLOAT_EQ(chart.m_bars[static_cast<std::size_t>(i)].high, 31.80f) << i;
        EXPECT_FLOAT_EQ(chart.m_bars[static_cast<std::size_t>(i)].volume, 0) << i;
    }
    EXPECT_FLOAT_EQ(chart.m_currentBar.close, 31.95f);
    EXPECT_FLOAT_EQ(chart.m_priceMin, 30);
    EXPECT_FLOAT_EQ(chart.m_priceMax, 33);
    EXPECT_FLOAT_EQ(chart.m_volumeMax, 900);

    // a live trade in a later minute goes on from the history's bar
    RTQUOTE live = q;
    live.hour = 9;
    live.minute = 37;
    live.last = 32.0f;
    chart.m_quote = &live;
    chart.OnQuoteChange(&live);
    EXPECT_EQ(chart.m_currentIndex, 7);
    EXPECT_FLOAT_EQ(chart.m_bars[6].close, 31.95f);
}

TEST(InterChart, TheCallAsksForTheDaysMinutesOfTheFeedSymbol) {
    CInterChartCore chart;
    chart.m_feedSymbol = "O'K";
    EXPECT_EQ(chart.HistoryCall(20261211), "view_quotes(fn_Get_Security_ID('O\\'K',NULL),0,20261211,0,9,600,6)");
}

TEST(InterChart, AveragesUseTheLastPriceAndThePreviousDailyCloses) {
    std::vector<float> closes(250);
    std::iota(closes.begin(), closes.end(), 1.0f);  // 1 .. 250
    auto sum = [&](int from, int to) { return std::accumulate(closes.begin() + from, closes.begin() + to, 0.0f); };
    CInterChartCore chart;
    chart.SetDailyCloses(closes);
    // without a quote the close before the window stands in for the last
    EXPECT_FLOAT_EQ(chart.m_average21, (sum(230, 250) + closes[229]) / 21);
    EXPECT_FLOAT_EQ(chart.m_average50, (sum(201, 250) + closes[200]) / 50);
    EXPECT_FLOAT_EQ(chart.m_average200, (sum(51, 250) + closes[50]) / 200);

    RTQUOTE q = Quote(300, 250, 10, 0, 10);
    chart.StartFromQuote(&q);
    chart.OnQuoteChange(&q);
    EXPECT_FLOAT_EQ(chart.m_average21, (sum(230, 250) + 300) / 21);
    EXPECT_FLOAT_EQ(chart.m_average50, (sum(201, 250) + 300) / 50);
    EXPECT_FLOAT_EQ(chart.m_average200, (sum(51, 250) + 300) / 200);

    // a short history has no 200-day average (its marker is not drawn)
    CInterChartCore young;
    young.SetDailyCloses(std::vector<float>(60, 10.0f));
    EXPECT_FLOAT_EQ(young.m_average21, 10.0f);
    EXPECT_FLOAT_EQ(young.m_average50, 10.0f);
    EXPECT_FLOAT_EQ(young.m_average200, 0.0f);
}

TEST(InterChart, ABarAcrossThePreviousCloseIsGreenAboveAndMaroonBelow) {
    CInterChartCore chart;
    pv::gfx::ImageCanvas canvas(420, 260, CInterChartCore::kBackground);
    chart.OnCreate(canvas);
    chart.OnSize(420, 260);
    RTQUOTE q = Quote(31.90f, 31.50f, 10, 0, 100);
    q.high = 31.90f;
    q.low = 31.10f;
    chart.StartFromQuote(&q);
    chart.OnQuoteChange(&q);
    chart.Paint(canvas);
    const int x = chart.MinuteToX(30);
    const int closeY = chart.PriceToY(31.50f);
    EXPECT_EQ(canvas.GetPixel(x, chart.PriceToY(31.80f)), CInterChartCore::kUp);
    EXPECT_EQ(canvas.GetPixel(x, chart.PriceToY(31.20f)), CInterChartCore::kDown);
    EXPECT_LT(chart.PriceToY(31.80f), closeY);
    // the close tick lies above the line: green, right of the bar
    EXPECT_EQ(canvas.GetPixel(x + 1, chart.PriceToY(31.90f)), CInterChartCore::kUp);
    // the volume line stands in the volume pane
    EXPECT_EQ(canvas.GetPixel(x, chart.m_volumePane.bottom - 1), CInterChartCore::kNavy);
}
