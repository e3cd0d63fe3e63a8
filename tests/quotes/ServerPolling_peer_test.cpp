// Server polling of quotes and alarms against the stand-in server.
#include "quotes/QuoteHub.h"

#include "lists/ISList.h"

#include "platform/base/EventLoop.h"
#include "server/KestroServer.h"
#include "server/ResultSet.h"
#include "support/Recorder.h"
#include "tests/support/LoggedOnPeer.h"
#include "tests/support/StandinSuite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

using pv::test::RecorderWnd;
using pv::test::Request;

class ServerPollingPeer : public LoggedOnPeer {
protected:
    void SetUp() override {
        LoggedOnPeer::SetUp();
        if (HasFatalFailure()) return;
        QuoteHubServices services;
        services.query = [this](const std::string& call) {
            std::string text = call;
            return std::unique_ptr<CResultSet>(server.Query(text, kServerData));
        };
        services.alarmsEnabled = [] { return true; };
        services.isAlarmEnabled = [](int id) { return id != 7; };
        services.loadAlarmNotify = [this](const CResultSet& rs) { alarmKinds = rs.GetStoredRowCount(); };
        services.workstationId = [] { return 42; };
        services.now = [this] { return clock; };
        hub = std::make_unique<CQuoteFactoryWnd>(services, &loop);
        hub->m_ownerFrame = frame.GetSafeHwnd();
        hub->m_alertsBoard = board.GetSafeHwnd();
        hub->Create();
        loop.RunPending();
        ASSERT_EQ(frame.Of(WM_FEED_READY).size(), 1u);
    }
    void TearDown() override {
        if (hub) pv::SendMessage(hub->GetSafeHwnd(), WM_QF_SHUTDOWN, 0, 0);
    }
    std::vector<std::string> Calls() const {
        std::vector<std::string> out;
        for (const auto& r : standin_->Calls()) out.push_back(r.call);
        return out;
    }
    pv::LRESULT Subscribe(const std::string& symbol, int type = 0) {
        QUOTE_REQUEST r = Request(symbol, type);
        return pv::SendMessage(hub->GetSafeHwnd(), WM_QF_SUBSCRIBE, reinterpret_cast<pv::WPARAM>(w.GetSafeHwnd()),
                               reinterpret_cast<pv::LPARAM>(&r));
    }

    pv::FakeEventLoop loop;
    RecorderWnd frame{&loop}, board{&loop}, w{&loop};
    std::unique_ptr<CQuoteFactoryWnd> hub;
    std::time_t clock = 1765000000;
    int alarmKinds = 0;
};

TEST_F(ServerPollingPeer, StartRefreshesWaitingSymbolsAndTheTickPollsUpdates) {
    ASSERT_EQ(Subscribe("IBM"), 0);
    ASSERT_EQ(Subscribe("MSFT", kQuoteRequestImmediate), 0);
    EXPECT_TRUE(Calls().empty());  // waiting for the start
    ASSERT_EQ(hub->StartServerPolling(), 1);
    EXPECT_GT(alarmKinds, 0);
    const int list = hub->GetServerList().Instance();
    const std::vector<std::string> expected = {
        "wp_lookup('Alarms')", "wp_work_list_clear(0)", "wp_work_list_add(" + std::to_string(list) + ",'~','IBM~MSFT')",
        "wp_work_list_view_qs(" + std::to_string(list) + ",'QUOTE_REFRESH')", "wp_work_list_view_qs(NULL,'ALARM_REFRESH')"};
    EXPECT_EQ(Calls(), expected);
    const RTQUOTE* ibm = hub->FindQuote("IBM");
    ASSERT_NE(ibm, nullptr);
    EXPECT_STREQ(ibm->symbol, "IBM");
    EXPECT_GT(ibm->last, 0.0001f);
    EXPECT_GT(ibm->previousClose, 0.0001f);
    EXPECT_GT(ibm->date, 20000000);
    loop.RunPending();
    EXPECT_TRUE(w.Of(WM_QUOTE_CHANGE).empty());  // a refresh delivers nothing
    // Alarms: this workstation's and workstation 0's reach the board, another's not.
    const auto events = board.Of(WM_ALARM_EVENT);
    ASSERT_GE(events.size(), 1u);
    for (const auto& e : events) {
        const auto* alarm = reinterpret_cast<const ALARM_EVENT*>(e.lParam);
        EXPECT_NE(alarm->direction, 0);
        EXPECT_EQ(alarm->description[127], '\0');
        if (std::string(alarm->symbol) == "IBM") {
            EXPECT_EQ(alarm->quote, ibm);
        }
    }
    EXPECT_EQ(board.Of(WM_ALARM_LOADALL).size(), 1u);

    // Within the minute the tick does not poll; once it has passed it does.
    standin_->ClearLog();
    clock += 30;
    loop.AdvanceTime(1000);
    EXPECT_TRUE(Calls().empty());
    clock += 60 * 5;  // prices move every five seconds at the stand-in
    loop.AdvanceTime(1000);
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "wp_work_list_view_qs(" + std::to_string(list) + ",'ALARM_UPDATES')",
                           "wp_work_list_view_qs(" + std::to_string(list) + ",'QUOTE_UPDATES')"}));
}

