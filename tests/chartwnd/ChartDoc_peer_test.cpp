// A chart document against the stand-in: loading a symbol makes the calls of
// a chart load in their order (security record, annotations, RS rank
// history, market series, list bands) and fills its view; markups that
// cannot be saved when the chart closes are reported.
#include "tests/chartwnd/support/ChartWndFixture.h"
#include "tests/chart/support/ChartPeerSuite.h"
#include "tests/chartwnd/support/PromptedChartPeer.h"

#include "shell/KestroConfig.h"
#include "chart/ChartSettings.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartViewCore.h"
#include "data/KestroBlock.h"
#include "data/KestroLocal.h"
#include "series/ChartMacro.h"
#include "server/KestroServer.h"
#include "tests/support/StandinSuite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

namespace {

class ChartDocPeer : public chartwnd_test::PromptedChartPeer {
protected:

};

TEST_F(ChartDocPeer, LoadSymbolMakesTheChartCallsInOrderAndFillsTheView) {
    CChartDoc doc;
    CChartViewCore view(&doc);
    view.OnCreate();
    view.Resize(800, 500);
    ASSERT_TRUE(doc.LoadSymbol("zel", -1));
    EXPECT_EQ(doc.m_chart.m_symbol, "ZEL");
    EXPECT_EQ(doc.GetTitle(), "Zelnex Labs ZEL");

    // the security first, then what the chart loads around it, in order
    const std::vector<std::string> calls = Calls();
    const std::vector<std::string> expected = {
        "wp_view_quotes(fn_security_id('ZEL',NULL),0,0,0,4,1300,7)",
        "wp_view_security_info('ZEL',NULL,1)",
        "wp_annotation_view(0,1,NULL)",
        "wp_view_quant_rank_results(1,1,0,0,4,1300)",
        "wp_view_list_history_by_security(1)",
    };
    auto at = calls.begin();
    for (const std::string& call : expected) {
        at = std::find(at, calls.end(), call);
        EXPECT_NE(at, calls.end()) << call;
        if (at == calls.end()) {
            for (const auto& c : calls) ADD_FAILURE() << "sent: " << c;
            break;
        }
    }
    // the market series of the RS studies came from the server too
    EXPECT_NE(std::find_if(calls.begin(), calls.end(),
                           [](const std::string& c) { return c.find("fn_security_id('$OLV'") != std::string::npos; }),
              calls.end());

    // the view shows the newest bars of its range
    const int n = doc.m_chart.GetBarCount(0);
    ASSERT_GT(n, 500);
    EXPECT_EQ(view.m_layout.m_lastBar, n - 1);
    EXPECT_EQ(view.m_layout.m_firstBar, doc.m_chart.GetRangeStart(3, 0));
    view.SetTimeRange(0);  // 50 Day
    EXPECT_EQ(view.m_layout.m_firstBar, doc.m_chart.GetRangeStart(0, 0));
    EXPECT_GT(view.m_layout.m_firstBar, n - 60);
    const pv::gfx::Bitmap& shot = *view.Buffer();
    std::set<uint32_t> colours;
    for (int y = view.m_layout.m_plotTop; y < view.m_layout.m_plotBottom; y += 2)
        for (int x = view.m_layout.m_plotLeft; x < view.m_layout.m_plotRight; x += 2)
            colours.insert(shot.Data()[y * shot.Width() + x]);
    EXPECT_GT(colours.size(), 5u);
    EXPECT_TRUE(prompt.shown.empty());

    // an unknown symbol: nothing changes
    standin_->ClearLog();
    EXPECT_FALSE(doc.LoadSymbol("NOSUCH", -1));
    EXPECT_EQ(doc.m_chart.m_symbol, "ZEL");
    EXPECT_EQ(doc.m_chart.GetBarCount(0), n);
}

TEST_F(ChartDocPeer, MarkupsThatCannotBeSavedAtCloseAreReported) {
    CChartDoc doc;
    ASSERT_TRUE(doc.LoadSymbol("ZEL", -1));
    ASSERT_FALSE(doc.m_chart.m_markups.empty());
    doc.m_chart.m_markups.front()->m_saved = 0;
    standin_->AddFault("iproc:status=500:count=2");
    EXPECT_FALSE(doc.OnCloseDocument());
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0], "Unable to save the chart markups of ZEL on the server");
    standin_->ClearFaults();
    // saved at the next close
    prompt.shown.clear();
    EXPECT_TRUE(doc.OnCloseDocument());
    EXPECT_TRUE(prompt.shown.empty());
}

} // namespace
