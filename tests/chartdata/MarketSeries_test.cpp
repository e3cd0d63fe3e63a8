// Market series aligned with the chart's bars and the RS rank history, with
// the data-access object's reference series and a scripted server.
#include "data/ChartData.h"
#include "data/KestroBlock.h"
#include "data/KestroLocal.h"
#include "data/ViewBars.h"
#include "platform/net/HttpClient.h"
#include "server/KestroServer.h"
#include "tests/chartdata/support/ChartFixtures.h"
#include "tests/support/ReplyText.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// An HTTP client answering each call text (without "wp_") from a function.
class ScriptHttp : public pv::net::HttpClient {
public:
    std::function<std::string(const std::string&)> answer;
    std::vector<std::string> calls;
    pv::net::HttpResult Get(const std::string& url, const pv::net::HttpOptions&) override {
        const std::string call = pv::test::CallOfUrl(url);
        calls.push_back(call);
        pv::net::HttpResult r;
        r.status = 200;
        r.body = answer ? answer(call) : std::string();
        return r;
    }
    pv::net::HttpResult Post(const std::string& url, const std::string& body, const pv::net::HttpOptions& o) override {
        return Get(url.find("query=") != std::string::npos ? url : url + "?" + body, o);
    }
};

class MarketSeriesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearTradingCalendar();
        g_chartDataSettings = ChartDataSettings();
        local_.m_viewBars.SetViewBars(3, 0, 1300);
        local_.m_viewBars.Recompute();
        g_pLocalData = &local_;
        server_.SetHttpClient(&http_);
        server_.m_useSessions = 0;
        server_.m_connected = 1;
        server_.m_loggedOn = 1;
        server_.m_failoverAllowed = 0;
        for (std::string* h : {&server_.m_logonHost, &server_.m_dataHost, &server_.m_intervalHost, &server_.m_backupHost})
            *h = "127.0.0.1:9";
        CKestroDay::SetToday(20240320);
    }
    void TearDown() override {
        g_pLocalData = nullptr;
        g_pServerSession = nullptr;
        CKestroDay::SetToday(0);
    }
    // The reference series: m closes 1, 2, .. m, the newest on `newest`.
    void Reference(int m, int newest) {
        local_.m_referenceSymbol = "IDX";
        local_.m_referenceSeries[0].resize(m);
        for (int i = 0; i < m; ++i) local_.m_referenceSeries[0][i] = static_cast<float>(i + 1);
        local_.m_referenceSeries[1].assign(520, 5.0f);
        local_.m_referenceSeries[2].assign(240, 7.0f);
        for (int tf = 0; tf < 3; ++tf) local_.m_referenceDates[tf] = newest;
        local_.m_referenceTime = 4102444800LL;  // loaded "now": no reload for age
    }
    CKestroLocal local_;
    ScriptHttp http_;
    CKestroServer server_;
};

TEST_F(MarketSeriesTest, ReferenceSeriesAlignsWithTheChartsDates) {
    Reference(1300, 20240313);  // two trading days before the chart's last bar
    auto block = chartdata_test::MakeBlock(300, 20240315);
    CChartData cd;
    cd.LoadDaily(block.get(), nullptr, 0);
    const std::vector<float>& m = cd.m_market[0];
    ASSERT_EQ(m.size(), 1300u);
    // bar i meets the close of the same date; the newest two repeat the last one
    EXPECT_EQ(m[1297], 1300.0f);
    EXPECT_EQ(m[1296], 1299.0f);
    EXPECT_EQ(m[1298], 1300.0f);
    EXPECT_EQ(m[1299], 1300.0f);
    EXPECT_EQ(m[0], 3.0f);  // two positions on: bar 0 meets the third close
    EXPECT_EQ(cd.m_market[1].back(), 5.0f);
    EXPECT_EQ(cd.m_marketSymbol, "IDX");

    // a shorter reference series leaves the oldest bars at 0
    Reference(100, 20240315);
    CChartData shorter;
    shorter.LoadDaily(block.get(), nullptr, 0);
    EXPECT_EQ(shorter.m_market[0][1299], 100.0f);
    EXPECT_EQ(shorter.m_market[0][1201], 2.0f);
    EXPECT_EQ(shorter.m_market[0][1200], 0.0f);
}

TEST_F(MarketSeriesTest, AReferenceSeriesFarBehindComesFromTheServer) {
    g_pServerSession = &server_;
    Reference(1300, 20231215);  // more than 50 trading days old
    http_.answer = [](const std::string& call) -> std::string {
        if (call.find(",4,1300,7)") != std::string::npos)
            return "result_set=0;delimiter=~;field_count=2;row_count=1;\nDate~Last Trade\n2024-03-15 00:00:00~42\n";
        return "";
    };
    auto block = chartdata_test::MakeBlock(300, 20240315);
    CChartData cd;
    cd.LoadDaily(block.get(), nullptr, 0);
    ASSERT_FALSE(http_.calls.empty());
    // up to the chart's last daily date, the live flag being clear
    EXPECT_EQ(http_.calls[0], "view_quotes(fn_security_id('I:SPX',NULL),0,0,20240315,4,1300,7)");
    EXPECT_EQ(cd.m_market[0].back(), 42.0f);

    // a chart ending more than 50 trading days before the index's newest
    // close takes the server's series as well
    http_.calls.clear();
    Reference(1300, 20240315);
    auto old = chartdata_test::MakeBlock(300, 20231215);
    CChartData behind;
    behind.LoadDaily(old.get(), nullptr, 0);
    ASSERT_FALSE(http_.calls.empty());
    EXPECT_EQ(http_.calls[0], "view_quotes(fn_security_id('I:SPX',NULL),0,0,20231215,4,1300,7)");
    EXPECT_EQ(behind.m_market[0].back(), 42.0f);
}

TEST_F(MarketSeriesTest, RankHistoryOffsetByTheNewestRowsDate) {
    g_pServerSession = &server_;
    Reference(1300, 20240315);
    // rows newest first, the newest two trading days before the chart's last bar
    http_.answer = [](const std::string& call) -> std::string {
        if (call.rfind("view_quant_rank_results", 0) != 0) return "";
        std::string out = "result_set=0;delimiter=~;field_count=2;row_count=3;\ntrade_date~spx\n";
        out += "2024-03-13 00:00:00~70\n2024-03-12 00:00:00~60\n2024-03-11 00:00:00~50\n";
        return out;
    };
    auto block = chartdata_test::MakeBlock(300, 20240315);
    CChartData cd;
    cd.m_symbol = "TEST";
    cd.m_rsHistory[0] = 1;
    cd.LoadDaily(block.get(), nullptr, 0);
    EXPECT_EQ(http_.calls.back(), "view_quant_rank_results(fn_get_security_id('TEST'),1,0,0,4,1300)");
    const float* rs = cd.GetSeries(0, SLOT_RS_RANK);
    EXPECT_EQ(rs[1297], 70.0f);
    EXPECT_EQ(rs[1296], 60.0f);
    EXPECT_EQ(rs[1295], 50.0f);
    EXPECT_EQ(rs[1294], 0.0f);
    EXPECT_EQ(rs[1298], 70.0f);  // the two newest repeat the third newest
    EXPECT_EQ(rs[1299], 70.0f);
    // other frames are ignored
    http_.calls.clear();
    cd.LoadRsRankHistory(TF_MIN5);
    EXPECT_TRUE(http_.calls.empty());
}

}  // namespace
