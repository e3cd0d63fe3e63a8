#pragma once
// A canvas that keeps every drawing call as a record (device units, with the
// selections and modes in force), for tests, for replay onto another canvas and
// for the enhanced-metafile writer. Text is measured as on an image canvas.
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Canvas.h"

namespace pv::gfx {

class ImageCanvas;

struct DrawRecord {
    enum class Op {
        Polyline,
        Polygon,
        Rectangle,
        RoundRect,
        Ellipse,
        Arc,
        Pie,
        Chord,
        FillRect,
        PatBlt,
        SetPixel,
        TextOut,
        DrawText,
        BitBlt,
        StretchBlt,
        TransparentBlt,
        AlphaBlend,
        GradientFill,
        Clip
    };
    Op op = Op::Polyline;
    // Polyline/Polygon: the points. Arc/Pie/Chord: the two radial points.
    // TextOut: the reference point.
    std::vector<Point> points;
    // Shapes: the bounding box; blits: the destination; DrawText: the rectangle
    // (after the call); TextOut: the opaque/clip rectangle when given.
    Rect rect;
    // RoundRect: corner width and height. Blits: sx, sy, sw, sh, rop (or alpha, or
    // transparent colour). PatBlt: rop. TextOut: options, then the advance of each
    // UTF-16 unit. DrawText: format, result. GradientFill: top and bottom colours.
    // SetPixel: colour.
    std::vector<long long> args;
    std::string text; // UTF-8
    std::u16string text16;
    std::shared_ptr<const Bitmap> bitmap;
    std::vector<Region> clip; // Clip: the clip in force from here on (empty: none)
    // State in force.
    Pen pen;
    Brush brush;
    LogFont font;
    COLORREF textColor = 0;
    COLORREF bkColor = 0;
    int bkMode = 0;
    int rop2 = 0;
    unsigned textAlign = 0;
    int polyFillMode = 0;
};

class RecordingCanvas : public Canvas {
public:
    RecordingCanvas(int width, int height, int dpi = 96, bool monochrome = false);
    ~RecordingCanvas() override;

    const std::vector<DrawRecord>& Records() const { return m_records; }
    void Clear() { m_records.clear(); }
    // Draws the records onto `target` (same device units).
    void Replay(Canvas& target) const;

    bool Polyline(const Point* points, int count) override;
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
    int DrawTextUtf8(std::string_view utf8, Rect& rect, unsigned format) override;
    int DrawTextW(std::u16string_view text, Rect& rect, unsigned format) override;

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

protected:
    void OnClipChanged() override;

private:
    DrawRecord& Add(DrawRecord::Op op);
    bool Shape(DrawRecord::Op op, int l, int t, int r, int b, std::vector<long long> args = {},
               std::vector<Point> radials = {});
    bool Blit(DrawRecord::Op op, int x, int y, int w, int h, const Bitmap& src, int sx, int sy, int sw,
              int sh, long long extra);
    ImageCanvas& Measure();

    int m_width;
    int m_height;
    int m_dpi;
    bool m_monochrome;
    std::vector<DrawRecord> m_records;
    std::unique_ptr<ImageCanvas> m_measure;
    // The text handed to DrawTextW, kept for the DrawText record it makes.
    std::u16string m_pendingText16;
    bool m_inDrawText = false;
};

} // namespace pv::gfx
