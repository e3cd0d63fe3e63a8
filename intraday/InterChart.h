#pragma once
// The minute chart of one symbol without a window: the trading day in
// one-minute bars from 9:30, built from the day's minute history of the
// interval server and then from the quote hub's live record; the price and
// volume scales, the three moving averages of the daily closes, the range
// band of a tick chart beside it, the layout, and the picture on any Canvas.
#include "platform/base/Messages.h"
#include "platform/gfx/Canvas.h"
#include "quotes/QuoteRecords.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CKestroData;
class CKestroServer;
class CResultSet;

// One minute: 7 floats, the last two unused.
struct MINUTE_BAR {
    float high = 0;
    float low = 0;
    float close = 0;
    float open = 0;
    float volume = 0;
    float reserved1 = 0;
    float reserved2 = 0;
};

// The time of a minute history row as hour * 100 + minute, read from its
// "trade_date" text of 19 characters ("YYYY-MM-DD hh:mm:ss"); -1 otherwise.
int MinuteRowTime(std::string_view tradeDate);
// The price scale a previous close starts with: 10 points around a close of
// 500 or more, else the whole number it lies in. False (scale unchanged)
// for a close not above 0.001.
bool PriceScaleOfClose(float previousClose, float* minimum, float* maximum);
// The preferred number of ticks of a tick chart pair, as the properties
// dialog takes it: 10 to 1000.
int ClampPreferredTicks(int ticks);

class CInterChartCore {
public:
    static constexpr int kBars = 600;          // slots of the bar buffer
    static constexpr int kSessionBars = 390;   // 9:30 to 15:59
    static constexpr int kDayOverIndex = 389;  // the minute 15:59
    static constexpr int kShownLimit = 405;    // the axis ends at 16:15

    static constexpr pv::gfx::COLORREF kBackground = pv::gfx::RGB(192, 192, 192);
    static constexpr pv::gfx::COLORREF kNavy = pv::gfx::RGB(0, 0, 128);
    static constexpr pv::gfx::COLORREF kTeal = pv::gfx::RGB(0, 192, 192);
    static constexpr pv::gfx::COLORREF kCyan = pv::gfx::RGB(0, 255, 255);
    static constexpr pv::gfx::COLORREF kPurple = pv::gfx::RGB(192, 0, 192);
    static constexpr pv::gfx::COLORREF kRed = pv::gfx::RGB(255, 0, 0);
    static constexpr pv::gfx::COLORREF kYellow = pv::gfx::RGB(255, 255, 0);
    static constexpr pv::gfx::COLORREF kUp = pv::gfx::RGB(0, 128, 0);
    static constexpr pv::gfx::COLORREF kDown = pv::gfx::RGB(128, 0, 0);

    CInterChartCore();

    // ---- state, in the record's order
    std::string m_symbol = "I:DJI";        // the title and the daily history
    std::string m_feedSymbol = "I:DJI";    // the subscription and the minute history
    std::vector<MINUTE_BAR> m_bars;        // kBars slots, index = minutes since the open
    int m_barCount = 0;                    // bars in use (index of the next bar)
    int m_currentIndex = 0;
    int m_firstBarIndex = 0;
    float m_previousClose = 0;
    MINUTE_BAR m_currentBar;
    uint16_t m_currentBarTime = 0;         // hour << 8 | minute; 0 while no bar exists
    pv::gfx::LogFont m_labelFont;          // Arial 8 points
    pv::gfx::LogFont m_titleFont;          // Arial 9 points bold
    uint16_t m_marketOpen = 9 << 8 | 30;
    int m_firstShown = 0;
    int m_lastShown = kShownLimit;
    int m_lastShownLimit = kShownLimit;
    float m_priceMax = 100.0f, m_priceMin = 0.0f, m_volumeMax = 0;
    float m_rangeBottom = 0, m_rangeTop = 0;  // the tick chart's price range
    int m_leftMargin = 0, m_rightMargin = 0, m_titleHeight = 0, m_axisHeight = 0;
    int m_labelHeight = 0, m_titleFontHeight = 0, m_avgCharWidth = 0;
    pv::gfx::Rect m_client, m_plot, m_pricePane, m_volumePane;
    int m_subscribed = 0;
    int m_dayOver = 0;
    const RTQUOTE* m_quote = nullptr;      // the hub's record, null until subscribed
    int m_markers = 0;                     // the averages exist
    float m_sum20 = 0, m_sum49 = 0, m_sum199 = 0;
    float m_average21 = 0, m_average50 = 0, m_average200 = 0;

    // Fonts and text metrics (the window's creation), measured on `dc`.
    void OnCreate(pv::gfx::Canvas& dc);
    // Lays out a client area of w x h (not called while minimised).
    void OnSize(int width, int height);

    // Subscribes the feed symbol at `hub` for `self`, then loads the day's
    // minutes from `server` (for `today`, YYYYMMDD) and the daily closes of
    // the symbol from `data` for the averages. Nothing without a feed symbol
    // or a hub. True when the hub gave the record.
    bool SubscribeQuote(pv::HWND hub, pv::HWND self, CKestroServer* server, CKestroData* data, int today);
    // Leaves the hub (the window's destruction).
    void Unsubscribe(pv::HWND hub, pv::HWND self);
    // The hub went away (shut down with the program): its record is gone, so
    // the chart keeps its bars and forgets the record.
    void ForgetQuote() {
        m_quote = nullptr;
        m_subscribed = 0;
    }
    // A subscription's start: the previous close, the current bar from the
    // quote, empty bars and the scale from the previous close.
    void StartFromQuote(const RTQUOTE* quote);

    // The call of the day's minutes of the feed symbol.
    std::string HistoryCall(int today) const;
    // Runs HistoryCall on the interval server; the rows' bars. 1 when the
    // server answered.
    int LoadHistory(CKestroServer* server, int today);
    // The bars of a minute history reply (newest row first).
    void ApplyHistory(const CResultSet& rows);
    // The daily closes (oldest first) for the averages; marks them available.
    void SetDailyCloses(const std::vector<float>& closes);
    // Reads the symbol's daily history from `data` and sets the closes.
    void LoadDailyAverages(CKestroData* data);

    // WM_QUOTE_CHANGE: true when `quote` is the chart's own (then repaint).
    bool OnQuoteChange(const RTQUOTE* quote);
    // The tick chart's visible price range.
    void SetRangeBand(float bottom, float top) {
        m_rangeBottom = bottom;
        m_rangeTop = top;
    }

    // Paints the whole client area.
    void Paint(pv::gfx::Canvas& dc) const;

    // ---- arithmetic, public for tests
    // Minutes since the market open of a time hour << 8 | minute.
    int MinutesSinceOpen(uint16_t time) const;
    int PriceToY(float price) const;
    bool PriceOnScale(float price) const { return price >= m_priceMin && price <= m_priceMax; }
    int MinuteToX(int minute) const;
    // The width of the close tick for a distance d between two minutes.
    int CloseTickWidth(int d) const;
    // The title text.
    std::string TitleText() const;

private:
    void Widen(const MINUTE_BAR& bar);
    void GrowShown(int index, int minute);
    void RecomputeAverages();
    void PaintBars(pv::gfx::Canvas& dc) const;
    void PaintMarkers(pv::gfx::Canvas& dc) const;

    std::vector<float> m_dailyCloses;  // oldest first
};
