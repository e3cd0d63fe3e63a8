// The monitor bar's tab bookkeeping: attached and display orders through
// add, detach, re-attach and remove, renumbering, the id ranges, ticker
// sources, the file-reuse rule and the [Quote Monitors] keys.
#include "shell/MonitorTabs.h"

#include "shell/KestroConfig.h"
#include "fixtures/KestroConfigEnv.h"

#include <gtest/gtest.h>

#include <memory>

using namespace monitortabs;

namespace {

// Reads the docked order out as record numbers, so one comparison covers the whole order. A
// detached record is missing here but still appears in Display().
std::vector<int> Attached(const TabModel& m) {
    std::vector<int> out;
    for (int i = 0; i < m.AttachedCount(); ++i) out.push_back(m.AttachedRecord(i));
    return out;
}

std::vector<int> Display(const TabModel& m) {
    std::vector<int> out;
    for (int i = 0; i < m.DisplayCount(); ++i) out.push_back(m.DisplayRecord(i));
    return out;
}

// Monitor 1, Position 1, Monitor 2, Monitor 3 (records 0-3), all docked.
TabModel FourTabs() {
    TabModel m;
    m.Add(kQuoteMonitor);
    m.Add(kPositionMonitor);
    m.Add(kQuoteMonitor);
    m.Add(kQuoteMonitor);
    // Clears the mark after the setup, so that m_changed later tells only what the test itself
    // did.
    m.m_changed = false;
    return m;
}

TEST(MonitorTabs, NewRecordsTakeTheirKindsIdsAndJoinBothOrders) {
    TabModel m = FourTabs();
    // Each kind counts its ids in its own range, quote monitors from 3100 and position monitors
    // from 3200. The third record is the second quote monitor and so gets 3101.
    EXPECT_EQ(m.Record(0)->controlId, 3100);
    EXPECT_EQ(m.Record(1)->controlId, 3200);
    EXPECT_EQ(m.Record(2)->controlId, 3101);
    EXPECT_EQ(m.Record(3)->controlId, 3102);
    EXPECT_EQ(Attached(m), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(Display(m), (std::vector<int>{0, 1, 2, 3}));
    // A tab read as detached is in the display order only.
    const int r = m.Add(kQuoteMonitor, true, 1, 40001);
    EXPECT_EQ(Attached(m), (std::vector<int>{0, 1, 2, 3}));
    // Position 4 follows the four docked tabs, and the record takes 3103, the next free quote
    // monitor id.
    EXPECT_EQ(m.DisplayPosition(r), 4);
    EXPECT_EQ(m.Record(r)->detachBarId, 40001);
    EXPECT_EQ(m.Record(r)->tickerSource, 1);
    EXPECT_EQ(m.FindById(3103), r);
    EXPECT_EQ(m.CountOf(kQuoteMonitor), 4);
}

TEST(MonitorTabs, DetachIsRefusedForTheLeaderBoardAndALoneTab) {
    // The tab count includes the leader board, which is the last tab: four records give 5, and
    // position 4 is the leader board itself. The count passed in decides, as the first row shows:
    // it is refused although the model holds four tabs.
    struct Case {
        int active, tabCount;
        bool refused;
    } cases[] = {
        {0, 1, true},    // only the leader board
        {-1, 5, true},   // no active tab
        {4, 5, true},    // the leader board (last)
        {5, 5, true},    // past the end
        {3, 5, false},
        {0, 5, false},
    };
    for (const Case& c : cases) {
        // A fresh model for each row, because a successful detach changes the orders the next row
        // relies on.
        TabModel m = FourTabs();
        const int record = m.Detach(c.active, c.tabCount);
        EXPECT_EQ(record < 0, c.refused) << c.active << " of " << c.tabCount;
        EXPECT_EQ(m.m_changed, !c.refused);
        if (!c.refused) {
            EXPECT_TRUE(m.Record(record)->detached);
            EXPECT_EQ(m.AttachedCount(), 3);
            EXPECT_EQ(m.DisplayCount(), 4);
        }
    }
}

TEST(MonitorTabs, AReattachedTabReturnsToItsPlaceAndTheActiveTabStays) {
    TabModel m = FourTabs();
    // Detach "Monitor 2" (position 2), then "Monitor 1" (position 0).
    EXPECT_EQ(m.Detach(2, 5), 2);
    // The count is 4 now, since the first detach took one tab out of the bar.
    EXPECT_EQ(m.Detach(0, 4), 0);
    EXPECT_EQ(Attached(m), (std::vector<int>{1, 3}));
    // The user now looks at "Monitor 3" (position 1).
    int active = 1;
    // The place comes from the display order 0, 1, 2, 3. Record 0 is still detached and does not
    // count, so only record 1 stands before record 2 and the insertion point is 1.
    const int at = m.Reattach(2);
    EXPECT_EQ(at, 1);  // after "Position 1", before "Monitor 3"
    // The active position 1 is not before the insertion point 1, so it moves to 2, where record 3
    // now stands. Without this step the user would be looking at the tab just inserted.
    active = TabModel::ActiveAfterInsert(active, at);
    EXPECT_EQ(Attached(m), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(m.AttachedRecord(active), 3);
    EXPECT_EQ(m.Reattach(0), 0);
    EXPECT_EQ(Attached(m), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_FALSE(m.Record(0)->detached);
    // A docked record cannot be re-attached again.
    EXPECT_EQ(m.Reattach(0), -1);
    // An active tab before the insertion point keeps its position.
    EXPECT_EQ(TabModel::ActiveAfterInsert(0, 1), 0);
}

TEST(MonitorTabs, UndoDetachPutsTheTabBack) {
    TabModel m = FourTabs();
    const int r = m.Detach(1, 5);
    // Takes the record together with the docked position it had before the detach.
    m.UndoDetach(r, 1);
    EXPECT_EQ(Attached(m), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_FALSE(m.Record(r)->detached);
}

TEST(MonitorTabs, RemovingKeepsTheRecordAndRenumbersTheRest) {
    TabModel m = FourTabs();
    int position = 0;
    ASSERT_TRUE(m.Remove(2, &position));  // "Monitor 2"
    // The position reported is the docked one the tab had, so the caller can drop the matching
    // tab. Record numbers do not shift: record 3 remains 3 after record 2 is gone.
    EXPECT_EQ(position, 2);
    EXPECT_FALSE(m.Record(2)->present);
    EXPECT_EQ(m.FindById(3101), -1);
    EXPECT_EQ(Display(m), (std::vector<int>{0, 1, 3}));
    // The third monitor becomes "Monitor 2".
    EXPECT_EQ(m.QuoteNumbers(), (std::vector<std::pair<int, int>>{{0, 1}, {3, 2}}));
    EXPECT_EQ(DefaultTitle(kQuoteMonitor, 2), "Monitor 2");
    // A detached tab leaves only the display order.
    const int r = m.Detach(0, 4);
    ASSERT_TRUE(m.Remove(r, &position));
    // A detached tab has no place in the bar, hence -1 although the removal succeeds.
    EXPECT_EQ(position, -1);
    EXPECT_EQ(Attached(m), (std::vector<int>{1, 3}));
    // The last remaining tab stays.
    ASSERT_TRUE(m.Remove(1, &position));
    // Record 3 is the only one left in the display order, so the removal is refused.
    EXPECT_FALSE(m.Remove(3, &position));
    EXPECT_EQ(m.DisplayCount(), 1);
}

TEST(MonitorTabs, FreedIdsAreUsedAgainAndTheHundredAndFirstMonitorIsRefused) {
    TabModel m;
    for (int i = 0; i < 100; ++i) ASSERT_GE(m.Add(kQuoteMonitor), 0);
    // The hundred ids 3100 to 3199 are used up; the next number would be the first id of the
    // position monitors.
    EXPECT_EQ(m.NextId(kQuoteMonitor), -1);
    EXPECT_EQ(m.Add(kQuoteMonitor), -1);
    // The position range is untouched.
    const int p = m.Add(kPositionMonitor);
    EXPECT_EQ(m.Record(p)->controlId, 3200);
    // Only quote monitors were added up to here, so record 41 holds id 3141. The position output
    // may be null when the caller does not need it.
    ASSERT_TRUE(m.Remove(41, nullptr));
    const int r = m.Add(kQuoteMonitor);
    ASSERT_GE(r, 0);
    EXPECT_EQ(m.Record(r)->controlId, 3141);
    // A kind without an id range gets -1, the same answer as a full range.
    EXPECT_EQ(m.NextId(7), -1);
}

TEST(MonitorTabs, TickerSourcesCountInDisplayOrder) {
    TabModel m = FourTabs();
    m.Detach(0, 5);
    // Position 0 is still record 0 after its detach, because detached tabs keep their place in the
    // display order.
    EXPECT_TRUE(m.SetTickerSource(0, 1));
    EXPECT_EQ(m.Record(0)->tickerSource, 1);
    EXPECT_TRUE(m.SetTickerSource(3, 1));
    EXPECT_EQ(m.GetTickerSource(3), 1);
    EXPECT_EQ(m.GetTickerSource(1), 0);
    EXPECT_FALSE(m.SetTickerSource(4, 1));
    EXPECT_FALSE(m.SetTickerSource(-1, 1));
    // Reading past the end gives 0, while writing there is refused with false.
    EXPECT_EQ(m.GetTickerSource(9), 0);
}

TEST(MonitorTabs, AFileGoesIntoTheFirstMonitorOnlyWhileTheBarIsUntouched) {
    // The rows that allow reuse have at least one monitor, two tabs and neither flag set. Each
    // refused row breaks exactly one of these conditions.
    struct Case {
        int monitors, tabs;
        bool changed, modified, reuse;
    } cases[] = {
        {1, 2, false, false, true},  {0, 2, false, false, false}, {1, 3, false, false, false},
        {1, 2, true, false, false},  {1, 2, false, true, false},  {2, 2, false, false, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReuseFirstMonitor(c.monitors, c.tabs, c.changed, c.modified), c.reuse)
            << c.monitors << " " << c.tabs << " " << c.changed << " " << c.modified;
}

using MonitorTabSettings = KestroConfigLoad;

TEST_F(MonitorTabSettings, TheTabKeysReadAndWriteBack) {
    CKestroConfig& c = LoadWith(
        "[Quote Monitors]\r\nNum Monitors=3\r\n"
        "Type 1=0\r\nMonitor 1=/home/u/a.qmn\r\nMonitor 1 ID=0\r\nTicker Src 1=1\r\n"
        "Type 2=1\r\nMonitor 2=\r\nServer Doc 2=1\r\nServer List ID 2=77\r\n"
        "Type 3=1\r\nMonitor 3=/home/u/p.pmn\r\nMonitor 3 ID=40002\r\nServer List ID 3=9\r\n");
    std::vector<SAVED_TAB> tabs = ReadSavedTabs(c);
    ASSERT_EQ(tabs.size(), 3u);
    EXPECT_EQ(tabs[0].type, kQuoteMonitor);
    EXPECT_EQ(tabs[0].file, "/home/u/a.qmn");
    EXPECT_EQ(tabs[0].tickerSource, 1);
    EXPECT_TRUE(tabs[1].serverDoc);
    EXPECT_EQ(tabs[1].serverListId, 77);
    // The list id counts only with "Server Doc".
    EXPECT_FALSE(tabs[2].serverDoc);
    EXPECT_EQ(tabs[2].serverListId, 0);
    EXPECT_EQ(tabs[2].barId, 40002);

    // Dropping the first tab moves the others up by one, so the keys numbered 2 now belong to a
    // different tab and must be overwritten.
    tabs.erase(tabs.begin());
    tabs[0].serverListId = 78;
    WriteSavedTabs(c, tabs);
    // The ticker sources are written by a separate call, one number per tab in order; here the
    // second tab gets 1.
    WriteTickerSources(c, {0, 1});
    std::vector<SAVED_TAB> back = ReadSavedTabs(c);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].type, kPositionMonitor);
    EXPECT_EQ(back[0].file, "");
    EXPECT_EQ(back[0].serverListId, 78);
    EXPECT_EQ(back[1].file, "/home/u/p.pmn");
    EXPECT_EQ(back[1].barId, 40002);
    EXPECT_EQ(back[1].tickerSource, 1);
    // The old file had 1 under this key for another tab. The default of -1 tells a written 0 from
    // a missing key.
    EXPECT_EQ(c.GetProfileInt("Quote Monitors", "Server Doc 2", -1), 0);
    EXPECT_EQ(c.GetProfileInt("Quote Monitors", "Server List ID 2", -1), 0);
}

// A negative count reads as no tabs and a huge one stops at kMaxSavedTabs, even though the section
// holds no tab keys.
TEST_F(MonitorTabSettings, AHugeOrNegativeCountIsBounded) {
    EXPECT_EQ(ReadSavedTabs(LoadWith("[Quote Monitors]\r\nNum Monitors=-4\r\n")).size(), 0u);
    EXPECT_EQ(ReadSavedTabs(LoadWith("[Quote Monitors]\r\nNum Monitors=2000000000\r\n")).size(),
              static_cast<std::size_t>(kMaxSavedTabs));
}

}  // namespace
