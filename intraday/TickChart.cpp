/*
 * Turns live quotes for one symbol into a tick-by-tick picture in an off-screen bitmap.
 * OnQuoteChange adjusts the scales, records the trade and returns what has to be repainted;
 * ApplyRepaint scrolls the bitmap and runs Paint once per damaged part, clipped to it. Drawing
 * depends on the geometry that Relayout derives from margins measured in OnCreate, so those two
 * come first. The quote record belongs to the hub, and only a pointer to it is held here.
 */
#include "intraday/TickChart.h"

#include "platform/gfx/ImageCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

using namespace pv::gfx;

namespace {

// The price range starts in eighths around the spread.
constexpr float kEighth = 0.125f;
// The label steps, smallest first.
constexpr float kLabelSteps[] = {0.01f, 0.02f, 0.05f, 0.1f, 0.2f, 0.5f, 1, 2, 5, 10, 20};

std::string DefaultPrice(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(v));
    return text;
}

} // namespace

// A cent in float arithmetic is not exact (24.37f * 100 is 2437.0001): a
// price within a hundredth of a cent of a cent stays on it.
float CeilCent(float price) {
    return static_cast<float>(std::ceil(static_cast<double>(price) * 100.0 - 1e-3) / 100.0);
}

float FloorCent(float price) {
    return static_cast<float>(std::floor(static_cast<double>(price) * 100.0 + 1e-3) / 100.0);
}

CTickChartCore::CTickChartCore() {
    m_labelFont = PointFont(80, "Arial", 96);
    m_titleFont = PointFont(90, "Arial", 96, FW_BOLD);
}

// Measures the margins from the fonts, so it has to run before the first Relayout: with a label
// height of zero, UpdateLabelStep keeps the smallest step. Each font must be selected before its
// metrics are read.
void CTickChartCore::OnCreate(Canvas& dc) {
    const int dpi = dc.GetDeviceCaps(LOGPIXELSY) > 0 ? dc.GetDeviceCaps(LOGPIXELSY) : 96;
    m_labelFont = PointFont(80, "Arial", dpi);
    m_titleFont = PointFont(90, "Arial", dpi, FW_BOLD);
    const int saved = dc.SaveDC();
    dc.SelectFont(m_titleFont);
    TextMetrics title;
    dc.GetTextMetrics(title);
    dc.SelectFont(m_labelFont);
    TextMetrics label;
    dc.GetTextMetrics(label);
    m_labelHeight = label.tmHeight;
    m_leftMargin = dc.GetTextExtent("8888 88/88").cx + 6;
    m_rightMargin = label.tmAveCharWidth;
    m_titleHeight = m_labelHeight / 4 + 2 + title.tmHeight;
    m_bottomMargin = m_labelHeight + m_labelHeight / 4 + 4;
    dc.RestoreDC(saved);
}

// The hub answers by filling request.quote; a nonzero result or a null record counts as failure
// and leaves the members as they were. The pointer stays in use until Unsubscribe or ForgetQuote,
// so the record must live that long.
bool CTickChartCore::SubscribeQuote(pv::HWND hub, pv::HWND self) {
    if (m_symbol.empty() || !hub) return false;
    QUOTE_REQUEST request{};
    if (!request.SetSymbol(m_symbol)) return false;
    request.type = 0;
    if (pv::SendMessage(hub, WM_QF_SUBSCRIBE, reinterpret_cast<pv::WPARAM>(self),
                        reinterpret_cast<pv::LPARAM>(&request)) != 0 ||
        !request.quote)
        return false;
    m_subscribed = 1;
    m_quote = request.quote;
    // A record the feed has not filled yet has no spread: the first quote
    // with one sets the range instead (OnQuoteChange).
    m_rangeSet = m_quote->bid > 0 && m_quote->ask > 0;
    if (m_rangeSet) {
        // Rounds outward to eighths: bid 24.30 gives a bottom of 24.25, ask 24.37 a top of 24.375.
        // Taking 0.001 off the ask first keeps one already on an eighth, such as 24.50, from
        // gaining a whole extra eighth.
        m_priceMin = std::floor(m_quote->bid / kEighth) * kEighth;
        m_priceMax = std::floor((m_quote->ask - 0.001f) / kEighth) * kEighth + kEighth;
        UpdateLabelStep();
        TellBand();
    }
    return true;
}

