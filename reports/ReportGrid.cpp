/*
 * Turns a server reply into a grid of text cells and lets it be sorted, edited and exported. Fill
 * takes one COLUMN_FORMAT per column from the definitions, then stores for each cell the raw text
 * and the text ShowInto makes of it. The two texts sit in the two halves of one vector per row, so
 * code that adds, removes or moves a column has to treat both halves, the headers and the formats
 * alike. Sorting works on parsed keys rather than on the displayed digits. The free functions at
 * the end translate between percent conditions as typed and filters held as fractions.
 */
#include "reports/ReportGrid.h"

#include "reports/Report.h"
#include "server/ResultSet.h"


#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// Cell and Raw return references, so the answer for a position outside the grid has to be a string
// that outlives the call.
const std::string kEmpty;

// The characters a number of a report cell is written with.
bool NumberChar(char c) {
    // Letting only these characters through is what keeps out "inf" and "nan", which from_chars
    // would accept. A comma is not among them, so "1,234" does not parse as a number.
    return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
}

// The whole text (blanks around it aside) as a finite number, as strtod reads
// it without hexadecimal, infinity or NaN forms.
bool ParseNumber(std::string_view s, double* out) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    if (s.empty()) return false;
    for (char c : s)
        if (!NumberChar(c)) return false;
    const char* b = s.data();
    const char* e = b + s.size();
    // A sign is read once; from_chars takes no plus.
    if (*b == '+' && ++b != e && (*b == '-' || *b == '+')) return false;
    double v = 0;
    // from_chars stops at the first character it cannot use, so "1-2" ends early and is refused by
    // the test on end. A value too large for a double, such as 1e999, is refused through ec. *out
    // is written only on success.
    const auto [end, ec] = std::from_chars(b, e, v);
    if (ec != std::errc() || end != e || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

// The number with `places` decimals ("%.*f"); its length, 0 when it does not fit.
std::size_t FixedDigits(double value, int places, char* buf, std::size_t size) {
    // to_chars writes no terminating zero, so callers must go by the returned length.
    const auto [end, ec] = std::to_chars(buf, buf + size, value, std::chars_format::fixed, places);
    if (ec != std::errc()) return 0;
    return static_cast<std::size_t>(end - buf);
}

// |value| with `places` decimals and a comma between thousands, appended.
void AppendGrouped(std::string& out, double value, int places) {
    // The largest double has 309 whole digits, so with up to 15 decimals the text fits.
    char buf[400];
    std::size_t n = FixedDigits(std::fabs(value), places, buf, sizeof buf);
    // snprintf returns the length the full text would have had, which is why n is cut to the
    // buffer afterwards.
    if (n == 0) n = static_cast<std::size_t>(std::max(0, std::snprintf(buf, sizeof buf, "%.*f", places, std::fabs(value))));
    n = std::min(n, sizeof buf - 1);
    std::size_t whole = 0;
    while (whole < n && buf[whole] != '.') ++whole;
    // A comma goes before a digit when the count of whole digits still to come is a multiple of
    // three. For 1234567.50 whole is 7, so commas fall before indexes 1 and 4, giving
    // 1,234,567.50. The sign is left to the caller.
    for (std::size_t i = 0; i < whole; ++i) {
        if (i > 0 && (whole - i) % 3 == 0) out += ',';
        out += buf[i];
    }
    out.append(buf + whole, n - whole);
}

// A date text (MM/DD/YYYY or YYYY-MM-DD) as YYYYMMDD.
bool ParseDate(const std::string& s, long* out) {
    // The extra %c catches trailing text: a count of 4 instead of 3 means something follows the
    // date, and the text is refused. 03/15/2024 gives 20240315, so comparing the numbers compares
    // the dates. Days are checked against 31 only, not against the month.
    int a = 0, b = 0, c = 0;
    char tail = 0;
    if (std::sscanf(s.c_str(), "%d/%d/%d%c", &a, &b, &c, &tail) == 3 && a >= 1 && a <= 12 && b >= 1 && b <= 31 &&
        c >= 1000) {
        *out = c * 10000L + a * 100 + b;
        return true;
    }
    if (std::sscanf(s.c_str(), "%d-%d-%d%c", &a, &b, &c, &tail) == 3 && a >= 1000 && b >= 1 && b <= 12 && c >= 1 &&
        c <= 31) {
        *out = a * 10000L + b * 100 + c;
        return true;
    }
    return false;
}

// Decides whether a column may sort as numbers. It admits thousands commas, which ParseNumber
// refuses, and a minus only as the first character, so "2024-03-15" and "1e-5" both count as text.
bool NumberLike(const std::string& s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (!std::strchr("0123456789,.-e ", s[i])) return false;
        if (s[i] == '-' && i > 0) return false;
    }
    return true;
}

