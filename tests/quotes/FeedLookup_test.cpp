// The lookup connection's replies, the hub's lookups, and the level-1 queue
// under a flood.
#include "quotes/FeedSocket.h"
#include "quotes/QuoteHub.h"

#include "platform/base/EventLoop.h"
#include "support/Recorder.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using pv::test::RecorderWnd;

// A window that keeps the reply lines and story texts it is sent.
struct ReplyWnd : RecorderWnd {
    using RecorderWnd::RecorderWnd;
    std::vector<std::vector<std::string>> replies;
    std::vector<std::string> stories;
    pv::LRESULT WndProc(pv::UINT m, pv::WPARAM w, pv::LPARAM l) override {
        // Both vectors get an entry for each reply, so the same index in replies and stories
        // belongs to the same message. The strings are copied here, so the tests can read them
        // after the request is gone.
        if (m == WM_NEWS_REPLY) {
            const auto* r = reinterpret_cast<const LOOKUP_REQUEST*>(l);
            replies.push_back(r->lines);
            stories.push_back(r->storyText);
        }
        return RecorderWnd::WndProc(m, w, l);
    }
};

// Runs a hub with a lookup connection and no level-1 one. A test queues requests through the hub,
// hands reply bytes straight to socket->Receive, then runs the loop so that the finished replies
// reach the windows before they are checked.
class FeedLookupTest : public ::testing::Test {
protected:
    FeedLookupTest() : hub(QuoteHubServices{}, &loop), first(&loop), second(&loop) {
        hub.m_feedMode = 1;
        auto lookup = std::make_unique<CDTNSocket>(CDTNSocket::Mode::Lookup);
        // The raw pointer has to be taken before the move on the next line, which leaves `lookup`
        // empty. From then on the hub owns the socket, and the tests only borrow it.
        socket = lookup.get();
        hub.AttachConnections(nullptr, std::move(lookup));
    }
    // Declared ahead of the hub and the windows because they are given its address: members are
    // built in this order and destroyed in reverse, so the loop outlives them.
    pv::FakeEventLoop loop;
    CQuoteFactoryWnd hub;
    ReplyWnd first, second;
    CDTNSocket* socket = nullptr;
};

TEST_F(FeedLookupTest, RepliesMeetTheirRequestsFirstInFirstOut) {
    hub.RequestHeadlines("IBM", first.GetSafeHwnd(), 1);
    hub.RequestHeadlines("AAPL", second.GetSafeHwnd(), 1);
    // Both replies in one read, the second marker split across reads.
    socket->Receive("N,DTN,1,IBM,20261212 101500,IBM up\r\n!ENDMSG!\r\nN,DTN,2,AAPL,20261212 101600,AAPL down\r\n!ENDM");
    // Completes "!ENDM" to "!ENDMSG!". Until these bytes arrive the AAPL reply has no end, though
    // its only line is already whole.
    socket->Receive("SG!\r\n");
    loop.RunPending();
    // An assertion that stops the test, since indexing an empty vector below would be undefined
    // behaviour. The other size checks ahead of an index do the same.
    ASSERT_EQ(first.replies.size(), 1u);
    EXPECT_EQ(first.replies[0], std::vector<std::string>{"N,DTN,1,IBM,20261212 101500,IBM up"});
    ASSERT_EQ(second.replies.size(), 1u);
    EXPECT_EQ(second.replies[0][0], "N,DTN,2,AAPL,20261212 101600,AAPL down");
    EXPECT_EQ(socket->QueuedRequests(), 0u);
    // A reply with no request waiting is dropped.
    socket->Receive("stray\r\n!ENDMSG!\r\n");
    loop.RunPending();
    EXPECT_EQ(first.replies.size(), 1u);
}

TEST_F(FeedLookupTest, StoryLineFeedsBecomeBreaks) {
    hub.RequestStory("DTN", "22", first.GetSafeHwnd());
    EXPECT_EQ(socket->QueuedRequests(), 1u);
    // The story's line breaks are bare line feeds, while the lines of the protocol end in "\r\n".
    // Three story lines hold two line feeds, so two <br> are expected and none for the line end
    // after <END>.
    socket->Receive("<BEGIN>Line one\nLine two\nLine three<END>\r\n!ENDMSG!\r\n");
    loop.RunPending();
    ASSERT_EQ(first.stories.size(), 1u);
    EXPECT_EQ(first.stories[0], "Line one<br>Line two<br>Line three");
}

