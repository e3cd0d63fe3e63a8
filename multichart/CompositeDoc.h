#pragma once
// The composite trend chart's document: series the data server computes over
// the members of a list (one value per trading day with the number of members
// behind it) and the list's price bars, from one reply. Arrays are indexed by
// bar, bar 0 the oldest; the server's rows come newest first. The document
// stores nothing in its ".cmp" file.
#include "server/ResultSet.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

inline constexpr int kCompositeMaxBars = 7800;
inline constexpr int kCompositeDefaultBars = 1300;
inline constexpr int kCompositeZoomRanges = 4;

// One series drawn over the current series.
struct CCompOverlay {
    std::string name;
    int plot = 0;  // 0 line, 1 up/down bars from zero, 2 cumulative
    std::vector<float> values;
    float minimum[kCompositeZoomRanges] = {};
    float maximum[kCompositeZoomRanges] = {};
    int seriesId = 0;
    int listFlag = 0;
    int listSecurityId = 0;
    std::uint32_t colour = 0xC0C0C0;  // 0x00BBGGRR
};

// One composite series.
struct CCompData {
    std::string name;
    int plot = 0;
    std::vector<float> values;  // empty until loaded
    float minimum[kCompositeZoomRanges] = {};
    float maximum[kCompositeZoomRanges] = {};
    int seriesId = 0;
    int listFlag = 0;
    int listSecurityId = 0;
    std::vector<CCompOverlay> overlays;
    bool HasValues() const { return !values.empty(); }
};

// The select-an-item dialog's exchange: the caller fills the title, lists and
// series; the dialog sets the results on OK.
struct SELECT_ITEM_CHOICE {
    std::string title;
    std::vector<std::string> lists;
    std::vector<std::string> series;
    int item = -1;
    int seriesIndex = 0;
    int currentBrowseList = 1;
};

// Plot kind of a lookup's `plot` text: "updn" 1, "cumulative" 2, else 0.
int CompositePlotKind(const std::string& text);
// The colour of an overlay added to a series that has `count` overlays.
std::uint32_t CompositeOverlayColour(int count);
// The length of zoom range 1-3 for a chart of `bars` bars.
int CompositeRangeLength(int bars, int range);

class CCompositeDoc {
public:
    // A data-server query; null for no reply. The caller owns the reply.
    using Query = std::function<CResultSet*(std::string& call)>;
    // The select-an-item dialog: true on OK.
    using Chooser = std::function<bool(SELECT_ITEM_CHOICE& choice)>;

    Query m_query;
    // The server instance of the active (browse) list.
    int m_activeListInstance = 0;

    // The whole new chart: the series lookup, the list and series choice
    // (false when cancelled), the data call, the title and the date axis.
    bool OnNewDocument(const Chooser& choose);
    // The steps of OnNewDocument.
    void LoadSeriesLookup();
    bool ChooseListAndSeries(const Chooser& choose);
    void LoadComposite();
    // Takes the rows of a CT_OHLCV reply (row 0 the newest).
    void LoadReply(const CResultSet& reply);
    void SetTitle();
    void BuildDateAxis();

    bool SelectSeries(int index);
    bool AddOverlay(int listFlag, int listSecurityId, int seriesRow);

    float GetPaneMin(int pane) const { return pane == 1 ? m_paneMin[1] : m_paneMin[0]; }
    float GetPaneMax(int pane) const { return pane == 1 ? m_paneMax[1] : m_paneMax[0]; }
    void GetRangeExtremes(int pane, int firstBar, int lastBar, float* max, float* min) const;
    float GetPrice(int kind, int bar) const;
    float GetPaneValue(int pane, int bar) const;
    std::string GetPaneTitle(int pane) const { return pane == 1 ? m_paneTitle[1] : m_paneTitle[0]; }
    int GetPaneFirstBar(int pane) const { return pane == 1 ? m_paneFirstBar[1] : m_paneFirstBar[0]; }
    bool HasPrices() const { return !m_last.empty(); }
    // The date of a bar: the last date moved back (bar count - 1 - bar) trading days.
    int BarDate(int bar) const;
    // The call of a series or overlay (CT_OHLCV or CT_LAST).
    std::string DataCall(int seriesId, int listFlag, int listSecurityId, const char* kind) const;

    std::unique_ptr<CResultSet> m_lookup;
    std::vector<CCompData> m_series;
    int m_seriesIndex = 0;
    std::string m_listDescription;
    CCompData* m_current = nullptr;
    std::vector<float> m_last, m_open, m_high, m_low;
    int m_firstValidBar = 0;
    int m_priceMin[kCompositeZoomRanges] = {};
    int m_priceMax[kCompositeZoomRanges] = {};
    int m_barCount = kCompositeDefaultBars;
    int m_lastDate = 0;
    int m_zoomRange = 0;
    float m_paneMin[2] = {};
    float m_paneMax[2] = {};
    int m_skippedRows = 0;
    int m_paneFirstBar[2] = {};
    std::string m_paneTitle[2];
    int m_smallestMonth = 0, m_smallestQuarter = 0, m_smallestYear = 0;
    // Boundaries: the bar where each changes and the new value.
    std::vector<int> m_monthBars, m_months, m_quarterBars, m_quarters, m_yearBars, m_years;
    std::vector<std::uint16_t> m_serials;
    std::string m_title;
    // The choice made in the dialog.
    int m_seriesId = 1;
    int m_listChosen = 0;
    int m_listSecurityId = 0;
    // The member average the data call used.
    int m_memberAverage = 0;

private:
    // Values of a series from rows first..last (bar i = row last - i) by the
    // member-average rule; a cumulative series sums.
    void FillValues(const CResultSet& reply, int firstRow, int lastRow, int average, int plot,
                    std::vector<float>* values) const;
};

// The extremes of `values` over all bars (index 0) and the zoom ranges.
void CompositeExtremes(const std::vector<float>& values, float* minimum, float* maximum);
// The member average of rows first.. (at most 1250): 0 unless more than 250
// rows count; rows whose count is at most `floor` are left out.
int CompositeMemberAverage(const CResultSet& reply, int firstRow, int rows, double floor);
