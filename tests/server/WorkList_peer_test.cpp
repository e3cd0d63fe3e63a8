// Work-list, document, filter-catalogue and list-type calls against the
// stand-in server.
#include <gtest/gtest.h>

#include "server/KestroServer.h"
#include "tests/server/support/RecordingHttp.h"
#include "tests/support/LoggedOnPeer.h"
#include "tests/support/StandinSuite.h"

namespace {

using pv::test::StandinServer;

class WorkListPeer : public LoggedOnPeer {
protected:
    std::vector<std::string> SentCalls() const {
        std::vector<std::string> out;
        for (const auto& r : standin_->Calls()) out.push_back(r.call);
        return out;
    }
};
std::vector<std::string> Symbols(int from, int count) {
    std::vector<std::string> out;
    for (int i = from; i < from + count; ++i) out.push_back("S" + std::to_string(i));
    return out;
}

std::string Joined(const std::vector<std::string>& v, size_t first, size_t count) {
    std::string s;
    for (size_t i = first; i < first + count; ++i) s += (i > first ? "~" : "") + v[i];
    return s;
}

TEST_F(WorkListPeer, BatchesOfTwentyDistinctSymbols) {
    // 45 symbols with 5 repeats: 40 distinct, two calls of 20.
    std::vector<std::string> symbols = Symbols(0, 40);
    for (int i : {3, 7, 7, 20, 39}) symbols.push_back("S" + std::to_string(i));
    const std::vector<std::string> distinct = Symbols(0, 40);
    EXPECT_EQ(server.AddToWorkList(&symbols, 0, 57), 1);
    EXPECT_EQ(symbols, distinct);
    EXPECT_EQ(SentCalls(), (std::vector<std::string>{
                               "wp_work_list_add(57, '~', '" + Joined(distinct, 0, 20) + "')",
                               "wp_work_list_add(57, '~', '" + Joined(distinct, 20, 20) + "')"}));
    std::vector<std::string> back = {"stale"};
    EXPECT_EQ(server.GetWorkListSymbols(&back, 57), 1);
    EXPECT_EQ(back, distinct);

    // 41 distinct with clearFirst: one clear, then 20, 20 and 1.
    standin_->ClearLog();
    symbols = Symbols(100, 41);
    EXPECT_EQ(server.AddToWorkList(&symbols, 1, 57), 1);
    const auto sent = SentCalls();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0], "wp_work_list_clear(57)");
    EXPECT_EQ(sent[3], "wp_work_list_add(57, '~', 'S140')");
    EXPECT_EQ(server.GetWorkListSymbols(&back, 57), 1);
    EXPECT_EQ(back, Symbols(100, 41));

    // Deleting in batches too; an empty array sends nothing.
    standin_->ClearLog();
    symbols = Symbols(100, 40);
    EXPECT_EQ(server.DeleteFromWorkList(&symbols, 57), 1);
    std::vector<std::string> none;
    EXPECT_EQ(server.DeleteFromWorkList(&none, 57), 1);
    EXPECT_EQ(server.AddToWorkList(&none, 0, 57), 1);
    EXPECT_EQ(SentCalls().size(), 2u);
    EXPECT_EQ(server.GetWorkListSymbols(&back, 57), 1);
    EXPECT_EQ(back, std::vector<std::string>{"S140"});
}

