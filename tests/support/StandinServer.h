#pragma once
// Starts the stand-in server (tools/standin/standin.py) with Python on a free
// loopback port, waits until it answers, reads its request log and stops it.
//
//   pv::test::StandinServer standin;
//   ASSERT_TRUE(standin.Start()) << standin.Error();
//   server.m_dataHost = standin.Host();           // "127.0.0.1:<port>"
//   ... requests ...
//   auto calls = standin.Calls();                 // the iproc requests, oldest first
//
// The generated database is cached by seed in <build>/standin-cache (or in
// $PV_STANDIN_CACHE), so only the first start of a build generates it.
#include <string>
#include <sys/types.h>
#include <vector>

namespace pv::test {

// One line of the stand-in's request log.
struct StandinRequest {
    std::string method;
    std::string path;     // as requested, passwords hidden
    std::string call;     // decoded query value of an iproc request ("wp_...")
    std::string server;   // its server value
    std::string session;  // its session id (empty when none was sent)
    std::string body;     // a POST body (passwords hidden)
    std::string user;     // the user of a logon
    std::string logon;    // "accepted" or "refused" for a logon
    std::string fault;    // "status" or "drop" when a fault answered
    bool update = false;  // sent in the update form (RT=0)
    int status = 0;       // reply status (0: connection dropped)
};

class StandinServer {
public:
    struct Options {
        unsigned seed = 1;
        std::string prefix;               // path prefix of every endpoint ("/api")
        std::vector<std::string> faults;  // fault rules given at start
        std::vector<std::string> extraArgs;
    };

    StandinServer();
    explicit StandinServer(Options options);
    ~StandinServer();
    StandinServer(const StandinServer&) = delete;
    StandinServer& operator=(const StandinServer&) = delete;

    // Starts it and waits (up to a minute, for a first database generation)
    // until it answers. False on failure; Error() says why.
    bool Start();
    void Stop();
    bool Running() const { return m_pid > 0; }
    const std::string& Error() const { return m_error; }

    int Port() const { return m_port; }
    // The folder of its port file, request log and database copy.
    const std::string& Folder() const { return m_dir; }
    // "127.0.0.1:<port>", a host text for the session's host slots.
    std::string Host() const;
    // "http://127.0.0.1:<port>".
    std::string BaseUrl() const;

    // The request log, oldest first (control requests left out).
    std::vector<StandinRequest> Requests() const;
    // Only the iproc requests.
    std::vector<StandinRequest> Calls() const;
    // Only the logon requests.
    std::vector<StandinRequest> Logons() const;
    // Forgets the log so far.
    void ClearLog();

    // Run-time control: add a fault rule ("iproc:status=500:count=1"), drop
    // every fault, forget every session (the next call with an old session
    // gets 401).
    bool AddFault(const std::string& rule);
    bool ClearFaults();
    bool ExpireSessions();

    static const char* DemoUser() { return "demo"; }
    static const char* DemoPassword() { return "demo"; }

private:
    bool Control(const std::string& what, const std::string& body);

    Options m_options;
    pid_t m_pid = -1;
    int m_port = 0;
    std::string m_dir;
    std::string m_error;
};

}  // namespace pv::test
