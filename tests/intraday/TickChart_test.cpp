// The tick chart's core: the range from the first spread, which trades are
// recorded, the scales, the layout arithmetic, the label steps, the volume
// colours, and the back buffer that a live quote updates by a scroll and a
// column: always the same picture as painting the whole chart again.
#include "intraday/TickChart.h"

#include "platform/base/EventLoop.h"
#include "platform/gfx/ImageCanvas.h"
#include "platform/gfx/ImageWriter.h"
#include "quotes/QuoteHub.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

using pv::gfx::Bitmap;
using pv::gfx::ImageCanvas;
using pv::gfx::Rect;

namespace {

RTQUOTE Quote(float last, float bid, float ask) {
    RTQUOTE q{};
    CopySymbolField(q.symbol, sizeof q.symbol, "MSFT");
    q.last = last;
    q.bid = bid;
    q.ask = ask;
    q.updated = 1;
    q.hour = 10;
    q.minute = 15;
    return q;
}

// A hub that hands out one record of the test's and notes who left.
class FakeHub : public pv::MessageTarget {
public:
    FakeHub() : pv::MessageTarget(nullptr) {}
    ~FakeHub() override { DestroyTarget(); }
    pv::LRESULT WndProc(pv::UINT message, pv::WPARAM wParam, pv::LPARAM lParam) override {
        if (message == WM_QF_SUBSCRIBE) {
            auto* request = reinterpret_cast<QUOTE_REQUEST*>(lParam);
            symbol = request->symbol;
            type = request->type;
            request->quote = &quote;
            return 0;
        }
        if (message == WM_QF_UNREGISTER) unregistered = wParam;
        return 0;
    }
    RTQUOTE quote{};
    std::string symbol;
    int type = -1;
    pv::WPARAM unregistered = 0;
};

// The plot is exactly `plotWidth` pixels wide.
int ClientWidthFor(const CTickChartCore& core, int plotWidth) {
    return core.m_leftMargin + 2 + plotWidth + core.m_rightMargin + 2;
}

class TickChartTest : public ::testing::Test {
protected:
    TickChartTest() {
        ImageCanvas measure(8, 8);
        core.OnCreate(measure);
        core.m_symbol = "MSFT";
        core.onRangeBand = [this](float bottom, float top) { bands.push_back({bottom, top}); };
    }
    // Subscribes at the fake hub with the quote's spread.
    void Subscribe(const RTQUOTE& q) {
        hub.quote = q;
        ASSERT_TRUE(core.SubscribeQuote(hub.GetSafeHwnd(), reinterpret_cast<pv::HWND>(1)));
    }
    // A trade (or a quote without one when size is 0) of the hub's record.
    TICK_REPAINT Trade(float last, float bid, float ask, int size) {
        hub.quote.last = last;
        hub.quote.bid = bid;
        hub.quote.ask = ask;
        hub.quote.tradeSize = static_cast<float>(size);
        hub.quote.updated = 1;
        return core.OnQuoteChange(static_cast<pv::WPARAM>(size), &hub.quote);
    }
    // The whole chart painted afresh.
    Bitmap FullPaint() const {
        Bitmap fresh(core.m_client.Width(), core.m_client.Height());
        {
            ImageCanvas canvas(fresh);
            core.Paint(canvas);
        }
        return fresh;
    }

    FakeHub hub;
    CTickChartCore core;
    std::vector<std::pair<float, float>> bands;
};

} // namespace