TEST_F(FeedLookupTest, ACancelledRequestStillTakesItsOwnReply) {
    hub.RequestHeadlines("IBM", first.GetSafeHwnd(), 1);
    hub.RequestHeadlines("MSFT", second.GetSafeHwnd(), 1);
    // Cancelling must not take the request out of the matching order. If it did, "old IBM
    // headline", the first reply to arrive, would be handed to the second window as the answer for
    // MSFT.
    hub.CancelLookups(lookup_kind::kHeadlines, first.GetSafeHwnd());
    socket->Receive("old IBM headline\r\n!ENDMSG!\r\nMSFT headline\r\n!ENDMSG!\r\n");
    loop.RunPending();
    EXPECT_TRUE(first.replies.empty());
    ASSERT_EQ(second.replies.size(), 1u);
    EXPECT_EQ(second.replies[0][0], "MSFT headline");
}

TEST_F(FeedLookupTest, HistoryPeriodsAndDays) {
    EXPECT_EQ(HistoryPeriod(3).seconds, 60);
    EXPECT_EQ(HistoryPeriod(3).maxBars, 780);
    EXPECT_EQ(HistoryPeriod(4).seconds, 300);
    EXPECT_EQ(HistoryPeriod(5).maxBars, 260);
    EXPECT_EQ(HistoryPeriod(6).seconds, 3600);
    hub.RequestIntradayHistory("IBM", 3, 0, first.GetSafeHwnd());
    hub.RequestIntradayHistory("IBM", 6, 5, second.GetSafeHwnd());
    // Both requests are for IBM, so the identifier in the lines cannot tell the replies apart;
    // only their order can. Each end line here has the identifier before the marker, and must
    // still be recognised as an end.
    socket->Receive("IBM,2026-12-11 09:31:00,1,2,3,4,5,6,7,\r\nIBM,!ENDMSG!,\r\nIBM,2026-12-11 10:00:00,1,2,3,4,5,6,7,\r\nIBM,!ENDMSG!,\r\n");
    loop.RunPending();
    ASSERT_EQ(first.replies.size(), 1u);
    EXPECT_EQ(first.replies[0][0], "IBM,2026-12-11 09:31:00,1,2,3,4,5,6,7,");
    ASSERT_EQ(second.replies.size(), 1u);
}

TEST_F(FeedLookupTest, NewsConfigurationBuildsCategoriesAndCodes) {
    // What the hub asks for right after the lookup connection is made.
    socket->QueueRequest("NCT;\r\n", lookup_kind::kNewsConfig, nullptr);
    // X1 comes before any category or major, so it has no parent and appears nowhere in the
    // result. "other,line" is skipped too, and the upper-case "MINOR" counts as a minor.
    socket->Receive("minor,X1,Orphan minor\r\ncategory,Markets\r\nmajor,DJ,Dow Jones\r\nminor,DJ1,Dow Jones Europe\r\n"
                    "minor,DJ2,Dow Jones Asia\r\ncategory,Companies\r\nmajor,BW,Business Wire\r\nother,line\r\n"
                    "MINOR,DT5,Treasuries, Most Actives, Gainers, Losers,1D,10\r\nminor,DT6,Bonds,1D,10,\r\n"
                    "minor,DT7,Notes,1D\r\n!ENDMSG!\r\n");
    loop.RunPending();
    const auto& cats = hub.NewsCategories();
    ASSERT_EQ(cats.size(), 2u);
    EXPECT_EQ(cats[0]->name, "Markets");
    ASSERT_EQ(cats[0]->codes.size(), 1u);
    EXPECT_EQ(cats[0]->codes[0]->code, "DJ");
    EXPECT_EQ(cats[0]->codes[0]->description, "Dow Jones");
    ASSERT_EQ(cats[0]->codes[0]->subCodes.size(), 2u);
    EXPECT_EQ(cats[0]->codes[0]->subCodes[1]->description, "Dow Jones Asia");
    EXPECT_EQ(cats[1]->codes[0]->major, 1);
    // The description is every field between the code and the last two.
    const auto& minors = cats[1]->codes[0]->subCodes;
    // DT5 has six fields after its code; without "1D" and "10" the first four are joined again
    // with their commas. The trailing comma after DT6 adds no field to the description, and DT7,
    // with just two fields there, still gives "Notes".
    ASSERT_EQ(minors.size(), 3u);
    EXPECT_EQ(minors[0]->code, "DT5");
    EXPECT_EQ(minors[0]->description, "Treasuries, Most Actives, Gainers, Losers");
    EXPECT_EQ(minors[1]->description, "Bonds");
    EXPECT_EQ(minors[2]->description, "Notes");
}

