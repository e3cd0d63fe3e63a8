// The application's commands against the stand-in: Tag All and the five
// work-list operations over the server instances, each kind of active file
// saved and opened again, and a save the server refuses stopping the action
// that asked for it (the exit's question, Reset Files) with nothing lost.
#include "commands/AppCommands.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "series/ChartMacro.h"
#include "server/ResultSet.h"
#include "tests/platform_base/support/TempDir.h"
#include "tests/support/AppSessionSuite.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

class AppCommandsPeer : public pv::test::AppServicesSuite {
protected:
    void SetUp() override {
        AppServicesSuite::SetUp();
        if (HasFatalFailure()) return;
        theApp.m_frame.setStatusPaneText = [this](int pane, const std::string& text, bool) { panes_[pane] = text; };
        theApp.m_workList = CISList();
        option_ = g_config.GetStartupOption(2);
        g_config.SetStartupOption(2, 1, 0);
    }
    void TearDown() override {
        g_config.SetStartupOption(2, option_, 0);
        theApp.m_workList.ReleaseInstance();
        theApp.m_workList = CISList();
        AppServicesSuite::TearDown();
    }
    // The active list holding `symbols` in an instance of its own.
    void FillActive(std::vector<std::string> symbols) {
        ASSERT_TRUE(theApp.m_activeList.AddSymbols(&symbols, true));
        theApp.m_activeList.m_count = static_cast<int>(symbols.size());
    }
    std::vector<std::string> Symbols(const CISList& list) {
        std::string call = "work_list_view(" + std::to_string(list.m_instanceId) + ",0,0)";
        std::unique_ptr<CResultSet> set(theApp.m_server.QueryData(call));
        std::vector<std::string> out;
        for (int r = 0; set && r < set->GetStoredRowCount(); ++r) out.push_back(set->GetField(r, "Ticker"));
        return out;
    }
    std::map<int, std::string> panes_;
    int option_ = 0;
};

TEST_F(AppCommandsPeer, TagAllPutsEverySecurityIntoTheActiveList) {
    std::string call = "security_directory_find('TICKER','')";
    std::unique_ptr<CResultSet> all(theApp.m_server.QueryData(call));
    ASSERT_TRUE(all);
    ASSERT_TRUE(appcmd::TagAllSymbols());
    EXPECT_GT(theApp.m_activeList.m_count, 10);
    EXPECT_EQ(theApp.m_activeList.m_count, static_cast<int>(Symbols(theApp.m_activeList).size()));
    EXPECT_EQ(panes_[136], "List " + std::to_string(theApp.m_activeList.m_count));
    EXPECT_EQ(theApp.m_listHistory.Count(), 1);
}

// Merge, Extract, Load, Common and Clear, with the work list sharing the
// active list's instance at first: the merge gives it one of its own.
TEST_F(AppCommandsPeer, WorkListOperations) {
    FillActive({"ZEL", "TRIB", "KAMA"});
    theApp.m_workList.m_instanceId = theApp.m_activeList.m_instanceId;
    ASSERT_TRUE(appcmd::WorkListMerge());
    EXPECT_NE(theApp.m_workList.m_instanceId, theApp.m_activeList.m_instanceId);
    EXPECT_EQ(theApp.m_workList.m_count, 3);
    EXPECT_EQ(panes_[139].find("3") != std::string::npos, true) << panes_[139];

    // The active list becomes ZEL alone; Extract takes it out of the work list.
    theApp.m_activeList.Reset(2);
    FillActive({"ZEL"});
    ASSERT_TRUE(appcmd::WorkListExtract());
    EXPECT_EQ(Symbols(theApp.m_workList), (std::vector<std::string>{"TRIB", "KAMA"}));

    // Common with a list of TRIB and ZEL keeps TRIB.
    theApp.m_activeList.Reset(2);
    FillActive({"TRIB", "ZEL"});
    ASSERT_TRUE(appcmd::WorkListCommon());
    EXPECT_EQ(Symbols(theApp.m_activeList), (std::vector<std::string>{"TRIB"}));
    EXPECT_EQ(theApp.m_activeList.m_count, 1);

    // Load: the active list becomes the work list's symbols.
    ASSERT_TRUE(appcmd::WorkListLoad());
    EXPECT_EQ(Symbols(theApp.m_activeList), (std::vector<std::string>{"TRIB", "KAMA"}));
    EXPECT_EQ(theApp.m_activeList.m_count, 2);
    EXPECT_NE(theApp.m_workList.m_instanceId, theApp.m_activeList.m_instanceId);

    ASSERT_TRUE(appcmd::WorkListClear());
    EXPECT_TRUE(Symbols(theApp.m_workList).empty());
    EXPECT_EQ(Symbols(theApp.m_activeList).size(), 2u);  // the active list keeps its symbols
}

