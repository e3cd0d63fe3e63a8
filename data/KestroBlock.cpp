/*
 * Holds one security's price record: header fields, raw file bars, the float series worked on, and
 * point and figure columns. ReadPriceRecord clears the object, decodes one fixed-size record and
 * fills raw bars and series alike. After that the two part: FillGaps repairs the raw bars,
 * MergeLiveQuote and ApplySplitFactor change the series, and MergeDatedSeries builds new series
 * from older bars followed by the raw ones. Bars run oldest first, and their dates are counted
 * back from m_lastDate unless one date per bar is stored.
 */
#include "data/KestroBlock.h"

#include "platform/base/Archive.h"
#include "series/PnFScale.h"
#include "server/ResultSet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

PriceRecordLayout g_priceRecordLayout;
std::string (*g_feedSymbolTranslator)(const std::string& symbol) = nullptr;

const char* const CKestroBlock::kRankNames[kRankCount] = {
    "RS-Rank", "RS-LQ Rank", "RS-LM Rank", "RS-Sector Rank", "RS-LM Sector Rank",
    "RS-LQ Sector Rank", "RS-SubSector Rank", "RS-LM SubSector Rank", "RS-LQ SubSector Rank",
    "RS-Group Rank", "RS-LM Group Rank", "RS-LQ Group Rank", "Q-Rank", "Q-Rank 2w", "Q-Rank 4w",
    "S-Rank", "S-Rank 2w", "S-Rank 4w", "Ss-Rank", "Ss-Rank 2w", "Ss-Rank 4w", "G-Rank",
    "G-Rank 2w", "G-Rank 4w"};

