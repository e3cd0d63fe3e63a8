/*
 * Builds a step line that holds one price extreme per swing. CalcGannSwing walks the bars once,
 * asks GannNewPeriod where periods begin, and tests each bar against the range of the last
 * finished period. A segment is written only when its swing turns or the data ends, so a bar can
 * carry an extreme reached after it. Two switch functions map variants to study kinds and back,
 * and must stay in step.
 */
#include "series/GannSwing.h"

#include <algorithm>

int GannStudyKind(GannPeriod period) {
    switch (period) {
    case GannPeriod::Monthly: return 37;
    case GannPeriod::Quarterly: return 38;
    case GannPeriod::Weekly: return 39;
    case GannPeriod::Daily: return 43;
    case GannPeriod::X: return 44;
    case GannPeriod::Hourly: return 45;
    }
    return -1;
}

bool GannPeriodOfKind(int kind, GannPeriod& period) {
    switch (kind) {
    case 37: period = GannPeriod::Monthly; return true;
    case 38: period = GannPeriod::Quarterly; return true;
    case 39: period = GannPeriod::Weekly; return true;
    case 43: period = GannPeriod::Daily; return true;
    case 44: period = GannPeriod::X; return true;
    case 45: period = GannPeriod::Hourly; return true;
    // Leaves `period` as the caller had it.
    default: return false;
    }
}

namespace {

// Hour of a bar time; the closing bar (1600) counts with the opening one.
int BarHour(int hhmm) {
    // 1559 gives 15 and 1600 gives 9, so the closing bar starts a new period, while a 930 bar
    // right after it does not; 1615 gives 15.
    if (hhmm == 1600)
        hhmm = 930;
    const int hour = hhmm / 100;
    return hour == 16 ? 15 : hour;
}

} // namespace

bool GannNewPeriod(GannPeriod period, const CKestroDay& prevDay, const CKestroDay& day,
                   int prevHhmm, int hhmm) {
    switch (period) {
    case GannPeriod::Monthly: return day.GetMonth() != prevDay.GetMonth();
    case GannPeriod::Quarterly: return day.GetQuarter() != prevDay.GetQuarter();
    case GannPeriod::Weekly: return day.GetWeekday() < prevDay.GetWeekday();
    case GannPeriod::Daily: return day.GetDay() != prevDay.GetDay();
    case GannPeriod::Hourly: return BarHour(hhmm) != BarHour(prevHhmm);
    case GannPeriod::X: return false;
    }
    return false;
}

void CalcGannSwing(GannPeriod period, float* out, int count, const float* high,
                   const float* low, const float* close, const float* input, int periods,
                   const GannBarDate& barDate, const GannBarTime& barTime) {
    if (!out || count <= 0)
        return;
    const float* hi = input ? input : high;
    const float* lo = input ? input : low;
    const float* first = input ? input : close;
    if (!hi || !lo || !first)
        return;
    const bool byDate = period == GannPeriod::Monthly || period == GannPeriod::Quarterly ||
                        period == GannPeriod::Weekly || period == GannPeriod::Daily;
    // Calling an empty std::function would throw, so this returns before anything is written.
    if ((byDate && !barDate) || (period == GannPeriod::Hourly && !barTime))
        return;
    const int breaksToTurn = std::clamp(periods, 1, 10);

    int c = 0;
    while (c < count && !(first[c] > 0.0f))
        ++c;
    if (count - c < 3)
        return;

    bool up = true;
    float swingHigh = hi[c];
    float swingLow = lo[c];
    float curHigh = hi[c], curLow = lo[c];
    float prevHigh = 0.0f, prevLow = 0.0f;
    bool completed = false;
    int breaks = 0;
    int segment = c;
    CKestroDay prevDay = byDate ? barDate(c) : CKestroDay();
    int prevTime = period == GannPeriod::Hourly ? barTime(c) : 0;

    for (int i = c; i < count; ++i) {
        bool newPeriod = false;
        if (i > c) {
            if (period == GannPeriod::X) {
                // With c = 0, bars 0 and 1 form the first period; bar 2 is tested against their
                // joint range, bar 3 against bar 2 alone.
                newPeriod = i - c >= 2;
            } else {
                CKestroDay day = byDate ? barDate(i) : CKestroDay();
                const int time = period == GannPeriod::Hourly ? barTime(i) : 0;
                newPeriod = GannNewPeriod(period, prevDay, day, prevTime, time);
                prevDay = day;
                prevTime = time;
            }
        }
        if (newPeriod) {
            // Saved before the reset, so the first bar of a period is already tested against the
            // period just finished.
            prevHigh = curHigh;
            prevLow = curLow;
            completed = true;
            curHigh = hi[i];
            curLow = lo[i];
        } else {
            curHigh = std::max(curHigh, hi[i]);
            curLow = std::min(curLow, lo[i]);
        }
        if (up)
            swingHigh = std::max(swingHigh, hi[i]);
        else
            swingLow = std::min(swingLow, lo[i]);
        if (completed) {
            // Touching the old extreme is no break. With prevLow 10 and two breaks needed, lows 9,
            // 10, 9, 8 count 1, 0, 1, 2 and turn at the fourth bar.
            const bool broke = up ? lo[i] < prevLow : hi[i] > prevHigh;
            breaks = broke ? breaks + 1 : 0;
        }
        if (breaks >= breaksToTurn) {
            // The turning bar's own high or low has already entered the old extreme, but the bar
            // itself belongs to the new segment.
            std::fill(out + segment, out + i, up ? swingHigh : swingLow);
            segment = i;
            breaks = 0;
            if (up)
                swingLow = lo[i];
            else
                swingHigh = hi[i];
            up = !up;
        }
    }
    std::fill(out + segment, out + count, up ? swingHigh : swingLow);
}
