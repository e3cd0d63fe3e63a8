#include "tests/server/support/RecordingHttp.h"

namespace pv::test {

RecordingHttp::Script RecordingHttp::Always(unsigned status, std::string body) {
    return [status, body](const RecordedRequest&) {
        pv::net::HttpResult r;
        r.status = status;
        if (status >= 12000) r.errorText = "scripted transport error";
        if (status < 300) r.body = body;
        return r;
    };
}

pv::net::HttpResult RecordingHttp::Get(const std::string& url, const pv::net::HttpOptions& o) {
    requests.push_back({"GET", url, ""});
    options.push_back(o);
    return script(requests.back());
}

pv::net::HttpResult RecordingHttp::Post(const std::string& url, const std::string& body,
                                        const pv::net::HttpOptions& o) {
    requests.push_back({"POST", url, body});
    options.push_back(o);
    return script(requests.back());
}

pv::net::HttpResult RecordingHttp::PutFile(const std::string& url, const std::string& path,
                                           const pv::net::HttpOptions& o) {
    requests.push_back({"PUT", url, path});
    options.push_back(o);
    return script(requests.back());
}

pv::net::HttpResult RecordingHttp::GetToSink(const std::string& url, const pv::net::HttpOptions& o,
                                             const pv::net::BodySink& sink) {
    requests.push_back({"GET", url, ""});
    options.push_back(o);
    pv::net::HttpResult r = script(requests.back());
    if (r.status < 300 && !r.body.empty()) sink(r.body.data(), r.body.size());
    r.body.clear();
    return r;
}

int RecordingHttp::Count(const std::string& part) const {
    int n = 0;
    for (const auto& r : requests)
        if (r.url.find(part) != std::string::npos) ++n;
    return n;
}

}  // namespace pv::test
