// The program's entry point: the command line, the hand-over to a running
// copy, then the start-up to a logged-on main window.
//
// Options of our own (before or among the classic switches):
//   --version          prints the version and ends
//   --report           prints the switches and the chosen profile store and
//                      ends (no windows, no logon)
//   --wait             stays up without windows as the first copy, taking the
//                      command lines that later starts hand over (it prints
//                      that one came, never what it holds)
//   --unattended       the logon dialog is answered once with what it was
//                      seeded with (from /USER=, /PASSWORD=, /SERVER= or the
//                      settings); message boxes are printed, not shown
//   --screenshot=FILE  saves a PNG picture of the screen once the main
//                      window has settled, then ends (for the demo)
//   --chart=SYMBOLS    opens a chart window of each symbol once the main
//                      window shows: one symbol, or a list separated by
//                      commas as the symbol entry takes it (tiled); each
//                      symbol is checked as a typed one
//   --measure          prints each start-up step with the time since launch
//                      and the resident memory; with --chart= the charts
//                      open one at a time (each step printed), then all
//                      close, and the program ends as File > Exit does
//                      (bench/startup)
#include "shell/CommandLine.h"
#include "shell/FrameMessages.h"
#include "shell/HandOverTarget.h"
#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "shell/SingleInstance.h"
#include "shell/SymbolEntry.h"
#include "shell/Startup.h"
#include "shell/Updates.h"
#include "chart/ChartSettings.h"
#include "chart/ChartSettingsFill.h"
#include "platform/base/Codepage.h"
#include "platform/base/EventLoop.h"
#include "platform/base/Messages.h"
#include "platform/base/Paths.h"
#include "platform/base/Prompt.h"
#include "server/ServerWait.h"

#if PV_PROGRAM_WINDOWS
#include "app/ui/DownloadProgress.h"
#include "app/ui/LogonDlg.h"
#include "app/ui/MainFrame.h"
#include "app/ui/IMDIClient.h"
#include "app/ui/MainFrameIntraday.h"
#include "app/ui/ServerWaitBox.h"
#include "app/ui/SplashWnd.h"
#include "app/ui/UpdateFilesDlg.h"
#include "app/ui/WindowApp.h"
#include "chartwnd/DocTemplates.h"
#include "platform/gfx/GlyphLibrary.h"

#include "res/CommandIds.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/timer.h>

#include <glib.h>
#endif

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#ifdef PV_PROGRAM_WINDOWS
// GLib's slice allocator keeps what the toolkit's objects free in caches of
// its own that malloc never sees again: every window made and destroyed (a
// chart window's controls, their style nodes) left its memory there, about
// 5 MB after ten charts were closed, which the heap's trim could not hand
// back. Taking the slices from malloc (what GLib does itself from 2.76 on)
// gives them back to it. GLib fixes the setting at its first slice, which
// its own start-up takes before main(), so it is made from the program's
// pre-initialisers, which run before any library's; G_SLICE in the
// environment (GLib's own switch) is left to decide when the user set it.
namespace {

void SlicesFromMalloc(int, char**, char** envp) {
    for (char** e = envp; e && *e; ++e)
        if (std::strncmp(*e, "G_SLICE=", 8) == 0) return;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    g_slice_set_config(G_SLICE_CONFIG_ALWAYS_MALLOC, TRUE);
    G_GNUC_END_IGNORE_DEPRECATIONS
}

} // namespace

__attribute__((section(".preinit_array"),
               used)) static void (*const g_slicesFromMalloc)(int, char**, char**) = &SlicesFromMalloc;
#endif

namespace {

// --measure: the moment main() began, and whether steps are printed.
std::chrono::steady_clock::time_point g_launch;
bool g_measure = false;

// Resident memory of this process in kB (0 when it cannot be read).
long ResidentKb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Processor time of this process so far (user and system), in ms: unlike
// the time since launch it does not count the waits for other processes.
double ProcessorMs() {
    rusage use{};
    if (getrusage(RUSAGE_SELF, &use) != 0) return 0.0;
    const auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1000.0 + t.tv_usec / 1000.0;
    };
    return ms(use.ru_utime) + ms(use.ru_stime);
}

