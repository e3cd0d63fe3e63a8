// The tickers fed by the quote hub and tools/feedsim: stock-ticker rows take
// their quotes and their trades slide in; the tape takes the trades of a
// ticker-flagged client (none at the minimum size) and, with the hub's
// bid/ask flag on, bid/ask items including size-only changes; a burst of
// 500 updates a second stays within the rows' and the tape's limits.
#include "libs/tapeline/StockTickerCore.h"
#include "libs/tapeline/TapeCore.h"
#include "libs/tapeline/TickerText.h"
#include "platform/base/EventLoop.h"
#include "platform/gfx/ImageCanvas.h"
#include "quotes/QuoteHub.h"
#include "tests/support/FeedSimProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

using namespace tapeline;

// A message-layer handle that hands its messages to a function.
class Target : public pv::MessageTarget {
public:
    Target(pv::EventLoop* loop, std::function<void(pv::UINT, pv::WPARAM, pv::LPARAM)> f)
        : pv::MessageTarget(loop), m_f(std::move(f)) {}
    ~Target() override { DestroyTarget(); }
    pv::LRESULT WndProc(pv::UINT m, pv::WPARAM w, pv::LPARAM l) override {
        m_f(m, w, l);
        return 0;
    }

private:
    std::function<void(pv::UINT, pv::WPARAM, pv::LPARAM)> m_f;
};

struct View : StockView {
    int timers = 0, strips = 0;
    bool IsWindowVisible() const override { return true; }
    void ScrollStrip(const pv::gfx::Rect&, int) override { ++strips; }
    void ScrollBand(const pv::gfx::Rect&, int) override {}
    void RepaintRect(const pv::gfx::Rect&) override {}
    void RepaintAll() override {}
    void SetTimer(int, int) override { ++timers; }
    void KillTimer(int) override {}
    void SetScrollRange(int, int) override {}
};

class TickersPeer : public ::testing::Test {
protected:
    TickersPeer()
        : sim({"--rate", "0"}),
          frame(&loop, [this](pv::UINT m, pv::WPARAM, pv::LPARAM) { ready = ready || m == WM_FEED_READY; }),
          self(&loop,
               [this](pv::UINT m, pv::WPARAM w, pv::LPARAM l) {
                   if (m == WM_QUOTE_CHANGE) ticker.OnQuoteChange(static_cast<unsigned>(w), reinterpret_cast<const RTQUOTE*>(l));
               }),
          tapeWnd(&loop, [this](pv::UINT m, pv::WPARAM w, pv::LPARAM l) {
              if (m == WM_NEWTICKERITEM)
                  tape.OnNewTickerItem(static_cast<int>(w), reinterpret_cast<const CTickerData*>(l), nullptr, &measure,
                                       nullptr);
          }),
          measure(8, 8) {}

    void SetUp() override {
        ASSERT_TRUE(sim.Start()) << sim.Error();
        QuoteHubServices services;
        services.feedPortSetting = [this](const std::string& name) { return sim.PortSetting(name); };
        hub = std::make_unique<CQuoteFactoryWnd>(services, &loop);
        hub->m_feedMode = 1;
        hub->m_ownerFrame = frame.GetSafeHwnd();
        hub->Create();
        ASSERT_TRUE(PumpUntil([&] { return ready; })) << "no WM_FEED_READY";
        ticker.m_pMeasure = &measure;
        ticker.m_pView = &view;
        ticker.m_hSelf = self.GetSafeHwnd();
        ticker.OnCreate();
        ticker.OnSize(600, 400);
        ticker.SetQuoteFactory(hub->GetSafeHwnd());
        tape.CreatePage();
        tape.ReCalcLayout(&measure, 600, 100);
        tape.OnSize(600, 100, &measure);
    }
    void TearDown() override {
        ticker.m_pView = nullptr;
        ticker.Clear();
        if (hub) pv::SendMessage(hub->GetSafeHwnd(), WM_QF_SHUTDOWN, 0, 0);
        hub.reset();
    }
    bool PumpUntil(const std::function<bool()>& done, int ms = 10000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < deadline) {
            // The hub's one-second pass runs on the loop's clock.
            loop.AdvanceTime(5);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        loop.RunPending();
        return done();
    }
    // Waits until the feed has the symbol watched.
    bool Watched(const std::string& symbol) {
        return PumpUntil([&] { return sim.Control("watches").find(symbol) != std::string::npos; });
    }
    int TapeItems() const { return tape.GetPage()->m_nItemCount; }
    const CTickerItem* LastTapeItem() const {
        const CTickerLine* line = tape.GetPage()->GetLine(0);
        return line && !line->m_items.empty() ? line->m_items.back() : nullptr;
    }

