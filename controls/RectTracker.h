#pragma once
// The rubber-band rectangle tracker: a box with a border (solid, dotted or
// hatched), an optional hatching inside and eight resize handles inside or
// outside it, drawn in a colour of its own. Its owner drives drags with
// HitTest and Track and draws it with Draw.
#include "platform/gfx/Canvas.h"
#include "platform/gfx/GdiTypes.h"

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
    // Styles, combined.
    enum Style : unsigned {
        solidLine = 1,
        dottedLine = 2,
        hatchedBorder = 4,
        resizeInside = 8,
        resizeOutside = 16,
        hatchInside = 32
    };
    // Width of the border and size of the handles, outside the box.
    static constexpr int kHandleSize = 6;
    // A resize keeps the box at least this wide and high.
    static constexpr int kMinSize = 12;

    CIRectTracker() { SetColor(pv::gfx::kWhite); }

    void SetColor(pv::gfx::COLORREF colour) { m_colour = colour; }
    pv::gfx::COLORREF GetColor() const { return m_colour; }
    unsigned m_nStyle = hatchedBorder | resizeOutside;

    // The box grown by the border and handles: what the tracker covers.
    static pv::gfx::Rect TrueRect(const pv::gfx::Rect& box);
    // The rectangle of handle 0-7 round `box` (outside it; inside with
    // `inside`).
    static pv::gfx::Rect HandleRect(const pv::gfx::Rect& box, int handle, bool inside = false);
    // What a point grabs of the tracker round `box` (hitNothing outside it).
    static int HitTest(const pv::gfx::Rect& box, pv::gfx::Point p);
    // The box after dragging what `hit` grabbed from `from` to `to`: a move
    // keeps the size and stays inside `bounds`; a resize moves the grabbed
    // edges, keeps kMinSize and stays inside `bounds`.
    static pv::gfx::Rect Track(const pv::gfx::Rect& start, int hit, pv::gfx::Point from, pv::gfx::Point to,
                               const pv::gfx::Rect& bounds);

    // Draws the tracker round `box` in its style and colour.
    void Draw(pv::gfx::Canvas& dc, const pv::gfx::Rect& box) const;

private:
    pv::gfx::COLORREF m_colour = pv::gfx::kWhite;
};
