// The quote hub: refusals, shared records, client slots, immediate delivery,
// the one-second pass and shut-down.
#include "quotes/QuoteHub.h"

#include "platform/base/EventLoop.h"
#include "support/Recorder.h"

#include <gtest/gtest.h>

namespace {

using pv::test::RecorderWnd;
using pv::test::Request;

// The order of these names is the order of the values in Trade and in the handwritten Q lines
// below, so a change here has to be made there too. The trade size stands under Incremental
// Volume.
constexpr const char* kHubNames =
    "S,CURRENT UPDATE FIELDNAMES,Symbol,Last,Total Volume,Incremental Volume,High,Low,Bid,Ask,Bid Size,Ask "
    "Size,Last Trade Time,Open,Close";

// Builds an update line in the order of kHubNames. Trade("IBM", 100, 10) gives
// "Q,IBM,100.00,100000,10,101.00,99.00,99.99,100.01,3,4,10:15:01t,20.00,19.50,". The letter after
// the time tells the kind of update: the tests use t for a trade, b for a bid update and T for an
// extended-hours trade.
std::string Trade(const std::string& symbol, double last, int size, const char* time = "10:15:01t") {
    char line[200];
    std::snprintf(line, sizeof line, "Q,%s,%.2f,100000,%d,%.2f,%.2f,%.2f,%.2f,3,4,%s,20.00,19.50,", symbol.c_str(),
                  last, size, last + 1, last - 1, last - 0.01, last + 0.01, time);
    return line;
}

// Runs a hub and two recording windows on one fake loop. Requests go in through Send and are
// answered at once, while the hub's notifications to windows wait in the loop until Pump, so a
// test can look at the state before and after delivery.
class QuoteHubTest : public ::testing::Test {
protected:
    // The names line goes in before any quote, so the Trade lines of every test arrive at a hub
    // that has been told their layout.
    QuoteHubTest() : hub(QuoteHubServices{}, &loop), a(&loop), b(&loop) {
        hub.m_feedMode = 1;
        hub.HandleLevel1Line(kHubNames);
    }
    // Packs the window into wParam and the request into lParam. The call returns the hub's own
    // answer, so the pointer may refer to a local of the test. Messages that carry a plain number
    // in lParam, such as the 10 of an unsubscribe-all, call pv::SendMessage directly.
    pv::LRESULT Send(pv::UINT msg, pv::HWND hwnd, const void* lParam) {
        return pv::SendMessage(hub.GetSafeHwnd(), msg, reinterpret_cast<pv::WPARAM>(hwnd),
                               reinterpret_cast<pv::LPARAM>(lParam));
    }
    // The request ends with this call, and with it the record pointer the hub put into its quote
    // field. A test that needs that pointer builds its own request.
    pv::LRESULT Subscribe(RecorderWnd& w, const std::string& symbol, int type = 0) {
        QUOTE_REQUEST r = Request(symbol, type);
        return Send(WM_QF_SUBSCRIBE, w.GetSafeHwnd(), &r);
    }
    void Pump() { loop.RunPending(); }

