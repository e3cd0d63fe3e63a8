// The financial statements pane's core against the stand-in: a company's
// statements by year and by quarter (its restated and missing periods),
// hiding, showing and merging items on the server, and the dividend
// history: an edit, a new row and a deletion written and read back, and a
// refusal reported.
#include "fundamentals/FundSplit.h"
#include "tests/support/LoggedOnPeer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

class FundamentalsPeer : public LoggedOnPeer {
protected:
    void SetUp() override {
        LoggedOnPeer::SetUp();
        FUND_SERVICES s = FundServerServices(server);
        s.message = [this](const std::string& text) { messages.push_back(text); };
        pane = std::make_unique<CFundSplitCore>(s);
        pane->OnCreate(0);
    }
    int CountSent(const std::string& call) const {
        int n = 0;
        for (const auto& r : standin_->Calls())
            if (r.call == "wp_" + call) ++n;
        return n;
    }
    int RowOf(const std::string& tag) const {
        for (int r = 1; r <= pane->View().Rows(); ++r)
            if (pane->View().Cell(r, 0) == tag) return r;
        return 0;
    }
    std::unique_ptr<CFundSplitCore> pane;
    std::vector<std::string> messages;
};

} // namespace

TEST_F(FundamentalsPeer, StatementsByYearAndQuarter) {
    pane->m_cik = "0000001001";
    pane->Rebuild();
    pane->LoadXbrl("ZEL", 1);
    EXPECT_EQ(CountSent("xbrl(1001,'IS','12M',NULL,1)"), 1);
    const CFundViewCore& v = pane->View();
    ASSERT_EQ(v.Rows(), 9);
    EXPECT_EQ(v.Cell(1, 0), "Revenues");
    EXPECT_EQ(v.Cols(), 10);  // six years in a grid of ten columns
    EXPECT_EQ(v.Cell(0, 1).size(), 2u);
    EXPECT_FALSE(v.Cell(1, 6).empty());
    EXPECT_TRUE(v.Cell(1, 7).empty());
    // The cost of revenue lacks a period: five values.
    const int cost = RowOf("CostOfRevenue");
    ASSERT_GT(cost, 0);
    EXPECT_FALSE(v.Cell(cost, 5).empty());
    EXPECT_TRUE(v.Cell(cost, 6).empty());
    // Earnings per share in three decimals, the margin in one.
    EXPECT_EQ(v.Style(RowOf("EarningsPerShareBasic"), 1), 3);
    EXPECT_EQ(v.Style(RowOf("GrossMargin"), 1), 1);
    EXPECT_EQ(v.Style(1, 1), 0);  // the restated revenue keeps whole numbers
    // The revenue row is charted in thousands or millions, oldest first.
    const CFundGraph& g = pane->Chart().m_graph;
    EXPECT_EQ(g.m_title, "Revenues - Annual");
    ASSERT_EQ(g.Indexes(), 10);
    ASSERT_TRUE(g.Value(0, 4));
    EXPECT_LT(*g.Value(0, 4), 1000.0);
    EXPECT_EQ(g.Label(9), v.Cell(0, 1));

    // Quarterly: twenty periods, headed year-quarter; the balance sheet by point in time.
    pane->OnTimeFrame(1, "ZEL", 1);
    EXPECT_EQ(CountSent("xbrl(1001,'IS','3M',NULL,1)"), 1);
    EXPECT_EQ(v.Cols(), 20);
    EXPECT_NE(v.Cell(0, 1).find('-'), std::string::npos);
    pane->ShowXbrlStatement("BS");
    EXPECT_EQ(CountSent("xbrl(1001,'BS','PIT',NULL,1)"), 1);
    EXPECT_EQ(v.Rows(), 7);
    // Without a CIK the server finds the company by symbol.
    pane->m_cik.clear();
    pane->ShowXbrlStatement("OR");
    EXPECT_EQ(CountSent("xbrl(fn_get_cik('ZEL'),'OR','3M',NULL,1)"), 1);
    EXPECT_EQ(v.Rows(), 3);
    EXPECT_TRUE(messages.empty());
}

