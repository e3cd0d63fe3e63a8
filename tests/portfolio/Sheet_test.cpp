// The position sheet's cells and formula engine, without a window.
#include "portfolio/SheetGrid.h"

#include "platform/base/Archive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <vector>

using namespace pv::portfolio;

namespace {

// Sixteen columns let a test put its formula in P (column 16), clear of the cells that the formula
// reads. Data rows count from 1, and row 0 holds the column headings.
SheetGrid MakeGrid(int rows) {
    SheetGrid g;
    g.SetColCount(16);
    g.SetRowCount(rows);
    return g;
}

} // namespace

TEST(SheetFormula, EvaluatesTheCatalogue) {
    struct Case {
        const char* formula;
        // The initialisers follow this order, C, M, F, L, which is not the order of the columns in
        // the sheet.
        double c, m, f, l;
        double expected;
    };
    // Columns C (3), F (6), L (12), M (13) of row 3.
    const Case cases[] = {
        {"=IF(ABS(C3)<=0,0,(M3-L3)/C3)", 100, 1000, 0, 10, 9.9},
        {"=IF(ABS(C3)<=0,0,(M3-L3)/C3)", 0, 1000, 0, 10, 0},
        {"=IF(ABS(C3)<=0,0,(ABS(M3)-ABS(L3))/ABS(C3))", -100, -1205, 0, 5, 12},
        {"=IF(C3<0,IF(M3<0,-(M3-F3),M3-ABS(F3)),M3-F3)", -100, -1205, -1000, 0, 205},
        {"=IF(C3<0,IF(M3>0,M3-ABS(F3),-(M3-F3)),M3-F3)", -100, -1205, -1000, 0, 205},
        {"=IF(C3<0,IF(M3<0,-(M3-F3),M3-ABS(F3)),M3-F3)", -100, 0, 1000, 0, -1000},  // text A at M = 0
        {"=IF(C3<0,IF(M3>0,M3-ABS(F3),-(M3-F3)),M3-F3)", -100, 0, 1000, 0, 1000},   // text B at M = 0
        {"=(K3*C3)-L3", -100, 0, 0, 5, -5},
        {"=-C3+2*(3-1)/4", 7, 0, 0, 0, -6},
        {"=C3<>M3", 1, 2, 0, 0, 1},
        {"=C3=M3", 2, 2, 0, 0, 1},
        {"=C3>=M3", 1, 2, 0, 0, 0},
    };
    // In the fourth case C is negative and M is below 0, so the result is -(-1205 - -1000) = 205.
    // Texts A and B part only at M = 0: A's test M<0 fails and gives 0 - 1000 = -1000, while B's
    // test M>0 fails and gives -(0 - 1000) = 1000. K3 is not set in any case and counts as 0,
    // which leaves -5 from (K3*C3)-L3.
    for (const Case& c : cases) {
        SheetGrid g = MakeGrid(3);
        g.SetNumberText(3, 3, FormatG(c.c, 13));
        g.SetNumberText(3, 13, FormatG(c.m, 13));
        g.SetNumberText(3, 6, FormatG(c.f, 13));
        g.SetNumberText(3, 12, FormatG(c.l, 13));
        g.SetValue(3, 16, c.formula);
        // The stored form stays the formula as typed, and GetNumber gives its result.
        EXPECT_EQ(g.GetStored(3, 16), c.formula);
        EXPECT_NEAR(g.GetNumber(3, 16), c.expected, 1e-9) << c.formula;
    }
}

TEST(SheetFormula, RefusesWhatIsNotAFormula) {
    // Each text breaks off early, lacks an argument, names an unknown function or has two operands
    // with no operator between them.
    for (const char* text : {"=", "=C3*", "=IF(C3,1)", "=SUM(", "=FOO(1)", "=C3 C4", "=(1"}) {
        SheetGrid g = MakeGrid(3);
        g.SetValue(3, 6, text);
        // A refused formula is kept as plain text, so the user's typing is not lost.
        EXPECT_EQ(g.Cell(3, 6).kind, CellKind::Text) << text;
        EXPECT_EQ(g.GetValue(3, 6), text);
    }
}

TEST(SheetFormula, DivisionByZeroShowsAnError) {
    SheetGrid g = MakeGrid(3);
    // C3 was never written, and an empty cell counts as 0 in arithmetic.
    g.SetValue(3, 6, "=1/C3");
    EXPECT_EQ(g.DisplayText(3, 6), "Error");
    // Only the display text carries the error. The value reads as empty and the number as 0, so a
    // caller of GetNumber cannot tell an error from a real zero.
    EXPECT_EQ(g.GetValue(3, 6), "");
    EXPECT_EQ(g.GetNumber(3, 6), 0);
}

