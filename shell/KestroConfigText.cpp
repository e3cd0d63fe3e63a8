/*
 * Formats text in the printf manner, converts numbers and handles letter case for single-byte
 * Windows-1252 text. The case functions work byte by byte from fixed ranges, without the locale:
 * Upper runs each byte through ToUpper, and the comparisons fold both sides through ToLower.
 * Nothing here keeps state between calls.
 */
#include "shell/KestroConfigText.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace kestro_config {

double AtoF(const std::string& text) { return std::atof(text.c_str()); }

std::string Format(const char* format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // vsnprintf returns the length the whole text needs, even when it had to cut it; a negative
    // value is a failure and gives an empty text. With the terminator, 255 characters still fit
    // the buffer and 256 need the second pass.
    if (n < 0) return std::string();
    if (static_cast<size_t>(n) < sizeof buffer) return std::string(buffer, n);
    std::string out(static_cast<size_t>(n) + 1, '\0');
    // The first pass has used up the argument list, so it must be started again before the second.
    va_start(args, format);
    std::vsnprintf(out.data(), out.size(), format, args);
    va_end(args);
    out.resize(n);
    return out;
}

// Windows-1252: ASCII letters, the Latin-1 letters 0xC0-0xDE / 0xE0-0xFE
// (without the multiplication and division signs), and the pairs
// Š/š, Œ/œ, Ž/ž, Ÿ/ÿ. ß, ª, º and µ are lower case without an upper form.
bool IsUpper(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return true;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return true;
    return c == 0x8A || c == 0x8C || c == 0x8E || c == 0x9F;
}

bool IsLower(unsigned char c) {
    if (c >= 'a' && c <= 'z') return true;
    // Takes in ß (0xDF) and ÿ (0xFF). Being lower case does not mean that ToUpper changes the
    // byte: ß, for one, stays as it is.
    if (c >= 0xDF && c != 0xF7) return true;
    return c == 0x9A || c == 0x9C || c == 0x9E || c == 0xAA || c == 0xB5 || c == 0xBA;
}

char ToUpper(char ch) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
    // Capitals lie 32 below, so 0xE9 becomes 0xC9. The range stops before 0xFF because 32 less
    // would be ß; ÿ has its own case.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char>(c - 32);
    switch (c) {
    case 0x9A: return static_cast<char>(0x8A);
    case 0x9C: return static_cast<char>(0x8C);
    case 0x9E: return static_cast<char>(0x8E);
    case 0xFF: return static_cast<char>(0x9F);
    default: return ch;
    }
}

char ToLower(char ch) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 'A' && c <= 'Z') return static_cast<char>(c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char>(c + 32);
    switch (c) {
    case 0x8A: return static_cast<char>(0x9A);
    case 0x8C: return static_cast<char>(0x9C);
    case 0x8E: return static_cast<char>(0x9E);
    case 0x9F: return static_cast<char>(0xFF);
    default: return ch;
    }
}

std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = ToUpper(c);
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    // Folding never changes the length, so texts of different sizes cannot match.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (ToLower(a[i]) != ToLower(b[i])) return false;
    return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

} // namespace kestro_config
