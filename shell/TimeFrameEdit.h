#pragma once
// The "Edit Chart Time Frames" dialog (template 2018) without a window
// toolkit: the bar counts of the four view lengths (F9-F12) of the daily,
// weekly and monthly charts, edited one interval at a time and written into
// the data-access object's bar-count table on OK.
#include <array>
#include <string>

class CViewBars;

class CTimeFrameEdit {
public:
    // Counts by interval (0 daily, 1 weekly, 2 monthly) and view length
    // (entry 0 the shortest, F12; entry 3 the longest, F9).
    std::array<std::array<int, 4>, 3> m_counts{};
    int m_interval = 0;

    // Copies the twelve counts from the table and shows Daily.
    void Init(const CViewBars& bars);
    // What "Time Frame k" (1-4) shows: entry 4 - k of the shown interval.
    int Position(int k) const;
    // The four up-down positions (Time Frame 1 to 4) into the shown row; a
    // reading outside 1-30000 keeps the row's entry.
    void StorePositions(const std::array<int, 4>& positions);
    // The interval combo: stores the positions, then shows `interval`.
    void ChangeInterval(int interval, const std::array<int, 4>& positions);
    // OK: stores the positions and writes the three rows with their maxima
    // and start offsets into the table.
    void Apply(const std::array<int, 4>& positions, CViewBars& bars);

    // "Units: Days" / "Units: Weeks" / "Units: Months"; the 260-day note
    // shows for Daily only.
    std::string UnitsText() const;
    bool ShowYearNote() const { return m_interval == 0; }
};
