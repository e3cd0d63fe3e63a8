#include "support/DialogChecks.h"
#include "support/WxTestEnv.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "shell/SavedPassword.h"
#include "app/ui/AbortDlg.h"
#include "app/ui/AboutDlg.h"
#include "app/ui/LogonDlg.h"
#include "app/ui/ProgressDlg.h"
#include "app/ui/SplashWnd.h"
#include "app/ui/WxPrompt.h"
#include "platform/base/Prompt.h"
#include "platform/ui/DialogHelp.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/PanelTemplate.h"
#include "res/Resources.h"
#include "server/KestroServer.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <regex>

namespace {

using uitest::PromptScope;
using uitest::ExpectNothingClipped;
using uitest::Snapshot;

} // namespace

TEST(ProgressDlgGui, LabelCancelAndOwner) {
    wxFrame owner(nullptr, wxID_ANY, "owner");
    owner.Show();
    {
        CProgressDlg dlg(502);
        ASSERT_TRUE(dlg.Create(&owner));
        EXPECT_FALSE(owner.IsEnabled());
        EXPECT_EQ(dlg.GetDialog()->GetTitle(), "Running Trendline Analysis");
        EXPECT_EQ(dlg.GetLabelText(), " 0 %");
        dlg.SetRange(0, 3);
        std::vector<std::string> labels;
        for (int i = 0; i < 4; ++i) {
            dlg.StepIt();
            labels.push_back(dlg.GetLabelText());
        }
        EXPECT_EQ(labels, (std::vector<std::string>{"33%", "66%", "100%", "33%"}));
        ExpectNothingClipped(dlg.GetDialog());
        Snapshot(dlg.GetDialog(), "progress");

        // The Cancel button, Enter or Escape and the close box only raise
        // the flag; each click is reported once and the box stays.
        wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
        dlg.GetDialog()->GetEventHandler()->ProcessEvent(click);
        EXPECT_TRUE(dlg.CheckCancelButton());
        EXPECT_FALSE(dlg.CheckCancelButton());
        dlg.GetDialog()->Close();
        EXPECT_TRUE(dlg.GetDialog()->IsShown());
        EXPECT_TRUE(dlg.CheckCancelButton());
        // A server call made while the box shows waits with it painting and
        // ends at Cancel, which the loop still sees afterwards.
        const auto& wait = theApp.m_server.GetWaitHook();
        ASSERT_TRUE(wait);
        EXPECT_TRUE(wait());
        dlg.PressCancel();
        EXPECT_FALSE(wait());
        EXPECT_TRUE(dlg.CheckCancelButton());
        // Destroyed with the object: the owner is enabled again.
    }
    EXPECT_FALSE(theApp.m_server.GetWaitHook());
    uitest::Pump();
    EXPECT_TRUE(owner.IsEnabled());

    // An owner disabled before stays disabled.
    owner.Disable();
    {
        CProgressDlg dlg;
        ASSERT_TRUE(dlg.Create(&owner));
        EXPECT_EQ(dlg.GetDialog()->GetTitle(), "Creating Report");
        dlg.DestroyWindow();
    }
    EXPECT_FALSE(owner.IsEnabled());
    owner.Enable();
}

TEST(ProgressDlgGui, WindowDestroyedFromInsideThePumpOutlivesIt) {
    wxFrame owner(nullptr, wxID_ANY, "owner");
    owner.Show();
    CProgressDlg dlg;
    ASSERT_TRUE(dlg.Create(&owner));
    wxWeakRef<wxDialog> box(dlg.GetDialog());
    // A handler that runs inside the pump destroys the box; the loop that
    // pumps must still find it alive until the pump returns.
    bool aliveDuringPump = false;
    dlg.GetDialog()->CallAfter([&] {
        dlg.DestroyWindow();
        uitest::Pump(2); // nested: would delete pending windows
        aliveDuringPump = box.get() != nullptr;
    });
    dlg.PumpMessages();
    EXPECT_TRUE(aliveDuringPump);
    uitest::Pump();
    EXPECT_EQ(box.get(), nullptr);
    EXPECT_TRUE(owner.IsEnabled());
}

