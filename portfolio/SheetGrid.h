#pragma once
// The cells of a position sheet, without a window: rows 0 (headers) to the
// row count, columns 0 (the hidden row headers) to the column count. A cell
// holds nothing, a text, a number (kept with the text it was written as) or
// a formula; each cell has its own style (number format, alignment, the
// Long/Short choice list, colours, bold, read-only).
//
// Formulas are evaluated on demand: a write marks the sheet changed, and the
// next read of a formula value (or Recalc) evaluates every formula once.
// Rows can be inserted, removed and sorted; every formula's references
// follow the rows they address.
#include "portfolio/SheetFormula.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pv::portfolio {

using Colour = std::uint32_t;  // 0x00BBGGRR

enum class CellAlign : std::uint8_t { Default, Right, Centre };

struct CellStyle {
    std::int8_t decimals = -1;  // -1: no number format
    CellAlign align = CellAlign::Default;
    bool choiceList = false;    // the "Long"/"Short" drop-down
    bool readOnly = false;
    bool bold = false;
    bool hasBack = false, hasText = false;
    Colour back = 0xFFFFFF, text = 0;
};

// The parts of a style that an apply sets; the others stay.
struct StyleChange {
    int decimals = -2;  // -2: unchanged
    int align = -1;     // -1: unchanged, else CellAlign
    int choiceList = -1, readOnly = -1, bold = -1;
    bool setBack = false, setText = false;
    Colour back = 0, text = 0;
};

enum class CellKind : std::uint8_t { Empty, Text, Number, Formula };

struct SheetCell {
    CellKind kind = CellKind::Empty;
    std::string text;  // the text, the number as written, or the formula text
    double number = 0;
    std::shared_ptr<SheetFormula> formula;
    CellStyle style;
};

// Comma format: the absolute value with `decimals` decimals and thousands
// grouped by ",", a negative value in parentheses, another followed by a
// blank: "(1,234.50)", "1,234.50 ".
std::string CommaFormat(double value, int decimals);
// A number as CommaFormat shows it ("(1,234.50)", "1,234.50 ", "-7"):
// thousands grouped by "," or not grouped, a negative value in parentheses
// or with a minus sign, blanks around. False for any other text.
bool ParseCommaFormat(std::string_view text, double& value);
// printf-style number texts the sheet writes ("%.7g", "%.13g", "%ld").
std::string FormatG(double value, int digits);
// The standard conversion: the leading number of a text, 0 when none.
double Atof(std::string_view text);

class SheetGrid {
public:
    SheetGrid();

    int RowCount() const { return static_cast<int>(m_rows.size()) - 1; }
    int ColCount() const { return m_cols; }
    // Grows or shrinks to `rows` (row 0 stays); new rows are empty. Removed
    // rows leave their references as "#REF!". False for a negative count.
    bool SetRowCount(int rows);
    void SetColCount(int cols);

    const SheetCell& Cell(int row, int col) const;
    bool Valid(int row, int col) const { return row >= 0 && row <= RowCount() && col >= 0 && col <= m_cols; }

    // The value as text: "" when empty, the text or number as written, the
    // computed value of a formula ("%.15g").
    std::string GetValue(int row, int col) const;
    // The value as a number (Atof of GetValue; a formula's value directly).
    double GetNumber(int row, int col) const;
    // The formula or value text as stored (the formula text itself).
    std::string GetStored(int row, int col) const;
    // What the cell shows: the comma format for a number in a cell with
    // decimals, "Error" for a formula that failed, else the value text.
    std::string DisplayText(int row, int col) const;

    // "=..." becomes a formula (a text that does not parse stays text), a
    // number that fills the whole text becomes a number, anything else text.
    // In a cell with a number format, a number in the form the cell shows
    // ("(3,000.00)") is the number it shows.
    void SetValue(int row, int col, std::string_view text);
    // A number written by `text` (such as FormatG(v, 13)).
    void SetNumberText(int row, int col, std::string_view text);
    void SetText(int row, int col, std::string_view text);
    void ClearCell(int row, int col);
    void ClearRange(int top, int left, int bottom, int right);

    void ApplyStyle(int top, int left, int bottom, int right, const StyleChange& change);
    CellStyle& StyleAt(int row, int col) { return At(row, col).style; }

    // The cells the sheet keeps: those written into, never its row and
    // column counts.
    std::size_t CellsHeld() const;

    // Evaluates every formula now (always counts a pass).
    void Recalc() const;
    // Passes made so far (tests, benchmarks).
    long RecalcCount() const { return m_recalcs; }
    bool NeedsRecalc() const { return m_dirty; }

    // Inserts `count` empty rows before `row` (1 <= row <= RowCount() + 1).
    bool InsertRows(int row, int count);
    // Removes rows first..last.
    bool RemoveRows(int first, int last);
    // Sorts rows first..last by `col`: numbers or texts (without regard to
    // case), stable.
    void SortRows(int first, int last, int col, bool numeric, bool ascending);
    // Moves rows by a permutation: order[i] is the old row that goes to row
    // first + i.
    void PermuteRows(int first, const std::vector<int>& order);

    // The grid part of the position file.
    void Write(std::string& out) const;
    // Reads what Write wrote; false for a damaged grid (this grid is left
    // unchanged then).
    bool Read(std::string_view data, std::size_t& pos);

    // Print layout held with the grid: margins (top, left, bottom, right) and
    // the header and footer cells (line 1..3, left/centre/right 1..3).
    struct PrintLayout {
        int margins[4] = {72, 18, 72, 18};
        std::string header[3][3];
        std::string footer[3][3];
        bool headerBold[3][3] = {};
    };
    PrintLayout& Layout() { return m_layout; }
    const PrintLayout& Layout() const { return m_layout; }

    // Column widths in pixels (0 hides a column), for the window.
    std::vector<int>& Widths() { return m_widths; }
    const std::vector<int>& Widths() const { return m_widths; }

private:
    SheetCell& At(int row, int col);
    void MapAllRows(const std::function<int(int)>& map);
    double ValueFor(int col, int row) const;
    void EvaluateCell(int row, int col) const;
    void Touch() { m_dirty = true; }

    struct Computed {
        double value = 0;
        int pass = 0;       // the pass that computed value
        bool busy = false;  // on the stack (a cycle reads NaN)
    };
    // A row keeps only the cells written into it (a text, a number, a
    // formula or a style), in column order; every other cell reads empty.
    struct Entry {
        int col = 0;
        SheetCell cell;
        mutable Computed computed;
    };
    struct Row {
        std::vector<Entry> cells;
    };
    const Entry* Find(int row, int col) const;
    std::vector<Row> m_rows;
    int m_cols = 0;
    mutable bool m_dirty = false;
    mutable long m_recalcs = 0;
    mutable int m_pass = 1;
    PrintLayout m_layout;
    std::vector<int> m_widths;
    static const SheetCell s_empty;
};

} // namespace pv::portfolio
