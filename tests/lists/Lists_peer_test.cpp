// Work lists and the list browser against the stand-in server: each command
// with its exact call text, paging a 10,000-row list, pasting 45 symbols with
// repeats, and refused commands that leave the list as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "lists/ListBrowser.h"
#include "server/KestroServer.h"
#include "tests/lists/support/BrowserHarness.h"
#include "tests/support/LoggedOnPeer.h"
#include "tests/support/StandinSuite.h"

namespace {

using pv::test::RecordingView;
using pv::test::ScopedPrompt;
using pv::test::TestHost;
using Calls = std::vector<std::string>;

class ListsPeer : public LoggedOnPeer {
protected:
    void SetUp() override {
        LoggedOnPeer::SetUp();
        if (HasFatalFailure()) return;
        previous = CISList::SetServer(&server);
        CISList::s_nextInstanceId = 2;
        host.browser = &browser;
        standin_->ClearLog();
    }
    void TearDown() override {
        host.history.DeleteAll();
        host.active.ReleaseInstance();
        CISList::SetServer(previous);
    }
    Calls Sent() const {
        Calls out;
        for (const auto& r : standin_->Calls()) out.push_back(r.call);
        return out;
    }
    // Loads stored list `id` as the active list and shows it.
    void ShowStoredList(int id) {
        ASSERT_TRUE(host.active.Load(id, true));
        host.UpdateListCaptions(true, true, true);
        standin_->ClearLog();
    }
    CKestroServer* previous = nullptr;
    ScopedPrompt prompts;
    RecordingView view;
    TestHost host;
    CListBrowser browser{host, view};
};

TEST_F(ListsPeer, LoadingAndBrowsingAStoredList) {
    ASSERT_TRUE(host.active.Load(14, true));
    EXPECT_EQ(Sent(), (Calls{"wp_work_list_clear(0)", "wp_work_list_load(2, 14, 1)"}));
    EXPECT_EQ(host.active.m_instanceId, 2);
    EXPECT_EQ(host.active.m_count, 25);
    EXPECT_EQ(host.active.m_title, "Tech Leaders");
    EXPECT_EQ(host.active.m_access, CISList::kAccessShared);
    EXPECT_EQ(host.active.m_listId, 14);
    standin_->ClearLog();
    int id = 0;
    const std::string first = host.active.Next(&id);
    EXPECT_FALSE(first.empty());
    EXPECT_GT(id, 0);
    EXPECT_EQ(host.active.m_position, 0);
    EXPECT_EQ(Sent(), (Calls{"wp_view_security_info(CONCAT('#',fn_get_security_id_from_worklist(2,'FIRST')),NULL,0)"}));
    const std::string second = host.active.Next(&id);
    EXPECT_NE(second, first);
    EXPECT_EQ(host.active.Prev(&id), first);
    EXPECT_EQ(host.active.m_position, 0);
    EXPECT_EQ(host.active.Current(nullptr), first);
    // A new handle skips the numbers the session holds.
    CISList other;
    other.EnsureInstance();
    EXPECT_EQ(other.m_instanceId, 3);
    EXPECT_TRUE(other.Merge(2, 0));
    EXPECT_EQ(other.m_count, 25);
    EXPECT_TRUE(other.Common(2));
    EXPECT_TRUE(other.Extract(2, 0));
    EXPECT_EQ(other.m_count, 0);
    standin_->ClearLog();
    other.ReleaseInstance();
    EXPECT_EQ(Sent(), (Calls{"wp_work_list_reset(3)"}));
}

TEST_F(ListsPeer, PagingTenThousandRows) {
    ShowStoredList(70000);
    EXPECT_EQ(view.itemCount, 10000);
    EXPECT_EQ(view.title, "Big Number List");
    EXPECT_EQ(Sent(), Calls{});  // nothing fetched until rows are shown
    view.perPage = 40;
    browser.OnCacheHint(0);
    EXPECT_EQ(browser.GetRowSymbol(0), "K00000");
    EXPECT_EQ(browser.GetRowSymbol(40), "K00040");
    EXPECT_EQ(Sent(), (Calls{"wp_work_list_view(2,0,41)"}));
    EXPECT_EQ(browser.RowsLoaded(), 41);
    // Scrolling a page down fetches the next page only.
    browser.OnCacheHint(41);
    EXPECT_EQ(Sent().back(), "wp_work_list_view(2,41,41)");
    EXPECT_EQ(browser.GetRowCompany(81).empty(), false);
    EXPECT_EQ(browser.GetRowSecurityId(81), 100081);
    // The end of the list: rows above it in one call, never past the count.
    EXPECT_EQ(browser.GetRowSymbol(9999), "K09999");
    EXPECT_EQ(Sent().back(), "wp_work_list_view(2,82,9918)");
    EXPECT_EQ(browser.RowsLoaded(), 10000);
    EXPECT_EQ(Sent().size(), 3u);
    // A click makes the row the server cursor.
    browser.OnClickRow(5000);
    EXPECT_EQ(Sent().back(), "wp_work_list_set_index(2,105000)");
    EXPECT_EQ(host.active.m_position, 5000);
}

TEST_F(ListsPeer, PastingFortyFiveSymbolsWithRepeats) {
    ShowStoredList(12);
    std::string text;
    for (int i = 0; i < 45; ++i) text += "'P" + std::to_string(i % 40) + "'" + (i % 3 ? ",\r\n" : ";\t");
    PasteSymbolList(host, true, text);
    const Calls sent = Sent();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0], "wp_work_list_clear(0)");
    EXPECT_EQ(sent[1], "wp_work_list_clear(3)");
    std::string first, second;
    for (int i = 0; i < 20; ++i) first += (i ? "~P" : "P") + std::to_string(i);
    for (int i = 20; i < 40; ++i) second += (i > 20 ? "~P" : "P") + std::to_string(i);
    EXPECT_EQ(sent[2], "wp_work_list_add(3, '~', '" + first + "')");
    EXPECT_EQ(sent[3], "wp_work_list_add(3, '~', '" + second + "')");
    EXPECT_EQ(host.active.m_instanceId, 3);
    EXPECT_EQ(host.active.m_count, 40);
    EXPECT_TRUE(host.active.m_modified);
    EXPECT_EQ(host.history.Count(), 2);
    // The server holds the 40 distinct symbols in order.
    EXPECT_EQ(browser.GetRowSymbol(0), "P0");
    EXPECT_EQ(browser.GetRowSymbol(39), "P39");
    EXPECT_TRUE(prompts.prompt.shown.empty());
    // The bar's paste adds to the list in place.
    standin_->ClearLog();
    browser.Paste("P1\nNEW1\nbad symbol");
    EXPECT_EQ(Sent(), (Calls{"wp_work_list_add(3, '~', 'P1~NEW1')", "wp_work_list_clear(0)"}));
    EXPECT_EQ(host.active.m_count, 41);
    EXPECT_EQ(prompts.prompt.shown.size(), 1u);
}

