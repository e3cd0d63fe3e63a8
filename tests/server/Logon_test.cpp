// Logon rules without a network: where credentials may go, the host table,
// the exact logon forms and the reply sorts.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "server/KestroServer.h"
#include "server/SessionText.h"
#include "tests/server/support/RecordingHttp.h"

namespace {

using pv::test::RecordedRequest;
using pv::test::RecordingHttp;
using pv::test::ReplySet;

pv::net::HttpResult LogonReply(unsigned status, std::string body = "") {
    pv::net::HttpResult r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

// Joins replies built one at a time into a single body. Each arrives numbered "result_set=0" (12
// characters) and gets its position instead: 0, 1 and so on. A text without that marker makes
// replace throw, since find then returns npos.
std::string Sets(std::initializer_list<std::string> sets) {
    std::string out;
    int n = 0;
    for (std::string s : sets) {
        s.replace(s.find("result_set=0"), 12, "result_set=" + std::to_string(n++));
        out += s;
    }
    return out;
}

// The smallest reply that accepts a logon: one row holding the message and the session id S1.
const std::string kSession = ReplySet({"logon response", "session"}, {{"logon_accepted", "S1"}});

TEST(SessionText, HostNamesLoopbackAndFormValues) {
    using namespace session_text;
    // Lookalikes matter most here: "127.0.0.1.evil.example" and "1270.0.0.1" only begin like a
    // loopback address, and "127.0.0" lacks its fourth part. HostName drops scheme, user, port,
    // path and brackets, and lowers the case.
    struct {
        const char* host;
        const char* name;
        bool loopback;
    } hosts[] = {
        {"127.0.0.1:8080", "127.0.0.1", true},     {"http://LocalHost:80/api", "localhost", true},
        {"[::1]:9000", "::1", true},               {"127.1.2.3", "127.1.2.3", true},
        {"127.0.0.1.evil.example", "127.0.0.1.evil.example", false},
        {"HTTPS://user@Data.Kestro.COM:443/x?y", "data.kestro.com", false},
        {"1270.0.0.1", "1270.0.0.1", false},       {"127.0.0", "127.0.0", false},
        {"a.localhost", "a.localhost", true},      {"", "", false},
    };
    for (const auto& h : hosts) {
        EXPECT_EQ(HostName(h.host), h.name) << h.host;
        // IsLoopbackName is given the bare name, so HostName has to run first.
        EXPECT_EQ(IsLoopbackName(HostName(h.host)), h.loopback) << h.host;
    }
    EXPECT_EQ(FormValue("a+b@x.com"), "a%2Bb@x.com");
    // A blank becomes %20, not a plus sign, and the byte \xe9 is encoded as it stands.
    EXPECT_EQ(FormValue("p&w=d%'\"q \xe9;#/?"), "p%26w%3Dd%25%27%22q%20%E9%3B%23%2F%3F");
    EXPECT_EQ(SecureFor443("http://h:443/login"), "https://h:443/login");
    // Port 4430 starts with the same digits as 443, so the whole port number has to be compared.
    EXPECT_EQ(SecureFor443("http://h:4430/login"), "http://h:4430/login");
}

// Sets its hosts after the base SetUp, so these values win. They all use https, which lets a logon
// go out unless a test changes the host, and with no backup host a failed logon has nowhere else
// to turn.
struct LogonFixture : pv::test::HttpSession {
    void SetUp() override {
        HttpSession::SetUp();
        for (auto* h : {&server.m_logonHost, &server.m_dataHost, &server.m_headlineHost, &server.m_intervalHost,
                        &server.m_newsHost, &server.m_host13, &server.m_host22, &server.m_edgarHost})
            *h = "https://www.kestro.example";
        server.m_backupHost.clear();
    }
};

TEST_F(LogonFixture, CredentialsGoOnlyOverHttpsOrToLoopback) {
    // Every request would be accepted, so a result of -1 can only come from the check made before
    // sending.
    http.script = RecordingHttp::Always(200, kSession);
    std::string message = "-";
    server.m_logonHost = "www.kestro.example";  // plain http
    EXPECT_EQ(server.Logon("u", "secret", &message, 0), -1);
    EXPECT_TRUE(http.requests.empty());
    EXPECT_NE(message.find("www.kestro.example"), std::string::npos) << message;
    std::string session;
    // LogonHost keeps the same rule as Logon, and its refusal is added to the same list, by name
    // without the port.
    EXPECT_EQ(server.LogonHost("data.kestro.example:8080", "u", "secret", &session, &message), -1);
    EXPECT_TRUE(http.requests.empty());
    EXPECT_EQ(server.m_refusedHosts, (std::vector<std::string>{"www.kestro.example", "data.kestro.example"}));
    // https, port 443 and loopback are fine.
    for (const char* host : {"https://www.kestro.example", "www.kestro.example:443", "localhost:8080"}) {
        server.m_logonHost = host;
        EXPECT_EQ(server.Logon("u", "secret", &message, 0), 1) << host;
    }
    ASSERT_EQ(http.requests.size(), 3u);
    EXPECT_EQ(http.requests[0].url, "https://www.kestro.example/login");
    // Port 443 alone switches the scheme to https, and the port stays in the URL.
    EXPECT_EQ(http.requests[1].url, "https://www.kestro.example:443/login");
    EXPECT_EQ(http.requests[2].url, "http://localhost:8080/login");
}

TEST_F(LogonFixture, FormsAreEncodedAndOnlyPosted) {
    // Anything but a POST gets a 500, so a logon that fell back to GET would fail.
    http.script = [](const RecordedRequest& r) { return r.method == "POST" ? LogonReply(200, kSession) : LogonReply(500); };
    std::string message;
    server.m_pathPrefix = "/api";
    // The form is posted even with this flag at 0.
    server.m_logonByPost = 0;
    EXPECT_EQ(server.LogonHttp("a+b@x", "p&=%", "HOST(i1397)", &message, 0, 0), 1);
    ASSERT_EQ(http.requests.size(), 1u);
    EXPECT_EQ(http.requests[0].method, "POST");
    EXPECT_EQ(http.requests[0].url, "https://www.kestro.example/api/login");
    // User and password are encoded, while the location goes in as it was given, brackets
    // included.
    EXPECT_EQ(http.requests[0].body, "user=a%2Bb@x&pwd=p%26%3D%25&cmd=login&loc=HOST(i1397)");
    // The password is stored unencoded, because it is encoded anew for each logon.
    EXPECT_EQ(server.m_password, "p&=%");
    // The location: at most 15 characters of the computer's name, then "(i1397)".
    const std::string location = CKestroServer::LogonLocation();
    // An ASSERT, because a shorter text would make size() - 7 wrap round in the substr below.
    // Seven is the length of "(i1397)", and 15 + 7 gives the limit of 22.
    ASSERT_GE(location.size(), 7u);
    EXPECT_LE(location.size(), 22u);
    EXPECT_EQ(location.substr(location.size() - 7), "(i1397)");
}

TEST_F(LogonFixture, ReplySortsAndNumbers) {
    const std::string workstation0 = ReplySet({"workstation_id", "app_instance"}, {{"0", "3"}});
    // 65578 is 65536 + 42, so its low 16 bits give workstation 42; 4294967297 is 2^32 + 1, so its
    // low 32 bits give logon id 1. The capitals in the column name check that case does not
    // matter.
    const std::string workstation = ReplySet({"Workstation_ID", "app_instance", "logon_id", "real_time_enabled"},
                                             {{"65578", "3", "4294967297", "y"}});
    struct Case {
        std::string body;
        int result;
        int workstation;
        int logonId;
    } cases[] = {
        {Sets({kSession, workstation0}), 1, 0, 0},       // the session answer accepted it
        {Sets({workstation}), 1, 42, 1},                  // low 16 and low 32 bits
        {Sets({ReplySet({"logon_response", "server_type"}, {{"x", "19"}})}), -1, 0, 0},  // never a host table
    };
    for (const auto& c : cases) {
        CKestroServer s;
        RecordingHttp h;
        h.script = RecordingHttp::Always(200, c.body);
        s.SetHttpClient(&h);
        s.m_logonHost = s.m_dataHost = "localhost";
        std::string message;
        EXPECT_EQ(s.Logon("u", "p", &message, 0), c.result) << c.body;
        EXPECT_EQ(s.m_workstationId, c.workstation) << c.body;
        EXPECT_EQ(s.m_logonId, c.logonId) << c.body;
        // The third case carries the value 19, the data host's type, in a reply that is not a host
        // table, so the data host must stay as it was.
        EXPECT_EQ(s.m_dataHost, "localhost");
        if (c.workstation) {
            // 3 from the server plus workstation 42.
            EXPECT_EQ(s.m_appInstance, 45);
            EXPECT_EQ(s.m_realTimeEnabled, 1);
        }
    }
}

// The server's instance number is checked before the workstation is added:
// one at the int limit stays there instead of overflowing.
TEST_F(LogonFixture, AppInstanceAtTheIntLimit) {
    // With workstation 42 the middle case gives 2147483600 + 42 = 2147483642, still within int,
    // and the last gives -2147483648 + 42 = -2147483606. In the first the sum would pass the
    // limit, so the number is kept unchanged.
    for (const auto& [instance, expected] :
         std::vector<std::pair<std::string, int>>{{"2147483647", 2147483647}, {"2147483600", 2147483642},
                                                  {"-2147483648", -2147483606}}) {
        CKestroServer s;
        RecordingHttp h;
        h.script = RecordingHttp::Always(200, Sets({ReplySet({"workstation_id", "app_instance"}, {{"42", instance}})}));
        s.SetHttpClient(&h);
        s.m_logonHost = s.m_dataHost = "localhost";
        std::string message;
        ASSERT_EQ(s.Logon("u", "p", &message, 0), 1) << instance;
        EXPECT_EQ(s.m_appInstance, expected) << instance;
    }
}

TEST_F(LogonFixture, HostTableRules) {
    // Types map to members: 12 logon, 13 m_host13, 14 headline, 19 data, 20 news, 21 edgar, 22
    // m_host22, 23 interval. Type 99 matches none of them and is passed over without being listed
    // as refused.
    const std::string table = ReplySet({"server_type", "ip_address", "ip_port_number"},
                                       {{"14", "news.kestro.example", "443"},     // domain, https: taken
                                        {"20", "news.kestro.example", "80"},      // domain, plain: refused
                                        {"21", "edgar.other.example", "443"},     // foreign: refused
                                        {"23", "10.0.0.5", "443"},                // allow-listed address
                                        {"13", "feed.partner.example", "443"},    // allow-listed domain
                                        {"22", "", "443"},                        // no address: skipped
                                        {"19", "127.0.0.1", "8080"},              // loopback
                                        {"12", "https://www.kestro.example", "0"},  // same logon host
                                        {"99", "127.0.0.1", "1"}});
    http.script = RecordingHttp::Always(200, Sets({kSession, table}));
    // Entries are separated by commas with optional blanks, and "*." admits names under a domain.
    // This is what lets the types 23 and 13 rows through.
    server.SetAllowedHosts("10.0.0.5, *.partner.example");
    std::string message;
    EXPECT_EQ(server.Logon("u", "p", &message, 0), 1);
    EXPECT_EQ(http.requests.size(), 1u);  // nothing restarted
    EXPECT_EQ(server.m_headlineHost, "news.kestro.example:443");
    // The news, edgar and type 22 members keep the fixture's value, since a refused or skipped row
    // changes nothing.
    EXPECT_EQ(server.m_newsHost, "https://www.kestro.example");
    EXPECT_EQ(server.m_edgarHost, "https://www.kestro.example");
    EXPECT_EQ(server.m_intervalHost, "10.0.0.5:443");
    EXPECT_EQ(server.m_host13, "feed.partner.example:443");
    EXPECT_EQ(server.m_host22, "https://www.kestro.example");
    EXPECT_EQ(server.m_dataHost, "127.0.0.1:8080");
    // Names only, in row order. The row with no address is skipped, not refused, so it does not
    // appear.
    EXPECT_EQ(server.m_refusedHosts, (std::vector<std::string>{"news.kestro.example", "edgar.other.example"}));

    // Port 80, 0 and negative ports give the bare address; keepHosts holds 12 and 19.
    const std::string ports = ReplySet({"server_type", "ip_address", "ip_port_number"},
                                       {{"19", "127.0.0.2", "80"}, {"14", "127.0.0.3", "0"}, {"20", "127.0.0.4", "-1"},
                                        {"23", "127.0.0.5", "8080"}, {"12", "127.0.0.9", "81"}});
    http.script = RecordingHttp::Always(200, Sets({kSession, ports}));
    http.requests.clear();
    EXPECT_EQ(server.Logon("u", "p", &message, 1), 1);
    EXPECT_EQ(http.requests.size(), 1u);
    EXPECT_EQ(server.m_dataHost, "127.0.0.1:8080");
    EXPECT_EQ(server.m_headlineHost, "127.0.0.3");
    EXPECT_EQ(server.m_newsHost, "127.0.0.4");
    EXPECT_EQ(server.m_intervalHost, "127.0.0.5:8080");
    EXPECT_EQ(server.m_logonHost, "https://www.kestro.example");

    // A maker's own address moves only the logon host; the second logon
    // skips rows of type 12, so it does not restart again.
    const std::string maker = ReplySet({"server_type", "ip_address"}, {{"12", "192.0.2.10"}});
    server.SetAllowedHosts("192.0.2.10");
    http.script = RecordingHttp::Always(200, Sets({kSession, maker}));
    http.requests.clear();
    EXPECT_EQ(server.Logon("u", "p", &message, 0), 1);
    EXPECT_EQ(http.requests.size(), 1u) << "192.0.2.10 on port 80 is refused: no https";
    EXPECT_EQ(server.m_logonHost, "https://www.kestro.example");
    const std::string makerSecure =
        ReplySet({"server_type", "ip_address", "ip_port_number"}, {{"12", "192.0.2.10", "443"}});
    http.script = RecordingHttp::Always(200, Sets({kSession, makerSecure}));
    http.requests.clear();
    EXPECT_EQ(server.Logon("u", "p", &message, 0), 1);
    // One logon at the old host and one at the new. The second reply holds the same type 12 row,
    // so following it again would never end.
    ASSERT_EQ(http.requests.size(), 2u);
    EXPECT_EQ(http.requests[1].url, "https://192.0.2.10:443/login");
    EXPECT_EQ(server.m_logonHost, "192.0.2.10:443");
    EXPECT_EQ(server.m_dataHost, "127.0.0.1:8080");
}

TEST_F(LogonFixture, LogoffAndPasswordMail) {
    EXPECT_EQ(server.Logoff(), -1);  // not logged on: nothing sent
    EXPECT_TRUE(http.requests.empty());
    // Set by hand, so that no logon request gets into the list being counted.
    server.m_loggedOn = 1;
    server.SetSession("Localhost:1", "A");
    server.SetSession("localhost:2", "B");
    // A host whose session has been cleared gets no logout, so only session A is left to end.
    server.ClearSession("localhost:2");
    // With sessions switched off Logoff sends nothing, yet A is kept: the next Logoff, with them
    // on again, still logs it out.
    server.m_useSessions = 0;
    EXPECT_EQ(server.Logoff(), -1);
    EXPECT_TRUE(http.requests.empty());
    server.m_useSessions = 1;
    EXPECT_EQ(server.Logoff(), -1);
    ASSERT_EQ(http.requests.size(), 1u);
    // "Localhost:1" comes back in lower case.
    EXPECT_EQ(http.requests[0].url, "http://localhost:1/logout?session=A");
    EXPECT_TRUE(server.m_sessionHosts.empty());
    std::string message;
    // The server's own text becomes the message once the blanks and the line break around it are
    // trimmed.
    http.script = RecordingHttp::Always(200, "  Mail sent\n");
    EXPECT_EQ(server.RequestPassword("a&b@x", &message, 1), 0);
    EXPECT_EQ(message, "Mail sent");
    // The & in the address has to be encoded, or it would start a new query field. back() is used
    // because the logout is still first in the list.
    EXPECT_EQ(http.requests.back().url, "https://www.kestro.example/status?query=password&email=a%26b@x");
}

}  // namespace
