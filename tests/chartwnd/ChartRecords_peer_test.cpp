// Records made through the chart view's tool operations against the
// stand-in: a trendline, a user stop, a stop/loss line, a note and markups
// are saved with the calls the request log shows and read back alike; a
// refused trendline is kept in the local trendline store and reported.
#include "tests/chartwnd/support/ChartWndFixture.h"
#include "tests/chart/support/ChartPeerSuite.h"
#include "tests/chartwnd/support/PromptedChartPeer.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "chart/ChartSettings.h"
#include "chartwnd/AnnotationDlg.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartServices.h"
#include "chartwnd/ChartToolOps.h"
#include "chartwnd/ChartViewCore.h"
#include "chartwnd/StopLossDlg.h"
#include "chartwnd/TrendlineDlg.h"
#include "store/AnnotationCalls.h"
#include "tests/platform_base/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

class ChartRecordsPeer : public chartwnd_test::PromptedChartPeer {
protected:
    void SetUp() override {
        PromptedChartPeer::SetUp();
        theApp.m_profile.Choose(home.Path(), home / "registry");
        // The refused-trendline test expects exactly one line in the local store, so the store has
        // to start empty in this test's own folder.
        history->local->SetDataPath(home.Path().c_str());
        g_chartServices = ChartServices();
        // g_config is global and the tools write to it, so values left by an earlier test would
        // otherwise become the defaults here.
        g_config.m_trendlineCreateAccess = 0;
        g_config.m_stopLossPct = 20;
        g_config.m_stopLossSave = 0;
        view.OnCreate();
        view.Resize(800, 500);
        ASSERT_TRUE(doc.LoadSymbol("ZEL", -1));
        const int n = doc.m_chart.GetBarCount(0);
        // Shows the newest 100 bars, so X() lands inside the window for 0 to 99 bars back. The
        // width is recalculated once the range is set, because screen positions depend on both.
        view.m_layout.m_firstBar = n - 100;
        view.m_layout.m_lastBar = n - 1;
        view.m_layout.CalcBarWidth();
        view.Paint();
        standin_->ClearLog();
    }
    // The dialog runners are static and the services global. One callback captures a local
    // variable of its test by reference, so none may survive into the next test.
    void TearDown() override {
        CStopLossDlg::s_runner = nullptr;
        CAddAnnDlg::s_runner = nullptr;
        g_chartServices = ChartServices();
        PromptedChartPeer::TearDown();
    }
    // The text of the logged save calls, in log order. Loads go to the same log but lack this
    // name, so a Reload() doesn't change the count.
    std::vector<std::string> Saves() const {
        std::vector<std::string> out;
        for (const auto& r : standin_->Calls())
            if (r.call.find("annotation_set_properties") != std::string::npos) out.push_back(r.call);
        return out;
    }
    // Screen x of a bar counted back from the newest: X(0) is the last bar, and X(15) is bar n -
    // 16 of n.
    int X(int barsBack) const { return view.m_layout.BarToX(doc.m_chart.GetBarCount(0) - 1 - barsBack); }
    // The symbol's drawings of one kind as the server has them now.
    CTrendlineList Reload(bool stopLosses) {
        CAnnotationList notes;
        CTrendlineList lines, commentaries, stops;
        LoadAnnotations(server, "ZEL", "", &notes, &lines, &commentaries, &stops, 0, doc.m_chart.m_securityId);
        // Both operands are named lists, so without the moves the conditional would be an lvalue
        // and the return would ask for a copy.
        return stopLosses ? std::move(stops) : std::move(lines);
    }

    // Declaration order matters: xdg reads the path of home, and view takes the address of doc.
    // Destruction runs in reverse, so the folder outlives its users.
    pvtest::TempDir home;
    pvtest::EnvVar xdg{"XDG_CONFIG_HOME", home.Path().c_str()};
    CChartDoc doc;
    CChartViewCore view{&doc};
};

// Compares geometry only, not ids or styles. Days must match exactly, while prices may differ by
// just under 0.001 to allow for rounding on the way to the server and back.
bool SameLine(const CTrendline& a, const CTrendline& b) {
    return a.m_startDay == b.m_startDay && a.m_endDay == b.m_endDay &&
           std::fabs(a.m_startPrice - b.m_startPrice) < 0.001f && std::fabs(a.m_endPrice - b.m_endPrice) < 0.001f &&
           a.m_extend == b.m_extend;
}

