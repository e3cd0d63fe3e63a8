// The chart's annotation, trendline and markup commands against the
// stand-in: the exact calls they send, markups kept on the chart when the
// server refuses their save, resets that the server refuses keeping the
// lists, another user's records refused and the refusal shown, and the
// subscriber table's changes.
#include "tests/chartwnd/support/ChartWndFixture.h"
#include "tests/chart/support/ChartPeerSuite.h"
#include "tests/chartwnd/support/PromptedChartPeer.h"

#include "shell/KestroConfig.h"
#include "chartwnd/AnnotSubscribers.h"
#include "chartwnd/AnnotationDlg.h"
#include "chartwnd/ChartAnnotCmds.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartViewCore.h"
#include "store/AnnotationCalls.h"
#include "tests/support/StandinSuite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

class ChartAnnotPeer : public chartwnd_test::PromptedChartPeer {
protected:
    void SetUp() override {
        PromptedChartPeer::SetUp();
        server.m_logonId = 1000001;  // the stand-in's id of the demo user
        view.OnCreate();
        view.Resize(800, 500);
        ASSERT_TRUE(doc.LoadSymbol("ZEL", -1));
        view.Paint();
        g_config.SetStartupOption(6, 0, 0);
        standin_->ClearLog();
    }
    void TearDown() override {
        g_config.SetChartTool(0);
        g_config.SetStartupOption(6, 1, 0);
        PromptedChartPeer::TearDown();
    }
    std::vector<std::string> Sent(const char* procedure) const {
        std::vector<std::string> out;
        for (const auto& r : standin_->Calls())
            if (r.call.find(procedure) != std::string::npos) out.push_back(r.call);
        return out;
    }
    // Places a number (tool 21) or letter (tool 20) markup at a bar.
    void Place(int id, int barsBack) {
        const CChartLayout& lay = view.m_layout;
        const pv::gfx::Point p{lay.BarToX(lay.m_lastBar - barsBack), (lay.m_snapTop + lay.m_snapBottom) / 2};
        view.AnnotCmds().mousePoint = [p] { return p; };
        g_config.SetChartTool(id <= annotcmd::kLastNumber ? 21 : 20);
        ASSERT_TRUE(view.AnnotCmds().PlaceCharMarkup(id));
    }
    const CTrendline* FindMarkup(const std::string& note) const {
        for (const auto& m : doc.m_chart.m_markups)
            if (m && m->m_note == note) return m.get();
        return nullptr;
    }

    CChartDoc doc;
    CChartViewCore view{&doc};
};

TEST_F(ChartAnnotPeer, SaveMarkupsKeepsTheRefusedOneUnsavedAndSavesItLater) {
    Place(34655, 10);  // "3"
    Place(34670, 20);  // "a"
    const CTrendline placed = *FindMarkup("3");
    ASSERT_TRUE(standin_->AddFault("iproc:status=500:count=1"));  // the first save fails
    view.AnnotCmds().SaveMarkups();

    const std::vector<std::string> saves = Sent("wp_annotation_set_properties(");
    ASSERT_EQ(saves.size(), 2u);
    EXPECT_NE(saves[0].find("'3',0,fn_get_security_id('ZEL'),'Commentary'"), std::string::npos) << saves[0];
    EXPECT_NE(saves[1].find("'a',0,fn_get_security_id('ZEL'),'Commentary'"), std::string::npos) << saves[1];
    EXPECT_NE(saves[0].find("'TEXT',16,'N'"), std::string::npos) << saves[0];
    EXPECT_EQ(Sent("wp_annotation_view(0,1,'Commentary')").size(), 1u);  // then reloaded

    // "a" came back from the server; "3" stays, unsaved, and is named
    const CTrendline* a = FindMarkup("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->m_saved, 1);
    EXPECT_GT(a->m_serverId, 0);
    const CTrendline* three = FindMarkup("3");
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->m_saved, 0);
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_NE(prompt.shown[0].find("Text of"), std::string::npos) << prompt.shown[0];
    EXPECT_NE(prompt.shown[0].find("\"3\""), std::string::npos);
    EXPECT_EQ(prompt.shown[0].find("\"a\""), std::string::npos);

    // saved the next time, and reloaded as it was placed
    view.AnnotCmds().SaveMarkups();
    EXPECT_EQ(prompt.shown.size(), 1u);
    three = FindMarkup("3");
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->m_saved, 1);
    EXPECT_EQ(three->m_startDay.GetYmd(), placed.m_startDay.GetYmd());
    EXPECT_NEAR(three->m_startPrice, placed.m_startPrice, 0.001);
    EXPECT_EQ(three->m_style, 6);
    EXPECT_EQ(three->m_intervalKind, 2);
    EXPECT_EQ(three->m_timeFrame, 0);

    // deleting it on the server drops it after a reload
    CChartAnnotCmds& cmds = view.AnnotCmds();
    const auto at = std::find_if(doc.m_chart.m_markups.begin(), doc.m_chart.m_markups.end(),
                                 [](const auto& m) { return m->m_note == "3"; });
    cmds.m_pick.markupOver = 1;
    cmds.m_pick.markup = static_cast<int>(at - doc.m_chart.m_markups.begin());
    EXPECT_TRUE(cmds.CanDeleteAnnotation());
    cmds.DeleteAnnotation();
    EXPECT_EQ(FindMarkup("3"), nullptr);
    EXPECT_NE(FindMarkup("a"), nullptr);
    EXPECT_EQ(cmds.m_pick.markup, -1);
}

