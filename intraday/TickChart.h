#pragma once
// The tick chart of one symbol without a window: the live trades tick by tick
// (the bid-ask spread as a bar, the trade price as a mark, the trade size as
// a volume bar coloured by whether the trade hit the bid or the ask), the
// newest of them that fit at the preferred tick width, the price and volume
// scales, the layout, and the picture on any Canvas.
//
// It keeps its own back buffer: a live quote says what must change (the
// whole picture, the title strip, a scroll by one tick with the two newest
// columns, or one new column) and ApplyRepaint brings the buffer up to date
// by exactly that much, so a window only copies the changed rectangle.
#include "platform/base/Messages.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "quotes/QuoteRecords.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

// One recorded trade.
struct TICK_RECORD {
    float last = 0;
    float bid = 0;
    float ask = 0;
    float size = 0;     // the trade size
    int bidSize = 0;
    int askSize = 0;
    uint16_t time = 0;  // hour << 8 | minute
};

// What a live quote changed on the screen. The parts combine: `all` covers
// everything; otherwise the title strip, then the plot scrolled left by
// `scroll` pixels, then `column` repainted.
struct TICK_REPAINT {
    bool all = false;
    bool title = false;
    int scroll = 0;             // pixels the plot moves left (one tick width)
    pv::gfx::Rect column;       // empty: none
    bool Any() const { return all || title || scroll || !column.IsEmpty(); }
    // The whole picture.
    static TICK_REPAINT Whole() {
        TICK_REPAINT r;
        r.all = true;
        return r;
    }
};

class CTickChartCore {
public:
    static constexpr int kMaxTicks = 5000;
    static constexpr int kDefaultPreferredTicks = 500;

    // Colours.
    static constexpr pv::gfx::COLORREF kBackground = pv::gfx::RGB(0, 0, 128);
    static constexpr pv::gfx::COLORREF kGrid = pv::gfx::RGB(0, 128, 0);
    static constexpr pv::gfx::COLORREF kText = pv::gfx::RGB(255, 255, 255);
    static constexpr pv::gfx::COLORREF kTradeMark = pv::gfx::RGB(255, 0, 255);
    static constexpr pv::gfx::COLORREF kSpread = pv::gfx::RGB(0, 255, 255);
    static constexpr pv::gfx::COLORREF kAtBid = pv::gfx::RGB(255, 0, 0);
    static constexpr pv::gfx::COLORREF kAtAsk = pv::gfx::RGB(0, 255, 0);
    static constexpr pv::gfx::COLORREF kBetween = pv::gfx::RGB(0, 255, 255);

    CTickChartCore();

    // ---- state, in the record's order
    std::string m_symbol;                 // as the user entered it; subscribed unchanged
    std::deque<TICK_RECORD> m_ticks;      // oldest first, at most kMaxTicks
    pv::gfx::LogFont m_labelFont;         // Arial 8 points
    pv::gfx::LogFont m_titleFont;         // Arial 9 points bold
    int m_ticksShown = 0;
    int m_preferredTicks = kDefaultPreferredTicks;
    float m_priceMax = 0, m_priceMin = 0, m_volumeMax = 0;
    float m_labelStep = 0.125f, m_gridStep = 0.125f;
    int m_leftMargin = 0, m_rightMargin = 0, m_titleHeight = 0, m_bottomMargin = 0;
    int m_labelHeight = 0;
    pv::gfx::Rect m_client, m_plot, m_pricePane, m_volumePane;
    int m_tickWidth = 1;
    const RTQUOTE* m_quote = nullptr;     // the hub's record, null until subscribed
    int m_subscribed = 0;

    // Tells the minute chart beside it the price range shown (bottom, top).
    std::function<void(float bottom, float top)> onRangeBand;
    // Formats a price for the title: the host sets the program's price format
    // (CKestroConfig::FormatPrice); unset, two decimals.
    std::function<std::string(float)> formatPrice;

    // Fonts and text metrics (the window's creation), measured on `dc`.
    void OnCreate(pv::gfx::Canvas& dc);
    // Subscribes the symbol at the hub for `self`. True when the hub gave a
    // record: the price range then starts from its bid and ask in eighths.
    bool SubscribeQuote(pv::HWND hub, pv::HWND self);
    // Leaves the hub (the window's destruction) and frees the ticks.
    void Unsubscribe(pv::HWND hub, pv::HWND self);
    // The hub went away (shut down with the program): its record is gone, so
    // the chart keeps its ticks and forgets the record.
    void ForgetQuote() {
        m_quote = nullptr;
        m_subscribed = 0;
    }
    // The preferred number of ticks shown (at least 1); takes effect at the
    // next Relayout.
    void SetPreferredTicks(int ticks);
    // Lays out a client area of w x h: margins, panes, tick width, ticks
    // shown, the scales when the number shown changed, the label step.
    void Relayout(int width, int height);
    void Relayout() { Relayout(m_client.Width(), m_client.Height()); }
    // A change of the hub's record (wParam the trade size): records the trade
    // and says what must be repainted. Other records change nothing.
    TICK_REPAINT OnQuoteChange(pv::WPARAM tradeSize, const RTQUOTE* quote);

    // Paints the whole chart (clipped by the canvas's clip).
    void Paint(pv::gfx::Canvas& dc) const;

    // The back buffer: the picture of the client area as last painted.
    const pv::gfx::Bitmap& Buffer() const { return m_buffer; }
    // Brings the back buffer up to date for `what` and returns the rectangle
    // of the client area that changed (empty: none).
    pv::gfx::Rect ApplyRepaint(const TICK_REPAINT& what);

    // ---- arithmetic, public for tests
    // The rectangle of the title strip.
    pv::gfx::Rect TitleRect() const;
    // The y of a price in the price pane and of a size in the volume pane.
    int PriceToY(float price) const;
    int SizeToY(float size) const;
    bool PriceOnScale(float price) const { return price >= m_priceMin && price <= m_priceMax; }
    // The first tick of the shown window (the newest ticks).
    int FirstShown() const;
    // The colour of a tick's volume bar.
    static pv::gfx::COLORREF VolumeColor(const TICK_RECORD& tick);
    // The step after `step` in 0.01, 0.02, 0.05, 0.1 ... 20 (20 stays 20).
    static float NextLabelStep(float step);

private:
    void RecomputeScales(float ask, float bid, float size, float* max, float* min, float* volume) const;
    void UpdateLabelStep();
    void TellBand();
    void PaintTitle(pv::gfx::Canvas& dc) const;
    void PaintGrid(pv::gfx::Canvas& dc, const pv::gfx::Rect& clip) const;
    void PaintTicks(pv::gfx::Canvas& dc, const pv::gfx::Rect& clip) const;
    void RepaintBuffer(const std::vector<pv::gfx::Rect>& parts);

    pv::gfx::Bitmap m_buffer;
    // The price range has come from a real spread (the hub's record of a
    // symbol the feed has not reported yet has none).
    bool m_rangeSet = false;
};

// A price rounded up and down to a cent (a float a hair off a cent stays on it).
float CeilCent(float price);
float FloorCent(float price);
