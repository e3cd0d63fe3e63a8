#pragma once
// The chart of one security: its chart data, security record, annotations,
// markups, stop-loss lines and list bands, and the painters that draw one
// chart view per call into a Canvas (and, while an SVG sink is set, the same
// picture as SVG elements). Headless: the chart window hosts it.
#include "chart/ChartLayout.h"
#include "chart/ChartOverlay.h"
#include "chart/ListBands.h"
#include "chart/SvgSink.h"
#include "data/ChartData.h"
#include "store/Annotation.h"
#include "store/Trendline.h"

#include <memory>
#include <string>
#include <vector>

class CKestroBlock;
class CKestroServer;
class CMacroSpec;
class CPlotSpec;
struct PLOT_ITEM;
namespace pv {
class ArchiveReader;
class ArchiveWriter;
}
namespace pv::gfx {
class Canvas;
class GlyphLibrary;
}

// The quote record of a bar (Edit Price and the chart view).
struct CHART_QUOTE_RECORD {
    char symbol[16];
    int date;      // YYYYMMDD
    int time;      // hhmm, intraday only
    float open, high, low, close;
    float volume;  // shares
    float split;   // the bar's split factor (0 when the frame has none)
    int gapFilled; // 1 when the daily bars were gap-filled
};

// The bar value record of the chart data window.
struct CHART_BAR_VALUES {
    char symbol[16];
    int date;
    int time;
    float open, high, low, close;
    float netChange;
    float percentChange;
    float average[3];       // base slots 7, 8, 9
    float upperBand, lowerBand;
    float volume;
    float averageVolume;
    float volumePercent;
};

// A Gann day marker of the chart view's Gann days tool.
struct GANN_DAY {
    int date = 0;
    int bar = 0;
    int weight = 0;
    int firstCount = 0;
    int counts[4] = {};
};

// Boundary tables of one frame for the date axis.
struct AXIS_TABLES {
    std::vector<int> months, quarters, years, decades;
};

class CKestroChart {
public:
    CKestroChart();
    ~CKestroChart();
    CKestroChart(const CKestroChart&) = delete;
    CKestroChart& operator=(const CKestroChart&) = delete;

    // ---- loading ----
    // Non-zero when loaded. Unsaved markups of the previous symbol are flushed
    // first (a failed flush is reported through LastFlushFailed()).
    int LoadSecurity(const std::string& symbol, int securityId, void* progress = nullptr);
    void LoadFromLocal(const RTQUOTE* quote, long quoteTime);
    int LoadDaily(const RTQUOTE* quote, long quoteTime);
    int LoadTimeFrame(int timeFrame);
    int RecalcAll();
    void LoadMarketSeries();
    void RefreshListBands();
    BOOL ApplyQuote(const RTQUOTE* quote);
    BOOL WereBuffersResized() const { return m_data.m_buffersResized; }
    // Saves the markups not yet saved (CKestroServer::SaveCommentary); TRUE
    // when every save succeeded. Called when the chart closes or loads another
    // symbol; never from the destructor.
    BOOL FlushMarkups();
    // Closing: flushes the markups; FALSE when a save failed.
    BOOL Close() { return FlushMarkups(); }
    // The chart's markups as the server keeps them (a chart read from a
    // document file holds its trendlines, not its markups).
    void LoadServerMarkups();

