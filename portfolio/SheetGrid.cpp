/*
 * Holds the position sheet as rows of sparse cells, works out its formulas on demand, and sorts,
 * moves, saves and loads the rows. A row keeps only the cells written into, ordered by column, and
 * all lookups go through Find or At. Changes to contents or rows end in Touch(), and the getters
 * run Recalc first when m_dirty is set and the cell is a formula. Methods that move or drop rows
 * first send the new numbering through MapAllRows, so formulas keep pointing at the same data.
 * Write and Read must agree field by field.
 */
#include "portfolio/SheetGrid.h"

#include "platform/base/Archive.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numeric>

namespace pv::portfolio {

// Stands in for cells that hold nothing, so that Cell can return a reference without creating an
// entry.
const SheetCell SheetGrid::s_empty{};

namespace {

constexpr std::uint16_t kGridSchema = 1;
// SetRowCount, InsertRows and Read all keep to this limit.
constexpr int kGridMaxRows = 1 << 20;
constexpr int kGridMaxCols = 256;
// The smallest bytes one stored cell takes (row, column, kind, empty text,
// style): a count of cells is never more than the bytes left allow.
constexpr std::size_t kGridCellBytes = 4 + 2 + 1 + 1 + 1 + 1 + 1 + 4 + 4;

// Together with an empty kind this decides whether Write leaves a cell out, so a new style field
// has to be tested here too. Colours count only when their has flag is set.
bool StyleIsDefault(const CellStyle& s) {
    return s.decimals < 0 && s.align == CellAlign::Default && !s.choiceList && !s.readOnly && !s.bold &&
           !s.hasBack && !s.hasText;
}

// The bit values are part of the stored form and are taken apart with the same masks in Read.
std::uint8_t StyleFlags(const CellStyle& s) {
    return static_cast<std::uint8_t>((s.choiceList ? 1 : 0) | (s.readOnly ? 2 : 0) | (s.bold ? 4 : 0) |
                                     (s.hasBack ? 8 : 0) | (s.hasText ? 16 : 0));
}

// The whole text is one number (blanks around it allowed).
bool WholeNumber(std::string_view text, double& value) {
    // The copy gives strtod the terminator that a string_view may lack.
    std::string s(text);
    const char* p = s.c_str();
    while (*p == ' ') ++p;
    if (!*p) return false;
    char* end = nullptr;
    value = std::strtod(p, &end);
    if (end == p) return false;
    while (*end == ' ') ++end;
    // isfinite turns away "inf", "nan" and numbers too large for a double, such as "1e999".
    return *end == 0 && std::isfinite(value);
}

} // namespace

// 1234.5 with two decimals gives "1,234.50 " and -1234.5 gives "(1,234.50)". The blank at the end
// of a positive number takes the place of the closing parenthesis, so that the digits line up at
// the right.
std::string CommaFormat(double value, int decimals) {
    if (!std::isfinite(value)) return "Error";
    decimals = std::clamp(decimals, 0, 15);
    char buf[64];
    // Formatted without the sign, so that the grouping below counts digits only.
    std::snprintf(buf, sizeof buf, "%.*f", decimals, std::fabs(value));
    std::string digits = buf;
    const std::size_t point = digits.find('.');
    std::string whole = digits.substr(0, point);
    const std::string frac = point == std::string::npos ? std::string() : digits.substr(point);
    std::string grouped;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // A comma goes where the digits left are a multiple of three: in "1234" at i = 1, with 3
        // left. Testing i keeps one from leading "123".
        if (i && (whole.size() - i) % 3 == 0) grouped += ',';
        grouped += whole[i];
    }
    grouped += frac;
    // A value that rounds to zero shows without a sign.
    bool negative = value < 0;
    // -0.004 with two decimals has become "0.00", which holds nothing but these characters.
    if (negative && grouped.find_first_not_of("0.,") == std::string::npos) negative = false;
    return negative ? "(" + grouped + ")" : grouped + " ";
}