TEST(AbortDlgGui, CancelAbortsOnce) {
    wxFrame owner(nullptr, wxID_ANY, "owner");
    owner.Show();
    auto* dlg = new CAbortDlg(&owner);
    dlg->m_text = "IBM news story";
    ASSERT_TRUE(dlg->CreateModeless());
    EXPECT_EQ(g_hAbortDlg, dlg);
    EXPECT_EQ(dlg->FindWindow(1007)->GetLabel(), "IBM news story");
    ExpectNothingClipped(dlg);
    EXPECT_TRUE(PrintAbortProc());
    wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
    dlg->GetEventHandler()->ProcessEvent(click);
    EXPECT_TRUE(g_printAborted);
    EXPECT_EQ(g_hAbortDlg, nullptr);
    EXPECT_FALSE(PrintAbortProc());
    DestroyAbortDialog(); // nothing left to destroy
    uitest::Pump();
}

TEST(AboutDlgGui, TextsBoundToTheirControls) {
    CAboutDlg dlg;
    dlg.m_dataServer = "Data server: data.example";
    dlg.m_logonServer = "Logon server: logon.example";
    ASSERT_TRUE(dlg.CreateFromTemplate(nullptr));
    dlg.TransferDataToWindow();
    EXPECT_EQ(dlg.GetTitle(), "About KESTRO");
    EXPECT_EQ(dlg.FindWindow(1665)->GetLabel(), "Build No. 1397");
    EXPECT_EQ(dlg.FindWindow(1880)->GetLabel(), "Data server: data.example");
    EXPECT_EQ(dlg.FindWindow(1879)->GetLabel(), "Logon server: logon.example");
    dlg.Show();
    ExpectNothingClipped(&dlg);
    Snapshot(&dlg, "about");
}

TEST(SplashWndGui, StatusLine) {
    auto* splash = new CISplashWnd;
    ASSERT_TRUE(splash->CreateSplash());
    splash->ShowCentred(wxRect(0, 0, 800, 600));
    splash->SetStatusText("Logon to Kestro Server");
    // Mapping and the first paint may take a while on a busy machine.
    uitest::PumpUntil([&] {
        return splash->m_lastTextHeight > 0 && splash->GetClientSize() == res::SplashPicture().GetSize();
    }, 5000);
    EXPECT_EQ(splash->GetClientSize(), res::SplashPicture().GetSize()); // not shrunk when mapped
    EXPECT_GT(splash->m_lastTextHeight, 0);
    EXPECT_EQ(splash->StatusRect().GetTop(), 22);
    EXPECT_EQ(splash->StatusRect().GetHeight(), splash->m_lastTextHeight);
    Snapshot(splash, "splash");
    // Its Cancel button stops the call the current step waits for, once; a
    // new step forgets a press of the step before.
    auto* cancel = dynamic_cast<wxButton*>(splash->FindWindow(wxID_CANCEL));
    ASSERT_TRUE(cancel);
    EXPECT_TRUE(splash->GetClientRect().Contains(cancel->GetRect()));
    EXPECT_TRUE(splash->Waiting());
    wxCommandEvent press(wxEVT_BUTTON, wxID_CANCEL);
    press.SetEventObject(cancel);
    cancel->ProcessWindowEvent(press);
    EXPECT_FALSE(splash->Waiting());
    EXPECT_TRUE(splash->Waiting());
    splash->PressCancel();
    splash->SetStatusText("Get Holidays");
    EXPECT_TRUE(splash->Waiting());
    splash->SetStatusText("");
    splash->Destroy();
    uitest::Pump();
}

