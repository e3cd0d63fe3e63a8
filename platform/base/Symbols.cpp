/*
 * Checks symbols and words the messages about those that fail. IsValidSymbol holds the rule and
 * SymbolOr applies it with a fallback; the two message functions only format what their callers
 * have counted or collected.
 */
#include "platform/base/Symbols.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace pv {

bool IsValidSymbol(std::string_view text) {
    if (text.empty() || text.size() > static_cast<std::size_t>(kMaxSymbolLength)) return false;
    for (const char c : text) {
        const bool letterOrDigit = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        // strchr also finds the terminating NUL of its list, so a NUL character has to be refused
        // before the call.
        if (!letterOrDigit && (c == '\0' || !std::strchr(kSymbolPunctuation, c))) return false;
    }
    return true;
}

std::string SymbolOr(std::string_view text, std::string fallback) {
    return IsValidSymbol(text) ? std::string(text) : std::move(fallback);
}

bool LooksBinary(std::string_view bytes) {
    for (const char c : bytes) {
        // Unsigned, so that bytes from 0x80 up are not negative and do not pass for control
        // characters.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\r' && u != '\f' && u != '\v' && u != 0x1a)
            return true;
        if (u == 0x7f) return true;
    }
    return false;
}

std::string SymbolFileMessage(const std::string& path, const SymbolFileCheck& check) {
    // A binary file gets this message whatever leftOut says.
    if (check.binary) return "\"" + path + "\" is not a text file of symbols; nothing was loaded from it.";
    if (check.leftOut <= 0) return {};
    const std::string count =
        check.leftOut == 1 ? std::string("1 line") : std::to_string(check.leftOut) + " lines";
    return count + " of \"" + path + "\" " + (check.leftOut == 1 ? "holds" : "hold") +
           " no valid symbol (1 to " + std::to_string(kMaxSymbolLength) + " letters, digits or " +
           kSymbolPunctuation + ") and " + (check.leftOut == 1 ? "was" : "were") + " left out.";
}

std::string SkippedSymbolsText(const std::vector<std::string>& skipped) {
    std::string text = skipped.size() == 1 ? "1 entry is not a valid symbol and was skipped:"
                                           : std::to_string(skipped.size()) +
                                                 " entries are not valid symbols and were skipped:";
    // Caps the box's height: 25 entries show 20 lines and a final "...", while the count above
    // still says 25.
    const size_t shown = std::min<size_t>(skipped.size(), 20);
    for (size_t i = 0; i < shown; ++i) {
        std::string s = skipped[i];
        if (s.size() > 40) s = s.substr(0, 40) + "...";
        text += "\n" + s;
    }
    if (shown < skipped.size()) text += "\n...";
    return text;
}

} // namespace pv