namespace {

// Little-endian values at a byte position of a record, read by the archive reader.
int32_t LeI32(const unsigned char* p) { return pv::ArchiveReader(p, 4).I32(); }
int16_t LeI16(const unsigned char* p) { return pv::ArchiveReader(p, 2).I16(); }
float LeFloat(const unsigned char* p) { return pv::ArchiveReader(p, 4).Float(); }

// A fixed text field: up to its first NUL, then trailing white space removed.
std::string FieldText(const unsigned char* p, std::size_t size) {
    const char* s = reinterpret_cast<const char*>(p);
    std::string text(s, strnlen(s, size));
    const std::size_t end = text.find_last_not_of(" \t\r\n\v\f");
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

// The byte is read as signed, so 200 becomes -56 and falls back to 12, as do 0 and 60; 1 to 50
// pass unchanged.
int8_t BandPercent(uint8_t raw) {
    const int8_t v = static_cast<int8_t>(raw);
    return (v >= 1 && v <= 50) ? v : 12;
}

void ReadOldRecordDir(const unsigned char* p, OLD_RECORD_ENTRY* dir) {
    for (int i = 0; i < CKestroBlock::kOldRecordEntries; ++i) {
        dir[i].fileNumber = p[i * 5];
        dir[i].indexOffset = LeI32(p + i * 5 + 1);
    }
}

// Reads `size` bytes at `offset` into `out`; bytes the file does not hold stay
// zero. False when the file cannot be opened or the offset is not reachable.
bool ReadFileRange(const char* path, long long offset, unsigned char* out, std::size_t size) {
    // Zeroed first because a short read still counts as success; only a failed open or seek is
    // reported.
    std::memset(out, 0, size);
    if (!path || offset < 0) return false;
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    bool ok = fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0;
    if (ok) (void)std::fread(out, 1, size, f);
    std::fclose(f);
    return ok;
}

// Sum of the box sizes of boxes 1..b of the banded point & figure scale.
double BoxPrice(int b, int boxStep) {
    // The bands put box 20 at 5, box 50 at 20, box 130 at 100 and box 580 at 1000. Box 60 is 20 *
    // 0.25 + 30 * 0.5 + 10 * 1 = 30.
    if (b <= 0) return 0;
    double p = 0;
    auto band = [&](int from, int to, double size) {
        if (b >= from) p += (std::min(b, to) - from + 1) * size;
    };
    band(1, 20, 0.25);
    band(21, 50, 0.5);
    band(51, 130, 1);
    band(131, 580, 2);
    if (b > 580) p += (b - 580) * static_cast<double>(boxStep);
    return p;
}

} // namespace

// The layout is taken from g_priceRecordLayout here, so its version must be set before the object
// is created; ReadPriceRecord later follows only a changed bar count.
CKestroBlock::CKestroBlock() {
    std::fill(std::begin(m_ranks), std::end(m_ranks), -1);
    m_recordVersion = static_cast<uint8_t>(g_priceRecordLayout.version);
    SetSlotCount(m_recordVersion > 1 ? g_priceRecordLayout.barCount : kV1Bars);
}

CKestroBlock::~CKestroBlock() = default;

void CKestroBlock::SetSlotCount(int count) {
    if (count < 0) count = 0;
    m_slotCount = count;
    m_rawBars.assign(static_cast<std::size_t>(count), PRICE_FILE_BAR{});
}

void CKestroBlock::ResetScalars() {
    m_ticker.clear();
    m_companyName.clear();
    for (std::string* s : {&m_cusip, &m_cik, &m_sequenceNo, &m_exchangeName, &m_compositeCode,
                           &m_quoteMessage, &m_type, &m_currencyName, &m_unicodeChars, &m_currencyDesc,
                           &m_countryName, &m_countryDesc, &m_webSite, &m_memberOfIndex, &m_spareText,
                           &m_groupDesc})
        s->clear();
    m_lastDate = CKestroDay();
    m_lastTradeTime = 0;
    m_securityIndex = -1;
    m_modified = 0;
    m_liveQuotes = 1;
    m_groupSecurityId = 0;
    m_companyId = 0;
    m_securityId = -1;
    m_statusFlag = 0;
    m_securityTypeId = 0;
    m_validBars = 0;
    m_upperBandPct = 0;
    m_lowerBandPct = 0;
    m_exchangeCode = 0;
    std::memset(m_spareBytes, 0, sizeof m_spareBytes);
    m_sharesOut = 0;
    std::memset(m_oldRecordDir, 0, sizeof m_oldRecordDir);
    std::fill(std::begin(m_ranks), std::end(m_ranks), -1);
    m_hasQuote = 0;
    std::memset(&m_quote, 0, sizeof m_quote);
    m_blockFlag = 0;
    std::memset(m_block, 0, sizeof m_block);
    m_pnfValue = 0;
    m_pnfSpare = 0;
}

void CKestroBlock::FreeBars() {
    ResetScalars();
    std::fill(m_rawBars.begin(), m_rawBars.end(), PRICE_FILE_BAR{});
    m_info.reset();
    FreeSeries();
    // The dates belong to the bars: a record refilled from another source must
    // not keep the previous security's dates.
    m_dates.clear();
    m_columns.clear();
    m_boxStep = 20;
    m_fixedBoxSize = 0;
    m_reversal = 3;
    m_columnCount = 0;
    m_columnCapacity = 0;
    m_topBox = 0;
    m_bottomBox = 0;
    // With no date to continue from, the next BuildPointFigure(0) starts at the first bar.
    m_pnfDate = 0;
    m_fromServer = 0;
}

// Also drops m_splits but not m_dates. The bar counts go to zero, so a caller that refills the
// series must set them after this call.
void CKestroBlock::FreeSeries() {
    for (std::vector<float>* s : {&m_closes, &m_highs, &m_lows, &m_opens, &m_volumes, &m_splits}) {
        s->clear();
        s->shrink_to_fit();
    }
    m_leadingBars = 0;
    m_barCount = 0;
}

void CKestroBlock::AllocSeries(int count) {
    for (std::vector<float>* s : {&m_closes, &m_highs, &m_lows, &m_opens, &m_volumes})
        s->assign(static_cast<std::size_t>(count), 0.0f);
    m_barCount = count;
}

// Copies the source except for m_info, which is moved: the source loses its result set, and the
// returned pointer stays owned by this object. Null or the object itself changes nothing.
CResultSet* CKestroBlock::CopyFrom(CKestroBlock* other) {
    if (!other || other == this) return m_info.get();
    // Noted before the copy: an object that had a split series keeps one, filled with zeros if the
    // source has none. ApplySplitFactor does nothing on such zeros.
    const bool hadSplits = !m_splits.empty();
    m_ticker = other->m_ticker;
    m_companyName = other->m_companyName;
    m_lastDate = other->m_lastDate;
    m_lastTradeTime = other->m_lastTradeTime;
    m_securityIndex = other->m_securityIndex;
    m_modified = other->m_modified;
    m_liveQuotes = other->m_liveQuotes;
    m_cusip = other->m_cusip;
    m_cik = other->m_cik;
    m_sequenceNo = other->m_sequenceNo;
    m_exchangeName = other->m_exchangeName;
    m_compositeCode = other->m_compositeCode;
    m_quoteMessage = other->m_quoteMessage;
    m_type = other->m_type;
    m_currencyName = other->m_currencyName;
    m_unicodeChars = other->m_unicodeChars;
    m_currencyDesc = other->m_currencyDesc;
    m_countryName = other->m_countryName;
    m_countryDesc = other->m_countryDesc;
    m_webSite = other->m_webSite;
    m_memberOfIndex = other->m_memberOfIndex;
    m_spareText = other->m_spareText;
    m_groupDesc = other->m_groupDesc;
    m_groupSecurityId = other->m_groupSecurityId;
    m_companyId = other->m_companyId;
    m_securityId = other->m_securityId;
    m_statusFlag = other->m_statusFlag;
    m_securityTypeId = other->m_securityTypeId;
    m_validBars = other->m_validBars;
    m_upperBandPct = other->m_upperBandPct;
    m_lowerBandPct = other->m_lowerBandPct;
    m_exchangeCode = other->m_exchangeCode;
    std::memcpy(m_spareBytes, other->m_spareBytes, sizeof m_spareBytes);
    m_sharesOut = other->m_sharesOut;
    std::memcpy(m_oldRecordDir, other->m_oldRecordDir, sizeof m_oldRecordDir);
    std::memcpy(m_ranks, other->m_ranks, sizeof m_ranks);
    m_hasQuote = other->m_hasQuote;
    m_quote = other->m_quote;
    m_blockFlag = other->m_blockFlag;
    std::memcpy(m_block, other->m_block, sizeof m_block);
    m_slotCount = other->m_slotCount;
    m_rawBars = other->m_rawBars;
    m_info = std::move(other->m_info);
    m_leadingBars = other->m_leadingBars;
    m_barCount = other->m_barCount;
    m_closes = other->m_closes;
    m_highs = other->m_highs;
    m_lows = other->m_lows;
    m_opens = other->m_opens;
    m_volumes = other->m_volumes;
    if (!other->m_splits.empty())
        m_splits = other->m_splits;
    else if (hadSplits)
        m_splits.assign(static_cast<std::size_t>(m_barCount), 0.0f);
    m_dates = other->m_dates;
    m_pnfValue = other->m_pnfValue;
    m_boxStep = other->m_boxStep;
    m_fixedBoxSize = other->m_fixedBoxSize;
    m_reversal = other->m_reversal;
    m_columnCapacity = other->m_columnCapacity;
    m_columns = other->m_columns;
    m_columnCount = other->m_columnCount;
    m_pnfSpare = other->m_pnfSpare;
    m_topBox = other->m_topBox;
    m_bottomBox = other->m_bottomBox;
    m_pnfDate = other->m_pnfDate;
    m_recordVersion = other->m_recordVersion;
    m_fromServer = other->m_fromServer;
    return m_info.get();
}

// Takes yyyymmdd as well as short years: 991231 gives 1999, 50103 gives 2005, and 1050103, with
// its year counted from 1900, gives 2005 too. Year 49 is 2049, but 50 is 1950.
void CKestroBlock::SetLastDateFromHeader(int date) {
    int year = date / 10000;
    if (year < 1900) year = year < 50 ? 2000 + year : 1900 + year;
    m_lastDate.SetDate(year, (date % 10000) / 100, date % 100);
}

// Clears the object before anything can fail, so a 0 return leaves no data of an earlier security
// behind.
int CKestroBlock::ReadPriceRecord(const char* path, int record) {
    FreeBars();
    if (m_recordVersion < 2) return ReadPriceRecordV1(path, record);
    m_blockFlag = 0;
    const int slots = g_priceRecordLayout.barCount > 0 ? g_priceRecordLayout.barCount : 0;
    if (slots != m_slotCount) SetSlotCount(slots);

    // A record is found by its number times this size, so a wrong barCount misplaces every record
    // after the first. With 300 slots the bars take 6000 bytes after the header.
    const long long recordSize = kV2HeaderSize + 20LL * slots;
    std::vector<unsigned char> buf(static_cast<std::size_t>(recordSize));
    if (record < 0 || !ReadFileRange(path, record * recordSize, buf.data(), buf.size())) return 0;
    const unsigned char* h = buf.data();

    AllocSeries(slots);
    for (int i = 0; i < slots; ++i) {
        const unsigned char* b = h + kV2HeaderSize + 20 * i;
        PRICE_FILE_BAR& bar = m_rawBars[static_cast<std::size_t>(i)];
        bar = {LeFloat(b), LeFloat(b + 4), LeFloat(b + 8), LeFloat(b + 12), LeFloat(b + 16)};
        m_closes[i] = bar.close;
        m_highs[i] = bar.high;
        m_lows[i] = bar.low;
        m_opens[i] = bar.open;
        m_volumes[i] = bar.volume;
    }
    m_ticker = FieldText(h, 14);
    m_companyName = FieldText(h + 14, 40);
    m_cusip = FieldText(h + 54, 9);
    m_cik = FieldText(h + 63, 10);
    m_sequenceNo = FieldText(h + 73, 8);
    SetLastDateFromHeader(LeI32(h + 86));
    m_validBars = LeI16(h + 90);
    m_securityId = LeI32(h + 81);
    m_statusFlag = h[85];
    m_exchangeCode = h[94];
    m_sharesOut = LeFloat(h + 98);
    m_modified = 0;
    m_upperBandPct = BandPercent(h[92]);
    m_lowerBandPct = BandPercent(h[93]);
    ReadOldRecordDir(h + 181, m_oldRecordDir);
    // Comes last because it needs the series and m_lastDate, from which it counts back to date the
    // first bar.
    BuildPointFigure(0);
    return 1;
}

// Relies on ReadPriceRecord having cleared the object. This layout stores its point and figure
// columns, so they are read rather than built.
int CKestroBlock::ReadPriceRecordV1(const char* path, int record) {
    std::vector<unsigned char> buf(kV1RecordSize);
    if (record < 0 || !ReadFileRange(path, static_cast<long long>(record) * kV1RecordSize, buf.data(), buf.size()))
        return 0;
    const unsigned char* r = buf.data();
    m_companyName = FieldText(r + 5, 25);
    m_ticker = FieldText(r, 5);
    m_upperBandPct = BandPercent(r[36]);
    m_lowerBandPct = BandPercent(r[37]);
    SetLastDateFromHeader(LeI32(r + 30));
    m_modified = 0;
    m_cusip.clear();
    m_cik.clear();
    m_sequenceNo.clear();
    m_securityId = -1;
    m_statusFlag = r[38] == 0xFF ? 1 : 0;
    m_validBars = LeI16(r + 34);
    m_sharesOut = LeFloat(r + 41);
    ReadOldRecordDir(r + 45, m_oldRecordDir);
    for (int i = 0; i < kBlockValues; ++i) m_block[i] = LeFloat(r + 100 + 4 * i);
    m_blockFlag = 1;
    if (m_slotCount != kV1Bars) SetSlotCount(kV1Bars);

    AllocSeries(kV1Bars);
    for (int i = 0; i < kV1Bars; ++i) {
        const unsigned char* b = r + 900 + 16 * i;
        PRICE_FILE_BAR& bar = m_rawBars[static_cast<std::size_t>(i)];
        bar.high = LeFloat(b);
        bar.low = LeFloat(b + 4);
        bar.close = LeFloat(b + 8);
        bar.volume = LeFloat(b + 12);
        // No open in this layout: the previous close, kept within the bar.
        float open = i == 0 ? bar.close : m_rawBars[static_cast<std::size_t>(i - 1)].close;
        // A previous close of 10 before a bar of 10.5 to 11 gives an open of 10.5. A zero low or
        // high is no bound, otherwise a missing high would pull the open to 0.
        if (i > 0) {
            if (bar.low > 0.0001f && open < bar.low) open = bar.low;
            if (bar.high > 0.0001f && open > bar.high) open = bar.high;
        }
        bar.open = open;
        m_closes[i] = bar.close;
        m_highs[i] = bar.high;
        m_lows[i] = bar.low;
        m_opens[i] = bar.open;
        m_volumes[i] = bar.volume;
    }
    m_pnfDate = LeI32(r + 9700);
    m_columnCount = LeI16(r + 9704);
    m_pnfSpare = LeI16(r + 9706);
    m_boxStep = LeI16(r + 9708);
    m_pnfValue = LeI32(r + 9710);
    m_topBox = LeI16(r + 9714);
    m_bottomBox = LeI16(r + 9716);
    m_fixedBoxSize = 0;
    m_reversal = 3;
    m_columnCapacity = 70;
    m_columns.resize(70);
    for (int i = 0; i < 70; ++i) m_columns[i] = {LeI16(r + 9720 + 4 * i), LeI16(r + 9722 + 4 * i)};
    // The stored count is used as an index bound later: keep it within the columns.
    m_columnCount = std::clamp(m_columnCount, 0, 70);
    return 1;
}

// Works on the raw bars alone; the series do not see the repair until MergeDatedSeries copies
// them. Bars before the first close stay empty, as there is no price to carry.
void CKestroBlock::FillGaps() {
    const std::size_t n = m_rawBars.size();
    std::size_t i = 0;
    while (i < n && !(m_rawBars[i].close > 0.0001f)) ++i;
    // Each bar sees its already repaired predecessor, so closes 0, 10, 0, 0, 12 become 0, 10, 10,
    // 10, 12. The close is settled first, since a missing high or low falls back to it.
    for (++i; i < n; ++i) {
        PRICE_FILE_BAR& b = m_rawBars[i];
        const float prevClose = m_rawBars[i - 1].close;
        if (!(b.close > 0.0001f)) b.close = prevClose;
        if (!(b.high > 0.0001f)) b.high = b.close;
        if (!(b.low > 0.0001f)) b.low = b.close;
        if (!(b.open > 0.0001f)) {
            b.open = prevClose;
            if (b.open < b.low)
                b.open = b.low;
            else if (b.open > b.high)
                b.open = b.high;
        }
        if (b.volume < 0.0001f) b.volume = 0;
    }
}

// Aligns at the newest bar. With five bars, n = 3 copies bars 2 to 4, while n = 8 fills out[3] to
// out[7] and leaves the first three untouched. With n of 0 or less out must have room for all
// bars. The result is 1 even when nothing is copied.
int CKestroBlock::CopySeries(const std::vector<float>& series, float* out, int n) const {
    const int count = std::min<int>(m_barCount, static_cast<int>(series.size()));
    if (count <= 0 || !out) return 1;
    const float* src = series.data();
    if (n <= 0)
        std::copy(src, src + count, out);
    else if (n < count)
        std::copy(src + count - n, src + count, out);
    else
        std::copy(src, src + count, out + (n - count));
    return 1;
}

int CKestroBlock::GetCloses(float* out, int n) const { return CopySeries(m_closes, out, n); }
int CKestroBlock::GetHighs(float* out, int n) const { return CopySeries(m_highs, out, n); }
int CKestroBlock::GetLows(float* out, int n) const { return CopySeries(m_lows, out, n); }
int CKestroBlock::GetOpens(float* out, int n) const { return CopySeries(m_opens, out, n); }
int CKestroBlock::GetVolumes(float* out, int n) const { return CopySeries(m_volumes, out, n); }

int CKestroBlock::GetExtraSeries(float* out, int n) const {
    if (m_splits.empty()) return 0;
    return CopySeries(m_splits, out, n);
}

float CKestroBlock::GetValue(int type, int index) const {
    if (m_barCount <= 0 || m_closes.empty()) return 0;
    if (index < 0) index = m_barCount - 1;
    if (index >= m_barCount) return 0;
    switch (type) {
    case 0: return m_closes[index];
    case 1: return m_highs[index];
    case 2: return m_lows[index];
    case 3: return m_volumes[index];
    case 4:
        // A change needs a previous close: closes of 10 and 10.5 give 0.5, while the first bar, or
        // one after an empty close, gives 0.
        if (index == 0 || !(m_closes[index - 1] > 0.0001f)) return 0;
        return m_closes[index] - m_closes[index - 1];
    case 5: return m_opens[index];
    default: return 0;
    }
}

int CKestroBlock::GetRawBlock(void* out) const {
    std::memcpy(out, m_block, sizeof m_block);
    return 1;
}

// Stored dates are used only when there is exactly one per bar; then index -1 is the trading day
// before the first bar. Without them the day is counted back from m_lastDate: of 5 bars, bar 0
// lies 4 trading days earlier, and an index out of range gives m_lastDate itself.
unsigned short CKestroBlock::GetBarDate(int index) const {
    if (m_barCount > 0 && m_dates.size() == static_cast<std::size_t>(m_barCount)) {
        const int size = static_cast<int>(m_dates.size());
        CKestroDay d;
        if (index < 0) {
            d.SetYmd(static_cast<int>(m_dates[0]));
            d.AddTradingDays(index);
        } else if (index < size) {
            d.SetYmd(static_cast<int>(m_dates[static_cast<std::size_t>(index)]));
        } else {
            d.SetYmd(static_cast<int>(m_dates.back()));
            d.AddTradingDays(index - size + 1);
        }
        return d.m_serial;
    }
    CKestroDay d = m_lastDate;
    if (index >= 0 && index < m_barCount) d.AddTradingDays(-(m_barCount - 1 - index));
    return d.m_serial;
}

// Only days before m_lastDate get an index: with 100 bars, a day three trading days earlier is bar
// 96. A day before the first bar gives a negative number that need not be -1, so callers must test
// for >= 0.
int CKestroBlock::GetBarIndexOfDate(CKestroDay date) const {
    if (date < m_lastDate) return m_barCount - 1 - date.TradingDaysBetween(m_lastDate.m_serial);
    return -1;
}

// Divides by the newest factor: at 0.5 a close of 50 becomes 100 and a volume of 1000 becomes 500.
// When the bars fill all slots, the newest factor itself becomes 1, so a second call changes
// nothing.
int CKestroBlock::ApplySplitFactor() {
    if (m_closes.empty() || m_splits.empty() || m_slotCount <= 0) return 0;
    const int n = std::min<int>(m_slotCount, static_cast<int>(m_splits.size()));
    if (n < m_slotCount) return 0;
    const float x = m_splits[static_cast<std::size_t>(m_slotCount - 1)];
    if (!(x > 0.0001f && x < 1.0f)) return 0;
    const int bars = std::min(n, m_barCount);
    for (int i = 0; i < bars; ++i) {
        m_closes[i] /= x;
        m_highs[i] /= x;
        m_lows[i] /= x;
        m_opens[i] /= x;
        m_splits[i] /= x;
        m_volumes[i] *= x;
    }
    return 1;
}

// Even columns fall and hold their lowest box, odd ones rise and hold their highest. With rebuild
// 0 and a usable m_pnfDate the stored columns are carried on from the following bar; otherwise the
// chart starts anew at bar 0.
void CKestroBlock::BuildPointFigure(int rebuild) {
    if (m_barCount <= 0 || m_highs.empty()) return;
    const int step = m_boxStep;
    auto lowBox = [&](int i) { return PnFPriceToBox(m_lows[i], 0, m_fixedBoxSize, step); };
    auto highBox = [&](int i) { return PnFPriceToBox(m_highs[i], 1, m_fixedBoxSize, step); };

    std::vector<PNF_COLUMN> cols;
    int count = 0;
    int start = 0;
    CKestroDay running;
    bool continuing = false;
    if (rebuild == 0 && m_pnfDate > 0 && m_columnCount > 0 && !m_columns.empty()) {
        CKestroDay d;
        d.SetYmd(m_pnfDate);
        if (d < m_lastDate) {
            CKestroDay stepped = m_lastDate;
            int k = 0;
            // Counts trading days from m_lastDate back to the first one not after d. If d lies 3
            // trading days back in 100 bars, k is 3 and start is 97, the bar after d.
            while (k < m_barCount) {
                stepped.PrevTradingDay();
                ++k;
                if (!(stepped > d)) break;
            }
            if (k <= m_barCount - 1 && !(stepped > d)) {
                cols = m_columns;
                count = std::min<int>(m_columnCount, static_cast<int>(cols.size()));
                start = m_barCount - k;
                running = d;
                continuing = count > 0;
            }
        }
    }
    if (!continuing) {
        cols.assign(100, PNF_COLUMN{0, 0});
        running.SetSerial(GetBarDate(0));
        cols[0] = {static_cast<int16_t>(lowBox(0)), static_cast<int16_t>(running.GetMonthKey())};
        count = 1;
        start = 1;
    }

    auto append = [&](int box) {
        if (count == static_cast<int>(cols.size())) {
            // Grows by 50 while the table stays within 2200 bytes, then drops the oldest 50. An
            // even number must go, as a column's direction is read from its index.
            if ((cols.size() + 50) * sizeof(PNF_COLUMN) <= 2200) {
                cols.resize(cols.size() + 50, PNF_COLUMN{0, 0});
            } else {
                std::move(cols.begin() + 50, cols.begin() + count, cols.begin());
                count -= 50;
            }
        }
        cols[static_cast<std::size_t>(count)] = {static_cast<int16_t>(box),
                                                 static_cast<int16_t>(running.GetMonthKey())};
        ++count;
    };

    for (int i = start; i < m_barCount; ++i) {
        // Advanced before the skip below, so the date keeps step with i even for bars without
        // prices.
        running.NextTradingDay();
        if (!(m_highs[i] > 0) || !(m_lows[i] > 0)) continue;
        const int lo = lowBox(i), hi = highBox(i);
        // append may reallocate cols, so c must not be used after it.
        PNF_COLUMN& c = cols[static_cast<std::size_t>(count - 1)];
        // Extending is tested first, so a wide bar cannot also reverse its column. In a falling
        // column at box 30 with reversal 3, a high in box 32 is ignored and one in box 33 opens a
        // rising column.
        if ((count - 1) % 2 == 0) {
            if (lo < c.box)
                c.box = static_cast<int16_t>(lo);
            else if (hi >= c.box + m_reversal)
                append(hi);
        } else {
            if (hi > c.box)
                c.box = static_cast<int16_t>(hi);
            else if (lo <= c.box - m_reversal)
                append(lo);
        }
    }

    if (count > 1) {
        int highest = cols[1].box, lowest = cols[1].box;
        for (int i = 1; i < count; ++i) {
            highest = std::max<int>(highest, cols[i].box);
            lowest = std::min<int>(lowest, cols[i].box);
        }
        const int last = cols[count - 1].box;
        const int second = cols[count - 2].box;
        // With highest 43, lowest 22, last 40 and second 25, top rounds up to 45 and, only 5 above
        // last, becomes 55; bottom starts at 21 and, only 4 below second, becomes 11.
        int top = ((highest + 4) / 5) * 5;
        if (highest % 5 == 0) top = highest;
        if (top - last < 10) top += 10;
        if (count > 2 && top - second < 10) top += 10;
        int bottom = (lowest / 5) * 5 + 1;
        if (bottom > lowest) bottom -= 5;
        if (last - bottom < 10) bottom -= 10;
        if (count > 2 && second - bottom < 10) bottom -= 10;
        m_topBox = top;
        m_bottomBox = bottom;
    }
    cols.resize(static_cast<std::size_t>(count));
    m_columns = std::move(cols);
    m_columnCount = count;
    m_columnCapacity = count;
    m_pnfDate = running.GetYmd();
}

// Takes the price objective from the latest breakout. The direction is 0 for a rise above the
// previous top, 1 for a fall below the previous bottom, and -1 if no positive objective results,
// in which case *objective is not written.
int CKestroBlock::GetPointFigureCount(float* objective, int* direction, int twoBox) const {
    *direction = -1;
    const int count = std::min<int>(m_columnCount, static_cast<int>(m_columns.size()));
    if (count < 4) return 0;
    const int m = twoBox == 0 ? 3 : 2;
    auto box = [&](int i) { return static_cast<int>(m_columns[static_cast<std::size_t>(i)].box); };
    auto price = [&](int b) { return BoxPrice(b, m_boxStep); };
    int buy = 1, sell = 2;
    int prevTop = box(1), prevBottom = box(2);
    double r = 0;
    for (int i = 3; i < count; ++i) {
        const int h = box(i);
        if (h > box(i - 1)) {
            if (h > prevTop) {
                // Starts at the column of the last sell signal and moves on past equal bottoms.
                // From box 20 (price 5) to box 30 (price 10) the span is 5, so r is 5 + 3 * 5 =
                // 20, or 15 with twoBox.
                int j = sell;
                while (j + 2 < i && box(j) == box(j + 2)) j += 2;
                const int lo = box(j), hi = box(j + 1);
                const double span = hi > lo ? price(hi) - price(lo) : 0;
                r = price(lo) + m * span;
                buy = i;
            }
            prevTop = h;
        } else {
            if (h < prevBottom) {
                int j = buy;
                while (j + 2 < i && box(j) == box(j + 2)) j += 2;
                const int hi = box(j), lo = box(j + 1);
                // Both boxes are taken one lower here: from box 60 (price 30) down to box 51 the
                // span is 29 - 20 = 9, so r is 30 - 27 = 3. A wide span can bring r below zero,
                // which the test after the loop rejects.
                const double span = lo < hi ? price(hi - 1) - price(lo - 1) : 0;
                r = price(hi) - m * span;
                sell = i;
            }
            prevBottom = h;
        }
    }
    if (!(r > 0)) return 0;
    *objective = static_cast<float>(r);
    *direction = buy <= sell ? 1 : 0;
    if (m_rawBars.empty()) return 0;
    const float close = m_rawBars.back().close;
    // Ten percent of tolerance: for a rising objective of 20 a close below 22 gives 1, for a
    // falling one a close above 18.
    if (*direction == 0) return close < 1.1 * r ? 1 : 0;
    return close > 0.9 * r ? 1 : 0;
}

// Updates today's bar in place or shifts in a new one, so the bar count does not change. The raw
// bars are not touched, but the caller's quote is altered when its high or low is missing.
int CKestroBlock::MergeLiveQuote(RTQUOTE* quote) {
    if (m_liveQuotes == 0 || !quote || m_barCount <= 1) return 0;
    const CKestroDay today = CKestroDay::Today();
    const int todayYmd = CKestroDay::TodayYmd();
    if (m_lastDate > today) return 0;
    auto fixHighLow = [&] {
        if (!(quote->high > 0.0001f) || !(quote->low > 0.0001f)) quote->high = quote->low = quote->last;
    };
    const int newest = m_barCount - 1;

    if (m_lastDate.GetYmd() == todayYmd) {
        if (!(quote->last > 0.0001f)) return 0;
        m_modified = 1;
        fixHighLow();
        m_closes[newest] = quote->last;
        m_highs[newest] = quote->high;
        m_lows[newest] = quote->low;
        m_opens[newest] = quote->open;
        // Volumes are kept at a hundredth of the quote's: 250000 becomes 2500. A quote without
        // volume leaves the present one.
        if (quote->volume > 0.001f) m_volumes[newest] = quote->volume * 0.01f;
        if (!m_splits.empty()) m_splits[newest] = 1.0f;
        return 1;
    }
    // A new bar only when the newest bar is the trading day before today; an
    // older record misses bars, and its caller reloads it.
    CKestroDay next = m_lastDate;
    next.NextTradingDay();
    if (next != today) return 0;

    m_modified = 1;
    // Rotating by one puts the oldest value last, where it is overwritten below. The former newest
    // close is then at newest - 1, so prevClose must be read after this.
    for (std::vector<float>* s : {&m_closes, &m_highs, &m_lows, &m_opens, &m_volumes, &m_splits})
        if (!s->empty()) std::rotate(s->begin(), s->begin() + 1, s->end());
    const float prevClose = m_closes[newest - 1];
    if (quote->last > 0.0001f) {
        fixHighLow();
        m_closes[newest] = quote->last;
        m_highs[newest] = quote->high;
        m_lows[newest] = quote->low;
        m_opens[newest] = quote->open;
        m_volumes[newest] = quote->volume * 0.01f;
        if (!m_splits.empty()) m_splits[newest] = 1.0f;
    } else {
        m_closes[newest] = m_highs[newest] = m_lows[newest] = m_opens[newest] = prevClose;
        m_volumes[newest] = 0;
        if (!m_splits.empty()) m_splits[newest] = m_splits[newest - 1];
    }
    if (m_leadingBars > 0) --m_leadingBars;
    if (m_blockFlag) {
        std::memmove(m_block, m_block + 1, 198 * sizeof(float));
        m_block[198] = m_block[199] * 0.005f;
    }
    m_lastDate.NextTradingDay();
    if (m_validBars < m_barCount) ++m_validBars;
    const uint32_t lastYmd = static_cast<uint32_t>(m_lastDate.GetYmd());
    // Dropping one date for the one added keeps one per bar, without which GetBarDate ignores
    // them.
    if (!m_dates.empty() && m_dates.back() < lastYmd) {
        m_dates.erase(m_dates.begin());
        m_dates.push_back(lastYmd);
    }
    // Spike guard: a high or low far from the previous close while the close
    // stays near it is taken as a bad tick.
    const float p = prevClose;
    // After a close of 100, a high of 130 with a close of 102 is cut to 102, and a low of 70 is
    // raised to 100. Previous closes of 5 or less are left alone.
    if (p > 5.0f) {
        const float h = m_highs[newest], l = m_lows[newest], c = m_closes[newest];
        const bool highFar = std::fabs(h - p) / p > 0.25f;
        const bool lowFar = std::fabs(l - p) / p > 0.25f;
        if ((highFar || lowFar) && std::fabs(c - p) / p < 0.10f) {
            if (highFar) m_highs[newest] = std::max(c, p);
            if (lowFar) m_lows[newest] = std::min(c, p);
        }
    }
    return 1;
}

// Puts the older part of a longer history in front of the raw bars. The refusals come before the
// first change to the object, so a 0 return leaves it as it was.
int CKestroBlock::MergeDatedSeries(const DatedSeries* series) {
    if (!series) return 0;
    const std::size_t n = series->dates.size();
    if (n == 0) return 0;
    if (series->hii.size() != n || series->loi.size() != n || series->cli.size() != n ||
        series->voi.size() != n)
        return 0;
    CKestroDay e;
    e.SetYmd(static_cast<int>(series->dates.back()));
    if (e > m_lastDate) return 0;
    const int g = e.TradingDaysBetween(m_lastDate.m_serial);
    if (g >= m_slotCount || m_rawBars.size() < static_cast<std::size_t>(m_slotCount)) return 0;
    // k is the number of dated bars older than the first raw one. With 1000 of them, 300 slots and
    // g = 2, 298 overlap and 702 go in front, for a total of 1002.
    const int k = static_cast<int>(n) - (m_slotCount - g);
    if (k <= 0) return 0;

    // Brings the older bars to the price level of the raw ones by their closes on the shared day
    // e: 50 against 100 gives 0.5, which halves prices and doubles volumes. 0 means no scaling.
    double ratio = 0;
    const int t = GetBarIndexOfDate(e);
    if (t >= 0 && t < static_cast<int>(m_rawBars.size())) {
        const float v = m_rawBars[static_cast<std::size_t>(t)].close;
        const float w = series->cli.back();
        if (v > 0.0001f && w > 0.0001f && v != w) {
            const double r = static_cast<double>(v) / w;
            if (r > 0.0001) ratio = r;
        }
    }
    const bool haveOpens = series->opi.size() == series->cli.size();
    const int total = k + m_slotCount;
    std::vector<float> closes(total), highs(total), lows(total), opens(total), volumes(total);
    for (int i = 0; i < k; ++i) {
        float c = series->cli[i], h = series->hii[i], l = series->loi[i], v = series->voi[i];
        float o = haveOpens ? series->opi[i] : 0.0f;
        if (ratio > 0) {
            c = static_cast<float>(c * ratio);
            h = static_cast<float>(h * ratio);
            l = static_cast<float>(l * ratio);
            o = static_cast<float>(o * ratio);
            v = static_cast<float>(v / ratio);
        }
        closes[i] = c;
        highs[i] = h;
        lows[i] = l;
        opens[i] = o;
        volumes[i] = v;
    }
    for (int i = 0; i < m_slotCount; ++i) {
        const PRICE_FILE_BAR& b = m_rawBars[static_cast<std::size_t>(i)];
        closes[k + i] = b.close;
        highs[k + i] = b.high;
        lows[k + i] = b.low;
        opens[k + i] = b.open;
        volumes[k + i] = b.volume;
    }
    // Must come before the assignments, as it also zeroes m_barCount and m_leadingBars. The split
    // series is dropped with the rest.
    FreeSeries();
    m_closes = std::move(closes);
    m_highs = std::move(highs);
    m_lows = std::move(lows);
    m_opens = std::move(opens);
    m_volumes = std::move(volumes);
    m_barCount = total;
    m_leadingBars = k;
    m_validBars = total;
    // Keeps MergeLiveQuote from shifting m_block, which was not rebuilt for the longer series.
    m_blockFlag = 0;
    return 1;
}
