// Server replies given to every server-reading path in turn: trading dates
// and holidays (the calendar the later paths step through), price histories
// (counted, every bar, closes, weekly, intraday), the security record, the
// alarm notify table, the local filter's server detail, the logon reply, the
// filter catalogue, list types and work lists. Byte 0 is a flags
// byte (bits 0-1 pick the bar count asked for); the rest is the reply body.
#include "app/KestroConfig.h"
#include "app/Startup.h"
#include "data/KestroBlock.h"
#include "filters/FilterCatalog.h"
#include "filters/LocalFilter.h"
#include "fuzz/support/FuzzSupport.h"
#include "server/CallBuilder.h"
#include "server/KestroDay.h"
#include "server/KestroServer.h"
#include "server/PriceHistory.h"
#include "server/ResultSet.h"
#include "tests/records/support/ScriptedServer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

CKestroServer* g_server = nullptr;

std::unique_ptr<CResultSet> Ask(const char* procedure) {
    std::string call = CallBuilder(procedure).Null().Text();
    return std::unique_ptr<CResultSet>(g_server->Query(call, kServerData));
}

// A loaded catalogue whose filter detail is the reply.
class ReplyCatalog : public IFilterCatalog {
public:
    bool IsLoaded() const override { return true; }
    void Load() override {}
    int GetBitsetBytes() const override { return kDefaultServerBitsetBytes; }
    int GetServerFilterId(int localNumber) const override { return localNumber; }
    const unsigned char* GetSecurityBits(const std::string&) const override { return nullptr; }
    std::unique_ptr<CResultSet> ViewDetail(int) override { return Ask("filter_view_detail"); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    (void)pv::fuzz::ScratchDir();
    static std::string body;
    static records_test::ScriptedHttp http;
    static CKestroServer server;
    static ReplyCatalog catalog;
    static bool ready = [] {
        http.answer = [](const std::string&) { return body; };
        records_test::SetUpSession(server, http);
        g_server = &server;
        g_pFilterCatalog = &catalog;
        return true;
    }();
    (void)ready;
    body.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    http.calls.clear();
    static const int kCounts[] = {1, 5, 40, 300};
    const int count = kCounts[data[0] & 3];

    // The calendar first: every later path steps through trading days.
    if (auto rs = Ask("get_dates")) BuildTradingCalendar(CStartup::TradeDates(*rs));
    if (auto rs = Ask("view_holidays")) AddHolidays(CStartup::TradeDates(*rs));
    CKestroDay day(20240105);
    day.AddTradingDays(3).AddTradingDays(-5).LastTradingDayOfMonth();
    day.PrevQuarter();

    std::vector<HISTORY_BAR> bars(static_cast<std::size_t>(count));
    std::vector<uint32_t> dates;
    int date = 0, time = 0;
    for (int timeFrame : {0, 1}) LoadPriceHistory(server, "IBM", 0, bars.data(), count, &date, &time, &dates, timeFrame);
    for (bool allBars : {false, true}) {
        int n = count;
        std::vector<HISTORY_BAR> grown;
        LoadPriceHistoryAlloc(server, "IBM", 0, &n, &date, &time, &dates, 0, allBars, &grown);
    }
    std::vector<float> closes(static_cast<std::size_t>(count));
    for (int timeFrame : {0, 1}) LoadCloseHistory(server, "IBM", closes.data(), count, &date, timeFrame);
    std::vector<INTERVAL_BAR> intraday(static_cast<std::size_t>(count));
    LoadIntradayBars(server, "IBM", intraday.data(), count, &date, &time, 0, 4);

    {
        CKestroBlock block;
        block.ReadSecurityInfo("IBM", Ask("view_security").release());
    }
    {
        auto rs = Ask("view_alarm_types");
        g_config.LoadAlarmNotify(rs.get());
        (void)g_config.IsAlarmEnabled(1);
        g_config.LoadAlarmNotify(nullptr);
    }
    {
        CLocalFilter filter;
        filter.LoadFromServer(7, "name", "title");
    }
    // Paths that keep what they read in the session: each on a fresh one.
    {
        CKestroServer fresh;
        records_test::SetUpSession(fresh, http);
        std::string message;
        fresh.Logon("demo", "demo", &message, 1);
    }
    {
        CKestroServer fresh;
        records_test::SetUpSession(fresh, http);
        fresh.LoadFilterCatalog();
        (void)fresh.GetFilterBitsetBytes();
        (void)fresh.GetServerFilterId(2);
        fresh.LoadListTypes("Work List");
        std::vector<std::string> symbols;
        fresh.GetWorkListSymbols(&symbols, 1);
        fresh.LoadSendToLists();
    }
    ClearTradingCalendar();
    return 0;
}
