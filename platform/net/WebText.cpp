/*
 * Escapes text byte by byte as '%' and two upper-case hex digits, so a two-byte UTF-8 letter gives
 * two escapes.
 */
#include "platform/net/WebText.h"

namespace pv {

std::string PercentEncode(std::string_view text, bool (*plain)(unsigned char)) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // Unsigned bytes keep c >> 4 within 0 to 15; a negative char would index outside the table.
    for (unsigned char c : text) {
        if (plain(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string PercentEncode(std::string_view text) {
    return PercentEncode(text, [](unsigned char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '.' || c == '_' || c == '~';
    });
}

} // namespace pv
