// A ".lst" file handed over by a later start becomes the active list on the
// stand-in: its symbols are uploaded into the active list's instance; a file
// that cannot be read, is no regular file or holds no symbol is reported
// (before the changed list is asked about) and sends nothing.
#include "shell/FrameMessages.h"
#include "shell/KestroApp.h"
#include "lists/ISList.h"
#include "server/KestroServer.h"
#include "tests/platform_base/support/TempDir.h"
#include "tests/support/StandinSuite.h"
#include "support/StandinSession.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

namespace {

class FrameHandOverPeer : public pv::test::StandinSuite {
protected:
    void SetUp() override {
        uitest::LogOnToStandin(*standin_);
        services.server = &theApp.m_server;
        services.activeList = &list;
        services.message = [this](const std::string& text) { messages.push_back(text); };
        services.updateListCaptions = [this] { ++captions; };
    }
    void TearDown() override {
        list.ReleaseInstance();
        theApp.m_server.Logoff();
    }
    std::vector<std::string> CallTexts() const { return uitest::CallTexts(*standin_); }

    pvtest::TempDir dir;
    CISList list;
    ListHandOverServices services;
    std::vector<std::string> messages;
    int captions = 0;
};

TEST_F(FrameHandOverPeer, ListFileBecomesTheActiveList) {
    const std::string path = dir.Path() + "/Tech Leaders.LST";
    pvtest::WriteFile(path, "Tech Leaders list\r\nTRIB\r\nAJZ\r\nTRIB\r\n");
    std::string handed;
    ASSERT_EQ(HandOverDocument("\"" + path + "\"", &handed), HandOverKind::List);
    ASSERT_TRUE(LoadHandedOverList(handed, services));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(captions, 1);
    EXPECT_TRUE(list.m_modified);
    EXPECT_EQ(list.m_name, "Tech Leaders"); // the document title: its file name
    ASSERT_GE(list.m_instanceId, 2);
    const std::string id = std::to_string(list.m_instanceId);
    const auto calls = CallTexts();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[calls.size() - 3], "wp_work_list_clear(" + id + ")");
    EXPECT_EQ(calls[calls.size() - 2].rfind("wp_work_list_add(" + id, 0), 0u);
    EXPECT_NE(calls[calls.size() - 2].find("TRIB~AJZ"), std::string::npos);
    EXPECT_EQ(calls.back(), "wp_work_list_clear(0)");
    // The symbols are on the server, once each.
    std::vector<std::string> symbols;
    ASSERT_EQ(theApp.m_server.GetWorkListSymbols(&symbols, list.m_instanceId), 1);
    EXPECT_EQ(symbols, (std::vector<std::string>{"TRIB", "AJZ"}));
}

TEST_F(FrameHandOverPeer, UnreadableOrEmptyFilesAreReportedAndSendNothing) {
    const std::string empty = dir.Path() + "/empty.lst";
    pvtest::WriteFile(empty, "Nothing in this list\r\n\r\n");
    const std::string fifo = dir.Path() + "/pipe.lst";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(LoadHandedOverList(dir.Path() + "/missing.lst", services));
    EXPECT_FALSE(LoadHandedOverList(fifo, services));
    EXPECT_FALSE(LoadHandedOverList(dir.Path(), services));
    EXPECT_FALSE(LoadHandedOverList(empty, services));
    EXPECT_EQ(messages, (std::vector<std::string>{kTextCannotOpenList, kTextCannotOpenList, kTextCannotOpenList,
                                                  kTextNoSymbolsInList}));
    // The file is read before the save question: one without a symbol is
    // told and the changed list is not asked about; a refused question
    // stops a good list before anything is sent.
    int asked = 0;
    services.saveChangedList = [&asked] {
        ++asked;
        return false;
    };
    EXPECT_FALSE(LoadHandedOverList(empty, services));
    EXPECT_EQ(asked, 0);
    const std::string good = dir.Path() + "/good.lst";
    pvtest::WriteFile(good, "TRIB\r\n");
    EXPECT_FALSE(LoadHandedOverList(good, services));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(messages.size(), 5u);
    EXPECT_EQ(messages.back(), kTextNoSymbolsInList);
    EXPECT_TRUE(CallTexts().empty());
    EXPECT_EQ(list.m_instanceId, -1);
    EXPECT_EQ(captions, 0);
}

// The file becomes a new version of the active list in an instance of its
// own: the old instance is kept while the list history holds it, released
// when nothing does; it is never emptied.
TEST_F(FrameHandOverPeer, TheOldActiveListIsReleasedOnlyWhenNothingHoldsIt) {
    CKestroServer* previous = CISList::SetServer(&theApp.m_server);
    const std::string path = dir.Path() + "/picks.lst";
    pvtest::WriteFile(path, "TRIB\r\nAJZ\r\n");
    for (const bool held : {true, false}) {
        ASSERT_TRUE(list.Load(14, true));
        const int old = list.m_instanceId;
        std::vector<std::string> before;
        ASSERT_EQ(theApp.m_server.GetWorkListSymbols(&before, old), 1);
        services.instanceInUse = [&](int instance) { return held && instance == old; };
        int charts = 0;
        services.openChart = [&] { ++charts; };
        standin_->ClearLog();
        ASSERT_TRUE(LoadHandedOverList(path, services));
        EXPECT_NE(list.m_instanceId, old);
        EXPECT_EQ(list.m_count, 2);
        EXPECT_EQ(charts, 1);
        const auto calls = CallTexts();
        const std::string id = std::to_string(old);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "wp_work_list_clear(" + id + ")"), 0);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "wp_work_list_reset(" + id + ")"), held ? 0 : 1) << held;
        if (held) {
            std::vector<std::string> after;
            ASSERT_EQ(theApp.m_server.GetWorkListSymbols(&after, old), 1);
            EXPECT_EQ(after, before);
            CISList keeper;
            keeper.m_instanceId = old; // released with the keeper
        }
        list.ReleaseInstance();
    }
    CISList::SetServer(previous);
}

// Cancel during the upload: the active list stays as it was and the fresh
// instance goes back to the server.
TEST_F(FrameHandOverPeer, CancelledUploadLeavesTheActiveListAndReleasesTheCopy) {
    CKestroServer* previous = CISList::SetServer(&theApp.m_server);
    const std::string path = dir.Path() + "/long.lst";
    std::string text;
    for (int i = 0; i < 100; ++i) text += "S" + std::to_string(1000 + i) + "\r\n";
    pvtest::WriteFile(path, text);
    std::vector<std::size_t> steps;
    services.progress = [&](std::size_t sent, std::size_t total) {
        EXPECT_EQ(total, 100u);
        steps.push_back(sent);
        return sent < 40; // Cancel once 40 went up
    };
    standin_->ClearLog();
    EXPECT_FALSE(LoadHandedOverList(path, services));
    EXPECT_EQ(steps, (std::vector<std::size_t>{0, 20, 40}));
    EXPECT_EQ(list.m_instanceId, -1);
    EXPECT_EQ(captions, 0);
    const auto calls = CallTexts();
    std::size_t adds = 0, resets = 0;
    for (const auto& c : calls) {
        adds += c.rfind("wp_work_list_add(", 0) == 0;
        resets += c.rfind("wp_work_list_reset(", 0) == 0;
    }
    EXPECT_EQ(adds, 2u);
    EXPECT_EQ(resets, 1u);
    CISList::SetServer(previous);
}

} // namespace