// One line per step: "palvenor: step NAME at MS ms, cpu MS ms, resident KB kB".
void MeasureStep(const char* name) {
    if (!g_measure) return;
    const auto ms =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - g_launch);
    std::printf("palvenor: step %s at %.1f ms, cpu %.1f ms, resident %ld kB\n", name,
                static_cast<double>(ms.count()) / 1000.0, ProcessorMs(), ResidentKb());
    std::fflush(stdout);
    if (const char* end = std::getenv("PALVENOR_MEASURE_END"); end && std::strcmp(end, name) == 0) _exit(0);
}

const char* YesNo(bool value) { return value ? "yes" : "no"; }

void PrintSwitches(const CommandLine& scan) {
    std::printf("command line: %s\n", scan.m_password.empty() ? scan.m_text.c_str() : "(holds a password)");
    std::printf("  user: %s\n", scan.m_user.c_str());
    std::printf("  password: %s\n", scan.m_password.empty() ? "" : "(set)");
    std::printf("  server: %s\n", scan.m_server.c_str());
    std::printf("  end of day: %s, no time-out: %s, post logon: %s, outside feed: %s\n", YesNo(scan.m_endOfDay),
                YesNo(scan.m_noTimeout), YesNo(scan.m_postLogin), YesNo(scan.m_outsideFeed));
    std::printf("  identity: %s, logon switch: %s, look for a running copy: %s\n", YesNo(scan.m_identity),
                YesNo(scan.m_logonSeen), YesNo(scan.m_searchRunningCopy));
}

void PrintProfileStore(const ProfileStore& store) {
    if (store.UseIniFile())
        std::printf("profile store: INI file %s\n", store.IniFilePath().c_str());
    else
        std::printf("profile store: registry file %s, key %s\n", pv::UserRegistryPath().c_str(),
                    store.RegistryKey().c_str());
    std::printf("  read only: %s, user: %s, profile: %s\n", YesNo(store.ReadOnly() != 0), store.UserName().c_str(),
                store.ProfileName().c_str());
}

// Stays up until SIGINT or SIGTERM, taking hand-overs when it can.
int RunFirstCopy(const std::string& socketPath) {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr); // threads made from here on inherit it

    pv::RealEventLoop loop;
    CHandOverTarget window(&loop);
    window.m_onCommandLine = [](const std::string&) {
        std::printf("palvenor: a command line was handed over\n");
        std::fflush(stdout);
    };
    SingleInstance instance(window.GetSafeHwnd(), socketPath);
    std::string error;
    // Another copy may be listening already (a start without arguments does
    // not look for one): this copy then runs without taking hand-overs.
    if (instance.Start(&error))
        std::printf("palvenor: first copy, listening on %s\n", socketPath.c_str());
    else
        std::printf("palvenor: running without taking hand-overs: %s\n", error.c_str());
    std::thread signals([&loop, &stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        loop.Quit(0);
    });
    std::fflush(stdout);
    const int code = loop.Run();
    signals.join();
    instance.Stop();
    std::printf("palvenor: stopped\n");
    return code;
}

// Message boxes of an unattended run: printed, answered with the first button.
class PrintedPrompt : public pv::Prompt {
public:
    int Show(const std::string& text, const std::string& caption, unsigned type) override {
        std::fprintf(stderr, "palvenor: [%s] %s\n", caption.c_str(), text.c_str());
        const unsigned buttons = type & pv::kMbButtonMask;
        return buttons == pv::MB_YESNO || buttons == pv::MB_YESNOCANCEL ? pv::IDYES : pv::IDOK;
    }
};

struct Options {
    bool report = false;
    bool wait = false;
    bool unattended = false;
    bool measure = false;
    std::string screenshot;
    std::string chart;
};

#if PV_PROGRAM_WINDOWS

class SplashAdapter : public IStartupSplash {
public:
    explicit SplashAdapter(CISplashWnd* splash) : m_splash(splash) {}
    void ShowCentred(int x, int y, int width, int height) override {
        if (width <= 0 || height <= 0) width = 800, height = 600;
        m_splash->ShowCentred(wxRect(x, y, width, height));
    }
    void SetStatusText(const std::string& text) override { m_splash->SetStatusText(text); }
    void Repaint() override {
        m_splash->Refresh();
        m_splash->Update();
    }
    // The window layer destroys the window itself once start-up is over.
    void Close() override { m_splash->Hide(); }
    bool Waiting() override { return m_splash->Waiting(); }

private:
    CISplashWnd* m_splash;
};