    pv::test::FeedSimProcess sim;
    pv::FakeEventLoop loop;
    bool ready = false;
    Target frame;
    std::unique_ptr<CQuoteFactoryWnd> hub;
    CStockTickerCore ticker;
    CTickerTapeCore tape;
    Target self;
    Target tapeWnd;
    pv::gfx::ImageCanvas measure;
    View view;
};

TEST_F(TickersPeer, StockTickerRowsTakeTheirQuotesAndTradesSlideIn) {
    ticker.AddTicker("IBM");
    ticker.AddTicker("MSFT");
    ticker.AddTicker("IBM");
    ASSERT_NE(ticker.GetRow(0)->m_pQuote, nullptr);
    EXPECT_EQ(ticker.GetRow(0)->m_pQuote, ticker.GetRow(2)->m_pQuote);
    ASSERT_TRUE(Watched("IBM"));
    ASSERT_TRUE(Watched("MSFT"));
    // A price just under a whole unit reads as the whole unit.
    sim.Control("quote IBM last=12.9996 size=300 bid=12.99 ask=13.01 bidsize=500 asksize=700");
    ASSERT_TRUE(PumpUntil([&] {
        return !ticker.GetRow(0)->m_items.empty() && ticker.GetRow(0)->m_items.back()->m_fTradeSize == 300;
    }));
    // Both rows of the symbol take the trade.
    EXPECT_EQ(ticker.GetRow(2)->m_items.size(), ticker.GetRow(0)->m_items.size());
    EXPECT_EQ(ticker.GetRow(0)->m_items.back()->m_strText, "13 300");
    EXPECT_EQ(QuoteFieldText(ticker.GetRow(0), 4), "13");
    EXPECT_EQ(QuoteFieldText(ticker.GetRow(0), 12), "5x7");
    EXPECT_GT(ticker.GetRow(0)->m_nPendingScroll, 0);
    EXPECT_EQ(view.timers, 1);
    while (ticker.m_pScrollList) ticker.OnTimer(CStockTickerCore::kScrollTimer);
    EXPECT_GT(view.strips, 2);
    EXPECT_EQ(ticker.GetRow(0)->m_nPendingScroll, 0);
}

TEST_F(TickersPeer, TheTapeTakesTradesOfATickerFlaggedClientAboveTheMinimum) {
    pv::SendMessage(hub->GetSafeHwnd(), WM_QF_SETTICKER, reinterpret_cast<pv::WPARAM>(tapeWnd.GetSafeHwnd()), 0);
    ticker.AddTicker("IBM");
    ASSERT_TRUE(Watched("IBM"));
    sim.Control("quote IBM last=20 size=100");
    ASSERT_TRUE(PumpUntil([&] { return !ticker.GetRow(0)->m_items.empty(); }));
    EXPECT_EQ(TapeItems(), 0);  // the client has no ticker flag
    pv::SendMessage(hub->GetSafeHwnd(), WM_QF_SETTICKERFLAG, reinterpret_cast<pv::WPARAM>(self.GetSafeHwnd()), 1);
    tape.m_fMinTradeSize = 100;
    auto trade = [&](const char* line, std::size_t rowTrades) {
        sim.Control(line);
        return PumpUntil([&] { return ticker.GetRow(0)->m_items.size() >= rowTrades; });
    };
    ASSERT_TRUE(trade("quote IBM last=20.5 size=100", 2));  // exactly the minimum
    EXPECT_EQ(TapeItems(), 0);
    ASSERT_TRUE(trade("quote IBM last=21 size=101", 3));
    ASSERT_EQ(TapeItems(), 1);
    EXPECT_EQ(LastTapeItem()->m_strSymbol, "IBM");
    EXPECT_EQ(LastTapeItem()->m_strText, "21 101");
}

