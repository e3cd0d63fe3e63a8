#pragma once
// What the explorer watches while it works the program: the log it writes
// (shared by the window thread and the watchdog), the program's standard
// error (the toolkit's checks and GTK/GLib criticals the program reports
// there, sanitizer reports), a window thread that stops answering, and the
// program's memory.
#include "ExploreLog.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace explore {

// The log file: each record written whole with one write, so a crash
// right after it leaves it there.
class LogFile {
public:
    explicit LogFile(const std::string& path);
    ~LogFile();
    void Write(const Record& record);
    bool Ok() const { return m_fd >= 0; }

private:
    int m_fd = -1;
    std::mutex m_mutex;
};

// A finding: kept in the log with a picture of the screen.
class Findings {
public:
    Findings(LogFile& log, std::string folder, int session);
    // Writes the finding (once per kind and text) and saves the screen as
    // "<folder>/finding-<session>-<n>.png". Any thread.
    void Report(const std::string& kind, const std::string& text, const std::string& lastAction);
    int Count() const { return m_count; }
    LogFile& Log() { return m_log; }

private:
    LogFile& m_log;
    std::string m_folder;
    int m_session;
    std::mutex m_mutex;
    std::vector<std::string> m_seen;
    std::atomic<int> m_count{0};
};

// Saves the whole screen as a PNG file (a connection of its own: any thread).
bool SaveScreen(const std::string& path);

// Reads what the program wrote to its standard error since the last call,
// when that is a file, and returns the findings in it: kind and line.
class ErrorScanner {
public:
    ErrorScanner();
    ~ErrorScanner();
    std::vector<std::pair<std::string, std::string>> Scan();

private:
    int m_fd = -1;
    std::string m_partial;
};

// The run-queue waits of a set of threads: the program's threads but the
// window thread, and every thread of the processes it waits on (the
// stand-ins, the X server, the bus). Each Sample gives the longest wait for
// a processor any one of them had since the last sample: a thread the
// window thread waits on (a reader it joins, a server it asks) that was not
// given a processor for that long held the window thread up for as long,
// through no fault of the program's.
class PeerWaits {
public:
    explicit PeerWaits(std::vector<int> peers);
    // Milliseconds; the first sample after Forget only takes the baseline.
    double Sample();
    void Forget() { m_last.clear(); }

private:
    std::vector<int> m_peers;
    long m_self;
    std::vector<std::pair<long, long long>> m_last; // thread id, run-queue wait (ns)
};

// The watchdog: a thread that sees the window thread's beats and the
// program's memory. A beat missing for `stallMs` while armed is a finding
// (with the window thread's stack written to standard error), counting the
// thread's time on a processor and its waits on anything but a processor
// (not its turn on a busy machine, nor the turn of a thread or a process it
// waits on, see PeerWaits); so is
// memory grown by more than `memoryMb` over what it was when the baseline
// was taken.
class Watchdog {
public:
    Watchdog(Findings& findings, int stallMs, long memoryMb, std::vector<int> peers = {});
    ~Watchdog();
    void Beat();
    // The explorer's own work on the window thread: not the program's, so
    // not counted as the window thread not answering.
    void Busy(bool busy);
    void Arm(bool armed);
    // The main window has closed: should the program not have ended 30 s
    // later, the window thread's stack goes to standard error, once.
    void ExpectEnd();
    void TakeBaseline();
    void SetLastAction(const std::string& text);
    long ResidentMb() const;

private:
    void Run();
    bool SampleWindowThread(char* state, long long* cpuNs) const;
    std::string m_schedstat, m_stat;
    Findings& m_findings;
    PeerWaits m_peerWaits;
    int m_stallMs;
    long m_memoryMb;
    std::atomic<long long> m_lastBeat{0};
    std::atomic<long long> m_lastTick{0};
    std::atomic<bool> m_armed{false};
    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_baselineMb{0};
    std::atomic<long long> m_endExpected{0};
    std::mutex m_mutex;
    std::string m_lastAction;
    std::thread m_thread;
};

long long NowMs();

} // namespace explore
