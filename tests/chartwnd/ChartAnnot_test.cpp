// The chart's annotation, trendline and markup commands and their dialogs
// without a toolkit or a server: the dialogs' decisions (price choices, the
// colour rule, the remembered icon, empty dates, link symbols), the number and
// letter markups, the tool toggles, the subscriber table's rows, and the
// commands that keep the chart's lists when the server cannot be reached.
#include "tests/chartwnd/support/ChartWndFixture.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "chart/ChartSettings.h"
#include "chartwnd/AnnotSubscribers.h"
#include "chartwnd/AnnotationDlg.h"
#include "chartwnd/ChartAnnotCmds.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartToolOps.h"
#include "chartwnd/ChartViewCore.h"
#include "chartwnd/StopLossDlg.h"
#include "chartwnd/TrendlineDlg.h"
#include "platform/gfx/GlyphLibrary.h"
#include "server/ResultSet.h"

#include <gtest/gtest.h>

#include <memory>

using chartwnd_test::ChartWndScope;

namespace {

// The document is declared before the view because the view is built from its address, and members
// are built in declaration order and destroyed in reverse. The constructor ends with a paint, as
// the tests read bar positions and the snap range from view.m_layout straight away. A failed load
// is reported with EXPECT, since gtest's ASSERT macros cannot be used in a constructor.
struct AnnotChart {
    CChartDoc doc;
    CChartViewCore view{&doc};
    AnnotChart() {
        view.OnCreate();
        view.Resize(640, 400);
        EXPECT_TRUE(doc.LoadSymbol("ZEL", -1));
        view.Paint();
    }
    CChartAnnotCmds& cmds() { return view.AnnotCmds(); }
};

// Style 6 is also what PlaceCharMarkup gives its markups. A server id goes only with a saved
// markup: 77 when saved is non-zero, otherwise 0. The caller moves the result into a chart's list,
// which then owns it.
std::unique_ptr<CTrendline> Markup(const char* note, int saved) {
    auto m = std::make_unique<CTrendline>();
    m->m_symbol = "ZEL";
    m->m_style = 6;
    m->m_note = note;
    m->m_saved = saved;
    m->m_serverId = saved ? 77 : 0;
    return m;
}

// Keeps a runner of a dialog class for the length of a test.
template <class Dialog>
struct RunnerScope {
    // The initializer copies the current runner before the body replaces it, so the destructor can
    // put it back. s_runner is static and shared by all dialogs of the class; without the restore
    // a runner would leak into later tests, along with its references to dead locals.
    explicit RunnerScope(std::function<int(Dialog&)> r) : saved(Dialog::s_runner) { Dialog::s_runner = std::move(r); }
    ~RunnerScope() { Dialog::s_runner = saved; }
    std::function<int(Dialog&)> saved;
};

} // namespace

