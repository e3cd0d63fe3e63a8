// The ticker tape's core: which trades and bid/ask changes become items,
// how they are shown (a new line scrolls the band, an item joining the
// bottom line repaints its box), re-flowing on a new width only, layout
// edges and the data-source submenu.
#include "libs/tapeline/TapeCore.h"

#include "platform/gfx/ImageCanvas.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace tapeline;

// Counts the calls but keeps only the latest dy and rectangle, so a test has to read lastDy or
// lastRect before the next call overwrites it.
struct ViewRecord : TapeView {
    int scrolls = 0, repaints = 0, lastDy = 0;
    pv::gfx::Rect lastRect;
    void ScrollBandUp(int, int, int dy) override {
        ++scrolls;
        lastDy = dy;
    }
    void RepaintRect(const pv::gfx::Rect& r) override {
        ++repaints;
        lastRect = r;
    }
};

// Fills in only symbol, price and size. The other fields keep what CTickerData starts with, so a
// test of bid/ask changes sets kind, change and tick itself.
CTickerData Trade(const char* symbol, float last, float size) {
    CTickerData d;
    std::strncpy(d.m_strSymbol, symbol, sizeof d.m_strSymbol - 1);
    d.m_fLast = last;
    d.m_fTradeSize = size;
    return d;
}

class TapeCoreTest : public ::testing::Test {
protected:
    // The page is created before anything is laid out on it. Later checks rely on this 400 by 100
    // size: 100 is the bottom edge of a repainted box, and 400 is the width that must not re-flow.
    TapeCoreTest() : dc(8, 8) {
        tape.CreatePage();
        tape.ReCalcLayout(&dc, 400, 100);
        tape.OnSize(400, 100, &dc);
    }
    int Items() const { return tape.GetPage()->m_nItemCount; }
    pv::gfx::ImageCanvas dc;
    CTickerTapeCore tape;
    ViewRecord view;
};

TEST_F(TapeCoreTest, ATradeAtTheMinimumSizeIsDroppedAndOneShareMoreIsShown) {
    tape.m_fMinTradeSize = 100;
    // The return value does not tell whether the trade was shown, so the item count is checked as
    // well.
    EXPECT_EQ(tape.AddQuote(Trade("IBM", 12, 100), &dc, &view), 1);  // still 1
    EXPECT_EQ(Items(), 0);
    tape.AddQuote(Trade("IBM", 12, 101), &dc, &view);
    EXPECT_EQ(Items(), 1);
    // The comparison stays strict at a minimum of 0: a trade of size 0 is not above it and is
    // dropped, leaving the count at 1.
    tape.m_fMinTradeSize = 0;
    tape.AddQuote(Trade("IBM", 12, 0), &dc, &view);
    EXPECT_EQ(Items(), 1);
    const CTickerItem* item = tape.GetPage()->GetLine(0)->m_items[0];
    EXPECT_EQ(item->m_strSymbol, "IBM");
    EXPECT_EQ(item->m_strText, "12 101");
    EXPECT_GT(item->m_nSymbolWidth, 0);
    // The width has to hold the symbol, the margins and some room for the text itself.
    EXPECT_GT(item->m_nWidth, item->m_nSymbolWidth + 3 * tape.m_nMargin);
}

TEST_F(TapeCoreTest, BidAskChangesFollowTheTwoOptions) {
    // The change value works as two bits: 1 for the price, 2 for the size, 3 for both. An item
    // appears when at least one changed part has its option on, so {1, 0, 2} is dropped and {1, 0,
    // 3} is shown.
    const struct {
        int showPrice, showSize, change;
        bool shown;
    } cases[] = {{1, 0, 1, true},  {1, 0, 2, false}, {1, 0, 3, true}, {0, 1, 1, false},
                 {0, 1, 2, true},  {0, 1, 3, true},  {0, 0, 3, false}, {1, 1, 2, true}};
    for (const auto& c : cases) {
        // Without this, items of earlier cases would add to the count, which must be 0 or 1 for
        // each case.
        tape.Clear();
        tape.m_bShowBidAskChange = c.showPrice;
        tape.m_bShowSizeChange = c.showSize;
        CTickerData d = Trade("MSFT", 20, 0);
        d.m_nKind = 1;
        d.m_nQuoteChange = c.change;
        d.m_nTick = 2;
        tape.OnNewTickerItem(1, &d, nullptr, &dc, &view);
        EXPECT_EQ(Items(), c.shown ? 1 : 0) << c.showPrice << c.showSize << c.change;
        if (c.shown) {
            EXPECT_EQ(tape.GetPage()->GetLine(0)->m_items[0]->m_nColor, 2);
        }
    }
}