// Clearing m_rangeSet makes the next subscription derive its range anew, and the null record makes
// OnQuoteChange ignore a message that still arrives.
void CTickChartCore::Unsubscribe(pv::HWND hub, pv::HWND self) {
    if (hub) pv::SendMessage(hub, WM_QF_UNREGISTER, reinterpret_cast<pv::WPARAM>(self), 0);
    m_quote = nullptr;
    m_subscribed = 0;
    m_rangeSet = false;
    m_ticks.clear();
}

void CTickChartCore::SetPreferredTicks(int ticks) { m_preferredTicks = std::max(1, ticks); }

void CTickChartCore::Relayout(int width, int height) {
    m_client = Rect{0, 0, std::max(0, width), std::max(0, height)};
    m_plot = Rect{m_leftMargin + 2, m_titleHeight + 2, m_client.right - m_rightMargin - 2,
                  m_client.bottom - m_bottomMargin};
    const int split = m_plot.top + m_plot.Height() * 8 / 10;
    m_pricePane = Rect{m_plot.left, m_plot.top, m_plot.right, split - 3};
    m_volumePane = Rect{m_plot.left, split, m_plot.right, m_plot.bottom};
    const int plotWidth = std::max(0, m_plot.Width());
    // A tick takes whole pixels, so the number shown can differ from the preferred one: 700 pixels
    // at 300 preferred give a width of 2 and 350 ticks; at 1000 preferred the width stays 1 and
    // 700 fit.
    m_tickWidth = std::max(1, plotWidth / std::max(1, m_preferredTicks));
    const int shown = plotWidth / m_tickWidth;
    if (shown != m_ticksShown) {
        m_ticksShown = shown;
        if (m_quote && m_rangeSet) {
            RecomputeScales(m_quote->ask, m_quote->bid, m_quote->tradeSize, &m_priceMax, &m_priceMin, &m_volumeMax);
            TellBand();
        }
    }
    UpdateLabelStep();
}

// Picks the first step that puts lines at least one label height apart. With a 400-pixel pane, a
// range of 0.50 and labels 14 high, 0.01 gives 8 pixels and 0.02 gives 16, so 0.02 is taken.
void CTickChartCore::UpdateLabelStep() {
    float step = kLabelSteps[0];
    const float range = m_priceMax - m_priceMin;
    if (range > 0 && m_labelHeight > 0) {
        const float height = static_cast<float>(m_pricePane.Height());
        for (int i = 0; i < 10 && height * step / range < static_cast<float>(m_labelHeight); ++i)
            step = NextLabelStep(step);
    }
    m_labelStep = step;
    m_gridStep = step;
}

float CTickChartCore::NextLabelStep(float step) {
    for (float s : kLabelSteps)
        if (s > step + 1e-6f) return s;
    return step;
}

// The window ends at the newest tick: with 1200 recorded and 700 shown it starts at index 500, and
// with fewer than fit it starts at 0.
int CTickChartCore::FirstShown() const {
    const int count = static_cast<int>(m_ticks.size());
    return count > m_ticksShown ? count - m_ticksShown : 0;
}

// Starts from the given quote, so the live spread and trade size stay on the scale even when no
// recorded tick holds them. Results are written only at the end, which lets Relayout pass its own
// members and OnQuoteChange compare before adopting them.
void CTickChartCore::RecomputeScales(float ask, float bid, float size, float* max, float* min, float* volume) const {
    float hi = ask, lo = bid, vol = size;
    for (std::size_t i = static_cast<std::size_t>(FirstShown()); i < m_ticks.size(); ++i) {
        const TICK_RECORD& t = m_ticks[i];
        hi = std::max(hi, t.ask);
        lo = std::min(lo, t.bid);
        vol = std::max(vol, t.size);
    }
    hi = CeilCent(hi);
    lo = FloorCent(lo);
    // A zero range would stop the grid and the ticks from being drawn, so the top moves up a cent.
    if (hi - lo < 0.01f) hi += 0.01f;
    *max = hi;
    *min = lo;
    *volume = vol;
}

void CTickChartCore::TellBand() {
    if (onRangeBand) onRangeBand(m_priceMin, m_priceMax);
}

