#pragma once
// The grid of one report tab, without a toolkit: the reply's rows under a
// header row, the reply's first column (the security id) kept as the hidden
// key of each row, the column formats of the view's column definitions, the
// automatic row sort, the text export and the HTML copy. Also the report
// filter both ways (the dialog's Min/Max and the server's operands) and the
// predecessor of a moved block of columns.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CResultSet;

// A column's format from its definition row ("decimals", "Attrib",
// "report_column_style_id", "data_type").
struct COLUMN_FORMAT {
    enum Kind { None, Thousands, Dollars, Fixed, Percent, Date, Centred, Text, Float, Currency };
    Kind kind = None;
    int places = 2;
    bool bold = false, italic = false, underline = false;
    bool RightAligned() const { return kind != None && kind != Centred && kind != Text; }

    static COLUMN_FORMAT FromDefinition(const CResultSet& defs, int row);
    // The cell as the column shows it: a number in the column's format, any
    // other text as it was sent.
    std::string Show(std::string_view text) const;
    // The same into `out` (its room kept).
    void ShowInto(std::string_view text, std::string& out) const;
};

// Days since 30 December 1899 as MM/DD/YYYY.
std::string DateOfSerial(long serial);

class CReportGrid {
public:
    // More rows than this get a progress dialog and a cancel check per row.
    static constexpr int kProgressThreshold = 500;

    // Fills from a report reply (n rows, m >= 2 columns) and the view's
    // column definitions (may be null). A reply with no rows or fewer than
    // two columns leaves the grid as it was (false). `step` is asked after
    // each row when the reply has more than kProgressThreshold rows; false
    // stops the fill there.
    bool Fill(const CResultSet& reply, const CResultSet* defs, const std::function<bool(int)>& step = {});
    // Three-column group table of "Symbols by Group".
    void FillGroupSymbols(const CResultSet& table);

    int Rows() const { return static_cast<int>(m_rows.size()); }  // data rows
    int Columns() const { return static_cast<int>(m_headers.size()); }  // visible columns
    const std::string& Header(int col) const { return m_headers[static_cast<std::size_t>(col)]; }
    const std::string& KeyHeader() const { return m_keyHeader; }
    // The shown text of a data cell (0-based row and visible column).
    const std::string& Cell(int row, int col) const;
    const std::string& Raw(int row, int col) const;
    const std::string& Key(int row) const { return m_rows[static_cast<std::size_t>(row)].key; }
    const COLUMN_FORMAT& Format(int col) const { return m_formats[static_cast<std::size_t>(col)]; }
    // The row of the longest shown text of a column (its width stands for the
    // column's); -1 without rows.
    int LongestCell(int col) const;
    // The first column whose header is "ticker" (any case); -1 when none.
    int FindTickerColumn() const;

    enum class SortKind { Date, Number, Text };
    SortKind DetectSortKind(int col) const;
    // A stable sort of the data rows by one column.
    void Sort(int col, bool ascending);
    // Removes data rows (any order, duplicates allowed).
    void DeleteRows(std::vector<int> rows);
    void RemoveColumn(int col);
    // Moves columns [from, to] so that the block starts at `dest` (counted
    // before the move).
    void MoveColumns(int from, int to, int dest);

    // Tab-separated rows, header first, CRLF between lines and none after
    // the last; the key column is left out.
    std::string ExportText() const;
    // An HTML document with one table of data rows r0..r1 and columns
    // c0..c1 (0-based, inclusive), every cell escaped.
    std::string Html(int r0, int c0, int r1, int c1) const;

private:
    // A row's cells in one block (one allocation a row): the texts as sent,
    // then the texts as shown.
    struct ROW {
        std::vector<std::string> cells;
        std::string key;
        std::size_t Half() const { return cells.size() / 2; }
        std::string& Raw(std::size_t c) { return cells[c]; }
        const std::string& Raw(std::size_t c) const { return cells[c]; }
        std::string& Shown(std::size_t c) { return cells[Half() + c]; }
        const std::string& Shown(std::size_t c) const { return cells[Half() + c]; }
    };
    std::vector<std::string> m_headers;
    std::string m_keyHeader;
    std::vector<COLUMN_FORMAT> m_formats;
    std::vector<ROW> m_rows;
};

// The export's text of one cell: a line break as a blank, a tab as the two
// characters backslash and "t".
void AppendExportCell(std::string& out, std::string_view cell);
// A whole reply in the export's form: its column names, then one line per
// row it holds, cells separated by a tab, CRLF between lines and none after
// the last.
std::string ExportTextOf(const CResultSet& table);

// ----- the report filter -----
struct FILTER_CONDITION {
    std::string column;  // "report_column_desc"
    std::string min, max;
};
struct COLUMN_FILTER {
    std::string operand, highRange, lowOperand, lowRange;
};
// The server's filter of a condition (Min and/or Max given); a percent column
// sends each value divided by 100 with the decimals it needs (12.5 -> 0.125).
COLUMN_FILTER FilterOfCondition(const std::string& min, const std::string& max, bool percent);
// The dialog's Min and Max of a column's filter; nothing for a column without
// one (both ranges empty or "0", or an operand the dialog cannot show).
std::optional<FILTER_CONDITION> ConditionOfFilter(const std::string& description, const COLUMN_FILTER& filter,
                                                  bool percent);
// value / 100 written with up to 12 decimals, trailing zeros trimmed; the
// text unchanged when it is not a number.
std::string PercentToFraction(const std::string& text);

// The grid column (1-based, counted before the move) that will stand just
// left of a block of columns from..to moved to `dest`; nothing when it is
// below 0 or past the definition rows.
std::optional<int> MovePredecessor(int from, int to, int dest, int definitionRows);
