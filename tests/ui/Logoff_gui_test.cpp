// File > Logoff and File > Logon... in the running main frame against the
// stand-in, through the menu bar's keys: after Logoff the File menu shows
// Logoff disabled and Logon enabled, the quote hub no longer polls and the
// session sends nothing at all; a logon through the dialog starts the
// polling again with every subscribed symbol.
#include "support/RealInput.h"
#include "support/StandinSession.h"
#include "support/WxTestEnv.h"
#include "tests/chartwnd/gui/ChartGuiSuite.h"

#include "shell/KestroApp.h"
#include "shell/QuoteHubStart.h"
#include "app/ui/LogonDlg.h"
#include "app/ui/MainFrame.h"
#include "platform/ui/WxEventLoop.h"
#include "quotes/QuoteHub.h"
#include "res/CommandIds.h"
#include "server/CallBuilder.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

namespace {

class LogoffGui : public chartwnd_gui::ChartGuiSuite {
protected:
    void SetUp() override {
        ChartGuiSuite::SetUp();
        uitest::LogOnToStandin(*standin_);
        frame = chartwnd_gui::ShowMainFrame();
        ASSERT_NE(frame, nullptr);
        theApp.m_pMainWnd = frame->GetSafeHwnd();
        // The hub polls the server on a clock of the test's.
        QuoteHubServices services = MakeQuoteHubServices();
        services.now = [this] { return clock; };
        ASSERT_NE(StartQuoteHub(std::move(services)), nullptr);
        ASSERT_TRUE(uitest::PumpUntil([] { return g_hQuoteFactory != nullptr; }, 10000));
        uitest::KeysFollowPointer();
    }
    void TearDown() override {
        StopQuoteHub();
        if (frame) frame->Close(true);
        uitest::Pump();
        theApp.m_pMainWnd = nullptr;
        theApp.m_server.m_sessionEnded = false;
        theApp.m_server.Logoff();
        ChartGuiSuite::TearDown();
    }
    // The hub's one-second timer once a poll is due.
    void PollDue() {
        clock += 61;
        pv::SendMessage(g_hQuoteFactory, pv::WM_TIMER, CQuoteFactoryWnd::kTimerId, 0);
    }
    int Polls() const {
        int n = 0;
        for (const std::string& c : uitest::CallTexts(*standin_))
            n += c.find("'QUOTE_UPDATES'") != std::string::npos;
        return n;
    }
    // File > the item labelled `label` by the keys: Alt+F, then Up from the
    // bottom (GTK passes over a disabled item) until the menu has it
    // selected, and Enter.
    void FileItemByKeys(const char* label) {
        wxMenu* file = OpenFileMenu();
        auto selected = [&] {
            GtkWidget* item = gtk_menu_shell_get_selected_item(GTK_MENU_SHELL(file->m_menu));
            const char* text =
                item && GTK_IS_MENU_ITEM(item) ? gtk_menu_item_get_label(GTK_MENU_ITEM(item)) : nullptr;
            return std::string(text ? text : "");
        };
        for (int tries = 0; tries < 12 && selected() != label; ++tries)
            uitest::PressKey(WXK_UP);
        EXPECT_EQ(selected(), label);
        uitest::PressKey(selected() == label ? WXK_RETURN : WXK_ESCAPE);
        uitest::Pump(5);
    }
    // The File menu opened with Alt+F: whether its Logon and Logoff items
    // show enabled (as GTK draws them once the menu's update pass ran).
    std::pair<bool, bool> LogonLogoffEnabled() {
        wxMenu* file = OpenFileMenu();
        auto sensitive = [&](int id) {
            wxMenuItem* item = file->FindItem(id);
            return item && item->GetMenuItem() && gtk_widget_is_sensitive(item->GetMenuItem());
        };
        const std::pair<bool, bool> shown{sensitive(ids::kLogon), sensitive(ids::kLogoff)};
        uitest::PressKey(WXK_ESCAPE);
        uitest::PumpUntil([&] { return !gtk_widget_get_mapped(file->m_menu); }, 5000);
        return shown;
    }
    wxMenu* OpenFileMenu() {
        wxMenu* file = frame->GetMenuBar()->GetMenu(0);
        uitest::MovePointer(frame, wxPoint(frame->GetClientSize().x / 2, frame->GetClientSize().y / 2));
        uitest::PressKey('F', wxMOD_ALT);
        EXPECT_TRUE(uitest::PumpUntil([&] { return gtk_widget_get_mapped(file->m_menu) != 0; }, 5000));
        return file;
    }

