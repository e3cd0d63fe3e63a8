/*
 * Parses delimited text replies into result sets and reads cells back out of them. A reply is a
 * header line giving delimiter and counts, a line of column names, then the rows; the three
 * parsers take it as split lines, as a whole body, or as text whose cells may span lines. Each
 * finds the n-th header, counted from 0, and returns a new set that the caller owns, or null. A
 * set holds one text buffer, a flat list of cells as offset and size into it, and the index of
 * each row's first cell, so the text must stay unchanged once cells refer to it.
 */
#include "server/ResultSet.h"

#include <malloc.h>

#include <algorithm>
#include <climits>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "server/SessionText.h"
#include "server/TextUtil.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// A column name is cut before its first '|' and its first "(*)" (neither
// when it stands at the start), then trimmed on both sides.
std::string CutName(std::string name) {
    // The tests for p > 0 keep a name that begins with a mark from becoming empty. " Last Trade
    // (*)|x" is cut to " Last Trade (*)", then to " Last Trade ", and is trimmed to "Last Trade".
    size_t p = name.find('|');
    if (p != std::string::npos && p > 0) name.resize(p);
    p = name.find("(*)");
    if (p != std::string::npos && p > 0) name.resize(p);
    size_t b = 0, e = name.size();
    while (b < e && IsBlank(name[b])) ++b;
    while (e > b && IsBlank(name[e - 1])) --e;
    return name.substr(b, e - b);
}

// The defaults stand for what a header leaves out: '~' applies unless the delimiter value is
// exactly one character, and a count of 0 makes the parsers return null.
struct Header {
    char delimiter = '~';
    int cols = 0;
    int rows = 0;
};

Header ReadHeader(const std::string& line) {
    Header h;
    const std::string d = GetHeaderValue(line, "delimiter=");
    if (d.size() == 1) h.delimiter = d[0];
    h.cols = ReplyAtoi(GetHeaderValue(line, "field_count="));
    h.rows = ReplyAtoi(GetHeaderValue(line, "row_count="));
    return h;
}

bool IsHeaderLine(const char* begin, size_t len) {
    static const char kMark[] = ";delimiter";
    const size_t m = sizeof(kMark) - 1;
    if (len < m) return false;
    // One past the last position where the whole mark still fits, so the comparison never reads
    // beyond the line: 12 characters leave start positions 0 to 2 for the 10-character mark.
    const char* end = begin + len - m + 1;
    for (const char* p = begin; p < end; ++p) {
        p = static_cast<const char*>(std::memchr(p, ';', static_cast<size_t>(end - p)));
        if (!p) return false;
        if (std::memcmp(p, kMark, m) == 0) return true;
    }
    return false;
}

}  // namespace

// Sets the allocator for the whole process: blocks below 32 MB come from the heap instead of
// mappings of their own, and free memory at the heap's top goes back to the system only above 64
// MB. Buffers of large replies can thus be reused without asking the system again.
void KeepReplyMemory() {
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
}

