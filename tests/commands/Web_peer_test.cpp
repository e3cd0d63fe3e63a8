// Web links, feedback and the user profile against the stand-in: a link
// added, changed and deleted through the dialog's model as OK sends it; a
// feedback report sent, listed and answered; the workstation's contact
// details read, edited and read back. Texts with quotes and backslashes
// arrive as typed. The suite's cases share one server and user: each works
// on what it made itself.
#include "commands/Feedback.h"
#include "commands/UserProfile.h"
#include "commands/WebLinks.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "server/CallBuilder.h"
#include "server/ResultSet.h"
#include "tests/support/AppSessionSuite.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class WebPeer : public pv::test::AppSessionSuite {
protected:
    void TearDown() override {
        AppSessionSuite::TearDown();
        g_config.m_webLinks.clear();
        g_config.m_webLinkDelimiters.clear();
        g_config.m_webLinkText.clear();
        g_config.m_enableWebLink = 0;
    }
    std::unique_ptr<CResultSet> Bookmarks() {
        std::string call = CallBuilder("lookup").Str("User Bookmarks").Text();
        return std::unique_ptr<CResultSet>(theApp.m_server.Query(call, kServerData));
    }
    // The row of the link whose caption is `caption`, -1 when none.
    static int RowOf(const CResultSet& set, const std::string& caption) {
        for (int r = 0; r < set.GetStoredRowCount(); ++r)
            if (set.GetField(r, "caption") == caption) return r;
        return -1;
    }
    std::unique_ptr<CResultSet> Reports() {
        std::string call = BuildCall("bug_list_view", "KESTRO");
        return std::unique_ptr<CResultSet>(theApp.m_server.Query(call, kServerLogon));
    }
};

TEST_F(WebPeer, ALinkIsAddedChangedAndDeleted) {
    const std::string caption = "Pat's \\ quotes";
    const std::string url = "https://q.example/x?s=#ticker#&n='1'";
    weblinks::CWebLinksModel model;
    std::vector<std::string> rows;
    auto reply = Bookmarks();
    ASSERT_TRUE(reply);
    model.Load(reply.get(), &rows);
    const size_t before = rows.size();

    // A new row; chosen, given a caption, delimiter and both switches.
    rows.push_back(url);
    model.OnAdded(static_cast<int>(before), url);
    model.Select(static_cast<int>(before));
    model.m_caption = caption;
    model.m_delimiter = "#";
    model.m_onBrowse = 1;
    model.m_display = 1;
    model.StoreFields();
    weblinks::CommitWebLinks(theApp.m_server, model, rows, 1);
    EXPECT_EQ(g_config.m_webLinks.back(), url);
    EXPECT_EQ(g_config.m_webLinkDelimiters.back(), "#");

    reply = Bookmarks();
    ASSERT_TRUE(reply);
    int row = RowOf(*reply, caption);
    ASSERT_GE(row, 0);
    EXPECT_EQ(reply->GetField(row, "url"), url);
    EXPECT_EQ(reply->GetField(row, "delimit"), "#");
    EXPECT_EQ(reply->GetField(row, "on_browse"), "y");
    EXPECT_EQ(reply->GetField(row, "display"), "y");

    // Loaded again: the new link is renamed and no longer opened on browse.
    rows.clear();
    model.Load(reply.get(), &rows);
    int index = -1;
    for (size_t i = 0; i < model.m_records.size(); ++i)
        if (model.m_records[i].caption == caption) index = static_cast<int>(i);
    ASSERT_GE(index, 0);
    model.Select(index);
    model.m_caption = caption + " 2";
    model.m_onBrowse = 0;
    model.Select(-1);
    weblinks::CommitWebLinks(theApp.m_server, model, rows, 1);
    reply = Bookmarks();
    row = RowOf(*reply, caption + " 2");
    ASSERT_GE(row, 0);
    EXPECT_EQ(reply->GetField(row, "on_browse"), "n");
    EXPECT_EQ(RowOf(*reply, caption), -1);

    // Deleted: the server's list no longer has it.
    rows.clear();
    model.Load(reply.get(), &rows);
    for (size_t i = 0; i < model.m_records.size(); ++i)
        if (model.m_records[i].caption == caption + " 2") index = static_cast<int>(i);
    model.OnDeleted(index);
    rows.erase(rows.begin() + index);
    weblinks::CommitWebLinks(theApp.m_server, model, rows, 1);
    reply = Bookmarks();
    EXPECT_EQ(RowOf(*reply, caption + " 2"), -1);
    EXPECT_EQ(static_cast<size_t>(reply->GetStoredRowCount()), before);
}