TEST_F(TickChartTest, SubscribingStartsTheRangeInEighthsAroundTheSpread) {
    struct Case {
        float bid, ask, min, max;
    };
    const Case cases[] = {
        {24.37f, 24.41f, 24.25f, 24.50f},
        {31.00f, 31.125f, 31.00f, 31.125f},  // an ask on an eighth closes the range there
        {612.40f, 612.45f, 612.375f, 612.50f},
    };
    for (const Case& c : cases) {
        CTickChartCore fresh;
        fresh.m_symbol = "MSFT";
        std::pair<float, float> band{};
        fresh.onRangeBand = [&band](float bottom, float top) { band = {bottom, top}; };
        hub.quote = Quote(c.bid, c.bid, c.ask);
        ASSERT_TRUE(fresh.SubscribeQuote(hub.GetSafeHwnd(), reinterpret_cast<pv::HWND>(1)));
        EXPECT_FLOAT_EQ(fresh.m_priceMin, c.min) << c.bid;
        EXPECT_FLOAT_EQ(fresh.m_priceMax, c.max) << c.ask;
        EXPECT_FLOAT_EQ(band.first, c.min);  // the minute chart's band
        EXPECT_FLOAT_EQ(band.second, c.max);
        EXPECT_EQ(fresh.m_quote, &hub.quote);
        EXPECT_EQ(fresh.m_subscribed, 1);
    }
    EXPECT_EQ(hub.symbol, "MSFT");
    EXPECT_EQ(hub.type, 0);

    // Nothing without a symbol or a hub, or with a symbol the request cannot hold.
    CTickChartCore none;
    EXPECT_FALSE(none.SubscribeQuote(hub.GetSafeHwnd(), nullptr));
    none.m_symbol = "MSFT";
    EXPECT_FALSE(none.SubscribeQuote(nullptr, nullptr));
    none.m_symbol = "ABCDEFGHIJKLMNOP";
    EXPECT_FALSE(none.SubscribeQuote(hub.GetSafeHwnd(), nullptr));
    EXPECT_EQ(none.m_subscribed, 0);
}

TEST_F(TickChartTest, ARecordWithoutASpreadYetTakesItsRangeFromTheFirstQuote) {
    // The feed's record of a new symbol is empty when subscribed: the range
    // comes from the first spread rather than from 0.
    core.Relayout(400, 200);
    Subscribe(RTQUOTE{});
    EXPECT_EQ(core.m_priceMax, 0.0f);
    EXPECT_TRUE(bands.empty());
    EXPECT_TRUE(Trade(24.39f, 24.37f, 24.41f, 100).all);
    EXPECT_FLOAT_EQ(core.m_priceMin, 24.25f);
    EXPECT_FLOAT_EQ(core.m_priceMax, 24.50f);
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_EQ(core.m_ticks.size(), 1u);
}

TEST_F(TickChartTest, OnlyTradesInsideTheSpreadAreRecordedButEveryAskWidensTheRange) {
    core.Relayout(400, 200);
    Subscribe(Quote(24.39f, 24.37f, 24.41f));
    core.m_volumeMax = 1000;
    bands.clear();

    // Outside the spread: not recorded; the new ask above the range still widens it.
    TICK_REPAINT r = Trade(24.60f, 24.50f, 24.56f, 200);
    EXPECT_TRUE(core.m_ticks.empty());
    EXPECT_TRUE(r.all);
    EXPECT_FLOAT_EQ(core.m_priceMax, 24.56f);  // up to the cent, not beyond
    EXPECT_FLOAT_EQ(core.m_priceMin, 24.25f);
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_FLOAT_EQ(bands[0].second, 24.56f);
    // A bid below it: the range goes down to that cent.
    Trade(24.20f, 24.11f, 24.30f, 0);
    EXPECT_FLOAT_EQ(core.m_priceMin, 24.11f);

    struct Case {
        float last, bid, ask;
        int size;
        uint16_t updated;
        bool recorded;
    };
    const Case cases[] = {
        {24.40f, 24.37f, 24.41f, 100, 1, true},   // between
        {24.37f, 24.37f, 24.41f, 100, 1, true},   // at the bid
        {24.41f, 24.37f, 24.41f, 100, 1, true},   // at the ask
        {24.42f, 24.37f, 24.41f, 100, 1, false},  // above the ask
        {24.36f, 24.37f, 24.41f, 100, 1, false},  // below the bid
        {24.40f, 24.37f, 24.41f, 0, 1, false},    // no trade
        {24.40f, 24.37f, 24.41f, 100, 0, false},  // not marked updated
    };
    for (const Case& c : cases) {
        const std::size_t before = core.m_ticks.size();
        hub.quote.updated = c.updated;
        hub.quote.last = c.last;
        hub.quote.bid = c.bid;
        hub.quote.ask = c.ask;
        core.OnQuoteChange(static_cast<pv::WPARAM>(c.size), &hub.quote);
        EXPECT_EQ(core.m_ticks.size() - before, c.recorded ? 1u : 0u) << c.last << " " << c.size << " " << c.updated;
    }
    const TICK_RECORD& t = core.m_ticks.back();
    EXPECT_FLOAT_EQ(t.last, 24.41f);
    EXPECT_FLOAT_EQ(t.size, 100);
    EXPECT_EQ(t.time, (10 << 8) | 15);

    // Another record (one the window no longer watches) changes nothing.
    RTQUOTE other = Quote(24.40f, 24.37f, 24.41f);
    EXPECT_FALSE(core.OnQuoteChange(100, &other).Any());
    EXPECT_FALSE(core.OnQuoteChange(100, nullptr).Any());
}