// Each kind of active file saved and opened again: the list on the server,
// the local list, the custom filter, the report format and the chart macro
// through their files.
TEST_F(AppCommandsPeer, ActiveFilesSavedAndOpenedAgain) {
    FillActive({"ZEL", "TRIB"});
    theApp.m_activeList.m_title = "Saved Pair";
    theApp.m_activeList.m_modified = true;
    theApp.m_frame.saveListDialog = [](CSaveListModel* d) {
        d->m_title = "Saved Pair";
        d->m_name.clear();
        return true;
    };
    ASSERT_TRUE(theApp.SaveActiveList());
    const int id = theApp.m_activeList.m_listId;
    EXPECT_GT(id, 0);
    EXPECT_FALSE(theApp.m_activeList.m_modified);
    CISList reopened;
    ASSERT_TRUE(reopened.Load(id, true));
    EXPECT_EQ(Symbols(reopened), (std::vector<std::string>{"ZEL", "TRIB"}));
    reopened.ReleaseInstance();

    pvtest::TempDir dir;
    const std::string saved = g_config.GetDocumentsPath();
    // the local list (its settings' rules are the list's own business)
    theApp.m_localList.m_useListRules = false;
    theApp.m_localList.ResetContents();
    theApp.m_localList.AddSymbol("ZEL");
    theApp.m_localList.AddSymbol("KAMA");
    ASSERT_TRUE(theApp.m_localList.SaveFile(dir / "pair.lst"));
    // the custom filter (one range over field 3)
    theApp.m_activeCustomFilter.ResetContents();
    theApp.m_activeCustomFilter.SetTitle("Ranged");
    ASSERT_TRUE(theApp.m_activeCustomFilter.SaveFile(dir / "ranged.cfi"));
    // the report format
    theApp.m_reportFormat.ResetContents();
    theApp.m_reportFormat.m_listName = "pair";
    ASSERT_TRUE(theApp.m_reportFormat.SaveFile(dir / "pair.rpt"));
    // the chart macro through the save command's steps
    g_chartMacro.ResetContents();
    ASSERT_TRUE(appcmd::SaveChartMacroTo(dir / "daily"));
    EXPECT_EQ(g_config.GetChartMacro(), dir / "daily.CHM");

    theApp.m_localList.ResetContents();
    theApp.m_activeCustomFilter.ResetContents();
    theApp.m_reportFormat.ResetContents();
    std::vector<std::string> steps;
    appcmd::FILE_SET_HOST host;
    host.runCustomFilter = [&] { steps.push_back("custom"); };
    host.defaultReport = [&] { steps.push_back("report"); };
    host.updateChartWindows = [&](int code) { steps.push_back("charts " + std::to_string(code)); };
    host.setMacroComboFile = [&](const std::string& name) { steps.push_back("macro " + name); };
    EXPECT_TRUE(appcmd::OpenFileSet({dir / "pair.rpt", dir / "daily.CHM", dir / "ranged.cfi", dir / "pair.lst"},
                                    host));
    EXPECT_EQ(steps, (std::vector<std::string>{"custom", "macro daily", "charts 0", "report"}));
    EXPECT_EQ(theApp.m_localList.m_symbols, (std::vector<std::string>{"ZEL", "KAMA"}));
    EXPECT_EQ(theApp.m_activeCustomFilter.GetTitle(), "ranged");
    EXPECT_EQ(theApp.m_reportFormat.m_listName, "pair");
    EXPECT_EQ(g_chartMacro.m_path, dir / "daily.CHM");
    EXPECT_TRUE(answers_.shown.empty()) << answers_.shown.front();
    EXPECT_EQ(std::string(g_config.GetDocumentsPath()), dir.Path() + "/");
    g_config.m_documentsPath = saved;
    theApp.m_localList.ResetContents();
    theApp.m_localList.m_useListRules = true;
    g_chartMacro.ResetContents();
    g_config.SetChartMacro("", 0);
}