// Works like atoi, but null gives 0 and numbers out of range stop at INT_MAX or INT_MIN instead of
// overflowing.
int ReplyAtoi(const char* text) {
    if (!text) return 0;
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // Held at INT_MAX + 1 on every digit, so no length of input overflows the long long. The
        // extra 1 lets "-2147483648" through exactly, while "99999999999" ends as INT_MAX.
        if (value > static_cast<long long>(INT_MAX) + 1) {
            value = static_cast<long long>(INT_MAX) + 1;
        }
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

CResultSet::CResultSet(int rows, int cols) : m_rows(rows), m_cols(cols) {}

CResultSet::~CResultSet() = default;

// Any position without a cell gives an empty view, the same as an empty cell. The view points into
// the set's text, so it must not outlive the set.
std::string_view CResultSet::GetCellView(int row, int col) const {
    if (row < 0 || row >= m_rows || col < 0 || col >= m_cols) return {};
    // m_rows is the count the header announced; the reply may have held fewer rows.
    if (row >= static_cast<int>(m_rowStart.size())) return {};
    const size_t begin = m_rowStart[static_cast<size_t>(row)];
    // A row ends where the next one begins, or at the end of the cell list for the last row. A
    // short row therefore fails the index test below instead of reading into its neighbour.
    const size_t end = static_cast<size_t>(row) + 1 < m_rowStart.size() ? m_rowStart[static_cast<size_t>(row) + 1]
                                                                       : m_cells.size();
    const size_t index = begin + static_cast<size_t>(col);
    if (index >= end) return {};
    const CELL_SPAN cell = m_cells[index];
    return std::string_view(m_text.data() + cell.begin, cell.size);
}

// Ignores case and returns the first match, so a later column with the same name can be reached by
// index only.
int CResultSet::FindColumn(const char* name) const {
    if (!name) return -1;
    for (size_t i = 0; i < m_names.size(); ++i)
        if (session_text::EqualNoCase(m_names[i], name)) return static_cast<int>(i);
    return -1;
}

std::string CResultSet::GetField(int row, const char* name) const { return std::string(GetFieldView(row, name)); }

std::string_view CResultSet::GetFieldView(int row, const char* name) const {
    const int col = FindColumn(name);
    return col < 0 ? std::string_view() : GetCellView(row, col);
}

// False means that the column does not exist, and *out is then left unchanged. A cell without a
// number still returns true, with 0.
bool CResultSet::GetIntField(int row, const char* name, int* out) const {
    const int col = FindColumn(name);
    if (col < 0) return false;
    *out = ReplyAtoi(GetCell(row, col));
    return true;
}

std::string CResultSet::GetColumnName(int col) const {
    if (col < 0 || col >= static_cast<int>(m_names.size())) return std::string();
    return m_names[static_cast<size_t>(col)];
}

// With bit 0 of flag set the set destroys itself: it must have come from new, and the returned
// pointer must not be used afterwards.
CResultSet* CResultSet::Release(int flag) {
    if (flag & 1) delete this;
    return this;
}

void CResultSet::AddName(std::string name) {
    // Names beyond the column count given to the constructor are dropped.
    if (static_cast<int>(m_names.size()) < m_cols) m_names.push_back(std::move(name));
    NoteRowCells(m_names.size());
}

void CResultSet::Reserve(size_t cells, size_t rows) {
    m_cells.reserve(cells);
    m_rowStart.reserve(rows);
}

// Must come before the cells of the row. A row that gets no cells has the same start as the row
// after it and so reads as empty.
void CResultSet::BeginRow() { m_rowStart.push_back(m_cells.size()); }

void CResultSet::AddCell(std::string_view cell) {
    if (m_text.size() + cell.size() > UINT32_MAX) return;  // beyond what a set holds
    // A cell is ignored when no row has been begun or when the current row already has m_cols
    // cells.
    if (m_rowStart.empty() || m_cells.size() - m_rowStart.back() >= static_cast<size_t>(m_cols)) return;
    // The span is taken before the append, while the size of the text is still the offset at which
    // the cell will begin.
    m_cells.push_back(CELL_SPAN{static_cast<std::uint32_t>(m_text.size()), static_cast<std::uint32_t>(cell.size())});
    m_text.append(cell);
    NoteRowCells(m_cells.size() - m_rowStart.back());
}

// The larger of what the set already holds and the fixed kReplyGridCells, summed in 64 bits so
// that the total cannot overflow.
std::uint64_t ReplyGridBudget(const CResultSet& set) {
    const std::uint64_t held = static_cast<std::uint64_t>(set.m_cells.size()) +
                               static_cast<std::uint64_t>(set.GetStoredRowCount()) +
                               static_cast<std::uint64_t>(set.GetStoredColCount());
    return std::max(held, kReplyGridCells);
}

// Limits the rows so that rows times columns stays within the budget: with a budget of 1000 and
// 300 columns, at most 3 rows remain. A set whose rows all have the full number of columns is not
// cut, since its own cells raise the budget.
REPLY_GRID_SHAPE ReplyGridShape(const CResultSet& set) {
    REPLY_GRID_SHAPE shape{set.GetStoredRowCount(), set.GetStoredColCount()};
    if (shape.rows <= 0 || shape.cols <= 0) return shape;
    const std::uint64_t rowsThatFit = ReplyGridBudget(set) / static_cast<std::uint64_t>(shape.cols);
    if (rowsThatFit < static_cast<std::uint64_t>(shape.rows)) shape.rows = static_cast<int>(rowsThatFit);
    return shape;
}

namespace {

// Splits [begin, end) of `base` into at most `cols` cells at `delimiter`, as
// SplitNextField does over a line: a delimiter ends a cell, the rest of the
// line is the last cell, and a delimiter that ends the line adds no empty
// cell. Appends the cells' spans; returns how many.
size_t SplitRow(const char* base, size_t begin, size_t end, char delimiter, int cols,
                std::vector<CResultSet::CELL_SPAN>* cells) {
    size_t count = 0;
    const size_t want = static_cast<size_t>(cols);
    size_t start = begin;
    size_t at = begin;
    // Closes the cell that runs from start to stop and moves start past the delimiter, so two
    // delimiters in a row give an empty cell.
    auto emit = [&](size_t stop) {
        cells->push_back(CResultSet::CELL_SPAN{static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(stop - start)});
        ++count;
        start = stop + 1;
    };
#if defined(__SSE2__)
    const __m128i d = _mm_set1_epi8(delimiter);
    // Loads 16 bytes only while they lie wholly inside the row, so nothing past its end is read.
    while (count < want && at + 16 <= end) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + at));
        // Bit i is set when byte i is the delimiter. For "ab~c~" bits 2 and 4 are set; the loop
        // takes the lowest bit first and clears it, which keeps the cells in order.
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, d)));
        while (mask && count < want) {
            emit(at + static_cast<size_t>(__builtin_ctz(mask)));
            mask &= mask - 1;
        }
        at += 16;
    }
