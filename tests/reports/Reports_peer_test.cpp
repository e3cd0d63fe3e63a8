// Server reports against the stand-in: a report of three views opens three
// tabs over one list copy; columns are added, removed, moved and filtered; a
// view is saved and opened again; the combo's entries; custom reports and
// holdings as query calls; closing every tab releases every instance.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "lists/ISList.h"
#include "reports/ReportCombo.h"
#include "reports/ReportDoc.h"
#include "server/KestroServer.h"
#include "server/ResultSet.h"
#include "tests/lists/support/ListSets.h"

namespace {

using Calls = std::vector<std::string>;

// Gives each test an active list of four securities on the server; the row counts of 4 expected
// below come from it.
class ReportsPeer : public pv::test::ListStandinSuite {
protected:
    void SetUp() override {
        pv::test::ListStandinSuite::SetUp();
        std::vector<std::string> symbols{"ZEL", "OLBE", "KALF", "K00001"};
        ASSERT_TRUE(active.AddSymbols(&symbols, true));
        // Drops the calls made while the list was filled, so that Sent() starts with the test's
        // own calls.
        standin_->ClearLog();
    }
    // Reads the ids of the instances the server holds from the reply to this call. A null reply
    // gives an empty vector, as the loop tests the pointer before each row.
    std::vector<int> Instances() {
        std::string call = "work_list_clear(0)";
        std::unique_ptr<CResultSet> t(server.Query(call, 0));
        std::vector<int> out;
        for (int r = 0; t && r < t->GetStoredRowCount(); ++r) out.push_back(std::stoi(t->GetField(r, "instance_id")));
        return out;
    }
    bool SentStartsWith(const std::string& prefix) const {
        for (const std::string& c : Sent())
            if (c.rfind(prefix, 0) == 0) return true;
        return false;
    }
    // Takes the earliest match in sending order. With no match it returns an empty string, so a
    // comparison with the expected call fails and shows the difference.
    std::string FirstSent(const std::string& prefix) const {
        for (const std::string& c : Sent())
            if (c.rfind(prefix, 0) == 0) return c;
        return {};
    }
    // The column's numbers descend; cells without a value come last.
    static void ExpectDescending(const CReportGrid& g, int col) {
        // Set at the first blank cell; a number found after that fails the test. For 5, 3, blank,
        // 2 the last row is reported. Blank cells never reach std::stod, which would throw on
        // them.
        bool empty = false;
        for (int r = 0; r < g.Rows(); ++r) {
            if (g.Raw(r, col).empty()) {
                empty = true;
                continue;
            }
            EXPECT_FALSE(empty) << "row " << r;
            if (r > 0 && !g.Raw(r - 1, col).empty()) EXPECT_GE(std::stod(g.Raw(r - 1, col)), std::stod(g.Raw(r, col)));
        }
    }
    CISList active;
};

TEST_F(ReportsPeer, ThreeViewsOpenThreeTabsOverOneListCopy) {
    CISReport report;
    report.Load(server, 7, -1);
    EXPECT_EQ(report.m_title, "Momentum Leaders");
    EXPECT_EQ(report.m_rights, 1);
    CISReportDoc doc;
    doc.Create(report, REPORT_REQUEST(), "Active");
    // From here the document has a list instance of its own, apart from the active list; its id is
    // kept below to recognise it in the call sent.
    doc.CopyList(active);
    ASSERT_TRUE(doc.m_views.several);
    EXPECT_EQ(doc.TabNames(), (std::vector<std::string>{"Overview", "Prices", "Volume"}));
    EXPECT_EQ(doc.m_listCopy.m_count, 4);
    const int copy = doc.m_listCopy.m_instanceId;
    CReportTab first(&doc, 0), second(&doc, 1);
    first.Load(active.m_instanceId);
    ASSERT_EQ(first.m_grid.Rows(), 4);
    EXPECT_EQ(first.m_grid.Header(0), "Ticker");
    EXPECT_EQ(first.m_grid.Format(2).kind, COLUMN_FORMAT::Fixed);  // "Last"
    // The active list changes; the later tab still runs over the copy.
    std::vector<std::string> one{"ZEL"};
    ASSERT_TRUE(active.AddSymbols(&one, true));
    standin_->ClearLog();
    second.Load(active.m_instanceId);
    EXPECT_EQ(second.m_grid.Rows(), 4);
    // Load was given the active list's id, yet the third argument sent is the copy's. The fourth
    // is the tab's own result instance, so two tabs over one copy do not share their results.
    EXPECT_EQ(FirstSent("wp_report_open"), "wp_report_open(7,1," + std::to_string(copy) + "," +
                                               std::to_string(second.ResultInstance()) + ",1,'Y')");
    // Sorted on the server: the "Prices" view descends by % Ch 1 Dy.
    const int pct = 7;
    EXPECT_EQ(second.m_grid.Header(pct), "% Ch 1 Dy");
    ExpectDescending(second.m_grid, pct);
}

TEST_F(ReportsPeer, ColumnsAreAddedRemovedMovedAndFiltered) {
    CISReport report;
    // Report -1 is opened with NULL for the view. No list was copied into this document, so the
    // call carries the active list's own id.
    report.m_reportId = -1;
    CISReportDoc doc;
    doc.Create(report, REPORT_REQUEST(), "Active");
    CReportTab tab(&doc, 0);
    tab.Load(active.m_instanceId);
    const int result = tab.ResultInstance();
    ASSERT_GT(result, 0);
    EXPECT_EQ(Sent().at(1), "wp_report_open(-1, NULL, " + std::to_string(active.m_instanceId) + ", " +
                                std::to_string(result) + ", 1, 'Y')");
    const int before = tab.m_grid.Columns();
    // New columns go to the end in the order given: 41 lands at index `before`, 127 at `before +
    // 1`.
    tab.AddColumns({41, 127});
    ASSERT_EQ(tab.m_grid.Columns(), before + 2);
    EXPECT_EQ(tab.m_grid.Header(before), "Mkt Cap (mil)");
    EXPECT_EQ(tab.m_grid.Format(before).kind, COLUMN_FORMAT::Dollars);
    EXPECT_TRUE(tab.m_changed);
    // Removing two: the rightmost first.
    standin_->ClearLog();
    // The indices refer to the grid as it is now. Taking index 1 out first would shift the last
    // column from `before + 1` to `before`, and the second index would miss it; so 127 is sent
    // ahead of column 0.
    tab.RemoveColumns({1, before + 1});
    const Calls removed = Sent();
    ASSERT_EQ(removed.size(), 2u);
    EXPECT_EQ(removed[0], "wp_report_modify_column(" + std::to_string(result) + ",127,0,0,'','','','','')");
    EXPECT_EQ(removed[1], "wp_report_modify_column(" + std::to_string(result) + ",0,0,0,'','','','','')");
    EXPECT_EQ(tab.m_grid.Columns(), before);
    // The definitions must keep one row per grid column, since later commands look up the column
    // by its place.
    ASSERT_EQ(tab.Definitions()->GetStoredRowCount(), before);
    // Moving "Vol" to the first place.
    standin_->ClearLog();
    ASSERT_EQ(tab.m_grid.Header(4), "Vol");
    // Columns 4 to 4, a block of one, go to place 0. The call names the column by its id, 6, not
    // its place, and has NULL as its last argument for a move to the front.
    tab.MoveColumns(4, 4, 0);
    EXPECT_EQ(Sent(), (Calls{"wp_report_move_column(" + std::to_string(result) + ",6,NULL)"}));
    EXPECT_EQ(tab.Definitions()->GetField(0, "report_column_desc"), "Vol");
    // A percent filter is sent with the decimals it needs and read back.
    standin_->ClearLog();
    // The user types percents, the server holds fractions: -12.5 goes out as -0.125 and comes back
    // as "-12.50" with two decimals.
    tab.ApplyFilter({{"% Ch 1 Dy", "-12.5", ""}});
    EXPECT_TRUE(SentStartsWith("wp_report_modify_column(" + std::to_string(result) + ",26,0,"));
    bool sentFraction = false;
    // The condition may stand in any of the calls sent, so all are searched and the results
    // joined.
    for (const std::string& c : Sent()) sentFraction |= c.find("'>=','-0.125'") != std::string::npos;
    EXPECT_TRUE(sentFraction);
    const std::vector<FILTER_CONDITION> shown = tab.FilterConditions();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].min, "-12.50");
    // The filter acts when the report runs again.
    tab.ApplyFilter({{"Last", "100", "1000"}});
    tab.Run();
    // "Last" is column 2 by now: removing index 1 left Ticker, Last, and moving "Vol" to the front
    // made it Vol, Ticker, Last.
    for (int r = 0; r < tab.m_grid.Rows(); ++r) EXPECT_GE(std::stod(tab.m_grid.Raw(r, 2)), 100.0);  // Vol, Ticker, Last
}