TEST_F(ChartRecordsPeer, TrendlineAndUserStopAreSavedAndReadBack) {
    const int y1 = view.m_layout.m_snapTop + 50, y2 = view.m_layout.m_snapBottom - 40;
    // The load may already have brought trendlines, so the new one is found at the old count
    // rather than at index 0.
    const int before = doc.m_chart.GetTrendlineCount();
    AddTrendlineFromPoints(view, X(60), y1, X(10), y2, false);
    ASSERT_EQ(doc.m_chart.GetTrendlineCount(), before + 1);
    // Refers into the chart's list. The user stop further down fetches that list again, so this
    // reference must not be used after it.
    const CTrendline& made = *doc.m_chart.GetTrendline(before);
    EXPECT_GT(made.m_serverId, 0);
    EXPECT_TRUE(prompt.shown.empty());
    const std::vector<std::string> saves = Saves();
    ASSERT_EQ(saves.size(), 1u);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(saves[0].rfind("wp_annotation_set_properties(-1,0,'',0,fn_get_security_id('ZEL'),'Trendline',", 0),
              0u)
        << saves[0];
    CTrendlineList back = Reload(false);
    const auto it = std::find_if(back.begin(), back.end(),
                                 [&](const auto& l) { return l->m_serverId == made.m_serverId; });
    ASSERT_NE(it, back.end());
    EXPECT_TRUE(SameLine(**it, made));

    // a user stop is saved, then the chart's trendlines come again from the server
    standin_->ClearLog();
    // The last argument makes this a user stop. Equal y values give a horizontal line, drawn from
    // 30 bars back to the plot's right edge.
    AddTrendlineFromPoints(view, X(30), y1, view.m_layout.m_plotRight, y1, true);
    const std::vector<std::string> stopSaves = Saves();
    ASSERT_EQ(stopSaves.size(), 1u);
    EXPECT_NE(stopSaves[0].find(",2,0,'LINEAR',3,31,'Y',"), std::string::npos) << stopSaves[0];
    EXPECT_EQ(doc.m_chart.GetTrendlineCount(), static_cast<int>(Reload(false).size()));
}

// The same line twice: the server refuses the second as a duplicate; it is
// kept in the local trendline store and on the chart, and the user is told.
TEST_F(ChartRecordsPeer, RefusedTrendlineIsKeptLocallyAndReported) {
    const int y1 = view.m_layout.m_snapTop + 60, y2 = view.m_layout.m_snapBottom - 60;
    AddTrendlineFromPoints(view, X(50), y1, X(20), y2, false);
    ASSERT_TRUE(prompt.shown.empty());
    const int count = doc.m_chart.GetTrendlineCount();
    AddTrendlineFromPoints(view, X(50), y1, X(20), y2, false);
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0], "Unable to save the trendline on the server; it is kept in the local trendline store");
    // Refused or not, the line is appended, so it sits at index count. The store below holds one
    // line, not two, because the accepted first one never went there.
    ASSERT_EQ(doc.m_chart.GetTrendlineCount(), count + 1);
    CTrendlineList kept;
    history->local->LoadTrendlines("ZEL", &kept);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(SameLine(*kept[0], *doc.m_chart.GetTrendline(count)));
}

TEST_F(ChartRecordsPeer, StopLossIsSavedOnlyWhenAskedAndAFailureKeepsIt) {
    // Takes the place of the user in the dialog: fills the fields and returns OK. It stays
    // installed for the second stop/loss line below, which therefore asks for a save as well.
    CStopLossDlg::s_runner = [](CStopLossDlg& v) {
        v.m_save = 1;
        v.m_percent = 15;
        return pv::IDOK;
    };
    ASSERT_TRUE(AddStopLossFromSpan(view, X(40), X(5)));
    const std::vector<std::string> saves = Saves();
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_NE(saves[0].find("'StopLoss'"), std::string::npos);
    EXPECT_NE(saves[0].find(",15.000,0.000,"), std::string::npos) << saves[0];  // the percentage
    CTrendlineList back = Reload(true);
    ASSERT_FALSE(back.empty());
    EXPECT_TRUE(std::any_of(back.begin(), back.end(),
                            [&](const auto& l) { return SameLine(*l, *doc.m_chart.m_stopLosses.back()); }));
    EXPECT_EQ(theApp.GetProfileInt("Settings", "Stoploss Save", 0), 1);

    // the server fails: the line stays on the chart and the user is told
    standin_->AddFault("iproc:status=500:count=4");
    const size_t stops = doc.m_chart.m_stopLosses.size();
    ASSERT_TRUE(AddStopLossFromSpan(view, X(70), X(45)));
    standin_->ClearFaults();
    EXPECT_EQ(doc.m_chart.m_stopLosses.size(), stops + 1);
    // Messages are never cleared in this test, so a count of one also shows that the first,
    // successful save reported nothing.
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0], "Unable to Save Stop/Loss Line to Data Server");
}

