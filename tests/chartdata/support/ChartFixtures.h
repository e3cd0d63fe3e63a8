#pragma once
// Security records made in memory for the chart data tests.
#include "data/KestroBlock.h"
#include "data/ViewBars.h"

#include <functional>
#include <memory>

namespace chartdata_test {

// A record of `n` daily bars ending on `lastYmd` (a trading day). Bar k
// (0 oldest) gets the prices of `bar`; by default a slow wave around 10-30.
struct BarValues {
    float open, high, low, close, volume;
};
std::unique_ptr<CKestroBlock> MakeBlock(int n, int lastYmd,
                                        const std::function<BarValues(int k)>& bar = nullptr);

// The default prices of bar k.
BarValues WaveBar(int k);

// The bar-count table of a test: Install puts the default chart data
// settings and a table of their view lengths over 1,300 daily bars in place
// of the program's (with no trading calendar); Restore puts the program's
// table back.
class DefaultViewTable {
public:
    void Install();
    void Restore() { g_pViewBars = saved_; }
    CViewBars table;

private:
    CViewBars* saved_ = nullptr;
};

} // namespace chartdata_test