TEST_F(FeedLookupTest, AnErrorReplyCompletesItsRequestAndLaterRepliesKeepTheirs) {
    ReplyWnd third(&loop);
    // The error line alone has to complete this request. If the connection waited for an end line,
    // the IBM bars would be added to the AAPL reply and each later reply would go to the wrong
    // window.
    hub.RequestIntradayHistory("AAPL", 3, 1, first.GetSafeHwnd());
    hub.RequestIntradayHistory("IBM", 3, 1, second.GetSafeHwnd());
    hub.RequestHeadlines("IBM", third.GetSafeHwnd(), 1);
    // The error reply has no end line; the history reply's end line carries
    // its id and a trailing comma.
    socket->Receive("AAPL,E,!NO_DATA!,,\r\nIBM,2026-12-11 09:31:00,1,2,3,4,5,6,7,\r\nIBM,!END");
    socket->Receive("MSG!,\r\nN,DTN,1,IBM:,20261211093100,IBM up\r\n!ENDMSG!,\r\n");
    loop.RunPending();
    ASSERT_EQ(first.replies.size(), 1u);
    EXPECT_EQ(first.replies[0], std::vector<std::string>{"AAPL,E,!NO_DATA!,,"});
    ASSERT_EQ(second.replies.size(), 1u);
    EXPECT_EQ(second.replies[0], std::vector<std::string>{"IBM,2026-12-11 09:31:00,1,2,3,4,5,6,7,"});
    ASSERT_EQ(third.replies.size(), 1u);
    EXPECT_EQ(third.replies[0], std::vector<std::string>{"N,DTN,1,IBM:,20261211093100,IBM up"});
    EXPECT_EQ(socket->QueuedRequests(), 0u);
}

TEST_F(FeedLookupTest, ARequestWithoutAReplyTimesOutAndTheQueueGoesOn) {
    using namespace std::chrono;
    socket->SetReplyTimeout(seconds(30));
    hub.RequestHeadlines("IBM", first.GetSafeHwnd(), 1);
    hub.RequestHeadlines("MSFT", second.GetSafeHwnd(), 1);
    // Taken after both requests are queued, so the moments passed in below are reckoned from
    // slightly later than the requests. Checking at 29 and 31 seconds leaves room for that gap
    // around the 30-second limit, and nothing has to sleep.
    const auto start = steady_clock::now();
    socket->Receive("IBM,part of a reply that stops\r\n");
    EXPECT_FALSE(socket->ExpireRequests(start + seconds(29)));
    // Giving up at 31 seconds starts the next request's 30 seconds, so that one is due at 61 and
    // the check at 60 must still be false.
    ASSERT_TRUE(socket->ExpireRequests(start + seconds(31)));
    loop.RunPending();  // the hub takes the failed request off the queue
    EXPECT_EQ(socket->QueuedRequests(), 1u);
    EXPECT_TRUE(first.replies.empty());
    // The second request's time runs from the first one's failure.
    EXPECT_FALSE(socket->ExpireRequests(start + seconds(60)));
    // The rest of the given-up reply is dropped up to its end line; the next
    // reply is the second request's.
    socket->Receive("IBM,more of it\r\n!ENDMSG!\r\nMSFT headline\r\n!ENDMSG!\r\n");
    loop.RunPending();
    EXPECT_TRUE(first.replies.empty());
    ASSERT_EQ(second.replies.size(), 1u);
    EXPECT_EQ(second.replies[0], std::vector<std::string>{"MSFT headline"});
}

