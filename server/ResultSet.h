#pragma once
// One result set of a server reply: named columns and rows of text cells.
//
// Every server reply is plain text holding zero or more result sets; the
// parsers below (also reached as CKestroServer::ParseResultSet and
// CKestroServer::ParseResultSetText) create a CResultSet with new and hand it
// to the caller, who owns it (delete it, or call Release(1)).
//
// Cells are read through the accessors. GetRowCount() and GetColCount()
// report the counts the reply's header announced, even when the reply sent
// fewer row lines or fields; the rows and cells it did not send read as empty
// strings. Only what the reply actually holds is stored, so a header
// announcing absurd counts costs nothing. Readers size and loop by what the
// reply holds: GetStoredRowCount() and GetStoredColCount(), and a grid made of
// a reply takes its shape from ReplyGridShape().
//
// A reply is parsed once: the set keeps the reply's bytes and each cell is an
// offset and length into them. GetCellView and GetFieldView hand out views of
// a cell without copying it (valid while the set lives); GetCell and
// GetField return copies of one cell.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CResultSet {
public:
    // A set announcing `rows` rows of `cols` columns, with no cells stored yet.
    CResultSet(int rows, int cols);
    ~CResultSet();

    CResultSet(const CResultSet&) = default;
    CResultSet& operator=(const CResultSet&) = default;

    // Row count of the reply's header (m_rows). No reader uses it.
    int GetRowCount() const { return m_rows; }
    // Column count of the reply's header (m_cols). No reader uses it.
    int GetColCount() const { return m_cols; }

    // Cell of row `row`, column `col`; empty when either is out of range or the
    // reply did not supply the cell.
    std::string GetCell(int row, int col) const { return std::string(GetCellView(row, col)); }
    std::string_view GetCellView(int row, int col) const;
    // Index of the first column whose name equals `name` ignoring case, or -1.
    int FindColumn(const char* name) const;
    int FindColumn(const std::string& name) const { return FindColumn(name.c_str()); }
    // FindColumn, then GetCell; empty when the column is unknown.
    std::string GetField(int row, const char* name) const;
    std::string GetField(int row, const std::string& name) const { return GetField(row, name.c_str()); }
    std::string_view GetFieldView(int row, const char* name) const;
    // TRUE when the column exists; then *out = the cell converted as C atoi does
    // (0 for an empty cell). FALSE leaves *out unchanged.
    bool GetIntField(int row, const char* name, int* out) const;
    bool GetIntField(int row, const std::string& name, int* out) const {
        return GetIntField(row, name.c_str(), out);
    }
    // Name of column `col` after the parser's cuts; empty when out of range.
    std::string GetColumnName(int col) const;
    // Destroys the set when bit 0 of `flag` is set (callers pass 1); returns
    // this (dangling in that case, as callers only use it to drop the set).
    CResultSet* Release(int flag);

    // Building a set by hand (tests, local sets): appends the names line's
    // names (at most m_cols are kept) and rows of cells (at most m_rows rows,
    // m_cols cells each).
    void AddName(std::string name);
    void Reserve(size_t cells, size_t rows);  // room for what the reply holds
    void BeginRow();                 // starts the next stored row
    void AddCell(std::string_view cell);  // appends a copy of a cell to the current row
    // Rows actually stored (never more than m_rows).
    int GetStoredRowCount() const { return static_cast<int>(m_rowStart.size()); }
    // Columns the reply holds: the most of the names its names line sent and
    // the cells of any stored row (never more than m_cols).
    int GetStoredColCount() const { return m_storedCols; }
    // Notes that the current row holds `cells` cells (the parsers, which
    // append a row's cells themselves).
    void NoteRowCells(size_t cells) {
        if (cells > static_cast<size_t>(m_storedCols)) m_storedCols = static_cast<int>(cells);
    }
    // For the message log: "announced N rows, brought M" when the reply sent
    // fewer rows than its header announced, else empty.
    std::string RowCountMismatch() const {
        if (GetStoredRowCount() == m_rows) return std::string();
        return "announced " + std::to_string(m_rows) + " rows, brought " +
               std::to_string(GetStoredRowCount());
    }

    // One cell: where its bytes stand in m_text.
    struct CELL_SPAN {
        std::uint32_t begin;
        std::uint32_t size;
    };

    int m_rows = 0;  // rows announced by the header
    int m_cols = 0;  // columns announced by the header
    // The bytes the cells point into: the reply, or the cells added by hand.
    std::string m_text;
    // Cells of the stored rows, row-major: row r's cells are
    // m_cells[m_rowStart[r] .. m_rowStart[r+1]) (the last row runs to the end).
    // A complete reply stores cell (r, c) at index c + r * m_cols.
    std::vector<CELL_SPAN> m_cells;
    std::vector<size_t> m_rowStart;
    std::vector<std::string> m_names;  // names the reply sent, at most m_cols
    int m_storedCols = 0;              // GetStoredColCount()
};

