/*
 * Lets list code run against a real session object with no network under it: the constructor makes
 * this object the session's HTTP client and installs the session as CISList's server, and the
 * destructor undoes both. A stored-procedure request is cut out of its URL, decoded, recorded and
 * passed to the test's callback; Post goes the same way as Get and leaves its body unused.
 */
#include "tests/lists/support/FakeListServer.h"

#include "lists/ISList.h"
#include "tests/support/ReplyText.h"

namespace pv::test {

FakeListServer::FakeListServer() {
    server.SetHttpClient(this);
    server.m_logonHost = server.m_dataHost = "localhost";
    server.m_useSessions = 0;
    server.m_loggedOn = 1;
    m_previous = CISList::SetServer(&server);
}

FakeListServer::~FakeListServer() {
    CISList::SetServer(m_previous);
    server.SetHttpClient(nullptr);
}

pv::net::HttpResult FakeListServer::Get(const std::string& url, const pv::net::HttpOptions&) {
    pv::net::HttpResult r;
    r.status = 200;
    const size_t q = url.find("query=wp_");
    if (q == std::string::npos) return r;
    const size_t end = url.find("&server=", q);
    // The 9 skips "query=wp_" itself: from "query=wp_Get&server=x" the text "Get" is kept.
    calls.push_back(PercentDecoded(url.substr(q + 9, end == std::string::npos ? std::string::npos : end - q - 9)));
    r.body = answer ? answer(calls.back()) : std::string();
    // An unset callback ends here too.
    if (r.body.empty()) r.body = "error~Incorrect call~refused by the test~\n";
    return r;
}

pv::net::HttpResult FakeListServer::Post(const std::string& url, const std::string&, const pv::net::HttpOptions& o) {
    return Get(url, o);
}

int FakeListServer::Count(const std::string& prefix) const {
    int n = 0;
    for (const auto& c : calls)
        if (c.rfind(prefix, 0) == 0) ++n;
    return n;
}

std::string InstanceTable(const std::vector<std::vector<int>>& rows) {
    std::vector<std::vector<std::string>> cells;
    for (const auto& r : rows) {
        std::vector<std::string> row;
        for (int v : r) row.push_back(std::to_string(v));
        while (row.size() < 3) row.push_back("0");
        cells.push_back(row);
    }
    return ReplySet({"instance_id", "security_count", "item_index"}, cells);
}

}  // namespace pv::test
