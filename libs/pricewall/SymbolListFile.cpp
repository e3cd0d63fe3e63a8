/*
 * Converts between symbol list text and vectors of strings, for list files and for pasted text.
 * Reader and writer share one rule: a first line of more than 5 characters is a heading, not a
 * symbol. File lines are kept whole apart from outer blanks, while pasted lines are cut to their
 * first word.
 */
#include "libs/pricewall/SymbolListFile.h"

#include "platform/base/FileIO.h"
#include "platform/base/Symbols.h"

#include <sys/stat.h>

namespace {

// A fixed set, free of the locale and of isspace's undefined result for negative char values.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::string Trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return std::string(s.substr(b, e - b));
}

} // namespace

std::vector<std::string> ReadSymbolListLines(std::string_view bytes) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    bool first = true;
    while (pos < bytes.size()) {
        std::size_t nl = bytes.find('\n', pos);
        if (nl == std::string_view::npos) nl = bytes.size();
        std::string_view line = bytes.substr(pos, nl - pos);
        pos = nl + 1;
        // Text-mode reading: the CR of a CR LF pair is not part of the line.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (first) {
            first = false;
            // The length is taken before trimming: "Symbols" is skipped as a heading, "ABCD" is
            // kept.
            if (line.size() > 5) continue;
        }
        std::string t = Trim(line);
        if (!t.empty()) out.push_back(std::move(t));
    }
    return out;
}

// A leading '*' is accepted without a symbol check; otherwise only the part before the first
// space, comma or tab is tested.
bool IsMonitorSymbolLine(std::string_view line) {
    if (!line.empty() && line.front() == '*') return true;
    return pv::IsValidSymbol(line.substr(0, line.find_first_of(" ,\t")));
}

std::string WriteSymbolListText(const std::vector<std::string>& symbols) {
    std::string out;
    // Without this heading the reader would drop a long first symbol as if it were one.
    if (!symbols.empty() && symbols.front().size() > 5) out += "Symbols\r\n";
    for (const std::string& s : symbols)
        if (!s.empty()) out += s + "\r\n";
    return out;
}

std::vector<std::string> PastedSymbols(std::string_view text) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        // Splitting at either character makes CR LF yield an extra empty piece, which is dropped
        // below.
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        std::string t = Trim(text.substr(pos, end - pos));
        // The search starts at 1, so the cut never empties an entry: "ABC,100" gives "ABC".
        const std::size_t cut = t.find_first_of(" ,\t", 1);
        if (cut != std::string::npos) t.resize(cut);
        if (!t.empty()) out.push_back(std::move(t));
        pos = end + 1;
    }
    return out;
}

// Returns false, with out untouched, for an empty path, anything but a regular file, or a file
// over maxBytes.
bool ReadRegularFile(const std::string& path, std::string& out, std::size_t maxBytes) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) return false;
    // The limit is passed on because the file can grow after stat.
    return pv::ReadFileBounded(path, out, maxBytes);
}
