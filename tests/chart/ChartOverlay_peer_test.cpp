// A stand-in security carrying drawings of every kind (notes as pictures and
// text boxes, a web link, trendlines of each scale and colour, a stop-loss
// line, markups of every shape) loads and paints all its overlay layers in
// each end-of-day frame, linear and semi-log.
#include "chart/ChartSettings.h"
#include "chart/KestroChart.h"
#include "platform/gfx/GlyphLibrary.h"
#include "platform/gfx/ImageCanvas.h"
#include "tests/chart/support/ChartPeerSuite.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Loads one security, proves that its drawings cover the kinds wanted, and only then paints them
// in three time frames on both scales. The early checks give the later ones their meaning, since a
// paint of missing drawings would also succeed. Each pass builds its own canvas, layout and SVG
// sink, while the chart and the global display settings are shared by all six passes.
class ChartOverlayPeer : public chart_test::ChartPeerSuite {};

TEST_F(ChartOverlayPeer, EveryOverlayKindPaintsInEachFrame) {
    CKestroChart chart;
    ASSERT_EQ(chart.LoadSecurity("", 13), 1);   // the stand-in's security with every drawing kind
    chart.LoadFromLocal(nullptr, 0);
    chart.LoadTimeFrame(TF_WEEKLY);
    chart.LoadTimeFrame(TF_MONTHLY);
    auto glyphs = pv::gfx::GlyphLibrary::Open();
    // The chart gets a bare pointer; the unique_ptr above keeps ownership and has to live through
    // the paints.
    chart.m_glyphs = glyphs.get();

    std::set<int> shapes;
    for (const auto& m : chart.m_markups) shapes.insert(m->m_style);
    // The set folds duplicates, so this demands each style from 1 to 7 at least once and no other.
    EXPECT_EQ(shapes, (std::set<int>{1, 2, 3, 4, 5, 6, 7}));
    bool textBox = false, picture = false, web = false;
    for (const auto& a : chart.m_annotations) {
        textBox |= a->m_textOnChart != 0;
        picture |= a->m_category == 0 && !a->m_textOnChart;
        web |= a->m_webLink != 0;
    }
    EXPECT_TRUE(textBox && picture && web);
    std::set<int> scales, kinds;
    for (int i = 0; i < chart.GetTrendlineCount(); ++i) {
        scales.insert(chart.GetTrendline(i)->m_scale);
        kinds.insert(chart.GetTrendline(i)->m_intervalKind);
    }
    EXPECT_EQ(scales, (std::set<int>{0, 1}));
    EXPECT_EQ(kinds, (std::set<int>{0, 1}));
    ASSERT_EQ(chart.m_stopLosses.size(), 1u);

    g_chartSettings.showStopLoss = 1;
    g_chartSettings.showVorlik = 1;
    g_chartSettings.showRsVorlik = 1;
    g_chartSettings.chartOptions[16] = 1;
    g_chartSettings.chartOptions[17] = 1;
    for (int tf : {TF_DAILY, TF_WEEKLY, TF_MONTHLY}) {
        for (int semiLog : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "frame " << tf << " semi-log " << semiLog);
            const int n = chart.GetBarCount(tf);
            ASSERT_GT(n, 30);
            pv::gfx::ImageCanvas dc(1000, 600);
            CChartLayout layout;
            layout.m_timeFrame = tf;
            layout.m_viewIndex = 0;
            // Shows the last 260 daily bars, or 60 in the other frames; with only 45 bars the
            // start is held at 0 instead of becoming -15.
            layout.m_firstBar = std::max(0, n - (tf == TF_DAILY ? 260 : 60));
            layout.m_lastBar = n - 1;
            layout.m_semiLog = semiLog;
            layout.m_cacheRects = 1;
            layout.CreateFonts(dc, 1000, 600, 600, 0, 0);
            CSvgSink sink;
            // The sink lives for one pass only, so the chart's pointer is cleared before the first
            // ASSERT that could leave the test early.
            chart.m_svg = &sink;
            chart.Draw(dc, layout);
            // Has to follow Draw, which records the price pane that overlays are mapped through;
            // m_recorded confirms below that this happened.
            const int markups = chart.DrawMarkups(dc, layout);
            chart.m_svg = nullptr;
            ASSERT_TRUE(layout.m_recorded);
            const std::string& svg = sink.Text();
            EXPECT_NE(svg.find("<g id=\"trendlines\""), std::string::npos);
            EXPECT_NE(svg.find("<g id=\"markups\""), std::string::npos);
            if (tf == TF_DAILY) {
                // the whole year: every markup, and the notes of both kinds
                EXPECT_EQ(markups, static_cast<int>(chart.m_markups.size()));
                EXPECT_EQ(layout.m_markupRects.size(), 3u);
                // Compares each pair of boxes once, three pairs for three boxes; an empty
                // intersection means that they may touch but not overlap.
                for (size_t i = 0; i < layout.m_markupRects.size(); ++i)
                    for (size_t j = 0; j < i; ++j)
                        EXPECT_TRUE(layout.m_markupRects[i].second.Intersect(layout.m_markupRects[j].second).IsEmpty());
                EXPECT_GE(layout.m_annotationIds.size(), 4u);
            }
        }
    }
}

} // namespace
