/*
 * Keeps a clip region as a list of point loops plus one fill rule for them all. Rectangles become
 * four-point loops, so Bounds and Offset treat every shape alike by walking its points.
 */
#include "platform/gfx/Region.h"

#include <climits>

namespace pv::gfx {

Region Region::FromRect(const Rect& r) {
    Region g;
    g.AddRect(r);
    return g;
}

Region Region::FromPolygon(const Point* points, int count, int fillMode) {
    Region g;
    // With fewer than three points nothing is stored and the region stays empty.
    if (points && count >= 3) g.m_polygons.emplace_back(points, points + count);
    g.m_evenOdd = fillMode == ALTERNATE;
    return g;
}

void Region::AddRect(const Rect& r0) {
    Rect r = r0.Normalized();
    if (r.IsEmpty()) return;
    // Rectangles all run the same way round, so the winding rule unites them.
    m_polygons.push_back({{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}});
    m_evenOdd = false;
}

Rect Region::Bounds() const {
    if (m_polygons.empty()) return Rect{};
    // Inverted limits let the first point set all four sides.
    Rect b{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (const auto& poly : m_polygons)
        for (const auto& p : poly) {
            b.left = std::min(b.left, p.x);
            b.top = std::min(b.top, p.y);
            b.right = std::max(b.right, p.x);
            b.bottom = std::max(b.bottom, p.y);
        }
    return b;
}

void Region::Offset(int dx, int dy) {
    for (auto& poly : m_polygons)
        for (auto& p : poly) {
            p.x += dx;
            p.y += dy;
        }
}

} // namespace pv::gfx