TEST(LogonDlgGui, ProfilesFieldsAndChecks) {
    uitest::ScratchProfile profile;
    std::ofstream(profile.Folder() + "/palvenor.cfg")
        << "[Lab]\nuser=lab@example.com\npassword=labpw\nip_address=10.0.0.5\nport=8080\napi=/k\n"
        << "[Anon]\nip_address=10.0.0.9\n";
    PromptScope prompts;
    CLogonDlg dlg;
    dlg.m_programFolder = profile.Folder();
    dlg.m_email = "me@example.com";
    ASSERT_TRUE(dlg.CreateFromTemplate(nullptr));
    dlg.OnInitDialog2();
    dlg.Show();
    ASSERT_EQ(dlg.m_combo->GetCount(), 6u);
    EXPECT_EQ(dlg.m_combo->GetString(3), "127.0.0.1");
    EXPECT_EQ(dlg.m_combo->GetString(4), "Lab");
    EXPECT_EQ(dlg.m_selection, 0);
    EXPECT_EQ(dlg.m_combo->GetValue(), "Default");
    ExpectNothingClipped(&dlg);
    Snapshot(&dlg, "logon");

    // A profile without a user leaves the fields; one with a user fills them.
    dlg.OnSelChange(5);
    EXPECT_EQ(dlg.m_emailEdit->GetValue(), "me@example.com");
    dlg.OnSelChange(4);
    EXPECT_EQ(dlg.m_emailEdit->GetValue(), "lab@example.com");
    EXPECT_EQ(dlg.m_passwordEdit->GetValue(), "labpw");

    // OK checks the address and the password.
    dlg.m_emailEdit->ChangeValue("");
    EXPECT_FALSE(dlg.OnOK2());
    dlg.m_emailEdit->ChangeValue("x@y");
    dlg.m_passwordEdit->ChangeValue("");
    EXPECT_FALSE(dlg.OnOK2());
    EXPECT_EQ(prompts.prompt.texts, (std::vector<std::string>{"Please enter your email address.",
                                                               "Please enter your password."}));
    // A character the server's code page cannot hold is refused, not sent as '?'.
    dlg.m_passwordEdit->ChangeValue(wxString::FromUTF8("\xd0\xbf\xd0\xb0\xd1\x80\xd0\xbe\xd0\xbb\xd1\x8c"));
    EXPECT_FALSE(dlg.OnOK2());
    EXPECT_NE(prompts.prompt.texts.back().find("password holds a character (U+043F)"), std::string::npos);
    dlg.m_passwordEdit->ChangeValue(wxString::FromUTF8("m\xc3\xbcnchen\xe2\x82\xac"));
    EXPECT_TRUE(dlg.OnOK2());
    EXPECT_EQ(dlg.m_password, "m\xfcnchen\x80");
    // Request Password with an address lacking '@' sends nothing.
    int requests = 0;
    dlg.m_requestPassword = [&](const std::string&) { ++requests; return std::string("Sent"); };
    dlg.m_emailEdit->ChangeValue("nobody");
    dlg.OnRequestPassword();
    EXPECT_EQ(requests, 0);
    EXPECT_EQ(prompts.prompt.texts.back(), "Please enter a valid email address.");
    dlg.m_emailEdit->ChangeValue("a@b.example");
    dlg.OnRequestPassword();
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(prompts.prompt.texts.back(), "Sent");
    // Typing into the server box forgets the chosen entry.
    dlg.m_combo->SetValue("my.host");
    EXPECT_EQ(dlg.m_selection, -1);
}

TEST(LogonDlgGui, LogonCommandStoresSettingsOnlyWhenAccepted) {
    uitest::ScratchProfile profile;
    PromptScope prompts;
    CKestroServer server;
    int calls = 0;
    LogonCommandHooks hooks;
    int result = 401;
    hooks.logon = [&](const std::string& email, const std::string& pw, int keepHosts) {
        ++calls;
        EXPECT_EQ(email, "me@example.com");
        EXPECT_EQ(pw, "secret");
        EXPECT_EQ(keepHosts, 0);
        return result;
    };
    hooks.runDialog = [](CLogonDlg& dlg) {
        dlg.m_email = "me@example.com";
        dlg.m_password = "secret";
        dlg.m_savePassword = 1;
        dlg.m_server = "127.0.0.1";
        dlg.m_selection = 3;
        return static_cast<int>(wxID_OK);
    };
    RunLogonCommand(nullptr, server, hooks);
    EXPECT_EQ(server.m_logonHost, "127.0.0.1");
    EXPECT_EQ(server.m_host22, "127.0.0.1");
    EXPECT_EQ(prompts.prompt.texts, (std::vector<std::string>{"Unable to Logon to KESTRO Server"}));
    EXPECT_EQ(g_config.GetProfileString("Settings", "Logon Name", ""), "");

    result = 1;
    RunLogonCommand(nullptr, server, hooks);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(g_config.GetProfileString("Settings", "Logon Name", ""), "me@example.com");
    EXPECT_EQ(g_config.GetProfileInt("Settings", "Save Password", 0), 1);
    // The password is kept, but never in the settings.
    EXPECT_EQ(g_config.GetProfileString("Settings", "Password", ""), "");
    EXPECT_EQ(LoadSavedPassword(), "secret");
}

