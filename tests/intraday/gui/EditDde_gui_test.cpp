// "Edit DDE Settings" through the settings command, driven by real input:
// the user's own formulas are edited, a provider of "DDEINFO.INI" is shown
// read-only, and OK tries to connect: this system has no DDE, so the
// message names the provider's conversation and the settings say so.
#include "support/DialogChecks.h"
#include "support/RealInput.h"
#include "support/WxTestEnv.h"

#include "shell/AppDde.h"
#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "app/ui/EditDdeDlg.h"
#include "tests/platform_base/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/choice.h>
#include <wx/image.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <fstream>
#include <functional>

namespace {

CEditDDEDlg* ShownDialog() {
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* dlg = dynamic_cast<CEditDDEDlg*>(top); dlg && dlg->IsModal() && dlg->IsShownOnScreen()) return dlg;
    return nullptr;
}

wxPoint Centre(wxWindow* w) { return wxPoint(w->GetSize().x / 2, w->GetSize().y / 2); }

// A scratch profile and data folder, the message boxes recorded, and the
// keys following the pointer.
class EditDdeGui : public ::testing::Test {
protected:
    void SetUp() override {
        g_config.m_dataPath = dir.Path() + "/";
        uitest::KeysFollowPointer();
    }
    // Saves `user` as the user's own settings with a formula each for the
    // last price, high, low and volume.
    static void SaveUserFormulas(DDE_PROFILE user) {
        user.m_lastForm = "MYQ|T!SYM.L";
        user.m_highForm = "MYQ|T!SYM.H";
        user.m_lowForm = "MYQ|T!SYM.W";
        user.m_volForm = "MYQ|T!SYM.V";
        g_config.SaveDdeSettings(&user, "DDE User Defined");
    }
    pvtest::TempDir dir;
    uitest::ScratchProfile profile;
    uitest::PromptScope prompts;
};

} // namespace

TEST_F(EditDdeGui, TheUsersFormulasAreEditedAndOkSaysThatNoProviderAnswers) {
    std::ofstream(dir.Path() + "/DDEINFO.INI")
        << "[QL]\r\nProvider=Quote Link\r\nSingle Formula=yes\r\nFormula=QLINK|QUOTE!'SYM,ALL'\r\nFormat=comma\r\n";
    DDE_PROFILE user;
    user.m_oneFormula = 0;
    SaveUserFormulas(user);

    bool checked = false;
    auto drive = [&] {
        ASSERT_TRUE(uitest::PumpUntil([] { return ShownDialog() != nullptr; }, 5000));
        CEditDDEDlg* dlg = ShownDialog();
        uitest::ExpectNothingClipped(dlg);
        auto* combo = dynamic_cast<wxChoice*>(dlg->FindWindow(CEditDDEDlg::kProvider));
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->GetCount(), 2u);
        EXPECT_EQ(combo->GetString(1), "Quote Link");
        auto* high = dynamic_cast<wxTextCtrl*>(dlg->FindWindow(CEditDDEDlg::kHigh));
        auto* formula = dynamic_cast<wxTextCtrl*>(dlg->FindWindow(CEditDDEDlg::kFormula));
        auto* single = dynamic_cast<wxRadioButton*>(dlg->FindWindow(CEditDDEDlg::kSingle));
        EXPECT_EQ(high->GetValue(), "MYQ|T!SYM.H");
        EXPECT_TRUE(high->IsEnabled());
        EXPECT_FALSE(formula->IsEnabled());

        // A click on "Single Formula": the formula edit opens, the four close.
        uitest::Click(single, wxPoint(6, single->GetSize().y / 2));
        ASSERT_TRUE(uitest::PumpUntil([&] { return formula->IsEnabled(); }));
        EXPECT_FALSE(high->IsEnabled());
        uitest::Click(formula, Centre(formula));
        ASSERT_TRUE(uitest::PumpUntil([&] { return formula->HasFocus(); }));
        // Capitals and "|", "!" with Shift, as typed.
        for (char c : std::string("MYQ\\T1SYM")) uitest::PressKey(c, wxMOD_SHIFT);
        ASSERT_TRUE(uitest::PumpUntil([&] { return formula->GetValue() == "MYQ|T!SYM"; })) << formula->GetValue();

        // The provider of the file (Down over the focused combo): shown,
        // nothing editable.
        uitest::MovePointer(combo, Centre(combo));
        combo->SetFocus();
        ASSERT_TRUE(uitest::PumpUntil([&] { return combo->HasFocus(); }));
        uitest::PressKey(WXK_DOWN);
        ASSERT_TRUE(uitest::PumpUntil([&] { return formula->GetValue() == "QLINK|QUOTE!'SYM,ALL'"; }))
            << formula->GetValue();
        EXPECT_EQ(combo->GetSelection(), 1);
        EXPECT_FALSE(formula->IsEnabled());
        EXPECT_FALSE(single->IsEnabled());
        EXPECT_TRUE(dynamic_cast<wxRadioButton*>(dlg->FindWindow(CEditDDEDlg::kComma))->GetValue());

        // Back to "User Defined": the typed formula was kept.
        uitest::PressKey(WXK_UP);
        ASSERT_TRUE(uitest::PumpUntil([&] { return formula->GetValue() == "MYQ|T!SYM"; })) << formula->GetValue();
        EXPECT_TRUE(formula->IsEnabled());

        // What the dialog shows (docs/images/dde-settings.png is a copy).
        uitest::Pump();
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
        const wxImage screen = uitest::ScreenImage();
        const wxRect box(dlg->GetScreenPosition(), dlg->GetSize());
        EXPECT_TRUE(screen.GetSubImage(box.Intersect(wxRect(0, 0, screen.GetWidth(), screen.GetHeight())))
                        .SaveFile(std::string(PV_BINARY_DIR) + "/dde-settings.png", wxBITMAP_TYPE_PNG));
        checked = true;
        uitest::Click(dlg->FindWindow(wxID_OK), Centre(dlg->FindWindow(wxID_OK)));
    };
    wxTheApp->CallAfter([&] {
        drive();
        // A check that failed leaves the dialog open: it is cancelled.
        if (!checked)
            if (CEditDDEDlg* dlg = ShownDialog()) dlg->EndModal(wxID_CANCEL);
    });
    RunDdeSettingsCommand(nullptr);
    EXPECT_TRUE(checked);

    // No DDE here: the message names the provider's conversation.
    ASSERT_EQ(prompts.prompt.texts.size(), 1u);
    EXPECT_EQ(prompts.prompt.texts[0].rfind("Unable to connect to DDE Server", 0), 0u);
    EXPECT_NE(prompts.prompt.texts[0].find("MYQ|T"), std::string::npos) << prompts.prompt.texts[0];
    EXPECT_EQ(g_config.GetProfileInt("DDE Settings", "Connected", -1), 0);
    DDE_PROFILE stored;
    g_config.LoadDdeSettings(&stored, "DDE User Defined");
    EXPECT_EQ(stored.m_oneFormula, 1);
    EXPECT_EQ(stored.m_formula, "MYQ|T!SYM");
    // (shown as a single-formula profile, its four edits were empty)
    EXPECT_EQ(stored.m_highForm, "");
    EXPECT_FALSE(DdeClient().IsConnected());
    EXPECT_EQ(theApp.m_ddeQuotesOn, 0);
}