TICK_REPAINT CTickChartCore::OnQuoteChange(pv::WPARAM wParam, const RTQUOTE* quote) {
    TICK_REPAINT out;
    // The pointer comparison drops records of other symbols. The null test is needed because a
    // null quote would equal a null m_quote.
    if (!quote || quote != m_quote) return out;
    const RTQUOTE& q = *quote;
    const float size = static_cast<float>(static_cast<std::intptr_t>(wParam));

    // 1. The scales take a spread outside them, or a larger trade.
    if (!m_rangeSet && q.bid > 0 && q.ask > 0) {
        // the first spread of a record that had none when subscribed
        m_rangeSet = true;
        m_priceMin = std::floor(q.bid / kEighth) * kEighth;
        m_priceMax = std::floor((q.ask - 0.001f) / kEighth) * kEighth + kEighth;
        if (size > m_volumeMax) m_volumeMax = size;
        TellBand();
        Relayout();
        out.all = true;
    } else if (m_rangeSet && (q.ask > m_priceMax || q.bid < m_priceMin)) {
        // Only the side that was crossed moves, rounded outward to a cent so the new extreme lies
        // on the scale. Relayout then fits the label step to the new range.
        if (q.ask > m_priceMax) m_priceMax = CeilCent(q.ask);
        if (q.bid < m_priceMin) m_priceMin = FloorCent(q.bid);
        if (size > m_volumeMax) m_volumeMax = size;
        TellBand();
        Relayout();
        out.all = true;
    } else if (size > m_volumeMax) {
        m_volumeMax = size;
        out.all = true;
    } else {
        out.title = true;
    }

    // 2. A trade inside the spread is recorded.
    if (size == 0 || q.updated != 1 || q.last < q.bid || q.last > q.ask) return out;
    // A stored trade price lies between its bid and ask; the column rectangle in step 4 relies on
    // that when it starts just above the ask.
    TICK_RECORD tick;
    tick.last = q.last;
    tick.bid = q.bid;
    tick.ask = q.ask;
    tick.size = size;
    tick.bidSize = static_cast<int>(q.bidSize);
    tick.askSize = static_cast<int>(q.askSize);
    tick.time = static_cast<uint16_t>(q.hour << 8 | q.minute);
    m_ticks.push_back(tick);
    while (m_ticks.size() > static_cast<std::size_t>(kMaxTicks)) m_ticks.pop_front();

    // 3. With the window moving on, the scales narrow to what it shows.
    const int count = static_cast<int>(m_ticks.size());
    if (count > m_ticksShown) {
        // Recomputed into locals, so the scales are replaced only when a bound tightens, as when
        // the tick that set the high has left the window. A new scale moves the old ticks
        // vertically, so scrolling their pixels would be wrong and the whole picture is due.
        float max = 0, min = 0, volume = 0;
        RecomputeScales(q.ask, q.bid, size, &max, &min, &volume);
        if (max < m_priceMax || min > m_priceMin || volume < m_volumeMax) {
            m_priceMax = max;
            m_priceMin = min;
            m_volumeMax = volume;
            Relayout();
            out.all = true;
            TellBand();
        }
    }

    // 4. Otherwise only the new tick's column changes.
    if (out.all || m_ticksShown <= 0) return out;
    const int w = m_tickWidth;
    if (count > m_ticksShown) {
        out.scroll = w;
        // Covers the last two columns and any remainder at the right edge, where the scroll leaves
        // old pixels. With one tick shown the start lies left of the plot, and the intersection
        // below trims it.
        out.column = Rect{m_plot.left + (m_ticksShown - 2) * w, m_plot.top, m_plot.right, m_plot.bottom};
    } else {
        const int x = m_plot.left + (count - 1) * w;
        out.column = Rect{x, PriceToY(q.ask) - 2, x + std::max(w, 2), m_plot.bottom};
    }
    out.column = out.column.Intersect(m_plot);
    return out;
}

Rect CTickChartCore::TitleRect() const { return Rect{0, 0, m_client.right, m_plot.top}; }

// Linear from the pane's bottom at m_priceMin to its top at m_priceMax: with a range of 24.25 to
// 24.375 and a 400-pixel pane, 24.3125 lies 200 pixels up. Prices off the scale are not clamped,
// so PaintTicks tests PriceOnScale first.
int CTickChartCore::PriceToY(float price) const {
    const float range = m_priceMax - m_priceMin;
    if (range <= 0) return m_pricePane.bottom;
    return m_pricePane.bottom -
           static_cast<int>(static_cast<float>(m_pricePane.Height()) * (price - m_priceMin) / range);
}

