// A ".lst" file handed over by a later start becomes the active list on the
// stand-in: its symbols are uploaded into the active list's instance; a file
// that cannot be read, is no regular file or holds no symbol is reported and
// sends nothing.
#include "app/FrameMessages.h"
#include "app/KestroApp.h"
#include "lists/ISList.h"
#include "server/KestroServer.h"
#include "tests/platform_base/support/TempDir.h"
#include "tests/support/StandinSuite.h"
#include "support/StandinSession.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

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
    // A refused save question stops before anything is read.
    services.saveChangedList = [] { return false; };
    EXPECT_FALSE(LoadHandedOverList(empty, services));
    EXPECT_EQ(messages.size(), 4u);
    EXPECT_TRUE(CallTexts().empty());
    EXPECT_EQ(list.m_instanceId, -1);
    EXPECT_EQ(captions, 0);
}

} // namespace
