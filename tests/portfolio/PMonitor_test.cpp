// The position monitor's algorithms on its core: rows, totals, live
// prices, colours, editing, Add Trade and rebalancing.
#include "support/FakeMonitor.h"

#include <gtest/gtest.h>

using namespace pv::portfolio;
using pvtest::FakeMonitor;

TEST(PositionSheet, ANewSheet) {
    FakeMonitor f;
    EXPECT_EQ(f.m.m_grid.RowCount(), 52);
    EXPECT_EQ(f.m.m_grid.ColCount(), 16);
    EXPECT_EQ(f.V(0, kColPctSP), "% of S&P");
    EXPECT_EQ(f.V(1, 1), "TOTALS");
    EXPECT_EQ(f.V(2, 1), "CASH");
    // Market value is summed from row 2, so cash counts in it. The two sums below start at row 3
    // and leave the cash row out.
    EXPECT_EQ(f.F(1, kColMktVal), "=SUM(F2..F52)");
    EXPECT_EQ(f.F(1, kColAddtlCost), "=SUM(L3..L52)");
    EXPECT_EQ(f.F(1, kColNet1Dy), "=SUM(I3..I52)");
    // Cash is held as a number of shares at a cost of 1 each, so the amount typed as shares is
    // also its total.
    EXPECT_EQ(f.F(2, kColTotalCost), "=C2*K2");
    EXPECT_EQ(f.V(2, kColShrCost), "1");
    EXPECT_TRUE(f.m.m_grid.Cell(1, 5).style.readOnly);
    EXPECT_FALSE(f.m.m_grid.Cell(2, 5).style.readOnly);
    EXPECT_TRUE(f.m.m_grid.Cell(3, kColType).style.choiceList);
    EXPECT_EQ(f.m.m_grid.Cell(2, 3).style.back, 0x800000u);
    // One key is counted before any symbol is typed, and ClearMonitor comes back to the same
    // count.
    EXPECT_EQ(f.m.SymbolKeyCount(), 1u);
    EXPECT_EQ(f.m.m_grid.Layout().header[0][2], "Last Update: 12/11/26");
}

TEST(PositionSheet, TheShortRowExample) {
    // Shares -100, Last 10, Shr Cost 12, Addtl Cost 5 in cost mode 0.
    FakeMonitor f;
    f.m.m_wCostMode = 0;
    f.daily["XYZ"] = {"Xyz Inc", 10, 10};
    auto& g = f.m.m_grid;
    // The cells are filled before the symbol is typed, because typing it sets up the row: what is
    // already there is kept and selects the short formulas, while empty cells would get defaults.
    g.SetNumberText(3, kColShares, "-100");
    g.SetNumberText(3, kColShrCost, "12");
    g.SetNumberText(3, kColAddtlCost, "5");
    g.SetText(3, kColType, "Short");
    f.Type(3, kColSymbol, "XYZ");
    EXPECT_EQ(f.F(3, kColTotalCost), "=(K3*C3)-L3");
    EXPECT_EQ(f.F(3, kColNetChg), "=IF(C3<0,IF(M3<0,-(M3-F3),M3-ABS(F3)),M3-F3)");
    // Total cost is 12 * -100 - 5 = -1205 and market value is -100 * 10 = -1000. Both C3 and M3
    // are negative, so the net change is -(-1205 + 1000) = 205.
    EXPECT_DOUBLE_EQ(f.N(3, kColTotalCost), -1205);
    EXPECT_DOUBLE_EQ(f.N(3, kColMktVal), -1000);
    EXPECT_DOUBLE_EQ(f.N(3, kColNetChg), 205);
    // Text B, from a Type change, gives the same.
    f.Type(3, kColType, "Short");
    // This text asks M3>0 where the first one asks M3<0, with the branches swapped. -1205 fails
    // the test and takes the last branch, again -(M3-F3).
    EXPECT_EQ(f.F(3, kColNetChg), "=IF(C3<0,IF(M3>0,M3-ABS(F3),-(M3-F3)),M3-F3)");
    EXPECT_DOUBLE_EQ(f.N(3, kColNetChg), 205);
}