// The logon dialog; one dialog for the whole loop, so a second showing keeps
// what the user left in it. Unattended, the first showing is answered with
// its seeded fields and a second one (a refused logon) is cancelled.
class LogonAdapter : public IStartupLogonDialog, public wxEvtHandler {
public:
    explicit LogonAdapter(bool unattended) : m_unattended(unattended) {}
    ~LogonAdapter() override {
        if (m_dlg) m_dlg->Destroy();
    }
    int DoModal(STARTUP_LOGON* fields) override {
        if (!m_dlg) m_dlg = new CLogonDlg;
        m_dlg->m_programFolder = theApp.m_programFolder;
        m_dlg->m_server = fields->server;
        m_dlg->m_email = fields->email;
        m_dlg->m_password = fields->password;
        m_dlg->m_savePassword = fields->savePassword;
        m_dlg->m_requestPassword = [](const std::string& email) {
            std::string message;
            theApp.m_server.RequestPassword(email, &message, 1);
            return message;
        };
        if (m_unattended) {
            if (m_shown++ > 0) return pv::IDCANCEL;
            // Let the dialog show for a moment, then press OK.
            m_timer.SetOwner(this);
            Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
                MeasureStep("logon-answered");
                wxCommandEvent press(wxEVT_BUTTON, wxID_OK);
                press.SetEventObject(m_dlg->FindWindow(wxID_OK));
                m_dlg->ProcessWindowEvent(press);
            });
            MeasureStep("logon-dialog");
            m_timer.StartOnce(800);
        }
        const int answer = m_dlg->DoModal(nullptr);
        if (answer != wxID_OK) return pv::IDCANCEL;
        fields->server = m_dlg->m_server;
        fields->email = m_dlg->m_email;
        fields->password = m_dlg->m_password;
        fields->savePassword = m_dlg->m_savePassword;
        fields->selection = m_dlg->m_selection;
        fields->profiles = m_dlg->m_profiles;
        return pv::IDOK;
    }

private:
    bool m_unattended;
    int m_shown = 0;
    CLogonDlg* m_dlg = nullptr;
    wxTimer m_timer;
};

// SIGINT and SIGTERM end the program as File > Exit does: the main window
// closes (the layout and placement are saved), the session logs off and the
// single-instance socket goes. A signal during start-up cancels the dialog
// that is up and ends the program once the main window would show. The
// signals are taken by one thread with sigwait and handed to the window
// thread; `g_stopTarget` is the application while its loop may run.
std::mutex g_stopMutex;
wxEvtHandler* g_stopTarget = nullptr;
std::atomic<bool> g_stopRequested{false};
std::function<void()> g_endLikeExit;

void WatchStopSignals() {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Threads made from here on inherit the mask: only the watcher takes them.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::thread([stopSignals] {
        for (;;) {
            int signal = 0;
            if (sigwait(&stopSignals, &signal) != 0) continue;
            g_stopRequested = true;
            // A request waiting on the server ends now, and the rest of the
            // command it belongs to fails at once.
            StopServerWaits();
            std::lock_guard<std::mutex> lock(g_stopMutex);
            if (g_stopTarget) g_stopTarget->CallAfter([] {
                if (g_endLikeExit) g_endLikeExit();
            });
        }
    }).detach();
}

bool SplashShown() {
    for (wxWindow* window : wxTopLevelWindows)
        if (dynamic_cast<CISplashWnd*>(window) && window->IsShown() && !window->IsBeingDeleted()) return true;
    return false;
}

// Presses a dialog's button a moment after it shows (an unattended run).
class DelayedPress : public wxEvtHandler {
public:
    void Arm(wxDialog* dlg, int buttonId) {
        m_timer.SetOwner(this);
        Bind(wxEVT_TIMER, [dlg, buttonId](wxTimerEvent&) {
            wxCommandEvent press(wxEVT_BUTTON, buttonId);
            press.SetEventObject(dlg->FindWindow(buttonId));
            dlg->ProcessWindowEvent(press);
        });
        m_timer.StartOnce(800);
    }

private:
    wxTimer m_timer;
};

// "--chart=": each symbol of the list in a chart window of its own, as the
// symbol entry opens a list; several windows are tiled. A symbol that breaks
// the rule for typed symbols is named and not sent.
constexpr int kCommandNewChart = 32877;

