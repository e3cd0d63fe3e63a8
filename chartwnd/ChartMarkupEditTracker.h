#pragma once
// The rectangle tracker round the chart view's in-place markup text box: a
// hatched border with eight resize handles outside the box, drawn in a colour
// of its own on the view's back buffer. A press on a handle resizes the box,
// a press on the border moves it; the view's mouse tools drive the drag
// (chartwnd/ChartTools.h) and the edit box follows the tracker.
#include "platform/gfx/Canvas.h"
#include "platform/gfx/GdiTypes.h"

class CChartViewCore;

class CIRectTracker {
public:
    // What a point of the tracker grabs: a corner or side handle, or the
    // border (move).
    enum Hit : int {
        hitNothing = -1,
        hitTopLeft = 0,
        hitTopRight = 1,
        hitBottomRight = 2,
        hitBottomLeft = 3,
        hitTop = 4,
        hitRight = 5,
        hitBottom = 6,
        hitLeft = 7,
        hitMiddle = 8
    };
    // Width of the border and size of the handles, outside the box.
    static constexpr int kHandleSize = 6;
    // A resize keeps the box at least this wide and high.
    static constexpr int kMinSize = 12;

    CIRectTracker() { SetColor(pv::gfx::kWhite); }

    void SetColor(pv::gfx::COLORREF colour) { m_colour = colour; }

    // The box grown by the border and handles: what the tracker covers.
    static pv::gfx::Rect TrueRect(const pv::gfx::Rect& box);
    // The rectangle of handle 0-7 round `box`.
    static pv::gfx::Rect HandleRect(const pv::gfx::Rect& box, int handle);
    // What a point grabs of the tracker round `box` (hitNothing outside it).
    static int HitTest(const pv::gfx::Rect& box, pv::gfx::Point p);
    // The box after dragging what `hit` grabbed from `from` to `to`: a move
    // keeps the size and stays inside `bounds`; a resize moves the grabbed
    // edges, keeps kMinSize and stays inside `bounds`.
    static pv::gfx::Rect Track(const pv::gfx::Rect& start, int hit, pv::gfx::Point from, pv::gfx::Point to,
                               const pv::gfx::Rect& bounds);
    // Cursor of a hit (chart_cursor ids; 0 for hitNothing).
    static int CursorOf(int hit);

    // Draws the border hatching and the handles round `box`.
    void Draw(pv::gfx::Canvas& dc, const pv::gfx::Rect& box) const;

private:
    pv::gfx::COLORREF m_colour = pv::gfx::kWhite;
};

// The tracker's colour over a view: white on a colour view whose background
// averages below 190 in red, green and blue; black otherwise.
pv::gfx::COLORREF TrackerColour(const CChartViewCore& view);
