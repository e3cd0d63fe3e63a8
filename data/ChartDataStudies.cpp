// Study computation: the current chart macro's array specifications of each
// time frame become the frame's study slots, each computed by the study table
// below with the indicator library, the Gann swing lines or the fundamentals
// series; also the pattern scans and the point & figure charts of the macro's
// views.
#include "data/ChartData.h"

#include "series/ChartMacro.h"
#include "series/GannSwing.h"
#include "series/Indicators.h"
#include "series/PatternScans.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace {

// Every period handed to the indicator library is at least 1.
int Per(int p) { return p < 1 ? 1 : p; }

// A 64-bit digest of bytes: eight multiply-xorshift lanes over 64-byte blocks
// (eight independent chains, so that a step waits for no other), folded with
// the length. Not a defence against a chosen collision, only against data
// that changed; it is kept in memory only.
class StudyDigester {
public:
    // The length goes in before the bytes, so that series added one after another cannot trade
    // values at their border: 3 and 5 values digest differently from 4 and 4. Calls must come in
    // the same order each time, as each step depends on the lanes left by the one before.
    void Add(const void* data, std::size_t bytes) {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        Word(bytes);
        // Whole 64-byte blocks go through the loop and the rest through the tail: 100 bytes are
        // one round and a tail of 36.
        if (bytes >= 64) {
            // the lanes in registers through the loop
            uint64_t a = m_lane[0], b = m_lane[1], c = m_lane[2], d = m_lane[3];
            uint64_t e = m_lane[4], f = m_lane[5], g = m_lane[6], h = m_lane[7];
            for (; bytes >= 64; bytes -= 64, p += 64) {
                a = Mix(a, Load(p));
                b = Mix(b, Load(p + 8));
                c = Mix(c, Load(p + 16));
                d = Mix(d, Load(p + 24));
                e = Mix(e, Load(p + 32));
                f = Mix(f, Load(p + 40));
                g = Mix(g, Load(p + 48));
                h = Mix(h, Load(p + 56));
            }
            m_lane[0] = a, m_lane[1] = b, m_lane[2] = c, m_lane[3] = d;
            m_lane[4] = e, m_lane[5] = f, m_lane[6] = g, m_lane[7] = h;
        }
        // The tail is padded with zeros; data that itself ends in zeros is still told apart by the
        // length above. The test for bytes keeps memcpy from being called with the null pointer an
        // empty vector may return.
        uint64_t tail[8] = {};
        if (bytes) {
            std::memcpy(tail, p, bytes);
            for (int k = 0; k < 8; ++k)
                m_lane[k] = Mix(m_lane[k], tail[k]);
        }
    }
    void Word(uint64_t w) { m_lane[0] = Mix(m_lane[0], w); }
    template <class T> void Series(const std::vector<T>& v) { Add(v.data(), v.size() * sizeof(T)); }
    // Folds the eight lanes in a fixed order and stirs the result once more. The lanes stay as
    // they are.
    uint64_t Done() const {
        uint64_t h = 0x243F6A8885A308D3ull;
        for (uint64_t lane : m_lane)
            h = Mix(h, lane);
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        return h;
    }

private:
    // The copy avoids an unaligned read and an aliasing violation. The word depends on the
    // machine's byte order, which does no harm as long as digests are not stored or exchanged.
    static uint64_t Load(const unsigned char* p) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        return w;
    }
    // The multiplier is odd and the xorshift reversible, so from the same state two different
    // words give two different states; a single changed word cannot vanish within its lane.
    static uint64_t Mix(uint64_t h, uint64_t w) {
        h = (h ^ w) * 0x9E3779B97F4A7C15ull;
        return h ^ (h >> 29);
    }
    uint64_t m_lane[8] = {0x13198A2E03707344ull, 0xA4093822299F31D0ull, 0x082EFA98EC4E6C89ull,
                          0x452821E638D01377ull, 0xBE5466CF34E90C6Cull, 0xC0AC29B7C97C50DDull,
                          0x3F84D5B5B5470917ull, 0x9216D5D98979FB1Bull};
};

// Kinds whose results read more than the frame's series and the slots before
// them (the bar dates and times of the swing lines, the fundamentals): always
// computed again.
bool StudyReadsOutsideDigest(int kind) {
    // Any new kind that fetches its own data or reads bar dates or times in CalcStudy has to be
    // added here. Otherwise RecalcChangedStudies would keep its old values although what it reads
    // has changed.
    switch (kind) {
    case 30:
    case 31:
    case 32:
    case 33:
    case 48:
    case 50: // fundamentals
    case 37:
    case 38:
    case 39:
    case 43:
    case 44:
    case 45: // swing lines
        return true;
    default:
        return false;
    }
}