// The way back from CommaFormat, also taking a leading "-". Parentheses and "-" don't combine:
// "(-5)" fails the digit test. A text refused for its form leaves value untouched.
bool ParseCommaFormat(std::string_view text, double& value) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    bool negative = false;
    if (text.size() >= 2 && text.front() == '(' && text.back() == ')') {
        negative = true;
        text = text.substr(1, text.size() - 2);
    } else if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view frac =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    const auto digits = [](std::string_view t) {
        return std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // ".5" and "5." pass, while a lone "." or an empty text doesn't.
    if (!digits(frac) || (whole.empty() && frac.empty())) return false;
    // Either no commas, or groups of three after a first group of one to three.
    std::string plain;
    if (whole.find(',') == std::string_view::npos) {
        if (!digits(whole)) return false;
        plain = whole;
    } else {
        std::size_t start = 0;
        for (bool first = true;; first = false) {
            const std::size_t comma = whole.find(',', start);
            const std::string_view group =
                whole.substr(start, comma == std::string_view::npos ? whole.npos : comma - start);
            // "12,345" passes. "1,23" fails on its last group, "1234,567" on its first, and ",123"
            // on the empty group before the comma.
            if (!digits(group) || group.empty() || group.size() > 3 || (!first && group.size() != 3))
                return false;
            plain += group;
            if (comma == std::string_view::npos) break;
            start = comma + 1;
        }
    }
    // Puts a digit on both sides of the point: ".5" becomes "0.50" and "5" becomes "5.0".
    plain = (plain.empty() ? "0" : plain) + "." + std::string(frac) + "0";
    value = std::strtod(plain.c_str(), nullptr);
    if (negative) value = -value;
    return std::isfinite(value);
}

// With 15 digits the rounding noise of a double disappears: 0.1 + 0.2 gives "0.3".
std::string FormatG(double value, int digits) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*g", digits, value);
    return buf;
}

// Reads the number a text starts with: "12abc" gives 12, and "abc" gives 0.
double Atof(std::string_view text) {
    const std::string s(text);
    return std::atof(s.c_str());
}

SheetGrid::SheetGrid() { SetRowCount(0); }

// m_rows holds one entry more than the row count, because row 0 has its own; a row number is
// therefore its index.
bool SheetGrid::SetRowCount(int rows) {
    if (rows < 0 || rows > kGridMaxRows) return false;
    const int old = RowCount();
    if (rows < old) {
        // References to the rows that go read "#REF!".
        MapAllRows([rows](int r) { return r > rows ? 0 : r; });
    }
    m_rows.resize(static_cast<std::size_t>(rows) + 1);
    Touch();
    return true;
}

// Formulas aren't renamed here: a reference to a dropped column stays as it is and reads 0, since
// no cell is found there. The widths also start at index 0, and new columns get 64.
void SheetGrid::SetColCount(int cols) {
    m_cols = std::clamp(cols, 0, kGridMaxCols);
    for (Row& r : m_rows)
        std::erase_if(r.cells, [this](const Entry& e) { return e.col > m_cols; });
    m_widths.resize(static_cast<std::size_t>(m_cols) + 1, 64);
    Touch();
}

// Counts entries, including cells that were cleared or only styled.
std::size_t SheetGrid::CellsHeld() const {
    std::size_t n = 0;
    for (const Row& r : m_rows)
        n += r.cells.size();
    return n;
}

// Relies on each row being sorted by column. The pointer lasts only until an entry is added to or
// removed from that row.
const SheetGrid::Entry* SheetGrid::Find(int row, int col) const {
    if (!Valid(row, col)) return nullptr;
    const std::vector<Entry>& cells = m_rows[static_cast<std::size_t>(row)].cells;
    const auto it =
        std::lower_bound(cells.begin(), cells.end(), col, [](const Entry& e, int c) { return e.col < c; });
    return it != cells.end() && it->col == col ? &*it : nullptr;
}

const SheetCell& SheetGrid::Cell(int row, int col) const {
    const Entry* e = Find(row, col);
    return e ? e->cell : s_empty;
}

// Doesn't check the address, so callers must do so first. A missing cell is inserted at its sorted
// place, which can move the row's other cells and end references taken earlier.
SheetCell& SheetGrid::At(int row, int col) {
    std::vector<Entry>& cells = m_rows[static_cast<std::size_t>(row)].cells;
    auto it =
        std::lower_bound(cells.begin(), cells.end(), col, [](const Entry& e, int c) { return e.col < c; });
    if (it == cells.end() || it->col != col) {
        it = cells.insert(it, Entry{});
        it->col = col;
    }
    return it->cell;
}