// Commas and blanks are dropped because strtod would stop at them: "1,234.5" is read as 1234.5,
// not 1. Text with no number in it gives 0.
double NumberOf(const std::string& s) {
    std::string t;
    for (char c : s)
        if (c != ',' && c != ' ') t += c;
    return std::strtod(t.c_str(), nullptr);
}

// Works on one character at a time, so the ampersand of an entity it has just written is not
// escaped again. "P&F Col" becomes "P&amp;F Col".
void AppendEscaped(std::string& out, const std::string& text) {
    for (char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
}

} // namespace

// Counts in 400-year eras of 146097 days and in years that begin on 1 March, which puts the leap
// day last. For 45366, z is 739265, era 5, doe 8780, yoe 24 and doy 14; mp is then 0, and the
// result is 03/15/2024.
std::string DateOfSerial(long serial) {
    // 30 December 1899 is day 0; the civil date from the day count.
    long z = serial - 25569 + 719468;  // days since 1970-01-01, shifted to 0000-03-01
    // Division in C++ rounds towards zero; the subtraction makes it round down for negative days,
    // so doe stays within 0 to 146096.
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long y = yoe + era * 400;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Five months from March on have 153 days together, so this gives the month with March as 0,
    // and the next line takes off the days before it.
    const long mp = (5 * doy + 2) / 153;
    const long d = doy - (153 * mp + 2) / 5 + 1;
    const long m = mp < 10 ? mp + 3 : mp - 9;
    // January and February close a year that began in March, so they belong to the next calendar
    // year.
    if (m <= 2) ++y;
    // The digit arithmetic below holds only for years of up to four digits.
    if (y < 0 || y > 9999) {
        char buf[48];
        std::snprintf(buf, sizeof buf, "%02ld/%02ld/%04ld", m, d, y);
        return buf;
    }
    const char text[] = {static_cast<char>('0' + m / 10), static_cast<char>('0' + m % 10), '/',
                         static_cast<char>('0' + d / 10), static_cast<char>('0' + d % 10), '/',
                         static_cast<char>('0' + y / 1000), static_cast<char>('0' + y / 100 % 10),
                         static_cast<char>('0' + y / 10 % 10), static_cast<char>('0' + y % 10)};
    return std::string(text, sizeof text);
}

// A style id decides the kind and takes precedence over the data type. The bold, italic and
// underline bits of Attrib are applied only on that path.
COLUMN_FORMAT COLUMN_FORMAT::FromDefinition(const CResultSet& defs, int row) {
    COLUMN_FORMAT f;
    // The mask keeps the decimals within 0 to 15, which the buffers of the number writers count
    // on. An empty decimals field gives 0 places, a missing column gives 2.
    f.places = defs.FindColumn("decimals") >= 0 ? (std::atoi(defs.GetField(row, "decimals").c_str()) & 15) : 2;
    const int attrib = std::atoi(defs.GetField(row, "Attrib").c_str());
    const std::string style = defs.GetField(row, "report_column_style_id");
    if (!style.empty()) {
        switch (std::atoi(style.c_str())) {
        case 2: f.kind = Thousands; break;
        case 3: f.kind = Dollars; break;
        case 4: case 7: case 8: case 9: f.kind = Fixed; break;
        case 5: f.kind = Percent; break;
        case 6: f.kind = Date; break;
        case 10: f.kind = Centred; break;
        default: break;
        }
        f.bold = (attrib & 1) != 0;
        f.italic = (attrib & 2) != 0;
        f.underline = (attrib & 8) != 0;
        return f;
    }
    const std::string type = defs.GetField(row, "data_type");
    if (EqualsNoCaseR(type, "string")) {
        f.kind = Text;
    } else if (EqualsNoCaseR(type, "float")) {
        f.kind = Float;
        f.places = 2;
    } else if (EqualsNoCaseR(type, "currency")) {
        f.kind = Currency;
        f.places = 2;
    }
    return f;
}

std::string COLUMN_FORMAT::Show(std::string_view text) const {
    std::string out;
    ShowInto(text, out);
    return out;
}

