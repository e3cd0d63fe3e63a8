#pragma once
// The financial statement grid without its window: the cells (row 0 the
// column headers, column 0 the row headers, as the grid numbers them), each
// cell's number style, the selection, and the fields the statements pane
// keeps in the grid (time frames, last row and column, title, symbol, edit
// mode, changed cells, the pane's list of new rows). The window
// (fundamentals/FundViewWnd.h) shows these cells and reports edits and moves.
#include <cstdint>
#include <string>
#include <vector>

namespace fund {
// A cell shown as text.
constexpr int kTextStyle = -1;
// A value text under the comma number style with `decimals` places:
// thousands separators, negative values in parentheses. A text that is not
// a number is shown as received.
std::string FormatCommaNumber(const std::string& text, int decimals);
// A whole text as a decimal number (blanks around it allowed); false for
// anything else, an empty text included.
bool ParseNumber(const std::string& text, double* out);
// A whole text as an integer; false for anything else.
bool ParseInteger(const std::string& text, long long* out);
// The text equal to another without regard to case.
bool SameNoCase(const std::string& a, const std::string& b);
} // namespace fund

class CFundViewCore {
public:
    CFundViewCore() { Resize(10, 10); }

    int Rows() const { return m_rows; }
    int Cols() const { return m_cols; }
    // Keeps the cells that stay inside.
    void Resize(int rows, int cols);
    void SetRowCount(int rows) { Resize(rows, m_cols); }
    void SetColCount(int cols) { Resize(m_rows, cols); }
    // Cell (row, col), 0 ≤ row ≤ Rows(), 0 ≤ col ≤ Cols(); outside: empty,
    // and writes are dropped.
    const std::string& Cell(int row, int col) const;
    void SetCell(int row, int col, const std::string& text);
    int Style(int row, int col) const;
    void SetStyle(int row, int col, int style);
    // The cell's text as the grid shows it under its style.
    std::string Shown(int row, int col) const;
    // Empties the value cells (1, fromCol) .. (Rows(), Cols()).
    void ClearCells(int fromCol);
    // Removes row `row` (1 .. Rows()).
    void RemoveRow(int row);

    // Selection: whole rows picked (ascending, within the grid) and the
    // current cell.
    std::vector<int> m_selectedRows;
    int m_curRow = 1;
    int m_curCol = 1;
    // The selected rows, or the current cell's row when none is selected.
    std::vector<int> RowsOrCurrent() const;

    // The fields of the grid the pane reads and writes.
    int m_timeFrame = 0;         // 0 annual, 1 quarterly, 2 trailing twelve months
    int m_prevTimeFrame = 0;
    int m_lastRow = 1;
    int m_lastCol = 1;
    std::string m_title;
    std::string m_symbol;
    std::string m_companyName;
    bool m_editMode = false;
    bool m_readOnly = true;
    // Cells changed in edit mode, each once: column << 16 | row.
    std::vector<uint32_t> m_changedCells;
    std::vector<uint16_t> m_ownerList;
    // A cell changed in edit mode (once per cell); nothing outside it.
    void NoteChangedCell(int row, int col);
    // The time frame as an index of three: anything outside 0..2 is annual.
    int TimeFrameIndex() const { return m_timeFrame >= 0 && m_timeFrame <= 2 ? m_timeFrame : 0; }

private:
    std::size_t Index(int row, int col) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(m_cols + 1) + static_cast<std::size_t>(col);
    }
    int m_rows = 0;
    int m_cols = 0;
    std::vector<std::string> m_text = std::vector<std::string>(1);       // (rows + 1) x (cols + 1)
    std::vector<int> m_style = std::vector<int>(1, fund::kTextStyle);
};
