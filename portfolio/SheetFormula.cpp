/*
 * Turns the text of a sheet formula into a tree of nodes, works out its value and renames its cell
 * references when rows move. FormulaParser fills one SheetFormula in a single pass, with nodes for
 * the value and pieces for rebuilding the text. Nodes and pieces name references by index into the
 * formula's own vectors, so a plain copy of the object is a complete formula. Evaluation walks the
 * tree from the root and asks a CellReader for each cell; MapRows changes only the references,
 * which both the value and the text read afterwards.
 */
#include "portfolio/SheetFormula.h"

#include <cctype>
#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <limits>

namespace pv::portfolio {

namespace {

// A failed step gives NaN, which arithmetic carries upwards without a separate error code.
constexpr double kFormulaNaN = std::numeric_limits<double>::quiet_NaN();

// isalpha and isdigit are undefined for negative values, which a plain char above 127 can be,
// hence the casts.
bool FormulaIsAlpha(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool FormulaIsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

} // namespace

// Counts in base 26 without a zero digit, hence col - 1 in both steps. For 28, d is 27 % 26 = 1
// ("B") and col becomes 27 / 26 = 1, which puts "A" in front: "AB". Zero or a negative column
// gives an empty string.
std::string ColumnLetter(int col) {
    std::string s;
    while (col > 0) {
        const int d = (col - 1) % 26;
        s.insert(s.begin(), static_cast<char>('A' + d));
        col = (col - 1) / 26;
    }
    return s;
}

// Recursive descent over the text; builds nodes, references and pieces.
class FormulaParser {
public:
    FormulaParser(std::string_view text, SheetFormula& f) : m_s(text), m_f(f) {}

    // Succeeds only when the whole text is used up, so "=1 2" is refused. A failure leaves the
    // formula half filled, and Parse drops it.
    bool Run() {
        if (m_s.empty() || m_s[0] != '=') return false;
        m_pos = 1;
        // The literal starts at the "=" although parsing starts behind it, so the sign lands in
        // the first piece: "=F2+1" gives "=", reference 0 and "+1".
        m_lit = 0;
        const int root = Compare();
        Space();
        if (root < 0 || m_pos != m_s.size()) return false;
        Flush(m_s.size());
        m_f.m_root = root;
        return true;
    }

private:
    using Op = SheetFormula::Op;