TEST_F(FeedLookupTest, AReplyOverTheCapFailsAndTheNextOneArrives) {
    hub.RequestIntradayHistory("LONG", 3, 1, first.GetSafeHwnd());
    hub.RequestHeadlines("IBM", second.GetSafeHwnd(), 1);
    const std::string bar = "LONG,2026-12-11 09:31:00,1,2,3,4,5,6,7,\r\n";
    // A bar is 41 bytes, so the block ends up as 1599 whole bars, 65559 bytes. Because it ends at
    // a line end, the end line sent later starts a line of its own.
    std::string block;
    while (block.size() < 65536) block += bar;
    // Sends at least two blocks more than the cap, so data also keeps coming after the reply has
    // failed and has to be discarded.
    for (std::size_t sent = 0; sent < LookupReplyReader::kMaxReply + 2 * block.size(); sent += block.size())
        socket->Receive(block);
    loop.RunPending();
    EXPECT_EQ(socket->QueuedRequests(), 1u);  // the long one failed and is gone
    // The first end line belongs to the failed reply and only ends the discarding. It must not
    // complete the IBM request, which waits for the second one.
    socket->Receive("LONG,!ENDMSG!,\r\nIBM headline\r\n!ENDMSG!\r\n");
    loop.RunPending();
    EXPECT_TRUE(first.replies.empty());
    ASSERT_EQ(second.replies.size(), 1u);
    EXPECT_EQ(second.replies[0], std::vector<std::string>{"IBM headline"});
}

// An update line of the default layout that reads (the connection drops
// the ones that do not): `last` in field 3, a trade time in field 17.
std::string FeedUpdateLine(const std::string& symbol, const std::string& last, char kind = 'Q') {
    // The kind is field 0 and the symbol field 1. The kind is made a string first, because adding
    // a char to a literal would move a pointer instead of joining text. Callers append the line
    // end themselves.
    return std::string(1, kind) + "," + symbol + ",," + last + ",,,100,1,,,,,,,,,,10:15:01t,";
}

TEST(FeedQueueTest, AFloodKeepsTheNewestUpdatePerSymbol) {
    CDTNSocket socket(CDTNSocket::Mode::Level1);
    std::string bytes;
    // The last check needs kFloodLimit to be a multiple of this number: only then is the last line
    // queued one of S99.
    const std::size_t symbols = 100;
    for (std::size_t i = 0; i < symbols; ++i) socket.Watch("S" + std::to_string(i));
    // Fill the queue to its limit with distinct symbols' lines, then flood.
    for (std::size_t i = 0; i < CDTNSocket::kFloodLimit; ++i)
        bytes += FeedUpdateLine("S" + std::to_string(i % symbols), std::to_string(i)) + "\n";
    socket.Receive(bytes);
    EXPECT_EQ(socket.QueuedLines(), CDTNSocket::kFloodLimit);
    for (int round = 0; round < 3; ++round) {
        bytes.clear();
        for (std::size_t i = 0; i < symbols; ++i)
            bytes += FeedUpdateLine("S" + std::to_string(i), "99999" + std::to_string(round)) + "\n";
        // A headline has no earlier line of its symbol to replace, so in a full queue it is
        // dropped. It changes neither the queue's length nor the coalesced count, which stays at 3
        // rounds of 100 lines.
        bytes += "N,DTN,1,IBM,20261212 101500,dropped while flooding\n";
        socket.Receive(bytes);
    }
    EXPECT_EQ(socket.QueuedLines(), CDTNSocket::kFloodLimit);
    EXPECT_EQ(socket.CoalescedLines(), 3 * symbols);
    // The newest line of each symbol stands where its last queued line stood.
    std::string line, last;
    std::size_t newest = 0;
    // Older lines from the filling remain in the queue; only one per symbol was overwritten, round
    // after round. So 999992 is found once per symbol and 999990 not at all.
    while (socket.TakeLine(line)) {
        if (line.find(",999992,") != std::string::npos) ++newest;
        EXPECT_EQ(line.find(",999990,"), std::string::npos);
        last = line;
    }
    EXPECT_EQ(newest, symbols);
    EXPECT_EQ(last, FeedUpdateLine("S99", "999992"));
}

TEST(FeedQueueTest, LinesSplitAcrossReadsAndOnlyFeedKinds) {
    CDTNSocket socket(CDTNSocket::Mode::Level1);
    socket.Watch("IBM");
    const std::string update = FeedUpdateLine("IBM", "100.5");
    socket.Receive(update.substr(0, 7));
    socket.Receive(update.substr(7) + "\r");
    // The leading "\n" belongs to the "\r" of the read before, and neither may remain in the
    // update. The T and n lines are not handed out, and "P,IB" is still waiting for its line end.
    socket.Receive("\nT,20261212 10:15:00\nS,SERVER CONNECTED\nn,XYZ\nP,IB");
    std::string line;
    std::vector<std::string> lines;
    while (socket.TakeLine(line)) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{update, "S,SERVER CONNECTED"}));
}

} // namespace

