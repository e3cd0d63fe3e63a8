// The chart's part of the chart document file (".ich"): the chart object's
// own fields, then every series of the chart data and its trendlines. Writer
// and reader mirror each other item for item; the reader checks every count
// against what the model can hold and what the stream can still supply, and
// refuses daily bars out of date order, a price that is not a finite number
// and a symbol that fails the symbol rule.
#include "chart/KestroChart.h"

#include "platform/base/Archive.h"
#include "platform/base/Symbols.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using pv::ArchiveReader;
using pv::ArchiveWriter;

// The largest bar count a frame of the model takes, and the point and figure
// column limit of a chart record.
constexpr int kMaxFrameBars = 200000;
constexpr int kMaxPnFColumns = 9999;
// The reader accepts at most this many seed values and pads a shorter, non-empty seed to this
// length.
constexpr int kSeedLength = 200;

// Stores the count ahead of the floats, so an empty series is just a zero count and ReadSeries can
// check the length before it allocates.
void WriteSeries(ArchiveWriter& ar, const std::vector<float>& v) {
    ar.WriteI32(static_cast<int32_t>(v.size()));
    for (float f : v) ar.WriteFloat(f);
}

// Stores firstValid, kind, name and the per-range figures, then the three lines, each with its own
// count. ReadSlot takes the items back by position alone, so the two must change together.
void WriteSlot(ArchiveWriter& ar, const PLOT_SLOT& s) {
    ar.WriteI32(s.firstValid);
    ar.WriteI16(s.kind);
    ar.WriteString(s.name);
    for (int r = 0; r < kTimeRanges; ++r) {
        ar.WriteFloat(s.high[r]);
        ar.WriteFloat(s.low[r]);
        ar.WriteI32(s.valid[r]);
    }
    WriteSeries(ar, s.values);
    WriteSeries(ar, s.line2);
    WriteSeries(ar, s.line3);
}

// A series of n floats, n checked against `limit` (base slots: exactly the
// bar count or 0) and the bytes left.
bool ReadSeries(ArchiveReader& ar, std::vector<float>& out, int barCount, bool exact) {
    // The count is tested before anything is allocated. With 250 bars, an exact series may hold 0
    // or 250 values and 100 is refused, while a study line of 100 passes. The sign test has to
    // come before the cast to size_t, where a negative count would turn into a huge one.
    const int32_t n = ar.I32();
    if (!ar.Ok() || n < 0 || n > barCount || (exact && n != 0 && n != barCount) ||
        static_cast<size_t>(n) * 4 > ar.Remaining()) {
        ar.Fail();
        return false;
    }
    out.assign(static_cast<size_t>(n), 0.0f);
    for (int32_t i = 0; i < n; ++i) out[static_cast<size_t>(i)] = ar.Float();
    return ar.Ok();
}

// Reads one slot in WriteSlot's order. The study flag selects the length rule: base slots need
// full or empty lines, study slots may be shorter and are padded below. On failure the slot is
// left partly filled, so the caller must drop the whole chart data.
bool ReadSlot(ArchiveReader& ar, PLOT_SLOT& s, int barCount, bool study) {
    s.firstValid = ar.I32();
    s.kind = ar.I16();
    s.name = ar.String();
    for (int r = 0; r < kTimeRanges; ++r) {
        s.high[r] = ar.Float();
        s.low[r] = ar.Float();
        s.valid[r] = ar.I32();
    }
    if (!ReadSeries(ar, s.values, barCount, !study)) return false;
    if (!ReadSeries(ar, s.line2, barCount, !study)) return false;
    if (!ReadSeries(ar, s.line3, barCount, !study)) return false;
    // study buffers hold the frame's bar count; a shorter stored line is padded
    if (study) {
        // The main line is given a full set of zeros even when none was stored, while an empty
        // line2 or line3 stays empty. With 250 bars, no stored values become 250 zeros, and a
        // line2 of 100 gets 150 zeros at its end.
        if (s.values.empty() && barCount > 0) s.values.assign(static_cast<size_t>(barCount), 0.0f);
        for (std::vector<float>* v : {&s.values, &s.line2, &s.line3})
            if (!v->empty()) v->resize(static_cast<size_t>(barCount), 0.0f);
    }
    return ar.Ok();
}

