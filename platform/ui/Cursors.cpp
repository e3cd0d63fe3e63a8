#include "platform/ui/Cursors.h"

#include <wx/graphics.h>
#include <wx/pen.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <vector>

namespace pv::ui {

namespace {

constexpr int kSize = 32;

// A 32 x 32 cursor picture: transparent, black ink or white paper per pixel.
class CursorArt {
public:
    enum : unsigned char { kClear = 0, kInk = 1, kPaper = 2 };


    void Set(int x, int y, unsigned char v) {
        if (x >= 0 && y >= 0 && x < kSize && y < kSize) m_px[static_cast<size_t>(y * kSize + x)] = v;
    }
    unsigned char At(int x, int y) const {
        return x >= 0 && y >= 0 && x < kSize && y < kSize ? m_px[static_cast<size_t>(y * kSize + x)] : static_cast<unsigned char>(kClear);
    }
    // A line `thick` pixels wide from pixel centre to pixel centre, drawn by
    // the toolkit without smoothing.
    void Line(int x0, int y0, int x1, int y1, int thick = 1) {
        wxImage stroke(kSize, kSize);
        stroke.InitAlpha();
        std::fill(stroke.GetAlpha(), stroke.GetAlpha() + kSize * kSize, 0);
        {
            std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(stroke));
            if (!gc) return;
            gc->SetAntialiasMode(wxANTIALIAS_NONE);
            wxPen pen(*wxBLACK, thick);
            pen.SetCap(wxCAP_PROJECTING);
            gc->SetPen(pen);
            const double o = thick % 2 ? 0.5 : 0.0;
            gc->StrokeLine(x0 + o, y0 + o, x1 + o, y1 + o);
        }
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (stroke.GetAlpha(x, y) >= 128) Set(x, y, kInk);
    }
    // The pixels whose centres lie between the radii r0 and r1 of (cx, cy).
    void Ring(int cx, int cy, double r0, double r1, unsigned char v = kInk) {
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const double d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                if (d2 >= r0 * r0 && d2 <= r1 * r1) Set(x, y, v);
            }
    }
    // A filled shape: white inside, black on its edge (pixels of the shape
    // with a 4-neighbour outside it).
    void Shape(const std::vector<bool>& mask) {
        auto in = [&mask](int x, int y) {
            return x >= 0 && y >= 0 && x < kSize && y < kSize && mask[static_cast<size_t>(y * kSize + x)];
        };
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (in(x, y))
                    Set(x, y, in(x - 1, y) && in(x + 1, y) && in(x, y - 1) && in(x, y + 1) ? kPaper : kInk);
    }
    // White paper round every black pixel, so the ink shows on any colour.
    void Halo() {
        std::array<unsigned char, kSize * kSize> out = m_px;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                if (At(x, y) != kClear) continue;
                for (int j = -1; j <= 1; ++j)
                    for (int i = -1; i <= 1; ++i)
                        if (At(x + i, y + j) == kInk) out[static_cast<size_t>(y * kSize + x)] = kPaper;
            }
        m_px = out;
    }
    wxImage Image(int hotX, int hotY) const {
        wxImage image(kSize, kSize);
        image.InitAlpha();
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const unsigned char v = At(x, y);
                const unsigned char c = v == kPaper ? 255 : 0;
                image.SetRGB(x, y, c, c, c);
                image.SetAlpha(x, y, v == kClear ? 0 : 255);
            }
        image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, hotX);
        image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, hotY);
        return image;
    }

private:
    std::array<unsigned char, kSize * kSize> m_px{};
};

using Mask = std::vector<bool>;

void MaskRect(Mask& m, int left, int top, int right, int bottom) {
    for (int y = std::max(0, top); y <= std::min(kSize - 1, bottom); ++y)
        for (int x = std::max(0, left); x <= std::min(kSize - 1, right); ++x) m[static_cast<size_t>(y * kSize + x)] = true;
}

// A magnifier with a plus or a minus in its glass.
wxImage Magnifier(bool plus) {
    CursorArt a;
    a.Ring(12, 12, 6.5, 8.4);
    a.Line(18, 18, 26, 26, 3);
    a.Line(9, 12, 15, 12);
    if (plus) a.Line(12, 9, 12, 15);
    a.Halo();
    return a.Image(12, 12);
}

// A span between two brackets.
wxImage Brackets() {
    CursorArt a;
    a.Line(8, 7, 8, 25, 2);
    a.Line(8, 7, 12, 7, 2);
    a.Line(8, 25, 12, 25, 2);
    a.Line(24, 7, 24, 25, 2);
    a.Line(20, 7, 24, 7, 2);
    a.Line(20, 25, 24, 25, 2);
    a.Line(16, 13, 16, 19);
    a.Line(13, 16, 19, 16);
    a.Halo();
    return a.Image(16, 16);
}

// Three level lines from a common stem.
wxImage Levels() {
    CursorArt a;
    a.Line(4, 8, 4, 24);
    for (int y : {8, 16, 24}) a.Line(4, y, 27, y);
    a.Line(16, 13, 16, 19);
    a.Halo();
    return a.Image(16, 16);
}

// A dot with a horizontal arrow running from it to the right.
wxImage DotArrow() {
    CursorArt a;
    a.Ring(6, 16, 0, 2.5);
    a.Line(10, 16, 27, 16);
    a.Line(27, 16, 23, 12);
    a.Line(27, 16, 23, 20);
    a.Halo();
    return a.Image(6, 16);
}

