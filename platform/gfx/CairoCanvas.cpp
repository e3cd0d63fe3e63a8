#include "platform/gfx/CairoCanvas.h"

#include "platform/gfx/LineWalk.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <string>
#include <unordered_map>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/gfx/FontMap.h"

namespace pv::gfx {

namespace {

// Binary raster operation: bit (P << 1 | D) of (rop - 1) gives the result.
std::uint32_t Rop2(int rop, std::uint32_t p, std::uint32_t d) {
    unsigned t = static_cast<unsigned>(rop - 1);
    std::uint32_t r = 0;
    if (t & 1) r |= ~p & ~d;
    if (t & 2) r |= ~p & d;
    if (t & 4) r |= p & ~d;
    if (t & 8) r |= p & d;
    return r & 0xFFFFFF;
}

// Ternary raster operation: bit (P << 2 | S << 1 | D) of the code's truth table.
std::uint32_t Rop3(std::uint32_t rop, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
    unsigned t = (rop >> 16) & 0xFF;
    std::uint32_t r = 0;
    for (unsigned i = 0; i < 8; ++i) {
        if (!(t & (1u << i))) continue;
        std::uint32_t term = ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
        r |= term;
    }
    return r & 0xFFFFFF;
}

// Stores `n` copies of a pixel word; long runs through the C library's
// vector fill of 32-bit words (as fast as Cairo's own fill of a rectangle).
void StoreWords(std::uint32_t* p, std::size_t n, std::uint32_t v) {
    static_assert(sizeof(wchar_t) == sizeof(std::uint32_t), "wchar_t is a 32-bit word");
    if (n >= 32) {
        wchar_t w;
        std::memcpy(&w, &v, sizeof w);
        std::wmemset(reinterpret_cast<wchar_t*>(p), w, n);
        return;
    }
    for (std::size_t k = 0; k < n; ++k)
        p[k] = v;
}

// Stores `n` copies of a pixel word down one column, `stride` words apart
// (a line's upright runs), four a step.
void StoreColumnWords(std::uint32_t* p, int n, std::size_t stride, std::uint32_t v) {
    for (; n >= 4; n -= 4, p += 4 * stride) {
        p[0] = v;
        p[stride] = v;
        p[2 * stride] = v;
        p[3 * stride] = v;
    }
    for (; n > 0; --n, p += stride)
        *p = v;
}

bool UsesSource(std::uint32_t rop) {
    unsigned t = (rop >> 16) & 0xFF;
    return ((t >> 2) & 0x33) != (t & 0x33);
}
bool UsesPattern(std::uint32_t rop) {
    unsigned t = (rop >> 16) & 0xFF;
    return ((t >> 4) & 0x0F) != (t & 0x0F);
}

bool HatchBit(int hatch, int x, int y) {
    int u = x & 7, v = y & 7;
    switch (hatch) {
    case HS_HORIZONTAL:
        return v == 7;
    case HS_VERTICAL:
        return u == 7;
    case HS_FDIAGONAL:
        return u == v;
    case HS_BDIAGONAL:
        return u + v == 7;
    case HS_CROSS:
        return u == 7 || v == 7;
    case HS_DIAGCROSS:
        return u == v || u + v == 7;
    default:
        return false;
    }
}

// Cosmetic pen styles: lengths of on and off runs in pixels.
const std::vector<int>& DashRuns(int style) {
    static const std::vector<int> solid{}, dash{18, 6}, dot{3, 3}, dashDot{9, 6, 3, 6},
        dashDotDot{9, 3, 3, 3, 3, 3};
    switch (style) {
    case PS_DASH:
        return dash;
    case PS_DOT:
        return dot;
    case PS_DASHDOT:
        return dashDot;
    case PS_DASHDOTDOT:
        return dashDotDot;
    default:
        return solid;
    }
}

Rect BoundsOf(const Point* pts, int n, int grow) {
    Rect b{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
    for (int i = 1; i < n; ++i) {
        b.left = std::min(b.left, pts[i].x);
        b.top = std::min(b.top, pts[i].y);
        b.right = std::max(b.right, pts[i].x);
        b.bottom = std::max(b.bottom, pts[i].y);
    }
    b.Inflate(grow + 1, grow + 1);
    return b;
}

std::string FontKey(const LogFont& lf) {
    return lf.faceName + "|" + std::to_string(lf.height) + "|" + std::to_string(lf.weight) + "|" +
           (lf.italic ? "i" : "") + (lf.underline ? "u" : "") + (lf.strikeOut ? "s" : "") + "|" +
           std::to_string(lf.quality);
}

// Whether every point lies inside `box` (its right and bottom edges outside).
// A line of thousands of points is checked two points a step: a coordinate
// before the box's edge wraps to a large unsigned offset from it.
bool AllPointsInside(const Point* dev, int count, const Rect& box) {
    if (box.right <= box.left || box.bottom <= box.top) return false;
    const unsigned width = static_cast<unsigned>(box.right) - static_cast<unsigned>(box.left);
    const unsigned height = static_cast<unsigned>(box.bottom) - static_cast<unsigned>(box.top);
    int i = 0;
#if defined(__SSE2__)
    // unsigned a < b as signed (a ^ INT_MIN) < (b ^ INT_MIN)
    const __m128i bias = _mm_set1_epi32(INT_MIN);
    const __m128i origin = _mm_setr_epi32(box.left, box.top, box.left, box.top);
    const __m128i limit = _mm_xor_si128(_mm_setr_epi32(static_cast<int>(width), static_cast<int>(height),
                                                       static_cast<int>(width), static_cast<int>(height)),
                                        bias);
    static_assert(sizeof(Point) == 2 * sizeof(int), "two points a 16-byte load");
    __m128i inside = _mm_set1_epi32(-1);
    for (; i + 2 <= count; i += 2) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dev + i));
        inside = _mm_and_si128(inside, _mm_cmpgt_epi32(limit, _mm_xor_si128(_mm_sub_epi32(p, origin), bias)));
    }
    if (_mm_movemask_epi8(inside) != 0xFFFF) return false;
#endif
    for (; i < count; ++i)
        if (static_cast<unsigned>(dev[i].x) - static_cast<unsigned>(box.left) >= width ||
            static_cast<unsigned>(dev[i].y) - static_cast<unsigned>(box.top) >= height)
            return false;
    return true;
}

} // namespace

struct CairoCanvas::FontEntry {
    PangoFontDescription* desc = nullptr;
    PangoAttrList* attrs = nullptr;
    TextMetrics tm;
    // The laid-out texts of this font, by their bytes: a window that paints
    // the same labels frame after frame (the tickers, the monitors) measures
    // and shapes each once. Emptied whole when it reaches kMaxLayouts: a
    // quote monitor of 500 cells shows about 2,000 texts a paint, and its
    // blink steps paint the same ones again (a short text's layout is about
    // a kilobyte).
    static constexpr std::size_t kMaxLayouts = 4096;
    std::unordered_map<std::string, PangoLayout*> layouts;
    void DropLayouts() {
        for (auto& [text, layout] : layouts) g_object_unref(layout);
        layouts.clear();
    }
    ~FontEntry() {
        DropLayouts();
        if (desc) pango_font_description_free(desc);
        if (attrs) pango_attr_list_unref(attrs);
    }
};

CairoCanvas::CairoCanvas(cairo_t* cr, int width, int height, int dpiX, int dpiY, Bitmap* target,
                         int technology, bool monochrome)
    : m_cr(cr), m_width(width), m_height(height), m_dpiX(dpiX), m_dpiY(dpiY), m_target(target),
      m_technology(technology), m_monochrome(monochrome || (target && target->IsMonochrome())) {
    if (Exact()) cairo_set_antialias(m_cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_ROUND);
    m_pango = pango_cairo_create_context(m_cr);
    // Text is measured and laid out in the canvas's device units. The cairo
    // context may carry a scale to its surface (a printer's or a PDF's points
    // from the page's dots); Pango would take that scale for its own, and its
    // font metrics would then come out in another scale than the layouts it
    // draws (at 300 dots an inch on points, about four times the drawn height).
    pango_context_set_matrix(m_pango, nullptr);
    cairo_font_options_t* fo = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_ON);
    cairo_font_options_set_antialias(fo, Mono() ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(m_pango, fo);
    cairo_font_options_destroy(fo);
    pango_cairo_context_set_resolution(m_pango, 72.0);
}

CairoCanvas::~CairoCanvas() {
    m_fonts.clear();
    if (m_pango) g_object_unref(m_pango);
    cairo_destroy(m_cr);
}

COLORREF CairoCanvas::Dev(COLORREF c) const {
    return Mono() ? Bitmap::ToMonochrome(c) : (c & 0xFFFFFF);
}

int CairoCanvas::GetDeviceCaps(int index) const {
    return StandardDeviceCaps(index, m_deviceWidth > 0 ? m_deviceWidth : m_width,
                              m_deviceHeight > 0 ? m_deviceHeight : m_height, m_dpiX, m_dpiY, Mono(), m_technology);
}

// ---------------------------------------------------------------- pixels

void CairoCanvas::BeginPixels() {
    cairo_surface_flush(cairo_get_target(m_cr));
}
void CairoCanvas::EndPixels() {
    cairo_surface_mark_dirty(cairo_get_target(m_cr));
}

inline bool CairoCanvas::ClipAllows(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return false;
    if (m_clipIsRect) return x >= m_clipRect.left && x < m_clipRect.right && y >= m_clipRect.top && y < m_clipRect.bottom;
    return m_clipMask.empty() || m_clipMask[static_cast<std::size_t>(y) * m_width + x];
}

