// The application's tools in the running main frame against the stand-in,
// driven as a user drives them: the menu commands sent as the menu bar sends
// them, the dialogs answered with synthetic clicks and keys. Run Trendline
// Analysis and its start-up form from the frame's timer, Check Filter
// Alarms, the default access ticked by the update pass, Import Trendlines
// and Make List Security (with their pictures) and the comparison report
// written into the documents folder.
#include "tests/commands/gui/CommandsGuiSuite.h"
#include "tests/ui/support/DialogChecks.h"

#include "shell/FrameTimers.h"
#include "app/ui/IMDIClient.h"
#include "chartwnd/ChartDoc.h"
#include "commands/Exports.h"
#include "commands/TrendTools.h"
#include "lists/ISList.h"
#include "platform/ui/WxEventLoop.h"
#include "tests/platform_base/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// Runs `inside` once a modal dialog titled `title` shows, from that dialog's
// own loop (a timer looks for it, so the command that runs the dialog may be
// sent before).
class WhenDialog : public wxTimer {
public:
    WhenDialog(const wxString& title, std::function<void(wxDialog*)> inside)
        : m_title(title), m_inside(std::move(inside)) {
        Start(50);
    }
    void Notify() override {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<wxDialog*>(w);
                d && d->IsModal() && d->IsShownOnScreen() && d->GetTitle() == m_title) {
                Stop();
                seen = true;
                auto inside = m_inside;
                wxTheApp->CallAfter([inside, d] { inside(d); });
                return;
            }
    }
    bool seen = false;

private:
    wxString m_title;
    std::function<void(wxDialog*)> m_inside;
};

class AppToolsGui : public cmdtest::CommandsGuiSuite {
protected:
    bool Sent(const std::string& prefix) {
        for (const pv::test::StandinRequest& r : standin_->Calls())
            if (r.call.rfind(prefix, 0) == 0) return true;
        return false;
    }
    static void ClickCentre(wxWindow* w) {
        ASSERT_NE(w, nullptr);
        uitest::Click(w, wxPoint(w->GetClientSize().x / 2, w->GetClientSize().y / 2));
    }
    // Replaces an edit's text as a user does: click, select all, type.
    static void Retype(wxWindow* window, const std::string& text) {
        auto* edit = dynamic_cast<wxTextCtrl*>(window);
        ASSERT_NE(edit, nullptr);
        // The keys go to the window under the pointer, after the click.
        ClickCentre(edit);
        uitest::PressKey('A', wxMOD_CONTROL);
        uitest::TypeText(text);
        uitest::PumpUntil([&] { return edit->GetValue() == text; }, 3000);
        EXPECT_EQ(edit->GetValue(), text);
    }
};

// Tools > Run Trendline Analysis: the options dialog answered by a click on
// OK, the server's analysis into both lists, the results closed by a click.
TEST_F(AppToolsGui, TrendlineAnalysisFromTheMenu) {
    frame = chartwnd_gui::ShowMainFrame();
    ASSERT_NE(frame, nullptr);
    standin_->ClearLog();
    bool alarmsShown = true;
    std::string results;
    WhenDialog options("Trendline Analysis", [&](wxDialog* d) {
        alarmsShown = d->FindWindow(2158)->IsShown();
        uitest::ClickButton(d, wxID_OK);
    });
    WhenDialog shown("Analysis Results", [&](wxDialog* d) {
        results = d->FindWindow(1428)->GetLabel().ToStdString();
        uitest::ClickButton(d, wxID_OK);
    });
    Choose(33585);
    ASSERT_TRUE(uitest::PumpUntil([&] { return !results.empty() && !uitest::ModalWindowShows(); }, 10000));
    EXPECT_FALSE(alarmsShown);
    EXPECT_TRUE(Sent("wp_run_trendline_analysis("));
    EXPECT_EQ(results, ViolationsText(theApp.m_activeList.m_count));
    EXPECT_GT(theApp.m_workList.m_instanceId, theApp.m_activeList.m_instanceId);
}

// The start-up form from the frame's timer: "Stock Analysis" with Check
// Filter Alarms, then the results with the two list boxes.
TEST_F(AppToolsGui, StartupAnalysisFromTheTimer) {
    g_config.SetStartupOption(1, 1, 0);
    bool alarmsShown = false, listChoice = false, closed = false;
    WhenDialog options("Stock Analysis", [&](wxDialog* d) {
        alarmsShown = d->FindWindow(2158)->IsShown();
        uitest::ClickButton(d, wxID_OK);
    });
    WhenDialog shown("Analysis Results", [&](wxDialog* d) {
        listChoice = d->FindWindow(2155)->IsShown() && d->FindWindow(2156)->IsShown();
        uitest::Snapshot(d, "startup-analysis-results");
        uitest::ClickButton(d, wxID_OK);
        closed = true;
    });
    standin_->ClearLog();
    frame = chartwnd_gui::ShowMainFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(uitest::PumpUntil([&] { return closed && !uitest::ModalWindowShows(); }, 15000));
    EXPECT_TRUE(options.seen);
    EXPECT_TRUE(alarmsShown);
    EXPECT_TRUE(listChoice);
    EXPECT_TRUE(Sent("wp_filter_alarm_view(NULL,NULL,'FILTER_ITEM','DAILY_DIGEST',"));
}

