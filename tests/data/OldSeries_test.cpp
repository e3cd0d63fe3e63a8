// Old series and variant records: day numbers, generated dates, the merge
// rule, earnings, variants and their split adjustment, weekly and monthly
// folding.
#include "data/KestroBlock.h"
#include "data/KestroLocal.h"
#include "server/PriceHistory.h"
#include "store/OldTArrays.h"
#include "store/OldVariant.h"
#include "tests/data/support/DataFixtures.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace data_test;

namespace {

using OldSeries = LocalStoreTest;

TEST_F(OldSeries, DayNumbersOfTheStore) {
    EXPECT_EQ(YmdToDayNumber(19000101), 36526);
    EXPECT_EQ(DayNumberToYmd(36526), 19000101);
    EXPECT_EQ(DayNumberToYmd(36526 + 59), 19000229);  // 1900 is a leap year here
    EXPECT_EQ(YmdToDayNumber(18000101), 1);
    EXPECT_EQ(YmdToDayNumber(980315), YmdToDayNumber(19980315));
    EXPECT_EQ(YmdToDayNumber(30315), YmdToDayNumber(20030315));
    EXPECT_EQ(YmdToDayNumber(19981315), 0);
    EXPECT_EQ(YmdToDayNumber(19980300), 0);
    EXPECT_EQ(DayNumberToYmd(0), 0);
    for (int d : {19991231, 20000229, 20240105, 19000301})
        EXPECT_EQ(DayNumberToYmd(YmdToDayNumber(d)), d) << d;
    EXPECT_EQ(YmdToDayNumber(20000301) - YmdToDayNumber(20000228), 2);
}

TEST_F(OldSeries, GeneratedDates) {
    int32_t out[3];
    COldTArrays::GenerateDates(out, 20000331, 2, 3);
    EXPECT_EQ(out[1], 20000228);
    EXPECT_EQ(out[0], 20000131);
    COldTArrays::GenerateDates(out, 19992, 1, 3);
    EXPECT_EQ(out[1], 19991);
    EXPECT_EQ(out[0], 19984);
    COldTArrays::GenerateDates(out, 20240105, 3, 3);
    EXPECT_EQ(out[1], 20231229);
    EXPECT_EQ(out[0], 20231222);
    COldTArrays::GenerateDates(out, 20240105, 0, 2);
    EXPECT_EQ(out[0], 20230105);

    // Damaged newest dates: a month beyond December counts as December; a
    // date no form holds gives no dates (and no overflow).
    COldTArrays::GenerateDates(out, 20241431, 2, 3);
    EXPECT_EQ(out[1], 20241231);
    EXPECT_EQ(out[0], 20241130);
    for (int spacing = 0; spacing <= 4; ++spacing) {
        COldTArrays::GenerateDates(out, -2147480000, spacing, 3);
        EXPECT_EQ(out[0], 0) << spacing;
        EXPECT_EQ(out[2], 0) << spacing;
    }
    // Far-future weekly dates are worked out at once, not year by year.
    EXPECT_EQ(DayNumberToYmd(YmdToDayNumber(99991231)), 99991231);
    COldTArrays::GenerateDates(out, 99991231, 3, 3);
    EXPECT_EQ(out[1], 99991224);
}

const char* kSeries = R"({"indexVersion": 1, "layout": 2, "barCount": 8,
 "securities": [{"symbol": "IBM", "date": 20240110,
   "bars": [[10,11,9,10,100],[10,12,9,11,100],[11,13,10,12,100],[12,14,11,13,100],[13,15,12,14,100],
            [14,16,13,15,200],[15,17,14,16,200],[16,18,15,17,200]]}],
 "legacy": [
  {"file": 12, "kind": 12, "symbols": ["IBM"], "user": 1, "spacing": 3, "codes": ["cli", "hii"],
   "dates": [20231215, 20231222], "values": [[1.0, 2.0], [5.0, 6.0]]},
  {"file": 12, "kind": 12, "symbols": ["IBM"], "user": 1, "spacing": 3, "codes": ["cli", "loi"],
   "dates": [20231222, 20231229], "values": [[0.0, 3.0], [7.0, 8.0]]},
  {"file": 11, "kind": 12, "symbols": ["IBM"], "user": 1, "spacing": 1,
   "codes": ["AEF", "EEF", "QYL", "EDL", "ESL"], "ints": ["QYL", "EDL", "ESL"], "newest": 20234,
   "values": [[0.40, 0.45], [0.45, 0.40], [0, 20234], [20230101, 20240101], [1, 1]]},
  {"file": 12, "kind": 12, "symbols": ["IBM"], "user": 2, "spacing": 0, "codes": ["HID"],
   "dates": [20230101], "values": [[1.0]]},
  {"file": 20, "kind": 13, "symbols": ["IBM"], "user": 1,
   "entries": [["MPD", 10, "older"], ["XTX", 5, "abc"], ["ONE", -5, 7]]},
  {"file": 20, "kind": 13, "symbols": ["IBM"], "user": 1,
   "entries": [["MPD", 10, "1/5/2024"], ["MQD", -2, 40.0], ["NBD", -2, 10.0], ["MRD", -2, 10.0]]},
  {"file": 3, "kind": 12, "symbols": ["IBM"], "user": 1, "spacing": 3, "codes": ["cli", "hii", "loi", "voi"],
   "dates": [20231229, 20240105], "values": [[2.0, 3.0], [2.5, 3.5], [1.5, 2.5], [300, 300]]}]})";