    CMainFrame* frame = nullptr;
    std::time_t clock = std::time(nullptr);
    pv::ui::WxEventLoop loop;
};

TEST_F(LogoffGui, LogoffStopsWhatAsksTheServerAndLogonStartsItAgain) {
    // Logged on: polling runs and the menu offers Logoff.
    EXPECT_EQ(LogonLogoffEnabled(), std::make_pair(true, true));
    standin_->ClearLog();
    PollDue();
    EXPECT_EQ(Polls(), 1);

    // File > Logoff.
    uitest::EventWatch watch;
    standin_->ClearLog();
    FileItemByKeys("Logoff");
    ASSERT_TRUE(uitest::PumpUntil([] { return theApp.m_server.IsLoggedOn() == 0; }, 10000));
    EXPECT_TRUE(watch.Reached(ids::kLogoff));
    bool loggedOut = false;
    for (const auto& r : standin_->Requests())
        loggedOut = loggedOut || r.path.rfind("/logout", 0) == 0;
    EXPECT_TRUE(loggedOut);
    EXPECT_EQ(LogonLogoffEnabled(), std::make_pair(true, false));

    // Nothing more reaches the server: not the hub's poll, not a call made
    // on the session's own (no logon with the credentials it still holds).
    standin_->ClearLog();
    PollDue();
    std::string call = CallBuilder("get_dates").Int(1).Null().Text();
    EXPECT_EQ(theApp.m_server.Query(call, kServerData), nullptr);
    EXPECT_TRUE(standin_->Requests().empty()) << standin_->Requests().front().path;

    // File > Logon...: Logoff is passed over now; the account is typed into
    // the dialog's fields (clicked first; a field the display's keys did not
    // reach is typed again) and OK clicked.
    int step = 0;
    bool typed = false;
    wxTimer driver;
    driver.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        CLogonDlg* dlg = nullptr;
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<CLogonDlg*>(w); d && d->IsShown()) dlg = d;
        if (!dlg) return;
        auto* email = dynamic_cast<wxTextCtrl*>(dlg->FindWindow(1781));
        auto* password = dynamic_cast<wxTextCtrl*>(dlg->FindWindow(1310));
        ++step;
        if (step % 10 == 1 && email->GetValue() != "demo") {
            email->Clear();
            uitest::ClickButton(dlg, 1781);
            uitest::TypeText("demo");
        } else if (step % 10 == 5 && email->GetValue() == "demo" && password->GetValue() != "demo") {
            password->Clear();
            uitest::ClickButton(dlg, 1310);
            uitest::TypeText("demo");
        } else if (email->GetValue() == "demo" && password->GetValue() == "demo" && !typed) {
            typed = true;
            uitest::ClickButton(dlg, wxID_OK);
        }
    });
    driver.Start(100);
    FileItemByKeys("Logon...");
    ASSERT_TRUE(uitest::PumpUntil([] { return theApp.m_server.IsLoggedOn() != 0; }, 20000));
    driver.Stop();
    EXPECT_TRUE(typed);
    EXPECT_EQ(LogonLogoffEnabled(), std::make_pair(true, true));
    // The hub sent its symbols again and polls.
    const std::vector<std::string> calls = uitest::CallTexts(*standin_);
    EXPECT_NE(
        std::find_if(calls.begin(), calls.end(),
                     [](const std::string& c) { return c.find("'QUOTE_REFRESH'") != std::string::npos; }),
        calls.end());
    standin_->ClearLog();
    PollDue();
    EXPECT_EQ(Polls(), 1);
}

} // namespace