void OpenCommandLineCharts(CMainFrame& frame, const std::string& text) {
    std::vector<std::string> refused;
    const std::vector<std::string> symbols = ChartSymbolsOfOption(pv::Utf8ToCp1252(text), &refused);
    for (const std::string& symbol : refused) {
        char message[128];
        std::snprintf(message, sizeof message, CSymbolEntry::kTextInvalidSymbol, symbol.substr(0, 40).c_str());
        pv::MessageBox(message, pv::MB_ICONEXCLAMATION);
    }
    for (const std::string& symbol : symbols) {
        theApp.SetPendingSymbol(symbol, 0, 0);
        frame.Commands().Execute(kCommandNewChart);
        theApp.ClearPendingSymbol();
        MeasureStep(("chart-" + std::to_string(frame.GetMdiClient()->Children().size())).c_str());
    }
    if (symbols.size() > 1) frame.GetMdiClient()->TileChildren(true);
    // What opened, and the windows' places, for the scripts and tests.
    for (pv::ui::MdiChildFrame* child : frame.GetMdiClient()->ZOrder()) {
        const wxRect r = child->GetRect();
        std::printf("palvenor: chart window \"%s\" at %d,%d %dx%d\n", child->GetTitle().utf8_str().data(), r.x, r.y,
                    r.width, r.height);
    }
    std::printf("palvenor: %zu of %zu charts opened%s\n", frame.GetMdiClient()->ZOrder().size(),
                symbols.size() + refused.size(), symbols.size() > 1 ? ", tiled" : "");
    std::fflush(stdout);
}

// --measure, once start-up has ended: the charts of --chart= opened, shown,
// then closed, then the program ends as File > Exit does. Each stage waits
// for the idle moment after the one before, so what it set going (paints,
// replies) has run.
void MeasureCharts(CMainFrame& frame, const std::string& charts) {
    if (!charts.empty()) OpenCommandLineCharts(frame, charts);
    CMainFrame* target = &frame;
    auto stage = std::make_shared<int>(0);
    auto onIdle = std::make_shared<std::function<void(wxIdleEvent&)>>();
    *onIdle = [target, stage](wxIdleEvent& event) {
        event.Skip();
        if (*stage == 0) {
            MeasureStep("charts-shown");
            target->GetMdiClient()->CloseAll();
        } else if (*stage == 1) {
            MeasureStep("charts-closed");
        } else if (*stage == 2) {
            if (g_endLikeExit) g_endLikeExit();
        }
        ++*stage;
        if (*stage < 3) event.RequestMore();
    };
    frame.Bind(wxEVT_IDLE, [onIdle](wxIdleEvent& event) { (*onIdle)(event); });
}

