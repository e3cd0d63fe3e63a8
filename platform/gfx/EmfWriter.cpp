/*
 * Turns a recorded drawing into the bytes of an Enhanced Metafile and can save them to disk.
 * EncodeEmf writes the header first, replays the records in their order and then finishes, which
 * fills in the totals the header left at zero. Each drawing record is preceded by the colours,
 * modes, pen, brush or font it needs, and the builder remembers what it last wrote so that
 * unchanged settings are not repeated. Everything is appended to one string, and only sizes and
 * totals are patched afterwards.
 */
#include "platform/gfx/EmfWriter.h"

#include <cstring>
#include <optional>

#include "platform/base/FileIO.h"

namespace pv::gfx {

namespace {

// The high bit marks a stock object, so these values cannot collide with the small table indexes
// from AllocHandle, and Release uses that bit to tell them apart.
constexpr std::uint32_t kNullBrush = 0x80000005; // stock objects
constexpr std::uint32_t kNullPen = 0x80000008;
constexpr std::uint32_t kRgnAnd = 1;
constexpr std::uint32_t kRgnCopy = 5;

// Header must run once before any Draw, and Finish once after the last, because Finish patches
// fixed offsets at the start of the output.
class EmfBuilder {
public:
    EmfBuilder(int width, int height, int dpi) : m_width(width), m_height(height), m_dpi(dpi) {}

