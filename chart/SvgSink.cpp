#include "chart/SvgSink.h"

#include <charconv>
#include <cstdarg>
#include <cstdio>

namespace {

// The general form, for conversions the quick one below does not take.
void SvgAppendFormatted(std::string& out, const char* format, va_list args) {
    char buf[512];
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(buf, sizeof buf, format, args);
    if (n >= 0 && static_cast<size_t>(n) < sizeof buf) {
        out.append(buf, static_cast<size_t>(n));
    } else if (n >= 0) {
        std::string big(static_cast<size_t>(n) + 1, '\0');
        std::vsnprintf(big.data(), big.size(), format, copy);
        big.resize(static_cast<size_t>(n));
        out += big;
    }
    va_end(copy);
}

// True when every conversion of `format` is a bare %d, %s or %%: the ones the
// painters write a bar at a time, formatted here without the C library's
// general machinery.
bool SvgPlainConversionsOnly(const char* format) {
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p != 'd' && *p != 's' && *p != '%') return false;
    }
    return true;
}

} // namespace

void CSvgSink::Printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    if (!SvgPlainConversionsOnly(format)) {
        SvgAppendFormatted(m_text, format, args);
        va_end(args);
        return;
    }
    const char* run = format;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        m_text.append(run, static_cast<size_t>(p - run));
        ++p;
        if (*p == 'd') {
            char digits[16];
            const auto end = std::to_chars(digits, digits + sizeof digits, va_arg(args, int)).ptr;
            m_text.append(digits, static_cast<size_t>(end - digits));
        } else if (*p == 's') {
            const char* s = va_arg(args, const char*);
            m_text.append(s ? s : "(null)");
        } else {
            m_text += '%';
        }
        run = p + 1;
    }
    m_text.append(run);
    va_end(args);
}

std::string XmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default:
            if (c < 0x20 && c != '\t' && c != '\n') break;
            out += ch;
        }
    }
    return out;
}

std::string JsEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (ch) {
        case '\\': out += "\\\\"; break;
        case '\'': out += "\\'"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '<': out += "\\x3C"; break;
        case '>': out += "\\x3E"; break;
        case '&': out += "\\x26"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\x%02X", c);
                out += buf;
            } else {
                out += ch;
            }
        }
    }
    return out;
}
