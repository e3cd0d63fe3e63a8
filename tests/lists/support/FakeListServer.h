#pragma once
// A server session for list tests without a network: every stored-procedure
// call reaches `answer` as its decoded call text (without "wp_"), whose
// result is the reply body; the calls are kept in order.
//
//   FakeListServer fake;                  // installed as CISList's server
//   fake.answer = [](const std::string& call) { return Table({{"2", "5"}}); };
#include <functional>
#include <string>
#include <vector>

#include "platform/net/HttpClient.h"
#include "server/KestroServer.h"
#include "tests/support/ReplyText.h"

namespace pv::test {

class FakeListServer : public pv::net::HttpClient {
public:
    FakeListServer();
    ~FakeListServer() override;

    // The reply body of a call; an empty text answers the error form.
    std::function<std::string(const std::string& call)> answer;
    std::vector<std::string> calls;
    CKestroServer server;

    pv::net::HttpResult Get(const std::string& url, const pv::net::HttpOptions& options) override;
    pv::net::HttpResult Post(const std::string& url, const std::string& body,
                             const pv::net::HttpOptions& options) override;

    // The calls whose text starts with `prefix`.
    int Count(const std::string& prefix) const;

private:
    CKestroServer* m_previous = nullptr;
};

// An instance table: one row per (instance, count[, item_index]).
std::string InstanceTable(const std::vector<std::vector<int>>& rows);

}  // namespace pv::test
