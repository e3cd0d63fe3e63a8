#include "shell/SingleInstance.h"
#include "tests/platform_base/support/TempDir.h"

#include "platform/base/EventLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Run as a second copy: this test program started again with
// PV_HANDOVER_SOCKET and PV_HANDOVER_TEXT set hands the text over and exits
// with the outcome's number.
const bool kRanAsSecondCopy = [] {
    const char* socket = std::getenv("PV_HANDOVER_SOCKET");
    const char* text = std::getenv("PV_HANDOVER_TEXT");
    if (socket == nullptr || text == nullptr) return false;
    const auto outcome = SingleInstance::HandOverCommandLine(socket, text, 10000);
    std::_Exit(static_cast<int>(outcome));
}();

class InstanceDir {
public:
    InstanceDir() { m_path = pvtest::MakeTempFolder("pv-single-"); }
    ~InstanceDir() {
        if (!m_path.empty()) std::system(("rm -rf '" + m_path + "'").c_str());
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// Starts `program` with `args` and the current environment changed by `env`,
// standard output to `outFile` when given. Returns the process id.
pid_t Spawn(const std::string& program, const std::vector<std::string>& args,
            const std::map<std::string, std::string>& env, const std::string& outFile = {}) {
    std::vector<std::string> envText;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (!env.count(entry.substr(0, entry.find('=')))) envText.push_back(entry);
    }
    for (const auto& [key, value] : env) envText.push_back(key + "=" + value);
    std::vector<char*> envp;
    for (auto& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argText{program};
    argText.insert(argText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argText) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!outFile.empty())
        posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// Waits for the process, pumping `loop` meanwhile; the exit status, or -1.
int WaitPumping(pid_t pid, pv::FakeEventLoop* loop, int timeoutMs = 20000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        if (loop) loop->RunPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The running copy's main window as far as the hand-over goes.
class MainWindow : public pv::MessageTarget {
public:
    using MessageTarget::MessageTarget;
    pv::LRESULT WndProc(pv::UINT message, pv::WPARAM wParam, pv::LPARAM lParam) override {
        messages.push_back(message);
        if (message == Find_KESTRO_App) return SingleInstance::kRunningAnswer;
        if (message == pv::WM_SHOWWINDOW) shown = wParam == 1;
        if (message == pv::WM_COPYDATA) {
            const auto* record = reinterpret_cast<const pv::COPYDATASTRUCT*>(lParam);
            kind = record->dwData;
            block.assign(static_cast<const char*>(record->lpData), record->cbData);
        }
        return 0;
    }
    std::vector<pv::UINT> messages;
    bool shown = false;
    pv::ULONG_PTR kind = 0;
    std::string block;
};

// A socket file that nobody listens on, as a copy that ended leaves it.
void LeaveStaleSocket(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

// The program's runtime, settings and home folders, all in `dir` (made
// private, so that it serves as the runtime folder).
std::map<std::string, std::string> ProgramEnv(const InstanceDir& dir) {
    ::chmod(dir.Path().c_str(), 0700);
    return {{"XDG_RUNTIME_DIR", dir.Path()}, {"XDG_CONFIG_HOME", dir.Path() + "/config"}, {"HOME", dir.Path()}};
}

const int kHandedOver = static_cast<int>(SingleInstance::HandOver::HandedOver);
const int kNoCopy = static_cast<int>(SingleInstance::HandOver::NoCopy);

} // namespace

TEST(SingleInstance, SecondProcessHandsItsCommandLineToTheFirst) {
    ASSERT_FALSE(kRanAsSecondCopy);
    InstanceDir dir;
    const std::string socket = dir.Path() + "/palvenor.sock";
    pv::FakeEventLoop loop;
    MainWindow window(&loop);
    SingleInstance instance(window.GetSafeHwnd(), socket);
    LeaveStaleSocket(socket); // replaced by Start
    std::string error;
    ASSERT_TRUE(instance.Start(&error)) << error;

    // Far longer than the old fixed block, with a path that holds "/eod".
    const std::string text = "/home/x/eod/list.lst " + std::string(3000, 'a');
    const pid_t pid = Spawn("/proc/self/exe", {}, {{"PV_HANDOVER_SOCKET", socket}, {"PV_HANDOVER_TEXT", text}});
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitPumping(pid, &loop), kHandedOver);

    EXPECT_EQ(window.messages, (std::vector<pv::UINT>{Find_KESTRO_App, pv::WM_SHOWWINDOW, pv::WM_COPYDATA}));
    EXPECT_TRUE(window.shown);
    EXPECT_EQ(window.kind, SingleInstance::kCommandLineKind);
    EXPECT_EQ(window.block, text + '\0');

    // A second listener on the same socket is refused while the first runs.
    MainWindow other(&loop);
    SingleInstance second(other.GetSafeHwnd(), socket);
    EXPECT_FALSE(second.Start(&error));

    instance.Stop();
    struct stat st;
    EXPECT_NE(::stat(socket.c_str(), &st), 0); // the socket file is gone
}

TEST(SingleInstance, NoCopyWhenNothingAnswers) {
    InstanceDir dir;
    const std::string socket = dir.Path() + "/palvenor.sock";
    std::string error;
    EXPECT_EQ(SingleInstance::HandOverCommandLine(socket, "/home/x/a.lst", 1000, &error),
              SingleInstance::HandOver::NoCopy);
    LeaveStaleSocket(socket);
    EXPECT_EQ(SingleInstance::HandOverCommandLine(socket, "/home/x/a.lst", 1000, &error),
              SingleInstance::HandOver::NoCopy);

    // A listener whose window does not answer 1001 is not a running copy,
    // and it never sees the command line.
    pv::FakeEventLoop loop;
    class Stranger : public pv::MessageTarget {
    public:
        using MessageTarget::MessageTarget;
        pv::LRESULT WndProc(pv::UINT message, pv::WPARAM, pv::LPARAM) override {
            if (message == pv::WM_COPYDATA) ++copies;
            return 0;
        }
        int copies = 0;
    } stranger(&loop);
    SingleInstance instance(stranger.GetSafeHwnd(), socket);
    ASSERT_TRUE(instance.Start(&error)) << error;
    const pid_t pid = Spawn("/proc/self/exe", {}, {{"PV_HANDOVER_SOCKET", socket}, {"PV_HANDOVER_TEXT", "x.lst"}});
    EXPECT_EQ(WaitPumping(pid, &loop), kNoCopy);
    EXPECT_EQ(stranger.copies, 0);
}

// A command line longer than a running copy takes is not sent at all: the
// caller starts on its own instead of ending.
TEST(SingleInstance, ACommandLineTooLongToHandOverIsNotSent) {
    InstanceDir dir;
    const std::string socket = dir.Path() + "/palvenor.sock";
    pv::FakeEventLoop loop;
    MainWindow window(&loop);
    SingleInstance instance(window.GetSafeHwnd(), socket);
    ASSERT_TRUE(instance.Start());
    std::string error;
    const std::string text(SingleInstance::kMaxCommandLine + 1, 'a');
    EXPECT_EQ(SingleInstance::HandOverCommandLine(socket, text, 1000, &error), SingleInstance::HandOver::TooLong);
    EXPECT_NE(error.find("too long"), std::string::npos);
    loop.RunPending();
    EXPECT_TRUE(window.messages.empty());
}

TEST(SingleInstance, PeerUidIsChecked) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    EXPECT_TRUE(SingleInstance::PeerHasUid(pair[0], ::geteuid()));
    EXPECT_FALSE(SingleInstance::PeerHasUid(pair[0], ::geteuid() + 1));
    ::close(pair[0]);
    ::close(pair[1]);
    EXPECT_FALSE(SingleInstance::PeerHasUid(-1, ::geteuid()));
}

TEST(SingleInstance, StopAbandonsARequestTheWindowNeverHandles) {
    InstanceDir dir;
    const std::string socket = dir.Path() + "/palvenor.sock";
    pv::FakeEventLoop loop; // never pumped
    MainWindow window(&loop);
    SingleInstance instance(window.GetSafeHwnd(), socket);
    ASSERT_TRUE(instance.Start());
    std::thread asker([&] { SingleInstance::HandOverCommandLine(socket, "a.lst", 5000); });
    while (!loop.HasPostedWork()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    instance.Stop(); // must not wait for the loop
    asker.join();
    EXPECT_TRUE(window.messages.empty());
}

TEST(SingleInstance, FolderIsPrivate) {
    InstanceDir dir;
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    const std::string savedText = saved ? saved : "";
    ::chmod(dir.Path().c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", dir.Path().c_str(), 1);
    EXPECT_EQ(SingleInstance::SocketFolder(), dir.Path());
    EXPECT_EQ(SingleInstance::SocketPath("x.sock"), dir.Path() + "/x.sock");
    // A runtime folder others may enter is not used.
    ::chmod(dir.Path().c_str(), 0755);
    const std::string fallback = "/tmp/palvenor-" + std::to_string(::geteuid());
    struct stat before;
    const bool existed = ::lstat(fallback.c_str(), &before) == 0;
    EXPECT_EQ(SingleInstance::SocketFolder(), fallback);
    struct stat st;
    ASSERT_EQ(::lstat(fallback.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Made by this test only: gone again (a program's sockets may be in one made before).
    if (!existed) ::rmdir(fallback.c_str());
    if (saved)
        ::setenv("XDG_RUNTIME_DIR", savedText.c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
}

// The program itself: a first copy that waits, and a second start with a
// list path that hands it over and ends.
static int CountOf(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(SingleInstance, ProgramHandsOverToItsRunningCopy) {
    const std::string program = std::string(PV_BINARY_DIR) + "/app/palvenor";
    if (::access(program.c_str(), X_OK) != 0) GTEST_SKIP() << "palvenor is not built";
    InstanceDir dir;
    const std::map<std::string, std::string> env = ProgramEnv(dir);
    const std::string firstOut = dir.Path() + "/first.txt";
    const pid_t first = Spawn(program, {"--wait"}, env, firstOut);
    ASSERT_GT(first, 0);
    // Wait until the first copy listens.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ReadText(firstOut).find("listening") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    const std::string secondOut = dir.Path() + "/second.txt";
    const pid_t second = Spawn(program, {"/home/x/lists/my list.lst"}, env, secondOut);
    EXPECT_EQ(WaitPumping(second, nullptr), 0);
    EXPECT_NE(ReadText(secondOut).find("handed"), std::string::npos) << ReadText(secondOut);

    // Two copies started without arguments both run; the later one takes no
    // hand-overs.
    const std::string twinOut = dir.Path() + "/twin.txt";
    const pid_t twin = Spawn(program, {"--wait"}, env, twinOut);
    while (ReadText(twinOut).find("without taking hand-overs") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(::waitpid(twin, nullptr, WNOHANG), 0) << ReadText(twinOut);
    ::kill(twin, SIGTERM);
    EXPECT_EQ(WaitPumping(twin, nullptr), 0);

    // A start with /LOGON never asks the running copy.
    const pid_t third = Spawn(program, {"--report", "/LOGON"}, env, dir.Path() + "/third.txt");
    EXPECT_EQ(WaitPumping(third, nullptr), 0);
    EXPECT_EQ(ReadText(dir.Path() + "/third.txt").find("handed"), std::string::npos);

    // A password in an argument with a blank is a switch too: the line is
    // not handed over.
    const pid_t fourth = Spawn(program, {"--report", "/home/x/a.lst", "/PASSWORD=my secret"}, env,
                               dir.Path() + "/fourth.txt");
    EXPECT_EQ(WaitPumping(fourth, nullptr), 0);
    EXPECT_EQ(ReadText(dir.Path() + "/fourth.txt").find("handed"), std::string::npos);

    ::kill(first, SIGTERM);
    EXPECT_EQ(WaitPumping(first, nullptr), 0);
    // The running copy took one line and printed nothing of what it holds.
    const std::string shown = ReadText(firstOut);
    EXPECT_EQ(CountOf(shown, "a command line was handed over"), 1) << shown;
    for (const char* part : {"my list", "/LOGON", "secret", "/PASSWORD"})
        EXPECT_EQ(shown.find(part), std::string::npos) << part << "\n" << shown;
}

// A copy killed outright leaves its socket file; the next start finds nobody
// behind it, becomes the first copy, and later starts hand over to it. A
// command line too long to hand over starts a copy of its own.
TEST(SingleInstance, ASocketLeftByAKilledCopyIsTakenOver) {
    const std::string program = std::string(PV_BINARY_DIR) + "/app/palvenor";
    if (::access(program.c_str(), X_OK) != 0) GTEST_SKIP() << "palvenor is not built";
    InstanceDir dir;
    const std::map<std::string, std::string> env = ProgramEnv(dir);
    const auto waitFor = [](const std::string& file, const char* text) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (ReadText(file).find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return ReadText(file).find(text) != std::string::npos;
    };
    const pid_t killed = Spawn(program, {"--wait"}, env, dir.Path() + "/killed.txt");
    ASSERT_TRUE(waitFor(dir.Path() + "/killed.txt", "listening"));
    ::kill(killed, SIGKILL);
    ::waitpid(killed, nullptr, 0);
    struct stat st;
    ASSERT_EQ(::stat((dir.Path() + "/palvenor.sock").c_str(), &st), 0);

    // A start with a list looks for a running copy, finds the stale socket
    // and becomes the first copy itself.
    const std::string firstOut = dir.Path() + "/first.txt";
    const pid_t first = Spawn(program, {"--wait", "/home/x/a.lst"}, env, firstOut);
    ASSERT_TRUE(waitFor(firstOut, "first copy, listening")) << ReadText(firstOut);

    const pid_t second = Spawn(program, {"/home/x/b.lst"}, env, dir.Path() + "/second.txt");
    EXPECT_EQ(WaitPumping(second, nullptr), 0);
    EXPECT_NE(ReadText(dir.Path() + "/second.txt").find("handed"), std::string::npos);

    const std::string longOut = dir.Path() + "/long.txt";
    // Sixteen arguments (one may not pass 128 KB) that join beyond 1 MB.
    std::vector<std::string> longArgs{"--report"};
    for (int i = 0; i < 16; ++i) longArgs.push_back("/home/x/" + std::string(70000, 'c') + ".lst");
    const pid_t longStart = Spawn(program, longArgs, env, longOut);
    EXPECT_EQ(WaitPumping(longStart, nullptr), 0);
    EXPECT_NE(ReadText(longOut).find("profile store"), std::string::npos) << ReadText(longOut).substr(0, 300);

    ::kill(first, SIGTERM);
    EXPECT_EQ(WaitPumping(first, nullptr), 0);
    // The first copy took the second's line (it never prints a handed-over
    // line), and the long one went nowhere near it.
    EXPECT_NE(ReadText(firstOut).find("a command line was handed over"), std::string::npos) << ReadText(firstOut);
    EXPECT_EQ(ReadText(firstOut).find("ccc"), std::string::npos);
}
