// The list history commands against the stand-in: the export writes the
// stored list's history (its call, the file's form), does nothing for a list
// that is not stored, says what the server answered for a list it does not
// know and for a list without history, writes nothing when the file is not
// chosen and says when the file cannot be written; the current list history's report window asks for its
// call and leaves no request behind.
#include "commands/ListHistory.h"

#include "shell/KestroApp.h"
#include "chartwnd/DocTemplates.h"
#include "platform/base/Prompt.h"
#include "reports/Report.h"
#include "reports/ReportGrid.h"
#include "server/ResultSet.h"
#include "tests/support/PromptAnswers.h"
#include "tests/platform_base/support/TempDir.h"
#include "tests/support/StandinSuite.h"
#include "tests/ui/support/StandinSession.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

class ListHistoryPeer : public pv::test::StandinSuite {
protected:
    void SetUp() override {
        ASSERT_TRUE(standin_ && standin_->Running());
        uitest::LogOnToStandin(*standin_);
        old_ = pv::SetPrompt(&answers_);
        theApp.m_activeList = CISList();
    }
    void TearDown() override {
        theApp.m_activeList.ReleaseInstance();
        theApp.m_activeList = CISList();
        pv::SetPrompt(old_);
        theApp.m_server.Logoff();
    }
    int Sent(const std::string& prefix) const {
        int n = 0;
        for (const pv::test::StandinRequest& r : standin_->Calls())
            n += r.call.rfind(prefix, 0) == 0;
        return n;
    }
    // A host whose file chooser answers `path` and remembers what it proposed.
    appcmd::LIST_HISTORY_HOST Host(const std::string& path) {
        appcmd::LIST_HISTORY_HOST h;
        h.choosePath = [this, path](const std::string& proposed) {
            proposed_ = proposed;
            return path;
        };
        return h;
    }
    pv::test::Answers answers_;
    pv::Prompt* old_ = nullptr;
    std::string proposed_;
    pvtest::TempDir dir_;
};

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(ListHistoryPeer, ExportWritesTheStoredListsHistory) {
    ASSERT_TRUE(theApp.m_activeList.Load(14, true)); // "Tech Leaders", with a daily history
    const std::string path = dir_ / "tech.txt";
    ASSERT_TRUE(appcmd::ExportListHistory(Host(path)));
    EXPECT_EQ(Sent("wp_view_list_history_by_list(14)"), 1);
    EXPECT_EQ(proposed_, "Tech Leaders History.txt");
    std::string call = "view_list_history_by_list(14)";
    std::unique_ptr<CResultSet> reply(theApp.m_server.QueryData(call));
    ASSERT_TRUE(reply);
    ASSERT_GT(reply->GetStoredRowCount(), 20);
    EXPECT_EQ(ReadWhole(path), ExportTextOf(*reply));
    EXPECT_TRUE(answers_.shown.empty());
}

TEST_F(ListHistoryPeer, AListWithoutHistoryIsToldAndNoFileAskedFor) {
    ASSERT_TRUE(theApp.m_activeList.Load(15, true)); // "Old Ideas" keeps no history
    EXPECT_FALSE(appcmd::ExportListHistory(Host(dir_ / "old.txt")));
    EXPECT_TRUE(proposed_.empty());
    ASSERT_EQ(answers_.shown.size(), 1u);
    EXPECT_EQ(answers_.shown[0], "The server holds no history of the list Old Ideas.");
}

TEST_F(ListHistoryPeer, ExportStopsWhereTheUserOrTheServerOrTheFileDoes) {
    // not bound to a stored list: nothing is asked
    EXPECT_FALSE(appcmd::ExportListHistory(Host(dir_ / "none.txt")));
    EXPECT_EQ(Sent("wp_view_list_history_by_list"), 0);
    EXPECT_TRUE(proposed_.empty());
    // a list the server does not know: its answer is shown, no file asked for
    theApp.m_activeList.m_listId = 999999;
    EXPECT_FALSE(appcmd::ExportListHistory(Host(dir_ / "unknown.txt")));
    ASSERT_EQ(answers_.shown.size(), 1u);
    EXPECT_NE(answers_.shown[0].find("999999"), std::string::npos) << answers_.shown[0];
    EXPECT_TRUE(proposed_.empty());
    // the file chooser cancelled: nothing written, nothing said
    ASSERT_TRUE(theApp.m_activeList.Load(12, true));
    EXPECT_FALSE(appcmd::ExportListHistory(Host("")));
    EXPECT_EQ(answers_.shown.size(), 1u);
    // a folder that does not exist
    const std::string bad = dir_ / "missing/history.txt";
    EXPECT_FALSE(appcmd::ExportListHistory(Host(bad)));
    ASSERT_EQ(answers_.shown.size(), 2u);
    EXPECT_EQ(answers_.shown[1], "Unable to open file " + bad + ".");
    struct stat st {};
    EXPECT_NE(::stat(bad.c_str(), &st), 0);
}

TEST_F(ListHistoryPeer, CurrentListHistoryHandsItsCallToTheReportWindow) {
    std::string seenCall, seenTitle;
    g_docTemplates.RegisterAll();
    DOC_TEMPLATE* report = g_docTemplates.Find(130);
    ASSERT_NE(report, nullptr);
    report->open = [&](const std::string&) {
        seenCall = g_reportRequest.call;
        seenTitle = g_reportRequest.title;
        return true;
    };
    bool maximised = false;
    appcmd::DOC_OPEN_HOST host;
    host.childActive = [] { return false; };
    host.maximiseActive = [&] { maximised = true; };
    EXPECT_EQ(appcmd::OpenCurrentListHistory(host), appcmd::DocOpen::Opened);
    report->open = nullptr;
    EXPECT_EQ(seenCall, "list_history_current");
    EXPECT_EQ(seenTitle, "Current List History");
    EXPECT_TRUE(maximised);
    EXPECT_TRUE(g_reportRequest.call.empty());
    EXPECT_TRUE(g_reportRequest.title.empty());
    // the call itself is one the server answers with report rows
    std::string call = seenCall;
    std::unique_ptr<CResultSet> rows(theApp.m_server.QueryData(call));
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->GetColumnName(0), "security_id");
    EXPECT_GT(rows->GetStoredRowCount(), 20);
}

} // namespace
