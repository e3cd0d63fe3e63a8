/*
 * Runs the feed simulator as a child process and keeps one TCP connection to its control port.
 * Start passes the child a port file in a temporary folder, polls that file and connects; Port,
 * PortSetting and Control rely on what it found. Stop undoes each step only if it was done and
 * resets its state, so it may be called again.
 */
#include "tests/support/FeedSimProcess.h"
#include "tests/platform_base/support/TempDir.h"
#include "tests/support/QuietChild.h"

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <utility>

#ifndef PV_FEEDSIM_SCRIPT
#define PV_FEEDSIM_SCRIPT "tools/feedsim/feedsim.py"
#endif

namespace pv::test {

FeedSimProcess::FeedSimProcess(std::vector<std::string> extraArgs) : m_extra(std::move(extraArgs)) {}

FeedSimProcess::~FeedSimProcess() { Stop(); }

bool FeedSimProcess::Start() {
    m_dir = pvtest::MakeTempFolder("feedsim-test-");
    if (m_dir.empty()) return false;
    const std::string portFile = m_dir + "/ports";
    std::vector<std::string> args = {PV_PYTHON, PV_FEEDSIM_SCRIPT, "--port-file", portFile};
    args.insert(args.end(), m_extra.begin(), m_extra.end());
    m_pid = StartQuietChild(std::move(args));
    if (m_pid < 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        // Opened anew each round, because the child may not have written the file yet; a failed
        // open just yields no ports.
        std::ifstream in(portFile);
        std::string name;
        int port = 0;
        while (in >> name >> port) m_ports[name] = port;
        if (m_ports.count("control")) {  // the file is written whole
            m_control = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_port = htons(static_cast<uint16_t>(Port("control")));
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(m_control, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return true;
            // The child and the socket are left to Stop, which the destructor calls in any case.
            m_error = "cannot reach the control port";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    m_error = "the simulator did not start";
    return false;
}

void FeedSimProcess::Stop() {
    if (m_control >= 0) ::close(m_control);
    m_control = -1;
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        int status = 0;
        // Collects the ended child, which would otherwise remain as a zombie.
        waitpid(m_pid, &status, 0);
        m_pid = -1;
    }
    if (!m_dir.empty()) {
        // With an error code, a file that cannot be removed does not throw out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
        m_dir.clear();
    }
}

int FeedSimProcess::Port(const std::string& name) const {
    auto it = m_ports.find(name);
    // 0 stands for an unknown name and for a simulator not yet started.
    return it == m_ports.end() ? 0 : it->second;
}

std::string FeedSimProcess::PortSetting(const std::string& name) const {
    if (name == "AdminPort") return std::to_string(Port("admin"));
    if (name == "Level1Port") return std::to_string(Port("level1"));
    if (name == "LookupPort") return std::to_string(Port("lookup"));
    return std::string();
}

std::string FeedSimProcess::Control(const std::string& command) {
    if (m_control < 0) return {};
    const std::string line = command + "\n";
    // Without MSG_NOSIGNAL, writing to a closed connection would raise SIGPIPE and end the test
    // program.
    if (::send(m_control, line.data(), line.size(), MSG_NOSIGNAL) < 0) return {};
    // Read byte by byte so that nothing after the newline is consumed; if the connection ends
    // early, the part received is returned.
    std::string answer;
    char c;
    while (::recv(m_control, &c, 1, 0) == 1 && c != '\n') answer += c;
    return answer;
}

} // namespace pv::test