// The cells a grid made of a reply may hold, counted in 64 bits: what the
// reply's cells, rows and names account for (a complete reply, whose rows
// lack at most their last empty cell, always fits), and never fewer than
// kReplyGridCells, so that a reply with ragged rows still fits whole.
constexpr std::uint64_t kReplyGridCells = 1u << 20;
std::uint64_t ReplyGridBudget(const CResultSet& set);
// The shape of a grid made of a reply: the rows and columns it holds, the
// rows cut where rows x columns would pass ReplyGridBudget (a reply whose
// rows are far shorter than its names line), so a dense grid costs no more
// than the reply's bytes allow.
struct REPLY_GRID_SHAPE {
    int rows = 0;
    int cols = 0;
};
REPLY_GRID_SHAPE ReplyGridShape(const CResultSet& set);

// Reply parsers. A reply arrives in one of two forms:
// - line form: the body cut at each line feed, line ends removed, each line's
//   leading white space removed and empty lines dropped (what HttpGet gives);
// - text form: the whole body as sent (values may hold line breaks).
// A header line is any line containing ";delimiter"; result set n is
// introduced by header line n. Both return null when set n is absent (no such
// header, or a count of 0 or less).

// Result set n of a line-form reply.
CResultSet* ParseResultSetLines(const std::vector<std::string>& lines, int n);
// Result set n of a reply body read as the line form (the body is cut into
// lines as SplitReplyLines does, without making them). On success the set
// takes the body (*body is left empty); otherwise *body is untouched. Bodies
// of 4 GiB or more give null.
CResultSet* ParseReplyBody(std::string* body, int n);
// Result set n of a text-form reply. Removes from *text everything up to and
// including header line n and its line ends, so the next set is set 0 again.
CResultSet* ParseResultSetText(std::string* text, int n);
// The text after the first `key` (for example "row_count=") up to the next
// ';'; empty when the key or the ';' is missing.
std::string GetHeaderValue(const std::string& header, const char* key);
// The error text of a reply without a result set: the third '~' field of the
// first line when that line contains "Incorrect", the field is at least two
// characters long and a '~' closes it; otherwise empty.
std::string GetErrorText(const std::vector<std::string>& lines);
// Cuts a line-form reply out of a body: split at line feeds, line ends
// removed, leading white space removed, empty lines dropped; appended to *lines.
void SplitReplyLines(const std::string& body, std::vector<std::string>* lines);
// Keeps freed blocks of up to a few tens of megabytes (replies and their cell
// tables) in the process for the next reply instead of handing them back to
// the system at once: a fresh page costs a fault, and on a virtual machine
// the faults of a 2 MB reply took far longer than parsing it. Called once by
// the program at start.
void KeepReplyMemory();
// C atoi over a text: leading blanks skipped, optional sign, digits; 0 when
// there are none. Saturates at the int range instead of overflowing.
int ReplyAtoi(const char* text);
inline int ReplyAtoi(const std::string& text) { return ReplyAtoi(text.c_str()); }
