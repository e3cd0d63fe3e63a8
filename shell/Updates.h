#pragma once
// Program and user-file updates: the server's file lists, the question, the
// download window and the updater. The operations themselves are members of
// the application object (CKESTROApp::CheckProgramUpdates and
// CKESTROApp::UpdateUserFiles); this header gives the pieces they are made
// of and the windows they use, which the window layer (or a test) installs.
//
// Program files are received only from a server reached over a verified
// https connection or on a loopback host. A running program file is received
// beside the original under the name with its last character replaced by '~'
// (for the updater to put in place). The updater is the program named by
// [Settings] "Updater Command" (relative to the program folder unless it is
// a full path); without one, newer program files are only reported. It is
// started only when every one of those files arrived complete (the listed
// size, and the listed SHA-256 when the list gives one), with the program
// folder and the full paths of the received files as its arguments; a
// cancelled or failed run deletes what it received and starts nothing.
#include "server/DownloadProgress.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CResultSet;

// One row of a server file list.
struct UPDATE_FILE {
    std::string serverPath; // backslashes, as listed (with any prefix added)
    std::string name;       // the safe base name of the file
    long long size = 0;     // column 1
    std::time_t time = 0;   // column 2 (local time)
    std::string sha256;     // column 3 when it holds 64 hex digits, lower-cased
};

// Column 2 of a file list: a date YYYYMMDD (00:00 local time) when the
// session is connected and the text is longer than 7 characters and begins
// with '2'; otherwise a number whose bits 16-31 are an MS-DOS date and bits
// 0-15 an MS-DOS time (local time). 0 when neither gives a time.
std::time_t UpdateRowTime(const std::string& text, bool connected);

// The rows of a file list; `programOnly` keeps only rows whose lower-cased
// path holds "\palvenor\" (and lower-cases the kept paths). Rows whose file
// name is not a safe base name are left out.
std::vector<UPDATE_FILE> ReadUpdateRows(const CResultSet& list, bool connected, bool programOnly);

// The start-up decision: "Check for update" 0 checks, 1 checks when "Last
// file check date" is 0 or less or when seven whole days have passed from
// 09:00 local time of that date to `now`, anything else never checks.
bool UpdateCheckDue(int checkForUpdate, std::int32_t lastFileCheckDate, std::time_t now);

// Whether a received file replaces a running program file: its name ends in
// "exe" or "dll" (any case) or ".so", or the local file is executable; never
// the updater itself.
bool IsRunningProgramFile(const std::string& name, const std::string& localPath, const std::string& updaterName);

// "name.ex~" for "name.exe": the last character replaced by '~'.
std::string TildeName(const std::string& name);

// The question "KESTRO Update": returns pv::IDOK (Yes) or pv::IDCANCEL (No);
// `choice` comes in as "Check for update" and goes out as the radio choice.
class IUpdateQuestion {
public:
    virtual ~IUpdateQuestion() = default;
    virtual int Ask(int* choice) = 0;
};

// The window "Downloading Updates".
class IUpdateProgress : public IDownloadProgress {
public:
    // The line above the bar (the server path of the file being received).
    virtual void SetText(const std::string& text) = 0;
};

struct UpdateServices {
    // Null: the question answers No.
    IUpdateQuestion* question = nullptr;
    // Makes the download window; null (or a null result): none is shown.
    std::function<std::unique_ptr<IUpdateProgress>()> makeProgress;
    // Starts the updater with `argv` (argv[0] the program); true when it
    // started. Null: the program is spawned directly (no shell).
    std::function<bool(const std::vector<std::string>& argv)> launch;
    // Today's clock (tests give a fixed one); null: the real clock.
    std::function<std::time_t()> clock;
};
// Installs the services (the window layer at start-up, tests around a case).
void SetUpdateServices(UpdateServices services);
const UpdateServices& GetUpdateServices();

// The menu command "Check for KESTRO program file updates": the program
// update check; when the updater was started, WM_CLOSE is posted to the main
// window; when nothing newer was found, "No new files found" is shown.
// Returns the check's result.
int RunUpdateCommand();

// Texts of the update messages.
extern const char* const kTextNoNewFiles;            // "No new files found"
extern const char* const kTextUnableToFind;          // "Unable to find file "
extern const char* const kTextUpdatesNotInstalled;   // no updater set up
extern const char* const kTextUpdateNotSecure;       // the server is not verified
extern const char* const kTextUpdateIncomplete;      // cancelled, cut or unverified
