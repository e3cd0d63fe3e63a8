#pragma once
// The command lines that later starts hand to the running copy, run one at
// a time and only while the program is free: a hand-over that arrives while
// a dialog runs modally (or while another hand-over is still running, with
// its questions and boxes) waits in line until that is over, then runs. The
// window layer says when the program is free and asks again when it may have
// become so.
#include <deque>
#include <functional>
#include <string>

// One hand-over: the command line, and whether it is this start's own (the
// document named on the program's command line) rather than a later start's.
struct HAND_OVER {
    std::string commandLine;
    bool ownStart = false;
};

class CHandOverQueue {
public:
    explicit CHandOverQueue(std::function<void(const HAND_OVER& handOver)> run) : m_run(std::move(run)) {}

    // Queues one hand-over (in the order of arrival).
    void Add(const std::string& commandLine, bool ownStart = false) {
        m_waiting.push_back({commandLine, ownStart});
    }
    // Runs the waiting hand-overs in their order for as long as `free` says
    // the program is free; one that runs already (this is called again from
    // inside it) is let finish first.
    void RunWaiting(const std::function<bool()>& free);

    std::size_t Waiting() const { return m_waiting.size(); }
    bool Running() const { return m_running; }

private:
    std::function<void(const HAND_OVER&)> m_run;
    std::deque<HAND_OVER> m_waiting;
    bool m_running = false;
};
