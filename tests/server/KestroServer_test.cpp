/*
 * Runs CKestroServer against scripted HTTP replies and checks the exact addresses, headers,
 * bodies, return values and state that follow. A test sets http.script, makes a call, then reads
 * http.requests, http.options, prompt and the server's own fields. Returned sets are raw pointers
 * that the caller owns, so they are deleted or held in a unique_ptr, and deleting a null one is
 * harmless. The call text goes in by reference and can come back emptied or replaced, so tests
 * assign it again before the next call. The failure tests rest on a fixed order: the request, a
 * new logon, one more request, and a question about the backup at the fourth counted failure.
 */
#include "server/KestroServer.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/base/EventLoop.h"

#include "tests/server/support/RecordingHttp.h"

namespace {

using pv::test::RecordedRequest;
using pv::test::RecordingHttp;
using pv::test::ReplySet;

// One column and one row holding 1. Query turns this into a set, while Update reads the first cell
// and returns 1, so one default reply serves both kinds of call.
const std::string kSet = ReplySet({"a"}, {{"1"}});
// The first cell decides a logon: this text means accepted and the second cell is the session to
// use from then on. Tests look for S2 in later addresses to prove that a logon took place.
const std::string kAccepted = ReplySet({"logon response", "session"}, {{"logon_accepted", "S2"}});
// A first cell with other text is a refusal, although the HTTP status is still 200. LogonHost
// hands that text back as its message.
const std::string kRefused = ReplySet({"logon response", "session"}, {{"Invalid Email Address or Password", ""}});

pv::net::HttpResult Reply(unsigned status, std::string body = "") {
    pv::net::HttpResult r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

// Puts the six ordinary hosts on one name and the backup on another address, so a script can tell
// by the start of the URL which side was asked. Sessions are off by default, which keeps session
// values out of the addresses unless a test turns them on.
struct Session : pv::test::HttpSession {
    void SetUp() override {
        // The base setup goes first so that the values assigned below are the ones in force when
        // the test body starts.
        HttpSession::SetUp();
        for (auto* h : {&server.m_logonHost, &server.m_dataHost, &server.m_headlineHost, &server.m_intervalHost,
                        &server.m_newsHost, &server.m_edgarHost})
            *h = "localhost";
        server.m_backupHost = "127.0.0.2";
        server.m_useSessions = 0;
        http.script = RecordingHttp::Always(200, kSet);
    }
    // Counts logons as well as calls. Tests that expect a logon use http.Count with a path
    // instead.
    int Sent() const { return static_cast<int>(http.requests.size()); }
};

// Table of which entry points refuse to send in which state. Query looks at m_disabled but not at
// m_connected, while QueryKind, QueryData, QueryHeadline, Update and Execute also stop when
// disconnected. QueryLogonServer depends on m_loggedOn.
TEST_F(Session, RefusalMatrix) {
    struct Case {
        const char* name;
        std::function<void(CKestroServer&)> state;
        std::function<long(CKestroServer&, std::string&)> call;  // 1 for a set, 0 for null, else the int
        // For the calls that return an int, -1 means nothing was sent. Execute gives 0 once its
        // request has gone out.
        long want;
        bool sent;
    };
    // Takes ownership before testing the pointer, so the set is freed on return and the table can
    // compare plain numbers.
    auto set = [](CResultSet* s) -> long { std::unique_ptr<CResultSet> hold(s); return s ? 1 : 0; };
    const Case cases[] = {
        {"Query disabled", [](auto& s) { s.m_disabled = 1; },
         [&](auto& s, auto& c) { return set(s.Query(c, 0)); }, 0, false},
        {"Query disconnected still sends", [](auto& s) { s.m_connected = 0; },
         [&](auto& s, auto& c) { return set(s.Query(c, 0)); }, 1, true},
        {"QueryKind disconnected", [](auto& s) { s.m_connected = 0; },
         [&](auto& s, auto& c) { return set(s.QueryKind(c, 14)); }, 0, false},
        {"QueryData disconnected", [](auto& s) { s.m_connected = 0; },
         [&](auto& s, auto& c) { return set(s.QueryData(c)); }, 0, false},
        {"QueryHeadline disconnected", [](auto& s) { s.m_connected = 0; },
         [&](auto& s, auto& c) { return set(s.QueryHeadline(c)); }, 0, false},
        {"QueryLogonServer not logged on", [](auto& s) { s.m_loggedOn = 0; },
         [&](auto& s, auto& c) { return set(s.QueryLogonServer(c)); }, 0, false},
        {"QueryLogonServer logged on", [](auto& s) { s.m_loggedOn = 1; },
         [&](auto& s, auto& c) { return set(s.QueryLogonServer(c)); }, 1, true},
        {"Update disconnected", [](auto& s) { s.m_connected = 0; },
         [](auto& s, auto& c) { return long(s.Update(c, 0)); }, -1, false},
        {"Update disabled", [](auto& s) { s.m_disabled = 1; },
         [](auto& s, auto& c) { return long(s.Update(c, 0)); }, -1, false},
        {"Execute disconnected", [](auto& s) { s.m_connected = 0; },
         [](auto& s, auto& c) { return long(s.Execute(c, 0)); }, -1, false},
        {"Execute disabled", [](auto& s) { s.m_disabled = 1; },
         [](auto& s, auto& c) { return long(s.Execute(c, 0)); }, -1, false},
        {"Execute connected", [](auto&) {},
         [](auto& s, auto& c) { return long(s.Execute(c, 0)); }, 0, true},
    };
    for (const auto& c : cases) {
        // A new server and recorder for each row, so a flag set by one case cannot leak into the
        // next. The fixture's own server is not used here, which is why the hosts and the session
        // switch are set again.
        CKestroServer s;
        RecordingHttp h;
        h.script = RecordingHttp::Always(200, kSet);
        s.SetHttpClient(&h);
        s.m_useSessions = 0;
        s.m_dataHost = s.m_headlineHost = s.m_logonHost = "localhost";
        c.state(s);
        std::string call = "get_x(1)";
        EXPECT_EQ(c.call(s, call), c.want) << c.name;
        EXPECT_EQ(!h.requests.empty(), c.sent) << c.name;
        if (!c.sent) {
            EXPECT_EQ(call, "get_x(1)") << c.name << ": a refused call keeps its text";
        }
    }
}

TEST_F(Session, SmallContracts) {
    // Starts at a value other than 0 so that the check below proves QueryDataEx writes the output
    // even when it refuses the call.
    int out = 7;
    server.m_connected = 0;
    std::string call = "x()";
    EXPECT_EQ(server.QueryDataEx(call, &out), nullptr);
    EXPECT_EQ(out, 0);
    server.m_loggedOn = 1;
    // Being logged on needs both flags: m_loggedOn is 1 here but m_connected is 0, so the answer
    // is 0. With m_connected back at 1 the same flag gives 1.
    EXPECT_EQ(server.IsLoggedOn(), 0);
    EXPECT_EQ(server.CheckConnected(), -1);
    server.m_connected = 1;
    EXPECT_EQ(server.IsLoggedOn(), 1);
    EXPECT_EQ(server.IsConnected(), 1);
    // The update limit is measured before escaping.
    std::string longCall(1959, 'a');
    EXPECT_EQ(server.Update(longCall, 0), 1);  // the reply's first cell
    EXPECT_EQ(Sent(), 1);
    // One character past the longest accepted call, 1959. The refusal comes before anything is
    // sent, so the request count stays at 1.
    std::string tooLong(1960, 'a');
    EXPECT_EQ(server.Update(tooLong, 0), -1);
    EXPECT_EQ(Sent(), 1);
    // A rejected call still counts as sent for Execute.
    http.script = RecordingHttp::Always(200, "error~Incorrect call~No such procedure~\n");
    EXPECT_EQ(server.Execute("nothing()", 0), 0);
}

// Checks how kind, host, prefix, session and server value combine into an address. Kinds 0 and 19
// share the data host. A host that already names its scheme keeps it as written, capitals
// included, and gets no second one.
TEST_F(Session, HostTableAndUrlForms) {
    server.m_dataHost = "data:81";
    server.m_logonHost = "logon";
    server.m_headlineHost = "HTTPS://head";
    server.m_newsHost = "news";
    server.m_edgarHost = "edgar";
    server.m_intervalHost = "interval";
    // Kind 12 goes to the logon server, so the state is set to logged on before the table runs.
    server.m_loggedOn = 1;
    struct Case {
        int kind;
        const char* url;
    } cases[] = {
        {0, "http://data:81/iproc?query=wp_f(1)&server=data"},
        {19, "http://data:81/iproc?query=wp_f(1)&server=data"},
        {12, "http://logon/iproc?query=wp_f(1)&server=logon"},
        {14, "HTTPS://head/iproc?query=wp_f(1)&server=headline"},
        {20, "http://news/iproc?query=wp_f(1)&server=news"},
        {21, "http://edgar/iproc?query=wp_f(1)&server=edgar"},
        {23, "http://interval/iproc?query=wp_f(1)&server=interval"},
    };
    for (const auto& c : cases) {
        http.requests.clear();
        std::string call = "f(1)";
        delete server.Query(call, c.kind);
        ASSERT_EQ(Sent(), 1) << c.kind;
        EXPECT_EQ(http.requests[0].url, c.url);
        // After a successful call the text is empty. An error reply would leave its message there
        // instead, so callers can tell the two apart.
        EXPECT_EQ(call, "");
    }
    // A kind outside the table is not sent; the call text is emptied.
    http.requests.clear();
    std::string call = "f(1)";
    EXPECT_EQ(server.Query(call, 13), nullptr);
    EXPECT_EQ(call, "");
    EXPECT_EQ(Sent(), 0);
    // On the backup host every kind goes there, an unknown one with an empty server value.
    server.m_onBackup = 1;
    call = "f(1)";
    delete server.Query(call, 13);
    ASSERT_EQ(Sent(), 1);
    EXPECT_EQ(http.requests[0].url, "http://127.0.0.2/iproc?query=wp_f(1)&server=");
    // With a session, a path prefix and the update form; ';' and '%' escaped in the URL.
    server.m_onBackup = 0;
    server.m_pathPrefix = "/api";
    // The session is stored under the host text including its port, the same text as m_dataHost.
    // It stays out of the addresses until m_useSessions is set.
    server.SetSession("data:81", "S1");
    server.m_useSessions = 1;
    http.requests.clear();
    call = "u('a/b&c#d;100%')";
    // Update adds RT=0 after the session, which the query forms above do not have. Quotes and
    // parentheses in the call stay as they are, while the slash, ampersand and hash are escaped so
    // that they cannot split the address.
    server.Update(call, 0);
    ASSERT_EQ(Sent(), 1);
    EXPECT_EQ(http.requests[0].url,
              "http://data:81/api/iproc?query=wp_u('a%2Fb%26c%23d%3B100%25')&server=data&session=S1&RT=0");
    // A non-null server value replaces the kind's value but not its host.
    http.requests.clear();
    call = "m()";
    delete server.QueryMultiline(call, 0, "special");
    EXPECT_EQ(http.requests[0].url, "http://data:81/api/iproc?query=wp_m()&server=special&session=S1");
    // Port 443 is a secure request.
    server.m_dataHost = "secure:443";
    // Session and prefix are removed so that the expected address shows just the effect of the
    // port: the scheme becomes https and :443 stays in the host part.
    server.m_useSessions = 0;
    server.m_pathPrefix.clear();
    http.requests.clear();
    call = "f()";
    delete server.Query(call, 0);
    EXPECT_EQ(http.requests[0].url, "https://secure:443/iproc?query=wp_f()&server=data");
}

TEST_F(Session, RequestHeadersAndTimeouts) {
    std::string call = "f()";
    delete server.Query(call, 0);
    // Each successful call here makes one request and no logon, so options[0], [1] and [2] belong
    // to the first query, the second query and the post.
    ASSERT_EQ(http.options.size(), 1u);
    EXPECT_EQ(http.options[0].timeoutMs, 40000);
    EXPECT_EQ(http.options[0].headers,
              (std::vector<std::string>{"Accept: text/*", "User-Agent: Palvenor Build 1397", "Accept-Language: en-us"}));
    // With time-outs off the request carries 0 in place of the 40000 milliseconds seen above.
    server.m_timeoutsOn = 0;
    delete server.Query(call = "f()", 0);
    EXPECT_EQ(http.options[1].timeoutMs, 0);
    std::vector<std::string> lines;
    // A post sends its own single header, without the Accept, User-Agent and language lines that a
    // query carries.
    server.HttpPost("http://localhost/login", "a=b", &lines);
    EXPECT_EQ(http.options[2].headers, (std::vector<std::string>{"Content-type: application/x-www-form-urlencoded"}));
}

TEST_F(Session, RetryOnceWithTheNewSession) {
    server.m_useSessions = 1;
    server.SetSession("localhost", "S1");
    // Counts only the /iproc requests, so the logon between them does not disturb the script: the
    // first one fails with 500, the second gets a set.
    int iproc = 0;
    http.script = [&](const RecordedRequest& r) {
        if (r.url.find("/login") != std::string::npos) return Reply(200, kAccepted);
        return ++iproc == 1 ? Reply(500) : Reply(200, kSet);
    };
    std::string call = "f(1)";
    std::unique_ptr<CResultSet> set(server.Query(call, 0));
    ASSERT_TRUE(set);
    ASSERT_EQ(http.Count("/iproc"), 2);
    EXPECT_EQ(http.requests[0].url, "http://localhost/iproc?query=wp_f(1)&server=data&session=S1");
    // The address is built again for the second try. Sending the first one unchanged would repeat
    // S1, the session that the new logon has just replaced.
    EXPECT_EQ(http.requests.back().url, "http://localhost/iproc?query=wp_f(1)&server=data&session=S2");
    std::string session;
    // The lookup ignores case: the session was stored under localhost and is found under
    // LOCALHOST.
    EXPECT_EQ(server.GetSession("LOCALHOST", &session), 1);
    EXPECT_EQ(session, "S2");
}

// Status 0 must not pass for success merely because it is below the HTTP error range. The failed
// update adds nothing to m_dataFailures, so the count after both calls is 1, from the query.
TEST_F(Session, StatusZeroIsAFailure) {
    http.script = RecordingHttp::Always(0);
    std::string call = "u()";
    EXPECT_EQ(server.RunUpdate(call, 0, nullptr), -1);
    EXPECT_EQ(server.Query(call = "f()", 0), nullptr);
    EXPECT_EQ(server.m_dataFailures, 1);
    EXPECT_GE(http.Count("/login"), 1);  // the failure led to a new logon
}

TEST_F(Session, FailoverCountsOnlyDataRequests) {
    // The backup address accepts logons and calls, while the other host refuses both. Because the
    // logon is refused there, a failed call ends without a second request to that host.
    http.script = [](const RecordedRequest& r) {
        if (r.url.find("http://127.0.0.2") == 0) return Reply(200, r.url.find("/login") != std::string::npos ? kAccepted : kSet);
        return r.url.find("/login") != std::string::npos ? Reply(200, kRefused) : Reply(503);
    };
    std::string call;
    // Six failures of kind 14 would be well past the limit of four if they counted. The question
    // list and the count both stay at zero.
    for (int i = 0; i < 6; ++i) delete server.Query(call = "h()", 14);
    EXPECT_TRUE(prompt.questions.empty());
    EXPECT_EQ(server.m_dataFailures, 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(server.Query(call = "d()", 0), nullptr);
    EXPECT_TRUE(prompt.questions.empty());
    int notified = 0;
    server.SetSwitchNotify([&] { ++notified; });
    server.SetClock([] { return std::time_t(1234); });
    // Kind 19 makes the fourth data failure after three of kind 0, which shows that both kinds
    // feed one count. The user's yes is followed by a logon on the backup, and the same call is
    // then sent there.
    std::unique_ptr<CResultSet> set(server.Query(call = "d()", 19));
    ASSERT_EQ(prompt.questions.size(), 1u);
    EXPECT_TRUE(set);  // the call went once more, to the backup host
    EXPECT_EQ(server.m_onBackup, 1);
    EXPECT_EQ(server.m_backupSince, 1234);
    EXPECT_EQ(server.m_dataFailures, 4);  // the switch does not reset the count
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(prompt.statusTexts, std::vector<std::string>{"CONNECTED TO BACKUP SERVER"});
    EXPECT_EQ(prompt.messages.back(), kTextConnectedToBackup);
    // SetUp turned sessions off, yet the address carries S2: once switched, requests use the
    // session that the backup's logon returned.
    EXPECT_EQ(http.requests.back().url, "http://127.0.0.2/iproc?query=wp_d()&server=data&session=S2");
}

// The switch can also reach the main window as a message. It is posted, so it waits in the loop
// until RunPending and the window's handler does not run in the middle of the server call.
TEST_F(Session, SwitchPostsToTheMainWindow) {
    struct MainWindow : pv::MessageTarget {
        using pv::MessageTarget::MessageTarget;
        int switched = 0;
        pv::LRESULT WndProc(pv::UINT message, pv::WPARAM wParam, pv::LPARAM lParam) override {
            // Counts the message only with both parameters zero, so a change to what is posted
            // would fail the test too.
            if (message == WM_SERVER_SWITCHED && wParam == 0 && lParam == 0) ++switched;
            return 0;
        }
    };
    pv::FakeEventLoop loop;
    // Declared after the loop it points to, so it is destroyed first.
    MainWindow main(&loop);
    server.SetMainWindow(main.GetSafeHwnd());
    http.script = [](const RecordedRequest& r) {
        if (r.url.find("http://127.0.0.2") == 0) return Reply(200, r.url.find("/login") != std::string::npos ? kAccepted : kSet);
        return r.url.find("/login") != std::string::npos ? Reply(200, kRefused) : Reply(500);
    };
    std::string call;
    for (int i = 0; i < 4; ++i) delete server.Query(call = "d()", 0);
    ASSERT_EQ(server.m_onBackup, 1);
    EXPECT_EQ(main.switched, 0);  // posted, not sent
    loop.RunPending();
    EXPECT_EQ(main.switched, 1);
    main.DestroyTarget();
}

// A no is kept in m_backupDeclined. The three failures that follow raise no second question,
// although the count is already past the limit.
TEST_F(Session, DecliningTheBackupIsRemembered) {
    prompt.answer = false;
    http.script = [](const RecordedRequest& r) {
        return r.url.find("/login") != std::string::npos ? Reply(200, kRefused) : Reply(500);
    };
    std::string call;
    for (int i = 0; i < 4; ++i) delete server.Query(call = "d()", 0);
    EXPECT_EQ(prompt.questions.size(), 1u);
    EXPECT_EQ(server.m_backupDeclined, 1);
    for (int i = 0; i < 3; ++i) delete server.Query(call = "d()", 0);
    EXPECT_EQ(prompt.questions.size(), 1u);
    // A successful data request starts the count again.
    CKestroServer fresh;
    RecordingHttp h;
    fresh.SetHttpClient(&h);
    fresh.m_useSessions = 0;
    fresh.m_dataHost = fresh.m_logonHost = "localhost";
    bool fail = true;
    // Captures fail by reference, so flipping the flag later changes the replies without
    // installing a new script.
    h.script = [&](const RecordedRequest& r) {
        if (r.url.find("/login") != std::string::npos) return Reply(200, kRefused);
        return fail ? Reply(500) : Reply(200, kSet);
    };
    // Three failures stop one short of the question, which matters because fresh has no prompt
    // set. The success that follows brings the count from 3 back to 0.
    for (int i = 0; i < 3; ++i) delete fresh.Query(call = "d()", 0);
    EXPECT_EQ(fresh.m_dataFailures, 3);
    fail = false;
    delete fresh.Query(call = "d()", 0);
    EXPECT_EQ(fresh.m_dataFailures, 0);
}

// The user agrees to the backup but its logon is refused too. The server then stays off the backup
// and shows one message saying so, with no message of a successful switch.
TEST_F(Session, BackupLogonFailing) {
    http.script = [](const RecordedRequest& r) {
        return r.url.find("/login") != std::string::npos ? Reply(200, kRefused) : Reply(500);
    };
    std::string call;
    for (int i = 0; i < 4; ++i) delete server.Query(call = "d()", 0);
    ASSERT_EQ(prompt.questions.size(), 1u);
    EXPECT_EQ(server.m_onBackup, 0);
    EXPECT_EQ(prompt.messages, std::vector<std::string>{kTextBackupUnreachable});
}

// An update answers either with insert_id=N; or with a set whose first cell is the number, and an
// empty value in either form gives 0. An error reply gives 0 as well, so the message left in the
// call text is what sets it apart. Only a failed request gives -1.
TEST_F(Session, UpdateResults) {
    std::string call;
    http.script = RecordingHttp::Always(200, "insert_id=42;\n");
    EXPECT_EQ(server.RunUpdate(call = "ins()", 0, nullptr), 42);
    http.script = RecordingHttp::Always(200, "insert_id=;\n");
    EXPECT_EQ(server.RunUpdate(call = "ins()", 0, nullptr), 0);
    http.script = RecordingHttp::Always(200, ReplySet({"r"}, {{""}}));
    EXPECT_EQ(server.RunUpdate(call = "ins()", 0, nullptr), 0);
    http.script = RecordingHttp::Always(200, ReplySet({"r"}, {{"17"}}));
    EXPECT_EQ(server.RunUpdate(call = "ins()", 0, nullptr), 17);
    http.script = RecordingHttp::Always(200, "error~Incorrect call~Duplicate entry~\n");
    EXPECT_EQ(server.RunUpdate(call = "ins()", 0, nullptr), 0);
    EXPECT_EQ(call, "Duplicate entry");
    http.script = RecordingHttp::Always(500);
    EXPECT_EQ(server.RunUpdate(call = "ins()", 0, nullptr), -1);
    // Covers the whole test, including the 500 just above. A failed update is not sent twice,
    // since the first one may already have taken effect on the server.
    EXPECT_EQ(http.Count("/login"), 0);  // no retry, no new logon
}

TEST_F(Session, ErrorTextComesBackInTheCall) {
    // Fields are split at the tilde. The third one, Unknown symbol, replaces the call text, while
    // the general second field is not passed on.
    http.script = RecordingHttp::Always(200, "error~Incorrect call~Unknown symbol~\n");
    std::string call = "f('x')";
    EXPECT_EQ(server.Query(call, 0), nullptr);
    EXPECT_EQ(call, "Unknown symbol");
}

// Codes index m_codes directly, so its size is the highest code plus one: codes 1, 5 and 3 give 6
// slots. Slots without a row, such as 0, read as null, as do negative codes and those past the
// end.
TEST_F(Session, CodeTables) {
    auto codes = [](std::vector<std::vector<std::string>> rows) { return ReplySet({"c", "v", "t", "t2"}, rows); };
    http.script = RecordingHttp::Always(200, codes({{"1", "10", "one", "x"}, {"5", "50", "five", "y"},
                                                    {"3", "30", "three", "z"}, {"-2", "0", "neg", ""}}));
    std::unique_ptr<CResultSet> set(server.LoadCodeTable(7));
    ASSERT_TRUE(set);
    EXPECT_EQ(http.requests[0].url, "http://localhost/iproc?query=wp_get_codes(7)&server=headline");
    EXPECT_EQ(server.m_codes.size(), 6u);
    EXPECT_EQ(server.GetCodeEntry(0), nullptr);
    ASSERT_TRUE(server.GetCodeEntry(5));
    EXPECT_EQ(server.GetCodeEntry(5)->value, 50);
    EXPECT_EQ(server.GetCodeEntry(5)->text2, "y");
    EXPECT_EQ(server.GetCodeEntry(6), nullptr);
    EXPECT_EQ(server.GetCodeEntry(-2), nullptr);
    // A later load writes over the codes it brings and leaves the rest. Code 3 now belongs to
    // table 8, code 1 still to table 7, and the size stays 6.
    http.script = RecordingHttp::Always(200, codes({{"3", "33", "THREE", ""}}));
    set.reset(server.LoadCodeTable(8));
    EXPECT_EQ(server.m_codes.size(), 6u);
    EXPECT_EQ(server.GetCodeEntry(3)->text, "THREE");
    EXPECT_EQ(server.GetCodeEntry(3)->table, 8);
    EXPECT_EQ(server.GetCodeEntry(1)->table, 7);
    // A huge code cannot make the table huge.
    http.script = RecordingHttp::Always(200, codes({{"2000000000", "1", "big", ""}, {"4", "4", "four", ""}}));
    set.reset(server.LoadCodeTable(9));
    EXPECT_EQ(server.m_codes.size(), size_t(CKestroServer::kMaxCode) + 1);
    EXPECT_EQ(server.GetCodeEntry(4)->text, "four");
    server.m_connected = 0;
    EXPECT_EQ(server.LoadCodeTable(1), nullptr);
}

TEST_F(Session, MessageLogLines) {
    server.m_msgLog.Enable(1);
    server.m_useSessions = 1;
    server.m_user = "user@x";
    server.m_password = "secret";
    http.script = [](const RecordedRequest& r) {
        if (r.url.find("/login") != std::string::npos) return Reply(200, kAccepted);
        // Stands for a request that got no HTTP answer: the errorText is what the log shows after
        // the Inet Error prefix.
        pv::net::HttpResult e;
        e.status = 12029;
        e.errorText = "Failed to connect";
        return e;
    };
    // The text is 305 characters long and the log keeps the first 256 of them: f(' takes 3,
    // leaving 253 of the 300 x's. The closing quote and parenthesis are cut, and a semicolon ends
    // the line.
    std::string call = "f('" + std::string(300, 'x') + "')";
    delete server.Query(call, 0);
    std::vector<std::string> lines;
    server.m_msgLog.TakeMessages(&lines);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "call wp_" + ("f('" + std::string(253, 'x')) + ";");
    EXPECT_EQ(lines.front(), "Inet Error - Failed to connect");
    // Neither the password nor the session may reach any log line, even though both were in use
    // during this call.
    for (const auto& l : lines) {
        EXPECT_EQ(l.find("secret"), std::string::npos) << l;
        EXPECT_EQ(l.find("S2"), std::string::npos) << l;
    }
}

TEST_F(Session, Attachments) {
    http.script = RecordingHttp::Always(200, ReplySet({"attachment_type", "attachment_data", "attachment_id"}, {{"TXT", "0123456789", "5"}}));
    int size = -1;
    std::vector<char> data = server.LoadAttachment("attachment_view(5)", 0, &size, 0);
    // A text attachment gets a terminating zero that counts in the size: 10 characters make 11
    // bytes.
    ASSERT_EQ(size, 11);
    ASSERT_EQ(data.size(), 11u);
    EXPECT_EQ(data.back(), '\0');
    EXPECT_EQ(http.requests.back().url, "http://localhost/iproc?query=wp_attachment_view(5)&WID=0&server=data&LID=0");
    // The columns come in the other order, so the data has to be found by column name. Type bin
    // gets no terminator, and the size is the 3 bytes of abc.
    http.script = RecordingHttp::Always(200, ReplySet({"attachment_data", "attachment_type"}, {{"abc", "bin"}}));
    server.m_useSessions = 1;
    server.SetSession("localhost", "S9");
    server.m_pathPrefix = "/api";  // attachments never carry the prefix
    data = server.GetAttachment("attachment_view('a&b')", 0, &size, 0);
    EXPECT_EQ(std::string(data.begin(), data.end()), "abc");
    EXPECT_EQ(size, 3);
    EXPECT_EQ(http.requests.back().url, "http://localhost/iproc?query=wp_attachment_view('a%26b')&server=data&session=S9");
    // Remembers the count so that the two refusals below, disabled and then disconnected, can be
    // shown to send nothing. They also set size to 0, where the last good call had left 3.
    const size_t sent = http.requests.size();
    server.m_disabled = 1;
    EXPECT_TRUE(server.LoadAttachment("attachment_view(5)", 0, &size, 0).empty());
    EXPECT_EQ(size, 0);
    server.m_disabled = 0;
    server.m_connected = 0;
    EXPECT_TRUE(server.LoadAttachment("attachment_view(5)", 0, &size, 0).empty());
    EXPECT_EQ(http.requests.size(), sent);
    server.m_connected = 1;
    http.script = RecordingHttp::Always(404);
    EXPECT_TRUE(server.GetAttachment("attachment_view(5)", 0, &size, 0).empty());
}

TEST_F(Session, SessionTable) {
    // Host names are compared without case, so the second call replaces A with B in the same
    // entry.
    server.SetSession("Host", "A");
    server.SetSession("host", "B");
    std::string id;
    EXPECT_EQ(server.GetSession("HOST", &id), 1);
    EXPECT_EQ(id, "B");
    server.ClearSession("host");
    EXPECT_EQ(server.GetSession("host", &id), 0);
    // Clearing empties the session but does not free the entry for reuse. Setting the host again
    // adds a second one, and lookups must pass over the emptied one.
    server.SetSession("host", "C");
    EXPECT_EQ(server.m_sessionHosts.size(), 2u);  // the emptied entry stays
}

TEST_F(Session, LogonHostForms) {
    http.script = RecordingHttp::Always(200, kAccepted);
    std::string session, message;
    // The password holds the characters that would break a form: & would start a new field, = and
    // % would be misread. They arrive as %26, %3D and %25, and the plus in the user name as %2B,
    // since a bare plus means a space in a form.
    EXPECT_EQ(server.LogonHost("127.0.0.3", "a+b@x.com", "p&w=d%", &session, &message), 1);
    EXPECT_EQ(session, "S2");
    EXPECT_EQ(message, "logon_accepted");
    // Any host: the form goes in the body of a POST, never in the address.
    ASSERT_EQ(Sent(), 1);
    EXPECT_EQ(http.requests[0].method, "POST");
    EXPECT_EQ(http.requests[0].url, "http://127.0.0.3/login");
    EXPECT_EQ(http.requests[0].body, "user=a%2Bb@x.com&pwd=p%26w%3Dd%25&cmd=login");
    // Any host: POST only.
    http.requests.clear();
    // Now the host is also the configured logon host, which must make no difference to the method
    // or the body.
    server.m_logonHost = "127.0.0.3";
    EXPECT_EQ(server.LogonHost("127.0.0.3", "u", "p", &session, &message), 1);
    ASSERT_EQ(Sent(), 1);
    EXPECT_EQ(http.requests[0].method, "POST");
    EXPECT_EQ(http.requests[0].body, "user=u&pwd=p&cmd=login");
    http.script = RecordingHttp::Always(200, kRefused);
    EXPECT_EQ(server.LogonHost("127.0.0.3", "u", "p", &session, &message), -1);
    EXPECT_EQ(message, "Invalid Email Address or Password");
}

}  // namespace

namespace {

// A reply over the cap and a cancelled call fail at once: no new logon, no
// retry, no failure counted toward the backup question; each is named.
TEST_F(Session, OversizedOrCancelledRepliesFailWithoutRetry) {
    server.m_useSessions = 1;
    server.m_maxReplyBytes = 12345;
    int waits = 0;
    // The hook returns true from its first call on. Calling it through the request options below
    // proves that the server passed it to the HTTP client.
    server.SetWaitHook([&] { return ++waits > 0; });
    for (unsigned status : {pv::net::kErrorReplyTooLarge, pv::net::kErrorCancelled}) {
        // Both lists are cleared for each status, so the counts and the last options belong to the
        // current round.
        http.requests.clear();
        http.options.clear();
        http.script = [status](const RecordedRequest& r) {
            pv::net::HttpResult result;
            // Only the call itself gets the failing status. Logons are accepted, so a wrong retry
            // would have a clear path and would show as a second /iproc request.
            result.status = r.url.find("/iproc") != std::string::npos ? status : 200;
            if (result.status == 200) result.body = "x;delimiter=~;field_count=2;row_count=1;\nlogon response~session\nlogon_accepted~S\n";
            return result;
        };
        std::string call = "get_dates(1,NULL)";
        const unsigned before = server.FailureCount();
        EXPECT_FALSE(server.QueryData(call));
        EXPECT_EQ(http.Count("/iproc"), 1);
        EXPECT_EQ(server.m_dataFailures, 0);
        // Two separate counts: FailureCount rises by one for the failed call, while
        // m_dataFailures, which leads to the backup question, stays at 0.
        EXPECT_EQ(server.FailureCount(), before + 1);
        if (status == pv::net::kErrorReplyTooLarge)
            EXPECT_NE(server.LastFailure().find("\"Max Reply MB\""), std::string::npos) << server.LastFailure();
        else
            EXPECT_EQ(server.LastFailure(), "cancelled");
        ASSERT_FALSE(http.options.empty());
        EXPECT_EQ(http.options.back().maxBodyBytes, 12345);
        ASSERT_TRUE(http.options.back().waiting);
        EXPECT_TRUE(http.options.back().waiting());
    }
    EXPECT_EQ(server.LastFailure(), "cancelled");
    EXPECT_TRUE(prompt.questions.empty());
}

}  // namespace