// Works out one formula at most once per pass; callers make sure that the cell is one. The formula
// reads other cells through ValueFor, which comes back here for formulas, so what a cell depends
// on is worked out before it, wherever it lies.
void SheetGrid::EvaluateCell(int row, int col) const {
    const Entry* e = Find(row, col);
    if (!e) return;
    Computed& c = e->computed;
    if (c.pass == m_pass) return;
    const SheetCell& cell = e->cell;
    // With A1 "=B1+1" and B1 "=A1", the second visit to A1 ends here with NaN. B1 takes that over,
    // and A1 then becomes NaN + 1, which is NaN too.
    if (c.busy) {
        // A formula that reads itself.
        c.value = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    c.busy = true;
    // A lambda without captures converts to the plain function pointer that CellReader wants, so
    // the grid travels as the context. The order is column, then row, the reverse of most methods
    // here.
    const CellReader reader{[](const void* grid, int cc, int rr) {
                                return static_cast<const SheetGrid*>(grid)->ValueFor(cc, rr);
                            },
                            this};
    const double v = cell.formula->Evaluate(reader);
    c.busy = false;
    c.value = v;
    c.pass = m_pass;
}

// Doesn't look at m_dirty; the getters must have called Recalc before they ask for a formula.
double SheetGrid::ValueFor(int col, int row) const {
    const Entry* e = Find(row, col);
    if (!e) return 0;
    switch (e->cell.kind) {
    case CellKind::Empty: return 0;
    case CellKind::Text:
        return Atof(e->cell.text);
    case CellKind::Number:
        return e->cell.number;
    case CellKind::Formula:
        EvaluateCell(row, col);
        return e->computed.value;
    }
    return 0;
}

// Raising m_pass makes every earlier result stale at once, with nothing to clear. m_dirty is
// dropped before the loop, and cells already reached through another formula are skipped by their
// pass number.
void SheetGrid::Recalc() const {
    ++m_pass;
    ++m_recalcs;
    m_dirty = false;
    for (int r = 0; r <= RowCount(); ++r)
        for (const Entry& e : m_rows[static_cast<std::size_t>(r)].cells)
            if (e.cell.kind == CellKind::Formula) EvaluateCell(r, e.col);
}

// A failed formula counts as 0 here, while GetValue gives an empty text and DisplayText "Error".
double SheetGrid::GetNumber(int row, int col) const {
    if (!Valid(row, col)) return 0;
    const SheetCell& cell = Cell(row, col);
    if (cell.kind == CellKind::Formula) {
        if (m_dirty) Recalc();
        const double v = ValueFor(col, row);
        return std::isfinite(v) ? v : 0;
    }
    return ValueFor(col, row);
}

std::string SheetGrid::GetValue(int row, int col) const {
    const SheetCell& cell = Cell(row, col);
    switch (cell.kind) {
    case CellKind::Empty: return std::string();
    case CellKind::Text:
    case CellKind::Number: return cell.text;
    case CellKind::Formula: {
        if (m_dirty) Recalc();
        const double v = ValueFor(col, row);
        return std::isfinite(v) ? FormatG(v, 15) : std::string();
    }
    }
    return std::string();
}

// A formula comes back as its text with the current references, not as its value.
std::string SheetGrid::GetStored(int row, int col) const {
    const SheetCell& cell = Cell(row, col);
    if (cell.kind == CellKind::Formula) return cell.formula->Text();
    return cell.text;
}

std::string SheetGrid::DisplayText(int row, int col) const {
    const SheetCell& cell = Cell(row, col);
    if (cell.kind == CellKind::Empty) return std::string();
    if (cell.kind == CellKind::Formula) {
        if (m_dirty) Recalc();
        const double v = ValueFor(col, row);
        if (!std::isfinite(v)) return "Error";
        return cell.style.decimals >= 0 ? CommaFormat(v, cell.style.decimals) : FormatG(v, 15);
    }
    // Decimals of 0 or more ask for the comma form; otherwise a number shows as it was typed.
    if (cell.kind == CellKind::Number && cell.style.decimals >= 0) return CommaFormat(cell.number, cell.style.decimals);
    return cell.text;
}

// Tries a formula, then a plain number, then the comma form, and else keeps text. A text with "="
// that doesn't parse goes on to the later tests. The comma form counts only in a cell with
// decimals set: "1,234" is stored there as "1234", but stays text elsewhere.
void SheetGrid::SetValue(int row, int col, std::string_view text) {
    if (!Valid(row, col)) return;
    if (!text.empty() && text[0] == '=') {
        if (auto f = SheetFormula::Parse(text)) {
            SheetCell& cell = At(row, col);
            cell.kind = CellKind::Formula;
            cell.text.clear();
            cell.formula = std::move(f);
            Touch();
            return;
        }
    }
    double v = 0;
    if (WholeNumber(text, v))
        SetNumberText(row, col, text);
    else if (Cell(row, col).style.decimals >= 0 && ParseCommaFormat(text, v))
        SetNumberText(row, col, FormatG(v, 15));
    else
        SetText(row, col, text);
}

// Keeps the text as given next to its value, so "1.50" isn't shortened. Whether the text is a
// number is the caller's business.
void SheetGrid::SetNumberText(int row, int col, std::string_view text) {
    if (!Valid(row, col)) return;
    SheetCell& cell = At(row, col);
    cell.kind = CellKind::Number;
    cell.text.assign(text);
    cell.number = Atof(text);
    cell.formula.reset();
    Touch();
}

// Takes the text literally, even when it looks like a number or a formula. An empty text empties
// the cell but leaves its entry and style.
void SheetGrid::SetText(int row, int col, std::string_view text) {
    if (!Valid(row, col)) return;
    SheetCell& cell = At(row, col);
    cell.kind = text.empty() ? CellKind::Empty : CellKind::Text;
    cell.text.assign(text);
    cell.number = 0;
    cell.formula.reset();
    Touch();
}

void SheetGrid::ClearCell(int row, int col) { SetText(row, col, ""); }

void SheetGrid::ClearRange(int top, int left, int bottom, int right) {
    // Only cells written into hold anything to clear.
    for (int r = std::max(top, 0); r <= std::min(bottom, RowCount()); ++r)
        for (Entry& e : m_rows[static_cast<std::size_t>(r)].cells)
            if (e.col >= left && e.col <= right && e.cell.kind != CellKind::Empty) {
                // The contents go, but the style and the entry stay, so the row's vector doesn't
                // change during the loop.
                e.cell.kind = CellKind::Empty;
                e.cell.text.clear();
                e.cell.number = 0;
                e.cell.formula.reset();
                Touch();
            }
}

// Creates an entry for each cell of the clipped rectangle, even an empty one, since the style has
// to be held somewhere. There is no Touch(): no formula reads a style.
void SheetGrid::ApplyStyle(int top, int left, int bottom, int right, const StyleChange& change) {
    for (int r = std::max(top, 0); r <= std::min(bottom, RowCount()); ++r)
        for (int c = std::max(left, 0); c <= std::min(right, m_cols); ++c) {
            CellStyle& s = At(r, c).style;
            // -2 means leave alone, because -1 is itself a setting: no fixed decimals. Values must
            // stay within -1 to 15, or Read will refuse the saved grid.
            if (change.decimals != -2) s.decimals = static_cast<std::int8_t>(change.decimals);
            if (change.align >= 0) s.align = static_cast<CellAlign>(change.align);
            if (change.choiceList >= 0) s.choiceList = change.choiceList != 0;
            if (change.readOnly >= 0) s.readOnly = change.readOnly != 0;
            if (change.bold >= 0) s.bold = change.bold != 0;
            if (change.setBack) {
                s.hasBack = true;
                s.back = change.back;
            }
            if (change.setText) {
                s.hasText = true;
                s.text = change.text;
            }
        }
}

// The map takes an old row and gives the new one, or 0 for a removed row. It must run exactly once
// per move, as a second run would shift references already renamed. Touch() is left to the
// callers.
void SheetGrid::MapAllRows(const std::function<int(int)>& map) {
    for (Row& row : m_rows)
        for (Entry& e : row.cells)
            if (SheetCell& cell = e.cell; cell.kind == CellKind::Formula) {
                // Formulas may be shared by copies of a cell: give this one
                // its own before renaming.
                if (cell.formula.use_count() > 1) cell.formula = std::make_shared<SheetFormula>(*cell.formula);
                cell.formula->MapRows(map);
            }
}

// A row of RowCount() + 1 appends; row 0 can't be pushed down. Inserting 2 rows at row 5 turns F5
// into F7 and SUM(F2..F9) into SUM(F2..F11).
bool SheetGrid::InsertRows(int row, int count) {
    if (row < 1 || row > RowCount() + 1 || count < 1 || RowCount() + count > kGridMaxRows) return false;
    MapAllRows([row, count](int r) { return r >= row ? r + count : r; });
    m_rows.insert(m_rows.begin() + row, static_cast<std::size_t>(count), Row{});
    Touch();
    return true;
}

bool SheetGrid::RemoveRows(int first, int last) {
    if (first < 1 || last < first || last > RowCount()) return false;
    const int n = last - first + 1;
    // For rows 4 to 5, n is 2: row 3 stays, rows 4 and 5 give 0, and row 9 becomes 7.
    MapAllRows([first, last, n](int r) { return r < first ? r : r > last ? r - n : 0; });
    m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
    Touch();
    return true;
}

// order[i] is the old row that moves to first + i. It must name each row of the block exactly
// once; this isn't checked.
void SheetGrid::PermuteRows(int first, const std::vector<int>& order) {
    const int count = static_cast<int>(order.size());
    if (first < 1 || first + count - 1 > RowCount()) return;
    std::vector<int> newOf(static_cast<std::size_t>(count));
    // Turns the order round, as formulas need old to new. With first 2 and order {4, 2, 3}, old
    // row 4 goes to 2, row 2 to 3 and row 3 to 4.
    for (int i = 0; i < count; ++i) newOf[static_cast<std::size_t>(order[static_cast<std::size_t>(i)] - first)] = first + i;
    MapAllRows([&](int r) { return r >= first && r < first + count ? newOf[static_cast<std::size_t>(r - first)] : r; });
    std::vector<Row> moved;
    moved.reserve(order.size());
    // The rows go through a second vector because old and new places overlap; moving them directly
    // would overwrite rows still needed.
    for (int old : order) moved.push_back(std::move(m_rows[static_cast<std::size_t>(old)]));
    for (int i = 0; i < count; ++i) m_rows[static_cast<std::size_t>(first + i)] = std::move(moved[static_cast<std::size_t>(i)]);
    Touch();
}

// Sorts a list of row numbers by keys read beforehand, then lets PermuteRows move the rows and
// rename the references. Fewer than two rows or a bad column does nothing.
void SheetGrid::SortRows(int first, int last, int col, bool numeric, bool ascending) {
    if (first < 1 || last <= first || last > RowCount() || col < 0 || col > m_cols) return;
    std::vector<int> order(static_cast<std::size_t>(last - first + 1));
    std::iota(order.begin(), order.end(), first);
    if (numeric) {
        std::vector<double> key(order.size());
        for (std::size_t i = 0; i < order.size(); ++i) key[i] = GetNumber(order[i], col);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const double ka = key[static_cast<std::size_t>(a - first)], kb = key[static_cast<std::size_t>(b - first)];
            // Descending order swaps the operands instead of reversing the result, so equal rows
            // keep their order both ways.
            return ascending ? ka < kb : kb < ka;
        });
    } else {
        std::vector<std::string> key(order.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            key[i] = GetValue(order[i], col);
            // Lower case on both sides makes the order ignore case. Numbers compare as text here,
            // so "10" comes before "9".
            for (char& c : key[i]) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const std::string& ka = key[static_cast<std::size_t>(a - first)];
            const std::string& kb = key[static_cast<std::size_t>(b - first)];
            return ascending ? ka < kb : kb < ka;
        });
    }
    PermuteRows(first, order);
}

