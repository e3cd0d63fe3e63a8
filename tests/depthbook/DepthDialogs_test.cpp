// The models of the level II window's dialogs.
#include "libs/depthbook/DepthDialogs.h"
#include "libs/depthbook/MarketBook.h"

#include <gtest/gtest.h>

namespace {

// Lets the column tests compare by heading, so a failed comparison prints names instead of ids.
std::vector<std::string> Headings(const std::vector<int>& ids) {
    std::vector<std::string> out;
    for (int id : ids) out.push_back(ExchColumnHeading(id));
    return out;
}

} // namespace

TEST(ExchPageModel, DefaultColumnsAndTheButtons) {
    const int ids[] = {0, 1, 2, 7, 3, 4, 5};
    CExchPageModel page(7, ids);
    // The ids are kept in the order given, not sorted: 7, Cum Vol, stays between Change and Open.
    EXPECT_EQ(Headings(page.m_chosen),
              (std::vector<std::string>{"Exch", "Last", "Change", "Cum Vol", "Open", "High", "Low"}));
    EXPECT_EQ(Headings(page.Available()),
              (std::vector<std::string>{"Volume", "Bid", "Ask", "Bid Size", "Ask Size", "Time"}));
    page.Insert({8, 9}, 1);  // Bid and Ask in front of "Last", in their order
    EXPECT_EQ(Headings(page.m_chosen),
              (std::vector<std::string>{"Exch", "Bid", "Ask", "Last", "Change", "Cum Vol", "Open", "High", "Low"}));
    page.Delete({0, 2});
    EXPECT_EQ(Headings(page.m_chosen).front(), "Bid");
    // Exch comes back ahead of Volume, which headed the available columns before.
    EXPECT_EQ(Headings(page.Available()).front(), "Exch");
    page.AddAll();
    EXPECT_TRUE(page.Available().empty());
    // 13 is the whole set of columns: the 7 chosen at the start plus the 6 then available. Each
    // column is in one of the two lists, so clearing one fills the other.
    EXPECT_EQ(page.m_chosen.size(), 13u);
    page.ClearAll();
    EXPECT_TRUE(page.m_chosen.empty());
    EXPECT_EQ(page.Available().size(), 13u);
}

TEST(WatchListModel, CaseRulesAndRemoval) {
    CWatchListModel list({"nite", "MLCO"});
    // Names are upper-cased and sorted on the way in, so "mlco" below counts as a duplicate and
    // GSCO goes to the front.
    EXPECT_EQ(list.m_items, (std::vector<std::string>{"MLCO", "NITE"}));
    EXPECT_FALSE(list.Add("mlco"));
    EXPECT_FALSE(list.Add(""));
    EXPECT_TRUE(list.Add("GSCO"));
    EXPECT_EQ(list.m_items.front(), "GSCO");
    // Remove returns the row to select next. From GSCO, MLCO, NITE, removing row 2 leaves two rows
    // and selects row 1; removing row 0 then selects row 0 again, where MLCO has moved up.
    EXPECT_EQ(list.Remove(2), 1);   // the last: the new last is selected
    EXPECT_EQ(list.Remove(0), 0);
    EXPECT_EQ(list.Remove(0), -1);  // the only one: no selection
    EXPECT_TRUE(list.Result().empty());
}

TEST(ColorPageModel, ItemsEditTheirPairsAndResetSelectsTheFirst) {
    CColorPageModel page(CMarketBook::kDefaultColors);
    page.SelectItem(8);
    EXPECT_TRUE(page.HeaderFont());
    page.ChooseForeground(kColorListColors[11]);
    EXPECT_EQ(page.m_colors[CMarketBook::kHeaderTxt], kColorListColors[11]);
    page.SelectItem(CColorPageModel::kWindowItem);
    // The window item has a background only, and its foreground reads as that same colour.
    EXPECT_FALSE(page.ForegroundEnabled());
    page.ChooseBackground(kColorListColors[0]);
    EXPECT_EQ(page.m_colors[CMarketBook::kWndBk], kColorListColors[0]);
    EXPECT_EQ(page.Foreground(), page.Background());
    page.Reset();
    EXPECT_EQ(page.Item(), 0);
    EXPECT_TRUE(page.ForegroundEnabled());
    EXPECT_EQ(page.m_colors[CMarketBook::kWndBk], CMarketBook::kDefaultColors[CMarketBook::kWndBk]);
    // A colour outside the list has no index and gives -1.
    EXPECT_EQ(CColorPageModel::ListIndex(pv::gfx::RGB(1, 2, 3)), -1);
    EXPECT_EQ(CColorPageModel::ListIndex(pv::gfx::RGB(255, 0, 255)), 15);
}
