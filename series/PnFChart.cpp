/*
 * Turns price bars into point & figure columns and derives the drawing range and two price
 * objectives from them. BuildPnFCharts walks the views, builds one record for each point & figure
 * view, and then runs the objective count twice on it. That order matters, because the count reads
 * the columns, box size and box step that the build stores in the record. Direction is not stored
 * per column but follows from the index: odd columns rise, even ones from 2 on fall.
 */
#include "series/PnFChart.h"

#include "series/ChartMacro.h"
#include "series/PnFScale.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSourceLow = 3;

// Floor division for box numbers (which may in principle be negative).
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

double BoxPrice(const PNF_CHART& rec, int box) {
    return PnFBoxToPrice(box, rec.boxSize, rec.boxStep);
}

// Price height between the end boxes of columns a and b.
double Height(const PNF_CHART& rec, int a, int b) {
    return std::abs(BoxPrice(rec, rec.columns[b].box) - BoxPrice(rec, rec.columns[a].box));
}

} // namespace

int CountPnFViews(const CChartMacro& macro, int tf) {
    int n = 0;
    for (int i = 0; i < macro.GetViewCount(tf); ++i)
        if (macro.GetView(tf, i)->IsPointFigure())
            ++n;
    return n;
}

void CalcPnFBoxRange(const int* ends, int count, int32_t& top, int32_t& bottom, int32_t& rows) {
    if (!ends || count < 2)
        return;
    // Column ends 52, 47, 55 after the starting box give hi 55 and lo 47. The top is then raised
    // to 65 and the bottom goes from 46 to 36, which makes 30 rows.
    int hi = ends[1], lo = ends[1];
    for (int k = 2; k < count; ++k) {
        hi = std::max(hi, ends[k]);
        lo = std::min(lo, ends[k]);
    }
    const int last = ends[count - 1];
    // Room above and below the last two columns.
    hi = FloorDiv(hi + 4, 5) * 5;
    if (hi - last < 10)
        hi += 10;
    if (count >= 3 && hi - ends[count - 2] < 10)
        hi += 10;
    // The bottom lands one above a multiple of five and the top on a multiple of five, so the row
    // count is a multiple of five.
    lo = FloorDiv(lo - 1, 5) * 5 + 1;
    if (last - lo < 10)
        lo -= 10;
    if (count >= 3 && ends[count - 2] - lo < 10)
        lo -= 10;
    top = hi;
    bottom = lo;
    rows = hi - lo + 1;
}

int BuildPnFChart(const PnFFrame& frame, PNF_CHART& rec, const CMacroSpec& view) {
    if (view.m_pnfDefault != 0) {
        rec.boxSize = 0.0f;
        rec.reversal = 3;
        rec.useHighLow = 1;
    } else {
        rec.reversal = view.m_reversal;
        rec.boxSize = view.m_variableBox != 0 ? 0.0f : view.m_boxSize;
        rec.useHighLow = view.m_useHighLow;
    }
    const float* hi = frame.high;
    const float* lo = frame.low;
    int startKey = kSourceLow;
    // A single series stands in for both high and low. When the key names no series, the chart
    // falls back to the bars' high and low and sourceKey is left as it was.
    if (rec.useHighLow == 0 && frame.series) {
        if (const float* s = frame.series(view.m_pnfIndicator)) {
            hi = lo = s;
            rec.sourceKey = view.m_pnfIndicator;
            startKey = view.m_pnfIndicator;
        }
    }
    // The record keeps the box step its boxes were numbered with, so that
    // their prices (objectives, grid labels) use the same scale.
    rec.boxStep = frame.boxStep;
    rec.columns.clear();
    rec.columnCount = 0;
    rec.topBox = rec.bottomBox = rec.boxRows = 0;
    const int n = frame.count;
    if (!hi || !lo || n <= 0)
        return 1;
    const int d = frame.firstValid ? std::clamp(frame.firstValid(startKey), 0, n - 1) : 0;
    const auto day = [&](int i) { return frame.barDay ? frame.barDay(i) : 0; };
    const auto box = [&](float price, int roundDown) {
        return PnFPriceToBox(price, roundDown, rec.boxSize, frame.boxStep);
    };

    std::vector<PNF_ENTRY>& cols = rec.columns;
    cols.reserve(100);
    cols.push_back({static_cast<int16_t>(box(lo[d], 0)), day(d), 0});
    // Starting as falling makes the first column added a rising one, which the odd/even rule
    // depends on. Until then, lower lows move the starting box itself down.
    bool rising = false;
    int end = cols.back().box;
    for (int i = d + 1; i < n; ++i) {
        // Written as a negated comparison so that a value that is not a number is skipped too.
        if (!(hi[i] > 0.0f) || !(lo[i] > 0.0f))
            continue;
        // Highs round down and lows round up, so a box counts only once the price has reached it.
        // By price band, a high of 52.7 gives box 82 and a low of 50.2 gives box 81.
        const int h = box(hi[i], 1);
        const int l = box(lo[i], 0);
        if (!rising) {
            // Extending is tested before reversing, so a bar wide enough for both only extends the
            // column. With reversal 3 and a falling end at 80, a low at 79 extends it; failing
            // that, a high at 83 starts a rising column and one at 82 changes nothing.
            if (l < end) {
                end = l;
            } else if (h >= end + rec.reversal) {
                end = h;
                rising = true;
                cols.push_back({0, day(i), 0});
            } else {
                continue;
            }
        } else {
            if (h > end) {
                end = h;
            } else if (end - rec.reversal >= l) {
                end = l;
                rising = false;
                cols.push_back({0, day(i), 0});
            } else {
                continue;
            }
        }
        // Reached only when the end moved; it also fills in the 0 that a new column was pushed
        // with.
        cols.back().box = static_cast<int16_t>(end);
    }
    rec.columnCount = static_cast<int32_t>(cols.size());
    std::vector<int> ends(cols.size());
    for (std::size_t k = 0; k < cols.size(); ++k)
        ends[k] = cols[k].box;
    CalcPnFBoxRange(ends.data(), rec.columnCount, rec.topBox, rec.bottomBox, rec.boxRows);
    return 1;
}

