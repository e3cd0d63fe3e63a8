/*
 * Builds one bar per minute since the market open from history rows and live quotes, and draws the
 * day as a price pane with volume below it. SubscribeQuote resets the state from the quote record,
 * lays the history over it and then loads the daily closes; OnQuoteChange carries on from the
 * newest bar. Both sources widen the same price and volume scale, which Paint turns into pixels
 * through PriceToY and MinuteToX. OnCreate must measure the fonts before OnSize lays out the
 * panes, since the margins come from the text sizes.
 */
#include "intraday/InterChart.h"

#include "data/KestroBlock.h"
#include "data/KestroData.h"
#include "platform/base/Printf.h"
#include "server/CallBuilder.h"
#include "server/KestroServer.h"
#include "server/ResultSet.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

using namespace pv::gfx;

namespace {

// Prices at or below this count as missing; a plain zero test would let tiny remainders through.
constexpr float kNoValue = 0.0001f;

// A column the reply lacks (index -1) and an empty cell both read as 0, which callers treat as no
// value.
float FieldValue(const CResultSet& rows, int row, int col) {
    if (col < 0) return 0;
    const std::string text = rows.GetCell(row, col);
    return text.empty() ? 0.0f : static_cast<float>(std::atof(text.c_str()));
}

// Packs 945 as 9 << 8 | 45. Packed times still compare in clock order, but their difference is not
// a number of minutes.
uint16_t TimeOfHhmm(int hhmm) { return static_cast<uint16_t>((hhmm / 100) << 8 | (hhmm % 100)); }

MINUTE_BAR Flat(float close) {
    MINUTE_BAR bar;
    bar.high = bar.low = bar.close = bar.open = close;
    return bar;
}

// A vertical line from y1 to y2 inclusive; one pixel is set as a pixel.
void VLine(Canvas& dc, int x, int y1, int y2, COLORREF c) {
    // The ends are put in order first, because the extra pixel below is added at the y2 end.
    if (y1 > y2) std::swap(y1, y2);
    if (y1 == y2) {
        dc.SetPixel(x, y1, c);
        return;
    }
    const Pen old = dc.SelectPen(Pen::Solid(c));
    dc.MoveTo(x, y1);
    // The line stops short of its end point, so one more pixel makes y2 part of it.
    dc.LineTo(x, y2 + 1);
    dc.SelectPen(old);
}

// A horizontal line from x1 to x2 inclusive.
void HLine(Canvas& dc, int x1, int x2, int y, COLORREF c) {
    if (x1 > x2) std::swap(x1, x2);
    if (x1 == x2) {
        dc.SetPixel(x1, y, c);
        return;
    }
    const Pen old = dc.SelectPen(Pen::Solid(c));
    dc.MoveTo(x1, y);
    dc.LineTo(x2 + 1, y);
    dc.SelectPen(old);
}

} // namespace

// Reads hour and minute by position from a 19-character date and time: "2024-01-05 09:45:00" gives
// 945. The separators and the range of the numbers are not checked; another length or a non-digit
// in those four places gives -1.
int MinuteRowTime(std::string_view text) {
    if (text.size() != 19) return -1;
    auto digit = [&](std::size_t i) { return text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1; };
    const int h1 = digit(11), h2 = digit(12), m1 = digit(14), m2 = digit(15);
    if (h1 < 0 || h2 < 0 || m1 < 0 || m2 < 0) return -1;
    return (h1 * 10 + h2) * 100 + m1 * 10 + m2;
}

// Starts the scale one unit high, or ten units from a close of 500 up: 123.4 gives 123 to 124, and
// 612.3 gives 607 to 617. Without a usable close it returns false and leaves both outputs as they
// were.
bool PriceScaleOfClose(float previousClose, float* minimum, float* maximum) {
    if (!(previousClose > 0.001f)) return false;
    if (previousClose >= 500.0f) {
        *minimum = std::floor(previousClose - 5.0f);
        *maximum = *minimum + 10.0f;
    } else {
        *minimum = std::floor(previousClose);
        *maximum = *minimum + 1.0f;
    }
    return true;
}