// Copies the settings a result depends on. The array's name is left out, so a renamed array is not
// computed again, and the digest is left for the caller to set. A null spec gives a basis without
// hasSpec.
CChartData::STUDY_BASIS StudyBasisOf(const CArraySpec* spec) {
    CChartData::STUDY_BASIS b;
    if (!spec) return b;
    b.hasSpec = true;
    b.kind = spec->m_kind;
    b.period1 = spec->m_period1;
    b.period2 = spec->m_period2;
    b.period3 = spec->m_period3;
    b.input1 = spec->m_input1;
    b.input2 = spec->m_input2;
    // The value is held as bits, so the comparison is exact and a NaN equals itself.
    std::memcpy(&b.valueBits, &spec->m_value, sizeof b.valueBits);
    return b;
}

}  // namespace

// The basis goes with the slots: its size then no longer fits a later count, which makes
// RecalcChangedStudies refuse and the next pass compute everything.
void CChartData::ReleaseStudies(int tf) {
    m_studies[tf].clear();
    m_studyCount[tf] = 0;
    m_studyBasis[tf].clear();
}

// Covers what the kinds not named in StudyReadsOutsideDigest read: the base slots, the market and
// group series and, on the daily frame where alone it is used, the seed. A new shared input of
// CalcStudy must be added here, or a change in it would go unnoticed.
uint64_t CChartData::StudyInputDigest(int tf) const {
    StudyDigester d;
    d.Word(static_cast<uint64_t>(m_barCount[tf]));
    // The count takes the upper half and the buffer length the lower; the cast to uint32_t keeps a
    // negative length from spreading its sign over the count.
    d.Word(static_cast<uint64_t>(m_studyCount[tf]) << 32 | static_cast<uint32_t>(m_studyBufferLength[tf]));
    for (const PLOT_SLOT& b : m_base[tf]) {
        d.Word(static_cast<uint32_t>(b.firstValid));
        d.Series(b.values);
    }
    d.Series(m_market[tf]);
    d.Series(m_group[tf]);
    if (tf == TF_DAILY) {
        d.Word(static_cast<uint64_t>(m_seedPresent));
        d.Series(m_seed);
    }
    return d.Done();
}

// Identifies the result a slot holds, so that a slot rewritten since it was recorded can be
// recognised. The second and third lines count too, as the bands live there.
uint64_t CChartData::StudySlotDigest(const PLOT_SLOT& slot) {
    StudyDigester d;
    d.Word(static_cast<uint64_t>(static_cast<uint32_t>(slot.firstValid)) << 16 |
           static_cast<uint16_t>(slot.kind));
    d.Series(slot.values);
    d.Series(slot.line2);
    d.Series(slot.line3);
    return d.Done();
}

// Notes for each slot the settings it was made from and the digest of its result, which
// RecalcChangedStudies compares next time. A null `redone` stands for a whole pass; otherwise just
// the marked slots are noted anew.
void CChartData::RecordStudyBasis(int tf, int count, const std::vector<char>* redone) {
    std::vector<STUDY_BASIS>& basis = m_studyBasis[tf];
    // This must be decided before the resize below, after which the sizes would agree in every
    // case.
    const bool whole = !redone || basis.size() != static_cast<std::size_t>(count);
    basis.resize(static_cast<std::size_t>(count));
    for (int j = 0; j < count; ++j) {
        STUDY_BASIS& b = basis[static_cast<std::size_t>(j)];
        if (!whole && !(*redone)[static_cast<std::size_t>(j)]) continue;
        const uint64_t digest = StudySlotDigest(m_studies[tf][static_cast<std::size_t>(j)]);
        b = StudyBasisOf(g_chartMacro.GetArray(tf, j));
        // The digest is set after the assignment, since that replaces the entire entry with one
        // whose digest is not filled in.
        b.digest = digest;
    }
    // The studies read the inputs and never write them: a partial pass found
    // them as the digest says.
    if (whole) m_studyInputDigest[tf] = StudyInputDigest(tf);
}

