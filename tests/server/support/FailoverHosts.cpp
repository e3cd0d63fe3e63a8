#include "tests/server/support/FailoverHosts.h"

#include <utility>

namespace pv::test {

FailoverHosts::FailoverHosts(StandinServer::Options primaryOptions) : primary(std::move(primaryOptions)) {
    server.SetPrompt(&prompt);
    server.SetSwitchNotify([this] { ++switched; });
}

::testing::AssertionResult FailoverHosts::Start(
    const std::function<void(CKestroServer&, const std::string&)>& point) {
    if (!primary.Start()) return ::testing::AssertionFailure() << "primary: " << primary.Error();
    if (!backup.Start()) return ::testing::AssertionFailure() << "backup: " << backup.Error();
    point(server, primary.Host());
    server.m_backupHost = backup.Host();
    return ::testing::AssertionSuccess();
}

} // namespace pv::test
