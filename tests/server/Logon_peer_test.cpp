// Logon, logoff, the password mail and the way back from the backup host,
// against the stand-in server over loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "server/CallBuilder.h"
#include "server/KestroServer.h"
#include "tests/server/support/FailoverHosts.h"
#include "tests/server/support/RecordingHttp.h"
#include "tests/support/StandinSuite.h"

namespace {

using pv::test::ScriptedPrompt;
using pv::test::StandinServer;

bool Control(const StandinServer& s, const std::string& what, const std::string& body) {
    pv::net::HttpOptions o;
    o.timeoutMs = 10000;
    return pv::net::DefaultHttpClient().Post(s.BaseUrl() + "/_standin/" + what, body, o).status == 200;
}

// Gives all eight host members the same value, so no call leaves for a default host. It also
// clears the backup host, so a test that wants one has to set m_backupHost after this call, not
// before.
void PointLogonAt(CKestroServer& s, const std::string& host) {
    for (auto* h : {&s.m_logonHost, &s.m_dataHost, &s.m_headlineHost, &s.m_intervalHost, &s.m_newsHost,
                    &s.m_host13, &s.m_host22, &s.m_edgarHost})
        *h = host;
    s.m_backupHost.clear();
}

class LogonPeer : public pv::test::StandinSuite {
protected:
    void SetUp() override {
        ASSERT_TRUE(standin_ && standin_->Running());
        standin_->ClearFaults();
        ASSERT_TRUE(Control(*standin_, "logon-sets", "session,workstation,hosts"));
        ASSERT_TRUE(Control(*standin_, "host-table",
                            "13 127.0.0.1 " + std::to_string(standin_->Port()) + "\n19 127.0.0.1 " +
                                std::to_string(standin_->Port()) + "\n"));
        // Cleared after the control posts, so that the request counts in a test start from zero.
        standin_->ClearLog();
        PointLogonAt(server, standin_->Host());
        server.SetPrompt(&prompt);
    }
    // Declared before server and so destroyed after it, which keeps the pointer given to SetPrompt
    // valid for the server's whole life.
    ScriptedPrompt prompt;
    CKestroServer server;
};
// Either a session set or a workstation set is enough to accept a logon. Only the session set
// carries a message, so a refusal with the workstation set alone gives -1 and leaves the caller's
// text untouched.
TEST_F(LogonPeer, ThreeSortsOfReply) {
    struct Case {
        const char* sets;
        const char* password;
        int result;
        int workstation;
        bool session;
        const char* message;  // "-" when the message is left alone
    } cases[] = {
        {"session,workstation,hosts", "demo", 1, 42, true, "logon_accepted"},
        {"session", "demo", 1, 0, true, "logon_accepted"},
        {"workstation", "demo", 1, 42, false, "-"},
        {"session", "wrong", -1, 0, false, "Invalid Email Address or Password"},
        {"workstation", "wrong", -1, 0, false, "-"},
        {"session,workstation", "wrong", -1, 0, false, "Invalid Email Address or Password"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sets) + " / " + c.password);
        ASSERT_TRUE(Control(*standin_, "logon-sets", c.sets));
        // A new server for each case, since a workstation or session left from the case before
        // would hide a value that this reply failed to set.
        CKestroServer s;
        PointLogonAt(s, "localhost:" + std::to_string(standin_->Port()));
        std::string message = "-";
        EXPECT_EQ(s.Logon("demo", c.password, &message, 0), c.result);
        EXPECT_EQ(s.m_loggedOn, c.result == 1 ? 1 : 0);
        EXPECT_EQ(s.m_workstationId, c.workstation);
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(!s.m_logonSession.empty(), c.session);
        if (c.session) {
            std::string id;
            // The logon files its session under the logon host, so asking for that host's session
            // returns the same id instead of a new one.
            EXPECT_EQ(s.GetSession(s.m_logonHost, &id), 1);
            EXPECT_EQ(id, s.m_logonSession);
        }
        if (c.workstation) {
            EXPECT_EQ(s.m_logonId, 1000001);
            // The instance is the number the server sent plus the workstation, here 1 + 42 = 43.
            EXPECT_EQ(s.m_appInstance, 43);
            EXPECT_EQ(s.m_realTimeEnabled, 1);
        }
        if (c.result == 1) {
            EXPECT_EQ(s.m_user, "demo");
            EXPECT_EQ(s.m_password, "demo");
        }
        // The host table (only with "hosts") points the data host at 127.0.0.1.
        const bool table = std::string(c.sets).find("hosts") != std::string::npos;
        EXPECT_EQ(s.m_dataHost, table ? standin_->Host() : "localhost:" + std::to_string(standin_->Port()));
        EXPECT_EQ(s.m_logonHost, "localhost:" + std::to_string(standin_->Port()));
    }
    // Every logon went in one POST, the location ending in "(i1397)".
    for (const auto& r : standin_->Logons()) {
        EXPECT_EQ(r.method, "POST");
        EXPECT_NE(r.body.find("(i1397)"), std::string::npos) << r.body;
        EXPECT_NE(r.body.find("pwd=***"), std::string::npos) << r.body;
    }
}

