#pragma once
// The numbers one chart draws for one security: the price series of seven
// time frames with their averages and bands, the study arrays the current
// chart macro asks for, the market and group series of the relative-strength
// studies, the point & figure charts, the pattern-signal bar lists, the
// trailing-earnings line and the chart's trendlines.
//
// Series conventions: a series of a time frame has exactly the frame's bar
// count of floats, the newest bar last. 0 is "no data"; the loaders treat
// values of at most 0.0001 (in places 0.00001) as missing. Daily, weekly and
// monthly volumes are in hundreds of shares, intraday volumes in shares.
#include "quotes/QuoteRecords.h"
#include "series/PnFChart.h"
#include "server/KestroDay.h"
#include "server/PriceHistory.h"
#include "store/OldTArrays.h"
#include "store/OldVariant.h"
#include "store/Trendline.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CKestroBlock;
class CKestroData;

using pv::BOOL;

// Time frames and time ranges.
constexpr int kTimeFrames = 7;
constexpr int kTimeRanges = 4;
constexpr int kBaseSlots = 12;
constexpr int kIntradayFrames = 4;
enum ChartTimeFrame {
    TF_DAILY = 0,
    TF_WEEKLY = 1,
    TF_MONTHLY = 2,
    TF_MIN1 = 3,
    TF_MIN5 = 4,
    TF_MIN15 = 5,
    TF_HOURLY = 6,
};
// "Daily" .. "Hourly"; empty outside 0-6.
const char* TimeFrameName(int tf);
// "50 Day", "6 Month", "1 Year", "2 Year"; empty outside 0-3.
const char* TimeRangeName(int range);

// Source keys of the base slots; 500 + j is study array j of the frame.
enum BaseSlotKey {
    SLOT_CLOSE = 0,
    SLOT_OPEN = 1,
    SLOT_HIGH = 2,
    SLOT_LOW = 3,
    SLOT_VOLUME = 4,
    SLOT_UPPER_BAND = 5,
    SLOT_LOWER_BAND = 6,
    SLOT_LONG_AVERAGE = 7,
    SLOT_MIDDLE_AVERAGE = 8,
    SLOT_SHORT_AVERAGE = 9,
    SLOT_VOLUME_AVERAGE = 10,
    SLOT_RS_RANK = 11,
};
constexpr int kStudyKeyBase = 500;

// One series with its per-range statistics.
struct PLOT_SLOT {
    std::vector<float> values;     // empty: the slot has no buffer
    int firstValid = 0;
    float high[kTimeRanges] = {};
    float low[kTimeRanges] = {};
    int valid[kTimeRanges] = {};
    std::vector<float> line2;      // second line (lower band); empty when absent
    std::vector<float> line3;      // third line; empty when absent
    int16_t kind = -1;             // study kind of a study slot; -1 otherwise
    std::string name;

    float* Values() { return values.empty() ? nullptr : values.data(); }
    const float* Values() const { return values.empty() ? nullptr : values.data(); }
};

// The point & figure chart kept with the security record.
struct STORED_PNF {
    CKestroDay date;
    int lastColumn = 0;
    int boxRows = 0;
    int topBox = 0;
    int bottomBox = 0;
    int boxStep = 20;
    int spare = 0;
    std::vector<int32_t> columns;  // each two int16: end box (low half), month key
    int allocated = 0;             // at least 70
    CKestroDay signalDate;
    int lastSignal = 0;            // 1 buy, -1 sell, 0 none
};

// Settings the chart data reads. The settings layer copies them in at
// start-up and whenever they change (this library does not reach the
// settings object itself).
struct ChartDataSettings {
    int unadjustedPrices = 0;        // divide prices by the split factors instead of filling gaps
    int viewExpanded[3] = {1, 1, 1}; // range 3 of daily, weekly, monthly starts at bar 0
    std::string rsSymbol = "I:SPX";    // the market index of the relative-strength studies
};
extern ChartDataSettings g_chartDataSettings;