#endif
    // Handles the last bytes that do not fill a block, or the whole row where SSE2 is not
    // available.
    for (; count < want && at < end; ++at)
        if (base[at] == delimiter) emit(at);
    // For "a~b~" start has reached end, so no third cell is added; for "a~b" this adds "b". Once
    // cols cells exist, the rest of the line is ignored.
    if (count < want && start < end) emit(end);
    return count;
}

// SplitNextField over offsets: the field at *pos up to the next delimiter
// (with `stopAtLineEnd`, also up to a CR or LF before it, whose CRs and LFs
// are then skipped); without a delimiter, the rest. *pos becomes npos at the
// end. False when *pos is already at the end.
bool SplitSpan(const std::string& text, char delimiter, size_t* pos, CResultSet::CELL_SPAN* out, bool stopAtLineEnd) {
    const size_t len = text.size();
    if (*pos == std::string::npos || *pos >= len) return false;
    const size_t from = *pos;
    const void* hit = std::memchr(text.data() + from, delimiter, len - from);
    if (!hit) {
        *out = CResultSet::CELL_SPAN{static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(len - from)};
        *pos = std::string::npos;
        return true;
    }
    size_t end = static_cast<size_t>(static_cast<const char*>(hit) - text.data());
    bool endsLine = false;
    // In "5\r\n7~8" the next delimiter is at offset 4, but the line ends at 1: the field is "5"
    // and *pos moves over both line end characters to the 7.
    if (stopAtLineEnd) {
        for (size_t i = from; i < end; ++i) {
            if (text[i] == '\r' || text[i] == '\n') {
                end = i;
                endsLine = true;
                break;
            }
        }
    }
    *out = CResultSet::CELL_SPAN{static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(end - from)};
    *pos = end + 1;
    if (endsLine)
        while (*pos < len && (text[*pos] == '\r' || text[*pos] == '\n')) ++*pos;
    return true;
}

}  // namespace

// The key has to include its '=', and the value has to be closed by ';', otherwise the result is
// empty. In ";delimiter=~;field_count=3;row_count=2;" the key "field_count=" gives "3".
std::string GetHeaderValue(const std::string& header, const char* key) {
    const size_t k = header.find(key);
    if (k == std::string::npos) return std::string();
    const size_t begin = k + std::strlen(key);
    const size_t end = header.find(';', begin);
    if (end == std::string::npos) return std::string();
    return header.substr(begin, end - begin);
}

CResultSet* ParseResultSetLines(const std::vector<std::string>& lines, int n) {
    size_t at = lines.size();
    int seen = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!IsHeaderLine(lines[i].data(), lines[i].size())) continue;
        // Only header lines are counted, so n = 1 picks the second set of the reply.
        if (seen++ == n) {
            at = i;
            break;
        }
    }
    if (at == lines.size()) return nullptr;
    const Header h = ReadHeader(lines[at]);
    // An announced count of zero gives null, so the caller cannot tell an empty set from a missing
    // one here.
    if (h.cols <= 0 || h.rows <= 0) return nullptr;

    auto* set = new CResultSet(h.rows, h.cols);
    size_t i = at + 1;
    std::string field;
    if (i < lines.size()) {
        int pos = 0;
        for (int c = 0; c < h.cols && SplitNextField(lines[i], h.delimiter, &pos, &field, false); ++c)
            set->AddName(CutName(std::move(field)));
        ++i;
    }
    // The row lines are copied once into the set; their cells are spans.
    const size_t rowsHeld = std::min(static_cast<size_t>(h.rows), lines.size() - std::min(i, lines.size()));
    size_t bytes = 0;
    // The extra byte is for the line feed added after each row. The row count was limited to the
    // lines present, so the index stays in range.
    for (size_t k = i; k < i + rowsHeld; ++k) bytes += lines[k].size() + 1;
    // Cell offsets have 32 bits, so a larger text could not be addressed; checked before any of it
    // is copied.
    if (bytes > UINT32_MAX) {
        delete set;
        return nullptr;
    }
    set->m_text.reserve(bytes);
    // A row has no more cells than bytes, so the byte count caps the reservation however large the
    // announced field count is.
    set->Reserve(std::min(rowsHeld * static_cast<size_t>(h.cols), bytes), rowsHeld);
    for (size_t k = i; k < i + rowsHeld; ++k) {
        const size_t begin = set->m_text.size();
        set->m_text += lines[k];
        set->m_text += '\n';
        set->BeginRow();
        // The spans are offsets into the whole text and not pointers, so they stay valid as more
        // lines are appended. The added line feed lies outside the range given to SplitRow.
        set->NoteRowCells(
            SplitRow(set->m_text.data(), begin, begin + lines[k].size(), h.delimiter, h.cols, &set->m_cells));
    }
    return set;
}