TEST_F(TapeCoreTest, TradesObeyShowTradesAndTextsAndAlarmsRead) {
    tape.m_bShowTrades = 0;
    CTickerData d = Trade("IBM", 12, 100);
    tape.OnNewTickerItem(0, &d, nullptr, &dc, &view);
    EXPECT_EQ(Items(), 0);
    // Kind 2 takes its words from the text argument and needs no trade data, hence the null.
    tape.OnNewTickerItem(2, nullptr, "Market open", &dc, &view);
    tape.OnNewTickerItem(7, &d, nullptr, &dc, &view);  // unknown kinds are ignored
    tape.AddAlarm("IBM", "User Limit", 1, &dc, &view);
    ASSERT_EQ(Items(), 2);
    const CTickerLine* line = tape.GetPage()->GetLine(0);
    const CTickerItem* alarm = tape.GetPage()->GetLine(0)->m_items.back();
    (void)line;
    // The alarm is spread over three strings; only their joined result is checked, not where one
    // ends and the next begins.
    EXPECT_EQ(alarm->m_strPrefix + alarm->m_strSymbol + alarm->m_strText, "< IBM - User Limit >");
    EXPECT_EQ(alarm->m_nColor, 1);
}

TEST_F(TapeCoreTest, ANewLineScrollsTheBandAndAnItemJoiningTheBottomLineRepaintsItsBox) {
    tape.AddQuote(Trade("IBM", 12, 100), &dc, &view);
    // The first item on an empty tape opens a line too, so it scrolls by one line height.
    EXPECT_EQ(view.scrolls, 1);
    EXPECT_EQ(view.lastDy, tape.m_nLineHeight);
    tape.AddQuote(Trade("GE", 30, 100), &dc, &view);
    EXPECT_EQ(view.scrolls, 1);
    EXPECT_EQ(view.repaints, 1);
    const CTickerItem* second = tape.GetPage()->GetLine(0)->m_items[1];
    // m_nX is counted from the left margin, so the margin is added to get the window position.
    EXPECT_EQ(view.lastRect.left, tape.m_nMargin + second->m_nX);
    EXPECT_EQ(view.lastRect.bottom, 100);
    EXPECT_EQ(view.lastRect.Height(), tape.m_nLineHeight);
}

TEST_F(TapeCoreTest, OnlyAWidthChangeReflows) {
    // AddQuote accepts a null view: the items are stored and nothing is told to scroll or repaint.
    for (int i = 0; i < 40; ++i) tape.AddQuote(Trade("IBM", 12 + i, 100), &dc, nullptr);
    const int lines = tape.GetPage()->GetLineCount();
    // Only the height differs from the fixture's, so the result is false and the lines stay as
    // they were.
    EXPECT_FALSE(tape.OnSize(400, 300, &dc));
    EXPECT_EQ(tape.GetPage()->GetLineCount(), lines);
    EXPECT_TRUE(tape.OnSize(200, 300, &dc));
    EXPECT_GT(tape.GetPage()->GetLineCount(), lines);
    EXPECT_EQ(Items(), 40);
    for (int i = 0; i < tape.GetPage()->GetLineCount(); ++i)
        EXPECT_LE(tape.GetPage()->GetLine(i)->m_nUsedWidth, 200 - 2 * tape.m_nMargin);
}

TEST_F(TapeCoreTest, ANewFormatReTextsEveryTrade) {
    tape.AddQuote(Trade("IBM", 12.25f, 1200), &dc, nullptr);
    tape.m_nFormat = 5;
    // Item texts are stored, so they are rebuilt here after the format changes. Format 5 leaves
    // the price alone, without the 1200.
    tape.ReformatItems(1, 1, &dc);
    EXPECT_EQ(tape.GetPage()->GetLine(0)->m_items[0]->m_strText, "12.25");
}

TEST_F(TapeCoreTest, AWindowLowerThanOneLineShowsNoLine) {
    // Only whole lines count, so one pixel too few gives zero.
    tape.ReCalcLayout(&dc, 400, tape.m_nLineHeight - 1);
    EXPECT_EQ(tape.m_nVisibleLines, 0);
    tape.AddQuote(Trade("IBM", 12, 100), &dc, nullptr);
    pv::gfx::ImageCanvas picture(400, tape.m_nLineHeight - 1);
    tape.Paint(picture, pv::gfx::Rect{0, 0, 400, 10});
    EXPECT_EQ(picture.GetBitmap().GetPixel(5, 2), 0x000000u);
}

TEST_F(TapeCoreTest, DataSources) {
    tape.m_arrSourceNames = {"Monitor 1", "Monitor 2", "Monitor 3"};
    tape.m_arrSourceChecks = {0, 1, 0};
    const std::vector<SourceItem> items = tape.SourceItems();
    ASSERT_EQ(items.size(), 3u);
    // Ids start at 1124 for index 0, so index 1 has 1125.
    EXPECT_EQ(items[1].id, 1125);
    EXPECT_EQ(items[1].text, "Monitor 2");
    EXPECT_FALSE(items[0].checked);
    EXPECT_TRUE(items[1].checked);
    int index = -1, state = -1;
    ASSERT_TRUE(tape.SourceChoice(1125, index, state));
    EXPECT_EQ(index, 1);
    // The state returned is the opposite of the present check: source 1 is checked and gives 0,
    // source 0 is not and gives 1.
    EXPECT_EQ(state, 0);
    ASSERT_TRUE(tape.SourceChoice(1124, index, state));
    EXPECT_EQ(state, 1);
    EXPECT_FALSE(tape.SourceChoice(1127, index, state));  // past the check words
    EXPECT_FALSE(tape.SourceChoice(1123, index, state));
    // The check words still hold three entries; the names alone decide that the list is empty.
    tape.m_arrSourceNames.clear();
    EXPECT_TRUE(tape.SourceItems().empty());
}

} // namespace
