// Server replies given to every server-reading path in turn: trading dates
// and holidays (the calendar the later paths step through), price histories
// (counted, every bar, closes, weekly, intraday), the security record, the
// alarm notify table, the local filter's server detail, the logon reply, the
// filter catalogue (its old-number mapping names only filters of the
// catalogue), list types and work lists, code tables (each code
// reads back as its last row gave it), multi-line queries, attachments (the
// size told is the size given), update rows (only safe base names), the
// server drawings, and a security record filled from the histories read
// (LoadFromServer, RefreshQuote). Byte 0 is a flags byte (bits 0-1 pick the
// bar count asked for); the rest is the reply body.
#include "shell/KestroConfig.h"
#include "shell/Startup.h"
#include "shell/Updates.h"
#include "data/KestroBlock.h"
#include "filters/FilterCatalog.h"
#include "filters/LocalFilter.h"
#include "fuzz/support/FuzzSupport.h"
#include "server/CallBuilder.h"
#include "server/KestroDay.h"
#include "server/KestroServer.h"
#include "server/PriceHistory.h"
#include "server/ResultSet.h"
#include "store/Annotation.h"
#include "store/AnnotationCalls.h"
#include "store/Trendline.h"
#include "tests/records/support/ScriptedServer.h"

#include <cstdint>
#include <map>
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
        int n = count;
        std::vector<HISTORY_BAR> got;
        LoadPriceHistoryAlloc(server, "IBM", 0, &n, &date, &time, &dates, 0, false, &got);
        if (n >= 0 && static_cast<std::size_t>(n) <= got.size()) {
            block.LoadFromServer("IBM", 1, got.data(), n, date, time, &dates, 0);
            block.RefreshQuote();
            (void)block.GetBarCount();
        }
    }
    {
        std::string call = CallBuilder("view_text").Null().Text();
        std::unique_ptr<CResultSet> rs(server.QueryMultiline(call, kServerData, nullptr));
        for (int r = 0; rs && r < rs->GetStoredRowCount() && r < 64; ++r)
            for (int c = 0; c < rs->GetStoredColCount() && c < 64; ++c)
                (void)rs->GetCell(r, c);
    }
    {
        int told = -1;
        const std::vector<char> bytes =
            server.LoadAttachment(CallBuilder("get_attachment").Int(1).Text(), 0, &told, kServerData);
        if (told != static_cast<int>(bytes.size())) __builtin_trap();
    }
    if (auto rs = Ask("file_list")) {
        for (bool programOnly : {false, true})
            for (const UPDATE_FILE& f : ReadUpdateRows(*rs, true, programOnly))
                if (f.name.empty() || f.name.find_first_of("/\\") != std::string::npos || f.name == "." ||
                    f.name == "..")
                    __builtin_trap();
    }
    {
        CAnnotationList annotations;
        CTrendlineList trendlines, commentaries, stopLosses;
        LoadAnnotations(server, "IBM", "0000051143", &annotations, &trendlines, &commentaries, &stopLosses, 0,
                        1);
        LoadAnnotations(server, "IBM", "0000051143", &annotations, nullptr, nullptr, nullptr, 21, 1);
        LoadTrendlines(server, "IBM", &trendlines, 1, false);
        LoadTrendlines(server, "IBM", &commentaries, 1, true);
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
        for (int old = 0; old < CKestroServer::kOldFilterSlots; ++old) {
            const int id = fresh.GetServerFilterId(old);
            if (id == 0) continue;
            if (id < 0 || id > CKestroServer::kMaxFilterId ||
                static_cast<std::size_t>(id) >= fresh.m_filterNames.size())
                __builtin_trap();
        }
        fresh.LoadListTypes("Work List");
        std::vector<std::string> symbols;
        fresh.GetWorkListSymbols(&symbols, 1);
        fresh.LoadSendToLists();
    }
    {
        CKestroServer fresh;
        records_test::SetUpSession(fresh, http);
        std::unique_ptr<CResultSet> rs(fresh.LoadCodeTable(3));
        std::map<int, std::string> last;
        for (int r = 0; rs && r < rs->GetStoredRowCount(); ++r) {
            const int code = ReplyAtoi(rs->GetCell(r, 0));
            if (code >= 0 && code <= CKestroServer::kMaxCode) last[code] = rs->GetCell(r, 2);
        }
        for (const auto& [code, text] : last) {
            const CODE_ENTRY* e = fresh.GetCodeEntry(code);
            if (code > 0 && (!e || e->code != code || e->table != 3 || e->text != text)) __builtin_trap();
        }
    }
    ClearTradingCalendar();
    return 0;
}
