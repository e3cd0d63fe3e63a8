/*
 * Writes and takes apart the text that passes between a client and a scripted server: ReplySet
 * builds a reply, while CallOfUrl cuts the call out of a request and decodes it through
 * PercentDecoded.
 */
#include "tests/support/ReplyText.h"

#include <cstdlib>

namespace pv::test {

// Names {a, b} and the single row {1, 2} give field_count=2;row_count=1; in the first line, then
// the lines a~b and 1~2.
std::string ReplySet(const std::vector<std::string>& names, const std::vector<std::vector<std::string>>& rows) {
    std::string out = "result_set=0;delimiter=~;field_count=" + std::to_string(names.size()) +
                      ";row_count=" + std::to_string(rows.size()) + ";\n";
    auto join = [](const std::vector<std::string>& v) {
        std::string s;
        for (size_t i = 0; i < v.size(); ++i) s += (i ? "~" : "") + v[i];
        return s + "\n";
    };
    out += join(names);
    for (const auto& r : rows) out += join(r);
    return out;
}

std::string PercentDecoded(const std::string& text) {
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

std::string CallOfUrl(const std::string& url) {
    const std::size_t at = url.find("query=");
    if (at == std::string::npos) return {};
    const std::size_t end = url.find('&', at);
    // Cut at the '&' before decoding, so that an escaped %26 inside the call does not end it; 6 is
    // the length of "query=".
    std::string call = PercentDecoded(url.substr(at + 6, end == std::string::npos ? std::string::npos : end - at - 6));
    if (call.rfind("wp_", 0) == 0) call.erase(0, 3);
    return call;
}

} // namespace pv::test