// Text that is not a number is shown unchanged whatever the kind. text must not be a view of out,
// because out is cleared before the date case may copy text again.
void COLUMN_FORMAT::ShowInto(std::string_view text, std::string& out) const {
    double v = 0;
    if (kind == None || kind == Text || kind == Centred || !ParseNumber(text, &v)) {
        out.assign(text);
        return;
    }
    out.clear();
    char buf[96];
    switch (kind) {
    case Thousands:
        // With 2 places -1234.5 shows as "(1,234.50)" and 1234.5 as "1,234.50 ", where the
        // trailing blank takes the place of the closing bracket.
        if (v < 0) out += '(';
        AppendGrouped(out, v, places);
        out += v < 0 ? ')' : ' ';
        return;
    case Dollars:
    case Currency:
        out += v < 0 ? "($" : "$";
        AppendGrouped(out, v, places);
        out += v < 0 ? ')' : ' ';
        return;
    case Fixed:
    case Float:
    case Percent: {
        // Percent cells arrive as fractions: 0.125 with 2 places shows as 12.50%.
        const double shown = kind == Percent ? v * 100 : v;
        std::size_t n = FixedDigits(shown, places, buf, sizeof buf - 1);
        // What does not fit is cut as the C library cuts it.
        if (n == 0) n = std::min<std::size_t>(std::max(0, std::snprintf(buf, sizeof buf, "%.*f", places, shown)), sizeof buf - 1);
        out.assign(buf, n);
        // A number cut to the full 95 characters gets no percent sign.
        if (kind == Percent && out.size() < sizeof buf - 1) out += '%';
        return;
    }
    case Date:
        // The range is tested before the cast, so the value fits a long, and a number outside it
        // is shown as it came. A fraction of a day is dropped: 45366.75 shows as 03/15/2024.
        if (v < 1 || v > 2958465) {  // 9999-12-31
            out.assign(text);
            return;
        }
        out = DateOfSerial(static_cast<long>(v));
        return;
    default:
        out.assign(text);
    }
}

// Reply column 0 becomes the row key and is not displayed, so grid column j - 1 is reply column j.
// A reply with no rows or with only the key column returns false and leaves the grid as it was.
bool CReportGrid::Fill(const CResultSet& reply, const CResultSet* defs, const std::function<bool(int)>& step) {
    // The rows and columns the reply holds.
    const REPLY_GRID_SHAPE shape = ReplyGridShape(reply);
    const int n = shape.rows;
    const int m = shape.cols;
    if (n == 0 || m < 2) return false;
    const int visible = m - 1;
    m_headers.assign(static_cast<std::size_t>(visible), std::string());
    for (int j = 1; j < m; ++j) m_headers[static_cast<std::size_t>(j - 1)] = reply.GetColumnName(j);
    m_keyHeader = reply.GetColumnName(0);
    m_formats.assign(static_cast<std::size_t>(visible), COLUMN_FORMAT{});
    // Definition row i describes grid column i. This has to come before the rows are read, because
    // the shown texts are made while filling; columns beyond the definitions keep the default
    // format.
    if (defs)
        for (int i = 0; i < visible && i < defs->GetStoredRowCount(); ++i)
            m_formats[static_cast<std::size_t>(i)] = COLUMN_FORMAT::FromDefinition(*defs, i);
    m_rows.clear();
    m_rows.reserve(static_cast<std::size_t>(n));
    const bool progress = n > kProgressThreshold;
    for (int r = 0; r < n; ++r) {
        ROW row;
        row.key = reply.GetCell(r, 0);
        row.cells.resize(2 * static_cast<std::size_t>(visible));
        for (int j = 1; j < m; ++j) {
            const std::string_view cell = reply.GetCellView(r, j);
            if (cell == "<null>") continue;  // an empty cell, also on a refill
            row.Raw(static_cast<std::size_t>(j - 1)).assign(cell);
            m_formats[static_cast<std::size_t>(j - 1)].ShowInto(cell, row.Shown(static_cast<std::size_t>(j - 1)));
        }
        m_rows.push_back(std::move(row));
        // step is asked after each row, but only for replies above the threshold. When it returns
        // false the rows read so far stay in the grid and the result is still true.
        if (progress && step && !step(r + 1)) break;
    }
    return true;
}

