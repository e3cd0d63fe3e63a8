#pragma once
// The canvas on a Cairo context with Pango text. On an image back end (a target
// bitmap is given) one-pixel lines are stepped pixel by pixel so that the end
// point stays out exactly, and every raster operation other than the plain copy
// is done as a masked pixel pass over the image. On a vector back end (PDF,
// printer) the copy operation is used throughout.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Canvas.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _PangoContext PangoContext;
typedef struct _PangoFontDescription PangoFontDescription;
typedef struct _PangoLayout PangoLayout;

namespace pv::gfx {

class CairoCanvas : public Canvas {
public:
    ~CairoCanvas() override;

    bool Polyline(const Point* points, int count) override;
    void UprightStrokes(const int* runs, int count) override;
    void Strokes(const Point* ends, int count) override;
    bool Polygon(const Point* points, int count) override;
    bool Rectangle(int left, int top, int right, int bottom) override;
    bool RoundRect(int left, int top, int right, int bottom, int width, int height) override;
    bool Ellipse(int left, int top, int right, int bottom) override;
    bool Arc(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) override;
    bool Pie(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) override;
    bool Chord(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) override;
    void FillRect(const Rect& r, const Brush& brush) override;
    bool PatBlt(int x, int y, int width, int height, std::uint32_t rop) override;
    COLORREF SetPixel(int x, int y, COLORREF c) override;
    COLORREF GetPixel(int x, int y) override;

    bool ExtTextOutUtf8(int x, int y, unsigned options, const Rect* rect, std::string_view utf8) override;
    Size GetTextExtentUtf8(std::string_view utf8) override;
    bool GetTextMetrics(TextMetrics& tm) override;

    bool BitBlt(int x, int y, int width, int height, const Bitmap& src, int sx, int sy,
                std::uint32_t rop) override;
    bool StretchBlt(int x, int y, int width, int height, const Bitmap& src, int sx, int sy, int sw, int sh,
                    std::uint32_t rop) override;
    bool TransparentBlt(int x, int y, int width, int height, const Bitmap& src, int sx, int sy, int sw,
                        int sh, COLORREF transparent) override;
    bool AlphaBlend(int x, int y, int width, int height, const Bitmap& src, int sx, int sy, int sw, int sh,
                    int constantAlpha) override;
    bool GradientFillV(const Rect& r, COLORREF top, COLORREF bottom) override;

    int GetDeviceCaps(int index) const override;

    // The Cairo context (device units), for the window layer and the printer.
    cairo_t* Context() const { return m_cr; }
    // The size of the device the picture is for (HORZRES, VERTRES): the
    // screen the window is on, or the printer's page; 0 (the default): the
    // canvas's own size.
    void SetDeviceSize(int width, int height) {
        m_deviceWidth = width;
        m_deviceHeight = height;
    }

protected:
    // `cr` is drawn on in device units (the caller set any scale); `target` is the
    // bitmap behind an image surface, or null for a vector surface.
    CairoCanvas(cairo_t* cr, int width, int height, int dpiX, int dpiY, Bitmap* target, int technology,
                bool monochrome);
    void OnClipChanged() override;
    void SetDpi(int dpiX, int dpiY) {
        m_dpiX = dpiX;
        m_dpiY = dpiY;
    }

private:
    using PathFn = std::function<void(cairo_t*)>;
    struct FontEntry;

    bool Exact() const { return m_target != nullptr; }
    bool Mono() const { return m_monochrome; }
    COLORREF Dev(COLORREF c) const;
    std::uint32_t BrushPixel(const Brush& b, int x, int y, bool& draw) const;

