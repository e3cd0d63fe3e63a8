// The local trendline store: append, newest-first read, deleted records,
// the index rebuilt from the data, and the import of older trendlines.
#include "shell/KestroConfig.h"
#include "data/KestroLocal.h"
#include "platform/base/Prompt.h"
#include "tests/data/support/DataFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace data_test;
using Strings = std::vector<std::string>;

namespace {

Strings Notes(CKestroData& d, const char* symbol) {
    CTrendlineList lines;
    d.LoadTrendlines(symbol, &lines);
    Strings out;
    for (const auto& l : lines) out.push_back(l->m_note);
    return out;
}

class TrendStore : public ::testing::Test {
protected:
    void SetUp() override { UseScratchProfile(); }
};

TEST_F(TrendStore, AppendReadNewestFirstAndRebuildTheIndex) {
    const std::string dir = ScratchDir("trend-append");
    CKestroData d;
    d.SetDataPath(dir.c_str());
    EXPECT_EQ(d.TrendSymbolCount(), 0u);
    for (const char* note : {"one", "two", "three"}) {
        CTrendline line;
        line.m_symbol = "IBM";
        line.m_note = note;
        line.m_startPrice = 1.5f;
        ASSERT_EQ(d.AppendTrendline(&line), 1);
    }
    CTrendline other;
    other.m_symbol = "MSFT";
    ASSERT_EQ(d.AppendTrendline(&other), 1);
    EXPECT_EQ(other.m_localRecord, 66 * 3 + 3 + 3 + 5);
    EXPECT_EQ(Notes(d, "IBM"), (Strings{"three", "two", "one"}));
    const TREND_INDEX_ENTRY* e = d.FindTrendEntry("MSFT");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->count, 1);
    EXPECT_EQ(e->entryPos, 44);

    // The first record of a symbol chains to -1; Trend.idx has the header and
    // one entry per symbol.
    const std::string dat = ReadFile(dir + "Trend.dat");
    EXPECT_EQ(pv::data::GetI32(dat.data() + 62), -1);
    const std::string idx = ReadFile(dir + "Trend.idx");
    ASSERT_EQ(idx.size(), 66u);
    EXPECT_EQ(pv::data::GetI32(idx.data() + 16), -1);
    EXPECT_EQ(pv::data::GetU16(idx.data() + 22 + 20), 3);

    // Mark the middle IBM record deleted: two come back, the count stays 3.
    std::string marked = dat;
    pv::data::PutI32(&marked[66 + 3], 1);
    WriteFile(dir + "Trend.dat", marked);
    EXPECT_EQ(Notes(d, "IBM"), (Strings{"three", "one"}));
    EXPECT_EQ(d.FindTrendEntry("IBM")->count, 3);

    // Without Trend.idx the index is rebuilt from Trend.dat, notes included.
    std::filesystem::remove(dir + "Trend.idx");
    CKestroData rebuilt;
    rebuilt.SetDataPath(dir.c_str());
    EXPECT_EQ(rebuilt.FindTrendEntry("IBM")->count, 3);
    EXPECT_EQ(Notes(rebuilt, "IBM"), (Strings{"three", "one"}));
    EXPECT_EQ(ReadFile(dir + "Trend.idx"), idx);
}

// A save killed between a record and its note left a torn record in the
// middle of Trend.dat, and later saves went on after it. Without Trend.idx
// the rebuild skips the torn record and keeps every record after it (and
// the index it writes keeps them too).
TEST_F(TrendStore, RebuildSkipsATornRecordAndKeepsTheRest) {
    const std::string dir = ScratchDir("trend-torn");
    const auto append = [&](const char* symbol, const char* note) {
        CKestroData d;
        d.SetDataPath(dir.c_str());
        CTrendline line;
        line.m_symbol = symbol;
        line.m_note = note;
        ASSERT_EQ(d.AppendTrendline(&line), 1);
    };
    append("IBM", "one");
    append("MSFT", "first");
    {
        // The torn one: its record says 40 note bytes, 5 arrived.
        CTrendline torn;
        torn.m_symbol = "IBM";
        torn.m_note = std::string(40, 'n');
        unsigned char rec[CTrendline::kRecordSize];
        torn.ToRecord(rec);
        pv::data::PutI32(rec + 62, 0);
        std::string dat = ReadFile(dir + "Trend.dat");
        dat.append(reinterpret_cast<const char*>(rec), sizeof rec);
        dat += "nnnnn";
        WriteFile(dir + "Trend.dat", dat);
    }
    append("IBM", "two");
    append("AAPL", "a");
    append("MSFT", "second");
    // A record cut inside its first bytes at the very end is left out too.
    {
        std::string dat = ReadFile(dir + "Trend.dat");
        WriteFile(dir + "Trend.dat", dat + dat.substr(0, 30));
    }

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);  // 1: from the index the rebuild wrote
        if (round == 0) std::filesystem::remove(dir + "Trend.idx");
        CKestroData d;
        d.SetDataPath(dir.c_str());
        EXPECT_EQ(Notes(d, "IBM"), (Strings{"two", "one"}));
        EXPECT_EQ(Notes(d, "MSFT"), (Strings{"second", "first"}));
        EXPECT_EQ(Notes(d, "AAPL"), (Strings{"a"}));
        EXPECT_EQ(d.FindTrendEntry("IBM")->count, 2);
    }
}