TEST_F(LogonPeer, ForeignHostInTheTableIsRefused) {
    ASSERT_TRUE(Control(*standin_, "host-table",
                        "19 203.0.113.7 8080\n14 127.0.0.1 " + std::to_string(standin_->Port()) +
                            "\n20 evil.example 443\n"));
    server.m_headlineHost = "localhost:1";
    server.m_msgLog.Enable(1);
    std::string message;
    ASSERT_EQ(server.Logon("demo", "demo", &message, 0), 1);
    // The refused rows are types 19 and 20, the data and news hosts. Refusing a row leaves its
    // member as it was and does not fail the logon.
    EXPECT_EQ(server.m_dataHost, standin_->Host());
    EXPECT_EQ(server.m_newsHost, standin_->Host());
    EXPECT_EQ(server.m_headlineHost, standin_->Host());  // loopback: accepted
    EXPECT_EQ(server.m_refusedHosts, (std::vector<std::string>{"203.0.113.7", "evil.example"}));
    std::vector<std::string> lines;
    server.m_msgLog.TakeMessages(&lines);
    int refusals = 0;
    for (const auto& l : lines) {
        // rfind with position 0 matches only at the start of the line, so this counts lines that
        // begin with the refusal text.
        refusals += l.rfind("Refused a host-table entry", 0) == 0 ? 1 : 0;
        // User and password are both "demo", so this one search covers both.
        EXPECT_EQ(l.find("demo"), std::string::npos) << l;
    }
    EXPECT_EQ(refusals, 2);
    // Calls still go to the stand-in.
    std::string call = BuildCall("get_dates", 1, kSqlNull);
    std::unique_ptr<CResultSet> set(server.QueryData(call));
    EXPECT_TRUE(set);
}

// Two servers are needed: the first one's table sends the logon host (type 12) and the headline
// host (type 14) to the second. Without keepHosts the client logs on again there; with it, the
// type 12 row has no effect.
TEST(LogonPeerHosts, TableMovesTheLogonHostOnceAndKeepHostsHoldsIt) {
    StandinServer moved;
    ASSERT_TRUE(moved.Start()) << moved.Error();
    StandinServer first(StandinServer::Options{
        1, "", {}, {"--host-row", "12=127.0.0.1:" + std::to_string(moved.Port()), "--host-row",
                    "14=127.0.0.1:" + std::to_string(moved.Port())}});
    ASSERT_TRUE(first.Start()) << first.Error();
    {
        CKestroServer s;
        ScriptedPrompt prompt;
        s.SetPrompt(&prompt);
        PointLogonAt(s, first.Host());
        std::string saved;
        // The saver is handed the new logon host, which the test catches in a local to compare
        // below.
        s.SetLogonHostSaver([&](const std::string& host) { saved = host; });
        std::string message;
        EXPECT_EQ(s.Logon("demo", "demo", &message, 0), 1);
        EXPECT_EQ(first.Logons().size(), 1u);
        ASSERT_EQ(moved.Logons().size(), 1u);  // exactly one more full logon, at the new host
        // The location field shows that the second logon sends the whole form again, not a
        // shortened one.
        EXPECT_NE(moved.Logons()[0].body.find("loc="), std::string::npos);
        EXPECT_EQ(s.m_logonHost, moved.Host());
        // The data and edgar hosts are expected at the new address too, not only the logon host.
        EXPECT_EQ(s.m_dataHost, moved.Host());
        EXPECT_EQ(s.m_edgarHost, moved.Host());
        EXPECT_EQ(saved, moved.Host());
        EXPECT_EQ(prompt.messages, std::vector<std::string>{kTextLogonServerChanged});
        EXPECT_EQ(s.m_workstationId, 42);
    }
    first.ClearLog();
    moved.ClearLog();
    {
        // keepHosts: the rows of types 12 and 19 are passed over, the others applied.
        CKestroServer s;
        ScriptedPrompt prompt;
        s.SetPrompt(&prompt);
        PointLogonAt(s, first.Host());
        std::string message;
        // The last argument, 1, is keepHosts. The logon host therefore stays on the first server,
        // and no message about a changed server is shown.
        EXPECT_EQ(s.Logon("demo", "demo", &message, 1), 1);
        EXPECT_EQ(first.Logons().size(), 1u);
        EXPECT_TRUE(moved.Logons().empty());
        EXPECT_EQ(s.m_logonHost, first.Host());
        EXPECT_EQ(s.m_dataHost, first.Host());
        EXPECT_EQ(s.m_headlineHost, moved.Host());
        EXPECT_TRUE(prompt.messages.empty());
    }
}

