// Fundamentals series of the chart data (per-share values and shares
// outstanding per bar, from the security's old-format fundamentals records),
// the web-address copy and the marker bars.
#include "data/ChartData.h"

#include "data/KestroBlock.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cmath>

namespace {

// Sizes of the fixed local arrays below; every length read from the records is limited to them
// before copying.
constexpr int kAnnualEntries = 20;
constexpr int kQuarterEntries = 80;

// A year key: a year, or the year of a YYYYMMDD date.
int YearOfKey(int key) { return key > 9999 ? key / 10000 : key; }

// A quarter key year x 10 + quarter; a YYYYMMDD date gives its calendar quarter.
int QuarterKey(int key) {
    // 20240815 gives 2024 * 10 plus (8 - 1) / 3 + 1 = 3, so 20243. Keys of five digits are already
    // in this form and pass unchanged.
    if (key > 99999) return key / 10000 * 10 + ((key / 100 % 100) - 1) / 3 + 1;
    return key;
}

}  // namespace

// Bars before the first usable entry are not written, so the caller must initialise out.
void CChartData::LoadPerShareSeries(float* out, int tf, int mode) {
    const int n = GetBarCount(tf);
    if (!out || n < 1) return;
    int keys[kAnnualEntries] = {};
    float values[kAnnualEntries] = {}, shares[kAnnualEntries] = {};
    const int len = std::min(m_oldSeries.GetSeriesLength(0), kAnnualEntries);
    if (len <= 0) return;
    m_oldSeries.GetSeries(0, keys, len);
    auto named = [&](const char* code, float* dst) { m_oldSeries.GetNamedSeries(code, 0, dst, len); };
    switch (mode) {
    case 0: named("BCD", values); break;
    case 1: named("AAD", values); break;
    case 3: named("DBD", values); break;
    case 2: {
        float cld[kAnnualEntries] = {}, cid[kAnnualEntries] = {}, cvd[kAnnualEntries] = {}, cwd[kAnnualEntries] = {};
        named("CLD", cld);
        named("CID", cid);
        named("CVD", cvd);
        named("CWD", cwd);
        for (int e = 0; e < len; ++e) values[e] = cld[e] - cid[e] - cvd[e] - cwd[e];
        break;
    }
    default: return;
    }
    named("DGD", shares);
    const std::vector<uint16_t> serials = BarSerials(tf);
    int lastBar = -1;
    float lastValue = 0;
    for (int e = 0; e < len; ++e) {
        const int y = YearOfKey(keys[e]);
        if (y == 0) continue;
        float v = values[e];
        // Mode 0 is used as stored; the others are divided by the shares after scaling by 1000:
        // 500 with 250 shares gives 2000. Without a share count the result is 0.
        if (mode != 0) v = shares[e] > 0 ? static_cast<float>(static_cast<double>(values[e]) * 1000.0 / shares[e]) : 0.0f;
        CKestroDay jan1;
        jan1.SetDateForward(y, 1, 1);
        const int b = GetBarIndex(tf, jan1);
        if (b < 0 || b >= n) continue;
        out[b] = v;
        int i = b + 1;
        // Carries the value through all bars of the same year; a year without an entry in between
        // is left unwritten.
        for (; i < n && CKestroDay().SetSerial(serials[static_cast<std::size_t>(i)]).GetYear() == y; ++i) out[i] = v;
        lastBar = i - 1;
        lastValue = v;
    }
    if (lastBar >= 0)
        for (int i = lastBar + 1; i < n; ++i) out[i] = lastValue;
}

