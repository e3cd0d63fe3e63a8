// The server session against the stand-in server over loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "server/CallBuilder.h"
#include "server/KestroServer.h"
#include "tests/server/support/FailoverHosts.h"
#include "tests/server/support/RecordingHttp.h"
#include "tests/support/StandinSuite.h"

namespace {

using pv::test::ScriptedPrompt;
using pv::test::StandinServer;

void PointAt(CKestroServer& s, const std::string& host) {
    for (auto* h : {&s.m_logonHost, &s.m_dataHost, &s.m_headlineHost, &s.m_intervalHost, &s.m_newsHost,
                    &s.m_edgarHost})
        *h = host;
    s.m_user = StandinServer::DemoUser();
    s.m_password = StandinServer::DemoPassword();
}

class Peer : public pv::test::StandinSuite {
protected:
    void SetUp() override {
        ASSERT_TRUE(standin_ && standin_->Running());
        standin_->ClearFaults();
        standin_->ClearLog();
        PointAt(server, standin_->Host());
        server.SetPrompt(&prompt);
    }
    ScriptedPrompt prompt;
    CKestroServer server;
};
TEST_F(Peer, FourUrlFormsCarryTheExactCallText) {
    const std::string calls[] = {
        BuildCall("get_dates", 3, kSqlNull),
        BuildCall("echo_args", "a/b&c#d", "100%41 x;y", 5, kSqlNull),
        BuildCall("lookup", "User Bookmarks"),
        BuildCall("get_codes", CallBuilder("fn_security_id").Str("nosuch").Null()),
    };
    struct Form {
        bool httpPrefix;
        bool sessions;
    } forms[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    for (const auto& form : forms) {
        CKestroServer s;
        PointAt(s, form.httpPrefix ? standin_->BaseUrl() : standin_->Host());
        s.m_useSessions = form.sessions ? 1 : 0;
        for (const auto& text : calls) {
            standin_->ClearLog();
            std::string call = text;
            std::unique_ptr<CResultSet> set(s.Query(call, 0));
            const auto sent = standin_->Calls();
            ASSERT_EQ(sent.size(), 1u) << text;
            EXPECT_EQ(sent[0].call, "wp_" + text);
            EXPECT_EQ(sent[0].server, "data");
            EXPECT_EQ(sent[0].status, 200);
            std::string session;
            if (form.sessions) {
                ASSERT_EQ(s.GetSession(form.httpPrefix ? standin_->BaseUrl() : standin_->Host(), &session), 1);
                EXPECT_FALSE(session.empty());
            }
            EXPECT_EQ(sent[0].session, session);
        }
        // get_codes of an unknown security: a set with no rows is no set.
        std::string call = BuildCall("get_dates", 2, kSqlNull);
        std::unique_ptr<CResultSet> dates(s.Query(call, 0));
        ASSERT_TRUE(dates);
        EXPECT_EQ(dates->GetRowCount(), 2);
        EXPECT_EQ(dates->GetField(0, "trade_date").size(), 10u);
    }
}

TEST_F(Peer, UpdateFormAndPathPrefix) {
    StandinServer prefixed(StandinServer::Options{1, "/api", {}, {}});
    ASSERT_TRUE(prefixed.Start()) << prefixed.Error();
    PointAt(server, prefixed.Host());
    server.m_pathPrefix = "/api";
    std::string call = BuildCall("echo_insert", 42);
    EXPECT_EQ(server.Update(call, 0), 42);
    const auto sent = prefixed.Calls();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].update);
    EXPECT_EQ(sent[0].path.rfind("/api/iproc?", 0), 0u) << sent[0].path;
    // A malformed call gets the error form back, and the stand-in keeps going.
    call = "echo_args('unterminated";
    EXPECT_EQ(server.Query(call, 0), nullptr);
    EXPECT_NE(call.find("Incorrect call syntax"), std::string::npos) << call;
    call = "no_such_proc(1)";
    EXPECT_EQ(server.Query(call, 0), nullptr);
    EXPECT_EQ(call, "Incorrect procedure name 'wp_no_such_proc'");
    call = BuildCall("get_dates", 1, kSqlNull);
    std::unique_ptr<CResultSet> set(server.Query(call, 0));
    EXPECT_TRUE(set);
}