// The two arrays are paired by position, and their length must match the number of formats
// assigned below. The header "Ticker" is the one FindTickerColumn looks for.
void CReportGrid::FillGroupSymbols(const CResultSet& table) {
    static const char* const kHeaders[] = {"Ticker", "Company Name", "Last", "Group", "Group Name"};
    static const char* const kFields[] = {"security_name", "security_desc", "last", "list_name", "list_desc"};
    m_headers.assign(std::begin(kHeaders), std::end(kHeaders));
    m_keyHeader = "ID";
    m_formats.assign(5, COLUMN_FORMAT{});
    m_rows.clear();
    for (int r = 0; r < table.GetStoredRowCount(); ++r) {
        ROW row;
        for (const char* f : kFields) row.cells.push_back(table.GetField(r, f));
        // Copies the five raw texts as the shown ones, since these columns have no formatting of
        // their own. push_back copes with an argument from the same vector even when it
        // reallocates.
        for (std::size_t c = 0; c < std::size(kFields); ++c) row.cells.push_back(row.cells[c]);
        row.key = table.GetField(r, "security_id");
        m_rows.push_back(std::move(row));
    }
}

const std::string& CReportGrid::Cell(int row, int col) const {
    if (row < 0 || row >= Rows() || col < 0 || col >= Columns()) return kEmpty;
    return m_rows[static_cast<std::size_t>(row)].Shown(static_cast<std::size_t>(col));
}

const std::string& CReportGrid::Raw(int row, int col) const {
    if (row < 0 || row >= Rows() || col < 0 || col >= Columns()) return kEmpty;
    return m_rows[static_cast<std::size_t>(row)].Raw(static_cast<std::size_t>(col));
}

// Compares shown texts by their length in bytes. The first of equals wins, a column of empty cells
// gives row 0, and -1 means there are no rows.
int CReportGrid::LongestCell(int col) const {
    std::size_t longest = 0;
    int at = -1;
    for (int r = 0; r < Rows(); ++r)
        if (at < 0 || Cell(r, col).size() > longest) {
            longest = Cell(r, col).size();
            at = r;
        }
    return at;
}

int CReportGrid::FindTickerColumn() const {
    for (int c = 0; c < Columns(); ++c)
        if (EqualsNoCaseR(Header(c), "ticker")) return c;
    return -1;
}

// Dates are recognised in the shown text and numbers in the raw one, so a serial such as 45366
// shown as 03/15/2024 passes both tests and the column sorts as dates. One cell that fails both
// makes the column text. A column with no shown text counts as numbers. The caller must have
// checked col.
CReportGrid::SortKind CReportGrid::DetectSortKind(int col) const {
    bool dates = true, numbers = true, any = false;
    for (const ROW& row : m_rows) {
        const std::string& s = row.Shown(static_cast<std::size_t>(col));
        if (s.empty()) continue;
        any = true;
        long d = 0;
        if (dates && !ParseDate(s, &d)) dates = false;
        if (numbers && !NumberLike(row.Raw(static_cast<std::size_t>(col)))) numbers = false;
        if (!dates && !numbers) break;
    }
    if (any && dates) return SortKind::Date;
    if (numbers) return SortKind::Number;
    return SortKind::Text;
}

void CReportGrid::Sort(int col, bool ascending) {
    if (col < 0 || col >= Columns()) return;
    const SortKind kind = DetectSortKind(col);
    const std::size_t c = static_cast<std::size_t>(col);
    // Each row's key is worked out once (a date or number parsed, a text
    // folded to lower case as the case-blind compare sees it), then the row
    // order is sorted over the keys.
    const std::size_t n = m_rows.size();
    std::vector<char> empty(n);
    // Only the key vector that suits the kind gets a size, so the compare below must choose by
    // kind before it indexes.
    std::vector<double> numbers(kind == SortKind::Text ? 0 : n);
    std::vector<std::string> texts(kind == SortKind::Text ? n : 0);
    for (std::size_t i = 0; i < n; ++i) {
        const ROW& row = m_rows[i];
        empty[i] = row.Raw(c).empty();
        if (empty[i]) continue;
        switch (kind) {
        case SortKind::Date: {
            long d = 0;
            ParseDate(row.Shown(c), &d);
            numbers[i] = static_cast<double>(d);
            break;
        }
        case SortKind::Number: numbers[i] = NumberOf(row.Raw(c)); break;
        default: {
            const char* p = row.Raw(c).c_str(); // the compare stops at a NUL
            for (; *p; ++p) texts[i] += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
        }
        }
    }
    // Two empty cells compare equal, as a strict ordering requires; without the second test each
    // would count as less than the other.
    auto less = [&](std::size_t a, std::size_t b) {
        // Empty cells come first.
        if (empty[a] || empty[b]) return empty[a] && !empty[b];
        return kind == SortKind::Text ? texts[a] < texts[b] : numbers[a] < numbers[b];
    };
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = i;
    // Descending swaps the arguments instead of reversing the result, so rows with equal keys keep
    // their present order both ways. Empty cells then come last.
    if (ascending)
        std::stable_sort(order.begin(), order.end(), less);
    else
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return less(b, a); });
    std::vector<ROW> sorted;
    sorted.reserve(n);
    // Each index occurs once in order, so no row is moved from twice.
    for (std::size_t i : order) sorted.push_back(std::move(m_rows[i]));
    m_rows.swap(sorted);
}