int RunWithWindows(int argc, char** argv, const CommandLine& scan, const Options& options,
                   const std::string& socketPath, const std::string& document) {
    PrintedPrompt printed;
    CUpdateQuestion question;
    std::unique_ptr<DelayedPress> pressYes; // made once the toolkit runs
    CMainFrame* mainFrame = nullptr;
    std::unique_ptr<SplashAdapter> splash;
    std::unique_ptr<LogonAdapter> logon;
    std::unique_ptr<CStartup> startup;
    std::unique_ptr<CHandOverTarget> handOver;
    std::unique_ptr<SingleInstance> instance;
    // A request that keeps the main window waiting shows a box with Cancel.
    std::unique_ptr<CServerWaitBox> waitBox;

    g_measure = options.measure;
    WindowAppStart start;
    start.screenshotPath = options.screenshot;
    g_endLikeExit = [&] {
        // Any dialog that is up is cancelled and its loop returns first.
        EndProgramInOrder([&] {
            if (mainFrame && mainFrame->IsShown()) {
                // The end itself may ask the server again (the logouts), each
                // request waiting a short moment at most.
                EaseServerStop();
                mainFrame->Router().Execute(ids::kAppExit);
            }
            // Otherwise start-up is under way: it ends at the next step that
            // asks (the logon dialog just cancelled) or when the main window
            // would show.
        });
    };
    start.beforeFrame = [&](CISplashWnd* splashWnd) {
        MeasureStep("toolkit");
        {
            std::lock_guard<std::mutex> lock(g_stopMutex);
            g_stopTarget = wxTheApp;
        }
        if (g_stopRequested) return false;
        if (options.unattended) {
            pv::SetPrompt(&printed);
            question.m_beforeModal = [&](CUpdateFilesDlg& dlg) {
                std::printf("palvenor: answering Yes to \"%s\"\n", dlg.GetTitle().utf8_str().data());
                std::fflush(stdout);
                pressYes = std::make_unique<DelayedPress>();
                pressYes->Arm(&dlg, wxID_OK);
            };
        }
        UpdateServices services;
        services.question = &question;
        services.makeProgress = []() -> std::unique_ptr<IUpdateProgress> {
            return CDownloadProgress::Make(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
        };
        SetUpdateServices(services);
        splash = std::make_unique<SplashAdapter>(splashWnd);
        logon = std::make_unique<LogonAdapter>(options.unattended);
        StartupHooks hooks;
        hooks.splash = splash.get();
        hooks.logonDialog = logon.get();
        hooks.loadGlyphLibrary = []() -> std::shared_ptr<pv::gfx::GlyphLibrary> {
            return pv::gfx::LoadGlyphLibrary();
        };
        hooks.setMacroComboFile = [&](const std::string& title) {
            if (mainFrame) mainFrame->SetMacroComboFile(title);
        };
        hooks.activateIntradayTabs = [&] {
            if (mainFrame) ActivateIntradayTabs(*mainFrame);
        };
        hooks.keepRepliesForHub = [&] { return mainFrame && mainFrame->KeepStartupRepliesForHub(); };
        startup = std::make_unique<CStartup>(scan, hooks);
        const bool go = startup->RunBeforeFrame();
        MeasureStep("logged-on");
        // the chart engine reads the settings through its own record
        FillChartSettings(g_config, g_chartSettings);
        logon.reset();
        // The document templates, before the main frame.
        if (go) g_docTemplates.RegisterAll();
        if (!go) {
            startup->DetachSplash(); // closed by start-up; the window layer destroys it
            std::fprintf(stderr, "palvenor: start-up ended before the main window\n");
        }
        return go;
    };
    // The frame exists but is not shown yet; the splash still shows.
    start.frameCreated = [&](CMainFrame* frame) {
        mainFrame = frame;
        theApp.m_pMainWnd = frame->GetSafeHwnd();
        theApp.m_server.SetMainWindow(frame->GetSafeHwnd());
        waitBox = std::make_unique<CServerWaitBox>();
        SetServerWaitWatch(theApp.m_server, waitBox.get());
        MeasureStep("frame-made");
        startup->RunWithFrame();
        MeasureStep("frame-data");
        startup->DetachSplash(); // the window layer closes it once the frame shows
        std::printf("palvenor: chart macro and RS data loaded with the main window %s and the splash %s\n",
                    frame->IsShown() ? "shown" : "hidden", SplashShown() ? "shown" : "closed");
        std::fflush(stdout);
        return true;
    };
    start.afterFrame = [&](CMainFrame* frame) {
        startup->ShowFrame();
        MeasureStep("frame-shown");
        // The running copy now answers later starts.
        if (!socketPath.empty()) {
            handOver = std::make_unique<CHandOverTarget>();
            // A list or chart file handed over opens once the later start has
            // its answer (a message box may show).
            handOver->m_onCommandLine = [frame](const std::string& text) {
                frame->BringToFront();
                frame->HandOver(text);
            };
            instance = std::make_unique<SingleInstance>(handOver->GetSafeHwnd(), socketPath);
            std::string error;
            if (!instance->Start(&error)) std::fprintf(stderr, "palvenor: not taking hand-overs: %s\n", error.c_str());
        }
        frame->Bind(wxEVT_DESTROY, [&, frame](wxWindowDestroyEvent& event) {
            if (event.GetEventObject() == frame) {
                if (instance) instance->Stop();
                instance.reset();
                handOver.reset();
                theApp.m_pMainWnd = nullptr;
                theApp.m_server.SetMainWindow(nullptr);
                SetServerWaitWatch(theApp.m_server, nullptr);
                mainFrame = nullptr;
            }
            event.Skip();
        });
        // The shell command: a document named on the command line opens.
        if (!document.empty()) frame->HandOver(document, true);
        std::printf("palvenor: logged on as %s, main window shown, splash %s\n", theApp.m_server.m_user.c_str(),
                    SplashShown() ? "still shown" : "closed");
        std::fflush(stdout);
        // With --measure the charts open once start-up has ended.
        if (!options.chart.empty() && !options.measure) OpenCommandLineCharts(*frame, options.chart);
        // A stop signal during start-up: the window closes as soon as it shows.
        if (g_stopRequested) frame->CallAfter([] {
            if (g_endLikeExit) g_endLikeExit();
        });
        // Start-up ends once what the window's showing set going has run:
        // the quote hub's announcement and a document named on the command
        // line come before the program's first idle moment.
        auto ended = std::make_shared<bool>(false);
        frame->Bind(wxEVT_IDLE, [&, ended, frame](wxIdleEvent& event) {
            event.Skip();
            if (*ended) return;
            *ended = true;
            startup->EndStartup();
            // (what a later start's tests and scripts wait for before they act)
            std::printf("palvenor: start-up ended\n");
            std::fflush(stdout);
            MeasureStep("started");
            if (options.measure) frame->CallAfter([frame, charts = options.chart] { MeasureCharts(*frame, charts); });
        });
    };
    const int code = RunWindowApp(argc, argv, start);
    SetServerWaitWatch(theApp.m_server, nullptr);
    waitBox.reset();
    {
        std::lock_guard<std::mutex> lock(g_stopMutex);
        g_stopTarget = nullptr;
    }
    g_endLikeExit = nullptr;
    if (g_stopRequested) std::printf("palvenor: ended by a stop signal\n");
    if (instance) instance->Stop();
    instance.reset();
    handOver.reset();
    SetUpdateServices(UpdateServices());
    // After a stop the logouts still go out, each waiting a moment at most.
    EaseServerStop();
    theApp.ExitInstance();
    return code;
}

#endif

} // namespace

