#pragma once
// One session logged on to a stand-in server for a whole benchmark program
// (the stand-in started on first use; `ok` false when it could not start or
// the logon failed). Work lists use it.
#include "lists/ISList.h"
#include "server/KestroServer.h"
#include "tests/support/StandinServer.h"
#include "tests/support/StandinSuite.h"

#include <string>

namespace benchsupport {

struct StandinLogon {
    pv::test::StandinServer standin;
    CKestroServer server;
    bool ok = false;
    StandinLogon() {
        if (!standin.Start()) return;
        pv::test::PointSessionAt(server, standin);
        std::string message;
        ok = server.Logon("demo", "demo", &message, 0) == 1;
        CISList::SetServer(&server);
    }
};

inline StandinLogon& TheStandin() {
    static StandinLogon session;
    return session;
}

} // namespace benchsupport