// Computes again just the slots whose result could differ. False means that the caller must do a
// whole pass; each such return comes before the first slot is touched, so nothing is left half
// done. True means that the slots and their basis are up to date.
bool CChartData::RecalcChangedStudies(int tf, int count) {
    std::vector<STUDY_BASIS>& basis = m_studyBasis[tf];
    if (count < 1 || basis.size() != static_cast<std::size_t>(count) ||
        m_studies[tf].size() != static_cast<std::size_t>(count) ||
        m_studyInputDigest[tf] != StudyInputDigest(tf))
        return false;
    // A slot that no longer holds the recorded result was written by someone else. CalcStudies,
    // for instance, can run from FinishIntraday or RecalcIntradayStudies without recording a
    // basis.
    for (int j = 0; j < count; ++j)
        if (basis[static_cast<std::size_t>(j)].digest !=
            StudySlotDigest(m_studies[tf][static_cast<std::size_t>(j)]))
            return false;
    // Which slots a whole computation would change: arrays that differ, kinds
    // that read what the digests do not cover, and whatever reads them.
    std::vector<char> redo(static_cast<std::size_t>(count), 0);
    // Going upwards, the mark of an input is settled before the arrays that read it are looked at.
    // If array 2 averages array 0 and the period of array 0 changed, both are marked, while an
    // unrelated array 1 keeps its values.
    for (int j = 0; j < count; ++j) {
        const CArraySpec* spec = g_chartMacro.GetArray(tf, j);
        bool again = !spec || !basis[static_cast<std::size_t>(j)].SameSpec(StudyBasisOf(spec)) ||
                     StudyReadsOutsideDigest(spec->m_kind);
        if (spec)
            for (int key : {static_cast<int>(spec->m_input1), static_cast<int>(spec->m_input2)}) {
                // A key from kStudyKeyBase on names another array of the same frame; a smaller one
                // names a base series, which the input digest already covers.
                const int i = key - kStudyKeyBase;
                if (i < 0) continue;
                // An array read before it is computed sees the zeroed slot of a
                // whole computation: only that gives its result.
                if (i >= j) return false;
                if (redo[static_cast<std::size_t>(i)]) again = true;
            }
        redo[static_cast<std::size_t>(j)] = again ? 1 : 0;
    }
    const int n = m_barCount[tf];
    for (int j = 0; j < count; ++j) {
        PLOT_SLOT& slot = m_studies[tf][static_cast<std::size_t>(j)];
        const CArraySpec* spec = g_chartMacro.GetArray(tf, j);
        // An unmarked slot has a spec for certain, because a null one is always marked above. The
        // name is refreshed since it may have changed without affecting the basis.
        if (!redo[static_cast<std::size_t>(j)]) {
            slot.name = spec->m_name;
            continue;
        }
        // The slot starts from zeros like in a whole pass, because CalcStudy leaves the values
        // alone when an input is missing. The extra lines go as well, in case the slot held bands
        // before.
        slot.values.assign(static_cast<std::size_t>(n), 0.0f);
        slot.line2.clear();
        slot.line3.clear();
        if (!spec) continue;
        slot.name = spec->m_name;
        slot.kind = spec->m_kind;
        CalcStudy(tf, slot, spec->m_kind, spec->m_period1, spec->m_period2, spec->m_period3, spec->m_value,
                  spec->m_input1, spec->m_input2);
    }
    RecordStudyBasis(tf, count, &redo);
    return true;
}

// Computes all arrays of the frame without recording a basis; RecalcAllStudies does that itself. A
// negative count is taken as 0, and an array without a spec keeps its zeros.
void CChartData::CalcStudies(int tf, int count) {
    if (tf < 0 || tf >= kTimeFrames) return;
    const int n = m_barCount[tf];
    count = std::max(count, 0);
    // Slots that still fit are reused. In both branches every slot is zeroed before the first
    // study runs, so an array that reads a later one sees zeros and not values from an earlier
    // pass.
    if (count == m_studyCount[tf] && !m_studies[tf].empty() && m_studyBufferLength[tf] == n) {
        for (PLOT_SLOT& s : m_studies[tf]) s.values.assign(static_cast<std::size_t>(n), 0.0f);
    } else {
        m_studies[tf].clear();
        m_studies[tf].resize(static_cast<std::size_t>(count));
        for (PLOT_SLOT& s : m_studies[tf]) s.values.assign(static_cast<std::size_t>(n), 0.0f);
        m_studyCount[tf] = count;
        m_studyBufferLength[tf] = n;
    }
    // Ascending order is part of the result: an array may take an earlier one as input and needs
    // it finished.
    for (int j = 0; j < count; ++j) {
        const CArraySpec* spec = g_chartMacro.GetArray(tf, j);
        if (!spec) continue;
        PLOT_SLOT& slot = m_studies[tf][static_cast<std::size_t>(j)];
        slot.name = spec->m_name;
        slot.kind = spec->m_kind;
        CalcStudy(tf, slot, spec->m_kind, spec->m_period1, spec->m_period2, spec->m_period3, spec->m_value,
                  spec->m_input1, spec->m_input2);
    }
}

