// The application's services over the server work lists against the
// stand-in: a server filter run into the active list (and one that fails on
// the server), and the "Load List" combo loading a stored list.
#include "shell/KestroApp.h"
#include "tests/platform_base/support/TempDir.h"
#include "shell/ListCombo.h"
#include "tests/support/AppSessionSuite.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

class AppServicesPeer : public pv::test::AppServicesSuite {
protected:
    void SetUp() override {
        AppServicesSuite::SetUp();
        if (HasFatalFailure()) return;
        // The list panes, as the main frame shows them.
        theApp.m_frame.setStatusPaneText = [this](int pane, const std::string& text, bool) { panes_[pane] = text; };
        theApp.m_frame.setListComboFile = [this](const std::string& name) { comboName_ = name; };
        // An active list of 30 securities of the stand-in.
        std::vector<std::string> symbols = StandinSymbols(30);
        ASSERT_EQ(symbols.size(), 30u);
        ASSERT_TRUE(theApp.m_activeList.AddSymbols(&symbols, true));
        theApp.m_activeList.m_title = "Thirty";
        theApp.m_activeList.m_count = 30;
        standin_->ClearLog();
    }
    // The first securities of the stand-in's database.
    std::vector<std::string> StandinSymbols(int count) {
        std::string call = "security_directory_find('TICKER','')";
        std::vector<std::string> out;
        int unused = 0;
        std::unique_ptr<CResultSet> set(theApp.m_server.QueryDataEx(call, &unused));
        for (int r = 0; set && r < set->GetStoredRowCount() && static_cast<int>(out.size()) < count; ++r)
            out.push_back(set->GetCell(r, 0));
        return out;
    }
    std::vector<std::string> SentCalls() const {
        std::vector<std::string> out;
        for (const auto& r : standin_->Calls()) out.push_back(r.call);
        return out;
    }
    std::map<int, std::string> panes_;
    std::string comboName_;
};

TEST_F(AppServicesPeer, ServerFilterMakesTheActiveList) {
    const int source = theApp.m_activeList.m_instanceId;
    EXPECT_EQ(theApp.RunServerFilter(1, "New 52-Week High", 0, 1), 1);
    const std::vector<std::string> sent = SentCalls();
    ASSERT_GE(sent.size(), 3u);
    const int result = theApp.m_activeList.m_instanceId;
    EXPECT_NE(result, source);
    EXPECT_EQ(sent[sent.size() - 3], "wp_work_filter_load(1)");
    EXPECT_EQ(sent[sent.size() - 2],
              "wp_work_filter_execute(NULL,'N'," + std::to_string(source) + "," + std::to_string(result) + ",'Y')");
    EXPECT_EQ(sent.back(), "wp_work_list_clear(0)");
    EXPECT_TRUE(theApp.m_activeList.m_modified);
    EXPECT_EQ(theApp.m_activeList.m_title, "Thirty - New 52-Week High");
    const int passed = theApp.m_activeList.m_count;
    EXPECT_GT(passed, 0);
    EXPECT_LT(passed, 30);
    ASSERT_EQ(answers_.shown.size(), 1u);
    EXPECT_EQ(answers_.shown[0], std::to_string(passed) + " Stocks passed the filter");
    EXPECT_EQ(panes_[136], "List " + std::to_string(passed));
    EXPECT_EQ(comboName_, "Thirty - New 52-Week High");
    // The new version of the active list is in its history.
    EXPECT_EQ(theApp.m_listHistory.Count(), 1);
}

TEST_F(AppServicesPeer, FailedFilterRunKeepsTheActiveList) {
    const CISList before = theApp.m_activeList;
    // Filter 99 loads but fails when it is executed.
    EXPECT_EQ(theApp.RunServerFilter(99, "Broken", 0, 1), 1);
    EXPECT_EQ(theApp.m_activeList.m_instanceId, before.m_instanceId);
    EXPECT_EQ(theApp.m_activeList.m_count, 30);
    EXPECT_EQ(theApp.m_activeList.m_title, "Thirty");
    ASSERT_EQ(answers_.shown.size(), 1u);
    EXPECT_NE(answers_.shown[0].find("Unable to run Broken on the server; the active list is unchanged."),
              std::string::npos);
    EXPECT_TRUE(panes_.empty());
    EXPECT_EQ(theApp.m_listHistory.Count(), 0);

    // A filter the server does not know is not loaded.
    answers_.shown.clear();
    standin_->ClearLog();
    EXPECT_EQ(theApp.RunServerFilter(12345, "Nothing", 0, 1), 1);
    ASSERT_EQ(answers_.shown.size(), 1u);
    EXPECT_EQ(answers_.shown[0], "Unable to load Nothing into work filter");
    for (const std::string& call : SentCalls()) EXPECT_EQ(call.find("work_filter_execute"), std::string::npos);
    EXPECT_EQ(theApp.m_activeList.m_count, 30);
}