// Stores formulas as text and leaves out their computed values. Any change to the order or width
// of a field needs the same change in Read, and goes with kGridSchema.
void SheetGrid::Write(std::string& out) const {
    ArchiveWriter w(out);
    w.WriteU16(kGridSchema);
    w.WriteI32(RowCount());
    w.WriteI32(m_cols);
    w.WriteCount(static_cast<std::uint32_t>(m_widths.size()));
    for (int width : m_widths) w.WriteI32(width);
    for (int m : m_layout.margins) w.WriteI32(m);
    for (int line = 0; line < 3; ++line)
        for (int part = 0; part < 3; ++part) {
            w.WriteString(m_layout.header[line][part]);
            w.WriteU8(m_layout.headerBold[line][part] ? 1 : 0);
            w.WriteString(m_layout.footer[line][part]);
        }
    // Used both for the count and for the loop that writes, so the count announced always matches
    // the cells that follow.
    auto stored = [](const SheetCell& cell) {
        return cell.kind != CellKind::Empty || !StyleIsDefault(cell.style);
    };
    std::uint32_t cells = 0;
    for (const Row& row : m_rows)
        for (const Entry& e : row.cells)
            if (stored(e.cell)) ++cells;
    w.WriteCount(cells);
    for (int r = 0; r <= RowCount(); ++r)
        for (const Entry& e : m_rows[static_cast<std::size_t>(r)].cells) {
            const SheetCell& cell = e.cell;
            const int c = e.col;
            if (!stored(cell)) continue;
            w.WriteI32(r);
            w.WriteU16(static_cast<std::uint16_t>(c));
            w.WriteU8(static_cast<std::uint8_t>(cell.kind));
            w.WriteString(GetStored(r, c));
            w.WriteI8(cell.style.decimals);
            w.WriteU8(static_cast<std::uint8_t>(cell.style.align));
            w.WriteU8(StyleFlags(cell.style));
            w.WriteU32(cell.style.back);
            w.WriteU32(cell.style.text);
        }
}