// Opens the data folder `dir` in `local` and loads IBM's history into
// `block`; false when either step failed.
bool LoadIbm(CKestroLocal& local, const std::string& dir, CKestroBlock& block) {
    return local.OpenFolder(dir) == 1 && local.LoadHistoryDefault("IBM", &block, -1) == 1;
}

TEST_F(OldSeries, LoadMergesRecordsNewestFirst) {
    const std::string dir = WriteDataFolder("series", kSeries);
    CKestroLocal local;
    CKestroBlock block;
    ASSERT_TRUE(LoadIbm(local, dir, block));
    COldTArrays old;
    ASSERT_EQ(local.LoadOldSeries(block.m_oldRecordDir, &old), 1);
    // Weekly: the newer record's 0.0 is filled from the older one.
    ASSERT_EQ(old.GetSeriesLength(3), 3);
    int dates[3];
    EXPECT_EQ(old.GetSeries(3, dates, 3), 3);
    EXPECT_EQ(dates[0], 20231215);
    EXPECT_EQ(dates[2], 20231229);
    float cli[3];
    ASSERT_EQ(old.GetNamedSeries("CLI", 3, cli, 3), 3);  // any case
    EXPECT_FLOAT_EQ(cli[0], 1.0f);
    EXPECT_FLOAT_EQ(cli[1], 2.0f);
    EXPECT_FLOAT_EQ(cli[2], 3.0f);
    EXPECT_EQ(old.HasNamedSeries("loi", 3), 3);
    EXPECT_EQ(old.HasNamedSeries("hii", 3), 3);
    EXPECT_EQ(old.GetNamedSeries("cli", 3, cli, 2), 2);  // the newest two
    EXPECT_FLOAT_EQ(cli[0], 2.0f);
    // User 2's record is not visible to user 1.
    EXPECT_EQ(old.GetSeriesLength(0), 0);

    float actual[4], estimate[4];
    int date[4], flag[4], label[4];
    ASSERT_EQ(old.GetEarningsSeries(actual, estimate, date, flag, label, 4), 1);  // label 0 skipped
    EXPECT_EQ(label[0], 20234);
    EXPECT_EQ(date[0], 20240101);
    EXPECT_FLOAT_EQ(actual[0], 0.45f);

    COldTArrays kind11;
    EXPECT_EQ(local.LoadOldKind11(block.m_oldRecordDir, &kind11), 1);
    EXPECT_EQ(kind11.GetSeriesLength(3), 0);
    EXPECT_EQ(kind11.GetSeriesLength(1), 2);
}

TEST_F(OldSeries, VariantsNewestWinsAndSplitAdjustment) {
    const std::string dir = WriteDataFolder("variants", kSeries);
    CKestroLocal local;
    CKestroBlock block;
    ASSERT_TRUE(LoadIbm(local, dir, block));
    COldVariant v;
    // "1/5/2024" is 3 trading days before the last bar: bar 4, close 14 < 40.
    ASSERT_EQ(local.GetVariantValue(block.m_oldRecordDir, &v, &block), 1);
    EXPECT_EQ(v.GetText("MPD"), "1/5/2024");
    EXPECT_EQ(v.GetText("xtx"), "abc");
    int word = 0;
    ASSERT_EQ(v.GetValue("NBD", &word), 1);
    float f;
    std::memcpy(&f, &word, 4);
    EXPECT_FLOAT_EQ(f, 10.0f * 14.0f / 40.0f);
    ASSERT_EQ(v.GetValue("MRD", &word), 1);
    std::memcpy(&f, &word, 4);
    EXPECT_FLOAT_EQ(f, 10.0f / (14.0f / 40.0f));
    EXPECT_EQ(v.GetValue("NON", &word), 0);

    COldVariant copy;
    copy.CopyFrom(v);
    copy.ScaleValues(0.5);
    ASSERT_EQ(copy.GetValue("NBD", &word), 1);
    std::memcpy(&f, &word, 4);
    EXPECT_FLOAT_EQ(f, 10.0f * 14.0f / 40.0f * 0.5f);
    EXPECT_EQ(v.GetCount(), copy.GetCount());
}

