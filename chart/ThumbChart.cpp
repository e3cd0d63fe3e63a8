/*
 * Draws a small price chart and works out its caption, scale and bar positions. LoadSymbol fills
 * the chart data and the low and high of the visible bars, and Draw turns them into pixels. Draw
 * works in a fixed order, since each step feeds the next: the font gives the text height, that
 * gives the margins and the scale, the label width gives the bar pitch, and the pitch places the
 * bars. The results are kept in members that the helper methods read, so BarX and ValueToY are
 * meaningful once those members are set.
 */
#include "chart/ThumbChart.h"
#include "platform/base/Printf.h"

#include "chart/ChartLayout.h"
#include "chart/ChartSettings.h"
#include "data/KestroBlock.h"
#include "data/KestroData.h"
#include "series/NiceStep.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <strings.h>

using pv::gfx::Brush;
using pv::gfx::Canvas;
using pv::gfx::COLORREF;
using pv::gfx::Pen;
using pv::gfx::Rect;

namespace {

// Red is the low byte of a COLORREF, so this is yellow.
constexpr COLORREF kBarColor = 0x00FFFF;

std::string Format(const char* format, double value) { return pv::Printf(format, value); }
// The value travels as a long, so the format has to use %ld.
std::string FormatInt(const char* format, long value) { return pv::Printf(format, value); }

// Two thirds of a colour, channel by channel.
COLORREF TwoThirds(COLORREF c) {
    // Each channel is scaled apart so that none spills into its neighbour: 0x800000 has blue 128,
    // which becomes 85, giving 0x550000.
    const int r = (c & 0xFF) * 2 / 3, g = ((c >> 8) & 0xFF) * 2 / 3, b = ((c >> 16) & 0xFF) * 2 / 3;
    return static_cast<COLORREF>(r | (g << 8) | (b << 16));
}

// Without its whole-number digits: the bottom of a semi-log scale that would
// start at 0 becomes a positive value below the low.
double PositiveLogBottom(double low) {
    // The comparisons are strict, so a low of exactly 10 gives 9; 7.5 gives 7 and 0.6 gives 0.5.
    if (low > 10) return 10;
    for (int k = 9; k >= 2; --k)
        if (low > k) return k;
    if (low > 1) return 1;
    for (double v : {0.75, 0.5, 0.25})
        if (low > v) return v;
    if (low > 0.1) return 0.1;
    if (low > 0.05) return 0.05;
    return 0.01;
}

// Widens low..high outwards to multiples of step. Low 12 and high 31 with step 5 give bottom 10,
// top 35 and six labels. step must not be zero.
void Rounded(double step, double low, double high, bool semiLog, THUMB_SCALE* s) {
    s->step = step;
    s->bottom = step * std::floor(low / step);
    s->top = step * std::ceil(high / step);
    if (semiLog && s->bottom < 0.0001) s->bottom = PositiveLogBottom(low);
    // One is added because both ends carry a label, and the half rounds away floating-point error.
    // It comes after the semi-log change of bottom, so the count matches the bottom in use.
    s->count = static_cast<int>((s->top - s->bottom) / step + 1.5);
}

} // namespace

// Daily counts are tested from special to general, so 130 is caught before the plain day form.
// Weeks and months use whole division, so 103 weeks still read "1 Yr".
std::string ThumbCaption(int timeFrame, int n) {
    switch (timeFrame) {
    case 0:
        if (n == 130) return "6 Mo";
        if (n < 260) return FormatInt("%ld Days", n);
        if (n == 260) return "1 Yr";
        if (n == 550) return "2 Yrs";
        if (n % 260 == 0) return FormatInt("%ld Years", n / 260);
        {
            std::string text = Format("%0.1f Yrs", n / 260.0);
            // A fraction that rounds to .0 is printed again without it: 521 days give "2.0 Yrs",
            // then "2 Yrs". The size test keeps the offset inside the string.
            if (text.size() >= 6 && ::strcasecmp(text.c_str() + text.size() - 6, ".0 yrs") == 0)
                text = Format("%0.0f Yrs", n / 260.0);
            return text;
        }
    case 1:
        if (n / 52 < 1) return FormatInt("%ld Wks", n);
        if (n / 52 == 1) return "1 Yr";
        return FormatInt("%ld Yrs ", n / 52);
    case 2:
        if (n / 12 < 1) return FormatInt("%ld Mo", n);
        if (n / 12 == 1) return "1 Yr";
        return FormatInt("%ld Yrs", n / 12);
    default:
        return {};
    }
}