TEST_F(TickChartTest, ALargerTradeRaisesTheVolumeScaleAndRepaintsEverything) {
    Subscribe(Quote(24.39f, 24.37f, 24.41f));
    core.Relayout(400, 200);
    EXPECT_TRUE(Trade(24.39f, 24.37f, 24.41f, 300).all);
    EXPECT_FLOAT_EQ(core.m_volumeMax, 300);
    const TICK_REPAINT smaller = Trade(24.39f, 24.37f, 24.41f, 100);
    EXPECT_FALSE(smaller.all);
    EXPECT_TRUE(smaller.title);
    EXPECT_FALSE(smaller.column.IsEmpty());  // the new tick's column
    EXPECT_EQ(smaller.scroll, 0);
}

TEST_F(TickChartTest, TheTickWidthAndTicksShownFollowThePlotWidth) {
    struct Case {
        int plotWidth, preferred, width, shown;
    };
    const Case cases[] = {
        {300, 100, 3, 100},
        {310, 100, 3, 103},  // as many whole widths as fit
        {300, 5000, 1, 300}, // never narrower than a pixel
        {50, 100, 1, 50},
        {300, 0, 300, 1},    // a preferred number below 1 counts as 1
    };
    for (const Case& c : cases) {
        core.SetPreferredTicks(c.preferred);
        core.Relayout(ClientWidthFor(core, c.plotWidth), 300);
        EXPECT_EQ(core.m_plot.Width(), c.plotWidth);
        EXPECT_EQ(core.m_tickWidth, c.width) << c.plotWidth << "/" << c.preferred;
        EXPECT_EQ(core.m_ticksShown, c.shown) << c.plotWidth << "/" << c.preferred;
    }
    // The price pane is the top eight tenths (3 pixels short), the volume pane the rest.
    core.Relayout(400, 300);
    const int plotHeight = core.m_plot.Height();
    EXPECT_EQ(core.m_pricePane.top, core.m_plot.top);
    EXPECT_EQ(core.m_pricePane.bottom, core.m_plot.top + plotHeight * 8 / 10 - 3);
    EXPECT_EQ(core.m_volumePane.top, core.m_plot.top + plotHeight * 8 / 10);
    EXPECT_EQ(core.m_volumePane.bottom, core.m_plot.bottom);
}

TEST_F(TickChartTest, ANewNumberShownRescalesOverTheNewestTicks) {
    Subscribe(Quote(24.39f, 24.37f, 24.41f));
    core.SetPreferredTicks(10);
    core.Relayout(ClientWidthFor(core, 100), 300);
    ASSERT_EQ(core.m_ticksShown, 10);
    // ten old ticks low in the range, five new ones higher
    for (int i = 0; i < 10; ++i) Trade(24.30f, 24.28f, 24.32f, 500);
    for (int i = 0; i < 5; ++i) Trade(24.45f, 24.44f, 24.46f, 100);
    hub.quote.tradeSize = 100;
    bands.clear();
    core.SetPreferredTicks(5);
    core.Relayout();
    ASSERT_EQ(core.m_ticksShown, 5);
    EXPECT_FLOAT_EQ(core.m_priceMax, 24.46f);
    EXPECT_FLOAT_EQ(core.m_priceMin, 24.44f);
    EXPECT_FLOAT_EQ(core.m_volumeMax, 100);
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_FLOAT_EQ(bands[0].first, 24.44f);
}