// Builds a separate grid and takes it over only at the end, so on a false return both this grid
// and pos are as before. On success pos stands behind the bytes used.
bool SheetGrid::Read(std::string_view data, std::size_t& pos) {
    // substr throws when pos lies beyond the end; pos equal to the size is allowed.
    if (pos > data.size()) return false;
    ArchiveReader r(data.substr(pos));
    SheetGrid g;
    if (r.U16() != kGridSchema) return false;
    const int rows = r.I32();
    const int cols = r.I32();
    if (!r.Ok() || rows < 0 || rows > kGridMaxRows || cols < 0 || cols > kGridMaxCols) return false;
    // The grid keeps only the cells it holds, so its row and column counts
    // cost nothing until cells are written; the cells are bounded by the
    // bytes left.
    g.SetColCount(cols);
    if (!g.SetRowCount(rows)) return false;
    std::uint32_t widths = 0;
    if (!r.ReadCount(widths, 4) || widths > static_cast<std::uint32_t>(kGridMaxCols) + 1) return false;
    g.m_widths.assign(widths, 0);
    for (int& width : g.m_widths) width = r.I32();
    // The stored number of widths may differ from the column count: extra ones are cut off and
    // missing ones become 64.
    g.m_widths.resize(static_cast<std::size_t>(cols) + 1, 64);
    for (int& m : g.m_layout.margins) m = r.I32();
    for (int line = 0; line < 3; ++line)
        for (int part = 0; part < 3; ++part) {
            g.m_layout.header[line][part] = r.String();
            g.m_layout.headerBold[line][part] = r.U8() != 0;
            g.m_layout.footer[line][part] = r.String();
        }
    std::uint32_t cells = 0;
    if (!r.ReadCount(cells, kGridCellBytes)) return false;
    for (std::uint32_t i = 0; i < cells && r.Ok(); ++i) {
        const int row = r.I32();
        const int col = r.U16();
        const std::uint8_t kind = r.U8();
        const std::string text = r.String();
        CellStyle style;
        std::int8_t decimals = 0;
        r.ReadI8(decimals);
        const std::uint8_t align = r.U8();
        const std::uint8_t flags = r.U8();
        style.back = r.U32();
        style.text = r.U32();
        // Checked before the casts to the enums and before At, which takes any address it is
        // given.
        if (!r.Ok() || !g.Valid(row, col) || kind > 3 || align > 2 || decimals < -1 || decimals > 15) return false;
        style.decimals = decimals;
        style.align = static_cast<CellAlign>(align);
        style.choiceList = flags & 1;
        style.readOnly = flags & 2;
        style.bold = flags & 4;
        style.hasBack = flags & 8;
        style.hasText = flags & 16;
        // Text goes through SetText and not SetValue, so a text cell holding "12" doesn't turn
        // into a number. Only formulas need parsing again.
        switch (static_cast<CellKind>(kind)) {
        case CellKind::Empty: break;
        case CellKind::Text: g.SetText(row, col, text); break;
        case CellKind::Number: g.SetNumberText(row, col, text); break;
        case CellKind::Formula: g.SetValue(row, col, text); break;
        }
        // For an empty cell that has only a style, this is what creates the entry.
        g.At(row, col).style = style;
    }
    if (!r.Ok()) return false;
    pos += r.Position();
    // The computed values weren't stored, so the first formula read has to start a Recalc.
    g.m_dirty = true;
    *this = std::move(g);
    return true;
}

} // namespace pv::portfolio