// Takes the count from the caller because the file stores two counts in a row before the two lists
// they belong to. A list can't be longer than the frame, so a frame without bars accepts just an
// empty list.
bool ReadBarList(ArchiveReader& ar, int32_t n, std::vector<int>& out, int barCount) {
    if (n < 0 || n > barCount || static_cast<size_t>(n) * 4 > ar.Remaining()) {
        ar.Fail();
        return false;
    }
    out.assign(static_cast<size_t>(n), 0);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t b = ar.I32();
        // Entries are bar indexes, so with 250 bars 249 is the highest accepted. A larger one
        // would point past the end of the frame's series.
        if (b < 0 || b >= barCount) {
            ar.Fail();
            return false;
        }
        out[static_cast<size_t>(i)] = b;
    }
    return ar.Ok();
}

// Values carry no tags; their position is their identity. An item added, dropped, moved or given
// another width here needs the same change in ReadChartData, and files saved before such a change
// would then be misread.
void WriteChartData(ArchiveWriter& ar, const CChartData& d) {
    ar.WriteI32(1000);
    ar.WriteString(d.m_symbol);
    ar.WriteI32(d.m_securityId);
    ar.WriteI32(d.m_securityTypeId);
    ar.WriteI32(d.m_exchangeId);
    ar.WriteU16(d.m_lastDaily.m_serial);
    // The day serials and dates use the archive's own count form, taken back with ReadCount. Other
    // lists carry a plain 32-bit count, so the two forms can't be swapped on one side alone.
    ar.WriteCount(static_cast<uint32_t>(d.m_daySerials.size()));
    for (uint16_t v : d.m_daySerials) ar.WriteU16(v);
    ar.WriteCount(static_cast<uint32_t>(d.m_dailyDates.size()));
    for (uint32_t v : d.m_dailyDates) ar.WriteU32(v);
    // The bar counts must precede the slots, since the reader measures the later series and bar
    // lists against them.
    for (int tf = 0; tf < kTimeFrames; ++tf) ar.WriteI32(d.m_barCount[tf]);
    for (int tf = 0; tf < kTimeFrames; ++tf) ar.WriteI32(d.m_reserved[tf]);
    for (int tf = 0; tf < kTimeFrames; ++tf) ar.WriteI32(d.m_loaded[tf]);
    for (int tf = 0; tf < kTimeFrames; ++tf) ar.WriteI32(d.m_intradayLoaded[tf]);
    for (int tf = 0; tf < kTimeFrames; ++tf)
        for (int r = 0; r < kTimeRanges; ++r) ar.WriteI32(d.m_rangeFirstBar[tf][r]);
    for (int tf = 0; tf < kTimeFrames; ++tf)
        for (int k = 0; k < kBaseSlots; ++k) WriteSlot(ar, d.m_base[tf][k]);
    for (int tf = 0; tf < kTimeFrames; ++tf) WriteSeries(ar, d.m_extra[tf]);
    ar.WriteI32(d.m_gapFilled);
    for (int tf = 0; tf < kTimeFrames; ++tf) {
        // Takes the smaller of the recorded count and the slots really held, so the loop can't
        // index past the vector. A count of 5 with 3 slots stores 3.
        const int n = std::min<int>(d.m_studyCount[tf], static_cast<int>(d.m_studies[tf].size()));
        ar.WriteI32(n);
        for (int j = 0; j < n; ++j) WriteSlot(ar, d.m_studies[tf][static_cast<size_t>(j)]);
    }
    // These pairs have no count of their own; the reader takes one pair for each bar of the frame.
    // A series that is short or empty is therefore filled with 0 here. With 250 bars and an empty
    // m_group, 250 pairs are stored, and m_group comes back as 250 zeros instead of empty.
    for (int tf = 0; tf < kTimeFrames; ++tf)
        for (int i = 0; i < d.m_barCount[tf]; ++i) {
            const size_t u = static_cast<size_t>(i);
            ar.WriteFloat(u < d.m_market[tf].size() ? d.m_market[tf][u] : 0.0f);
            ar.WriteFloat(u < d.m_group[tf].size() ? d.m_group[tf][u] : 0.0f);
        }
    ar.WriteString(d.m_marketSymbol);
    ar.WriteString(d.m_secondName);
    ar.WriteI32(d.m_rsRank);
    ar.WriteI32(d.m_prevRsRank);
    for (int tf = 0; tf < kTimeFrames; ++tf) ar.WriteI32(d.m_rsHistory[tf]);
    const STORED_PNF& p = d.m_storedPnf;
    ar.WriteU16(p.date.m_serial);
    // The reader assigns these six values one by one in this same order. The allocated field isn't
    // stored, as the reader sets it from the column count.
    for (int v : {p.lastColumn, p.boxRows, p.topBox, p.bottomBox, p.boxStep, p.spare}) ar.WriteI32(v);
    ar.WriteI32(static_cast<int32_t>(p.columns.size()));
    for (int32_t c : p.columns) {
        // Each packed column goes out as two 16-bit halves, the low half first: 0x00050012 is
        // stored as 0x0012, then 0x0005.
        ar.WriteI16(static_cast<int16_t>(c & 0xFFFF));
        ar.WriteI16(static_cast<int16_t>((c >> 16) & 0xFFFF));
    }
    ar.WriteU16(p.signalDate.m_serial);
    ar.WriteI32(p.lastSignal);
    for (int tf = 0; tf < kTimeFrames; ++tf) {
        const std::vector<PNF_CHART>& charts = d.m_pnfCharts[tf];
        ar.WriteI32(static_cast<int32_t>(charts.size()));
        for (const PNF_CHART& c : charts) {
            ar.WriteI32(c.reserved1);
            ar.WriteI16(c.reserved2);
            // The stored count is capped at the entries present, because the loop below indexes
            // c.columns up to it.
            const int32_t cols = std::min<int32_t>(c.columnCount, static_cast<int32_t>(c.columns.size()));
            ar.WriteI32(cols);
            for (int v : {c.boxRows, c.topBox, c.bottomBox, c.boxStep}) ar.WriteI32(v);
            ar.WriteFloat(c.boxSize);
            ar.WriteI32(c.reversal);
            ar.WriteI32(c.useHighLow);
            for (int v : {c.stValid, c.ltValid, c.spare[0], c.spare[1]}) ar.WriteI32(v);
            ar.WriteFloat(c.stObjective);
            ar.WriteFloat(c.ltObjective);
            ar.WriteI32(c.direction);
            ar.WriteI32(c.sourceKey);
            ar.WriteI32(c.reserved3);
            for (int32_t k = 0; k < cols; ++k) {
                const PNF_ENTRY& e = c.columns[static_cast<size_t>(k)];
                ar.WriteI16(e.box);
                ar.WriteI32(e.day);
                ar.WriteI16(e.spare);
            }
        }
    }
    ar.WriteI32(d.m_buffersResized);
    ar.WriteI32(d.m_bandsComputed);
    ar.WriteFloat(d.m_upperBandFactor);
    ar.WriteFloat(d.m_lowerBandFactor);
    ar.WriteI32(d.m_seedPresent);
    WriteSeries(ar, d.m_seed);
    // Both counts come before both lists, and the climax bars below follow the same pattern.
    // Writing count, list, count, list would put the reader out of step.
    ar.WriteI32(static_cast<int32_t>(d.m_bullBars.size()));
    ar.WriteI32(static_cast<int32_t>(d.m_bearBars.size()));
    for (int b : d.m_bullBars) ar.WriteI32(b);
    for (int b : d.m_bearBars) ar.WriteI32(b);
    ar.WriteI32(d.m_climaxDone);
    ar.WriteI32(static_cast<int32_t>(d.m_buyingClimaxBars.size()));
    ar.WriteI32(static_cast<int32_t>(d.m_sellingClimaxBars.size()));
    for (int b : d.m_buyingClimaxBars) ar.WriteI32(b);
    for (int b : d.m_sellingClimaxBars) ar.WriteI32(b);
    ar.WriteI32(d.m_live);
    for (int k = 0; k < kIntradayFrames; ++k) ar.WriteI32(d.m_intradayNewBar[k]);
    for (int tf = 0; tf < kTimeFrames; ++tf)
        for (int r = 0; r < kTimeRanges; ++r) ar.WriteI32(d.m_newHighLow[tf][r]);
    for (int k = 0; k < kIntradayFrames; ++k) {
        ar.WriteI32(d.m_intradayDate[k]);
        ar.WriteI16(d.m_intradayTime[k]);
    }
    ar.WriteI32(static_cast<int32_t>(d.m_trendlines.size()));
    // An empty pointer still yields a record, taken from a default trendline. Skipping it would
    // leave fewer records than the count just written, and the reader would take the following EPS
    // values for a trendline.
    for (const auto& t : d.m_trendlines) {
        if (t) t->Store(ar);
        else CTrendline().Store(ar);
    }
    // The full table of 60 pairs is stored whatever m_epsCount says, which keeps this part at a
    // fixed size.
    for (int i = 0; i < 60; ++i) {
        ar.WriteFloat(d.m_epsValues[i]);
        ar.WriteI32(d.m_epsDates[i]);
    }
    ar.WriteI32(d.m_epsCount);
    for (int tf = 0; tf < 3; ++tf)
        for (int r = 0; r < kTimeRanges; ++r) {
            ar.WriteFloat(d.m_epsHigh[tf][r]);
            ar.WriteFloat(d.m_epsLow[tf][r]);
            ar.WriteI32(d.m_epsValid[tf][r]);
        }
    ar.WriteString(d.m_webAddress);
}

