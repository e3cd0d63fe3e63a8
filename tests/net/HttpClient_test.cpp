/*
 * Checks the parts of the HTTP client that need no server: how a URL is escaped, which status
 * values count as failures, and which error code a request gets when it cannot be carried out.
 */
#include "platform/net/HttpClient.h"

#include <gtest/gtest.h>

namespace {

// Escaping depends on position: '+' becomes %2B in the query but stays in the path. A valid escape
// such as %41 is kept, while the stray percent signs in "%4g%" become %25.
TEST(EncodeRequestTarget, MakesTheRequestLineValid) {
    struct Case {
        const char* in;
        const char* want;
    } cases[] = {
        {"http://h/iproc?query=wp_f('a b')&server=data", "http://h/iproc?query=wp_f('a%20b')&server=data"},
        {"http://h/p?x=\"q\"<>\\^`{|}", "http://h/p?x=%22q%22%3C%3E%5C%5E%60%7B%7C%7D"},
        {"http://h/p?x=a+b#c", "http://h/p?x=a%2Bb%23c"},
        {"http://h/p?x=%41%4g%", "http://h/p?x=%41%254g%25"},
        {"http://h/p?x=\r\n\t\x7f\xe9", "http://h/p?x=%0D%0A%09%7F%E9"},
        {"http://h/a b/c+d?x=(1,'y')", "http://h/a%20b/c+d?x=(1,'y')"},
        {"https://h:443/login?user=a@b.c&pwd=x", "https://h:443/login?user=a@b.c&pwd=x"},
    };
    for (const auto& c : cases) EXPECT_EQ(pv::net::EncodeRequestTarget(c.in), c.want) << c.in;
}

TEST(HttpResult, FailureRule) {
    EXPECT_TRUE(pv::net::IsHttpFailure(0));
    EXPECT_FALSE(pv::net::IsHttpFailure(200));
    EXPECT_FALSE(pv::net::IsHttpFailure(299));
    EXPECT_TRUE(pv::net::IsHttpFailure(300));
    EXPECT_TRUE(pv::net::IsHttpFailure(pv::net::kErrorTimeout));
}

TEST(HttpClient, TransportErrorsAreNumbersAboveTwelveThousand) {
    pv::net::HttpOptions o;
    o.timeoutMs = 2000;
    // Nothing listens on port 1 of the loopback address.
    auto r = pv::net::DefaultHttpClient().Get("http://127.0.0.1:1/x", o);
    EXPECT_EQ(r.status, pv::net::kErrorCannotConnect);
    EXPECT_FALSE(r.errorText.empty());
    // The message must not repeat the request path, which could carry private query data.
    EXPECT_EQ(r.errorText.find("/x"), std::string::npos);
    r = pv::net::DefaultHttpClient().Get("ftp://127.0.0.1/x", o);
    EXPECT_EQ(r.status, pv::net::kErrorBadUrl);
    r = pv::net::DefaultHttpClient().PutFile("http://127.0.0.1:1/upload", "/nonexistent/file", o);
    // Nothing listens on this port either, so the unreadable local file has to be reported ahead
    // of the connection error.
    EXPECT_EQ(r.status, pv::net::kErrorLocalFile);
}

}  // namespace
