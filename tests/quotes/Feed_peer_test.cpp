// The hub's feed connections against tools/feedsim: connect, watch, updates
// in order, lines split across reads, a server disconnect and reconnect, and
// the news and history lookups; and the stand-in going on sending updates
// after a client empties its watches again and again.
#include "quotes/QuoteHub.h"

#include "platform/base/EventLoop.h"
#include "tests/support/FeedSimProcess.h"
#include "support/Recorder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <thread>

namespace {

using pv::test::FeedSimProcess;
using pv::test::RecorderWnd;
using pv::test::Request;

struct ReplyWnd : RecorderWnd {
    using RecorderWnd::RecorderWnd;
    std::vector<LOOKUP_REQUEST> replies;
    pv::LRESULT WndProc(pv::UINT m, pv::WPARAM w, pv::LPARAM l) override {
        if (m == WM_NEWS_REPLY) replies.push_back(*reinterpret_cast<const LOOKUP_REQUEST*>(l));
        return RecorderWnd::WndProc(m, w, l);
    }
};

class FeedPeer : public ::testing::Test {
protected:
    explicit FeedPeer(std::vector<std::string> args = {"--rate", "0"}) : sim(std::move(args)), frame(&loop), w(&loop) {}

    void SetUp() override {
        ASSERT_TRUE(sim.Start()) << sim.Error();
        threadsBefore = Threads();
        QuoteHubServices services;
        services.feedPortSetting = [this](const std::string& name) { return sim.PortSetting(name); };
        services.showMessage = [this](const std::string& text) { messages.push_back(text); };
        hub = std::make_unique<CQuoteFactoryWnd>(services, &loop);
        hub->m_feedMode = 1;
        hub->m_ownerFrame = frame.GetSafeHwnd();
        hub->Create();
        ASSERT_TRUE(PumpUntil([&] { return !frame.Of(WM_FEED_READY).empty(); })) << "no WM_FEED_READY";
        EXPECT_EQ(hub->m_serverPolling, 0);
        EXPECT_TRUE(hub->WorkerRunning());
    }
    void TearDown() override {
        if (hub) pv::SendMessage(hub->GetSafeHwnd(), WM_QF_SHUTDOWN, 0, 0);
        hub.reset();
    }

    bool PumpUntil(const std::function<bool()>& done, int ms = 10000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < deadline) {
            loop.RunPending();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        loop.RunPending();
        return done();
    }
    void Pump(int ms) {
        PumpUntil([] { return false; }, ms);
    }
    pv::LRESULT Subscribe(pv::HWND hwnd, const std::string& symbol, int type) {
        QUOTE_REQUEST r = Request(symbol, type);
        return pv::SendMessage(hub->GetSafeHwnd(), WM_QF_SUBSCRIBE, reinterpret_cast<pv::WPARAM>(hwnd),
                               reinterpret_cast<pv::LPARAM>(&r));
    }
    std::vector<pv::WPARAM> TradeSizes(const RecorderWnd& r, const std::string& symbol) {
        std::vector<pv::WPARAM> out;
        for (const auto& m : r.Of(WM_QUOTE_CHANGE))
            if (m.symbol == symbol) out.push_back(m.wParam);
        return out;
    }
    // Emits numbered trades of `symbol` in the hub's chosen layout.
    void EmitTrades(const std::string& symbol, int first, int count) {
        for (int i = first; i < first + count; ++i)
            sim.Control("emit Q," + symbol + ",50." + std::to_string(i % 100) + ",100000," + std::to_string(i) +
                        ",51,49,50,50.02,3,4,10:00:00t,49.5,49.8,");
    }

