#pragma once
// The comparison chart's document: several securities (or the four market
// indices) as percent change from a common base bar in three time frames
// (0 daily, 1 weekly, 2 monthly). It fetches close-only histories, turns
// them into percent series, keeps the value range of each of the view's four
// ranges (0 the longest .. 3 the shortest), the ranking by final value and
// the month, quarter, year and decade boundaries of the date axis. Nothing
// is kept in a file. The document lives without a toolkit: the window gives
// it a progress box through ICompareProgress.
#include "server/KestroDay.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

class CKestroServer;

// What the next comparison window compares; filled by the commands right
// before a "Comparison" document is made, read once by the new document.
struct COMPARE_REQUEST {
    bool relative = false;
    bool indices = false;
    std::string listFile;
    std::string symbol;
    std::string groupSymbol;
    std::string groupName;
};
extern COMPARE_REQUEST g_compareRequest;

// The progress box of a daily load or recompute ("Loading Comparison Data").
class ICompareProgress {
public:
    virtual ~ICompareProgress() = default;
    virtual void Begin(int count) = 0;
    // True once after Cancel was pressed.
    virtual bool Cancelled() = 0;
    virtual void Step() = 0;
    virtual void End() = 0;
};

// One series of one symbol: values by bar (oldest first, the last date at the
// last bar) and the first valid bar (the bar count when there is none).
struct COMPARE_SLOT {
    std::vector<float> data;
    int firstValid = 0;
};

class CCompareDoc {
public:
    static constexpr int kFrames = 3;
    static constexpr int kRanges = 4;
    static constexpr int kDefaultDailyBars = 1300;
    static constexpr int kMonthlyBars = 240;
    static constexpr int kWeeklyBars = 520;

    // Where the document gets what it needs; each may be left empty in a
    // test that sets the data itself.
    struct Sources {
        CKestroServer* server = nullptr;
        // Closes of a symbol right-aligned into `count` floats; the rows
        // read (0: none). Default: the server's close history.
        std::function<int(const std::string& symbol, float* closes, int count, int timeFrame)> loadCloses;
        // The relative-strength symbol's closes of a time frame, aligned as
        // the loaded closes; null when there are none.
        std::function<const std::vector<float>*(int timeFrame)> reference;
        // The active list's symbols and its title (the list of the document's
        // comparison when no symbol or file is named).
        std::function<std::vector<std::string>()> activeListSymbols;
        std::string activeListTitle;
        // The relative-strength symbol ("RS Symbol").
        std::string rsSymbol = "I:SPX";
        // The daily bar count of the data object (1300 when 0 or less).
        std::function<int()> dailyBars;
    };

    // Construction: bar counts, the last trading date ("get_dates(1,NULL)")
    // and the compare bars of the stored compare dates (YYYYMMDD, 0 none).
    CCompareDoc(const COMPARE_REQUEST& request, Sources sources, const std::array<int, 3>& compareDates);
    // Set-up without the server (tests, the bench): the last date given.
    void Init(int dailyBars, CKestroDay lastDate, const std::array<int, 3>& compareDates);

    // Chooses the symbols, loads the daily series, sets the title; false when
    // cancelled (no window opens).
    bool OnNewDocument(ICompareProgress* progress);
    bool LoadDaily(const std::vector<std::string>& symbols, ICompareProgress* progress);
    // Weekly and monthly: loaded once, recomputed on later calls.
    bool LoadWeeklyMonthly();
    // Recomputes the daily series from the stored closes; false when the
    // user cancelled, and then the document is as it was before the call.
    bool RecalcDaily(ICompareProgress* progress);
    // Moves the compare bar of a time frame (clamped into the window) and
    // recomputes; a cancelled daily recompute keeps the previous bar and
    // series (false).
    bool SetCompareBar(int timeFrame, int bar, ICompareProgress* progress);

    int GetOrder(int timeFrame, int position) const;
    const float* GetSeries(int timeFrame, int symbol) const;
    int GetFirstValid(int timeFrame, int symbol) const;
    float GetLastValue(int timeFrame, int symbol) const;
    int DateToBar(int timeFrame, CKestroDay date) const;
    CKestroDay BarToDate(int timeFrame, int bar) const;
    int GetBarMonth(int timeFrame, int bar) const { return BarToDate(timeFrame, bar).GetMonth(); }
    int GetBarQuarter(int timeFrame, int bar) const { return BarToDate(timeFrame, bar).GetQuarter(); }
    int GetBarYear(int timeFrame, int bar) const { return BarToDate(timeFrame, bar).GetYear(); }
    int GetBarDecade(int timeFrame, int bar) const { return BarToDate(timeFrame, bar).GetDecade(); }
    // The name a legend row shows: the display name when there is one.
    std::string DisplayName(int symbol) const;
    const std::string& GetTitle() const { return m_title; }
    void SetTitle(const std::string& title) { m_title = title; }
    // Builds the date tick tables of every time frame.
    void BuildTickTables();

    // ---- members, read by the view ----
    std::array<std::vector<COMPARE_SLOT>, kFrames> m_values;
    std::array<int, kFrames> m_barCount = {kDefaultDailyBars, kWeeklyBars, kMonthlyBars};
    std::array<std::vector<COMPARE_SLOT>, kFrames> m_closes;
    std::vector<std::string> m_symbols;
    int m_symbolCount = 0;
    std::vector<std::string> m_displayNames;
    std::array<std::vector<int>, kFrames> m_sortOrder;
    std::array<int, kFrames> m_loaded = {};
    float m_rangeMin[kFrames][kRanges] = {};
    float m_rangeMax[kFrames][kRanges] = {};
    int m_rangeStart[kFrames][kRanges] = {};
    std::array<int, kFrames> m_compareBar = {};
    bool m_relative = false;
    bool m_marketIndices = false;
    std::string m_listFile, m_requestSymbol, m_requestGroupSymbol, m_requestGroupName;
    CKestroDay m_lastDate;
    std::vector<unsigned short> m_dailyDates;
    std::array<std::vector<int>, kFrames> m_monthTicks, m_quarterTicks, m_yearTicks, m_decadeTicks;
    int m_minMonthGap = 32767;
    int m_minQuarterGap = 32767;

private:
    void SetRangeStarts();
    void ResetRanges(int timeFrame);
    void EmptyRangesToZero(int timeFrame);
    // Percent change of one series from bar `start` on (values zeroed by the caller).
    void ComputeSeries(int timeFrame, const COMPARE_SLOT& closes, int start, std::vector<float>& values) const;
    // The finishing pass over one series and the ranges it reaches.
    // `refind`: the first valid bar becomes the first value above 0 first.
    void FinishSeries(int timeFrame, COMPARE_SLOT& values, float* mins, float* maxs, bool refind) const;
    void SortOrder(int timeFrame);
    void BuildDailyDates();
    // Closes of a symbol from the source (right-aligned); the rows read.
    int LoadCloses(const std::string& symbol, float* closes, int count, int timeFrame);
    int DailyBarCount() const;
    std::vector<std::string> ChooseSymbols();
    void MakeTitle();

    Sources m_sources;
    std::string m_title;
};

// The symbols of a ".lst" file, in file order; empty when it cannot be read.
std::vector<std::string> ReadCompareListFile(const std::string& path);
