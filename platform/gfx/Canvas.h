#pragma once
// The one drawing interface of every window that paints itself, of image export
// and of printing. It keeps the meaning of the classic device context:
//  - logical coordinates are device pixels shifted by the viewport origin;
//  - LineTo and Polyline leave out the last point; rectangles, round rectangles,
//    ellipses and fills leave out their right and bottom edges;
//  - a painter selects pens, brushes and fonts (plain values here) and gets the
//    previous selection back to restore;
//  - raster operations (SetROP2, blits) are exact on image back ends, so that a
//    figure drawn twice with R2_XORPEN leaves the pixels as they were.
// Text of the cores is Windows-1252; the W forms take UTF-16 code units.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/GdiTypes.h"
#include "platform/gfx/Region.h"

namespace pv::gfx {

class Canvas {
public:
    Canvas() = default;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    virtual ~Canvas();

    // ---- Selections and modes; each setter returns the previous value.
    Pen SelectPen(const Pen& pen);
    Brush SelectBrush(const Brush& brush);
    LogFont SelectFont(const LogFont& font);
    const Pen& GetPen() const { return m_state.pen; }
    const Brush& GetBrush() const { return m_state.brush; }
    const LogFont& GetFont() const { return m_state.font; }
    COLORREF SetTextColor(COLORREF c);
    COLORREF GetTextColor() const { return m_state.textColor; }
    COLORREF SetBkColor(COLORREF c);
    COLORREF GetBkColor() const { return m_state.bkColor; }
    int SetBkMode(int mode);
    int GetBkMode() const { return m_state.bkMode; }
    int SetROP2(int rop);
    int GetROP2() const { return m_state.rop2; }
    unsigned SetTextAlign(unsigned align);
    unsigned GetTextAlign() const { return m_state.textAlign; }
    int SetPolyFillMode(int mode);
    int GetPolyFillMode() const { return m_state.polyFillMode; }
    Point SetViewportOrg(int x, int y);
    Point GetViewportOrg() const { return m_state.viewportOrg; }

    // Saves selections, colours, modes, origin and clip; RestoreDC(-1) takes the
    // last saved state back, RestoreDC(n) the state SaveDC returned n for.
    int SaveDC();
    bool RestoreDC(int saved);

    // ---- Lines and shapes (logical units).
    Point MoveTo(int x, int y);
    Point GetCurrentPosition() const { return m_state.current; }
    bool LineTo(int x, int y);
    // Upright strokes in order, each as MoveTo(x, from), LineTo(x, to) draws
    // it; `runs` holds x, from and to of each of the `count` strokes. The
    // current position ends at the last one's end (a bar chart's strokes
    // gathered a pixel column each: one call for many columns).
    virtual void UprightStrokes(const int* runs, int count);
    // Strokes in order, each as MoveTo(ends[2k]), LineTo(ends[2k + 1]) draws
    // it, `count` of them; the current position ends at the last one's end.
    // A page or vector picture takes them as one path (thousands of bar
    // strokes drawn apart make a printed page slow to write).
    virtual void Strokes(const Point* ends, int count);
    virtual bool Polyline(const Point* points, int count) = 0;
    virtual bool Polygon(const Point* points, int count) = 0;
    virtual bool Rectangle(int left, int top, int right, int bottom) = 0;
    virtual bool RoundRect(int left, int top, int right, int bottom, int width, int height) = 0;
    virtual bool Ellipse(int left, int top, int right, int bottom) = 0;
    // Counter-clockwise from the radial through (x1, y1) to the radial through (x2, y2).
    virtual bool Arc(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) = 0;
    virtual bool Pie(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) = 0;
    virtual bool Chord(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) = 0;
    bool Rectangle(const Rect& r) { return Rectangle(r.left, r.top, r.right, r.bottom); }
    bool Ellipse(const Rect& r) { return Ellipse(r.left, r.top, r.right, r.bottom); }

    // Fills without the pen; the rectangle's right and bottom edges stay out.
    virtual void FillRect(const Rect& r, const Brush& brush) = 0;
    void FillSolidRect(const Rect& r, COLORREF c) { FillRect(r, Brush::Solid(c)); }
    void FrameRect(const Rect& r, const Brush& brush);
    void Draw3dRect(const Rect& r, COLORREF topLeft, COLORREF bottomRight);
    void InvertRect(const Rect& r) { PatBlt(r.left, r.top, r.Width(), r.Height(), DSTINVERT); }
    // A ternary raster operation of the selected brush with the destination.
    virtual bool PatBlt(int x, int y, int width, int height, std::uint32_t rop) = 0;
    virtual COLORREF SetPixel(int x, int y, COLORREF c) = 0;
    virtual COLORREF GetPixel(int x, int y) = 0;

