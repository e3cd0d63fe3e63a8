// Program and user-file updates: the members of the application object and
// the pieces they are made of.
#include "shell/Updates.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "shell/UpdatesSha256.h"
#include "platform/base/Messages.h"
#include "platform/base/Paths.h"
#include "platform/base/Prompt.h"
#include "server/KestroServer.h"
#include "server/ResultSet.h"
#include "server/SessionText.h"

#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

const char* const kTextNoNewFiles = "No new files found";
const char* const kTextUnableToFind = "Unable to find file ";
const char* const kTextUpdatesNotInstalled =
    "Updated KESTRO Program Files are available, but no updater is set up to install them:";
const char* const kTextUpdateNotSecure =
    "The update server is not reached over a verified (https) connection; no program files were received.";
const char* const kTextUpdateIncomplete =
    "The program update did not arrive complete; nothing was installed.";

namespace {

// The question pointer in here is not owned: whoever installs it keeps it alive while a check can
// run.
UpdateServices g_services;

// False for a missing path or anything but a regular file, with *time left untouched. The update
// checks read false as "no local copy" and take the listed file.
bool FileTime(const std::string& path, std::time_t* time) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    *time = st.st_mtime;
    return true;
}

bool IsExecutableFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool EndsWithNoCase(const std::string& text, const char* tail) {
    const size_t n = std::strlen(tail);
    // The size test comes first because the subtraction would wrap for a text shorter than the
    // tail.
    return text.size() >= n && session_text::EqualNoCase(std::string_view(text).substr(text.size() - n), tail);
}

std::time_t Now() {
    const UpdateServices& s = GetUpdateServices();
    return s.clock ? s.clock() : std::time(nullptr);
}

// The file list of the program files (`program`) or of the user's files; null
// without a reply or a result set.
CResultSet* FetchFileList(CKestroServer& server, bool program) {
    if (server.m_dataHost.empty()) return nullptr;
    const std::string host = CKestroServer::HostUrl(server.m_dataHost);
    std::string url;
    if (server.m_useSessions) {
        std::string session;
        // A connected server without a stored session is logged on to here. A failed logon does
        // not end the function: the request still goes out with whatever `session` holds.
        if (server.m_connected && !server.GetSession(server.m_dataHost, &session)) {
            std::string message;
            if (server.LogonHost(server.m_dataHost, server.m_user, server.m_password, &session, &message) == 1)
                server.SetSession(server.m_dataHost, session);
        }
        url = host + (program ? "/status?query=files&dir=bin&subs=Y&session="
                              : "/status?query=files&dir=user&subs=N&session=") +
              session_text::FormValue(session);
    } else {
        char folder[16];
        // The workstation id is padded to six digits, so 42 gives "000042". UpdateUserFiles builds
        // its path prefix in the same form.
        std::snprintf(folder, sizeof folder, "%06d", static_cast<int>(server.m_workstationId));
        url = host + (program ? std::string("/status?query=download&dir=bin&subs=Y")
                              : "/status?query=download&dir=" + std::string(folder) + "&subs=N");
    }
    std::vector<std::string> lines;
    if (pv::net::IsHttpFailure(server.HttpGet(url, &lines))) return nullptr;
    // The caller owns the result; both callers put it straight into a unique_ptr.
    return CKestroServer::ParseResultSet(lines, 0);
}

// Program files come only from a server whose identity is checked (https)
// or from this machine.
bool UpdateServerVerified(const CKestroServer& server) {
    const std::string url = session_text::SecureFor443(CKestroServer::HostUrl(server.m_dataHost) + "/");
    return session_text::IsHttpsUrl(url) || session_text::IsLoopbackName(session_text::HostName(url));
}

// Receives one listed file into `stage`: complete (the listed size) and, when
// the list gives a digest, matching it. False (and nothing left at `stage`)
// otherwise.
bool ReceiveFile(CKestroServer& server, const UPDATE_FILE& file, const std::string& stage,
                 IDownloadProgress* progress) {
    if (!server.m_connected) return false;
    if (server.DownloadFile(stage, file.serverPath, file.time, progress, file.size) != 0) return false;
    // Both digests are lower-case hex, so a plain comparison is enough. Sha256OfFile gives an
    // empty string for a file it cannot read, which counts as a mismatch here.
    if (!file.sha256.empty() && Sha256OfFile(stage) != file.sha256) {
        ::unlink(stage.c_str());
        return false;
    }
    return true;
}