// Computes one study into the slot's values, with s1 and s2 as the keys of its input series.
// Callers hand in zeroed values, and a kind that lacks an input or is unknown leaves them at zero
// instead of failing.
void CChartData::CalcStudy(int tf, PLOT_SLOT& slot, int kind, int p1, int p2, int p3, float value, int s1, int s2) {
    const int n = m_barCount[tf];
    if (n < 1) return;
    if (static_cast<int>(slot.values.size()) != n) slot.values.assign(static_cast<std::size_t>(n), 0.0f);
    float* out = slot.values.data();
    const float* C = GetSeries(tf, SLOT_CLOSE);
    const float* O = GetSeries(tf, SLOT_OPEN);
    const float* H = GetSeries(tf, SLOT_HIGH);
    const float* L = GetSeries(tf, SLOT_LOW);
    const float* V = GetSeries(tf, SLOT_VOLUME);
    (void)O;
    // An input may be another slot of m_studies, so that vector must not be resized while studies
    // are being computed.
    const float* A = GetSeries(tf, s1);
    const float* B = GetSeries(tf, s2);
    // A market or group series is used only if it has exactly one value per bar. One of another
    // length, such as from before the frame changed size, would be read past its end, so it counts
    // as missing.
    const float* Mkt = m_market[tf].size() == static_cast<std::size_t>(n) ? m_market[tf].data() : nullptr;
    const float* Grp = m_group[tf].size() == static_cast<std::size_t>(n) ? m_group[tf].data() : nullptr;
    const int fvA = GetFirstValidBar(tf, s1);
    const int fv0 = GetFirstValidBar(tf, SLOT_CLOSE);
    // The seed holds for a 200-bar study of the daily close that is valid from the first bar on;
    // with any other input or period its values would belong to a different line.
    const bool seedApplies = m_seedPresent && m_seed.size() >= 200 && tf == TF_DAILY && s1 == SLOT_CLOSE && p1 == 200 && fv0 == 0;
    auto gann = [&](GannPeriod period) {
        // The list of bar days is fetched only for the periods that need it. The callback refers
        // to this local list, which is sound because CalcGannSwing runs before the lambda returns;
        // an index outside it yields an empty day.
        const std::vector<uint16_t> serials = period == GannPeriod::X || period == GannPeriod::Hourly ? std::vector<uint16_t>() : BarSerials(tf);
        GannBarDate barDate = [&serials](int i) {
            return i >= 0 && i < static_cast<int>(serials.size()) ? CKestroDay().SetSerial(serials[static_cast<std::size_t>(i)]) : CKestroDay();
        };
        GannBarTime barTime = [this, tf](int i) { return GetBarTime(tf, i); };
        CalcGannSwing(period, out, n, H, L, C, s1 != 0 ? A : nullptr, p1, barDate, barTime);
    };
    switch (kind) {
    case 0:
        if (!A) break;
        CalcMovingAverage(A, out, Per(p1), n, fvA);
        // A 200-bar window is first complete at index 199, so the seed supplies indices 0 to 198,
        // or fewer on a shorter frame.
        if (seedApplies) std::copy(m_seed.begin(), m_seed.begin() + std::min(199, n), out);
        break;
    case 1: CalcCumMoneyFlow(H, L, C, V, out, n); break;
    case 2: CalcMoneyFlowPct(H, L, C, V, out, Per(p1), n); break;
    case 3:
        if (Mkt) CalcNormalizedRatio(C, Mkt, out, n);
        slot.firstValid = fv0;
        break;
    case 4:
        if (Grp) CalcNormalizedRatio(C, Grp, out, n);
        break;
    case 5: if (A) CalcMacd(A, out, Per(p1), Per(p2), n); break;
    case 6: if (A) CalcPctOfAverage(A, out, Per(p1), fvA, n); break;
    case 7: CalcOnBalanceVolume(C, V, out, n); break;
    case 8: if (A) CalcOverboughtOversold(A, seedApplies ? m_seed.data() : nullptr, out, Per(p1), n); break;
    case 9:
    case 10: {
        // %K into the slot, then smoothed in place.
        CalcStochasticK(H, L, C, out, Per(p1), n, fv0);
        CalcExponentialAverage(out, out, Per(p2), n, fv0 + Per(p1));
        // Kind 10 stops after one smoothing and kind 9 gets a second. Both start after the first
        // %K window, at fv0 plus its period.
        if (kind == 9) CalcExponentialAverage(out, out, Per(p3), n, fv0 + Per(p1));
        break;
    }
    case 11: if (A) CalcRsi(A, out, Per(p1), n); break;
    case 12: if (A) CalcTsi(A, out, Per(p1), Per(p2), n); break;
    case 13: if (A) CalcExponentialAverage(A, out, Per(p1), n, fvA); break;
    case 14: if (A && B) CalcWeightedAverage(A, B, out, Per(p1), n); break;
    case 15: if (A) CalcLeastSquaresAverage(A, out, Per(p1), n); break;
    case 16: if (A) CalcMovingSum(A, out, Per(p1), n); break;
    case 17: if (A) CalcMomentum(A, out, Per(p1), n); break;
    case 18: if (A && B) CalcPercentDiff(A, B, out, n); break;
    case 19: if (A && B) CalcSum(A, B, out, n); break;
    case 20: if (A && B) CalcDifference(A, B, out, n); break;
    case 21: if (A && B) CalcProduct(A, B, out, n); break;
    case 22: if (A && B) CalcRatio(A, B, out, n); break;
    case 23: if (A) MultiplyByValue(A, out, value, n); break;
    case 24: if (A) DivideByValue(A, out, value, n); break;
    case 25: if (Grp && Mkt) CalcNormalizedRatio(Grp, Mkt, out, n); break;
    case 26: if (A && B) CalcNormalizedRatio(A, B, out, n); break;
    case 27:
    case 28: {
        // One call yields both directional lines; the one not asked for goes to the scratch
        // buffer.
        std::vector<float> scratch(static_cast<std::size_t>(n), 0.0f);
        if (kind == 27) CalcDirectionalIndicators(H, L, C, out, scratch.data(), Per(p1), n);
        else CalcDirectionalIndicators(H, L, C, scratch.data(), out, Per(p1), n);
        break;
    }
    case 29: CalcAdx(H, L, C, out, Per(p1), n); break;
    // The four kinds share one path: the kind less 30, from 0 to 3, selects the per-share series
    // by which the close is divided.
    case 30: case 31: case 32: case 33: {
        std::vector<float> perShare(static_cast<std::size_t>(n), 0.0f);
        LoadPerShareSeries(perShare.data(), tf, kind - 30);
        DivideCloseBy(perShare.data(), out, tf);
        break;
    }
    case 34: CalcTrueRange(H, L, C, out, n); break;
    case 35: if (A) CalcUpsideTrailingStop(A, C, out, n); break;
    case 36: if (A) CalcDownsideTrailingStop(A, C, out, n); break;
    case 37: gann(GannPeriod::Monthly); break;
    case 38: gann(GannPeriod::Quarterly); break;
    // Swings are left out where the bars are longer than their period: weekly ones skip the
    // monthly frame, daily ones the weekly and monthly. Hourly swings are confined to the minute
    // frames.
    case 39: if (tf != TF_MONTHLY) gann(GannPeriod::Weekly); break;
    case 40: if (A) CalcMovingStdDev(A, out, Per(p1), n); break;
    case 41: {
        // Upper band in the values, middle in the third line, lower in the second.
        slot.line2.assign(static_cast<std::size_t>(n), 0.0f);
        slot.line3.assign(static_cast<std::size_t>(n), 0.0f);
        CalcBollingerBands(H, L, C, out, slot.line3.data(), slot.line2.data(), Per(p1), p2, n);
        slot.kind = 41;
        break;
    }
    case 42: CalcStochasticK(H, L, C, out, Per(p1), n, fv0); break;
    case 43: if (tf != TF_WEEKLY && tf != TF_MONTHLY) gann(GannPeriod::Daily); break;
    case 44: gann(GannPeriod::X); break;
    case 45: if (tf >= TF_MIN1 && tf <= TF_MIN15) gann(GannPeriod::Hourly); break;
    case 46: CalcCci(H, L, C, out, Per(p1), n); break;
    case 47: if (A) CalcCumulativeSum(A, out, value, n); break;
    case 48: {
        std::vector<float> shares(static_cast<std::size_t>(n), 0.0f);
        LoadSharesOutstanding(shares.data(), tf);
        for (int i = 0; i < n; ++i) out[i] = shares[static_cast<std::size_t>(i)] * C[i];
        break;
    }
    case 49: {
        if (!A) break;
        // With p2 above 0 the two periods are the first and last bar index. Otherwise p1 is a
        // length counted from the newest bar: with 500 bars and p1 100 the line runs from 400 to
        // 499. A negative p1 or one beyond the frame takes all bars.
        int first, last;
        if (p2 > 0) {
            first = p1;
            last = p2;
        } else {
            last = n - 1;
            first = p1 < 1 || p1 > n ? 0 : n - p1;
        }
        // A range that is empty, reversed or reaches outside the frame draws nothing, and the slot
        // stays at zero.
        if (first < 0 || first >= last || first > n - 1 || last > n - 1) break;
        if (p1 == 0 && p2 == 0) break;  // no bar range given
        CalcRegressionLine(A, out, first, last, n);
        break;
    }
    case 50: LoadSharesOutstanding(out, tf); break;
    case 51:
        if (!A) break;
        CalcGeneralStochastic(A, out, Per(p1), fvA, n);
        // The first full window decides: a period of 14 on an input valid from bar 0 makes bar 13
        // the first valid one.
        slot.firstValid = Per(p1) + fvA - 1;
        break;
    case 52:
        CalcWilliamsR(H, L, C, out, Per(p1), fv0, n);
        slot.firstValid = Per(p1) + fv0 - 1;
        break;
    case 53: {
        if (!A) break;
        slot.line2.assign(static_cast<std::size_t>(n), 0.0f);
        slot.kind = 53;
        float u = 0, w = 0;
        // The widths come back as percentages and become factors around the moving average: u = 5
        // gives 1.05 for the upper line and w = 4 gives 0.96 for the lower. If no widths are
        // found, both lines stay at zero.
        if (CalcKestroBandWidths(A, &u, &w, Per(p1), Per(p2), p3, n)) {
            std::vector<float> average(static_cast<std::size_t>(n), 0.0f);
            CalcMovingAverage(A, average.data(), Per(p1), n, fvA);
            CalcPercentBands(average.data(), out, slot.line2.data(), (u + 100.0f) * 0.01f, (100.0f - w) * 0.01f, n);
        }
        break;
    }
    default: break;
    }
}

