// The local data object against the stand-in server: where histories come
// from (switch on and off, logged on and off), the company search and names.
#include "shell/KestroConfig.h"
#include "data/KestroBlock.h"
#include "data/KestroLocal.h"
#include "platform/base/Prompt.h"
#include "server/KestroServer.h"
#include "tests/data/support/DataFixtures.h"
#include "tests/support/PromptAnswers.h"
#include "tests/support/StandinServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

using namespace data_test;
using pv::test::StandinServer;

namespace {

class LocalDataPeer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        standin_ = new StandinServer();
        ASSERT_TRUE(standin_->Start()) << standin_->Error();
        const char* bin = std::getenv("PV_BINARY_DIR");
        // The first six securities of the stand-in, and one it does not know.
        // One folder per process: each test of the suite may run in its own.
        folder_ = new std::string(WriteDataFolder(
            "peer-" + std::to_string(::getpid()), std::string(R"({"indexVersion": 1, "layout": 2, "barCount": 40, "perFile": 3,
              "securities": [{"symbol": "LOCL", "name": "Local Only", "date": 20240105, "gen": {"days": 40}}],
              "standin": {"seed": 1, "count": 6, "days": 40, "cache": ")") +
                (bin ? bin : PV_BINARY_DIR) + R"(/standin-cache"}})"));
    }
    static void TearDownTestSuite() {
        delete standin_;
        standin_ = nullptr;
        if (folder_ && !folder_->empty()) std::filesystem::remove_all(*folder_);
        delete folder_;
        folder_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(standin_ && standin_->Running());
        ASSERT_FALSE(folder_->empty());
        UseScratchProfile();
        g_priceRecordLayout = {2, 40};
        for (auto* h : {&server.m_logonHost, &server.m_dataHost, &server.m_headlineHost})
            *h = standin_->Host();
        server.m_user = StandinServer::DemoUser();
        server.m_password = StandinServer::DemoPassword();
        server.m_loggedOn = 1;
        g_pServerSession = &server;
        previousPrompt = pv::SetPrompt(&prompt);
        ASSERT_EQ(local.OpenFolder(*folder_), 1);
        g_config.m_loadAll = 0;
        standin_->ClearLog();
    }
    void TearDown() override {
        g_pServerSession = nullptr;
        g_priceRecordLayout = {};
        g_config.m_historyFromServer = 0;
        pv::SetPrompt(previousPrompt);
    }
    int QuoteCalls() {
        int n = 0;
        for (const auto& c : standin_->Calls())
            if (c.call.find("view_quotes") != std::string::npos) ++n;
        return n;
    }

    static StandinServer* standin_;
    static std::string* folder_;
    CKestroServer server;
    CKestroLocal local;
    pv::test::OkAnswers prompt;
    pv::Prompt* previousPrompt = nullptr;
};

StandinServer* LocalDataPeer::standin_ = nullptr;
std::string* LocalDataPeer::folder_ = nullptr;