TEST_F(Peer, RetriedExactlyOnceAfterANewLogon) {
    std::string call = BuildCall("get_dates", 1, kSqlNull);
    delete server.Query(call, 0);
    std::string first;
    ASSERT_EQ(server.GetSession(standin_->Host(), &first), 1);
    ASSERT_TRUE(standin_->ExpireSessions());
    standin_->ClearLog();
    call = BuildCall("get_dates", 5, kSqlNull);
    std::unique_ptr<CResultSet> set(server.Query(call, 0));
    ASSERT_TRUE(set);
    EXPECT_EQ(set->GetRowCount(), 5);
    const auto sent = standin_->Calls();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].call, "wp_get_dates(5,NULL)");
    EXPECT_EQ(sent[1].call, sent[0].call);
    EXPECT_EQ(sent[0].session, first);
    EXPECT_EQ(sent[0].status, 401);
    EXPECT_NE(sent[1].session, first);
    EXPECT_EQ(sent[1].status, 200);
    const auto logons = standin_->Logons();
    ASSERT_EQ(logons.size(), 1u);
    EXPECT_EQ(logons[0].logon, "accepted");
}

TEST_F(Peer, TimeoutAndDroppedConnectionAreFailures) {
    server.m_timeoutFactor = 1;  // 2 seconds
    server.m_msgLog.Enable(1);
    ASSERT_TRUE(standin_->AddFault("iproc:delay=3.5:count=1"));
    std::string call = BuildCall("get_dates", 1, kSqlNull);
    std::unique_ptr<CResultSet> set(server.Query(call, 0));
    EXPECT_TRUE(set);  // the time-out led to a new logon and one more request
    ASSERT_TRUE(standin_->AddFault("iproc:drop:count=2"));
    ASSERT_TRUE(standin_->AddFault("login:refuse:count=1"));
    set.reset(server.Query(call = BuildCall("get_dates", 1, kSqlNull), 0));
    EXPECT_FALSE(set);
    EXPECT_EQ(server.m_dataFailures, 1);
    std::vector<std::string> lines;
    server.m_msgLog.TakeMessages(&lines);
    bool inetError = false;
    for (const auto& l : lines) {
        inetError |= l.rfind("Inet Error - ", 0) == 0;
        EXPECT_EQ(l.find("pwd"), std::string::npos) << l;
        EXPECT_EQ(l.find("session"), std::string::npos) << l;
    }
    EXPECT_TRUE(inetError);
    // The request that timed out is answered, and logged, when its delay
    // ends: waited for here, so that it lands in no later test's log.
    auto answered = [&] {
        int n = 0;
        for (const auto& r : standin_->Calls()) n += r.status == 200;
        return n;
    };
    for (int i = 0; i < 200 && answered() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(answered(), 2);
}

TEST_F(Peer, HostileStringArrivesAsOneEqualArgument) {
    const std::string hostile = "O'Neil \"quoted\" back\\slash \\' \\\\ tab\there\r\nnext'); drop table x; -- ~|% &#/;+ caf\xe9 \x80uro";
    std::string call = BuildCall("echo_args", hostile, 7);
    std::unique_ptr<CResultSet> set(server.QueryMultiline(call, 0, nullptr));
    ASSERT_TRUE(set);
    EXPECT_EQ(set->GetRowCount(), 2);
    EXPECT_EQ(set->GetCell(0, 1), hostile);
    EXPECT_EQ(set->GetField(0, "arg_type"), "string");
    EXPECT_EQ(set->GetField(1, "arg_value"), "7");
    EXPECT_EQ(set->GetField(1, "arg_type"), "int\n");  // the reply's last field keeps its line end
    const auto sent = standin_->Calls();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].call, "wp_" + BuildCall("echo_args", hostile, 7));
}

