// Cells, lists and the matrix: the compare of every sort mode, Bubble,
// Remove, Append to a missing column, the fixed grid's growth.
#include "libs/pricewall/QuoteCell.h"
#include "tests/pricewall/support/MonitorFakes.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {

using pricewall_test::MakeQuote;

// Two cells in one list of the given sort mode, with quotes the test fills before comparing. The
// cells point into this object, so it must not be copied. The quotes are declared before the list
// and therefore outlive it.
struct Pair {
    RTQUOTE qa, qb;
    CQuoteCellList list;
    CQuoteCell *a = new CQuoteCell("AAA"), *b = new CQuoteCell("BBB");
    explicit Pair(int mode) {
        list.m_nSortMode = mode;
        list.Append(a);
        list.Append(b);
        a->m_pQuote = &qa;
        b->m_pQuote = &qb;
    }
};

TEST(MonitorCells, CompareOfEveryMode) {
    // a: last 10, change +1 on 100 (1 %), volume 500, avg 1000, shares 10;
    // b: last 20, change -3 on 50 (-6 %), volume 900, avg 100, shares 2.
    const struct {
        int mode;
        // The sign for a against b: -1 puts a first. In mode 1 the higher price leads, so 10
        // against 20 gives 1; in mode 3 the higher percentage leads, so 1 % against -6 % gives -1.
        // Mode 42 ties everything at 0.
        int expected;
    } cases[] = {{0, -1}, {1, 1}, {2, 1}, {3, -1}, {4, -1}, {5, 1}, {6, 1}, {7, -1}, {8, 0}, {9, 1}, {42, 0}};
    for (const auto& c : cases) {
        Pair p(c.mode);
        // Assigns into the record the cell already points to, so no pointer needs setting again.
        p.qa = MakeQuote("AAA", 10, 1, 500, 100);
        p.qa.averageVolume = 1000;
        p.qa.sharesOutstanding = 10;
        p.qb = MakeQuote("BBB", 20, -3, 900, 50);
        p.qb.averageVolume = 100;
        p.qb.sharesOutstanding = 2;
        EXPECT_EQ(CompareQuoteCells(p.a, p.b), c.expected) << "mode " << c.mode;
        // Swapping the cells must flip the sign, or a sort using this compare would have no
        // consistent order.
        EXPECT_EQ(CompareQuoteCells(p.b, p.a), -c.expected) << "mode " << c.mode;
    }
}

TEST(MonitorCells, CompareEdges) {
    Pair p(3);
    p.qa = MakeQuote("AAA", 10, 1, 500, 0);
    // A close of 0.00001 counts as none; dividing by it would make the change of 5 a rise of
    // 50,000,000 %.
    p.qb = MakeQuote("BBB", 10, 5, 500, 0.00001f);
    EXPECT_EQ(CompareQuoteCells(p.a, p.b), 0);  // no previous close: both keys 0
    EXPECT_EQ(CompareQuoteCells(p.a, nullptr), 0);
    p.b->m_pQuote = nullptr;
    p.qa.previousClose = 100;
    // With a close of 100, a's key is 1 %, which goes ahead of b's 0.
    EXPECT_EQ(CompareQuoteCells(p.a, p.b), -1);  // no quote: key 0
    // A cell without a list compares by symbol; bytes compare unsigned.
    CQuoteCell x("\xE9"), y("Z");
    // 0xE9 is 233 and Z is 90; as a signed char the first would be -23 and sort before Z.
    EXPECT_EQ(CompareQuoteCells(&x, &y), 1);
    // A price that is not a number counts as 0.
    Pair n(1);
    // Every ordered comparison with NaN is false, which would upset a sort; taken as 0, it goes
    // ahead of -1.
    n.qa = MakeQuote("AAA", std::numeric_limits<float>::quiet_NaN(), 0, 0);
    n.qb = MakeQuote("BBB", -1, 0, 0);
    EXPECT_EQ(CompareQuoteCells(n.a, n.b), -1);
}