TEST(AddTrendlineDialog, PriceChoicesFollowThePointsAndOkTakesAnotherPrice) {
    CAddTrendDlg dlg;
    EXPECT_TRUE(dlg.PriceChoices().empty());  // no price points: the row is hidden
    dlg.m_pricePointsGiven = 1;
    dlg.m_linePrice = 0.00005f;
    EXPECT_TRUE(dlg.PriceChoices().empty());
    // Two rows are computed rather than copied: Mid Range is (11 + 15) / 2 = 13.00 and Mid Pt is
    // (12.5 + 14) / 2 = 13.25.
    dlg.m_linePrice = 13.1f;
    dlg.m_lowRange = 11;
    dlg.m_highRange = 15;
    dlg.m_lowPoint = 12.5f;
    dlg.m_highPoint = 14;
    dlg.m_lastPoint = 13.75f;
    const std::vector<std::string> expected = {"13.10 - Line Price", "11.00 - Low Range", "15.00 - High Range",
                                               "13.00 - Mid Range",  "12.50 - Low Pt",    "14.00 - High Pt",
                                               "13.25 - Mid Pt",     "13.75 - Last Pt"};
    EXPECT_EQ(dlg.PriceChoices(), expected);

    struct Case {
        const char* text;
        float price;
        int changed;
    };
    // Text from the '-' on is dropped before the number is read, so "13.10 - Line Price" becomes
    // 13.10, equals the current price and does not count as a change. A text that gives no usable
    // number keeps 13.1 and leaves the changed flag at 0.
    const Case cases[] = {
        {"13.10 - Line Price", 13.1f, 0},  // left as it was
        {"12.50 - Low Pt", 12.5f, 1},
        {" 20 ", 20.0f, 1},                // typed
        {"abc", 13.1f, 0},                 // no number
        {"12x", 13.1f, 0},
        {"0.00001", 13.1f, 0},             // too small
        {"-5", 13.1f, 0},                  // cut before the '-': nothing left
        {"", 13.1f, 0},
    };
    for (const Case& c : cases) {
        // Each case works on a fresh copy, so a price accepted by one case is not the starting
        // price of the next.
        CAddTrendDlg d = dlg;
        d.Accept(0xFFFFFF, 0, c.text);
        EXPECT_FLOAT_EQ(d.m_linePrice, c.price) << c.text;
        EXPECT_EQ(d.m_priceChanged, c.changed) << c.text;
    }
}

TEST(AddTrendlineDialog, BlackMeansColourOneUnlessAutomaticAndSharingStaysInRange) {
    CAddTrendDlg dlg;
    EXPECT_EQ(dlg.AlertSelection(), 0);  // -1 shown as the first mode
    // A picked black (0) is stored as 1, because 0 is the value that stands for the automatic
    // colour.
    dlg.Accept(0, 1, "");
    EXPECT_EQ(dlg.m_colour, 1u);
    EXPECT_EQ(dlg.m_access, 1);
    dlg.m_autoColour = 1;
    EXPECT_FALSE(dlg.ColourEnabled());
    dlg.Accept(0, 3, "");
    EXPECT_EQ(dlg.m_colour, 0u);  // automatic
    EXPECT_EQ(dlg.m_access, 1);   // 3 is no sharing mode
    // Set directly, past the check in Accept: a value outside the modes selects no item instead of
    // a wrong one.
    dlg.m_access = 5;
    EXPECT_EQ(dlg.SharingSelection(), -1);
}

TEST(AddAnnotationDialog, RemembersTheIconKeepsTheDateWhenEmptyAndSplitsLinks) {
    // The remembered icon is static and outlives each dialog, so it is reset here and again at the
    // end to keep the tests independent of their order.
    CAddAnnDlg::s_lastIcon = 0;
    CAddAnnDlg first;
    EXPECT_EQ(first.Caption(), "Add Annotation");
    EXPECT_EQ(first.m_icon, 0);
    first.m_date = 20261105;
    first.Accept(7, 0, -1);  // empty date control, no valid access item
    EXPECT_EQ(first.m_date, 20261105);
    EXPECT_EQ(first.m_access, 0);
    first.Accept(7, 18991231, 2);
    EXPECT_EQ(first.m_date, 20261105);  // 31 December 1899 counts as empty
    EXPECT_EQ(first.m_access, 2);
    first.Accept(7, 20261110, 1);
    EXPECT_EQ(first.m_date, 20261110);
    CAddAnnDlg second;  // opened again in the same run
    // The 7 passed to first.Accept went into s_lastIcon, and the constructor of the second dialog
    // took it from there.
    EXPECT_EQ(second.m_icon, 7);
    second.m_addMode = 0;
    EXPECT_EQ(second.Caption(), "Modify Annotation");
    second.m_icon = -3;
    EXPECT_EQ(second.IconSelection(), 0);

    // Traced: commas and runs of spaces separate and leave no empty entries, "ibm" and "kalf" are
    // raised to capitals, the chart's own ZEL is left out, the mixed-case "Olbe" stays as typed,
    // and the second "kalf" is dropped as a duplicate.
    second.m_linkSymbols = "ibm, kalf  ZEL,,Olbe kalf";
    EXPECT_EQ(second.LinkedSymbols("ZEL"), (std::vector<std::string>{"IBM", "KALF", "Olbe"}));

    // without a session: the fixed access items
    const std::vector<ACCESS_ITEM> items = CAddAnnDlg::LoadAccessItems(nullptr);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[2].name, "Read Only");
    second.m_access = 2;
    EXPECT_EQ(second.AccessSelection(items), 2);
    second.m_access = 9;
    EXPECT_EQ(second.AccessSelection(items), -1);
    CAddAnnDlg::s_lastIcon = 0;
}