// With no arrays in the macro the present slots are left as they are; releasing them is up to
// RecalcAllStudies.
void CChartData::RecalcFrameStudies(int tf) {
    const int m = g_chartMacro.GetArrayCount(tf);
    if (m > 0) CalcStudies(tf, m);
}

// Brings every loaded frame in line with the current macro: first by the partial pass, then by a
// whole one if that refuses. Frames not loaded are skipped and get their studies from
// FinishIntraday. The study ranges are not renewed here.
int CChartData::RecalcAllStudies() {
    for (int tf = 0; tf < kTimeFrames; ++tf) {
        if (!m_loaded[tf]) continue;
        const int m = g_chartMacro.GetArrayCount(tf);
        const int n = m_barCount[tf];
        if (m > 0) {
            const bool sameSlots = m == m_studyCount[tf] && n == m_studyBufferLength[tf];
            if (!sameSlots || !RecalcChangedStudies(tf, m)) {
                if (!sameSlots) {
                    m_studies[tf].clear();
                    m_studies[tf].resize(static_cast<std::size_t>(m));
                    for (PLOT_SLOT& s : m_studies[tf])
                        s.values.assign(static_cast<std::size_t>(n), 0.0f);
                    m_studyCount[tf] = m;
                    m_studyBufferLength[tf] = n;
                } else {
                    // CalcStudies resets just the values of slots it reuses, so the extra lines
                    // must be cleared here; a slot that held bands would otherwise keep them under
                    // its new kind.
                    for (PLOT_SLOT& s : m_studies[tf]) {
                        s.values.assign(static_cast<std::size_t>(n), 0.0f);
                        s.line2.clear();
                        s.line3.clear();
                    }
                }
                CalcStudies(tf, m);
                // Recording after the whole pass is what lets the next call take the partial path.
                RecordStudyBasis(tf, m, nullptr);
            }
        } else if (!m_studies[tf].empty() || m_studyCount[tf]) {
            ReleaseStudies(tf);
        }
        // The point & figure charts follow the studies because a view may use a study's series as
        // its source.
        m_pnfCharts[tf].clear();
        m_pnfCount[tf] = 0;
        const int views = CountPnFViews(tf);
        if (views > 0) BuildPnFCharts(tf, views);
    }
    return 1;
}