TEST_F(LocalDataPeer, HistorySourceOrder) {
    // The stand-in's securities 1 and 7: the first is in the local files too.
    const std::string both = local.m_symbols[1];
    struct Case {
        int serverFirst;
        int loggedOn;
        std::string symbol;
        int result;
        int fromServer;
        int calls;
    } cases[] = {
        {1, 1, both, 1, 1, 1},      // server first
        {1, 0, both, 1, 0, 0},      // not logged on: the local record
        {1, 1, "LOCL", 1, 0, 1},    // the server knows nothing: the local record
        {0, 1, both, 1, 0, 0},      // local first
        {0, 1, "LOCL", 1, 0, 0},
        {0, 0, "NOPE", 0, 0, 0},    // neither
        {0, 1, "NOPE", 0, 0, 1},    // not local: the server, which knows nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol + " switch " + std::to_string(c.serverFirst) + " logged on " +
                     std::to_string(c.loggedOn));
        g_config.m_historyFromServer = c.serverFirst;
        server.m_loggedOn = c.loggedOn;
        standin_->ClearLog();
        CKestroBlock block;
        EXPECT_EQ(local.LoadHistoryDefault(c.symbol.c_str(), &block, -1), c.result);
        EXPECT_EQ(QuoteCalls(), c.calls);
        if (c.result) {
            EXPECT_EQ(block.m_fromServer, c.fromServer);
            EXPECT_GT(block.GetBarCount(), 0);
            if (!c.fromServer) {
                EXPECT_EQ(block.m_securityIndex, local.FindSymbol(c.symbol.c_str()));
            }
        }
    }
    // Logged on and local first, a symbol only the server has.
    g_config.m_historyFromServer = 0;
    server.m_loggedOn = 1;
    std::string serverOnly;
    {
        std::string call = "security_directory_find('TICKER','')";
        std::unique_ptr<CResultSet> rs(server.Query(call, kServerData));
        ASSERT_TRUE(rs);
        for (int r = 0; r < rs->GetRowCount() && serverOnly.empty(); ++r)
            if (local.FindSymbol(rs->GetField(r, "Ticker").c_str()) < 0) serverOnly = rs->GetField(r, "Ticker");
    }
    ASSERT_FALSE(serverOnly.empty());
    CKestroBlock block;
    EXPECT_EQ(local.LoadHistoryDefault(serverOnly.c_str(), &block, -1), 1);
    EXPECT_EQ(block.m_fromServer, 1);
}

TEST_F(LocalDataPeer, BarCountsAndSymbolCalls) {
    CKestroBlock block;
    ASSERT_EQ(local.LoadDailyHistory(local.m_symbols[2].c_str(), &block, 0), 1);
    ASSERT_EQ(local.LoadServerHistory(local.m_symbols[2].c_str(), &block, 0, -1), 1);
    std::vector<pv::test::StandinRequest> calls;
    for (const auto& c : standin_->Calls())
        if (c.call.find("view_quotes") != std::string::npos) calls.push_back(c);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_NE(calls[0].call.find(",550,"), std::string::npos) << calls[0].call;
    EXPECT_NE(calls[0].call.find("fn_security_id('" + local.m_symbols[2] + "',NULL)"), std::string::npos);
    EXPECT_NE(calls[1].call.find(",1300,"), std::string::npos) << calls[1].call;
    // Up to a date: the server only, with the split factor applied.
    server.m_loggedOn = 0;
    EXPECT_EQ(local.LoadHistoryTo(local.m_symbols[2].c_str(), &block, 0, -1, 0), 0);
}

TEST_F(LocalDataPeer, FindCompanyCyclesAndSaysWhenDone) {
    // "olbel" names two companies of the stand-in's securities.
    const std::string first = local.FindCompany("olbel");
    const std::string second = local.FindCompany("olbel");
    EXPECT_FALSE(first.empty());
    EXPECT_FALSE(second.empty());
    EXPECT_NE(first, second);
    EXPECT_TRUE(prompt.texts.empty());
    EXPECT_EQ(local.FindCompany("olbel"), "");
    ASSERT_EQ(prompt.texts.size(), 1u);
    EXPECT_EQ(prompt.texts[0], "No other matches found.");
    EXPECT_EQ(prompt.types[0] & pv::kMbIconMask, pv::MB_ICONEXCLAMATION);
    standin_->ClearLog();
    EXPECT_EQ(local.FindCompany("olbel"), first);  // asked anew
    EXPECT_EQ(standin_->Calls().size(), 1u);

    prompt.texts.clear();
    EXPECT_EQ(local.FindCompany("no such company at all"), "");
    EXPECT_EQ(local.FindCompany("no such company at all"), "");
    EXPECT_EQ(prompt.texts, (std::vector<std::string>{"No matches found.", "No other matches found."}));
    standin_->ClearLog();
    local.FindCompany("no such company at all");
    EXPECT_EQ(standin_->Calls().size(), 1u);
    // A search the server did not answer is not cached: the same text
    // searched again asks again and finds its rows.
    prompt.texts.clear();
    ASSERT_TRUE(standin_->AddFault("iproc:status=500"));
    EXPECT_EQ(local.FindCompany("olbel"), "");
    ASSERT_TRUE(standin_->ClearFaults());
    EXPECT_EQ(prompt.texts, (std::vector<std::string>{"No matches found."}));
    standin_->ClearLog();
    EXPECT_EQ(local.FindCompany("olbel"), first);
    EXPECT_EQ(standin_->Calls().size(), 1u);
    // The text goes in as a quoted string, whatever it holds.
    standin_->ClearLog();
    EXPECT_EQ(local.FindCompany("x') OR ('1'='1"), "");
    const auto calls = standin_->Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].status, 200);
    EXPECT_EQ(local.FindCompany(""), "");
}