// The session logged off: the hub sends the server nothing (no poll, no
// subscription or release of a symbol) until it resumes, which sends every
// symbol subscribed now, those of the pause too, and polls at once.
TEST_F(ServerPollingPeer, APauseSendsNothingAndTheResumeSendsEverySymbol) {
    ASSERT_EQ(Subscribe("IBM"), 0);
    ASSERT_EQ(Subscribe("MSFT"), 0);
    ASSERT_EQ(hub->StartServerPolling(), 1);
    const int list = hub->GetServerList().Instance();
    hub->PauseServerPolling();
    standin_->ClearLog();
    clock += 600;
    loop.AdvanceTime(3000);
    ASSERT_EQ(Subscribe("AAPL"), 0);
    pv::SendMessage(hub->GetSafeHwnd(), WM_QF_UNSUBSCRIBE, reinterpret_cast<pv::WPARAM>(w.GetSafeHwnd()),
                    reinterpret_cast<pv::LPARAM>("MSFT"));
    EXPECT_EQ(hub->PollQuotes(0), 1);
    EXPECT_TRUE(Calls().empty());
    ASSERT_NE(hub->FindQuote("AAPL"), nullptr); // the record is there, waiting

    hub->ResumeServerPolling();
    const std::vector<std::string> calls = Calls();
    ASSERT_GE(calls.size(), 2u);
    const std::string add = "wp_work_list_add(" + std::to_string(list) + ",'~',";
    const auto added =
        std::find_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(add, 0) == 0; });
    ASSERT_NE(added, calls.end());
    EXPECT_NE(added->find("AAPL"), std::string::npos);
    EXPECT_NE(added->find("IBM"), std::string::npos);
    EXPECT_EQ(added->find("MSFT"), std::string::npos);
    EXPECT_NE(std::find(calls.begin(), calls.end(),
                        "wp_work_list_view_qs(" + std::to_string(list) + ",'QUOTE_REFRESH')"),
              calls.end());
    // And the tick polls again.
    standin_->ClearLog();
    clock += 600;
    loop.AdvanceTime(1000);
    const std::vector<std::string> polled = Calls();
    EXPECT_NE(std::find(polled.begin(), polled.end(),
                        "wp_work_list_view_qs(" + std::to_string(list) + ",'QUOTE_UPDATES')"),
              polled.end());
}

TEST_F(ServerPollingPeer, AlarmsPostedBeforeTheHubGoesStayReadable) {
    ASSERT_EQ(hub->StartServerPolling(), 1);
    hub.reset();  // the program stops with the board's messages still queued
    loop.RunPending();
    const auto events = board.Of(WM_ALARM_EVENT);
    ASSERT_GE(events.size(), 1u);
    for (const auto& e : events) {
        const auto* alarm = reinterpret_cast<const ALARM_EVENT*>(e.lParam);
        EXPECT_GT(std::strlen(alarm->symbol), 0u);
        EXPECT_EQ(alarm->quote, nullptr);  // the hub's quotes went with it
    }
}

