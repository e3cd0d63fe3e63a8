// The main frame's timers on a fake clock (the start-up trendline analysis,
// the DDE refresh, the return from the backup host, the server log), and the
// frame's decisions on handed-over documents, snapshot names, link addresses
// and the custom report call.
#include "shell/FrameMessages.h"
#include "shell/FrameTimers.h"

#include "platform/base/EventLoop.h"
#include "server/KestroServer.h"
#include "tests/platform_base/support/TempDir.h"

#include <gtest/gtest.h>

#include <deque>
#include <sys/stat.h>

namespace {

// The frame's handle: hands its timers to the core.
class FrameStub : public pv::MessageTarget {
public:
    explicit FrameStub(pv::EventLoop* loop) : pv::MessageTarget(loop) {}
    ~FrameStub() override { DestroyTarget(); }
    pv::LRESULT WndProc(pv::UINT message, pv::WPARAM wParam, pv::LPARAM) override {
        if (message == pv::WM_TIMER && timers)
            timers->OnTimer(wParam);
        return 0;
    }
    CFrameTimers* timers = nullptr;
};

class LogList : public IServerLogList {
public:
    bool IsShown() const override { return shown; }
    int GetCount() const override { return static_cast<int>(lines.size()); }
    void AddString(const std::string& line) override { lines.push_back(line); }
    void DeleteString(int index) override { lines.erase(lines.begin() + index); }
    void SetTopIndex(int index) override { top = index; }
    bool shown = true;
    std::deque<std::string> lines;
    int top = -1;
};

class FrameTimersTest : public ::testing::Test {
protected:
    FrameTimersTest() : frame(&loop) {
        services.trendlineAtStartup = [this] { return trendlineOption; };
        services.runTrendlineAnalysis = [this] { ++analyses; };
        services.ddeChartQuotes = [this] { return ddeOn; };
        services.updateChartWindows = [this](int code) { codes.push_back(code); };
        services.server = &server;
        services.clock = [this] { return static_cast<std::time_t>(1000000 + loop.Now() / 1000); };
        services.takeLogLines = [this](std::vector<std::string>* out) {
            out->insert(out->end(), pending.begin(), pending.end());
            pending.clear();
        };
        services.serverLogList = [this]() -> IServerLogList* { return profile ? &list : nullptr; };
    }
    void Make(bool loggedOn = true) {
        timers = std::make_unique<CFrameTimers>(frame.GetSafeHwnd(), services);
        frame.timers = timers.get();
        timers->Start(loggedOn);
    }