// Starts argv[0] without a PATH search, so it must be a usable path. True means only that the
// process was created; its outcome is not awaited.
bool SpawnDetached(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    std::vector<char*> args;
    // The pointers refer to the strings in argv, which outlive the spawn call; the null added
    // below ends the array.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawnattr_t attr;
    if (posix_spawnattr_init(&attr) != 0) return false;
    // A session of its own detaches the updater from this program's terminal and process group, so
    // it can go on after this program closes.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, args[0], nullptr, &attr, args.data(), environ);
    posix_spawnattr_destroy(&attr);
    return rc == 0;
}

void StoreCheckChoice(CKESTROApp& app, int choice) {
    g_config.m_checkForUpdate = choice;
    app.WriteProfileInt("Settings", "Check for update", choice);
}

// A check that got its answer is remembered, so the weekly check waits a
// week from today.
void StoreCheckDate(CKESTROApp& app) {
    const std::time_t now = Now();
    std::tm local {};
    localtime_r(&now, &local);
    // Packs the day as YYYYMMDD: 5 March 2024 has tm_year 124 and tm_mon 2 and gives 20240305.
    // UpdateCheckDue takes the number apart in the same way.
    const std::int32_t date = (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
    g_config.m_lastFileCheckDate = date;
    app.WriteProfileString("Settings", "Last file check date", std::to_string(date).c_str());
}

std::unique_ptr<IUpdateProgress> MakeProgress(long long total) {
    const UpdateServices& s = GetUpdateServices();
    // May be null when no window is installed, so the callers test the pointer before each use.
    std::unique_ptr<IUpdateProgress> progress = s.makeProgress ? s.makeProgress() : nullptr;
    if (progress) {
        progress->m_total = total;
        progress->m_received = 0;
        progress->SetPos(0);
    }
    return progress;
}

} // namespace

void SetUpdateServices(UpdateServices services) { g_services = std::move(services); }
const UpdateServices& GetUpdateServices() { return g_services; }

std::time_t UpdateRowTime(const std::string& text, bool connected) {
    std::tm t {};
    // -1 lets mktime work out whether daylight saving time applies on that date.
    t.tm_isdst = -1;
    if (connected && text.size() > 7 && text[0] == '2') {
        // 20240305 splits into tm_year 124, tm_mon 2 and tm_mday 5; the hour fields stay 0.
        const long date = std::atol(text.c_str());
        t.tm_year = static_cast<int>(date / 10000) - 1900;
        t.tm_mon = static_cast<int>(date / 100 % 100) - 1;
        t.tm_mday = static_cast<int>(date % 100);
    } else {
        // For example, 1483043781 has 22629 in its high half and 29637 in its low half. The first
        // gives year 44 + 80 = 124, month 3 and day 5, the second 14:30 and 5 * 2 = 10 seconds, so
        // 5 March 2024 14:30:10.
        const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
        const unsigned dosDate = static_cast<unsigned>((value >> 16) & 0xFFFF);
        const unsigned dosTime = static_cast<unsigned>(value & 0xFFFF);
        // Empty or non-numeric text also ends here, because strtoull gives 0 for it.
        if (dosDate == 0) return 0;
        t.tm_year = static_cast<int>(dosDate >> 9) + 80;
        t.tm_mon = static_cast<int>((dosDate >> 5) & 15) - 1;
        t.tm_mday = static_cast<int>(dosDate & 31);
        t.tm_hour = static_cast<int>(dosTime >> 11);
        t.tm_min = static_cast<int>((dosTime >> 5) & 63);
        t.tm_sec = static_cast<int>((dosTime & 31) * 2);
    }
    const std::time_t time = std::mktime(&t);
    // A row with time 0 is not newer than a local copy dated 1970 or later, so it is taken mainly
    // when the file is absent.
    return time == static_cast<std::time_t>(-1) ? 0 : time;
}

std::vector<UPDATE_FILE> ReadUpdateRows(const CResultSet& list, bool connected, bool programOnly) {
    std::vector<UPDATE_FILE> rows;
    for (int r = 0; r < list.GetStoredRowCount(); ++r) {
        UPDATE_FILE file;
        file.serverPath = list.GetCell(r, 0);
        if (programOnly) {
            // Lower-casing the path before the cut makes the file name lower-case too, and that is
            // the name looked up and written in the program folder.
            file.serverPath = session_text::Lower(file.serverPath);
            if (file.serverPath.find("\\palvenor\\") == std::string::npos) continue;
        }
        const size_t cut = file.serverPath.rfind('\\');
        const std::string listed = cut == std::string::npos ? file.serverPath : file.serverPath.substr(cut + 1);
        file.name = pv::SafeBaseName(listed);
        // A name that SafeBaseName would alter drops the whole row instead of being stored under
        // the altered name.
        if (file.name.empty() || file.name != listed) continue; // never a path of the server's choosing
        file.size = std::atoll(list.GetCell(r, 1).c_str());
        file.time = UpdateRowTime(list.GetCell(r, 2), connected);
        std::string digest = session_text::Lower(list.GetCell(r, 3));
        // Anything but 64 hex digits leaves sha256 empty, which ReceiveFile reads as no digest
        // listed.
        if (digest.size() == 64 && digest.find_first_not_of("0123456789abcdef") == std::string::npos)
            file.sha256 = digest;
        rows.push_back(std::move(file));
    }
    return rows;
}