TEST(SheetFormula, ACycleReadsAsAnError) {
    SheetGrid g = MakeGrid(3);
    g.SetValue(3, 6, "=G3+1");
    // The first formula was sound while G3 was empty; this second one closes the loop F3 to G3 to
    // F3. Evaluation has to notice that and end.
    g.SetValue(3, 7, "=F3+1");
    EXPECT_EQ(g.DisplayText(3, 6), "Error");
}

TEST(SheetGrid, CommaFormat) {
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    // The trailing space takes the place of the closing parenthesis, so the digits of positive and
    // negative numbers line up. Sign and grouping follow the rounded value: -0.0001 shows as a
    // plain zero, and 999.96 at one decimal gains a comma.
    const Case cases[] = {{-1234.5, 2, "(1,234.50)"}, {1234.5, 2, "1,234.50 "}, {0, 2, "0.00 "},
                          {-0.0001, 2, "0.00 "},      {1234567.891, 3, "1,234,567.891 "},
                          {999.96, 1, "1,000.0 "},    {-100, 0, "(100)"}, {12, 0, "12 "}};
    for (const Case& c : cases) EXPECT_EQ(CommaFormat(c.value, c.decimals), c.text) << c.value;
}

// What a number cell shows is read back as that number (a paste of copied
// cells, a typed "1,000"); anything else stays text.
TEST(SheetGrid, ANumberInItsShownFormIsThatNumber) {
    for (const double v : {-1234.5, 3000.0, -200.0, 0.25, 1234567.891})
        for (int decimals : {0, 2, 3}) {
            double back = 0;
            ASSERT_TRUE(ParseCommaFormat(CommaFormat(v, decimals), back)) << CommaFormat(v, decimals);
            char shown[64];
            // The number expected back is the rounded one, not v: 0.25 at 0 decimals shows as "0"
            // and reads back as 0.
            std::snprintf(shown, sizeof shown, "%.*f", decimals, v);
            EXPECT_DOUBLE_EQ(back, std::strtod(shown, nullptr));
        }
    // Commas must part groups of exactly three digits, a parenthesis must be closed, and a minus
    // sign inside parentheses is refused.
    for (const char* text :
         {"", "(", "()", "1,2", "12,34", "1,2345", ",123", "(1,234", "abc", "1.2.3", "(-5)"}) {
        double v = 0;
        EXPECT_FALSE(ParseCommaFormat(text, v)) << text;
    }

    SheetGrid g = MakeGrid(4);
    StyleChange number;
    number.decimals = 2;
    // Rows 1 to 4 of column C get decimals before anything is typed, because the cell's style
    // decides whether "(3,000.00)" is read as a number or kept as text.
    g.ApplyStyle(1, 3, 4, 3, number);
    g.SetValue(1, 3, "(3,000.00)");
    g.SetValue(2, 3, "1,000");
    g.SetValue(3, 3, "(n/a)");
    g.SetValue(1, 2, "(200)"); // a text column keeps its text
    EXPECT_EQ(g.Cell(1, 3).kind, CellKind::Number);
    EXPECT_DOUBLE_EQ(g.GetNumber(1, 3), -3000);
    EXPECT_EQ(g.GetValue(1, 3), "-3000");
    EXPECT_DOUBLE_EQ(g.GetNumber(2, 3), 1000);
    EXPECT_EQ(g.Cell(3, 3).kind, CellKind::Text);
    EXPECT_EQ(g.Cell(1, 2).kind, CellKind::Text);
    // The text in C3 adds nothing to the sum: -3000 + 1000 = -2000.
    g.SetValue(4, 3, "=SUM(C1..C3)");
    EXPECT_DOUBLE_EQ(g.GetNumber(4, 3), -2000);
}