void CalcPnFObjective(PNF_CHART& rec, bool shortTerm) {
    int32_t& valid = shortTerm ? rec.stValid : rec.ltValid;
    float& objective = shortTerm ? rec.stObjective : rec.ltObjective;
    valid = 0;
    const int n = std::min<int>(rec.columnCount, static_cast<int>(rec.columns.size()));
    if (n < 4)
        return;
    const double multiplier = shortTerm ? 2.0 : 3.0;
    const auto end = [&](int k) { return static_cast<int>(rec.columns[k].box); };

    // Column 1 is the first top and column 2 the first bottom to compare with, so the walk starts
    // at column 3.
    int lastTop = end(1), lastBottom = end(2);
    int upRun = -1, downRun = -1; // first column of the current breakout run
    bool counted = false;         // the walk stands in a counted pattern
    bool haveCount = false;
    double result = 0.0;
    int direction = 0;
    for (int k = 3; k < n; ++k) {
        if (k % 2 == 1) { // rising
            if (end(k) > lastTop) {
                if (upRun < 0)
                    upRun = k;
                // Base: the falling column before the run's first rising
                // column, taken back over falling columns with equal bottoms.
                int base = upRun - 1;
                // Stops at column 2, so the starting box never serves as a base.
                while (base - 2 >= 2 && end(base - 2) == end(base))
                    base -= 2;
                // With box size 1 and columns 1 to 3 ending at 55, 50, 57, the base is 50 and the
                // height 7: short-term 50 + 2 x 7 = 64, long-term 50 + 3 x 7 = 71.
                result = BoxPrice(rec, end(base)) + multiplier * Height(rec, base, base + 1);
                direction = 0;
                haveCount = counted = true;
                downRun = -1;
            } else {
                upRun = -1;
                // A rising column without a breakout ends only an upward count; a downward one
                // stays valid until a falling column fails to make a new low.
                if (direction == 0)
                    counted = false;
            }
            lastTop = end(k);
        } else { // falling
            if (end(k) < lastBottom) {
                if (downRun < 0)
                    downRun = k;
                int base = downRun - 1;
                while (base - 2 >= 1 && end(base - 2) == end(base))
                    base -= 2;
                // The mirror case: ends 55, 50, 53, 48 count from the top at 53 with height 5,
                // giving 53 - 2 x 5 = 43 short-term.
                result = BoxPrice(rec, end(base)) - multiplier * Height(rec, base, base + 1);
                direction = 1;
                haveCount = counted = true;
                upRun = -1;
            } else {
                downRun = -1;
                if (direction == 1)
                    counted = false;
            }
            lastBottom = end(k);
        }
    }
    // A downward count can reach zero or less; it is then not stored and the objective stays not
    // valid.
    if (haveCount && result > 0.0) {
        objective = static_cast<float>(result);
        rec.direction = direction;
        valid = counted ? 1 : 0;
    }
}

void BuildPnFCharts(const PnFFrame& frame, CChartMacro& macro, int tf, int count,
                    std::vector<PNF_CHART>& records) {
    // Resetting the records to defaults removes old columns and flags; records beyond the last
    // matching view stay empty.
    records.assign(std::max(count, 0), PNF_CHART{});
    int j = 0;
    for (int i = 0; i < macro.GetViewCount(tf) && j < count; ++i) {
        CMacroSpec* view = macro.GetView(tf, i);
        if (!view->IsPointFigure())
            continue;
        PNF_CHART& rec = records[j];
        BuildPnFChart(frame, rec, *view);
        view->m_pnfChartIndex = j;
        for (bool shortTerm : {true, false}) {
            CalcPnFObjective(rec, shortTerm);
            const float objective = shortTerm ? rec.stObjective : rec.ltObjective;
            // An upward objective of 50 survives a close of 54, since 55 is above it, but not a
            // close of 56.
            if (rec.direction == 0 && !(objective * 1.1 > frame.newestDailyClose))
                (shortTerm ? rec.stValid : rec.ltValid) = 0;
        }
        ++j;
    }
}