// Mirrors WriteChartData and returns false at the first item that can't be right. By then d is
// partly overwritten, so a first read of unchecked bytes belongs in a scratch object, as
// CKestroChart::Serialize does it. Some failures return without marking the archive; the caller
// does that.
bool ReadChartData(ArchiveReader& ar, CChartData& d) {
    ar.I32();  // 1000, not examined
    d.m_symbol = ar.String();
    d.m_securityId = ar.I32();
    d.m_securityTypeId = ar.I32();
    d.m_exchangeId = ar.I32();
    d.m_lastDaily.SetSerial(ar.U16());
    uint32_t n = 0;
    // The second argument matches the item size, 2 bytes for a serial and 4 for a date below. The
    // bar limit is tested as well before the list is allocated.
    if (!ar.ReadCount(n, 2) || n > kMaxFrameBars) return false;
    d.m_daySerials.assign(n, 0);
    for (uint32_t i = 0; i < n; ++i) d.m_daySerials[i] = ar.U16();
    if (!ar.ReadCount(n, 4) || n > kMaxFrameBars) return false;
    d.m_dailyDates.assign(n, 0);
    for (uint32_t i = 0; i < n; ++i) d.m_dailyDates[i] = ar.U32();
    for (int tf = 0; tf < kTimeFrames; ++tf) {
        const int32_t c = ar.I32();
        if (!ar.Ok() || c < 0 || c > kMaxFrameBars) return false;
        d.m_barCount[tf] = c;
    }
    // Neither daily list may be longer than frame 0 has bars. A shorter or empty list passes.
    if (d.m_daySerials.size() > static_cast<size_t>(d.m_barCount[0]) ||
        d.m_dailyDates.size() > static_cast<size_t>(d.m_barCount[0]))
        return false;
    for (int tf = 0; tf < kTimeFrames; ++tf) d.m_reserved[tf] = ar.I32();
    for (int tf = 0; tf < kTimeFrames; ++tf) d.m_loaded[tf] = ar.I32();
    for (int tf = 0; tf < kTimeFrames; ++tf) d.m_intradayLoaded[tf] = ar.I32();
    for (int tf = 0; tf < kTimeFrames; ++tf)
        for (int r = 0; r < kTimeRanges; ++r) d.m_rangeFirstBar[tf][r] = ar.I32();
    for (int tf = 0; tf < kTimeFrames; ++tf)
        for (int k = 0; k < kBaseSlots; ++k)
            if (!ReadSlot(ar, d.m_base[tf][k], d.m_barCount[tf], false)) return false;
    for (int tf = 0; tf < kTimeFrames; ++tf)
        if (!ReadSeries(ar, d.m_extra[tf], d.m_barCount[tf], true)) return false;
    d.m_gapFilled = ar.I32();
    for (int tf = 0; tf < kTimeFrames; ++tf) {
        const int32_t c = ar.I32();
        // each study slot takes at least 64 bytes
        if (!ar.Ok() || c < 0 || c > 32767 || static_cast<size_t>(c) * 64 > ar.Remaining()) return false;
        d.m_studies[tf].assign(static_cast<size_t>(c), PLOT_SLOT{});
        for (int32_t j = 0; j < c; ++j)
            if (!ReadSlot(ar, d.m_studies[tf][static_cast<size_t>(j)], d.m_barCount[tf], true)) return false;
        d.m_studyCount[tf] = c;
        // The buffer length isn't stored. It follows from ReadSlot, which pads the main line of a
        // study to the frame's bar count; without studies it is 0.
        d.m_studyBufferLength[tf] = c > 0 ? d.m_barCount[tf] : 0;
    }
    for (int tf = 0; tf < kTimeFrames; ++tf) {
        const size_t bars = static_cast<size_t>(d.m_barCount[tf]);
        // Each bar takes two floats, so 250 bars need 2000 bytes still in the stream before either
        // series is allocated.
        if (bars * 8 > ar.Remaining()) return false;
        d.m_market[tf].assign(bars, 0.0f);
        d.m_group[tf].assign(bars, 0.0f);
        for (size_t i = 0; i < bars; ++i) {
            d.m_market[tf][i] = ar.Float();
            d.m_group[tf][i] = ar.Float();
        }
    }
    d.m_marketSymbol = ar.String();
    d.m_secondName = ar.String();
    d.m_rsRank = ar.I32();
    d.m_prevRsRank = ar.I32();
    for (int tf = 0; tf < kTimeFrames; ++tf) d.m_rsHistory[tf] = ar.I32();
    STORED_PNF& p = d.m_storedPnf;
    p.date.SetSerial(ar.U16());
    p.lastColumn = ar.I32();
    p.boxRows = ar.I32();
    p.topBox = ar.I32();
    p.bottomBox = ar.I32();
    p.boxStep = ar.I32();
    p.spare = ar.I32();
    const int32_t m = ar.I32();
    if (!ar.Ok() || m < 0 || static_cast<size_t>(m) * 4 > ar.Remaining()) return false;
    p.columns.assign(static_cast<size_t>(m), 0);
    for (int32_t i = 0; i < m; ++i) {
        // The halves are read unsigned and joined as unsigned values: 0x0012 and 0x0005 give
        // 0x00050012. Read as signed, a low half of 0x8000 or more would spread its sign over the
        // high half.
        const uint16_t lo = ar.U16(), hi = ar.U16();
        p.columns[static_cast<size_t>(i)] = static_cast<int32_t>(static_cast<uint32_t>(lo) | (static_cast<uint32_t>(hi) << 16));
    }
    p.allocated = m;
    p.signalDate.SetSerial(ar.U16());
    p.lastSignal = ar.I32();
    for (int tf = 0; tf < kTimeFrames; ++tf) {
        const int32_t c = ar.I32();
        // A chart record has 74 bytes before its columns, so asking for 70 each can't turn away a
        // true count, yet it bounds the allocation by the bytes left. A count of 1000 needs at
        // least 70000 bytes.
        if (!ar.Ok() || c < 0 || static_cast<size_t>(c) * 70 > ar.Remaining()) return false;
        d.m_pnfCharts[tf].assign(static_cast<size_t>(c), PNF_CHART{});
        d.m_pnfCount[tf] = c;
        for (PNF_CHART& r : d.m_pnfCharts[tf]) {
            r.reserved1 = ar.I32();
            r.reserved2 = ar.I16();
            const int32_t cols = ar.I32();
            if (!ar.Ok() || cols < 0 || cols > kMaxPnFColumns) return false;
            r.columnCount = cols;
            r.boxRows = ar.I32();
            r.topBox = ar.I32();
            r.bottomBox = ar.I32();
            r.boxStep = ar.I32();
            r.boxSize = ar.Float();
            r.reversal = ar.I32();
            r.useHighLow = ar.I32();
            r.stValid = ar.I32();
            r.ltValid = ar.I32();
            r.spare[0] = ar.I32();
            r.spare[1] = ar.I32();
            r.stObjective = ar.Float();
            r.ltObjective = ar.Float();
            r.direction = ar.I32();
            r.sourceKey = ar.I32();
            r.reserved3 = ar.I32();
            // The test on the chart count covered the fixed fields alone. The columns are checked
            // here, at 8 bytes each: box 2, day 4, spare 2.
            if (!ar.Ok() || static_cast<size_t>(cols) * 8 > ar.Remaining()) return false;
            r.columns.assign(static_cast<size_t>(cols), PNF_ENTRY{});
            for (PNF_ENTRY& e : r.columns) {
                e.box = ar.I16();
                e.day = ar.I32();
                e.spare = ar.I16();
            }
        }
    }
    d.m_buffersResized = ar.I32();
    d.m_bandsComputed = ar.I32();
    d.m_upperBandFactor = ar.Float();
    d.m_lowerBandFactor = ar.Float();
    d.m_seedPresent = ar.I32();
    if (!ReadSeries(ar, d.m_seed, kSeedLength, false)) return false;
    // A seed of 150 values grows to 200 with 50 zeros at its end; an empty one stays empty.
    if (!d.m_seed.empty()) d.m_seed.resize(kSeedLength, 0.0f);
    const int dailyBars = d.m_barCount[TF_DAILY];
    // Both counts have to be taken before the first list is read, matching the order in which they
    // were written.
    int32_t b = ar.I32(), e = ar.I32();
    if (!ReadBarList(ar, b, d.m_bullBars, dailyBars) || !ReadBarList(ar, e, d.m_bearBars, dailyBars)) return false;
    // These two lists aren't in the file. They are cleared because d may be the chart's own data,
    // where entries of the chart shown before would otherwise survive the load.
    d.m_rsBullBars.clear();
    d.m_rsBearBars.clear();
    d.m_climaxDone = ar.I32();
    b = ar.I32();
    e = ar.I32();
    if (!ReadBarList(ar, b, d.m_buyingClimaxBars, dailyBars) || !ReadBarList(ar, e, d.m_sellingClimaxBars, dailyBars))
        return false;
    d.m_live = ar.I32();
    for (int k = 0; k < kIntradayFrames; ++k) d.m_intradayNewBar[k] = ar.I32();
    for (int tf = 0; tf < kTimeFrames; ++tf)
        for (int r = 0; r < kTimeRanges; ++r) d.m_newHighLow[tf][r] = ar.I32();
    for (int k = 0; k < kIntradayFrames; ++k) {
        d.m_intradayDate[k] = ar.I32();
        d.m_intradayTime[k] = ar.I16();
    }
    const int32_t t = ar.I32();
    // a trendline record takes at least 70 bytes
    if (!ar.Ok() || t < 0 || static_cast<size_t>(t) * 70 > ar.Remaining()) return false;
    // Records are appended below, so the old trendlines must go first or a load into a chart in
    // use would add to them.
    d.m_trendlines.clear();
    for (int32_t i = 0; i < t; ++i) {
        auto line = std::make_unique<CTrendline>();
        if (!line->Load(ar)) return false;
        d.m_trendlines.push_back(std::move(line));
    }
    for (int i = 0; i < 60; ++i) {
        d.m_epsValues[i] = ar.Float();
        d.m_epsDates[i] = ar.I32();
    }
    d.m_epsCount = ar.I32();
    // The count must fit the 60 pairs just read; 0 and 60 are both accepted.
    if (d.m_epsCount < 0 || d.m_epsCount > 60) return false;
    for (int tf = 0; tf < 3; ++tf)
        for (int r = 0; r < kTimeRanges; ++r) {
            d.m_epsHigh[tf][r] = ar.Float();
            d.m_epsLow[tf][r] = ar.Float();
            d.m_epsValid[tf][r] = ar.I32();
        }
    d.m_webAddress = ar.String();
    // Many plain fields above are read without a test of their own. This final one catches a
    // stream that ran out among them.
    return ar.Ok();
}

