// The indices board's model: which entries are subscribed and which have a
// cell, the layout from the font's metrics, the cell under a point, and the
// texts and colours of a cell from its quote.
#include "shell/IndicesBoard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace {

// Checks the board's layout and cell look against a made-up font, so that each expected pixel can
// be worked out by hand. The layout tests pass these metrics and a predicate that says which
// entries have an alias to MakeLayout, then look cells up by entry number or by point. The look
// test needs no layout: it hands made-up quotes to LookOf and compares texts, fill and ink. No
// state is shared, as each test builds its own layout or quotes.
indices::Metrics Fixed() {
    indices::Metrics m;
    m.averageWidth = 6;
    m.height = 13;
    m.textWidth = [](const std::string& s) { return 6 * static_cast<int>(s.size()); };
    return m;
}

// Edges are half open, so two cells that merely share a border do not overlap; with <= instead of
// < neighbouring cells would fail the layout test.
bool Overlap(const pv::gfx::Rect& a, const pv::gfx::Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The braces zero the whole record first, so fields not set here cannot bring stray values into a
// cell's look.
RTQUOTE Quote(float last, float change, float prev, int tick = 0, int delayed = 0) {
    RTQUOTE q{};
    std::strcpy(q.symbol, "X");
    q.last = last;
    q.change = change;
    q.previousClose = prev;
    q.tick = static_cast<uint8_t>(tick);
    q.delayed = static_cast<uint8_t>(delayed);
    return q;
}

} // namespace

TEST(IndicesBoard, SixtyTwoCellsInTwelveGroupsWithoutOverlapAndTheirMetrics) {
    const indices::Layout l = indices::MakeLayout(Fixed(), [](int) { return true; });
    EXPECT_EQ(l.unit, 6);
    EXPECT_EQ(l.rowHeight, 17);
    EXPECT_EQ(l.lastWidth, 66);
    EXPECT_EQ(l.changeWidth, 48);
    EXPECT_EQ(l.percentWidth, 48);
    // With the fixed font this is 179 pixels: 48 + 12 + 66 + 48 + 5.
    EXPECT_EQ(l.cellWidth, 48 + 12 + 66 + 48 + 5);
    ASSERT_EQ(l.cells.size(), 62u);
    std::set<int> entries;
    for (const auto& c : l.cells) entries.insert(c.entry);
    // Subscribed without a cell: 12 to 17, 41, 42, 45 to 48; never: 43, 44.
    for (int e : {12, 13, 14, 15, 16, 17, 41, 42, 45, 46, 47, 48, 43, 44}) EXPECT_EQ(entries.count(e), 0u) << e;
    int subscribed = 0;
    for (int e = 0; e < indices::kEntries; ++e) subscribed += indices::IsSubscribed(e);
    // The 62 entries with a cell and the 12 subscribed without one make 74; 43 and 44 bring the
    // entry numbers 0 to 75 to 76.
    EXPECT_EQ(subscribed, 74);
    EXPECT_FALSE(indices::IsSubscribed(43));
    EXPECT_FALSE(indices::IsSubscribed(44));
    EXPECT_TRUE(indices::IsSubscribed(12));
    for (std::size_t i = 0; i < l.cells.size(); ++i)
        for (std::size_t j = i + 1; j < l.cells.size(); ++j)
            EXPECT_FALSE(Overlap(l.cells[i].box, l.cells[j].box)) << l.cells[i].entry << " " << l.cells[j].entry;
    // The Dow's first cell: column 1 after the names, row 1; SPX at row 5.5.
    const int nameWidth = 6 + 6 * 13;
    EXPECT_EQ(l.CellOf(0)->box.left, 6 + nameWidth);
    EXPECT_EQ(l.CellOf(0)->box.top, 17);
    // 5.5 rows of 17 pixels are 93.5, and the half pixel is dropped.
    EXPECT_EQ(l.CellOf(11)->box.top, 93);  // 5.5 rows
    // Column 3 groups without names start at the column's x; with names after them.
    const int x3 = 2 * (l.cellWidth + nameWidth + 18) + 6;
    EXPECT_EQ(l.CellOf(26)->box.left, x3);
    EXPECT_EQ(l.CellOf(66)->box.left, x3 + nameWidth);
    EXPECT_EQ(l.CellOf(75)->box.bottom, 20 * 17);
    // The total is in font units, not pixels: x3 is 2 * (179 + 84 + 18) + 6 = 568, so 962 / 6
    // gives 160 whole units.
    EXPECT_EQ(l.totalColumns, (l.cellWidth + x3 + l.cellWidth + 18 + 18) / 6);
    // Titles centred over their cells on the row above.
    bool dow = false;
    for (const auto& label : l.labels)
        if (label.text == "Dow Jones Indices") {
            dow = label.centred && label.box.left == l.CellOf(0)->box.left && label.box.top == 0;
        }
    EXPECT_TRUE(dow);
}

