/*
 * Keeps the bar count of each time frame and view length, along with the row maxima and start
 * offsets derived from them. The constructor copies the built-in counts and derives the rest.
 * SetViewBars changes a count only, so the maxima and offsets stay as they were until Recompute
 * runs. The getters check their indexes and return 0 outside the table.
 */
#include "data/ViewBars.h"

#include <algorithm>
#include <climits>

CViewBars* g_pViewBars = nullptr;

namespace {

constexpr int kBuiltIn[CViewBars::kTimeFrames][CViewBars::kViewLengths] = {
    {50, 130, 260, 550},  // daily; "2 Year" is the date capacity
    {156, 260, 364, 520}, // weekly
    {60, 120, 180, 240},  // monthly
    {60, 180, 390, 780},  // one-minute
    {48, 78, 234, 390},   // five-minute
    {52, 130, 182, 260},  // fifteen-minute
    {14, 35, 70, 140},    // hourly
};

bool InTable(int viewLength, int timeFrame) {
    return viewLength >= 0 && viewLength < CViewBars::kViewLengths && timeFrame >= 0 &&
           timeFrame < CViewBars::kTimeFrames;
}

} // namespace

CViewBars::CViewBars() {
    // Both arrays have the same row and column order, so one flat copy fills all rows.
    std::copy(&kBuiltIn[0][0], &kBuiltIn[0][0] + kTimeFrames * kViewLengths, &m_viewBars[0][0]);
    Recompute();
}

int CViewBars::GetViewBars(int viewLength, int timeFrame) const {
    return InTable(viewLength, timeFrame) ? m_viewBars[timeFrame][viewLength] : 0;
}

int CViewBars::GetMaxBars(int timeFrame) const {
    return timeFrame >= 0 && timeFrame < kTimeFrames ? m_maxBars[timeFrame] : 0;
}

int CViewBars::GetStartOffset(int viewLength, int timeFrame) const {
    return InTable(viewLength, timeFrame) ? m_startOffsets[timeFrame][viewLength] : 0;
}

void CViewBars::SetViewBars(int viewLength, int timeFrame, int bars) {
    // The parameters come view length first, but the table is indexed by time frame first.
    if (InTable(viewLength, timeFrame)) m_viewBars[timeFrame][viewLength] = std::clamp(bars, kMinBars, kMaxBars);
}

void CViewBars::Recompute() {
    for (int tf = 0; tf < kTimeFrames; ++tf) {
        int maximum = 0;
        for (int v = 0; v < kViewLengths; ++v) maximum = std::max(maximum, m_viewBars[tf][v]);
        m_maxBars[tf] = maximum;
        // Needs the finished row maximum, hence a second loop: the built-in daily row has maximum
        // 550 and offsets 500, 420, 290 and 0.
        for (int v = 0; v < kViewLengths; ++v) {
            // Counts come from the settings: a wildly negative one must not overflow.
            long long offset = static_cast<long long>(maximum) - m_viewBars[tf][v];
            m_startOffsets[tf][v] = static_cast<int>(std::min<long long>(offset, INT_MAX));
        }
    }
}