// Set while an intraday frame is being filled (read by the chart window).
extern int g_intradayBusy;

// The current local date as YYYYMMDD for the live-quote rules (tests may pin
// it through CKestroDay::SetToday).
int ChartTodayYmd();

// ---- intraday time arithmetic (hhmm values) ---------------------------------
// Interval code: 0 one minute, 1 five minutes, 2 fifteen minutes, 3 one hour.
int FloorToInterval(int code, int hhmm);
int NextIntervalTime(int code, int hhmm);
int MinutesBetween(int a, int b);
int HoursBetween(int a, int b);

// The transfer buffer of one intraday load.
class CIntervalBlock {
public:
    CIntervalBlock();
    void Allocate(int interval, int count);

    char m_symbol[16] = {};
    int m_interval = 1;
    int m_dayValue = 0;
    int m_reserved = 0;
    int m_count = 0;
    std::vector<INTERVAL_BAR> m_bars;
};

class CChartData {
public:
    CChartData();
    ~CChartData();
    CChartData(const CChartData&) = delete;
    CChartData& operator=(const CChartData&) = delete;

    // ---- accessors ----
    int GetBarCount(int tf) const;
    float* GetSeries(int tf, int key);
    const float* GetSeries(int tf, int key) const;
    BOOL GetValue(int tf, int key, int i, float* out) const;
    int GetFirstValidBar(int tf, int key) const;
    BOOL GetRangeHigh(int tf, int key, int range, float* out) const;
    BOOL GetRangeLow(int tf, int key, int range, float* out) const;
    BOOL GetEpsLineHigh(int tf, int range, float* out) const;
    BOOL GetEpsLineLow(int tf, int range, float* out) const;
    BOOL GetEpsLineRange(int tf, int fromBar, int toBar, float* high, float* low) const;
    int GetBarIndex(int tf, CKestroDay date) const;
    CKestroDay GetBarDate(int tf, int i) const;
    int GetBarTime(int tf, int i) const;
    int CountBarsBetween(int tf, int date, int hhmm) const;
    // The trading-day serial of every bar of a frame (GetBarDate for each bar;
    // the daily frame stepped one trading day a bar, without a search each).
    std::vector<uint16_t> BarSerials(int tf) const;
    void ClearNewHighLowFlags();
    void Reset();
    // The slot of a key (base 0-11 or study 500 + j); null for any other key.
    PLOT_SLOT* GetSlot(int tf, int key);
    const PLOT_SLOT* GetSlot(int tf, int key) const;
    int GetStudyCount(int tf) const { return tf >= 0 && tf < kTimeFrames ? m_studyCount[tf] : 0; }

    // ---- daily, weekly and monthly series, live quotes ----
    int LoadDaily(CKestroBlock* block, const RTQUOTE* quote, int merge);
    int LoadTimeFrame(int tf);
    BOOL ApplyQuote(const RTQUOTE* quote);
    int CalcBaseRanges(int tf);
    int CalcAllBaseRanges();
    int UpdateLastBarRanges(int tf);
    int UpdateIntradayRanges();

    // ---- intraday series ----
    void LoadIntraday(int tf);
    // Loads frame tf once from the lines of a history reply of the feed's
    // lookup (newest first).
    void MergeIntradayQuote(int tf, const std::vector<std::string>* replyLines);
    void LoadIntervalBars(const std::string& symbol, int tf, int hasSnapshot, const RTQUOTE* snapshot);
    void LoadIntervalQuotes(const std::string& symbol, int tf, int hasSnapshot, const RTQUOTE* snapshot,
                            const std::vector<std::string>* replyLines);
    int CountNewBars(int tf, int date, int hhmm) const;

    // ---- market, group and RS rank series ----
    int LoadMarketSeries(int live);
    BOOL LoadMarketSeriesFromServer();
    void LoadRsRankHistory(int tf);