TEST_F(LocalDataPeer, ReferenceSeriesFromTheServer) {
    const std::string symbol = local.m_symbols[1];
    ASSERT_EQ(local.RefreshSecurity(symbol), 1);
    EXPECT_EQ(local.m_referenceSymbol, symbol);
    ASSERT_EQ(local.m_referenceSeries[0].size(), static_cast<std::size_t>(local.GetMaxBars(0)));
    EXPECT_GT(local.m_referenceSeries[0].back(), 0.0f);
    EXPECT_EQ(local.m_referenceSeries[1].size(), 520u);
    EXPECT_GT(local.m_referenceSeries[1].back(), 0.0f);
    EXPECT_EQ(local.m_referenceSeries[2].size(), 240u);
    EXPECT_GT(local.m_referenceSeries[2].back(), 0.0f);
    EXPECT_GT(local.m_referenceDates[0], 20000000);
    // Nothing loaded: the series stay as they were.
    server.m_loggedOn = 0;
    EXPECT_EQ(local.RefreshSecurity("NOPE"), 0);
    EXPECT_EQ(local.m_referenceSymbol, symbol);
}

// While the replies are kept (start-up's load and the quote hub's refresh
// moments later), a refresh of the same symbol asks only the security's
// information and gives the same series; another symbol, or a refresh after
// keeping ended, asks the server for its bars again.
TEST_F(LocalDataPeer, KeptReferenceRepliesServeTheNextRefreshOfTheSameSymbol) {
    const std::string symbol = local.m_symbols[1];
    const std::string other = local.m_symbols[2];
    local.KeepReferenceReplies(true);
    ASSERT_EQ(local.RefreshSecurity(symbol), 1);
    EXPECT_EQ(QuoteCalls(), 3);
    const auto series = local.m_referenceSeries;
    const auto dates = local.m_referenceDates;
    for (auto& s : local.m_referenceSeries)
        s.clear();
    standin_->ClearLog();
    ASSERT_EQ(local.RefreshSecurity(symbol), 1);
    EXPECT_EQ(QuoteCalls(), 0);
    EXPECT_EQ(standin_->Calls().size(), 1u); // the security's information
    EXPECT_EQ(local.m_referenceSeries, series);
    EXPECT_EQ(local.m_referenceDates, dates);

    standin_->ClearLog();
    ASSERT_EQ(local.RefreshSecurity(other), 1);
    EXPECT_EQ(QuoteCalls(), 3);
    EXPECT_EQ(local.m_referenceSymbol, other);
    standin_->ClearLog();
    local.KeepReferenceReplies(false);
    ASSERT_EQ(local.RefreshSecurity(other), 1);
    EXPECT_EQ(QuoteCalls(), 3);
    // Not kept: every refresh asks (the bars may have changed on the server).
    standin_->ClearLog();
    ASSERT_EQ(local.RefreshSecurity(other), 1);
    EXPECT_EQ(QuoteCalls(), 3);
    EXPECT_EQ(local.m_referenceSeries[0].size(), series[0].size());
}

TEST_F(LocalDataPeer, CompanyNameFromTheServer) {
    const std::string symbol = local.m_symbols[1];
    EXPECT_EQ(local.GetCompanyName(symbol), local.m_companyNames[1]);
    server.m_dataHost.clear();
    EXPECT_EQ(local.GetCompanyName(symbol), "");
}

} // namespace
