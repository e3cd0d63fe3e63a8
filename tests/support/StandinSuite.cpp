#include "tests/support/StandinSuite.h"

#include "server/KestroServer.h"

namespace pv::test {

StandinServer* StandinSuite::standin_ = nullptr;

void StandinSuite::SetUpTestSuite() {
    standin_ = new StandinServer();
    ASSERT_TRUE(standin_->Start()) << standin_->Error();
}

void StandinSuite::TearDownTestSuite() {
    delete standin_;
    standin_ = nullptr;
}

void PointSessionAt(CKestroServer& server, const StandinServer& standin) {
    for (auto* host : {&server.m_logonHost, &server.m_dataHost, &server.m_headlineHost, &server.m_intervalHost,
                       &server.m_newsHost, &server.m_edgarHost})
        *host = standin.Host();
    server.m_user = StandinServer::DemoUser();
    server.m_password = StandinServer::DemoPassword();
}

} // namespace pv::test
