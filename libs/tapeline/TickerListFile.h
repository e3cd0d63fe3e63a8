#pragma once
// The stock ticker's symbol list files (".lst" text): the first line is the
// list's title when it has more than 5 characters; every other line (and a
// short first line) is a symbol, trimmed, upper-cased when it has no
// capital, skipped when empty, left out when it fails the symbol rule.
// Toolkit-free.
#include "platform/base/Symbols.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tapeline {

struct ListFileContent {
    bool hasTitle = false;
    std::string title;                 // untrimmed
    std::vector<std::string> symbols;  // in file order
    // Lines whose symbol fails the program's symbol rule are left out and
    // counted; bytes that are not text give no symbols.
    pv::SymbolFileCheck check;
};

// The largest list file read (a list of symbols is far smaller).
constexpr std::size_t kMaxListFileBytes = 4u << 20;

// The editor's and the files' rule: a text without capitals is upper-cased,
// one with a capital stays as typed.
std::string NormaliseSymbolText(const std::string& text);

// The content of a list file's bytes (CR LF or LF line ends).
ListFileContent ParseListFile(std::string_view bytes);
// Reads a regular file of at most kMaxListFileBytes; false (and `bytes`
// untouched) for anything else or when it cannot be read.
bool ReadListFile(const std::string& path, std::string& bytes);

} // namespace tapeline
