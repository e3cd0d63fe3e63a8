// Server replies as result sets, in both forms: the line form (the body cut
// into lines) and the text form (the body as sent, sets taken one after
// another). Every stored cell and name is read, and cells beyond what the
// reply holds read as empty.
#include "server/ResultSet.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

void Walk(const CResultSet& rs) {
    const int stored = rs.GetStoredRowCount();
    if (stored > rs.GetRowCount()) __builtin_trap();
    const int cols = static_cast<int>(rs.m_names.size());
    for (int r = 0; r < stored; ++r)
        for (int c = 0; c <= cols; ++c) (void)rs.GetCell(r, c);
    for (int c = 0; c < cols; ++c) {
        const std::string name = rs.GetColumnName(c);
        int v = 0;
        // A name without a NUL byte is found again (the look-up takes C text).
        if (name.find('\0') == std::string::npos && rs.FindColumn(name) < 0) __builtin_trap();
        if (stored > 0) rs.GetIntField(stored - 1, name.c_str(), &v);
    }
    if (!rs.GetCell(stored, 0).empty() || !rs.GetCell(-1, 0).empty()) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines;
    SplitReplyLines(body, &lines);
    (void)GetErrorText(lines);
    for (int n = 0; n < 3; ++n) {
        std::unique_ptr<CResultSet> rs(ParseResultSetLines(lines, n));
        if (rs) Walk(*rs);
    }
    std::string text = body;
    for (int n = 0; n < 3; ++n) {
        std::unique_ptr<CResultSet> rs(ParseResultSetText(&text, 0));
        if (!rs) break;
        Walk(*rs);
    }
    if (!lines.empty()) {
        (void)GetHeaderValue(lines[0], "row_count=");
        (void)ReplyAtoi(lines[0]);
    }
    return 0;
}
