/*
 * Edits a working copy of the bar counts, three intervals by four positions, which reaches
 * CViewBars only through Apply. Init loads the copy; ChangeInterval stores the positions under the
 * old interval before switching.
 */
#include "shell/TimeFrameEdit.h"

#include "data/ViewBars.h"

void CTimeFrameEdit::Init(const CViewBars& bars) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) m_counts[i][j] = bars.GetViewBars(j, i);
    m_interval = 0;
}

int CTimeFrameEdit::Position(int k) const {
    if (k < 1 || k > 4 || m_interval < 0 || m_interval > 2) return 0;
    // Positions run opposite to the stored columns: k = 1 reads column 3, k = 4 column 0.
    return m_counts[m_interval][4 - k];
}

void CTimeFrameEdit::StorePositions(const std::array<int, 4>& positions) {
    if (m_interval < 0 || m_interval > 2) return;
    for (int k = 1; k <= 4; ++k) {
        const int v = positions[k - 1];
        // A value outside the limits is skipped, and the earlier count stays.
        if (v >= CViewBars::kMinBars && v <= CViewBars::kMaxBars) m_counts[m_interval][4 - k] = v;
    }
}

void CTimeFrameEdit::ChangeInterval(int interval, const std::array<int, 4>& positions) {
    StorePositions(positions);
    if (interval >= 0 && interval <= 2) m_interval = interval;
}

void CTimeFrameEdit::Apply(const std::array<int, 4>& positions, CViewBars& bars) {
    StorePositions(positions);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) bars.SetViewBars(j, i, m_counts[i][j]);
    bars.Recompute();
}

std::string CTimeFrameEdit::UnitsText() const {
    static const char* const kUnits[] = {"Units: Days", "Units: Weeks", "Units: Months"};
    return kUnits[m_interval >= 0 && m_interval <= 2 ? m_interval : 0];
}
