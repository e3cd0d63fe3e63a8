// Print Stock List into a PDF file, headless: 100 securities of generated
// 1,300-bar histories from an in-process data source (the chart window
// tests' generator), printed one, two (top and bottom), four and 3 x 3 to a
// letter page in landscape. Each security is loaded into the chart document
// and drawn into its cell; the counters give seconds per page and per
// security.
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartPrint.h"
#include "chartwnd/ChartViewCore.h"
#include "tests/chartwnd/support/ChartWndFixture.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

void PrintStockList(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    const int stocks = 100;
    chartwnd_test::ChartWndScope scope;  // settings, macro and generated histories
    scope.data.bars = 1300;
    CChartDoc doc;
    CChartViewCore view(&doc);
    view.OnCreate();
    view.Resize(1000, 600);
    doc.LoadSymbol("S000", -1);

    std::vector<std::string> symbols;
    for (int i = 0; i < stocks; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "S%03d", i);
        symbols.push_back(name);
    }
    int position = -1;
    PrintListSource list;
    list.count = [&] { return stocks; };
    list.rewind = [&] { position = -1; };
    list.next = [&](std::string& symbol, int& id) {
        position = (position + 1) % stocks;
        symbol = symbols[static_cast<size_t>(position)];
        id = -1;
        return true;
    };
    list.title = [] { return std::string("Bench List"); };
    PRINT_LIST_CHOICE choice;
    choice.mode = mode == 9 ? kPrintCustom : mode;
    choice.rows = choice.cols = 3;
    const std::string path = "/tmp/chartprint_bench." + std::to_string(::getpid()) + ".pdf";
    const int pages = PrintPageCount(stocks, choice.mode, choice.rows, choice.cols);
    for (auto _ : state) {
        std::string error;
        if (!PrintStockListToPdf(view, list, choice, path, true, &error)) state.SkipWithError(error.c_str());
    }
    ::unlink(path.c_str());
    state.counters["pages"] = pages;
    state.counters["s/page"] = benchmark::Counter(static_cast<double>(pages) * state.iterations(),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["s/security"] = benchmark::Counter(static_cast<double>(stocks) * state.iterations(),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

// mode: 0 one per page, 1 two (top and bottom), 3 four, 9 a custom 3 x 3 grid
BENCHMARK(PrintStockList)->ArgName("mode")->Arg(0)->Arg(1)->Arg(3)->Arg(9)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
