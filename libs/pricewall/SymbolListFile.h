#pragma once
// Plain symbol lists as the monitor reads and writes them (".lst" text, one
// symbol a line), and the clipboard's symbol text.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The lines of a list file to add, trimmed: a first line longer than 5
// characters (length before trimming) is the list's title and is left out.
std::vector<std::string> ReadSymbolListLines(std::string_view bytes);
// A line the monitor takes from a list file or the clipboard: a label
// ("*" first) or a symbol that passes the program's symbol rule
// (pv::IsValidSymbol), with what may follow it after a blank, comma or tab.
bool IsMonitorSymbolLine(std::string_view line);
// The text of a list file: each symbol and "\r\n". When the first symbol is
// longer than 5 characters a title line ("Symbols") goes first, so that a
// reader does not take the symbol for a title.
std::string WriteSymbolListText(const std::vector<std::string>& symbols);
// The symbols of pasted text: lines split at CR and LF, trimmed, cut before
// the first blank, comma or tab after the first character; empty ones left
// out.
std::vector<std::string> PastedSymbols(std::string_view text);
// Reads a regular file of at most maxBytes (no device, folder or pipe).
bool ReadRegularFile(const std::string& path, std::string& out, std::size_t maxBytes);
