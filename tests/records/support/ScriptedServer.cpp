/*
 * Replaces the HTTP client of a server session by a script, so a test sees each call text and
 * decides the reply body. Both request kinds end in Get, which records the call before asking the
 * script. The helpers at the end build reply bodies in the text form the session reads.
 */
#include "ScriptedServer.h"

#include "tests/support/ReplyText.h"

namespace records_test {

pv::net::HttpResult ScriptedHttp::Get(const std::string& url, const pv::net::HttpOptions&) {
    pv::net::HttpResult r;
    const std::string call = pv::test::CallOfUrl(url);
    calls.push_back(call);
    r.status = 200;
    r.body = answer ? answer(call) : std::string();
    return r;
}

pv::net::HttpResult ScriptedHttp::Post(const std::string& url, const std::string& body,
                                       const pv::net::HttpOptions& options) {
    // The body becomes the query part unless the URL already has one; in that case the body is
    // dropped.
    return Get(url.find("query=") != std::string::npos ? url : url + "?" + body, options);
}

void SetUpSession(CKestroServer& server, ScriptedHttp& http) {
    server.SetHttpClient(&http);
    server.m_useSessions = 0;
    server.m_connected = 1;
    server.m_loggedOn = 1;
    server.m_logonId = 1000001;
    server.m_failoverAllowed = 0;
    // Loopback addresses keep a request that bypasses the scripted client on this machine.
    for (std::string* host : {&server.m_logonHost, &server.m_dataHost, &server.m_headlineHost,
                              &server.m_intervalHost, &server.m_newsHost, &server.m_host13, &server.m_host22,
                              &server.m_edgarHost, &server.m_backupHost})
        *host = "127.0.0.1:9";
}

std::string Reply(const std::vector<std::string>& columns, const std::vector<std::vector<std::string>>& rows) {
    // Columns a, b and one row 1, 2 give field_count=2;row_count=1, then the lines a~b and 1~2.
    // Cells are not escaped, so a '~' inside one would split it.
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