    void Header(const std::string& description);
    void Draw(const DrawRecord& r);
    std::string Finish();

private:
    // Record framing.
    std::size_t Begin(std::uint32_t type) {
        // Writes the record type and a zero size, and returns where the record starts. The same
        // offset must go to End, which fills the size in. Records cannot nest, so selections have
        // to be written before Begin.
        std::size_t at = m_out.size();
        U32(type);
        U32(0);
        return at;
    }
    void End(std::size_t at) {
        // Metafile records are multiples of four bytes long. The padding counts towards the size,
        // so it has to come before the size is taken.
        while ((m_out.size() - at) % 4)
            m_out += '\0';
        std::uint32_t size = static_cast<std::uint32_t>(m_out.size() - at);
        std::memcpy(m_out.data() + at + 4, &size, 4);
        ++m_records;
    }
    // Writes a record made of 32-bit fields only. The 64-bit list lets signed coordinates and
    // unsigned colours or handles stand together without narrowing; the cast keeps the low 32
    // bits, so -1 becomes 0xFFFFFFFF.
    void Simple(std::uint32_t type, std::initializer_list<std::int64_t> values) {
        std::size_t at = Begin(type);
        for (auto v : values)
            U32(static_cast<std::uint32_t>(v));
        End(at);
    }
    // Low byte first, as the format requires; U32 builds on this and writes its low half first.
    void U16(std::uint32_t v) {
        m_out += static_cast<char>(v & 0xFF);
        m_out += static_cast<char>((v >> 8) & 0xFF);
    }
    void U32(std::uint32_t v) {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    void I32(int v) { U32(static_cast<std::uint32_t>(v)); }
    void F32(float f) {
        std::uint32_t v;
        std::memcpy(&v, &f, 4);
        U32(v);
    }
    void RectL(const Rect& r) {
        I32(r.left);
        I32(r.top);
        I32(r.right);
        I32(r.bottom);
    }
    // Inclusive bounds of a right/bottom-exclusive rectangle.
    void Bounds(const Rect& r0) {
        // (0,0,10,5) becomes (0,0,9,4). An empty rectangle keeps right equal to left and bottom
        // equal to top, so the bounds are not inverted.
        Rect r = r0.Normalized();
        RectL(Rect{r.left, r.top, std::max(r.left, r.right - 1), std::max(r.top, r.bottom - 1)});
    }

    // Returns the lowest free index from 1 up, or a new one at the end; the first call gives 1.
    // The table does not shrink, so its size is the highest number of slots needed, which Finish
    // stores as the handle count.
    std::uint32_t AllocHandle() {
        for (std::size_t i = 1; i < m_used.size(); ++i)
            if (!m_used[i]) {
                m_used[i] = true;
                return static_cast<std::uint32_t>(i);
            }
        m_used.push_back(true);
        if (m_used.size() == 1) m_used.push_back(true);
        return static_cast<std::uint32_t>(m_used.size() - 1);
    }
    // Deletes a created object and frees its index for reuse; a stock object is only forgotten.
    // Call it after the replacement is selected, so that the deleted object is no longer in use
    // during playback.
    void Release(std::optional<std::uint32_t>& h) {
        if (h && !(*h & 0x80000000u)) {
            Simple(EMR_DELETEOBJECT, {*h});
            m_used[*h] = false;
        }
        h.reset();
    }

    void UsePen(const Pen& pen);
    void UseBrush(const Brush& brush);
    void UseFont(const LogFont& font);
    void UseState(const DrawRecord& r);
    void Points(std::uint32_t type16, std::uint32_t type32, const std::vector<Point>& pts);
    void Box(std::uint32_t type, const Rect& r);
    void Blit(const DrawRecord& r);
    void Clip(const DrawRecord& r);
    void Text(const DrawRecord& r);

    int m_width, m_height, m_dpi;
    std::string m_out;
    std::uint32_t m_records = 0;
    std::vector<bool> m_used{true}; // handle 0 is the metafile itself
    // An empty optional means the setting in the metafile is not known, so the next use writes it.
    std::optional<Pen> m_pen;
    std::optional<Brush> m_brush;
    std::optional<LogFont> m_font;
    std::optional<std::uint32_t> m_penHandle, m_brushHandle, m_fontHandle;
    std::optional<COLORREF> m_textColor, m_bkColor;
    std::optional<int> m_bkMode, m_rop2, m_polyFill;
    std::optional<unsigned> m_textAlign;
};

// Writes the header with zeros for the totals. The field order fixes the offsets that Finish
// patches: 48 for the bytes, 52 for the records and 56 for the handles.
void EmfBuilder::Header(const std::string& description) {
    std::u16string desc = Utf8ToUtf16(description);
    // The description ends with two null characters, and both are part of the stored length: three
    // letters give a count of 5.
    desc += u'\0';
    desc += u'\0';
    const int dpi = m_dpi > 0 ? m_dpi : 96;
    // 960 pixels at 96 dpi give 960 * 254 / 960 = 254 mm; the frame below then runs to 25400 - 1 =
    // 25399.
    const int mmW = MulDiv(m_width, 254, dpi * 10), mmH = MulDiv(m_height, 254, dpi * 10);
    std::size_t at = Begin(EMR_HEADER);
    Bounds(Rect{0, 0, std::max(1, m_width), std::max(1, m_height)});
    // Frame in hundredths of a millimetre.
    RectL(Rect{0, 0, MulDiv(m_width, 2540, dpi) - 1, MulDiv(m_height, 2540, dpi) - 1});
    U32(0x464D4520); // " EMF"
    U32(0x00010000);
    U32(0); // total bytes, patched at the end
    U32(0); // record count, patched
    U16(0); // handle count, patched
    U16(0);
    U32(static_cast<std::uint32_t>(desc.size()));
    U32(108); // the description follows the header fields
    U32(0);   // palette entries
    I32(m_width);
    I32(m_height);
    I32(mmW);
    I32(mmH);
    U32(0); // pixel format size
    U32(0); // pixel format offset
    U32(0); // no OpenGL
    I32(mmW * 1000);
    I32(mmH * 1000);
    for (char16_t c : desc)
        U16(c);
    End(at);
}

// Closes the metafile and patches the totals. The end record goes through End first, so that both
// the byte total and the record count include it.
std::string EmfBuilder::Finish() {
    std::size_t at = Begin(EMR_EOF);
    U32(0);  // palette entries
    U32(16); // palette offset
    U32(20); // size of this record
    End(at);
    std::uint32_t bytes = static_cast<std::uint32_t>(m_out.size());
    std::uint16_t handles = static_cast<std::uint16_t>(std::max<std::size_t>(1, m_used.size()));
    std::memcpy(m_out.data() + 48, &bytes, 4);
    std::memcpy(m_out.data() + 52, &m_records, 4);
    std::memcpy(m_out.data() + 56, &handles, 2);
    return m_out;
}

// Selects the pen unless it is already current. The new pen gets its index while the old one still
// holds its own, and the old one is deleted only after the switch; two pens in turn therefore use
// indexes 1 and 2 if no other object holds them.
void EmfBuilder::UsePen(const Pen& pen) {
    if (m_pen && *m_pen == pen) return;
    std::optional<std::uint32_t> old = m_penHandle;
    if (pen.IsNull()) {
        Simple(EMR_SELECTOBJECT, {kNullPen});
        m_penHandle = kNullPen;
    } else {
        std::uint32_t h = AllocHandle();
        // The pen width is a point in this record, of which only x counts; hence the 0 after it.
        Simple(EMR_CREATEPEN, {h, pen.style, pen.width, 0, pen.color});
        Simple(EMR_SELECTOBJECT, {h});
        m_penHandle = h;
    }
    Release(old);
    m_pen = pen;
}

void EmfBuilder::UseBrush(const Brush& brush) {
    if (m_brush && *m_brush == brush) return;
    std::optional<std::uint32_t> old = m_brushHandle;
    if (brush.IsNull()) {
        Simple(EMR_SELECTOBJECT, {kNullBrush});
        m_brushHandle = kNullBrush;
    } else {
        std::uint32_t h = AllocHandle();
        // The hatch field has a meaning only for hatched brushes, so other styles get 0.
        Simple(EMR_CREATEBRUSHINDIRECT,
               {h, brush.style, brush.color, brush.style == BS_HATCHED ? brush.hatch : 0});
        Simple(EMR_SELECTOBJECT, {h});
        m_brushHandle = h;
    }
    Release(old);
    m_brush = brush;
}

// Works like UsePen, but without a stock case: each change of font creates an object. The fields
// follow the order of LOGFONTW, five 32-bit numbers, eight single bytes and 32 UTF-16 units of
// face name.
void EmfBuilder::UseFont(const LogFont& f) {
    if (m_font && *m_font == f) return;
    std::optional<std::uint32_t> old = m_fontHandle;
    std::uint32_t h = AllocHandle();
    std::size_t at = Begin(EMR_EXTCREATEFONTINDIRECTW);
    U32(h);
    I32(f.height);
    I32(f.width);
    I32(f.escapement);
    I32(f.orientation);
    I32(f.weight);
    m_out += static_cast<char>(f.italic);
    m_out += static_cast<char>(f.underline);
    m_out += static_cast<char>(f.strikeOut);
    m_out += static_cast<char>(f.charSet);
    m_out += static_cast<char>(f.outPrecision);
    m_out += static_cast<char>(f.clipPrecision);
    m_out += static_cast<char>(f.quality);
    m_out += static_cast<char>(f.pitchAndFamily);
    std::u16string face = Utf8ToUtf16(f.faceName);
    // Cuts a long name and fills a short one with zeros; the last unit is always 0, so the name
    // stays terminated. A five-letter name is followed by 27 zeros.
    face.resize(31);
    for (int i = 0; i < 32; ++i)
        U16(i < 31 ? face[static_cast<std::size_t>(i)] : 0);
    End(at);
    Simple(EMR_SELECTOBJECT, {h});
    m_fontHandle = h;
    Release(old);
    m_font = f;
}

// Writes only the settings that differ from the last ones written. An empty optional differs from
// every value, so the first call writes all six.
void EmfBuilder::UseState(const DrawRecord& r) {
    if (m_textColor != r.textColor) Simple(EMR_SETTEXTCOLOR, {r.textColor});
    if (m_bkColor != r.bkColor) Simple(EMR_SETBKCOLOR, {r.bkColor});
    if (m_bkMode != r.bkMode) Simple(EMR_SETBKMODE, {r.bkMode});
    if (m_rop2 != r.rop2) Simple(EMR_SETROP2, {r.rop2});
    if (m_textAlign != r.textAlign) Simple(EMR_SETTEXTALIGN, {r.textAlign});
    if (m_polyFill != r.polyFillMode) Simple(EMR_SETPOLYFILLMODE, {r.polyFillMode});
    m_textColor = r.textColor;
    m_bkColor = r.bkColor;
    m_bkMode = r.bkMode;
    m_rop2 = r.rop2;
    m_textAlign = r.textAlign;
    m_polyFill = r.polyFillMode;
}

// Writes the points in the compact 16-bit form if every coordinate fits, else all in the 32-bit
// form; a single 32768 switches the whole record. The list must not be empty, since the bounds
// start from its first point. These bounds come from the points themselves and are already
// inclusive, so Bounds is not used.
void EmfBuilder::Points(std::uint32_t type16, std::uint32_t type32, const std::vector<Point>& pts) {
    bool small = true;
    Rect b{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
    for (const auto& p : pts) {
        small = small && p.x >= -32768 && p.x <= 32767 && p.y >= -32768 && p.y <= 32767;
        b.left = std::min(b.left, p.x);
        b.top = std::min(b.top, p.y);
        b.right = std::max(b.right, p.x);
        b.bottom = std::max(b.bottom, p.y);
    }
    std::size_t at = Begin(small ? type16 : type32);
    RectL(b);
    U32(static_cast<std::uint32_t>(pts.size()));
    for (const auto& p : pts) {
        if (small) {
            // The cast keeps the two's complement bits, so -1 is stored as 0xFFFF and read back as
            // -1.
            U16(static_cast<std::uint16_t>(p.x));
            U16(static_cast<std::uint16_t>(p.y));
        } else {
            I32(p.x);
            I32(p.y);
        }
    }
    End(at);
}

void EmfBuilder::Box(std::uint32_t type, const Rect& r) {
    std::size_t at = Begin(type);
    RectL(r);
    End(at);
}

// Writes one text output. The first of r.args holds the options and the following ones the advance
// of each UTF-16 unit; the reference point is the first of r.points, or the origin if there is
// none.
void EmfBuilder::Text(const DrawRecord& r) {
    UseState(r);
    UseFont(r.font);
    const std::u16string& s = r.text16;
    const std::uint32_t n = static_cast<std::uint32_t>(s.size());
    const std::uint32_t options = r.args.empty() ? 0 : static_cast<std::uint32_t>(r.args[0]);
    const Point p = r.points.empty() ? Point{} : r.points[0];
    int width = 0;
    for (std::size_t i = 1; i < r.args.size(); ++i)
        width += static_cast<int>(r.args[i]);
    // The string is padded to four bytes so that the advances start aligned. Three characters take
    // 6 bytes, rounded to 8, which puts the advances at 76 + 8 = 84.
    const std::uint32_t stringBytes = (n * 2 + 3) & ~3u;
    const std::uint32_t offString = 76, offDx = offString + stringBytes;
    std::size_t at = Begin(EMR_EXTTEXTOUTW);
    // An estimate from the summed advances and the font height. The height may be negative in a
    // LogFont, hence the absolute value, and each side is at least 1.
    Bounds(Rect{p.x, p.y, p.x + std::max(1, width), p.y + std::max(1, std::abs(r.font.height))});
    U32(1); // GM_COMPATIBLE
    F32(0);
    F32(0);
    I32(p.x);
    I32(p.y);
    U32(n);
    U32(offString);
    U32(options);
    RectL(r.rect);
    U32(offDx);
    for (char16_t c : s)
        U16(c);
    while ((m_out.size() - at) < offDx)
        m_out += '\0';
    // The record needs exactly one advance per unit, so missing ones are written as 0 and surplus
    // ones are left out.
    for (std::uint32_t i = 0; i < n; ++i)
        I32(i + 1 < r.args.size() ? static_cast<int>(r.args[i + 1]) : 0);
    End(at);
}

// Writes a picture with its pixels inside the record. Plain copies are stored as stretched ones,
// and the transparent and blended forms share the same layout; only the type and the field after
// the destination differ. Draw has already made sure that the bitmap exists and is not empty.
void EmfBuilder::Blit(const DrawRecord& r) {
    using Op = DrawRecord::Op;
    UseState(r);
    UseBrush(r.brush);
    const Bitmap& src = *r.bitmap;
    auto arg = [&](std::size_t i) { return i < r.args.size() ? r.args[i] : 0; };
    const int sx = static_cast<int>(arg(0)), sy = static_cast<int>(arg(1));
    const int sw = static_cast<int>(arg(2)), sh = static_cast<int>(arg(3));
    std::uint32_t type = EMR_STRETCHBLT, rop = static_cast<std::uint32_t>(arg(4));
    if (r.op == Op::TransparentBlt) type = EMR_TRANSPARENTBLT;
    if (r.op == Op::AlphaBlend) {
        type = EMR_ALPHABLEND;
        // This field is a blend function here, with the constant alpha in its third byte: 128
        // becomes 0x00800000. The zero bytes mean source over destination without per-pixel alpha.
        rop = static_cast<std::uint32_t>(std::clamp<long long>(arg(4), 0, 255)) << 16;
    }
    const int w = src.Width(), h = src.Height();
    // Rows of a DIB are multiples of four bytes: a width of 5 needs 15 bytes and is stored in 16,
    // with the last one added after the pixels.
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(w) * 3 + 3) & ~3u;
    const std::uint32_t bitsBytes = rowBytes * static_cast<std::uint32_t>(h);
    std::size_t at = Begin(type);
    Bounds(r.rect);
    I32(r.rect.left);
    I32(r.rect.top);
    I32(r.rect.Width());
    I32(r.rect.Height());
    U32(rop);
    I32(sx);
    I32(sy);
    // The identity transform, so source coordinates are used as they are.
    for (float f : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f})
        F32(f);
    U32(r.bkColor);
    U32(0); // DIB_RGB_COLORS
    // Offsets and sizes of the two parts that follow: the fixed fields end at 108, the 40-byte
    // bitmap header comes next, and the pixels start at 108 + 40 = 148.
    U32(108);
    U32(40);
    U32(148);
    U32(bitsBytes);
    I32(sw);
    I32(sh);
    // BITMAPINFOHEADER, then 24-bit rows bottom-up. A monochrome picture is
    // written in the text and background colours it would be drawn in.
    U32(40);
    I32(w);
    I32(h);
    U16(1);
    U16(24);
    U32(0);
    U32(bitsBytes);
    U32(3780);
    U32(3780);
    U32(0);
    U32(0);
    const std::uint32_t fg = Bitmap::ToNative(r.textColor), bg = Bitmap::ToNative(r.bkColor);
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            // The top byte is masked off so that it cannot disturb the comparison with white on
            // the next line.
            std::uint32_t p = src.Data()[static_cast<std::size_t>(y) * w + x] & 0xFFFFFF;
            if (src.IsMonochrome()) p = p == 0xFFFFFF ? bg : fg;
            m_out += static_cast<char>(p & 0xFF);
            m_out += static_cast<char>((p >> 8) & 0xFF);
            m_out += static_cast<char>((p >> 16) & 0xFF);
        }
        m_out.append(rowBytes - static_cast<std::uint32_t>(w) * 3, '\0');
    }
    End(at);
}

