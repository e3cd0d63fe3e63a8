#pragma once
// Starts tools/feedsim with python3 on free loopback ports, reads its ports
// and talks to its control port.
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace pv::test {

class FeedSimProcess {
public:
    explicit FeedSimProcess(std::vector<std::string> extraArgs = {});
    ~FeedSimProcess();
    bool Start();
    void Stop();
    int Port(const std::string& name) const;
    // A quote hub's feed port setting ("AdminPort", "Level1Port",
    // "LookupPort") as the simulator's port of that kind; empty for another.
    std::string PortSetting(const std::string& name) const;
    // The folder of its port file.
    const std::string& Folder() const { return m_dir; }
    // A control command; returns the simulator's answer line.
    std::string Control(const std::string& command);
    const std::string& Error() const { return m_error; }

private:
    std::vector<std::string> m_extra;
    std::map<std::string, int> m_ports;
    std::string m_dir, m_error;
    pid_t m_pid = -1;
    int m_control = -1;
};

} // namespace pv::test
