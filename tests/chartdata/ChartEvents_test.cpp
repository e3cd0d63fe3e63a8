// Chart events of one security: earnings reports and climax bars as
// annotations, newest first, built once per symbol.
#include "data/ChartEvents.h"

#include "data/ChartData.h"
#include "data/KestroBlock.h"
#include "data/KestroData.h"
#include "data/KestroLocal.h"
#include "data/ViewBars.h"
#include "series/ChartMacro.h"
#include "store/OldTArrays.h"
#include "tests/chartdata/support/ChartFixtures.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

namespace {

// A data-access object with one security: its history and quarterly
// earnings reports, counting the loads.
class FakeData : public CKestroData {
public:
    int LoadHistoryDefault(const char* symbol, CKestroBlock* block, int) override {
        // The count rises before the symbol is tested, so a load that finds no history counts too;
        // the second test expects 2 after "NONE" for that reason.
        ++historyLoads;
        if (std::string(symbol) != "EARN") return 0;
        auto made = chartdata_test::MakeBlock(600, 20240315);
        block->CopyFrom(made.get());
        return 1;
    }
    int LoadOldSeries(const OLD_RECORD_ENTRY*, COldTArrays* out) override {
        // three reports: beat, miss, no estimate flag
        auto* a = new OLD_SERIES_ARRAY;
        // Five three-letter codes run together in codes, each owning three consecutive values.
        // Value r of code c sits at c * 3 + r: the second report date is at 3 * 3 + 1 = 10, which
        // holds 20230731.
        a->codeCount = 5;
        a->valueCount = 3;
        a->codes = "AEFEEFQYLEDLESL";
        a->dates = {20230501, 20230801, 20231101};
        // The table holds 32-bit words, so prices go in as their bit patterns while dates,
        // quarters and flags go in as plain integers.
        auto f = [](float v) { return std::bit_cast<uint32_t>(v); };
        a->values = {f(0.45f), f(0.40f), f(0.50f),   // actual
                     f(0.40f), f(0.45f), f(0.30f),   // estimate
                     20231, 20232, 20233,             // year x 10 + quarter
                     20230428, 20230731, 20231030,    // report dates
                     1, 1, 0};                        // estimate flags
        // The table entry takes ownership of the array here.
        out->m_table[1].reset(a);
        return 1;
    }
    int historyLoads = 0;
};

class ChartEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearTradingCalendar();
        saved_ = g_chartMacro;
        for (int tf = 0; tf < kTimeFrames; ++tf) {
            g_chartMacro.m_arrays[tf].clear();
            g_chartMacro.m_views[tf].clear();
        }
    }
    void TearDown() override { g_chartMacro = saved_; }
    CChartMacro saved_;
};

TEST_F(ChartEventsTest, EarningsReportsBecomeAnnotationsNewestFirst) {
    FakeData data;
    CChartEventCache cache;
    LoadChartEventsInto(data, cache, "EARN");
    ASSERT_EQ(cache.symbol, "EARN");
    std::vector<const CAnnotation*> earnings;
    // Climax bars share the list, so the reports are picked out by category before they are
    // counted.
    for (const auto& a : cache.events)
        if (a->m_category == 1) earnings.push_back(a.get());
    ASSERT_EQ(earnings.size(), 3u);
    EXPECT_EQ(earnings[0]->m_date, 20231030);
    // The percentage is cut, not rounded: (0.50 - 0.30) / 0.30 is 66.7% and prints as +66. The
    // quarter 20233 prints as 3Q 23.
    EXPECT_EQ(earnings[0]->m_text, "3Q 23 Earnings $0.50/shr.\nFirst Call est. $0.30/shr. +66%");
    // The flag outranks the comparison: this report beats its estimate, yet does not get the 19 of
    // the flagged beat below.
    EXPECT_EQ(earnings[0]->m_bitmap, 18);  // no estimate flag
    EXPECT_EQ(earnings[1]->m_text, "2Q 23 Earnings $0.40/shr.\nFirst Call est. $0.45/shr. -11%");
    EXPECT_EQ(earnings[1]->m_bitmap, 22);
    EXPECT_EQ(earnings[2]->m_text, "1Q 23 Earnings $0.45/shr.\nFirst Call est. $0.40/shr. +12%");
    EXPECT_EQ(earnings[2]->m_bitmap, 19);
    EXPECT_EQ(earnings[2]->m_localUser, CKestroLocal::kPublisherUser);
    EXPECT_EQ(std::memcmp(earnings[2]->m_ownerKey, CKestroLocal::kPublisherKey, 3), 0);
    EXPECT_EQ(earnings[2]->m_owner, 0);  // the publisher's key is no server user
    EXPECT_EQ(earnings[2]->m_access, 1);
    // The order holds over the whole list, climax bars included; equal dates may stand side by
    // side.
    for (std::size_t i = 1; i < cache.events.size(); ++i) EXPECT_GE(cache.events[i - 1]->m_date, cache.events[i]->m_date);
    EXPECT_TRUE(cache.chart->m_climaxDone);
}

TEST_F(ChartEventsTest, TheSameSymbolAgainDoesNoWork) {
    FakeData data;
    CChartEventCache cache;
    LoadChartEventsInto(data, cache, "EARN");
    const std::size_t events = cache.events.size();
    const CChartData* chart = cache.chart.get();
    LoadChartEventsInto(data, cache, "EARN");
    EXPECT_EQ(data.historyLoads, 1);
    EXPECT_EQ(cache.builds, 1);
    EXPECT_EQ(cache.events.size(), events);
    // The same address shows that the chart object was kept, not replaced by an equal one.
    EXPECT_EQ(cache.chart.get(), chart);
    // another symbol rebuilds; one without history leaves the cache empty
    LoadChartEventsInto(data, cache, "NONE");
    EXPECT_EQ(data.historyLoads, 2);
    EXPECT_TRUE(cache.symbol.empty());
    EXPECT_TRUE(cache.events.empty());
    // The failed load cleared the symbol, so "EARN" no longer matches the cache and has to be
    // loaded a third time.
    LoadChartEventsInto(data, cache, "EARN");
    EXPECT_EQ(data.historyLoads, 3);
    EXPECT_EQ(cache.events.size(), events);
}

}  // namespace