// The two formula buttons are one group and the two separator buttons
// another: "Multiple Formulas" is chosen over "Single Formula" with a click,
// "Tab" over "Comma" without touching the formula buttons, and what OK stored
// shows again when the dialog opens after a restart.
TEST_F(EditDdeGui, TheFormulaAndSeparatorButtonsAreChosenApartAndComeBack) {
    DDE_PROFILE user;
    user.m_oneFormula = 1;
    user.m_formula = "MYQ|T!SYM";
    user.m_format = 1;
    SaveUserFormulas(user);

    struct Shown {
        bool single = false, multiple = false, comma = false, tab = false;
    };
    // Runs the settings command; `act` clicks in the dialog, then OK.
    auto run = [&](const std::function<void(CEditDDEDlg*)>& act) {
        Shown shown;
        bool done = false;
        wxTheApp->CallAfter([&] {
            if (!uitest::PumpUntil([] { return ShownDialog() != nullptr; }, 5000)) return;
            CEditDDEDlg* dlg = ShownDialog();
            auto radio = [dlg](int id) { return dynamic_cast<wxRadioButton*>(dlg->FindWindow(id)); };
            shown = {radio(CEditDDEDlg::kSingle)->GetValue(), radio(CEditDDEDlg::kMultiple)->GetValue(),
                     radio(CEditDDEDlg::kComma)->GetValue(), radio(CEditDDEDlg::kTab)->GetValue()};
            act(dlg);
            done = true;
            uitest::Click(dlg->FindWindow(wxID_OK), Centre(dlg->FindWindow(wxID_OK)));
            if (!uitest::PumpUntil([dlg] { return !dlg->IsModal(); }, 3000)) dlg->EndModal(wxID_CANCEL);
        });
        RunDdeSettingsCommand(nullptr);
        EXPECT_TRUE(done);
        return shown;
    };
    auto click = [](CEditDDEDlg* dlg, int id, bool* single, bool* multiple, bool* comma, bool* tab) {
        auto* r = dynamic_cast<wxRadioButton*>(dlg->FindWindow(id));
        ASSERT_TRUE(r && r->IsEnabled()) << id;
        uitest::Click(r, wxPoint(6, r->GetSize().y / 2));
        ASSERT_TRUE(uitest::PumpUntil([r] { return r->GetValue(); })) << id;
        auto value = [dlg](int i) { return dynamic_cast<wxRadioButton*>(dlg->FindWindow(i))->GetValue(); };
        *single = value(CEditDDEDlg::kSingle);
        *multiple = value(CEditDDEDlg::kMultiple);
        *comma = value(CEditDDEDlg::kComma);
        *tab = value(CEditDDEDlg::kTab);
    };

    // Tab over Comma: the single formula stays chosen.
    bool single = false, multiple = false, comma = false, tab = false;
    Shown first = run([&](CEditDDEDlg* dlg) { click(dlg, CEditDDEDlg::kTab, &single, &multiple, &comma, &tab); });
    EXPECT_TRUE(first.single && first.comma && !first.multiple && !first.tab);
    EXPECT_TRUE(single && !multiple && tab && !comma);
    DDE_PROFILE stored;
    g_config.LoadDdeSettings(&stored, "DDE User Defined");
    EXPECT_EQ(stored.m_oneFormula, 1);
    EXPECT_EQ(stored.m_format, 0);

    // After a restart: Single and Tab; then Multiple Formulas over Single.
    profile.Reload();
    Shown second = run([&](CEditDDEDlg* dlg) { click(dlg, CEditDDEDlg::kMultiple, &single, &multiple, &comma, &tab); });
    EXPECT_TRUE(second.single && second.tab && !second.multiple && !second.comma);
    EXPECT_TRUE(multiple && !single && tab && !comma);
    g_config.LoadDdeSettings(&stored, "DDE User Defined");
    EXPECT_EQ(stored.m_oneFormula, 0);
    EXPECT_EQ(stored.m_format, 0);

    // And back after another restart, the separator as it was.
    profile.Reload();
    Shown third = run([](CEditDDEDlg*) {});
    EXPECT_TRUE(third.multiple && third.tab && !third.single && !third.comma);
}