    // ---- studies ----
    void CalcStudies(int tf, int count);
    int RecalcAllStudies();
    void RecalcIntradayStudies();
    int CalcStudyRanges(int tf);
    int CalcAllStudyRanges();
    // One study of the table into `slot` (whose buffers have the frame's bar count).
    void CalcStudy(int tf, PLOT_SLOT& slot, int kind, int p1, int p2, int p3, float value, int s1, int s2);

    // ---- scans and point & figure charts of the macro's views ----
    void FindClimaxBars();
    void FindVorlikSignals();
    void FindRsVorlikSignals();
    int CountPnFViews(int tf) const;
    void BuildPnFCharts(int tf, int count);
    // The frame as the point & figure builder reads it.
    PnFFrame MakePnFFrame(int tf) const;

    // ---- fundamentals and earnings ----
    void LoadPerShareSeries(float* out, int tf, int mode);
    void LoadSharesOutstanding(float* out, int tf);
    void DivideCloseBy(const float* values, float* out, int tf) const;
    void LoadTrailingEps(const CKestroBlock* block);
    void FindMarkerBars();

    // ---- members ----
    std::string m_symbol;
    int m_securityId = -1;
    int m_securityTypeId = 0;
    int m_exchangeId = 0;
    CKestroDay m_lastDaily;
    std::vector<uint16_t> m_daySerials;      // one trading-day serial per daily bar
    std::vector<uint32_t> m_dailyDates;      // YYYYMMDD per daily bar, when the record has dates
    int m_barCount[kTimeFrames] = {};
    int m_reserved[kTimeFrames] = {};
    int m_loaded[kTimeFrames] = {};
    int m_intradayLoaded[kTimeFrames] = {};
    int m_rangeFirstBar[kTimeFrames][kTimeRanges] = {};
    PLOT_SLOT m_base[kTimeFrames][kBaseSlots];
    std::vector<float> m_extra[kTimeFrames];  // split factors (daily only)
    int m_gapFilled = 1;
    std::vector<PLOT_SLOT> m_studies[kTimeFrames];
    int m_studyCount[kTimeFrames] = {};
    int m_studyBufferLength[kTimeFrames] = {};
    // What RecalcAllStudies last computed each study slot of a frame from,
    // with digests of the frame's inputs and of every slot just after: while
    // both still match, a slot whose array specification is unchanged (and
    // whose input arrays were kept) is kept instead of computed again.
    struct STUDY_BASIS {
        bool hasSpec = false;
        int16_t kind = 0, period1 = 0, period2 = 0, period3 = 0, input1 = 0, input2 = 0;
        uint32_t valueBits = 0;
        uint64_t digest = 0; // of the slot as it was left
        bool SameSpec(const STUDY_BASIS& o) const {
            return hasSpec == o.hasSpec && kind == o.kind && period1 == o.period1 && period2 == o.period2 &&
                   period3 == o.period3 && input1 == o.input1 && input2 == o.input2 &&
                   valueBits == o.valueBits;
        }
    };
    std::vector<STUDY_BASIS> m_studyBasis[kTimeFrames];
    uint64_t m_studyInputDigest[kTimeFrames] = {};
    std::vector<float> m_market[kTimeFrames];
    std::vector<float> m_group[kTimeFrames];
    std::string m_marketSymbol;
    std::string m_secondName;
    int m_rsRank = -1;
    int m_prevRsRank = -1;
    int m_rsHistory[kTimeFrames] = {};
    STORED_PNF m_storedPnf;
    // Point & figure charts of each frame (built from the macro's P&F views).
    std::vector<PNF_CHART> m_pnfCharts[kTimeFrames];
    int m_pnfCount[kTimeFrames] = {};
    int m_buffersResized = 0;
    int m_bandsComputed = 0;
    float m_upperBandFactor = 0;
    float m_lowerBandFactor = 0;
    int m_seedPresent = 0;
    std::vector<float> m_seed;               // 200 floats once allocated
    std::vector<int> m_bullBars, m_bearBars, m_rsBullBars, m_rsBearBars;
    // The scans' last results (Vorlik: bull and bear bars; climax: buying
    // and selling climaxes) with a digest of what they read: a scan of
    // unchanged inputs (the chart macro's Apply Now) hands them out again.
    struct SCAN_MEMO {
        uint64_t digest = 0;
        bool valid = false;
        std::vector<int> first, second;
    };
    SCAN_MEMO m_vorlikMemo, m_rsVorlikMemo, m_climaxMemo;
    // Each frame's point & figure charts as last built, with a digest of
    // what the builder read.
    struct PNF_MEMO {
        uint64_t digest = 0;
        bool valid = false;
        std::vector<PNF_CHART> charts;
    };
    PNF_MEMO m_pnfMemo[kTimeFrames];
    int m_climaxDone = 0;
    std::vector<int> m_buyingClimaxBars, m_sellingClimaxBars;
    int m_live = 0;
    int m_intradayNewBar[kIntradayFrames] = {};
    int m_newHighLow[kTimeFrames][kTimeRanges] = {};
    RTQUOTE m_lastQuote = {};
    int m_intradayDate[kIntradayFrames] = {};
    int16_t m_intradayTime[kIntradayFrames] = {};
    CTrendlineList m_trendlines;
    COldTArrays m_oldSeries;                 // fundamentals (annual 0, quarterly 1)
    COldTArrays m_oldSeries2;
    COldVariant m_variant;
    float m_epsValues[60] = {};
    int m_epsDates[60] = {};
    int m_epsCount = 0;
    float m_epsHigh[3][kTimeRanges] = {};
    float m_epsLow[3][kTimeRanges] = {};
    int m_epsValid[3][kTimeRanges] = {};
    int m_weeklyMarker = 0;
    int m_dailyMarker = 0;
    int m_markerDates[5] = {};
    int m_dailyMarkerBar = 0;
    int m_weeklyMarkerBar = 0;
    int m_monthlyMarkerBar = 0;
    std::string m_webAddress;

private:
    // A frame's five bar series, writable.
    struct FRAME_BARS {
        float *close, *open, *high, *low, *volume;
    };
    FRAME_BARS FrameBars(int tf);
    void SizeFrame(int tf, int count);
    void ZeroFrame(int tf);
    void CleanFrame(int tf);
    void CalcFrameAverages(int tf);
    void LoadStoredFrame(int tf, const COldTArrays& old, const CKestroBlock* block);
    void FoldDailyBars(int tf);
    void CopyStoredPnF(const CKestroBlock* block);
    void ApplyQuoteIntraday(int tf, const RTQUOTE& quote, float addedShares, int today);
    void FinishIntraday(int tf);
    // The quote hub's current quote of the symbol (1 when it answered).
    int GetHubSnapshot(RTQUOTE* snapshot) const;
    void FinishIntervalFill(int tf);
    void FillFromSnapshot(int tf, int hasSnapshot, const RTQUOTE* snapshot);
    void CalcEpsRanges();
    void CalcSlotRanges(int tf, PLOT_SLOT& slot, bool study);
    void ReleaseStudies(int tf);
    // Digests of what the studies of a frame read (bar count, base slots,
    // market and group series, the seed) and of one study slot.
    uint64_t StudyInputDigest(int tf) const;
    static uint64_t StudySlotDigest(const PLOT_SLOT& slot);
    // Recomputes only the slots of frame tf (with `count` slots that exist
    // with the frame's bar count) whose array changed, whose inputs were
    // recomputed, or whose kind reads more than the digests cover; false
    // (nothing done) when the frame must be computed whole.
    bool RecalcChangedStudies(int tf, int count);
    void RecordStudyBasis(int tf, int count, const std::vector<char>* redone);
    // The frame's studies when the macro has arrays for it.
    void RecalcFrameStudies(int tf);
    // A digest of what BuildPnFCharts(tf, count) reads.
    uint64_t PnFInputDigest(int tf, int count) const;
};