inline void CairoCanvas::PutPixel(int x, int y, std::uint32_t color, int rop2) {
    if (!ClipAllows(x, y)) return;
    std::uint32_t& px = m_target->Data()[static_cast<std::size_t>(y) * m_width + x];
    px = rop2 == R2_COPYPEN ? color & 0xFFFFFF : Rop2(rop2, color, px & 0xFFFFFF);
}

std::uint32_t CairoCanvas::BrushPixel(const Brush& b, int x, int y, bool& draw) const {
    draw = true;
    if (b.style == BS_HATCHED && !HatchBit(b.hatch, x, y)) {
        if (m_state.bkMode != OPAQUE) draw = false;
        return Bitmap::ToNative(Dev(m_state.bkColor));
    }
    return Bitmap::ToNative(Dev(b.color));
}

std::vector<std::uint8_t> CairoCanvas::RenderMask(const Rect& bounds, const PathFn& draw) const {
    cairo_surface_t* m = cairo_image_surface_create(CAIRO_FORMAT_A8, bounds.Width(), bounds.Height());
    cairo_t* c = cairo_create(m);
    cairo_set_antialias(c, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
    cairo_translate(c, -bounds.left, -bounds.top);
    cairo_set_source_rgba(c, 0, 0, 0, 1);
    draw(c);
    cairo_destroy(c);
    cairo_surface_flush(m);
    const unsigned char* d = cairo_image_surface_get_data(m);
    const int stride = cairo_image_surface_get_stride(m);
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(bounds.Width()) * bounds.Height());
    for (int y = 0; y < bounds.Height(); ++y)
        for (int x = 0; x < bounds.Width(); ++x)
            mask[static_cast<std::size_t>(y) * bounds.Width() + x] = d[y * stride + x] >= 128;
    cairo_surface_destroy(m);
    return mask;
}

void CairoCanvas::MaskPass(const Rect& bounds0, const PathFn& draw,
                           const std::function<bool(int, int, std::uint32_t&)>& source, int rop2) {
    Rect bounds = bounds0.Intersect(Rect{0, 0, m_width, m_height});
    if (bounds.IsEmpty()) return;
    const std::vector<std::uint8_t> mask = RenderMask(bounds, draw);
    BeginPixels();
    for (int y = bounds.top; y < bounds.bottom; ++y)
        for (int x = bounds.left; x < bounds.right; ++x) {
            if (!mask[static_cast<std::size_t>(y - bounds.top) * bounds.Width() + (x - bounds.left)])
                continue;
            std::uint32_t color;
            if (source(x, y, color)) PutPixel(x, y, color, rop2);
        }
    EndPixels();
}