TEST_F(FundamentalsPeer, HiddenAndMergedItemsComeFromTheServer) {
    pane->m_cik = "0000001002";
    pane->Rebuild();
    pane->LoadXbrl("OLBE", 2);
    ASSERT_EQ(pane->View().Rows(), 9);
    pane->View().m_selectedRows = {RowOf("GrossMargin"), RowOf("NetIncomeLoss")};
    pane->HideRows(true);
    EXPECT_EQ(pane->View().Rows(), 7);
    pane->LoadXbrl("OLBE", 2);
    EXPECT_EQ(pane->View().Rows(), 7);
    EXPECT_EQ(RowOf("GrossMargin"), 0);
    pane->ShowAllFields();
    EXPECT_EQ(pane->View().Rows(), 9);
    // Merging: the row with the first value is kept and refetched.
    pane->View().m_selectedRows = {RowOf("CostOfRevenue"), RowOf("GrossProfit")};
    pane->MergeFields();
    EXPECT_EQ(CountSent("xbrl_map_tag(1002, 'IS', 'GrossProfit', 'CostOfRevenue')"), 1);
    EXPECT_EQ(CountSent("xbrl(1002,'IS','12M','CostOfRevenue',NULL)"), 1);
    // The kept row now has a value in every period.
    for (int c = 1; c <= 6; ++c) EXPECT_FALSE(pane->View().Cell(RowOf("CostOfRevenue"), c).empty()) << c;
    pane->LoadXbrl("OLBE", 2);
    EXPECT_EQ(RowOf("GrossProfit"), 0);
    pane->Rebuild();
    pane->LoadXbrl("OLBE", 2);
    EXPECT_EQ(pane->View().Rows(), 9);
    EXPECT_TRUE(messages.empty());
    // A refused update is reported: a merge of a tag the statement lacks.
    pane->View().SetCell(1, 0, "NoSuchTag");
    pane->View().m_selectedRows = {1, 2};
    pane->MergeFields();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("refused"), std::string::npos);
}

TEST_F(FundamentalsPeer, DividendEditsAreWrittenAndReadBack) {
    pane->DividendReset();  // no security yet: nothing to reset
    pane->LoadDividends("ZEL", 1);
    pane->DividendReset();
    CFundViewCore& v = pane->View();
    ASSERT_GE(v.Rows(), 12);
    const int amount = pane->FindColumn("Amount");
    const int type = pane->FindColumn("Type");
    ASSERT_GT(amount, 0);
    ASSERT_EQ(pane->FindColumn("Ex-Date"), 3);
    EXPECT_EQ(pane->Chart().m_graph.Indexes(), v.Rows() - 1);  // the split is not charted
    for (int r = 1; r <= v.Rows(); ++r) ASSERT_FALSE(v.Cell(r, 1).empty());
    // An edit of the newest dividend.
    int row = 1;
    while (row <= v.Rows() && v.Cell(row, type) != "CASH") ++row;
    const std::string exDate = v.Cell(row, 3);
    v.SetCell(row, amount, "1.2345");
    pane->OnCellChanged(row, amount);
    pane->OnEditEnded();
    EXPECT_EQ(v.Cell(row, 3), exDate);
    EXPECT_EQ(std::atof(v.Cell(row, amount).c_str()), 1.2345);
    // A new row, written by F5.
    const int before = v.Rows();
    pane->AddRow();
    v.SetCell(before + 1, amount, "0.5");
    pane->OnCellChanged(before + 1, amount);
    v.SetCell(before + 1, 3, "2031-01-15");
    pane->OnCellChanged(before + 1, 3);
    pane->OnEditEnded();
    EXPECT_EQ(v.Rows(), before + 1);  // not written yet
    pane->OnRefreshKey();
    ASSERT_EQ(v.Rows(), before + 1);
    EXPECT_EQ(v.Cell(1, 3), "2031-01-15");  // newest first
    // Deleted again.
    v.m_selectedRows = {1};
    pane->DeleteRows();
    EXPECT_EQ(v.Rows(), before);
    EXPECT_NE(v.Cell(1, 3), "2031-01-15");
    EXPECT_TRUE(messages.empty());
    // A currency the server does not know: refused, and the user is told.
    const int currency = pane->FindColumn("Currency");
    ASSERT_GT(currency, 0);
    v.SetCell(row, currency, "XXX");
    pane->OnCellChanged(row, currency);
    pane->OnRefreshKey();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("refused"), std::string::npos);
    pane->DividendReset();
    EXPECT_EQ(v.Rows(), before);
}