// Message boxes size themselves to their text, at most three quarters of the
// screen; a longer text (a 300 KB reply) scrolls in a read-only field that
// holds all of it.
TEST(MessageBoxGui, SizesToItsTextUpToTheScreenAndScrollsBeyond) {
    const wxRect area = wxDisplay(0u).GetClientArea();
    wxDialog* small = MakeMessageBox(nullptr, "Logon Failure - Error Code -1", "KESTRO", pv::MB_ICONEXCLAMATION);
    wxStaticText* label = nullptr;
    for (wxWindow* child : small->GetChildren())
        if (auto* l = dynamic_cast<wxStaticText*>(child)) label = l;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetLabel(), "Logon Failure - Error Code -1");
    ExpectNothingClipped(small);
    EXPECT_LT(small->GetSize().x, area.width / 2);
    EXPECT_NE(small->FindWindow(wxID_OK), nullptr);
    small->Destroy();

    std::string reply;
    for (int row = 0; reply.size() < 300 * 1024; ++row)
        reply += "row " + std::to_string(row) + ": a reply the server sent in place of a result set, cut nowhere\n";
    reply += std::string(3000, 'w'); // and one line wider than any screen
    wxDialog* big = MakeMessageBox(nullptr, reply, "KESTRO", pv::MB_ICONERROR | pv::MB_YESNO);
    const wxSize size = big->GetSize();
    EXPECT_LE(size.x, area.width * 3 / 4 + 40);
    EXPECT_LE(size.y, area.height * 3 / 4 + 40);
    EXPECT_GE(size.x, area.width / 2);
    EXPECT_GE(size.y, area.height / 2);
    wxTextCtrl* field = nullptr;
    for (wxWindow* child : big->GetChildren())
        if (auto* t = dynamic_cast<wxTextCtrl*>(child)) field = t;
    ASSERT_NE(field, nullptr);
    EXPECT_FALSE(field->IsEditable());
    EXPECT_EQ(field->GetValue().size(), reply.size());
    EXPECT_TRUE(big->GetRect().Contains(field->GetRect().GetBottomRight()));
    EXPECT_NE(big->FindWindow(wxID_YES), nullptr);
    EXPECT_NE(big->FindWindow(wxID_NO), nullptr);
    EXPECT_EQ(big->FindWindow(wxID_OK), nullptr);
    big->Show();
    Snapshot(big, "message-box-long");
    big->Destroy();
    uitest::Pump();
}

// The prompt answers with the button pressed.
TEST(MessageBoxGui, ThePromptAnswersWithThePressedButton) {
    for (int id : {wxID_YES, wxID_NO}) {
        wxTheApp->CallAfter([id] {
            for (wxWindow* top : wxTopLevelWindows)
                if (auto* dlg = dynamic_cast<wxDialog*>(top); dlg && dlg->IsModal()) {
                    wxCommandEvent press(wxEVT_BUTTON, id);
                    press.SetEventObject(dlg->FindWindow(id));
                    dlg->FindWindow(id)->ProcessWindowEvent(press);
                }
        });
        CWxPrompt prompt;
        EXPECT_EQ(prompt.Show("Delete the list?", "KESTRO", pv::MB_YESNO | pv::MB_ICONQUESTION),
                  id == wxID_YES ? pv::IDYES : pv::IDNO);
    }
}

// Without the help file, the Help button and F1 name the topic they asked
// for; other keys pass on to the dialog.
TEST(DialogHelpGui, HelpButtonAndF1OpenTheDialogsContext) {
    PromptScope prompts;
    wxDialog dlg(nullptr, wxID_ANY, "help");
    new wxButton(&dlg, wxID_HELP, "Help");
    pv::ui::BindDialogHelp(dlg, "/nonexistent/Kestro.chm", 15);

    wxCommandEvent click(wxEVT_BUTTON, wxID_HELP);
    click.SetEventObject(&dlg);
    dlg.ProcessWindowEvent(click);
    for (int key : {WXK_F1, WXK_F2}) {
        wxKeyEvent press(wxEVT_CHAR_HOOK);
        press.m_keyCode = key;
        press.SetEventObject(&dlg);
        dlg.ProcessWindowEvent(press);
    }
    EXPECT_EQ(prompts.prompt.texts, (std::vector<std::string>(2, "The help file is not installed (help topic 15).")));
}