TEST_F(AppServicesPeer, ComboLoadsAStoredListAsTheActiveList) {
    CListComboModel combo(theApp.MakeListComboHost());
    combo.DropDown();
    ASSERT_EQ(SentCalls().front(), "wp_doc_view('LIST',NULL,'N')");
    int tech = -1;
    for (size_t i = 0; i < combo.Items().size(); ++i)
        if (combo.Items()[i] == "Tech Leaders") tech = static_cast<int>(i);
    ASSERT_GT(tech, 0);
    EXPECT_EQ(combo.ListIdOfItem(tech), 14);

    standin_->ClearLog();
    // Nothing to ask about first (a changed list, stored or not, would be).
    theApp.m_activeList.m_modified = false;
    combo.SelectionChanged(tech);
    EXPECT_EQ(theApp.m_activeList.m_listId, 14);
    EXPECT_EQ(theApp.m_activeList.m_title, "Tech Leaders");
    EXPECT_EQ(theApp.m_activeList.m_access, 1);
    const std::vector<std::string> sent = SentCalls();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front().rfind("wp_work_list_load(", 0), 0u) << sent.front();
    EXPECT_EQ(comboName_, "Tech Leaders");

    // The list sets of the stand-in.
    const std::vector<LIST_SET_MENU_ITEM> menu = combo.SetMenu();
    ASSERT_EQ(menu.size(), 3u);
    EXPECT_EQ(menu[1].text, "My Lists");
    EXPECT_EQ(menu[2].text, "Sector Lists");
}

TEST_F(AppServicesPeer, ListFileBecomesTheActiveList) {
    const std::vector<std::string> symbols = StandinSymbols(33);
    ASSERT_EQ(symbols.size(), 33u);
    const std::string folder = pvtest::MakeTempFolder("pv_lstopen_");
    ASSERT_FALSE(folder.empty());
    const std::string path = std::string(folder) + "/Picks.LST";
    {
        std::ofstream out(path, std::ios::binary);
        out << "Three Picks Here\r\n" << symbols[30] << "\r\n" << symbols[31] << "\r\n" << symbols[32] << "\r\n"
            << symbols[31] << "\r\n";
    }
    int charts = 0;
    theApp.m_frame.createChart = [&] { ++charts; };
    const int before = theApp.m_activeList.m_instanceId;
    EXPECT_TRUE(theApp.OpenDocumentFile(path));
    EXPECT_NE(theApp.m_activeList.m_instanceId, before);
    EXPECT_EQ(theApp.m_activeList.m_count, 3);
    EXPECT_TRUE(theApp.m_activeList.m_modified);
    EXPECT_EQ(charts, 1);
    bool added = false;
    for (const std::string& call : SentCalls())
        added |= call == "wp_work_list_add(" + std::to_string(theApp.m_activeList.m_instanceId) + ", '~', '" +
                             symbols[30] + "~" + symbols[31] + "~" + symbols[32] + "')";
    EXPECT_TRUE(added);

    // Other files and empty lists open nothing.
    const CISList kept = theApp.m_activeList;
    EXPECT_FALSE(theApp.OpenDocumentFile(std::string(folder) + "/chart.ich"));
    {
        std::ofstream out(std::string(folder) + "/empty.lst", std::ios::binary);
        out << "Empty List Title\r\n";
    }
    EXPECT_FALSE(theApp.OpenDocumentFile(std::string(folder) + "/empty.lst"));
    EXPECT_FALSE(theApp.OpenDocumentFile(std::string(folder) + "/missing.lst"));
    EXPECT_EQ(theApp.m_activeList.m_instanceId, kept.m_instanceId);
    EXPECT_EQ(charts, 1);
    std::filesystem::remove_all(folder);
}

// The program's end logs off and then sends nothing: the list history's
// entries and the application's own lists, released after the logout, make
// no call and log on to no host again.
class AppExitPeer : public AppServicesPeer {};

TEST_F(AppExitPeer, NothingGoesOutAfterTheLogout) {
    CISList earlier;
    earlier.EnsureInstance();
    ASSERT_GE(earlier.m_instanceId, 0);
    theApp.m_listHistory.Push(earlier);
    earlier.m_instanceId = -1; // the history's entry holds it now
    ASSERT_GE(theApp.m_activeList.m_instanceId, 0);
    standin_->ClearLog();
    theApp.ExitInstance();
    theApp.m_activeList.ReleaseInstance(); // as the application object's end does
    theApp.m_workList.ReleaseInstance();
    const auto requests = standin_->Requests();
    ASSERT_FALSE(requests.empty());
    for (const auto& r : requests)
        EXPECT_NE(r.path.find("/logout?"), std::string::npos) << r.method << " " << r.path << " " << r.call;
}

} // namespace

// Charts browse the active list through these two (Space, Browse Fwd/Bkwd):
// each step walks the list's server cursor and names the symbol and its
// position in the list pane's title.
TEST_F(AppServicesPeer, BrowseWalksTheActiveList) {
    std::vector<std::pair<std::string, int>> titles;
    theApp.m_frame.setListViewTitle = [&](const std::string& s, int position) { titles.emplace_back(s, position); };
    std::string first, second, back;
    int id1 = -1, id2 = -1, idBack = -1;
    EXPECT_EQ(theApp.BrowseNext(&first, &id1), first);
    ASSERT_FALSE(first.empty());
    theApp.BrowseNext(&second, &id2);
    ASSERT_FALSE(second.empty());
    EXPECT_NE(second, first);
    EXPECT_GE(id1, 0);
    EXPECT_NE(id1, id2);
    theApp.BrowsePrevious(&back, &idBack);
    EXPECT_EQ(back, first) << "a step back returns to the previous symbol";
    EXPECT_EQ(idBack, id1);
    ASSERT_EQ(titles.size(), 3u);
    EXPECT_EQ(titles[0].first, first);
    EXPECT_EQ(titles[1].first, second);
    EXPECT_EQ(titles[1].second, titles[0].second + 1);
    EXPECT_EQ(titles[2].second, titles[0].second);
}