    // ---- Text. Alignment from SetTextAlign; the background of the text cell is
    // filled with the background colour in OPAQUE mode.
    bool TextOut(int x, int y, std::string_view cp1252);
    bool ExtTextOut(int x, int y, unsigned options, const Rect* rect, std::string_view cp1252);
    Size GetTextExtent(std::string_view cp1252);
    // Formats of DT_*: single line, word break, expand tabs, prefix, clip, calc rect,
    // horizontal and vertical placement. Returns the height of the text.
    int DrawText(std::string_view cp1252, Rect& rect, unsigned format);
    // UTF-16 code units; virtual so that the glyph library can call it through the
    // object without linking this library.
    virtual int DrawTextW(std::u16string_view text, Rect& rect, unsigned format);

    virtual bool ExtTextOutUtf8(int x, int y, unsigned options, const Rect* rect, std::string_view utf8) = 0;
    virtual Size GetTextExtentUtf8(std::string_view utf8) = 0;
    virtual bool GetTextMetrics(TextMetrics& tm) = 0;
    virtual int DrawTextUtf8(std::string_view utf8, Rect& rect, unsigned format);

    // ---- Bitmaps. A monochrome source is drawn with the text colour for its
    // black (0) pixels and the background colour for its white (1) pixels. On a
    // monochrome canvas a colour source becomes the nearer of black and white; a
    // mask by a transparent colour comes from Bitmap::MonochromeMask. Vector back
    // ends draw the copies and the transparent and blended forms only.
    virtual bool BitBlt(int x, int y, int width, int height, const Bitmap& src, int sx, int sy,
                        std::uint32_t rop) = 0;
    virtual bool StretchBlt(int x, int y, int width, int height, const Bitmap& src, int sx, int sy, int sw,
                            int sh, std::uint32_t rop) = 0;
    // The source without its pixels of colour `transparent` (olive for glyphs).
    virtual bool TransparentBlt(int x, int y, int width, int height, const Bitmap& src, int sx, int sy,
                                int sw, int sh, COLORREF transparent) = 0;
    // Source over destination with a constant alpha (0..255).
    virtual bool AlphaBlend(int x, int y, int width, int height, const Bitmap& src, int sx, int sy, int sw,
                            int sh, int constantAlpha) = 0;
    // Rows from `top` at the upper edge to `bottom` at the lower edge.
    virtual bool GradientFillV(const Rect& r, COLORREF top, COLORREF bottom) = 0;

    // ---- Clipping. Regions are in device units, rectangles in logical units.
    // SelectClipRgn(nullptr) removes the clip.
    void SelectClipRgn(const Region* region);
    void IntersectClipRect(const Rect& r);
    // Narrows the clip to a device-unit region.
    void IntersectClipRgn(const Region& region);
    // The bounds of the drawable area in logical units.
    Rect GetClipBox() const;
    bool HasClip() const { return !m_state.clip.empty(); }

    // ---- Device facts: LOGPIXELSX/Y, HORZRES, VERTRES, BITSPIXEL, NUMCOLORS, TECHNOLOGY.
    virtual int GetDeviceCaps(int index) const = 0;
    bool IsMonochrome() const { return GetDeviceCaps(BITSPIXEL) == 1; }

protected:
    struct State {
        Pen pen;
        Brush brush;
        LogFont font;
        COLORREF textColor = kBlack;
        COLORREF bkColor = kWhite;
        int bkMode = OPAQUE;
        int rop2 = R2_COPYPEN;
        unsigned textAlign = TA_LEFT | TA_TOP;
        int polyFillMode = ALTERNATE;
        Point viewportOrg;
        Point current;
        // Device-unit regions whose intersection is the drawable area; empty = none.
        std::vector<Region> clip;
        // Changes with every change of the clip, so that restoring a state can tell.
        unsigned long long clipVersion = 0;
    };

    const State& CurrentState() const { return m_state; }
    Point ToDevice(int x, int y) const { return {x + m_state.viewportOrg.x, y + m_state.viewportOrg.y}; }
    Rect ToDevice(const Rect& r) const;
    // The clip changed (selection, intersection or a restored state).
    virtual void OnClipChanged() {}
    // The answers of a device of the given size, resolution and colour depth.
    static int StandardDeviceCaps(int index, int width, int height, int dpiX, int dpiY, bool mono,
                                  int technology);
    // The device size for the clip box when there is no clip.
    Rect DeviceBounds() const;

    State m_state;

private:
    void ClipChanged();
    std::vector<State> m_saved;
    unsigned long long m_clipVersions = 0;
};

// UTF-16 code units to UTF-8; a lone surrogate becomes U+FFFD, U+0000 is dropped.
std::string Utf16ToUtf8(std::u16string_view text);
// UTF-8 to UTF-16 code units; malformed bytes become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);

} // namespace pv::gfx