void EmfBuilder::Clip(const DrawRecord& r) {
    // A copy with no region data removes the clip. Each region is then intersected with what is
    // left, so the result does not depend on earlier clips, and an empty list leaves the drawing
    // unclipped.
    Simple(EMR_EXTSELECTCLIPRGN, {0, kRgnCopy});
    for (const Region& g : r.clip) {
        const auto& polys = g.Polygons();
        // Recognises one upright rectangle whose first edge is horizontal, such as (0,0), (10,0),
        // (10,5), (0,5), and writes it as a short record. Any other shape, even a rectangle listed
        // from a vertical edge, takes the path below.
        if (polys.size() == 1 && polys[0].size() == 4 && polys[0][0].y == polys[0][1].y &&
            polys[0][1].x == polys[0][2].x && polys[0][2].y == polys[0][3].y &&
            polys[0][3].x == polys[0][0].x) {
            Rect b = g.Bounds();
            Simple(EMR_INTERSECTCLIPRECT, {b.left, b.top, b.right, b.bottom});
            continue;
        }
        Simple(EMR_SETPOLYFILLMODE, {g.EvenOdd() ? ALTERNATE : WINDING});
        // The fill mode was just written without UseState, so the remembered value no longer
        // holds. Forgetting it makes the next UseState write the drawing's own mode again.
        m_polyFill.reset();
        Simple(EMR_BEGINPATH, {});
        // Inside the path the polygons are collected instead of drawn, so no pen or brush is
        // needed. They share one path so that the fill mode can decide over holes and overlaps.
        // Empty ones are skipped because Points needs a first point.
        for (const auto& poly : polys)
            if (!poly.empty()) Points(EMR_POLYGON16, EMR_POLYGON, poly);
        Simple(EMR_ENDPATH, {});
        Simple(EMR_SELECTCLIPPATH, {kRgnAnd});
    }
}