TEST_F(TrendStore, AnEmptyDataFileGivesNoIndexAndAppendsStillWork) {
    const std::string dir = ScratchDir("trend-empty");
    WriteFile(dir + "Trend.dat", "");
    CKestroData d;
    d.SetDataPath(dir.c_str());
    EXPECT_EQ(d.TrendSymbolCount(), 0u);
    EXPECT_FALSE(std::filesystem::exists(dir + "Trend.idx"));
    CTrendline line;
    line.m_symbol = "IBM";
    EXPECT_EQ(d.AppendTrendline(&line), 1);
    EXPECT_EQ(Notes(d, "IBM").size(), 1u);
    EXPECT_EQ(d.AppendTrendline(nullptr), 0);
}

TEST_F(TrendStore, ImportTakesTheUsersRecordsAndHonoursRetractions) {
    const std::string src = WriteDataFolder("trend-import", R"({"securities": [{"symbol": "IBM"}],
     "legacy": [
      {"file": 7, "kind": 7, "symbols": ["IBM"], "user": 1, "number": 10, "note": "mine", "flags": 3,
       "start": 20240102, "end": 20240105, "startValue": 10.0, "endValue": 12.0, "created": 20240105},
      {"file": 7, "kind": 7, "symbols": ["IBM"], "user": 2, "number": 11, "note": "theirs"},
      {"file": 7, "kind": 7, "symbols": ["MSFT"], "user": 1, "number": 12, "note": "retracted"},
      {"file": 7, "kind": 7, "symbols": ["AVERYLONGSYMBOLNAME"], "user": 1, "number": 14, "note": "too long"},
      {"file": 7, "kind": 1, "symbols": ["MSFT"], "user": 1, "number": 13, "first": 12, "last": 12}]})");
    const std::string dir = ScratchDir("trend-import-into");
    CKestroData d;
    d.SetDataPath(dir.c_str());
    EXPECT_EQ(d.ImportLegacyTrendlines(src.c_str(), 0, 1), 1);
    CTrendlineList lines;
    ASSERT_EQ(d.LoadTrendlines("IBM", &lines), 1);
    EXPECT_EQ(lines[0]->m_note, "mine");
    EXPECT_FLOAT_EQ(lines[0]->m_startPrice, 10.0f);
    EXPECT_EQ(lines[0]->m_startDay.GetYmd(), 20240102);
    EXPECT_EQ(lines[0]->m_scale, 1);
    EXPECT_EQ(lines[0]->m_extend, 1);
    EXPECT_EQ(Notes(d, "MSFT"), Strings{});

    CKestroData all;
    all.SetDataPath(ScratchDir("trend-import-all").c_str());
    EXPECT_EQ(all.ImportLegacyTrendlines(src.c_str(), 1, 0), 2);
    EXPECT_EQ(Notes(all, "IBM"), (Strings{"mine", "theirs"}));
}

TEST_F(TrendStore, DamagedStoreFilesAreRefusedWithoutACrash) {
    const std::string dir = ScratchDir("trend-damaged");
    {
        CKestroData d;
        d.SetDataPath(dir.c_str());
        for (const char* s : {"IBM", "MSFT", "IBM"}) {
            CTrendline line;
            line.m_symbol = s;
            line.m_note = "note";
            d.AppendTrendline(&line);
        }
    }
    for (const char* name : {"Trend.dat", "Trend.idx"}) {
        ForEachDamagedCopy(dir + name, [&] {
            CKestroData d;
            d.SetDataPath(dir.c_str());
            EXPECT_LE(Notes(d, "IBM").size(), 2u);
            Notes(d, "MSFT");
        });
    }
    const std::string src = WriteDataFolder("trend-import-damaged", R"({"securities": [{"symbol": "IBM"}],
     "legacy": [{"file": 7, "kind": 7, "symbols": ["IBM"], "user": 1, "number": 10, "note": "n"},
                {"file": 7, "kind": 1, "symbols": ["IBM"], "user": 1, "number": 11, "first": 1, "last": 2}]})");
    ForEachDamagedCopy(src + "DATAFILE.007", [&] {
        CKestroData d;
        d.SetDataPath(ScratchDir("trend-import-damaged-into").c_str());
        EXPECT_LE(d.ImportLegacyTrendlines(src.c_str(), 1, 0), 1);
    });
}

} // namespace