TEST_F(ChartAnnotPeer, RefusedResetsKeepTheListsAndAcceptedOnesEmptyThem) {
    CKestroChart& chart = doc.m_chart;
    ASSERT_FALSE(chart.m_data.m_trendlines.empty());
    ASSERT_FALSE(chart.m_stopLosses.empty());
    ASSERT_FALSE(chart.m_markups.empty());
    CChartAnnotCmds& cmds = view.AnnotCmds();
    int updates = 0;
    cmds.updateChartWindows = [&](int code) {
        EXPECT_EQ(code, 2);
        ++updates;
    };

    ASSERT_TRUE(standin_->AddFault("iproc:status=500:count=3"));
    cmds.DeleteChartTrendlines();
    cmds.DeleteChartStopLoss();
    cmds.EraseMarkups();
    EXPECT_FALSE(chart.m_data.m_trendlines.empty());
    EXPECT_FALSE(chart.m_stopLosses.empty());
    EXPECT_FALSE(chart.m_markups.empty());
    EXPECT_EQ(prompt.shown.size(), 3u);
    EXPECT_EQ(updates, 0);

    standin_->ClearLog();
    cmds.DeleteChartTrendlines();
    cmds.DeleteChartStopLoss();
    g_config.SetChartTool(14);
    cmds.EraseMarkups();
    const std::vector<std::string> resets = Sent("wp_annotation_reset(");
    EXPECT_EQ(resets, (std::vector<std::string>{"wp_annotation_reset(0,1,'TRENDLINE')",
                                                "wp_annotation_reset(0,1,'STOPLOSS')",
                                                "wp_annotation_reset(0,1,'Commentary')"}));
    for (const auto& r : standin_->Calls()) {
        if (r.call.find("annotation_reset") != std::string::npos) {
            EXPECT_TRUE(r.update) << r.call;
        }
    }
    EXPECT_EQ(Sent("wp_annotation_view(0,1,'Trendline')").size(), 1u);
    EXPECT_TRUE(chart.m_data.m_trendlines.empty());  // the demo user's own lines were all there were
    EXPECT_TRUE(chart.m_stopLosses.empty());
    EXPECT_TRUE(chart.m_markups.empty());
    EXPECT_EQ(g_config.GetChartTool(), 0);
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(prompt.shown.size(), 3u);

    // a fresh load agrees: nothing of the three kinds is left on the server
    CChartDoc again;
    ASSERT_TRUE(again.LoadSymbol("ZEL", -1));
    EXPECT_TRUE(again.m_chart.m_data.m_trendlines.empty());
    EXPECT_TRUE(again.m_chart.m_stopLosses.empty());
    EXPECT_TRUE(again.m_chart.m_markups.empty());
}

