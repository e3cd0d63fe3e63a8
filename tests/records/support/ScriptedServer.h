#pragma once
// A server session whose HTTP client answers each call from a script, for
// tests of the call texts and of reading the replies.
#include "platform/net/HttpClient.h"
#include "server/KestroServer.h"

#include <functional>
#include <string>
#include <vector>

namespace records_test {

class ScriptedHttp : public pv::net::HttpClient {
public:
    // Answers a call text (without the "wp_" prefix) with a reply body.
    std::function<std::string(const std::string& call)> answer;
    std::vector<std::string> calls;

    pv::net::HttpResult Get(const std::string& url, const pv::net::HttpOptions& options) override;
    pv::net::HttpResult Post(const std::string& url, const std::string& body,
                             const pv::net::HttpOptions& options) override;
};

// A logged-on session with every host set and sessions off, talking to `http`.
void SetUpSession(CKestroServer& server, ScriptedHttp& http);

// A reply of one result set: columns and rows joined by '~'.
std::string Reply(const std::vector<std::string>& columns, const std::vector<std::vector<std::string>>& rows);
// The reply of an update that inserted or touched `id`.
std::string InsertReply(int id);
// The error reply holding `text`.
std::string ErrorReply(const std::string& text);

} // namespace records_test
