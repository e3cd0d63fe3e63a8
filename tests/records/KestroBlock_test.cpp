/*
 * Checks CKestroBlock without a server: reading price files in two layouts, repairing raw bars,
 * serving series and dates, building point and figure columns, merging live quotes and older dated
 * series, and archiving. Most tests fill a block by hand through Fill or SetBars and then call one
 * operation, so the vectors, the counts and the last date must agree before the call. The layout,
 * today's date and the trading calendar are globals that the fixture resets around each test. In
 * GetValue, field 0 is the close, 1 the high, 2 the low, 3 the volume, 4 the change from the
 * previous close and 5 the open.
 */
#include "data/KestroBlock.h"
#include "platform/base/Archive.h"
#include "support/RecordFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using records_test::ScratchDir;
using records_test::WritePriceFile;

class KestroBlockTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearTradingCalendar();
        // A block takes its version and slot count from this global when it is constructed, so a
        // test that wants another layout must set it before creating the block.
        g_priceRecordLayout = PriceRecordLayout{};
        CKestroDay::SetToday(0);
    }
    void TearDown() override {
        g_priceRecordLayout = PriceRecordLayout{};
        CKestroDay::SetToday(0);
        ClearTradingCalendar();
    }
};

// A record of `closes` with high = close + 1, low = close - 1, open = close,
// volume = 10 x (i + 1), its newest bar on `lastYmd`.
void Fill(CKestroBlock& b, const std::vector<float>& closes, int lastYmd) {
    b.FreeBars();
    // Only the series vectors, the counts and the last date are set here. Tests that also need raw
    // bars, a slot count or bar dates must set them after this call, and the vectors' size must
    // match m_barCount.
    const int n = static_cast<int>(closes.size());
    b.m_closes = closes;
    b.m_highs.resize(n);
    b.m_lows.resize(n);
    b.m_opens = closes;
    b.m_volumes.resize(n);
    for (int i = 0; i < n; ++i) {
        b.m_highs[i] = closes[i] + 1;
        b.m_lows[i] = closes[i] - 1;
        b.m_volumes[i] = 10.0f * (i + 1);
    }
    b.m_barCount = n;
    b.m_validBars = n;
    b.m_lastDate = CKestroDay(lastYmd);
}

TEST_F(KestroBlockTest, ReadsVersion2Records) {
    // Version 2 with 10 slots per record; the block created below picks this up as its slot count.
    g_priceRecordLayout = {2, 10};
    const std::string dir = ScratchDir("v2");
    const std::string path = WritePriceFile(dir, R"({"layout": 2, "barCount": 10, "records": [
        {"ticker": "AA", "date": 20070305, "upper": -3, "lower": 25, "bars": [[1,2,0.5,1.5,100]]},
        {"ticker": "IBM", "company": "Intl Business", "cusip": "459200101", "cik": "51143",
         "sequence": "12345678", "pad": " ", "filler": 85, "securityId": 1234, "status": 1,
         "date": 990105, "validBars": 3, "upper": 0, "lower": 51, "exchange": 7, "sharesOut": 1.5,
         "oldDir": [[6, 1000], [7, -2]],
         "bars": [[10,11,9,10.5,500], [10.5,12,10,11,600], [11,11.5,8,9,700]]},
        {"ticker": "Z", "date": 105}]})");
    ASSERT_FALSE(path.empty());

    CKestroBlock b;
    EXPECT_EQ(b.m_slotCount, 10);
    ASSERT_EQ(b.ReadPriceRecord(path.c_str(), 1), 1);
    EXPECT_EQ(b.m_ticker, "IBM");
    EXPECT_EQ(b.m_companyName, "Intl Business");
    EXPECT_EQ(b.m_cusip, "459200101");
    EXPECT_EQ(b.m_cik, "51143");
    EXPECT_EQ(b.m_sequenceNo, "12345678");
    EXPECT_EQ(b.m_securityId, 1234);
    EXPECT_EQ(b.IsFlagSet(), 1);
    // Short dates are widened by century: 990105 becomes 19990105, while 105, which is 00-01-05,
    // becomes 20000105 further down.
    EXPECT_EQ(b.GetLastDateYmd(), 19990105);
    EXPECT_EQ(b.m_validBars, 3);
    // Band percentages of 0, 51 and -3 are refused and replaced by 12, while the 25 of record 0 is
    // kept.
    EXPECT_EQ(b.GetUpperBandPercent(), 12);
    EXPECT_EQ(b.GetLowerBandPercent(), 12);
    EXPECT_EQ(b.m_exchangeCode, 7);
    EXPECT_FLOAT_EQ(b.m_sharesOut, 1.5f);
    EXPECT_EQ(b.m_oldRecordDir[0].fileNumber, 6);
    EXPECT_EQ(b.m_oldRecordDir[0].indexOffset, 1000);
    EXPECT_EQ(b.m_oldRecordDir[1].indexOffset, -2);
    EXPECT_EQ(b.m_oldRecordDir[2].fileNumber, 0);
    ASSERT_EQ(b.GetBarCount(), 10);
    // Index -1 means the newest bar. The record's three bars sit at the end of the 10 slots, at 7,
    // 8 and 9, and the slots before them read 0.
    EXPECT_FLOAT_EQ(b.GetValue(0, -1), 9.0f);
    EXPECT_FLOAT_EQ(b.GetValue(5, 8), 10.5f);
    EXPECT_FLOAT_EQ(b.GetValue(1, 8), 12.0f);
    EXPECT_FLOAT_EQ(b.GetValue(3, 7), 500.0f);
    EXPECT_FLOAT_EQ(b.GetValue(0, 6), 0.0f);
    EXPECT_FLOAT_EQ(b.m_rawBars[9].low, 8.0f);
    // 10 bars less the 3 valid ones.
    EXPECT_EQ(b.GetBarsAfterMark(), 7);
    EXPECT_GT(b.m_columnCount, 0);  // point & figure built on reading

    ASSERT_EQ(b.ReadPriceRecord(path.c_str(), 0), 1);
    EXPECT_EQ(b.GetLastDateYmd(), 20070305);
    EXPECT_EQ(b.GetUpperBandPercent(), 12);
    EXPECT_EQ(b.GetLowerBandPercent(), 25);
    // The factors follow from the percentages: 1 + 12/100 = 1.12 and 1 - 25/100 = 0.75.
    EXPECT_FLOAT_EQ(b.GetUpperBandFactor(), 1.12f);
    EXPECT_FLOAT_EQ(b.GetLowerBandFactor(), 0.75f);
    ASSERT_EQ(b.ReadPriceRecord(path.c_str(), 2), 1);
    EXPECT_EQ(b.GetLastDateYmd(), 20000105);

    // Dates of an earlier fill do not survive a new one.
    b.m_dates.assign(10, 20070301);
    ASSERT_EQ(b.ReadPriceRecord(path.c_str(), 1), 1);
    EXPECT_TRUE(b.m_dates.empty());

    // A failed read must not leave the previous record behind: both the bars and the ticker are
    // emptied.
    EXPECT_EQ(b.ReadPriceRecord((dir + "/missing.dat").c_str(), 0), 0);
    EXPECT_EQ(b.GetBarCount(), 0);
    EXPECT_TRUE(b.m_ticker.empty());
}