TEST(AddAnnotationDialog, IconListStopsAtTheFirstMissingGlyph) {
    EXPECT_EQ(CAddAnnDlg::IconCount(nullptr), 1);
    std::unique_ptr<pv::gfx::GlyphLibrary> glyphs = pv::gfx::GlyphLibrary::Open();
    if (!glyphs) GTEST_SKIP() << "glyph library not found";
    const int n = CAddAnnDlg::IconCount(glyphs.get());
    pv::gfx::Bitmap b;
    EXPECT_GT(n, 1);
    // Icon bitmaps are numbered from 100, so with n icons the last one is 100 + n - 1 and the next
    // must be missing. The exception is n == 100, where the count may stop although another glyph
    // follows.
    EXPECT_TRUE(glyphs->LoadBitmap(100 + n - 1, b));
    EXPECT_TRUE(n == 100 || !glyphs->LoadBitmap(100 + n, b));
    // a chart document draws its annotations with the program's library
    g_hGlyphLib = std::shared_ptr<pv::gfx::GlyphLibrary>(std::move(glyphs));
    EXPECT_EQ(CChartDoc().m_chart.m_glyphs, g_hGlyphLib.get());
    // The global took over ownership from the local pointer, so this reset also restores the state
    // other tests start from; a document made afterwards gets no glyphs.
    g_hGlyphLib.reset();
    EXPECT_EQ(CChartDoc().m_chart.m_glyphs, nullptr);
}

TEST(ChartDialogs, CancelLeavesTheMembersAndNoWindowMeansCancel) {
    CStopLossDlg stop;
    stop.m_percent = 20;
    EXPECT_EQ(stop.DoModal(), pv::IDCANCEL);  // nothing shows dialogs here
    {
        // The runner's edits reach the dialog only when it returns IDOK: here 5 is written and
        // cancelled, and stop still holds 20. The inner block ends this runner before the next one
        // is installed.
        RunnerScope<CStopLossDlg> scope([](CStopLossDlg& d) {
            d.m_percent = 5;
            return pv::IDCANCEL;
        });
        EXPECT_EQ(stop.DoModal(), pv::IDCANCEL);
        EXPECT_EQ(stop.m_percent, 20);
    }
    RunnerScope<CStopLossDlg> scope([](CStopLossDlg& d) {
        d.m_percent = 5;
        d.m_save = 1;
        return pv::IDOK;
    });
    EXPECT_EQ(stop.DoModal(), pv::IDOK);
    EXPECT_EQ(stop.m_percent, 5);
    EXPECT_EQ(stop.m_save, 1);
}

TEST(ChartAnnotCommands, NumberAndLetterCharacters) {
    // The ids form three runs: 34653 to 34661 give '1' to '9', so 34655 is '3'; 34663 to 34669
    // give A to F and X; 34670 to 34676 give the same in small letters. The ids just outside the
    // runs and the gap at 34662 give 0.
    const std::pair<int, char> cases[] = {{34653, '1'}, {34661, '9'}, {34663, 'A'}, {34668, 'F'}, {34669, 'X'},
                                          {34670, 'a'}, {34675, 'f'}, {34676, 'x'}, {34652, 0},   {34662, 0},
                                          {34677, 0}};
    for (const auto& [id, ch] : cases) EXPECT_EQ(CChartAnnotCmds::MarkupChar(id), ch) << id;
}