    // The ids of this process's threads.
    static std::vector<long> Threads() {
        std::vector<long> ids;
        if (DIR* dir = opendir("/proc/self/task")) {
            while (const dirent* entry = readdir(dir))
                if (const long id = std::strtol(entry->d_name, nullptr, 10); id > 0) ids.push_back(id);
            closedir(dir);
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    FeedSimProcess sim;
    pv::FakeEventLoop loop;
    RecorderWnd frame, w;
    std::unique_ptr<CQuoteFactoryWnd> hub;
    std::vector<std::string> messages;
    std::vector<long> threadsBefore;
};

TEST_F(FeedPeer, WatchedSymbolsReachTheSubscriberInOrder) {
    ASSERT_EQ(Subscribe(w.GetSafeHwnd(), "IBM", kQuoteRequestImmediate), 0);
    ASSERT_EQ(Subscribe(w.GetSafeHwnd(), "NOSUCH", 0), 0);
    // The watch brings the summary line: the record fills.
    ASSERT_TRUE(PumpUntil([&] { return hub->FindQuote("IBM")->last > 0; }));
    EXPECT_EQ(sim.Control("watches"), "IBM");  // the feed answered "n,NOSUCH"
    // The field selection went out and its answer moved the positions.
    ASSERT_TRUE(PumpUntil([&] { return hub->FieldPositions().pos[feed_field::kLast] == 2; }));
    EmitTrades("IBM", 101, 40);
    ASSERT_TRUE(PumpUntil([&] { return TradeSizes(w, "IBM").size() >= 41; }));
    std::vector<pv::WPARAM> sizes = TradeSizes(w, "IBM");
    sizes.erase(sizes.begin());  // the summary
    std::vector<pv::WPARAM> expected;
    for (int i = 101; i < 141; ++i) expected.push_back(static_cast<pv::WPARAM>(i));
    EXPECT_EQ(sizes, expected);
    EXPECT_FLOAT_EQ(hub->FindQuote("IBM")->tradeSize, 140);
    // An unknown symbol keeps its zeroed record.
    EXPECT_FLOAT_EQ(hub->FindQuote("NOSUCH")->last, 0);
    // Leaving unwatches at the feed.
    ASSERT_EQ(Subscribe(w.GetSafeHwnd(), "MSFT", 0), 0);
    ASSERT_TRUE(PumpUntil([&] { return sim.Control("watches") == "IBM MSFT"; }));
    pv::SendMessage(hub->GetSafeHwnd(), WM_QF_UNSUBSCRIBE, reinterpret_cast<pv::WPARAM>(w.GetSafeHwnd()),
                    reinterpret_cast<pv::LPARAM>("IBM"));
    ASSERT_TRUE(PumpUntil([&] { return sim.Control("watches") == "MSFT"; }));
}

TEST_F(FeedPeer, LinesSplitAcrossReadsArriveWhole) {
    ASSERT_EQ(Subscribe(w.GetSafeHwnd(), "MSFT", kQuoteRequestImmediate), 0);
    ASSERT_TRUE(PumpUntil([&] { return hub->FieldPositions().pos[feed_field::kLast] == 2; }));
    ASSERT_TRUE(PumpUntil([&] { return !TradeSizes(w, "MSFT").empty(); }));
    sim.Control("split 7");
    EmitTrades("MSFT", 1, 20);
    ASSERT_TRUE(PumpUntil([&] { return TradeSizes(w, "MSFT").size() >= 21; }));
    std::vector<pv::WPARAM> sizes = TradeSizes(w, "MSFT");
    sizes.erase(sizes.begin());
    for (std::size_t i = 0; i < sizes.size(); ++i) EXPECT_EQ(sizes[i], i + 1);
}

TEST_F(FeedPeer, ServerDisconnectAndReconnectKeepTheWatches) {
    ASSERT_EQ(Subscribe(w.GetSafeHwnd(), "INTC", 0), 0);
    ASSERT_EQ(Subscribe(w.GetSafeHwnd(), "KES", 0), 0);
    sim.Control("rate 200");
    // Changes gather and come once a second with a basket end.
    ASSERT_TRUE(PumpUntil([&] {
        loop.AdvanceTime(1000);
        return w.Of(WM_QUOTE_BASKET_END).size() >= 2;
    }));
    sim.Control("disconnect");
    Pump(300);
    const float before = hub->FindQuote("INTC")->volume + hub->FindQuote("KES")->volume;
    Pump(300);
    EXPECT_FLOAT_EQ(hub->FindQuote("INTC")->volume + hub->FindQuote("KES")->volume, before);  // nothing meanwhile
    sim.Control("reconnect");
    ASSERT_TRUE(PumpUntil([&] {
        return hub->FindQuote("INTC")->volume + hub->FindQuote("KES")->volume > before;
    }));
    EXPECT_EQ(sim.Control("watches"), "INTC KES");
    EXPECT_TRUE(messages.empty());
}

TEST_F(FeedPeer, NewsAndHistoryLookups) {
    ReplyWnd news(&loop), chart(&loop);
    // The news configuration asked for at connect has arrived.
    ASSERT_TRUE(PumpUntil([&] { return hub->NewsCategories().size() == 2; }));
    const auto& minors = hub->NewsCategories()[0]->codes[0]->subCodes;
    ASSERT_EQ(minors.size(), 2u);
    EXPECT_EQ(minors[1]->description, "Treasuries, Most Actives, Gainers, Losers");
    hub->RequestHeadlines("IBM", news.GetSafeHwnd(), 1);
    hub->RequestIntradayHistory("IBM", 3, 0, chart.GetSafeHwnd());
    hub->RequestStory("DTN", "20001", news.GetSafeHwnd());
    ASSERT_TRUE(PumpUntil([&] { return news.replies.size() == 2 && chart.replies.size() == 1; }));
    EXPECT_EQ(news.replies[0].kind, lookup_kind::kHeadlines);
    EXPECT_EQ(news.replies[0].request, "SNT:IBM::1::100;\r\n");
    ASSERT_FALSE(news.replies[0].lines.empty());
    EXPECT_EQ(news.replies[0].lines[0].rfind("N,DTN,", 0), 0u);
    EXPECT_EQ(news.replies[1].storyText, "Story 20001<br>First paragraph of the story.<br>Second paragraph.");
    // One day of one-minute bars: 390 of them; the end line with the
    // identifier before the marker is no line of the reply.
    const auto& bars = chart.replies[0].lines;
    EXPECT_EQ(chart.replies[0].request, "HID,IBM,60,1,780,092900,160000,0,IBM,200\r\n");
    ASSERT_EQ(bars.size(), 390u);
    EXPECT_NE(bars[0].find(" 09:31:00,"), std::string::npos);
    EXPECT_NE(bars[389].find(" 16:00:00,"), std::string::npos);
    // An unknown symbol's error reply still reaches its window, in its turn.
    hub->RequestIntradayHistory("NOSUCH", 6, 2, chart.GetSafeHwnd());
    hub->RequestHeadlines("DJ", news.GetSafeHwnd(), 0);
    ASSERT_TRUE(PumpUntil([&] { return news.replies.size() == 3 && chart.replies.size() == 2; }));
    EXPECT_EQ(chart.replies[1].lines, std::vector<std::string>{"NOSUCH,E,Invalid symbol.,"});
    EXPECT_TRUE(chart.replies[1].error);
    EXPECT_EQ(news.replies[2].request, "NHT:DJ:100:;\r\n");
    EXPECT_EQ(news.replies[2].lines[0].rfind("N,DTN,", 0), 0u);
}

TEST_F(FeedPeer, AnErrorReplyThenHistoryThenNewsEachMeetTheirOwnRequest) {
    ReplyWnd failed(&loop), chart(&loop), news(&loop);
    ASSERT_TRUE(PumpUntil([&] { return hub->NewsCategories().size() == 2; }));
    // The feed answers NODATA with an error line and no end line.
    hub->RequestIntradayHistory("NODATA", 3, 1, failed.GetSafeHwnd());
    hub->RequestIntradayHistory("MSFT", 6, 1, chart.GetSafeHwnd());
    hub->RequestHeadlines("MSFT", news.GetSafeHwnd(), 1);
    ASSERT_TRUE(PumpUntil([&] { return news.replies.size() == 1; }));
    ASSERT_EQ(failed.replies.size(), 1u);
    EXPECT_EQ(failed.replies[0].lines, std::vector<std::string>{"NODATA,E,!NO_DATA!,,"});
    EXPECT_TRUE(failed.replies[0].error);
    ASSERT_EQ(chart.replies.size(), 1u);
    ASSERT_EQ(chart.replies[0].lines.size(), 6u);  // hourly bars of one day, 10:30 to 15:30
    for (const auto& bar : chart.replies[0].lines) EXPECT_EQ(bar.rfind("MSFT,", 0), 0u) << bar;
    EXPECT_EQ(news.replies[0].request, "SNT:MSFT::1::100;\r\n");
    for (const auto& line : news.replies[0].lines) EXPECT_EQ(line.rfind("N,DTN,", 0), 0u) << line;
    EXPECT_EQ(hub->Lookup()->QueuedRequests(), 0u);
}

TEST_F(FeedPeer, ShortUpdateLinesStillChangeTheRecord) {
    ASSERT_EQ(Subscribe(w.GetSafeHwnd(), "INTC", kQuoteRequestImmediate), 0);
    ASSERT_TRUE(PumpUntil([&] { return hub->FieldPositions().pos[feed_field::kLast] == 2; }));
    ASSERT_TRUE(PumpUntil([&] { return !TradeSizes(w, "INTC").empty(); }));  // the summary
    // Every update now stops after its trade time: no open, no close.
    sim.Control("shortlines 1");
    sim.Control("rate 100");
    ASSERT_TRUE(PumpUntil([&] { return TradeSizes(w, "INTC").size() >= 11; }));
    EXPECT_GT(hub->FindQuote("INTC")->previousClose, 0);  // kept from the summary
}

class FeedReplayPeer : public FeedPeer {
protected:
    FeedReplayPeer()
        : FeedPeer({"--replay", std::string(std::getenv("PV_SOURCE_DIR") ? std::getenv("PV_SOURCE_DIR") : PV_SOURCE_DIR) +
                                    "/tests/quotes/data/watch-ibm.transcript"}) {}
};

TEST_F(FeedReplayPeer, AScriptedSessionReachesTheRecord) {
    ASSERT_EQ(Subscribe(w.GetSafeHwnd(), "IBM", kQuoteRequestImmediate), 0);
    ASSERT_TRUE(PumpUntil([&] { return TradeSizes(w, "IBM").size() >= 3; }));
    EXPECT_EQ(TradeSizes(w, "IBM"), (std::vector<pv::WPARAM>{100, 500, 700}));  // not the "T" trade
    const RTQUOTE* q = hub->FindQuote("IBM");
    EXPECT_FLOAT_EQ(q->last, 101.4f);
    EXPECT_FLOAT_EQ(q->high, 102.0f);
    EXPECT_FLOAT_EQ(q->volume, 121700);
    EXPECT_EQ(q->tick, 2);
    EXPECT_EQ(q->hour, 10);
    EXPECT_EQ(q->minute, 15);
    EXPECT_NEAR(q->change, 0.4f, 1e-4);
}

class FeedTapePeer : public FeedPeer {
protected:
    FeedTapePeer() : FeedPeer({"--rate", "0", "--news-every", "1"}) {}
};

TEST_F(FeedTapePeer, NewsTapeHeadlinesWhileOn) {
    struct Tape : RecorderWnd {
        using RecorderWnd::RecorderWnd;
        std::vector<std::string> lines;
        pv::LRESULT WndProc(pv::UINT m, pv::WPARAM w, pv::LPARAM l) override {
            if (m == WM_NEWS_HEADLINE) lines.emplace_back(reinterpret_cast<const char*>(l));
            return RecorderWnd::WndProc(m, w, l);
        }
    } tape(&loop);
    ASSERT_EQ(Subscribe(w.GetSafeHwnd(), "GE", 0), 0);
    hub->SetNewsTape(tape.GetSafeHwnd(), 1);
    ASSERT_TRUE(PumpUntil([&] { return !tape.lines.empty(); }));
    EXPECT_EQ(tape.lines[0].rfind("N,DTN,", 0), 0u);
    hub->SetNewsTape(tape.GetSafeHwnd(), 0);
    Pump(100);
    const std::size_t count = tape.lines.size();
    Pump(1500);
    EXPECT_EQ(tape.lines.size(), count);
}

// Hostile bytes from the feed: memory stays within 50 MB of where it started
// and the process is idle once they stop.
class FeedHostilePeer : public FeedPeer {
protected:
    static long RssKb() {
        std::ifstream status("/proc/self/status");
        std::string word;
        while (status >> word)
            if (word == "VmRSS:") {
                long kb = 0;
                status >> kb;
                return kb;
            }
        return 0;
    }
    static double CpuSeconds() {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
    }
    void SetUp() override {
        FeedPeer::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(Subscribe(w.GetSafeHwnd(), "IBM", kQuoteRequestImmediate), 0);
        ASSERT_TRUE(PumpUntil([&] { return hub->FieldPositions().pos[feed_field::kLast] == 2; }));
        ASSERT_TRUE(PumpUntil([&] { return !TradeSizes(w, "IBM").empty(); }));
        ASSERT_TRUE(PumpUntil([&] { return hub->NewsCategories().size() == 2; }));
        Pump(200);
        m_startKb = RssKb();
    }
    // A trade of IBM still comes through, after whatever came before it.
    void ExpectATradeGetsThrough(int size) {
        EmitTrades("IBM", size, 1);
        EXPECT_TRUE(PumpUntil([&] {
            const auto sizes = TradeSizes(w, "IBM");
            return !sizes.empty() && sizes.back() == static_cast<pv::WPARAM>(size);
        }));
    }
    void ExpectMemoryNearStart() {
        EXPECT_LT(RssKb() - m_startKb, 50 * 1024) << "start " << m_startKb << " kB";
    }
    void ExpectIdle() {
        Pump(300);
        const double before = CpuSeconds();
        Pump(1000);
        EXPECT_LT(CpuSeconds() - before, 0.25);  // of one second
    }
    long m_startKb = 0;
};

TEST_F(FeedHostilePeer, RandomBytes) {
    // Random bytes, with update lines of a new random symbol each, 500,000
    // lines a second. State that kept every symbol grew 2.4 MB a second under
    // a minute of random bytes, some 25,000 new symbols a second; this sends
    // twenty times as many, so four seconds carry more new symbols than that
    // minute did and show the bound as well. PV_FEED_NOISE_SECONDS=60 runs
    // the full minute.
    const char* env = std::getenv("PV_FEED_NOISE_SECONDS");
    const int seconds = env ? std::max(1, std::atoi(env)) : 4;
    sim.Control("noise " + std::to_string(seconds));
    for (int i = 0; i < seconds * 2; ++i) {
        Pump(500);
        ExpectMemoryNearStart();
    }
    Pump(500);
    ExpectATradeGetsThrough(7);
    EXPECT_LE(hub->Level1()->TrackedSymbols(), 1u);
    ExpectMemoryNearStart();
    ExpectIdle();
}

TEST_F(FeedHostilePeer, ALineOf400MegabytesWithoutALineEnd) {
    sim.Control("longline 400");  // answered once all of it is sent
    ExpectATradeGetsThrough(8);
    EXPECT_EQ(hub->Level1()->DroppedLines(), 1u);
    ExpectMemoryNearStart();
    ExpectIdle();
}

TEST_F(FeedHostilePeer, ALookupReplyWithoutAnEnd) {
    ReplyWnd chart(&loop), news(&loop);
    hub->RequestIntradayHistory("ENDLESS", 3, 1, chart.GetSafeHwnd());
    hub->RequestHeadlines("IBM", news.GetSafeHwnd(), 1);
    // Past the cap the history request fails and leaves the queue.
    ASSERT_TRUE(PumpUntil([&] { return hub->Lookup()->QueuedRequests() == 1; }));
    Pump(1500);  // the reply goes on and is read and dropped
    ExpectMemoryNearStart();
    sim.Control("endless stop");
    // Its end line ends nothing more: the headlines meet their own request.
    ASSERT_TRUE(PumpUntil([&] { return news.replies.size() == 1; }));
    EXPECT_EQ(news.replies[0].lines[0].rfind("N,DTN,", 0), 0u);
    EXPECT_TRUE(chart.replies.empty());
    ExpectMemoryNearStart();
    ExpectIdle();
}

TEST_F(FeedPeer, ADroppedConnectionIsToldToTheOwnerFrame) {
    ASSERT_EQ(Subscribe(w.GetSafeHwnd(), "IBM", 0), 0);
    ASSERT_TRUE(PumpUntil([&] { return hub->GetFeedLink() == FeedLink::Connected; }));
    sim.Control("disconnect");
    ASSERT_TRUE(PumpUntil([&] { return hub->GetFeedLink() == FeedLink::ServerLost; }));
    sim.Control("reconnect");
    ASSERT_TRUE(PumpUntil([&] { return hub->GetFeedLink() == FeedLink::Connected; }));
    sim.Control("drop");
    ASSERT_TRUE(PumpUntil([&] { return hub->GetFeedLink() == FeedLink::Dropped; }));
    std::vector<FeedLink> states;
    for (const auto& m : frame.Of(WM_FEED_STATE)) states.push_back(static_cast<FeedLink>(m.wParam));
    EXPECT_EQ(states, (std::vector<FeedLink>{FeedLink::Connected, FeedLink::ServerLost, FeedLink::Connected,
                                             FeedLink::Dropped}));
    EXPECT_TRUE(hub->Level1()->Dropped());
}

// Threads kept off the processor, as a machine too busy to give them one
// keeps them: each gets a signal whose handler waits until Release. A thread
// that ends on its own before its signal is handled (the worker, told to
// stop, may) is not held; Count() tells how many are.
class HeldThreads {
public:
    explicit HeldThreads(const std::vector<long>& threads) {
        s_held = 0;
        if (pipe(s_pipe) != 0) return;
        struct sigaction action {};
        action.sa_handler = [](int) {
            const int saved = errno;
            s_held.fetch_add(1);
            char c;
            while (read(s_pipe[0], &c, 1) < 0 && errno == EINTR) {
            }
            errno = saved;
        };
        sigaction(SIGUSR1, &action, &m_previous);
        std::vector<long> signalled;
        for (const long id : threads)
            if (syscall(SYS_tgkill, getpid(), id, SIGUSR1) == 0) signalled.push_back(id);
        // Every signalled thread that still exists is held.
        for (;;) {
            const int held = s_held.load();
            int alive = 0;
            for (const long id : signalled)
                alive += access(("/proc/self/task/" + std::to_string(id)).c_str(), F_OK) == 0;
            if (held >= alive) break;
            std::this_thread::yield();
        }
        m_count = s_held.load();
    }
    ~HeldThreads() {
        Release();
        sigaction(SIGUSR1, &m_previous, nullptr);
    }
    int Count() const { return m_count; }
    void Release() {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (; m_count > 0; --m_count) {
            const char c = 0;
            if (write(s_pipe[1], &c, 1) != 1) break;
        }
    }

private:
    static inline int s_pipe[2] = {-1, -1};
    static inline std::atomic<int> s_held{0};
    struct sigaction m_previous {};
    std::mutex m_mutex;
    int m_count = 0;
};

// The hub goes (File > Exit stops it) while its threads (the level-1
// worker, the lookup and admin readers) cannot run: it must not wait for
// them; they end by themselves once they run again.
TEST_F(FeedPeer, TheHubGoesWithoutWaitingForItsThreads) {
    ASSERT_EQ(Subscribe(w.GetSafeHwnd(), "IBM", 0), 0);
    ASSERT_TRUE(PumpUntil([&] { return hub->GetFeedLink() == FeedLink::Connected; }));
    std::vector<long> hubThreads;
    const std::vector<long> now = Threads();
    std::set_difference(now.begin(), now.end(), threadsBefore.begin(), threadsBefore.end(),
                        std::back_inserter(hubThreads));
    ASSERT_GE(hubThreads.size(), 2u) << "the worker and the lookup reader";
    pv::SendMessage(hub->GetSafeHwnd(), WM_QF_SHUTDOWN, 0, 0);
    HeldThreads held(hubThreads);
    ASSERT_GE(held.Count(), 1) << "the readers run until the hub closes them";
    // A hub that waits is let go after a while, so that the test ends.
    std::atomic<bool> gone{false}, rescued{false};
    std::thread rescue([&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!gone && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!gone) {
            rescued = true;
            held.Release();
        }
    });
    hub.reset();
    gone = true;
    rescue.join();
    EXPECT_FALSE(rescued) << "the hub waited for its threads";
    held.Release();
    // Once they run, they end and free their connections.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Threads() != threadsBefore && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(Threads(), threadsBefore);
}

// The stand-in itself: a client that empties its watches with "S,UNWATCH ALL"
// again and again while updates are being made still gets updates of what it
// watches afterwards (the update thread once died of an empty list).
TEST(FeedStandIn, UpdatesGoOnAfterTheWatchesAreEmptiedWhileBeingMade) {
    FeedSimProcess sim({"--rate", "20000"});
    ASSERT_TRUE(sim.Start()) << sim.Error();
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<uint16_t>(sim.Port("level1")));
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at), 0);
    char buffer[1 << 16];
    std::string got;
    auto readFor = [&](int ms, bool keep) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 1) > 0) {
                const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0) return;
                if (keep) got.append(buffer, static_cast<std::size_t>(n));
            }
        }
    };
    const std::string churn = "wIBM\nwMSFT\nS,UNWATCH ALL\r\n";
    for (int i = 0; i < 600; ++i) {
        ASSERT_EQ(send(fd, churn.data(), churn.size(), MSG_NOSIGNAL), static_cast<ssize_t>(churn.size()));
        readFor(3, false);
    }
    const std::string watch = "wIBM\n";
    ASSERT_EQ(send(fd, watch.data(), watch.size(), MSG_NOSIGNAL), static_cast<ssize_t>(watch.size()));
    readFor(300, false);
    readFor(1000, true);
    close(fd);
    std::size_t updates = 0;
    for (std::size_t pos = got.find("\nQ,IBM,"); pos != std::string::npos; pos = got.find("\nQ,IBM,", pos + 1))
        ++updates;
    EXPECT_GT(updates, 100u);
}

} // namespace