TEST(PositionSheet, SettingUpARow) {
    FakeMonitor f;
    f.Quote("IBM", 105, 100);
    f.Type(5, kColSymbol, "ibm");
    EXPECT_EQ(f.V(5, 1), "IBM");
    EXPECT_EQ(f.V(5, 2), "IBM Corp");
    EXPECT_EQ(f.V(5, kColShares), "1");
    EXPECT_EQ(f.V(5, kColAddtlCost), "0");
    EXPECT_EQ(f.V(5, kColType), "Long");
    EXPECT_EQ(f.V(5, kColTotalCost), "100");  // cost mode 1: the previous close itself
    // In cost mode 1 the total is the stored number and the cost per share is worked out from it.
    // The guard avoids a division by zero when the row has no shares.
    EXPECT_EQ(f.F(5, kColShrCost), "=IF(ABS(C5)<=0,0,(M5-L5)/C5)");
    // The change is 105 - 100 = 5. The net change is also 5, as one share worth 105 stands against
    // a total cost of 100.
    EXPECT_DOUBLE_EQ(f.N(5, kColChange), 5);
    EXPECT_DOUBLE_EQ(f.N(5, kColNetChg), 5);
    EXPECT_DOUBLE_EQ(f.N(1, kColMktVal), 105);
    EXPECT_DOUBLE_EQ(f.N(5, kColPctPort), 100);
    // Ibm with a capital stays as typed.
    f.Type(6, kColSymbol, "Ibm");
    EXPECT_EQ(f.V(6, 1), "Ibm");
    // A second row of IBM joins the first row's chain: no second subscription.
    f.Type(7, kColSymbol, "IBM");
    EXPECT_EQ(std::count(f.subscribed.begin(), f.subscribed.end(), "IBM"), 1);
    ASSERT_NE(f.m.RowsOf("IBM"), nullptr);
    EXPECT_EQ(f.m.RowsOf("IBM")->size(), 2u);
    // Both rows of the chain point at the hub's one record, so a single change of it can update
    // them both.
    EXPECT_EQ(f.m.RowsOf("IBM")->back().quote, f.hub["IBM"].get());
}