TEST(ChartAnnotCommands, PlacesANumberOrLetterOnlyWhileItsToolIsCurrent) {
    ChartWndScope scope;
    AnnotChart c;
    CChartAnnotCmds& cmds = c.cmds();
    const CChartLayout& lay = c.view.m_layout;
    const int bar = lay.m_lastBar - 5;
    // A point in the middle of the snap range, five bars before the last, so both the day and the
    // price of the new markup can be worked out from the layout.
    const pv::gfx::Point p{lay.BarToX(bar), (lay.m_snapTop + lay.m_snapBottom) / 2};
    cmds.mousePoint = [p] { return p; };
    g_config.SetChartTool(0);
    EXPECT_FALSE(cmds.PlaceCharMarkup(34669));
    // Tool 21 takes the numbers and tool 20 the letters; an id of the other group is refused and
    // adds nothing, which is why only two markups are counted below.
    g_config.SetChartTool(21);
    EXPECT_FALSE(cmds.PlaceCharMarkup(34669));  // a letter while the numbers are current
    ASSERT_TRUE(cmds.PlaceCharMarkup(34655));
    g_config.SetChartTool(20);
    ASSERT_TRUE(cmds.PlaceCharMarkup(34670));
    g_config.SetChartTool(0);
    const CTrendlineList& marks = c.doc.m_chart.m_markups;
    ASSERT_EQ(marks.size(), 2u);
    const CTrendline& three = *marks[0];
    EXPECT_EQ(three.m_note, "3");
    EXPECT_EQ(marks[1]->m_note, "a");
    EXPECT_EQ(three.m_style, 6);
    EXPECT_EQ(three.m_category, 9);
    EXPECT_EQ(three.m_intervalKind, 2);
    EXPECT_EQ(three.m_saved, 0);
    CKestroDay day;
    c.doc.m_chart.GetBarDate(day, 0, bar);
    EXPECT_EQ(three.m_startDay.GetYmd(), day.GetYmd());
    EXPECT_EQ(three.m_endDay.GetYmd(), day.GetYmd());
    // The price was derived from a whole pixel, so converting it back may differ by one. Start and
    // end agree in day and price because the markup marks a single point.
    EXPECT_NEAR(lay.ValueToY(three.m_startPrice), p.y, 1);
    EXPECT_FLOAT_EQ(three.m_endPrice, three.m_startPrice);
}

// The letter goes where its menu was opened (the view's context point); the
// context menu over it names it a text markup and Edit Markup Comment then
// opens the editor on it; over nothing the menu names nothing.
TEST(ChartAnnotCommands, TheContextMenuPicksTheTextMarkupUnderTheClick) {
    ChartWndScope scope;
    AnnotChart c;
    CChartAnnotCmds& cmds = c.cmds();
    const CChartLayout& lay = c.view.m_layout;
    const pv::gfx::Point p{lay.BarToX(lay.m_lastBar - 20), (lay.m_snapTop + lay.m_snapBottom) / 2};
    c.view.m_contextPoint = p;
    g_config.SetChartTool(20);
    ASSERT_TRUE(cmds.PlaceCharMarkup(34663));
    g_config.SetChartTool(0);
    c.view.Paint();
    // Cleared so that the check after PickForMenu proves the pick itself stores the clicked point.
    c.view.m_contextPoint = {};
    EXPECT_EQ(cmds.PickForMenu(p), CHART_MENU_INPUT::Under::TextMarkup);
    EXPECT_EQ(c.view.m_contextPoint.x, p.x);
    CHART_RECORD_STATE& st = RecordState(c.view);
    // selectedMarkup is an index into the markup list: 0 is the one just placed, -1 means none.
    EXPECT_EQ(st.selectedMarkup, 0);
    EXPECT_FALSE(st.annotationHit);
    OnAddAnnotation(c.view);
    EXPECT_TRUE(st.editorOpen);
    EXPECT_EQ(st.editingMarkup, 0);
    // Ends the edit before the next pick, so the second half starts without an open editor.
    CancelMarkupTextEdit(c.view);
    const pv::gfx::Point away{lay.BarToX(lay.m_firstBar + 3), lay.m_snapTop + 2};
    EXPECT_EQ(cmds.PickForMenu(away), CHART_MENU_INPUT::Under::None);
    EXPECT_EQ(st.selectedMarkup, -1);
    EXPECT_EQ(c.view.m_contextPoint.y, away.y);
}