TEST_F(OldSeries, WeeklyAndMonthlyFolding) {
    const std::string dir = WriteDataFolder("folding", kSeries);
    CKestroLocal local;
    CKestroBlock block;
    ASSERT_TRUE(LoadIbm(local, dir, block));
    ASSERT_EQ(block.GetBarCount(), 8);
    INTERVAL_BAR weekly[6], monthly[2];
    EXPECT_EQ(local.CompareValueSeries(&block, weekly, 6, monthly, 2), 1);
    // The last bar is Wednesday 10 January: the newest week is Monday to
    // Wednesday (bars 5 to 7), its open the close before Monday.
    EXPECT_FLOAT_EQ(weekly[5].open, 14);
    EXPECT_FLOAT_EQ(weekly[5].high, 18);
    EXPECT_FLOAT_EQ(weekly[5].low, 13);
    EXPECT_FLOAT_EQ(weekly[5].close, 17);
    EXPECT_FLOAT_EQ(weekly[5].volume, 600);
    // The old weekly series, rescaled to the close of its newest week (14 on
    // 5 January), fills the weeks before; the newest old week stays.
    EXPECT_FLOAT_EQ(weekly[4].close, 14.0f);
    EXPECT_NEAR(weekly[4].volume, 300.0f * 3.0f / 14.0f, 1e-3);
    EXPECT_NEAR(weekly[3].close, 2.0f * 14.0f / 3.0f, 1e-4);
    EXPECT_NEAR(weekly[3].open, 2.0f * 14.0f / 3.0f, 1e-4);
    EXPECT_FLOAT_EQ(weekly[2].close, 0.0f);
    EXPECT_FLOAT_EQ(monthly[1].close, 17);
    EXPECT_FLOAT_EQ(monthly[1].volume, 1100);
}

TEST_F(OldSeries, DamagedSeriesRecordsAreRefusedWithoutACrash) {
    const std::string dir = WriteDataFolder("series-damaged", kSeries);
    // What the whole files give.
    int whole[COldTArrays::kArrays] = {};
    {
        CKestroLocal local;
        CKestroBlock block;
        ASSERT_TRUE(LoadIbm(local, dir, block));
        COldTArrays old;
        ASSERT_EQ(local.LoadOldSeries(block.m_oldRecordDir, &old), 1);
        for (int a = 0; a < COldTArrays::kArrays; ++a) whole[a] = old.GetSeriesLength(a);
    }
    for (const std::string name : {"DATAFILE.012", "DATAFILE.020", "DBINDEX.012"}) {
        SCOPED_TRACE(name);
        ForEachDamagedCopy(dir + name, [&](bool cut) {
            const bool empty = ReadFile(dir + name).empty();
            CKestroLocal local;
            local.OpenFolder(dir);
            CKestroBlock block;
            if (!local.LoadHistoryDefault("IBM", &block, -1)) return;
            COldTArrays old;
            local.LoadOldSeries(block.m_oldRecordDir, &old);
            COldVariant v;
            const int variant = local.GetVariantValue(block.m_oldRecordDir, &v, &block);
            INTERVAL_BAR weekly[4];
            local.CompareValueSeries(&block, weekly, 4, nullptr, 0);
            if (!cut) return;
            // A record cut short is refused: a cut file gives no more than the
            // records it still holds whole, and an empty one nothing at all.
            if (name == "DATAFILE.020") {
                EXPECT_LE(v.GetCount(), 7);
                if (empty) {
                    EXPECT_EQ(variant, 0);
                    EXPECT_EQ(v.GetCount(), 0);
                }
                return;
            }
            for (int a = 0; a < COldTArrays::kArrays; ++a) EXPECT_LE(old.GetSeriesLength(a), whole[a]) << a;
            // The weekly series come from this file's records alone; the
            // earnings (file 11) stay.
            if (empty) {
                EXPECT_EQ(old.GetSeriesLength(3), 0);
                EXPECT_EQ(old.GetSeriesLength(1), whole[1]);
            }
        });
    }
}

} // namespace
