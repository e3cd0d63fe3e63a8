/*
 * Keeps a canvas's drawing state (pen, brush, font, colours, modes, origin, current position, clip
 * list) and builds the higher-level calls on a few virtual primitives such as Polyline, FillRect
 * and ExtTextOutUtf8, which a back end supplies. Text in code page 1252 or UTF-16 is converted to
 * UTF-8 first, and the DrawText variants meet in DrawTextUtf8, which lays out lines, measures them
 * and then draws them under a saved state. Clip changes go through ClipChanged or RestoreDC, which
 * tell the back end through OnClipChanged. The two converters between UTF-8 and UTF-16 at the end
 * stand apart from the state.
 */
#include "platform/gfx/Canvas.h"

#include <climits>

#include "platform/base/Codepage.h"

namespace pv::gfx {

Canvas::~Canvas() = default;

// Returns the previous pen by value, so a caller can select it again afterwards; the brush and
// font selectors work the same way.
Pen Canvas::SelectPen(const Pen& pen) {
    Pen old = m_state.pen;
    m_state.pen = pen;
    return old;
}

Brush Canvas::SelectBrush(const Brush& brush) {
    Brush old = m_state.brush;
    m_state.brush = brush;
    return old;
}

LogFont Canvas::SelectFont(const LogFont& font) {
    LogFont old = m_state.font;
    m_state.font = font;
    return old;
}

// The top byte is masked off, so the stored colour, and the one handed back by the next call, has
// only its 24 colour bits.
COLORREF Canvas::SetTextColor(COLORREF c) {
    return std::exchange(m_state.textColor, c & 0xFFFFFF);
}
COLORREF Canvas::SetBkColor(COLORREF c) {
    return std::exchange(m_state.bkColor, c & 0xFFFFFF);
}

// An unknown mode leaves the state alone and returns 0, which is not a valid mode and so can't be
// mistaken for the old one. SetROP2 and SetPolyFillMode refuse in the same way.
int Canvas::SetBkMode(int mode) {
    if (mode != TRANSPARENT && mode != OPAQUE) return 0;
    return std::exchange(m_state.bkMode, mode);
}

int Canvas::SetROP2(int rop) {
    if (rop < R2_BLACK || rop > R2_WHITE) return 0;
    return std::exchange(m_state.rop2, rop);
}

unsigned Canvas::SetTextAlign(unsigned align) {
    return std::exchange(m_state.textAlign, align);
}

int Canvas::SetPolyFillMode(int mode) {
    if (mode != ALTERNATE && mode != WINDING) return 0;
    return std::exchange(m_state.polyFillMode, mode);
}

// Moves the origin for later logical coordinates only. Clip entries already in the list are in
// device units and stay where they are.
Point Canvas::SetViewportOrg(int x, int y) {
    return std::exchange(m_state.viewportOrg, Point{x, y});
}

// The returned number is the stack depth after the push, so the first save gives 1. RestoreDC
// takes this number.
int Canvas::SaveDC() {
    m_saved.push_back(m_state);
    return static_cast<int>(m_saved.size());
}

// A positive number names a save by its depth, a negative one counts back from the newest: with
// three saves, -1 gives index 2 and 1 gives index 0. Zero maps to index -1 and fails like any
// number out of range, changing nothing.
bool Canvas::RestoreDC(int saved) {
    int n = static_cast<int>(m_saved.size());
    int index = saved < 0 ? n + saved : saved - 1;
    if (index < 0 || index >= n) return false;
    // Must be read before m_state is overwritten. Equal versions mean the same clip list, so the
    // back end is spared rebuilding its clip.
    const bool clipChanged = m_saved[static_cast<std::size_t>(index)].clipVersion != m_state.clipVersion;
    m_state = m_saved[static_cast<std::size_t>(index)];
    // Drops the restored entry and every later save, so their numbers are no longer valid.
    m_saved.resize(static_cast<std::size_t>(index));
    if (clipChanged) OnClipChanged();
    return true;
}

Point Canvas::MoveTo(int x, int y) {
    return std::exchange(m_state.current, Point{x, y});
}

// The current position moves to the end point before drawing, so it advances even when Polyline
// returns false.
bool Canvas::LineTo(int x, int y) {
    Point pts[2] = {m_state.current, {x, y}};
    m_state.current = {x, y};
    return Polyline(pts, 2);
}

// Each run is three ints: x, the y to start from and the y to end at. This fallback leaves the
// current position at the end of the last run.
void Canvas::UprightStrokes(const int* runs, int count) {
    for (int i = 0; i < count; ++i, runs += 3) {
        MoveTo(runs[0], runs[1]);
        LineTo(runs[0], runs[2]);
    }
}

// Takes two points per stroke, so `ends` must hold 2 * count points.
void Canvas::Strokes(const Point* ends, int count) {
    for (int i = 0; i < count; ++i, ends += 2) {
        MoveTo(ends[0].x, ends[0].y);
        LineTo(ends[1].x, ends[1].y);
    }
}

void Canvas::FrameRect(const Rect& r0, const Brush& brush) {
    Rect r = r0.Normalized();
    if (r.IsEmpty()) return;
    FillRect({r.left, r.top, r.right, r.top + 1}, brush);
    FillRect({r.left, r.bottom - 1, r.right, r.bottom}, brush);
    // The side strips leave out the top and bottom rows, whose corners the first two fills already
    // covered.
    FillRect({r.left, r.top + 1, r.left + 1, r.bottom - 1}, brush);
    FillRect({r.right - 1, r.top + 1, r.right, r.bottom - 1}, brush);
}

// The top and left edges stop one pixel short, so the top right and bottom left corners take the
// bottomRight colour. For {0, 0, 10, 10} the top strip covers x 0 to 8, and the right strip covers
// x 9 over y 0 to 9.
void Canvas::Draw3dRect(const Rect& r, COLORREF topLeft, COLORREF bottomRight) {
    int w = r.Width(), h = r.Height();
    FillSolidRect({r.left, r.top, r.left + w - 1, r.top + 1}, topLeft);
    FillSolidRect({r.left, r.top, r.left + 1, r.top + h - 1}, topLeft);
    FillSolidRect({r.left + w - 1, r.top, r.left + w, r.top + h}, bottomRight);
    FillSolidRect({r.left, r.top + h - 1, r.left + w, r.top + h}, bottomRight);
}

bool Canvas::TextOut(int x, int y, std::string_view cp1252) {
    return ExtTextOutUtf8(x, y, 0, nullptr, Cp1252ToUtf8(cp1252));
}

bool Canvas::ExtTextOut(int x, int y, unsigned options, const Rect* rect, std::string_view cp1252) {
    return ExtTextOutUtf8(x, y, options, rect, Cp1252ToUtf8(cp1252));
}

Size Canvas::GetTextExtent(std::string_view cp1252) {
    return GetTextExtentUtf8(Cp1252ToUtf8(cp1252));
}

int Canvas::DrawText(std::string_view cp1252, Rect& rect, unsigned format) {
    return DrawTextUtf8(Cp1252ToUtf8(cp1252), rect, format);
}

int Canvas::DrawTextW(std::u16string_view text, Rect& rect, unsigned format) {
    return DrawTextUtf8(Utf16ToUtf8(text), rect, format);
}

namespace {

// One character of UTF-8 text starting at i: its length in bytes.
std::size_t Utf8Len(std::string_view s, std::size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    return std::min(n, s.size() - i);
}

// One laid-out line. Between line breaking and the placing of the underline, prefixAt temporarily
// holds -2 minus the line's start offset in the whole text.
struct TextLine {
    std::string text;
    int prefixAt = -1; // byte offset of the underlined character, -1 for none
    int prefixLen = 0;
};

} // namespace

// Returns 0 if the font metrics can't be had. Otherwise it strips prefixes, splits the text into
// lines, and either stores the measured size in `rect` (DT_CALCRECT) or draws. The result is the
// distance from rect.top to the bottom of the last line.
int Canvas::DrawTextUtf8(std::string_view utf8, Rect& rect, unsigned format) {
    TextMetrics tm;
    if (!GetTextMetrics(tm)) return 0;
    const bool single = format & DT_SINGLELINE;

    // Prefix processing: "&x" underlines x, "&&" is one ampersand.
    std::string text;
    int prefixAt = -1, prefixLen = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        // An ampersand at the very end has nothing to underline and is kept as text.
        if (!(format & DT_NOPREFIX) && utf8[i] == '&' && i + 1 < utf8.size()) {
            ++i;
            if (utf8[i] != '&') {
                // The offset is into the stripped text, not the input, because the lines are cut
                // from the stripped text. With several prefixes the last one wins.
                prefixAt = static_cast<int>(text.size());
                prefixLen = static_cast<int>(Utf8Len(utf8, i));
            }
        }
        std::size_t n = Utf8Len(utf8, i);
        text.append(utf8.substr(i, n));
        i += n;
    }