// The plot height in whole text lines sets the smallest useful step: height 100 with text 12 gives
// 8 lines, so a range of 16 starts from a step of 2 before rounding. *out is written only on
// success.
bool CalcThumbScale(int plotHeight, int textHeight, double low, double high, bool semiLog, THUMB_SCALE* out) {
    if (textHeight <= 0) return false;
    const int a = plotHeight / textHeight;
    if (a <= 0) return false;
    const double d = (high - low) / a;
    // Zero means a flat range; the finite test catches NaN or infinite prices before they reach
    // the rounding.
    if (d == 0 || !std::isfinite(d)) return false;
    THUMB_SCALE s;
    Rounded(NiceStepCeil(d), low, high, semiLog, &s);
    // a coarser step until the labels fit
    for (int guard = 0; s.count > a + 1 && guard < 64; ++guard) {
        const double step = NiceStepRound(s.step);
        if (!(step > s.step)) break;
        Rounded(step, low, high, semiLog, &s);
        // With room for one interval, three labels become two, which satisfies the loop condition.
        // The bottom and top stay as they were.
        if (s.count == 3 && a == 1) s.count = 2;
    }
    if (s.step <= 0) return false;
    *out = s;
    return true;
}

std::string ThumbScaleLabel(double value, double step, double top) {
    if (step < 1) return Format(step >= 0.01 ? "%.2f" : "%.3f", value);
    // The choice depends on top, not on value, so all labels of one scale switch to this form
    // together.
    if (top > 2147483648.0) {
        // the large-number form without decimals: thousands, millions, billions
        const char* suffix[] = {"", "K", "M", "B", "T"};
        int k = 0;
        double v = value;
        // Each division moves one suffix on: 3000000000 becomes 3 after three rounds and reads
        // "3B". Stopping at k = 4 keeps the index inside the suffix table.
        while (std::fabs(v) >= 1000 && k < 4) {
            v /= 1000;
            ++k;
        }
        return Format("%.0f", v) + suffix[k];
    }
    // The cast cuts off any fraction, and the leading blank is part of the label.
    return FormatInt(" %ld", static_cast<long>(value));
}

CThumbChart::CThumbChart() {
    m_font = pv::gfx::PointFont(70, "Arial", 96);
}

int CThumbChart::FirstBar() const {
    // With 300 bars loaded and 52 wanted, the first is 248. Fewer bars than wanted start at 0; a
    // negative m_bars counts as none.
    return std::max(0, m_data.GetBarCount(m_timeFrame) - std::max(0, m_bars));
}

int CThumbChart::LoadSymbol(const std::string& symbol) {
    m_data.Reset();
    m_data.m_symbol = symbol;
    // Placeholder range 0 to 1, which remains when loading fails or no bar has usable prices.
    m_low = 0;
    m_high = 1.0f;
    if (!g_pLocalData || symbol.empty() || m_bars <= 0) return 1;
    auto block = std::make_unique<CKestroBlock>();
    if (!g_pLocalData->LoadHistory(symbol.c_str(), block.get(), -1, 0)) return 1;
    m_data.m_securityId = block->m_securityId;
    m_data.LoadDaily(block.get(), nullptr, 0);
    // Weekly and monthly frames are requested after the daily bars are in place.
    if (m_timeFrame == 1 || m_timeFrame == 2) m_data.LoadTimeFrame(m_timeFrame);
    const float* high = m_data.GetSeries(m_timeFrame, 2);
    const float* low = m_data.GetSeries(m_timeFrame, 3);
    const int count = m_data.GetBarCount(m_timeFrame);
    if (!high || !low) return 1;
    bool first = true;
    for (int i = FirstBar(); i < count; ++i) {
        // Gaps and zero prices are left out, as a single zero low would stretch the scale down to
        // 0.
        if (!std::isfinite(high[i]) || !std::isfinite(low[i]) || high[i] <= 0.0001f || low[i] <= 0.0001f) continue;
        // The first usable bar replaces the placeholder range; otherwise the 0 would win every
        // minimum.
        if (first) {
            m_low = low[i];
            m_high = high[i];
            first = false;
        }
        m_low = std::min(m_low, low[i]);
        m_high = std::max(m_high, high[i]);
    }
    return 1;
}

double CThumbChart::BarPitch(int plotWidth, int scaleWidth) const {
    return m_bars > 0 ? static_cast<double>(plotWidth - scaleWidth - m_leftMargin) / m_bars : 0;
}

int CThumbChart::BarX(int i) const {
    // Aims at the middle of the bar's slot, with a half added for rounding: at pitch 4, bar 1
    // passes 6.5.
    return PixelTrunc(i * m_pitch + m_pitch / 2 + 0.5) + m_leftMargin;
}

