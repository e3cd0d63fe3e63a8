/*
 * Draws a group breakdown as a tilted pie or a bar chart and records where each item landed, so
 * that later hit tests agree with the screen. PaintGroupView clears the canvas, draws the title,
 * gives the height below it to GroupPie or GroupBars, and draws the tip last so it lies on top.
 * The two hit functions work from the GROUP_GEOMETRY alone, so they answer for the last paint that
 * filled it. Pie angles are degrees clockwise from the top throughout, and GroupRim turns them
 * into pixels.
 */
#include "multichart/GroupPaint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace pv::gfx;

namespace {

constexpr double kGroupPi = 3.14159265358979323846;

// Scales each channel to 60 percent, cut to a whole number, so 255 becomes 153; the pie's side
// uses it to stand apart from the top face.
COLORREF GroupDarker(COLORREF c) {
    const int r = static_cast<int>((c & 0xFF) * 0.6), g = static_cast<int>(((c >> 8) & 0xFF) * 0.6),
              b = static_cast<int>(((c >> 16) & 0xFF) * 0.6);
    return RGB(r, g, b);
}

// A point of the ellipse at `deg` degrees clockwise from the top.
Point GroupRim(int cx, int cy, int rx, int ry, double deg) {
    // Turns the clockwise angle into the usual counterclockwise one: 0 becomes 90 and gives the
    // top (cx, cy - ry), 90 becomes 0 and gives the right end (cx + rx, cy). The sine is
    // subtracted because y grows downwards.
    const double a = (90.0 - deg) * kGroupPi / 180.0;
    return Point{cx + static_cast<int>(std::lround(rx * std::cos(a))), cy - static_cast<int>(std::lround(ry * std::sin(a)))};
}

void GroupTitle(Canvas& dc, const std::string& title, int width, int* bottom) {
    // A canvas that reports no resolution is taken as 96 dpi, so the font size never rests on
    // zero.
    const int dpi = dc.GetDeviceCaps(LOGPIXELSY) > 0 ? dc.GetDeviceCaps(LOGPIXELSY) : 96;
    const LogFont old = dc.SelectFont(PointFont(100, "Times New Roman", dpi, FW_NORMAL));
    TextMetrics tm;
    dc.GetTextMetrics(tm);
    dc.SetTextColor(kBlack);
    dc.SetTextAlign(TA_CENTER | TA_TOP);
    // Half a line is left above the title and half below: with a text height of 20 it covers 10 to
    // 30 and the chart starts at 40.
    dc.TextOut(width / 2, tm.tmHeight / 2, title);
    *bottom = tm.tmHeight * 2;
    dc.SelectFont(old);
}

void GroupPie(Canvas& dc, const CGroupViewCore& view, int width, int height, int top, GROUP_GEOMETRY* g) {
    const std::vector<GROUP_ITEM> items = view.PieItems();
    double total = 0;
    for (const GROUP_ITEM& it : items) total += it.value;
    const int dpi = dc.GetDeviceCaps(LOGPIXELSY) > 0 ? dc.GetDeviceCaps(LOGPIXELSY) : 96;
    const LogFont old = dc.SelectFont(PointFont(80, "Arial", dpi, FW_NORMAL));
    TextMetrics tm;
    dc.GetTextMetrics(tm);
    // The legend on the right: a colour box and "label (percent)" per item.
    std::vector<std::string> texts;
    int legendWidth = 0;
    for (const GROUP_ITEM& it : items) {
        char buf[64];
        // With a total of zero the percentage is written as 0.0 instead of dividing by it.
        std::snprintf(buf, sizeof buf, " (%0.1f%%)", total > 0 ? it.value * 100.0 / total : 0.0);
        texts.push_back(it.label + buf);
        legendWidth = std::max(legendWidth, dc.GetTextExtent(texts.back()).cx);
    }
    const int box = std::max(6, tm.tmHeight - 4);
    // The three character widths are the gaps before the box, between box and text, and after the
    // text. The legend takes at most half the width, so the pie keeps the rest.
    legendWidth = items.empty() ? 0 : std::min(width / 2, legendWidth + box + 3 * tm.tmAveCharWidth);
    const int pieWidth = width - legendWidth;
    // 90 looks straight down: ry equals rx, if the height allows, and the side vanishes. At 45
    // with rx 100 the side is 12 deep and ry is 70.
    const double tilt = std::clamp(view.m_tilt, 1, 90) * kGroupPi / 180.0;
    // The floor of 10 here and of 2 for ry keep both radii positive in a tiny window; GroupHitTest
    // divides by them.
    const int space = std::max(10, std::min(pieWidth - 20, height - top - 20));
    const int rx = space / 2;
    const int depth = static_cast<int>(rx * 0.18 * std::cos(tilt));
    // The height cap counts the depth too, so the top face and the side below it fit together.
    const int ry = std::max(2, std::min(static_cast<int>(rx * std::sin(tilt)), (height - top - 20 - depth) / 2));
    g->pie = true;
    g->cx = pieWidth / 2;
    g->cy = top + (height - top - depth) / 2;
    g->rx = rx;
    g->ry = ry;
    // With no positive total this stays empty, and hit tests then find no slice.
    g->starts.clear();
    if (total > 0) {
        double at = 0;
        for (const GROUP_ITEM& it : items) {
            // Values 1, 1 and 2 give the starts 0, 90 and 180, closed by 360 below.
            g->starts.push_back(at);
            at += it.value * 360.0 / total;
        }
        // Set outright rather than summed, so rounding can't leave a gap before the full turn.
        g->starts.push_back(360.0);
        // The side of the tilted pie, from the bottom layer up.
        for (int dy = depth; dy >= 1; --dy) {
            for (size_t i = 0; i < items.size(); ++i) {
                const double a0 = g->starts[i], a1 = g->starts[i + 1];
                if (a1 - a0 <= 0) continue;
                // Pen and brush share the colour, so the stacked layers merge into one plain wall
                // without outlines.
                dc.SelectPen(Pen::Solid(GroupDarker(items[i].color)));
                dc.SelectBrush(Brush::Solid(GroupDarker(items[i].color)));
                // The end point is passed before the start, because Pie sweeps counterclockwise
                // while the slices run clockwise.
                const Point p0 = GroupRim(g->cx, g->cy + dy, rx, ry, a0), p1 = GroupRim(g->cx, g->cy + dy, rx, ry, a1);
                // A slice of the whole turn has both rim points in the same place, which can't
                // describe a pie wedge, so a full ellipse is drawn.
                if (a1 - a0 >= 359.999)
                    dc.Ellipse(g->cx - rx, g->cy + dy - ry, g->cx + rx, g->cy + dy + ry);
                else
                    dc.Pie(g->cx - rx, g->cy + dy - ry, g->cx + rx, g->cy + dy + ry, p1.x, p1.y, p0.x, p0.y);
            }
        }
        // The top face comes after the layers and covers all but their lower edge.
        for (size_t i = 0; i < items.size(); ++i) {
            const double a0 = g->starts[i], a1 = g->starts[i + 1];
            if (a1 - a0 <= 0) continue;
            dc.SelectPen(Pen::Solid(kBlack));
            dc.SelectBrush(Brush::Solid(items[i].color));
            const Point p0 = GroupRim(g->cx, g->cy, rx, ry, a0), p1 = GroupRim(g->cx, g->cy, rx, ry, a1);
            if (a1 - a0 >= 359.999)
                dc.Ellipse(g->cx - rx, g->cy - ry, g->cx + rx, g->cy + ry);
            else
                dc.Pie(g->cx - rx, g->cy - ry, g->cx + rx, g->cy + ry, p1.x, p1.y, p0.x, p0.y);
        }
    }
    // The legend.
    int y = top;
    dc.SetTextColor(kBlack);
    dc.SetTextAlign(TA_LEFT | TA_TOP);
    // Stops before a row that would be cut off: from top 40 with height 100 and rows of 16, three
    // labels are drawn.
    for (size_t i = 0; i < items.size() && y + tm.tmHeight <= height; ++i) {
        const int x = pieWidth + tm.tmAveCharWidth;
        dc.SelectPen(Pen::Solid(kBlack));
        dc.SelectBrush(Brush::Solid(items[i].color));
        dc.Rectangle(x, y + 2, x + box, y + 2 + box);
        dc.TextOut(x + box + tm.tmAveCharWidth, y, texts[i]);
        y += tm.tmHeight;
    }
    dc.SelectFont(old);
}

void GroupBars(Canvas& dc, const CGroupViewCore& view, int width, int height, int top, GROUP_GEOMETRY* g) {
    const std::vector<GROUP_ITEM>& bars = view.Bars();
    g->pie = false;
    g->bars.clear();
    const int dpi = dc.GetDeviceCaps(LOGPIXELSY) > 0 ? dc.GetDeviceCaps(LOGPIXELSY) : 96;
    const LogFont old = dc.SelectFont(PointFont(80, "Arial", dpi, FW_NORMAL));
    TextMetrics tm;
    dc.GetTextMetrics(tm);
    int labelWidth = 0;
    // Kept above zero because the bars and the scale divide by it, even when there are no bars or
    // all values are zero.
    double most = 0.0001;
    for (const GROUP_ITEM& b : bars) {
        labelWidth = std::max(labelWidth, dc.GetTextExtent(b.label).cx);
        most = std::max(most, std::fabs(b.value));
    }
    labelWidth = std::min(labelWidth + 2 * tm.tmAveCharWidth, width / 3);
    const int left = labelWidth, right = width - 2 * tm.tmAveCharWidth - dc.GetTextExtent("+00.0%").cx;
    const int bottom = height - tm.tmHeight * 2;
    // Zero sits in the middle, so gains and losses share one scale.
    const int zero = (left + right) / 2;
    const int n = static_cast<int>(bars.size());
    dc.SelectPen(Pen::Solid(kBlack));
    dc.MoveTo(zero, top);
    dc.LineTo(zero, bottom);
    dc.SetTextColor(kBlack);
    char buf[32];
    for (double v : {-most, 0.0, most}) {
        std::snprintf(buf, sizeof buf, "%+0.1f%%", v);
        dc.SetTextAlign(TA_CENTER | TA_TOP);
        dc.TextOut(zero + static_cast<int>(v / most * (right - zero)), bottom + 2, buf);
    }
    // Leaves before the division by n, with the axis drawn and the old font put back.
    if (n == 0) {
        dc.SelectFont(old);
        return;
    }
    // Kept fractional, so rounding doesn't build up: three bars in 100 pixels have edges at 0, 33,
    // 66 and 100.
    const double slot = static_cast<double>(bottom - top) / n;
    for (int j = 0; j < n; ++j) {
        const GROUP_ITEM& b = bars[static_cast<size_t>(j)];
        // Item 0 at the bottom.
        const int y1 = bottom - static_cast<int>(j * slot);
        const int y0 = bottom - static_cast<int>((j + 1) * slot);
        const int pad = std::max(1, static_cast<int>(slot / 6));
        const int x = zero + static_cast<int>(b.value / most * (right - zero));
        // Ordered with min and max since a negative value runs left of zero; the extra pixel keeps
        // a zero bar from having no width.
        Rect r{std::min(zero, x), y0 + pad, std::max(zero, x) + 1, y1 - pad};
        dc.SelectBrush(Brush::Solid(b.color));
        dc.Rectangle(r);
        // The whole row is recorded, not just the bar, so a very short bar can still be pointed
        // at.
        g->bars.push_back(Rect{left, y0, right, y1});
        dc.SetTextAlign(TA_RIGHT | TA_TOP);
        dc.TextOut(left - tm.tmAveCharWidth, (y0 + y1) / 2 - tm.tmHeight / 2, b.label);
    }
    dc.SelectFont(old);
}

} // namespace