// Takes over the body without copying it: on success *body is empty and its text belongs to the
// set, while on null it is left as it was.
CResultSet* ParseReplyBody(std::string* body, int n) {
    const std::string& t = *body;
    if (t.size() >= UINT32_MAX) return nullptr;
    const char* base = t.data();
    const size_t len = t.size();
    // The next line of the line form at or after `p`: leading white space
    // (and so empty lines) skipped, trailing CRs cut. False at the end.
    auto nextLine = [&](size_t* p, size_t* b, size_t* e) {
        size_t q = *p;
        while (q < len && IsBlank(base[q])) ++q;
        if (q >= len) return false;
        const void* nl = std::memchr(base + q, '\n', len - q);
        const size_t lineEnd = nl ? static_cast<size_t>(static_cast<const char*>(nl) - base) : len;
        size_t end = lineEnd;
        while (end > q && base[end - 1] == '\r') --end;
        *b = q;
        *e = end;
        *p = lineEnd < len ? lineEnd + 1 : len;
        return true;
    };
    size_t p = 0, b = 0, e = 0;
    int seen = 0;
    bool found = false;
    while (nextLine(&p, &b, &e)) {
        // The counter advances only for header lines, because the right side is not evaluated for
        // the others.
        if (IsHeaderLine(base + b, e - b) && seen++ == n) {
            found = true;
            break;
        }
    }
    if (!found) return nullptr;
    const Header h = ReadHeader(std::string(base + b, e - b));
    if (h.cols <= 0 || h.rows <= 0) return nullptr;

    auto* set = new CResultSet(h.rows, h.cols);
    if (nextLine(&p, &b, &e)) {
        const std::string names(base + b, e - b);
        std::string field;
        int pos = 0;
        for (int c = 0; c < h.cols && SplitNextField(names, h.delimiter, &pos, &field, false); ++c)
            set->AddName(CutName(std::move(field)));
    }
    // Room for the rows the rest can hold: a row needs a line of its own and
    // a cell at least a delimiter, so nothing is sized by the header alone.
    const size_t rest = len - std::min(p, len);
    // A row needs at least one character and a line feed. With 100 bytes left and a million rows
    // announced, this reserves 51 rows and at most 101 cells.
    const size_t rowGuess = std::min(static_cast<size_t>(h.rows), rest / 2 + 1);
    set->Reserve(std::min(rowGuess * static_cast<size_t>(h.cols), rest + 1), rowGuess);
    // Stops at the announced number of rows, so that the header of a following set is not read as
    // a row.
    for (int r = 0; r < h.rows && nextLine(&p, &b, &e); ++r) {
        set->BeginRow();
        set->NoteRowCells(SplitRow(base, b, e, h.delimiter, h.cols, &set->m_cells));
    }
    // Moved only now, because everything above reads through references and pointers into the
    // body. The cells are offsets, so they hold for the moved text as well.
    set->m_text = std::move(*body);
    body->clear();
    return set;
}