TEST_F(KestroBlockTest, ReadsVersion1Records) {
    const std::string dir = ScratchDir("v1");
    // Bars in this layout hold high, low, close and volume but no open. The record also carries
    // its own finished point and figure chart, with its own date.
    const std::string path = WritePriceFile(dir, R"({"layout": 1, "records": [
        {"ticker": "AA"},
        {"ticker": "MSFTX", "company": "Microsoft Corporation   ", "date": 20070302, "validBars": 3,
         "upper": 20, "lower": 0, "status": true, "sharesOut": 2.5, "oldDir": [[6, 77]],
         "block": [1, 2, 3],
         "bars": [[11, 9, 10, 500], [12, 10.5, 11, 600], [10, 8, 9, 700]],
         "pnf": {"date": 20070301, "count": 3, "spare": 5, "step": 20, "value": 2, "top": 50,
                 "bottom": 30, "columns": [[40, 10703], [45, 10703], [41, 10703]]}}]})");
    ASSERT_FALSE(path.empty());
    CKestroBlock b;
    EXPECT_EQ(b.m_recordVersion, 1);
    ASSERT_EQ(b.ReadPriceRecord(path.c_str(), 1), 1);
    EXPECT_EQ(b.m_ticker, "MSFTX");
    EXPECT_EQ(b.m_companyName, "Microsoft Corporation");
    // This layout has no security id, so the field reads -1.
    EXPECT_EQ(b.m_securityId, -1);
    EXPECT_EQ(b.IsFlagSet(), 1);
    EXPECT_EQ(b.GetUpperBandPercent(), 20);
    EXPECT_EQ(b.GetLowerBandPercent(), 12);
    EXPECT_EQ(b.GetLastDateYmd(), 20070302);
    EXPECT_EQ(b.m_blockFlag, 1);
    // GetRawBlock writes into the caller's buffer, which has room for the block's 200 values.
    float block[200];
    b.GetRawBlock(block);
    EXPECT_FLOAT_EQ(block[2], 3.0f);
    ASSERT_EQ(b.GetBarCount(), 550);
    EXPECT_EQ(b.m_slotCount, 550);
    // Opens are made up from the previous close, kept within the bar.
    EXPECT_FLOAT_EQ(b.GetValue(5, 547), 9.0f);
    EXPECT_FLOAT_EQ(b.GetValue(5, 548), 10.5f);
    EXPECT_FLOAT_EQ(b.GetValue(5, 549), 10.0f);
    EXPECT_FLOAT_EQ(b.GetValue(0, 549), 9.0f);
    EXPECT_FLOAT_EQ(b.GetValue(3, 549), 700.0f);
    // The stored chart is kept as read, with its date one day older than the newest bar's.
    EXPECT_EQ(b.m_pnfDate, 20070301);
    EXPECT_EQ(b.m_columnCount, 3);
    EXPECT_EQ(b.m_columnCapacity, 70);
    EXPECT_EQ(b.m_columns[1].box, 45);
    EXPECT_EQ(b.m_columns[2].monthKey, 10703);
    EXPECT_EQ(b.GetBoxSize(), 2);
    EXPECT_EQ(b.m_topBox, 50);
    EXPECT_EQ(b.m_bottomBox, 30);
    EXPECT_EQ(b.m_pnfSpare, 5);
    EXPECT_EQ(b.m_reversal, 3);
    EXPECT_EQ(b.m_oldRecordDir[0].indexOffset, 77);
}

