// The upload of local trendlines against the stand-in: every line of the
// local store goes to the server with the chosen access through the
// trendline call, and each line the server refuses is reported.
#include "tests/chartwnd/support/ChartWndFixture.h"
#include "tests/chart/support/ChartPeerSuite.h"
#include "tests/chartwnd/support/PromptedChartPeer.h"

#include "chartwnd/TrendUploadDlg.h"
#include "data/KestroData.h"
#include "server/KestroServer.h"
#include "server/ResultSet.h"
#include "tests/platform_base/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

class TrendUploadPeer : public chartwnd_test::PromptedChartPeer {
protected:
};

CTrendline Line(const char* symbol, int from, int to, float p1, float p2, const char* note) {
    CTrendline t;
    t.m_symbol = symbol;
    t.m_startDay.SetYmd(from);
    t.m_endDay.SetYmd(to);
    t.m_startPrice = p1;
    t.m_endPrice = p2;
    t.m_note = note;
    return t;
}

} // namespace

TEST_F(TrendUploadPeer, SendsTheLocalStoresLinesAndReportsEachRefusal) {
    // the server's access items
    const ACCESS_CHOICES access = LoadAccessChoices(server);
    ASSERT_TRUE(access.fromServer);
    ASSERT_FALSE(access.names.empty());
    EXPECT_EQ(access.selected, 0);

    pvtest::TempDir dir;
    CKestroData store;
    store.SetDataPath(dir.Path().c_str());
    std::vector<CTrendline> lines = {
        Line("ZEL", 20260302, 20260601, 20.5f, 24.25f, "Support 'A' & <b>"),
        Line("ZEL", 20260302, 20260601, 20.5f, 24.25f, "the same line again"),
        Line("OLBE", 20251103, 20260105, 10.0f, 12.0f, "Resistance"),
        Line("NOSUCH", 20251103, 20260105, 1.0f, 2.0f, "no such security"),
    };
    for (CTrendline& t : lines) ASSERT_EQ(store.AppendTrendline(&t), 1);
    // as at start-up: the index is read from the user folder when it is empty
    store.ClearTrendIndex();
    standin_->ClearLog();

    int steps = 0;
    const TREND_UPLOAD_RESULT r =
        UploadLocalTrendlines(server, store, dir.Path(), 1, [&](int done, int total) {
            ++steps;
            EXPECT_EQ(total, 3);
            EXPECT_EQ(done, steps);
            return true;
        });
    EXPECT_EQ(r.symbols, 3);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(r.sent, 4);
    EXPECT_EQ(r.stored, 2);
    ASSERT_EQ(r.refusals.size(), 2u);
    std::set<std::string> refused;
    for (const TREND_REFUSAL& f : r.refusals) {
        refused.insert(f.symbol);
        EXPECT_LT(f.code, 0);
    }
    EXPECT_EQ(refused, (std::set<std::string>{"ZEL", "NOSUCH"}));
    const std::string report = UploadReport(r);
    EXPECT_NE(report.find("2 of 4 trendlines were uploaded."), std::string::npos);
    EXPECT_NE(report.find("NOSUCH 20251103 - 20260105"), std::string::npos);

    // every line went out with the chosen access; the note escaped by the call builder
    int sent = 0;
    bool escaped = false;
    for (const auto& c : standin_->Calls()) {
        if (c.call.rfind("wp_annotation_set_properties(", 0) != 0) continue;
        ++sent;
        EXPECT_NE(c.call.find(",1,fn_get_security_id('"), std::string::npos) << c.call;
        EXPECT_NE(c.call.find("'Trendline'"), std::string::npos);
        escaped = escaped || c.call.find("'Support \\'A\\' & <b>'") != std::string::npos;
    }
    // the unknown security's line is sent a second time before it counts as refused
    EXPECT_EQ(sent, 5);
    EXPECT_TRUE(escaped);

    // a second upload: every line is now a duplicate or refused, and a cancel stops it
    const TREND_UPLOAD_RESULT again =
        UploadLocalTrendlines(server, store, dir.Path(), 0, [](int, int) { return false; });
    EXPECT_TRUE(again.cancelled);
    EXPECT_EQ(again.stored, 0);
    EXPECT_GE(again.sent, 1);
}

TEST_F(TrendUploadPeer, AnEmptyStoreSendsNothing) {
    pvtest::TempDir dir;
    CKestroData store;
    store.SetDataPath(dir.Path().c_str());
    standin_->ClearLog();
    const TREND_UPLOAD_RESULT r = UploadLocalTrendlines(server, store, dir.Path(), 0);
    EXPECT_TRUE(r.noStore);
    EXPECT_EQ(r.sent, 0);
    EXPECT_EQ(UploadReport(r), "No local trendlines were found.");
    for (const auto& c : standin_->Calls()) EXPECT_EQ(c.call.find("annotation_set_properties"), std::string::npos);
}

TEST_F(TrendUploadPeer, AnalysisStoresItsDateAndFillsBothLists) {
    server.m_workstationId = 42;  // the demo user's workstation: its row holds the date
    const int last = LastTrendlineDate(server);
    EXPECT_EQ(last, 20261102);
    TREND_ANALYSIS_OPTIONS o;
    o.since = 20261120;
    o.updateDate = 1;
    std::string call = TrendAnalysisCall(o, 3, 2);
    std::unique_ptr<CResultSet> rs(server.QueryData(call));
    ASSERT_NE(rs, nullptr);
    // both lists are in the instance table with the same count
    int first = -1, second = -1;
    for (int r = 0; r < rs->GetRowCount(); ++r) {
        int id = 0, count = 0;
        rs->GetIntField(r, "instance_id", &id);
        rs->GetIntField(r, "security_count", &count);
        if (id == 3) first = count;
        if (id == 2) second = count;
    }
    EXPECT_GE(first, 0);
    EXPECT_EQ(first, second);
    EXPECT_EQ(LastTrendlineDate(server), 20261120);
    // without "Update Last Trend Analysis Date" the date stays
    o.updateDate = 0;
    call = TrendAnalysisCall(o, 3, 2);
    rs.reset(server.QueryData(call));
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(LastTrendlineDate(server), 20261120);
}