// Works from the highest index down so that the lower ones stay valid. For 4, 1, 4 the list
// becomes 1, 4; left in, the second 4 would delete the row that moved up into its place. Indexes
// outside the grid are ignored.
void CReportGrid::DeleteRows(std::vector<int> rows) {
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (*it >= 0 && *it < Rows()) m_rows.erase(m_rows.begin() + *it);
}

void CReportGrid::RemoveColumn(int col) {
    if (col < 0 || col >= Columns()) return;
    m_headers.erase(m_headers.begin() + col);
    m_formats.erase(m_formats.begin() + col);
    for (ROW& row : m_rows) {
        // The cell in the second half goes first, since erasing the one in the first half would
        // shift it. With three columns and col 1, indexes 4 and then 1 are erased.
        row.cells.erase(row.cells.begin() + static_cast<std::ptrdiff_t>(row.Half()) + col);
        row.cells.erase(row.cells.begin() + col);
    }
}

// Moves the block from..to, both included, in front of the column that has index dest before the
// move; dest equal to Columns() means the end. With A B C D E, from 1 and to 2, dest 5 gives A D E
// B C and dest 0 gives B C A D E. A dest within the block or right after it changes nothing.
void CReportGrid::MoveColumns(int from, int to, int dest) {
    if (from < 0 || to < from || to >= Columns() || dest < 0 || dest > Columns()) return;
    auto move = [&](auto begin) {
        auto first = begin + from, last = begin + to + 1, at = begin + dest;
        if (dest < from)
            std::rotate(at, first, last);
        else if (dest > to + 1)
            std::rotate(first, last, at);
    };
    move(m_headers.begin());
    move(m_formats.begin());
    for (ROW& row : m_rows) {
        move(row.cells.begin());
        move(row.cells.begin() + static_cast<std::ptrdiff_t>(row.Half()));
    }
}

// Leaves tabs and line ends to serve as separators only: "a\r\nb" becomes "a b", and a tab inside
// a cell is written as a backslash and a t.
void AppendExportCell(std::string& out, std::string_view cell) {
    for (char c : cell) {
        if (c == '\n')
            out += ' ';
        else if (c == '\r')
            continue;
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
}

// Writes the reply itself, with column 0 and the unformatted cell texts, unlike the grid's
// ExportText, which leaves the key out. Line ends stand between lines, with none after the last.
std::string ExportTextOf(const CResultSet& table) {
    std::string out;
    // The rows and columns the reply holds.
    const REPLY_GRID_SHAPE shape = ReplyGridShape(table);
    const int cols = shape.cols;
    for (int c = 0; c < cols; ++c) {
        if (c) out += '\t';
        AppendExportCell(out, table.GetColumnName(c));
    }
    for (int r = 0; r < shape.rows; ++r) {
        out += "\r\n";
        for (int c = 0; c < cols; ++c) {
            if (c) out += '\t';
            AppendExportCell(out, table.GetCellView(r, c));
        }
    }
    return out;
}

std::string CReportGrid::ExportText() const {
    std::string out;
    // Takes a pointer and a count so that the same code serves the headers and one half of a row's
    // cells.
    auto line = [&](const std::string* cells, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            if (i) out += '\t';
            AppendExportCell(out, cells[i]);
        }
    };
    line(m_headers.data(), m_headers.size());
    for (const ROW& row : m_rows) {
        out += "\r\n";
        line(row.cells.data() + row.Half(), row.Half());
    }
    return out;
}