    // ---- accessors ----
    void GetBarDate(CKestroDay& out, int tf, int bar) const { out = m_data.GetBarDate(tf, bar); }
    int GetBarIndex(int tf, CKestroDay day) const { return m_data.GetBarIndex(tf, day); }
    int CountBarsBetween(int tf, int day, int time) const { return m_data.CountBarsBetween(tf, day, time); }
    int GetBarTime(int tf, int bar) const { return m_data.GetBarTime(tf, bar); }
    int GetBarMonth(int tf, int bar) const { return m_data.GetBarDate(tf, bar).GetMonth(); }
    int GetBarQuarter(int tf, int bar) const { return m_data.GetBarDate(tf, bar).GetQuarter(); }
    int GetBarYear(int tf, int bar) const { return m_data.GetBarDate(tf, bar).GetYear(); }
    int GetBarDecade(int tf, int bar) const { return m_data.GetBarDate(tf, bar).GetDecade(); }
    const float* GetSeries(int tf, int key) const { return m_data.GetSeries(tf, key); }
    BOOL GetRangeHigh(int tf, int key, int range, float* out) const { return m_data.GetRangeHigh(tf, key, range, out); }
    BOOL GetRangeLow(int tf, int key, int range, float* out) const { return m_data.GetRangeLow(tf, key, range, out); }
    int GetRangeHighLow(int tf, int key, int fromBar, int toBar, float* high, float* low) const;
    BOOL GetEpsLineRange(int tf, int from, int to, float* high, float* low) const {
        return m_data.GetEpsLineRange(tf, from, to, high, low);
    }
    int GetBuyingClimaxCount() const { return static_cast<int>(m_data.m_buyingClimaxBars.size()); }
    const int* GetBuyingClimaxBars() const { return m_data.m_buyingClimaxBars.data(); }
    int GetSellingClimaxCount() const { return static_cast<int>(m_data.m_sellingClimaxBars.size()); }
    const int* GetSellingClimaxBars() const { return m_data.m_sellingClimaxBars.data(); }
    void GetSecurityName(std::string& out) const { out = m_companyName; }
    void GetSymbol(std::string& out) const { out = m_symbol; }
    void GetCik(std::string& out) const;
    int GetBarCount(int tf) const { return m_data.GetBarCount(tf); }
    int GetRangeStart(int range, int tf) const;
    int GetEarliestRangeStart(int tf) const;
    int GetLatestRangeStart(int tf) const;
    int GetTrendlineCount() const { return static_cast<int>(m_data.m_trendlines.size()); }
    CTrendline* GetTrendline(int i) const;
    int GetQuoteRecord(int tf, int bar, CHART_QUOTE_RECORD* out) const;
    int GetBarValues(int tf, int bar, CHART_BAR_VALUES* out) const;
    CKestroBlock* GetSecurityRecord() const { return m_record.get(); }

    void ResetColors();
    void BuildAxisTables();
    void ClearAnnotations();
    void AddSignalAnnotations();
    void AddEarningsAnnotations();

    // ---- painting ----
    int Draw(pv::gfx::Canvas& dc, CChartLayout& layout);
    BOOL DrawPanes(pv::gfx::Canvas& dc, const CMacroSpec* view, CChartLayout& layout);
    std::string DrawTitle(const CMacroSpec* view, const CChartLayout& layout, std::string* frameName = nullptr,
                          std::string* rangeText = nullptr) const;
    int DrawBackground(pv::gfx::Canvas& dc, CChartLayout& layout);
    void DrawBandShading(pv::gfx::Canvas& dc, CChartLayout& layout);
    int DrawHashLine(pv::gfx::Canvas& dc, double value, COLORREF colour, int penStyle, int width, CChartLayout& layout);
    int DrawOhlcBars(pv::gfx::Canvas& dc, COLORREF colour, CChartLayout& layout, int colourCoding);
    int DrawSimpleBars(pv::gfx::Canvas& dc, COLORREF colour, CChartLayout& layout, int colourCoding);
    int DrawCandlesticks(pv::gfx::Canvas& dc, COLORREF colour, CChartLayout& layout);
    int DrawHistogram(pv::gfx::Canvas& dc, int source, COLORREF colour, COLORREF colour2, COLORREF colour3,
                      int penStyle, CChartLayout& layout, int directional);
    int DrawDeparture(pv::gfx::Canvas& dc, int source, COLORREF colour, COLORREF colour2, COLORREF colour3,
                      int fillPattern, CChartLayout& layout, int gradient);
    void FillGradientPolygon(pv::gfx::Canvas& dc, COLORREF colour, const pv::gfx::Point* points, int count,
                             int baseY, int farY);
    int DrawSourceLine(pv::gfx::Canvas& dc, int source, COLORREF colour, int penStyle, int width,
                       CChartLayout& layout, int rsCaption, int groupCaption);
    int DrawLine(pv::gfx::Canvas& dc, const float* series, COLORREF colour, int penStyle, int width,
                 CChartLayout& layout, int rsCaption, int groupCaption);
    int DrawFlatLine(pv::gfx::Canvas& dc, int source, COLORREF colour, int penStyle, int width, CChartLayout& layout);
    int DrawPoints(pv::gfx::Canvas& dc, int source, COLORREF colour, CChartLayout& layout);
    int DrawBandExtras(pv::gfx::Canvas& dc, COLORREF colour, CChartLayout& layout);
    BOOL GetViewRange(const CPlotSpec& pane, int itemCount, CChartLayout& layout);
    int DrawPriceScale(pv::gfx::Canvas& dc, CChartLayout& layout);
    int DrawDateAxis(pv::gfx::Canvas& dc, CChartLayout& layout);
    int DrawTimeAxis(pv::gfx::Canvas& dc, CChartLayout& layout);
    // The overlay layers (chart/ChartOverlays.cpp).
    int DrawStopLossLines(pv::gfx::Canvas& dc, CChartLayout& layout);
    int DrawTrendlines(pv::gfx::Canvas& dc, CChartLayout& layout);
    int DrawAnnotations(pv::gfx::Canvas& dc, CChartLayout& layout);
    int DrawEpsLine(pv::gfx::Canvas& dc, CChartLayout& layout);
    // The point and figure painter (chart/ChartPnF.cpp) on the grid that
    // CChartLayout::LayoutPnF laid out; `column` is a display column (record
    // column + 1 is drawn in it).
    int DrawPnF(pv::gfx::Canvas& dc, const PNF_CHART* chart, CChartLayout& layout);
    int DrawPnFBox(pv::gfx::Canvas& dc, int column, int box, bool isX, const CChartLayout& layout);
    int DrawPnFColumnLine(pv::gfx::Canvas& dc, int column, int highBox, int lowBox, bool isX,
                          const CChartLayout& layout);
    int DrawPnFYearLabel(pv::gfx::Canvas& dc, int column, int twoDigitYear, const CChartLayout& layout,
                         int previousRight);
    void DrawPnFDayLabel(pv::gfx::Canvas& dc, int column, int weekday, const CChartLayout& layout);
    BOOL DrawPnFBullLine(pv::gfx::Canvas& dc, const PNF_CHART& chart, const CChartLayout& layout);
    BOOL DrawPnFBearLine(pv::gfx::Canvas& dc, const PNF_CHART& chart, const CChartLayout& layout);
    void DrawPnFRisingLines(pv::gfx::Canvas& dc, const PNF_CHART& chart, const CChartLayout& layout);
    void DrawPnFFallingLines(pv::gfx::Canvas& dc, const PNF_CHART& chart, const CChartLayout& layout);
    void DrawPnFHighPoles(pv::gfx::Canvas& dc, const PNF_CHART& chart, const CChartLayout& layout);

