// Live quotes, sorting, the trade display and the alarms of a monitor core.
#include "tests/pricewall/support/MonitorFakes.h"

#include <gtest/gtest.h>

namespace {

using pricewall_test::MonitorFixture;

struct MonitorQuotes : ::testing::Test, MonitorFixture {
    void Set(const std::string& s, float last, float change = 0, float volume = 1000) {
        RTQUOTE& q = hub.Quote(s);
        q.last = last;
        q.change = change;
        q.volume = volume;
        q.previousClose = 100;
        q.high = std::max(q.high, last);
        q.low = q.low == 0 ? last : std::min(q.low, last);
    }
    void Move(const std::string& s, float last) {
        Set(s, last, last - 100);
        hub.Post(m->GetSafeHwnd(), s);
        loop.RunPending();
    }
    int Alarms(int type) const {
        int n = 0;
        for (const auto& x : notify.notes) n += x.code == PWN_ALARM && x.alarmType == type;
        return n;
    }
};

TEST_F(MonitorQuotes, OneSubscriptionPerSymbolAndDerivedValues) {
    Set("IBM", 110, 10, 5000);
    CQuoteCell* a = m->AddSymbol("ibm", -1);
    CQuoteCell* b = m->AddSymbol("IBM", -1);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(hub.subscribes["IBM"], 1);
    EXPECT_EQ(a->m_pQuote, b->m_pQuote);
    EXPECT_EQ(a->m_pNext, b);
    EXPECT_FLOAT_EQ(a->m_fPctChange, 10);
    EXPECT_EQ(a->m_pAlarm, b->m_pAlarm);
    EXPECT_EQ(m->GetQuoteRef("IBM"), &hub.Quote("IBM"));
    EXPECT_EQ(m->GetQuoteRef("MSFT"), nullptr);
    // Deleting one keeps the subscription and the record; the second ends both.
    m->DeleteCell(a);
    EXPECT_EQ(hub.unsubscribes["IBM"], 0);
    EXPECT_EQ(m->m_alarmMap.count("IBM"), 1u);
    m->DeleteCell(b);
    EXPECT_EQ(hub.unsubscribes["IBM"], 1);
    EXPECT_EQ(m->m_alarmMap.count("IBM"), 0u);
    EXPECT_TRUE(m->m_symbolMap.empty());
    // A symbol of 16 characters stays and is never sent.
    CQuoteCell* longOne = m->AddSymbol("ABCDEFGHIJKLMNOP", -1);
    ASSERT_TRUE(longOne);
    EXPECT_EQ(longOne->m_pQuote, nullptr);
    EXPECT_EQ(hub.subscribes.count("ABCDEFGHIJKLMNOP"), 0u);
    m->DeleteCell(longOne);
    EXPECT_EQ(hub.unsubscribes.count("ABCDEFGHIJKLMNOP"), 0u);
}

TEST_F(MonitorQuotes, BlinkOnlyWhenTheLastMoves) {
    CQuoteCell* c = m->AddSymbol("IBM", -1);  // subscribed with no last price
    Move("IBM", 100);
    EXPECT_EQ(c->m_nBlink, 4);  // the first price is a move
    for (int i = 0; i < 4; ++i) m->OnBlinkTimer();
    EXPECT_EQ(c->m_nBlink, 0);
    Move("IBM", 100);  // a trade at the same price
    EXPECT_EQ(c->m_nBlink, 0);
    m->SetOnTrade(2);
    Move("IBM", 99);
    EXPECT_EQ(c->m_nBlink, 7);
    m->SetOnTrade(3);
    Move("IBM", 98);
    EXPECT_EQ(c->m_nBlink, 0);
    m->SetOnTrade(7);
    EXPECT_EQ(m->m_nTradeMode, 0);
    EXPECT_EQ(m->m_nBlinkCount, 4);
}

TEST_F(MonitorQuotes, UpdatesMoveOneCellAndTheBasketEndSortsColumnZeroOnly) {
    m->m_cellMatrix.m_bSeparate = m->m_bSeparateLists = true;
    for (const char* s : {"A", "B", "C"}) {
        Set(s, 10);
        m->m_nCurCol = 0;
        m->AddSymbol(s, -1);
        Set(std::string(s) + "2", 10);
        m->m_nCurCol = 1;
        m->AddSymbol(std::string(s) + "2", -1);
    }
    m->m_cellMatrix.SetSortMode(kSortPrice, 0);
    m->m_cellMatrix.SetSortMode(kSortPrice, 1);
    Move("C", 20);
    EXPECT_EQ(Shown(0), (std::vector<std::string>{"C", "A", "B"}));
    Move("C2", 20);
    EXPECT_EQ(Shown(1), (std::vector<std::string>{"C2", "A2", "B2"}));
    // Two keys change without a move (the hub changes records in place).
    Set("A", 30);
    Set("A2", 30);
    pv::PostMessage(m->GetSafeHwnd(), WM_QUOTE_BASKET_END, 0, 0);
    loop.RunPending();
    EXPECT_EQ(Shown(0), (std::vector<std::string>{"A", "C", "B"}));
    EXPECT_EQ(Shown(1), (std::vector<std::string>{"C2", "A2", "B2"}));  // left for the next move
}

TEST_F(MonitorQuotes, NoMoveDuringASelectionAndClearingItReSorts) {
    for (const char* s : {"A", "B", "C"}) {
        Set(s, 10);
        m->AddSymbol(s, -1);
    }
    m->m_cellMatrix.SetSortMode(kSortPrice, 0);
    m->m_nActiveCell = 0;
    m->OnLButtonDown(2, true, false);
    ASSERT_TRUE(m->m_bSelection);
    Move("C", 50);
    EXPECT_EQ(Shown(0), (std::vector<std::string>{"A", "B", "C"}));
    m->ClearSelection();
    EXPECT_EQ(Shown(0), (std::vector<std::string>{"C", "A", "B"}));
}

TEST_F(MonitorQuotes, AChangeOfARecordNoLongerHeldIsDroppedUnread) {
    CQuoteCell* c = m->AddSymbol("IBM", -1);
    RTQUOTE* record = c->m_pQuote;
    m->DeleteCell(c);
    // The hub freed the record: a stale post must not be read.
    RTQUOTE* freed = new RTQUOTE{};
    delete freed;
    pv::PostMessage(m->GetSafeHwnd(), WM_QUOTE_CHANGE, 0, reinterpret_cast<pv::LPARAM>(freed));
    pv::PostMessage(m->GetSafeHwnd(), WM_QUOTE_CHANGE, 0, reinterpret_cast<pv::LPARAM>(record));
    pv::PostMessage(m->GetSafeHwnd(), WM_QUOTE_CHANGE, 0, 0);
    loop.RunPending();  // under the address sanitizer a read would stop here
    EXPECT_TRUE(view.cells.empty());
}

TEST_F(MonitorQuotes, ChangesDuringABulkLoadWaitForItsEnd) {
    CQuoteCell* c = m->AddSymbol("IBM", -1);
    const std::string dir = Dir();
    {
        std::FILE* f = std::fopen((dir + "/a.lst").c_str(), "wb");
        std::fputs("MSFT\nINTC\n", f);
        std::fclose(f);
    }
    int during = -1;
    progress.onStep = [&] {
        Set("IBM", 42);
        hub.Post(m->GetSafeHwnd(), "IBM");
        hub.Post(m->GetSafeHwnd(), "IBM");
        pv::PostMessage(m->GetSafeHwnd(), pv::WM_TIMER, 1, 0);
        loop.RunPending();
        if (during < 0) during = static_cast<int>(c->m_fLast);
    };
    c->m_nBlink = 3;
    ASSERT_TRUE(m->LoadSymbolList(dir + "/a.lst", 0));
    EXPECT_EQ(during, 0);  // nothing applied inside the loop
    EXPECT_FLOAT_EQ(c->m_fLast, 42);  // applied at its end, once
    EXPECT_EQ(c->m_nBlink, 3);        // one blink pass after the move set 4
}

TEST_F(MonitorQuotes, AlarmsFireOnStrictCrossingsUntilTheHostResets) {
    Set("IBM", 100);
    CQuoteCell* a = m->AddSymbol("IBM l=100 s=90", -1);
    m->AddSymbol("IBM", -1);  // a second cell: still one notification
    ASSERT_TRUE(a && a->m_pAlarm);
    Move("IBM", 100);  // equal: nothing
    EXPECT_EQ(Alarms(0), 0);
    Move("IBM", 100.5f);
    EXPECT_EQ(Alarms(0), 1);
    Move("IBM", 101);
    EXPECT_EQ(Alarms(0), 2);  // every update while it holds
    EXPECT_TRUE(a->m_pAlarm->m_bLimitFired);
    a->m_pAlarm->m_fLimit = 0;  // what the host does after reporting
    a->m_pAlarm->m_nLimitSource = -1;
    Move("IBM", 102);
    EXPECT_EQ(Alarms(0), 2);
    EXPECT_TRUE(a->m_pAlarm->IsLimitFlagSet(102));  // the flag stays while the high is above
    Move("IBM", 90);
    EXPECT_EQ(Alarms(1), 0);
    Move("IBM", 89.99f);
    EXPECT_EQ(Alarms(1), 1);
    a->m_pAlarm->m_fVolLimit = 500;
    Move("IBM", 89.98f);
    EXPECT_EQ(Alarms(2), 1);
    // Without a host the flags are set and nothing is sent.
    m->SetNotify(nullptr);
    a->m_pAlarm->m_bStopFired = false;
    Move("IBM", 89);
    EXPECT_TRUE(a->m_pAlarm->m_bStopFired);
}

TEST(MonitorAlarms, SettersAndSourceTexts) {
    CAlarmInfo r("IBM");
    std::string text = "unchanged";
    EXPECT_FALSE(r.GetLimitSource(text, 5));
    EXPECT_EQ(text, "unchanged");
    r.m_fLimit = 50;
    r.m_nLimitSource = 6;  // a calculated gainer limit
    EXPECT_TRUE(r.GetLimitSource(text, 5));
    EXPECT_EQ(text, "+ 5%");
    EXPECT_TRUE(r.GetLimitSource(text, 0));
    EXPECT_EQ(text, "% gainer");
    r.SetUserLimit(60);  // the calculated one is nearer: it stays
    EXPECT_FLOAT_EQ(r.m_fLimit, 50);
    r.SetUserLimit(40);
    EXPECT_FLOAT_EQ(r.m_fLimit, 40);
    EXPECT_EQ(r.m_nLimitSource, 50);
    EXPECT_TRUE(r.GetLimitSource(text, 5));
    EXPECT_EQ(text, "User");
    r.m_fStop = 30;
    r.m_nStopSource = 7;
    EXPECT_TRUE(r.GetStopSource(text, 3));
    EXPECT_EQ(text, "- 3%");
    r.SetUserStop(20);  // 30 is nearer a falling price
    EXPECT_FLOAT_EQ(r.m_fStop, 30);
    r.m_nStopSource = 11;
    EXPECT_TRUE(r.GetStopSource(text, 3));
    EXPECT_EQ(text, "200dy x");
    r.m_nStopSource = 17;
    EXPECT_FALSE(r.GetStopSource(text, 3));
    EXPECT_TRUE(r.IsStopFlagSet(19.9f));
    EXPECT_FALSE(r.IsStopFlagSet(20));
    float v = 0;
    EXPECT_FALSE(CAlarmInfo().GetUserLimit(v));
}

} // namespace