TEST(ChartAnnotCommands, ToolTogglesAndTheirStates) {
    ChartWndScope scope;
    AnnotChart c;
    CChartAnnotCmds& cmds = c.cmds();
    std::vector<int> set;
    // The replacement hook must write the setting itself, as the toggles and their checked states
    // are tested through it; the list shows which commands went through the hook.
    cmds.setTool = [&](int mode) {
        set.push_back(mode);
        g_config.SetChartTool(mode);
    };
    g_config.SetChartTool(0);
    cmds.ToolCommand(34423);  // Markup Ellipse
    EXPECT_EQ(g_config.GetChartTool(), 13);
    EXPECT_TRUE(cmds.IsToolChecked(34423));
    EXPECT_FALSE(cmds.IsToolChecked(34421));
    // The same command again while its tool is current goes back to tool 0.
    cmds.ToolCommand(34423);
    EXPECT_EQ(g_config.GetChartTool(), 0);
    cmds.ToolCommand(34650);
    EXPECT_EQ(g_config.GetChartTool(), 21);

    // Add Trendline writes tool 1 straight into the settings, one line only
    int oneShot = 0;
    cmds.armOneShotTrendline = [&] { ++oneShot; };
    set.clear();
    cmds.ToolCommand(36802);
    EXPECT_EQ(g_config.GetChartTool(), 1);
    EXPECT_EQ(oneShot, 1);
    EXPECT_TRUE(set.empty());

    // the stop/loss tool is off on intraday views
    EXPECT_TRUE(cmds.IsToolEnabled(36904));
    c.view.m_layout.m_timeFrame = 3;
    EXPECT_FALSE(cmds.IsToolEnabled(36904));
    // A disabled command changes nothing: the tool is still the 1 set by Add Trendline.
    cmds.ToolCommand(36904);
    EXPECT_EQ(g_config.GetChartTool(), 1);
    c.view.m_layout.m_timeFrame = 0;

    // Gann days: on, then off empties the markers and closes the mini tables
    int closed = 0;
    c.view.m_closeMiniTables = [&] { ++closed; };
    cmds.ToolCommand(34188);
    EXPECT_EQ(g_config.GetChartTool(), 10);
    EXPECT_TRUE(cmds.IsToolChecked(34188));
    c.doc.m_chart.m_gannDays.push_back(GANN_DAY{});
    cmds.ToolCommand(34188);
    EXPECT_EQ(g_config.GetChartTool(), 0);
    EXPECT_TRUE(c.doc.m_chart.m_gannDays.empty());
    // One call for both commands: switching the tool on does not close the mini tables, only
    // switching it off does.
    EXPECT_EQ(closed, 1);
}

