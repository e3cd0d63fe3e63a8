#pragma once
// What a started program printed that a test must not let pass: a failed
// toolkit check (the program prints each, see platform/ui/ToolkitChecks),
// a GTK or GLib critical message, a sanitizer report. The explorer names
// its findings by the same kinds; the tests that drive the built program
// from outside fail on every such line of its output.
#include <sstream>
#include <string>
#include <vector>

namespace pvtest {

// "toolkit-check", "critical" or "sanitizer" for such a line, else "".
inline std::string ComplaintKindOf(const std::string& line) {
    if (line.find("toolkit check failed") != std::string::npos) return "toolkit-check";
    if (line.find("-CRITICAL **") != std::string::npos || line.find("-ERROR **") != std::string::npos)
        return "critical";
    if (line.find("ERROR: AddressSanitizer") != std::string::npos ||
        line.find("ERROR: LeakSanitizer") != std::string::npos || line.find("runtime error:") != std::string::npos)
        return "sanitizer";
    return "";
}

// The lines of `output` that are such complaints, in their order.
inline std::vector<std::string> ProgramComplaints(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (!ComplaintKindOf(line).empty()) lines.push_back(line);
    return lines;
}

} // namespace pvtest
