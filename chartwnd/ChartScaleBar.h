#pragma once
// The chart frame's scaling bar, decided without a window toolkit: what its
// controls show for the active view (time frame, chart-macro view, bars
// shown, last bar shown, first and last date, "Set Last Date"), and what the
// user's changes do to that view. The bar window mirrors `Controls()` and
// forwards its controls' changes here.
//
// Few bars: the start bar a from-date picks is kept within 0..n-10 only when
// the chart has at least 10 bars (else 0), the to-date's end bar within
// 9..n-1 only as far as there are bars, and the elements trackbar runs
// 50..n only from 50 bars on: no control ever gets a negative or reversed
// range.
#include <string>
#include <vector>

class CChartViewCore;
class CChartFrameCore;

// The bar moves the view's range through its mouse tools' range setters
// (CChartTools::ShowLastBars, ScrollBars, SetVisibleRange), each after the
// view has ended any mouse operation (CChartViewCore::EndMouseOperation).

// A picked time of the 1 Min and 5 Min pickers adjusted against the time of
// the bar it replaces (same day): minute wraps of the picker, the session's
// ends (to the next or previous trading day, `dayStep` +1 or -1) and the
// 5-minute grid. Other time frames return `h` unchanged.
int AdjustPickedTime(int tf, int h, int barTime, int* dayStep);

class CChartScaleBar {
public:
    // What the controls show (the window applies all of it).
    struct Controls {
        int timeFrame = 0;                  // combo 1318
        std::vector<std::string> viewNames; // combo 1763
        int view = 0;
        std::string elementsLabel = "Days"; // static 1764
        int elementsMin = 50, elementsMax = 550, elements = 50; // trackbar 1755
        std::string elementsText;           // edit 1757
        int rangeMin = 0, rangeMax = 549, rangeEnd = 549;       // trackbar 1765
        bool rangeEnabled = true;
        bool fromValid = false, toValid = false;  // pickers 1775, 1776
        int fromYmd = 0, fromTime = 0, toYmd = 0, toTime = 0;
        bool withTime = false;              // "ddd' 'h':'mm" for 1 Min and 5 Min
        bool setLastDate = false;           // check box 2021
        bool operator==(const Controls&) const = default;
    };

    explicit CChartScaleBar(CChartFrameCore* frame);

    // The state at creation: Daily, the macro's daily views, 50-550 bars.
    void Reset();
    // Follows the active view (`force`: even while the bar is hidden).
    void Update(bool force);
    const Controls& GetControls() const { return m_controls; }
    bool IsVisible() const { return m_visible; }
    void SetVisible(bool on) { m_visible = on; }

    // The user's changes.
    void OnTimeFrame(int tf);
    void OnView(int view);
    void OnElementsTrack(int pos);
    void OnRangeTrack(int pos);
    // Enter in the elements edit; true when the view changed.
    void OnElementsEnter(const std::string& text);
    void OnFromDate(int ymd, int hhmm);
    void OnToDate(int ymd, int hhmm);
    void OnSetLastDate(bool on);

    // The remembered state (what the bar last showed).
    int m_timeFrame = -1;
    int m_view = -1;
    int m_total = 0;
    int m_count = 0;
    int m_rangeEnd = 549;

private:
    CChartViewCore* View() const;
    void FillViewNames(int tf);
    // The bar of a picked date and time, per 8.2/9.3 (tf <= 2 by date).
    int PickedBar(int ymd, int hhmm, int refBar);

    CChartFrameCore* m_frame;
    Controls m_controls;
    bool m_visible = true;
};