    void FillShape(const Rect& bounds, const PathFn& path, const Brush& brush, bool evenOdd, int rop2);
    void StrokeShape(const Rect& bounds, const PathFn& path, const Pen& pen, int rop2);
    // Strokes given by their device ends in pairs, drawn as one path (a page
    // or vector picture only).
    void VectorStrokes(const Point* dev, int count);
    void ThinPolyline(const Point* dev, int count, bool closed, const Pen& pen, int rop2);
    // The pixels of one-pixel lines through the points (each segment without its
    // last point), with whether the pen's style puts a dash there; pixels far
    // outside `limit` may be left out.
    // `plot(x, y, dash)` is called for each pixel (a template, so that the
    // pixel loop of a long line stays free of calls through pointers).
    template <class Plot>
    static void StepPolyline(const Point* dev, int count, bool closed, int style, const Rect& limit, Plot&& plot);
    static void StrokeInto(cairo_t* c, const PathFn& path, const Pen& pen, bool dashed);
    void DrawShape(const Rect& bounds, const PathFn* fill, bool evenOdd, const PathFn* stroke,
                   const std::vector<Point>* thin, bool closed, const Brush& brush, const Pen& pen, int rop2);
    // The copy pen's fill of a polygon through pixel centres, span by span
    // into the image: the pixels Cairo's unsmoothed fill gives for the same
    // path (its sample points, its rounding of edges to pixel boundaries, and
    // its joining of spans one pixel apart). false (nothing drawn) where that
    // is not certain: a clip that is not a rectangle, or a point outside the
    // canvas or the clip.
    bool FillPolygonSpans(const Point* dev, int count, bool evenOdd, const Brush& brush);
    void MaskPass(const Rect& bounds, const PathFn& draw,
                  const std::function<bool(int, int, std::uint32_t&)>& source, int rop2);
    std::vector<std::uint8_t> RenderMask(const Rect& bounds, const PathFn& draw) const;
    void PutPixel(int x, int y, std::uint32_t color, int rop2);
    // A solid one-pixel copy-pen polyline whose every point lies inside the
    // canvas and its rectangle clip (if any): the pixels of the stepping,
    // stored straight into the image, a column's runs joined into one store.
    void DirectColumnPolyline(const Point* dev, int count, bool closed, std::uint32_t on);
    // One upright or level segment of a solid one-pixel pen, as the stepping
    // would plot it; false (nothing drawn) for any other segment.
    bool StraightRun(const Point& a, const Point& e, std::uint32_t color, int rop2);
    // The pixels [from, to) of column (upright) or row `fixed`, within the
    // canvas and the clip.
    void FillRun(bool upright, int fixed, int from, int to, std::uint32_t color, int rop2);
    // Near enough to the canvas for StraightRun.
    bool NearCanvas(const Point& p) const {
        return p.x >= -2 && p.x <= m_width + 1 && p.y >= -2 && p.y <= m_height + 1;
    }
    bool ClipAllows(int x, int y) const;
    void SetSource(COLORREF c);
    void SetBrushSource(const Brush& b);
    void ApplyClip(cairo_t* cr) const;
    void BeginPixels();
    void EndPixels();
    bool BlitPixels(int x, int y, int w, int h, const Bitmap& src, int sx, int sy, int sw, int sh,
                    const std::function<bool(std::uint32_t s, std::uint32_t raw, std::uint32_t& d)>& op);
    bool TransparentBltVector(int x, int y, int width, int height, const Bitmap& src, int sx, int sy, int sw,
                              int sh, bool keyed, COLORREF key, int alpha);
    cairo_surface_t* SurfaceOf(const Bitmap& src, bool alphaKey, COLORREF key) const;
    bool EllipseShape(int l, int t, int r, int b, int kind, int x1, int y1, int x2, int y2);

    FontEntry& CurrentFont();
    // The layout of `utf8` in `font`, kept by the font entry (not to be unref'd).
    PangoLayout* MakeLayout(std::string_view utf8, FontEntry& font);

    cairo_t* m_cr;
    int m_width;
    int m_height;
    int m_dpiX;
    int m_dpiY;
    int m_deviceWidth = 0;
    int m_deviceHeight = 0;
    Bitmap* m_target;
    int m_technology;
    bool m_monochrome;
    std::vector<std::uint8_t> m_clipMask; // image back end: 1 = drawable, empty = no clip
    // Image back end: a clip made of rectangles only is their intersection,
    // kept as a rectangle instead of a mask.
    bool m_clipIsRect = false;
    Rect m_clipRect;
    PangoContext* m_pango = nullptr;
    std::map<std::string, std::unique_ptr<FontEntry>> m_fonts;
    std::map<std::string, double> m_cellRatio; // family -> cell height per em
    // FillPolygonSpans' edge crossings (row by row) and rows' counts, kept
    // between calls.
    std::vector<std::int32_t> m_crossings;
    std::vector<std::int32_t> m_rowStarts;
};

} // namespace pv::gfx