// A server whose reply never ends: every kind of call reads it once, up to
// the cap, and gives up there: no new logon, no second try, no failure
// counted toward the backup question, even on the fourth one in a row.
TEST_F(Peer, AnEndlessReplyIsReadOnceUpToTheCap) {
    server.m_maxReplyBytes = 4 * 1024 * 1024;
    server.m_msgLog.Enable(1);
    server.m_backupHost = standin_->Host();
    std::string warm = BuildCall("get_dates", 1, kSqlNull);
    delete server.Query(warm, 0); // the host's session, so that no call logs on
    server.m_dataFailures = 3;
    ASSERT_TRUE(standin_->AddFault("iproc:endless"));
    const struct {
        const char* name;
        std::function<void(CKestroServer&)> run;
    } calls[] = {
        {"Query",
         [](CKestroServer& s) {
             std::string c = BuildCall("get_dates", 1, kSqlNull);
             EXPECT_EQ(s.Query(c, 0), nullptr);
         }},
        {"QueryData",
         [](CKestroServer& s) {
             std::string c = BuildCall("get_dates", 1, kSqlNull);
             EXPECT_EQ(s.QueryData(c), nullptr);
         }},
        {"QueryMultiline",
         [](CKestroServer& s) {
             std::string c = BuildCall("get_dates", 1, kSqlNull);
             EXPECT_EQ(s.QueryMultiline(c, 0, nullptr), nullptr);
         }},
        {"Update",
         [](CKestroServer& s) {
             std::string c = BuildCall("work_list_clear", 1);
             EXPECT_EQ(s.Update(c, 0), -1);
         }},
        {"Execute", [](CKestroServer& s) { s.Execute(BuildCall("work_list_clear", 1), 0); }},
        {"LoadAttachment",
         [](CKestroServer& s) {
             int size = -1;
             EXPECT_TRUE(s.LoadAttachment(BuildCall("get_attachment", 1), 0, &size, 0).empty());
             EXPECT_EQ(size, 0);
         }},
    };
    for (const auto& c : calls) {
        standin_->ClearLog();
        std::vector<std::string> lines;
        server.m_msgLog.TakeMessages(&lines);
        lines.clear();
        c.run(server);
        const auto sent = standin_->Calls();
        ASSERT_EQ(sent.size(), 1u) << c.name;
        EXPECT_EQ(sent[0].fault, "endless") << c.name;
        EXPECT_TRUE(standin_->Logons().empty()) << c.name;
        EXPECT_NE(server.LastFailure().find("more than 4 MB"), std::string::npos)
            << c.name << ": " << server.LastFailure();
        server.m_msgLog.TakeMessages(&lines);
        int capLines = 0;
        for (const auto& l : lines)
            capLines += l.find("more than 4 MB") != std::string::npos;
        EXPECT_EQ(capLines, 1) << c.name;
    }
    EXPECT_TRUE(prompt.questions.empty());
    EXPECT_EQ(server.m_onBackup, 0);
}

// The process's resident memory in kilobytes, as /proc/self/status names
// it ("VmRSS", "VmHWM": the most since the last reset); -1 when unknown.
long ProcessKb(const std::string& name) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(name + ":", 0) == 0) return std::atol(line.c_str() + name.size() + 1);
    return -1;
}

// While a reply that never ends is read up to the cap, the process holds
// about the cap and no more (no buffer that doubles past it, no copy of it
// beside it), and what was read is let go once the request fails.
TEST_F(Peer, AnEndlessReplyCostsTheProcessNoMoreThanTheCap) {
    constexpr long kCapMb = 40;
    server.m_maxReplyBytes = kCapMb << 20;
    std::string warm = BuildCall("get_dates", 1, kSqlNull);
    delete server.Query(warm, 0);
    ASSERT_TRUE(standin_->AddFault("iproc:endless"));
    {
        std::ofstream reset("/proc/self/clear_refs");
        if (!(reset << "5" << std::flush)) GTEST_SKIP() << "the peak of resident memory cannot be reset here";
    }
    const long before = ProcessKb("VmRSS");
    ASSERT_GT(before, 0);
    std::string call = BuildCall("get_dates", 1, kSqlNull);
    EXPECT_EQ(server.Query(call, 0), nullptr);
    EXPECT_NE(server.LastFailure().find("more than 40 MB"), std::string::npos) << server.LastFailure();
    const long peak = ProcessKb("VmHWM") - before, after = ProcessKb("VmRSS") - before;
    RecordProperty("peak_kb", static_cast<int>(peak));
    RecordProperty("held_kb", static_cast<int>(after));
    EXPECT_LT(peak, (kCapMb + 16) * 1024) << "peak " << peak / 1024 << " MB above the start";
    EXPECT_LT(after, 16 * 1024) << "still held " << after / 1024 << " MB";
}