TEST_F(KestroBlockTest, FillGapsRepairsRawBars) {
    CKestroBlock b;
    b.m_rawBars.assign(5, PRICE_FILE_BAR{});
    b.m_slotCount = 5;
    b.m_rawBars[1] = {0, 0, 0, 0, 0};
    // The first real close. Repair can only carry prices forward, so the slots before it have
    // nothing to copy.
    b.m_rawBars[2] = {10, 11, 9, 10, 5};
    b.m_rawBars[3] = {0, 0, 0, 0, -1};        // a missing day
    b.m_rawBars[4] = {0, 20, 15, 16, 3};       // open missing, previous close below the low
    b.FillGaps();
    EXPECT_FLOAT_EQ(b.m_rawBars[1].close, 0.0f);  // before the first close: untouched
    // Bar 3 takes the previous close of 10 for all four prices, and its volume of -1 becomes 0.
    const PRICE_FILE_BAR& g = b.m_rawBars[3];
    EXPECT_FLOAT_EQ(g.close, 10.0f);
    EXPECT_FLOAT_EQ(g.high, 10.0f);
    EXPECT_FLOAT_EQ(g.low, 10.0f);
    EXPECT_FLOAT_EQ(g.open, 10.0f);
    EXPECT_FLOAT_EQ(g.volume, 0.0f);
    // The 10 carried forward lies below this bar's low of 15, so the open is lifted to 15 to stay
    // inside the bar.
    EXPECT_FLOAT_EQ(b.m_rawBars[4].open, 15.0f);
}

TEST_F(KestroBlockTest, SeriesGettersAlignToTheNewestBar) {
    CKestroBlock b;
    Fill(b, {1, 2, 3, 4, 5}, 20070305);
    // The -1 filling shows which elements a getter left untouched.
    std::vector<float> out(15, -1.0f);
    b.GetCloses(out.data(), 0);
    EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 6), (std::vector<float>{1, 2, 3, 4, 5, -1}));
    out.assign(15, -1.0f);
    // A length of 4 asks for the newest four closes, so the oldest is skipped; the 0 used above
    // means all bars.
    b.GetCloses(out.data(), 4);
    EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 5), (std::vector<float>{2, 3, 4, 5, -1}));
    out.assign(15, -1.0f);
    // Asking for 15 values from a 5-bar record leaves the first 15 - 5 = 10 elements alone and
    // puts the data at the end.
    b.GetHighs(out.data(), 15);
    EXPECT_FLOAT_EQ(out[9], -1.0f);
    EXPECT_FLOAT_EQ(out[10], 2.0f);
    EXPECT_FLOAT_EQ(out[14], 6.0f);
    EXPECT_EQ(b.GetExtraSeries(out.data(), 0), 0);

    // The oldest bar has no previous close, so its change is 0; bar 2 gives 3 - 2 = 1. An unknown
    // field or an index past the end also reads 0.
    EXPECT_FLOAT_EQ(b.GetValue(4, 0), 0.0f);
    EXPECT_FLOAT_EQ(b.GetValue(4, 2), 1.0f);
    EXPECT_FLOAT_EQ(b.GetValue(0, -1), 5.0f);
    EXPECT_FLOAT_EQ(b.GetValue(7, 3), 0.0f);
    EXPECT_FLOAT_EQ(b.GetValue(0, 5), 0.0f);
}