void PaintGroupView(Canvas& dc, const CGroupViewCore& view, int width, int height, GROUP_GEOMETRY* geometry,
                    const GROUP_TIP* tip) {
    GROUP_GEOMETRY local;
    GROUP_GEOMETRY* g = geometry ? geometry : &local;
    dc.FillSolidRect(Rect{0, 0, width, height}, kWhite);
    dc.SetBkMode(TRANSPARENT);
    int top = 0;
    if (view.m_loaded) GroupTitle(dc, view.GraphTitle(), width, &top);
    if (view.m_weightMode)
        GroupBars(dc, view, width, height, top, g);
    else
        GroupPie(dc, view, width, height, top, g);
    if (tip && !tip->text.empty()) {
        const int dpi = dc.GetDeviceCaps(LOGPIXELSY) > 0 ? dc.GetDeviceCaps(LOGPIXELSY) : 96;
        const LogFont old = dc.SelectFont(PointFont(80, "Arial", dpi, FW_NORMAL));
        Rect r{0, 0, 0, 0};
        dc.DrawText(tip->text, r, DT_CALCRECT);
        const int w = r.Width() + 8, h = r.Height() + 6;
        // Keeps the box inside the window: at width 400, a 100 wide tip for x 350 moves from 362
        // to 300. The inner max keeps the upper bound from falling below 0 when the tip is larger
        // than the window.
        const int x = std::clamp(tip->x + 12, 0, std::max(0, width - w)), y = std::clamp(tip->y + 16, 0, std::max(0, height - h));
        dc.SelectPen(Pen::Solid(kBlack));
        dc.SelectBrush(Brush::Solid(RGB(255, 255, 225)));
        dc.Rectangle(x, y, x + w, y + h);
        Rect text{x + 4, y + 3, x + w - 4, y + h - 3};
        dc.SetTextColor(kBlack);
        dc.DrawText(tip->text, text, DT_LEFT);
        dc.SelectFont(old);
    }
}

