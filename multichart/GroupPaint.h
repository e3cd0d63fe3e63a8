#pragma once
// Drawing a group breakdown onto a Canvas: the title, the pie (tilted, its
// slices in the rotated order, a legend of labels) or the weight bar chart
// (a horizontal bar per category, green over and red under the market), and
// a hover tip box. The geometry of the last paint answers hit tests.
#include "multichart/GroupModel.h"
#include "platform/gfx/Canvas.h"

#include <string>
#include <vector>

struct GROUP_GEOMETRY {
    bool pie = true;
    int cx = 0, cy = 0, rx = 0, ry = 0;
    std::vector<double> starts;  // clockwise from the top, degrees, one per item plus the end
    std::vector<pv::gfx::Rect> bars;
};

struct GROUP_TIP {
    std::string text;
    int x = 0, y = 0;
};

// Paints the view's current graph into width x height; fills `geometry`.
void PaintGroupView(pv::gfx::Canvas& dc, const CGroupViewCore& view, int width, int height, GROUP_GEOMETRY* geometry,
                    const GROUP_TIP* tip = nullptr);
// The item under a point (drawing order: the rotated pie's or the bar's index), -1 none.
int GroupHitTest(const GROUP_GEOMETRY& geometry, int x, int y);
// A point inside item `item` (for tests and the keyboard's menu).
bool GroupItemPoint(const GROUP_GEOMETRY& geometry, int item, int* x, int* y);