// Tools > Check Filter Alarms tells the count; Tools > Trendlines - Default
// Access ticks the chosen item in the menu's update pass.
TEST_F(AppToolsGui, FilterAlarmsAndDefaultAccess) {
    frame = chartwnd_gui::ShowMainFrame();
    ASSERT_NE(frame, nullptr);
    quiet.shown.clear();
    Choose(36920);
    ASSERT_TRUE(uitest::PumpUntil([&] { return !quiet.shown.empty(); }, 5000));
    EXPECT_EQ(quiet.shown.back(), appcmd::FilterAlarmsText(theApp.m_activeList.m_count));

    const int before = g_config.m_trendlineCreateAccess;
    wxMenuItem* shared = nullptr;
    wxMenu* menu = nullptr;
    shared = frame->GetMenuBar()->FindItem(34411, &menu);
    ASSERT_NE(shared, nullptr);
    Choose(34411);
    menu->UpdateUI(frame);
    EXPECT_EQ(g_config.m_trendlineCreateAccess, 1);
    EXPECT_TRUE(shared->IsChecked());
    EXPECT_FALSE(frame->GetMenuBar()->FindItem(34410)->IsChecked());
    Choose(34410 + before);
    menu->UpdateUI(frame);
    EXPECT_EQ(g_config.m_trendlineCreateAccess, before);
    EXPECT_EQ(frame->GetMenuBar()->FindItem(34410 + before)->IsChecked(), true);
}

// The dialogs and files of the tools: a suite of their own, so each suite
// stays short.
class AppToolsDialogsGui : public AppToolsGui {};

// Import Trendlines: the user number waits for a "by user" choice; a folder
// without the old files imports nothing and says so.
TEST_F(AppToolsDialogsGui, ImportTrendlinesDialog) {
    frame = chartwnd_gui::ShowMainFrame();
    ASSERT_NE(frame, nullptr);
    quiet.shown.clear();
    bool userFirst = true, userAfter = false;
    WhenDialog importing("Import Trendlines", [&](wxDialog* d) {
        uitest::ExpectNothingClipped(d);
        auto* user = d->FindWindow(1906);
        userFirst = user->IsEnabled();
        ClickCentre(d->FindWindow(1905));
        uitest::PumpUntil([&] { return user->IsEnabled(); }, 3000);
        userAfter = user->IsEnabled();
        Retype(d->FindWindow(1901), "nothing here");
        uitest::Snapshot(d, "import-trendlines");
        uitest::ClickButton(d, wxID_OK);
    });
    Choose(33743);
    ASSERT_TRUE(uitest::PumpUntil([&] { return !quiet.shown.empty() && !uitest::ModalWindowShows(); }, 10000));
    EXPECT_FALSE(userFirst);
    EXPECT_TRUE(userAfter);
    EXPECT_EQ(quiet.shown.back(), "0 Trendlines were imported.");
}

// Make List Security: a list chosen, the symbol typed in small letters, OK:
// the list security is made and shows in a chart under its capitals.
TEST_F(AppToolsDialogsGui, MakeListSecurityCharts) {
    frame = chartwnd_gui::ShowMainFrame();
    ASSERT_NE(frame, nullptr);
    // List 14 holds securities with bars.
    std::string title;
    {
        CISList fourteen;
        ASSERT_TRUE(fourteen.Load(14, true));
        title = fourteen.m_title;
    }
    bool divisorOff = false;
    WhenDialog making("Make List Security", [&](wxDialog* d) {
        uitest::ExpectNothingClipped(d);
        divisorOff = !d->FindWindow(1913)->IsEnabled();
        auto* lists = dynamic_cast<wxChoice*>(d->FindWindow(1911));
        const int row = lists ? lists->FindString(wxString::FromUTF8(title)) : wxNOT_FOUND;
        if (row == wxNOT_FOUND) {
            ADD_FAILURE() << "list " << title << " is not offered";
            uitest::ClickButton(d, wxID_CANCEL);
            return;
        }
        lists->SetSelection(row);
        wxCommandEvent chosen(wxEVT_CHOICE, 1911);
        chosen.SetEventObject(lists);
        chosen.SetInt(row);
        lists->GetEventHandler()->ProcessEvent(chosen);
        Retype(d->FindWindow(1912), "pvgui"); // the server keeps symbols in capitals
        uitest::Snapshot(d, "make-list-security");
        uitest::ClickButton(d, wxID_OK);
    });
    Choose(34320);
    ASSERT_TRUE(uitest::PumpUntil([&] { return making.seen && !uitest::ModalWindowShows(); }, 10000));
    EXPECT_TRUE(divisorOff);
    ASSERT_TRUE(uitest::PumpUntil([&] {
        CChartFrame* chart = frame->GetTopChartFrame();
        std::string symbol;
        if (chart && chart->GetDocument()) chart->GetDocument()->GetSymbol(symbol);
        return symbol == "PVGUI";
    }, 10000));
}

// Tools > Ridgeline Comparison writes its page into the documents folder
// and hands it to the HTML window.
TEST_F(AppToolsDialogsGui, ComparisonReportWritten) {
    frame = chartwnd_gui::ShowMainFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(theApp.m_activeList.Load(14, true));
    Choose(3044);
    uitest::Pump();
    const std::string path = appcmd::ComparisonReportPath(dir.Path(), theApp.m_activeList.m_title);
    EXPECT_NE(pvtest::ReadFile(path).find("Ridgeline Comparison Report"), std::string::npos) << path;
}

} // namespace