// Computes only frames that already hold slots, and in full, as no digest is consulted. The
// recorded basis is left alone; if the results differ from it, the next RecalcAllStudies notices
// and does a whole pass.
void CChartData::RecalcIntradayStudies() {
    for (int tf = TF_MIN1; tf <= TF_HOURLY; ++tf) {
        const int m = g_chartMacro.GetArrayCount(tf);
        if (m > 0 && !m_studies[tf].empty()) CalcStudies(tf, m);
    }
}

// Has to run after the values are computed. The result is 1 even for a frame number out of range,
// so it says nothing about success.
int CChartData::CalcStudyRanges(int tf) {
    if (tf < 0 || tf >= kTimeFrames) return 1;
    for (PLOT_SLOT& s : m_studies[tf]) CalcSlotRanges(tf, s, true);
    return 1;
}

int CChartData::CalcAllStudyRanges() {
    for (int tf = 0; tf < kTimeFrames; ++tf) CalcStudyRanges(tf);
    return 1;
}

// ---- scans -------------------------------------------------------------------

namespace {

// A scan's results from `memo` while the series it reads (`count` values of
// each; a missing one counted as missing) and the words `d` already holds
// are those it was made from; otherwise `scan` fills the memo again.
template <class Scan>
void ScanFromMemo(CChartData::SCAN_MEMO& memo, StudyDigester& d, std::initializer_list<const float*> series,
                  int count, Scan scan) {
    // A count of 0 or less gives no bytes, which keeps a negative one from turning into a huge
    // size.
    const std::size_t bytes = count > 0 ? static_cast<std::size_t>(count) * sizeof(float) : 0;
    for (const float* s : series) {
        // The presence word tells series apart by position: without it, a null followed by a
        // series would digest like the series followed by a null.
        d.Word(s ? 1 : 0);
        if (s) d.Add(s, bytes);
    }
    const uint64_t digest = d.Done();
    if (!memo.valid || memo.digest != digest) {
        // The scan writes straight into the memo, which is marked valid only afterwards, so a
        // first scan that throws does not leave a memo that passes for finished.
        scan(memo.first, memo.second);
        memo.digest = digest;
        memo.valid = true;
    }
}

} // namespace