int GroupHitTest(const GROUP_GEOMETRY& g, int x, int y) {
    if (!g.pie) {
        for (size_t i = 0; i < g.bars.size(); ++i)
            if (x >= g.bars[i].left && x < g.bars[i].right && y >= g.bars[i].top && y < g.bars[i].bottom)
                return static_cast<int>(i);
        return -1;
    }
    if (g.rx <= 0 || g.ry <= 0 || g.starts.size() < 2) return -1;
    // Dividing by the radii turns the ellipse into a unit circle, which also undoes the tilt
    // before the angle is taken. Only the top face counts, not the side below it.
    const double dx = static_cast<double>(x - g.cx) / g.rx, dy = static_cast<double>(y - g.cy) / g.ry;
    if (dx * dx + dy * dy > 1.0) return -1;
    double deg = 90.0 - std::atan2(-dy, dx) * 180.0 / kGroupPi;
    // Brings the angle into 0 to 360: a point up and to the left can give -80, which becomes 280.
    deg = std::fmod(deg + 720.0, 360.0);
    // The start belongs to a slice and the end to the next one, so a border hits one item and an
    // empty slice none.
    for (size_t i = 0; i + 1 < g.starts.size(); ++i)
        if (deg >= g.starts[i] && deg < g.starts[i + 1]) return static_cast<int>(i);
    return -1;
}

bool GroupItemPoint(const GROUP_GEOMETRY& g, int item, int* x, int* y) {
    if (!g.pie) {
        if (item < 0 || item >= static_cast<int>(g.bars.size())) return false;
        *x = (g.bars[static_cast<size_t>(item)].left + g.bars[static_cast<size_t>(item)].right) / 2;
        *y = (g.bars[static_cast<size_t>(item)].top + g.bars[static_cast<size_t>(item)].bottom) / 2;
        return true;
    }
    // The list holds one more entry than there are items, so the entry after the item must exist
    // too. On false, x and y are left alone.
    if (item < 0 || item + 1 >= static_cast<int>(g.starts.size())) return false;
    const double mid = (g.starts[static_cast<size_t>(item)] + g.starts[static_cast<size_t>(item) + 1]) / 2;
    // Half the radii along the middle angle: a slice from 0 to 90 gives a point at 45 degrees,
    // halfway out.
    const Point p = GroupRim(g.cx, g.cy, g.rx / 2, g.ry / 2, mid);
    *x = p.x;
    *y = p.y;
    return true;
}