    // Tabs: to the next multiple of eight average character widths.
    const int tabStop = 8 * std::max(1, tm.tmAveCharWidth);
    // Width of a line with tabs applied when DT_EXPANDTABS is set. The drawing loop below must
    // step tabs by the same rule, or centred and right-aligned lines would be misplaced.
    auto measure = [&](std::string_view s) {
        if (!(format & DT_EXPANDTABS) || s.find('\t') == std::string_view::npos)
            return GetTextExtentUtf8(s).cx;
        int x = 0;
        std::size_t start = 0;
        for (;;) {
            std::size_t tab = s.find('\t', start);
            x += GetTextExtentUtf8(s.substr(start, tab == std::string_view::npos ? tab : tab - start)).cx;
            if (tab == std::string_view::npos) break;
            // A tab always moves forward: with a tab stop of 56, x = 20 goes to 56, and x = 56
            // goes on to 112.
            x = (x / tabStop + 1) * tabStop;
            start = tab + 1;
        }
        return x;
    };

    // Lines: hard breaks unless single-line, then word breaks to the rectangle width.
    std::vector<TextLine> lines;
    std::vector<std::pair<std::size_t, std::size_t>> paragraphs; // [start, end) in text
    if (single) {
        paragraphs.push_back({0, text.size()});
    } else {
        std::size_t start = 0;
        // Runs one step past the last character so that the final paragraph is closed too. Empty
        // text therefore gives one empty paragraph, and a trailing line break gives an extra empty
        // line.
        for (std::size_t i = 0; i <= text.size(); ++i) {
            if (i == text.size() || text[i] == '\n' || text[i] == '\r') {
                paragraphs.push_back({start, i});
                // Takes CR LF as one break: "a\r\nb" gives the paragraphs [0, 1) and [3, 4).
                if (i < text.size() && text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
                start = i + 1;
            }
        }
    }
    const int maxWidth = rect.Width();
    for (auto [s, e] : paragraphs) {
        std::size_t lineStart = s;
        if (!(format & DT_WORDBREAK) || single) {
            lines.push_back({text.substr(s, e - s)});
        } else {
            // Greedy: add words while the line fits; a word wider than the box stands alone.
            while (lineStart < e) {
                std::size_t end = lineStart;
                while (end < e) {
                    std::size_t wordEnd = end;
                    // A word is measured together with the spaces before it, so the gap counts
                    // towards the width.
                    while (wordEnd < e && text[wordEnd] == ' ')
                        ++wordEnd;
                    while (wordEnd < e && text[wordEnd] != ' ')
                        ++wordEnd;
                    // The first word is accepted unmeasured. This guarantees progress: without it,
                    // a word wider than the box would loop forever.
                    if (end != lineStart &&
                        measure(std::string_view(text).substr(lineStart, wordEnd - lineStart)) > maxWidth)
                        break;
                    end = wordEnd;
                }
                std::size_t trimmed = end;
                while (trimmed > lineStart && text[trimmed - 1] == ' ')
                    --trimmed;
                lines.push_back({text.substr(lineStart, trimmed - lineStart)});
                // The coding is at most -2, so it can't be confused with -1 or a real offset. A
                // line starting at 5 stores -7, and -2 - (-7) gives 5 back.
                lines.back().prefixAt = -2 - static_cast<int>(lineStart); // remember where it began
                lineStart = end;
                while (lineStart < e && text[lineStart] == ' ')
                    ++lineStart;
            }
            // An empty paragraph never enters the loop above, yet must still take up a line's
            // height.
            if (s == e) lines.push_back({std::string()});
            continue;
        }
        lines.back().prefixAt = -2 - static_cast<int>(s);
    }
    // Place the prefix underline on the line that holds it.
    for (auto& line : lines) {
        int begin = -2 - line.prefixAt;
        line.prefixAt = -1;
        // An underlined character that fell among the spaces trimmed at a break lies on no line
        // and gets no underline. An empty line can't match, since its range has no length.
        if (prefixAt >= begin && prefixAt < begin + static_cast<int>(line.text.size())) {
            line.prefixAt = prefixAt - begin;
            line.prefixLen = prefixLen;
        }
    }
    if (lines.empty()) lines.push_back({std::string()});

    const int lineHeight = tm.tmHeight;
    const int totalHeight = lineHeight * static_cast<int>(lines.size());
    int widest = 0;
    for (const auto& line : lines)
        widest = std::max(widest, measure(line.text));

    // Left and top stay as given, and nothing is drawn. The width may come out larger than the one
    // passed in when a single word doesn't fit.
    if (format & DT_CALCRECT) {
        rect.right = rect.left + widest;
        rect.bottom = rect.top + totalHeight;
        return totalHeight;
    }

    int y = rect.top;
    // Vertical placement applies to single-line text only. With top 10, height 20 and a line
    // height of 16, y becomes 12; for a box lower than the line it lies above rect.top.
    if (single && (format & DT_VCENTER))
        y = rect.top + (rect.Height() - lineHeight) / 2;
    else if (single && (format & DT_BOTTOM))
        y = rect.bottom - lineHeight;

    // The alignment and clip set here are undone by RestoreDC below. Left and top alignment is
    // needed because x and y are worked out as the top left corner of each line.
    const int saved = SaveDC();
    SetTextAlign(TA_LEFT | TA_TOP);
    if (!(format & DT_NOCLIP)) IntersectClipRect(rect);
    for (const auto& line : lines) {
        int w = measure(line.text);
        int x = rect.left;
        if (format & DT_CENTER)
            x = rect.left + (rect.Width() - w) / 2;
        else if (format & DT_RIGHT)
            x = rect.right - w;
        if ((format & DT_EXPANDTABS) && line.text.find('\t') != std::string::npos) {
            std::string_view s = line.text;
            std::size_t start = 0;
            int cx = x;
            for (;;) {
                std::size_t tab = s.find('\t', start);
                std::string_view part = s.substr(start, tab == std::string_view::npos ? tab : tab - start);
                if (!part.empty()) ExtTextOutUtf8(cx, y, 0, nullptr, part);
                cx += GetTextExtentUtf8(part).cx;
                if (tab == std::string_view::npos) break;
                // Tab stops count from the line's own start x, not from the canvas edge, which
                // matches what `measure` assumed.
                cx = x + ((cx - x) / tabStop + 1) * tabStop;
                start = tab + 1;
            }
        } else if (!line.text.empty()) {
            ExtTextOutUtf8(x, y, 0, nullptr, line.text);
        }
        if (line.prefixAt >= 0) {
            std::string_view s = line.text;
            int ux = x + GetTextExtentUtf8(s.substr(0, static_cast<std::size_t>(line.prefixAt))).cx;
            int uw = GetTextExtentUtf8(s.substr(static_cast<std::size_t>(line.prefixAt),
                                                static_cast<std::size_t>(line.prefixLen)))
                         .cx;
            // The underline is a one-pixel fill just under the baseline, in the text colour, so it
            // doesn't depend on the selected pen or brush.
            int uy = y + tm.tmAscent + 1;
            FillRect({ux, uy, ux + uw, uy + 1}, Brush::Solid(m_state.textColor));
        }
        y += lineHeight;
    }
    RestoreDC(saved);
    // Includes any offset from vertical placement: in the example above, y ends at 28 and the
    // result is 18, not 16.
    return y - rect.top;
}

// The counter lies outside the saved state and only goes up, so a version isn't reused after
// RestoreDC goes back to an older one. RestoreDC relies on this to compare clips by number.
void Canvas::ClipChanged() {
    m_state.clipVersion = ++m_clipVersions;
    OnClipChanged();
}

// Replaces the whole clip list; null leaves it empty, meaning no clip. The region is taken as it
// is, in device units, without the viewport origin added.
void Canvas::SelectClipRgn(const Region* region) {
    m_state.clip.clear();
    if (region) m_state.clip.push_back(*region);
    ClipChanged();
}

// Takes logical coordinates, unlike the region calls, and stores the result in device units. The
// list's entries are intersected, so adding one can only narrow the drawable area.
void Canvas::IntersectClipRect(const Rect& r) {
    Region g = Region::FromRect(ToDevice(r.Normalized()));
    if (g.IsEmpty()) {
        // An empty intersection leaves nothing drawable: a region without area.
        Point none[3] = {{0, 0}, {0, 0}, {0, 0}};
        g = Region::FromPolygon(none, 3);
    }
    m_state.clip.push_back(std::move(g));
    ClipChanged();
}

void Canvas::IntersectClipRgn(const Region& region) {
    m_state.clip.push_back(region);
    ClipChanged();
}

int Canvas::StandardDeviceCaps(int index, int width, int height, int dpiX, int dpiY, bool mono,
                               int technology) {
    switch (index) {
    case HORZRES:
        return width;
    case VERTRES:
        return height;
    case LOGPIXELSX:
        return dpiX;
    case LOGPIXELSY:
        return dpiY;
    case BITSPIXEL:
        return mono ? 1 : 32;
    case PLANES:
        return 1;
    case NUMCOLORS:
        return mono ? 2 : -1;
    case TECHNOLOGY:
        return technology;
    case HORZSIZE:
        // Millimetres are pixels * 25.4 / dpi, scaled by ten to stay in integers: 1920 pixels at
        // 96 dpi give 1920 * 254 / 960 = 508. A dpi of zero or less gives 0 instead of a division
        // by zero.
        return dpiX > 0 ? MulDiv(width, 254, dpiX * 10) : 0;
    case VERTSIZE:
        return dpiY > 0 ? MulDiv(height, 254, dpiY * 10) : 0;
    default:
        return 0;
    }
}

Rect Canvas::DeviceBounds() const {
    return Rect{0, 0, GetDeviceCaps(HORZRES), GetDeviceCaps(VERTRES)};
}

// Intersects the bounding boxes in device units, then takes the viewport origin off to return
// logical coordinates. For regions that aren't rectangles the box can be larger than the area
// really drawable.
Rect Canvas::GetClipBox() const {
    Rect box = DeviceBounds();
    for (const auto& g : m_state.clip)
        box = box.Intersect(g.Bounds());
    box.Offset(-m_state.viewportOrg.x, -m_state.viewportOrg.y);
    return box;
}

Rect Canvas::ToDevice(const Rect& r) const {
    Rect d = r;
    d.Offset(m_state.viewportOrg.x, m_state.viewportOrg.y);
    return d;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // Zero units are dropped, so the result never contains a NUL byte.
        if (c == 0) continue;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
            // extra increment skips the second half.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // Half a pair on its own becomes the replacement character.
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // Three bytes carry 4, 6 and 6 bits: U+20AC becomes E2 82 AC.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Malformed input never stops the conversion; it yields U+FFFD and goes on.
std::u16string Utf8ToUtf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The sequence length from the lead byte's high bits; 0 marks a byte that can't start a
        // character.
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        char32_t cp = 0xFFFD;
        if (n == 0 || i + n > s.size()) {
            // A bad lead byte, or a sequence cut off by the end of the text, uses up one byte
            // only.
            n = 1;
        } else {
            cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
            for (std::size_t k = 1; k < n; ++k) {
                unsigned char d = static_cast<unsigned char>(s[i + k]);
                if ((d & 0xC0) != 0x80) {
                    cp = 0xFFFD;
                    // Consumes just the bytes before the offending one, which is then read afresh:
                    // E2 82 41 gives U+FFFD followed by "A".
                    n = k;
                    break;
                }
                cp = (cp << 6) | (d & 0x3F);
            }
        }
        i += n;
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            // Splits into a surrogate pair: 0x1F600 leaves 0xF600, whose upper bits give D83D and
            // lower ten bits DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp > 0x10FFFF ? 0xFFFD : cp);
        }
    }
    return out;
}

} // namespace pv::gfx
