#pragma once
// printf-style formatting into a std::string, for the many short texts the
// windows and painters build from numbers (labels, captions, menu items).
#include <cstdarg>
#include <cstdio>
#include <string>

namespace pv {

[[gnu::format(printf, 1, 2)]] inline std::string Printf(const char* format, ...) {
    char buf[256];
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    std::string out;
    if (n < 0) {
        va_end(again);
        return out;
    }
    if (static_cast<size_t>(n) < sizeof buf) {
        out.assign(buf, static_cast<size_t>(n));
    } else {
        out.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), format, again);
        out.resize(static_cast<size_t>(n));
    }
    va_end(again);
    return out;
}

} // namespace pv