int CTickChartCore::SizeToY(float size) const {
    if (m_volumeMax <= 0) return m_plot.bottom;
    return m_plot.bottom - static_cast<int>(static_cast<float>(m_volumePane.Height()) * size / m_volumeMax);
}

// The bid is tested first, so a trade with bid and ask equal counts as at the bid.
COLORREF CTickChartCore::VolumeColor(const TICK_RECORD& tick) {
    if (tick.last == tick.bid) return kAtBid;
    if (tick.last == tick.ask) return kAtAsk;
    return kBetween;
}

// ---------------------------------------------------------------------------
// Painting

void CTickChartCore::Paint(Canvas& dc) const {
    const int saved = dc.SaveDC();
    // Only what meets the clip is drawn: a live trade repaints a column or two.
    const Rect clip = dc.GetClipBox();
    dc.FillSolidRect(m_client.Intersect(clip), kBackground);
    dc.SetTextColor(kText);
    dc.SetBkMode(TRANSPARENT);
    if (!TitleRect().Intersect(clip).IsEmpty()) PaintTitle(dc);
    PaintGrid(dc, clip);
    PaintTicks(dc, clip);
    dc.RestoreDC(saved);
}

void CTickChartCore::PaintTitle(Canvas& dc) const {
    dc.SelectFont(m_titleFont);
    std::string text = m_symbol;
    if (m_quote) {
        const auto price = formatPrice ? formatPrice : DefaultPrice;
        text.append(" ").append(price(m_quote->last));
        text.append(",  bid ").append(price(m_quote->bid));
        text.append(",  ask ").append(price(m_quote->ask));
    }
    const int width = dc.GetTextExtent(text).cx;
    const int plotWidth = m_plot.Width();
    const int x = width <= plotWidth ? m_plot.left + (plotWidth - width) / 2 : m_plot.left;
    dc.SetTextAlign(TA_LEFT | TA_TOP);
    dc.TextOut(x, m_labelHeight / 4, text);
}

void CTickChartCore::PaintGrid(Canvas& dc, const Rect& clip) const {
    const float range = m_priceMax - m_priceMin;
    if (range <= 0 || m_gridStep <= 0 || m_plot.IsEmpty()) return;
    dc.SelectFont(m_labelFont);
    dc.SelectPen(Pen::Solid(kGrid));
    dc.SetTextAlign(TA_RIGHT | TA_TOP);
    const int labelEvery = std::max(1, static_cast<int>(std::lround(m_labelStep / m_gridStep)));
    for (int i = 0;; ++i) {
        // Multiplying instead of adding up steps keeps rounding errors from growing along the
        // scale; the tolerance in the next test keeps the line at the top price.
        const float value = m_priceMin + static_cast<float>(i) * m_gridStep;
        if (value > m_priceMax + 0.0001f) break;
        const int y = PriceToY(value);
        if (y < m_plot.top) break;
        if (y >= clip.top && y < clip.bottom) {
            dc.MoveTo(std::max(m_plot.left, clip.left), y);
            dc.LineTo(std::min(m_plot.right, clip.right), y);
        }
        // Labels sit left of the plot, so a repaint confined to tick columns skips the text.
        const bool labelShows = clip.left < m_plot.left - 5 && y + m_labelHeight >= clip.top &&
                                y - m_labelHeight < clip.bottom;
        if (i % labelEvery == 0 && labelShows) {
            char label[32];
            std::snprintf(label, sizeof label, "%.2f", static_cast<double>(value));
            dc.TextOut(m_plot.left - 5, y - m_labelHeight / 2, label);
        }
    }
}