TEST(MonitorCells, LosersPutTheLargestFallFirst) {
    CQuoteCellList list;
    std::vector<RTQUOTE> quotes = {MakeQuote("A", 10, -1, 1, 100), MakeQuote("B", 10, -5, 1, 10),
                                   MakeQuote("C", 10, -2, 1, 100)};
    for (auto& q : quotes) {
        auto* c = new CQuoteCell(q.symbol);
        c->m_pQuote = &q;
        list.Append(c);
    }
    // The changes are -1, -5 and -2, so the order is B, C, A.
    list.SetSortMode(kSortChgLosers);
    EXPECT_EQ(list.ViewItem(0)->m_strSymbol, "B");
    EXPECT_EQ(list.ViewItem(2)->m_strSymbol, "A");
    quotes[0].previousClose = 1;  // A: -100 %
    // Sorts again because the list isn't told of the changed close. B is at -50 % and C at -2 %,
    // both behind A.
    list.SetSortMode(kSortPctLosers);
    EXPECT_EQ(list.ViewItem(0)->m_strSymbol, "A");
    EXPECT_EQ(list.ViewItem(1)->m_strSymbol, "B");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(list.ViewItem(i)->m_nSortIndex, i);
}

// One cell per price, named A, B, C and so on in the order given, then sorted with the highest
// price first.
struct PriceList {
    std::vector<RTQUOTE> quotes;
    CQuoteCellList list;
    explicit PriceList(std::vector<float> prices) {
        // The cells keep the addresses of these elements; without the reserve, a growing vector
        // would move them and leave the pointers dangling.
        quotes.reserve(prices.size());
        for (std::size_t i = 0; i < prices.size(); ++i) {
            quotes.push_back(MakeQuote(std::string(1, static_cast<char>('A' + i)), prices[i], 0, 1));
            auto* c = new CQuoteCell(quotes.back().symbol);
            c->m_pQuote = &quotes.back();
            list.Append(c);
        }
        // Follows the appends, since a cell added after a price sort has no position until the
        // next SetSortMode.
        list.SetSortMode(kSortPrice);
    }
    std::string Order() const {
        std::string s;
        for (const CQuoteCell* c : list.m_sorted) s += c->m_strSymbol;
        return s;
    }
};

TEST(MonitorCells, BubbleMovesOneCellAndGivesTheRange) {
    PriceList p({50, 40, 30, 20, 10});
    ASSERT_EQ(p.Order(), "ABCDE");
    int first = -1, last = -1;
    p.quotes[3].last = 45;  // D rises past C and B
    // Bubble takes a sorted position, not an entry index. 45 belongs between 50 and 40, so D goes
    // from 3 to 1 and positions 1 to 3 now show other cells.
    EXPECT_TRUE(p.list.Bubble(3, first, last));
    EXPECT_EQ(p.Order(), "ADBCE");
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 3);
    p.quotes[0].last = 5;  // A falls to the end
    // A price of 5 is below E's 10, so A passes all the others and the whole range 0 to 4 changes.
    EXPECT_TRUE(p.list.Bubble(0, first, last));
    EXPECT_EQ(p.Order(), "DBCEA");
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 4);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(p.list.m_sorted[static_cast<std::size_t>(i)]->m_nSortIndex, i);
    // Position 2 is now C, whose 30 still fits between B's 40 and E's 10.
    EXPECT_FALSE(p.list.Bubble(2, first, last));  // in place
    EXPECT_FALSE(p.list.Bubble(5, first, last));
    EXPECT_FALSE(p.list.Bubble(-1, first, last));
}

TEST(MonitorCells, RemoveRenumbersAndKeepsTheSlot) {
    PriceList p({50, 40, 30, 20});
    CQuoteCell* b = p.list.m_entered[1];
    p.list.Remove(b);
    // Remove only unlinks the cell, so the caller deletes it.
    delete b;
    // The slot is emptied rather than erased, so cells in later slots keep their places, while the
    // entered and sorted lists close up.
    EXPECT_EQ(p.list.m_slots.size(), 4u);
    EXPECT_EQ(p.list.m_slots[1], nullptr);
    ASSERT_EQ(p.list.m_entered.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p.list.m_entered[static_cast<std::size_t>(i)]->m_nEntryIndex, i);
        EXPECT_EQ(p.list.m_sorted[static_cast<std::size_t>(i)]->m_nSortIndex, i);
    }
    EXPECT_EQ(p.Order(), "ACD");
    // A label stays in the list's labels, its slot emptied.
    p.list.SetLayout(1);
    auto* label = new CQuoteCell("Tech");
    label->m_nKind = 1;
    p.list.Place(7, label);
    p.list.Remove(label);
    EXPECT_EQ(p.list.m_slots[7], nullptr);
    // The label isn't deleted here because m_labels still points to it.
    EXPECT_EQ(p.list.m_labels.size(), 1u);
}