    // ---- overlays: annotations, markups, trendlines (chart/ChartAnnotLayer.cpp,
    // chart/ChartOverlayMarkups.cpp) ----
    // y of the top of an object `height` pixels high put above or below the
    // bars around `bar`; 0 when the bar has no high or low.
    int GetNoteOffset(int bar, int height, const CChartLayout& layout) const;
    CAnnotation* GetAnnotation(int i) const;
    // Stores a trendline on the server, then keeps it; FALSE (and the line
    // left with the caller) when the server refuses. A null line is TRUE.
    BOOL AddTrendline(std::unique_ptr<CTrendline>& trendline);
    float GetLastClose() const;
    int GetLastDate() const;
    int TestPlotFlag(int mask) const;
    void SetPlotFlag(int mask, BOOL on);
    // The chart's markups over the view last painted (the chart view's
    // markup pass); fills the layout's placed and drawn markup lists.
    int DrawMarkups(pv::gfx::Canvas& dc, CChartLayout& layout, const MARKUP_PAINT& paint = MARKUP_PAINT());
    EPS_ESTIMATES m_epsEstimates;

    // The SVG colour name of a colour, or black in black and white.
    std::string SvgName(COLORREF c, const CChartLayout& layout) const;

    // ---- the document file ----
    void Serialize(pv::ArchiveWriter& ar) const;
    // Reads the chart's block and its chart data into fresh objects and takes
    // them over only when the whole stream was sound; false (the chart as it
    // was, LastError() "damaged chart file") otherwise.
    bool Serialize(pv::ArchiveReader& ar);
    const std::string& LastError() const { return m_lastError; }

