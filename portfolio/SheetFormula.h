#pragma once
// The position sheet's formulas: texts that begin with "=" and combine
// numbers, cell references (column letter and row number, "F12"), ranges
// inside SUM ("SUM(F2..F52)", also "F2:F52"), IF, ABS, the comparisons
// (<, <=, >, >=, =, <>), the four operations and parentheses.
//
// A formula keeps its text exactly as written; only its references are
// tokens of their own, so that a row moved, inserted or removed renames the
// references and leaves every other byte of the text alone.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pv::portfolio {

// A cell address: column 1 = A ... 26 = Z; row 1 and below. A reference
// whose row was removed has row 0 and reads "#REF!".
struct SheetRef {
    int col = 0;
    int row = 0;
};

// What a formula reads: the number of a cell (a plain function and its
// context, so that evaluating costs no allocation).
struct CellReader {
    double (*read)(const void* context, int col, int row) = nullptr;
    const void* context = nullptr;
    double operator()(int col, int row) const { return read(context, col, row); }
};

class SheetFormula {
public:
    // Parses `text` (with its leading "="). Null when it is not a formula of
    // this grammar.
    static std::shared_ptr<SheetFormula> Parse(std::string_view text);

    // The text with the references as they stand now.
    std::string Text() const;

    // The value, with `cell` giving each referenced cell's number. A failed
    // step (division by 0, a removed reference) gives NaN.
    double Evaluate(const CellReader& cell) const;

    // Renames the references when rows move: `map` gives each old row its
    // new row, or 0 when it was removed. The ends of a range move to the
    // nearest rows that are left inside it.
    void MapRows(const std::function<int(int row)>& map);

    const std::vector<SheetRef>& Refs() const { return m_refs; }

private:
    friend class FormulaParser;
    enum class Op : unsigned char { Num, Ref, Sum, Neg, Add, Sub, Mul, Div, Lt, Le, Gt, Ge, Eq, Ne, If, Abs };
    struct Node {
        Op op = Op::Num;
        double num = 0;
        int a = -1, b = -1, c = -1;  // children (node indexes), or refs for Ref and Sum
    };
    // Text pieces: a literal, or a reference (ref >= 0).
    struct Piece {
        std::string text;
        int ref = -1;
    };
    // Ranges of SUM: pairs of ref indexes, kept together when rows move.
    struct Range {
        int first = 0, last = 0;
    };
    double Eval(int node, const CellReader& cell) const;

    std::vector<Node> m_nodes;
    std::vector<SheetRef> m_refs;
    std::vector<Piece> m_pieces;
    std::vector<Range> m_ranges;
    int m_root = -1;
};

// "A".."Z" for 1..26.
std::string ColumnLetter(int col);

} // namespace pv::portfolio
