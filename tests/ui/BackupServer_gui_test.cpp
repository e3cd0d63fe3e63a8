// The backup-server question in the program's own windows: start-up against
// the stand-in installs the session's prompt, the main frame takes its status
// text; when the data server then fails (and so does the logon to it), the
// fourth failed data request of the status bar asks the question in a real
// message box, and Yes moves the session to the backup stand-in.
#include "support/WxTestEnv.h"

#include "app/ui/IStatusBar.h"
#include "app/ui/MainFrame.h"
#include "app/ui/WxPrompt.h"
#include "platform/ui/WxEventLoop.h"
#include "server/KestroServer.h"
#include "tests/startup/support/StartupFixture.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <string>
#include <vector>

namespace {

// Answers the program's message boxes as a user would: reads the box's text
// and presses Yes, or OK on a box without Yes.
// The words of a text, one blank between them.
std::string Words(const std::string& text) {
    std::string out;
    bool gap = false;
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
            gap = !out.empty();
            continue;
        }
        if (gap) out += ' ';
        gap = false;
        out += c;
    }
    return out;
}

class BoxAnswerer : public wxEvtHandler {
public:
    struct Box {
        std::string text;  // the words of the box, one blank between them (lines wrap)
        bool yesNo = false;
        wxRect rect;       // where it showed
    };
    BoxAnswerer() {
        m_timer.SetOwner(this);
        Bind(wxEVT_TIMER, [this](wxTimerEvent&) { AnswerOpenBox(); });
        m_timer.Start(100);
    }
    ~BoxAnswerer() override { m_timer.Stop(); }
    std::vector<Box> boxes;

private:
    static std::string TextOf(wxWindow* w) {
        std::string text;
        for (wxWindow* child : w->GetChildren()) {
            if (auto* label = dynamic_cast<wxStaticText*>(child)) text += label->GetLabel().utf8_str().data();
            else if (auto* field = dynamic_cast<wxTextCtrl*>(child)) text += field->GetValue().utf8_str().data();
            else text += TextOf(child);
        }
        return text;
    }
    void AnswerOpenBox() {
        for (wxWindow* window : wxTopLevelWindows) {
            auto* dlg = dynamic_cast<wxDialog*>(window);
            if (!dlg || !dlg->IsModal() || dlg == m_answered) continue;
            wxWindow* yes = dlg->FindWindow(wxID_YES);
            wxWindow* button = yes ? yes : dlg->FindWindow(wxID_OK);
            if (!button) continue;
            boxes.push_back({Words(TextOf(dlg)), yes != nullptr, dlg->GetScreenRect()});
            m_answered = dlg;
            wxCommandEvent press(wxEVT_BUTTON, button->GetId());
            press.SetEventObject(button);
            button->ProcessWindowEvent(press);
            return;
        }
    }
    wxTimer m_timer;
    wxDialog* m_answered = nullptr;
};

class BackupServerGui : public startup_test::StartupPeer {};

