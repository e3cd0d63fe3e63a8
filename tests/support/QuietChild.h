#pragma once
// A tool run as a child process of a test (the stand-in server, the feed
// simulator): its output goes nowhere, and it ends with the test, so that a
// test killed by a sanitizer report does not leave it holding CTest's output
// pipe open.
#include <sys/types.h>

#include <string>
#include <vector>

namespace pv::test {

// Starts the program args[0] (looked up on the path) with `args` as its
// words; the child's process id, or -1 when it could not be forked.
pid_t StartQuietChild(std::vector<std::string> args);

} // namespace pv::test