int ClampPreferredTicks(int ticks) { return std::clamp(ticks, 10, 1000); }

// The bar array gets its full size here and is later refilled in place, so an index from 0 to
// kBars - 1 is valid from the start. The fonts assume 96 dpi until OnCreate knows the device.
CInterChartCore::CInterChartCore() : m_bars(kBars) {
    m_labelFont = PointFont(80, "Arial", 96);
    m_titleFont = PointFont(90, "Arial", 96, FW_BOLD);
}

void CInterChartCore::OnCreate(Canvas& dc) {
    const int dpi = dc.GetDeviceCaps(LOGPIXELSY);
    m_labelFont = PointFont(80, "Arial", dpi);
    m_titleFont = PointFont(90, "Arial", dpi, FW_BOLD);
    TextMetrics tm;
    LogFont old = dc.SelectFont(m_titleFont);
    dc.GetTextMetrics(tm);
    m_titleFontHeight = tm.tmHeight;
    dc.SelectFont(m_labelFont);
    dc.GetTextMetrics(tm);
    m_labelHeight = tm.tmHeight;
    m_avgCharWidth = tm.tmAveCharWidth;
    // Room for a five-digit scale label; it must be measured while the label font is still
    // selected.
    m_leftMargin = dc.GetTextExtent("88888").cx + 3;
    dc.SelectFont(old);
    m_rightMargin = m_avgCharWidth + 8;
    m_titleHeight = m_labelHeight / 4 + 2 + m_titleFontHeight;
    m_axisHeight = m_labelHeight + m_labelHeight / 4 + 4;
}

void CInterChartCore::OnSize(int width, int height) {
    m_client = Rect{0, 0, width, height};
    m_plot = Rect{m_leftMargin, m_titleHeight, width - m_rightMargin, height - m_axisHeight};
    m_pricePane = m_plot;
    // The price pane takes nine tenths of the plot and the volume pane the rest: a plot 200 high
    // splits into 180 and 20.
    m_pricePane.bottom = m_plot.top + m_plot.Height() * 9 / 10;
    m_volumePane = m_plot;
    m_volumePane.top = m_pricePane.bottom;
}

// Returns whether the hub supplied a quote record. The daily averages are loaded even when it did
// not, provided there is a feed symbol and a hub.
bool CInterChartCore::SubscribeQuote(pv::HWND hub, pv::HWND self, CKestroServer* server, CKestroData* data,
                                     int today) {
    if (m_feedSymbol.empty() || !hub) return false;
    QUOTE_REQUEST request{};
    bool subscribed = false;
    if (request.SetSymbol(m_feedSymbol)) {
        request.type = 0;
        request.quote = nullptr;
        // The hub answers by filling request.quote during the call; a zero result without a record
        // still counts as not subscribed.
        if (pv::SendMessage(hub, WM_QF_SUBSCRIBE, reinterpret_cast<pv::WPARAM>(self),
                            reinterpret_cast<pv::LPARAM>(&request)) == 0 &&
            request.quote) {
            // This has to come before the history, because it clears the bars and sets the scale
            // that the history rows then widen.
            StartFromQuote(request.quote);
            LoadHistory(server, today);
            subscribed = true;
        }
    }
    LoadDailyAverages(data);
    return subscribed;
}

void CInterChartCore::Unsubscribe(pv::HWND hub, pv::HWND self) {
    if (hub) pv::SendMessage(hub, WM_QF_UNREGISTER, reinterpret_cast<pv::WPARAM>(self), 0);
    m_subscribed = 0;
    // The record belongs to the other side, so the pointer is dropped once the hub has been told.
    // The bars stay and can still be painted.
    m_quote = nullptr;
}