TEST_F(LogonPeer, AFailedPostIsAFailedLogonAndCredentialsNeverGoInAUrl) {
    // With count=1 a rule is spent on one request. A retry, by GET or by a second POST, would get
    // a normal answer and turn the result into 1, so -1 shows that there was none.
    for (const char* rule : {"login:status=405:method=POST:count=1", "login:drop:method=POST:count=1"}) {
        SCOPED_TRACE(rule);
        standin_->ClearLog();
        ASSERT_TRUE(standin_->AddFault(rule));
        std::string message;
        server.m_logonByPost = 0;  // "/POSTLOGIN" or not, the form is posted
        EXPECT_EQ(server.Logon("demo", "demo", &message, 0), -1);
        EXPECT_EQ(server.m_loggedOn, 0);
        std::string session;
        // The first rule was used up by Logon, so it is added again for LogonHost, which must fail
        // in the same way.
        ASSERT_TRUE(standin_->AddFault(std::string(rule)));
        EXPECT_EQ(server.LogonHost(standin_->Host(), "demo", "demo", &session, &message), -1);
        const auto requests = standin_->Requests();
        // One request from each of the two calls; a third would mean one of them had tried again.
        ASSERT_EQ(requests.size(), 2u);
        for (const auto& r : requests) {
            EXPECT_EQ(r.method, "POST");
            EXPECT_EQ(r.path.find("pwd"), std::string::npos) << r.path;
        }
    }
    // Both 401: the result is 401 and no backup question.
    std::string message;
    // Set although nothing is expected to connect there: with a backup host present, an empty
    // question list shows that a 401 does not lead to the backup offer. The 401 is also returned
    // as it is, not turned into -1.
    server.m_backupHost = "127.0.0.1:1";
    ASSERT_TRUE(standin_->AddFault("login:status=401:count=1"));
    EXPECT_EQ(server.Logon("demo", "demo", &message, 0), 401);
    EXPECT_EQ(server.m_loggedOn, 0);
    EXPECT_TRUE(prompt.questions.empty());
}

TEST_F(LogonPeer, PasswordWithSpecialCharactersLogsOn) {
    // Holds characters that have a meaning in a form body. The literal %25 has to go out as %2525,
    // as decoding it once too often would leave a bare % and a refused logon. The \xe9 escape ends
    // at the blank; a hex digit there would be read as part of it.
    const std::string password = "p&w=d%25'q\xe9 \"+x;#";
    ASSERT_TRUE(Control(*standin_, "add-user",
                        "{\"email\": \"odd+one@kestro.invalid\", \"password\": \"p&w=d%25'q\\u00e9 \\\"+x;#\", "
                        "\"workstation_id\": 77, \"real_time_enabled\": \"n\"}"));
    std::string message;
    EXPECT_EQ(server.Logon("odd+one@kestro.invalid", password, &message, 0), 1) << message;
    EXPECT_EQ(server.m_workstationId, 77);
    EXPECT_EQ(server.m_realTimeEnabled, 0);
    EXPECT_EQ(server.Logon("odd+one@kestro.invalid", password, &message, 0), 1) << message;
    std::string session;
    // Logs on with the stored user and password. They have to be kept in plain form, since an
    // already encoded copy would be encoded a second time and refused.
    EXPECT_EQ(server.LogonHost("localhost:" + std::to_string(standin_->Port()), server.m_user, server.m_password,
                               &session, &message),
              1);
    EXPECT_EQ(server.Logon("odd+one@kestro.invalid", password + "x", &message, 0), -1);
    for (const auto& r : standin_->Logons()) {
        EXPECT_EQ(r.user, "odd+one@kestro.invalid");
        // The encoded form of the password's "q\xe9" would give it away in the log, so neither
        // path nor body may contain it.
        EXPECT_EQ(r.path.find("q%E9"), std::string::npos) << r.path;
        EXPECT_EQ(r.body.find("q%E9"), std::string::npos) << r.body;
    }
    // Three accepted logons and the one with the extra "x", which is last and so has index 3.
    ASSERT_EQ(standin_->Logons().size(), 4u);
    EXPECT_EQ(standin_->Logons()[3].logon, "refused");
}

