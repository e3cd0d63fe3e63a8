#pragma once
// Small helpers of the list tests: a reply set made by hand, and the
// stand-in session every list peer test logs on with (installed as the
// work-list handle's server for the test).
#include <memory>
#include <string>
#include <vector>

#include "lists/ISList.h"
#include "server/KestroServer.h"
#include "server/ResultSet.h"
#include "tests/support/StandinSuite.h"

namespace pv::test {

inline std::unique_ptr<CResultSet> MakeSet(const std::vector<std::string>& names,
                                           const std::vector<std::vector<std::string>>& rows) {
    auto s = std::make_unique<CResultSet>(static_cast<int>(rows.size()), static_cast<int>(names.size()));
    for (const auto& n : names) s->AddName(n);
    for (const auto& r : rows) {
        s->BeginRow();
        for (const auto& c : r) s->AddCell(c);
    }
    return s;
}

class ListStandinSuite : public StandinSuite {
protected:
    void SetUp() override {
        ASSERT_TRUE(standin_ && standin_->Running());
        PointSessionAt(server, *standin_);
        std::string message;
        ASSERT_EQ(server.Logon("demo", "demo", &message, 0), 1);
        previous = CISList::SetServer(&server);
        CISList::s_nextInstanceId = 2;
        standin_->ClearLog();
    }
    void TearDown() override { CISList::SetServer(previous); }
    std::vector<std::string> Sent() const {
        std::vector<std::string> out;
        for (const auto& r : standin_->Calls()) out.push_back(r.call);
        return out;
    }
    CKestroServer server;
    CKestroServer* previous = nullptr;
};

}  // namespace pv::test