TEST(MonitorCells, AppendToColumnFiveOfTwoLists) {
    CQuoteCellMatrix m;
    m.m_bSeparate = true;
    m.Append(new CQuoteCell("A"), 0);
    m.Append(new CQuoteCell("B"), 1);
    m.Append(new CQuoteCell("C"), 1);
    // Returns the row within the column, 0 for its first cell; columns 2 to 4 become null entries,
    // not empty lists.
    EXPECT_EQ(m.Append(new CQuoteCell("F"), 5), 0);
    EXPECT_EQ(m.ListCount(), 6);
    for (int i = 2; i <= 4; ++i) EXPECT_EQ(m.List(i), nullptr);
    EXPECT_EQ(m.TotalCount(), 4);
    // The tallest list decides: column 1 holds B and C.
    EXPECT_EQ(m.MaxRows(), 2);
    EXPECT_EQ(m.ColCount(), 6);
    EXPECT_EQ(m.CellAt(3)->m_strSymbol, "F");  // counts skip the missing lists
    EXPECT_EQ(m.CellAt(0, 5)->m_strSymbol, "F");
    EXPECT_EQ(m.CellAt(0, 3), nullptr);
    EXPECT_EQ(m.IsFixed(3), -1);
    EXPECT_EQ(m.SortMode(3), -1);
    // Headings count from 1, and a missing list still gets one.
    EXPECT_EQ(m.Heading(3, true), "List 4");
    auto* lost = new CQuoteCell("X");
    // A refused cell stays with the caller, hence the delete.
    EXPECT_EQ(m.Append(lost, -1), -1);
    delete lost;
    m.Clear(-1);
    EXPECT_EQ(m.ListCount(), 1);
}

TEST(MonitorCells, FixedColumnsGrowToHoldEverySlot) {
    CQuoteCellList l;
    EXPECT_EQ(l.FixedCols(), 1);
    EXPECT_EQ(l.FixedRows(), 1);
    l.SetLayout(1);
    EXPECT_EQ(l.FixedRows(), 60);
    EXPECT_EQ(l.FixedCols(), 10);
    // Slot numbers start at 0, and 601 / 60 + 1 gives 11 columns of 60 rows.
    l.Place(600, new CQuoteCell("X"));  // 601 slots
    EXPECT_EQ(l.FixedCols(), 11);
    // An exact multiple gets a further column: 21 would hold 1260 slots, but the result is 22.
    l.Place(1259, new CQuoteCell("Y"));  // 1260 slots: 1260 / 60 + 1
    EXPECT_EQ(l.FixedCols(), 22);
    // Choosing a sort mode makes the list auto again.
    l.SetSortMode(kSortSymbol);
    EXPECT_FALSE(l.m_bFixed);
    // Only the two placed cells count in the auto view, not the empty slots between them.
    EXPECT_EQ(l.ViewCount(), 2);
    l.SetLayout(7);  // refused
    EXPECT_FALSE(l.m_bFixed);
}

TEST(MonitorCells, ReplaceIgnoresCellsAddedAfterTheSort) {
    CQuoteCellMatrix m;
    RTQUOTE q1 = MakeQuote("A", 10, 0, 1), q2 = MakeQuote("B", 20, 0, 1);
    auto* a = new CQuoteCell("A");
    a->m_pQuote = &q1;
    m.Append(a, 0);
    m.SetSortMode(kSortPrice, 0);
    auto* b = new CQuoteCell("B");
    b->m_pQuote = &q2;
    // Appending doesn't sort again: b's price of 20 would otherwise put it ahead of a.
    m.Append(b, 0);
    int first = 0, last = 0;
    EXPECT_EQ(m.Replace(b, first, last), nullptr);
    EXPECT_EQ(m.PositionOf(b), -1);
    EXPECT_EQ(m.PositionOf(a), 0);
    // Entry order includes every appended cell, so b gets position 1.
    m.SetSortMode(kSortEntered, 0);
    EXPECT_EQ(m.PositionOf(b), 1);
}

} // namespace
