#include "chartwnd/ChartMarkupEditTracker.h"

#include "chartwnd/ChartTools.h"
#include "chartwnd/ChartViewCore.h"

#include <algorithm>

using pv::gfx::Point;
using pv::gfx::Rect;

namespace {
constexpr int h = CIRectTracker::kHandleSize;
}

Rect CIRectTracker::TrueRect(const Rect& box) {
    Rect r = box.Normalized();
    r.Inflate(h, h);
    return r;
}

Rect CIRectTracker::HandleRect(const Rect& box, int handle) {
    const Rect r = box.Normalized();
    const int midX = (r.left + r.right) / 2 - h / 2;
    const int midY = (r.top + r.bottom) / 2 - h / 2;
    switch (handle) {
    case hitTopLeft: return {r.left - h, r.top - h, r.left, r.top};
    case hitTopRight: return {r.right, r.top - h, r.right + h, r.top};
    case hitBottomRight: return {r.right, r.bottom, r.right + h, r.bottom + h};
    case hitBottomLeft: return {r.left - h, r.bottom, r.left, r.bottom + h};
    case hitTop: return {midX, r.top - h, midX + h, r.top};
    case hitRight: return {r.right, midY, r.right + h, midY + h};
    case hitBottom: return {midX, r.bottom, midX + h, r.bottom + h};
    case hitLeft: return {r.left - h, midY, r.left, midY + h};
    default: return {};
    }
}

int CIRectTracker::HitTest(const Rect& box, Point p) {
    if (!TrueRect(box).Contains(p.x, p.y)) return hitNothing;
    for (int i = hitTopLeft; i <= hitLeft; ++i)
        if (HandleRect(box, i).Contains(p.x, p.y)) return i;
    return hitMiddle;
}

Rect CIRectTracker::Track(const Rect& start, int hit, Point from, Point to, const Rect& bounds) {
    Rect r = start.Normalized();
    const int dx = to.x - from.x, dy = to.y - from.y;
    if (hit == hitMiddle) {
        // the whole box moves, as far as the bounds let it
        const int x = std::clamp(r.left + dx, bounds.left, std::max(bounds.left, bounds.right - r.Width()));
        const int y = std::clamp(r.top + dy, bounds.top, std::max(bounds.top, bounds.bottom - r.Height()));
        r.Offset(x - r.left, y - r.top);
        return r;
    }
    const bool left = hit == hitTopLeft || hit == hitBottomLeft || hit == hitLeft;
    const bool right = hit == hitTopRight || hit == hitBottomRight || hit == hitRight;
    const bool top = hit == hitTopLeft || hit == hitTopRight || hit == hitTop;
    const bool bottom = hit == hitBottomLeft || hit == hitBottomRight || hit == hitBottom;
    if (left) r.left = std::clamp(r.left + dx, bounds.left, r.right - kMinSize);
    if (right) r.right = std::clamp(r.right + dx, r.left + kMinSize, bounds.right);
    if (top) r.top = std::clamp(r.top + dy, bounds.top, r.bottom - kMinSize);
    if (bottom) r.bottom = std::clamp(r.bottom + dy, r.top + kMinSize, bounds.bottom);
    return r;
}

int CIRectTracker::CursorOf(int hit) {
    using namespace chart_cursor;
    switch (hit) {
    case hitTopLeft:
    case hitBottomRight: return kSizeNWSE;
    case hitTopRight:
    case hitBottomLeft: return kSizeNESW;
    case hitTop:
    case hitBottom: return kSizeNS;
    case hitLeft:
    case hitRight: return kSizeWE;
    case hitMiddle: return kSizeAll;
    default: return kDefault;
    }
}

void CIRectTracker::Draw(pv::gfx::Canvas& dc, const Rect& box) const {
    const Rect r = box.Normalized();
    const Rect outer = TrueRect(r);
    const int saved = dc.SaveDC();
    dc.SetBkMode(pv::gfx::TRANSPARENT);
    // the hatched border: four strips between the box and the true rectangle
    const pv::gfx::Brush hatch = pv::gfx::Brush::Hatched(pv::gfx::HS_BDIAGONAL, m_colour);
    dc.FillRect({outer.left, outer.top, outer.right, r.top}, hatch);
    dc.FillRect({outer.left, r.bottom, outer.right, outer.bottom}, hatch);
    dc.FillRect({outer.left, r.top, r.left, r.bottom}, hatch);
    dc.FillRect({r.right, r.top, outer.right, r.bottom}, hatch);
    // the eight resize handles, solid
    for (int i = hitTopLeft; i <= hitLeft; ++i) dc.FillSolidRect(HandleRect(r, i), m_colour);
    dc.RestoreDC(saved);
}

pv::gfx::COLORREF TrackerColour(const CChartViewCore& view) {
    const pv::gfx::COLORREF v = view.m_layout.GetViewColor();
    const int average = (static_cast<int>(v & 0xFF) + static_cast<int>((v >> 8) & 0xFF) +
                         static_cast<int>((v >> 16) & 0xFF)) / 3;
    return view.m_color && average < 190 ? pv::gfx::kWhite : pv::gfx::kBlack;
}
