#pragma once
// The walk of a line from one pixel to another a pixel at a time, the way
// Bresenham's algorithm steps it: each step moves one pixel across, down or
// both, toward the end. The drawing layer's polylines and the built-in
// glyphs' lines go the same way.
#include <cstdlib>

namespace pv::gfx {

class LineWalk {
public:
    LineWalk(int x0, int y0, int x1, int y1)
        : x(x0), y(y0), m_x1(x1), m_y1(y1), m_dx(std::abs(x1 - x0)), m_sx(x0 < x1 ? 1 : -1),
          m_dy(-std::abs(y1 - y0)), m_sy(y0 < y1 ? 1 : -1), m_err(m_dx + m_dy) {}

    // Whether the walk stands on the end pixel.
    bool AtEnd() const { return x == m_x1 && y == m_y1; }
    // The next pixel of the walk.
    void Step() {
        const int e2 = 2 * m_err;
        if (e2 >= m_dy) {
            m_err += m_dy;
            x += m_sx;
        }
        if (e2 <= m_dx) {
            m_err += m_dx;
            y += m_sy;
        }
    }

    int x, y;  // the pixel the walk stands on

private:
    int m_x1, m_y1, m_dx, m_sx, m_dy, m_sy, m_err;
};

} // namespace pv::gfx