TEST_F(ListsPeer, ListCommandsSendTheirCalls) {
    ShowStoredList(14);
    // Quick sort: the list is sorted in place on the server.
    browser.QuickSort(1);
    EXPECT_EQ(Sent(), (Calls{"wp_work_list_quick_sort(2,1)"}));
    EXPECT_EQ(browser.m_checkedSort, 1);
    const std::string a = browser.GetRowSymbol(0), b = browser.GetRowSymbol(1);
    EXPECT_LT(a, b);
    // Quick filter: a new version from the plain list.
    standin_->ClearLog();
    browser.QuickFilter(1);
    EXPECT_EQ(Sent(), (Calls{"wp_work_list_clear(0)", "wp_work_list_quick_filter(3,2,1)",
                             "wp_view_quick_filter_buttons()", "wp_view_quick_sort_buttons()"}));
    EXPECT_EQ(host.active.m_instanceId, 3);
    EXPECT_EQ(host.active.m_description, "Tech Leaders (Price Above $20)");
    EXPECT_EQ(host.history.Count(), 2);
    // A data-array condition: copy, then the condition with NULL range 2.
    ASSERT_EQ(browser.BuildPopupMenu().size(), 19u);
    standin_->ClearLog();
    browser.DataArrayColumn(0);
    EXPECT_EQ(Sent(), (Calls{"wp_work_list_clear(0)", "wp_work_list_copy(4,3)",
                             "wp_data_array_list(1, '50', '>', NULL, NULL, 4, 'Add', 'desc', 0)"}));
    EXPECT_EQ(host.active.m_instanceId, 4);
    // Search: hits, then the hits as a list, from the newest plain version
    // (the condition's result, not the quick filter's).
    standin_->ClearLog();
    const std::string symbol = browser.GetRowSymbol(0);
    standin_->ClearLog();
    browser.FindText(symbol, 0, true);
    const Calls find = Sent();
    ASSERT_EQ(find.size(), 3u);
    EXPECT_EQ(find[1], "wp_work_list_filter(4, '%" + symbol + "%', NULL)");
    EXPECT_EQ(find[2], "wp_work_list_filter(4,'%" + symbol + "%',5)");
    EXPECT_TRUE(host.active.m_isFindResult);
    EXPECT_EQ(host.active.m_description, "find - " + symbol);
    // Remove, back, clear, reset.
    standin_->ClearLog();
    browser.Remove(0);
    EXPECT_EQ(Sent(), (Calls{"wp_work_list_view(5,0,1)", "wp_work_list_clear(0)", "wp_work_list_copy(6,5)",
                             "wp_work_list_delete(6, '~', '" + symbol + "')", "wp_work_list_clear(0)"}));
    EXPECT_EQ(host.active.m_count, 0);
    browser.OnHistoryBack();
    EXPECT_EQ(host.active.m_instanceId, 5);
    EXPECT_EQ(view.itemCount, 1);
    standin_->ClearLog();
    browser.ClearSymbols();
    EXPECT_EQ(Sent(), (Calls{"wp_work_list_clear_detail(5)"}));
    browser.ResetList();
    EXPECT_EQ(Sent().back(), "wp_work_list_clear(5)");
    EXPECT_EQ(host.active.m_title, "");
}

