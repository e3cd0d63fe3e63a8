#include "tests/support/StandinServer.h"
#include "tests/platform_base/support/TempDir.h"
#include "tests/support/QuietChild.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <utility>
#include <unistd.h>

#include "platform/net/HttpClient.h"

namespace pv::test {

namespace {

// A flat JSON object of strings, numbers, booleans and nulls (what the
// stand-in writes); every value comes back as text ("true", "12", ...).
std::map<std::string, std::string> ParseFlatJson(const std::string& line) {
    // Malformed input raises no error: parsing stops there, and the pairs completed so far are
    // returned.
    std::map<std::string, std::string> out;
    size_t i = 0;
    auto skip = [&] {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    };
    auto readString = [&](std::string* s) -> bool {
        if (i >= line.size() || line[i] != '"') return false;
        ++i;
        while (i < line.size() && line[i] != '"') {
            char c = line[i++];
            if (c != '\\') {
                *s += c;
                continue;
            }
            // A backslash as the last character has nothing to escape, so the string counts as
            // broken.
            if (i >= line.size()) return false;
            c = line[i++];
            switch (c) {
            case 'n': *s += '\n'; break;
            case 'r': *s += '\r'; break;
            case 't': *s += '\t'; break;
            case 'b': *s += '\b'; break;
            case 'f': *s += '\f'; break;
            case 'u': {
                if (i + 4 > line.size()) return false;
                const unsigned code = static_cast<unsigned>(std::strtoul(line.substr(i, 4).c_str(), nullptr, 16));
                i += 4;
                *s += static_cast<char>(code & 0xFF);  // the stand-in keeps bytes 1:1 (Latin-1)
                break;
            }
            // Covers the escapes that stand for themselves: the quote, the backslash and the
            // slash.
            default: *s += c; break;
            }
        }
        ++i;
        return true;
    };
    skip();
    if (i >= line.size() || line[i] != '{') return out;
    ++i;
    while (i < line.size()) {
        skip();
        if (line[i] == '}') break;
        std::string key, value;
        if (!readString(&key)) break;
        skip();
        if (i >= line.size() || line[i] != ':') break;
        ++i;
        skip();
        if (i < line.size() && line[i] == '"') {
            if (!readString(&value)) break;
        } else {
            while (i < line.size() && line[i] != ',' && line[i] != '}') value += line[i++];
            while (!value.empty() && value.back() == ' ') value.pop_back();
        }
        out[key] = value;
        skip();
        if (i < line.size() && line[i] == ',') ++i;
    }
    return out;
}

std::string CacheDir() {
    // The environment variable wins over the build's macro of the same name, which is the default.
    if (const char* env = std::getenv("PV_STANDIN_CACHE")) return env;
    return PV_STANDIN_CACHE;
}

}  // namespace

StandinServer::StandinServer() = default;

StandinServer::StandinServer(Options options) : m_options(std::move(options)) {}

StandinServer::~StandinServer() { Stop(); }

std::string StandinServer::Host() const { return "127.0.0.1:" + std::to_string(m_port); }

std::string StandinServer::BaseUrl() const { return "http://" + Host(); }

bool StandinServer::Start() {
    // A second call while the child runs keeps that child, its port and its log.
    if (Running()) return true;
    m_dir = pvtest::MakeTempFolder("standin-test-");
    if (m_dir.empty()) {
        m_error = "cannot make a temporary folder";
        return false;
    }
    const std::string portFile = m_dir + "/port";
    // Port 0 leaves the choice to the script, which reports the port it got through the port file;
    // test programs running side by side thus need no agreed number.
    std::vector<std::string> args = {PV_PYTHON,        PV_STANDIN_SCRIPT,
                                     "--port",         "0",
                                     "--port-file",    portFile,
                                     "--log",          m_dir + "/requests.log",
                                     "--work-dir",     m_dir + "/work",
                                     "--cache-dir",    CacheDir(),
                                     "--seed",         std::to_string(m_options.seed)};
    if (!m_options.prefix.empty()) {
        args.push_back("--prefix");
        args.push_back(m_options.prefix);
    }
    for (const auto& f : m_options.faults) {
        args.push_back("--fault");
        args.push_back(f);
    }
    args.insert(args.end(), m_options.extraArgs.begin(), m_options.extraArgs.end());

    m_pid = StartQuietChild(std::move(args));
    if (m_pid < 0) {
        m_error = "fork failed";
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // Checked in each round, so that a script that fails at once is reported at once and not
        // after the full 90 seconds. This waitpid has already reaped the child, hence m_pid goes
        // back to -1: Stop must not signal an id the system may have given to another process.
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            m_error = "the stand-in ended at start-up (status " + std::to_string(status) + ")";
            return false;
        }
        std::ifstream in(portFile);
        int port = 0;
        // A missing or still empty file fails the read, and the next round opens it again.
        if (in >> port && port > 0) {
            m_port = port;
            pv::net::HttpOptions o;
            o.timeoutMs = 5000;
            // The port alone is not enough: the server must also answer. A failed ping just leads
            // to another round, which reads the port afresh.
            if (pv::net::DefaultHttpClient().Get(BaseUrl() + "/_standin/ping", o).status == 200) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    m_error = "the stand-in did not answer in time";
    // m_error is set first and Stop leaves it alone, so Error() still tells the reason afterwards.
    Stop();
    return false;
}

// May be called repeatedly: the process id and the folder are both reset once dealt with, so a
// second call finds nothing to do.
void StandinServer::Stop() {
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        int status = 0;
        // waitpid gives 0 as long as the child runs. After five seconds of SIGTERM without effect
        // SIGKILL follows, and the blocking wait then reaps the child so that no zombie remains.
        while (waitpid(m_pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        m_pid = -1;
    }
    // Outside the block above, because a start that failed has no child left but may still have
    // its folder.
    if (!m_dir.empty()) {
        std::error_code ec;
        // The error_code form does not throw on a file that cannot be removed, which matters as
        // the destructor runs this.
        std::filesystem::remove_all(m_dir, ec);
        m_dir.clear();
    }
}

std::vector<StandinRequest> StandinServer::Requests() const {
    std::vector<StandinRequest> out;
    std::ifstream in(m_dir + "/requests.log");
    std::string line;
    while (std::getline(in, line)) {
        // A key absent from the line reads as an empty string through operator[], so its field
        // stays empty and a missing status becomes 0.
        auto j = ParseFlatJson(line);
        if (j.count("control")) continue;
        StandinRequest r;
        r.method = j["method"];
        r.path = j["path"];
        r.call = j["call"];
        r.server = j["server"];
        r.session = j["session"];
        r.body = j["body"];
        r.user = j["user"];
        r.logon = j["logon"];
        r.fault = j["fault"];
        r.update = j["update"] == "true";
        r.status = std::atoi(j["status"].c_str());
        out.push_back(std::move(r));
    }
    return out;
}

// The second test serves a path prefix: "/api/iproc?query=..." does not begin with "/iproc" but
// contains "/iproc?".
std::vector<StandinRequest> StandinServer::Calls() const {
    std::vector<StandinRequest> out;
    for (auto& r : Requests())
        if (r.path.rfind("/iproc", 0) == 0 || r.path.find("/iproc?") != std::string::npos) out.push_back(r);
    return out;
}

std::vector<StandinRequest> StandinServer::Logons() const {
    std::vector<StandinRequest> out;
    for (auto& r : Requests())
        if (!r.logon.empty()) out.push_back(r);
    return out;
}

// Empties the log in place by opening it for truncation; the server and its sessions and faults
// are not touched.
void StandinServer::ClearLog() {
    std::ofstream truncate(m_dir + "/requests.log", std::ios::trunc);
}

// True only for a 200 reply, so a timeout or an error status both come back as false.
bool StandinServer::Control(const std::string& what, const std::string& body) {
    pv::net::HttpOptions o;
    o.timeoutMs = 5000;
    return pv::net::DefaultHttpClient().Post(BaseUrl() + "/_standin/" + what, body, o).status == 200;
}

bool StandinServer::AddFault(const std::string& rule) { return Control("fault", rule); }
bool StandinServer::ClearFaults() { return Control("clear-faults", ""); }
bool StandinServer::ExpireSessions() { return Control("expire-sessions", ""); }

}  // namespace pv::test
