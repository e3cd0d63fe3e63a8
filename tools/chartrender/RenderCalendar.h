#pragma once
// The trading calendar of the render tools, from the server's dates and
// holidays as start-up builds it. False when the dates call brought nothing.
#include "server/CallBuilder.h"
#include "server/KestroDay.h"
#include "server/KestroServer.h"
#include "server/ResultSet.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

inline bool LoadRenderCalendar(CKestroServer& server) {
    std::vector<uint32_t> dates, holidays;
    std::string call = CallBuilder("get_dates").Int(13000).Null().Text();
    std::unique_ptr<CResultSet> rs(server.Query(call, kServerData));
    if (!rs) return false;
    for (int r = 0; r < rs->GetStoredRowCount(); ++r)
        dates.push_back(static_cast<uint32_t>(ParseDateText(rs->GetField(r, "trade_date"))));
    call = CallBuilder("view_holidays").Null().Text();
    rs.reset(server.Query(call, kServerData));
    if (rs)
        for (int r = 0; r < rs->GetStoredRowCount(); ++r)
            holidays.push_back(static_cast<uint32_t>(ParseDateText(rs->GetField(r, "trade_date"))));
    BuildTradingCalendar(dates);
    AddHolidays(holidays);
    return true;
}
