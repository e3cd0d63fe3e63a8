// A chart loads a stand-in security with its annotations, stop-loss lines,
// list bands and RS rank history, paints every default daily view, and
// flushes its markups when it closes.
#include "shell/KestroConfig.h"
#include "chart/ChartSettings.h"
#include "chart/KestroChart.h"
#include "data/KestroBlock.h"
#include "data/KestroLocal.h"
#include "platform/gfx/ImageCanvas.h"
#include "series/ChartMacro.h"
#include "server/KestroServer.h"
#include "tests/chart/support/ChartPeerSuite.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace {

class ChartPeer : public chart_test::ChartPeerSuite {
protected:
    bool Sent(const std::string& call) const {
        for (const auto& r : standin_->Calls())
            if (r.call == call) return true;
        return false;
    }
};

TEST_F(ChartPeer, LoadsASecurityAndPaintsEveryDailyView) {
    CKestroChart chart;
    ASSERT_EQ(chart.LoadSecurity("zel", 0), 1);
    EXPECT_EQ(chart.m_symbol, "ZEL");
    EXPECT_EQ(chart.m_securityId, 1);
    chart.LoadFromLocal(nullptr, 0);
    EXPECT_TRUE(Sent("wp_view_security_info('ZEL',NULL,1)"));
    EXPECT_TRUE(Sent("wp_annotation_view(0,1,NULL)"));
    EXPECT_TRUE(Sent("wp_view_list_history_by_security(1)"));
    EXPECT_TRUE(Sent("wp_view_quant_rank_results(1,1,0,0,4,1300)"));
    // the generator's annotations, trendline, commentary and stop-loss line
    EXPECT_FALSE(chart.m_annotations.empty());
    EXPECT_GT(chart.GetTrendlineCount(), 0);
    EXPECT_FALSE(chart.m_markups.empty());
    EXPECT_FALSE(chart.m_stopLosses.empty());
    EXPECT_GT(chart.m_listBands.GetCount(), 0);
    // signals found in the bars became annotations, newest first
    int signals = 0;
    for (size_t i = 0; i < chart.m_annotations.size(); ++i) {
        signals += chart.m_annotations[i]->m_category >= 2;
        if (i > 0) {
            EXPECT_GE(chart.m_annotations[i - 1]->m_date, chart.m_annotations[i]->m_date);
        }
    }
    EXPECT_GT(signals, 0);

    const int n = chart.GetBarCount(TF_DAILY);
    ASSERT_GT(n, 260);
    g_chartSettings.showRdglineShading = 1;
    for (int v = 0; v < g_chartMacro.GetViewCount(TF_DAILY); ++v) {
        if (g_chartMacro.GetView(TF_DAILY, v)->IsPointFigure()) continue;
        SCOPED_TRACE(v);
        pv::gfx::ImageCanvas dc(1000, 600);
        CChartLayout layout;
        layout.m_timeFrame = TF_DAILY;
        layout.m_viewIndex = v;
        layout.m_firstBar = n - 260;
        layout.m_lastBar = n - 1;
        layout.CreateFonts(dc, 1000, 600, 600, 0, 0);
        CSvgSink sink;
        chart.m_svg = &sink;
        chart.Draw(dc, layout);
        chart.m_svg = nullptr;
        EXPECT_NE(sink.Text().find("ZEL Daily - 1 Year"), std::string::npos);
        EXPECT_NE(sink.Text().find("<g id=\"shading\">"), std::string::npos);
        EXPECT_TRUE(layout.m_recorded);
    }

    // markups are saved when the chart closes, not later
    standin_->ClearLog();
    chart.m_markups.front()->m_saved = 0;
    EXPECT_TRUE(chart.Close());
    EXPECT_EQ(chart.m_markups.front()->m_saved, 1);
    bool saved = false;
    for (const auto& r : standin_->Calls()) saved |= r.call.rfind("wp_annotation_set_properties(", 0) == 0;
    EXPECT_TRUE(saved);
}

// A note kept as an attachment is listed by the data server and again by the
// filings server (by CIK): one load of the chart fetches its text once, and
// the next load asks again (the text may have been edited meanwhile).
TEST_F(ChartPeer, OneLoadFetchesEachAttachmentOnce) {
    CKestroChart chart;
    ASSERT_EQ(chart.LoadSecurity("ZEL", 0), 1);
    auto fetches = [&] {
        std::map<std::string, int> times;
        for (const auto& r : standin_->Calls())
            if (r.call.rfind("wp_attachment_view(", 0) == 0) ++times[r.call];
        return times;
    };
    standin_->ClearLog();
    chart.LoadFromLocal(nullptr, 0);
    ASSERT_TRUE(Sent("wp_annotation_view(0,1,NULL)"));
    ASSERT_TRUE(Sent("wp_annotation_view('0000001001',NULL)"));
    const std::map<std::string, int> first = fetches();
    ASSERT_FALSE(first.empty());
    for (const auto& [call, times] : first)
        EXPECT_EQ(times, 1) << call;
    bool fromAttachment = false;
    for (const auto& note : chart.m_annotations)
        fromAttachment = fromAttachment || note->m_text.find("kept as an attachment") != std::string::npos;
    EXPECT_TRUE(fromAttachment);

    standin_->ClearLog();
    chart.LoadFromLocal(nullptr, 0);
    EXPECT_EQ(fetches(), first);
}

TEST_F(ChartPeer, FailedMarkupSaveIsReportedAndAFailedLoadKeepsTheChart) {
    CKestroChart chart;
    ASSERT_EQ(chart.LoadSecurity("ZEL", 0), 1);
    chart.LoadFromLocal(nullptr, 0);
    ASSERT_FALSE(chart.m_markups.empty());
    chart.m_markups.front()->m_saved = 0;
    standin_->AddFault("iproc:status=500:count=2");
    EXPECT_FALSE(chart.Close());
    EXPECT_TRUE(chart.LastFlushFailed());
    EXPECT_EQ(chart.m_markups.front()->m_saved, 0);
    standin_->ClearFaults();
    // an unknown symbol loads nothing and leaves the chart as it was
    const int bars = chart.GetBarCount(TF_DAILY);
    EXPECT_EQ(chart.LoadSecurity("NOSUCH", 0), 0);
    EXPECT_EQ(chart.m_symbol, "ZEL");
    EXPECT_EQ(chart.GetBarCount(TF_DAILY), bars);
    EXPECT_EQ(chart.LoadSecurity("", 0), 0);
}

} // namespace