void CTickChartCore::PaintTicks(Canvas& dc, const Rect& clip) const {
    if (m_ticksShown <= 0 || m_ticks.empty() || m_priceMax <= m_priceMin) return;
    const Rect area = m_plot.Intersect(clip);
    if (area.IsEmpty()) return;
    dc.IntersectClipRect(m_plot);
    const int first = FirstShown();
    const int count = static_cast<int>(m_ticks.size()) - first;
    const int w = m_tickWidth;
    const int column = w > 2 ? w - 1 : w;
    // the ticks whose columns (and marks, one pixel wider) meet the clip
    const int from = std::max(0, (area.left - m_plot.left) / w - 1);
    // Reaches one tick further on each side: with w at 2 and an area from 40 to 44 pixels into the
    // plot, from is 19 and to is 23, so ticks 19 to 22 are drawn.
    const int to = std::min(count, (area.right - m_plot.left) / w + 1);
    // the spreads first, so that a mark wider than its column stays on top
    for (int i = from; i < to; ++i) {
        const TICK_RECORD& t = m_ticks[static_cast<std::size_t>(first + i)];
        if (!PriceOnScale(t.ask) || !PriceOnScale(t.bid)) continue;
        const int x = m_plot.left + i * w;
        // The padding keeps a spread of zero visible as a bar 5 pixels high.
        dc.FillSolidRect(Rect{x, PriceToY(t.ask) - 2, x + column, PriceToY(t.bid) + 3}, kSpread);
    }
    for (int i = from; i < to; ++i) {
        const TICK_RECORD& t = m_ticks[static_cast<std::size_t>(first + i)];
        const int x = m_plot.left + i * w;
        if (PriceOnScale(t.last)) {
            const int y = PriceToY(t.last);
            dc.FillSolidRect(Rect{x, y - 2, x + std::max(column, 2), y + 3}, kTradeMark);
        }
        if (t.size > 0 && t.size <= m_volumeMax) {
            const int top = std::min(SizeToY(t.size), m_plot.bottom - 1);  // no height: a line
            dc.FillSolidRect(Rect{x, top, x + column, m_plot.bottom}, VolumeColor(t));
        }
    }
}

// ---------------------------------------------------------------------------
// The back buffer

void CTickChartCore::RepaintBuffer(const std::vector<Rect>& parts) {
    ImageCanvas canvas(m_buffer);
    for (const Rect& r : parts) {
        if (r.IsEmpty()) continue;
        // Clips only narrow, so without the restore after each part the second would be cut down
        // by the first.
        const int saved = canvas.SaveDC();
        canvas.IntersectClipRect(r);
        Paint(canvas);
        canvas.RestoreDC(saved);
    }
}

// A scroll is relative to the picture already in the buffer, so each TICK_REPAINT must be applied
// once and in order.
Rect CTickChartCore::ApplyRepaint(const TICK_REPAINT& what) {
    const bool resized = m_buffer.Width() != m_client.Width() || m_buffer.Height() != m_client.Height();
    if (resized) m_buffer = Bitmap(m_client.Width(), m_client.Height(), kBackground);
    if (what.all || resized) {
        if (!m_buffer.IsEmpty()) RepaintBuffer({m_client});
        return m_client;
    }
    Rect changed;
    const auto add = [&changed](const Rect& r) {
        if (r.IsEmpty()) return;
        if (changed.IsEmpty()) {
            changed = r;
        } else {
            changed = Rect{std::min(changed.left, r.left), std::min(changed.top, r.top),
                           std::max(changed.right, r.right), std::max(changed.bottom, r.bottom)};
        }
    };
    std::vector<Rect> parts;
    if (what.title) {
        parts.push_back(TitleRect().Intersect(m_client));
        add(parts.back());
    }
    const Rect plot = m_plot.Intersect(m_client);
    if (what.scroll > 0 && what.scroll < plot.Width()) {
        // the plot moves left by one tick; the newest columns are painted below
        std::uint32_t* pixels = m_buffer.Data();
        const int keep = plot.Width() - what.scroll;
        for (int y = plot.top; y < plot.bottom; ++y) {
            std::uint32_t* row = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(m_buffer.Width());
            // Source and destination overlap, hence memmove; a pixel is 4 bytes. Grid lines are
            // horizontal and the scales are unchanged, so the moved pixels stay correct.
            std::memmove(row + plot.left, row + plot.left + what.scroll, static_cast<std::size_t>(keep) * 4);
        }
        add(plot);
        // a trade mark wider than a one-pixel column reached into the column
        // that now comes first
        parts.push_back(Rect{plot.left, plot.top, plot.left + m_tickWidth, plot.bottom});
    }
    const Rect column = what.column.Intersect(m_client);
    if (!column.IsEmpty()) {
        parts.push_back(column);
        add(column);
    }
    // Painting comes after the scroll; the other way round, the new columns would be shifted too.
    RepaintBuffer(parts);
    return changed;
}