void CChartData::LoadSharesOutstanding(float* out, int tf) {
    const int n = GetBarCount(tf);
    if (!out || n < 1) return;
    // Quarterly values right-aligned, the newest last.
    int qKeys[kQuarterEntries] = {};
    float qValues[kQuarterEntries] = {};
    const int qLen = std::clamp(m_oldSeries.GetSeriesLength(1), 0, kQuarterEntries);
    if (qLen > 0) {
        const int at = kQuarterEntries - qLen;
        m_oldSeries.GetSeries(1, qKeys + at, qLen);
        m_oldSeries.GetNamedSeries("DGD", 1, qValues + at, qLen);
        for (int k = at; k < kQuarterEntries; ++k) qKeys[k] = QuarterKey(qKeys[k]);
    }
    int aKeys[kAnnualEntries] = {};
    float aValues[kAnnualEntries] = {};
    const int aLen = std::clamp(m_oldSeries.GetSeriesLength(0), 0, kAnnualEntries);
    if (aLen > 0) {
        m_oldSeries.GetSeries(0, aKeys, aLen);
        m_oldSeries.GetNamedSeries("DGD", 0, aValues, aLen);
    }
    auto annual = [&](int year) {
        for (int e = 0; e < aLen; ++e)
            if (YearOfKey(aKeys[e]) == year) return aValues[e];
        return 0.0f;
    };
    // Older quarters without data continue the keys backwards with the
    // annual value of their year.
    int k = kQuarterEntries - 1;
    while (k >= 0 && qKeys[k] != 0 && qValues[k] > 0) --k;
    // Continues only if the newest quarter has data, because the key of the quarter after the gap
    // is the starting point. Everything older is then rewritten, one quarter back at a time: 20241
    // is followed by 20234.
    if (k < kQuarterEntries - 1) {
        int key = qKeys[k + 1];
        for (; k >= 0; --k) {
            int y = key / 10, q = key % 10 - 1;
            if (q < 1) {
                q = 4;
                --y;
            }
            key = y * 10 + q;
            qKeys[k] = key;
            // A year without an annual value gives 0, and the placing loop below skips it.
            qValues[k] = annual(y);
        }
    }
    // Fiscal year end.
    int u = 0;
    const std::string pkd = m_variant.GetText("PKD");
    if (pkd.size() >= 2) {
        const int month = std::atoi(pkd.substr(pkd.size() - 2).c_str());
        // Months between fiscal year end and December: a text ending in 06 gives 6. Without a
        // usable month it stays 0 and quarters follow the calendar.
        if (month >= 1 && month <= 12) u = 12 - month;
    }
    int prevBar = -1;
    float prevValue = 0;
    for (int e = 0; e < kQuarterEntries; ++e) {
        if (qKeys[e] == 0 || !(qValues[e] > 0)) continue;
        int y = qKeys[e] / 10;
        const int q = qKeys[e] % 10;
        // With u = 6, quarter 4 ends in month 6, and quarter 1 gives 3 - 6 = -3, which becomes
        // month 9 of the year before.
        int m = 3 * q - u;
        if (m < 1) {
            m += 12;
            --y;
        }
        CKestroDay date;
        // Day 20 merely picks a date inside the month before moving to its last trading day.
        date.SetDate(y, m, 20);
        date.LastTradingDayOfMonth();
        const int b = GetBarIndex(tf, date);
        if (b < 0 || b >= n) continue;
        // Bars between two quarter ends keep the older value, so a new count takes effect only at
        // its own quarter end.
        if (prevBar >= 0)
            for (int i = prevBar + 1; i < b; ++i) out[i] = prevValue;
        out[b] = qValues[e];
        prevBar = b;
        prevValue = qValues[e];
    }
    if (prevBar >= 0)
        for (int i = prevBar + 1; i < n; ++i) out[i] = prevValue;
}

void CChartData::DivideCloseBy(const float* values, float* out, int tf) const {
    const int n = GetBarCount(tf);
    const float* c = GetSeries(tf, SLOT_CLOSE);
    if (!values || !out || !c) return;
    for (int i = 0; i < n; ++i) {
        const double v = values[i];
        // Divisors within 0.0001 of zero give 0 instead of a huge or infinite ratio.
        out[i] = v > 0.0001 || v < -0.0001 ? static_cast<float>(c[i] / values[i]) : 0.0f;
    }
}

// Despite its name, this copies the block's web address in lower case. An empty address leaves the
// earlier one in place.
void CChartData::LoadTrailingEps(const CKestroBlock* block) {
    if (!block || block->m_webSite.empty()) return;
    m_webAddress = block->m_webSite;
    // The cast to unsigned char is required, since tolower is undefined for negative char values.
    for (char& ch : m_webAddress) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
}

void CChartData::FindMarkerBars() {
    const int s = m_dailyMarker, t = m_weeklyMarker;
    // The marker number selects its date in m_markerDates. Outside the accepted range the bar is
    // set to 0, so 0 alone does not tell "no marker" from the first bar.
    m_dailyMarkerBar = s >= 1 && s <= 2 ? GetBarIndex(TF_DAILY, CKestroDay(m_markerDates[s])) : 0;
    if (t >= 1 && t <= 4) {
        m_weeklyMarkerBar = GetBarIndex(TF_WEEKLY, CKestroDay(m_markerDates[t]));
        m_monthlyMarkerBar = GetBarIndex(TF_MONTHLY, CKestroDay(m_markerDates[t]));
    } else {
        m_weeklyMarkerBar = 0;
        m_monthlyMarkerBar = 0;
    }
}
