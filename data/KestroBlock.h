#pragma once
// The in-memory record of one security: identity texts and ids, ranks, the
// latest quote, the daily bars as five parallel float series (oldest first)
// and the point & figure columns derived from them. Filled from a local price
// record (two layouts), from the server, from an archive or by copying.
#include "quotes/QuoteRecords.h"
#include "server/KestroDay.h"
#include "server/PriceHistory.h"
#include "store/LegacyStore.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CResultSet;
class CKestroServer;
namespace pv {
class ArchiveWriter;
class ArchiveReader;
}

// The 20-byte bar of the local price files: open, high, low, close, volume.
using PRICE_FILE_BAR = INTERVAL_BAR;

// One point & figure column: the box of its end (top of a rising column,
// bottom of a falling one) and the month key of the bar that opened it.
// Even indices fall, odd indices rise.
struct PNF_COLUMN {
    int16_t box;
    int16_t monthKey;
};

// Layout of the local price records: version 1 (10,000-byte records) or 2
// (236-byte header and `barCount` 20-byte bars). The settings object sets it;
// new records take it at construction.
struct PriceRecordLayout {
    int version = 1;
    int barCount = 1300;
};
extern PriceRecordLayout g_priceRecordLayout;

// An older dated series to put in front of the bars (the "kind 3" series of
// the legacy record store): dates YYYYMMDD and the named value arrays, oldest
// first.
struct DatedSeries {
    std::vector<uint32_t> dates;
    std::vector<float> hii, loi, cli, voi, opi;
};

// The application's server session, through which records fill themselves
// from the server (set at start-up; null: every server call fails).
extern CKestroServer* g_pServerSession;

// While on, a record's security information call ("view_security_info", by
// symbol or id) that was answered before takes a copy of that answer instead
// of asking the server again; off drops the kept answers. Start-up keeps them
// until it ends: its windows load the same securities moments apart.
void KeepSecurityInfoReplies(bool keep);

// Feed symbol translation for quote hub requests (set by the settings layer;
// null leaves a symbol as it is).
extern std::string (*g_feedSymbolTranslator)(const std::string& symbol);

class CKestroBlock {
public:
    static constexpr int kRankCount = 24;
    static constexpr int kOldRecordEntries = 11;
    static constexpr int kBlockValues = 200;
    static constexpr int kV1RecordSize = 10000;
    static constexpr int kV1Bars = 550;
    static constexpr int kV2HeaderSize = 236;
    // Names of the 24 ranks, also their server column names.
    static const char* const kRankNames[kRankCount];

    CKestroBlock();
    ~CKestroBlock();
    CKestroBlock(const CKestroBlock&) = delete;
    CKestroBlock& operator=(const CKestroBlock&) = delete;

    void FreeBars();
    void FreeSeries();
    // Deep copy of `other`; the security-info result set moves here (other's
    // becomes null). Returns the moved result set (null when none).
    CResultSet* CopyFrom(CKestroBlock* other);

    // Local price records; 1 when read, 0 otherwise (record emptied).
    int ReadPriceRecord(const char* path, int record);
    int ReadPriceRecordV1(const char* path, int record);
    void FillGaps();

    int GetBarCount() const { return m_barCount; }
    int GetCloses(float* out, int n) const;
    int GetHighs(float* out, int n) const;
    int GetLows(float* out, int n) const;
    int GetOpens(float* out, int n) const;
    int GetVolumes(float* out, int n) const;
    int GetExtraSeries(float* out, int n) const;
    // 0 close, 1 high, 2 low, 3 volume, 4 net change, 5 open; index < 0 the newest.
    float GetValue(int type, int index) const;
    int GetRawBlock(void* out) const;
    int GetLastDateYmd() const { return m_lastDate.GetYmd(); }
    unsigned short GetBarDate(int index) const;
    int GetBarIndexOfDate(CKestroDay date) const;
    // Wide: the valid-bar count comes from files and documents as it was stored.
    long long GetBarsAfterMark() const { return static_cast<long long>(m_barCount) - m_validBars; }
    int ApplySplitFactor();

    int GetUpperBandPercent() const { return m_upperBandPct; }
    int GetLowerBandPercent() const { return m_lowerBandPct; }
    float GetUpperBandFactor() const { return (100 + m_upperBandPct) * 0.01f; }
    float GetLowerBandFactor() const { return (100 - m_lowerBandPct) * 0.01f; }
    int IsFlagSet() const { return m_statusFlag == 1 ? 1 : 0; }

