#pragma once
// The program's own session (theApp.m_server) logged on to the stand-in as
// the demo user, and the call texts of the stand-in's request log.
#include "shell/KestroApp.h"
#include "server/KestroServer.h"
#include "tests/support/StandinSuite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace uitest {

inline void LogOnToStandin(pv::test::StandinServer& standin) {
    pv::test::PointSessionAt(theApp.m_server, standin);
    std::string message;
    ASSERT_EQ(theApp.m_server.Logon("demo", "demo", &message, 1), 1) << message;
    standin.ClearLog();
}

inline std::vector<std::string> CallTexts(const pv::test::StandinServer& standin) {
    std::vector<std::string> out;
    for (const auto& r : standin.Calls())
        out.push_back(r.call);
    return out;
}

} // namespace uitest
