// The property pages' rules: the minimum trade size as typed, the grid
// colour that keeps away from the background, the field lists.
#include "libs/tapeline/TickerPages.h"
#include "libs/tapeline/TickerListFile.h"

#include <gtest/gtest.h>

namespace {

using namespace tapeline;

TEST(TickerPages, MinimumTradeSizeAsTyped) {
    EXPECT_EQ(ParseMinTradeSize("-5"), 0);
    EXPECT_EQ(ParseMinTradeSize("text"), 0);
    EXPECT_EQ(ParseMinTradeSize(""), 0);
    EXPECT_EQ(ParseMinTradeSize("12x"), 0);
    EXPECT_EQ(ParseMinTradeSize("500"), 500);
    EXPECT_EQ(ParseMinTradeSize("2.5 "), 2.5);
    EXPECT_EQ(FormatMinTradeSize(499.6), "500");
}

TEST(TickerPages, TheGridMovesAwayFromANewBackground) {
    TickerColors c;
    c.SetBackground(0x808080);
    EXPECT_EQ(c.m_clrGrid, 0xC0C0C0u);
    c.SetBackground(0xC0C0C0);
    EXPECT_EQ(c.m_clrGrid, 0x808080u);
    c.SetBackground(0x123456);
    EXPECT_EQ(c.m_clrGrid, 0x808080u);
    c.m_nColorCode = 7;
    EXPECT_EQ(c.OpeningColorCode(), 0);
}

TEST(TickerPages, FieldLists) {
    FieldLists f;
    f.Open({0, 4, 5, 15});
    EXPECT_EQ(f.Selected(), (std::vector<int>{4, 5, 15}));
    EXPECT_EQ(f.Available().size(), 12u);
    EXPECT_FALSE(f.Marked(0));
    EXPECT_TRUE(f.Marked(15));
    // Two available fields (Open, High) inserted before the second selected.
    EXPECT_TRUE(f.Insert(1, {0, 1}));
    EXPECT_EQ(f.Selected(), (std::vector<int>{4, 1, 2, 5, 15}));
    EXPECT_FALSE(f.Insert(-1, {0}));
    EXPECT_TRUE(f.Remove({0, 4}));
    EXPECT_EQ(f.Selected(), (std::vector<int>{1, 2, 5}));
    EXPECT_EQ(f.Available().back(), 15);
    EXPECT_TRUE(f.Add({0}));
    EXPECT_EQ(f.Selected().back(), 3);
    f.ClearAll();
    EXPECT_TRUE(f.Selected().empty());
    EXPECT_EQ(f.Available().front(), 1);
    EXPECT_EQ(f.Available().size(), 15u);
}

TEST(TickerListFile, TheTitleRule) {
    ListFileContent c = ParseListFile("Tech Stocks\nibm\n");
    EXPECT_TRUE(c.hasTitle);
    EXPECT_EQ(c.symbols, (std::vector<std::string>{"IBM"}));
    c = ParseListFile("IBM\r\nGE");
    EXPECT_FALSE(c.hasTitle);
    EXPECT_EQ(c.symbols, (std::vector<std::string>{"IBM", "GE"}));
    c = ParseListFile("ABCDE\n");  // five characters: a symbol
    EXPECT_EQ(c.symbols, (std::vector<std::string>{"ABCDE"}));
    // Bytes that are not text give nothing.
    c = ParseListFile(std::string_view("\0\0\0\0\0\0\nx", 8));
    EXPECT_TRUE(c.check.binary);
    EXPECT_TRUE(c.symbols.empty());
    // Lines that fail the symbol rule are left out and counted.
    c = ParseListFile("Ticker picks\nibm\nA~B~C\n" + std::string(86, 'k') + "\nKA'L\ni:spx\n");
    EXPECT_EQ(c.symbols, (std::vector<std::string>{"IBM", "I:SPX"}));
    EXPECT_EQ(c.check.leftOut, 3);
    EXPECT_FALSE(c.check.binary);
}

} // namespace