TEST_F(ReportsPeer, AViewIsSavedAndOpenedAgain) {
    // The process id and a random number keep this view apart from ones that earlier runs saved
    // under the same report.
    const std::string name = "Peer View " + std::to_string(::getpid()) + "-" + std::to_string(rand());
    CISReport report;
    report.Load(server, 1, -1);
    CISReportDoc doc;
    doc.Create(report, REPORT_REQUEST(), "Active");
    CReportTab tab(&doc, 0);
    tab.Load(active.m_instanceId);
    tab.AddColumns({80});
    std::vector<std::string> names;
    // Returns the values the save starts from and fills `names` with the columns to sort by. Save
    // is later given both these and the chosen values.
    const CReportTab::SAVE_VALUES start = tab.SaveStart(&names);
    ASSERT_FALSE(names.empty());
    CReportTab::SAVE_VALUES chosen = start;
    chosen.name = name;
    // A sort key is an index into `names`. Column 80, added just above, is the last entry.
    chosen.sortKey[0] = static_cast<int>(names.size()) - 1;  // by RS Rank, descending
    chosen.ascending[0] = false;
    standin_->ClearLog();
    EXPECT_EQ(tab.Save(start, chosen), name);
    EXPECT_FALSE(tab.m_changed);
    EXPECT_TRUE(SentStartsWith("wp_report_save(" + std::to_string(tab.ResultInstance()) + ",'" + name + "',0,0,0,0)"));
    // Opened again by its views: the new view with its columns and sort key.
    CISReport again;
    again.Load(server, 1, -1);
    CISReportDoc doc2;
    doc2.Create(again, REPORT_REQUEST(), "Active");
    doc2.CopyList(active);
    ASSERT_TRUE(doc2.m_views.several);
    const auto& views = doc2.m_views.views;
    // The new view's place among the report's views is not known beforehand, so it is found by its
    // name; its offset in the vector is then the view index the tab needs.
    const auto it = std::find_if(views.begin(), views.end(), [&](const s_IR_VIEWINFO& v) { return v.description == name; });
    ASSERT_NE(it, views.end());
    CReportTab reopened(&doc2, static_cast<int>(it - views.begin()));
    reopened.Load(active.m_instanceId);
    const int rank = reopened.m_grid.Columns() - 1;
    EXPECT_EQ(reopened.m_grid.Header(rank), "RS Rank");
    ExpectDescending(reopened.m_grid, rank);
}