TEST_F(ChartAnnotPeer, AnotherUsersSharedRecordsAreRefusedAndTheUserIsTold) {
    // a second user shares a trendline and a note on the chart's security
    CKestroServer other;
    pv::test::PointSessionAt(other, *standin_);
    other.m_user = "demo@kestro.invalid";
    other.m_loggedOn = 1;
    other.m_logonId = 1000002;
    CTrendline line;
    line.m_symbol = "ZEL";
    line.m_access = 1;
    line.m_note = "Shared line";
    doc.m_chart.GetBarDate(line.m_startDay, 0, doc.m_chart.GetBarCount(0) - 30);
    doc.m_chart.GetBarDate(line.m_endDay, 0, doc.m_chart.GetBarCount(0) - 5);
    line.m_startPrice = 10;
    line.m_endPrice = 11;
    ASSERT_EQ(SaveTrendline(other, &line, false), 0);
    CAnnotation note;
    note.m_symbol = "ZEL";
    note.m_text = "Shared note";
    note.m_access = 1;
    note.m_date = line.m_endDay.GetYmd();
    ASSERT_EQ(SaveAnnotation(other, &note), 0);

    ASSERT_TRUE(doc.LoadSymbol("ZEL", -1));
    CKestroChart& chart = doc.m_chart;
    CChartAnnotCmds& cmds = view.AnnotCmds();
    // "Del Chart Trendlines" deletes only the user's own: the shared one comes back
    cmds.DeleteChartTrendlines();
    ASSERT_EQ(chart.m_data.m_trendlines.size(), 1u);
    EXPECT_EQ(chart.m_data.m_trendlines[0]->m_note, "Shared line");
    EXPECT_TRUE(prompt.shown.empty());

    // deleting it is refused by the server: kept, and the user is told
    cmds.m_pick.trendlineOver = 1;
    cmds.m_pick.trendline = 0;
    EXPECT_TRUE(cmds.CanDeleteTrendline());
    cmds.DeleteTrendline();
    EXPECT_EQ(chart.m_data.m_trendlines.size(), 1u);
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_NE(prompt.shown[0].find("did not delete the trendline"), std::string::npos);

    const auto at = std::find_if(chart.m_annotations.begin(), chart.m_annotations.end(),
                                 [](const auto& a) { return a->m_text == "Shared note"; });
    ASSERT_NE(at, chart.m_annotations.end());
    const size_t before = chart.m_annotations.size();
    cmds.m_pick.annotationOver = 1;
    cmds.m_pick.annotation = static_cast<int>(at - chart.m_annotations.begin());
    EXPECT_FALSE(cmds.CanDeleteAnnotation());  // another user's: the menu item is off
    EXPECT_FALSE(cmds.CanAddAnnotation());
    cmds.DeleteAnnotation();                    // sent anyway, the server refuses it
    EXPECT_EQ(chart.m_annotations.size(), before);
    ASSERT_EQ(prompt.shown.size(), 2u);
    EXPECT_NE(prompt.shown[1].find("Shared note"), std::string::npos);
    EXPECT_EQ(Sent("wp_annotation_delete(").size(), 2u);

    // resetting another user's records is refused too; theirs stay
    std::string reset = "annotation_reset(1000002,1,'TRENDLINE')";
    server.Update(reset, kServerData);  // the refusal comes back in the call text
    EXPECT_NE(reset.find("belong to another user"), std::string::npos) << reset;
    CTrendlineList lines;
    LoadTrendlines(server, "ZEL", &lines, 1, false);
    EXPECT_EQ(lines.size(), 1u);
}

TEST_F(ChartAnnotPeer, SubscriberTableSendsOnlyTheChangedRowsInOrder) {
    CSubscriberTable table;
    ASSERT_TRUE(table.Load(&server));
    EXPECT_EQ(Sent("wp_annotation_subscriber_view("), (std::vector<std::string>{"wp_annotation_subscriber_view(1000001)"}));
    ASSERT_EQ(table.m_rows.size(), 5u);
    EXPECT_EQ(table.m_rows[0].enabled, 1);
    EXPECT_EQ(table.m_rows[3].enabled, 1);  // "y" in lower case
    EXPECT_EQ(table.m_rows[2].enabled, 0);
    EXPECT_EQ(CSubscriberTable::ColourText(table.m_rows[0].colour), "Default");

    // two unchecked, one checked, a lower-case "y" left checked
    EXPECT_EQ(table.Commit(&server, {0, 0, 1, 1, 0}), 3);
    EXPECT_EQ(Sent("wp_annotation_subscribe("),
              (std::vector<std::string>{"wp_annotation_subscribe(1,1,'N',0)", "wp_annotation_subscribe(1,2,'N',255)",
                                        "wp_annotation_subscribe(1,3,'Y',49152)"}));
    CSubscriberTable again;
    ASSERT_TRUE(again.Load(&server));
    EXPECT_EQ(again.m_rows[0].enabled, 0);
    EXPECT_EQ(again.m_rows[1].enabled, 0);
    EXPECT_EQ(again.m_rows[2].enabled, 1);
    EXPECT_EQ(again.m_rows[3].enabled, 1);

    // the access items of the annotation dialog come from the server
    const std::vector<ACCESS_ITEM> items = CAddAnnDlg::LoadAccessItems(&server);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[3].name, "Public");
    EXPECT_EQ(items[3].id, 3);
}

} // namespace