TEST_F(TickChartTest, AMovingWindowNarrowsTheScalesToWhatItShows) {
    core.SetPreferredTicks(4);
    core.Relayout(ClientWidthFor(core, 40), 300);
    Subscribe(Quote(24.39f, 24.37f, 24.41f));
    ASSERT_EQ(core.m_ticksShown, 4);
    Trade(24.30f, 24.26f, 24.32f, 100);  // the lowest bid, first
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(Trade(24.40f, 24.38f, 24.41f, 100).all);
    EXPECT_FLOAT_EQ(core.m_priceMin, 24.25f);
    // The fifth trade pushes the low one out of the window: the minimum rises.
    bands.clear();
    const TICK_REPAINT r = Trade(24.40f, 24.38f, 24.41f, 100);
    EXPECT_TRUE(r.all);
    EXPECT_FLOAT_EQ(core.m_priceMin, 24.38f);
    EXPECT_FLOAT_EQ(core.m_priceMax, 24.41f);
    ASSERT_EQ(bands.size(), 1u);
    // Then the window moves by a scroll and the newest columns.
    const TICK_REPAINT next = Trade(24.39f, 24.38f, 24.41f, 100);
    EXPECT_FALSE(next.all);
    EXPECT_EQ(next.scroll, core.m_tickWidth);
    EXPECT_EQ(next.column.left, core.m_plot.left + 2 * core.m_tickWidth);
    EXPECT_EQ(next.column.right, core.m_plot.right);
}

TEST_F(TickChartTest, TheFiveThousandAndFirstTradeDropsTheOldest) {
    Subscribe(Quote(10.00f, 9.00f, 11.00f));
    core.Relayout(400, 200);
    for (int i = 0; i < CTickChartCore::kMaxTicks + 1; ++i) {
        const float last = 9.0f + static_cast<float>(i % 200) * 0.01f;
        hub.quote.last = last;
        hub.quote.updated = 1;
        core.OnQuoteChange(static_cast<pv::WPARAM>(i + 1), &hub.quote);
    }
    ASSERT_EQ(core.m_ticks.size(), 5000u);
    EXPECT_FLOAT_EQ(core.m_ticks.front().size, 2);  // the first trade went
    EXPECT_FLOAT_EQ(core.m_ticks.back().size, 5001);
}

TEST_F(TickChartTest, TheLabelStepClimbsUntilLabelsNoLongerOverlap) {
    core.m_labelHeight = 12;
    core.Relayout(400, 300);
    const float pane = static_cast<float>(core.m_pricePane.Height());
    struct Case {
        float range, step;
    };
    // the step's height in pixels is pane * step / range
    const Case cases[] = {
        {pane * 0.01f / 12.5f, 0.01f},  // 0.01 is a label and a half pixel high
        {pane * 0.01f / 6.5f, 0.02f},   // 0.01 is six and a half pixels: 0.02 thirteen
        {pane * 0.05f / 12.5f, 0.05f},
        {pane * 0.5f / 15, 0.5f},
        {pane * 10 / 14, 10.0f},
        {pane * 1000, 20.0f},         // at most ten steps up
    };
    for (const Case& c : cases) {
        core.m_priceMin = 20;
        core.m_priceMax = 20 + c.range;
        core.Relayout();
        EXPECT_FLOAT_EQ(core.m_labelStep, c.step) << c.range;
        EXPECT_FLOAT_EQ(core.m_gridStep, c.step);
    }
    EXPECT_FLOAT_EQ(CTickChartCore::NextLabelStep(0.05f), 0.1f);
    EXPECT_FLOAT_EQ(CTickChartCore::NextLabelStep(20), 20);
}

TEST_F(TickChartTest, CentsRoundOnlyWhatIsOffACent) {
    EXPECT_FLOAT_EQ(CeilCent(24.37f), 24.37f);  // 24.37f is a hair above 24.37
    EXPECT_FLOAT_EQ(FloorCent(24.41f), 24.41f); // and 24.41f a hair below
    EXPECT_FLOAT_EQ(CeilCent(24.371f), 24.38f);
    EXPECT_FLOAT_EQ(FloorCent(24.379f), 24.37f);
}

