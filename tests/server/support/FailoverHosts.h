#pragma once
// A session between two stand-in servers, a primary and a backup: the
// session's backup host is the backup's, its prompt records what it is asked
// and answers as told, and `switched` counts the session's switches between
// the hosts. For the tests of the way to the backup host and back.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "server/KestroServer.h"
#include "tests/server/support/RecordingHttp.h"
#include "tests/support/StandinServer.h"

namespace pv::test {

struct FailoverHosts {
    explicit FailoverHosts(StandinServer::Options primaryOptions = {});

    // Starts both servers, then points the session's hosts at the primary
    // with `point` and sets its backup host.
    ::testing::AssertionResult Start(const std::function<void(CKestroServer&, const std::string&)>& point);

    StandinServer primary;
    StandinServer backup;
    CKestroServer server;
    ScriptedPrompt prompt;
    int switched = 0;
};

} // namespace pv::test