TEST_F(ListsPeer, ImportCopyAndExport) {
    const auto dir = std::filesystem::path(PV_BINARY_DIR) / "test-scratch" / "lists" / "ListsPeerFiles";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "picks.lst") << "My Picks\r\nibm\r\nMSFT\r\nibm\r\n";
    ShowStoredList(12);
    browser.ImportFile((dir / "picks.lst").string());
    EXPECT_EQ(Sent(), (Calls{"wp_work_list_clear(0)", "wp_work_list_clear(3)", "wp_work_list_add(3, '~', 'IBM~MSFT')"}));
    EXPECT_EQ(host.active.m_title, "My Picks");
    EXPECT_EQ(host.active.m_count, 2);
    EXPECT_EQ(browser.CopyText(), "IBM\t\r\nMSFT\t\r\n");
    std::filesystem::remove(dir / "out.LST");
    browser.ExportFile((dir / "out").string());
    std::ifstream in(dir / "out.LST");
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "My Picks\r");
}

TEST_F(ListsPeer, RefusedCommandsLeaveTheList) {
    ShowStoredList(14);
    const int instance = host.active.m_instanceId;
    // The server fails every call: no command replaces the list.
    ASSERT_TRUE(standin_->AddFault("iproc:status=500"));
    browser.QuickFilter(1);
    browser.DataArrayColumn(0);
    browser.FindText("A", 0, true);
    EXPECT_EQ(host.active.m_instanceId, instance);
    EXPECT_EQ(host.active.m_count, 25);
    EXPECT_EQ(host.history.Count(), 1);
    ASSERT_TRUE(standin_->ClearFaults());
    // A quick filter that passes nothing.
    browser.QuickFilter(5);
    EXPECT_EQ(prompts.prompt.shown.back(), "None Passed");
    EXPECT_EQ(host.active.m_instanceId, instance);
    // Without a connection paste and Paste Symbol List change nothing.
    server.m_connected = 0;
    standin_->ClearLog();
    browser.Paste("NEW1\nNEW2");
    PasteSymbolList(host, true, "NEW1\nNEW2");
    EXPECT_EQ(host.active.m_instanceId, instance);
    EXPECT_EQ(host.active.m_count, 25);
    server.m_connected = 1;
    EXPECT_EQ(view.itemCount, 25);
}

}  // namespace
