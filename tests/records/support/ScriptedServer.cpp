#include "ScriptedServer.h"

#include <cstdlib>

namespace records_test {

namespace {

std::string Decode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string CallOf(const std::string& url) {
    const std::size_t at = url.find("query=");
    if (at == std::string::npos) return {};
    std::size_t end = url.find('&', at);
    std::string call = Decode(url.substr(at + 6, end == std::string::npos ? std::string::npos : end - at - 6));
    if (call.rfind("wp_", 0) == 0) call.erase(0, 3);
    return call;
}

} // namespace

pv::net::HttpResult ScriptedHttp::Get(const std::string& url, const pv::net::HttpOptions&) {
    pv::net::HttpResult r;
    const std::string call = CallOf(url);
    calls.push_back(call);
    r.status = 200;
    r.body = answer ? answer(call) : std::string();
    return r;
}

pv::net::HttpResult ScriptedHttp::Post(const std::string& url, const std::string& body,
                                       const pv::net::HttpOptions& options) {
    return Get(url.find("query=") != std::string::npos ? url : url + "?" + body, options);
}

void SetUpSession(CKestroServer& server, ScriptedHttp& http) {
    server.SetHttpClient(&http);
    server.m_useSessions = 0;
    server.m_connected = 1;
    server.m_loggedOn = 1;
    server.m_logonId = 1000001;
    server.m_failoverAllowed = 0;
    for (std::string* host : {&server.m_logonHost, &server.m_dataHost, &server.m_headlineHost,
                              &server.m_intervalHost, &server.m_newsHost, &server.m_host13, &server.m_host22,
                              &server.m_edgarHost, &server.m_backupHost})
        *host = "127.0.0.1:9";
}

std::string Reply(const std::vector<std::string>& columns, const std::vector<std::vector<std::string>>& rows) {
    std::string out = "result_set=0;delimiter=~;field_count=" + std::to_string(columns.size()) +
                      ";row_count=" + std::to_string(rows.size()) + ";\n";
    auto line = [&](const std::vector<std::string>& cells) {
        for (std::size_t i = 0; i < cells.size(); ++i) out += (i ? "~" : "") + cells[i];
        out += "\n";
    };
    line(columns);
    for (const auto& r : rows) line(r);
    return out;
}

std::string InsertReply(int id) { return "insert_id=" + std::to_string(id) + ";\n"; }

std::string ErrorReply(const std::string& text) { return "error~Incorrect call~" + text + "~\n"; }

} // namespace records_test
