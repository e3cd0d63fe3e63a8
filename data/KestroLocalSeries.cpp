// Old series and variant records of the local data object, and the weekly
// and monthly bars built from them and the daily bars.
#include "data/KestroBlock.h"
#include "data/KestroLocal.h"
#include "server/KestroDay.h"
#include "store/DataFile.h"
#include "store/OldTArrays.h"
#include "store/OldVariant.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Old records are loaded through the block's directory and turned into values that agree with the
// current daily bars. The loaders set the reader on the target before calling its Load, and differ
// only in the selectors they pass. GetVariantValue scales loaded values down to the block's price
// level. CompareValueSeries fills weekly and monthly slots, newest last, first from the old series
// and then from the daily bars, and that order decides which source wins.
int CKestroLocal::LoadOldSeries(const OLD_RECORD_ENTRY* directory, COldTArrays* out) {
    if (!out) return 0;
    out->m_reader = Reader();
    return out->Load(directory, m_dataPath.c_str(), 0, 12);
}

int CKestroLocal::LoadOldKind3(const OLD_RECORD_ENTRY* directory, COldTArrays* out) {
    if (!out) return 0;
    out->m_reader = Reader();
    return out->Load(directory, m_dataPath.c_str(), 1, 3);
}

int CKestroLocal::LoadOldKind11(const OLD_RECORD_ENTRY* directory, COldTArrays* out) {
    if (!out) return 0;
    out->m_reader = Reader();
    return out->Load(directory, m_dataPath.c_str(), 0, 11);
}

// Returns the result of Load in every case with a variant; the scaling is a side effect that is
// skipped when a date, price or bar is not usable.
int CKestroLocal::GetVariantValue(const OLD_RECORD_ENTRY* directory, COldVariant* variant, CKestroBlock* block) {
    if (!variant) return 0;
    variant->m_reader = Reader();
    const int r = variant->Load(directory, m_dataPath.c_str());
    if (!block) return r;
    const std::string t = variant->GetText("MPD");
    int word = 0;
    if (t.empty() || !variant->GetValue("MQD", &word)) return r;
    float p;
    // The stored integer carries the bits of a float, so it is copied and not converted.
    std::memcpy(&p, &word, 4);
    if (!(p > 0.0001f)) return r;
    const std::size_t a = t.find('/');
    const std::size_t b = a == std::string::npos ? std::string::npos : t.find('/', a + 1);
    if (b == std::string::npos || b + 1 >= t.size()) return r;
    // The date reads month/day/year: "3/14/2005" has its slashes at 1 and 4 and gives 3, 14 and
    // 2005.
    const int month = std::atoi(t.substr(0, a).c_str());
    const int day = std::atoi(t.substr(a + 1, b - a - 1).c_str());
    const int year = std::atoi(t.substr(b + 1).c_str());
    CKestroDay d;
    d.SetDate(year, month, day);
    if (!(d < block->m_lastDate)) return r;
    // Counts back from the last bar: 250 bars and a distance of 10 trading days give index 239.
    const int e = block->GetBarCount() - d.TradingDaysBetween(block->m_lastDate.m_serial) - 1;
    if (e < 0 || e >= block->GetBarCount()) return r;
    const float c = block->GetValue(0, e);
    // Values are only ever scaled down. A stored price of 100 against a close of 50 gives the
    // factor 0.5; a close at or above the stored price changes nothing.
    if (c > 0.0001f && c < p) variant->ScaleValues(static_cast<double>(c) / p);
    return r;
}

