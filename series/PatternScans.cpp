#include "series/PatternScans.h"

#include "series/GannSwing.h"

namespace {

// Bars of the climax scan's look-back.
constexpr int kClimaxLookBack = 250;

// The next bar at or after `from` that ends a week (endsWeek[k] set), or
// count when none.
int NextWeekEnd(const std::vector<char>& endsWeek, int from, int count) {
    while (from < count && !endsWeek[from])
        ++from;
    return from;
}

// The next distinct swing level before bar `k` going back from it: the first
// bar below k + 1 whose value differs from `level`. -1 when the search
// reaches bar 0.
int PrevLevel(const float* s, int k, float level) {
    while (k > 0 && s[k] == level)
        --k;
    return k > 0 ? k : -1;
}

// Finds A's four earlier distinct levels B, C, D, E before bar i; false when
// one cannot be found. eBar is where E was found.
bool FourLevels(const float* s, int i, float v[5], int& eBar) {
    int k = i - 1;
    for (int n = 1; n < 5; ++n) {
        k = PrevLevel(s, k, v[n - 1]);
        if (k < 0)
            return false;
        v[n] = s[k];
    }
    eBar = k;
    return true;
}

} // namespace

void FindClimaxBars(const float* close, const float* high, const float* low, int count,
                    const CKestroDay& lastDate, std::vector<int>& buying,
                    std::vector<int>& selling) {
    buying.clear();
    selling.clear();
    if (count <= kClimaxLookBack + 1 || !close || !high || !low)
        return;
    // Weekday of every bar and of the trading day after the newest one; a
    // bar ends a week when the next trading day's weekday is not greater.
    std::vector<int> weekday(count + 1);
    CKestroDay day = lastDate;
    day.NextTradingDay();
    weekday[count] = day.GetWeekday();
    day = lastDate;
    for (int k = count - 1; k >= 0; --k) {
        weekday[k] = day.GetWeekday();
        if (k > 0)
            day.PrevTradingDay();
    }
    std::vector<char> endsWeek(count);
    for (int k = 0; k < count; ++k)
        endsWeek[k] = weekday[k + 1] <= weekday[k];

    int i = NextWeekEnd(endsWeek, kClimaxLookBack, count);
    int j = NextWeekEnd(endsWeek, i + 1, count);
    while (j < count) {
        if (close[j] > close[i] || close[j] < close[i]) {
            const bool closedUp = close[j] > close[i];
            const float* v = closedUp ? low : high;
            // The week's extreme: bar j on a tie, else the earliest bar.
            int bar = i + 1;
            for (int k = i + 2; k <= j; ++k)
                if (closedUp ? v[k] < v[bar] : v[k] > v[bar])
                    bar = k;
            if (v[j] == v[bar])
                bar = j;
            bool extreme = true;
            for (int k = bar - kClimaxLookBack; k < bar && extreme; ++k)
                extreme = closedUp ? v[bar] < v[k] : v[bar] > v[k];
            if (extreme)
                (closedUp ? selling : buying).push_back(bar);
        }
        i = j;
        j = NextWeekEnd(endsWeek, i + 1, count);
    }
}

void FindVorlikBars(const float* s, int count, std::vector<int>& bull, std::vector<int>& bear) {
    bull.clear();
    bear.clear();
    if (!s || count < 6)
        return;
    for (int pass = 0; pass < 2; ++pass) {
        const bool bearPass = pass == 0;
        float p = s[count - 1];
        int i = count - 2;
        while (i >= 4) {
            const bool steps = bearPass ? s[i] > p : s[i] < p;
            float v[5] = {s[i]};
            int eBar = -1;
            if (steps && FourLevels(s, i, v, eBar)) {
                const float a = v[0], b = v[1], c = v[2], d = v[3], e = v[4];
                const bool signal =
                    bearPass ? (p < b && b < a && c > a && b < d && d < c && d < e && e < c)
                             : (a < b && b < p && c < a && c < d && d < b && c < e && e < d);
                if (signal) {
                    (bearPass ? bear : bull).push_back(i);
                    i = eBar - 1;
                    continue;
                }
            }
            p = s[i];
            --i;
        }
    }
}

void FindVorlikSignals(const float* high, const float* low, const float* close,
                       const float* input, int count, std::vector<int>& bull,
                       std::vector<int>& bear) {
    bull.clear();
    bear.clear();
    if (count <= 0)
        return;
    std::vector<float> swing(count, 0.0f);
    CalcGannSwing(GannPeriod::X, swing.data(), count, high, low, close, input, 1, {}, {});
    FindVorlikBars(swing.data(), count, bull, bear);
}