TEST_F(LogonPeer, ExactlyOneLogoutPerSession) {
    // Another spelling of the same server. Sessions are kept by host text, so the headline call
    // needs a session of its own.
    const std::string other = "localhost:" + std::to_string(standin_->Port());
    std::string message;
    ASSERT_EQ(server.Logon("demo", "demo", &message, 0), 1);
    server.m_headlineHost = other;
    std::string call;
    delete server.QueryData(call = BuildCall("get_dates", 1, kSqlNull));
    delete server.QueryData(call = BuildCall("get_dates", 2, kSqlNull));
    delete server.QueryHeadline(call = BuildCall("get_codes", 1));
    ASSERT_EQ(server.m_sessionHosts.size(), 2u);  // the logon host's session serves the data calls
    server.SetSession("127.0.0.2:9", "");          // an entry without a live session
    // Copied before Logoff ends the sessions, because the ids are compared with the requests
    // afterwards. Indexes 0 and 1 are the two live sessions, in the order they were opened.
    const std::vector<std::string> ids = server.m_sessionIds;
    standin_->ClearLog();
    // Logoff returns -1 even when it has logged sessions out, so its result does not tell success
    // from failure. The second call finds nothing left to end and adds no request.
    EXPECT_EQ(server.Logoff(), -1);
    EXPECT_EQ(server.Logoff(), -1);
    const auto requests = standin_->Requests();
    ASSERT_EQ(requests.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(requests[i].method, "GET");
        EXPECT_EQ(requests[i].path, "/logout?session=" + ids[i]);
        EXPECT_EQ(requests[i].status, 200);
    }
    // Logoff ends the sessions but leaves the logged-on state alone, which is why the next call
    // may log on again with the credentials still held. EndSession differs in this.
    EXPECT_EQ(server.m_loggingOff, 1);
    EXPECT_EQ(server.m_loggedOn, 1);
    // The sessions are gone on the server; the next call logs on anew.
    standin_->ClearLog();
    std::unique_ptr<CResultSet> set(server.QueryData(call = BuildCall("get_dates", 1, kSqlNull)));
    EXPECT_TRUE(set);
    EXPECT_EQ(standin_->Logons().size(), 1u);
}

// File > Logoff ends the session: its sessions are logged out, it counts as
// logged off, and no call, attachment or upload goes out, nor a logon with
// the credentials it still holds, until a refused logon (still nothing) and
// then an accepted one.
TEST_F(LogonPeer, AnEndedSessionSendsNothingUntilTheNextLogon) {
    std::string message, call;
    ASSERT_EQ(server.Logon("demo", "demo", &message, 0), 1);
    delete server.QueryData(call = BuildCall("get_dates", 1, kSqlNull));
    standin_->ClearLog();
    server.EndSession();
    EXPECT_EQ(server.IsLoggedOn(), 0);
    // One logout is enough, because the data call used the session that the logon had opened.
    ASSERT_EQ(standin_->Requests().size(), 1u);
    EXPECT_EQ(standin_->Requests()[0].path.rfind("/logout?session=", 0), 0u);
    standin_->ClearLog();
    // Each kind of call reports failure in its own way here (null, -1 or empty data), and none of
    // them reaches the network.
    EXPECT_EQ(server.QueryData(call = BuildCall("get_dates", 1, kSqlNull)), nullptr);
    EXPECT_EQ(server.RunUpdate(call = BuildCall("get_dates", 1, kSqlNull), kServerData, nullptr), -1);
    EXPECT_EQ(server.QueryMultiline(call = BuildCall("get_dates", 1, kSqlNull), kServerData, nullptr),
              nullptr);
    int size = 0;
    EXPECT_TRUE(server.LoadAttachment(BuildCall("attachment_view", 1), 0, &size, kServerData).empty());
    // ReturnToPrimary gives 0 anyway when not on the backup host. Forcing the flag rules that
    // reason out, so the ended session is what stops it.
    server.m_onBackup = 1;
    EXPECT_EQ(server.ReturnToPrimary(), 0);
    server.m_onBackup = 0;
    server.Logoff();
    EXPECT_TRUE(standin_->Requests().empty());
    // This logon does go out, but being refused it does not lift the block, so the query after it
    // still sends nothing.
    EXPECT_EQ(server.Logon("demo", "wrong", &message, 0), -1);
    EXPECT_EQ(server.QueryData(call = BuildCall("get_dates", 1, kSqlNull)), nullptr);
    EXPECT_EQ(standin_->Requests().size(), 1u); // the refused logon alone
    ASSERT_EQ(server.Logon("demo", "demo", &message, 0), 1);
    std::unique_ptr<CResultSet> set(server.QueryData(call = BuildCall("get_dates", 1, kSqlNull)));
    EXPECT_TRUE(set);
    EXPECT_EQ(server.IsLoggedOn(), 1);
}