TEST_F(ServerPollingPeer, PricesMoveBetweenPollsAndNewSymbolsArePolledAtOnce) {
    ASSERT_EQ(hub->StartServerPolling(), 1);
    standin_->ClearLog();
    ASSERT_EQ(Subscribe("INTC", kQuoteRequestImmediate), 0);
    const int list = hub->GetServerList().Instance();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"wp_work_list_add(" + std::to_string(list) + ",'~','INTC')",
                                                 "wp_work_list_view_qs(" + std::to_string(list) + ",'QUOTE_UPDATES')"}));
    // Its first quote came before the subscription was complete: it waits
    // for the pass.
    loop.RunPending();
    EXPECT_TRUE(w.Of(WM_QUOTE_CHANGE).empty());
    loop.AdvanceTime(1000);
    ASSERT_EQ(w.Of(WM_QUOTE_CHANGE).size(), 1u);
    EXPECT_EQ(w.Of(WM_QUOTE_BASKET_END).size(), 1u);
    const float first = hub->FindQuote("INTC")->last;
    EXPECT_GT(first, 0.0001f);
    // Wait for the stand-in's next price step and poll again.
    float later = first;
    for (int i = 0; i < 40 && later == first; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        hub->PollQuotes(0);
        later = hub->FindQuote("INTC")->last;
    }
    EXPECT_NE(later, first);
    loop.RunPending();
    EXPECT_GE(w.Of(WM_QUOTE_CHANGE).size(), 2u);  // immediate from now on, at each changed row
    EXPECT_EQ(w.Of(WM_QUOTE_BASKET_END).size(), 1u);
    // Leaving takes the symbol off the server list: one by one, or, when
    // more leave than stay watched, by emptying the list and sending the rest.
    RecorderWnd other(&loop);
    QUOTE_REQUEST r = Request("ZEL");
    pv::SendMessage(hub->GetSafeHwnd(), WM_QF_SUBSCRIBE, reinterpret_cast<pv::WPARAM>(other.GetSafeHwnd()),
                    reinterpret_cast<pv::LPARAM>(&r));
    standin_->ClearLog();
    pv::SendMessage(hub->GetSafeHwnd(), WM_QF_UNSUBSCRIBE, reinterpret_cast<pv::WPARAM>(w.GetSafeHwnd()),
                    reinterpret_cast<pv::LPARAM>("INTC"));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"wp_work_list_delete(" + std::to_string(list) + ",'~','INTC')"}));
    standin_->ClearLog();
    pv::SendMessage(hub->GetSafeHwnd(), WM_QF_UNSUBSCRIBE_ALL, reinterpret_cast<pv::WPARAM>(other.GetSafeHwnd()), 0);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"wp_work_list_clear(" + std::to_string(list) + ")"}));
}

// The hub's server quote list takes its number from the same allocator as
// the user's lists: subscribing, unsubscribing and a backup-server switch
// (every symbol sent again) never touch the user's active, work or history
// lists.
TEST_F(ServerPollingPeer, TheQuoteListNeverSharesANumberWithTheUsersLists) {
    CKestroServer* previous = CISList::SetServer(&server);
    CISList::s_nextInstanceId = 2;
    CISList active, work, history;
    ASSERT_TRUE(active.Load(14, true));
    ASSERT_TRUE(work.AddSymbol("TRIB", false));
    history = active;
    history.m_instanceId = -1;
    ASSERT_TRUE(history.Merge(active.m_instanceId, 0));
    auto symbolsOf = [this](const CISList& list) {
        std::vector<std::string> out;
        server.GetWorkListSymbols(&out, list.m_instanceId);
        return out;
    };
    const auto activeBefore = symbolsOf(active), workBefore = symbolsOf(work), historyBefore = symbolsOf(history);
    ASSERT_FALSE(activeBefore.empty());
    ASSERT_EQ(workBefore, (std::vector<std::string>{"TRIB"}));

    ASSERT_EQ(Subscribe("IBM"), 0);
    ASSERT_EQ(hub->StartServerPolling(), 1);
    // A chart of a symbol of the user's list comes and goes.
    ASSERT_EQ(Subscribe(activeBefore.front(), kQuoteRequestImmediate), 0);
    ASSERT_EQ(Subscribe("I:DJI", kQuoteRequestImmediate), 0);
    pv::SendMessage(hub->GetSafeHwnd(), WM_QF_UNSUBSCRIBE, reinterpret_cast<pv::WPARAM>(w.GetSafeHwnd()),
                    reinterpret_cast<pv::LPARAM>(activeBefore.front().c_str()));
    pv::SendMessage(hub->GetSafeHwnd(), WM_QF_UNSUBSCRIBE, reinterpret_cast<pv::WPARAM>(w.GetSafeHwnd()),
                    reinterpret_cast<pv::LPARAM>("IBM"));
    ASSERT_EQ(hub->ResendAllSymbols(), 1);  // what the main frame does after a switch
    hub->PollQuotes(1);

    const int quotes = hub->GetServerList().Instance();
    ASSERT_GT(quotes, 0);
    for (const CISList* list : {&active, &work, &history}) EXPECT_NE(list->m_instanceId, quotes);
    EXPECT_NE(active.m_instanceId, work.m_instanceId);
    EXPECT_NE(active.m_instanceId, history.m_instanceId);
    EXPECT_EQ(symbolsOf(active), activeBefore);
    EXPECT_EQ(symbolsOf(work), workBefore);
    EXPECT_EQ(symbolsOf(history), historyBefore);
    std::vector<std::string> quoteSymbols;
    server.GetWorkListSymbols(&quoteSymbols, quotes);
    EXPECT_EQ(quoteSymbols, (std::vector<std::string>{"I:DJI"})); // an index symbol read whole
    // A list made after the hub's still gets a number of its own.
    CISList later;
    later.EnsureInstance();
    EXPECT_GT(later.m_instanceId, quotes);
    for (CISList* list : {&active, &work, &history, &later}) list->ReleaseInstance();
    CISList::SetServer(previous);
}

} // namespace
