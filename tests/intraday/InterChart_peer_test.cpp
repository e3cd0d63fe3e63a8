// The minute chart's day of minutes from the stand-in's interval server.
#include "intraday/InterChart.h"
#include "platform/gfx/ImageCanvas.h"
#include "platform/gfx/ImageWriter.h"
#include "server/KestroServer.h"
#include "tests/support/LoggedOnPeer.h"
#include "tests/support/StandinSuite.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

class InterChartPeer : public LoggedOnPeer {};

// With last equal to the previous close the quote shows no move, and its other fields are zero.
RTQUOTE QuoteOf(float previousClose) {
    RTQUOTE q{};
    q.previousClose = previousClose;
    q.last = previousClose;
    return q;
}

} // namespace

TEST_F(InterChartPeer, LoadHistoryBuildsTheSessionFromTheDaysMinutes) {
    CInterChartCore chart;
    chart.m_symbol = chart.m_feedSymbol = "ZEL";
    RTQUOTE q = QuoteOf(10.0f);
    chart.StartFromQuote(&q);
    // a day past the generated data: the newest session there is
    ASSERT_EQ(chart.LoadHistory(&server, 20991231), 1);
    const auto calls = standin_->Calls();
    // Must hold before calls[0] is read; it also proves that one load makes a single request.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].call, "wp_view_quotes(fn_Get_Security_ID('ZEL',NULL),0,20991231,0,9,600,6)");
    EXPECT_EQ(calls[0].status, 200);
    // one bar for every minute from 9:30 to 15:59, gaps filled flat
    EXPECT_EQ(chart.m_firstBarIndex, 0);
    EXPECT_EQ(chart.m_barCount, CInterChartCore::kSessionBars);
    // Hour in the high byte, minute in the low one: 15 * 256 + 59 = 3899.
    EXPECT_EQ(chart.m_currentBarTime, 15 << 8 | 59);
    EXPECT_EQ(chart.m_dayOver, 1);
    // Counted in minutes from 9:30, so 390 is 16:00, one past the last bar's index of 389.
    EXPECT_EQ(chart.m_lastShown, 390);
    for (int i = 0; i < chart.m_barCount; ++i) {
        const MINUTE_BAR& b = chart.m_bars[static_cast<std::size_t>(i)];
        ASSERT_GT(b.low, 0) << i;
        ASSERT_LE(b.low, b.close) << i;
        ASSERT_LE(b.close, b.high) << i;
        ASSERT_GE(b.low, chart.m_priceMin) << i;
        ASSERT_LE(b.high, chart.m_priceMax) << i;
    }
    EXPECT_GT(chart.m_volumeMax, 0.5f);

    // The picture of the day (into PV_UI_SCREENSHOT_DIR when that is set):
    // the previous close a little under the day's middle, averages around it.
    const char* dir = std::getenv("PV_UI_SCREENSHOT_DIR");
    // Without a directory the test ends here as passed, and nothing below is checked.
    if (!dir || !*dir) return;
    CInterChartCore day;
    day.m_symbol = day.m_feedSymbol = "ZEL";
    RTQUOTE q2 = QuoteOf(chart.m_bars[0].open - 0.05f);
    q2.last = chart.m_currentBar.close;
    q2.change = q2.last - q2.previousClose;
    q2.bid = q2.last - 0.02f;
    q2.ask = q2.last + 0.03f;
    day.StartFromQuote(&q2);
    ASSERT_EQ(day.LoadHistory(&server, 20991231), 1);
    std::vector<float> closes;
    // A sawtooth between 0.2 and about 0.78 of the day's price range, which keeps the averages
    // inside the picture. 250 closes are enough for the 200-day average.
    for (int i = 0; i < 250; ++i)
        closes.push_back(day.m_priceMin + (day.m_priceMax - day.m_priceMin) * (0.2f + 0.6f * static_cast<float>(i % 37) / 37));
    day.SetDailyCloses(closes);
    day.SetRangeBand(q2.last - 0.25f, q2.last + 0.25f);
    pv::gfx::ImageCanvas canvas(560, 300, CInterChartCore::kBackground);
    day.OnCreate(canvas);
    // The same size as the canvas, set before Paint so that the layout fits the picture.
    day.OnSize(560, 300);
    day.Paint(canvas);
    EXPECT_TRUE(pv::gfx::WritePng(canvas.GetBitmap(), std::string(dir) + "/intraday-minute-chart.png"));
}

TEST_F(InterChartPeer, ADayBeforeTheDataOrAnUnknownSymbolMakesNoBars) {
    for (const char* symbol : {"ZEL", "NOSUCH"}) {
        CInterChartCore chart;
        chart.m_feedSymbol = symbol;
        RTQUOTE q = QuoteOf(10.0f);
        chart.StartFromQuote(&q);
        // The known symbol gets a day before the data and the unknown one a late day, so each case
        // has one cause for its empty result.
        chart.LoadHistory(&server, std::string(symbol) == "ZEL" ? 19000101 : 20991231);
        EXPECT_EQ(chart.m_barCount, 0) << symbol;
        EXPECT_EQ(chart.m_currentBarTime, 0) << symbol;
    }
}
