// The program's entry point. For now it reads the command line, hands it to a
// running copy when it should, chooses the profile store and reports what it
// found; with --wait it stays up as the first copy and reports every command
// line that later starts hand over.
#include "app/CommandLine.h"
#include "app/KestroApp.h"
#include "app/SingleInstance.h"
#include "platform/base/EventLoop.h"
#include "platform/base/Messages.h"
#include "platform/base/Paths.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

const char* YesNo(bool value) { return value ? "yes" : "no"; }

// Stands in for the main frame's answers to a later start.
class HandOverWindow : public pv::MessageTarget {
public:
    using MessageTarget::MessageTarget;
    pv::LRESULT WndProc(pv::UINT message, pv::WPARAM, pv::LPARAM lParam) override {
        if (message == Find_KESTRO_App) return SingleInstance::kRunningAnswer;
        if (message == pv::WM_COPYDATA) {
            const auto* record = reinterpret_cast<const pv::COPYDATASTRUCT*>(lParam);
            if (record == nullptr || record->dwData != SingleInstance::kCommandLineKind || record->lpData == nullptr)
                return 0;
            const char* data = static_cast<const char*>(record->lpData);
            const std::string text(data, strnlen(data, record->cbData));
            if (!CommandLine::Scan(text).m_password.empty())
                std::printf("palvenor: handed over a command line with a password (not shown)\n");
            else
                std::printf("palvenor: handed over: %s\n", text.c_str());
            std::fflush(stdout);
        }
        return 0;
    }
};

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
    HandOverWindow window(&loop);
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

} // namespace

int main(int argc, char** argv) {
    bool wait = false;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::puts("palvenor 0.1");
            return 0;
        }
        if (std::strcmp(argv[i], "--wait") == 0)
            wait = true;
        else
            args.emplace_back(argv[i]);
    }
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
            std::fprintf(stderr, "palvenor: %s; starting on its own\n", error.c_str());
            break;
        case SingleInstance::HandOver::NoCopy:
            break;
        }
    }

    PrintSwitches(scan);
    theApp.m_profile.Choose(pv::CurrentDir(), pv::UserRegistryPath());
    PrintProfileStore(theApp.m_profile);
    std::fflush(stdout);
    if (!wait) return 0;
    return RunFirstCopy(socketPath);
}