// The server refuses the save (the list it names is not there): the save
// question stops the exit and Reset Files, and the list keeps its symbols.
TEST_F(AppCommandsPeer, RefusedSaveStopsTheExitAndResetFiles) {
    FillActive({"ZEL", "TRIB"});
    theApp.m_activeList.m_title = "Unsaved";
    theApp.m_activeList.m_modified = true;
    theApp.m_frame.saveListDialog = [](CSaveListModel* d) {
        d->m_listId = 99999;  // no such list on the server
        return true;
    };
    EXPECT_FALSE(theApp.SaveActiveList());
    answers_.shown.clear();
    EXPECT_FALSE(theApp.SaveModifiedListAndMacro());  // the exit's question
    ASSERT_FALSE(answers_.shown.empty());
    EXPECT_EQ(answers_.shown.front(), "Current Stock List has changed.  Save Stock List?");
    const int instance = theApp.m_activeList.m_instanceId;
    theApp.OnResetFiles();
    EXPECT_EQ(theApp.m_activeList.m_instanceId, instance);
    EXPECT_TRUE(theApp.m_activeList.m_modified);
    EXPECT_EQ(Symbols(theApp.m_activeList), (std::vector<std::string>{"ZEL", "TRIB"}));
}

// A filter whose save the server refuses stays changed; a name and a
// description with quotes reach the server whole.
TEST_F(AppCommandsPeer, FilterSaveKeepsItsChangeWhenRefusedAndQuotesItsTexts) {
    theApp.EnsureFilterCatalog();
    std::string clear = "work_filter_clear(1)";
    delete theApp.FilterQuery()(clear);
    theApp.m_activeFilter.m_serverId = 424242;  // saved before, but not loaded in the work filter
    theApp.m_activeFilter.m_modified = true;
    theApp.m_frame.saveFilterDialog = [](SAVE_FILTER_VALUES* v) {
        v->name = "O'Neil";
        v->description = "It's \"new\"";
        return true;
    };
    EXPECT_FALSE(theApp.SaveActiveFilter());
    EXPECT_TRUE(theApp.m_activeFilter.m_modified);

    theApp.m_activeFilter.m_serverId = 0;  // a new filter
    standin_->ClearLog();
    EXPECT_TRUE(theApp.SaveActiveFilter());
    EXPECT_FALSE(theApp.m_activeFilter.m_modified);
    std::string sent;
    for (const auto& r : standin_->Calls())
        if (r.call.find("filter_set_properties(") != std::string::npos) sent = r.call;
    EXPECT_NE(sent.find("'O\\'Neil'"), std::string::npos) << sent;
    std::string docs = "doc_view('FILTER',1,'N')";
    std::unique_ptr<CResultSet> set(theApp.FilterQuery()(docs));
    bool listed = false;
    for (int r = 0; set && r < set->GetStoredRowCount(); ++r)
        listed |= set->GetField(r, "Filter Title") == "It's \"new\"" && set->GetField(r, "Filter Name") == "O'Neil";
    EXPECT_TRUE(listed);
    theApp.m_activeFilter.ResetContents();
}

}  // namespace
