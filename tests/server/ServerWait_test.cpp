// A request's wait can always be ended: without a wait hook the program's
// wait watch is asked while a request waits, and after a Cancel (with the
// skip switch on) the host gets no further request until the switch goes off.
#include "server/KestroServer.h"
#include "server/ServerWait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/server/support/RecordingHttp.h"

namespace {

using pv::test::ReplySet;

// A transport whose requests to hosts named "stalled..." wait until the
// waiting hook gives up; every other host answers at once.
class StallingHttp : public pv::net::HttpClient {
public:
    std::vector<std::string> urls;
    pv::net::HttpResult Get(const std::string& url, const pv::net::HttpOptions& options) override {
        urls.push_back(url);
        pv::net::HttpResult r;
        if (url.find("//stalled") != std::string::npos) {
            r.status = pv::net::kErrorTimeout;
            while (options.waiting) {
                if (!options.waiting()) {
                    r.status = pv::net::kErrorCancelled;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return r;
        }
        if (url.find("//huge") != std::string::npos) {
            r.status = pv::net::kErrorReplyTooLarge;
            r.errorText = "the reply is larger than the cap";
            return r;
        }
        r.status = 200;
        r.body = ReplySet({"a"}, {{"1"}});
        return r;
    }
    pv::net::HttpResult Post(const std::string& url, const std::string&, const pv::net::HttpOptions& o) override {
        return Get(url, o);
    }
};

// Cancels on its third question; counts the questions and the ends.
struct CancellingWatch : IServerWaitWatch {
    int asked = 0;
    int ended = 0;
    std::vector<long> waited;
    bool Waiting(long ms) override {
        waited.push_back(ms);
        return ++asked % 3 != 0;
    }
    void Ended() override { ++ended; }
    std::vector<std::string> dropped;
    void ReplyDropped(const std::string& host, long long capBytes) override {
        dropped.push_back(host + " " + std::to_string(capBytes));
        if (server) SkipHostsAfterCancel(*server, true); // as the program does for the rest of the command
    }
    CKestroServer* server = nullptr;
};

struct Wait : ::testing::Test {
    StallingHttp http;
    CancellingWatch watch;
    CKestroServer server;
    void SetUp() override {
        server.SetHttpClient(&http);
        server.m_useSessions = 0;
        server.m_dataHost = "stalled.example:1";
        server.m_headlineHost = "answering.example:2";
        SetServerWaitWatch(server, &watch);
    }
    bool Query(int kind) {
        std::string call = "get_dates(1,NULL)";
        CResultSet* rs = server.Query(call, kind);
        delete rs;
        return rs != nullptr;
    }
};

TEST_F(Wait, TheWatchIsAskedWithTheTimeWaitedAndToldOfTheEnd) {
    EXPECT_FALSE(Query(kServerData));
    EXPECT_EQ(watch.asked, 3);
    EXPECT_EQ(watch.ended, 1);
    ASSERT_EQ(watch.waited.size(), 3u);
    EXPECT_LE(watch.waited[0], watch.waited[2]);
    EXPECT_EQ(server.LastFailure(), "cancelled");
    // A cancelled call is not retried after a new logon.
    EXPECT_EQ(http.urls.size(), 1u);
    // An answered request ends too; a window's own wait hook goes first.
    EXPECT_TRUE(Query(kServerHeadline));
    EXPECT_EQ(watch.ended, 2);
    int hooked = 0;
    server.SetWaitHook([&] { return ++hooked < 2; });
    EXPECT_FALSE(Query(kServerData));
    EXPECT_EQ(hooked, 2);
    EXPECT_EQ(watch.asked, 3);
}

TEST_F(Wait, AfterCancelTheSameHostIsSkippedUntilTheSwitchGoesOff) {
    struct Case {
        bool skip;
        size_t sentAfter;  // requests sent by the second call to the stalled host
    };
    for (const Case c : {Case{false, 1}, Case{true, 0}}) {
        http.urls.clear();
        SkipHostsAfterCancel(server, c.skip);
        EXPECT_FALSE(Query(kServerData));
        ASSERT_EQ(http.urls.size(), 1u);
        const int askedBefore = watch.asked;
        EXPECT_FALSE(Query(kServerData));
        EXPECT_EQ(http.urls.size(), 1u + c.sentAfter) << c.skip;
        if (c.skip) {
            EXPECT_EQ(watch.asked, askedBefore);  // no wait at all
            EXPECT_EQ(server.LastFailure(), "stalled.example:1 did not answer; skipped after Cancel");
            // Another server is still asked.
            EXPECT_TRUE(Query(kServerHeadline));
        }
        SkipHostsAfterCancel(server, false);
    }
    // Off, the host is asked again.
    http.urls.clear();
    EXPECT_FALSE(Query(kServerData));
    EXPECT_EQ(http.urls.size(), 1u);
}

// A reply over the cap gives up on its host as a Cancel does: read once, and
// the rest of the command (or of start-up, whose switch is on already) does
// not ask that host again; the watch is told once, and other hosts are still
// asked.
TEST_F(Wait, AReplyOverTheCapIsReadOnceAndItsHostSkipped) {
    server.m_dataHost = "huge.example:1";
    server.m_maxReplyBytes = 1024 * 1024;
    for (const bool startUp : {true, false}) {
        http.urls.clear();
        watch.dropped.clear();
        watch.server = startUp ? nullptr : &server;
        SkipHostsAfterCancel(server, startUp);
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(Query(kServerData));
        EXPECT_EQ(http.urls.size(), 1u) << startUp;
        EXPECT_EQ(watch.dropped, std::vector<std::string>{"huge.example:1 1048576"}) << startUp;
        EXPECT_EQ(server.LastFailure(), "huge.example:1 sent a reply of more than 1 MB; skipped after it");
        EXPECT_TRUE(Query(kServerHeadline));
        SkipHostsAfterCancel(server, false);
    }
}

TEST_F(Wait, ForgettingTheCancelledHostsLetsTheNextLogonAsk) {
    SkipHostsAfterCancel(server, true);
    EXPECT_FALSE(Query(kServerData));
    ForgetCancelledHosts(server);
    http.urls.clear();
    EXPECT_FALSE(Query(kServerData));
    EXPECT_EQ(http.urls.size(), 1u);
    EXPECT_TRUE(SkipsHostsAfterCancel(server));
}

// A stop signal (its thread switches the stop on) ends the request that
// waits at once, whoever watches it, and every later request fails without
// being sent; eased for the program's end, requests go out again but a
// stalled one waits no longer than kStopWaitMs.
TEST_F(Wait, AStopEndsTheWaitAtOnceAndRefusesTheRestUntilEased) {
    struct Reset {
        ~Reset() { ResetServerStop(); }
    } reset;
    for (const bool hooked : {false, true}) {
        ResetServerStop();
        http.urls.clear();
        std::thread stopper;
        auto stop = [&] {
            // The stop comes from another thread while the request waits.
            if (!stopper.joinable()) stopper = std::thread([] { StopServerWaits(); });
            return true;
        };
        server.SetWaitHook(hooked ? std::function<bool()>(stop) : nullptr);
        struct StoppingWatch : IServerWaitWatch {
            std::function<bool()> on;
            bool Waiting(long) override { return on(); }
            void Ended() override {}
        } stopping;
        stopping.on = stop;
        if (!hooked) SetServerWaitWatch(server, &stopping);
        EXPECT_FALSE(Query(kServerData));
        stopper.join();
        EXPECT_EQ(http.urls.size(), 1u);
        EXPECT_EQ(server.LastFailure(), "ended: the program is ending");
        // The rest of the command: nothing sent, another server neither.
        EXPECT_FALSE(Query(kServerData));
        EXPECT_FALSE(Query(kServerHeadline));
        EXPECT_EQ(http.urls.size(), 1u);
        EXPECT_EQ(server.LastFailure(), "not sent: the program is ending");
        SetServerWaitWatch(server, &watch);
        server.SetWaitHook(nullptr);
    }
    // The program's end: an answering server is asked, and a stalled one,
    // which no Cancel ends now, is given up on after a moment.
    EaseServerStop();
    EXPECT_EQ(GetServerStop(), ServerStop::ShortWaits);
    EXPECT_TRUE(Query(kServerHeadline));
    SetServerWaitWatch(server, nullptr);
    http.urls.clear();
    EXPECT_FALSE(Query(kServerData));
    EXPECT_EQ(http.urls.size(), 1u);
    // Easing is for a stop only.
    ResetServerStop();
    EaseServerStop();
    EXPECT_EQ(GetServerStop(), ServerStop::None);
}

TEST(WaitHost, HostOfUrlKeepsHostAndPortOnly) {
    EXPECT_EQ(HostOfUrl("http://u:p@127.0.0.1:81/iproc?query=x"), "127.0.0.1:81");
    EXPECT_EQ(HostOfUrl("example.com:8080"), "example.com:8080");
    EXPECT_EQ(HostOfUrl("https://h/x#y"), "h");
}

}  // namespace
