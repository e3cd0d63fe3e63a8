/*
 * Holds a statement grid as flat row-major arrays of texts and number styles, with row 0 and
 * column 0 as headers, and turns received texts into numbers or comma-grouped display text. Index
 * finds a cell's slot from the current column count, so a resize moves the cells into new arrays
 * before the counts change. Shown joins the two halves: it passes a cell's style on as the number
 * of decimals. The selection and the list of edited cells hold row and column numbers, not
 * references to cells.
 */
#include "fundamentals/FundGrid.h"

#include "server/SessionText.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace fund {

bool SameNoCase(const std::string& a, const std::string& b) { return session_text::EqualNoCase(a, b); }

namespace {
std::string TrimBlanks(const std::string& text) {
    std::size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    return text.substr(b, e - b);
}
} // namespace

// Blanks around the number are dropped and strtod must use up the rest: " 12.5 " gives 12.5, while
// "1,234" fails at the comma. On failure `out` is left as it was.
bool ParseNumber(const std::string& text, double* out) {
    const std::string t = TrimBlanks(text);
    if (t.empty()) return false;
    // Decimal numbers only: no hexadecimal, infinities or NaN.
    for (unsigned char c : t)
        if (!std::isdigit(c) && c != '.' && c != '-' && c != '+' && c != 'e' && c != 'E') return false;
    char* end = nullptr;
    // strtod sets errno on overflow but does not reset it on success, so an ERANGE left from
    // earlier would reject a good number.
    errno = 0;
    const double v = std::strtod(t.c_str(), &end);
    if (end != t.c_str() + t.size() || errno == ERANGE || !std::isfinite(v)) return false;
    if (out) *out = v;
    return true;
}

bool ParseInteger(const std::string& text, long long* out) {
    const std::string t = TrimBlanks(text);
    if (t.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(t.c_str(), &end, 10);
    if (end != t.c_str() + t.size() || errno == ERANGE) return false;
    if (out) *out = v;
    return true;
}

std::string FormatCommaNumber(const std::string& text, int decimals) {
    double v = 0;
    if (!ParseNumber(text, &v)) return text;
    decimals = std::clamp(decimals, 0, 9);
    char buf[64];
    // The sign is left out here and comes back as parentheses at the end, so the grouping below
    // counts digits only.
    std::snprintf(buf, sizeof buf, "%.*f", decimals, std::fabs(v));
    std::string digits(buf);
    const std::size_t point = digits.find('.');
    std::string whole = digits.substr(0, point);
    const std::string fraction = point == std::string::npos ? std::string() : digits.substr(point);
    std::string grouped;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // A comma goes before a digit when a multiple of three digits is left: 1234567 gets one at
        // i = 1 (six left) and at i = 4 (three left).
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ',';
        grouped += whole[i];
    }
    std::string shown = grouped + fraction;
    // A value that rounds to zero shows without parentheses.
    bool negative = v < 0;
    if (negative && shown.find_first_not_of("0.,") == std::string::npos) negative = false;
    return negative ? "(" + shown + ")" : shown;
}

} // namespace fund

void CFundViewCore::Resize(int rows, int cols) {
    // The title row and column come on top of the counts: keep both within
    // the int range, and the cells are counted in std::size_t.
    rows = std::clamp(rows, 0, INT_MAX - 1);
    cols = std::clamp(cols, 0, INT_MAX - 1);
    std::vector<std::string> text((static_cast<std::size_t>(rows) + 1) *
                                  (static_cast<std::size_t>(cols) + 1));
    std::vector<int> style(text.size(), fund::kTextStyle);
    // Index still reads the old arrays by the old column count, so m_cols may change only after
    // this copy.
    for (int r = 0; r <= std::min(rows, m_rows); ++r)
        for (int c = 0; c <= std::min(cols, m_cols); ++c) {
            const std::size_t to = static_cast<std::size_t>(r) * static_cast<std::size_t>(cols + 1) +
                                   static_cast<std::size_t>(c);
            text[to] = std::move(m_text[Index(r, c)]);
            style[to] = m_style[Index(r, c)];
        }
    m_rows = rows;
    m_cols = cols;
    m_text = std::move(text);
    m_style = std::move(style);
    std::erase_if(m_selectedRows, [&](int r) { return r < 1 || r > m_rows; });
}

const std::string& CFundViewCore::Cell(int row, int col) const {
    static const std::string kNone;
    if (row < 0 || col < 0 || row > m_rows || col > m_cols) return kNone;
    return m_text[Index(row, col)];
}

void CFundViewCore::SetCell(int row, int col, const std::string& text) {
    if (row < 0 || col < 0 || row > m_rows || col > m_cols) return;
    m_text[Index(row, col)] = text;
}

int CFundViewCore::Style(int row, int col) const {
    if (row < 0 || col < 0 || row > m_rows || col > m_cols) return fund::kTextStyle;
    return m_style[Index(row, col)];
}

void CFundViewCore::SetStyle(int row, int col, int style) {
    if (row < 0 || col < 0 || row > m_rows || col > m_cols) return;
    m_style[Index(row, col)] = style;
}

// The style is itself the decimal count: "-1234.5" under style 2 shows as "(1,234.50)". Headers
// are never formatted.
std::string CFundViewCore::Shown(int row, int col) const {
    const int style = Style(row, col);
    if (row == 0 || col == 0 || style == fund::kTextStyle) return Cell(row, col);
    return fund::FormatCommaNumber(Cell(row, col), style);
}

void CFundViewCore::ClearCells(int fromCol) {
    for (int r = 1; r <= m_rows; ++r)
        for (int c = std::max(0, fromCol); c <= m_cols; ++c) m_text[Index(r, c)].clear();
}

// Later rows move up by one, in the cells and in the selection: removing row 3 from the selection
// 2, 3, 5 leaves 2 and 4.
void CFundViewCore::RemoveRow(int row) {
    if (row < 1 || row > m_rows) return;
    const auto first = m_text.begin() + static_cast<std::ptrdiff_t>(Index(row, 0));
    m_text.erase(first, first + m_cols + 1);
    const auto sfirst = m_style.begin() + static_cast<std::ptrdiff_t>(Index(row, 0));
    m_style.erase(sfirst, sfirst + m_cols + 1);
    --m_rows;
    std::vector<int> kept;
    for (int r : m_selectedRows) {
        if (r == row) continue;
        kept.push_back(r > row ? r - 1 : r);
    }
    m_selectedRows = kept;
    // With no rows left the current row stays at 1, outside the grid; RowsOrCurrent checks for
    // that.
    if (m_curRow > m_rows) m_curRow = std::max(1, m_rows);
}

std::vector<int> CFundViewCore::RowsOrCurrent() const {
    std::vector<int> rows;
    for (int r : m_selectedRows)
        if (r >= 1 && r <= m_rows) rows.push_back(r);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.empty() && m_curRow >= 1 && m_curRow <= m_rows) rows.push_back(m_curRow);
    return rows;
}

void CFundViewCore::NoteChangedCell(int row, int col) {
    if (!m_editMode) return;
    // Column 3, row 5 is stored as 0x00030005.
    const uint32_t entry = (static_cast<uint32_t>(col & 0xFFFF) << 16) | static_cast<uint32_t>(row & 0xFFFF);
    if (std::find(m_changedCells.begin(), m_changedCells.end(), entry) == m_changedCells.end())
        m_changedCells.push_back(entry);
}
