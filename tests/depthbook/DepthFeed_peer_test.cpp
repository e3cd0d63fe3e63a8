// The level II window's core on the quote feed's level-2 port: tools/feedsim
// sends a symbol's market makers on a watch and a line for every change; the
// host's feed reader turns them into the hub's records, the window loads
// them page by page and its rows follow the live lines.
#include "libs/depthbook/MarketBook.h"
#include "tests/support/FeedSimProcess.h"
#include "tools/depthhost/DepthFeed.h"
#include "tools/depthhost/TestHub.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

struct Handle : pv::MessageTarget {
    CMarketBook* book = nullptr;
    pv::LRESULT WndProc(pv::UINT message, pv::WPARAM, pv::LPARAM lParam) override {
        if (message == WM_DEPTHBOOK_CHANGE) return book->OnDepthbookChange(reinterpret_cast<const OLD_MKT_MAKER*>(lParam));
        return 0;
    }
};

} // namespace

TEST(DepthFeedPeer, TheWindowLoadsTheFeedsMakersAndFollowsItsLines) {
    pv::test::FeedSimProcess sim({"--rate", "200"});
    ASSERT_TRUE(sim.Start()) << sim.Error();
    ASSERT_GT(sim.Port("level2"), 0);
    CDepthFeed feed;
    ASSERT_TRUE(feed.Connect(sim.Port("level2")));
    ASSERT_TRUE(feed.Watch("IBM"));
    EXPECT_FALSE(feed.Watch("IBM\r\nwMSFT"));  // a symbol never carries a second command
    CDepthTestHub hub;
    bool complete = false;
    for (int tries = 0; tries < 50 && !complete; ++tries)
        ASSERT_GE(feed.Poll(100, [&](const OLD_MKT_MAKER& r, bool end) {
            hub.ApplyFeedRecord(nullptr, r);
            complete = complete || end;
        }), 0);
    ASSERT_TRUE(complete);
    ASSERT_GE(hub.m_makers["IBM"].size(), 20u);

    Handle handle;
    CMarketBook book;
    handle.book = &book;
    book.m_hWnd = handle.GetSafeHwnd();
    book.OnCreate();
    book.OnSize(700, 400);
    book.InitRealTime(hub.GetSafeHwnd());
    ASSERT_EQ(book.SetSymbol("IBM", 0), 1);
    EXPECT_EQ(book.GetType(), 1);
    EXPECT_EQ(book.m_nMakerCount, static_cast<int>(hub.m_makers["IBM"].size()));
    EXPECT_EQ(hub.m_pagesAsked, (std::vector<int>{0, 1}));
    // every tenth maker of the feed's book starts closed: it sorts last
    EXPECT_EQ(book.m_sortedBids.back()->state, kMakerClosed);

    // live lines: the rows change and stay in order
    int lines = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (lines < 50 && std::chrono::steady_clock::now() < deadline)
        feed.Poll(100, [&](const OLD_MKT_MAKER& r, bool) {
            hub.ApplyFeedRecord(handle.GetSafeHwnd(), r);
            ++lines;
        });
    EXPECT_GE(lines, 50);
    EXPECT_TRUE(book.m_pLastBid || book.m_pLastAsk);
    // in order up to the seconds of the times (a record that changes only
    // those is stored without moving its row)
    auto minutes = [](const CBidAsk* row) {
        CBidAsk r = *row;
        r.time[5] = r.time[6] = 0;
        return r;
    };
    for (std::size_t i = 1; i < book.m_sortedBids.size(); ++i)
        EXPECT_LE(CMarketBook::CompareBids(minutes(book.m_sortedBids[i - 1]), minutes(book.m_sortedBids[i])), 0);
    for (std::size_t i = 1; i < book.m_sortedAsks.size(); ++i)
        EXPECT_LE(CMarketBook::CompareAsks(minutes(book.m_sortedAsks[i - 1]), minutes(book.m_sortedAsks[i])), 0);
}