TEST(ChartAnnotCommands, WithoutTheServerNothingIsDroppedAndTheUserIsTold) {
    ChartWndScope scope;
    AnnotChart c;
    CChartAnnotCmds& cmds = c.cmds();
    CKestroChart& chart = c.doc.m_chart;
    // One entry in each list, so that a command that cleared its list without the server's consent
    // would show in the sizes below.
    chart.m_data.m_trendlines.push_back(std::make_unique<CTrendline>());
    chart.m_stopLosses.push_back(std::make_unique<CTrendline>());
    chart.m_markups.push_back(Markup("kept", 0));
    EXPECT_TRUE(cmds.CanDeleteChartTrendlines());
    EXPECT_TRUE(cmds.CanDeleteChartStopLoss());

    // the prompt first: "No" ends the command with nothing told
    g_config.SetStartupOption(6, 1, 0);
    std::vector<std::string> asked;
    int answer = pv::IDCANCEL;
    // The lambda reads answer by reference, so the test can turn "No" into "Yes" later without
    // installing another runner. It clears the ask-again box each time.
    RunnerScope<CMsgBoxPrompt> prompt([&](CMsgBoxPrompt& d) {
        asked.push_back(d.m_prompt);
        EXPECT_EQ(d.m_askAgain, 1);
        d.m_askAgain = 0;
        return answer;
    });
    cmds.DeleteChartTrendlines();
    EXPECT_EQ(asked, (std::vector<std::string>{"Delete all my trendlines for ZEL?"}));
    EXPECT_TRUE(scope.prompt.shown.empty());
    EXPECT_EQ(g_config.GetStartupOption(6), 1);  // "No" with the box cleared leaves it on
    answer = pv::IDOK;
    cmds.DeleteChartTrendlines();
    EXPECT_EQ(g_config.GetStartupOption(6), 0);  // "Yes" with the box cleared turns it off
    cmds.DeleteChartStopLoss();
    cmds.EraseMarkups();
    cmds.SaveMarkups();
    EXPECT_EQ(chart.m_data.m_trendlines.size(), 1u);
    EXPECT_EQ(chart.m_stopLosses.size(), 1u);
    ASSERT_EQ(chart.m_markups.size(), 1u);
    EXPECT_EQ(chart.m_markups[0]->m_saved, 0);
    // Four messages, in the order of the commands: trendlines, stop/loss lines, erasing markups,
    // saving markups. The cancelled first delete added none. The save message names the markup by
    // its text.
    ASSERT_EQ(scope.prompt.shown.size(), 4u);
    EXPECT_NE(scope.prompt.shown[0].find("trendlines of ZEL; they stay on the chart"), std::string::npos);
    EXPECT_NE(scope.prompt.shown[1].find("stop/loss lines of ZEL"), std::string::npos);
    EXPECT_NE(scope.prompt.shown[2].find("markups of ZEL"), std::string::npos);
    EXPECT_NE(scope.prompt.shown[3].find("Text: \"kept\""), std::string::npos);
    // The confirmed prompt turned option 6 off in the global settings; it is switched on again for
    // the tests that follow.
    g_config.SetStartupOption(6, 1, 0);
}

TEST(SubscriberTable, RowsWithIdsOrColoursThatAreNoNumbersAreLeftOut) {
    // The first line gives the delimiter and counts, the second the column names, then come four
    // rows. "1,2)" as a publisher id and "red" as a colour are no numbers, so those two rows are
    // skipped and counted; " 9 " is accepted despite its spaces.
    std::string text =
        "x;delimiter=~;field_count=6;row_count=4;\n"
        "category~publisher name~enabled~color~publisher_id~Cat ID\n"
        "Trendlines~Desk~Y~0~1~2\n"
        "Bad~Desk~y~255~1,2)~3\n"
        "Notes~Desk~n~255~2~ 9 \n"
        "Worse~Desk~y~red~2~4\n";
    std::unique_ptr<CResultSet> rs(ParseResultSetText(&text, 0));
    ASSERT_TRUE(rs);
    CSubscriberTable table;
    table.Read(*rs);
    ASSERT_EQ(table.m_rows.size(), 2u);
    EXPECT_EQ(table.m_skipped, 2);
    EXPECT_EQ(table.m_rows[0].category, "Trendlines");
    EXPECT_EQ(table.m_rows[0].enabled, 1);
    // Skipped rows leave no gap: index 1 is the "Notes" row, the third in the text.
    EXPECT_EQ(table.m_rows[1].categoryId, 9);
    EXPECT_EQ(table.m_rows[1].enabled, 0);
    EXPECT_EQ(CSubscriberTable::ColourText(0), "Default");
    EXPECT_EQ(CSubscriberTable::ColourText(255), "");
    EXPECT_EQ(table.Commit(nullptr, {0, 1}), 0);
}