// What the format lets the reader check beyond its counts: the daily bars'
// day serials and dates ascend, and every price and volume of the base
// series is a finite number. A file the program wrote always passes.
bool ChartFileBarsSound(const CChartData& d) {
    // Both lists must rise strictly, so a repeated day is refused as well: 100, 101, 101 fails at
    // the third entry. A list of one entry or none passes, as the loop starts at 1.
    for (size_t i = 1; i < d.m_daySerials.size(); ++i)
        if (d.m_daySerials[i] <= d.m_daySerials[i - 1]) return false;
    for (size_t i = 1; i < d.m_dailyDates.size(); ++i)
        if (d.m_dailyDates[i] <= d.m_dailyDates[i - 1]) return false;
    // Runs over every frame but tests just the main line of the first five slots; line2, line3 and
    // the other series aren't looked at. One NaN or infinity refuses the file.
    for (int tf = 0; tf < kTimeFrames; ++tf)
        for (int k = 0; k <= 4; ++k) // last, open, high, low, volume
            for (float v : d.m_base[tf][k].values)
                if (!std::isfinite(v)) return false;
    return true;
}

// Holds the chart object's own fields between reading and acceptance, so the chart's members stay
// untouched while the rest is being checked.
struct ChartBlock {
    std::string symbol;
    int32_t view = 0, firstBar = 0, capacity = 0, range = 0, word = 0;
};