int main(int argc, char** argv) {
    g_launch = std::chrono::steady_clock::now();
    KeepReplyMemory();
    Options options;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--version") {
            std::puts("palvenor 0.1");
            return 0;
        }
        if (arg == "--wait")
            options.wait = true;
        else if (arg == "--report")
            options.report = true;
        else if (arg == "--unattended")
            options.unattended = true;
        else if (arg == "--measure")
            options.measure = true;
        else if (arg.rfind("--screenshot=", 0) == 0)
            options.screenshot = arg.substr(std::strlen("--screenshot="));
        else if (arg.rfind("--chart=", 0) == 0)
            options.chart = arg.substr(std::strlen("--chart="));
        else
            args.push_back(arg);
    }
    // A document named on the command line, made absolute: a running copy
    // has another current folder.
    const std::string document = CommandLineDocument(args, pv::CurrentDir());
    for (std::string& arg : args)
        if (!arg.empty() && arg[0] != '/' && pv::JoinPath(pv::CurrentDir(), arg) == document) arg = document;
    const CommandLine scan = CommandLine::Scan(CommandLine::Join(args));

    std::string error;
    const std::string socketPath = SingleInstance::SocketPath(SingleInstance::kSocketName, &error);
    if (socketPath.empty()) std::fprintf(stderr, "palvenor: no single-instance socket: %s\n", error.c_str());
    if (scan.m_searchRunningCopy && !socketPath.empty()) {
        switch (SingleInstance::HandOverCommandLine(socketPath, scan.m_text, 30000, &error)) {
        case SingleInstance::HandOver::HandedOver:
            std::printf("palvenor: a copy is running; handed the command line over to it\n");
            return 0;
        case SingleInstance::HandOver::Failed:
            std::fprintf(stderr, "palvenor: %s\n", error.c_str());
            return 1;
        case SingleInstance::HandOver::Refused:
        case SingleInstance::HandOver::TooLong:
            std::fprintf(stderr, "palvenor: %s; starting on its own\n", error.c_str());
            break;
        case SingleInstance::HandOver::NoCopy:
            break;
        }
    }

    if (options.report || options.wait) {
        PrintSwitches(scan);
        theApp.m_profile.Choose(pv::CurrentDir(), pv::UserRegistryPath());
        PrintProfileStore(theApp.m_profile);
        std::fflush(stdout);
        return options.wait ? RunFirstCopy(socketPath) : 0;
    }

#if PV_PROGRAM_WINDOWS
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!display || !*display) && (!wayland || !*wayland)) {
        std::fprintf(stderr, "palvenor: no display (DISPLAY is not set); the program needs a window system\n");
        return 1;
    }
    WatchStopSignals();
    // Toolkit arguments are ours to keep out of its hands.
    char* toolkitArgv[] = {argv[0], nullptr};
    return RunWithWindows(1, toolkitArgv, scan, options, socketPath, document);
#else
    std::fprintf(stderr, "palvenor: built without windows; only --report and --wait are available\n");
    return 1;
#endif
}