TEST_F(WorkListPeer, MarketCodeSuffixAndRefusals) {
    std::vector<std::string> symbols = {"IBM:ca", "MSFT:US", "DELL", "BMW:de", "IBM:ca"};
    EXPECT_EQ(server.AddToWorkList(&symbols, 1, 8), 1);
    std::vector<std::string> back;
    EXPECT_EQ(server.GetWorkListSymbols(&back, 8), 1);
    EXPECT_EQ(back, (std::vector<std::string>{"IBM:ca", "MSFT", "DELL", "BMW:de"}));
    // Work lists belong to the session: another session sees its own list 8.
    CKestroServer other;
    other.m_logonHost = other.m_dataHost = standin_->Host();
    std::string message;
    ASSERT_EQ(other.Logon("demo", "demo", &message, 0), 1);
    EXPECT_EQ(other.GetWorkListSymbols(&back, 8), 0);  // an empty list is a reply without a set
    EXPECT_TRUE(back.empty());

    standin_->ClearLog();
    back = {"kept"};
    EXPECT_EQ(server.GetWorkListSymbols(&back, -1), 0);
    EXPECT_EQ(back, std::vector<std::string>{"kept"});
    server.m_connected = 0;
    symbols = {"A", "A", "B"};
    EXPECT_EQ(server.AddToWorkList(&symbols, 1, 8), 0);
    EXPECT_EQ(server.DeleteFromWorkList(&symbols, 8), 0);
    EXPECT_EQ(symbols.size(), 3u);  // the repeats stay
    EXPECT_EQ(server.GetWorkListSymbols(&back, 8), 0);
    EXPECT_TRUE(back.empty());
    EXPECT_TRUE(standin_->Calls().empty());
}

TEST_F(WorkListPeer, SendToLists) {
    server.m_sendToNames = {"old"};
    EXPECT_EQ(server.LoadSendToLists(), 1);
    EXPECT_EQ(SentCalls(), std::vector<std::string>{"wp_doc_view('LIST',1,'N')"});
    // "Y" and "y" kept; "N", hidden, untitled rows dropped; an id above 16 bits kept whole.
    EXPECT_EQ(server.m_sendToNames, (std::vector<std::string>{"Watch List", "Tech Leaders", "Big Number List"}));
    EXPECT_EQ(server.m_sendToIds, (std::vector<std::int32_t>{12, 14, 70000}));
}

TEST_F(WorkListPeer, FilterCatalogueAndListTypes) {
    EXPECT_EQ(server.GetServerFilterId(5), 0);  // before any load
    EXPECT_EQ(server.LoadFilterCatalog(), 1);
    EXPECT_EQ(SentCalls(), (std::vector<std::string>{"wp_filter_view_cat()", "wp_filter_view_columns()"}));
    EXPECT_EQ(server.m_filterCatalogLoaded, 1);
    EXPECT_EQ(server.m_filterCategoryNames, (std::vector<std::string>{"Price", "Volume", "Trend", "Fundamentals"}));
    // Filter ids are kept whole: the highest id 70001 gives 70002 filters.
    EXPECT_EQ(server.GetFilterCount(), 70002);
    EXPECT_EQ(server.GetFilterBitsetBytes(), 8751);
    struct Old {
        int local;
        int server;
    } map[] = {{5, 1}, {6, 2}, {17, 3}, {191, 4}, {192, 0}, {0, 0}, {1, 9}, {30, 70001}, {2, 0}, {-1, 0}};
    for (const auto& m : map) EXPECT_EQ(server.GetServerFilterId(m.local), m.server) << m.local;
    std::string name = "unchanged";
    server.GetFilterName(5, &name);
    EXPECT_EQ(name, "Golden Cross");  // listed by name although its old number 192 is not mapped
    server.GetFilterName(6, &name);
    EXPECT_EQ(name, "");  // an id without a row
    name = "unchanged";
    server.GetFilterName(70002, &name);
    EXPECT_EQ(name, "unchanged");
    server.GetFilterDesc(70001, &name);
    EXPECT_EQ(name, "Yield above 5 percent");
    for (int id : {1, 2, 5, 9, 70001}) EXPECT_EQ(server.IsFilterHistoryEnabled(id), 1) << id;
    for (int id : {3, 4, 6, 7, -1, 70002}) EXPECT_EQ(server.IsFilterHistoryEnabled(id), 0) << id;
    standin_->ClearLog();
    EXPECT_EQ(server.LoadFilterCatalog(), 1);  // loaded once per session
    EXPECT_EQ(server.LoadListTypes("basket"), 2);
    EXPECT_EQ(server.LoadListTypes("Dynamic"), 8);
    EXPECT_EQ(server.LoadListTypes("No Such Type"), 1);
    EXPECT_EQ(SentCalls(), std::vector<std::string>{"wp_lookup('List Type')"});
}

}  // namespace