    // Children are added before their parent. The grammar methods return a node index, or -1 for a
    // failure that each caller must hand on.
    int Add(Op op, double num = 0, int a = -1, int b = -1, int c = -1) {
        m_f.m_nodes.push_back(SheetFormula::Node{op, num, a, b, c});
        return static_cast<int>(m_f.m_nodes.size()) - 1;
    }
    void Space() {
        while (m_pos < m_s.size() && (m_s[m_pos] == ' ' || m_s[m_pos] == '\t')) ++m_pos;
    }
    // Blanks stay skipped even when the token doesn't match; they are still kept in the text,
    // because m_lit and not m_pos marks where the open literal begins.
    bool Eat(std::string_view t) {
        Space();
        if (m_s.substr(m_pos, t.size()) != t) return false;
        m_pos += t.size();
        return true;
    }
    void Flush(std::size_t upto) {
        if (upto > m_lit) m_f.m_pieces.push_back({std::string(m_s.substr(m_lit, upto - m_lit)), -1});
        m_lit = upto;
    }
    // A reference at m_pos: letters then digits; -1 (position unchanged)
    // when there is none.
    int Reference() {
        Space();
        std::size_t p = m_pos;
        if (p < m_s.size() && m_s[p] == '$') ++p;
        const std::size_t letters = p;
        while (p < m_s.size() && FormulaIsAlpha(m_s[p])) ++p;
        // Two letters at most, so "SUM" or "ABS" is no column. "IF" passes here and is turned away
        // below for want of digits.
        if (p == letters || p - letters > 2) return -1;
        std::size_t digits = p;
        if (digits < m_s.size() && m_s[digits] == '$') ++digits;
        std::size_t q = digits;
        while (q < m_s.size() && FormulaIsDigit(m_s[q])) ++q;
        // Seven digits keep the row within an int.
        if (q == digits || q - digits > 7) return -1;
        if (q < m_s.size() && (FormulaIsAlpha(m_s[q]) || m_s[q] == '(')) return -1;
        // "AB" gives 1, then 1 * 26 + 2 = 28, the reverse of ColumnLetter.
        int col = 0;
        for (std::size_t i = letters; i < p; ++i)
            col = col * 26 + (std::toupper(static_cast<unsigned char>(m_s[i])) - 'A' + 1);
        const int row = std::atoi(std::string(m_s.substr(digits, q - digits)).c_str());
        if (row < 1) return -1;
        // The returns above have added nothing; only a certain reference closes the literal before
        // it.
        Flush(m_pos);
        m_f.m_refs.push_back(SheetRef{col, row});
        const int index = static_cast<int>(m_f.m_refs.size()) - 1;
        m_f.m_pieces.push_back({std::string(), index});
        m_pos = q;
        m_lit = q;
        return index;
    }
    int Compare() {
        const int left = Sum();
        if (left < 0) return -1;
        Space();
        // The two-character signs come first: if "<" were tried before "<=", the "=" would be left
        // over and the operand after it would fail.
        static const struct {
            std::string_view text;
            Op op;
        } ops[] = {{"<=", Op::Le}, {">=", Op::Ge}, {"<>", Op::Ne}, {"<", Op::Lt}, {">", Op::Gt}, {"=", Op::Eq}};
        for (const auto& o : ops) {
            if (Eat(o.text)) {
                const int right = Sum();
                return right < 0 ? -1 : Add(o.op, 0, left, right);
            }
        }
        return left;
    }
    // The loop groups from the left: "=9-4-2" is (9-4)-2 = 3.
    int Sum() {
        int left = Product();
        while (left >= 0) {
            if (Eat("+"))
                left = Binary(Op::Add, left, Product());
            else if (Eat("-"))
                left = Binary(Op::Sub, left, Product());
            else
                break;
        }
        return left;
    }
    int Product() {
        int left = Unary();
        while (left >= 0) {
            if (Eat("*"))
                left = Binary(Op::Mul, left, Unary());
            else if (Eat("/"))
                left = Binary(Op::Div, left, Unary());
            else
                break;
        }
        return left;
    }
    int Binary(Op op, int left, int right) { return right < 0 ? -1 : Add(op, 0, left, right); }
    // A sign binds tighter than "*", so "-2*3" negates the 2 first. Signs may repeat, and "+" adds
    // no node.
    int Unary() {
        if (Eat("-")) {
            const int x = Unary();
            return x < 0 ? -1 : Add(Op::Neg, 0, x);
        }
        if (Eat("+")) return Unary();
        return Primary();
    }
    int Primary() {
        Space();
        if (m_pos >= m_s.size()) return -1;
        const char c = m_s[m_pos];
        if (c == '(') {
            ++m_pos;
            const int x = Compare();
            return x >= 0 && Eat(")") ? x : -1;
        }
        if (FormulaIsDigit(c) || c == '.') {
            const char* begin = m_s.data() + m_pos;
            char* end = nullptr;
            // strtod needs a terminated string, which a string_view doesn't promise.
            const std::string copy(m_s.substr(m_pos));
            const double v = std::strtod(copy.c_str(), &end);
            const std::size_t used = static_cast<std::size_t>(end - copy.c_str());
            (void)begin;
            if (used == 0) return -1;
            m_pos += used;
            return Add(Op::Num, v);
        }
        const int ref = Reference();
        // Here a is an index into m_refs, not a node.
        if (ref >= 0) return Add(Op::Ref, 0, ref);
        std::size_t p = m_pos;
        while (p < m_s.size() && FormulaIsAlpha(m_s[p])) ++p;
        std::string name(m_s.substr(m_pos, p - m_pos));
        for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        m_pos = p;
        if (!Eat("(")) return -1;
        if (name == "ABS") {
            const int x = Compare();
            return x >= 0 && Eat(")") ? Add(Op::Abs, 0, x) : -1;
        }
        if (name == "IF") {
            const int cond = Compare();
            if (cond < 0 || !Eat(",")) return -1;
            const int yes = Compare();
            if (yes < 0 || !Eat(",")) return -1;
            const int no = Compare();
            return no >= 0 && Eat(")") ? Add(Op::If, 0, cond, yes, no) : -1;
        }
        // Terms are chained with Add, so SUM(A1,B1..B4,5) becomes (A1 + range) + 5.
        if (name == "SUM") {
            int total = -1;
            do {
                const int term = SumTerm();
                if (term < 0) return -1;
                total = total < 0 ? term : Add(Op::Add, 0, total, term);
            } while (Eat(","));
            return Eat(")") ? total : -1;
        }
        return -1;
    }
    // A range "A1..A9" or "A1:A9", else an expression.
    int SumTerm() {
        // Reading a reference adds a piece and a reference, so all four marks are needed to undo
        // it. Without that, F2 in "SUM(F2*2)" would be recorded twice and appear twice in the
        // text.
        const std::size_t save = m_pos, lit = m_lit;
        const std::size_t pieces = m_f.m_pieces.size(), refs = m_f.m_refs.size();
        const int first = Reference();
        if (first >= 0) {
            if (Eat("..") || Eat(":")) {
                const int last = Reference();
                if (last < 0) return -1;
                m_f.m_ranges.push_back({first, last});
                return Add(Op::Sum, 0, static_cast<int>(m_f.m_ranges.size()) - 1);
            }
            // Not a range: read it again as an expression.
            m_pos = save;
            m_lit = lit;
            m_f.m_pieces.resize(pieces);
            m_f.m_refs.resize(refs);
        }
        return Compare();
    }