int CThumbChart::ValueToY(double v) const {
    const int bottom = m_topMargin + m_plotHeight;
    // A logarithm needs a positive bottom, so without one the linear mapping is used. Labels and
    // bars both come through here, which keeps them aligned.
    if (m_semiLog && m_scale.bottom > 0)
        return ValueToPixelLog(v, m_scale.bottom, m_scale.top, m_topMargin, bottom);
    return ValueToPixel(v, m_scale.bottom, m_scale.top, m_topMargin, bottom);
}

bool CThumbChart::CalcScale() {
    THUMB_SCALE s;
    // Works on a local scale, so a failure leaves m_scale and the label members unchanged.
    if (!CalcThumbScale(m_plotHeight, m_textHeight, m_low, m_high, m_semiLog != 0, &s)) return false;
    m_scale = s;
    m_labelStep = s.step;
    m_labelCount = s.count;
    return true;
}

// Returns the widest label drawn, which Draw then takes off the room for bars.
int CThumbChart::DrawScale(Canvas& dc) {
    int width = 0;
    // Far below any plot, so the first label passes the distance test.
    int lastY = 1 << 30;
    const int right = m_plotWidth + m_leftMargin;
    dc.SetTextColor(m_textColor);
    dc.SetBkMode(pv::gfx::TRANSPARENT);
    for (int k = 0; k < m_labelCount; ++k) {
        const double value = m_scale.bottom + k * m_scale.step;
        const int y = ValueToY(value);
        // Equal steps crowd together towards the top of a log scale; a label closer than one text
        // height to the last one drawn is skipped.
        if (m_semiLog && std::abs(lastY - y) < m_textHeight) continue;
        lastY = y;
        const std::string text = ThumbScaleLabel(value, m_scale.step, m_scale.top);
        const pv::gfx::Size ext = dc.GetTextExtent(text);
        width = std::max(width, static_cast<int>(ext.cx));
        // Ends at the right edge of the plot and is centred vertically on the label's value.
        Rect r{right - ext.cx, y - m_textHeight / 2, right, y - m_textHeight / 2 + m_textHeight};
        dc.DrawText(text, r, pv::gfx::DT_RIGHT | pv::gfx::DT_SINGLELINE | pv::gfx::DT_NOCLIP);
    }
    return width;
}

void CThumbChart::DrawBars(Canvas& dc) {
    const float* open = m_data.GetSeries(m_timeFrame, 1);
    const float* high = m_data.GetSeries(m_timeFrame, 2);
    const float* low = m_data.GetSeries(m_timeFrame, 3);
    const float* close = m_data.GetSeries(m_timeFrame, 0);
    const int count = m_data.GetBarCount(m_timeFrame);
    if (!open || !high || !low || !close || count <= 0) return;
    const int first = FirstBar();
    // Leading bars with a high of 0 hold no prices and are passed over.
    int start = first;
    while (start < count && high[start] == 0) ++start;
    const double p = m_pitch;
    const int vertical = dc.GetDeviceCaps(pv::gfx::VERTRES);
    dc.SelectPen(Pen::Solid(kBarColor));
    dc.SelectBrush(Brush::Solid(kBarColor));
    for (int bar = start; bar < count; ++bar) {
        // Slots count from first, not start, so skipped bars leave a gap on the left instead of
        // shifting the rest.
        const int i = bar - first;
        const int x = BarX(i);
        const int yh = ValueToY(high[bar]), yl = ValueToY(low[bar]);
        const int yo = ValueToY(open[bar]), yc = ValueToY(close[bar]);
        // The pitch picks the style: above 4 a filled body with ticks, above 1 thin lines with
        // ticks, otherwise a bare line or dot.
        if (p > 4) {
            const int w = static_cast<int>(p / 3);
            // At pitch 15 the body is 5 wide, from x - 2 to x + 3. The minimum of 1 keeps narrow
            // bodies visible.
            const int left = x - w / 2, right = left + std::max(1, w);
            if (high[bar] >= low[bar]) dc.FillRect({left, yh, right, yl + 1}, Brush::Solid(kBarColor));
            // Shortens the outer ends of the ticks on wide bars so that neighbours do not touch;
            // at pitch 15 it is 1.
            const int trim = p >= 14 ? static_cast<int>(p / 14) : 0;
            const int half = static_cast<int>(p / 2);
            auto tick = [&](int x1, int x2, int y) {
                if (vertical > 2000) {
                    // Stroke thickness follows the device height: 3300 rows give 6 stacked lines.
                    const int lines = std::max(3, vertical / 512);
                    const int reach = static_cast<int>(0.4 * p);
                    const int a = x1 < x ? x - reach : x, b = x1 < x ? x : x + reach;
                    for (int k = 0; k < lines; ++k) {
                        dc.MoveTo(a, y - k);
                        dc.LineTo(b, y - k);
                    }
                    return;
                }
                dc.MoveTo(x1, y);
                dc.LineTo(x2, y);
                if (vertical > 1023) {
                    dc.MoveTo(x1, y - 1);
                    dc.LineTo(x2, y - 1);
                }
            };
            tick(x - half + trim, right, yo);
            tick(left, x + half - trim, yc);
        } else if (p > 1) {
            dc.MoveTo(x, yh);
            dc.LineTo(x, yl + 1);
            const int half = static_cast<int>(p / 2);
            // Reaches at least one pixel left of the stem, even when half is 0.
            dc.MoveTo(std::min(x - half, x - 1), yo);
            dc.LineTo(x + 1, yo);
            dc.MoveTo(x, yc);
            dc.LineTo(std::max(x + half, x + 2), yc);
        } else if (high[bar] < low[bar]) {
            dc.SetPixel(x, yc, kBarColor);
        } else {
            dc.MoveTo(x, yh);
            dc.LineTo(x, yl + 1);
        }
    }
}

