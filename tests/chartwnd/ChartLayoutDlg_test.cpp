// "Save Current Chart Layout": the dialog's modes, deletions and picked
// name, and the named chart templates the frame writes afterwards; the
// trendline dialogs' choices and the analysis call.
#include "tests/chartwnd/support/ChartWndFixture.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartFrameCore.h"
#include "chartwnd/ChartLayoutDlg.h"
#include "chartwnd/TrendUploadDlg.h"
#include "tests/platform_base/support/TempDir.h"

#include <gtest/gtest.h>

using chartwnd_test::ChartWndScope;

TEST(SaveChartLayout, ModesFromTheSavedLayouts) {
    // no saved layouts: only "New Layout"
    CSaveChartLayout none;
    none.m_currentName = "Mine";
    none.OnInitDialog({});
    EXPECT_TRUE(none.m_newLayout);
    EXPECT_FALSE(none.m_saveAsEnabled);

    // the layout in use, in other letter case: "Save Layout As" with it selected
    CSaveChartLayout dlg;
    dlg.m_currentName = "weekly PAIR";
    dlg.OnInitDialog({"Daily", "Weekly Pair", "Quad"});
    EXPECT_FALSE(dlg.m_newLayout);
    EXPECT_FALSE(dlg.NameEnabled());
    EXPECT_EQ(dlg.m_selected, 1);
    dlg.OnOK();
    EXPECT_EQ(dlg.m_saveAs, 1);
    EXPECT_EQ(dlg.m_currentName, "Weekly Pair");

    // a name that is not saved: "New Layout"
    CSaveChartLayout other;
    other.m_currentName = "Gone";
    other.OnInitDialog({"Daily"});
    EXPECT_TRUE(other.m_newLayout);
    EXPECT_TRUE(other.m_saveAsEnabled);
    // "Save Layout As" with nothing selected gives an empty name
    other.SetNewLayout(false);
    other.OnOK();
    EXPECT_EQ(other.m_saveAs, 1);
    EXPECT_EQ(other.m_currentName, "");

    // deleting entries records them in order; nothing selected deletes nothing
    CSaveChartLayout del;
    del.OnInitDialog({"A", "B", "C"});
    del.m_selected = 1;
    del.OnDelete();
    del.OnDelete();
    del.m_selected = 0;
    del.OnDelete();
    EXPECT_EQ(del.m_deletedNames, (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(del.m_list, (std::vector<std::string>{"C"}));
}

TEST(SaveChartLayout, FrameWritesTheTemplates) {
    ChartWndScope scope;
    pvtest::TempDir dir;
    theApp.m_profile.Choose(dir.Path(), dir / "registry");
    g_config.m_userTemplates.clear();
    for (const char* name : {"Daily", "Weekly Pair", "Quad"}) {
        auto t = std::make_unique<CHART_TEMPLATE>();
        t->m_name = name;
        g_config.m_userTemplates.push_back(std::move(t));
    }
    CChartDoc doc;
    CChartFrameCore frame;
    frame.m_doc = &doc;
    frame.m_frameType = 3;
    frame.m_tmpl.m_frameType = 3;
    frame.m_tmpl.m_pct1 = 0.25f;
    frame.m_tmpl.m_panes[1].m_interval = 2;

    // delete one, overwrite another in other letter case
    CSaveChartLayout dlg;
    dlg.m_currentName = "quad";
    dlg.OnInitDialog(SavedLayoutNames(g_config));
    dlg.m_selected = 0;
    dlg.OnDelete();
    dlg.m_selected = 1;  // "Quad" after the deletion
    dlg.OnOK();
    ASSERT_TRUE(ApplySaveChartLayout(g_config, frame, dlg));
    EXPECT_EQ(SavedLayoutNames(g_config), (std::vector<std::string>{"Weekly Pair", "Quad"}));
    EXPECT_EQ(g_config.m_userTemplates[1]->m_frameType, 3);
    EXPECT_FLOAT_EQ(g_config.m_userTemplates[1]->m_pct1, 0.25f);
    EXPECT_EQ(g_config.GetProfileInt("Chart Templates", "Count", 0), 2);
    EXPECT_EQ(g_config.GetProfileInt("Chart Template 2", "frame type", 0), 3);
    EXPECT_EQ(g_config.GetProfileString("Chart Template 2", "name", ""), "Quad");
    EXPECT_EQ(g_config.GetProfileInt("Chart Template 2", "Interval 2", 0), 2);

    // a new name is appended
    CSaveChartLayout add;
    add.OnInitDialog(SavedLayoutNames(g_config));
    add.m_newName = "Fresh";
    add.OnOK();
    ASSERT_TRUE(ApplySaveChartLayout(g_config, frame, add));
    EXPECT_EQ(g_config.GetProfileInt("Chart Templates", "Count", 0), 3);
    EXPECT_EQ(g_config.GetProfileString("Chart Template 3", "name", ""), "Fresh");
    // nothing named: nothing saved
    CSaveChartLayout empty;
    empty.OnInitDialog(SavedLayoutNames(g_config));
    empty.OnOK();
    EXPECT_FALSE(ApplySaveChartLayout(g_config, frame, empty));
    EXPECT_EQ(g_config.m_userTemplates.size(), 3u);
    g_config.m_userTemplates.clear();
}

TEST(TrendlineDialogs, AccessAnalysisCallAndResults) {
    // without a server reply: the fixed items, nothing selected, OK gives Private
    ACCESS_CHOICES fixed;
    fixed.names = {"Private", "Shared", "Read Only"};
    fixed.ids = {0, 1, 2};
    EXPECT_EQ(ChosenAccess(fixed), 0);
    fixed.selected = 2;
    EXPECT_EQ(ChosenAccess(fixed), 0);  // only the server's rows carry ids
    ACCESS_CHOICES server;
    server.fromServer = true;
    server.names = {"Private", "Shared"};
    server.ids = {0, 1};
    server.selected = 1;
    EXPECT_EQ(ChosenAccess(server), 1);

    EXPECT_EQ(ParseTrendlineDate("2024-03-15 10:11:12"), 20240315);
    EXPECT_EQ(ParseTrendlineDate("20240315"), 20240315);
    EXPECT_EQ(ParseTrendlineDate("2024"), 0);
    EXPECT_EQ(ParseTrendlineDate("00000000"), 0);

    TREND_ANALYSIS_OPTIONS o;
    o.since = 20240315;
    o.updateDate = 1;
    EXPECT_EQ(TrendAnalysisCall(o, 3, 2), "run_trendline_analysis(20240315,3,2)");
    o.updateDate = 0;
    EXPECT_EQ(TrendAnalysisCall(o, 3, 2), "run_trendline_analysis(NULL,3,2)");
    o.updateDate = 1;
    o.since = 0;
    EXPECT_EQ(TrendAnalysisCall(o, 3, 2), "run_trendline_analysis(NULL,3,2)");

    EXPECT_EQ(ViolationsText(1), "1 Stock has a trend line violation.");
    EXPECT_EQ(ViolationsText(0), "0 Stocks have trend line violations.");
    EXPECT_EQ(ViolationsText(12), "12 Stocks have trend line violations.");

    TREND_RESULTS r;
    EXPECT_FALSE(r.ActionsEnabled());
    r.stockCount = 3;
    r.haveViolations = 1;
    r.showListChoice = 1;
    r.OnInitDialog();
    EXPECT_TRUE(r.ActionsEnabled());
    EXPECT_EQ(r.loadViolations, 1);
    EXPECT_EQ(r.loadAlarms, 0);
}
