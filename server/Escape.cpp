/*
 * Escapes text for the places a server request puts it: quoted SQL arguments, the query part of a
 * URL, a whole URL and XML. Each function makes one pass over its input and builds the result in a
 * new string. The two SQL forms share one worker and differ only in what they do with an escape
 * that is already in the text.
 */
#include "server/Escape.h"

#include "server/TextUtil.h"

namespace {

bool IsUpperHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

std::string EscapeSqlText(std::string_view text, bool keepEscapes) {
    std::string out;
    out.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!IsSqlSpecialChar(c)) {
            out += c;
            continue;
        }
        // With keepEscapes the pair \' passes through as it stands, while the literal form turns
        // it into \\\'. Taking both characters here keeps the second from being escaped in the
        // next round. A backslash at the end of the text has no partner and is doubled.
        if (keepEscapes && c == '\\' && i + 1 < text.size() && IsSqlSpecialChar(text[i + 1])) {
            out += c;
            out += text[++i];
            continue;
        }
        out += '\\';
        switch (c) {
        case '\0': out += '0'; break;
        case '\b': out += 'b'; break;
        case '\t': out += 't'; break;
        case '\n': out += 'n'; break;
        case '\r': out += 'r'; break;
        case '\x1a': out += 'Z'; break;
        default: out += c; break;
        }
    }
    return out;
}

}  // namespace

std::string EscapeQueryText(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        switch (c) {
        case '#': out += "%23"; break;
        case '&': out += "%26"; break;
        case '/': out += "%2F"; break;
        default: out += c; break;
        }
    }
    return out;
}

std::string EscapeUrl(std::string_view url) {
    std::string out;
    out.reserve(url.size() + 8);
    for (size_t i = 0; i < url.size(); ++i) {
        const char c = url[i];
        if (c == '%') {
            out += c;
            // An escape that is already there stays, so %23 from EscapeQueryText does not become
            // %2523, but lower-case %2f does become %252f. The i + 2 test keeps the look-ahead
            // inside the text.
            if (!(i + 2 < url.size() && IsUpperHex(url[i + 1]) && IsUpperHex(url[i + 2]))) out += "25";
        } else if (c == ';') {
            out += "%3B";
        } else {
            out += c;
        }
    }
    return out;
}

std::string EscapeSql(std::string_view text) { return EscapeSqlText(text, true); }

std::string EscapeSqlLiteral(std::string_view text) { return EscapeSqlText(text, false); }

std::string EscapeXml(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '>': out += "&gt;"; break;
        case '<': out += "&lt;"; break;
        case '\'': out += "&apos;"; break;
        case '"': out += "&quot;"; break;
        default: out += c; break;
        }
    }
    return out;
}