TEST_F(WebPeer, ALinkOfAnotherIdIsNotChanged) {
    // An id the user does not own is refused by the server: nothing changes.
    weblinks::CBookmarkInfo link;
    link.id = 999999;
    link.caption = "Not mine";
    std::string call = weblinks::BookmarkSetCall(link, "http://x.example/");
    theApp.m_server.Update(call, kServerData);
    auto reply = Bookmarks();
    ASSERT_TRUE(reply);
    EXPECT_EQ(RowOf(*reply, "Not mine"), -1);
    std::string remove = weblinks::BookmarkDeleteCall(999999);
    theApp.m_server.Update(remove, kServerData);
}

TEST_F(WebPeer, AReportIsSentListedAndAnswered) {
    auto topics = std::unique_ptr<CResultSet>([] {
        std::string call = BuildCall("bug_list_cat_view");
        return theApp.m_server.Query(call, kServerLogon);
    }());
    ASSERT_TRUE(topics);
    ASSERT_GT(topics->GetStoredRowCount(), 1);

    // No reports yet is no reply at all.
    auto before = Reports();
    const int count = before ? before->GetStoredRowCount() : 0;
    feedback::FEEDBACK_REPORT report;
    report.category = 3;  // a chart problem without a subject: the symbol is the subject
    report.symbol = "ZEL";
    report.comment = "The 'last' bar \\ is wrong";
    report.priority = 2;
    feedback::SendReport(theApp.m_server, report, feedback::Sender::StatusList);

    auto after = Reports();
    ASSERT_TRUE(after);
    ASSERT_EQ(after->GetStoredRowCount(), count + 1);
    const int row = count;
    EXPECT_EQ(after->GetField(row, "Bug Description"), "ZEL");
    EXPECT_EQ(after->GetField(row, "Bug Comment"), report.comment);
    EXPECT_EQ(after->GetField(row, "Status"), "Open");
    EXPECT_EQ(after->GetColumnName(0), "ID");
    const int id = feedback::ReportId(*after, row);
    ASSERT_GT(id, 0);

    std::string answer = feedback::ResponseCall(id, "Fixed; it's \"done\"", feedback::AssigneeCode(2), 3);
    std::unique_ptr<CResultSet>(theApp.m_server.Query(answer, kServerLogon));
    auto answered = Reports();
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->GetField(row, "Bug Response"), "Fixed; it's \"done\"");
    EXPECT_EQ(feedback::StatusIndex(answered->GetField(row, "Status")), 3);
}

TEST_F(WebPeer, TheProfileRoundTrips) {
    const int wid = theApp.m_server.m_workstationId;
    ASSERT_GT(wid, 0);
    userprofile::USER_PROFILE typed;
    typed.fullName = "Pat O'Brien \\ Jr";
    typed.email = "pat@example.com";
    typed.phone = "555-0100";
    typed.mobile = "555-0199";
    typed.imType = "MSN";
    typed.screenName = "pat'); drop--";
    EXPECT_EQ(userprofile::RunUserProfile(theApp.m_server, wid,
                                          [&](userprofile::USER_PROFILE& p) {
                                              p = typed;
                                              return true;
                                          }),
              userprofile::ProfileRun::Saved);
    userprofile::USER_PROFILE read;
    EXPECT_EQ(userprofile::RunUserProfile(theApp.m_server, wid,
                                          [&](userprofile::USER_PROFILE& p) {
                                              read = p;
                                              return false;  // Cancel: nothing is sent
                                          }),
              userprofile::ProfileRun::Cancelled);
    EXPECT_EQ(read.fullName, typed.fullName);
    EXPECT_EQ(read.email, typed.email);
    EXPECT_EQ(read.phone, typed.phone);
    EXPECT_EQ(read.mobile, typed.mobile);
    EXPECT_EQ(read.imType, "MSFT");  // the server's word for it
    EXPECT_EQ(read.screenName, typed.screenName);
    // Another workstation's details are refused.
    EXPECT_EQ(userprofile::RunUserProfile(theApp.m_server, wid + 1, [](userprofile::USER_PROFILE&) { return true; }),
              userprofile::ProfileRun::NoServer);
}

} // namespace