    // Declared first, so it is constructed before the hub and the windows that are given its
    // address, and destroyed after them.
    pv::FakeEventLoop loop;
    CQuoteFactoryWnd hub;
    RecorderWnd a, b;
};

TEST_F(QuoteHubTest, RefusesBadRequests) {
    QUOTE_REQUEST longSymbol = Request("ABCDEFGHIJKLMNOP");  // 16 characters, no terminator
    QUOTE_REQUEST empty = Request("");
    QUOTE_REQUEST good = Request("IBM");
    EXPECT_EQ(Send(WM_QF_SUBSCRIBE, a.GetSafeHwnd(), &longSymbol), -1);
    EXPECT_EQ(Send(WM_QF_SUBSCRIBE, a.GetSafeHwnd(), &empty), -1);
    // The request itself is good here and the window is missing; the next line has it the other
    // way round.
    EXPECT_EQ(Send(WM_QF_SUBSCRIBE, nullptr, &good), -1);
    EXPECT_EQ(Send(WM_QF_SUBSCRIBE, a.GetSafeHwnd(), nullptr), -1);
    EXPECT_EQ(Send(WM_QF_SETSYMBOL, a.GetSafeHwnd(), &longSymbol), -1);
    // None of the refusals above may leave a record behind.
    EXPECT_EQ(hub.WatchedCount(), 0u);
    // The setter refuses a long symbol the same way: an empty field.
    QUOTE_REQUEST cut{};
    // SetSymbol is given 17 characters, reports the failure and leaves nothing a later subscribe
    // would accept as a cut-off symbol.
    EXPECT_FALSE(cut.SetSymbol("ABCDEFGHIJKLMNOPQ"));
    EXPECT_EQ(Send(WM_QF_SUBSCRIBE, a.GetSafeHwnd(), &cut), -1);
    EXPECT_EQ(Send(WM_QF_REGISTER, nullptr, nullptr), -1);
}

// Follows one shared record from the first subscription to its release.
TEST_F(QuoteHubTest, WindowsShareOneRecordUntilTheLastLeaves) {
    QUOTE_REQUEST ra = Request("IBM"), rb = Request("IBM"), again = Request("IBM");
    ASSERT_EQ(Send(WM_QF_SUBSCRIBE, a.GetSafeHwnd(), &ra), 0);
    ASSERT_EQ(Send(WM_QF_SUBSCRIBE, b.GetSafeHwnd(), &rb), 0);
    // A repeated subscription succeeds like the first one, but must not add the window to the
    // record a second time.
    ASSERT_EQ(Send(WM_QF_SUBSCRIBE, a.GetSafeHwnd(), &again), 0);
    // The same address, not just equal contents: both windows read one record.
    EXPECT_EQ(ra.quote, rb.quote);
    EXPECT_STREQ(ra.quote->symbol, "IBM");
    hub.HandleLevel1Line(Trade("IBM", 21.5, 100));
    hub.NotifyPending();
    Pump();
    EXPECT_EQ(a.Of(WM_QUOTE_CHANGE).size(), 1u);  // its slot is there once
    // Takes the bare symbol in lParam, not a QUOTE_REQUEST. One call ends both of a's
    // subscriptions, as they are not counted per window; the record stays only because b still
    // holds it.
    Send(WM_QF_UNSUBSCRIBE, a.GetSafeHwnd(), "IBM");
    EXPECT_NE(hub.FindQuote("IBM"), nullptr);
    Send(WM_QF_UNSUBSCRIBE, b.GetSafeHwnd(), "IBM");
    EXPECT_EQ(hub.FindQuote("IBM"), nullptr);
    // The record is zeroed at release and stays readable until two ticks on.
    EXPECT_STREQ(ra.quote->symbol, "");
    RTQUOTE buffer;
    // A known pattern, so that a write into the buffer by the refused request would show.
    std::memset(&buffer, 0x5a, sizeof buffer);
    QUOTE_REQUEST copy = Request("IBM");
    // For WM_QF_GETQUOTE the caller supplies the destination through quote, whereas a subscribe
    // gets the pointer back in that field.
    copy.quote = &buffer;
    EXPECT_EQ(Send(WM_QF_GETQUOTE, nullptr, &copy), -1);
    EXPECT_EQ(reinterpret_cast<unsigned char*>(&buffer)[0], 0x5a);
}

// Window a takes slot 0 and b takes slot 1. After a leaves, b has to stay at 1, because its
// subscription is tied to that slot; c then fills the gap at 0.
TEST_F(QuoteHubTest, SlotsKeepTheirNumbersAndFreedOnesAreReused) {
    RecorderWnd c(&loop);
    EXPECT_EQ(Send(WM_QF_REGISTER, a.GetSafeHwnd(), nullptr), 0);
    EXPECT_EQ(Subscribe(b, "MSFT"), 0);  // registered implicitly
    EXPECT_EQ(hub.FindClient(b.GetSafeHwnd()), 1);
    // Frees slot 0 without moving the later ones down.
    Send(WM_QF_UNREGISTER, a.GetSafeHwnd(), nullptr);
    EXPECT_EQ(hub.FindClient(a.GetSafeHwnd()), -1);
    EXPECT_EQ(Send(WM_QF_REGISTER, c.GetSafeHwnd(), nullptr), 0);
    EXPECT_EQ(hub.FindClient(b.GetSafeHwnd()), 1);
    // b's subscription still reaches b, not the new holder of slot 0.
    hub.HandleLevel1Line(Trade("MSFT", 30, 10));
    hub.NotifyPending();
    Pump();
    EXPECT_EQ(b.Of(WM_QUOTE_CHANGE).size(), 1u);
    EXPECT_TRUE(c.Of(WM_QUOTE_CHANGE).empty());
}

TEST_F(QuoteHubTest, ImmediateFlagLastsUntilUnsubscribeAllWithTen) {
    // Window a subscribes without the flag and b with it. The flag belongs to the symbol, so a
    // also gets both changes at once.
    ASSERT_EQ(Subscribe(a, "INTC"), 0);
    ASSERT_EQ(Subscribe(b, "INTC", kQuoteRequestImmediate), 0);
    EXPECT_TRUE(hub.IsImmediate("INTC"));
    hub.HandleLevel1Line(Trade("INTC", 21.60, 300));
    hub.HandleLevel1Line(Trade("INTC", 21.61, 200));
    Pump();
    // Every change at once to every subscriber, with its trade size.
    ASSERT_EQ(a.Of(WM_QUOTE_CHANGE).size(), 2u);
    EXPECT_EQ(b.Of(WM_QUOTE_CHANGE)[1].wParam, 200u);
    // Changes delivered at once must not be left for the pass too, or the windows would get them
    // twice.
    EXPECT_EQ(hub.PendingCount(), 0u);
    // An unsubscribe-all without 10 keeps it; with 10 from any window clears it.
    RecorderWnd c(&loop);
    ASSERT_EQ(Subscribe(c, "INTC"), 0);
    // Ends c's only subscription with a null lParam, which leaves the symbol's flag alone.
    Send(WM_QF_UNSUBSCRIBE_ALL, c.GetSafeHwnd(), nullptr);
    EXPECT_TRUE(hub.IsImmediate("INTC"));
    // The 10 travels as a number in lParam. Window a had not asked for immediate delivery itself,
    // yet its call clears the flag for b as well.
    pv::SendMessage(hub.GetSafeHwnd(), WM_QF_UNSUBSCRIBE_ALL, reinterpret_cast<pv::WPARAM>(a.GetSafeHwnd()), 10);
    EXPECT_FALSE(hub.IsImmediate("INTC"));
    hub.HandleLevel1Line(Trade("INTC", 21.62, 100));
    Pump();
    EXPECT_EQ(b.Of(WM_QUOTE_CHANGE).size(), 2u);  // now gathered for the pass
    EXPECT_EQ(hub.PendingCount(), 1u);
}

// Two symbols change, IBM three times, between two passes. Window a should get one message per
// symbol and then one basket end, three in all; b, which watches only IBM, should get two.
TEST_F(QuoteHubTest, ChangesGatherPerSecondWithOneBasketEndPerWindow) {
    ASSERT_EQ(Subscribe(a, "IBM"), 0);
    ASSERT_EQ(Subscribe(a, "MSFT"), 0);
    ASSERT_EQ(Subscribe(b, "IBM"), 0);
    hub.HandleLevel1Line(Trade("IBM", 100, 10));
    hub.HandleLevel1Line(Trade("IBM", 101, 20));
    hub.HandleLevel1Line(Trade("MSFT", 30, 5));
    hub.HandleLevel1Line(Trade("IBM", 102, 30));
    Pump();
    EXPECT_TRUE(a.messages.empty());  // nothing before the pass
    hub.OnTick();
    Pump();
    ASSERT_EQ(a.messages.size(), 3u);
    EXPECT_EQ(a.messages[0].message, WM_QUOTE_CHANGE);
    EXPECT_EQ(a.messages[0].symbol, "IBM");
    EXPECT_FLOAT_EQ(a.messages[0].last, 102);  // the latest values
    // The size is that of the last trade, 30, not the sum of 10, 20 and 30.
    EXPECT_EQ(a.messages[0].wParam, 30u);
    EXPECT_EQ(a.messages[1].symbol, "MSFT");
    EXPECT_EQ(a.messages[2].message, WM_QUOTE_BASKET_END);
    // Each window's basket end closes its own run of changes, after the single IBM message here.
    ASSERT_EQ(b.messages.size(), 2u);
    EXPECT_EQ(b.messages[1].message, WM_QUOTE_BASKET_END);
    // A pass without changes posts nothing.
    hub.OnTick();
    Pump();
    EXPECT_EQ(a.messages.size(), 3u);
}

TEST_F(QuoteHubTest, NothingReachesAWindowThatLeftOrAfterShutDown) {
    ASSERT_EQ(Subscribe(a, "IBM"), 0);
    {
        // The inner scope destroys this window before the pending change is delivered. It
        // unregisters after the change came in, so delivery has to go by who is subscribed at the
        // pass.
        RecorderWnd gone(&loop);
        ASSERT_EQ(Subscribe(gone, "IBM"), 0);
        hub.HandleLevel1Line(Trade("IBM", 100, 10));
        Send(WM_QF_UNREGISTER, gone.GetSafeHwnd(), nullptr);
    }
    hub.NotifyPending();
    Pump();
    EXPECT_EQ(a.Of(WM_QUOTE_CHANGE).size(), 1u);
    // A window destroyed with posts queued never sees them.
    ASSERT_EQ(Subscribe(b, "IBM", kQuoteRequestImmediate), 0);
    // Kept from before the destruction, so that IsWindow can be asked about the old handle.
    pv::HWND bHandle = b.GetSafeHwnd();
    hub.HandleLevel1Line(Trade("IBM", 101, 10));
    // The change is already posted, since the symbol is immediate by now, but the loop has not run
    // yet.
    b.DestroyTarget();
    Pump();
    EXPECT_TRUE(b.messages.empty());
    EXPECT_FALSE(pv::IsWindow(bHandle));
    Send(WM_QF_SHUTDOWN, nullptr, nullptr);
    // Window a already holds messages from the steps above, so the check compares counts instead
    // of expecting none. Both ways to a notification are tried after it: an incoming line and a
    // tick.
    const std::size_t before = a.messages.size();
    hub.HandleLevel1Line(Trade("IBM", 102, 10));
    hub.OnTick();
    Pump();
    EXPECT_EQ(a.messages.size(), before);
}

// With server polling off and no feed mode set, the hub refuses subscriptions and stays silent
// towards its owner; the second hub keeps the polling default and announces itself.
TEST(QuoteHubModes, EndOfDayRefusesAndNeverAnnounces) {
    pv::FakeEventLoop loop;
    RecorderWnd frame(&loop), w(&loop);
    CQuoteFactoryWnd hub(QuoteHubServices{}, &loop);
    hub.m_serverPolling = 0;
    // Set before Create, so that an announcement made there would reach the frame and the empty
    // result below means something.
    hub.m_ownerFrame = frame.GetSafeHwnd();
    hub.Create();
    QUOTE_REQUEST r = Request("IBM");
    EXPECT_EQ(pv::SendMessage(hub.GetSafeHwnd(), WM_QF_SUBSCRIBE, reinterpret_cast<pv::WPARAM>(w.GetSafeHwnd()),
                              reinterpret_cast<pv::LPARAM>(&r)),
              -1);
    // A refused request gets no record pointer.
    EXPECT_EQ(r.quote, nullptr);
    loop.RunPending();
    EXPECT_TRUE(frame.Of(WM_FEED_READY).empty());
    // Server polling announces the hub at once.
    CQuoteFactoryWnd polling(QuoteHubServices{}, &loop);
    polling.m_ownerFrame = frame.GetSafeHwnd();
    polling.Create();
    loop.RunPending();
    ASSERT_EQ(frame.Of(WM_FEED_READY).size(), 1u);
    EXPECT_EQ(frame.Of(WM_FEED_READY)[0].wParam, reinterpret_cast<pv::WPARAM>(polling.GetSafeHwnd()));
    // The first hub still exists here, so the global follows the hub created last.
    EXPECT_EQ(g_pQuoteFactory, &polling);
}

TEST_F(QuoteHubTest, TradesReachTheTickerOncePerPendingSecond) {
    struct Tape : RecorderWnd {
        using RecorderWnd::RecorderWnd;
        // Items are copied while the message is handled, so the checks do not depend on how long
        // the sender keeps the object behind lParam.
        std::vector<CTickerData> items;
        pv::LRESULT WndProc(pv::UINT m, pv::WPARAM, pv::LPARAM l) override {
            if (m == WM_NEWTICKERITEM) items.push_back(*reinterpret_cast<CTickerData*>(l));
            return 0;
        }
    } tape(&loop);
    Send(WM_QF_SETTICKER, tape.GetSafeHwnd(), nullptr);
    ASSERT_EQ(Subscribe(a, "IBM"), 0);
    pv::SendMessage(hub.GetSafeHwnd(), WM_QF_SETTICKERFLAG, reinterpret_cast<pv::WPARAM>(a.GetSafeHwnd()), 1);
    // The bid update makes IBM pending. The trade of 20 that follows finds it pending already and
    // sends no item either. NotifyPending clears that state, so the trade of 30 makes IBM pending
    // afresh and is sent, while the trade of 40 is not. One item of size 30 remains.
    hub.HandleLevel1Line(Trade("IBM", 100, 10, "10:00:00b"));  // a bid update: no trade item
    hub.HandleLevel1Line(Trade("IBM", 101, 20));
    hub.NotifyPending();
    hub.HandleLevel1Line(Trade("IBM", 102, 30));
    hub.HandleLevel1Line(Trade("IBM", 103, 40));
    // Checked without Pump: the tape gets its items during HandleLevel1Line and not through the
    // loop.
    ASSERT_EQ(tape.items.size(), 1u);  // only the update that made it pending, and it was no trade
    EXPECT_EQ(tape.items[0].m_nKind, 0);
    EXPECT_FLOAT_EQ(tape.items[0].m_fTradeSize, 30);
    EXPECT_STREQ(tape.items[0].m_strSymbol, "IBM");
}

TEST_F(QuoteHubTest, BidAskChangesReachTheTickerWhileItsFlagIsSet) {
    struct Tape : RecorderWnd {
        using RecorderWnd::RecorderWnd;
        // Keeps wParam beside the item, since this test checks it too.
        std::vector<std::pair<pv::WPARAM, CTickerData>> items;
        pv::LRESULT WndProc(pv::UINT m, pv::WPARAM w, pv::LPARAM l) override {
            if (m == WM_NEWTICKERITEM) items.emplace_back(w, *reinterpret_cast<CTickerData*>(l));
            return 0;
        }
    } tape(&loop);
    Send(WM_QF_SETTICKER, tape.GetSafeHwnd(), nullptr);
    ASSERT_EQ(Subscribe(a, "IBM"), 0);
    pv::SendMessage(hub.GetSafeHwnd(), WM_QF_SETTICKERFLAG, reinterpret_cast<pv::WPARAM>(a.GetSafeHwnd()), 1);
    // Only the bid size is left open, so two lines made from this differ in nothing else.
    const char* sizes = "Q,IBM,20.00,100000,0,21.00,19.00,19.99,20.01,%d,4,10:15:01b,20.00,19.50,";
    char line[200];
    std::snprintf(line, sizeof line, sizes, 3);
    hub.HandleLevel1Line(line);  // the first quote: prices and sizes new
    hub.NotifyPending();
    EXPECT_TRUE(tape.items.empty());  // the flag is off: no bid/ask items
    // Turned on only after the first quote has been handled, so the item below can only come from
    // the second line.
    hub.m_bidAskTicker = 1;
    std::snprintf(line, sizeof line, sizes, 7);  // only the bid size moves
    hub.HandleLevel1Line(line);
    ASSERT_EQ(tape.items.size(), 1u);
    EXPECT_EQ(tape.items[0].first, 1u);
    EXPECT_EQ(tape.items[0].second.m_nKind, 1);
    EXPECT_EQ(tape.items[0].second.m_nQuoteChange, 2);
    EXPECT_EQ(tape.items[0].second.m_nTick, 0);
    // The size arrives as it stood in the line, 7, unlike the sizes of polled rows, which are
    // multiplied by 100.
    EXPECT_FLOAT_EQ(tape.items[0].second.m_fBidSize, 7);
}

TEST_F(QuoteHubTest, LevelOneLinesAreTakenFiveHundredAtATime) {
    auto level1 = std::make_unique<CDTNSocket>(CDTNSocket::Mode::Level1);
    // The hub takes ownership in the next call; this pointer is for feeding bytes and counting
    // lines while the hub lives.
    CDTNSocket* socket = level1.get();
    hub.AttachConnections(std::move(level1), nullptr);
    // Subscribing comes after attaching and before the bytes, because the connection drops trades
    // of symbols that are not watched.
    ASSERT_EQ(Subscribe(a, "IBM"), 0);
    // The connection reads the lines by the layout its names line chose.
    std::string bytes = std::string(kHubNames) + "\r\n";
    // 1199 trades and the names line make 1200 queued lines. Each price is a cent above the one
    // before, so the final price shows that the lines were taken in order down to the last.
    for (int i = 0; i < 1199; ++i)
        bytes += Trade("IBM", 100 + i * 0.01, 1) + "\r\n";
    socket->Receive(bytes);
    EXPECT_EQ(socket->QueuedLines(), 1200u);
    // Sent directly, so exactly one pass runs: 1200 less 500 leaves 700. Two more passes take 500
    // and then 200.
    pv::SendMessage(hub.GetSafeHwnd(), WM_FEED_LINES, 0, 0);
    EXPECT_EQ(socket->QueuedLines(), 700u);
    loop.RunPending();  // the two further passes it posted to itself (and the one Receive posted)
    EXPECT_EQ(socket->QueuedLines(), 0u);
    // The last trade has i = 1198, which gives 100 + 11.98.
    EXPECT_NEAR(hub.FindQuote("IBM")->last, 111.98f, 0.001);
}

// What the level-1 connection hands the hub: only lines the hub can use.
// Lines that cannot be read are dropped on the reading thread and counted;
// lines that read but change nothing are dropped uncounted.
TEST(Level1Lines, LinesThatCannotBeReadAreDroppedWhereTheyAreRead) {
    // The two flags give three outcomes: queued, dropped without a count, and dropped as bad. No
    // case sets both, as a bad line never reaches the queue.
    const struct {
        const char* name;
        std::string line;
        bool queued;
        bool bad;
    } cases[] = {
        {"a trade of a watched symbol", Trade("IBM", 101, 5), true, false},
        {"the names line", kHubNames, true, false},
        {"the feed's server lost", "S,SERVER DISCONNECTED", true, false},
        {"the feed's server back", "S,SERVER CONNECTED", true, false},
        {"a headline", "N,DTN,22,IBM,20261211 101500,IBM shares move", true, false},
        {"another system line",
         "S,STATS,66.112.156.226,60002,1300,0,4,0,0,0,Dec 11 9:35PM,Dec 11 10:16AM,Connected", false, false},
        {"another kind of line", "T,20261211 10:15:01", false, false},
        {"a trade of a symbol not watched", Trade("MSFT", 101, 5), false, false},
        {"an extended-hours trade", Trade("IBM", 101, 5, "10:15:01T"), false, false},
        {"bytes without a kind", "\x93\xff\x01garbage", false, true},
        {"a kind without its comma", "Qxyz,IBM", false, true},
        {"a line of one letter", "S", false, true},
        {"a price that is not a number", "Q,IBM,1x1,100000,5,2,1,1,1,3,4,10:15:01t,20,19,", false, true},
        {"a trade time that is not one", "Q,IBM,101,100000,5,2,1,1,1,3,4,1x:15:01t,20,19,", false, true},
        {"an update that stops before its trade time", "Q,IBM,101,100000,5", false, true},
        {"a symbol too long for a record",
         "Q," + std::string(40, 'I') + ",101,1,1,1,1,1,1,1,1,10:15:01t,1,1,", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDTNSocket level1(CDTNSocket::Mode::Level1);
        level1.Watch("IBM");
        // The over-long symbol is watched as well; otherwise its line could be dropped merely as
        // unwatched and the length check would go untested.
        level1.Watch(std::string(40, 'I'));
        level1.Receive(std::string(kHubNames) + "\r\n");
        std::string names;
        // The names line is queued for the hub like any usable line, so it is taken out first.
        // Left there, the TakeLine below would return it instead of the case's line.
        ASSERT_TRUE(level1.TakeLine(names));
        level1.Receive(c.line + "\r\n");
        std::string line;
        EXPECT_EQ(level1.TakeLine(line), c.queued);
        if (c.queued) EXPECT_EQ(line, c.line);
        EXPECT_EQ(level1.BadLines(), c.bad ? 1u : 0u);
    }
    // Headlines only while the hub shows a news tape.
    CDTNSocket level1(CDTNSocket::Mode::Level1);
    // The same headline is queued in the table above, where this setting is left at its default.
    // Here it is dropped and not counted as bad.
    level1.SetHeadlinesWanted(false);
    level1.Receive("N,DTN,22,IBM,20261211 101500,IBM shares move\r\n");
    EXPECT_EQ(level1.QueuedLines(), 0u);
    EXPECT_EQ(level1.BadLines(), 0u);
}

// The count of lines that could not be read goes to the message log from
// the one-second pass, at most once a minute, with what came since the last
// line; nothing is logged while no bad line comes.
TEST(Level1Lines, BadLinesAreLoggedAtMostOnceAMinute) {
    pv::FakeEventLoop loop;
    std::time_t now = 1000;
    std::vector<std::string> logged;
    QuoteHubServices services;
    // Captures the local clock by reference, so setting now before a pass moves the hub's time
    // without waiting.
    services.now = [&] { return now; };
    services.logLine = [&](const std::string& text) { logged.push_back(text); };
    CQuoteFactoryWnd hub(services, &loop);
    hub.m_feedMode = 1;
    hub.m_serverPolling = 0;
    auto owned = std::make_unique<CDTNSocket>(CDTNSocket::Mode::Level1);
    CDTNSocket* level1 = owned.get();
    hub.AttachConnections(std::move(owned), nullptr);
    // A pass with nothing to report must not start the minute: the first row below is at the same
    // time, 1000, and still logs.
    hub.OnTick();
    EXPECT_TRUE(logged.empty());
    // Each junk line ends in a bare line feed, which is enough to end a line here.
    const auto junk = [&](int lines) {
        for (int i = 0; i < lines; ++i)
            level1->Receive("\x01\x02 junk\n");
    };
    // The 3 and 4 lines at 1001 and 1059 fall within a minute of the log at 1000, so they are held
    // and come out as 7 at 1060, a pass that brings no new ones. At 1201 the last log is 141
    // seconds old and a single line is logged at once; the 2 at 1202 are held again.
    const struct {
        std::time_t at;
        int junk;           // bad lines that came before the pass
        const char* logged; // the line the pass logs, or null
    } passes[] = {
        {1000, 5, "Quote feed: lines dropped that could not be read: 5"},
        {1001, 3, nullptr},
        {1059, 4, nullptr},
        {1060, 0, "Quote feed: lines dropped that could not be read: 7"},
        {1200, 0, nullptr},
        {1201, 1, "Quote feed: lines dropped that could not be read: 1"},
        {1202, 2, nullptr},
    };
    for (const auto& p : passes) {
        SCOPED_TRACE(p.at);
        now = p.at;
        junk(p.junk);
        // Emptied before each pass, so a row sees only what its own pass logged.
        logged.clear();
        hub.OnTick();
        if (p.logged)
            EXPECT_EQ(logged, std::vector<std::string>{p.logged});
        else
            EXPECT_TRUE(logged.empty());
    }
}

} // namespace