// The pointer arrow (tip at 1, 1) beside a row of day lines.
wxImage GannDays() {
    CursorArt a;
    Mask arrow(kSize * kSize);
    for (int y = 1; y <= 15; ++y) MaskRect(arrow, 1, y, 1 + (y - 1) * 2 / 3, y);
    MaskRect(arrow, 4, 13, 6, 19);
    a.Shape(arrow);
    for (int x : {17, 21, 25, 29}) a.Line(x, 12, x, 28);
    a.Line(15, 28, 30, 28);
    a.Halo();
    return a.Image(1, 1);
}

// A cross with a hollow centre.
wxImage HollowCross() {
    CursorArt a;
    a.Line(16, 3, 16, 12);
    a.Line(16, 20, 16, 29);
    a.Line(3, 16, 12, 16);
    a.Line(20, 16, 29, 16);
    a.Halo();
    return a.Image(16, 16);
}

// A pencil writing at the bottom left, with two parallel lines beside it.
wxImage ParallelPencil() {
    CursorArt a;
    Mask pencil(kSize * kSize);
    // the body runs up and to the right from the tip at (2, 29)
    for (int i = 0; i < 18; ++i) MaskRect(pencil, 5 + i, 23 - i, 7 + i, 26 - i);
    a.Shape(pencil);
    a.Line(2, 29, 5, 24);
    a.Line(2, 29, 7, 26);
    a.Line(2, 29, 3, 28, 2);
    a.Line(15, 30, 30, 15);
    a.Line(21, 30, 30, 21);
    a.Halo();
    return a.Image(2, 29);
}

// A hand seen from the back: fingers open, or curled round what it holds.
wxImage Hand(bool grabbing) {
    CursorArt a;
    Mask hand(kSize * kSize);
    const int tops[4] = {grabbing ? 12 : 6, grabbing ? 11 : 4, grabbing ? 11 : 5, grabbing ? 12 : 8};
    for (int f = 0; f < 4; ++f) MaskRect(hand, 9 + 4 * f, tops[f], 11 + 4 * f, 17);
    MaskRect(hand, 9, 15, 23, 24);
    MaskRect(hand, 10, 25, 22, 26);
    // the thumb, out to the left
    for (int i = 0; i < (grabbing ? 3 : 5); ++i) MaskRect(hand, 7 - i, 18 - i, 9 - i, 20 - i);
    a.Shape(hand);
    // the gaps between the fingers
    for (int f = 0; f < 3; ++f) a.Line(12 + 4 * f, tops[f] + 1, 12 + 4 * f, grabbing ? 16 : 15);
    a.Halo();
    return a.Image(16, 16);
}

struct CursorEntry {
    int id;
    wxStockCursor stock;  // wxCURSOR_NONE: drawn here
    wxImage (*draw)();
};

wxImage ZoomIn() { return Magnifier(true); }
wxImage ZoomOut() { return Magnifier(false); }
wxImage OpenHand() { return Hand(false); }
wxImage GrabbingHand() { return Hand(true); }

const CursorEntry kCursors[] = {
    {2020, wxCURSOR_PENCIL, nullptr},       // pencil (trendlines, markup lines)
    {2021, wxCURSOR_CROSS, nullptr},        // thin cross (area statistics)
    {2022, wxCURSOR_NONE, ZoomIn},          // magnifier with plus
    {2023, wxCURSOR_NONE, ZoomOut},         // magnifier with minus
    {2024, wxCURSOR_NONE, Brackets},        // brackets (zoom area, stop/loss)
    {2618, wxCURSOR_NONE, Levels},          // three level lines (Fibonacci)
    {2619, wxCURSOR_NONE, DotArrow},        // dot and arrow (horizontal line)
    {2630, wxCURSOR_BULLSEYE, nullptr},     // crosshair in a circle (percentage markers)
    {3508, wxCURSOR_HAND, nullptr},         // pointing hand (web address)
    {3589, wxCURSOR_NONE, GannDays},        // arrow with day lines (Gann days)
    {3598, wxCURSOR_NONE, HollowCross},     // cross with hollow centre (crosshair, markup shapes)
    {3669, wxCURSOR_NONE, OpenHand},        // open hand (range drag possible)
    {3670, wxCURSOR_NONE, GrabbingHand},    // grabbing hand (range drag)
    {3698, wxCURSOR_NONE, ParallelPencil},  // pencil with parallel lines
    {32642, wxCURSOR_SIZENWSE, nullptr},    // the sizing cursors of the system
    {32643, wxCURSOR_SIZENESW, nullptr},
    {32644, wxCURSOR_SIZEWE, nullptr},
    {32645, wxCURSOR_SIZENS, nullptr},
    {32646, wxCURSOR_SIZING, nullptr},
};

const CursorEntry* Find(int id) {
    for (const CursorEntry& e : kCursors)
        if (e.id == id) return &e;
    return nullptr;
}

} // namespace

wxImage ProgramCursorImage(int id) {
    const CursorEntry* e = Find(id);
    return e && e->draw ? e->draw() : wxImage();
}

wxCursor ProgramCursor(int id) {
    // made on first use and kept for the program's life (the cursors of the
    // display outlive the windows that show them)
    static auto* cache = new std::map<int, wxCursor>;
    if (const auto it = cache->find(id); it != cache->end()) return it->second;
    const CursorEntry* e = Find(id);
    wxCursor cursor;
    if (!e) cursor = wxCursor(wxCURSOR_ARROW);
    else if (e->draw) cursor = wxCursor(ProgramCursorImage(id));
    else cursor = wxCursor(e->stock);
    if (!cursor.IsOk()) cursor = wxCursor(wxCURSOR_ARROW);
    (*cache)[id] = cursor;
    return cursor;
}

std::vector<int> DrawnCursorIds() {
    std::vector<int> ids;
    for (const CursorEntry& e : kCursors)
        if (e.draw) ids.push_back(e.id);
    return ids;
}

} // namespace pv::ui