TEST(PositionSheet, RowsWithoutQuotes) {
    FakeMonitor f;
    f.m.m_wCostMode = 0;
    f.daily["OLD"] = {"Old Co", 20, 0};
    f.Type(3, kColSymbol, "OLD");
    EXPECT_EQ(f.V(3, kColShrCost), "0");  // the previous close, 0
    // With a previous close of 0 the change stays 0 instead of showing the full price of 20.
    EXPECT_DOUBLE_EQ(f.N(3, kColChange), 0);
    EXPECT_EQ(f.V(3, 2), "Old Co");
    // Neither a quote nor prices: defaults and formulas only.
    f.Type(4, kColSymbol, "NONE");
    // Without any price the shares stay empty; the default of 1 share comes only with a quote or
    // daily prices.
    EXPECT_EQ(f.V(4, kColShares), "");
    EXPECT_EQ(f.V(4, kColType), "Long");
    EXPECT_EQ(f.F(4, kColMktVal), "=C4*D4");
    // A symbol of 16 characters is never subscribed.
    f.Type(5, kColSymbol, "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(std::count(f.subscribed.begin(), f.subscribed.end(), "ABCDEFGHIJKLMNOP"), 0);
}

TEST(PositionSheet, EditingTheSymbol) {
    FakeMonitor f;
    f.Quote("IBM", 105, 100);
    f.Quote("MSFT", 300, 290);
    f.Type(5, kColSymbol, "IBM");
    f.Type(5, kColSymbol, "ibm");  // the same ignoring case: no change
    EXPECT_EQ(f.V(5, 1), "ibm");
    EXPECT_TRUE(f.unsubscribed.empty());
    // Written straight into the grid, without the handling a typed symbol gets, so that the row
    // holds IBM in capitals again before it is replaced.
    f.m.m_grid.SetText(5, 1, "IBM");
    f.Type(5, kColSymbol, "MSFT");
    EXPECT_EQ(f.unsubscribed, std::vector<std::string>{"IBM"});
    // This was the only row of IBM, so its chain goes along with the subscription.
    EXPECT_EQ(f.m.RowsOf("IBM"), nullptr);
    EXPECT_DOUBLE_EQ(f.N(5, kColLast), 300);
    EXPECT_TRUE(f.m.m_bModified);
}

TEST(PositionSheet, TypeChangesFlipTheSigns) {
    FakeMonitor f;
    f.Quote("IBM", 105, 100);
    f.Position(3, "IBM", "100", "10000");
    f.Type(3, kColType, "Short");
    EXPECT_EQ(f.V(3, kColShares), "-100");
    EXPECT_EQ(f.V(3, kColTotalCost), "-10000");
    // The percentage is taken of the value before the day's change. For a short row with F3 =
    // -10500 and I3 = -500 that is 10500 - 500 = 10000, which gives -5. A base of 0 or less gives
    // 0.
    EXPECT_EQ(f.F(3, kColNet1DyPct), "=IF((ABS(F3)+I3)<=0,0,I3/(ABS(F3)+I3)*100.0)");
    // The type is matched without regard to case, and going back to long makes both numbers
    // positive again.
    f.Type(3, kColType, "long");
    EXPECT_EQ(f.V(3, kColShares), "100");
    EXPECT_EQ(f.V(3, kColTotalCost), "10000");
    EXPECT_EQ(f.F(3, kColNet1DyPct), "=IF((ABS(F3)-I3)<=0,0,I3/(ABS(F3)-I3)*100.0)");
}

TEST(PositionSheet, EditingCash) {
    FakeMonitor f;
    // With no cost per share, typing the cash shares leaves total cost and market value blank.
    // Typing the cost then writes the formula, and 500 * 1 reaches the totals.
    f.m.m_grid.ClearCell(2, kColShrCost);
    f.Type(2, kColShares, "500");
    EXPECT_EQ(f.V(2, kColTotalCost), "");
    EXPECT_EQ(f.V(2, kColMktVal), "");
    f.Type(2, kColShrCost, "1");
    EXPECT_EQ(f.F(2, kColMktVal), "=C2*K2");
    EXPECT_DOUBLE_EQ(f.N(1, kColMktVal), 500);
}

TEST(PositionSheet, TotalsFollowInsertAndRemove) {
    FakeMonitor f;
    f.Quote("AAA", 10, 10);
    f.Quote("BBB", 20, 20);
    f.Type(5, kColSymbol, "AAA");
    f.Type(6, kColSymbol, "BBB");
    // InsertRow and RemoveRow act on the row in m_nMenuRow, so it must be set before each call.
    f.m.m_nMenuRow = 5;
    f.m.InsertRow();
    EXPECT_EQ(f.m.m_grid.RowCount(), 53);
    EXPECT_EQ(f.V(5, 1), "");
    EXPECT_EQ(f.V(6, 1), "AAA");
    EXPECT_EQ(f.F(6, kColMktVal), "=C6*D6");
    EXPECT_EQ(f.F(1, kColMktVal), "=SUM(F2..F53)");
    // The rewritten sum starts at row 2, while a new sheet starts it at row 3.
    EXPECT_EQ(f.F(1, kColAddtlCost), "=SUM(L2..L53)");
    EXPECT_TRUE(f.m.m_grid.Cell(5, kColType).style.choiceList);
    // The chain has to follow the move from row 5 to row 6 and keep its quote pointer, or later
    // price changes would be written to the wrong row.
    EXPECT_EQ(f.m.RowsOf("AAA")->front().row, 6);
    EXPECT_EQ(f.m.RowsOf("AAA")->front().quote, f.hub["AAA"].get());
    // Each position has the default of one share, so the total is 10 + 20 = 30. Removing AAA below
    // leaves 20.
    EXPECT_DOUBLE_EQ(f.N(1, kColMktVal), 30);
    f.m.m_nMenuRow = 6;
    f.m.RemoveRow();
    EXPECT_EQ(f.unsubscribed, std::vector<std::string>{"AAA"});
    EXPECT_EQ(f.F(1, kColMktVal), "=SUM(F2..F52)");
    EXPECT_EQ(f.V(6, 1), "BBB");
    EXPECT_DOUBLE_EQ(f.N(1, kColMktVal), 20);
    // Over TOTALS, CASH or the headers nothing happens.
    for (int row : {-1, 0, 1, 2}) {
        f.m.m_nMenuRow = row;
        f.m.RemoveRow();
        f.m.InsertRow();
        EXPECT_EQ(f.m.m_grid.RowCount(), 52);
    }
}

TEST(PositionSheet, SortKeepsTotalsAndRebuildsTheMap) {
    FakeMonitor f;
    f.Quote("CCC", 10, 10);
    f.Quote("AAA", 20, 20);
    f.Quote("BBB", 30, 30);
    f.Type(3, kColSymbol, "CCC");
    f.Type(4, kColSymbol, "AAA");
    f.Type(6, kColSymbol, "BBB");
    f.m.m_bModified = false;
    // The sort column comes from m_nMenuCol, and the argument selects ascending order.
    f.m.m_nMenuCol = kColSymbol;
    f.m.SortPositions(true);
    // Rows 3..6 sorted as text, the empty row 5 first.
    EXPECT_EQ(f.V(3, 1), "");
    EXPECT_EQ(f.V(4, 1), "AAA");
    EXPECT_EQ(f.V(6, 1), "CCC");
    // The formulas must name the row they now stand in, and the symbol map must give the new rows
    // too. A sort that moved only the text would mix up the positions.
    EXPECT_EQ(f.F(4, kColMktVal), "=C4*D4");
    EXPECT_EQ(f.m.RowsOf("CCC")->front().row, 6);
    EXPECT_EQ(f.V(1, 1), "TOTALS");
    // Sorting alone does not mark the sheet as modified.
    EXPECT_FALSE(f.m.m_bModified);
    f.m.m_nMenuCol = kColLast;
    f.m.SortPositions(false);
    EXPECT_EQ(f.V(3, 1), "BBB");
    // The order changes but the sum does not: 30 + 20 + 10 = 60.
    EXPECT_DOUBLE_EQ(f.N(1, kColMktVal), 60);
}

TEST(PositionSheet, ColourClasses) {
    // The limits themselves count as unchanged: a value must be above 0.001 or below -0.001 to get
    // a gain or loss colour.
    EXPECT_EQ(ClassOf(0.0011), GainClass::Positive);
    EXPECT_EQ(ClassOf(0.001), GainClass::Unchanged);
    EXPECT_EQ(ClassOf(-0.001), GainClass::Unchanged);
    EXPECT_EQ(ClassOf(-0.0011), GainClass::Negative);
    FakeMonitor f;
    f.m.m_wColorBasis = 1;  // 1 Day Change
    // The day's change starts at 99.5 - 100 = -0.5 and becomes about +0.3 with the next price, so
    // the row passes from negative to positive.
    RTQUOTE& q = f.Quote("IBM", 99.5f, 100);
    f.Type(3, kColSymbol, "IBM");
    EXPECT_EQ(f.m.m_grid.Cell(3, 1).style.back, f.m.m_clrNegativeBack);
    q.last = 100.3f;
    EXPECT_TRUE(f.m.OnQuoteChange(&q));
    EXPECT_EQ(f.m.m_grid.Cell(3, 1).style.back, f.m.m_clrPositiveBack);
    EXPECT_EQ(f.m.m_grid.Cell(3, kColNet1Dy).style.back, f.m.m_clrPositiveBack);
    EXPECT_EQ(f.m.m_grid.Cell(3, kColShrCost).style.text, f.m.m_clrPositiveText);
    // Net Chg basis: 0.0005 is unchanged, 0.002 positive.
    FakeMonitor g;
    RTQUOTE& r = g.Quote("XX", 100.0005f, 100.0005f);
    // A total cost of 100 is entered first, so that the net change is one share's price less 100.
    // Setting up the row would otherwise put the previous close there.
    g.m.m_grid.SetNumberText(3, kColTotalCost, "100");
    g.Type(3, kColSymbol, "XX");
    EXPECT_EQ(g.m.m_grid.Cell(3, 1).style.back, g.m.m_clrUnchangedBack);
    r.last = 100.002f;
    g.m.OnQuoteChange(&r);
    EXPECT_EQ(g.m.m_grid.Cell(3, 1).style.back, g.m.m_clrPositiveBack);
}

TEST(PositionSheet, NoRecalcWhenAQuoteChangesNothing) {
    FakeMonitor f;
    RTQUOTE& q = f.Quote("IBM", 105, 100);
    f.Type(3, kColSymbol, "IBM");
    f.Type(4, kColSymbol, "IBM");
    // Finishes the work still pending from the typing, so that the count taken next is a steady
    // starting point.
    f.m.m_grid.Recalc();
    const long passes = f.m.m_grid.RecalcCount();
    EXPECT_FALSE(f.m.OnQuoteChange(&q));
    // Asking for the total would bring on a recalculation if the unchanged quote had marked any
    // cell. The equal count shows that it marked none.
    f.m.m_grid.GetNumber(1, kColMktVal);
    EXPECT_EQ(f.m.m_grid.RecalcCount(), passes);
    q.last = 106;
    EXPECT_TRUE(f.m.OnQuoteChange(&q));
    EXPECT_DOUBLE_EQ(f.N(3, kColLast), 106);
    EXPECT_DOUBLE_EQ(f.N(4, kColLast), 106);  // both rows of the symbol
    // Two rows of one share each at 106 make 212.
    EXPECT_DOUBLE_EQ(f.N(1, kColMktVal), 212);
    // A symbol the sheet does not hold is ignored.
    RTQUOTE other = f.Quote("ZZZ", 1, 1);
    EXPECT_FALSE(f.m.OnQuoteChange(&other));
    EXPECT_FALSE(f.m.OnQuoteChange(nullptr));
}

// A change still queued for a record the sheet let go of (the hub stopped,
// and frees its records) is dropped without a read.
TEST(PositionSheet, AChangeOfAReleasedRecordIsNeverRead) {
    FakeMonitor f;
    // Only the pointer is kept, as a queued change would hold it. After the release it may be
    // compared but not followed, because erasing the hub's entry frees the record.
    const RTQUOTE* record = &f.Quote("IBM", 105, 100);
    f.Type(3, kColSymbol, "IBM");
    f.m.ReleaseQuotes();
    EXPECT_EQ(f.unsubscribeAll, 1);
    f.hub.erase("IBM"); // freed: a read of it is caught
    EXPECT_FALSE(f.m.OnQuoteChange(record));
    // Letting go of the quotes leaves the last price shown in the sheet.
    EXPECT_DOUBLE_EQ(f.N(3, kColLast), 105);
}

TEST(PositionSheet, QuotesWaitForAPassThatPumpsMessages) {
    FakeMonitor f;
    RTQUOTE& q = f.Quote("IBM", 105, 100);
    f.Type(3, kColSymbol, "IBM");
    bool handled = true;
    // The progress box lets a change of the sheet's record through in the
    // middle of the pass.
    f.m.m_services.progressPos = [&](int) {
        // Once a change has been refused the callback does nothing more, so exactly that one
        // change is left waiting when the pass ends.
        if (!handled) return;
        q.last = 120;
        // The new price is already in the record, but the pass is still running: the call returns
        // false and the row is updated later.
        handled = f.m.OnQuoteChange(&q);
    };
    f.m.UpdateQuotes(false);
    EXPECT_FALSE(handled);
    // Applied once the pass ended.
    EXPECT_DOUBLE_EQ(f.N(3, kColLast), 120);
    EXPECT_FALSE(f.m.Busy());
}

// The loading box comes up for a sheet with symbols only: an empty sheet
// (Position 1 at a first start) passes without one.
TEST(PositionSheet, TheLoadingBoxShowsOnlyForASheetWithSymbols) {
    FakeMonitor f;
    int boxes = 0;
    f.m.m_services.progressBegin = [&](const std::string&, int) { ++boxes; };
    f.m.ResubscribeAll();
    f.m.UpdateQuotes(false);
    EXPECT_EQ(boxes, 0);
    f.Quote("IBM", 105, 100);
    f.Type(3, kColSymbol, "IBM");
    // Set back to 0 so that only the pass below is counted, whatever typing the symbol brought up.
    boxes = 0;
    f.m.UpdateQuotes(false);
    EXPECT_EQ(boxes, 1);
}

TEST(PositionSheet, PercentOfSP) {
    FakeMonitor f;
    f.m.m_services.referenceValue = [](double& v) {
        v = 1e6;
        return true;
    };
    // Only keys known here get a percentage. IBM has 100 * 1000 = 100000, which is 10 percent of
    // the reference value of 1e6; XYZ has the same numbers but shows 0.
    f.m.m_services.isKnownKey = [](const std::string& s) { return s == "IBM"; };
    f.Quote("IBM", 100, 100, 1000);
    f.Quote("XYZ", 100, 100, 1000);
    f.Type(3, kColSymbol, "IBM");
    f.Type(4, kColSymbol, "XYZ");
    EXPECT_DOUBLE_EQ(f.N(3, kColPctSP), 10);
    EXPECT_DOUBLE_EQ(f.N(4, kColPctSP), 0);
}

TEST(PositionSheet, PasteFillIn) {
    FakeMonitor f;
    f.m.m_wCostMode = 1;
    f.Quote("IBM", 105, 100);
    f.daily["OLD"] = {"Old", 20, 19};
    auto& g = f.m.m_grid;
    // These cells go straight into the grid, as a paste leaves them, and nothing is set up until
    // FixPastedRows runs. Row 3 has a live quote and row 4 only daily prices.
    g.SetText(3, 1, "ibm");
    g.SetNumberText(3, kColShares, "-50");
    g.SetText(4, 1, "OLD");
    g.SetNumberText(4, kColShares, "-50");
    f.m.FixPastedRows();
    EXPECT_EQ(f.V(3, 1), "IBM");
    // No type was given, so the negative share count decides it.
    EXPECT_EQ(f.V(3, kColType), "Short");
    EXPECT_EQ(f.F(3, kColShrCost), "=IF(ABS(C3)<=0,0,(ABS(M3)-ABS(L3))/ABS(C3))");
    EXPECT_EQ(f.F(3, kColNetChg), "=IF(C3<0,IF(M3>0,M3-ABS(F3),-(M3-F3)),M3-F3)");
    // The row with a quote and the row with daily prices get different formula texts. For negative
    // shares both come to C*E, here -50 * 5 = -250 in row 3.
    EXPECT_EQ(f.F(3, kColNet1Dy), "=IF(C3<0,C3*E3,C3*E3*(-1.0))");
    EXPECT_EQ(f.V(4, kColType), "Short");
    EXPECT_EQ(f.F(4, kColNet1Dy), "=C4*E4");
    EXPECT_DOUBLE_EQ(f.N(4, kColLast), 20);
}

// Copied cells carry their values (a formula's computed value), so the
// pasted row counts in its formulas and the totals; TOTALS is never written.
TEST(PositionSheet, CopiedCellsPasteAsNumbers) {
    FakeMonitor f;
    f.Quote("IBM", 15, 14);
    f.Position(3, "IBM", "-200", "3000");
    f.Type(3, kColType, "Short");
    const std::string copied = f.m.CopyText(3, 1, 3, kPositionCols);
    // No bracket in the copied text means that no formula went along. A copied formula would still
    // name row 3 after being pasted into row 5.
    EXPECT_EQ(copied.find('('), std::string::npos) << copied;
    EXPECT_NE(copied.find("\t-200\t"), std::string::npos) << copied;
    f.m.m_bModified = false;
    f.m.PasteText(5, 1, copied);
    EXPECT_TRUE(f.m.m_bModified);
    // The cell must hold a number and not text that looks like one, or the formulas of the row
    // could not count it.
    EXPECT_EQ(f.m.m_grid.Cell(5, kColShares).kind, CellKind::Number);
    EXPECT_DOUBLE_EQ(f.N(5, kColShares), -200);
    EXPECT_EQ(f.V(5, kColType), "Short");
    EXPECT_DOUBLE_EQ(f.N(5, kColMktVal), f.N(3, kColMktVal));
    EXPECT_DOUBLE_EQ(f.N(5, kColNetChg), f.N(3, kColNetChg));
    EXPECT_DOUBLE_EQ(f.N(kTotalsRow, kColMktVal), 2 * f.N(3, kColMktVal));
    // A paste at TOTALS writes from CASH down.
    const std::string totals = f.F(kTotalsRow, kColMktVal);
    // The first line falls on TOTALS and is dropped. The second keeps its place one row lower, so
    // CASH gets 9 and not 7.
    f.m.PasteText(kTotalsRow, kColShares, "7\r\n9\r\n");
    EXPECT_EQ(f.F(kTotalsRow, kColMktVal), totals);
    EXPECT_DOUBLE_EQ(f.N(kCashRow, kColShares), 9);
}

TEST(PositionSheet, ClearMonitor) {
    FakeMonitor f;
    f.Quote("IBM", 105, 100);
    f.Type(3, kColSymbol, "IBM");
    f.m.m_grid.SetNumberText(2, kColShares, "700");
    f.m.m_bServerList = 1;
    f.m.m_ServerList.listId = 9;
    f.m.m_strTitle = "Mine";
    f.m.ClearMonitor();
    // The subscriptions are dropped by one call for all of them.
    EXPECT_EQ(f.unsubscribeAll, 1);
    EXPECT_EQ(f.V(3, 1), "");
    EXPECT_EQ(f.V(2, kColShares), "0");
    EXPECT_EQ(f.V(2, kColShrCost), "1");
    EXPECT_EQ(f.m.m_grid.Cell(3, 1).style.back, f.m.m_clrUnchangedBack);
    // The link to the server list is cleared, but the title further down stays as it was.
    EXPECT_EQ(f.m.m_bServerList, 0);
    EXPECT_EQ(f.m.m_ServerList.listId, 0);
    EXPECT_EQ(f.m.m_strTitle, "Mine");
    EXPECT_EQ(f.m.SymbolKeyCount(), 1u);
}

// ---- Add Trade

namespace {
// The transaction numbers used below are 0 for a buy, 1 for a sale, 2 for a short sale and 3 for a
// buy to cover.
TradeRequest Trade(int t, const std::string& sym, long n, const std::string& price, const std::string& com = "") {
    TradeRequest r;
    r.transaction = t;
    r.symbol = sym;
    r.shares = n;
    r.price = price;
    r.commission = com;
    return r;
}
} // namespace

TEST(AddTrade, BuyAveragesTheCost) {
    struct Case {
        int mode;
        const char* commission;
        const char* cost;  // K in mode 0, M otherwise
    };
    // In mode 0 the cost per share is (100 * 10 + 50 * 12 + 10) / 150 = 10.73333. A commission of
    // 0.05 counts per share, 50 * 0.05 = 2.5, which gives 1602.5 / 150 = 10.68333. The other modes
    // keep the total: 1000 + 600, plus the commission if there is one.
    const Case cases[] = {{0, "10", "10.73333"}, {0, "0.05", "10.68333"}, {1, "", "1600"}, {1, "10", "1610"},
                          {2, "10", "1610"}};
    for (const Case& c : cases) {
        FakeMonitor f;
        f.m.m_wCostMode = static_cast<unsigned short>(c.mode);
        f.Quote("IBM", 12, 11);
        f.m.m_grid.SetNumberText(3, kColShares, "100");
        // The cost goes into the column the mode stores as a number. The other cost column gets a
        // formula when the symbol is typed.
        f.m.m_grid.SetNumberText(3, c.mode == 0 ? kColShrCost : kColTotalCost, c.mode == 0 ? "10" : "1000");
        f.Type(3, kColSymbol, "IBM");
        f.m.AddTrade(Trade(0, "IBM", 50, "12", c.commission));
        EXPECT_EQ(f.V(3, kColShares), "150");
        EXPECT_EQ(f.V(3, c.mode == 0 ? kColShrCost : kColTotalCost), c.cost) << c.mode << " " << c.commission;
    }
}

TEST(AddTrade, SellsAndCovers) {
    FakeMonitor f;
    f.Quote("IBM", 12, 11);
    f.m.m_grid.SetNumberText(3, kColShares, "100");
    f.m.m_grid.SetNumberText(3, kColTotalCost, "1000");
    f.Type(3, kColSymbol, "IBM");
    // A sale of more than the row holds is ignored as a whole, and no message is given.
    f.m.AddTrade(Trade(1, "IBM", 101, "12"));  // more than held
    EXPECT_EQ(f.V(3, kColShares), "100");
    // Selling 40 of 100 keeps the cost per share: the total becomes 600.
    f.m.AddTrade(Trade(1, "ibm", 40, "12"));
    EXPECT_EQ(f.V(3, kColShares), "60");
    // 1000 * 60 / 100 = 600; the sale price of 12 does not enter the cost.
    EXPECT_EQ(f.V(3, kColTotalCost), "600");
    EXPECT_DOUBLE_EQ(f.N(3, kColShrCost), 10);
    f.m.AddTrade(Trade(1, "IBM", 60, "12"));
    // Selling everything leaves the row in place with 0 shares.
    EXPECT_EQ(f.V(3, kColShares), "0");
    EXPECT_TRUE(f.messages.empty());
    f.m.AddTrade(Trade(3, "QQQ", 10, "1"));
    EXPECT_EQ(f.messages, std::vector<std::string>{"Unable to find position for QQQ"});
    // Buy to Cover of a long row: nothing.
    f.m.AddTrade(Trade(3, "IBM", 10, "1"));
    EXPECT_EQ(f.V(3, kColShares), "0");
}

TEST(AddTrade, ShortPositions) {
    FakeMonitor f;
    f.m.m_wCostMode = 1;
    f.Quote("IBM", 12, 11);
    f.m.AddTrade(Trade(2, "IBM", 100, "10", "5"));
    EXPECT_EQ(f.V(3, 1), "IBM");
    EXPECT_EQ(f.V(3, kColShares), "-100");
    EXPECT_EQ(f.V(3, kColType), "Short");
    // The commission is added to the cost: 100 * 10 + 5 = 1005. The total is entered as a positive
    // number although the shares are negative.
    EXPECT_EQ(f.V(3, kColTotalCost), "1005");
    EXPECT_EQ(f.F(3, kColShrCost), "=IF(ABS(C3)<=0,0,(ABS(M3)-ABS(L3))/ABS(C3))");
    f.m.AddTrade(Trade(2, "IBM", 100, "12"));
    EXPECT_EQ(f.V(3, kColShares), "-200");
    // The second sale adds 100 * 12 to the 1005 already there.
    EXPECT_EQ(f.V(3, kColTotalCost), "2205");
    // Covering half halves the total.
    f.m.AddTrade(Trade(3, "IBM", 100, "9"));
    EXPECT_EQ(f.V(3, kColShares), "-100");
    EXPECT_EQ(f.V(3, kColTotalCost), "1102.5");
    // Covering more than the 100 shares still short changes nothing.
    f.m.AddTrade(Trade(3, "IBM", 101, "9"));
    EXPECT_EQ(f.V(3, kColShares), "-100");
    // A Buy of a symbol whose first row is short adds a long row.
    f.m.AddTrade(Trade(0, "IBM", 10, "12"));
    EXPECT_EQ(f.V(4, 1), "IBM");
    EXPECT_EQ(f.V(4, kColType), "Long");
}

TEST(AddTrade, NewRowsAndAFullSheet) {
    FakeMonitor f;
    f.m.m_wCostMode = 0;
    f.Quote("NEW", 5, 5);
    // Three rows are TOTALS, CASH and one position. Filling that one with X leaves no free row, so
    // the trade has to add row 4 and the sums must grow with it.
    f.m.ApplyRowCount(3);
    f.m.m_grid.SetText(3, 1, "X");
    f.m.AddTrade(Trade(0, "NEW", 10, "4", "2"));
    EXPECT_EQ(f.m.m_grid.RowCount(), 4);
    EXPECT_EQ(f.V(4, 1), "NEW");
    EXPECT_EQ(f.V(4, kColShrCost), "4");
    // In a new row of cost mode 0 the commission stands in its own column and the cost per share
    // stays at the price of 4. BuyAveragesTheCost shows it worked into the average of an existing
    // row instead.
    EXPECT_EQ(f.V(4, kColAddtlCost), "2");
    EXPECT_EQ(f.F(1, kColMktVal), "=SUM(F2..F4)");
    EXPECT_TRUE(f.m.m_bModified);
}

// ---- Rebalance and properties

TEST(Rebalance, EqualPartsAndTheRemainderStaysInCash) {
    FakeMonitor f;
    f.m.m_wCostMode = 1;
    const char* syms[] = {"AA", "BB", "CC", "DD"};
    const float prices[] = {50, 33, 250, 0};
    for (int i = 0; i < 4; ++i) {
        f.daily[syms[i]] = {"", prices[i], prices[i]};
        f.m.m_grid.SetNumberText(3 + i, kColShares, "7");
        f.Type(3 + i, kColSymbol, syms[i]);
    }
    // Each of the four rows gets 2500, also the one without a price. At 33 that buys 75 shares, as
    // 76 would cost 2508. Counts below one lot of 100 are not rounded down to zero, and the row
    // with price 0 keeps its 7 shares.
    f.m.Rebalance(10000, 100);
    EXPECT_EQ(f.V(3, kColShares), "50");
    EXPECT_EQ(f.V(4, kColShares), "75");
    EXPECT_EQ(f.V(5, kColShares), "10");
    EXPECT_EQ(f.V(6, kColShares), "7");
    EXPECT_EQ(f.V(4, kColTotalCost), "2475");
    // 10000 - 2500 - 2475 - 2500
    EXPECT_DOUBLE_EQ(f.N(2, kColShares), 2525);
    // The shares bought are worth 7475 and cash holds 2525. The row without a price adds nothing.
    EXPECT_DOUBLE_EQ(f.N(1, kColMktVal), 10000 + 0);  // what was invested and what is left
}

TEST(Rebalance, LotsAndCancel) {
    FakeMonitor f;
    f.m.m_wCostMode = 0;
    f.daily["SEVEN"] = {"", 7, 7};
    f.Type(3, kColSymbol, "SEVEN");
    f.m.Rebalance(100000, 100);
    // 100000 / 7 gives 14285 whole shares, cut to 142 lots of 100. The 600 not spent goes to cash.
    // With a lot of 1 the next call keeps all 14285.
    EXPECT_EQ(f.V(3, kColShares), "14200");
    EXPECT_EQ(f.V(3, kColShrCost), "7");
    EXPECT_DOUBLE_EQ(f.N(2, kColShares), 100000 - 14200 * 7);
    f.m.Rebalance(100000, 1);
    EXPECT_EQ(f.V(3, kColShares), "14285");
    // Cancel before the first row: nothing invested, all of it in cash.
    f.cancelAfter = 0;
    f.m.Rebalance(5000, 100);
    // The shares of the run before stay, while cash is set to the full amount of this run.
    EXPECT_EQ(f.V(3, kColShares), "14285");
    EXPECT_DOUBLE_EQ(f.N(2, kColShares), 5000);
}

TEST(Properties, RowCountAndCostMode) {
    FakeMonitor f;
    f.Quote("IBM", 10, 10);
    f.Type(3, kColSymbol, "IBM");
    // Typing the symbol filled in one share at the previous close, so the real numbers are written
    // after it.
    f.m.m_grid.SetNumberText(3, kColTotalCost, "1000");
    f.m.m_grid.SetNumberText(3, kColShares, "100");
    EXPECT_TRUE(f.m.ApplyRowCount(60));
    EXPECT_EQ(f.F(1, kColMktVal), "=SUM(F2..F60)");
    // Added rows must get the same cell styles as the first ones, here the list of types and three
    // decimals.
    EXPECT_TRUE(f.m.m_grid.Cell(60, kColType).style.choiceList);
    EXPECT_EQ(f.m.m_grid.Cell(60, kColLast).style.decimals, 3);
    f.m.m_wCostMode = 0;
    f.m.ApplyCostMode();
    // Mode 0 stores the cost per share, so 1000 / 100 = 10 becomes a plain number and the total
    // turns into a formula. Mode 2 goes the other way and stores 10 * 100 = 1000 again.
    EXPECT_EQ(f.V(3, kColShrCost), "10");
    EXPECT_EQ(f.F(3, kColTotalCost), "=(K3*C3)+L3");
    f.m.m_wCostMode = 2;
    f.m.ApplyCostMode();
    EXPECT_EQ(f.V(3, kColTotalCost), "1000");
    f.m.ApplyRowCount(2);
    // Asking for 2 rows leaves 3, so row 3 with the IBM position is not cut off.
    EXPECT_EQ(f.m.m_grid.RowCount(), 3);
    f.m.ApplyRowCount(2);
}
