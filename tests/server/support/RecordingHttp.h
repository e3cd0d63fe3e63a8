#pragma once
// An HTTP client for tests of the server session: records every request and
// answers from a script (a function of the request), without a network.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/net/HttpClient.h"
#include "server/KestroServer.h"
#include "server/ServerPrompt.h"
#include "tests/support/ReplyText.h"

namespace pv::test {

struct RecordedRequest {
    std::string method;  // "GET", "POST", "PUT"
    std::string url;     // as the session handed it to the transport
    std::string body;
};

class RecordingHttp : public pv::net::HttpClient {
public:
    using Script = std::function<pv::net::HttpResult(const RecordedRequest&)>;

    // Answers every request with status 200 and `body`.
    static Script Always(unsigned status, std::string body = "");

    Script script = Always(200);
    std::vector<RecordedRequest> requests;

    pv::net::HttpResult Get(const std::string& url, const pv::net::HttpOptions& options) override;
    pv::net::HttpResult Post(const std::string& url, const std::string& body,
                             const pv::net::HttpOptions& options) override;
    pv::net::HttpResult PutFile(const std::string& url, const std::string& path,
                                const pv::net::HttpOptions& options) override;
    pv::net::HttpResult GetToSink(const std::string& url, const pv::net::HttpOptions& options,
                                  const pv::net::BodySink& sink) override;

    std::vector<pv::net::HttpOptions> options;  // options of each request

    // Requests whose URL contains `part`.
    int Count(const std::string& part) const;
};

// A prompt that records what it was asked and shown and answers as told.
class ScriptedPrompt : public IServerPrompt {
public:
    bool answer = true;
    std::vector<std::string> questions;
    std::vector<std::string> messages;
    std::vector<std::string> statusTexts;
    bool AskYesNo(const std::string& text) override {
        questions.push_back(text);
        return answer;
    }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void SetStatusText(const std::string& text) override { statusTexts.push_back(text); }
};

// A test of a session of its own that talks through `http` and asks and
// tells through `prompt`, without a network. A fixture's SetUp calls this
// one first, then names the hosts.
struct HttpSession : ::testing::Test {
    RecordingHttp http;
    ScriptedPrompt prompt;
    CKestroServer server;
    void SetUp() override {
        server.SetHttpClient(&http);
        server.SetPrompt(&prompt);
    }
};


}  // namespace pv::test
