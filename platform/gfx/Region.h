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
  bool IsEmpty() const { return polygons_.empty(); }
  Rect Bounds() const;
  void Offset(int dx, int dy);
  bool EvenOdd() const { return evenOdd_; }
  const std::vector<std::vector<Point>>& Polygons() const { return polygons_; }

private:
  std::vector<std::vector<Point>> polygons_;
  bool evenOdd_ = false;
};

} // namespace pv::gfx