bool UpdateCheckDue(int checkForUpdate, std::int32_t lastFileCheckDate, std::time_t now) {
    if (checkForUpdate == 0) return true;
    if (checkForUpdate != 1) return false;
    if (lastFileCheckDate <= 0) return true;
    std::tm t {};
    t.tm_isdst = -1;
    t.tm_year = lastFileCheckDate / 10000 - 1900;
    t.tm_mon = lastFileCheckDate / 100 % 100 - 1;
    t.tm_mday = lastFileCheckDate % 100;
    t.tm_hour = 9;
    const std::time_t base = std::mktime(&t);
    if (base == static_cast<std::time_t>(-1)) return true;
    // The division drops part days. After a check on 1 March, 8 March 08:59 gives 6 and waits,
    // while 09:00 gives 7 and is due, if the clocks did not change between. A stored date in the
    // future gives zero or less and waits too.
    return static_cast<long long>(now - base) / 86400 > 6;
}

bool IsRunningProgramFile(const std::string& name, const std::string& localPath, const std::string& updaterName) {
    // This test must precede the suffix tests, since an updater named *.exe would match them.
    // Answering false lets CheckProgramUpdates put a new updater in place itself instead of
    // handing it to the updater.
    if (session_text::EqualNoCase(name, "Renewer.exe") || (!updaterName.empty() && name == updaterName)) return false;
    return EndsWithNoCase(name, "exe") || EndsWithNoCase(name, "dll") || EndsWithNoCase(name, ".so") ||
           IsExecutableFile(localPath);
}

// The length stays the same, so "kestro.dll" becomes "kestro.dl~"; an empty name stays empty.
std::string TildeName(const std::string& name) {
    std::string out = name;
    if (!out.empty()) out.back() = '~';
    return out;
}