    // ---- members ----
    CChartData m_data;
    std::unique_ptr<CKestroBlock> m_record;
    std::string m_companyName;
    std::string m_symbol;
    int m_securityId = -1;
    CSvgSink* m_svg = nullptr;
    int m_svgFontSize = 10;
    int m_macroView = 0;
    int m_firstBar = 0;
    int m_barCapacity = 0;
    int m_timeFrame = 0;
    int m_timeRange = 3;
    double m_paneMax = 0;
    double m_paneMin = 0;
    int m_priceFlag = 0;
    struct PlotFlags {
        unsigned char bits[2] = {0xFF, 0xFF};
        bool Test(int n) const { return n >= 0 && n < 16 && (bits[n / 8] >> (n % 8)) & 1; }
        void Set(int n, bool on) {
            if (n < 0 || n >= 16) return;
            if (on) bits[n / 8] |= static_cast<unsigned char>(1 << (n % 8));
            else bits[n / 8] &= static_cast<unsigned char>(~(1 << (n % 8)));
        }
        void SetAll() { bits[0] = bits[1] = 0xFF; }
    } m_plotFlags;
    COLORREF m_bkColor = pv::gfx::RGB(0, 0, 128);
    COLORREF m_textColor = pv::gfx::RGB(0, 0, 128);
    COLORREF m_gridColor = pv::gfx::RGB(0, 128, 0);
    COLORREF m_bkCopy = pv::gfx::RGB(255, 255, 255);
    int m_storedWord = 0;
    int m_semiLog = 0;
    int m_candlestick = 0;
    int m_showAnnotations[3] = {};
    int m_showEps = 0;
    COLORREF m_upColor = pv::gfx::RGB(0, 255, 0);
    COLORREF m_downColor = pv::gfx::RGB(255, 0, 0);
    COLORREF m_bkCopy2 = pv::gfx::RGB(0, 0, 128);
    COLORREF m_gridCopy = pv::gfx::RGB(0, 128, 0);
    COLORREF m_textCopy = pv::gfx::RGB(255, 255, 255);
    AXIS_TABLES m_axis[3];
    int m_minQuarterGap = 32767;
    int m_minMonthGap = 32767;
    CAnnotationList m_annotations;
    CTrendlineList m_markups;
    CTrendlineList m_stopLosses;
    CListBands m_listBands;
    std::vector<GANN_DAY> m_gannDays;
    int m_setLastDate = 0;
    int m_lastDate = 0;
    // Written once per view by the first black-and-white Departure.
    int m_patternsWritten = 0;
    // The RS paint start (YYYYMMDD) and direction, and the hourly mode of the
    // hourly axis: no loader fills them yet, so they stay 0 and their paths
    // stay idle.
    int m_rsPaintStart = 0;
    int m_rsPaintDirection = 0;
    int m_hourlyMode = 0;
    // Set when the last markup flush had a failed save.
    int m_lastFlushFailed = 0;
    bool LastFlushFailed() const { return m_lastFlushFailed != 0; }
    // The glyph library that draws the special characters of the price
    // scale (null: plain text).
    const pv::gfx::GlyphLibrary* m_glyphs = nullptr;
    // The server the chart loads from and saves to (null: g_pServerSession).
    CKestroServer* m_server = nullptr;

private:
    CKestroServer* Server() const;
    std::string m_lastError;
};

// The pen of a line item's pen-style word: 0 solid of the width clamped to
// 1..5; 1-4 one-pixel dash, dot, dash-dot, dash-dot-dot; else solid 1.
pv::gfx::Pen ChartStylePen(int style, int width, pv::gfx::COLORREF colour);
// The codes of a special-character list ("8364", "72,101,108"): at most 64.
std::vector<int> ParseSpecialCodes(const std::string& text);
// The first bar of a series worth drawing: the first value that is not
// exactly 0, moved up to the layout's first bar; -1 when every value is 0.
int FirstDrawableBar(const float* series, int count, const CChartLayout& layout);

// The four price series of a frame and the bars of them the layout shows.
struct PriceBarsInView {
    const float* high = nullptr;
    const float* low = nullptr;
    const float* close = nullptr;
    const float* open = nullptr;
    int first = -1;
    int last = -1;
};
// False when a series is missing or no bar in view can be drawn.
bool GetPriceBarsInView(const CKestroChart& chart, const CChartLayout& layout, PriceBarsInView* out);

// One series of the layout's frame and the bars of it the layout shows
// (first: FirstDrawableBar; last: the layout's last bar within the series;
// first may be past last).
struct SeriesInView {
    const float* values = nullptr;
    int first = -1;
    int last = -1;
};
// False when the series is missing or every value of it is 0.
bool GetSeriesInView(const CKestroChart& chart, int source, const CChartLayout& layout, SeriesInView* out);
