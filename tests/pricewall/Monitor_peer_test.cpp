// The monitor core against the quote hub and tools/feedsim: one subscription
// per symbol, updates in order, the re-sort at the basket end, an alarm for
// the crossing and none at equal.
#include "libs/pricewall/PricewallCore.h"
#include "platform/base/EventLoop.h"
#include "quotes/QuoteHub.h"
#include "tests/pricewall/support/MonitorFakes.h"
#include "tests/support/FeedSimProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

namespace {

using pv::test::FeedSimProcess;

// The core, with what it does with each hub message noted.
class Monitor : public CPricewallCore {
public:
    using CPricewallCore::CPricewallCore;
    pv::LRESULT WndProc(pv::UINT message, pv::WPARAM w, pv::LPARAM l) override {
        const pv::LRESULT r = CPricewallCore::WndProc(message, w, l);
        if (message == WM_QUOTE_CHANGE && l) {
            const auto* q = reinterpret_cast<const RTQUOTE*>(l);
            if (std::string(q->symbol) == "CROSS") {
                const CQuoteCell* c = m_symbolMap.at("CROSS");
                lasts.push_back(c->m_fLast);
                asks.push_back(c->m_fAsk);
                blinks.push_back(c->m_nBlink);
                m_symbolMap.at("CROSS")->m_nBlink = 0;  // so each entry says whether that update moved
            }
        }
        if (message == WM_QUOTE_BASKET_END) {
            ++basketEnds;
            ordersAtBasketEnd.push_back(Order());
        }
        return r;
    }
    std::string Order() const {
        std::string s;
        for (const CQuoteCell* c : m_cellMatrix.List(0)->ViewArray()) s += c->m_strSymbol + " ";
        return s;
    }
    std::vector<float> lasts, asks;
    std::vector<int> blinks;
    int basketEnds = 0;
    std::vector<std::string> ordersAtBasketEnd;
};

class MonitorFeedPeer : public ::testing::Test {
protected:
    MonitorFeedPeer()
        : sim({"--rate", "0", "--replay",
               std::string(std::getenv("PV_SOURCE_DIR") ? std::getenv("PV_SOURCE_DIR") : PV_SOURCE_DIR) +
                   "/tests/pricewall/data/cross-100.transcript"}),
          frame(&loop) {}

    void SetUp() override {
        ASSERT_TRUE(sim.Start()) << sim.Error();
        QuoteHubServices services;
        services.feedPortSetting = [this](const std::string& name) { return sim.PortSetting(name); };
        services.showMessage = [](const std::string&) {};
        hub = std::make_unique<CQuoteFactoryWnd>(services, &loop);
        hub->m_feedMode = 1;
        hub->m_ownerFrame = frame.GetSafeHwnd();
        hub->Create();
        ASSERT_TRUE(PumpUntil([&] { return hub->FieldPositions().pos[feed_field::kLast] == 2; }));
        monitor = std::make_unique<Monitor>(&loop);
        monitor->SetNotify(&notify);
    }
    void TearDown() override {
        monitor.reset();
        if (hub) pv::SendMessage(hub->GetSafeHwnd(), WM_QF_SHUTDOWN, 0, 0);
        hub.reset();
    }
    bool PumpUntil(const std::function<bool()>& done, int ms = 15000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < deadline) {
            loop.AdvanceTime(1000);  // a delivery pass of the hub (its 1 s timer) each round
            loop.RunPending();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        loop.RunPending();
        return done();
    }
    int Alarms() const {
        int n = 0;
        for (const auto& x : notify.notes) n += x.code == PWN_ALARM;
        return n;
    }

    FeedSimProcess sim;
    pv::FakeEventLoop loop;
    struct Frame : pv::MessageTarget {
        using pv::MessageTarget::MessageTarget;
        ~Frame() override { DestroyTarget(); }
        pv::LRESULT WndProc(pv::UINT, pv::WPARAM, pv::LPARAM) override { return 0; }
    } frame;
    std::unique_ptr<CQuoteFactoryWnd> hub;
    std::unique_ptr<Monitor> monitor;
    pricewall_test::FakeNotify notify;
};

TEST_F(MonitorFeedPeer, QuotesSortingAndTheAlarmAtTheCrossing) {
    Monitor& m = *monitor;
    m.SetQuoteFactory(hub->GetSafeHwnd());
    m.m_nRows = 20;
    for (const char* s : {"CROSS l=100", "NOVOL", "OTHER", "cross", "NOSUCH"}) ASSERT_TRUE(m.AddSymbol(s, -1)) << s;
    m.OnSortBy(ID_SORTBY_FIRST + kSortPrice);
    ASSERT_TRUE(PumpUntil([&] { return !m.lasts.empty() && m.lasts.back() == 100.5f; }));
    // One watch per symbol, however many cells show it.
    for (const char* s : {"wCROSS", "wNOVOL", "wOTHER", "wNOSUCH"}) EXPECT_EQ(sim.Control(std::string("count ") + s), "1") << s;
    // Every update in order; the extended-hours trade never arrives; the
    // open, bid and ask updates do not move the price and do not blink.
    EXPECT_EQ(m.lasts, (std::vector<float>{99, 99, 99, 100, 100.5f}));
    EXPECT_EQ(m.asks, (std::vector<float>{99.1f, 99.1f, 99.6f, 100.1f, 100.6f}));
    EXPECT_EQ(m.blinks, (std::vector<int>{4, 0, 0, 4, 4}));
    // The alarm: none at 100, one for the crossing (one for two cells).
    EXPECT_EQ(Alarms(), 1);
    EXPECT_TRUE(m.m_alarmMap.at("CROSS")->m_bLimitFired);
    // The basket end sorts the list by price: the symbol without a quote last.
    ASSERT_GT(m.basketEnds, 0);
    EXPECT_EQ(m.ordersAtBasketEnd.back(), "CROSS CROSS OTHER NOVOL NOSUCH ");
    const CQuoteCell* novol = m.m_symbolMap.at("NOVOL");
    ASSERT_TRUE(novol->m_pQuote);
    EXPECT_FLOAT_EQ(novol->m_fPctChange, 0);  // no previous close
    EXPECT_EQ(m.m_symbolMap.at("NOSUCH")->m_pQuote->last, 0);
}

} // namespace
