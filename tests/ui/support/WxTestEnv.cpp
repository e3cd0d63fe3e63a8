#include "WxTestEnv.h"
#include "tests/platform_base/support/TempDir.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "shell/SavedPassword.h"
#include "platform/ui/AcceleratorKeys.h"
#include "platform/ui/CellEditors.h"
#include "platform/ui/ListHeaders.h"
#include "platform/ui/ToolkitChecks.h"
#include "platform/ui/WindowEnd.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/stopwatch.h>

#include <cerrno>
#include <filesystem>
#include <string_view>
#include <stdlib.h>

namespace uitest {

namespace {

class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

// The toolkit's own messages (a file it could not read, a clipboard it could
// not reach) fail the test with their text: the toolkit would show each in a
// message box at its next idle moment, which nobody answers here, so the
// test would wait for its time-out instead.
class FailingLog : public wxLog {
protected:
    void DoLogRecord(wxLogLevel level, const wxString& text, const wxLogRecordInfo&) override {
        if (level <= wxLOG_Message) ADD_FAILURE() << "toolkit message: " << text;
    }
};

class WxEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // Only the window-test program starts the toolkit; the headless
        // program of this folder links the same support files.
        if (!std::string_view(program_invocation_short_name).ends_with("_gui_tests"))
            return;
        m_started = true;
        // A failed toolkit check or a GTK critical message fails the test
        // (also one raised inside a pop-up menu's loop or a log handler)
        // instead of opening a dialog that nobody answers.
        pv::ui::ReportToolkitChecks([](const std::string& text) { ADD_FAILURE() << text; });
        // Grids drop their used cell editors and take F2, windows that go
        // hear no more events, a key of a window's accelerators goes to the
        // control with the keyboard first, and lists keep their headers over
        // their columns, as the program's do.
        pv::ui::DropCellEditorsWhenHidden();
        pv::ui::StartCellEditsWithF2();
        pv::ui::KeepEventsOffGoingWindows();
        pv::ui::OfferAcceleratorKeysToTheFocusFirst();
        pv::ui::KeepListHeadersOverTheirColumns();
        static int argc = 1;
        static char name[] = "ui_gui_tests";
        static char* argv[] = {name, nullptr};
        wxApp::SetInstance(new TestApp);
        ASSERT_TRUE(wxEntryStart(argc, argv)) << "no display";
        wxTheApp->CallOnInit();
        delete wxLog::SetActiveTarget(new FailingLog);
        m_loop = new wxGUIEventLoop;
        wxEventLoopBase::SetActive(m_loop);
    }
    void TearDown() override {
        if (!m_started)
            return;
        Pump();
        wxEventLoopBase::SetActive(nullptr);
        delete m_loop;
        wxTheApp->OnExit();
        wxEntryCleanup();
    }

private:
    wxGUIEventLoop* m_loop = nullptr;
    bool m_started = false;
};

[[maybe_unused]] ::testing::Environment* const g_env =
    ::testing::AddGlobalTestEnvironment(new WxEnvironment);

void FailEveryToolkitCheck(const wxString& file, int line, const wxString& func, const wxString& cond,
                           const wxString& msg) {
    ADD_FAILURE() << "toolkit check failed: " << cond << " " << msg << " in " << func << " at " << file << ":"
                  << line;
}

} // namespace

void Pump(int rounds) {
    for (int i = 0; i < rounds; ++i) {
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
}

bool PumpUntil(const std::function<bool()>& done, int ms) {
    // What `done` said is the answer: asked once more after the wait, a
    // state that showed for a moment (the screen under a window just gone,
    // before its owner repaints it) would read as a timeout.
    wxStopWatch sw;
    for (;;) {
        if (done()) return true;
        if (sw.Time() >= ms) return false;
        Pump(1);
        wxMilliSleep(10);
    }
}

ScratchProfile::ScratchProfile() {
    m_folder = pvtest::MakeTempFolder("pv_ui_");
    SetSavedPasswordFile(m_folder + "/logon.secret", false);
    Reload();
}

ScratchProfile::~ScratchProfile() {
    std::filesystem::remove_all(m_folder);
}

EveryToolkitCheck::EveryToolkitCheck() : m_previous(wxSetAssertHandler(FailEveryToolkitCheck)) {}

EveryToolkitCheck::~EveryToolkitCheck() {
    wxSetAssertHandler(m_previous);
}

void ScratchProfile::Reload() {
    theApp.m_profile.Choose(m_folder, m_folder + "/registry");
    g_config.SetUserName(theApp.m_profile.UserName());
    g_config.Load(m_folder + "/");
}

} // namespace uitest