int CThumbChart::Draw(Canvas& dc, const Rect& rect) {
    const int saved = dc.SaveDC();
    const pv::gfx::Point org = dc.GetViewportOrg();
    // Everything below is drawn relative to the rectangle's corner. The offset is added to the
    // existing origin so that a caller's own shift still counts.
    dc.SetViewportOrg(org.x + rect.left, org.y + rect.top);
    const Rect area{0, 0, rect.Width(), rect.Height()};
    // 1. background
    const int mean = ((m_bkColor & 0xFF) + ((m_bkColor >> 8) & 0xFF) + ((m_bkColor >> 16) & 0xFF)) / 3;
    // The gradient is kept for dark backgrounds; the default 0x800000 has a mean of 42.
    if (g_chartSettings.GetChartOption(18) && mean <= 128) {
        const int third = area.Height() / 3;
        const COLORREF edge = TwoThirds(m_bkColor);
        dc.GradientFillV({0, 0, area.right, third}, edge, m_bkColor);
        // The middle band takes the rounding remainder: a height of 100 splits into 33, 34 and 33.
        dc.FillRect({0, third, area.right, area.bottom - third}, Brush::Solid(m_bkColor));
        dc.GradientFillV({0, area.bottom - third, area.right, area.bottom}, m_bkColor, edge);
    } else {
        dc.FillRect(area, Brush::Solid(m_bkColor));
    }
    if (m_bars <= 0) {
        dc.RestoreDC(saved);
        return 1;
    }
    // 2. caption and margins
    m_leftMargin = 2;
    // The font has to be selected before it is measured, as the text height sets the top margin
    // and the label spacing.
    dc.SelectFont(m_font);
    pv::gfx::TextMetrics tm;
    dc.GetTextMetrics(tm);
    m_textHeight = tm.tmHeight;
    m_topMargin = 2 + m_textHeight;
    dc.SetTextColor(m_textColor);
    dc.SetBkMode(pv::gfx::TRANSPARENT);
    dc.SetTextAlign(pv::gfx::TA_LEFT | pv::gfx::TA_TOP);
    dc.TextOut(2, 2, ThumbCaption(m_timeFrame, m_bars));
    // 3. plot, scale and bars
    m_plotWidth = area.Width() - 4;
    m_plotHeight = area.Height() - m_topMargin - 2;
    m_scaleWidth = 0;
    const bool haveData = m_data.GetBarCount(m_timeFrame) > 0 && m_data.GetSeries(m_timeFrame, 2);
    if (haveData && CalcScale()) {
        dc.SelectPen(Pen::Solid(m_scaleColor));
        m_scaleWidth = DrawScale(dc);
    } else {
        // Without a labelled scale the raw low and high still position the bars, for instance when
        // the plot is too low for one line of text.
        m_scale = THUMB_SCALE{0, m_low, m_high, 0};
    }
    m_pitch = BarPitch(m_plotWidth, m_scaleWidth);
    // An empty range would give ValueToY nothing to divide by, so no bars are drawn.
    if (haveData && m_scale.top > m_scale.bottom) DrawBars(dc);
    dc.RestoreDC(saved);
    return 1;
}
