#include "platform/ui/MdiLayout.h"

#include <algorithm>
#include <cmath>


namespace pv::ui {

namespace {

// Splits `total` pixels into `parts` pieces that differ by at most one pixel.
int PieceStart(int total, int parts, int i) {
    return static_cast<int>(static_cast<long long>(total) * i / parts);
}

} // namespace

std::vector<MdiRect> TileRects(int count, const MdiRect& area, bool sideBySide) {
    std::vector<MdiRect> out;
    if (count <= 0)
        return out;
    // Lines are columns when side by side, rows otherwise.
    int lines = count <= 3 ? count : static_cast<int>(std::sqrt(static_cast<double>(count)));
    lines = std::max(1, lines);
    const int along = sideBySide ? area.w : area.h;
    const int across = sideBySide ? area.h : area.w;
    for (int line = 0; line < lines; ++line) {
        // The later lines take one window more when the count does not divide.
        const int base = count / lines;
        const int extra = count % lines;
        const int inLine = base + (line >= lines - extra ? 1 : 0);
        const int a0 = PieceStart(along, lines, line);
        const int a1 = PieceStart(along, lines, line + 1);
        for (int k = 0; k < inLine; ++k) {
            const int c0 = PieceStart(across, inLine, k);
            const int c1 = PieceStart(across, inLine, k + 1);
            MdiRect r;
            if (sideBySide)
                r = {area.x + a0, area.y + c0, a1 - a0, c1 - c0};
            else
                r = {area.x + c0, area.y + a0, c1 - c0, a1 - a0};
            out.push_back(r);
        }
    }
    return out;
}

std::vector<MdiRect> CascadeRects(int count, const MdiRect& area, int step) {
    std::vector<MdiRect> out;
    if (count <= 0)
        return out;
    step = std::max(1, step);
    const int minW = area.w * 2 / 3;
    const int minH = area.h * 2 / 3;
    const int w = std::max(minW, area.w - step * (count - 1));
    const int h = std::max(minH, area.h - step * (count - 1));
    // How many steps fit before a window would leave the area.
    int fit = std::min((area.w - w) / step, (area.h - h) / step) + 1;
    fit = std::max(1, fit);
    for (int i = 0; i < count; ++i) {
        const int k = i % fit;
        out.push_back({area.x + k * step, area.y + k * step, w, h});
    }
    return out;
}

MdiRect IconSlot(int index, const MdiRect& area, int iconWidth, int iconHeight) {
    const int perRow = std::max(1, area.w / std::max(1, iconWidth));
    const int row = index / perRow;
    const int col = index % perRow;
    return {area.x + col * iconWidth, area.y + area.h - (row + 1) * iconHeight, iconWidth,
            iconHeight};
}

} // namespace pv::ui