TEST_F(KestroBlockTest, BarDates) {
    AddHolidays({20070302});
    CKestroBlock b;
    Fill(b, {1, 2, 3, 4}, 20070306);
    // Without a date array: back from the last-bar date over trading days.
    EXPECT_EQ(CKestroDay().SetSerial(b.GetBarDate(3)).GetYmd(), 20070306);
    // Bar 2 is Monday 5 March. The step before it crosses the weekend and the holiday on Friday 2
    // March, so bar 1 is Thursday 1 March.
    EXPECT_EQ(CKestroDay().SetSerial(b.GetBarDate(1)).GetYmd(), 20070301);
    EXPECT_EQ(CKestroDay().SetSerial(b.GetBarDate(0)).GetYmd(), 20070228);
    // Without dates, an index past the end gives the last-bar date.
    EXPECT_EQ(CKestroDay().SetSerial(b.GetBarDate(9)).GetYmd(), 20070306);
    // The newest bar is reported as -1, the same index GetValue accepts for it, and not as 3.
    EXPECT_EQ(b.GetBarIndexOfDate(CKestroDay(20070306)), -1);
    EXPECT_EQ(b.GetBarIndexOfDate(CKestroDay(20070301)), 1);
    // With one date per bar.
    b.m_dates = {20070226, 20070227, 20070228, 20070301};
    EXPECT_EQ(CKestroDay().SetSerial(b.GetBarDate(2)).GetYmd(), 20070228);
    // Outside the array the dates run on over trading days: back from Monday 26 February to Friday
    // the 23rd, and forward from 1 March over the holiday and the weekend to 5 March.
    EXPECT_EQ(CKestroDay().SetSerial(b.GetBarDate(-1)).GetYmd(), 20070223);
    EXPECT_EQ(CKestroDay().SetSerial(b.GetBarDate(4)).GetYmd(), 20070305);
    EXPECT_EQ(CKestroDay().SetSerial(b.GetBarDate(5)).GetYmd(), 20070306);
}

void SetBars(CKestroBlock& b, const std::vector<std::pair<float, float>>& lowHigh) {
    std::vector<float> closes;
    for (auto& p : lowHigh) closes.push_back((p.first + p.second) / 2);
    // Fill sets highs and lows one off the close, so it has to run before the real ranges are
    // written over them.
    Fill(b, closes, 20070330);
    for (std::size_t i = 0; i < lowHigh.size(); ++i) {
        b.m_lows[i] = lowHigh[i].first;
        b.m_highs[i] = lowHigh[i].second;
    }
    // With a box size of 1, box numbers equal prices, which makes the expected columns readable.
    b.m_fixedBoxSize = 1.0f;
}

TEST_F(KestroBlockTest, PointFigureReversalNeedsThreeBoxes) {
    CKestroBlock b;
    // Highs round down to a box and lows round up, so 41.9 counts as 41 and 39.5 as 40. From 40
    // the column can turn only at 43, so the high of 42 on the third bar is not enough.
    SetBars(b, {{40, 40.5f}, {39.5f, 41.9f}, {41, 42}, {41, 43}, {40, 42}, {39.5f, 42}});
    b.BuildPointFigure(1);
    ASSERT_EQ(b.m_columnCount, 3);
    EXPECT_EQ(b.m_columns[0].box, 40);  // extended to 39.5 rounded up to 40
    EXPECT_EQ(b.m_columns[1].box, 43);  // turned on 43, not on 42
    EXPECT_EQ(b.m_columns[2].box, 40);  // 43 - 3
    EXPECT_EQ(b.m_columnCapacity, 3);
    EXPECT_EQ(b.m_pnfDate, 20070330);
    // The key is (year - 1900) x 100 + month: 107 x 100 + 3 = 10703.
    EXPECT_EQ(b.m_columns[1].monthKey, 10703);

    CKestroBlock c;
    SetBars(c, {{40, 40.5f}, {39, 40}, {39, 42}});
    c.BuildPointFigure(1);
    ASSERT_EQ(c.m_columnCount, 2);  // from 39, a high box of 42 is three boxes
    EXPECT_EQ(c.m_columns[0].box, 39);
    EXPECT_EQ(c.m_columns[1].box, 42);
}

TEST_F(KestroBlockTest, PointFigureGrowsThenDropsOldColumns) {
    CKestroBlock b;
    std::vector<std::pair<float, float>> bars{{10, 10}};
    // Each bar moves ten boxes against the one before, so every bar opens a new column and the
    // number of columns equals the number of bars.
    for (int i = 1; i <= 550; ++i) bars.push_back(i % 2 ? std::make_pair(20.0f, 20.0f) : std::make_pair(10.0f, 10.0f));
    SetBars(b, std::vector<std::pair<float, float>>(bars.begin(), bars.end() - 1));
    b.BuildPointFigure(1);
    EXPECT_EQ(b.m_columnCount, 550);
    SetBars(b, bars);
    // The argument 1 rebuilds from the first bar, so the 550 columns of the first build do not add
    // to this one: 551 - 50 = 501. Old column 50 becomes column 0, and as an even one it stands at
    // 10.
    b.BuildPointFigure(1);
    EXPECT_EQ(b.m_columnCount, 501);  // the 551st column dropped the oldest 50
    EXPECT_EQ(b.m_columns[0].box, 10);
    EXPECT_EQ(b.m_columns[500].box, 10);
    EXPECT_EQ(b.m_columns[499].box, 20);
    EXPECT_EQ(b.m_topBox, 30);
    EXPECT_EQ(b.m_bottomBox, -4);
}

