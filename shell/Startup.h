#pragma once
// The program's start-up, from the command line to a logged-on main window,
// without any window toolkit: the windows it shows (splash, logon dialog,
// main frame) come in as interfaces, so the same sequence runs under the
// window layer and headless in tests.
//
// Steps handed to subsystems that are not part of the program yet are not
// run: the document templates. The quote hub, the intraday bar and the DDE
// reconnect (shell/AppDde.h) run once the main frame shows. The shell file
// types are the desktop's (shell/ShellTypes.h).
#include "shell/CommandLine.h"
#include "shell/ServerProfiles.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CResultSet;
namespace pv::gfx {
class GlyphLibrary;
}

// The splash window's status line.
class IStartupSplash {
public:
    virtual ~IStartupSplash() = default;
    // Moves the window to the centre of the monitor holding the rectangle and
    // shows it.
    virtual void ShowCentred(int x, int y, int width, int height) = 0;
    virtual void SetStatusText(const std::string& text) = 0;
    virtual void Repaint() = 0;
    virtual void Close() = 0;
    // Called again and again while a server call of start-up waits: lets the
    // window repaint and answers false once the user pressed its Cancel
    // button during the current step (the call then ends as cancelled).
    virtual bool Waiting() { return true; }
};

// The logon dialog's fields, as the start-up seeds them and the user leaves them.
struct STARTUP_LOGON {
    std::string server;   // the server text
    std::string email;    // the logon name
    std::string password;
    int savePassword = 0;
    int selection = -1;   // the chosen server list index (-1: typed)
    std::vector<SERVER_PROFILE> profiles;
};

class IStartupLogonDialog {
public:
    virtual ~IStartupLogonDialog() = default;
    // Runs the dialog modally on `fields`: pv::IDOK logs on, anything else
    // ends the start-up.
    virtual int DoModal(STARTUP_LOGON* fields) = 0;
};

struct StartupHooks {
    // The program folder (empty: the folder of the running program).
    std::string programFolder;
    IStartupSplash* splash = nullptr;        // null: no splash
    IStartupLogonDialog* logonDialog = nullptr; // null: the logon is cancelled
    // Opens the glyph library (null result: missing).
    std::function<std::shared_ptr<pv::gfx::GlyphLibrary>()> loadGlyphLibrary;
    // Makes the main frame, hidden (false: start-up ends); null: none is made.
    std::function<bool()> createMainFrame;
    // Shows the macro's title in the main frame's macro combo.
    std::function<void(const std::string& title)> setMacroComboFile;
    // Shows the main frame (maximised when its placement says so) while the
    // splash window still shows.
    std::function<void()> showMainFrame;
    // After the quote hub is made: the main frame's intra-day bar activates
    // its tabs when it shows.
    std::function<void()> activateIntradayTabs;
    // The clock of the update decision (null: the real one).
    std::function<std::time_t()> clock;
    // Start-up ends while the quote hub is still to announce itself: true
    // when the main frame keeps start-up's replies for the announcement
    // (and forgets them itself); null or false: they are forgotten now.
    std::function<bool()> keepRepliesForHub;
};

// The message refusing a logon name or password (`field`: "user name" or
// "password") that holds a character the server's code page (Windows-1252)
// cannot carry; such a character would arrive as '?'. Empty when every
// character fits. `utf8` is the text as typed or given on the command line.
std::string LogonCharsetProblem(const std::string& utf8, const char* field);

// How start-up ended.
enum class StartupEnd {
    Running, HandedOver, SettingsRefused, LogonCancelled, UpdateInstalling, NoMainFrame, Complete
};

// Texts of the logon failure box.
extern const char* const kTextLogonFailure;      // "Logon Failure - "
extern const char* const kTextVerifyCredentials; // for 401
extern const char* const kTextErrorCode;         // "Error Code %d"
// The message refusing a settings file that cannot be read ("%s": why).
extern const char* const kTextSettingsUnusable;
// Heading of the message that lists the start-up steps that failed.
extern const char* const kTextStartupStepsFailed;

class CStartup {
public:
    CStartup(const CommandLine& commandLine, StartupHooks hooks);
    ~CStartup();

    // Every step; false when start-up ended early (see m_end).
    bool Run();
    // The steps up to the main frame (the window layer then makes the frame
    // itself, calls RunWithFrame while the frame is still hidden and the
    // splash shows, shows the frame and calls ShowFrame).
    bool RunBeforeFrame();
    // RunWithFrame, ShowFrame and EndStartup.
    bool RunAfterFrame();
    // The steps between making the main frame and showing it: the default
    // chart macro, then "Load RS Data".
    void RunWithFrame();
    // Shows the main frame (the hook), closes the splash, loads the
    // accelerator table and starts the quote hub.
    void ShowFrame();
    // What the main window's showing set going has run (the quote hub's
    // announcement with its first requests, a document named on the command
    // line): start-up is complete. Until here one Cancel of a server's wait
    // skips every later request to that server; from here on each wait has
    // a Cancel of its own. The steps that failed are named in one message
    // (none after a stop signal).
    void EndStartup();
    // The window layer closes the splash window itself: start-up forgets it.
    void DetachSplash();

    // The logon loop: 1 once a logon was accepted, 0 when the dialog was
    // cancelled.
    int LogonLoop();

    // "2024-01-02 00:00:00", "2024-01-02" and "20240102" give 20240102;
    // shorter texts give 0.
    static std::uint32_t DateFromText(const std::string& text);
    // The "trade_date" cells of a result set as YYYYMMDD numbers, zeros left
    // out (nothing when it has no such column).
    static std::vector<std::uint32_t> TradeDates(const CResultSet& rs);
    // The text of the logon failure box for a logon result; `reason`, when
    // not empty, is what the transport met (the server could not be reached,
    // answered an error status, or the user cancelled) and follows the code.
    static std::string LogonFailureText(int result, int connected, const std::string& message,
                                        const std::string& reason = std::string());
    // "<step>: <what went wrong>" for each start-up step that failed or was
    // cancelled, in order; shown once the main window shows.
    std::vector<std::string> m_failedSteps;

    StartupEnd m_end = StartupEnd::Running;
    bool m_saveCredentials = true;
    bool m_checkUpdates = false;

private:
    // The session's failure count when the main window showed.
    unsigned m_failuresAtShow = 0;
    void SetStatus(const std::string& text);
    // Runs a start-up query; a failure or cancel is noted under `step`.
    std::unique_ptr<CResultSet> StepQuery(const char* step, const std::string& call);
    // Notes `step` as failed when a request failed since `failuresBefore`.
    void NoteStepFailure(const char* step, unsigned failuresBefore, const std::string& errorText = std::string());
    void ReportFailedSteps();
    void InstallWaitHook();
    void RemoveWaitHook();
    void CloseSplash();
    void ReadServerSettings();
    void ReadNewsPlacement();
    void LoadTradingDates();
    void LoadHolidays();
    void LoadBookmarks();
    void LoadQuickButtons();
    void LoadDefaultMacro();
    void LoadAccelerators();
    // Drops the replies kept for the windows of start-up (the bookmarks,
    // the reference series).
    void ForgetStartupReplies();

    CommandLine m_cmd;
    StartupHooks m_hooks;
};