void CChartData::FindClimaxBars() {
    const float* c = GetSeries(TF_DAILY, SLOT_CLOSE);
    const float* h = GetSeries(TF_DAILY, SLOT_HIGH);
    const float* l = GetSeries(TF_DAILY, SLOT_LOW);
    const int count = c ? m_barCount[TF_DAILY] : 0;
    // The scan reads the three series, the newest bar's date and the trading
    // days before it (the weeks' ends): while none of them changed, its last
    // results stand.
    StudyDigester d;
    // The count is shifted by 16 bits to leave the low ones to the day's serial.
    d.Word(static_cast<uint64_t>(static_cast<uint32_t>(count)) << 16 | m_lastDaily.m_serial);
    d.Word(TradingCalendarVersion());
    ScanFromMemo(m_climaxMemo, d, {c, h, l}, count, [&](std::vector<int>& buying, std::vector<int>& selling) {
        ::FindClimaxBars(c, h, l, count, m_lastDaily, buying, selling);
    });
    // The members get copies, so later changes to them do not spoil the memo that the next call
    // compares against.
    m_buyingClimaxBars = m_climaxMemo.first;
    m_sellingClimaxBars = m_climaxMemo.second;
    m_climaxDone = 1;
}

namespace {

// The Vorlik scan's results over `count` values of each given series, from
// `memo` when the series are those it was made from.
void VorlikFromMemo(CChartData::SCAN_MEMO& memo, const float* high, const float* low, const float* close,
                    const float* input, int count, std::vector<int>& bull, std::vector<int>& bear) {
    // The count goes in as a word of its own because a call in which every series is missing would
    // otherwise digest alike for any count.
    StudyDigester d;
    d.Word(static_cast<uint64_t>(static_cast<uint32_t>(count)));
    ScanFromMemo(memo, d, {high, low, close, input}, count, [&](std::vector<int>& b, std::vector<int>& s) {
        ::FindVorlikSignals(high, low, close, input, count, b, s);
    });
    bull = memo.first;
    bear = memo.second;
}

} // namespace

void CChartData::FindVorlikSignals() {
    // The price scan passes no separate input, the relative-strength scan no prices. Each has its
    // own memo; sharing one would make them displace each other's results on every turn.
    VorlikFromMemo(m_vorlikMemo, GetSeries(TF_DAILY, SLOT_HIGH), GetSeries(TF_DAILY, SLOT_LOW),
                   GetSeries(TF_DAILY, SLOT_CLOSE), nullptr, m_barCount[TF_DAILY], m_bullBars, m_bearBars);
}

void CChartData::FindRsVorlikSignals() {
    // Cleared first, so that a macro without a usable array of kind 3 leaves no old signals
    // behind. The first such array decides and later ones are ignored. The scan reads one value
    // per daily bar, so the studies must have been computed for the present bar count.
    m_rsBullBars.clear();
    m_rsBearBars.clear();
    for (const PLOT_SLOT& s : m_studies[TF_DAILY]) {
        if (s.kind != 3 || s.values.empty()) continue;
        VorlikFromMemo(m_rsVorlikMemo, nullptr, nullptr, nullptr, s.values.data(), m_barCount[TF_DAILY],
                       m_rsBullBars, m_rsBearBars);
        return;
    }
}

// ---- point & figure charts -----------------------------------------------------

int CChartData::CountPnFViews(int tf) const { return ::CountPnFViews(g_chartMacro, tf); }

// Packs what the builder reads into a frame of plain pointers and callbacks. These refer to this
// object and its series, so the frame must not outlive them or be kept across a reload;
// BuildPnFCharts uses it up within one call.
PnFFrame CChartData::MakePnFFrame(int tf) const {
    PnFFrame f;
    f.count = GetBarCount(tf);
    f.high = GetSeries(tf, SLOT_HIGH);
    f.low = GetSeries(tf, SLOT_LOW);
    f.series = [this, tf](int key) { return GetSeries(tf, key); };
    f.firstValid = [this, tf](int key) { return GetFirstValidBar(tf, key); };
    // The callback shares ownership of the list, so it stays valid after this function returns and
    // copies of the callback do not copy the days.
    auto serials = std::make_shared<std::vector<uint16_t>>(BarSerials(tf));
    f.barDay = [serials](int i) {
        return i >= 0 && i < static_cast<int>(serials->size()) ? static_cast<int32_t>((*serials)[static_cast<std::size_t>(i)]) : 0;
    };
    f.boxStep = m_storedPnf.boxStep;
    const int dn = GetBarCount(TF_DAILY);
    // Stays 0 if there is no daily bar; PnFInputDigest uses the same rule, so both see the same
    // close.
    float close = 0;
    if (dn > 0) GetValue(TF_DAILY, SLOT_CLOSE, dn - 1, &close);
    f.newestDailyClose = close;
    return f;
}