TEST_F(ReportsPeer, TheComboSkipsTheUntitledRowAndLoadsByIdThen) {
    CReportComboModel combo(&server);
    combo.Fill();
    const auto& e = combo.Entries();
    ASSERT_GE(e.size(), 4u);
    EXPECT_EQ(e[0], " <default report>");
    EXPECT_EQ(std::count(e.begin(), e.end(), "(untitled)"), 0);
    // The lower-case prefix finds "Momentum Leaders", so the search ignores case and returns the
    // entry's index.
    EXPECT_EQ(combo.FindPrefix("momentum"), static_cast<int>(std::find(e.begin(), e.end(), "Momentum Leaders") - e.begin()));
    CISReport report;
    report.m_viewId = 3;  // an earlier choice's view
    standin_->ClearLog();
    // Entry 2 is the first titled report, while row 0 is the untitled one.
    EXPECT_EQ(combo.Choose(2, 0, &report), CReportComboModel::Choice::OpenWindow);
    EXPECT_EQ(report.m_title, e[2]);
    EXPECT_EQ(report.m_viewId, -1);
    const Calls sent = Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0], "wp_report_view(-1)");
    // A report of the views that name no list over an empty active list.
    const int hidden = combo.FindPrefix("Hidden Views");
    // Checked before use, as the index goes straight into Choose.
    ASSERT_GE(hidden, 0);
    EXPECT_EQ(combo.Choose(hidden, 4, &report), CReportComboModel::Choice::OpenWindow);
}