TEST_F(KestroBlockTest, PointFigureContinuesFromItsDate) {
    CKestroBlock full, part;
    const std::vector<std::pair<float, float>> bars{{40, 40}, {44, 44}, {40, 40}, {45, 45}, {39, 39}, {46, 46}};
    SetBars(full, bars);
    full.BuildPointFigure(1);
    SetBars(part, std::vector<std::pair<float, float>>(bars.begin(), bars.end() - 2));
    // The full record ends on Friday 30 March, so the four-bar part, lacking the last two days,
    // must end on the 28th for its chart date to match.
    part.m_lastDate = CKestroDay(20070328);
    part.BuildPointFigure(1);
    EXPECT_EQ(part.m_pnfDate, 20070328);
    const auto columns = part.m_columns;
    SetBars(part, bars);
    // SetBars refills the block, so the saved columns, both counts and the chart date are put back
    // by hand before the build continues.
    part.m_columns = columns;
    part.m_columnCount = part.m_columnCapacity = static_cast<int>(columns.size());
    part.m_pnfDate = 20070328;
    // The argument 0 continues after m_pnfDate: only the bars of 29 and 30 March are added, and
    // the result must equal the full rebuild.
    part.BuildPointFigure(0);
    ASSERT_EQ(part.m_columnCount, full.m_columnCount);
    for (int i = 0; i < full.m_columnCount; ++i) EXPECT_EQ(part.m_columns[i].box, full.m_columns[i].box);
}

TEST_F(KestroBlockTest, PointFigureObjective) {
    CKestroBlock b;
    // No fixed box size is set, so box numbers are not prices here: box 104 is price 74 and box
    // 115 is price 85.
    b.m_columns = {{100, 0}, {110, 0}, {104, 0}, {115, 0}};
    b.m_columnCount = 4;
    b.m_rawBars.assign(1, PRICE_FILE_BAR{0, 0, 0, 30.0f, 0});
    float objective = 0;
    int direction = 0;
    // Buy signal at column 3 (115 above the top 110): the count runs from the
    // last sell column's box 104 (price 74) over the rise 104 -> 115.
    EXPECT_EQ(b.GetPointFigureCount(&objective, &direction, 0), 1);
    EXPECT_FLOAT_EQ(objective, 74.0f + 3 * 11.0f);
    EXPECT_EQ(direction, 0);
    EXPECT_EQ(b.GetPointFigureCount(&objective, &direction, 1), 1);
    // The last argument set to 1 counts two times the move instead of three: 74 + 22 = 96 rather
    // than 107.
    EXPECT_FLOAT_EQ(objective, 74.0f + 2 * 11.0f);
    // A sell signal: column 4 falls below the bottom 104.
    b.m_columns.push_back({96, 0});
    b.m_columnCount = 5;
    EXPECT_EQ(b.GetPointFigureCount(&objective, &direction, 0), 1);  // close 30 above 0.9 x 28
    // From the buy column's top 115 (price 85) down over 96 .. 114: 19 boxes.
    EXPECT_FLOAT_EQ(objective, 85.0f - 3 * 19.0f);
    EXPECT_EQ(direction, 1);
    b.m_columns.pop_back();
    b.m_columnCount = 4;
    // A close of 200 is already far beyond the objective of 107, so no count is reported.
    b.m_rawBars[0].close = 200.0f;
    EXPECT_EQ(b.GetPointFigureCount(&objective, &direction, 0), 0);
    b.m_columnCount = 3;
    EXPECT_EQ(b.GetPointFigureCount(&objective, &direction, 0), 0);
    // With only 100, 110 and 104 there is no signal. Direction is then -1, against 0 for a buy and
    // 1 for a sell.
    EXPECT_EQ(direction, -1);
}

RTQUOTE Quote(float last, float high, float low, float open, float volume) {
    // Zeroing comes first because the merge treats a zero price as not given; fields that are not
    // set below must not hold stray values.
    RTQUOTE q{};
    q.last = last;
    q.high = high;
    q.low = low;
    q.open = open;
    q.volume = volume;
    return q;
}

TEST_F(KestroBlockTest, LiveQuoteSameDayUpdatesTheNewestBar) {
    CKestroDay::SetToday(20070306);
    CKestroBlock b;
    Fill(b, {10, 11, 12}, 20070306);
    RTQUOTE q = Quote(12.5f, 0, 0, 12.0f, 150000);
    EXPECT_EQ(b.MergeLiveQuote(&q), 1);
    EXPECT_EQ(b.GetBarCount(), 3);
    EXPECT_FLOAT_EQ(b.GetValue(0, 2), 12.5f);
    EXPECT_FLOAT_EQ(b.GetValue(1, 2), 12.5f);  // high and low fall back to the last
    EXPECT_FLOAT_EQ(b.GetValue(2, 2), 12.5f);
    EXPECT_FLOAT_EQ(b.GetValue(5, 2), 12.0f);
    // 150000 shares / 100 = 1500.
    EXPECT_FLOAT_EQ(b.GetValue(3, 2), 1500.0f);
    EXPECT_EQ(b.m_modified, 1);
    EXPECT_EQ(b.GetLastDateYmd(), 20070306);
    RTQUOTE empty{};
    // On the same day an empty quote changes nothing, unlike on a new day, where it still adds a
    // bar.
    EXPECT_EQ(b.MergeLiveQuote(&empty), 0);
}