namespace {

TEST(FeedQueueTest, OnlyWatchedSymbolsAreKeptAndTheStateFollowsTheWatches) {
    CDTNSocket socket(CDTNSocket::Mode::Level1);
    socket.Watch("IBM");
    socket.Watch("MSFT");
    // Updates of symbols nobody watches, each one new, as hostile bytes give.
    std::string bytes;
    for (int i = 0; i < 20000; ++i) bytes += "Q,X" + std::to_string(i) + ",1,2,3,\n";
    // MSFT's line is kept with kind P just as IBM's is with Q. The lower-case "ibm" adds neither a
    // queued line nor a tracked symbol.
    bytes += FeedUpdateLine("IBM", "1") + "\n" + FeedUpdateLine("MSFT", "2", 'P') + "\n" +
             FeedUpdateLine("ibm", "3") + "\n";
    socket.Receive(bytes);
    EXPECT_EQ(socket.QueuedLines(), 2u);
    EXPECT_EQ(socket.TrackedSymbols(), 2u);
    socket.Unwatch("IBM");
    EXPECT_EQ(socket.TrackedSymbols(), 1u);
    socket.Receive(FeedUpdateLine("IBM", "4") + "\n");
    // Unwatching ends the tracking but leaves the lines already queued, so the count stays at 2
    // and the new IBM line is not added.
    EXPECT_EQ(socket.QueuedLines(), 2u);
    socket.UnwatchAll();
    EXPECT_EQ(socket.TrackedSymbols(), 0u);
}

TEST(FeedQueueTest, ALineOverTheCapIsDroppedAndTheNextOneKept) {
    CDTNSocket socket(CDTNSocket::Mode::Level1);
    socket.Watch("IBM");
    socket.Receive("Q,IBM,");
    const std::string chunk(CDTNSocket::kReadSize, '9');
    // None of these chunks holds a line end, so they all continue the one line begun above. It is
    // counted as dropped once, however many reads it took.
    for (std::size_t sent = 0; sent < 4 * FeedLineReader::kMaxLine; sent += chunk.size()) socket.Receive(chunk);
    socket.Receive("\r\n" + FeedUpdateLine("IBM", "1") + "\r\n");
    std::string line;
    ASSERT_TRUE(socket.TakeLine(line));
    EXPECT_EQ(line, FeedUpdateLine("IBM", "1"));
    EXPECT_FALSE(socket.TakeLine(line));
    EXPECT_EQ(socket.DroppedLines(), 1u);
}

TEST(FeedQueueTest, TheHubWatchesAtTheConnection) {
    pv::FakeEventLoop loop;
    CQuoteFactoryWnd hub(QuoteHubServices{}, &loop);
    hub.m_feedMode = 1;
    auto level1 = std::make_unique<CDTNSocket>(CDTNSocket::Mode::Level1);
    CDTNSocket* socket = level1.get();
    hub.AttachConnections(std::move(level1), nullptr);
    RecorderWnd w(&loop);
    QUOTE_REQUEST r = pv::test::Request("IBM", 0);
    ASSERT_EQ(pv::SendMessage(hub.GetSafeHwnd(), WM_QF_SUBSCRIBE, reinterpret_cast<pv::WPARAM>(w.GetSafeHwnd()),
                              reinterpret_cast<pv::LPARAM>(&r)),
              0);
    socket->Receive(FeedUpdateLine("IBM", "1") + "\n" + FeedUpdateLine("MSFT", "2") + "\n");
    EXPECT_EQ(socket->QueuedLines(), 1u);
    pv::SendMessage(hub.GetSafeHwnd(), WM_QF_UNSUBSCRIBE, reinterpret_cast<pv::WPARAM>(w.GetSafeHwnd()),
                    reinterpret_cast<pv::LPARAM>("IBM"));
    // The line queued earlier has not been taken, so the count stays at 1. A watch left behind by
    // the hub would make it 2.
    socket->Receive(FeedUpdateLine("IBM", "3") + "\n");
    EXPECT_EQ(socket->QueuedLines(), 1u);
}

} // namespace