// Every dialog and page template of res/ as the program builds it: a group
// of radio buttons (the toolkit's own grouping, from the order and the group
// starts of the template) is one choice, so its buttons stand in one row or
// one column; a button that joined a group in another place belongs to
// another choice and is grouped wrongly.
TEST(DialogTemplatesGui, EveryRadioGroupIsOneRowOrOneColumn) {
    res::LoadResources();
    wxFrame owner(nullptr, wxID_ANY, "owner");
    int groups = 0;
    // The top-level dialogs and panels of each template file (a panel
    // inside one is built with it).
    const std::regex top(R"re(\n  <object class="(wxDialog|wxPanel)" name="([^"]+)">)re");
    for (const auto& entry : std::filesystem::directory_iterator(std::string(PV_SOURCE_DIR) + "/res")) {
        if (entry.path().extension() != ".xrc") continue;
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (auto m = std::sregex_iterator(text.begin(), text.end(), top); m != std::sregex_iterator(); ++m) {
            const std::string cls = (*m)[1], name = (*m)[2];
            std::unique_ptr<wxWindow> made;
            if (cls == "wxDialog") {
                auto* dlg = new wxDialog;
                made.reset(dlg);
                ASSERT_TRUE(pv::ui::LoadDialogTemplate(dlg, &owner, name.c_str())) << name;
            } else {
                auto* panel = new wxPanel;
                made.reset(panel);
                ASSERT_TRUE(pv::ui::LoadPanelTemplate(panel, &owner, name.c_str())) << name;
            }
            std::vector<wxRadioButton*> radios;
            std::function<void(wxWindow*)> walk = [&](wxWindow* w) {
                for (wxWindow* child : w->GetChildren()) {
                    if (auto* r = dynamic_cast<wxRadioButton*>(child)) radios.push_back(r);
                    walk(child);
                }
            };
            walk(made.get());
            for (wxRadioButton* r : radios) {
                if (r->GetFirstInGroup() != r) continue;
                std::vector<wxRadioButton*> group;
                for (wxRadioButton* b = r; b; b = b->GetNextInGroup()) group.push_back(b);
                if (group.size() < 2) continue;
                ++groups;
                bool column = true, row = true;
                wxString labels;
                for (wxRadioButton* b : group) {
                    column = column && b->GetPosition().x == r->GetPosition().x;
                    row = row && b->GetPosition().y == r->GetPosition().y;
                    labels += "\"" + b->GetLabel() + "\" ";
                }
                EXPECT_TRUE(column || row) << entry.path().filename() << " " << name << ": " << labels;
            }
        }
    }
    EXPECT_GT(groups, 20);
}

// Every dialog and property page of the program's templates, shown, made
// small, made large and closed: the toolkit reports nothing at any size
// (a failed toolkit check or GTK critical fails the test).
TEST(DialogTemplatesGui, EveryTemplateShowsAtAnySize) {
    res::LoadResources();
    std::vector<std::pair<std::string, bool>> names; // name, is a dialog
    const std::filesystem::path folder = std::filesystem::path(PV_SOURCE_DIR) / "res";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".xrc") continue;
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (const char* kind : {"wxDialog", "wxPanel"}) {
            const std::string open = std::string("<object class=\"") + kind + "\" name=\"";
            for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
                const size_t start = at + open.size();
                names.emplace_back(text.substr(start, text.find('"', start) - start), kind[2] == 'D');
            }
        }
    }
    ASSERT_GT(names.size(), 100u);
    // What the resource loader says goes to standard error, not to a box.
    wxLogStderr toStderr;
    wxLog* const previousLog = wxLog::SetActiveTarget(&toStderr);
    wxFrame owner(nullptr, wxID_ANY, "owner");
    owner.Show();
    int shown = 0;
    for (const auto& [name, dialog] : names) {
        SCOPED_TRACE(name);
        wxTopLevelWindow* window = nullptr;
        if (dialog) {
            auto* d = new wxDialog;
            if (!pv::ui::LoadDialogTemplate(d, &owner, name.c_str())) {
                delete d;
                continue;
            }
            window = d;
        } else {
            // a page of nested panels stands inside the page that holds it
            auto* d = new wxDialog(&owner, wxID_ANY, name, wxDefaultPosition, wxDefaultSize,
                                   wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
            auto* page = new wxPanel;
            if (!pv::ui::LoadPanelTemplate(page, d, name.c_str())) {
                delete page;
                d->Destroy();
                continue;
            }
            auto* sizer = new wxBoxSizer(wxVERTICAL);
            sizer->Add(page, 1, wxEXPAND);
            d->SetSizerAndFit(sizer);
            window = d;
        }
        ++shown;
        const wxSize own = window->GetSize();
        window->Show();
        uitest::Pump();
        for (const wxSize& size : {wxSize(60, 40), wxSize(1000, 720), own}) {
            window->SetSize(size);
            uitest::Pump();
        }
        window->Destroy();
        uitest::Pump();
    }
    wxLog::SetActiveTarget(previousLog);
    EXPECT_GT(shown, 60);
}