TEST_F(TickersPeer, BidAskItemsReachTheTapeWithTheFlagOnSizesAlone) {
    pv::SendMessage(hub->GetSafeHwnd(), WM_QF_SETTICKER, reinterpret_cast<pv::WPARAM>(tapeWnd.GetSafeHwnd()), 0);
    ticker.AddTicker("MSFT");
    ASSERT_TRUE(Watched("MSFT"));
    // The feed's first summary of the symbol is delivered by the hub's pass
    // (while it is pending, updates reach no tape).
    ASSERT_TRUE(PumpUntil([&] { return ticker.GetRow(0)->m_pQuote->last > 0; }));
    // (The row reads the hub's record, which the summary fills at once; the
    // hub's one-second pass delivers it and ends the pending state. A loaded
    // machine runs that pass late.)
    ASSERT_TRUE(PumpUntil([&] { return hub->PendingCount() == 0; }));
    pv::SendMessage(hub->GetSafeHwnd(), WM_QF_SETTICKERFLAG, reinterpret_cast<pv::WPARAM>(self.GetSafeHwnd()), 1);
    hub->m_bidAskTicker = 1;
    tape.m_bShowSizeChange = 1;
    sim.Control("quote MSFT last=30 size=100 bid=29.9 ask=30.1 bidsize=500 asksize=500");
    ASSERT_TRUE(PumpUntil([&] { return TapeItems() >= 1; }));
    const int before = TapeItems();
    // Only the sizes move: a bid/ask item for the size change.
    ASSERT_TRUE(PumpUntil([&] { return hub->PendingCount() == 0; }));  // the pending second passes
    sim.Control("quote MSFT size=0 bidsize=900 asksize=500");
    ASSERT_TRUE(PumpUntil([&] { return TapeItems() > before; }));
    const CTickerItem* item = LastTapeItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->m_nKind, CTickerItem::kBidAsk);
    EXPECT_EQ(item->m_nQuoteChange, 2);
    EXPECT_EQ(item->m_strText, "b 29.90 a 30.10 9x5");
}

TEST_F(TickersPeer, ABurstOfFiveHundredUpdatesASecondStaysWithinTheLimits) {
    pv::SendMessage(hub->GetSafeHwnd(), WM_QF_SETTICKER, reinterpret_cast<pv::WPARAM>(tapeWnd.GetSafeHwnd()), 0);
    for (const char* s : {"IBM", "MSFT", "INTC", "AAPL"}) ticker.AddTicker(s);
    pv::SendMessage(hub->GetSafeHwnd(), WM_QF_SETTICKERFLAG, reinterpret_cast<pv::WPARAM>(self.GetSafeHwnd()), 1);
    ASSERT_TRUE(Watched("AAPL"));
    sim.Control("rate 500");
    PumpUntil([&] { return false; }, 3000);
    sim.Control("rate 0");
    int trades = 0;
    for (int i = 0; i < 4; ++i) {
        EXPECT_LE(ticker.GetRow(i)->m_items.size(), 100u);
        trades += static_cast<int>(ticker.GetRow(i)->m_items.size());
    }
    EXPECT_GT(trades, 4);
    EXPECT_GT(TapeItems(), 0);
    EXPECT_LE(TapeItems(), 1000);
}

} // namespace
