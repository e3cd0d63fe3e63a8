#include "app/ui/WindowApp.h"

#include "shell/KestroApp.h"
#include "app/ui/MainFrame.h"
#include "app/ui/SplashWnd.h"
#include "app/ui/SymbolDlg.h"
#include "app/ui/WxPrompt.h"
#include "platform/base/Prompt.h"
#include "platform/ui/AcceleratorKeys.h"
#include "platform/ui/CellEditors.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ListHeaders.h"
#include "platform/ui/ModalState.h"
#include "platform/ui/PrintJob.h"
#include "platform/ui/SheetKeys.h"
#include "platform/ui/TextFields.h"
#include "platform/ui/ToolkitChecks.h"
#include "platform/ui/TreeKeys.h"
#include "platform/ui/WindowEnd.h"
#include "platform/ui/WxEventLoop.h"
#include "res/Resources.h"

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/timer.h>

#include <cstdlib>
#include <memory>

bool SaveScreenPicture(const std::string& path) {
    wxScreenDC dc;
    const wxSize sz = dc.GetSize();
    wxBitmap shot(sz.x, sz.y);
    {
        wxMemoryDC mem(shot);
        mem.Blit(0, 0, sz.x, sz.y, &dc, 0, 0);
    }
    return shot.SaveFile(pv::ui::FromPath(path), wxBITMAP_TYPE_PNG);
}

namespace {

// Cancels the dialogs that run modally and closes a print preview; true when one still runs (its loop
// has not returned yet).
bool CancelModalDialogs() {
    bool running = false;
    for (wxWindow* window : wxTopLevelWindows) {
        if (auto* symbol = dynamic_cast<CSymbolDlg*>(window); symbol && symbol->IsRunning()) {
            symbol->EndDialog(pv::IDCANCEL);
            running = true;
        } else if (auto* dlg = dynamic_cast<wxDialog*>(window); dlg && dlg->IsModal()) {
            dlg->EndModal(wxID_CANCEL);
            running = true;
        }
    }
    // A print preview keeps the other windows disabled until its own close
    // gives them back.
    running = pv::ui::ClosePrintPreviews() || running;
    return running;
}

// Asks again a moment later, from the loop's next turn: a call queued with
// CallAfter would run within the same pass over the pending calls, so no
// dialog's loop could return in between (and after the last try the frame
// was destroyed with the dialog's loop still on the stack).
constexpr int kEndTries = 500;

void EndInOrder(std::function<void()> endLikeExit, int tries) {
    // A menu that shows ends first: a pop-up's loop runs on the window
    // thread until it does.
    bool nested = pv::ui::EndShownMenus();
    nested = CancelModalDialogs() || nested;
    // A modal loop of the toolkit returns a little after its dialog ended.
    const wxEventLoopBase* main = wxTheApp ? wxTheApp->GetMainLoop() : nullptr;
    if (main && wxEventLoopBase::GetActive() && wxEventLoopBase::GetActive() != main) nested = true;
    // About five seconds for the dialogs' loops to return.
    if (nested && tries < kEndTries && wxTheApp) {
        pv::ui::RunAtLaterTurn(
            [end = std::move(endLikeExit), tries]() mutable { EndInOrder(std::move(end), tries + 1); });
        return;
    }
    if (endLikeExit) endLikeExit();
}

} // namespace

void EndProgramInOrder(std::function<void()> endLikeExit) { EndInOrder(std::move(endLikeExit), 0); }

namespace {

class CKestroWinApp : public wxApp {
public:
    explicit CKestroWinApp(const WindowAppStart& start) : m_start(start) {}

    bool OnInit() override {
        wxInitAllImageHandlers();
        res::LoadResources();
        m_loop = std::make_unique<pv::ui::WxEventLoop>();
        m_previousPrompt = pv::SetPrompt(&m_prompt);
        pv::ui::EndJobsWithNoPages();
        pv::ui::KeepFoldKeysOffHiddenRoots();
        pv::ui::TurnSheetPagesFromAnyControl();
        pv::ui::OfferAcceleratorKeysToTheFocusFirst();
        pv::ui::KeepListHeadersOverTheirColumns();
        pv::ui::KeepEmojiOutOfTextFields();
        pv::ui::KeepChosenFontSizesInRange();

        auto* splash = new CISplashWnd;
        if (splash->CreateSplash())
            splash->ShowCentred(wxRect(0, 0, 800, 600));
        const bool go = !m_start.beforeFrame || m_start.beforeFrame(splash);
        if (!go) {
            splash->Destroy();
            m_exitCode = 1;
            return false;
        }
        auto* frame = new CMainFrame;
        if (!frame->LoadFrame()) {
            splash->Destroy();
            delete frame;
            m_exitCode = 1;
            return false;
        }
        SetTopWindow(frame);
        m_prompt.m_parent = frame;
        if (m_start.frameCreated && !m_start.frameCreated(frame)) {
            splash->Destroy();
            frame->Destroy();
            m_exitCode = 1;
            return false;
        }
        // Shown, painted and focused; then the splash goes, the frame is
        // painted again and starts with its window-moved flag clear.
        frame->ShowPlaced();
        frame->Update();
        frame->SetFocus();
        splash->Destroy();
        frame->Refresh();
        frame->Update();
        frame->m_windowMoved = false;
        if (m_start.afterFrame)
            m_start.afterFrame(frame);
        if (!m_start.screenshotPath.empty()) {
            // Let the frame lay itself out and paint, then take the picture.
            m_shotTimer.Bind(wxEVT_TIMER, [this, frame](wxTimerEvent&) {
                frame->Update();
                m_exitCode = SaveScreenPicture(m_start.screenshotPath) ? 0 : 2;
                frame->Close(true);
            });
            m_shotTimer.StartOnce(2000);
        }
        return true;
    }

    // The application object's idle work goes with the toolkit's.
    bool ProcessIdle() override { return theApp.OnIdle(m_idleCount++, wxApp::ProcessIdle()) != 0; }

    int OnExit() override {
        pv::SetPrompt(m_previousPrompt);
        m_loop.reset();
        pv::ui::DropClipboardData();
        return wxApp::OnExit();
    }

    int m_exitCode = 0;

private:
    WindowAppStart m_start;
    std::unique_ptr<pv::ui::WxEventLoop> m_loop;
    CWxPrompt m_prompt;
    pv::Prompt* m_previousPrompt = nullptr;
    wxTimer m_shotTimer;
    long m_idleCount = 0;
};

} // namespace

int RunWindowApp(int argc, char** argv, const WindowAppStart& start) {
    // A failed toolkit check goes to the log; the program never stops on a
    // box about it.
    pv::ui::LogToolkitChecks();
    pv::ui::DropCellEditorsWhenHidden();
    pv::ui::StartCellEditsWithF2();
    pv::ui::KeepEventsOffGoingWindows();
    // Nothing here draws with OpenGL (every window paints through Cairo),
    // yet the toolkit opens the display's GL driver at start to choose its
    // visuals: on X11 that maps the driver and its shader compiler, about
    // 50 MB resident for the program's life. A GDK_GL the user set wins.
    setenv("GDK_GL", "disable", 0);
    auto* app = new CKestroWinApp(start);
    wxApp::SetInstance(app);
    if (!wxEntryStart(argc, argv)) {
        wxEntryCleanup();
        return 1;
    }
    int code = 1;
    if (wxTheApp->CallOnInit()) {
        wxTheApp->OnRun();
        code = app->m_exitCode;
    } else {
        code = app->m_exitCode ? app->m_exitCode : 1;
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return code;
}