TEST_F(KestroBlockTest, LiveQuoteNewDayAppendsABar) {
    CKestroDay::SetToday(20070306);
    CKestroBlock b;
    Fill(b, {10, 11, 12}, 20070305);
    b.m_dates = {20070301, 20070302, 20070305};
    b.m_leadingBars = 1;
    b.m_validBars = 2;
    b.m_blockFlag = 1;
    // Marks two slots to follow the shift of the 200-value block: slot 1 moves to slot 0, while
    // the 1000 in slot 199 arrives in slot 198 as 5, so the end of the block is not a plain copy.
    b.m_block[1] = 7;
    b.m_block[199] = 1000;
    RTQUOTE q = Quote(12.5f, 13, 12, 12.1f, 2000);
    EXPECT_EQ(b.MergeLiveQuote(&q), 1);
    // The count stays at 3 because the oldest bar makes room. It was the one leading bar, so
    // m_leadingBars falls from 1 to 0 while the valid bars rise from 2 to 3, and the dates shift
    // along with the prices.
    EXPECT_EQ(b.GetBarCount(), 3);
    EXPECT_FLOAT_EQ(b.GetValue(0, 0), 11.0f);
    EXPECT_FLOAT_EQ(b.GetValue(0, 1), 12.0f);
    EXPECT_FLOAT_EQ(b.GetValue(0, 2), 12.5f);
    EXPECT_FLOAT_EQ(b.GetValue(3, 2), 20.0f);
    EXPECT_EQ(b.GetLastDateYmd(), 20070306);
    EXPECT_EQ(b.m_dates, (std::vector<uint32_t>{20070302, 20070305, 20070306}));
    EXPECT_EQ(b.m_leadingBars, 0);
    EXPECT_EQ(b.m_validBars, 3);
    EXPECT_FLOAT_EQ(b.m_block[0], 7.0f);
    EXPECT_FLOAT_EQ(b.m_block[198], 5.0f);

    // A new day without a trade repeats the previous close.
    CKestroDay::SetToday(20070307);
    RTQUOTE none{};
    EXPECT_EQ(b.MergeLiveQuote(&none), 1);
    EXPECT_FLOAT_EQ(b.GetValue(0, 2), 12.5f);
    EXPECT_FLOAT_EQ(b.GetValue(1, 2), 12.5f);
    EXPECT_FLOAT_EQ(b.GetValue(5, 2), 12.5f);
    EXPECT_FLOAT_EQ(b.GetValue(3, 2), 0.0f);
}

TEST_F(KestroBlockTest, LiveQuoteLeavesOldOrFutureRecordsAlone) {
    // A bar is added only when today is the next trading day. The month-old case has the same day
    // number in both dates, so comparing day numbers alone would mistake it for today's bar.
    struct Case { int today; int last; const char* what; } cases[] = {
        {20070407, 20070406, "a Saturday after the Friday bar"},
        {20070405, 20070305, "a bar exactly one month old"},
        {20070309, 20070305, "a bar several days old"},
        {20070305, 20070306, "a bar after today"},
    };
    for (const Case& c : cases) {
        CKestroDay::SetToday(c.today);
        CKestroBlock b;
        Fill(b, {10, 11, 12}, c.last);
        RTQUOTE q = Quote(12.5f, 13, 12, 12.1f, 2000);
        EXPECT_EQ(b.MergeLiveQuote(&q), 0) << c.what;
        EXPECT_FLOAT_EQ(b.GetValue(0, 2), 12.0f) << c.what;
        EXPECT_EQ(b.GetLastDateYmd(), CKestroDay(c.last).GetYmd()) << c.what;
        EXPECT_EQ(b.m_modified, 0) << c.what;
    }
    CKestroDay::SetToday(20070306);
    CKestroBlock off;
    Fill(off, {10, 11, 12}, 20070306);
    // The dates would allow an update here; the switched-off live quotes alone stop it.
    off.m_liveQuotes = 0;
    RTQUOTE q = Quote(12.5f, 13, 12, 12.1f, 2000);
    EXPECT_EQ(off.MergeLiveQuote(&q), 0);
    EXPECT_EQ(off.MergeLiveQuote(nullptr), 0);
}

