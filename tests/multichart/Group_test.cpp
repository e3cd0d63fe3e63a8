// The group membership chart's cores without a server: the tabs of the
// group set, the palette and the 30 shades, sector, sub-sector and group
// colouring, the slice under a point after rotation, tip texts, the context
// menu's states, the weight bar chart, and the slice commands' calls (an
// empty list id is no list).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "multichart/GroupModel.h"
#include "multichart/GroupPaint.h"
#include "platform/gfx/ImageCanvas.h"
#include "tests/lists/support/ListSets.h"

namespace {

using pv::gfx::RGB;
using pv::test::MakeSet;

// Builds a breakdown reply; each row needs seven strings in this column order. The views take
// pct_1 as the share by component count and mktcap_pct_1 as the share by market cap, and the
// columns ending in _2 hold the market's side of the comparison.
std::unique_ptr<CResultSet> Breakdown(const std::vector<std::vector<std::string>>& rows) {
    return MakeSet({"cat_name", "cat_desc", "pct_1", "mktcap_pct_1", "list_id_1", "pct_2", "mktcap_pct_2"}, rows);
}

// g_groupColors is shared by all views: a sectors view fills it, and sub-sector and group views
// take their shades from it. It is cleared before and after each test so that no colours carry
// over.
class GroupTest : public ::testing::Test {
protected:
    void SetUp() override { g_groupColors = GROUP_COLORS{}; }
    void TearDown() override { g_groupColors = GROUP_COLORS{}; }
    // A sectors view loaded first, then the view of `kind`.
    void LoadSectors() {
        // The view itself is gone when this returns; what remains is its entries in g_groupColors.
        // The reply lists code 2 before code 1, but the entries end up in code order, so
        // sectors[0] is Technology.
        CGroupViewCore sectors(kGroupSectors, false);
        sectors.TakeReply(Breakdown({{"2", "2: Health Care", "40", "30", "", "20", "25"},
                                     {"1", "1: Technology", "60", "70", "", "30", "35"}}),
                          "Watch List");
    }
};

TEST_F(GroupTest, TabsOfTheGroupSet) {
    struct Case {
        bool sectors, subSectors;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {true, true, {"Sectors", "Sub-Sectors", "Groups", "Components", "Mkt-Cap"}},
        {false, true, {"Sub-Sectors", "Groups", "Components", "Mkt-Cap"}},
        {false, false, {"Groups", "Components", "Mkt-Cap"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> labels;
        for (const GROUP_TAB& t : GroupTabs(c.sectors, c.subSectors)) labels.push_back(t.label);
        EXPECT_EQ(labels, c.labels);
    }
    // Both flags start false, so the check below proves that a null reply turns them on.
    bool s = false, ss = false;
    ReadGroupSet(nullptr, &s, &ss);
    EXPECT_TRUE(s && ss);
    // The answers are read without regard to this mix of case: "No" clears its flag and "YES" sets
    // the other.
    auto reply = MakeSet({"Has Sectors", "Has Sub-Sectors"}, {{"No", "YES"}});
    ReadGroupSet(reply.get(), &s, &ss);
    EXPECT_FALSE(s);
    EXPECT_TRUE(ss);
    EXPECT_EQ(GroupSetCall(), "lookup('Group Set')");
    // The second list id goes into the call only when the comparison flag is true; otherwise NULL
    // takes its place, as in the next check.
    EXPECT_EQ(GroupBreakdownCall(3, 4, true, kGroupSubSectors), "work_list_comparison(3,4,NULL,'Sub-Sector',NULL,NULL)");
    EXPECT_EQ(GroupBreakdownCall(3, 4, false, kGroupMktCap), "work_list_comparison(3,NULL,NULL,'Mktcap',NULL,NULL)");
}

TEST_F(GroupTest, ThirtyShadesDarkenOrLighten) {
    const std::vector<COLORREF> dark = GroupShades(RGB(255, 0, 0));
    ASSERT_EQ(dark.size(), 30u);
    EXPECT_EQ(dark[0], RGB(242, 0, 0));  // 255 x 0.95, truncated
    // Each shade starts from the previous truncated one, not from the base colour: 242 x 0.95 =
    // 229.9 gives 229.
    EXPECT_EQ(dark[1], RGB(229, 0, 0));
    const std::vector<COLORREF> light = GroupShades(RGB(0, 0, 128));
    EXPECT_EQ(light[0], RGB(12, 12, 134));  // 5 % of the way to 255
    // Blue sits in bits 16 to 23 of a COLORREF. Rounding down at every step adds up: 128 goes to
    // 134, 140, 145 and so on, reaching 220 at the thirtieth shade, where unrounded steps would
    // reach about 227.
    EXPECT_EQ((light[29] >> 16) & 0xFF, 220u);
}

TEST_F(GroupTest, SlicesInNameOrderWithPaletteAndCategoryColours) {
    // With true the slices take the market cap share, so Energy's value comes from -5 and not from
    // 10.
    CGroupViewCore view(kGroupSectors, true);
    view.TakeReply(Breakdown({{"3", "3: Energy", "10", "-5", "", "", ""},
                              {"1", "1: Technology", "60", "70", "", "", ""},
                              {"2", "Health Care", "30", "35", "", "", ""}}),
                   "Watch List");
    const std::vector<GROUP_ITEM> items = view.PieItems();
    ASSERT_EQ(items.size(), 3u);
    // The rows arrive as 3, 1, 2 and are sorted by cat_name. A leading "1: " is cut from the
    // description, and one without such a prefix stays as it is.
    EXPECT_EQ(items[0].label, "Technology");
    EXPECT_EQ(items[1].label, "Health Care");
    EXPECT_EQ(items[2].label, "Energy");
    EXPECT_EQ(items[2].value, 0.0);  // a negative share is an empty slice
    EXPECT_EQ(items[0].color, g_groupPalette[0]);
    EXPECT_EQ(view.m_graphTitle, "Watch List - Sector Breakdown by Mkt Cap");
    EXPECT_EQ(view.m_docTitle, "Group Breakdown for Watch List");
    ASSERT_EQ(g_groupColors.sectors.size(), 3u);
    EXPECT_EQ(g_groupColors.sectors[0].code, 1);
    EXPECT_EQ(g_groupColors.sectors[0].shades.size(), 30u);
    // The same code in another view keeps its palette colour.
    CGroupViewCore other(kGroupMktCap, true);
    other.TakeReply(Breakdown({{"0", "Zero", "1", "1", "", "", ""}, {"2", "Large", "1", "1", "", "", ""}}), "");
    EXPECT_EQ(other.PieItems()[1].color, g_groupPalette[1]);
    // Without a list name the title loses its leading part.
    EXPECT_EQ(other.m_graphTitle, "Mktcap Breakdown");
}

TEST_F(GroupTest, SubSectorAndGroupShadesFollowTheirSector) {
    CGroupViewCore before(kGroupSubSectors, false);
    before.TakeReply(Breakdown({{"11", "Software", "50", "50", "", "", ""}}), "L");
    // No sectors view was loaded: white.
    EXPECT_EQ(before.PieItems()[0].color, RGB(255, 255, 255));
    // Sub-sector and group views can only find a parent colour once a sectors view has been
    // loaded, so this has to come before the views below.
    LoadSectors();
    const COLORREF tech = g_groupColors.sectors[0].color;
    ASSERT_EQ(g_groupColors.sectors[0].code, 1);
    CGroupViewCore sub(kGroupSubSectors, false);
    // The first digit of a code names its sector: 11 and 12 belong to sector 1, 21 to sector 2,
    // and 91 to a sector 9 that was not loaded and so stays white. The shade counter starts again
    // for each sector, which puts 21 back on shade 0.
    sub.TakeReply(Breakdown({{"11", "a", "1", "1", "", "", ""},
                             {"12", "b", "1", "1", "", "", ""},
                             {"21", "c", "1", "1", "", "", ""},
                             {"91", "d", "1", "1", "", "", ""}}),
                  "L");
    const std::vector<COLORREF> shades = GroupShades(tech);
    EXPECT_EQ(sub.PieItems()[0].color, shades[0]);
    EXPECT_EQ(sub.PieItems()[1].color, shades[4]);  // sub-sectors step 4 shades
    EXPECT_EQ(sub.PieItems()[2].color, g_groupColors.sectors[1].shades[0]);
    EXPECT_EQ(sub.PieItems()[3].color, RGB(255, 255, 255));
    CGroupViewCore groups(kGroupGroups, false);
    std::vector<std::vector<std::string>> rows;
    // Makes the codes 110 to 141, all in sector 1, two more than there are shades.
    for (int i = 0; i < 32; ++i) rows.push_back({"1" + std::to_string(10 + i), "g", "1", "1", "", "", ""});
    groups.TakeReply(Breakdown(rows), "L");
    EXPECT_EQ(groups.PieItems()[1].color, shades[1]);
    EXPECT_EQ(groups.PieItems()[31].color, shades[1]);  // counter 31 mod 30
    // Colours by sector and by sub-sector: one palette entry per parent key.
    groups.SetColorMode(2);
    EXPECT_EQ(groups.PieItems()[0].color, g_groupPalette[0]);
    EXPECT_EQ(groups.PieItems()[10].color, g_groupPalette[1]);  // "120": key 12
    groups.SetColorMode(1);
    EXPECT_EQ(groups.PieItems()[10].color, g_groupPalette[0]);
}

TEST_F(GroupTest, RotationHitTestAndCommandsActOnTheSliceUnderTheMouse) {
    CGroupViewCore view(kGroupGroups, false);
    // The third and fourth rows from the end of the useful cases matter as much as the good ones:
    // 112 has a blank list id and 123 a negative one, while 111 and 211 can be opened.
    view.TakeReply(Breakdown({{"111", "111: Software", "25", "1", "70011", "", ""},
                              {"112", "Semiconductors", "25", "1", " ", "", ""},
                              {"123", "Hardware", "25", "1", "-1", "", ""},
                              {"211", "Banks", "25", "1", "70014", "", ""}}),
                   "Watch List");
    CISList pie;
    pie.m_instanceId = 7;
    pie.m_title = "Watch List";
    pv::gfx::ImageCanvas canvas(600, 400);
    GROUP_GEOMETRY g;
    // Painting fills the geometry that hit testing reads, so after a rotation the view must be
    // painted again before a point is looked up.
    PaintGroupView(canvas, view, 600, 400, &g);
    int x = 0, y = 0;
    ASSERT_TRUE(GroupItemPoint(g, 0, &x, &y));
    EXPECT_EQ(GroupHitTest(g, x, y), 0);
    EXPECT_EQ(GroupHitTest(g, 1, 1), -1);
    view.SetRotation(1);
    PaintGroupView(canvas, view, 600, 400, &g);
    // The first drawn item is now the last slice.
    ASSERT_TRUE(GroupItemPoint(g, 0, &x, &y));
    const int hit = GroupHitTest(g, x, y);
    // A hit is a drawn position, and the view turns it back into a slice. With four slices and a
    // rotation of 1, positions 0, 1, 2, 3 stand for slices 3, 0, 1, 2.
    EXPECT_EQ(view.SliceOfPieHit(hit), 3);
    GROUP_COMMAND cmd;
    ASSERT_TRUE(view.SelectedGroup(hit, pie, &cmd));
    // The call joins the pie list's instance id, 7, with the list id of the slice, 70014.
    EXPECT_EQ(cmd.reportCall, "list_sub_set(7,70014)");
    EXPECT_EQ(cmd.reportTitle, "Banks from Watch List");
    ASSERT_TRUE(view.EntireGroup(1, &cmd));
    EXPECT_EQ(cmd.loadListId, 70011);
    EXPECT_EQ(cmd.reportView, 1);
    // An empty list id is no list, and a negative one does nothing.
    GROUP_COMMAND none;
    // Position 2 is slice 1 with the blank id, and position 3 is slice 2 with -1. Both are refused
    // and the command is left unfilled.
    EXPECT_FALSE(view.SelectedGroup(2, pie, &none));
    EXPECT_FALSE(view.EntireGroup(3, &none));
    EXPECT_TRUE(none.reportCall.empty());
    ASSERT_TRUE(view.GroupChart(hit, &cmd));
    // The chart symbol is the category code, not the label.
    EXPECT_EQ(cmd.chartSymbol, "211");
    const GROUP_MENU_STATE s = view.MenuState(hit);
    EXPECT_EQ(s.chartText, "Display Banks Chart");
    EXPECT_EQ(s.selectedText, "Banks Members from Pie List");
    EXPECT_EQ(s.entireText, "Banks Group List");
    // The view shows component counts, so the item offers the other basis.
    EXPECT_EQ(s.recalcText, "Recalc Based on Mkt Cap");
    EXPECT_TRUE(s.bySubSectorEnabled);
}

TEST_F(GroupTest, TipsAndTheWeightBarChart) {
    CGroupViewCore view(kGroupSectors, false);
    view.m_vsMarket = false;
    view.TakeReply(Breakdown({{"1", "Technology", "60", "70", "", "50", "60"},
                              {"2", "Health Care", "40", "30", "", "40", "35"},
                              {"3", "Energy", "0", "0", "", "10", "5"}}),
                   "Watch List");
    EXPECT_FALSE(view.ToggleWeight());  // no market comparison
    // Knows a company name for Technology only; for an empty answer the tip falls back to the
    // slice's own label.
    auto company = [](const std::string& l) { return l == "Technology" ? std::string("Tech Index") : std::string(); };
    EXPECT_EQ(view.TipText(0, company), "Tech Index (Technology)\n (60.0%)");
    EXPECT_EQ(view.TipText(1, company), "Health Care  (40.0%)");
    view.m_vsMarket = true;
    // The comparison values came with the reply, so the switch needs no second one.
    ASSERT_TRUE(view.ToggleWeight());
    ASSERT_EQ(view.Bars().size(), 3u);
    // Descending by description: Technology, Health Care, Energy.
    EXPECT_EQ(view.Bars()[0].label, "Technology");
    // A bar is the list's share minus the market's: 60 - 50 = 10, 40 - 40 = 0 and 0 - 10 = -10.
    // Zero is still drawn in green; only the negative bar is red.
    EXPECT_EQ(view.Bars()[1].value, 0.0);
    EXPECT_EQ(view.Bars()[1].color, RGB(0, 128, 0));
    EXPECT_EQ(view.Bars()[2].color, RGB(128, 0, 0));
    // Bar tips use the category label and ignore the company lookup. A bar at zero shows its label
    // alone.
    EXPECT_EQ(view.TipText(0, company), "Technology Overweight 10.0%");
    EXPECT_EQ(view.TipText(1, company), "Health Care");
    EXPECT_EQ(view.TipText(2, company), "Energy Underweight -10.0%");
    EXPECT_EQ(view.GraphTitle(), "Watch List Sector Weightings vs SPX");
    EXPECT_EQ(view.MenuState(-1).weightText, "Sector Pie Chart");
    // The bar chart's chart command opens the bar's own category.
    GROUP_COMMAND cmd;
    ASSERT_TRUE(view.GroupChart(2, &cmd));
    EXPECT_EQ(cmd.chartSymbol, "3");
    EXPECT_TRUE(view.ToggleWeight());
    EXPECT_FALSE(view.m_weightMode);
}

TEST_F(GroupTest, MenuStatesByKind) {
    // No reply has been taken and -1 means no slice under the mouse, so these states come from the
    // view's kind, basis and colour mode alone.
    CGroupViewCore mkt(kGroupMktCap, true);
    const GROUP_MENU_STATE m = mkt.MenuState(-1);
    EXPECT_FALSE(m.recalcEnabled);
    EXPECT_FALSE(m.selectedEnabled || m.entireEnabled || m.chartEnabled || m.symbolsEnabled);
    EXPECT_FALSE(m.bySectorEnabled || m.bySubSectorEnabled);
    CGroupViewCore sub(kGroupSubSectors, true);
    sub.m_colorMode = 1;
    const GROUP_MENU_STATE s = sub.MenuState(-1);
    EXPECT_EQ(s.recalcText, "Recalc Based on Component Count");
    EXPECT_FALSE(s.selectedEnabled || s.entireEnabled);
    // Unlike the two list commands, the chart command stays enabled here without a slice.
    EXPECT_TRUE(s.chartEnabled);
    EXPECT_FALSE(s.bySubSectorEnabled);
    EXPECT_EQ(s.colorChecked, 1);
}

} // namespace