// Every failed call logs on again; the session it replaces is logged out
// first, so no session is left alive on the server.
TEST_F(LogonPeer, ASessionIsLoggedOutBeforeALogonReplacesIt) {
    std::string message, call;
    ASSERT_EQ(server.Logon("demo", "demo", &message, 0), 1);
    // Without a count the rule stays in force, so each of the five calls below fails and causes
    // one new logon.
    ASSERT_TRUE(standin_->AddFault("iproc:status=500"));
    standin_->ClearLog();
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(server.QueryData(call = BuildCall("get_dates", 1, kSqlNull)));
    server.Logoff();
    std::vector<std::string> ended;
    // The prefix "/logout?session=" is 16 characters long, so substr(16) leaves just the id.
    for (const auto& r : standin_->Requests())
        if (r.path.rfind("/logout?session=", 0) == 0) ended.push_back(r.path.substr(16));
    EXPECT_EQ(standin_->Logons().size(), 5u);
    EXPECT_EQ(ended.size(), 6u);  // the first session and the five that replaced it
    std::sort(ended.begin(), ended.end());
    // unique only finds neighbours, hence the sort. Getting end() back means that no session was
    // logged out twice.
    EXPECT_EQ(std::unique(ended.begin(), ended.end()), ended.end());
    // A failed call says what the transport met, without the URL.
    EXPECT_EQ(server.LastFailure(), standin_->Host() + " answered HTTP 500");
    EXPECT_EQ(server.LastFailure().find("session"), std::string::npos);
}

TEST_F(LogonPeer, PasswordMail) {
    std::string message;
    // With 0 as the last argument the request is turned down with -1 before anything is sent.
    EXPECT_EQ(server.RequestPassword("demo+x@kestro.invalid", &message, 0), -1);
    EXPECT_TRUE(standin_->Requests().empty());
    EXPECT_EQ(server.RequestPassword("demo+x@kestro.invalid", &message, 1), 0);
    EXPECT_EQ(message, "Your password will be sent to demo+x@kestro.invalid");
    ASSERT_EQ(standin_->Requests().size(), 1u);
    // The plus sign is encoded because a query reads a bare + as a blank; the @ may stay as it is.
    EXPECT_EQ(standin_->Requests()[0].path, "/status?query=password&email=demo%2Bx@kestro.invalid");
    ASSERT_TRUE(standin_->AddFault("status:status=500:count=1"));
    message.clear();
    // Even with HTTP 500 the result is 0 and the usual wording appears. The message was cleared
    // first, so the text cannot be left over from the earlier request.
    EXPECT_EQ(server.RequestPassword("a@b.invalid", &message, 1), 0);
    EXPECT_EQ(message, "Your password will be sent to a@b.invalid");
}