TEST_F(KestroBlockTest, LiveQuoteSpikeGuard) {
    CKestroDay::SetToday(20070306);
    CKestroBlock b;
    Fill(b, {10, 10}, 20070305);
    // The high of 14 is 40% above the previous close of 10 while the last price is only 5% above
    // it, so the high is pulled in to 10.5 and the low of 10 stays.
    RTQUOTE q = Quote(10.5f, 14, 10, 10, 100);
    ASSERT_EQ(b.MergeLiveQuote(&q), 1);
    EXPECT_FLOAT_EQ(b.GetValue(1, 1), 10.5f);
    EXPECT_FLOAT_EQ(b.GetValue(2, 1), 10.0f);

    Fill(b, {10, 10}, 20070305);
    // The same guard on the other side: the low of 7 is pulled up to 10, the level of both the
    // open and the previous close.
    q = Quote(10.2f, 10.4f, 7, 10, 100);
    ASSERT_EQ(b.MergeLiveQuote(&q), 1);
    EXPECT_FLOAT_EQ(b.GetValue(2, 1), 10.0f);

    Fill(b, {4, 4}, 20070305);
    q = Quote(4.1f, 6, 4, 4, 100);
    ASSERT_EQ(b.MergeLiveQuote(&q), 1);
    EXPECT_FLOAT_EQ(b.GetValue(1, 1), 6.0f);  // previous close 4: no guard

    Fill(b, {10, 10}, 20070305);
    q = Quote(12.0f, 14, 10, 10, 100);
    ASSERT_EQ(b.MergeLiveQuote(&q), 1);
    EXPECT_FLOAT_EQ(b.GetValue(1, 1), 14.0f);  // the close moved too: a real move
}

TEST_F(KestroBlockTest, DatedSeriesGoesInFrontWithRescaling) {
    CKestroBlock b;
    Fill(b, {20, 21, 22, 23}, 20070309);
    b.m_slotCount = 4;
    b.m_rawBars = {{20, 21, 19, 20, 1}, {21, 22, 20, 21, 1}, {22, 23, 21, 22, 1}, {23, 24, 22, 23, 1}};
    DatedSeries s;
    // Five days ending on Wednesday 7 March (bar 1), whose close 10.5 is half of bar 1's 21.
    s.dates = {20070301, 20070302, 20070305, 20070306, 20070307};
    s.cli = {8, 9, 9.5f, 9.8f, 10.5f};
    s.hii = {8.5f, 9.5f, 10, 10, 11.5f};
    s.loi = {7.5f, 8.5f, 9, 9.5f, 10.5f};
    s.voi = {100, 200, 300, 400, 500};
    s.opi = {8, 8, 9, 9, 10};
    ASSERT_EQ(b.MergeDatedSeries(&s), 1);
    // g = 2 trading days from the 7th to the 9th; k = 5 - (4 - 2) = 3.
    EXPECT_EQ(b.GetBarCount(), 7);
    EXPECT_EQ(b.m_leadingBars, 3);
    EXPECT_EQ(b.m_validBars, 7);
    // Prices are multiplied by the ratio and volumes divided by it: 8 x 2 = 16 and 100 / 2 = 50.
    // Index 3 is the old bar 0, unchanged.
    EXPECT_FLOAT_EQ(b.GetValue(0, 0), 16.0f);
    EXPECT_FLOAT_EQ(b.GetValue(3, 0), 50.0f);
    EXPECT_FLOAT_EQ(b.GetValue(5, 2), 18.0f);
    EXPECT_FLOAT_EQ(b.GetValue(0, 3), 20.0f);
    EXPECT_FLOAT_EQ(b.GetValue(0, 6), 23.0f);
    EXPECT_TRUE(b.m_splits.empty());

    CKestroBlock c;
    Fill(c, {20, 21, 22, 23}, 20070309);
    c.m_slotCount = 4;
    c.m_rawBars.assign(4, PRICE_FILE_BAR{});
    // One high fewer than there are dates: a series with uneven lengths is refused.
    s.hii.pop_back();
    EXPECT_EQ(c.MergeDatedSeries(&s), 0);
    EXPECT_EQ(c.MergeDatedSeries(nullptr), 0);
}

TEST_F(KestroBlockTest, ApplySplitFactor) {
    CKestroBlock b;
    Fill(b, {10, 20}, 20070309);
    b.m_slotCount = 2;
    // The newest factor, 0.5, applies to the whole record: bar 0's close becomes 10 / 0.5 = 20 and
    // bar 1's volume 20 x 0.5 = 10. The factor is then set to 1, so a second call finds nothing to
    // do and returns 0.
    b.m_splits = {1.0f, 0.5f};
    EXPECT_EQ(b.ApplySplitFactor(), 1);
    EXPECT_FLOAT_EQ(b.GetValue(0, 0), 20.0f);
    EXPECT_FLOAT_EQ(b.GetValue(3, 1), 10.0f);
    EXPECT_FLOAT_EQ(b.m_splits[1], 1.0f);
    EXPECT_EQ(b.ApplySplitFactor(), 0);
}

TEST_F(KestroBlockTest, CopyFromMovesTheResultSet) {
    CKestroBlock a, b;
    Fill(a, {1, 2, 3}, 20070309);
    a.m_ticker = "IBM";
    a.m_ranks[5] = 77;
    // The source has three bars and no factors, so these five old values must give way to three
    // zeros.
    b.m_splits = {1, 1, 1, 1, 1};
    EXPECT_EQ(b.CopyFrom(&a), nullptr);
    EXPECT_EQ(b.m_ticker, "IBM");
    EXPECT_EQ(b.m_ranks[5], 77);
    EXPECT_EQ(b.GetBarCount(), 3);
    EXPECT_EQ(b.m_splits, (std::vector<float>{0, 0, 0}));
}