void CairoCanvas::SetSource(COLORREF c) {
    c = Dev(c);
    cairo_set_source_rgb(m_cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

void CairoCanvas::SetBrushSource(const Brush& b) {
    if (b.style != BS_HATCHED) {
        SetSource(b.color);
        return;
    }
    // An 8 x 8 tile anchored at the device origin.
    cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    cairo_surface_flush(tile);
    unsigned char* d = cairo_image_surface_get_data(tile);
    int stride = cairo_image_surface_get_stride(tile);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            bool draw;
            std::uint32_t p = BrushPixel(b, x, y, draw);
            *reinterpret_cast<std::uint32_t*>(d + y * stride + x * 4) = draw ? (0xFF000000u | p) : 0u;
        }
    cairo_surface_mark_dirty(tile);
    cairo_pattern_t* pat = cairo_pattern_create_for_surface(tile);
    cairo_pattern_set_extend(pat, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pat, CAIRO_FILTER_NEAREST);
    cairo_set_source(m_cr, pat);
    cairo_pattern_destroy(pat);
    cairo_surface_destroy(tile);
}

// ---------------------------------------------------------------- shapes

void CairoCanvas::FillShape(const Rect& bounds, const PathFn& path, const Brush& brush, bool evenOdd,
                            int rop2) {
    if (brush.IsNull() || rop2 == R2_NOP) return;
    if (Exact() && rop2 != R2_COPYPEN) {
        MaskPass(
            bounds,
            [&](cairo_t* c) {
                cairo_set_fill_rule(c, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
                path(c);
                cairo_fill(c);
            },
            [&](int x, int y, std::uint32_t& color) {
                bool draw;
                color = BrushPixel(brush, x, y, draw);
                return draw;
            },
            rop2);
        return;
    }
    cairo_save(m_cr);
    SetBrushSource(brush);
    cairo_set_fill_rule(m_cr, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_new_path(m_cr);
    path(m_cr);
    cairo_fill(m_cr);
    cairo_restore(m_cr);
}

bool CairoCanvas::FillPolygonSpans(const Point* dev, int count, bool evenOdd, const Brush& brush) {
    if (!Exact() || brush.IsNull() || count < 2 || (!m_clipIsRect && !m_clipMask.empty())) return false;
    Rect box{0, 0, m_width, m_height};
    if (m_clipIsRect)
        box = Rect{std::max(0, m_clipRect.left), std::max(0, m_clipRect.top),
                   std::min(m_width, m_clipRect.right), std::min(m_height, m_clipRect.bottom)};
    if (box.left >= box.right || box.top >= box.bottom) return true; // all clipped away
    // Cairo cuts edges that leave the drawn area to its sides, which moves
    // where their spans start: leave such polygons to it.
    int top = dev[0].y, bottom = dev[0].y, left = dev[0].x, right = dev[0].x;
    for (int i = 0; i < count; ++i) {
        if (dev[i].x < box.left || dev[i].x >= box.right || dev[i].y < box.top || dev[i].y >= box.bottom)
            return false;
        top = std::min(top, dev[i].y);
        bottom = std::max(bottom, dev[i].y);
        left = std::min(left, dev[i].x);
        right = std::max(right, dev[i].x);
    }
    // Every edge of a polygon in one column runs through the pixel centres:
    // each span starts and ends at the same boundary, so nothing is filled
    // (an area at many bars a pixel is mostly such slivers).
    if (left == right) return true;
    // The path runs through the pixel centres (x + 0.5, y + 0.5). Cairo
    // samples row y at y + 127/256 in its 1/256 fixed point, so an edge from
    // centre row a down to centre row b crosses rows a .. b-1; its x there,
    // floored to 1/256, rounds to the pixel boundary floor((x + 127/256)),
    // which for the edge from (ax, a) to (bx, b) at row a + k is
    // ax + floor((255 dy + (256 k - 1) dx) / (256 dy)), dx = bx - ax, dy = b - a.
    const int rows = bottom - top; // rows top .. bottom - 1
    if (rows == 0) return true;
    m_rowStarts.assign(static_cast<std::size_t>(rows) * 2 + 2, 0);
    std::int32_t* starts = m_rowStarts.data(); // rows + 1: each row's first crossing
    std::int32_t* next = starts + (rows + 1);  // rows + 1: where each row's next one goes
    for (int i = 0; i < count; ++i) {
        const Point& a = dev[i];
        const Point& b = dev[i + 1 < count ? i + 1 : 0];
        if (a.y == b.y) continue; // level edges cross no row
        ++next[std::min(a.y, b.y) - top];
        --next[std::max(a.y, b.y) - top];
    }
    std::int32_t total = 0, open = 0;
    for (int r = 0; r < rows; ++r) {
        open += next[r];
        starts[r] = total;
        next[r] = total;
        total += open;
    }
    starts[rows] = total;
    m_crossings.resize(static_cast<std::size_t>(total));
    std::int32_t* crossings = m_crossings.data();
    for (int i = 0; i < count; ++i) {
        const Point& a = dev[i];
        const Point& b = dev[i + 1 < count ? i + 1 : 0];
        if (a.y == b.y) continue;
        const bool down = a.y < b.y;
        const Point& t = down ? a : b;
        const Point& u = down ? b : a;
        const std::int32_t up = down ? 1 : 0;
        if (u.x == t.x) {
            // upright (most edges of an area over more bars than pixels): the
            // boundary of its own column on every row
            const std::int32_t at = t.x * 2 + up;
            for (int y = t.y; y < u.y; ++y)
                crossings[next[y - top]++] = at;
            continue;
        }
        const std::int64_t dx = static_cast<std::int64_t>(u.x) - t.x, dy = u.y - t.y, d = 256 * dy;
        // the boundary's offset from t.x as a quotient and remainder in [0, d), stepped a row at a time
        const std::int64_t n0 = 255 * dy - dx;
        std::int64_t q = n0 / d, rem = n0 % d;
        if (rem < 0) {
            --q;
            rem += d;
        }
        std::int64_t stepQ = (256 * dx) / d, stepR = (256 * dx) % d;
        if (stepR < 0) {
            --stepQ;
            stepR += d;
        }
        for (int y = t.y; y < u.y; ++y) {
            crossings[next[y - top]++] = static_cast<std::int32_t>((t.x + q) * 2 + up);
            q += stepQ;
            rem += stepR;
            if (rem >= d) {
                rem -= d;
                ++q;
            }
        }
    }
    // Row by row: the crossings in order of x, and the spans between them
    // under the fill rule. Like Cairo, a span that ends one pixel or less
    // before the next one starts runs on into it.
    const unsigned mask = evenOdd ? 1u : ~0u;
    // Cairo's fills set the pixel's unused top byte.
    const bool solid = brush.style != BS_HATCHED;
    const std::uint32_t solidColor = 0xFF000000u | Bitmap::ToNative(Dev(brush.color));
    std::uint32_t* data = m_target->Data();
    auto span = [&](int y, int from, int to) {
        from = std::max(from, box.left);
        to = std::min(to, box.right);
        std::uint32_t* row = data + static_cast<std::size_t>(y) * m_width;
        if (solid) {
            if (to > from) StoreWords(row + from, static_cast<std::size_t>(to - from), solidColor);
            return;
        }
        for (int x = from; x < to; ++x) {
            bool draw;
            const std::uint32_t c = BrushPixel(brush, x, y, draw);
            if (draw) row[x] = 0xFF000000u | c;
        }
    };
    BeginPixels();
    for (int r = 0; r < rows; ++r) {
        std::int32_t* first = crossings + starts[r];
        std::int32_t* last = crossings + starts[r + 1];
        if (first == last) continue;
        if (last - first == 2) {
            // Most rows: a closed outline crosses a row as often downwards as
            // upwards, so the two crossings take the winding from 0 to +-1 and
            // back (under either rule): the span between them.
            const int a = first[0] >> 1, b = first[1] >> 1;
            span(top + r, std::min(a, b), std::max(a, b));
            continue;
        }
        // By x alone: the order of crossings at one x does not change the
        // spans. A row's crossings come nearly in order (a painter's area runs
        // left to right, an edge's crossing at most a pixel past the next
        // one's): insertion puts them in order at a step for each crossing
        // out of place. A row far out of order is sorted instead.
        auto byX = [](std::int32_t a, std::int32_t b) { return (a >> 1) < (b >> 1); };
        std::ptrdiff_t budget = 4 * (last - first) + 64; // moves before sorting instead
        for (std::int32_t* c = first + 1; c < last && budget >= 0; ++c) {
            const std::int32_t v = *c;
            std::int32_t* d = c;
            for (; d > first && byX(v, d[-1]); --d)
                *d = d[-1];
            *d = v;
            budget -= c - d;
        }
        if (budget < 0) std::sort(first, last, byX);
        int winding = 0;
        int from = INT_MIN;
        for (std::int32_t* c = first; c != last; ++c) {
            const int x = *c >> 1;
            winding += (*c & 1) ? 1 : -1;
            if ((static_cast<unsigned>(winding) & mask) == 0) {
                if (c + 1 == last || (c[1] >> 1) > x + 1) {
                    span(top + r, from, x);
                    from = INT_MIN;
                }
            } else if (from == INT_MIN) {
                from = x;
            }
        }
    }
    EndPixels();
    return true;
}

void CairoCanvas::StrokeInto(cairo_t* c, const PathFn& path, const Pen& pen, bool dashed) {
    const int w = std::max(1, pen.width);
    const std::vector<int>& runs = w == 1 ? DashRuns(pen.style) : DashRuns(PS_SOLID);
    cairo_set_line_width(c, w);
    if (dashed && !runs.empty()) {
        std::vector<double> d(runs.begin(), runs.end());
        cairo_set_dash(c, d.data(), static_cast<int>(d.size()), 0);
    } else {
        cairo_set_dash(c, nullptr, 0, 0);
    }
    cairo_new_path(c);
    path(c);
    cairo_stroke(c);
}

void CairoCanvas::StrokeShape(const Rect& bounds, const PathFn& path, const Pen& pen, int rop2) {
    if (pen.IsNull() || rop2 == R2_NOP) return;
    if (Exact() && rop2 != R2_COPYPEN) {
        DrawShape(bounds, nullptr, false, &path, nullptr, false, Brush::Hollow(), pen, rop2);
        return;
    }
    const bool styled = std::max(1, pen.width) == 1 && !DashRuns(pen.style).empty();
    cairo_save(m_cr);
    if (styled && m_state.bkMode == OPAQUE) {
        SetSource(m_state.bkColor);
        StrokeInto(m_cr, path, pen, false);
    }
    SetSource(pen.color);
    StrokeInto(m_cr, path, pen, true);
    cairo_restore(m_cr);
}

template <class Plot>
void CairoCanvas::StepPolyline(const Point* dev, int count, bool closed, int style, const Rect& limit, Plot&& plot) {
    const std::vector<int>& runs = DashRuns(style);
    int period = 0;
    for (int r : runs)
        period += r;
    long long phase = 0;
    // A segment reaching far outside is first cut to the area (one unit larger
    // than `limit`), so that its steps stay few; the style keeps its phase.
    Rect area = limit;
    area.Inflate(1, 1);
    auto inside = [&](const Point& p) {
        return p.x >= area.left - 1 && p.x <= area.right && p.y >= area.top - 1 && p.y <= area.bottom;
    };
    const int segments = closed ? count : count - 1;
    for (int i = 0; i < segments; ++i) {
        Point a = dev[i], e = dev[(i + 1) % count];
        const long long length = std::max(std::llabs(static_cast<long long>(e.x) - a.x),
                                          std::llabs(static_cast<long long>(e.y) - a.y));
        long long skipped = 0;
        bool cut = false;
        if (!inside(a) || !inside(e)) {
            // Liang-Barsky on the segment.
            double t0 = 0, t1 = 1;
            const double dx = static_cast<double>(e.x) - a.x, dy = static_cast<double>(e.y) - a.y;
            const double p[4] = {-dx, dx, -dy, dy};
            const double q[4] = {a.x - (area.left - 0.5), (area.right - 0.5) - a.x, a.y - (area.top - 0.5),
                                 (area.bottom - 0.5) - a.y};
            bool visible = true;
            for (int k = 0; k < 4 && visible; ++k) {
                if (p[k] == 0) {
                    visible = q[k] >= 0;
                } else {
                    double t = q[k] / p[k];
                    if (p[k] < 0)
                        t0 = std::max(t0, t);
                    else
                        t1 = std::min(t1, t);
                }
            }
            if (!visible || t0 > t1) {
                phase += length;
                continue;
            }
            Point na{static_cast<int>(std::lround(a.x + t0 * dx)),
                     static_cast<int>(std::lround(a.y + t0 * dy))};
            Point ne{static_cast<int>(std::lround(a.x + t1 * dx)),
                     static_cast<int>(std::lround(a.y + t1 * dy))};
            skipped = std::max(std::abs(na.x - a.x), std::abs(na.y - a.y));
            phase += skipped;
            cut = t1 < 1;
            a = na;
            e = ne;
        }
        LineWalk walk(a.x, a.y, e.x, e.y);
        long long steps = 0;
        // Where the style stands: the run k holding position pos of the
        // period (phase modulo the period), stepped a pixel at a time.
        long long pos = 0, runEnd = 0;
        std::size_t k = 0;
        if (period) {
            pos = phase % period;
            runEnd = runs[0];
            while (pos >= runEnd)
                runEnd += runs[++k];
        }
        for (;;) {
            if (walk.AtEnd() && !cut) break;
            bool on = true;
            if (period) {
                on = (k % 2) == 0;
                ++phase;
                if (++pos == runEnd) {
                    if (pos == period) {
                        pos = 0;
                        k = 0;
                        runEnd = runs[0];
                    } else {
                        runEnd += runs[++k];
                    }
                }
            }
            plot(walk.x, walk.y, on);
            ++steps;
            if (walk.AtEnd()) break;
            walk.Step();
        }
        if (!period) continue;
        phase += std::max(0LL, length - skipped - steps);
    }
}

void CairoCanvas::DrawShape(const Rect& bounds0, const PathFn* fill, bool evenOdd, const PathFn* stroke,
                            const std::vector<Point>* thin, bool closed, const Brush& brush, const Pen& pen,
                            int rop2) {
    if (!Exact() || rop2 == R2_COPYPEN) {
        if (fill) FillShape(bounds0, *fill, brush, evenOdd, rop2);
        if (thin)
            ThinPolyline(thin->data(), static_cast<int>(thin->size()), closed, pen, rop2);
        else if (stroke)
            StrokeShape(bounds0, *stroke, pen, rop2);
        return;
    }
    // Outline and inside in one pass, so that every pixel takes the operation once.
    if (rop2 == R2_NOP) return;
    const Rect b = bounds0.Intersect(Rect{0, 0, m_width, m_height});
    if (b.IsEmpty()) return;
    const std::size_t n = static_cast<std::size_t>(b.Width()) * b.Height();
    auto at = [&](int x, int y) { return static_cast<std::size_t>(y - b.top) * b.Width() + (x - b.left); };
    const bool opaqueGaps = m_state.bkMode == OPAQUE;
    std::vector<std::uint8_t> lines(n, 0); // 1 pen, 2 the background between a styled pen's dashes
    if (!pen.IsNull() && thin) {
        StepPolyline(thin->data(), static_cast<int>(thin->size()), closed, pen.style, b,
                     [&](int x, int y, bool on) {
                         if (b.Contains(x, y) && (on || opaqueGaps)) lines[at(x, y)] = on ? 1 : 2;
                     });
    } else if (!pen.IsNull() && stroke) {
        std::vector<std::uint8_t> dashes =
            RenderMask(b, [&](cairo_t* c) { StrokeInto(c, *stroke, pen, true); });
        std::vector<std::uint8_t> full;
        if (opaqueGaps) full = RenderMask(b, [&](cairo_t* c) { StrokeInto(c, *stroke, pen, false); });
        for (std::size_t i = 0; i < n; ++i)
            lines[i] = dashes[i] ? 1 : (!full.empty() && full[i]) ? 2 : 0;
    }
    std::vector<std::uint8_t> inside;
    if (fill && !brush.IsNull())
        inside = RenderMask(b, [&](cairo_t* c) {
            cairo_set_fill_rule(c, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
            (*fill)(c);
            cairo_fill(c);
        });
    const std::uint32_t penColor = Bitmap::ToNative(Dev(pen.color));
    const std::uint32_t bkColor = Bitmap::ToNative(Dev(m_state.bkColor));
    BeginPixels();
    for (int y = b.top; y < b.bottom; ++y)
        for (int x = b.left; x < b.right; ++x) {
            const std::size_t i = at(x, y);
            std::uint32_t color;
            if (lines[i] == 1) {
                color = penColor;
            } else if (lines[i] == 2) {
                color = bkColor;
            } else if (!inside.empty() && inside[i]) {
                bool draw;
                color = BrushPixel(brush, x, y, draw);
                if (!draw) continue;
            } else {
                continue;
            }
            PutPixel(x, y, color, rop2);
        }
    EndPixels();
}

void CairoCanvas::ThinPolyline(const Point* dev, int count, bool closed, const Pen& pen, int rop2) {
    if (pen.IsNull() || rop2 == R2_NOP || count < 2) return;
    if (!Exact()) {
        Rect b = BoundsOf(dev, count, 1);
        StrokeShape(
            b,
            [&](cairo_t* c) {
                cairo_move_to(c, dev[0].x + 0.5, dev[0].y + 0.5);
                for (int i = 1; i < count; ++i)
                    cairo_line_to(c, dev[i].x + 0.5, dev[i].y + 0.5);
                if (closed) cairo_close_path(c);
            },
            Pen{pen.style, 1, pen.color}, rop2);
        return;
    }
    // Step each segment pixel by pixel, leaving out its last point; the style runs
    // on across the segments.
    const std::uint32_t on = Bitmap::ToNative(Dev(pen.color));
    const std::uint32_t off = Bitmap::ToNative(Dev(m_state.bkColor));
    const bool fillGaps = m_state.bkMode == OPAQUE;
    const Rect limit{0, 0, m_width, m_height};
    auto plot = [&](int x, int y, bool dash) {
        if (dash)
            PutPixel(x, y, on, rop2);
        else if (fillGaps)
            PutPixel(x, y, off, rop2);
    };
    BeginPixels();
    if (DashRuns(pen.style).empty()) {
        // A solid pen has no phase to carry: each segment alone, the upright
        // and level ones (every bar's strokes) as runs of pixels. With the
        // copy pen, upright segments that follow one another in one column
        // (a line over more bars than pixels) cover one unbroken run: it is
        // stored once. Segments of no length plot nothing.
        const bool merge = rop2 == R2_COPYPEN;
        int runX = 0, runLo = 0, runHi = 0; // the pending column run [runLo, runHi)
        bool pending = false;
        auto flush = [&]() {
            if (pending) FillRun(true, runX, runLo, runHi, on, rop2);
            pending = false;
        };
        // The box every pixel may be stored into without a test: the canvas
        // within a rectangle clip (none without a copy pen or with a mask).
        Rect direct{0, 0, 0, 0};
        if (merge && (m_clipIsRect || m_clipMask.empty())) {
            direct = Rect{0, 0, m_width, m_height};
            if (m_clipIsRect)
                direct = Rect{std::max(0, m_clipRect.left), std::max(0, m_clipRect.top),
                              std::min(m_width, m_clipRect.right), std::min(m_height, m_clipRect.bottom)};
        }
        auto inDirect = [&](const Point& p) {
            return p.x >= direct.left && p.x < direct.right && p.y >= direct.top && p.y < direct.bottom;
        };
        std::uint32_t* data = m_target->Data();
        if (merge && AllPointsInside(dev, count, direct)) {
            DirectColumnPolyline(dev, count, closed, on);
            EndPixels();
            return;
        }
        const int segments = closed ? count : count - 1;
        for (int i = 0; i < segments; ++i) {
            const Point seg[2] = {dev[i], dev[i + 1 < count ? i + 1 : 0]};
            if (merge && seg[0].x == seg[1].x && NearCanvas(seg[0]) && NearCanvas(seg[1])) {
                if (seg[0].y == seg[1].y) continue;
                // from the first point towards the second, the second left out
                const int lo = seg[0].y < seg[1].y ? seg[0].y : seg[1].y + 1;
                const int hi = seg[0].y < seg[1].y ? seg[1].y : seg[0].y + 1;
                if (pending && runX == seg[0].x && lo <= runHi && hi >= runLo) {
                    runLo = std::min(runLo, lo);
                    runHi = std::max(runHi, hi);
                    continue;
                }
                flush();
                pending = true;
                runX = seg[0].x;
                runLo = lo;
                runHi = hi;
                continue;
            }
            flush();
            if (StraightRun(seg[0], seg[1], on, rop2)) continue;
            if (inDirect(seg[0]) && inDirect(seg[1])) {
                // StepPolyline's walk of a segment inside the box, the end
                // point left out: its pixels stay between the two points.
                for (LineWalk walk(seg[0].x, seg[0].y, seg[1].x, seg[1].y); !walk.AtEnd(); walk.Step())
                    data[static_cast<std::size_t>(walk.y) * m_width + walk.x] = on;
                continue;
            }
            StepPolyline(seg, 2, false, pen.style, limit, plot);
        }
        flush();
    } else {
        StepPolyline(dev, count, closed, pen.style, limit, plot);
    }
    EndPixels();
}

void CairoCanvas::DirectColumnPolyline(const Point* dev, int count, bool closed, std::uint32_t on) {
    std::uint32_t* data = m_target->Data();
    const std::size_t width = static_cast<std::size_t>(m_width);
    // The pending run [runLo, runHi) of column runX: the runs that touch it
    // in the same column join it; any other run stores it first.
    int runX = 0, runLo = 0, runHi = 0;
    bool pending = false;
    auto store = [&]() {
        if (runHi > runLo)
            StoreColumnWords(data + static_cast<std::size_t>(runLo) * width + runX, runHi - runLo, width, on);
    };
    auto run = [&](int x, int lo, int hi) {
        if (pending && runX == x && lo <= runHi && hi >= runLo) {
            runLo = std::min(runLo, lo);
            runHi = std::max(runHi, hi);
            return;
        }
        if (pending) store();
        pending = true;
        runX = x;
        runLo = lo;
        runHi = hi;
    };
    // Any segment but an upright one.
    auto slanted = [&](const Point& a, const Point& b) {
        const int dx = b.x - a.x;
        if (dx == 1 || dx == -1) {
            // The walk of a segment one column wide (a line over more bars
            // than pixels) stays in a's column for its first k + 1 steps and
            // takes the rest, b left out, in b's column.
            const int d = std::abs(b.y - a.y);
            const int k = d == 0 ? 0 : (d - 1) / 2;
            if (b.y >= a.y) {
                run(a.x, a.y, a.y + k + 1);
                if (d - k > 1) run(b.x, a.y + k + 1, b.y);
            } else {
                run(a.x, a.y - k, a.y + 1);
                if (d - k > 1) run(b.x, b.y + 1, a.y - k);
            }
            return;
        }
        if (pending) store();
        pending = false;
        // the walk of StepPolyline, b left out: its pixels stay between the points
        for (LineWalk walk(a.x, a.y, b.x, b.y); !walk.AtEnd(); walk.Step())
            data[static_cast<std::size_t>(walk.y) * width + walk.x] = on;
    };
    const int segments = closed ? count : count - 1;
    for (int i = 0; i < segments; ++i) {
        const Point& a = dev[i];
        const Point& b = i + 1 < count ? dev[i + 1] : dev[0];
        if (a.x != b.x) {
            slanted(a, b);
            continue;
        }
        // upright (most segments of a line over more bars than pixels): from
        // a towards b, b left out; one of no length plots nothing
        const int lo = a.y < b.y ? a.y : b.y + 1;
        const int hi = a.y < b.y ? b.y : a.y + 1;
        if (lo >= hi) continue;
        if (pending && runX == a.x && lo <= runHi && hi >= runLo) {
            runLo = std::min(runLo, lo);
            runHi = std::max(runHi, hi);
        } else {
            if (pending) store();
            pending = true;
            runX = a.x;
            runLo = lo;
            runHi = hi;
        }
        // b lies in the run or just past its end, so the upright segments
        // that follow in this column (each starts where the last one ended)
        // touch it: they join it without the test.
        int chainLo = runLo, chainHi = runHi;
        for (; i + 2 < count && dev[i + 2].x == runX; ++i) {
            const int ya = dev[i + 1].y, yb = dev[i + 2].y;
            if (ya == yb) continue;
            chainLo = std::min(chainLo, ya < yb ? ya : yb + 1);
            chainHi = std::max(chainHi, ya < yb ? yb : ya + 1);
        }
        runLo = chainLo;
        runHi = chainHi;
    }
    if (pending) store();
}

bool CairoCanvas::StraightRun(const Point& a, const Point& e, std::uint32_t color, int rop2) {
    const bool upright = a.x == e.x && a.y != e.y, level = a.y == e.y && a.x != e.x;
    if (!upright && !level) return false;
    // Far outside the canvas the stepping cuts the segment first; leave that to it.
    if (!NearCanvas(a) || !NearCanvas(e)) return false;
    // The pixels from a towards e, e itself left out, within the canvas and the clip.
    const int fixed = upright ? a.x : a.y;
    int from = upright ? a.y : a.x, to = upright ? e.y : e.x;
    if (from > to) {
        std::swap(from, to);
        ++from;
        ++to;
    }
    FillRun(upright, fixed, from, to, color, rop2);
    return true;
}

void CairoCanvas::FillRun(bool upright, int fixed, int from, int to, std::uint32_t color, int rop2) {
    Rect box{0, 0, m_width, m_height};
    if (m_clipIsRect) box = Rect{std::max(0, m_clipRect.left), std::max(0, m_clipRect.top),
                                 std::min(m_width, m_clipRect.right), std::min(m_height, m_clipRect.bottom)};
    if (upright ? fixed < box.left || fixed >= box.right : fixed < box.top || fixed >= box.bottom) return;
    from = std::max(from, upright ? box.top : box.left);
    to = std::min(to, upright ? box.bottom : box.right);
    if (from >= to) return;
    const bool masked = !m_clipIsRect && !m_clipMask.empty();
    std::uint32_t* data = m_target->Data();
    const std::size_t step = upright ? static_cast<std::size_t>(m_width) : 1;
    std::uint32_t* px = data + (upright ? static_cast<std::size_t>(from) * m_width + fixed
                                        : static_cast<std::size_t>(fixed) * m_width + from);
    if (!masked && rop2 == R2_COPYPEN) {
        // the common case (every bar's strokes): plain stores
        if (upright)
            StoreColumnWords(px, to - from, step, color);
        else
            for (int k = from; k < to; ++k, px += step)
                *px = color;
        return;
    }
    for (int k = from; k < to; ++k, px += step) {
        if (masked && !m_clipMask[static_cast<std::size_t>(px - data)]) continue;
        *px = rop2 == R2_COPYPEN ? color : Rop2(rop2, color, *px & 0xFFFFFF);
    }
}

bool CairoCanvas::Polyline(const Point* points, int count) {
    if (!points || count < 2) return false;
    const Pen& pen = m_state.pen;
    if (pen.width <= 1 && count <= 4) {
        // A line or a short run (every bar's strokes): no allocation.
        Point dev[4];
        for (int i = 0; i < count; ++i)
            dev[i] = ToDevice(points[i].x, points[i].y);
        ThinPolyline(dev, count, false, pen, m_state.rop2);
        return true;
    }
    if (pen.width <= 1 && m_state.viewportOrg == Point{}) {
        // device points already (a chart's line of thousands): no copy
        ThinPolyline(points, count, false, pen, m_state.rop2);
        return true;
    }
    std::vector<Point> dev(points, points + count);
    for (auto& p : dev)
        p = ToDevice(p.x, p.y);
    if (pen.width <= 1) {
        ThinPolyline(dev.data(), count, false, pen, m_state.rop2);
        return true;
    }
    StrokeShape(
        BoundsOf(dev.data(), count, pen.width),
        [&](cairo_t* c) {
            cairo_move_to(c, dev[0].x + 0.5, dev[0].y + 0.5);
            for (int i = 1; i < count; ++i)
                cairo_line_to(c, dev[i].x + 0.5, dev[i].y + 0.5);
        },
        pen, m_state.rop2);
    return true;
}

void CairoCanvas::VectorStrokes(const Point* dev, int count) {
    const Pen& pen = m_state.pen;
    if (pen.IsNull() || m_state.rop2 == R2_NOP || count <= 0) return;
    const int width = std::max(1, pen.width);
    StrokeShape(
        BoundsOf(dev, 2 * count, width),
        [&](cairo_t* c) {
            for (int i = 0; i < 2 * count; i += 2) {
                cairo_move_to(c, dev[i].x + 0.5, dev[i].y + 0.5);
                cairo_line_to(c, dev[i + 1].x + 0.5, dev[i + 1].y + 0.5);
            }
        },
        Pen{pen.style, width, pen.color}, m_state.rop2);
}

void CairoCanvas::Strokes(const Point* ends, int count) {
    if (count <= 0) return;
    if (Exact()) {
        Canvas::Strokes(ends, count);
        return;
    }
    // A page: each stroke drawn apart is an operation of its own that the
    // page's writer weighs against all the others before it.
    std::vector<Point> dev(static_cast<std::size_t>(2 * count));
    for (int i = 0; i < 2 * count; ++i)
        dev[static_cast<std::size_t>(i)] = ToDevice(ends[i].x, ends[i].y);
    VectorStrokes(dev.data(), count);
    m_state.current = ends[2 * count - 1];
}

void CairoCanvas::UprightStrokes(const int* runs, int count) {
    const Pen& pen = m_state.pen;
    if (count <= 0) return;
    if (!Exact()) {
        std::vector<Point> dev(static_cast<std::size_t>(2 * count));
        for (int i = 0; i < count; ++i) {
            dev[static_cast<std::size_t>(2 * i)] = ToDevice(runs[3 * i], runs[3 * i + 1]);
            dev[static_cast<std::size_t>(2 * i + 1)] = ToDevice(runs[3 * i], runs[3 * i + 2]);
        }
        VectorStrokes(dev.data(), count);
        m_state.current = {runs[3 * count - 3], runs[3 * count - 1]};
        return;
    }
    if (pen.style != PS_SOLID || pen.width > 1 || m_state.rop2 != R2_COPYPEN || !Exact() ||
        (!m_clipIsRect && !m_clipMask.empty())) {
        Canvas::UprightStrokes(runs, count);
        return;
    }
    // A solid one-pixel copy pen: the pixels of each stroke inside the canvas
    // and its clip stored straight into the image in one pass, as
    // DirectColumnPolyline stores a segment; one reaching outside is stepped
    // by ThinPolyline outside the pass.
    Rect box{0, 0, m_width, m_height};
    if (m_clipIsRect)
        box = Rect{std::max(0, m_clipRect.left), std::max(0, m_clipRect.top),
                   std::min(m_width, m_clipRect.right), std::min(m_height, m_clipRect.bottom)};
    const std::uint32_t on = Bitmap::ToNative(Dev(pen.color));
    std::uint32_t* data = m_target->Data();
    const std::size_t width = static_cast<std::size_t>(m_width);
    BeginPixels();
    for (int i = 0; i < count; ++i, runs += 3) {
        const Point seg[2] = {ToDevice(runs[0], runs[1]), ToDevice(runs[0], runs[2])};
        if (!AllPointsInside(seg, 2, box)) {
            EndPixels();
            ThinPolyline(seg, 2, false, pen, R2_COPYPEN);
            BeginPixels();
            continue;
        }
        // from the first point towards the second, the second left out
        const int lo = seg[0].y < seg[1].y ? seg[0].y : seg[1].y + 1;
        const int hi = seg[0].y < seg[1].y ? seg[1].y : seg[0].y + 1;
        if (hi > lo)
            StoreColumnWords(data + static_cast<std::size_t>(lo) * width + seg[0].x, hi - lo, width, on);
    }
    EndPixels();
    runs -= 3;
    m_state.current = {runs[0], runs[2]};
}

bool CairoCanvas::Polygon(const Point* points, int count) {
    if (!points || count < 2) return false;
    // A small polygon (an area painter's piece between two zero crossings)
    // in a buffer on the stack.
    Point local[64];
    std::vector<Point> heap;
    Point* dev = local;
    if (count > 64) {
        heap.resize(static_cast<std::size_t>(count));
        dev = heap.data();
    }
    for (int i = 0; i < count; ++i)
        dev[i] = ToDevice(points[i].x, points[i].y);
    // made into a PathFn only where Cairo draws (not for the many pieces the
    // image canvas stores itself)
    const auto outline = [&](cairo_t* c) {
        cairo_move_to(c, dev[0].x + 0.5, dev[0].y + 0.5);
        for (int i = 1; i < count; ++i)
            cairo_line_to(c, dev[i].x + 0.5, dev[i].y + 0.5);
        cairo_close_path(c);
    };
    const bool thin = m_state.pen.width <= 1;
    const bool evenOdd = m_state.polyFillMode == ALTERNATE;
    if (m_state.rop2 == R2_COPYPEN && thin && Exact() && !m_state.brush.IsNull() && !m_state.pen.IsNull() &&
        DashRuns(m_state.pen.style).empty() && (m_clipIsRect || m_clipMask.empty())) {
        // A polygon within one pixel column inside the clip (most of an area
        // painter's pieces at many bars a pixel): FillPolygonSpans fills
        // nothing of it, and ThinPolyline's runs of its upright edges join
        // into the one run from its top point to its bottom point.
        Rect box{0, 0, m_width, m_height};
        if (m_clipIsRect)
            box = Rect{std::max(0, m_clipRect.left), std::max(0, m_clipRect.top),
                       std::min(m_width, m_clipRect.right), std::min(m_height, m_clipRect.bottom)};
        const int x = dev[0].x;
        int top = dev[0].y, bottom = dev[0].y;
        bool column = x >= box.left && x < box.right;
        for (int i = 0; i < count && column; ++i) {
            column = dev[i].x == x && dev[i].y >= box.top && dev[i].y < box.bottom;
            top = std::min(top, dev[i].y);
            bottom = std::max(bottom, dev[i].y);
        }
        if (column) {
            if (top < bottom) {
                BeginPixels();
                FillRun(true, x, top, bottom + 1, Bitmap::ToNative(Dev(m_state.pen.color)), R2_COPYPEN);
                EndPixels();
            }
            return true;
        }
    }
    if (m_state.rop2 == R2_COPYPEN && FillPolygonSpans(dev, count, evenOdd, m_state.brush)) {
        // the inside, then the outline over it, as DrawShape does for the copy pen
        if (thin)
            ThinPolyline(dev, count, true, m_state.pen, m_state.rop2);
        else
            StrokeShape(BoundsOf(dev, count, m_state.pen.width), PathFn(outline), m_state.pen, m_state.rop2);
        return true;
    }
    const PathFn path(outline);
    const std::vector<Point> steps(dev, dev + count);
    DrawShape(BoundsOf(dev, count, m_state.pen.width), &path, evenOdd, thin ? nullptr : &path,
              thin ? &steps : nullptr, true, m_state.brush, m_state.pen, m_state.rop2);
    return true;
}

bool CairoCanvas::Rectangle(int left, int top, int right, int bottom) {
    Rect r = ToDevice(Rect{left, top, right, bottom}.Normalized());
    const Pen& pen = m_state.pen;
    const int rop = m_state.rop2;
    if (pen.IsNull()) {
        // Without a pen the filled area is one unit smaller on the right and bottom.
        Rect f{r.left, r.top, r.right - 1, r.bottom - 1};
        if (!f.IsEmpty())
            FillShape(
                f, [&](cairo_t* c) { cairo_rectangle(c, f.left, f.top, f.Width(), f.Height()); },
                m_state.brush, false, rop);
        return true;
    }
    if (r.IsEmpty()) return true;
    if (pen.width <= 1) {
        Rect in{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        if (!in.IsEmpty())
            FillShape(
                in, [&](cairo_t* c) { cairo_rectangle(c, in.left, in.top, in.Width(), in.Height()); },
                m_state.brush, false, rop);
        if (pen.style == PS_SOLID || pen.style == PS_INSIDEFRAME) {
            // The frame as one area, so that each pixel takes the raster operation once.
            FillShape(
                r,
                [&](cairo_t* c) {
                    cairo_rectangle(c, r.left, r.top, r.Width(), r.Height());
                    if (!in.IsEmpty()) cairo_rectangle(c, in.left, in.top, in.Width(), in.Height());
                },
                Brush::Solid(pen.color), true, rop);
        } else {
            Point pts[4] = {
                {r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}};
            ThinPolyline(pts, 4, true, pen, rop);
        }
        return true;
    }
    const int w = pen.width;
    const double inset = pen.style == PS_INSIDEFRAME ? w / 2.0 : 0.5;
    Rect in{r.left + (w + 1) / 2, r.top + (w + 1) / 2, r.right - (w + 1) / 2, r.bottom - (w + 1) / 2};
    Rect b = r;
    b.Inflate(w, w);
    const PathFn inside = [&](cairo_t* c) {
        if (!in.IsEmpty()) cairo_rectangle(c, in.left, in.top, in.Width(), in.Height());
    };
    const PathFn frame = [&](cairo_t* c) {
        cairo_set_line_join(c, CAIRO_LINE_JOIN_MITER);
        cairo_rectangle(c, r.left + inset, r.top + inset, r.Width() - 2 * inset, r.Height() - 2 * inset);
    };
    cairo_save(m_cr);
    DrawShape(b, &inside, false, &frame, nullptr, false, m_state.brush, pen, rop);
    cairo_restore(m_cr);
    return true;
}

bool CairoCanvas::RoundRect(int left, int top, int right, int bottom, int width, int height) {
    Rect r = ToDevice(Rect{left, top, right, bottom}.Normalized());
    if (r.IsEmpty()) return true;
    const double x0 = r.left + 0.5, y0 = r.top + 0.5, x1 = r.right - 0.5, y1 = r.bottom - 0.5;
    const double rx = std::min(std::abs(width) / 2.0, (x1 - x0) / 2.0);
    const double ry = std::min(std::abs(height) / 2.0, (y1 - y0) / 2.0);
    auto path = [=](cairo_t* c) {
        if (rx <= 0 || ry <= 0) {
            cairo_rectangle(c, x0, y0, x1 - x0, y1 - y0);
            return;
        }
        auto corner = [&](double cx, double cy, double a0, double a1) {
            cairo_save(c);
            cairo_translate(c, cx, cy);
            cairo_scale(c, rx, ry);
            cairo_arc(c, 0, 0, 1, a0, a1);
            cairo_restore(c);
        };
        cairo_new_sub_path(c);
        corner(x1 - rx, y0 + ry, -M_PI / 2, 0);
        corner(x1 - rx, y1 - ry, 0, M_PI / 2);
        corner(x0 + rx, y1 - ry, M_PI / 2, M_PI);
        corner(x0 + rx, y0 + ry, M_PI, 3 * M_PI / 2);
        cairo_close_path(c);
    };
    Rect b = r;
    b.Inflate(m_state.pen.width, m_state.pen.width);
    const PathFn shape = path;
    DrawShape(b, &shape, false, &shape, nullptr, false, m_state.brush, m_state.pen, m_state.rop2);
    return true;
}

// kind: 0 ellipse, 1 arc, 2 pie, 3 chord.
bool CairoCanvas::EllipseShape(int l, int t, int r0, int b0, int kind, int x1, int y1, int x2, int y2) {
    Rect r = ToDevice(Rect{l, t, r0, b0}.Normalized());
    if (r.IsEmpty()) return true;
    const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    const double rx = std::max(0.5, (r.Width() - 1) / 2.0), ry = std::max(0.5, (r.Height() - 1) / 2.0);
    Point p1 = ToDevice(x1, y1), p2 = ToDevice(x2, y2);
    // Angles on the unit circle of the ellipse (y down, so counter-clockwise on
    // screen is the negative direction).
    const double a1 = std::atan2((p1.y + 0.5 - cy) / ry, (p1.x + 0.5 - cx) / rx);
    double a2 = std::atan2((p2.y + 0.5 - cy) / ry, (p2.x + 0.5 - cx) / rx);
    if (kind != 0 && a2 >= a1) a2 -= 2 * M_PI;
    if (kind != 0 && p1 == p2) a2 = a1 - 2 * M_PI;
    auto outline = [=](cairo_t* c) {
        cairo_save(c);
        cairo_translate(c, cx, cy);
        cairo_scale(c, rx, ry);
        if (kind == 0) {
            cairo_new_sub_path(c);
            cairo_arc(c, 0, 0, 1, 0, 2 * M_PI);
        } else {
            if (kind == 2)
                cairo_move_to(c, 0, 0);
            else
                cairo_new_sub_path(c);
            cairo_arc_negative(c, 0, 0, 1, a1, a2);
        }
        if (kind != 1) cairo_close_path(c);
        cairo_restore(c);
    };
    Rect b = r;
    b.Inflate(m_state.pen.width + 1, m_state.pen.width + 1);
    const PathFn shape = outline;
    DrawShape(b, kind != 1 ? &shape : nullptr, false, &shape, nullptr, false, m_state.brush, m_state.pen,
              m_state.rop2);
    return true;
}

bool CairoCanvas::Ellipse(int left, int top, int right, int bottom) {
    return EllipseShape(left, top, right, bottom, 0, 0, 0, 0, 0);
}
bool CairoCanvas::Arc(int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
    return EllipseShape(l, t, r, b, 1, x1, y1, x2, y2);
}
bool CairoCanvas::Pie(int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
    return EllipseShape(l, t, r, b, 2, x1, y1, x2, y2);
}
bool CairoCanvas::Chord(int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
    return EllipseShape(l, t, r, b, 3, x1, y1, x2, y2);
}

void CairoCanvas::FillRect(const Rect& r0, const Brush& brush) {
    Rect r = ToDevice(r0.Normalized());
    if (r.IsEmpty()) return;
    if (Exact() && !brush.IsNull() && (m_clipIsRect || m_clipMask.empty())) {
        // The pixels Cairo's fill of a whole-pixel rectangle covers, stored
        // directly (a gradient background is a fill a row).
        Rect box{0, 0, m_width, m_height};
        if (m_clipIsRect)
            box = Rect{std::max(0, m_clipRect.left), std::max(0, m_clipRect.top),
                       std::min(m_width, m_clipRect.right), std::min(m_height, m_clipRect.bottom)};
        const int left = std::max(r.left, box.left), right = std::min(r.right, box.right);
        const int top = std::max(r.top, box.top), bottom = std::min(r.bottom, box.bottom);
        if (left >= right || top >= bottom) return;
        const bool solid = brush.style != BS_HATCHED;
        const std::uint32_t solidColor = 0xFF000000u | Bitmap::ToNative(Dev(brush.color)); // as Cairo sets it
        BeginPixels();
        for (int y = top; y < bottom; ++y) {
            std::uint32_t* row = m_target->Data() + static_cast<std::size_t>(y) * m_width;
            if (solid) {
                StoreWords(row + left, static_cast<std::size_t>(right - left), solidColor);
                continue;
            }
            for (int x = left; x < right; ++x) {
                bool draw;
                const std::uint32_t c = BrushPixel(brush, x, y, draw);
                if (draw) row[x] = 0xFF000000u | c;
            }
        }
        EndPixels();
        return;
    }
    FillShape(
        r, [&](cairo_t* c) { cairo_rectangle(c, r.left, r.top, r.Width(), r.Height()); }, brush, false,
        R2_COPYPEN);
}

bool CairoCanvas::PatBlt(int x, int y, int width, int height, std::uint32_t rop) {
    Rect r = ToDevice(Rect{x, y, x + width, y + height}.Normalized());
    if (r.IsEmpty()) return true;
    if (rop == PATCOPY) {
        FillShape(
            r, [&](cairo_t* c) { cairo_rectangle(c, r.left, r.top, r.Width(), r.Height()); }, m_state.brush,
            false, R2_COPYPEN);
        return true;
    }
    if (rop == BLACKNESS || rop == WHITENESS) {
        FillRect(Rect{x, y, x + width, y + height}, Brush::Solid(rop == BLACKNESS ? kBlack : kWhite));
        return true;
    }
    if (!Exact()) return true; // other operations need the pixels of the destination
    r = r.Intersect(Rect{0, 0, m_width, m_height});
    BeginPixels();
    for (int yy = r.top; yy < r.bottom; ++yy)
        for (int xx = r.left; xx < r.right; ++xx) {
            if (!ClipAllows(xx, yy)) continue;
            bool draw;
            std::uint32_t p = BrushPixel(m_state.brush, xx, yy, draw);
            if (!draw && UsesPattern(rop)) continue;
            std::uint32_t& d = m_target->Data()[static_cast<std::size_t>(yy) * m_width + xx];
            d = Rop3(rop, p, 0, d & 0xFFFFFF);
        }
    EndPixels();
    return true;
}

COLORREF CairoCanvas::SetPixel(int x, int y, COLORREF c) {
    Point p = ToDevice(x, y);
    if (Exact()) {
        if (!ClipAllows(p.x, p.y)) return 0xFFFFFFFF;
        BeginPixels();
        m_target->Data()[static_cast<std::size_t>(p.y) * m_width + p.x] = Bitmap::ToNative(Dev(c));
        EndPixels();
        return Dev(c);
    }
    cairo_save(m_cr);
    SetSource(c);
    cairo_rectangle(m_cr, p.x, p.y, 1, 1);
    cairo_fill(m_cr);
    cairo_restore(m_cr);
    return c;
}

COLORREF CairoCanvas::GetPixel(int x, int y) {
    Point p = ToDevice(x, y);
    if (!Exact() || p.x < 0 || p.y < 0 || p.x >= m_width || p.y >= m_height) return 0xFFFFFFFF;
    BeginPixels();
    return Bitmap::FromNative(m_target->Data()[static_cast<std::size_t>(p.y) * m_width + p.x]);
}

// ---------------------------------------------------------------- clipping

void CairoCanvas::ApplyClip(cairo_t* c) const {
    for (const auto& g : m_state.clip) {
        cairo_new_path(c);
        for (const auto& poly : g.Polygons()) {
            if (poly.empty()) continue;
            cairo_move_to(c, poly[0].x, poly[0].y);
            for (std::size_t i = 1; i < poly.size(); ++i)
                cairo_line_to(c, poly[i].x, poly[i].y);
            cairo_close_path(c);
        }
        cairo_set_fill_rule(c, g.EvenOdd() ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        cairo_clip(c);
    }
    cairo_set_fill_rule(c, CAIRO_FILL_RULE_WINDING);
}

namespace {

// The rectangle a region of one axis-parallel four-corner polygon covers.
bool RegionRect(const Region& g, Rect* out) {
    if (g.Polygons().size() != 1 || g.Polygons()[0].size() != 4) return false;
    const std::vector<Point>& p = g.Polygons()[0];
    Rect r{std::min({p[0].x, p[1].x, p[2].x, p[3].x}), std::min({p[0].y, p[1].y, p[2].y, p[3].y}),
           std::max({p[0].x, p[1].x, p[2].x, p[3].x}), std::max({p[0].y, p[1].y, p[2].y, p[3].y})};
    for (const Point& c : p)
        if ((c.x != r.left && c.x != r.right) || (c.y != r.top && c.y != r.bottom)) return false;
    // Each corner once: a rectangle, not a line drawn back and forth.
    for (int i = 0; i < 4; ++i)
        if (p[i].x == p[(i + 1) % 4].x && p[i].y == p[(i + 1) % 4].y) return false;
    if (p[0].x == p[2].x || p[0].y == p[2].y) return false;
    *out = r;
    return true;
}

} // namespace

void CairoCanvas::OnClipChanged() {
    cairo_reset_clip(m_cr);
    ApplyClip(m_cr);
    m_clipMask.clear();
    m_clipIsRect = false;
    if (!Exact() || m_state.clip.empty() || m_width <= 0 || m_height <= 0) return;
    Rect box{0, 0, m_width, m_height};
    bool rects = true;
    for (const Region& g : m_state.clip) {
        Rect r;
        if (!(rects = RegionRect(g, &r))) break;
        box = Rect{std::max(box.left, r.left), std::max(box.top, r.top), std::min(box.right, r.right),
                   std::min(box.bottom, r.bottom)};
    }
    if (rects) {
        m_clipIsRect = true;
        m_clipRect = box;
        return;
    }
    m_clipMask = RenderMask(Rect{0, 0, m_width, m_height}, [this](cairo_t* c) {
        ApplyClip(c);
        cairo_paint(c);
    });
}

// ---------------------------------------------------------------- text

CairoCanvas::FontEntry& CairoCanvas::CurrentFont() {
    const LogFont& lf = m_state.font;
    std::string key = FontKey(lf);
    auto it = m_fonts.find(key);
    if (it != m_fonts.end()) return *it->second;

    const std::string family = InstalledFamily(lf.faceName);
    const int weight = std::clamp(lf.weight == 0 ? FW_NORMAL : lf.weight, 100, 1000);
    auto describe = [&](double emPx) {
        PangoFontDescription* d = pango_font_description_new();
        pango_font_description_set_family(d, family.c_str());
        pango_font_description_set_weight(d, static_cast<PangoWeight>(weight));
        pango_font_description_set_style(d, lf.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
        pango_font_description_set_absolute_size(d, emPx * PANGO_SCALE);
        return d;
    };
    // Cell height per em of the family, from its unhinted metrics at a large size.
    std::string ratioKey = family + "|" + std::to_string(weight) + (lf.italic ? "i" : "");
    double& ratio = m_cellRatio[ratioKey];
    if (ratio == 0) {
        PangoFontDescription* big = describe(1000);
        PangoFontMetrics* m = pango_context_get_metrics(m_pango, big, nullptr);
        ratio =
            (pango_font_metrics_get_ascent(m) + pango_font_metrics_get_descent(m)) / (1000.0 * PANGO_SCALE);
        if (ratio <= 0.5 || ratio > 3) ratio = 1.15;
        pango_font_metrics_unref(m);
        pango_font_description_free(big);
    }
    const int height = FontHeightInRange(lf.height);
    double em = height < 0 ? -height : height > 0 ? height / ratio : 16 / ratio;
    if (em < 1) em = 1;

    auto entry = std::make_unique<FontEntry>();
    entry->desc = describe(em);
    entry->attrs = pango_attr_list_new();
    if (lf.underline) pango_attr_list_insert(entry->attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (lf.strikeOut) pango_attr_list_insert(entry->attrs, pango_attr_strikethrough_new(TRUE));

    PangoFontMetrics* m = pango_context_get_metrics(m_pango, entry->desc, nullptr);
    TextMetrics& tm = entry->tm;
    tm.tmAscent = PANGO_PIXELS(pango_font_metrics_get_ascent(m));
    tm.tmDescent = PANGO_PIXELS(pango_font_metrics_get_descent(m));
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = std::max(0, tm.tmHeight - static_cast<int>(std::lround(em)));
    tm.tmAveCharWidth = std::max(1, PANGO_PIXELS(pango_font_metrics_get_approximate_char_width(m)));
    tm.tmWeight = weight;
    pango_font_metrics_unref(m);
    tm.tmMaxCharWidth = tm.tmAveCharWidth;
    if (PangoFont* font = pango_context_load_font(m_pango, entry->desc)) {
        if (cairo_scaled_font_t* sf = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font))) {
            cairo_font_extents_t fe;
            cairo_scaled_font_extents(sf, &fe);
            tm.tmMaxCharWidth = std::max(tm.tmAveCharWidth, static_cast<int>(std::lround(fe.max_x_advance)));
            tm.tmExternalLeading = std::max(0, static_cast<int>(std::lround(fe.height)) - tm.tmHeight);
        }
        g_object_unref(font);
    }
    return *m_fonts.emplace(key, std::move(entry)).first->second;
}

PangoLayout* CairoCanvas::MakeLayout(std::string_view utf8, FontEntry& font) {
    std::string key(utf8);
    if (auto it = font.layouts.find(key); it != font.layouts.end()) return it->second;
    if (font.layouts.size() >= FontEntry::kMaxLayouts) font.DropLayouts();
    PangoLayout* layout = pango_layout_new(m_pango);
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    pango_layout_set_font_description(layout, font.desc);
    pango_layout_set_attributes(layout, font.attrs);
    // Pango wants valid UTF-8; anything else shows as replacement characters.
    std::string text(utf8);
    const gchar* end = nullptr;
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), &end)) {
        gchar* fixed = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
        text = fixed;
        g_free(fixed);
    }
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    font.layouts.emplace(std::move(key), layout);
    return layout;
}

bool CairoCanvas::GetTextMetrics(TextMetrics& tm) {
    tm = CurrentFont().tm;
    return true;
}

Size CairoCanvas::GetTextExtentUtf8(std::string_view utf8) {
    FontEntry& font = CurrentFont();
    if (utf8.empty()) return Size{0, font.tm.tmHeight};
    PangoLayout* layout = MakeLayout(utf8, font);
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    return Size{logical.width, font.tm.tmHeight};
}

bool CairoCanvas::ExtTextOutUtf8(int x, int y, unsigned options, const Rect* rect, std::string_view utf8) {
    FontEntry& font = CurrentFont();
    const TextMetrics& tm = font.tm;
    const unsigned align = m_state.textAlign;
    // With TA_UPDATECP the text starts at the current position and moves it on.
    if (align & TA_UPDATECP) {
        x = m_state.current.x;
        y = m_state.current.y;
    }
    Point p = ToDevice(x, y);
    if (rect && (options & ETO_OPAQUE)) {
        Rect r = ToDevice(rect->Normalized());
        FillShape(
            r, [&](cairo_t* c) { cairo_rectangle(c, r.left, r.top, r.Width(), r.Height()); },
            Brush::Solid(m_state.bkColor), false, R2_COPYPEN);
    }
    if (utf8.empty()) return true;
    PangoLayout* layout = MakeLayout(utf8, font);
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    const int w = logical.width;
    if ((align & TA_CENTER) == TA_CENTER)
        p.x -= w / 2;
    else if (align & TA_RIGHT)
        p.x -= w;
    if ((align & TA_BASELINE) == TA_BASELINE)
        p.y -= tm.tmAscent;
    else if (align & TA_BOTTOM)
        p.y -= tm.tmHeight;

    cairo_save(m_cr);
    if (rect && (options & ETO_CLIPPED)) {
        Rect r = ToDevice(rect->Normalized());
        cairo_rectangle(m_cr, r.left, r.top, r.Width(), r.Height());
        cairo_clip(m_cr);
    }
    if (m_state.bkMode == OPAQUE) {
        SetSource(m_state.bkColor);
        cairo_rectangle(m_cr, p.x, p.y, w, tm.tmHeight);
        cairo_fill(m_cr);
    }
    SetSource(m_state.textColor);
    const int baseline = PANGO_PIXELS(pango_layout_get_baseline(layout));
    cairo_move_to(m_cr, p.x, p.y + tm.tmAscent - baseline);
    pango_cairo_show_layout(m_cr, layout);
    cairo_restore(m_cr);
    if ((align & TA_UPDATECP) && (align & TA_CENTER) != TA_CENTER)
        m_state.current.x += (align & TA_RIGHT) ? -w : w;
    return true;
}

// ---------------------------------------------------------------- bitmaps

bool CairoCanvas::BlitPixels(int x, int y, int w, int h, const Bitmap& src, int sx, int sy, int sw, int sh,
                             const std::function<bool(std::uint32_t, std::uint32_t, std::uint32_t&)>& op) {
    if (w == 0 || h == 0 || sw == 0 || sh == 0) return true;
    Point d0 = ToDevice(x, y);
    const bool mirrorX = (w < 0) != (sw < 0), mirrorY = (h < 0) != (sh < 0);
    Rect dr = Rect{d0.x, d0.y, d0.x + w, d0.y + h}.Normalized();
    Rect sr = Rect{sx, sy, sx + sw, sy + sh}.Normalized();
    Rect clipped = dr.Intersect(Rect{0, 0, m_width, m_height});
    if (clipped.IsEmpty()) return true;
    const std::uint32_t fg = Bitmap::ToNative(Dev(m_state.textColor));
    const std::uint32_t bg = Bitmap::ToNative(Dev(m_state.bkColor));
    const std::uint32_t white = Bitmap::ToNative(kWhite);
    BeginPixels();
    for (int yy = clipped.top; yy < clipped.bottom; ++yy) {
        int fy = static_cast<int>((static_cast<long long>(yy - dr.top) * sr.Height()) / dr.Height());
        if (mirrorY) fy = sr.Height() - 1 - fy;
        const int syy = sr.top + fy;
        for (int xx = clipped.left; xx < clipped.right; ++xx) {
            if (!ClipAllows(xx, yy)) continue;
            int fx = static_cast<int>((static_cast<long long>(xx - dr.left) * sr.Width()) / dr.Width());
            if (mirrorX) fx = sr.Width() - 1 - fx;
            const int sxx = sr.left + fx;
            const std::uint32_t raw = Bitmap::ToNative(src.GetPixel(sxx, syy));
            std::uint32_t s = raw;
            if (src.IsMonochrome() && !Mono())
                s = (s & 0xFFFFFF) == white ? bg : fg;
            else if (Mono())
                s = Bitmap::ToNative(Bitmap::ToMonochrome(Bitmap::FromNative(s)));
            std::uint32_t& d = m_target->Data()[static_cast<std::size_t>(yy) * m_width + xx];
            std::uint32_t v = d & 0xFFFFFF;
            if (op(s, raw, v)) d = Mono() ? Bitmap::ToNative(Bitmap::ToMonochrome(Bitmap::FromNative(v))) : v;
        }
    }
    EndPixels();
    return true;
}

cairo_surface_t* CairoCanvas::SurfaceOf(const Bitmap& src, bool alphaKey, COLORREF key) const {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, src.Width(), src.Height());
    cairo_surface_flush(s);
    unsigned char* d = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    const std::uint32_t fg = Bitmap::ToNative(Dev(m_state.textColor));
    const std::uint32_t bg = Bitmap::ToNative(Dev(m_state.bkColor));
    const std::uint32_t k = Bitmap::ToNative(key), white = Bitmap::ToNative(kWhite);
    for (int y = 0; y < src.Height(); ++y)
        for (int x = 0; x < src.Width(); ++x) {
            std::uint32_t p = src.Data()[static_cast<std::size_t>(y) * src.Width() + x] & 0xFFFFFF;
            std::uint32_t out;
            if (alphaKey && p == k)
                out = 0;
            else if (src.IsMonochrome())
                out = 0xFF000000u | (p == white ? bg : fg);
            else
                out = 0xFF000000u | p;
            *reinterpret_cast<std::uint32_t*>(d + y * stride + x * 4) = out;
        }
    cairo_surface_mark_dirty(s);
    return s;
}

bool CairoCanvas::StretchBlt(int x, int y, int width, int height, const Bitmap& src, int sx, int sy, int sw,
                             int sh, std::uint32_t rop) {
    if (Exact()) {
        const bool pattern = UsesPattern(rop);
        const std::uint32_t pc = Bitmap::ToNative(Dev(m_state.brush.color));
        if (!UsesSource(rop)) return PatBlt(x, y, width, height, rop);
        return BlitPixels(x, y, width, height, src, sx, sy, sw, sh,
                          [&](std::uint32_t s, std::uint32_t, std::uint32_t& d) {
                              d = Rop3(rop, pattern ? pc : 0, s, d);
                              return true;
                          });
    }
    // Vector output: copies only; operations that need the destination are left out.
    if (rop != SRCCOPY && rop != NOTSRCCOPY) return true;
    if (width == 0 || height == 0 || sw == 0 || sh == 0) return true;
    Bitmap copy = src;
    if (rop == NOTSRCCOPY)
        for (int i = 0; i < copy.Width() * copy.Height(); ++i)
            copy.Data()[i] = ~copy.Data()[i] & 0xFFFFFF;
    return TransparentBltVector(x, y, width, height, copy, sx, sy, sw, sh, false, 0, 255);
}

bool CairoCanvas::BitBlt(int x, int y, int width, int height, const Bitmap& src, int sx, int sy,
                         std::uint32_t rop) {
    return StretchBlt(x, y, width, height, src, sx, sy, width, height, rop);
}

bool CairoCanvas::TransparentBlt(int x, int y, int width, int height, const Bitmap& src, int sx, int sy,
                                 int sw, int sh, COLORREF transparent) {
    if (Exact()) {
        const std::uint32_t key = Bitmap::ToNative(transparent & 0xFFFFFF);
        // Compare before any colour mapping of the source.
        return BlitPixels(x, y, width, height, src, sx, sy, sw, sh,
                          [&](std::uint32_t s, std::uint32_t raw, std::uint32_t& d) {
                              if (src.IsMonochrome() || raw != key) {
                                  d = s;
                                  return true;
                              }
                              return false;
                          });
    }
    return TransparentBltVector(x, y, width, height, src, sx, sy, sw, sh, true, transparent, 255);
}

bool CairoCanvas::TransparentBltVector(int x, int y, int width, int height, const Bitmap& src, int sx, int sy,
                                       int sw, int sh, bool keyed, COLORREF key, int alpha) {
    if (src.IsEmpty() || width == 0 || height == 0 || sw == 0 || sh == 0) return true;
    Point p = ToDevice(x, y);
    cairo_surface_t* s = SurfaceOf(src, keyed, key);
    cairo_save(m_cr);
    cairo_rectangle(m_cr, std::min(p.x, p.x + width), std::min(p.y, p.y + height), std::abs(width),
                    std::abs(height));
    cairo_clip(m_cr);
    cairo_translate(m_cr, p.x, p.y);
    cairo_scale(m_cr, static_cast<double>(width) / sw, static_cast<double>(height) / sh);
    cairo_set_source_surface(m_cr, s, -sx, -sy);
    cairo_pattern_set_filter(cairo_get_source(m_cr), CAIRO_FILTER_NEAREST);
    if (alpha >= 255)
        cairo_paint(m_cr);
    else
        cairo_paint_with_alpha(m_cr, alpha / 255.0);
    cairo_restore(m_cr);
    cairo_surface_destroy(s);
    return true;
}

bool CairoCanvas::AlphaBlend(int x, int y, int width, int height, const Bitmap& src, int sx, int sy, int sw,
                             int sh, int constantAlpha) {
    const int a = std::clamp(constantAlpha, 0, 255);
    if (width <= 0 || height <= 0 || sw <= 0 || sh <= 0) return false;
    if (sx < 0 || sy < 0 || sx + sw > src.Width() || sy + sh > src.Height()) return false;
    if (!Exact()) return TransparentBltVector(x, y, width, height, src, sx, sy, sw, sh, false, 0, a);
    return BlitPixels(
        x, y, width, height, src, sx, sy, sw, sh, [&](std::uint32_t s, std::uint32_t, std::uint32_t& d) {
            std::uint32_t out = 0;
            for (int shift = 0; shift <= 16; shift += 8) {
                int sc = static_cast<int>((s >> shift) & 0xFF), dc = static_cast<int>((d >> shift) & 0xFF);
                int v = (sc * a + dc * (255 - a) + 127) / 255;
                out |= static_cast<std::uint32_t>(v) << shift;
            }
            d = out;
            return true;
        });
}

bool CairoCanvas::GradientFillV(const Rect& r0, COLORREF top, COLORREF bottom) {
    Rect r = r0.Normalized();
    const int h = r.Height();
    if (h <= 0 || r.Width() <= 0) return true;
    // Row i takes the colour i / h of the way from the top colour to the bottom one.
    for (int i = 0; i < h; ++i) {
        auto mix = [&](int a, int b) { return a + (b - a) * i / h; };
        COLORREF c = RGB(mix(GetRValue(top), GetRValue(bottom)), mix(GetGValue(top), GetGValue(bottom)),
                         mix(GetBValue(top), GetBValue(bottom)));
        FillRect(Rect{r.left, r.top + i, r.right, r.top + i + 1}, Brush::Solid(c));
    }
    return true;
}

} // namespace pv::gfx

// Fontconfig keeps its caches until the process ends, which the leak checker of
// sanitizer builds would report at exit of every program that draws text.
extern "C" __attribute__((weak, used)) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
extern "C" __attribute__((weak, used)) const char* __lsan_default_options() {
    return "print_suppressions=0";
}
