/*
 * Works out the geometry of a tracker box, turns a drag into a new box and paints the result. The
 * static functions share no state: each normalises the box it gets, so the edges may come in
 * either order. HitTest yields the code that Track takes as `hit`, and the owner stores the box
 * that Track returns. HitTest and Draw both place handles with HandleRect.
 */
#include "controls/RectTracker.h"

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

// For a box {0, 0, 100, 50}, midX is 50 - 3 = 47, so the top handle is {47, -6, 53, 0}. With
// `inside` the box first shrinks to {6, 6, 94, 44}, which puts the top left handle at {0, 0, 6,
// 6}. An unknown handle number gives an empty rectangle.
Rect CIRectTracker::HandleRect(const Rect& box, int handle, bool inside) {
    Rect r = box.Normalized();
    // handles inside the box sit where outside ones would for a box one
    // handle smaller on every side
    if (inside) r.Inflate(-h, -h);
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
    // Handles are tried before the middle, corners first, so on a box narrower than a handle,
    // where the top handle overlaps a corner, the corner wins.
    for (int i = hitTopLeft; i <= hitLeft; ++i)
        if (HandleRect(box, i).Contains(p.x, p.y)) return i;
    return hitMiddle;
}

Rect CIRectTracker::Track(const Rect& start, int hit, Point from, Point to, const Rect& bounds) {
    Rect r = start.Normalized();
    const int dx = to.x - from.x, dy = to.y - from.y;
    // The inner std::max keeps the clamp's upper limit from falling below its lower one: a box
    // wider than the bounds sticks to their left edge. With bounds 0 to 100, a box 40 wide at 50
    // dragged by 30 stops at 60.
    if (hit == hitMiddle) {
        // the whole box moves, as far as the bounds let it
        const int x = std::clamp(r.left + dx, bounds.left, std::max(bounds.left, bounds.right - r.Width()));
        const int y = std::clamp(r.top + dy, bounds.top, std::max(bounds.top, bounds.bottom - r.Height()));
        r.Offset(x - r.left, y - r.top);
        return r;
    }
    // A corner sets two of these flags and a side one. With hitNothing none is set and the
    // normalised start box comes back.
    const bool left = hit == hitTopLeft || hit == hitBottomLeft || hit == hitLeft;
    const bool right = hit == hitTopRight || hit == hitBottomRight || hit == hitRight;
    const bool top = hit == hitTopLeft || hit == hitTopRight || hit == hitTop;
    const bool bottom = hit == hitBottomLeft || hit == hitBottomRight || hit == hitBottom;
    // The opposite edge stays fixed and limits the drag, so the box cannot flip over: with edges
    // 20 and 60, dragging the left one by 50 stops at 48, leaving kMinSize.
    if (left) r.left = std::clamp(r.left + dx, bounds.left, r.right - kMinSize);
    if (right) r.right = std::clamp(r.right + dx, r.left + kMinSize, bounds.right);
    if (top) r.top = std::clamp(r.top + dy, bounds.top, r.bottom - kMinSize);
    if (bottom) r.bottom = std::clamp(r.bottom + dy, r.top + kMinSize, bounds.bottom);
    return r;
}

void CIRectTracker::Draw(pv::gfx::Canvas& dc, const Rect& box) const {
    const Rect r = box.Normalized();
    const int saved = dc.SaveDC();
    dc.SetViewportOrg(0, 0);
    if (m_nStyle & (solidLine | dottedLine)) {
        pv::gfx::Pen pen = pv::gfx::Pen::Solid(m_colour, 1);
        // Dotted wins when both line styles are set.
        if (m_nStyle & dottedLine) pen = pv::gfx::Pen{pv::gfx::PS_DOT, 0, m_colour};
        dc.SelectPen(pen);
        dc.SelectBrush(pv::gfx::Brush::Hollow());
        dc.SetROP2(pv::gfx::R2_COPYPEN);
        dc.Rectangle(r.left - 2, r.top - 2, r.right + 2, r.bottom + 2);
    }
    const pv::gfx::Brush hatch = pv::gfx::Brush::Hatched(pv::gfx::HS_BDIAGONAL, m_colour);
    if (m_nStyle & hatchInside) {
        // only the hatch lines: the box shows through between them
        dc.SetBkMode(pv::gfx::TRANSPARENT);
        dc.FillRect({r.left + 1, r.top + 1, r.right, r.bottom}, hatch);
    }
    if (m_nStyle & hatchedBorder) {
        // four strips between the box and the true rectangle
        const Rect outer = TrueRect(r);
        dc.SetBkMode(pv::gfx::TRANSPARENT);
        // The top and bottom strips take the corners and the side strips only the box height, so
        // no part is hatched twice.
        dc.FillRect({outer.left, outer.top, outer.right, r.top}, hatch);
        dc.FillRect({outer.left, r.bottom, outer.right, outer.bottom}, hatch);
        dc.FillRect({outer.left, r.top, r.left, r.bottom}, hatch);
        dc.FillRect({r.right, r.top, outer.right, r.bottom}, hatch);
    }
    // Handles come last, to lie over the hatching. With both resize styles set they are drawn
    // outside.
    if (m_nStyle & (resizeInside | resizeOutside))
        for (int i = hitTopLeft; i <= hitLeft; ++i)
            dc.FillSolidRect(HandleRect(r, i, (m_nStyle & resizeOutside) == 0), m_colour);
    dc.RestoreDC(saved);
}