void CInterChartCore::StartFromQuote(const RTQUOTE* quote) {
    m_subscribed = 1;
    m_previousClose = quote->previousClose;
    // Before the first trade the previous close stands in for the last price, so the current bar
    // has a level to start from.
    const float last = quote->last > 0 ? quote->last : m_previousClose;
    m_currentBar = MINUTE_BAR{};
    m_currentBar.close = last;
    m_currentBar.high = quote->high > 0 ? quote->high : last;
    m_currentBar.low = quote->low > 0 ? quote->low : last;
    m_currentBar.open = quote->open > 0 ? quote->open : m_previousClose;
    // Zero means no bar has been placed yet; OnQuoteChange tests for it to choose the first bar's
    // index.
    m_currentBarTime = 0;
    // The pointer itself is kept, not a copy: OnQuoteChange recognises its record by address, and
    // the title and markers read current prices through it.
    m_quote = quote;
    std::fill(m_bars.begin(), m_bars.end(), MINUTE_BAR{});
    m_barCount = 0;
    m_currentIndex = 0;
    m_firstBarIndex = 0;
    m_dayOver = 0;
    PriceScaleOfClose(m_previousClose, &m_priceMin, &m_priceMax);
}

std::string CInterChartCore::HistoryCall(int today) const {
    return CallBuilder("view_quotes")
        .Call(CallBuilder("fn_Get_Security_ID").Str(m_feedSymbol).Null())
        .Int(0)
        .Int(today)
        .Int(0)
        .Int(9)
        .Int(kBars)
        .Int(6)
        .Text();
}

// Returns 1 once a reply was applied, even if none of its rows made a bar, and 0 without a server
// or a reply.
int CInterChartCore::LoadHistory(CKestroServer* server, int today) {
    if (!server) return 0;
    std::string call = HistoryCall(today);
    std::unique_ptr<CResultSet> rows(server->Query(call, kServerInterval));
    if (!rows) return 0;
    ApplyHistory(*rows);
    return 1;
}

// The scale only grows, in whole units: on 123 to 124, a high of 124.2 moves the top to 125 and a
// low of 122.7 moves the bottom to 122. A minimum below 0.001 counts as not set and takes the
// bar's low.
void CInterChartCore::Widen(const MINUTE_BAR& bar) {
    if (bar.high > m_priceMax) m_priceMax = std::ceil(bar.high);
    if ((bar.low < m_priceMin && bar.low > kNoValue) || m_priceMin < 0.001f) m_priceMin = std::floor(bar.low);
    if (bar.volume > m_volumeMax && bar.volume > 0.5f) m_volumeMax = bar.volume;
}

// The axis ends with the hour of the newest bar (a quote at 9:45 shows up to
// 10:00), at most at the limit.
void CInterChartCore::GrowShown(int index, int minute) {
    // With a 9:30 open, 9:45 is index 15, and 15 - 45 + 60 = 30 is the index of 10:00.
    m_lastShown = std::min(index - minute + 60, m_lastShownLimit);
}

// Rows are taken from the last to the first, which must be oldest to newest, since gaps are filled
// forward from the previous bar. Without a date column no row has a time and nothing changes.
void CInterChartCore::ApplyHistory(const CResultSet& rows) {
    const int n = rows.GetStoredRowCount();
    const int dateCol = rows.FindColumn("trade_date");
    const int lastCol = rows.FindColumn("last"), openCol = rows.FindColumn("open");
    const int highCol = rows.FindColumn("high"), lowCol = rows.FindColumn("low");
    const int volumeCol = rows.FindColumn("volume");
    auto timeOf = [&](int row) { return dateCol < 0 ? -1 : MinuteRowTime(rows.GetCellView(row, dateCol)); };
    int start = -1;
    // Skips the rows at the old end until one falls from 9:30 to 15:59; if there is none, start
    // stays -1 and the second loop does not run.
    for (int row = n - 1; row >= 0; --row) {
        const int t = timeOf(row);
        if (t > 929 && t < 1600) {
            start = row;
            break;
        }
    }
    const int open = (m_marketOpen >> 8) * 60 + (m_marketOpen & 0xFF);
    bool first = true;
    int previous = -1;  // index of the last bar made
    for (int row = start; row >= 0; --row) {
        const int t = timeOf(row);
        if (t < 0) continue;
        // With a 9:30 open, 945 becomes 9 * 60 + 45 - 570 = 15. The range check that follows keeps
        // the index inside m_bars.
        const int m = (t / 100) * 60 + t % 100 - open;
        if (m < 0 || m >= kBars) continue;
        if (first) {
            m_firstBarIndex = m;
            first = false;
        }
        // Minutes without a row repeat the previous close: after bar 15, a row for minute 18 first
        // fills 16 and 17.
        if (previous >= 0)
            for (int k = previous + 1; k < m; ++k) m_bars[static_cast<std::size_t>(k)] = Flat(m_bars[static_cast<std::size_t>(previous)].close);
        const float last = FieldValue(rows, row, lastCol);
        // A row without a last price makes no bar. Since previous stays put, the next good row's
        // fill covers this minute as well.
        if (!(last > kNoValue)) continue;
        // The bar starts flat at the last price, so a missing open, high or low falls back to it.
        MINUTE_BAR bar = Flat(last);
        if (const float v = FieldValue(rows, row, openCol); v > kNoValue) bar.open = v;
        if (const float v = FieldValue(rows, row, highCol); v > kNoValue) bar.high = v;
        if (const float v = FieldValue(rows, row, lowCol); v > kNoValue) bar.low = v;
        bar.volume = FieldValue(rows, row, volumeCol);
        Widen(bar);
        m_bars[static_cast<std::size_t>(m)] = bar;
        // The newest bar is also kept as the current one, so a live quote in the same minute adds
        // to it instead of starting over.
        m_currentBar = bar;
        m_currentIndex = m;
        m_barCount = m + 1;
        // kept as hour << 8 | minute, the form live quotes are compared in
        m_currentBarTime = TimeOfHhmm(t);
        GrowShown(m, t % 100);
        if (m == kDayOverIndex) m_dayOver = 1;
        previous = m;
    }
}