// Consumes the caller's text up to the end of the chosen header line, even when that header's
// counts then lead to null; without such a header the text is unchanged. The set gets a copy of
// the remainder.
CResultSet* ParseResultSetText(std::string* text, int n) {
    const std::string& t = *text;
    const size_t len = t.size();
    size_t pos = 0;
    int seen = 0;
    bool first = true;
    size_t nextCr = 0;  // position of the next CR at or after pos (npos: none left)
    bool crKnown = false;
    size_t headerBegin = 0, headerEnd = 0, afterHeader = 0;
    bool found = false;
    while (pos < len) {
        size_t end;
        if (first) {
            end = t.find_first_of("\r\n", pos);
        } else {
            // The position of the next CR is remembered, so text with line feeds only is searched
            // for a CR once and not again for every line. While a CR lies ahead, it ends the line
            // and a lone LF does not.
            if (!crKnown || (nextCr != std::string::npos && nextCr < pos)) {
                nextCr = t.find('\r', pos);
                crKnown = true;
            }
            end = nextCr != std::string::npos ? nextCr : t.find('\n', pos);
        }
        if (end == std::string::npos) break;  // text after the last line end is no header
        size_t next = end;
        while (next < len && (t[next] == '\r' || t[next] == '\n')) ++next;
        if (IsHeaderLine(t.data() + pos, end - pos)) {
            if (seen++ == n) {
                headerBegin = pos;
                headerEnd = end;
                afterHeader = next;
                found = true;
                break;
            }
        }
        pos = next;
        first = false;
    }
    if (!found) return nullptr;
    const Header h = ReadHeader(t.substr(headerBegin, headerEnd - headerBegin));
    // The header was copied out above, because the erase shifts the text and makes the offsets
    // found so far meaningless.
    text->erase(0, afterHeader);
    if (h.cols <= 0 || h.rows <= 0 || text->empty()) return nullptr;

    if (text->size() >= UINT32_MAX) return nullptr;
    auto* set = new CResultSet(h.rows, h.cols);
    // The set keeps its own copy of the rest; its cells are spans of it.
    set->m_text = *text;
    const std::string& rest = set->m_text;
    // Room for the rows the text can hold (one per line feed at most) and
    // never more cells than it has bytes.
    size_t lineFeeds = 0;
    for (const char* q = rest.data(); (q = static_cast<const char*>(
                                           std::memchr(q, '\n', static_cast<size_t>(rest.data() + rest.size() - q))));
         ++q)
        ++lineFeeds;
    const size_t rowsHeld = std::min(static_cast<size_t>(h.rows), lineFeeds + 1);
    set->Reserve(std::min(rowsHeld * static_cast<size_t>(h.cols), rest.size() + 1), rowsHeld);
    size_t p = 0;
    CResultSet::CELL_SPAN cell{};
    // Only the last column stops at a line end; earlier fields run to their delimiter and may
    // contain line breaks. A line with too few fields therefore goes on into the next line.
    for (int c = 0; c < h.cols; ++c) {
        if (!SplitSpan(rest, h.delimiter, &p, &cell, c == h.cols - 1)) break;
        set->AddName(CutName(rest.substr(cell.begin, cell.size)));
    }
    for (int r = 0; r < h.rows && p != std::string::npos; ++r) {
        // The first cell is read before the row is begun, so the end of the text leaves no empty
        // row behind. With a single column the first cell is also the last and must stop at the
        // line end.
        if (!SplitSpan(rest, h.delimiter, &p, &cell, h.cols == 1)) break;
        set->BeginRow();
        set->m_cells.push_back(cell);
        size_t cells = 1;
        for (int c = 1; c < h.cols; ++c) {
            if (!SplitSpan(rest, h.delimiter, &p, &cell, c == h.cols - 1)) break;
            set->m_cells.push_back(cell);
            ++cells;
        }
        set->NoteRowCells(cells);
    }
    return set;
}

// Returns the text between the second and third '~' of the first line, provided the line contains
// "Incorrect" and that text has at least two characters. "1~x~Incorrect syntax~" gives "Incorrect
// syntax".
std::string GetErrorText(const std::vector<std::string>& lines) {
    if (lines.empty()) return std::string();
    const std::string& line = lines[0];
    if (line.find("Incorrect") == std::string::npos) return std::string();
    const size_t t1 = line.find('~');
    if (t1 == std::string::npos) return std::string();
    const size_t t2 = line.find('~', t1 + 1);
    if (t2 == std::string::npos) return std::string();
    const size_t t3 = line.find('~', t2 + 1);
    if (t3 == std::string::npos || t3 - t2 - 1 < 2) return std::string();
    return line.substr(t2 + 1, t3 - t2 - 1);
}

// Appends to *lines without clearing it. Leading white space and trailing CRs are cut, and lines
// left empty are dropped, but trailing blanks stay: "  a \r\n\r\n" adds the single line "a ".
void SplitReplyLines(const std::string& body, std::vector<std::string>* lines) {
    const char* p = body.data();
    const char* end = p + body.size();
    while (p < end) {
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        const char* lineEnd = nl ? nl : end;
        const char* b = p;
        while (b < lineEnd && IsBlank(*b)) ++b;
        const char* e = lineEnd;
        while (e > b && e[-1] == '\r') --e;
        if (e > b) lines->emplace_back(b, static_cast<size_t>(e - b));
        p = nl ? nl + 1 : end;
    }
}
