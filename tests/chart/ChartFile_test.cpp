// The chart document file: written and read back byte for byte; short,
// damaged and over-counted streams refused with the chart as it was.
#include "chart/KestroChart.h"
#include "platform/base/Archive.h"
#include "tests/chart/support/ChartFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

using chart_test::MakeChart;

namespace {

std::string Write(const CKestroChart& chart) {
    pv::ArchiveWriter ar;
    chart.Serialize(ar);
    return ar.Take();
}

class ChartFileTest : public ::testing::Test {
protected:
    chart_test::ChartScope scope;
};

TEST_F(ChartFileTest, RoundTripIsByteIdentical) {
    auto chart = MakeChart(400, 20240315);
    chart->m_storedWord = 77;
    chart->m_data.m_webAddress = "www.example.invalid";
    auto line = std::make_unique<CTrendline>();
    line->m_symbol = "TEST";
    line->m_startPrice = 12.5f;
    line->m_note = "support";
    chart->m_data.m_trendlines.push_back(std::move(line));
    PNF_CHART pnf;
    pnf.columnCount = 2;
    pnf.columns = {PNF_ENTRY{10, 5000, 0}, PNF_ENTRY{14, 5010, 0}};
    chart->m_data.m_pnfCharts[0].push_back(pnf);
    chart->m_data.m_pnfCharts[1].push_back(PNF_CHART{});  // a record without columns
    const std::string bytes = Write(*chart);

    CKestroChart copy;
    pv::ArchiveReader ar(bytes);
    ASSERT_TRUE(copy.Serialize(ar)) << copy.LastError();
    EXPECT_TRUE(ar.AtEnd());
    EXPECT_EQ(Write(copy), bytes);
    EXPECT_EQ(copy.m_symbol, "TEST");
    EXPECT_EQ(copy.m_storedWord, 77);
    EXPECT_EQ(copy.GetBarCount(TF_DAILY), chart->GetBarCount(TF_DAILY));
    ASSERT_EQ(copy.GetTrendlineCount(), 1);
    EXPECT_EQ(copy.GetTrendline(0)->m_note, "support");
    EXPECT_EQ(copy.m_data.m_pnfCharts[1].back().columns.size(), 0u);
    EXPECT_EQ(copy.m_data.m_pnfCharts[0].back().columns, chart->m_data.m_pnfCharts[0].back().columns);
    // reading into a chart that holds trendlines does not pile them up
    pv::ArchiveReader again(bytes);
    ASSERT_TRUE(copy.Serialize(again));
    EXPECT_EQ(copy.GetTrendlineCount(), 1);
}

TEST_F(ChartFileTest, DamagedFilesAreRefusedAndTheChartStays) {
    auto chart = MakeChart(300, 20240315);
    const std::string bytes = Write(*chart);
    auto target = MakeChart(200, 20230601);
    const std::string before = Write(*target);

    auto refuse = [&](const std::string& damaged, const char* what) {
        pv::ArchiveReader ar(damaged);
        EXPECT_FALSE(target->Serialize(ar)) << what;
        EXPECT_EQ(target->LastError(), "damaged chart file") << what;
        EXPECT_EQ(Write(*target), before) << what;
    };
    // cut short anywhere
    for (size_t cut : {size_t{3}, bytes.size() / 3, bytes.size() / 2, bytes.size() - 1})
        refuse(bytes.substr(0, cut), "short");
    // the daily bar count of the file (after the chart block and the header of
    // the chart data) made huge, then negative
    pv::ArchiveWriter head;
    head.WriteString("TEST");
    const size_t chartBlock = head.Size() + 5 * 4;
    size_t pos = chartBlock + 4 + 1 + std::strlen("TEST") + 12 + 2;
    const uint16_t serials = static_cast<uint16_t>(static_cast<unsigned char>(bytes[pos]) |
                                                   (static_cast<unsigned char>(bytes[pos + 1]) << 8));
    pos += 2 + serials * 2;
    const uint16_t dates = static_cast<uint16_t>(static_cast<unsigned char>(bytes[pos]) |
                                                 (static_cast<unsigned char>(bytes[pos + 1]) << 8));
    pos += 2 + dates * 4;
    for (int32_t bad : {1 << 30, -5, 1301}) {
        std::string damaged = bytes;
        std::memcpy(&damaged[pos], &bad, 4);
        refuse(damaged, "bar count");
    }
    // an older stream (the chart block alone) is refused as well
    refuse(bytes.substr(0, chartBlock), "older");
}

// The daily dates a security record from the server carries, one a bar.
void WithDates(CKestroChart& chart) {
    CChartData& d = chart.m_data;
    d.m_dailyDates.clear();
    for (std::uint16_t serial : d.m_daySerials) {
        CKestroDay day;
        d.m_dailyDates.push_back(static_cast<std::uint32_t>(day.SetSerial(serial).GetYmd()));
    }
}

// A stream whose counts hold but whose bars cannot be: dates out of order,
// a price that is no number, a symbol against the symbol rule. Each is
// refused and the chart stays as it was; what the program wrote passes.
TEST_F(ChartFileTest, BarsOutOfOrderOrNotFiniteAreRefused) {
    auto target = MakeChart(200, 20230601);
    const std::string before = Write(*target);
    struct Case {
        const char* what;
        std::function<void(CChartData&, std::string&)> damage;
    } cases[] = {
        {"dates swapped",
         [](CChartData& d, std::string&) { std::swap(d.m_dailyDates[10], d.m_dailyDates[11]); }},
        {"date repeated", [](CChartData& d, std::string&) { d.m_dailyDates[20] = d.m_dailyDates[19]; }},
        {"serials swapped",
         [](CChartData& d, std::string&) { std::swap(d.m_daySerials[5], d.m_daySerials[6]); }},
        {"close NaN", [](CChartData& d, std::string&) { d.m_base[0][0].values[3] = std::nanf(""); }},
        {"high infinite", [](CChartData& d, std::string&) { d.m_base[0][2].values[7] = INFINITY; }},
        {"weekly volume", [](CChartData& d, std::string&) { d.m_base[1][4].values[0] = -INFINITY; }},
        {"symbol", [](CChartData&, std::string& symbol) { symbol = "ZEL~OLBE~KALF"; }},
    };
    for (const Case& c : cases) {
        auto chart = MakeChart(300, 20240315);
        WithDates(*chart);
        ASSERT_GT(chart->m_data.m_dailyDates.size(), 20u);
        ASSERT_GT(chart->m_data.m_base[1][4].values.size(), 0u);
        c.damage(chart->m_data, chart->m_symbol);
        const std::string bytes = Write(*chart);
        pv::ArchiveReader ar(bytes);
        EXPECT_FALSE(target->Serialize(ar)) << c.what;
        EXPECT_EQ(target->LastError(), "damaged chart file") << c.what;
        EXPECT_EQ(Write(*target), before) << c.what;
    }
    // 200 bytes of the daily dates changed: years out of order.
    auto chart = MakeChart(300, 20240315);
    WithDates(*chart);
    {
        // What the program wrote reads.
        const std::string sound = Write(*chart);
        pv::ArchiveReader ar(sound);
        auto copy = MakeChart(10, 20230601);
        EXPECT_TRUE(copy->Serialize(ar));
    }
    std::string bytes = Write(*chart);
    const std::string dates(reinterpret_cast<const char*>(chart->m_data.m_dailyDates.data()), 4 * 60);
    const std::size_t at = bytes.find(dates);
    ASSERT_NE(at, std::string::npos);
    for (std::size_t i = 0; i < 200; ++i)
        bytes[at + i + 3] = static_cast<char>(bytes[at + i + 3] ^ (0x5a + i));
    pv::ArchiveReader ar(bytes);
    EXPECT_FALSE(target->Serialize(ar));
    EXPECT_EQ(Write(*target), before);
}

TEST_F(ChartFileTest, QuoteRecordOfAnEmptyFrameIsEmpty) {
    CKestroChart chart;
    chart.m_symbol = "ZEL";
    for (int& n : chart.m_data.m_barCount) n = 0;
    CHART_QUOTE_RECORD q;
    ASSERT_EQ(chart.GetQuoteRecord(TF_DAILY, 5, &q), 1);
    EXPECT_STREQ(q.symbol, "ZEL");
    EXPECT_EQ(q.date, 0);
    EXPECT_EQ(q.close, 0);
    CHART_BAR_VALUES v;
    ASSERT_EQ(chart.GetBarValues(TF_WEEKLY, -3, &v), 1);
    EXPECT_EQ(v.close, 0);
    // on a loaded chart the record clamps the bar and carries split and gap flags
    auto loaded = MakeChart(300, 20240315);
    const int n = loaded->GetBarCount(TF_DAILY);
    ASSERT_EQ(loaded->GetQuoteRecord(TF_DAILY, n + 10, &q), 1);
    EXPECT_EQ(q.date, 20240315);
    EXPECT_FLOAT_EQ(q.close, loaded->GetSeries(TF_DAILY, SLOT_CLOSE)[n - 1]);
    EXPECT_EQ(q.gapFilled, loaded->m_data.m_gapFilled ? 1 : 0);
    ASSERT_EQ(loaded->GetBarValues(TF_DAILY, 0, &v), 1);
    EXPECT_EQ(v.netChange, 0);
    EXPECT_EQ(v.percentChange, 0);
}

} // namespace