// Returns 0 when there is no list or nothing newer, 1 when the updater was started, 3 when it
// could not be started, and 2 for the other outcomes, such as a No, a refused server, a broken-off
// download or no updater being needed.
int CKESTROApp::CheckProgramUpdates() {
    std::unique_ptr<CResultSet> list(FetchFileList(m_server, true));
    if (!list) return 0;
    // Stored as soon as a list has arrived, so a check that finds nothing or is answered No also
    // counts for the weekly wait.
    StoreCheckDate(*this);
    const bool connected = m_server.m_connected != 0;
    std::vector<UPDATE_FILE> taken;
    long long total = 0;
    for (UPDATE_FILE& file : ReadUpdateRows(*list, connected, true)) {
        std::time_t local = 0;
        // The names are appended directly, so m_programFolder must end in a slash. An equal time
        // counts as up to date.
        if (FileTime(m_programFolder + file.name, &local) && file.time <= local) continue;
        // In this mode the request needs the folder in front: "\palvenor\a.dll" becomes
        // "\bin\palvenor\a.dll".
        if (connected && !m_server.m_useSessions) file.serverPath = "\\bin" + file.serverPath;
        total += file.size;
        taken.push_back(std::move(file));
    }
    if (taken.empty()) return 0;

    const std::string command = GetProfileString("Settings", "Updater Command", "");
    if (command.empty()) {
        std::string text = kTextUpdatesNotInstalled;
        for (const UPDATE_FILE& file : taken) text += "\n" + file.name;
        pv::MessageBox(text, pv::MB_OK | pv::MB_ICONINFORMATION);
        return 2;
    }
    const UpdateServices& services = GetUpdateServices();
    int choice = g_config.m_checkForUpdate;
    const int answer = services.question ? services.question->Ask(&choice) : pv::IDCANCEL;
    // The radio choice is kept for No as well as Yes. Without a question window the answer is No
    // and the present setting is written back.
    StoreCheckChoice(*this, choice);
    if (answer != pv::IDOK) return 2;
    // Tested before the first file is requested, so a refusal leaves nothing staged.
    if (!UpdateServerVerified(m_server)) {
        pv::MessageBox(kTextUpdateNotSecure, pv::MB_OK | pv::MB_ICONEXCLAMATION);
        return 2;
    }

    const std::string updater = command[0] == '/' ? command : m_programFolder + command;
    const std::string updaterName(pv::FileNamePart(updater));
    std::unique_ptr<IUpdateProgress> progress = MakeProgress(total);
    bool complete = true;
    std::vector<std::string> received; // the '~' copies for the updater
    for (const UPDATE_FILE& file : taken) {
        if (progress && progress->CheckCancelButton()) {
            complete = false;
            break;
        }
        const std::string local = m_programFolder + file.name;
        std::time_t localTime = 0;
        // Only an existing file can be in use; a new program file has nothing to replace and goes
        // straight into place.
        const bool replaces = FileTime(local, &localTime) && IsRunningProgramFile(file.name, local, updaterName);
        // Both staging names lie in the program folder, so the rename below stays within one file
        // system and swaps the file in one step.
        const std::string stage = replaces ? m_programFolder + TildeName(file.name) : local + ".part~";
        if (progress) progress->SetText(file.serverPath);
        if (!ReceiveFile(m_server, file, stage, progress.get())) {
            complete = false;
            break;
        }
        if (replaces) {
            received.push_back(stage);
        } else if (::rename(stage.c_str(), local.c_str()) != 0) {
            ::unlink(stage.c_str());
            complete = false;
            break;
        }
    }
    if (progress) progress->SetPos(100);

    int result = 2;
    if (!complete) {
        for (const std::string& path : received) ::unlink(path.c_str());
        // Destroys the download window before the message box opens.
        progress.reset();
        pv::MessageBox(kTextUpdateIncomplete, pv::MB_OK | pv::MB_ICONEXCLAMATION);
    } else if (!received.empty()) {
        // The updater gets its own path, the program folder, then each '~' copy. If there were no
        // such copies this branch is skipped and the result stays 2, since nothing waits for the
        // program to close.
        std::vector<std::string> argv{updater, m_programFolder};
        argv.insert(argv.end(), received.begin(), received.end());
        // Tested before either way of launching, so a missing or non-executable updater leads to
        // result 3.
        const bool started = IsExecutableFile(updater) &&
                             (services.launch ? services.launch(argv) : SpawnDetached(argv));
        progress.reset();
        if (started) {
            result = 1;
        } else {
            pv::MessageBox(kTextUnableToFind + updater, pv::MB_OK | pv::MB_ICONEXCLAMATION);
            result = 3;
        }
    }
    return result;
}

int RunUpdateCommand() {
    const int result = theApp.CheckProgramUpdates();
    // The program has to close so that the updater can replace the files it is running from.
    // Results 2 and 3 add no message here.
    if (result == 1)
        pv::PostMessage(theApp.m_pMainWnd, pv::WM_CLOSE, 0, 0);
    else if (result == 0)
        pv::MessageBox(kTextNoNewFiles, pv::MB_OK);
    return result;
}

int CKESTROApp::UpdateUserFiles() {
    std::unique_ptr<CResultSet> list(FetchFileList(m_server, false));
    if (!list) return 0;
    const std::string folder = g_config.m_userDownloadFolder;
    if (folder.empty() || !pv::MakeDirs(folder)) return 0;
    const bool connected = m_server.m_connected != 0;
    char owner[16];
    // Gives "\000042" for workstation 42, put before a listed path such as "\notes.txt" when
    // sessions are not in use.
    std::snprintf(owner, sizeof owner, "\\%06d", static_cast<int>(m_server.m_workstationId));
    std::vector<UPDATE_FILE> taken;
    long long total = 0;
    for (UPDATE_FILE& file : ReadUpdateRows(*list, connected, false)) {
        std::time_t local = 0;
        if (FileTime(pv::JoinPath(folder, file.name), &local) && file.time <= local) continue;
        if (connected && !m_server.m_useSessions) file.serverPath = owner + file.serverPath;
        total += file.size;
        taken.push_back(std::move(file));
    }
    if (taken.empty()) return 0;

    std::unique_ptr<IUpdateProgress> progress = MakeProgress(total);
    for (const UPDATE_FILE& file : taken) {
        // Each user file stands alone: cancelling keeps those already in place, and a failed one
        // does not stop the next.
        if (progress && progress->CheckCancelButton()) break;
        const std::string local = pv::JoinPath(folder, file.name);
        // Receiving beside the target keeps the old copy intact until the new one has passed
        // ReceiveFile.
        const std::string stage = local + ".part~";
        if (progress) progress->SetText(file.serverPath);
        if (ReceiveFile(m_server, file, stage, progress.get()) && ::rename(stage.c_str(), local.c_str()) != 0)
            ::unlink(stage.c_str());
    }
    if (progress) progress->SetPos(100);
    return 0;
}
