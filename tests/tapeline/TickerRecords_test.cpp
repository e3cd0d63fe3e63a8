// The tape's page: placing items on lines, the 1000-item rule, clearing and
// line lookup; a stock-ticker row's 100-trade limit.
#include "libs/tapeline/TickerRecords.h"

#include <gtest/gtest.h>

namespace {

// The item comes back as a bare owning pointer. The tests pass it straight to PlaceItem and never
// delete it.
CTickerItem* Item(int width) {
    auto* item = new CTickerItem;
    item->m_nWidth = width;
    return item;
}

TEST(TickerPage, AnItemThatExactlyFitsStaysOnTheLineAndOnePixelMoreStartsANewOne) {
    CTickerPage page;
    page.m_nLineWidth = 100;
    int newLine = 0;
    // 60 + 40 = 100 equals the line width, so the second item stays and starts at x 60, where the
    // first one ends.
    ASSERT_EQ(page.PlaceItem(Item(60), &newLine), 1);
    EXPECT_EQ(newLine, 1);  // the first item makes the first line
    ASSERT_EQ(page.PlaceItem(Item(40), &newLine), 1);
    EXPECT_EQ(newLine, 0);
    EXPECT_EQ(page.GetLineCount(), 1);
    EXPECT_EQ(page.GetLine(0)->m_items[1]->m_nX, 60);
    EXPECT_EQ(page.GetLine(0)->m_nUsedWidth, 100);

    CTickerPage other;
    other.m_nLineWidth = 100;
    other.PlaceItem(Item(60), &newLine);
    // 60 + 41 = 101 is one more than the width, so this item opens a second line and the first
    // keeps its used width of 60.
    other.PlaceItem(Item(41), &newLine);
    EXPECT_EQ(newLine, 1);
    EXPECT_EQ(other.GetLineCount(), 2);
    EXPECT_EQ(other.GetLine(0)->m_items[0]->m_nX, 0);  // the newest line is line 0
    EXPECT_EQ(other.GetLine(1)->m_nUsedWidth, 60);
}

TEST(TickerPage, WideItemsAndAZeroWidthGetLinesOfTheirOwn) {
    CTickerPage page;  // width 0 until the window sizes it
    int newLine = 0;
    // With a width of 0 even 10 pixels are too many, so each item opens a line.
    for (int i = 0; i < 3; ++i) page.PlaceItem(Item(10), &newLine);
    EXPECT_EQ(page.GetLineCount(), 3);
    page.m_nLineWidth = 50;
    page.PlaceItem(Item(80), &newLine);
    EXPECT_EQ(newLine, 1);
    // The used width is not cut to the line width: an 80-pixel item counts as 80 on a 50-pixel
    // line.
    EXPECT_EQ(page.GetLine(0)->m_nUsedWidth, 80);
}

TEST(TickerPage, TheThousandAndFirstItemDropsTheOldestLineOnlyAboveFiftyLines) {
    for (const int lines : {50, 51}) {
        SCOPED_TRACE(lines);
        CTickerPage page;
        page.m_nLineWidth = 1000;
        int newLine = 0;
        // 1000 items over `lines` lines: a full-width item opens each line,
        // zero-width ones join it.
        for (int l = 0; l < lines; ++l) {
            // The remainder goes to the first lines so the total is exactly 1000. For 51 lines,
            // 1000 / 51 is 19 with 31 left over: 31 lines of 20 and 20 lines of 19.
            const int count = 1000 / lines + (l < 1000 % lines ? 1 : 0);
            for (int i = 0; i < count; ++i) page.PlaceItem(Item(i == 0 ? 1000 : 0), &newLine);
        }
        ASSERT_EQ(page.GetLineCount(), lines);
        ASSERT_EQ(page.m_nItemCount, 1000);
        // The oldest line has the highest index. Its size is read before the next placement, which
        // may delete that line.
        const int oldest = static_cast<int>(page.GetLine(lines - 1)->GetSize());
        page.PlaceItem(Item(0), &newLine);  // joins the bottom line
        EXPECT_EQ(newLine, 0);
        EXPECT_EQ(page.GetLineCount(), 50);
        // With 51 lines the oldest takes its 20 items along, leaving 981. With 50 lines nothing is
        // dropped, so the count may pass 1000.
        EXPECT_EQ(page.m_nItemCount, lines > 50 ? 1001 - oldest : 1001);
    }
}

TEST(TickerPage, DeleteAllEmptiesThePageAndTheNextThousandDropNothing) {
    CTickerPage page;
    page.m_nLineWidth = 10;
    int newLine = 0;
    for (int i = 0; i < 1200; ++i) page.PlaceItem(Item(10), &newLine);
    EXPECT_LE(page.m_nItemCount, 1000);
    page.DeleteAll();
    EXPECT_EQ(page.GetLineCount(), 0);
    EXPECT_EQ(page.m_nItemCount, 0);
    // Each item fills a 10-pixel line. A count left over from before DeleteAll would make lines
    // drop early, and fewer than 1000 would remain.
    for (int i = 0; i < 1000; ++i) page.PlaceItem(Item(10), &newLine);
    EXPECT_EQ(page.GetLineCount(), 1000);
    EXPECT_EQ(page.m_nItemCount, 1000);
}

TEST(TickerPage, GetLineOutsideTheLinesIsNull) {
    CTickerPage page;
    EXPECT_EQ(page.GetLine(0), nullptr);
    int newLine = 0;
    // The page's width is still 0, so the two items make two lines and the valid indices are 0 and
    // 1.
    page.PlaceItem(Item(5), &newLine);
    page.PlaceItem(Item(5), &newLine);
    EXPECT_EQ(page.GetLine(-1), nullptr);
    EXPECT_EQ(page.GetLine(page.GetLineCount()), nullptr);
    EXPECT_NE(page.GetLine(page.GetLineCount() - 1), nullptr);
}

TEST(StockTickLine, TheHundredAndFirstTradeDeletesTheOldest) {
    CStockTickLine row;
    // Each trade's size is its sequence number, so the sizes left show which one went: 0 is gone
    // and 1 to 100 remain in order.
    for (int i = 0; i < 101; ++i) {
        auto item = std::make_unique<CTickerItem>();
        item->m_fTradeSize = static_cast<float>(i);
        row.AddTrade(std::move(item));
    }
    ASSERT_EQ(row.m_items.size(), 100u);
    EXPECT_EQ(row.m_items.front()->m_fTradeSize, 1.0f);
    EXPECT_EQ(row.m_items.back()->m_fTradeSize, 100.0f);
}

} // namespace