TEST_F(TickChartTest, VolumeBarsAreRedAtTheBidGreenAtTheAskCyanBetween) {
    Subscribe(Quote(24.39f, 24.37f, 24.41f));
    core.SetPreferredTicks(3);
    core.Relayout(ClientWidthFor(core, 60), 240);
    struct Case {
        float last;
        pv::gfx::COLORREF colour;
    };
    const Case cases[] = {{24.37f, CTickChartCore::kAtBid},
                          {24.41f, CTickChartCore::kAtAsk},
                          {24.39f, CTickChartCore::kBetween}};
    for (const Case& c : cases) {
        Trade(c.last, 24.37f, 24.41f, 100);
        EXPECT_EQ(CTickChartCore::VolumeColor(core.m_ticks.back()), c.colour);
    }
    core.ApplyRepaint(TICK_REPAINT::Whole());
    const Bitmap& picture = core.Buffer();
    const int y = core.m_plot.bottom - 1;  // the foot of every volume bar
    for (int i = 0; i < 3; ++i) {
        const int x = core.m_plot.left + i * core.m_tickWidth + 1;
        EXPECT_EQ(picture.GetPixel(x, y), cases[i].colour) << i;
        // the trade mark in magenta on its price, the spread in cyan beside it
        EXPECT_EQ(picture.GetPixel(x, core.PriceToY(cases[i].last)), CTickChartCore::kTradeMark) << i;
    }
    // A trade outside the spread has no mark and no bar.
    Trade(24.45f, 24.37f, 24.41f, 100);
    EXPECT_EQ(core.m_ticks.size(), 3u);
}

TEST_F(TickChartTest, LiveQuotesKeepTheBufferEqualToAFullPaint) {
    // Narrow columns (a trade mark wider than its column) and wide ones.
    for (int preferred : {400, 30}) {
        SCOPED_TRACE(preferred);
        CTickChartCore chart;
        ImageCanvas measure(8, 8);
        chart.OnCreate(measure);
        chart.m_symbol = "MSFT";
        chart.SetPreferredTicks(preferred);
        hub.quote = Quote(24.39f, 24.37f, 24.41f);
        ASSERT_TRUE(chart.SubscribeQuote(hub.GetSafeHwnd(), reinterpret_cast<pv::HWND>(1)));
        chart.Relayout(400, 220);
        chart.ApplyRepaint(TICK_REPAINT::Whole());
        hub.quote.tradeSize = 0;
        int columns = 0, scrolls = 0, alls = 0;
        for (int i = 0; i < chart.m_ticksShown + 40; ++i) {
            const float prices[] = {24.37f, 24.38f, 24.39f, 24.40f, 24.41f};
            hub.quote.last = prices[(i * 7) % 5];
            hub.quote.updated = 1;
            const TICK_REPAINT what = chart.OnQuoteChange(static_cast<pv::WPARAM>(100 + (i % 3) * 100), &hub.quote);
            alls += what.all;
            scrolls += what.scroll > 0;
            columns += !what.all && what.scroll == 0 && !what.column.IsEmpty();
            const Rect changed = chart.ApplyRepaint(what);
            EXPECT_FALSE(changed.IsEmpty());
            Bitmap fresh(chart.m_client.Width(), chart.m_client.Height());
            {
                ImageCanvas canvas(fresh);
                chart.Paint(canvas);
            }
            ASSERT_TRUE(chart.Buffer() == fresh) << "after trade " << i;
        }
        EXPECT_GT(columns, 0);
        EXPECT_GT(scrolls, 0);
        EXPECT_GT(alls, 0);
    }
}