TEST_F(ReportsPeer, HiddenViewsOpenAsOneView) {
    CISReport report;
    report.Load(server, 9, -1);
    CISReportDoc doc;
    doc.Create(report, REPORT_REQUEST(), "Active");
    EXPECT_FALSE(doc.m_views.several);
    // Without several views to show, the single tab takes the report's own title in place of a
    // view's.
    EXPECT_EQ(doc.TabNames(), (std::vector<std::string>{"Hidden Views"}));
    CReportTab tab(&doc, 0);
    tab.Load(active.m_instanceId);
    EXPECT_EQ(tab.m_grid.Rows(), 4);
}

TEST_F(ReportsPeer, CustomReportsAndHoldingsAnswerTables) {
    // With every argument NULL the call answers the catalogue of custom reports; its "params"
    // column names, separated by commas, the parameters a report takes.
    std::string call = "custom_report_view(NULL,NULL,NULL,NULL,NULL,NULL)";
    std::unique_ptr<CResultSet> catalogue(server.QueryData(call));
    ASSERT_NE(catalogue, nullptr);
    ASSERT_GE(catalogue->GetStoredRowCount(), 3);
    EXPECT_EQ(catalogue->GetField(0, "params"), "security_id,trade_date,end_date");
    // Report 1 is run for one security, whose id the server looks up from the ticker inside the
    // call. The dates are yyyymmdd; November 2026 has 21 weekdays, so more than ten rows is a
    // loose lower bound.
    call = "custom_report_view(1, fn_get_security_id('ZEL'), NULL, NULL, 20261101, 20261130)";
    std::unique_ptr<CResultSet> history(server.QueryData(call));
    ASSERT_NE(history, nullptr);
    EXPECT_GT(history->GetStoredRowCount(), 10);
    EXPECT_EQ(history->GetField(0, "ticker"), "ZEL");
    call = "view_institutional_holdings(3,NULL,NULL)";
    std::unique_ptr<CResultSet> holdings(server.Query(call, 21));
    ASSERT_NE(holdings, nullptr);
    EXPECT_GT(holdings->GetStoredRowCount(), 0);
    EXPECT_GE(holdings->FindColumn("cik"), 0);
}

TEST_F(ReportsPeer, ClosingTheTabsReleasesEveryInstance) {
    // Instances that exist before the test are noted, so only those opened inside the block count.
    const std::vector<int> before = Instances();
    {
        CISReport report;
        report.Load(server, 7, -1);
        CISReportDoc doc;
        doc.Create(report, REPORT_REQUEST(), "Active");
        doc.CopyList(active);
        // Declared after the document they point to, so the tabs are destroyed before it when the
        // block ends.
        CReportTab a(&doc, 0), b(&doc, 2);
        a.Load(active.m_instanceId);
        b.Load(active.m_instanceId);
        // Three more: the document's list copy and one result for each of the two loaded tabs. The
        // view that no tab opened adds none.
        EXPECT_EQ(Instances().size(), before.size() + 3);
    }
    // Compares the ids themselves, not just their number, so an instance released in place of
    // another would show.
    EXPECT_EQ(Instances(), before);
}

} // namespace
