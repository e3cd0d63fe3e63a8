#pragma once
// The bar counts of the chart views: one row per time frame (0 daily,
// 1 weekly, 2 monthly, 3 one-minute, 4 five-minute, 5 fifteen-minute,
// 6 hourly) and one column per view length ("50 Day", "6 Month", "1 Year",
// "2 Year"), with each row's largest count and, per entry, the start offset
// (row maximum minus the entry's count).
//
// The data-access object owns one table; while it exists it points
// `g_pViewBars` at that table, so that the settings can fill it from the
// [Time Frames] keys and save it back.

class CViewBars {
public:
    static constexpr int kTimeFrames = 7;
    static constexpr int kViewLengths = 4;
    // The range of one count, as the time-frame dialog offers it. Counts come
    // from the settings and size the histories asked of the server, so a
    // damaged value is brought into this range before anything uses it.
    static constexpr int kMinBars = 1;
    static constexpr int kMaxBars = 30000;

    // The built-in counts, with their maxima and start offsets computed.
    CViewBars();

    // The entry; 0 when viewLength is outside 0..3 or timeFrame outside 0..6.
    int GetViewBars(int viewLength, int timeFrame) const;
    // The row maximum; 0 outside 0..6.
    int GetMaxBars(int timeFrame) const;
    // Row maximum minus the entry; 0 outside the same ranges.
    int GetStartOffset(int viewLength, int timeFrame) const;

    // Replaces one entry (ignored outside the table), brought into
    // kMinBars..kMaxBars. Call Recompute after a batch of changes.
    void SetViewBars(int viewLength, int timeFrame, int bars);
    // Recomputes every row maximum (the largest count, starting from 0) and
    // every start offset.
    void Recompute();

    int m_viewBars[kTimeFrames][kViewLengths];
    int m_maxBars[kTimeFrames];
    int m_startOffsets[kTimeFrames][kViewLengths];
};

// The table of the live data-access object; null while there is none.
extern CViewBars* g_pViewBars;
