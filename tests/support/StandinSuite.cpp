#include "tests/support/StandinSuite.h"

#include "server/CallBuilder.h"
#include "server/KestroDay.h"
#include "server/KestroServer.h"
#include "server/ResultSet.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace pv::test {

StandinServer* StandinSuite::standin_ = nullptr;

void StandinSuite::SetUpTestSuite() {
    standin_ = new StandinServer();
    // On failure the object stays, not running, until TearDownTestSuite deletes it.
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

bool LoadCalendarFrom(CKestroServer& server) {
    std::vector<uint32_t> dates, holidays;
    for (auto [text, list] : {std::pair{BuildCall("get_dates", 13000, kSqlNull), &dates},
                              std::pair{BuildCall("view_holidays", kSqlNull), &holidays}}) {
        std::unique_ptr<CResultSet> rs(server.Query(text, kServerData));
        // Both lists are fetched before the calendar is built, so a missing reply to either call
        // returns without building from half the data.
        if (!rs) return false;
        for (int r = 0; r < rs->GetStoredRowCount(); ++r)
            list->push_back(static_cast<uint32_t>(ParseDateText(rs->GetField(r, "trade_date"))));
    }
    BuildTradingCalendar(dates);
    AddHolidays(holidays);
    return true;
}

} // namespace pv::test
