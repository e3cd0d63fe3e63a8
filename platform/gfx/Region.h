#pragma once
// A clip region: the union of rectangles and polygons (device units).
#include <vector>

#include "platform/gfx/GdiTypes.h"

namespace pv::gfx {

class Region {
public:
    Region() = default;
    static Region FromRect(const Rect& r);
    // A polygon region filled by the alternate (even-odd) or winding rule.
    static Region FromPolygon(const Point* points, int count, int fillMode = ALTERNATE);

    void AddRect(const Rect& r);
    bool IsEmpty() const { return m_polygons.empty(); }
    Rect Bounds() const;
    void Offset(int dx, int dy);
    bool EvenOdd() const { return m_evenOdd; }
    const std::vector<std::vector<Point>>& Polygons() const { return m_polygons; }

private:
    std::vector<std::vector<Point>> m_polygons;
    bool m_evenOdd = false;
};

} // namespace pv::gfx