TEST(IndicesBoard, AnEmptyAliasTakesNoCellAndMovesNoOther) {
    const indices::Layout all = indices::MakeLayout(Fixed(), [](int) { return true; });
    // Entry 5 alone has no alias here. Its place must stay as a gap, which is why cell 6 is
    // compared with its position in the full layout.
    const indices::Layout less = indices::MakeLayout(Fixed(), [](int e) { return e != 5; });
    EXPECT_EQ(less.CellOf(5), nullptr);
    EXPECT_EQ(less.cells.size(), 61u);
    EXPECT_EQ(less.CellOf(6)->box.top, all.CellOf(6)->box.top);
}

TEST(IndicesBoard, AClickFindsTheCellStrictlyInsideItsFrame) {
    const indices::Layout l = indices::MakeLayout(Fixed(), [](int) { return true; });
    const pv::gfx::Rect ewu = l.CellOf(65)->box;
    EXPECT_EQ(indices::EntryAt(l, (ewu.left + ewu.right) / 2, (ewu.top + ewu.bottom) / 2), 65);
    EXPECT_EQ(indices::EntryAt(l, ewu.left + 1, ewu.top + 1), -1);   // the frame's own pixel
    EXPECT_EQ(indices::EntryAt(l, ewu.left + 2, ewu.top + 2), 65);
    EXPECT_EQ(indices::EntryAt(l, 1, 1), -1);
    EXPECT_EQ(indices::MaxRowOffset(30), 0);
    // The offset falls as the argument grows and stops at 0: 10 leaves 13, while 30 leaves nothing
    // to scroll.
    EXPECT_EQ(indices::MaxRowOffset(10), 13);
}

TEST(IndicesBoard, CellTextsAndColours) {
    // The percentage is the change over the previous close: 50.5 / 11800 gives +0.43%, -1 / 21
    // gives -4.76%. Without a previous close it stays 0.00% and the cell keeps the unchanged
    // colours, even though the change text reads +1.00. A tick of 1 puts "+ " before the last
    // price; a tick of 2 adds nothing.
    struct Case {
        int entry;
        RTQUOTE q;
        pv::gfx::COLORREF fill, ink;
        const char *last, *change, *percent;
        bool delayed;
    } cases[] = {
        {0, Quote(11850.5f, 50.5f, 11800, 1), indices::kRiseFill, indices::kWhiteInk, "+ 11850.50", "+50.50", "+0.43%", false},
        {65, Quote(20, -1, 21, 2, 1), indices::kFallFill, indices::kWhiteInk, "20.00", "-1.00", "-4.76%", true},
        {8, Quote(127, 0, 127), indices::kSameFill, indices::kSameInk, "127.00", "0.00", "0.00%", false},
        // A rising 10-year yield: a tenth, three decimals, the falling fill.
        {51, Quote(46.2f, 0.4f, 45.8f), indices::kFallFill, indices::kWhiteInk, "4.620", "+0.040", "+0.87%", false},
        {49, Quote(50, -1, 51), indices::kRiseFill, indices::kWhiteInk, "5.000", "-0.100", "-1.96%", false},
        {3, Quote(10, 1, 0), indices::kSameFill, indices::kSameInk, "10.00", "+1.00", "0.00%", false},  // no prev
    };
    for (const Case& c : cases) {
        const indices::CellLook look = indices::LookOf(c.entry, c.q);
        EXPECT_EQ(look.fill, c.fill) << c.entry;
        EXPECT_EQ(look.ink, c.ink) << c.entry;
        EXPECT_EQ(look.last, c.last) << c.entry;
        EXPECT_EQ(look.change, c.change) << c.entry;
        EXPECT_EQ(look.percent, c.percent) << c.entry;
        EXPECT_EQ(look.delayed, c.delayed) << c.entry;
    }
}
