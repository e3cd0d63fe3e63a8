// Every test process runs in a home of its own. Before anything else of the
// process runs, HOME and the desktop's folders (XDG_CONFIG_HOME,
// XDG_DATA_HOME, XDG_CACHE_HOME, XDG_STATE_HOME, XDG_RUNTIME_DIR) and TMPDIR
// are pointed into a fresh folder under TMPDIR (or /tmp), and the folder is
// removed when the process ends. Whatever the program or the toolkit writes
// beside the user's files (the settings, the documents folder and its
// "Kestro" folder, the toolkit's recently used files) lands there, never in
// the user's home; the programs and stand-ins a test starts inherit it, and
// the temporary folders of the test, its stand-ins and the program are made
// inside it. A test that needs other folders still sets them itself
// (pvtest::EnvVar).
//
// The desktop's web browser is a stand-in (InstallStandinBrowser): an
// address the program hands to the desktop is noted in the file that
// PVTEST_OPENED_ADDRESSES names, one a line, and the user's own browser is
// never started.
//
// A process that is killed (a CTest time-out, a sanitizer report, Ctrl+C)
// runs no destructor: a small watcher process, out of the test's process
// group and session, removes the folder once the test process has ended.
//
// Linked into every test program (cmake/Palvenor.cmake, pv_test_scratch).
#include "tests/platform_base/support/TempDir.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Plain data: the constructor below runs before the process's other
// globals are made, and the destructor after they are gone.
char g_scratchHome[PATH_MAX];
pid_t g_scratchOwner = 0;

// Forks the watcher: it waits on a pipe whose only writer is this process
// (close-on-exec, so the programs a test starts do not hold it) and removes
// the folder when the pipe closes, that is when this process has ended. The
// stand-ins a killed test leaves end on their own (PR_SET_PDEATHSIG) and
// may write into the folder for a moment: the watcher tries again until the
// folder is gone.
void WatchScratchHome() {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return;
    const pid_t middle = ::fork();
    if (middle == 0) {
        // The watcher's parent ends at once: it is no child of the test,
        // and CTest, which ends a timed-out test's children, leaves it be.
        if (::fork() != 0) ::_exit(0);
        ::setsid();
        const int null = ::open("/dev/null", O_RDWR);
        for (int fd = 0; fd < 3; ++fd)
            ::dup2(null, fd);
        // CTest waits for the test's output pipes to close
        for (int fd = 3; fd < 1024; ++fd)
            if (fd != pipeFds[0]) ::close(fd);
        char byte;
        while (::read(pipeFds[0], &byte, 1) < 0 && errno == EINTR) {
        }
        for (int tries = 0; tries < 300 && ::access(g_scratchHome, F_OK) == 0; ++tries) {
            pvtest::RemoveTree(g_scratchHome);
            if (::access(g_scratchHome, F_OK) != 0) break;
            ::usleep(100 * 1000);
        }
        ::_exit(0);
    }
    if (middle > 0) ::waitpid(middle, nullptr, 0);
    ::close(pipeFds[0]);
    // pipeFds[1] stays open as long as the process lives
}

bool WriteWhole(const std::string& path, const std::string& text, mode_t mode) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return false;
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return ::close(fd) == 0 && ok;
}

// A script that appends its address to `record`, made the desktop's default
// handler of web and mail addresses and of web pages: a desktop entry in the
// data folder, named in the settings folder's list of default applications,
// which comes before the system's. The paths stand in double quotes, as a
// scratch folder may hold a blank.
void InstallStandinBrowser(const std::string& home, const std::string& data, const std::string& config) {
    const std::string bin = home + "/.local/bin", apps = data + "/applications";
    ::mkdir(bin.c_str(), 0700);
    ::mkdir(apps.c_str(), 0700);
    const std::string script = bin + "/pvtest-browser", record = home + "/opened-addresses";
    ::setenv("PVTEST_OPENED_ADDRESSES", record.c_str(), 1);
    const bool ok =
        WriteWhole(script, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" + record + "\"\n", 0700) &&
        WriteWhole(apps + "/pvtest-browser.desktop",
                   "[Desktop Entry]\nType=Application\nName=Test browser\nNoDisplay=true\nExec=\"" + script +
                       "\" %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;"
                       "text/html;\n",
                   0600) &&
        WriteWhole(config + "/mimeapps.list",
                   "[Default Applications]\nx-scheme-handler/http=pvtest-browser.desktop\n"
                   "x-scheme-handler/https=pvtest-browser.desktop\nx-scheme-handler/mailto=pvtest-browser.desktop\n"
                   "text/html=pvtest-browser.desktop\n",
                   0600);
    if (!ok) std::perror("pvtest: no stand-in browser");
}

// The toolkit reads the home folder once and keeps it, so this runs before
// any other constructor of the process.
__attribute__((constructor(101))) void EnterScratchHome() {
    const char* base = std::getenv("TMPDIR");
    std::string root = std::string(base && *base ? base : "/tmp") + "/pvtest-home.XXXXXX";
    if (root.size() >= sizeof g_scratchHome || !::mkdtemp(root.data())) {
        std::perror("pvtest: no scratch home");
        std::_Exit(2);
    }
    std::memcpy(g_scratchHome, root.c_str(), root.size() + 1);
    g_scratchOwner = ::getpid();
    // A test run by hand on the user's own display still finds its key.
    const char* home = std::getenv("HOME");
    if (!std::getenv("XAUTHORITY") && home && *home) {
        const std::string key = std::string(home) + "/.Xauthority";
        if (::access(key.c_str(), R_OK) == 0) ::setenv("XAUTHORITY", key.c_str(), 1);
    }
    const std::string dir = root + "/home";
    const struct {
        const char* name;
        std::string path;
    } folders[] = {{"HOME", dir},
                   {"XDG_CONFIG_HOME", dir + "/.config"},
                   {"XDG_DATA_HOME", dir + "/.local/share"},
                   {"XDG_CACHE_HOME", dir + "/.cache"},
                   {"XDG_STATE_HOME", dir + "/.local/state"},
                   {"XDG_RUNTIME_DIR", root + "/run"},
                   {"TMPDIR", root + "/tmp"}};
    for (const auto& f : folders) {
        // each folder exists, as a desktop session's do
        for (size_t at = f.path.find('/', root.size() + 1);; at = f.path.find('/', at + 1)) {
            ::mkdir(f.path.substr(0, at).c_str(), 0700);
            if (at == std::string::npos) break;
        }
        ::setenv(f.name, f.path.c_str(), 1);
    }
    InstallStandinBrowser(dir, dir + "/.local/share", dir + "/.config");
    WatchScratchHome();
}

// Only the process that made it removes it: a forked child that ends
// through exit() leaves it to its parent.
__attribute__((destructor(101))) void LeaveScratchHome() {
    if (g_scratchHome[0] && ::getpid() == g_scratchOwner) pvtest::RemoveTree(g_scratchHome);
}

} // namespace
