/*
 * Runs the built program as a child process in folders below a test's directory, waits for it and
 * reads what it printed. The starting functions all go through Spawn, which notes the output file
 * in g_outputs; CheckProgramOutputs later takes that list and turns complaints found in those
 * files into test failures. Waiting pumps this program's own events, so its windows keep working
 * while the child runs.
 */
#include "ProgramProcess.h"

#include "WxTestEnv.h"
#include "tests/platform_base/support/TempDir.h"
#include "tests/support/ProgramComplaints.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <utility>

extern char** environ;

namespace uitest {

namespace {

// The output files of the programs the running test started.
std::vector<std::string> g_outputs;

pid_t Spawn(const std::string& dir, const std::vector<std::string>& arguments, const std::string& out) {
    // The results are ignored on purpose of reuse: a second start with the same dir finds the
    // folders there and shares the first one's settings and runtime folder.
    for (const char* sub : {"config", "run", "home", "start"})
        ::mkdir((dir + "/" + sub).c_str(), 0700);
    std::vector<std::string> args = {std::string(PV_BINARY_DIR) + "/app/palvenor"};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<std::string> env = pvtest::EnvironmentWith(
        {"XDG_CONFIG_HOME=" + dir + "/config", "XDG_RUNTIME_DIR=" + dir + "/run", "HOME=" + dir + "/home",
         std::string("ASAN_OPTIONS=detect_leaks=0")});
    // These hold pointers into the strings of args and env, so both lists must be complete by now
    // and stay untouched until posix_spawn returns.
    std::vector<char*> argv, envp;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    g_outputs.push_back(out);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Errors are made a duplicate of descriptor 1 and not a second open, so both streams share one
    // file position and cannot overwrite each other. The file is opened before the folder change,
    // so a relative path counts from the caller's folder.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addchdir_np(&actions, (dir + "/start").c_str());
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

} // namespace

pid_t StartProgram(const std::string& dir, const std::string& host, const std::string& out,
                   const std::vector<std::string>& extra) {
    std::vector<std::string> args = {"--unattended", "/USER=demo", "/PASSWORD=demo", "/SERVER=" + host};
    args.insert(args.end(), extra.begin(), extra.end());
    return Spawn(dir, args, out);
}

pid_t StartLaterStart(const std::string& dir, const std::vector<std::string>& args, const std::string& out) {
    return Spawn(dir, args, out);
}

int RunLaterStart(const std::string& dir, const std::vector<std::string>& args, const std::string& out,
                  int ms) {
    const pid_t pid = Spawn(dir, args, out);
    return pid > 0 ? WaitForExit(pid, ms) : -1;
}

int WaitForExit(pid_t pid, int ms) {
    int status = 0;
    bool ended = false;
    // Once waitpid has collected the child, a further call would fail; `ended ||` keeps the first
    // success.
    PumpUntil([&] { return ended = ended || ::waitpid(pid, &status, WNOHANG) == pid; }, ms);
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return -1;
    }
    // Exit codes run from 0 to 255, so -1 and -2 stay distinct from them.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

bool OutputShows(const std::string& out, const std::string& text, int ms) {
    return PumpUntil([&] { return pvtest::ReadFile(out).find(text) != std::string::npos; }, ms);
}

void CheckProgramOutputs() {
    for (const std::string& out : std::exchange(g_outputs, {}))
        for (const std::string& line : pvtest::ProgramComplaints(pvtest::ReadFile(out)))
            ADD_FAILURE() << "the program printed: " << line << " (" << out << ")";
}

} // namespace uitest