// Writes one recorded operation. Settings and objects go out before the figure, since playback
// applies records strictly in order.
void EmfBuilder::Draw(const DrawRecord& r) {
    using Op = DrawRecord::Op;
    switch (r.op) {
    case Op::Polyline:
        UseState(r);
        UsePen(r.pen);
        Points(EMR_POLYLINE16, EMR_POLYLINE, r.points);
        break;
    case Op::Polygon:
        UseState(r);
        UsePen(r.pen);
        UseBrush(r.brush);
        Points(EMR_POLYGON16, EMR_POLYGON, r.points);
        break;
    case Op::Rectangle:
    case Op::Ellipse:
    case Op::RoundRect:
        UseState(r);
        UsePen(r.pen);
        UseBrush(r.brush);
        if (r.op == Op::RoundRect) {
            std::size_t at = Begin(EMR_ROUNDRECT);
            RectL(r.rect);
            I32(r.args.size() > 0 ? static_cast<int>(r.args[0]) : 0);
            I32(r.args.size() > 1 ? static_cast<int>(r.args[1]) : 0);
            End(at);
        } else {
            Box(r.op == Op::Rectangle ? EMR_RECTANGLE : EMR_ELLIPSE, r.rect);
        }
        break;
    case Op::Arc:
    case Op::Pie:
    case Op::Chord: {
        UseState(r);
        UsePen(r.pen);
        UseBrush(r.brush);
        std::size_t at = Begin(r.op == Op::Arc ? EMR_ARC : r.op == Op::Pie ? EMR_PIE : EMR_CHORD);
        RectL(r.rect);
        // The start and end radials; a missing point is written as (0,0) to keep the record at its
        // full length.
        for (std::size_t i = 0; i < 2; ++i) {
            Point p = i < r.points.size() ? r.points[i] : Point{};
            I32(p.x);
            I32(p.y);
        }
        End(at);
        break;
    }
    case Op::FillRect: {
        // A filled rectangle without a pen, one unit larger to make up for the missing frame.
        DrawRecord copy = r;
        // A fill replaces the pixels whatever raster mode is selected. The change is made on a
        // copy, and UseState remembers it, so the next figure with another mode writes that mode
        // again.
        copy.rop2 = R2_COPYPEN;
        UseState(copy);
        UsePen(Pen::Null());
        UseBrush(r.brush);
        // Normalizing first makes sure that the extra unit enlarges the rectangle: (0,0,10,5) is
        // written as (0,0,11,6).
        Rect b = r.rect.Normalized();
        Box(EMR_RECTANGLE, Rect{b.left, b.top, b.right + 1, b.bottom + 1});
        break;
    }
    case Op::PatBlt: {
        UseState(r);
        UseBrush(r.brush);
        std::size_t at = Begin(EMR_BITBLT);
        Bounds(r.rect);
        I32(r.rect.left);
        I32(r.rect.top);
        I32(r.rect.Width());
        I32(r.rect.Height());
        U32(r.args.empty() ? PATCOPY : static_cast<std::uint32_t>(r.args[0]));
        I32(0);
        I32(0);
        for (float f : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f})
            F32(f);
        // Background colour, colour usage, and the offsets and sizes of header and pixels. All
        // zero, they tell the player that the operation uses only brush and destination.
        for (int i = 0; i < 6; ++i)
            U32(0); // no source
        End(at);
        break;
    }
    case Op::SetPixel:
        if (!r.points.empty())
            Simple(EMR_SETPIXELV, {r.points[0].x, r.points[0].y, r.args.empty() ? 0 : r.args[0]});
        break;
    case Op::TextOut:
        Text(r);
        break;
    case Op::DrawText:
        break; // written as the text outputs that follow it
    case Op::BitBlt:
    case Op::StretchBlt:
    case Op::TransparentBlt:
    case Op::AlphaBlend:
        // Blit reads through the bitmap pointer, so a missing or empty picture writes nothing.
        if (r.bitmap && !r.bitmap->IsEmpty()) Blit(r);
        break;
    case Op::GradientFill: {
        const COLORREF top = r.args.size() > 0 ? static_cast<COLORREF>(r.args[0]) : 0;
        const COLORREF bottom = r.args.size() > 1 ? static_cast<COLORREF>(r.args[1]) : 0;
        std::size_t at = Begin(EMR_GRADIENTFILL);
        Bounds(r.rect);
        U32(2); // vertices
        U32(1); // one rectangle
        U32(1); // GRADIENT_FILL_RECT_V
        // Two opposite corners carry the colours: the upper left the top one, the lower right the
        // bottom one.
        for (int i = 0; i < 2; ++i) {
            COLORREF c = i == 0 ? top : bottom;
            I32(i == 0 ? r.rect.left : r.rect.right);
            I32(i == 0 ? r.rect.top : r.rect.bottom);
            // Vertex colours have 16 bits per channel with the value in the high byte, so 255
            // becomes 0xFF00.
            U16(static_cast<std::uint32_t>(GetRValue(c)) << 8);
            U16(static_cast<std::uint32_t>(GetGValue(c)) << 8);
            U16(static_cast<std::uint32_t>(GetBValue(c)) << 8);
            U16(0);
        }
        // The rectangle names its two corners by their index in the vertex list.
        U32(0);
        U32(1);
        End(at);
        break;
    }
    case Op::Clip:
        Clip(r);
        break;
    }
}

} // namespace

// Takes size and resolution from the canvas itself; the horizontal resolution serves for both
// directions.
std::string EncodeEmf(const RecordingCanvas& drawing, const std::string& description) {
    EmfBuilder b(drawing.GetDeviceCaps(HORZRES), drawing.GetDeviceCaps(VERTRES),
                 drawing.GetDeviceCaps(LOGPIXELSX));
    b.Header(description);
    for (const DrawRecord& r : drawing.Records())
        b.Draw(r);
    return b.Finish();
}

// Encodes the whole picture in memory before the file is written; the result and any error text
// come from SaveFileAtomic.
bool WriteEmf(const RecordingCanvas& drawing, const std::string& path, const std::string& description,
              std::string* error) {
    return SaveFileAtomic(path, EncodeEmf(drawing, description), error);
}

} // namespace pv::gfx