// Expects the closes oldest first. Each sum covers one day fewer than its average (20 of 21),
// leaving room for the live price as the final day.
void CInterChartCore::SetDailyCloses(const std::vector<float>& closes) {
    m_dailyCloses = closes;
    const int n = static_cast<int>(closes.size());
    auto sum = [&](int count) {
        float s = 0;
        // A short history sums what there is; RecomputeAverages then refuses it.
        for (int i = std::max(0, n - count); i < n; ++i) s += closes[static_cast<std::size_t>(i)];
        return s;
    };
    m_sum20 = sum(20);
    m_sum49 = sum(49);
    m_sum199 = sum(199);
    // Must be set before the next call, which does nothing while the flag is off.
    m_markers = 1;
    RecomputeAverages();
}

void CInterChartCore::LoadDailyAverages(CKestroData* data) {
    if (!data || m_symbol.empty()) return;
    CKestroBlock block;
    // A failed load or an empty block leaves the earlier closes and averages in place.
    if (!data->LoadDailyHistory(m_symbol.c_str(), &block, 0)) return;
    const int n = block.GetBarCount();
    if (n <= 0) return;
    std::vector<float> closes(static_cast<std::size_t>(n));
    block.GetCloses(closes.data(), n);
    SetDailyCloses(closes);
}

void CInterChartCore::RecomputeAverages() {
    if (!m_markers) return;
    const int n = static_cast<int>(m_dailyCloses.size());
    // An average needs all of its days: with a shorter history it stays 0
    // and its marker is not drawn.
    auto average = [&](float sum, int count) -> float {
        // With a quote, 20 closes are enough for the 21-day average; without one it takes 21. This
        // check also keeps the index below from going negative.
        if (n < count - (m_quote ? 1 : 0)) return 0;
        // Without a quote the missing day is the one just before the summed closes: with 30 closes
        // the sum covers 10 to 29, and this adds number 9.
        const float newest = m_quote ? m_quote->last : m_dailyCloses[static_cast<std::size_t>(n - count)];
        return (sum + newest) / static_cast<float>(count);
    };
    m_average21 = average(m_sum20, 21);
    m_average50 = average(m_sum49, 50);
    m_average200 = average(m_sum199, 200);
}

int CInterChartCore::MinutesSinceOpen(uint16_t time) const {
    // Both times are unpacked to minutes first: 10:05 against a 9:30 open is 605 - 570 = 35. A
    // time before the open gives a negative result.
    return ((time >> 8) * 60 + (time & 0xFF)) - ((m_marketOpen >> 8) * 60 + (m_marketOpen & 0xFF));
}