TEST(TickChartHub, ASubscribedChartRecordsTheFeedsTradesAndLeavesOnUnsubscribe) {
    pv::FakeEventLoop loop;
    CQuoteFactoryWnd hub(QuoteHubServices{}, &loop);
    hub.m_feedMode = 1;
    hub.HandleLevel1Line(
        "S,CURRENT UPDATE FIELDNAMES,Symbol,Last,Total Volume,Incremental Volume,High,Low,Bid,Ask,Bid Size,Ask "
        "Size,Last Trade Time,Open,Close");
    CTickChartCore core;
    core.m_symbol = "KES";
    // the window's handle: quote changes go to the core
    struct Window : pv::MessageTarget {
        Window(pv::EventLoop* loop, CTickChartCore& c) : pv::MessageTarget(loop), core(c) {}
        ~Window() override { DestroyTarget(); }
        pv::LRESULT WndProc(pv::UINT m, pv::WPARAM w, pv::LPARAM l) override {
            if (m == WM_QUOTE_CHANGE) core.OnQuoteChange(w, reinterpret_cast<const RTQUOTE*>(l));
            return 0;
        }
        CTickChartCore& core;
    } window(&loop, core);
    ASSERT_TRUE(core.SubscribeQuote(hub.GetSafeHwnd(), window.GetSafeHwnd()));
    EXPECT_EQ(core.m_quote, hub.FindQuote("KES"));
    core.Relayout(400, 200);

    auto feed = [&](double last, double bid, double ask, int size) {
        char line[200];
        std::snprintf(line, sizeof line, "Q,KES,%.2f,100000,%d,%.2f,%.2f,%.2f,%.2f,3,4,10:16:02t,20.00,19.50,", last,
                      size, last + 1, last - 1, bid, ask);
        hub.HandleLevel1Line(line);
        hub.NotifyPending();
        loop.RunPending();
    };
    feed(20.05, 20.04, 20.06, 300);
    feed(20.07, 20.04, 20.06, 200);  // printed above the ask
    feed(20.04, 20.04, 20.06, 100);
    ASSERT_EQ(core.m_ticks.size(), 2u);
    EXPECT_FLOAT_EQ(core.m_ticks[0].last, 20.05f);
    EXPECT_FLOAT_EQ(core.m_ticks[0].size, 300);
    EXPECT_FLOAT_EQ(core.m_ticks[1].bid, 20.04f);
    EXPECT_EQ(core.m_ticks[1].time, (10 << 8) | 16);
    EXPECT_FLOAT_EQ(core.m_priceMin, 20.0f);  // the first spread, in eighths
    EXPECT_FLOAT_EQ(core.m_priceMax, 20.125f);

    // Leaving: the hub forgets the window and a late change is ignored.
    const RTQUOTE* record = core.m_quote;
    core.Unsubscribe(hub.GetSafeHwnd(), window.GetSafeHwnd());
    EXPECT_EQ(hub.FindClient(window.GetSafeHwnd()), -1);
    EXPECT_EQ(hub.FindQuote("KES"), nullptr);
    EXPECT_TRUE(core.m_ticks.empty());
    EXPECT_FALSE(core.OnQuoteChange(100, record).Any());
}

// A tick chart after a stretch of trading, written as a picture for the
// documentation (docs/images/tick-chart.png is a copy of it).
TEST_F(TickChartTest, PictureOfATradingStretch) {
    Subscribe(Quote(24.39f, 24.37f, 24.41f));
    core.SetPreferredTicks(100);
    core.Relayout(640, 300);
    core.ApplyRepaint(TICK_REPAINT::Whole());
    unsigned seed = 7;
    auto next = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    int bidCents = 2437;
    for (int i = 0; i < 160; ++i) {
        bidCents += static_cast<int>(next(5)) - 2;
        const int spread = 1 + static_cast<int>(next(3));
        const float bid = static_cast<float>(bidCents) / 100, ask = static_cast<float>(bidCents + spread) / 100;
        const int where = static_cast<int>(next(3));  // at the bid, between, at the ask
        const float last = where == 0 ? bid : where == 2 ? ask : static_cast<float>(bidCents + 1) / 100;
        hub.quote.hour = 10;
        hub.quote.minute = static_cast<uint8_t>(i / 10);
        core.ApplyRepaint(Trade(last, bid, ask, 100 * (1 + static_cast<int>(next(9)))));
    }
    EXPECT_EQ(core.m_ticks.size(), 160u);
    ASSERT_TRUE(core.Buffer() == FullPaint());
    const std::string path = std::string(PV_BINARY_DIR) + "/tick-chart.png";
    EXPECT_TRUE(pv::gfx::WritePng(core.Buffer(), path));
}
