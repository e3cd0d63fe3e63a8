// The leader board against the stand-in: a list's call names the list, the
// capitalisation group and the board's own server list, which the server
// fills with the leaders; a failed call keeps the rows of the last result;
// Browse List makes the leaders the active list and opens the first.
#include "shell/KestroApp.h"
#include "shell/LeaderBoard.h"
#include "tests/support/AppSessionSuite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Questions (whether to save a changed list) are answered No.
class LeaderBoardPeer : public pv::test::AppServicesSuite {
protected:
    LeaderBoardPeer() : AppServicesSuite(pv::IDNO) {}
    void SetUp() override {
        AppServicesSuite::SetUp();
        if (HasFatalFailure()) return;
        theApp.m_frame.showSymbolInChart = [this](const std::string& symbol, int id) { opened_.emplace_back(symbol, id); };
        standin_->ClearLog();
    }
    std::vector<std::string> Calls(const std::string& start) const {
        std::vector<std::string> out;
        for (const auto& r : standin_->Calls())
            if (r.call.rfind(start, 0) == 0) out.push_back(r.call);
        return out;
    }
    std::vector<std::pair<std::string, int>> opened_;
};

} // namespace

TEST_F(LeaderBoardPeer, MidCapLosersComeFromTheServerIntoTheBoardsOwnList) {
    leaderboard::Board board;
    EXPECT_FALSE(board.Loaded());
    board.Load(leaderboard::ItemData(2, 4));
    ASSERT_TRUE(board.Loaded());
    const int instance = board.ServerList().m_instanceId;
    ASSERT_GE(instance, 2);
    EXPECT_EQ(Calls("wp_view_leaderboard"),
              (std::vector<std::string>{"wp_view_leaderboard('LOSER','MIDCAP'," + std::to_string(instance) + ")"}));
    ASSERT_FALSE(board.Rows().empty());
    EXPECT_EQ(board.ServerList().m_count, static_cast<int>(board.Rows().size()));
    for (std::size_t i = 0; i < board.Rows().size(); ++i) {
        const auto& texts = board.Rows()[i].texts;
        EXPECT_EQ(texts[3].front(), '-') << texts[0];
        EXPECT_EQ(board.Ink(static_cast<int>(i)), leaderboard::kMaroon) << texts[0];
        EXPECT_FALSE(texts[1].empty());
        EXPECT_FALSE(texts[5].empty());
    }
    // A double click opens the row's chart with the security id of the result.
    board.OpenRow(0);
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0].first, board.Rows()[0].texts[0]);
    EXPECT_GT(opened_[0].second, 0);
}

TEST_F(LeaderBoardPeer, AGroupItemLoadsNothingAndAFailedCallKeepsTheLastRows) {
    leaderboard::Board board;
    board.Load(0);  // a group item carries no data
    EXPECT_TRUE(board.Loaded());
    EXPECT_TRUE(board.Rows().empty());
    board.Load(leaderboard::ItemData(1, 0));  // Large Cap, Most Active
    const auto rows = board.Rows();
    ASSERT_FALSE(rows.empty());
    ASSERT_TRUE(standin_->AddFault("iproc:status=500:count=4"));  // the list reset and the call, each tried twice
    board.Load(leaderboard::ItemData(3, 1));
    ASSERT_EQ(board.Rows().size(), rows.size());
    EXPECT_EQ(board.Rows()[0].texts, rows[0].texts);
    EXPECT_EQ(board.CurrentData(), leaderboard::ItemData(3, 1));
}

TEST_F(LeaderBoardPeer, BrowseListMakesTheLeadersTheActiveListAndOpensTheFirst) {
    leaderboard::Board board;
    EXPECT_FALSE(board.BrowseList());  // nothing shown yet
    board.Load(leaderboard::ItemData(1, 0));
    ASSERT_FALSE(board.Rows().empty());
    ASSERT_TRUE(board.BrowseList());
    EXPECT_EQ(theApp.m_activeList.m_count, static_cast<int>(board.Rows().size()));
    EXPECT_EQ(Calls("wp_work_list_merge").size(), 1u);
    ASSERT_FALSE(opened_.empty());
    EXPECT_EQ(opened_.back().first, board.Rows()[0].texts[0]);
}