TEST(SheetGrid, InsertAndRemoveMoveTheReferences) {
    SheetGrid g = MakeGrid(6);
    for (int r = 2; r <= 6; ++r) {
        g.SetNumberText(r, 3, std::to_string(r));
        g.SetValue(r, 6, "=C" + std::to_string(r) + "*2");
    }
    g.SetValue(1, 6, "=SUM(F2..F6)");
    EXPECT_EQ(g.GetNumber(1, 6), 2 * (2 + 3 + 4 + 5 + 6));
    // One row goes in before row 4. The old row 4 becomes row 5 with its own reference moved
    // along, and the range, which spans the new row, grows to F7.
    g.InsertRows(4, 1);
    EXPECT_EQ(g.GetStored(1, 6), "=SUM(F2..F7)");
    EXPECT_EQ(g.GetStored(5, 6), "=C5*2");
    EXPECT_EQ(g.GetValue(4, 6), "");
    // RemoveRows takes the first and last row, unlike InsertRows, which takes a position and a
    // count. Row 7 is the end of the range, so the end moves back to F6.
    g.RemoveRows(7, 7);
    EXPECT_EQ(g.GetStored(1, 6), "=SUM(F2..F6)");
    EXPECT_EQ(g.GetNumber(1, 6), 2 * (2 + 3 + 4 + 5));
    // Here the removed row is the start of the range: the start stays at F2 and the end moves up.
    // The old row 3 is now row 2, so its result is 3 * 2 = 6.
    g.RemoveRows(2, 2);
    EXPECT_EQ(g.GetStored(1, 6), "=SUM(F2..F5)");
    EXPECT_EQ(g.GetStored(2, 6), "=C2*2");
    EXPECT_EQ(g.GetNumber(2, 6), 6);
}

TEST(SheetGrid, SortMovesRowsWithTheirFormulas) {
    SheetGrid g = MakeGrid(6);
    const char* names[] = {"delta", "Alpha", "charlie", "Bravo"};
    const double shares[] = {5, 30, 10, 20};
    for (int i = 0; i < 4; ++i) {
        const int r = 3 + i;
        g.SetText(r, 1, names[i]);
        g.SetNumberText(r, 3, FormatG(shares[i], 13));
        // The reference to the row's own C cell must follow the row when it is sorted, while F1
        // lies outside the sorted rows and must stay.
        g.SetValue(r, 6, "=C" + std::to_string(r) + "*F1");
    }
    g.SetNumberText(1, 6, "2");
    // Rows 3 to 6 are sorted by column 1; the fourth argument asks for descending order. Alpha
    // moves from row 4 to row 3, so its formula becomes =C3*F1, or 30 * 2 = 60.
    g.SortRows(3, 6, 1, false, true);
    EXPECT_EQ(g.GetValue(3, 1), "Alpha");
    EXPECT_EQ(g.GetValue(4, 1), "Bravo");
    EXPECT_EQ(g.GetValue(5, 1), "charlie");
    EXPECT_EQ(g.GetStored(3, 6), "=C3*F1");
    EXPECT_EQ(g.GetNumber(3, 6), 60);
    // Shares compare as numbers: as text, "5" would come first in descending order, not last.
    g.SortRows(3, 6, 3, true, false);
    EXPECT_EQ(g.GetValue(3, 3), "30");
    EXPECT_EQ(g.GetValue(6, 3), "5");
    EXPECT_EQ(g.GetNumber(6, 6), 10);
}

TEST(SheetGrid, RecalcOnlyAfterAChange) {
    SheetGrid g = MakeGrid(3);
    g.SetValue(3, 6, "=C3*2");
    // This read brings the grid up to date, so the pass count taken next is a settled baseline.
    g.GetNumber(3, 6);
    const long passes = g.RecalcCount();
    g.GetNumber(3, 6);
    g.DisplayText(3, 6);
    EXPECT_EQ(g.RecalcCount(), passes);
    // A write alone need not calculate; by the next read exactly one more pass has run.
    g.SetNumberText(3, 3, "4");
    EXPECT_EQ(g.GetNumber(3, 6), 8);
    EXPECT_EQ(g.RecalcCount(), passes + 1);
}

TEST(SheetGrid, GridPartRoundTripsAndRefusesDamage) {
    SheetGrid g = MakeGrid(8);
    g.SetText(0, 1, "Symbol");
    g.SetText(3, 1, "IBM");
    g.SetNumberText(3, 3, "100");
    g.SetValue(1, 6, "=SUM(F2..F8)");
    StyleChange s;
    s.decimals = 2;
    s.setBack = true;
    s.back = 0x123456;
    g.ApplyStyle(3, 6, 3, 6, s);
    g.Layout().header[0][0] = "My Stocks";
    std::string bytes;
    g.Write(bytes);
    SheetGrid back;
    std::size_t pos = 0;
    ASSERT_TRUE(back.Read(bytes, pos));
    // Read leaves the position just past the part it consumed.
    EXPECT_EQ(pos, bytes.size());
    EXPECT_EQ(back.RowCount(), 8);
    EXPECT_EQ(back.GetStored(1, 6), "=SUM(F2..F8)");
    EXPECT_EQ(back.GetValue(3, 3), "100");
    EXPECT_EQ(back.Cell(3, 6).style.back, 0x123456u);
    EXPECT_EQ(back.Layout().header[0][0], "My Stocks");
    std::string again;
    back.Write(again);
    // Comparing the bytes also covers the fields that are not checked one by one above.
    EXPECT_EQ(again, bytes);
    // Every cut is refused and leaves the grid as it was.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        std::size_t p = 0;
        // The cuts run from no bytes to one short of the whole. `back` still holds the grid read
        // before, so a failed read that had begun to overwrite it could show in the row count.
        ASSERT_FALSE(back.Read(std::string_view(bytes).substr(0, cut), p)) << cut;
        EXPECT_EQ(back.RowCount(), 8);
    }
}

