// Values the macro editor's controls allow, applied to an open chart: the
// chart recomputes and repaints with each (change code 0, as Apply sends)
// without reading outside its series or the macro's views. Period 0, a pane
// whose top lies below its bottom, an item of style 5 or 6, a P&F view with
// reversal 0 or a negative or non-finite box size, and a time frame left
// without views. The sanitizers of the test build catch any stray read.
#include "tests/chartwnd/support/ChartWndFixture.h"

#include "shell/KestroApp.h"
#include "chartwnd/ChartBroadcast.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartFrameCore.h"
#include "chartwnd/ChartViewCore.h"
#include "chartwnd/MacroEditor.h"
#include "series/ChartMacro.h"
#include "tests/platform_base/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using chartwnd_test::ChartWndScope;

namespace {

struct MacroChart {
    ChartWndScope scope;
    pvtest::TempDir dir;
    CChartDoc doc;
    CChartFrameCore frame;
    CChartViewCore view{&doc};
    MacroChart() {
        theApp.m_profile.Choose(dir.Path(), dir / "registry");
        g_chartMacro.ResetContents();
        doc.m_frame = &frame;
        frame.m_doc = &doc;
        frame.activeView = [this] { return &view; };
        view.OnCreate();
        view.Resize(640, 400);
        EXPECT_TRUE(doc.LoadSymbol("ZEL", -1));
    }
    ~MacroChart() {
        doc.m_frame = nullptr;
        g_chartMacro.ResetContents();
    }
    // Applies `edit` to a working copy as the editor does, then Apply.
    void Apply(const std::function<void(CChartMacro&)>& edit, int tf = 0, int viewIndex = 0) {
        macroedit::CMacroEditSheet sheet(g_chartMacro);
        edit(sheet.m_macro);
        sheet.m_timeFrame = tf;
        sheet.m_view = viewIndex;
        const int command = sheet.Apply(g_chartMacro);
        CHART_CHANGE_TARGET target{&doc, &frame, &view, -1};
        EXPECT_TRUE(ApplyChartChange(target, 0));
        if (command) ApplyChartChange(target, command);
        view.Paint();
    }
};

CMacroSpec PnFView(int16_t reversal, float box) {
    CMacroSpec v;
    v.m_name = "P&F";
    v.m_pnf = 1;
    v.m_pnfDefault = 0;
    v.m_variableBox = 0;
    v.m_reversal = reversal;
    v.m_boxSize = box;
    return v;
}

} // namespace

TEST(MacroApply, PeriodZeroOfEveryKindPaints) {
    MacroChart chart;
    chart.Apply([](CChartMacro& m) {
        for (int kind = 0; kind < 54; ++kind) {
            CArraySpec a;
            a.m_name = "K" + std::to_string(kind);
            macroedit::ChooseKind(a, kind);
            a.m_period1 = a.m_period2 = a.m_period3 = 0;
            m.m_arrays[0].push_back(a);
        }
        // each new array shown in the first pane of view 0
        CPlotSpec* pane = m.GetView(0, 0)->GetPane(0);
        for (int j = 0; j < m.GetArrayCount(0); ++j) {
            PLOT_ITEM item;
            item.source1 = static_cast<int16_t>(kArrayKeyBase + j);
            pane->m_items.push_back(item);
        }
    });
    EXPECT_EQ(chart.view.m_layout.m_viewIndex, 0);
}

TEST(MacroApply, PaneTopBelowItsBottomAndPlotStylesFiveAndSix) {
    MacroChart chart;
    chart.Apply([](CChartMacro& m) {
        CMacroSpec* v = m.GetView(0, 0);
        v->GetPane(0)->m_top = 900;
        v->GetPane(0)->m_bottom = 100;
        for (int16_t style : {kPlotKestroPnF, kPlotCustomPnF}) {
            PLOT_ITEM item;
            item.style = style;
            v->GetPane(0)->m_items.push_back(item);
        }
    });
    EXPECT_TRUE(chart.view.BufferCanvas() != nullptr);
}

TEST(MacroApply, PointAndFigureViewsWithReversalZeroAndOddBoxSizes) {
    const float boxes[] = {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity(), 0.0001f};
    for (float box : boxes) {
        for (int16_t reversal : {int16_t(0), int16_t(3)}) {
            MacroChart chart;
            chart.Apply([&](CChartMacro& m) { m.m_views[0].push_back(PnFView(reversal, box)); }, 0,
                        static_cast<int>(g_chartMacro.m_views[0].size()));
            EXPECT_EQ(chart.view.m_layout.m_viewIndex, g_chartMacro.GetViewCount(0) - 1) << box;
        }
    }
}

TEST(MacroApply, ATimeFrameWithoutViewsShowsAnEmptyChart) {
    MacroChart chart;
    chart.view.m_layout.m_viewIndex = 3;
    chart.Apply([](CChartMacro& m) {
        while (m.GetViewCount(0) > 0) macroedit::ApplyListEdit(m, 0, 1125, 0, 0, "");
    });
    EXPECT_EQ(g_chartMacro.GetViewCount(0), 0);
    // browsing the views with the keys of a chart finds none to show
    CHART_CHANGE_TARGET target{&chart.doc, &chart.frame, &chart.view, -1};
    ApplyChartChange(target, 33025 + 2);
    chart.view.Paint();
}