bool ReadChartBlock(ArchiveReader& ar, ChartBlock& c) {
    c.symbol = ar.String();
    c.view = ar.I32();
    c.firstBar = ar.I32();
    c.capacity = ar.I32();
    c.range = ar.I32();
    c.word = ar.I32();
    // A range outside 0 to 3 refuses the file here, before any chart data is read.
    return ar.Ok() && c.range >= 0 && c.range <= 3;
}

} // namespace

// Writes the header fields in the order ReadChartBlock expects, then the chart data. The security
// id isn't written here, since it is part of the chart data and the reader copies it from there.
void CKestroChart::Serialize(pv::ArchiveWriter& ar) const {
    ar.WriteString(m_symbol);
    ar.WriteI32(m_macroView);
    ar.WriteI32(m_firstBar);
    ar.WriteI32(m_barCapacity);
    ar.WriteI32(m_timeRange);
    ar.WriteI32(m_storedWord);
    WriteChartData(ar, m_data);
}

// Reads the stream twice. The first pass runs on ar and fills scratch objects; the second runs on
// a copy of the reader, which must be taken before the first read to start at the same byte. After
// success ar stands behind the chart, ready for whatever the document reads next.
bool CKestroChart::Serialize(pv::ArchiveReader& ar) {
    m_lastError.clear();
    // First into a scratch chart data: the chart changes only when the whole
    // stream was sound.
    pv::ArchiveReader again = ar;
    ChartBlock block;
    {
        // The inner braces end the life of the scratch copy before the second pass fills m_data.
        auto scratch = std::make_unique<CChartData>();
        // The order matters: the checks on bars and symbol run only once both reads have
        // succeeded. An empty symbol is accepted, which lets a chart without one be loaded.
        if (!ReadChartBlock(ar, block) || !ReadChartData(ar, *scratch) || !ar.Ok() ||
            !ChartFileBarsSound(*scratch) || (!block.symbol.empty() && !pv::IsValidSymbol(block.symbol))) {
            // Several tests return false without touching the archive, so it is marked as failed
            // here for callers that look at the stream.
            ar.Fail();
            m_lastError = "damaged chart file";
            return false;
        }
    }
    // The same bytes again, now into the chart's own data (cannot fail).
    ReadChartBlock(again, block);
    // Reads straight into the live data, so a field of m_data that ReadChartData doesn't set keeps
    // its value from before the load.
    ReadChartData(again, m_data);
    m_symbol = block.symbol;
    m_macroView = block.view;
    m_firstBar = block.firstBar;
    m_barCapacity = block.capacity;
    m_timeRange = block.range;
    m_storedWord = block.word;
    // Must follow the second read, which is what puts the new id into m_data.
    m_securityId = m_data.m_securityId;
    return true;
}