// This must keep pace with the builder: a setting or series it reads that is missing here would
// let BuildPnFCharts return charts made from old data.
uint64_t CChartData::PnFInputDigest(int tf, int count) const {
    // Everything the builder reads: each chart's settings and source, the
    // highs and lows, the bars' trading days, the box step and the newest
    // daily close.
    const int n = GetBarCount(tf);
    const std::size_t bytes = n > 0 ? static_cast<std::size_t>(n) * sizeof(float) : 0;
    StudyDigester d;
    d.Word(static_cast<uint64_t>(static_cast<uint32_t>(n)) << 32 | static_cast<uint32_t>(count));
    d.Word(static_cast<uint64_t>(static_cast<uint32_t>(m_storedPnf.boxStep)));
    float close = 0;
    if (GetBarCount(TF_DAILY) > 0) GetValue(TF_DAILY, SLOT_CLOSE, GetBarCount(TF_DAILY) - 1, &close);
    uint32_t closeBits = 0;
    std::memcpy(&closeBits, &close, sizeof closeBits);
    d.Word(closeBits);
    for (int key : {SLOT_HIGH, SLOT_LOW}) {
        const float* s = GetSeries(tf, key);
        d.Word(s ? 1 : 0);
        if (s) d.Add(s, bytes);
    }
    d.Word(static_cast<uint32_t>(GetFirstValidBar(tf, SLOT_LOW)));
    int j = 0;
    // Only point & figure views count towards `count`, taken in the macro's order. BuildPnFCharts
    // numbers them by the same walk.
    for (int i = 0; i < g_chartMacro.GetViewCount(tf) && j < count; ++i) {
        const CMacroSpec* view = g_chartMacro.GetView(tf, i);
        if (!view->IsPointFigure()) continue;
        ++j;
        uint32_t boxBits = 0;
        std::memcpy(&boxBits, &view->m_boxSize, sizeof boxBits);
        // Three settings share a word without overlapping: the box size as raw bits in the low 32,
        // the reversal in the next 16 and the default flag on top. The casts to 16 bits keep a
        // negative value from running into its neighbours.
        d.Word(static_cast<uint64_t>(static_cast<uint16_t>(view->m_pnfDefault)) << 48 |
               static_cast<uint64_t>(static_cast<uint16_t>(view->m_reversal)) << 32 | boxBits);
        d.Word(static_cast<uint64_t>(static_cast<uint16_t>(view->m_variableBox)) << 32 |
               static_cast<uint32_t>(view->m_useHighLow));
        d.Word(static_cast<uint32_t>(view->m_pnfIndicator));
        // The source's values enter only if both settings are 0. Otherwise its key alone counts,
        // and a change in that series does not force a new build.
        if (view->m_pnfDefault == 0 && view->m_useHighLow == 0) {
            const float* s = GetSeries(tf, view->m_pnfIndicator);
            d.Word(s ? 1 : 0);
            if (s) d.Add(s, bytes);
            d.Word(static_cast<uint32_t>(GetFirstValidBar(tf, view->m_pnfIndicator)));
        }
    }
    // The bars' trading days: those of the end-of-day frames from what
    // BarSerials makes them of (stepping the calendar back over thousands of
    // weeks and months costs more than a build), the others' themselves.
    if (tf == TF_DAILY || tf == TF_WEEKLY || tf == TF_MONTHLY) {
        d.Word(static_cast<uint64_t>(m_lastDaily.m_serial) << 32 | static_cast<uint32_t>(tf));
        d.Word(TradingCalendarVersion());
        // The daily frame adds its stored days and dates; for weeks and months the last daily
        // date, the frame and the calendar's version are enough.
        if (tf == TF_DAILY) {
            d.Series(m_daySerials);
            d.Series(m_dailyDates);
        }
    } else {
        d.Series(BarSerials(tf));
    }
    return d.Done();
}

// Replaces the frame's charts by the memo's copy if the digest agrees, and builds them otherwise.
// The memo keeps its own copy, because RecalcAllStudies clears m_pnfCharts before each call.
void CChartData::BuildPnFCharts(int tf, int count) {
    if (tf < 0 || tf >= kTimeFrames) return;
    // Charts built from the same inputs are the same: an Apply Now that left
    // the frame and the point & figure views alone keeps them.
    PNF_MEMO& memo = m_pnfMemo[tf];
    const uint64_t digest = PnFInputDigest(tf, count);
    if (memo.valid && memo.digest == digest) {
        m_pnfCharts[tf] = memo.charts;
        // The chart indices live in the macro's views and not in the memo, so they are assigned
        // again even when the charts are reused. Ordinary views take no number: if the second and
        // fourth views are point & figure, they get 0 and 1.
        int j = 0;
        for (int i = 0; i < g_chartMacro.GetViewCount(tf) && j < count; ++i) {
            CMacroSpec* view = g_chartMacro.GetView(tf, i);
            if (view->IsPointFigure()) view->m_pnfChartIndex = j++;
        }
    } else {
        m_pnfCharts[tf].clear();
        ::BuildPnFCharts(MakePnFFrame(tf), g_chartMacro, tf, count, m_pnfCharts[tf]);
        memo.charts = m_pnfCharts[tf];
        memo.digest = digest;
        memo.valid = true;
    }
    // The count is that of the charts actually present, which need not equal the number asked for.
    m_pnfCount[tf] = static_cast<int>(m_pnfCharts[tf].size());
}