    void BuildPointFigure(int rebuild);
    int GetLastColumn() const { return m_columnCount - 1; }
    int GetBoxSize() const { return m_pnfValue; }
    int GetPointFigureCount(float* objective, int* direction, int twoBox) const;

    // 1 when the bars changed. A quote merges into the newest bar when that
    // bar is today's, or becomes a new bar when the newest bar is the trading
    // day before today; an older record is left for the caller to reload.
    int MergeLiveQuote(RTQUOTE* quote);
    // Asks the quote hub for the symbol's quote and merges it.
    int MergeQuoteRecord(const char* symbol);
    // Puts the older part of `series` in front of the bars; 1 when bars were
    // prepended. Without a series there is nothing to merge (0).
    int MergeDatedSeries(const DatedSeries* series);

    // Filling from the server.
    int LoadFromServer(const std::string& symbol, long securityId, const HISTORY_BAR* bars, int count,
                       int lastDate, int lastTime, const std::vector<uint32_t>* dates, int queryOption);
    int ReadSecurityInfo(const std::string& symbol, CResultSet* info);
    void RefreshQuote();

    // Archive form. Load returns false on a short or damaged stream (the
    // record may then be partly loaded).
    void Store(pv::ArchiveWriter& ar) const;
    bool Load(pv::ArchiveReader& ar);

    // Identity.
    std::string m_ticker;
    std::string m_companyName;
    CKestroDay m_lastDate;
    int m_lastTradeTime = 0;       // hhmm, 0 = none
    int m_securityIndex = -1;      // index in the local database
    int m_modified = 0;            // a live quote changed the bars
    int m_liveQuotes = 1;          // live quotes may be merged
    std::string m_cusip;
    std::string m_cik;
    std::string m_sequenceNo;
    std::string m_exchangeName;
    std::string m_compositeCode;
    std::string m_quoteMessage;
    std::string m_type;
    std::string m_currencyName;
    std::string m_unicodeChars;
    std::string m_currencyDesc;
    std::string m_countryName;
    std::string m_countryDesc;
    std::string m_webSite;
    std::string m_memberOfIndex;
    std::string m_spareText;
    std::string m_groupDesc;
    int m_groupSecurityId = 0;
    int m_companyId = 0;
    int m_securityId = -1;
    uint8_t m_statusFlag = 0;
    uint8_t m_securityTypeId = 0;
    int m_validBars = 0;           // bars from the first close above 0.0001 to the newest
    int8_t m_upperBandPct = 0;
    int8_t m_lowerBandPct = 0;
    uint8_t m_exchangeCode = 0;
    uint8_t m_spareBytes[3] = {0, 0, 0};
    float m_sharesOut = 0;
    OLD_RECORD_ENTRY m_oldRecordDir[kOldRecordEntries] = {};
    int m_ranks[kRankCount];
    int m_hasQuote = 0;
    RTQUOTE m_quote = {};
    int m_blockFlag = 0;           // the 200-value block came from a version-1 record
    float m_block[kBlockValues] = {};
    int m_slotCount = 0;
    std::vector<PRICE_FILE_BAR> m_rawBars;  // m_slotCount bars as read, oldest first
    std::unique_ptr<CResultSet> m_info;     // the reply the record was last filled from
    int m_leadingBars = 0;
    int m_barCount = 0;
    std::vector<float> m_closes, m_highs, m_lows, m_opens, m_volumes;
    std::vector<float> m_splits;   // empty: no split series
    std::vector<uint32_t> m_dates; // YYYYMMDD per bar when known
    int m_pnfValue = 0;
    int16_t m_boxStep = 20;
    float m_fixedBoxSize = 0;
    uint8_t m_reversal = 3;
    int m_columnCapacity = 0;
    std::vector<PNF_COLUMN> m_columns;  // m_columnCapacity entries
    int m_columnCount = 0;
    int m_pnfSpare = 0;
    int m_topBox = 0;
    int m_bottomBox = 0;
    int m_pnfDate = 0;             // YYYYMMDD of the last bar folded into the columns
    uint8_t m_recordVersion = 1;
    int m_fromServer = 0;

private:
    void ResetScalars();
    void AllocSeries(int count);
    void SetSlotCount(int count);
    void SetLastDateFromHeader(int date);
    int CopySeries(const std::vector<float>& series, float* out, int n) const;
    void FillIdentity(const std::string& symbol);
    void ReadTradeTime(int* date, int* time) const;
    void ReadQuoteColumns();
    void ComputeValidBars();
};