TEST_F(ChartRecordsPeer, NoteFromAddAnnotationIsSavedWithItsLinkedSymbols) {
    // The note takes its date from the bar under this point. 15 bars back is bar n - 16, the one
    // whose date is checked below.
    view.m_contextPoint = {X(15), view.m_layout.m_snapTop + 30};
    CAddAnnDlg::s_runner = [](CAddAnnDlg& v) {
        EXPECT_EQ(v.m_addMode, 1);
        v.m_text = "See www.example.com";
        // The chart's own symbol is listed in lower case on purpose. It must be dropped whatever
        // its case, leaving ABC as the only link.
        v.m_linkSymbols = "zel, ABC";
        return pv::IDOK;
    };
    std::string changed;
    g_chartServices.annotationsChanged = [&](const std::string& s) { changed = s; };
    const size_t notes = doc.m_chart.m_annotations.size();
    OnAddAnnotation(view);
    ASSERT_TRUE(prompt.shown.empty()) << prompt.shown.front();
    ASSERT_EQ(doc.m_chart.m_annotations.size(), notes + 1);
    EXPECT_EQ(changed, "ZEL");
    // Looked up by text, so the test doesn't depend on where the new note is placed in the list.
    const auto it = std::find_if(doc.m_chart.m_annotations.begin(), doc.m_chart.m_annotations.end(),
                                 [](const auto& a) { return a->m_text == "See www.example.com"; });
    ASSERT_NE(it, doc.m_chart.m_annotations.end());
    const CAnnotation& a = **it;
    EXPECT_EQ(a.m_webLink, 1);
    ASSERT_EQ(a.m_linkedSymbols.size(), 1u);
    EXPECT_EQ(a.m_linkedSymbols[0], "ABC");
    CKestroDay day;
    doc.m_chart.GetBarDate(day, 0, doc.m_chart.GetBarCount(0) - 16);
    EXPECT_EQ(a.m_date, day.GetYmd());
    const std::vector<std::string> saves = Saves();
    ASSERT_EQ(saves.size(), 2u);  // the note and its floating copy on ABC
    EXPECT_NE(saves[0].find("'See www.example.com'"), std::string::npos);
    EXPECT_NE(saves[1].find("fn_security_id('ABC',NULL)"), std::string::npos);
    CAnnotationList back;
    LoadAnnotations(server, "ZEL", "", &back, nullptr, nullptr, nullptr, 0, doc.m_chart.m_securityId);
    EXPECT_TRUE(std::any_of(back.begin(), back.end(), [&](const auto& b) {
        return b->m_serverId == a.m_serverId && b->m_text == a.m_text && b->m_date == a.m_date;
    }));
}

// Markups go into the chart's list unsaved; the flush stores them as
// commentaries that read back alike.
TEST_F(ChartRecordsPeer, MarkupsAreSavedByTheFlush) {
    const int top = view.m_layout.m_snapTop + 20;
    // The result is the markup's index, or -1 when nothing was made, hence the check for 0 or
    // more.
    ASSERT_GE(AddMarkupFromRect(view, 14, {X(50), top, X(30), top + 60}, {}, {}), 0);
    OpenMarkupTextEditor(view, {X(25), top, X(5), top + 40});
    // 13 is the Enter key, which stores the typed text; Escape (27) would discard it.
    ASSERT_GE(EndMarkupTextEdit(view, 13, "Base"), 0);
    EXPECT_TRUE(Saves().empty());
    ASSERT_TRUE(doc.m_chart.FlushMarkups());
    const std::vector<std::string> saves = Saves();
    ASSERT_EQ(saves.size(), 2u);
    EXPECT_NE(saves[0].find("'Commentary'"), std::string::npos);
    EXPECT_NE(saves[1].find("'Base'"), std::string::npos);
    CAnnotationList notes;
    CTrendlineList lines, commentaries;
    LoadAnnotations(server, "ZEL", "", &notes, &lines, &commentaries, nullptr, 0, doc.m_chart.m_securityId);
    // The text markup was added last, so it is at the back. Its server id is read after the flush
    // and must equal that of a loaded commentary; style 6 marks a text markup.
    const CTrendline& text = *doc.m_chart.m_markups.back();
    EXPECT_TRUE(std::any_of(commentaries.begin(), commentaries.end(), [&](const auto& c) {
        return c->m_serverId == text.m_serverId && c->m_note == "Base" && c->m_startDay == text.m_startDay &&
               c->m_style == 6;
    }));
}

} // namespace
