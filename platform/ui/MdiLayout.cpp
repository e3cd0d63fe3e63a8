/*
 * Works out window and tab rectangles, and activation and show-state choices, from the arguments
 * alone, with no state kept between calls. Returned lists run in input order, so entry i belongs
 * to window or tab i and callers can match them by index. TabAt searches rectangles of the kind
 * TabStripRects lays out.
 */
#include "platform/ui/MdiLayout.h"

#include <algorithm>
#include <cmath>


namespace pv::ui {

namespace {

// Splits `total` pixels into `parts` pieces that differ by at most one pixel.
int PieceStart(int total, int parts, int i) {
    // The product is taken in 64 bits so it cannot overflow int. Each piece ends where the next
    // starts and the last ends at total: 100 in 3 parts starts at 0, 33, 66, giving widths 33, 33,
    // 34.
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
        // Five windows make 2 lines with base 2 and extra 1, so the first line holds 2 and the
        // second 3.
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
    // A step of at least 1 keeps the divisions below from dividing by zero.
    step = std::max(1, step);
    const int minW = area.w * 2 / 3;
    const int minH = area.h * 2 / 3;
    const int w = std::max(minW, area.w - step * (count - 1));
    const int h = std::max(minH, area.h - step * (count - 1));
    // How many steps fit before a window would leave the area.
    int fit = std::min((area.w - w) / step, (area.h - h) / step) + 1;
    // An area of negative size could bring fit to zero or less, and the modulo below needs at
    // least 1. With 30 windows, step 20 and a 900 by 600 area, windows are 600 by 400, fit is
    // min(15, 10) + 1 = 11, and window 11 is back at the corner.
    fit = std::max(1, fit);
    for (int i = 0; i < count; ++i) {
        const int k = i % fit;
        out.push_back({area.x + k * step, area.y + k * step, w, h});
    }
    return out;
}

MdiRect IconSlot(int index, const MdiRect& area, int iconWidth, int iconHeight) {
    // An area narrower than one icon still gets one per row.
    const int perRow = std::max(1, area.w / std::max(1, iconWidth));
    const int row = index / perRow;
    const int col = index % perRow;
    return {area.x + col * iconWidth, area.y + area.h - (row + 1) * iconHeight, iconWidth,
            iconHeight};
}

std::vector<MdiRect> TabStripRects(const std::vector<int>& textWidths, const MdiRect& strip,
                                   int padding, int minWidth, int maxWidth) {
    std::vector<int> widths;
    long long total = 0;
    for (int t : textWidths) {
        // The upper bound is raised to minWidth because std::clamp requires its bounds in order.
        widths.push_back(std::clamp(std::max(0, t) + 2 * padding, minWidth, std::max(minWidth, maxWidth)));
        total += widths.back();
    }
    // Too wide: lower a common cap until the tabs fit (or all are at the minimum).
    if (total > strip.w && !widths.empty()) {
        // Binary search for the largest cap that fits; if even minWidth is too wide, lo stays
        // there and the tabs run past the strip. Widths 50, 100, 200 in 250 pixels with minimum 40
        // give cap 100, so 50, 100, 100.
        int lo = minWidth, hi = *std::max_element(widths.begin(), widths.end());
        while (lo < hi) {
            // Rounding up makes lo = cap advance when hi is lo + 1; rounding down would loop
            // forever.
            const int cap = (lo + hi + 1) / 2;
            long long sum = 0;
            for (int w : widths)
                sum += std::min(w, cap);
            if (sum <= strip.w)
                lo = cap;
            else
                hi = cap - 1;
        }
        for (int& w : widths)
            w = std::min(w, lo);
    }
    std::vector<MdiRect> out;
    int x = strip.x;
    for (int w : widths) {
        out.push_back({x, strip.y, w, strip.h});
        x += w;
    }
    return out;
}

int TabAt(const std::vector<MdiRect>& tabs, int x, int y) {
    for (size_t i = 0; i < tabs.size(); ++i) {
        const MdiRect& r = tabs[i];
        // Right and bottom edges are exclusive, so a shared edge belongs to the tab on its right.
        if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h)
            return static_cast<int>(i);
    }
    return -1;
}

int NextActiveIndex(const std::vector<MdiState>& zorderStates) {
    for (size_t i = 0; i < zorderStates.size(); ++i)
        if (zorderStates[i] != MdiState::Minimised)
            return static_cast<int>(i);
    return zorderStates.empty() ? -1 : 0;
}

std::vector<MdiState> StatesAfterTabbedMode(const std::vector<MdiState>& before, int activeIndex) {
    std::vector<MdiState> out = before;
    bool anyMaximised = false;
    for (MdiState& s : out)
        if (s == MdiState::Maximised) {
            anyMaximised = true;
            s = MdiState::Normal;
        }
    if (activeIndex >= 0 && activeIndex < static_cast<int>(out.size())) {
        if (out[activeIndex] == MdiState::Minimised)
            out[activeIndex] = MdiState::Normal;
        // Before {Maximised, Minimised} with index 1 active gives {Normal, Maximised}; with no
        // valid active index, none stays maximised.
        if (anyMaximised)
            out[activeIndex] = MdiState::Maximised;
    }
    return out;
}

} // namespace pv::ui