namespace {

// A grid part written by hand: `rows` by `cols` announced, then the cells.
struct HandCell {
    int row, col;
    // As used below, 1 is text, 2 a number and 3 a formula.
    std::uint8_t kind;
    const char* text;
};
// The fields carry no names, so their order and widths must match what SheetGrid::Read expects;
// one field too few shifts everything after it.
std::string GridPart(int rows, int cols, const std::vector<HandCell>& cells) {
    std::string out;
    pv::ArchiveWriter w(out);
    w.WriteU16(1);
    w.WriteI32(rows);
    w.WriteI32(cols);
    w.WriteCount(0); // no widths
    for (int m = 0; m < 4; ++m)
        w.WriteI32(10);
    for (int k = 0; k < 9; ++k) {
        w.WriteString("");
        w.WriteU8(0);
        w.WriteString("");
    }
    w.WriteCount(static_cast<std::uint32_t>(cells.size()));
    for (const HandCell& c : cells) {
        // The row takes 32 bits because 1,048,576 does not fit in 16; the column does.
        w.WriteI32(c.row);
        w.WriteU16(static_cast<std::uint16_t>(c.col));
        w.WriteU8(c.kind);
        w.WriteString(c.text);
        w.WriteI8(-1);
        w.WriteU8(0);
        w.WriteU8(0);
        w.WriteU32(0xFFFFFF);
        w.WriteU32(0);
    }
    return out;
}

} // namespace

// A grid part announcing 1,048,576 rows by 256 columns costs the cells it
// holds: the rows and columns are there, empty, until something is written.
TEST(SheetGrid, AGridPartCostsTheCellsItHolds) {
    const std::string bytes = GridPart(
        1 << 20, 256,
        {{0, 1, 1, "Symbol"}, {3, 3, 3, "=C1048576*2"}, {1 << 20, 3, 2, "21"}, {1 << 20, 256, 1, "far"}});
    SheetGrid g;
    std::size_t pos = 0;
    ASSERT_TRUE(g.Read(bytes, pos));
    EXPECT_EQ(pos, bytes.size());
    EXPECT_EQ(g.RowCount(), 1 << 20);
    EXPECT_EQ(g.ColCount(), 256);
    // The four cells lie in three rows. The bound allows four rows of 257 entries, one more than
    // the column count, where a full grid would need over 268 million cells.
    EXPECT_LE(g.CellsHeld(), 4u * 257u);
    EXPECT_EQ(g.GetValue(0, 1), "Symbol");
    // C3 reads the last row across the empty ones: 21 * 2 = 42.
    EXPECT_EQ(g.GetNumber(3, 3), 42);
    EXPECT_EQ(g.GetValue(1 << 20, 256), "far");
    EXPECT_EQ(g.GetValue(500000, 100), "");
    // Reading a cell, a style or a value of an empty row keeps it empty.
    EXPECT_EQ(g.Cell(700000, 7).kind, CellKind::Empty);
    EXPECT_EQ(g.DisplayText(700000, 7), "");
    // A full recalculation must not create the empty rows either.
    g.Recalc();
    EXPECT_LE(g.CellsHeld(), 4u * 257u);
    // It writes what it holds and reads back the same.
    std::string written;
    g.Write(written);
    SheetGrid back;
    pos = 0;
    ASSERT_TRUE(back.Read(written, pos));
    std::string again;
    back.Write(again);
    EXPECT_EQ(again, written);
    // Rows move with their cells and formulas follow them.
    ASSERT_TRUE(back.RemoveRows(1, 2));
    // Two rows are gone from the top, so the formula moves from row 3 to row 1 and its reference
    // drops from 1048576 to 1048574.
    EXPECT_EQ(back.GetStored(1, 3), "=C1048574*2");
    EXPECT_EQ(back.GetNumber(1, 3), 42);
    EXPECT_LE(back.CellsHeld(), 4u * 257u);
}