TEST_F(BackupServerGui, FailingDataServerAsksInAMessageBoxAndYesMovesToTheBackup) {
    pv::test::StandinServer backup;
    ASSERT_TRUE(backup.Start()) << backup.Error();
    Profile("Settings", "HTTP Backup", backup.Host());

    // The program's window prompt and message loop, as its window layer
    // installs them.
    pv::ui::WxEventLoop loop;
    CWxPrompt prompt;
    pv::SetPrompt(&prompt);
    m_dialog.steps = {startup_test::ScriptedLogonDialog::Answer("demo", "demo")};
    CStartup startup(CommandLine::Scan(""), Hooks());
    ASSERT_TRUE(startup.RunBeforeFrame());
    auto* frame = new CMainFrame;
    ASSERT_TRUE(frame->LoadFrame());
    prompt.m_parent = frame;
    theApp.m_pMainWnd = frame->GetSafeHwnd();
    theApp.m_server.SetMainWindow(frame->GetSafeHwnd());
    startup.RunWithFrame();
    frame->ShowPlaced();
    uitest::Pump();
    CKestroServer& server = theApp.m_server;
    ASSERT_TRUE(server.IsLoggedOn());
    ASSERT_EQ(server.m_onBackup, 0);

    // The data server fails its calls, and the logon to it fails too.
    ASSERT_TRUE(m_standin->AddFault("iproc:status=500:server=data"));
    ASSERT_TRUE(m_standin->AddFault("login:status=500"));
    m_standin->ClearLog();
    CIStatusBar* bar = frame->GetIStatusBar();
    ASSERT_NE(bar, nullptr);
    BoxAnswerer answerer;
    // The index panes load their last bars from the data server, one request
    // an index; the question comes on the fourth failure.
    for (int round = 0; round < 4 && server.m_onBackup == 0; ++round) bar->UpdateQuotePanes();
    uitest::Pump();

    int failed = 0;
    for (const auto& r : m_standin->Calls()) failed += r.status >= 300;
    EXPECT_EQ(failed, 4);
    ASSERT_EQ(answerer.boxes.size(), 2u);
    EXPECT_TRUE(answerer.boxes[0].yesNo);
    EXPECT_EQ(answerer.boxes[0].text, Words(kTextServerUnavailable));
    EXPECT_FALSE(answerer.boxes[1].yesNo);
    EXPECT_EQ(answerer.boxes[1].text, Words(kTextConnectedToBackup));
    EXPECT_EQ(server.m_onBackup, 1);
    // A message box of the usual measure, centred on the main window.
    const wxRect box = answerer.boxes[0].rect, main = frame->GetScreenRect();
    EXPECT_LT(box.width, 640) << box.width;
    EXPECT_NEAR(box.x + box.width / 2, main.x + main.width / 2, 4);
    EXPECT_NEAR(box.y + box.height / 2, main.y + main.height / 2, 4);
    EXPECT_EQ(bar->GetPaneText(0), kTextBackupStatus);
    // The request that asked went again to the backup, with a session of its own.
    ASSERT_FALSE(backup.Calls().empty());
    EXPECT_EQ(backup.Calls().front().call, m_standin->Calls().back().call);
    EXPECT_FALSE(backup.Calls().front().session.empty());
    // Once on the backup nothing more goes to the failing server.
    const size_t before = m_standin->Calls().size();
    bar->UpdateQuotePanes();
    EXPECT_EQ(m_standin->Calls().size(), before);
    EXPECT_EQ(answerer.boxes.size(), 2u);

    frame->Close(true);
    uitest::Pump();
    theApp.m_pMainWnd = nullptr;
    theApp.m_server.SetMainWindow(nullptr);
    m_standin->ClearFaults();
}

// The logon server answers without any result set: start-up's logon asks the
// same question in a message box, Yes logs on at the backup, says so, and
// start-up goes on with every server kind there.
class BackupAtLogonGui : public startup_test::StartupPeer {
public:
    BackupAtLogonGui() { m_standinArgs = {"--logon-sets", ""}; }
};

TEST_F(BackupAtLogonGui, LogonWithoutAnswerAsksInAMessageBoxAndYesLogsOnAtTheBackup) {
    pv::test::StandinServer backup;
    ASSERT_TRUE(backup.Start()) << backup.Error();
    Profile("Settings", "HTTP Backup", backup.Host());
    CWxPrompt prompt;
    pv::SetPrompt(&prompt);
    BoxAnswerer answerer;
    m_dialog.steps = {startup_test::ScriptedLogonDialog::Answer("demo", "demo")};
    CStartup startup(CommandLine::Scan(""), Hooks());
    ASSERT_TRUE(startup.RunBeforeFrame());

    ASSERT_GE(answerer.boxes.size(), 2u);
    EXPECT_TRUE(answerer.boxes[0].yesNo);
    EXPECT_EQ(answerer.boxes[0].text, Words(kTextServerUnavailable));
    EXPECT_EQ(answerer.boxes[1].text, Words(kTextConnectedToBackupAtLogon));
    CKestroServer& server = theApp.m_server;
    EXPECT_TRUE(server.IsLoggedOn());
    EXPECT_EQ(server.m_dataHost, backup.Host());
    EXPECT_EQ(server.m_logonHost, backup.Host());
    // The trading dates came from the backup.
    bool dates = false;
    for (const auto& r : backup.Calls()) dates |= r.call == "wp_get_dates(13000,NULL)";
    EXPECT_TRUE(dates);
    EXPECT_FALSE(theApp.m_tradeDates.empty());
}

} // namespace
