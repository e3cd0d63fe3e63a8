/*
 * Collects SVG markup in one growing string and escapes text bound for XML or JavaScript. Printf
 * formats simple conversions itself and hands the whole format to vsnprintf as soon as it meets
 * one it does not handle. Neither path escapes anything, so text taken from data has to go through
 * the escape functions first. Those do not touch the sink and return new strings.
 */
#include "chart/SvgSink.h"

#include <charconv>
#include <cstdarg>
#include <cstdio>

namespace {

// The general form, for conversions the quick one below does not take.
void SvgAppendFormatted(std::string& out, const char* format, va_list args) {
    char buf[512];
    // The first vsnprintf uses up args, so a second pass for long output needs its own copy.
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(buf, sizeof buf, format, args);
    if (n >= 0 && static_cast<size_t>(n) < sizeof buf) {
        out.append(buf, static_cast<size_t>(n));
    } else if (n >= 0) {
        // One byte more than n because vsnprintf also writes a terminator; the resize below takes
        // it off again. A negative n appends nothing.
        std::string big(static_cast<size_t>(n) + 1, '\0');
        std::vsnprintf(big.data(), big.size(), format, copy);
        big.resize(static_cast<size_t>(n));
        out += big;
    }
    va_end(copy);
}

} // namespace

// Bare %d, %s and %% (what the painters write a bar at a time) are formatted
// here into a local buffer appended in pieces, without the C library's
// general machinery; a format with any other conversion goes to vsnprintf.
void CSvgSink::Printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The loop consumes args as it goes. The fallback has to start again from the first argument,
    // hence this untouched copy.
    va_list whole;
    va_copy(whole, args);
    const size_t start = m_text.size();
    char buf[256];
    char* out = buf;
    char* const end = buf + sizeof buf - 16; // room for one number
    auto flush = [&] {
        m_text.append(buf, static_cast<size_t>(out - buf));
        out = buf;
    };
    bool plain = true;
    for (const char* p = format; *p; ++p) {
        if (out >= end) flush();
        if (*p != '%') {
            *out++ = *p;
            continue;
        }
        ++p;
        if (*p == 'd') {
            out = std::to_chars(out, out + 16, va_arg(args, int)).ptr;
        } else if (*p == 's') {
            const char* s = va_arg(args, const char*);
            if (!s) s = "(null)";
            // The buffered text must go out before the string, which is appended directly to
            // m_text; otherwise the pieces would change order.
            flush();
            m_text.append(s);
        } else if (*p == '%') {
            *out++ = '%';
        } else {
            plain = false;
            break;
        }
    }
    va_end(args);
    if (plain) {
        flush();
    } else {
        // Pieces may already have been flushed, so the text is cut back to its length on entry
        // before the full format is written again.
        m_text.resize(start);
        SvgAppendFormatted(m_text, format, whole);
    }
    va_end(whole);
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
            // The unsigned value matters: with a signed char, bytes from 0x80 up would compare
            // below 0x20 and be dropped.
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
                // Two digits are needed by the JavaScript \x form: byte 1 becomes \x01, four
                // characters plus the terminator.
                std::snprintf(buf, sizeof buf, "\\x%02X", c);
                out += buf;
            } else {
                out += ch;
            }
        }
    }
    return out;
}