// A reply whose header announces 2^31-1 rows and that brings a few is used
// as it came, and the message log says so after the call's own line; a
// reply that brings what it announced adds no line.
TEST_F(Peer, ARowCountThatDiffersFromTheRowsIsLogged) {
    server.m_msgLog.Enable(1);
    for (const bool announced : {false, true}) {
        if (announced) ASSERT_TRUE(standin_->AddFault("iproc:rows=2147483647"));
        std::vector<std::string> lines;
        server.m_msgLog.TakeMessages(&lines);
        lines.clear();
        std::string call = BuildCall("get_dates", 1, kSqlNull);
        std::unique_ptr<CResultSet> set(server.Query(call, 0));
        ASSERT_TRUE(set);
        const int rows = set->GetStoredRowCount();
        EXPECT_GT(rows, 0);
        server.m_msgLog.TakeMessages(&lines);
        std::vector<std::string> rowLines;
        for (const auto& l : lines)
            if (l.rfind("reply ", 0) == 0) rowLines.push_back(l);
        if (announced) {
            EXPECT_EQ(rowLines, std::vector<std::string>{"reply announced 2147483647 rows, brought " +
                                                         std::to_string(rows)});
            ASSERT_GE(lines.size(), 2u);
            EXPECT_EQ(lines[lines.size() - 2].rfind("call wp_get_dates(", 0), 0u);
        } else {
            EXPECT_TRUE(rowLines.empty());
        }
    }
}

TEST(PeerFailover, QuestionOnTheFourthFailureAndNeverOnTheBackup) {
    pv::test::FailoverHosts hosts(StandinServer::Options{1, "", {"iproc:status=500", "login:refuse"}, {}});
    ASSERT_TRUE(hosts.Start(PointAt));
    auto& [primary, backup, server, prompt, switched] = hosts;

    std::string call;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(server.Query(call = BuildCall("get_dates", 1, kSqlNull), 0), nullptr);
        EXPECT_TRUE(prompt.questions.empty()) << "after failure " << i + 1;
    }
    // Other kinds never count.
    EXPECT_EQ(server.Query(call = BuildCall("get_codes", 1), kServerHeadline), nullptr);
    EXPECT_EQ(server.m_dataFailures, 3);
    EXPECT_TRUE(prompt.questions.empty());

    std::unique_ptr<CResultSet> set(server.Query(call = BuildCall("get_dates", 4, kSqlNull), 0));
    ASSERT_EQ(prompt.questions.size(), 1u);
    EXPECT_EQ(prompt.questions[0], kTextServerUnavailable);
    ASSERT_TRUE(set) << "the fourth call is answered by the backup";
    EXPECT_EQ(set->GetRowCount(), 4);
    EXPECT_EQ(server.m_onBackup, 1);
    EXPECT_EQ(switched, 1);
    const auto onBackup = backup.Calls();
    ASSERT_EQ(onBackup.size(), 1u);
    EXPECT_EQ(onBackup[0].call, "wp_get_dates(4,NULL)");

    // On the backup host nothing counts and the question never comes back,
    // even when the backup fails too.
    ASSERT_TRUE(backup.AddFault("iproc:status=500"));
    ASSERT_TRUE(backup.AddFault("login:refuse"));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(server.Query(call = BuildCall("get_dates", 1, kSqlNull), 0), nullptr);
    EXPECT_EQ(prompt.questions.size(), 1u);
    EXPECT_EQ(switched, 1);
    const size_t primaryCalls = primary.Calls().size();
    EXPECT_EQ(primaryCalls, 5u);  // four data calls and one headline call; none after the switch
}

}  // namespace
