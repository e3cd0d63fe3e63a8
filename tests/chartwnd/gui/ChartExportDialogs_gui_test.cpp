// The export group's dialogs on the test display, driven as a user would:
// "Save Current Chart Layout" opens on the layout in use, deletes an entry
// and returns its choices; "Upload Trendlines" returns the picked access;
// "Trendline Analysis" disables the date with its box cleared; "Analysis
// Results" without stocks has both actions disabled. Nothing is clipped.
#include "support/DialogChecks.h"
#include "support/WxTestEnv.h"

#include "chartwnd/ChartExportWnd.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <functional>

namespace {

// Runs `inside` on the modal dialog titled `title` once it shows.
void WhenShown(const wxString& title, std::function<void(wxDialog*)> inside) {
    // Queued before the dialog exists: the Run call that follows blocks in its modal loop, and
    // that loop runs this callback. So WhenShown has to come before the Run call, and `inside` has
    // to end the dialog or the Run call does not return.
    wxTheApp->CallAfter([title, inside] {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<wxDialog*>(w); d && d->IsModal() && d->GetTitle() == title) {
                uitest::ExpectNothingClipped(d);
                inside(d);
                return;
            }
        ADD_FAILURE() << "no dialog " << title;
    });
}

// Sends the control's command event straight to its handler, without the mouse. A check box does
// not toggle by this: the event carries the value the box already has, so set that first. A
// missing id fails the test and leaves only this function.
void Click(wxDialog* d, int id) {
    wxWindow* w = d->FindWindow(id);
    ASSERT_NE(w, nullptr) << id;
    wxCommandEvent e(dynamic_cast<wxCheckBox*>(w) ? wxEVT_CHECKBOX : wxEVT_BUTTON, id);
    if (auto* box = dynamic_cast<wxCheckBox*>(w)) e.SetInt(box->GetValue());
    e.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(e);
}

} // namespace

TEST(ChartExportDialogs, SaveCurrentChartLayout) {
    uitest::ScratchProfile profile;
    CSaveChartLayout dlg;
    // Lower case on purpose: the layout in use must still be found as "Beta", entry 1 of the list.
    dlg.m_currentName = "beta";
    dlg.OnInitDialog({"Alpha", "Beta", "Gamma"});
    WhenShown("Save Current Chart Layout", [](wxDialog* d) {
        EXPECT_TRUE(dynamic_cast<wxRadioButton*>(d->FindWindow(2121))->GetValue());
        EXPECT_FALSE(d->FindWindow(2119)->IsEnabled());
        auto* list = dynamic_cast<wxListBox*>(d->FindWindow(2118));
        ASSERT_EQ(list->GetCount(), 3u);
        EXPECT_EQ(list->GetSelection(), 1);
        uitest::Snapshot(d, "save-chart-layout");
        Click(d, 2120);  // "Delete Layout"
        EXPECT_EQ(list->GetCount(), 2u);
        // With "Beta" gone the list is Alpha, Gamma, so index 1 is now "Gamma". SetSelection sends
        // no event in wxWidgets, hence the hand-made one below that tells the dialog of the pick.
        list->SetSelection(1);
        wxCommandEvent pick(wxEVT_LISTBOX, 2118);
        pick.SetInt(1);
        pick.SetEventObject(list);
        list->GetEventHandler()->ProcessEvent(pick);
        Click(d, wxID_OK);
    });
    ASSERT_TRUE(RunSaveChartLayoutDialog(nullptr, dlg));
    EXPECT_EQ(dlg.m_deletedNames, (std::vector<std::string>{"Beta"}));
    EXPECT_EQ(dlg.m_saveAs, 1);
    EXPECT_EQ(dlg.m_currentName, "Gamma");
}

TEST(ChartExportDialogs, UploadAndAnalysis) {
    uitest::ScratchProfile profile;
    ACCESS_CHOICES choices;
    choices.fromServer = true;
    choices.names = {"Private", "Shared", "Read Only"};
    choices.ids = {0, 1, 2};
    choices.selected = 0;
    WhenShown("Upload Trendlines", [](wxDialog* d) {
        auto* combo = dynamic_cast<wxChoice*>(d->FindWindow(1875));
        ASSERT_EQ(combo->GetCount(), 3u);
        combo->SetSelection(1);
        uitest::Snapshot(d, "upload-trendlines");
        // Ends the dialog without a click on OK, so the picked entry has to reach `choices`
        // without a button event.
        d->EndModal(wxID_OK);
    });
    ASSERT_TRUE(RunUploadTrendDialog(nullptr, choices));
    // Entry 1, "Shared", has id 1; the preset was entry 0.
    EXPECT_EQ(ChosenAccess(choices), 1);

    TREND_ANALYSIS_OPTIONS o;
    o.since = 20240315;
    o.updateDate = 1;
    WhenShown("Trendline Analysis", [](wxDialog* d) {
        EXPECT_FALSE(d->FindWindow(2158)->IsShown());  // no filter alarms outside start-up
        EXPECT_TRUE(d->FindWindow(2085)->IsEnabled());
        uitest::Snapshot(d, "trendline-analysis");
        // SetValue changes the box silently; the Click after it delivers the event, now with value
        // 0, that disables the date.
        dynamic_cast<wxCheckBox*>(d->FindWindow(2083))->SetValue(false);
        Click(d, 2083);
        EXPECT_FALSE(d->FindWindow(2085)->IsEnabled());
        d->EndModal(wxID_OK);
    });
    ASSERT_TRUE(RunTrendAnalysisDialog(nullptr, o));
    EXPECT_EQ(o.updateDate, 0);
    // Clearing the box resets only updateDate; the date itself is kept.
    EXPECT_EQ(o.since, 20240315);
    // With updateDate 0 the call gets NULL in place of the date, while 3 and 2 pass through in
    // order.
    EXPECT_EQ(TrendAnalysisCall(o, 3, 2), "run_trendline_analysis(NULL,3,2)");

    TREND_RESULTS r;
    r.violationsText = ViolationsText(0);
    WhenShown("Analysis Results", [](wxDialog* d) {
        EXPECT_FALSE(d->FindWindow(1312)->IsEnabled());
        EXPECT_FALSE(d->FindWindow(1311)->IsEnabled());
        EXPECT_FALSE(d->FindWindow(2155)->IsShown());
        EXPECT_EQ(d->FindWindow(1428)->GetLabel(), "0 Stocks have trend line violations.");
        uitest::Snapshot(d, "trendline-results");
        Click(d, wxID_OK);
    });
    // Here the result is the id of the button that closed the dialog, not a plain yes or no.
    EXPECT_EQ(RunTrendResultsDialog(nullptr, r), wxID_OK);
}