// Both corners are included and are clamped to the grid, so a range past the edge is shortened. On
// an empty grid the upper limits become -1 and the loops do not run.
std::string CReportGrid::Html(int r0, int c0, int r1, int c1) const {
    r0 = std::max(r0, 0);
    c0 = std::max(c0, 0);
    r1 = std::min(r1, Rows() - 1);
    c1 = std::min(c1, Columns() - 1);
    std::string out = "<html><body><table border=\"1\">\n<tr>";
    for (int c = c0; c <= c1; ++c) {
        out += "<th>";
        AppendEscaped(out, Header(c));
        out += "</th>";
    }
    out += "</tr>\n";
    for (int r = r0; r <= r1; ++r) {
        out += "<tr>";
        for (int c = c0; c <= c1; ++c) {
            out += Format(c).RightAligned() ? "<td align=\"right\">" : "<td>";
            AppendEscaped(out, Cell(r, c));
            out += "</td>";
        }
        out += "</tr>\n";
    }
    return out + "</table></body></html>\n";
}

// "12.5" is written as 0.125000000000 and trimmed to "0.125"; "100" is trimmed to "1." and then
// loses the point as well. Text that is not a number is returned unchanged.
std::string PercentToFraction(const std::string& text) {
    double v = 0;
    if (!ParseNumber(text, &v)) return text;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.12f", v / 100);
    std::string s(buf);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    // A negative value that rounds to zero at 12 decimals would otherwise keep its sign.
    if (s == "-0") s = "0";
    return s;
}

// A single bound goes into highRange, whether it is a minimum or a maximum, and operand tells
// which. For a percent range of 5 to 10 the filter is <= 0.1 with a low part of >= 0.05. Bounds
// are compared as text, so "5" and "5.0" make a range, not an equality.
COLUMN_FILTER FilterOfCondition(const std::string& min, const std::string& max, bool percent) {
    auto value = [percent](const std::string& v) { return percent && !v.empty() ? PercentToFraction(v) : v; };
    COLUMN_FILTER f;
    if (!min.empty() && max.empty()) {
        f.operand = ">=";
        f.highRange = value(min);
    } else if (min.empty() && !max.empty()) {
        f.operand = "<=";
        f.highRange = value(max);
    } else if (!min.empty() && min != max) {
        f.operand = "<=";
        f.highRange = value(max);
        f.lowOperand = ">=";
        f.lowRange = value(min);
    } else if (!min.empty()) {
        f.operand = "=";
        f.highRange = value(max);
    }
    return f;
}

std::optional<FILTER_CONDITION> ConditionOfFilter(const std::string& description, const COLUMN_FILTER& filter,
                                                  bool percent) {
    // "0" in both ranges stands for no condition, whereas "0" in highRange with an empty lowRange
    // is kept as one.
    std::string high = filter.highRange == "0" && filter.lowRange == "0" ? std::string() : filter.highRange;
    std::string low = filter.highRange == "0" && filter.lowRange == "0" ? std::string() : filter.lowRange;
    if (high.empty() && low.empty()) return std::nullopt;
    // Fractions go back to percent with two decimals, so "12.5" stored as "0.125" returns as
    // "12.50".
    auto shown = [percent](const std::string& v) {
        double d = 0;
        if (!percent || v.empty() || !ParseNumber(v, &d)) return v;
        char buf[64];
        std::snprintf(buf, sizeof buf, "%0.2f", d * 100);
        return std::string(buf);
    };
    high = shown(high);
    low = shown(low);
    FILTER_CONDITION c{description, {}, {}};
    // Without a low range the operand decides which bound highRange is, and an unknown operand
    // gives no condition. With one, the operands are not consulted.
    if (low.empty()) {
        if (filter.operand == "<=") c.max = high;
        else if (filter.operand == ">=") c.min = high;
        else if (filter.operand == "=") c.min = c.max = high;
        else return std::nullopt;
    } else {
        c.min = low;
        c.max = high;
    }
    return c;
}

// With from 1, to 2 and dest 3 the result is 4, the old index of the column before the block once
// the block starts at index 3. MoveColumns counts dest in the old numbering and would take 5 for
// the same move. Moving a later block to index 0 has no predecessor and gives nullopt.
std::optional<int> MovePredecessor(int from, int to, int dest, int definitionRows) {
    const int p = dest < from ? dest - 1 : dest + to - from;
    if (p < 0 || p > definitionRows) return std::nullopt;
    return p;
}
