// The document manager and the list bands on canned replies (no server):
// a "doc_view" reply of 2,000 lists parsed and its rows' texts made as the
// list view shows them; the 2,000 rows sorted on each column; and the bands
// of one security with 2,000 periods in 40 lists read from their reply with
// the close of each period's first and last bar (paid on every chart load).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "lists/BandSet.h"
#include "lists/DocManager.h"
#include "bench/support/CannedReply.h"
#include "server/ResultSet.h"

namespace {

using benchsupport::ReplyBody;

std::string Date(std::mt19937& rng, bool time) {
    char text[24];
    std::snprintf(text, sizeof text, time ? "%04d-%02d-%02d 10:%02d:00" : "%04d%02d%02d",
                  2000 + static_cast<int>(rng() % 26), 1 + static_cast<int>(rng() % 12),
                  1 + static_cast<int>(rng() % 28), static_cast<int>(rng() % 60));
    return text;
}

// A "doc_view('LIST',...)" reply of n lists with every column the view reads.
const std::string& ListsReply(int n) {
    static std::string body;
    if (!body.empty()) return body;
    std::mt19937 rng(7);
    static const char* const words[] = {"Tech", "Leaders", "Watch", "Breakouts", "Energy", "Value", "Growth",
                                        "Dividend", "Momentum", "Small", "Caps", "Ideas"};
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < n; ++i) {
        const std::string title = std::string(words[rng() % 12]) + " " + words[rng() % 12] + " " + std::to_string(i);
        rows.push_back({std::to_string(70000 + static_cast<int>(rng() % 900000)), title,
                        title.substr(0, 14), rng() % 2 ? "Normal" : "Portfolio",
                        rng() % 3 ? "Private" : "Shared", std::to_string(rng() % 5000), Date(rng, true),
                        Date(rng, rng() % 2 == 0), rng() % 2 ? "Y" : "N", rng() % 5 ? "N" : "Y",
                        rng() % 4 ? "yes" : "no"});
    }
    body = ReplyBody({"ID", "List Title", "List Name", "List Type", "Rights", "Count", "Last Edit", "Last Used",
                 "History", "Hidden", "Owner"},
                rows);
    return body;
}

// The reply parsed and every cell's text made as the list view shows it.
void FillTwoThousandLists(benchmark::State& state) {
    const auto& columns = docmgr::DocColumns(docmgr::kList);
    std::size_t chars = 0;
    for (auto _ : state) {
        std::string body = ListsReply(2000);
        std::unique_ptr<CResultSet> view(ParseReplyBody(&body, 0));
        for (int r = 0; r < view->GetStoredRowCount(); ++r)
            for (const auto& c : columns) chars += docmgr::DocCellText(*view, r, c).size();
    }
    benchmark::DoNotOptimize(chars);
}
BENCHMARK(FillTwoThousandLists)->Unit(benchmark::kMillisecond);

// The 2,000 rows sorted on one column with the view's comparison.
void SortTwoThousandLists(benchmark::State& state) {
    const int column = static_cast<int>(state.range(0));
    std::string body = ListsReply(2000);
    std::unique_ptr<CResultSet> view(ParseReplyBody(&body, 0));
    std::vector<int> rows(static_cast<std::size_t>(view->GetStoredRowCount()));
    for (auto _ : state) {
        std::iota(rows.begin(), rows.end(), 0);
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
            return docmgr::CompareRows(view.get(), docmgr::kList, column, true, a, b) < 0;
        });
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetLabel(docmgr::DocColumns(docmgr::kList)[static_cast<std::size_t>(column)].title);
}
BENCHMARK(SortTwoThousandLists)->DenseRange(0, 10)->Unit(benchmark::kMicrosecond);

// A list-history reply of `periods` periods spread over `lists` lists
// within 2,000 trading days, and the closes of those days.
struct BandFixture {
    std::string body;
    std::vector<int> dates;
    std::vector<float> closes;
    BAND_SECURITY security;
    BandFixture(int periods, int lists) {
        std::mt19937 rng(11);
        int day = 20180102;
        for (int i = 0; i < 2000; ++i) {
            dates.push_back(day);
            closes.push_back(20.0f + static_cast<float>(rng() % 1000) / 10.0f);
            day = (day % 100 == 28) ? (day / 100 % 100 == 12 ? (day / 10000 + 1) * 10000 + 101 : day + 73) : day + 1;
        }
        auto text = [&](int index) {
            char t[24];
            const int d = dates[static_cast<std::size_t>(index)];
            std::snprintf(t, sizeof t, "%04d-%02d-%02d 00:00:00", d / 10000, d / 100 % 100, d % 100);
            return std::string(t);
        };
        std::vector<std::vector<std::string>> rows;
        for (int p = 0; p < periods; ++p) {
            const int list = p % lists, on = static_cast<int>(rng() % 1900);
            const bool open = rng() % 10 == 0;
            rows.push_back({std::to_string(100 + list), "List " + std::to_string(list),
                            std::to_string(0x00A5FF + list), list % 3 ? "y" : "n", list % 4 ? "0" : "8.5", text(on),
                            open ? "" : text(on + 1 + static_cast<int>(rng() % 99)), rng() % 2 ? "Price Cross" : "Open",
                            rng() % 2 ? "New High" : ""});
        }
        body = ReplyBody({"list_id", "list_name", "color", "sticky", "stop_loss_pct", "date_on", "date_off", "Trigger On",
                     "Trigger Off"},
                    rows);
        security.symbol = "KALF";
        security.securityId = 12;
        security.barIndexOfDate = [this](int date) {
            const auto it = std::lower_bound(dates.begin(), dates.end(), date);
            return it != dates.end() && *it == date ? static_cast<int>(it - dates.begin()) : -1;
        };
        security.closeAt = [this](int bar) {
            return closes[bar < 0 ? closes.size() - 1 : static_cast<std::size_t>(bar)];
        };
    }
};

// The reply parsed and read into bands with their tip texts and prices.
void BandsWithPrices(benchmark::State& state) {
    static BandFixture fixture(2000, 40);
    CBandSet bands;
    for (auto _ : state) {
        std::string body = fixture.body;
        std::unique_ptr<CResultSet> reply(ParseReplyBody(&body, 0));
        bands.ClearItems();
        bands.ReadListHistory(reply.get(), fixture.security);
        benchmark::DoNotOptimize(bands.GetBandCount());
    }
    int periods = 0;
    for (int b = 0; b < bands.GetBandCount(); ++b) periods += bands.GetBand(b)->GetItemCount();
    state.counters["bands"] = bands.GetBandCount();
    state.counters["periods"] = periods;
}
BENCHMARK(BandsWithPrices)->Unit(benchmark::kMicrosecond);

// The reply alone parsed: the share of the bands' time that is the reply's.
void BandsReplyParsed(benchmark::State& state) {
    static BandFixture fixture(2000, 40);
    for (auto _ : state) {
        std::string body = fixture.body;
        std::unique_ptr<CResultSet> reply(ParseReplyBody(&body, 0));
        benchmark::DoNotOptimize(reply.get());
    }
}
BENCHMARK(BandsReplyParsed)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
