/*
 * Turns drawing calls into DrawRecords, kept in call order, with positions in device units and a
 * snapshot of the selected tools and modes. Add takes the snapshot, and the drawing methods then
 * fill in geometry and arguments, the box shapes through Shape and the bitmap calls through Blit.
 * Text is sized by a small ImageCanvas that Measure keeps. Replay walks the records and makes the
 * matching calls on another canvas. It reads args by position, so a method that stores them in a
 * new order needs the same change in Replay.
 */
#include "platform/gfx/RecordingCanvas.h"

#include "platform/gfx/ImageCanvas.h"

namespace pv::gfx {

// Negative sizes become 0; the resolution is kept as given.
RecordingCanvas::RecordingCanvas(int width, int height, int dpi, bool monochrome)
    : m_width(std::max(0, width)), m_height(std::max(0, height)), m_dpi(dpi), m_monochrome(monochrome) {}

RecordingCanvas::~RecordingCanvas() = default;

int RecordingCanvas::GetDeviceCaps(int index) const {
    return StandardDeviceCaps(index, m_width, m_height, m_dpi, m_dpi, m_monochrome, DT_METAFILE);
}

// Made on first use, so a recording without text never builds it. One pixel is enough because the
// canvas is only asked for sizes. The font is selected on every call, since the current one may
// have changed since the last measurement.
ImageCanvas& RecordingCanvas::Measure() {
    if (!m_measure) m_measure = std::make_unique<ImageCanvas>(1, 1, kWhite, false, m_dpi);
    m_measure->SelectFont(m_state.font);
    return *m_measure;
}

// The reference points into m_records, so it holds only until the next Add, which may move the
// vector's storage. Callers finish filling the record before anything else can be recorded.
DrawRecord& RecordingCanvas::Add(DrawRecord::Op op) {
    DrawRecord& r = m_records.emplace_back();
    r.op = op;
    r.pen = m_state.pen;
    r.brush = m_state.brush;
    r.font = m_state.font;
    r.textColor = m_state.textColor;
    r.bkColor = m_state.bkColor;
    r.bkMode = m_state.bkMode;
    r.rop2 = m_state.rop2;
    r.textAlign = m_state.textAlign & ~TA_UPDATECP; // records hold resolved positions
    r.polyFillMode = m_state.polyFillMode;
    return r;
}

// Fewer than two points, or a null array, is refused before Add, so a failed call leaves no record
// behind.
bool RecordingCanvas::Polyline(const Point* points, int count) {
    if (!points || count < 2) return false;
    DrawRecord& r = Add(DrawRecord::Op::Polyline);
    for (int i = 0; i < count; ++i)
        r.points.push_back(ToDevice(points[i].x, points[i].y));
    return true;
}

bool RecordingCanvas::Polygon(const Point* points, int count) {
    if (!points || count < 2) return false;
    DrawRecord& r = Add(DrawRecord::Op::Polygon);
    for (int i = 0; i < count; ++i)
        r.points.push_back(ToDevice(points[i].x, points[i].y));
    return true;
}

// Common path of the shapes given by a bounding box. The radial points go through the same
// ToDevice mapping as the box, so an arc keeps its form whatever origin was set while recording.
bool RecordingCanvas::Shape(DrawRecord::Op op, int l, int t, int rr, int b, std::vector<long long> args,
                            std::vector<Point> radials) {
    DrawRecord& r = Add(op);
    r.rect = ToDevice(Rect{l, t, rr, b});
    r.args = std::move(args);
    for (auto& p : radials)
        r.points.push_back(ToDevice(p.x, p.y));
    return true;
}

bool RecordingCanvas::Rectangle(int l, int t, int r, int b) {
    return Shape(DrawRecord::Op::Rectangle, l, t, r, b);
}
bool RecordingCanvas::RoundRect(int l, int t, int r, int b, int w, int h) {
    return Shape(DrawRecord::Op::RoundRect, l, t, r, b, {w, h});
}
bool RecordingCanvas::Ellipse(int l, int t, int r, int b) {
    return Shape(DrawRecord::Op::Ellipse, l, t, r, b);
}
bool RecordingCanvas::Arc(int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
    return Shape(DrawRecord::Op::Arc, l, t, r, b, {}, {{x1, y1}, {x2, y2}});
}
bool RecordingCanvas::Pie(int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
    return Shape(DrawRecord::Op::Pie, l, t, r, b, {}, {{x1, y1}, {x2, y2}});
}
bool RecordingCanvas::Chord(int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
    return Shape(DrawRecord::Op::Chord, l, t, r, b, {}, {{x1, y1}, {x2, y2}});
}

void RecordingCanvas::FillRect(const Rect& rc, const Brush& brush) {
    DrawRecord& r = Add(DrawRecord::Op::FillRect);
    r.rect = ToDevice(rc);
    // Replaces the selected brush that Add stored, as Replay fills with the brush found in the
    // record.
    r.brush = brush;
}

bool RecordingCanvas::PatBlt(int x, int y, int w, int h, std::uint32_t rop) {
    DrawRecord& r = Add(DrawRecord::Op::PatBlt);
    // Kept as edges: x 10 with w 30 is stored as 10 to 40, and Replay turns that back into a width
    // of 30.
    r.rect = ToDevice(Rect{x, y, x + w, y + h});
    r.args = {static_cast<long long>(rop)};
    return true;
}

COLORREF RecordingCanvas::SetPixel(int x, int y, COLORREF c) {
    DrawRecord& r = Add(DrawRecord::Op::SetPixel);
    r.points = {ToDevice(x, y)};
    r.args = {static_cast<long long>(c)};
    return c;
}

// There are no pixels to read, so the answer is the same for every position: the value GDI uses
// for an invalid colour.
COLORREF RecordingCanvas::GetPixel(int, int) {
    return 0xFFFFFFFF;
}

// Records one run of text together with its advances, then moves the current position when the
// alignment asks for that. After the call args holds the options at index 0 and one advance for
// each UTF-16 unit behind it, so unit i is at args[i + 1].
bool RecordingCanvas::ExtTextOutUtf8(int x, int y, unsigned options, const Rect* rect,
                                     std::string_view utf8) {
    if (m_state.textAlign & TA_UPDATECP) {
        x = m_state.current.x;
        y = m_state.current.y;
    }
    DrawRecord& r = Add(DrawRecord::Op::TextOut);
    r.points = {ToDevice(x, y)};
    if (rect)
        r.rect = ToDevice(*rect);
    else
        options &= ~(ETO_OPAQUE | ETO_CLIPPED);
    r.text = std::string(utf8);
    r.text16 = Utf8ToUtf16(utf8);
    r.args = {static_cast<long long>(options)};
    // The advance of every UTF-16 unit, for writers that need the spacing.
    ImageCanvas& m = Measure();
    int previous = 0;
    std::size_t byte = 0;
    // Each advance is the growth in width of the text from its start, not the width of a lone
    // character. If the prefixes of a three-letter word measure 7, 15 and 20, the advances are 7,
    // 8 and 5, and they add up to the full width.
    for (std::size_t i = 0; i < r.text16.size(); ++i) {
        char16_t u = r.text16[i];
        // A low surrogate is the second half of a character whose whole advance went to the first
        // half. It gets 0, which keeps one entry per unit, and the UTF-8 position stays where it
        // is.
        if (u >= 0xDC00 && u <= 0xDFFF) {
            r.args.push_back(0);
            continue;
        }
        // Walk the UTF-8 text one character on.
        if (byte < r.text.size()) {
            unsigned char c = static_cast<unsigned char>(r.text[byte]);
            // The lead byte gives the length: 0x41 takes one byte, 0xC3 two, 0xE2 three and 0xF0
            // four. The min below keeps the prefix inside the text if the last character is cut
            // short.
            byte += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        }
        int now = m.GetTextExtentUtf8(std::string_view(r.text).substr(0, std::min(byte, r.text.size()))).cx;
        r.args.push_back(now - previous);
        previous = now;
    }
    const unsigned align = m_state.textAlign;
    // TA_CENTER includes the TA_RIGHT bit, so centred text has to be ruled out before that bit is
    // tested. Centred text leaves the position alone, right-aligned text moves it left by the full
    // width, and other text moves it right.
    if ((align & TA_UPDATECP) && (align & TA_CENTER) != TA_CENTER)
        m_state.current.x += (align & TA_RIGHT) ? -previous : previous;
    return true;
}

Size RecordingCanvas::GetTextExtentUtf8(std::string_view utf8) {
    return Measure().GetTextExtentUtf8(utf8);
}

bool RecordingCanvas::GetTextMetrics(TextMetrics& tm) {
    return Measure().GetTextMetrics(tm);
}

// The flag tells DrawTextUtf8, reached through the base class, to store the caller's UTF-16 text
// as it came instead of converting it back from UTF-8.
int RecordingCanvas::DrawTextW(std::u16string_view text, Rect& rect, unsigned format) {
    m_pendingText16 = std::u16string(text);
    m_inDrawText = true;
    int result = Canvas::DrawTextW(text, rect, format);
    m_inDrawText = false;
    return result;
}

// The DrawText record is added first so that it stands ahead of the text outputs the base class
// makes. Those outputs can grow m_records, so the record is found again by index rather than
// through a reference kept from Add.
int RecordingCanvas::DrawTextUtf8(std::string_view utf8, Rect& rect, unsigned format) {
    const std::size_t at = m_records.size();
    Add(DrawRecord::Op::DrawText);
    // Taken before the base call, which receives rect by reference and may change it.
    const Rect before = ToDevice(rect);
    int result = Canvas::DrawTextUtf8(utf8, rect, format);
    DrawRecord& r = m_records[at];
    r.rect = before;
    r.text = std::string(utf8);
    r.text16 = m_inDrawText ? m_pendingText16 : Utf8ToUtf16(utf8);
    r.args = {static_cast<long long>(format), result};
    return result;
}

// The record holds a Bitmap of its own made from src, so it does not depend on the caller's object
// staying alive, and copies of the record share it. The last argument is the raster operation, the
// transparent colour or the alpha, depending on op.
bool RecordingCanvas::Blit(DrawRecord::Op op, int x, int y, int w, int h, const Bitmap& src, int sx, int sy,
                           int sw, int sh, long long extra) {
    DrawRecord& r = Add(op);
    r.rect = ToDevice(Rect{x, y, x + w, y + h});
    r.bitmap = std::make_shared<const Bitmap>(src);
    r.args = {sx, sy, sw, sh, extra};
    return true;
}

bool RecordingCanvas::BitBlt(int x, int y, int w, int h, const Bitmap& src, int sx, int sy,
                             std::uint32_t rop) {
    // There is no scaling here, so the source size is the destination size.
    return Blit(DrawRecord::Op::BitBlt, x, y, w, h, src, sx, sy, w, h, rop);
}
bool RecordingCanvas::StretchBlt(int x, int y, int w, int h, const Bitmap& src, int sx, int sy, int sw,
                                 int sh, std::uint32_t rop) {
    return Blit(DrawRecord::Op::StretchBlt, x, y, w, h, src, sx, sy, sw, sh, rop);
}
bool RecordingCanvas::TransparentBlt(int x, int y, int w, int h, const Bitmap& src, int sx, int sy, int sw,
                                     int sh, COLORREF transparent) {
    return Blit(DrawRecord::Op::TransparentBlt, x, y, w, h, src, sx, sy, sw, sh, transparent);
}
bool RecordingCanvas::AlphaBlend(int x, int y, int w, int h, const Bitmap& src, int sx, int sy, int sw,
                                 int sh, int alpha) {
    return Blit(DrawRecord::Op::AlphaBlend, x, y, w, h, src, sx, sy, sw, sh, alpha);
}

bool RecordingCanvas::GradientFillV(const Rect& rc, COLORREF top, COLORREF bottom) {
    DrawRecord& r = Add(DrawRecord::Op::GradientFill);
    r.rect = ToDevice(rc);
    r.args = {static_cast<long long>(top), static_cast<long long>(bottom)};
    return true;
}

// Stores the complete clip rather than the change, so Replay can set it without knowing the clips
// before it.
void RecordingCanvas::OnClipChanged() {
    DrawRecord& r = Add(DrawRecord::Op::Clip);
    r.clip = m_state.clip;
}

// Sets the full state ahead of each record, so no record relies on what an earlier one left
// selected. The target's own state is saved first and put back at the end.
void RecordingCanvas::Replay(Canvas& t) const {
    using Op = DrawRecord::Op;
    const int saved = t.SaveDC();
    // The records are already in device units; an origin left on the target would shift them a
    // second time.
    t.SetViewportOrg(0, 0);
    for (const DrawRecord& r : m_records) {
        t.SelectPen(r.pen);
        t.SelectBrush(r.brush);
        t.SelectFont(r.font);
        t.SetTextColor(r.textColor);
        t.SetBkColor(r.bkColor);
        t.SetBkMode(r.bkMode);
        t.SetROP2(r.rop2);
        t.SetTextAlign(r.textAlign);
        t.SetPolyFillMode(r.polyFillMode);
        const Rect& b = r.rect;
        // A missing argument reads as 0, so a short record does not index past the end.
        auto arg = [&](std::size_t i) { return i < r.args.size() ? r.args[i] : 0; };
        switch (r.op) {
        case Op::Polyline:
            t.Polyline(r.points.data(), static_cast<int>(r.points.size()));
            break;
        case Op::Polygon:
            t.Polygon(r.points.data(), static_cast<int>(r.points.size()));
            break;
        case Op::Rectangle:
            t.Rectangle(b.left, b.top, b.right, b.bottom);
            break;
        case Op::RoundRect:
            t.RoundRect(b.left, b.top, b.right, b.bottom, static_cast<int>(arg(0)), static_cast<int>(arg(1)));
            break;
        case Op::Ellipse:
            t.Ellipse(b.left, b.top, b.right, b.bottom);
            break;
        case Op::Arc:
        case Op::Pie:
        case Op::Chord: {
            Point p1 = r.points.size() > 0 ? r.points[0] : Point{};
            Point p2 = r.points.size() > 1 ? r.points[1] : Point{};
            if (r.op == Op::Arc)
                t.Arc(b.left, b.top, b.right, b.bottom, p1.x, p1.y, p2.x, p2.y);
            else if (r.op == Op::Pie)
                t.Pie(b.left, b.top, b.right, b.bottom, p1.x, p1.y, p2.x, p2.y);
            else
                t.Chord(b.left, b.top, b.right, b.bottom, p1.x, p1.y, p2.x, p2.y);
            break;
        }
        case Op::FillRect:
            t.FillRect(b, r.brush);
            break;
        case Op::PatBlt:
            t.PatBlt(b.left, b.top, b.Width(), b.Height(), static_cast<std::uint32_t>(arg(0)));
            break;
        case Op::SetPixel:
            if (!r.points.empty()) t.SetPixel(r.points[0].x, r.points[0].y, static_cast<COLORREF>(arg(0)));
            break;
        case Op::TextOut: {
            unsigned options = static_cast<unsigned>(arg(0));
            // The rectangle is passed only when an option uses it, which matches the flags dropped
            // while recording.
            const Rect* rp = (options & (ETO_OPAQUE | ETO_CLIPPED)) ? &b : nullptr;
            if (!r.points.empty()) t.ExtTextOutUtf8(r.points[0].x, r.points[0].y, options, rp, r.text);
            break;
        }
        case Op::DrawText:
            break; // its text outputs follow as their own records
        case Op::BitBlt:
        case Op::StretchBlt:
        case Op::TransparentBlt:
        case Op::AlphaBlend: {
            if (!r.bitmap) break;
            int sx = static_cast<int>(arg(0)), sy = static_cast<int>(arg(1));
            int sw = static_cast<int>(arg(2)), sh = static_cast<int>(arg(3));
            if (r.op == Op::BitBlt)
                t.BitBlt(b.left, b.top, b.Width(), b.Height(), *r.bitmap, sx, sy,
                         static_cast<std::uint32_t>(arg(4)));
            else if (r.op == Op::StretchBlt)
                t.StretchBlt(b.left, b.top, b.Width(), b.Height(), *r.bitmap, sx, sy, sw, sh,
                             static_cast<std::uint32_t>(arg(4)));
            else if (r.op == Op::TransparentBlt)
                t.TransparentBlt(b.left, b.top, b.Width(), b.Height(), *r.bitmap, sx, sy, sw, sh,
                                 static_cast<COLORREF>(arg(4)));
            else
                t.AlphaBlend(b.left, b.top, b.Width(), b.Height(), *r.bitmap, sx, sy, sw, sh,
                             static_cast<int>(arg(4)));
            break;
        }
        case Op::GradientFill:
            t.GradientFillV(b, static_cast<COLORREF>(arg(0)), static_cast<COLORREF>(arg(1)));
            break;
        case Op::Clip:
            // The old clip is removed first, because intersecting can only shrink a clip and the
            // new one may be larger. An empty list therefore leaves the target unclipped.
            t.SelectClipRgn(nullptr);
            for (const auto& g : r.clip)
                t.IntersectClipRgn(g);
            break;
        }
    }
    t.RestoreDC(saved);
}

} // namespace pv::gfx