// Returns true when a trade was taken in and the chart needs painting again. The trade first picks
// its bar, then updates that bar, the scale and the averages.
bool CInterChartCore::OnQuoteChange(const RTQUOTE* quote) {
    if (!quote || quote != m_quote) return false;
    // A change without a trade price (a bid or ask before the first trade)
    // makes no bar.
    if (!(quote->last > 0)) return false;
    const uint16_t t = static_cast<uint16_t>(quote->hour << 8 | quote->minute);
    if (m_currentBarTime == 0) {
        // Before the open no bar is placed, but the trade still goes into m_currentBar, which the
        // first bar after the open takes over.
        if (t >= m_marketOpen) {
            // The cap puts a first trade that comes after the session on one fixed index.
            const int index = std::min(MinutesSinceOpen(t), kSessionBars);
            m_firstBarIndex = m_barCount = index;
            m_currentBarTime = t;
            GrowShown(index, quote->minute);
            Widen(m_currentBar);
            m_bars[static_cast<std::size_t>(index)] = m_currentBar;
            m_currentIndex = index;
            ++m_barCount;
            if (index == kDayOverIndex) m_dayOver = 1;
        }
    } else if (!m_dayOver && t > m_currentBarTime && m_barCount < kBars) {
        // A trade in the same minute, or one with an earlier time, skips this branch and goes into
        // the current bar. So does one after the day is over or when the array is full.
        const int passed = MinutesSinceOpen(t) - MinutesSinceOpen(m_currentBarTime);
        m_currentBar = Flat(m_currentBar.close);
        // Fills the quiet minutes and the new one at the last close: from bar 15, a trade three
        // minutes later fills 16 to 18, and the count goes from 16 to 19.
        for (int k = m_currentIndex + 1; k <= m_currentIndex + passed && k < kBars; ++k)
            m_bars[static_cast<std::size_t>(k)] = m_currentBar;
        m_barCount = std::min(m_barCount + passed, kBars);
        m_currentIndex = m_barCount - 1;
        m_currentBarTime = t;
        GrowShown(m_currentIndex, quote->minute);
        if (m_currentIndex == kDayOverIndex) m_dayOver = 1;
    }
    // A bar started from a record without prices (subscribed before the
    // symbol's first trade) starts at this trade, not at 0.
    if (!(m_currentBar.close > 0)) m_currentBar = Flat(quote->last);
    m_currentBar.close = quote->last;
    if (quote->last > m_currentBar.high) m_currentBar.high = quote->last;
    if (m_currentBar.close < m_currentBar.low) m_currentBar.low = m_currentBar.close;
    m_currentBar.volume += quote->tradeSize;
    // m_currentBar is a separate copy, so it has to be written back for PaintBars to see the
    // trade.
    if (m_currentIndex >= 0 && m_currentIndex < kBars) m_bars[static_cast<std::size_t>(m_currentIndex)] = m_currentBar;
    Widen(m_currentBar);
    // The last price is one of the averaged days, so each trade moves the averages.
    RecomputeAverages();
    return true;
}

// The minimum lies on the pane's bottom and the maximum on its top: with bottom 200, height 180
// and a scale of 123 to 124, 123.25 gives 200 - 45 = 155. Prices off the scale land outside the
// pane, so callers test or clamp.
int CInterChartCore::PriceToY(float price) const {
    const float range = m_priceMax - m_priceMin;
    // An empty scale would divide by zero.
    if (!(range > 0)) return m_pricePane.bottom;
    return m_pricePane.bottom -
           static_cast<int>(static_cast<float>(m_pricePane.Height()) * (price - m_priceMin) / range);
}

int CInterChartCore::MinuteToX(int minute) const {
    const int span = std::max(1, m_lastShown - m_firstShown);
    // Multiplying before dividing keeps the precision: with 30 minutes over 300 pixels, minute 15
    // lies 150 from the left.
    return m_plot.left + (minute - m_firstShown) * m_plot.Width() / span;
}