    std::string_view m_s;
    SheetFormula& m_f;
    std::size_t m_pos = 0;
    std::size_t m_lit = 0;
};

std::shared_ptr<SheetFormula> SheetFormula::Parse(std::string_view text) {
    auto f = std::make_shared<SheetFormula>();
    FormulaParser parser(text, *f);
    if (!parser.Run()) return nullptr;
    return f;
}

// References are written from their column and row, so "$f$2" comes back as "F2".
std::string SheetFormula::Text() const {
    std::string s;
    for (const Piece& p : m_pieces) {
        if (p.ref < 0) {
            s += p.text;
            continue;
        }
        const SheetRef& r = m_refs[static_cast<std::size_t>(p.ref)];
        if (r.row < 1)
            s += "#REF!";
        else
            s += ColumnLetter(r.col) + std::to_string(r.row);
    }
    return s;
}

double SheetFormula::Evaluate(const CellReader& cell) const {
    return m_root < 0 ? kFormulaNaN : Eval(m_root, cell);
}

double SheetFormula::Eval(int index, const CellReader& cell) const {
    const Node& n = m_nodes[static_cast<std::size_t>(index)];
    switch (n.op) {
    case Op::Num: return n.num;
    case Op::Ref: {
        const SheetRef& r = m_refs[static_cast<std::size_t>(n.a)];
        return r.row < 1 ? kFormulaNaN : cell(r.col, r.row);
    }
    case Op::Sum: {
        const Range& range = m_ranges[static_cast<std::size_t>(n.a)];
        const SheetRef& a = m_refs[static_cast<std::size_t>(range.first)];
        const SheetRef& b = m_refs[static_cast<std::size_t>(range.last)];
        if (a.row < 1 || b.row < 1) return kFormulaNaN;
        double total = 0;
        // The corners may be given in either order and may span several columns.
        for (int col = std::min(a.col, b.col); col <= std::max(a.col, b.col); ++col)
            for (int row = std::min(a.row, b.row); row <= std::max(a.row, b.row); ++row) total += cell(col, row);
        return total;
    }
    case Op::Neg: return -Eval(n.a, cell);
    case Op::Abs: return std::fabs(Eval(n.a, cell));
    case Op::Add: return Eval(n.a, cell) + Eval(n.b, cell);
    case Op::Sub: return Eval(n.a, cell) - Eval(n.b, cell);
    case Op::Mul: return Eval(n.a, cell) * Eval(n.b, cell);
    case Op::Div: {
        // The divisor is worked out first; when it is 0 the dividend isn't read at all.
        const double d = Eval(n.b, cell);
        return d == 0 ? kFormulaNaN : Eval(n.a, cell) / d;
    }
    case Op::Lt: return Eval(n.a, cell) < Eval(n.b, cell) ? 1 : 0;
    case Op::Le: return Eval(n.a, cell) <= Eval(n.b, cell) ? 1 : 0;
    case Op::Gt: return Eval(n.a, cell) > Eval(n.b, cell) ? 1 : 0;
    case Op::Ge: return Eval(n.a, cell) >= Eval(n.b, cell) ? 1 : 0;
    case Op::Eq: return Eval(n.a, cell) == Eval(n.b, cell) ? 1 : 0;
    case Op::Ne: return Eval(n.a, cell) != Eval(n.b, cell) ? 1 : 0;
    case Op::If: {
        const double c = Eval(n.a, cell);
        // NaN != 0 is true, so without this test a failed condition would choose the first branch.
        if (std::isnan(c)) return kFormulaNaN;
        // Only the chosen branch is evaluated, which lets "=IF(B1=0,0,A1/B1)" avoid the division.
        return c != 0 ? Eval(n.b, cell) : Eval(n.c, cell);
    }
    }
    return kFormulaNaN;
}

// Each range is mapped as a whole, then the single references one by one. With rows 4 and 5
// removed, F2..F9 becomes F2..F7. With rows 2 and 3 removed it also becomes F2..F7, as old row 4
// is now row 2.
void SheetFormula::MapRows(const std::function<int(int)>& map) {
    std::vector<bool> inRange(m_refs.size(), false);
    for (const Range& range : m_ranges) {
        SheetRef& a = m_refs[static_cast<std::size_t>(range.first)];
        SheetRef& b = m_refs[static_cast<std::size_t>(range.last)];
        // Marks both ends so that the last loop doesn't map them again; an end already moved from
        // 9 to 7 would otherwise move on to 5.
        inRange[static_cast<std::size_t>(range.first)] = inRange[static_cast<std::size_t>(range.last)] = true;
        if (a.row < 1 || b.row < 1) continue;
        const int lo = std::min(a.row, b.row), hi = std::max(a.row, b.row);
        // The rows left of the range, wherever they went: a sort keeps a
        // range whole, a removal shrinks it, an insertion inside widens it.
        int newLo = 0, newHi = 0;
        for (int r = lo; r <= hi; ++r) {
            const int m = map(r);
            if (m < 1) continue;
            newLo = newLo ? std::min(newLo, m) : m;
            newHi = std::max(newHi, m);
        }
        if (!newLo || !newHi) {
            // No row of the range is left, so both ends become removed references.
            a.row = b.row = 0;
            continue;
        }
        // Taken before either end changes, so a range written as F9..F2 keeps that direction.
        const bool ascending = a.row <= b.row;
        a.row = ascending ? std::min(newLo, newHi) : std::max(newLo, newHi);
        b.row = ascending ? std::max(newLo, newHi) : std::min(newLo, newHi);
    }
    for (std::size_t i = 0; i < m_refs.size(); ++i)
        if (!inRange[i] && m_refs[i].row > 0) m_refs[i].row = map(m_refs[i].row);
}

} // namespace pv::portfolio