    pv::FakeEventLoop loop;
    FrameStub frame;
    FrameTimerServices services;
    CKestroServer server;
    std::unique_ptr<CFrameTimers> timers;
    bool trendlineOption = true;
    int analyses = 0;
    bool ddeOn = true;
    std::vector<int> codes;
    std::vector<std::string> pending;
    bool profile = true;
    LogList list;
};

TEST_F(FrameTimersTest, TrendlineAnalysisRunsOnceAfterOneSecond) {
    Make();
    loop.AdvanceTime(999);
    EXPECT_EQ(analyses, 0);
    loop.AdvanceTime(1);
    EXPECT_EQ(analyses, 1);
    loop.AdvanceTime(5000);
    EXPECT_EQ(analyses, 1);
    EXPECT_TRUE(timers->m_trendlineDone);
}

TEST_F(FrameTimersTest, HubAnnouncementFirstRunsTheAnalysisTimerOnlyStops) {
    Make();
    loop.AdvanceTime(400);
    timers->BeginHubAnnouncement();
    timers->EndHubAnnouncement();
    EXPECT_EQ(analyses, 1);
    loop.AdvanceTime(3000);
    EXPECT_EQ(analyses, 1);
    // A tick while the announcement is being handled leaves it to the hub.
    analyses = 0;
    Make();
    timers->BeginHubAnnouncement();
    loop.AdvanceTime(1000);
    EXPECT_EQ(analyses, 0);
    timers->EndHubAnnouncement();
    EXPECT_EQ(analyses, 1);
    // Option off: never runs, and counts as done from the start.
    analyses = 0;
    trendlineOption = false;
    Make();
    EXPECT_TRUE(timers->m_trendlineDone);
    loop.AdvanceTime(2000);
    timers->EndHubAnnouncement();
    EXPECT_EQ(analyses, 0);
}

// With both forms given, the timer runs the start-up form and the hub's
// announcement the command's form.
TEST_F(FrameTimersTest, TimerRunsTheStartupFormHubTheCommand) {
    int startups = 0;
    services.runStartupTrendlineAnalysis = [&startups] { ++startups; };
    Make();
    loop.AdvanceTime(1000);
    EXPECT_EQ(startups, 1);
    EXPECT_EQ(analyses, 0);
    startups = 0;
    Make();
    timers->BeginHubAnnouncement();
    timers->EndHubAnnouncement();
    loop.AdvanceTime(2000);
    EXPECT_EQ(analyses, 1);
    EXPECT_EQ(startups, 0);
}

TEST_F(FrameTimersTest, DdeRefreshEveryIntervalWhileChartQuotesAreOn) {
    Make();
    timers->SetRefreshTimer(5);
    loop.AdvanceTime(15000);
    EXPECT_EQ(codes, (std::vector<int>{6, 6, 6}));
    ddeOn = false;
    loop.AdvanceTime(5000);
    EXPECT_EQ(codes.size(), 3u);
    ddeOn = true;
    timers->SetRefreshTimer(0);
    loop.AdvanceTime(20000);
    EXPECT_EQ(codes.size(), 3u);
    EXPECT_EQ(timers->m_refreshTimer, 0u);
}

TEST_F(FrameTimersTest, BackupReturnTriedOnceFiveMinutesHavePassed) {
    server.m_onBackup = 1;
    server.m_prevConnected = 1;
    server.m_backupSince = services.clock() + 1; // switched a second after the start
    Make();
    // 60 s ticks: at 240 and 300 s since the start, 239 and 299 s since the switch.
    loop.AdvanceTime(300000);
    EXPECT_EQ(server.m_backupSince, 1000001);
    loop.AdvanceTime(60000); // 359 s: a try (it fails: no primary host) and a new time
    EXPECT_EQ(server.m_backupSince, 1000360);
    EXPECT_EQ(server.m_onBackup, 1);
    // Not logged on when it switched: never tried.
    server.m_prevConnected = 0;
    loop.AdvanceTime(600000);
    EXPECT_EQ(server.m_backupSince, 1000360);
    EXPECT_FALSE(CFrameTimers::BackupRetryDue(0, 299));
    EXPECT_TRUE(CFrameTimers::BackupRetryDue(0, 300));
}

// Logged off, the backup host's timer tries nothing; logged on again, it
// tries once its five minutes have passed.
TEST_F(FrameTimersTest, BackupReturnStopsWhileLoggedOff) {
    server.m_onBackup = 1;
    server.m_prevConnected = 1;
    server.m_backupSince = services.clock();
    Make();
    timers->SessionChanged(false);
    loop.AdvanceTime(600000);
    EXPECT_EQ(server.m_backupSince, 1000000);
    timers->SessionChanged(true);
    timers->SessionChanged(true); // one timer, not two
    loop.AdvanceTime(60000);
    EXPECT_EQ(server.m_backupSince, 1000660);
    loop.AdvanceTime(60000);
    EXPECT_EQ(server.m_backupSince, 1000660);
}

TEST_F(FrameTimersTest, ServerLogKeepsTheLastThousandLines) {
    for (int i = 0; i < 1000; ++i)
        list.lines.push_back("old " + std::to_string(i));
    pending = {"new 1", "new 2", "new 3"};
    Make();
    loop.AdvanceTime(499);
    EXPECT_EQ(list.lines.size(), 1000u);
    EXPECT_EQ(list.lines.back(), "old 999");
    loop.AdvanceTime(1);
    EXPECT_EQ(list.lines.size(), 1000u);
    EXPECT_EQ(list.lines.front(), "old 3");
    EXPECT_EQ(list.lines.back(), "new 3");
    EXPECT_EQ(list.top, 999);
    // Hidden profile, or none: the lines wait in the log.
    list.shown = false;
    pending = {"waiting"};
    loop.AdvanceTime(1000);
    EXPECT_EQ(pending.size(), 1u);
    profile = false;
    list.shown = true;
    loop.AdvanceTime(1000);
    EXPECT_EQ(pending.size(), 1u);
    profile = true;
    timers->SetClosing();
    loop.AdvanceTime(1000);
    EXPECT_EQ(pending.size(), 1u);
}

TEST(FrameMessages, HandedOverDocuments) {
    std::string path;
    EXPECT_EQ(HandOverDocument("\"/home/u/My Lists/TECH.LST\"", &path), HandOverKind::List);
    EXPECT_EQ(path, "/home/u/My Lists/TECH.LST");
    EXPECT_EQ(HandOverDocument("/home/u/ibm.Ich", &path), HandOverKind::Chart);
    EXPECT_EQ(HandOverDocument("/home/u/notes.txt", &path), HandOverKind::None);
    EXPECT_TRUE(path.empty());
    EXPECT_EQ(HandOverDocument("\"\"", &path), HandOverKind::None);
    EXPECT_EQ(HandOverDocument("/home/u/lst", &path), HandOverKind::None);
}

TEST(FrameMessages, OnlyRegularReadableFilesAreOpened) {
    pvtest::TempDir dir;
    const std::string list = dir.Path() + "/a.lst";
    pvtest::WriteFile(list, "IBM\n");
    EXPECT_EQ(HandOverPathProblem(list), "");
    EXPECT_EQ(HandOverPathProblem(dir.Path()), "not a regular file");
    EXPECT_EQ(HandOverPathProblem(dir.Path() + "/missing.lst"), "cannot be read");
    EXPECT_EQ(HandOverPathProblem("a.lst"), "not an absolute path");
    const std::string fifo = dir.Path() + "/pipe.lst";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(HandOverPathProblem(fifo), "not a regular file");
    if (::geteuid() != 0) {
        ::chmod(list.c_str(), 0);
        EXPECT_EQ(HandOverPathProblem(list), "cannot be read");
    }
}

TEST(FrameMessages, DocumentOnTheCommandLine) {
    EXPECT_EQ(CommandLineDocument({"/EOD", "lists/a.lst"}, "/home/u"), "/home/u/lists/a.lst");
    EXPECT_EQ(CommandLineDocument({"/home/u/b.ich", "/DTN"}, "/tmp"), "/home/u/b.ich");
    EXPECT_EQ(CommandLineDocument({"/USER=x", "/SERVER=h"}, "/tmp"), "");
    EXPECT_EQ(CommandLineDocument({}, "/tmp"), "");
}

TEST(FrameMessages, SnapshotNamesNeverMakeFolders) {
    const struct {
        const char* symbol;
        const char* name;
    } cases[] = {{"I:SPX", "I_SPX"}, {"BRK/A", "BRK_A"}, {"A\\B", "A_B"}, {"..", "snapshot"},
                 {"", "snapshot"}, {"IBM", "IBM"}, {"../../etc", "_.._etc"}};
    for (const auto& c : cases)
        EXPECT_EQ(SnapshotName(c.symbol), c.name) << c.symbol;
    std::tm t{};
    t.tm_year = 126;
    t.tm_mon = 11;
    t.tm_mday = 13;
    t.tm_hour = 14;
    t.tm_min = 5;
    t.tm_sec = 9;
    EXPECT_EQ(SnapshotUploadName("BRK_A", ".JPG", t), "BRK_A_20261213_020509.JPG");
}

TEST(FrameMessages, LinkAddressPlaceholders) {
    // A value the security lacks empties its placeholder.
    EXPECT_EQ(ExpandLinkAddress("https://x/q?s=~ticker~&c=~cik~&t=~ticker~", "", "IBM", "Intl", ""),
              "https://x/q?s=IBM&c=&t=IBM");
    EXPECT_EQ(ExpandLinkAddress("http://x/~company~~cik~", "~", "", "", ""), "http://x/");
    // A value holding a token of a later field is not expanded again, and it
    // cannot change the address beyond its own field.
    EXPECT_EQ(ExpandLinkAddress("http://u/#company#/#TICKER#", "#", "IBM", "Intl #ticker#", "1"),
              "http://u/Intl%20%23ticker%23/#TICKER#");
    EXPECT_EQ(ExpandLinkAddress("https://u/?n=~company~", "~", "T", "A&B/../x", ""),
              "https://u/?n=A%26B%2F..%2Fx");
    // Only web addresses open.
    EXPECT_EQ(ExpandLinkAddress("u/#company#", "#", "IBM", "Intl", "1"), "");
    EXPECT_EQ(ExpandLinkAddress("file:///etc/~ticker~", "~", "IBM", "", ""), "");
}

TEST(FrameMessages, CustomReportCall) {
    const CUSTOM_REPORT_ARGS a = ParseCustomReportParams(7, "Security_ID, end_date,,x");
    EXPECT_TRUE(a.needsSecurity);
    EXPECT_TRUE(a.needsEndDate);
    EXPECT_FALSE(a.needsTradeDate || a.needsList || a.needsInstance);
    EXPECT_EQ(CustomReportCall(7, 0, "IBM'X", true, 0, 0, 0, 20261211),
              "custom_report_view(7, fn_get_security_id('IBM\\'X'), NULL, NULL, NULL, 20261211)");
    EXPECT_EQ(CustomReportCall(7, 0, "", true, 0, 0, 0, 0),
              "custom_report_view(7, fn_get_security_id(''), NULL, NULL, NULL, NULL)");
    EXPECT_EQ(CustomReportCall(3, 101, "IBM", true, 12, 4, 20260101, 20261211),
              "custom_report_view(3, 101, 12, 4, 20260101, 20261211)");
}

} // namespace