namespace {

// Names the block's value columns. There is none for the open here, so the folding derives opens
// from earlier closes.
struct Series {
    const CKestroBlock* block;
    int n;
    float close(int j) const { return block->GetValue(0, j); }
    float high(int j) const { return block->GetValue(1, j); }
    float low(int j) const { return block->GetValue(2, j); }
    float volume(int j) const { return block->GetValue(3, j); }
};

// Old-series bars of one array into the slots; `k` periods between the
// series' newest date and the block's last bar.
void PlaceOldBars(const COldTArrays& old, int array, const CKestroBlock* block, INTERVAL_BAR* out, int slots,
                  bool weekly) {
    const int n = old.GetSeriesLength(array);
    if (n <= 0) return;
    std::vector<int> dates(static_cast<std::size_t>(n));
    const int d = old.GetSeries(array, dates.data(), n);
    if (d <= 0) return;
    CKestroDay newest;
    newest.SetYmd(dates[static_cast<std::size_t>(d - 1)]);
    const int bars = block->GetBarCount();
    const int e = bars - 1 - newest.TradingDaysBetween(block->m_lastDate.m_serial);
    if (e < 0 || e >= bars) return;
    const float v = block->GetValue(0, e);
    std::vector<float> hi(static_cast<std::size_t>(n)), lo(hi), cl(hi), vo(hi);
    // The four series must be as long as the dates, or bars would mix values of different periods.
    if (old.GetNamedSeries("hii", array, hi.data(), n) != d || old.GetNamedSeries("loi", array, lo.data(), n) != d ||
        old.GetNamedSeries("cli", array, cl.data(), n) != d || old.GetNamedSeries("voi", array, vo.data(), n) != d)
        return;
    bool rescale = false;
    double ratio = 1.0;
    const float c = cl[static_cast<std::size_t>(d - 1)];
    if (v > 0 && c > 0.001f && c != v) {
        // Ties the old series to the block at the series' newest date. With 50 in the block and
        // 100 in the series the ratio is 0.5: prices are halved and volumes doubled.
        ratio = static_cast<double>(v) / c;
        rescale = ratio > 0.0001;
    }
    int k = 0;
    if (weekly) {
        CKestroDay r = newest, s = block->m_lastDate;
        while (r.GetWeekday() < 5) r.AddDays(1);
        while (s.GetWeekday() < 5) s.AddDays(1);
        // Both dates were moved on to weekday 5, so the difference is whole weeks, counting five
        // serials to a week.
        k = (static_cast<int>(s.m_serial) - static_cast<int>(r.m_serial)) / 5;
    } else {
        k = newest.MonthsBetween(block->m_lastDate);
    }
    if (k <= 0) return;
    for (int l = 0; l < d; ++l) {
        // With 10 slots, a gap of 2 and 5 old bars, the newest lands in slot 7 and the oldest in
        // slot 3. Bars that would fall before slot 0 are dropped.
        const int a = l + slots - k - d;
        if (a < 0 || a >= slots) continue;
        const auto u = static_cast<std::size_t>(l);
        INTERVAL_BAR bar{l > 0 ? cl[u - 1] : cl[u], hi[u], lo[u], cl[u], vo[u]};
        if (rescale) {
            const auto f = static_cast<float>(ratio);
            bar.open *= f;
            bar.high *= f;
            bar.low *= f;
            bar.close *= f;
            bar.volume = static_cast<float>(bar.volume / ratio);
        }
        out[a] = bar;
    }
}

// Folds the daily bars into weeks (or months) from the newest bar back.
void FoldDaily(const CKestroBlock* block, INTERVAL_BAR* out, int slots, bool weekly) {
    const Series b{block, block->GetBarCount()};
    if (b.n <= 0 || slots <= 0) return;
    const int last = b.n - 1;
    INTERVAL_BAR cur{b.close(last), b.high(last), b.low(last), b.close(last), b.volume(last)};
    int idx = slots - 1;
    // The bars are dated by stepping trading days beside the index: r is the date of bar j and s
    // that of the bar after it.
    CKestroDay s = block->m_lastDate;
    CKestroDay r = s;
    r.PrevTradingDay();
    bool boundary = false;
    for (int j = b.n - 2; j >= 0; --j) {
        if (idx < 0) break;
        // Going back, a week ends where the weekday rises, as from Monday (1) to Friday (5).
        const bool newPeriod = weekly ? s.GetWeekday() < r.GetWeekday() : s.GetMonth() != r.GetMonth();
        const float openClose = j > 0 ? b.close(j - 1) : b.close(0);
        if (newPeriod) {
            out[idx--] = cur;
            cur = INTERVAL_BAR{openClose, b.high(j), b.low(j), b.close(j), b.volume(j)};
        } else {
            // Each older bar replaces the open, so it ends as the close before the period's first
            // day; the close stays that of the newest day.
            cur.open = openClose;
            cur.high = std::max(cur.high, b.high(j));
            // A low of zero or less is ignored, as it would otherwise become the period's low.
            if (b.low(j) > 0 && b.low(j) < cur.low) cur.low = b.low(j);
            cur.volume += b.volume(j);
        }
        boundary = newPeriod;
        s = r;
        r.PrevTradingDay();
    }
    // The oldest period may have begun before bar 0. An old bar already in the slot is therefore
    // kept, unless bar 0 alone makes up the period.
    if (idx >= 0 && (boundary || out[idx].close < 0.00001f)) out[idx] = cur;
}

} // namespace

int CKestroLocal::CompareValueSeries(CKestroBlock* block, INTERVAL_BAR* weekly, int weeks, INTERVAL_BAR* monthly,
                                     int months) {
    if (!block) return 1;
    COldTArrays old;
    LoadOldKind3(block->m_oldRecordDir, &old);
    if (weeks > 0 && weekly) {
        // The slots must be zero beforehand, since FoldDaily takes a close near zero as an empty
        // slot.
        std::fill(weekly, weekly + weeks, INTERVAL_BAR{0, 0, 0, 0, 0});
        PlaceOldBars(old, 3, block, weekly, weeks, true);
        FoldDaily(block, weekly, weeks, true);
    }
    if (months > 0 && monthly) {
        std::fill(monthly, monthly + months, INTERVAL_BAR{0, 0, 0, 0, 0});
        PlaceOldBars(old, 2, block, monthly, months, false);
        FoldDaily(block, monthly, months, false);
    }
    return 1;
}