std::string Archived(const CKestroBlock& b) {
    pv::ArchiveWriter w;
    b.Store(w);
    return w.Take();
}

TEST_F(KestroBlockTest, ArchiveRoundTrip) {
    CKestroBlock a;
    Fill(a, {10, 11, 12}, 20070309);
    // 254 is the longest text with a one-byte length, because 0xFF marks the longer form; the
    // 255-character name below is the first to need it.
    a.m_ticker = std::string(254, 'T');
    a.m_companyName = std::string(255, 'C');
    a.m_cusip = "459200101";
    a.m_webSite = "http://example.test";
    a.m_compositeCode = "ca";
    a.m_liveQuotes = 0;
    a.m_companyId = 42;
    a.m_securityId = 1234;
    a.m_upperBandPct = 20;
    a.m_lowerBandPct = -3;
    a.m_oldRecordDir[3] = {6, 1000};
    a.m_block[7] = 1.5f;
    a.m_rawBars[4] = {1, 2, 3, 4, 5};
    a.m_columns = {{40, 10703}, {43, 10703}};
    a.m_columnCapacity = a.m_columnCount = 2;
    a.m_pnfDate = 20070309;
    a.m_leadingBars = 1;
    a.m_ranks[0] = 99;
    a.m_hasQuote = 1;
    a.m_quote.last = 12;
    const std::string bytes = Archived(a);
    // The 254-character ticker takes a one-byte length, the 255-character name 0xFF and 16 bits.
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 254);
    // The ticker takes bytes 0 to 254, so the name's length starts at 255. Its 16 bits are stored
    // low byte first: 0xFF, then 0x00.
    EXPECT_EQ(static_cast<unsigned char>(bytes[255]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(bytes[256]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(bytes[257]), 0x00);

    CKestroBlock b;
    // A stale quote in the target shows that Load clears it, since the quote, like the ranks, is
    // not archived.
    b.m_hasQuote = 1;
    b.m_quote.last = 5;
    pv::ArchiveReader r(bytes);
    ASSERT_TRUE(b.Load(r));
    EXPECT_TRUE(r.AtEnd());
    // Storing the loaded block again compares every archived field at once, including those
    // without a check of their own below.
    EXPECT_EQ(Archived(b), bytes);
    EXPECT_EQ(b.m_ticker, a.m_ticker);
    EXPECT_EQ(b.m_compositeCode, "ca");
    EXPECT_EQ(b.GetLastDateYmd(), 20070309);
    EXPECT_EQ(b.GetLowerBandPercent(), -3);
    EXPECT_FLOAT_EQ(b.GetValue(0, 2), 12.0f);
    EXPECT_EQ(b.m_ranks[0], -1);   // not in the form
    EXPECT_EQ(b.m_hasQuote, 0);
    EXPECT_FLOAT_EQ(b.m_quote.last, 0.0f);

    // Loading over a record of the same bar count keeps its buffers.
    const float* before = b.m_closes.data();
    pv::ArchiveReader again(bytes);
    ASSERT_TRUE(b.Load(again));
    EXPECT_EQ(b.m_closes.data(), before);

    // A cut stream fails.
    CKestroBlock c;
    pv::ArchiveReader cut(std::string_view(bytes).substr(0, bytes.size() - 3));
    EXPECT_FALSE(c.Load(cut));
}

TEST_F(KestroBlockTest, ArchiveWithoutBars) {
    CKestroBlock a;
    a.m_ticker = std::string(300, 'x');
    const std::string bytes = Archived(a);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF);
    // 300 is 0x012C, so the bytes are 0x2C and then 0x01.
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 300 & 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(bytes[2]), 300 >> 8);
    CKestroBlock b;
    // The target starts with bars, so this also shows that loading a record without any empties
    // the old series.
    Fill(b, {1, 2}, 20070309);
    pv::ArchiveReader r(bytes);
    ASSERT_TRUE(b.Load(r));
    EXPECT_EQ(b.GetBarCount(), 0);
    EXPECT_TRUE(b.m_closes.empty());
    EXPECT_EQ(b.m_ticker.size(), 300u);

    // A slot count larger than the stream can hold is refused before sizing.
    std::string damaged = bytes;
    // Counted back from the end: the slot count's 4 bytes, 550 raw bars of five 4-byte floats, and
    // the fixed fields after them, 11056 bytes in all. A change to what Store writes after the
    // slot count must be followed in this sum.
    const std::size_t slotAt = bytes.size() - (4 + 550 * 20 + 4 + 2 + 4 + 1 + 4 + 0 + 20 + 4 + 4 + 4 + 1 + 4);
    // Setting the top byte turns 550 into 2130706982, which is still positive, so a check for
    // negative counts alone would let it through.
    damaged[slotAt + 3] = 0x7F;
    CKestroBlock d;
    pv::ArchiveReader rd(damaged);
    EXPECT_FALSE(d.Load(rd));
}

} // namespace
