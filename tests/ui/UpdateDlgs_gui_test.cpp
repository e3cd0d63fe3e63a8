// The update question and the download window of the program updates.
#include "support/DialogChecks.h"
#include "support/WxTestEnv.h"

#include "app/ui/DownloadProgress.h"
#include "app/ui/UpdateFilesDlg.h"
#include "platform/base/Prompt.h"
#include "res/Resources.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/radiobut.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

namespace {

bool RadioOn(wxWindow* dlg, int id) {
    auto* radio = dynamic_cast<wxRadioButton*>(dlg->FindWindow(id));
    return radio && radio->GetValue();
}

void Press(wxWindow* dlg, int id) {
    wxCommandEvent press(wxEVT_BUTTON, id);
    press.SetEventObject(dlg->FindWindow(id));
    dlg->ProcessWindowEvent(press);
}

} // namespace

TEST(UpdateFilesDlgGui, TemplateTextsAndLayout) {
    CUpdateFilesDlg dlg;
    ASSERT_TRUE(dlg.CreateFromTemplate(nullptr));
    EXPECT_EQ(dlg.GetTitle(), "KESTRO Update");
    auto* question = dynamic_cast<wxStaticText*>(dlg.FindWindow(XRCID("ID_UPDATE_QUESTION")));
    ASSERT_NE(question, nullptr);
    wxString text = question->GetLabel();
    text.Replace("\n", " ");
    // Wrapped at a blank: the two blanks after the first sentence become a
    // line end and one blank.
    EXPECT_TRUE(text == "Updated KESTRO Program Files are available.  Would you like to upgrade KESTRO files now?" ||
                text == "Updated KESTRO Program Files are available. Would you like to upgrade KESTRO files now?")
        << text;
    EXPECT_GT(question->GetLabel().Freq('\n'), 0); // over more than one line
    EXPECT_EQ(dlg.FindWindow(1636)->GetLabel(), "Always check for new software");
    EXPECT_EQ(dlg.FindWindow(1637)->GetLabel(), "Check weekly for new software");
    EXPECT_EQ(dlg.FindWindow(1638)->GetLabel(), "Never check for new software");
    EXPECT_EQ(dlg.FindWindow(wxID_OK)->GetLabel(), "Yes");
    EXPECT_EQ(dlg.FindWindow(wxID_CANCEL)->GetLabel(), "No");
    EXPECT_EQ(dlg.GetDefaultItem(), dlg.FindWindow(wxID_OK));

    // The choice comes in as "Check for update" and checks its button; the
    // icon is the exclamation picture.
    dlg.m_choice = 2;
    dlg.OnInitDialog2();
    EXPECT_TRUE(RadioOn(&dlg, 1638));
    EXPECT_FALSE(RadioOn(&dlg, 1636));
    ASSERT_NE(dlg.m_icon, nullptr);
    EXPECT_TRUE(dlg.m_icon->GetBitmap().IsOk());
    dlg.Show();
    uitest::ExpectNothingClipped(&dlg);
    // The layout keeps the template's order: icon, question, then the three
    // choices below it; the buttons to the right.
    EXPECT_LT(question->GetRect().GetBottom(), dlg.FindWindow(1636)->GetRect().GetTop());
    EXPECT_LT(dlg.FindWindow(1636)->GetRect().GetBottom(), dlg.FindWindow(1637)->GetRect().GetTop());
    EXPECT_LT(question->GetRect().GetRight(), dlg.FindWindow(wxID_OK)->GetRect().GetLeft());
    uitest::Snapshot(&dlg, "update-question");
    dlg.Hide();
}

TEST(UpdateFilesDlgGui, YesAndNoBothHandBackTheChoice) {
    struct Case {
        int in;
        int pick; // radio button to check before answering (0: none)
        int button;
        int answer;
        int out;
    };
    const Case cases[] = {
        {0, 0, wxID_OK, pv::IDOK, 0},          // as it was
        {1, 0, wxID_CANCEL, pv::IDCANCEL, 1},  // No keeps "weekly"
        {1, 1638, wxID_CANCEL, pv::IDCANCEL, 2}, // No stores the new choice all the same
        {2, 1636, wxID_OK, pv::IDOK, 0},
        {7, 0, wxID_OK, pv::IDOK, 0},          // a stored value without a button reads as "always"
    };
    for (const Case& c : cases) {
        CUpdateQuestion question;
        bool initial = false;
        question.m_beforeModal = [&](CUpdateFilesDlg& dlg) {
            dlg.CallAfter([&, d = &dlg] {
                initial = c.in >= 0 && c.in <= 2 ? RadioOn(d, 1636 + c.in) : RadioOn(d, 1636);
                if (c.pick)
                    dynamic_cast<wxRadioButton*>(d->FindWindow(c.pick))->SetValue(true);
                Press(d, c.button);
            });
        };
        int choice = c.in;
        EXPECT_EQ(question.Ask(&choice), c.answer) << c.in;
        EXPECT_TRUE(initial) << c.in;
        EXPECT_EQ(choice, c.out) << c.in;
    }
    uitest::Pump();
}

TEST(DownloadProgressGui, TextBarPercentCancelAndOwner) {
    wxFrame owner(nullptr, wxID_ANY, "owner");
    owner.Show();
    {
        std::unique_ptr<CDownloadProgress> window = CDownloadProgress::Make(&owner);
        ASSERT_NE(window, nullptr);
        wxDialog* dlg = window->GetDialog();
        EXPECT_FALSE(owner.IsEnabled());
        EXPECT_EQ(dlg->GetTitle(), "Downloading Updates");
        EXPECT_EQ(window->GetText(), "Receiving Files");
        EXPECT_EQ(window->GetLabelText(), "0 %");
        EXPECT_EQ(dlg->GetDefaultItem(), dlg->FindWindow(wxID_CANCEL));
        auto* bar = dynamic_cast<wxGauge*>(dlg->FindWindow(1800));
        ASSERT_NE(bar, nullptr);

        // What the update and the transfer do with it.
        IUpdateProgress& progress = *window;
        progress.SetText("\\palvenor\\bin\\chart.dll");
        EXPECT_EQ(window->GetText(), "\\palvenor\\bin\\chart.dll");
        progress.SetPos(37);
        EXPECT_EQ(window->GetLabelText(), "37%");
        EXPECT_EQ(bar->GetValue(), 37);
        uitest::ExpectNothingClipped(dlg);
        uitest::Snapshot(dlg, "download-progress");
        progress.SetPos(100);
        EXPECT_EQ(window->GetLabelText(), "100%");
        EXPECT_EQ(bar->GetValue(), 100);

        // Cancel is reported once and closes the window; the owner stays
        // disabled until the window is destroyed.
        EXPECT_FALSE(progress.CheckCancelButton());
        Press(dlg, wxID_CANCEL);
        EXPECT_FALSE(dlg->IsShown());
        EXPECT_TRUE(progress.CheckCancelButton());
        EXPECT_FALSE(progress.CheckCancelButton());
        EXPECT_FALSE(owner.IsEnabled());
    }
    uitest::Pump();
    EXPECT_TRUE(owner.IsEnabled());

    // The close box is a Cancel too.
    std::unique_ptr<CDownloadProgress> window = CDownloadProgress::Make(&owner);
    ASSERT_NE(window, nullptr);
    window->GetDialog()->Close();
    EXPECT_TRUE(window->CheckCancelButton());
    window->DestroyWindow();
    EXPECT_TRUE(owner.IsEnabled());
    uitest::Pump();
}