TEST(LogonPeerBackup, ReturnToPrimaryAfterThePrimaryRecovers) {
    pv::test::FailoverHosts hosts;
    ASSERT_TRUE(hosts.Start(PointLogonAt));
    // The names are references into hosts, so changing a flag or adding a fault here acts on the
    // objects that hosts owns.
    auto& [primary, backup, server, prompt, switched] = hosts;
    std::string message;
    ASSERT_EQ(server.Logon("demo", "demo", &message, 0), 1);
    EXPECT_EQ(server.ReturnToPrimary(), 0);  // not on the backup host

    // Both faults are needed to force the switch: one makes the calls fail, the other stops a new
    // logon at the primary from mending them. Neither has a count, so they last until ClearFaults.
    ASSERT_TRUE(primary.AddFault("iproc:status=500"));
    ASSERT_TRUE(primary.AddFault("login:refuse"));
    std::string call;
    // The results are deleted unread; deleting a null one does nothing.
    for (int i = 0; i < 4; ++i) delete server.QueryData(call = BuildCall("get_dates", 1, kSqlNull));
    ASSERT_EQ(server.m_onBackup, 1);
    EXPECT_EQ(switched, 1);

    // The primary still refuses: the session stays on the backup host.
    EXPECT_EQ(server.ReturnToPrimary(), 0);
    EXPECT_EQ(server.m_onBackup, 1);
    // Turned off before the primary is healed, so the flag is the only thing left that can prevent
    // the return.
    server.m_failoverAllowed = 0;
    ASSERT_TRUE(primary.ClearFaults());
    EXPECT_EQ(server.ReturnToPrimary(), 0);  // not allowed
    server.m_failoverAllowed = 1;
    EXPECT_EQ(server.ReturnToPrimary(), 1);
    EXPECT_EQ(server.m_onBackup, 0);
    EXPECT_EQ(server.m_connected, 1);
    // The counter goes up on a switch in either direction: once to the backup and once back.
    EXPECT_EQ(switched, 2);
    primary.ClearLog();
    backup.ClearLog();
    std::unique_ptr<CResultSet> set(server.QueryData(call = BuildCall("get_dates", 3, kSqlNull)));
    ASSERT_TRUE(set);
    EXPECT_EQ(set->GetRowCount(), 3);
    // After the return, calls go to the primary alone.
    EXPECT_EQ(primary.Calls().size(), 1u);
    EXPECT_TRUE(backup.Calls().empty());
}

TEST(LogonPeerBackup, LogonFallsBackToTheBackupHost) {
    pv::test::FailoverHosts hosts(StandinServer::Options{1, "", {}, {"--logon-sets", "hosts", "--no-host-table"}});
    ASSERT_TRUE(hosts.Start(PointLogonAt));
    auto& [primary, backup, server, prompt, switched] = hosts;
    std::string message;
    // The primary answers without any result set: the backup question; the
    // form is posted to the backup host.
    EXPECT_EQ(server.Logon("demo", "demo", &message, 0), 1);
    ASSERT_EQ(prompt.questions.size(), 1u);
    EXPECT_EQ(prompt.messages, std::vector<std::string>{kTextConnectedToBackupAtLogon});
    EXPECT_EQ(server.m_dataHost, backup.Host());
    EXPECT_EQ(server.m_logonHost, backup.Host());
    // The backup host has simply become the ordinary host. With the flag at 0, ReturnToPrimary has
    // nothing to return from.
    EXPECT_EQ(server.m_onBackup, 0);  // not the failover state
    const auto requests = backup.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/login");
    // A backup host whose POST fails gives no logon: its GET form is not tried.
    CKestroServer third;
    third.SetPrompt(&prompt);
    PointLogonAt(third, primary.Host());
    // Has to follow PointLogonAt, which clears the backup host.
    third.m_backupHost = backup.Host();
    // The rule covers one POST only, so a second attempt of either method would succeed and show
    // up in the result and the count.
    ASSERT_TRUE(backup.AddFault("login:status=404:method=POST:count=1"));
    backup.ClearLog();
    EXPECT_EQ(third.Logon("demo", "demo", &message, 0), -1);
    EXPECT_EQ(backup.Requests().size(), 1u);
    // Declined: -1 and nothing sent to the backup host.
    backup.ClearLog();
    CKestroServer other;
    // A separate prompt that answers no; the shared one says yes and already holds earlier
    // questions.
    ScriptedPrompt no;
    no.answer = false;
    other.SetPrompt(&no);
    PointLogonAt(other, primary.Host());
    other.m_backupHost = backup.Host();
    EXPECT_EQ(other.Logon("demo", "demo", &message, 0), -1);
    EXPECT_TRUE(backup.Requests().empty());
}

}  // namespace