// Takes the pixels per minute and leaves a gap before the next bar. With a character width of 6,
// 20 gives 10, 10 gives 6 and 5 gives 4; at 1 or less there is no tick.
int CInterChartCore::CloseTickWidth(int d) const {
    if (2 * m_avgCharWidth < d) return d / 2;
    if (m_avgCharWidth < d) return d * 2 / 3;
    return std::max(0, d - 1);
}

std::string CInterChartCore::TitleText() const {
    if (!m_quote) return m_symbol;
    const RTQUOTE& q = *m_quote;
    // The percentage divides by the previous close, so it is left out when there is none.
    if (q.previousClose > 0)
        return pv::Printf("%s %0.2f  %+0.2f  %+0.1f%%", m_symbol.c_str(), q.last, q.change,
                          q.change / q.previousClose * 100);
    return pv::Printf("%s %0.2f %+0.2f", m_symbol.c_str(), q.last, q.change);
}

// Later steps draw over earlier ones: the bars come last and cover the dashed previous close. The
// caller's font is put back at the end.
void CInterChartCore::Paint(Canvas& dc) const {
    dc.FillSolidRect(m_client, kBackground);
    dc.SetTextColor(kNavy);
    dc.SetBkMode(TRANSPARENT);
    const LogFont oldFont = dc.SelectFont(m_titleFont);

    // title, centred when it fits
    {
        const std::string title = TitleText();
        Rect strip{m_plot.left, m_labelHeight / 4, m_plot.right, m_labelHeight / 4 + m_titleFontHeight};
        // A title too wide for the strip starts at the left, so the symbol stays readable and the
        // end runs over.
        const bool fits = dc.GetTextExtent(title).cx <= strip.Width();
        dc.DrawText(title, strip, (fits ? DT_CENTER : DT_LEFT) | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    }
    dc.SelectFont(m_labelFont);

    // axes
    VLine(dc, m_plot.left, m_plot.top, m_plot.bottom, kNavy);
    HLine(dc, m_plot.left, m_plot.right, m_plot.bottom, kNavy);

    // the tick chart's range band, with the spread inside it
    if (m_rangeBottom > 0 && m_rangeBottom >= m_priceMin) {
        // PriceToY does not limit its result, so the band is held inside the price pane. The extra
        // pixel in each rectangle keeps a band of no height visible.
        auto clampY = [&](float p) { return std::clamp(PriceToY(p), m_pricePane.top, m_pricePane.bottom); };
        dc.FillSolidRect(Rect{0, clampY(m_rangeTop), m_plot.left - 4, clampY(m_rangeBottom) + 1}, kNavy);
        if (m_quote && m_quote->ask > 0 && m_quote->bid > 0)
            dc.FillSolidRect(Rect{0, clampY(m_quote->ask), m_plot.left - 5, clampY(m_quote->bid) + 1}, kTeal);
    }

    PaintMarkers(dc);

    // hours below the plot: 10, 11, 12, 1, 2, 3, 4
    const int openMinutes = (m_marketOpen >> 8) * 60 + (m_marketOpen & 0xFF);
    for (int hour = (m_marketOpen >> 8) + 1; hour <= 16; ++hour) {
        // With a 9:30 open, hour 10 is minute 30; hours outside the shown part are skipped.
        const int m = hour * 60 - openMinutes;
        if (m < m_firstShown || m > m_lastShown) continue;
        const int x = MinuteToX(m);
        VLine(dc, x, m_plot.bottom, m_plot.bottom + 4, kNavy);
        const std::string label = pv::Printf("%d", hour > 12 ? hour - 12 : hour);
        const int w = dc.GetTextExtent(label).cx;
        dc.TextOut(x - w / 2, m_plot.bottom + 4, label);
    }

    // the scale's ends in the left margin
    {
        const unsigned oldAlign = dc.SetTextAlign(TA_RIGHT | TA_TOP);
        const std::string top = pv::Printf("%0.0f", m_priceMax), bottom = pv::Printf("%0.0f", m_priceMin);
        dc.TextOut(m_plot.left - 2, m_pricePane.top, top);
        // Text hangs down from its y, so the lower label is raised by its own height to end at the
        // pane's bottom.
        dc.TextOut(m_plot.left - 2, m_pricePane.bottom - m_labelHeight, bottom);
        dc.SetTextAlign(oldAlign);
    }

    // the previous close, dashed
    if (m_previousClose > 0 && PriceOnScale(m_previousClose)) {
        const int y = PriceToY(m_previousClose);
        const Pen old = dc.SelectPen(Pen{PS_DASH, 1, kNavy});
        dc.MoveTo(m_pricePane.left + 1, y);
        dc.LineTo(m_pricePane.right, y);
        dc.SelectPen(old);
    }

    PaintBars(dc);
    dc.SelectFont(oldFont);
}

void CInterChartCore::PaintMarkers(Canvas& dc) const {
    // The flag is set with the daily closes, so the last-price marker waits for them too.
    if (!m_markers) return;
    auto marker = [&](float value, COLORREF c) {
        if (!(value > 0) || !PriceOnScale(value)) return;
        const int y = PriceToY(value);
        // A triangle in the right margin, its tip pointing left at the price.
        const Point pts[3] = {{m_plot.right + 3, y}, {m_plot.right + 9, y - 6}, {m_plot.right + 9, y + 6}};
        const Pen oldPen = dc.SelectPen(Pen::Solid(c));
        const Brush oldBrush = dc.SelectBrush(Brush::Solid(c));
        dc.Polygon(pts, 3);
        dc.SelectBrush(oldBrush);
        dc.SelectPen(oldPen);
    };
    marker(m_average21, kCyan);
    marker(m_average50, kPurple);
    marker(m_average200, kRed);
    // Drawn last, so the live price stays visible where an average lies at the same height.
    if (m_quote) marker(m_quote->last, kYellow);
}

void CInterChartCore::PaintBars(Canvas& dc) const {
    const int span = std::max(1, m_lastShown - m_firstShown);
    const int d = m_plot.Width() / span;
    const int tick = CloseTickWidth(d);
    // Two-colour bars need the previous close on the scale; otherwise whole bars are drawn in one
    // colour.
    const bool split = m_previousClose > 0 && PriceOnScale(m_previousClose);
    const int closeY = split ? PriceToY(m_previousClose) : 0;
    auto clampY = [&](int y) { return std::clamp(y, m_pricePane.top, m_pricePane.bottom); };
    // m_bars can hold more minutes than are painted, so the end is capped at the session's length.
    const int end = std::min(m_barCount, kSessionBars);
    for (int m = std::max(0, m_firstBarIndex); m < end; ++m) {
        const MINUTE_BAR& bar = m_bars[static_cast<std::size_t>(m)];
        // Minutes that never got a bar have a high of 0 and are skipped.
        if (!(bar.high > 0) || m < m_firstShown || m > m_lastShown) continue;
        const int x = MinuteToX(m);
        const int yHigh = clampY(PriceToY(bar.high)), yLow = clampY(PriceToY(bar.low));
        if (!split) {
            VLine(dc, x, yHigh, yLow, kPurple);
        } else {
            // above the previous close green, below it maroon
            if (yHigh <= closeY) VLine(dc, x, yHigh, std::min(yLow, closeY), kUp);
            if (yLow > closeY) VLine(dc, x, std::max(yHigh, closeY + 1), yLow, kDown);
        }
        if (tick > 0 && PriceOnScale(bar.close)) {
            const int y = PriceToY(bar.close);
            // A close equal to the previous one counts as up.
            const COLORREF c = !split ? kPurple : (bar.close >= m_previousClose ? kUp : kDown);
            HLine(dc, x + 1, x + tick, y, c);
        }
        if (m_volumeMax > 0 && bar.volume > 0) {
            const float share = std::min(1.0f, bar.volume / m_volumeMax);
            // The largest volume fills the pane less one pixel. In a pane 21 high, a quarter of it
            // gives 20 * 0.25 = 5 pixels of height; a tiny volume still shows as one pixel.
            const int top = m_volumePane.bottom - static_cast<int>(static_cast<float>(m_volumePane.Height() - 1) * share);
            VLine(dc, x, top, m_volumePane.bottom, kNavy);
        }
    }
}
