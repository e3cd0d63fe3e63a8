/*
 * Reduces host texts, URLs and form values to forms that can be compared or sent. Case is folded
 * by LowerAscii alone, so the process locale never changes a comparison and bytes above 127 stay
 * as they are. HostName strips a host text down to a lower-case name, the form IsLoopbackName
 * tests. The functions share no state and can be called in any order.
 */
#include "server/SessionText.h"

#include "platform/net/WebText.h"

#include <cstring>

namespace session_text {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = LowerAscii(c);
    return out;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

// Writing the bound as i + 4 <= size keeps texts shorter than four characters out of the loop;
// size - 4 would wrap around, as size_t is unsigned.
bool ContainsHttp(std::string_view host) {
    for (size_t i = 0; i + 4 <= host.size(); ++i)
        if (EqualNoCase(host.substr(i, 4), "http")) return true;
    return false;
}

std::string FormValue(std::string_view value) {
    return pv::PercentEncode(value, [](unsigned char c) {
        // The range test comes first because strchr also matches the terminating zero, so a zero
        // byte must not reach it. An escape already in the value is encoded again: "%41" is sent
        // as "%2541".
        return c > 0x20 && c < 0x7F && !std::strchr("%&+=#;'\"<>\\^`{|}?/", c);
    });
}

std::string SecureFor443(const std::string& url) {
    if (url.size() < 7 || !EqualNoCase(std::string_view(url).substr(0, 7), "http://")) return url;
    const size_t hostEnd = url.find_first_of("/?", 7);
    const std::string authority = url.substr(7, hostEnd == std::string::npos ? std::string::npos : hostEnd - 7);
    if (authority.size() > 4 && authority.compare(authority.size() - 4, 4, ":443") == 0) return "https://" + url.substr(7);
    return url;
}

std::string HostName(std::string_view host) {
    const size_t scheme = host.find("://");
    if (scheme != std::string_view::npos) host.remove_prefix(scheme + 3);
    // The path is cut before the '@' is looked for, so an '@' inside a path or query is not taken
    // for the end of a user part.
    const size_t end = host.find_first_of("/?#");
    if (end != std::string_view::npos) host = host.substr(0, end);
    const size_t at = host.rfind('@');
    if (at != std::string_view::npos) host.remove_prefix(at + 1);
    if (!host.empty() && host.front() == '[') {
        const size_t close = host.find(']');
        return Lower(host.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    }
    const size_t colon = host.find(':');
    if (colon != std::string_view::npos && host.find(':', colon + 1) == std::string_view::npos)
        host = host.substr(0, colon);  // one colon: a port; several: a bare IPv6 address
    std::string name = Lower(host);
    while (!name.empty() && name.back() == '.') name.pop_back();
    return name;
}

bool IsLoopbackName(std::string_view name) {
    if (name == "localhost" || name == "::1" || name == "0:0:0:0:0:0:0:1") return true;
    if (name.size() > 10 && name.substr(name.size() - 10) == ".localhost") return true;
    // 127.x.y.z written as four decimal numbers.
    if (name.substr(0, 4) != "127.") return false;
    int parts = 2;  // "127" and the part after its dot
    int digits = 0;
    for (size_t i = 4; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '.') {
            if (digits == 0) return false;
            ++parts;
            digits = 0;
        } else if (c >= '0' && c <= '9') {
            if (++digits > 3) return false;
        } else {
            return false;
        }
    }
    return parts == 4 && digits > 0;
}

bool IsHttpsUrl(std::string_view url) { return url.size() >= 8 && EqualNoCase(url.substr(0, 8), "https://"); }

}  // namespace session_text
