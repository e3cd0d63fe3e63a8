#pragma once
// The one rule for a ticker symbol, kept by every symbol the program takes
// from outside itself (typed, pasted, dropped, handed over, on the command
// line, in list, monitor and ticker files): 1 to kMaxSymbolLength
// characters, each an ASCII letter, an ASCII digit or one of
// kSymbolPunctuation. A text that fails it is never sent to a server.
//
// Readers of symbol files also refuse a file that is not text at all and
// tell, in one message naming the file, how many of its lines they left out.
#include <string>
#include <string_view>
#include <vector>

namespace pv {

inline constexpr int kMaxSymbolLength = 15;
// The characters besides letters and digits that symbols use ("I:SPX",
// "MID.X", "BRK/A", "BF-B", "^DJI", "EURUSD=X").
inline constexpr const char* kSymbolPunctuation = ".:-/^$_#&=";

bool IsValidSymbol(std::string_view text);

// `text` when it keeps the rule, else `fallback`: a symbol read from the
// settings or a side file is taken whole or not at all, never cut into
// another one.
std::string SymbolOr(std::string_view text, std::string fallback);

// Bytes that are not text: any control character other than tab, the line
// ends, form feed, vertical tab and the old end-of-file mark (so a NUL too).
// Whatever part of a text a reader keeps and writes is text again.
bool LooksBinary(std::string_view bytes);

// What a reader of a symbol file met: lines left out for failing the rule,
// or a file that is not text (read no further).
struct SymbolFileCheck {
    int leftOut = 0;
    bool binary = false;
};

// The one message about a symbol file, naming it; empty when there is
// nothing to tell.
std::string SymbolFileMessage(const std::string& path, const SymbolFileCheck& check);

// The one message about entries of a text (pasted, dropped, chosen) that
// fail the rule and were skipped: their count and the first 20 of them.
std::string SkippedSymbolsText(const std::vector<std::string>& skipped);

} // namespace pv
