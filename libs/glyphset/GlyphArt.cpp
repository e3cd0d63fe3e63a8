/*
 * Draws a set of small numbered pictures in code, as one palette index per pixel. DrawChartGlyph
 * looks up a glyph's size, fills the picture with the transparent index and has Paint choose the
 * routine that draws it through a Painter. DrawPickerGlyph draws the same glyph and centres it on
 * a 20 x 20 tile. GlyphSize and Paint each choose by number, so a change to one must be matched in
 * the other. The routines paint in layers, later calls covering earlier ones, so the order of
 * their calls is part of the picture.
 */
#include "libs/glyphset/GlyphArt.h"

#include "platform/gfx/LineWalk.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

namespace glyphset {

// COLORREF (0x00BBGGRR) of the classic sixteen colours.
const std::uint32_t kPalette[16] = {
    0x000000, // 0 black
    0x000080, // 1 maroon
    0x008000, // 2 green
    0x008080, // 3 olive (transparent)
    0x800000, // 4 navy
    0x800080, // 5 purple
    0x808000, // 6 teal
    0xC0C0C0, // 7 silver
    0x808080, // 8 grey
    0x0000FF, // 9 red
    0x00FF00, // 10 lime
    0x00FFFF, // 11 yellow
    0xFF0000, // 12 blue
    0xFF00FF, // 13 magenta
    0xFFFF00, // 14 cyan
    0xFFFFFF, // 15 white
};

namespace {

// The values are positions in kPalette, so both lists must keep the same order.
enum : std::uint8_t {
    Black = 0,
    Maroon = 1,
    Green = 2,
    Olive = 3,
    Navy = 4,
    Purple = 5,
    Teal = 6,
    Silver = 7,
    Grey = 8,
    Red = 9,
    Lime = 10,
    Yellow = 11,
    Blue = 12,
    Magenta = 13,
    Cyan = 14,
    White = 15
};

// A colour family: fill, outline, and a light highlight.
struct Shade {
    // A shape is filled with fill and edged with dark; light is for single highlight pixels set
    // afterwards.
    std::uint8_t fill, dark, light;
};

// Seven-colour families run blue, cyan, green, grey, magenta, red, yellow.
constexpr Shade kFamily[7] = {
    {Blue, Navy, Cyan},       {Cyan, Teal, White},  {Lime, Green, White},  {Silver, Grey, White},
    {Magenta, Purple, White}, {Red, Maroon, White}, {Yellow, Grey, White},
};

// Holds a reference to a picture whose width, height and index are already set; it does not resize
// them. Drawing goes through Set, which drops pixels outside, so shapes may run over the edge.
class Painter {
public:
    explicit Painter(Picture& p) : m_p(p) {}

    int W() const { return m_p.width; }
    int H() const { return m_p.height; }

    void Set(int x, int y, std::uint8_t c) {
        if (x >= 0 && y >= 0 && x < m_p.width && y < m_p.height)
            m_p.index[static_cast<std::size_t>(y) * m_p.width + x] = c;
    }
    std::uint8_t Get(int x, int y) const {
        // Outside reads as the index the palette marks transparent, so a caller looking for a
        // drawn colour finds no match there.
        if (x < 0 || y < 0 || x >= m_p.width || y >= m_p.height) return Olive;
        return m_p.index[static_cast<std::size_t>(y) * m_p.width + x];
    }
    void Fill(int x0, int y0, int x1, int y1, std::uint8_t c) { // inclusive corners
        // The first corner must be the upper left one; with the corners the other way round
        // nothing is drawn.
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                Set(x, y, c);
    }
    void Frame(int x0, int y0, int x1, int y1, std::uint8_t c) {
        for (int x = x0; x <= x1; ++x) {
            Set(x, y0, c);
            Set(x, y1, c);
        }
        for (int y = y0; y <= y1; ++y) {
            Set(x0, y, c);
            Set(x1, y, c);
        }
    }
    // Inclusive line.
    void Line(int x0, int y0, int x1, int y1, std::uint8_t c) {
        // The pixel is set before the end is tested, so both ends are drawn and a line of one
        // point still gives one pixel.
        for (pv::gfx::LineWalk walk(x0, y0, x1, y1);; walk.Step()) {
            Set(walk.x, walk.y, c);
            if (walk.AtEnd()) break;
        }
    }
    // Pixels whose centres the test accepts: filled with `fill`, and those on the
    // edge of the area (a 4-neighbour outside it) with `edge`.
    void Shape(const std::function<bool(double, double)>& inside, std::uint8_t fill, std::uint8_t edge) {
        // The test is run for the whole picture first, because the edge check needs the neighbours
        // to the right and below as well.
        std::vector<char> in(static_cast<std::size_t>(W()) * H());
        for (int y = 0; y < H(); ++y)
            for (int x = 0; x < W(); ++x)
                in[static_cast<std::size_t>(y) * W() + x] = inside(x + 0.5, y + 0.5);
        // Positions outside the picture count as outside the shape, so a shape that touches the
        // picture's border gets its edge colour there too.
        auto at = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < W() && y < H() && in[static_cast<std::size_t>(y) * W() + x];
        };
        for (int y = 0; y < H(); ++y)
            for (int x = 0; x < W(); ++x) {
                if (!at(x, y)) continue;
                bool border = !at(x - 1, y) || !at(x + 1, y) || !at(x, y - 1) || !at(x, y + 1);
                Set(x, y, border ? edge : fill);
            }
    }
    // Coordinates are continuous, with pixel 0 spanning 0 to 1, so a picture 9 wide has its centre
    // at 4.5. With radius 4.5, pixel 0 of the middle row gives (0.5 - 4.5) / 4.5 = -0.89 and is
    // inside. The radii must not be 0.
    void Ellipse(double cx, double cy, double rx, double ry, std::uint8_t fill, std::uint8_t edge) {
        Shape(
            [=](double x, double y) {
                double u = (x - cx) / rx, v = (y - cy) / ry;
                return u * u + v * v <= 1.0;
            },
            fill, edge);
    }
    void Polygon(std::vector<std::pair<double, double>> pts, std::uint8_t fill, std::uint8_t edge) {
        Shape(
            [&](double x, double y) {
                bool inside = false;
                // j trails i by one and starts at the last point, which closes the outline without
                // repeating the first point.
                for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
                    auto [xi, yi] = pts[i];
                    auto [xj, yj] = pts[j];
                    // Counts the sides crossed to the right of the point; an odd count means
                    // inside. The test on y skips level sides, which would divide by zero, and
                    // counts a shared corner once. In TriangleUp the point (5.5, 5.5) has sides at
                    // 2.75 and 8.25; only the second lies to its right, so it is inside.
                    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
                }
                return inside;
            },
            fill, edge);
    }
    // Rows of a hand-drawn picture: '.' leaves the pixel, other characters map
    // through `colours` ("#" -> the first colour by default).
    void Art(int x0, int y0, std::initializer_list<const char*> rows,
             const std::function<int(char)>& colour) {
        int y = y0;
        for (const char* row : rows) {
            // Each row runs to its own terminator, so rows may differ in length. A negative answer
            // from colour leaves the pixel as it was.
            for (int x = 0; row[x]; ++x) {
                int c = colour(row[x]);
                if (c >= 0) Set(x0 + x, y, static_cast<std::uint8_t>(c));
            }
            ++y;
        }
    }

private:
    Picture& m_p;
};

// ------------------------------------------------------------ tiny letters

struct Letter {
    char ch;
    // The first row's length is taken as the width of all five, so the rows of one letter must be
    // equally long.
    const char* rows[5];
};

// Five rows high, of varying width.
constexpr Letter kLetters[] = {
    {'A', {".#.", "#.#", "###", "#.#", "#.#"}},
    {'B', {"##.", "#.#", "##.", "#.#", "##."}},
    {'C', {".##", "#..", "#..", "#..", ".##"}},
    {'D', {"##.", "#.#", "#.#", "#.#", "##."}},
    {'E', {"###", "#..", "##.", "#..", "###"}},
    {'F', {"###", "#..", "##.", "#..", "#.."}},
    {'G', {".##", "#..", "#.#", "#.#", ".##"}},
    {'H', {"#.#", "#.#", "###", "#.#", "#.#"}},
    {'I', {"#", "#", "#", "#", "#"}},
    {'K', {"#.#", "#.#", "##.", "#.#", "#.#"}},
    {'L', {"#..", "#..", "#..", "#..", "###"}},
    {'M', {"#...#", "##.##", "#.#.#", "#...#", "#...#"}},
    {'N', {"#..#", "##.#", "#.##", "#..#", "#..#"}},
    {'O', {".#.", "#.#", "#.#", "#.#", ".#."}},
    {'P', {"##.", "#.#", "##.", "#..", "#.."}},
    {'Q', {".##.", "#..#", "#..#", "#.#.", ".#.#"}},
    {'R', {"##.", "#.#", "##.", "#.#", "#.#"}},
    {'S', {".##", "#..", ".#.", "..#", "##."}},
    {'T', {"###", ".#.", ".#.", ".#.", ".#."}},
    {'W', {"#...#", "#...#", "#.#.#", "##.##", "#...#"}},
    {'Y', {"#.#", "#.#", ".#.", ".#.", ".#."}},
    {'0', {".#.", "#.#", "#.#", "#.#", ".#."}},
    {'1', {".#", "##", ".#", ".#", ".#"}},
    {'-', {"..", "..", "##", "..", ".."}},
    {'&', {".#..", "#.#.", ".#..", "#.##", ".##."}},
    {' ', {"..", "..", "..", "..", ".."}},
};

// Characters without a picture, such as J or lower-case letters, give null, and both callers skip
// them.
const Letter* FindLetter(char c) {
    for (const auto& l : kLetters)
        if (l.ch == c) return &l;
    return nullptr;
}

// Each letter counts its width plus a gap of 1, and the gap after the last is taken off: NEWS is 4
// + 3 + 5 + 3 plus 3 gaps = 18. Text skips the same characters, so centring by this width holds.
int TextWidth(const std::string& s) {
    int w = 0;
    for (char c : s)
        if (const Letter* l = FindLetter(c)) w += static_cast<int>(std::strlen(l->rows[0])) + 1;
    return w > 0 ? w - 1 : 0;
}

void Text(Painter& p, int x, int y, const std::string& s, std::uint8_t colour) {
    for (char c : s) {
        const Letter* l = FindLetter(c);
        if (!l) continue;
        int w = static_cast<int>(std::strlen(l->rows[0]));
        // Only the marked pixels are set; the background shows through the rest.
        for (int r = 0; r < 5; ++r)
            for (int k = 0; k < w; ++k)
                if (l->rows[r][k] == '#') p.Set(x + k, y + r, colour);
        x += w + 1;
    }
}

// A label: a box with a border and centred letters.
void Label(Painter& p, const std::string& text, std::uint8_t box, std::uint8_t border, std::uint8_t ink) {
    p.Fill(0, 0, p.W() - 1, p.H() - 1, box);
    p.Frame(0, 0, p.W() - 1, p.H() - 1, border);
    // Halves are cut: S&P is 12 wide, so in a 19 x 11 label it starts at (19 - 12) / 2 = 3 and (11
    // - 5) / 2 = 3. A text wider than the box would start left of it and be clipped.
    int w = TextWidth(text);
    Text(p, (p.W() - w) / 2, (p.H() - 5) / 2, text, ink);
}

// ------------------------------------------------------------ pictures

void Pushpin(Painter& p) { // 11 x 18
    // Needle, then the collar and the round red head with a highlight.
    p.Line(5, 11, 5, 17, Grey);
    // Lightens the needle's tip, so it must come after the line.
    p.Set(5, 17, Silver);
    p.Fill(3, 9, 7, 10, Maroon);
    p.Fill(4, 8, 6, 8, Red);
    // Pixel 0 of row 4 has its centre exactly on the rim, (0.5 - 5.5) / 5 = -1, and the test
    // accepts 1.0, so the head spans all 11 columns there.
    p.Ellipse(5.5, 4.5, 5.0, 4.5, Red, Maroon);
    p.Set(3, 2, White);
    p.Set(3, 3, White);
    p.Set(4, 2, White);
}

void DollarNote(Painter& p) { // 10 x 17
    p.Fill(0, 0, 9, 16, Lime);
    p.Frame(0, 0, 9, 16, Green);
    p.Frame(2, 2, 7, 14, Green);
    // Four columns from 3 and nine rows from 4 fill columns 3 to 6 and rows 4 to 12, just inside
    // the inner frame at columns 2 and 7.
    p.Art(3, 4, {"..#.", ".###", "#.#.", ".##.", "..##", "..#.", "###.", "..#.", "...."},
          [](char c) { return c == '#' ? Green : -1; });
}

void LightBulb(Painter& p) { // 15 x 20
    p.Ellipse(7.5, 6.5, 6.5, 6.5, Yellow, Black);
    // Covers the black edge at the bottom of the globe, which opens it into the neck; the black
    // pixels that follow restore the outline at the sides.
    p.Fill(4, 12, 10, 13, Yellow);
    p.Set(4, 12, Black);
    p.Set(10, 12, Black);
    p.Set(4, 13, Black);
    p.Set(10, 13, Black);
    // Filament and highlight.
    p.Line(5, 7, 7, 10, Maroon);
    p.Line(9, 7, 7, 10, Maroon);
    p.Set(4, 4, White);
    p.Set(5, 3, White);
    p.Set(4, 5, White);
    // Screw base.
    for (int y = 14; y <= 17; ++y)
        p.Fill(4, y, 10, y, y % 2 ? Grey : Silver);
    p.Set(4, 14, Black);
    p.Set(10, 14, Black);
    p.Fill(6, 18, 8, 19, Black);
}

void TriangleUp(Painter& p, Shade s) { // 11 x 11
    // In row 0 the sides cross at 5.25 and 5.75, so only pixel 5 with its centre at 5.5 is taken
    // and the tip is one pixel wide.
    p.Polygon({{5.5, 0}, {11, 11}, {0, 11}}, s.fill, s.dark);
    p.Set(5, 3, s.light);
    p.Set(4, 5, s.light);
}

void Dollar(Painter& p, Shade s) { // 6 x 13
    p.Art(0, 0,
          {"..##..", ".####.", "##..##", "##....", "##....", ".###..", "..###.", "....##", "....##", "##..##",
           ".####.", "..##..", "..##.."},
          [&](char c) { return c == '#' ? s.fill : -1; });
    // A darker right edge keeps the light colours readable.
    for (int y = 0; y < 13; ++y)
        for (int x = 5; x >= 0; --x)
            if (p.Get(x, y) == s.fill) {
                // The scan comes from the right and stops at the first filled pixel, so one pixel
                // per row turns dark. In the row "##..##" that is column 5, and the other three
                // keep the fill.
                p.Set(x, y, s.dark);
                break;
            }
}

void Dot(Painter& p, Shade s) { // 9 x 9
    p.Ellipse(4.5, 4.5, 4.5, 4.5, s.fill, s.dark);
    p.Set(3, 2, s.light);
    p.Set(2, 3, s.light);
}

void Arrow(Painter& p, Shade s, bool up) { // 13 x 11
    // Mirrors y within the height of 11, so one list of corners serves both directions: the head's
    // base at 6 moves to 5 when the arrow points down.
    auto Y = [&](double y) { return up ? y : 11 - y; };
    p.Polygon({{6.5, Y(0)}, {13, Y(6)}, {9, Y(6)}, {9, Y(11)}, {4, Y(11)}, {4, Y(6)}, {0, Y(6)}}, s.fill,
              s.dark);
}

void Flag(Painter& p, std::uint8_t fill, std::uint8_t dark) { // 15 x 20
    // The pole takes columns 0 to 2 and the cloth starts at x = 3, so neither covers the other.
    p.Fill(1, 1, 2, 19, Grey);
    p.Line(1, 1, 1, 19, Black);
    p.Fill(0, 0, 2, 1, Black);
    // A waving cloth from the pole.
    p.Shape(
        [](double x, double y) {
            if (x < 3 || x > 14.5) return false;
            // The sine runs over one and a half half-waves: 0 at the pole, 1.2 down a third of the
            // way along, 0 at two thirds and 1.2 up at the free end. Top and bottom share it, so
            // the cloth stays 8 high throughout.
            double wave = std::sin((x - 3) / 11.5 * 3.14159 * 1.5) * 1.2;
            return y >= 2 + wave && y <= 10 + wave;
        },
        fill, dark);
}

void Diamond(Painter& p, Shade s) { // 11 x 19
    p.Polygon({{5.5, 0}, {11, 9.5}, {5.5, 19}, {0, 9.5}}, s.fill, s.dark);
    // Runs beside the upper left side as a highlight and has to follow the fill.
    p.Line(5, 3, 3, 8, s.light);
}

void Cross(Painter& p, Shade s) { // 12 x 12
    // Twelve corners on a grid of 4, so each arm is 4 pixels wide. The corners are whole numbers
    // and pixel centres are halves, so no centre falls on a side.
    p.Polygon(
        {{4, 0}, {8, 0}, {8, 4}, {12, 4}, {12, 8}, {8, 8}, {8, 12}, {4, 12}, {4, 8}, {0, 8}, {0, 4}, {4, 4}},
        s.fill, s.dark);
}

void Beacon(Painter& p, std::uint8_t fill, std::uint8_t dark) { // 17 x 18
    // Rays.
    p.Line(1, 1, 3, 3, fill);
    p.Line(15, 1, 13, 3, fill);
    p.Line(8, 0, 8, 2, fill);
    p.Line(0, 7, 2, 7, fill);
    p.Line(14, 7, 16, 7, fill);
    // Dome and highlight.
    p.Shape(
        [](double x, double y) {
            double u = (x - 8.5) / 5.5, v = (y - 10) / 6.5;
            // The cut at 13 makes row 12, with its centre at 12.5, the dome's last row. Nothing of
            // the dome lies below it, so that whole row takes the edge colour.
            return y <= 13 && u * u + v * v <= 1.0;
        },
        fill, dark);
    p.Line(6, 7, 6, 11, White);
    // Base.
    p.Fill(2, 14, 14, 17, Grey);
    p.Frame(2, 14, 14, 17, Black);
    p.Line(3, 15, 13, 15, Silver);
}

void Magnifier(Painter& p) { // 15 x 18
    // The grid goes down first, a line every third pixel, so that the lens and the handle cover
    // it.
    for (int x = 0; x < 15; x += 3)
        p.Line(x, 0, x, 17, Silver);
    for (int y = 0; y < 18; y += 3)
        p.Line(0, y, 14, y, Silver);
    p.Ellipse(6, 6, 5.5, 5.5, Cyan, Black);
    // The smaller ellipse leaves the black rim of the first standing and adds a navy ring inside
    // it.
    p.Ellipse(6, 6, 4.5, 4.5, Cyan, Navy);
    p.Set(4, 3, White);
    p.Set(3, 4, White);
    // Handle.
    for (int k = 0; k < 6; ++k) {
        // Each step is a maroon pixel with black to its right and below, moving one pixel down and
        // right. At k = 5 the columns are 15 and 16, outside the width of 15, so Set drops that
        // step.
        p.Set(10 + k, 11 + k, Maroon);
        p.Set(11 + k, 11 + k, Black);
        p.Set(10 + k, 12 + k, Black);
    }
}

void Newspaper(Painter& p) { // 14 x 15
    p.Fill(0, 0, 13, 14, White);
    p.Frame(0, 0, 13, 14, Black);
    p.Fill(2, 2, 11, 3, Black); // masthead
    p.Line(2, 5, 11, 5, Grey);
    p.Fill(2, 7, 6, 11, Grey); // picture
    // Gives text lines in rows 7, 9 and 11, beside the picture block.
    for (int y = 7; y <= 12; y += 2)
        p.Line(8, y, 11, y, Grey);
    p.Line(2, 13, 6, 13, Grey);
}

// The rows are drawn for the raised thumb and read as 14 characters each, so their length must
// stay 14.
void Thumb(Painter& p, bool up) { // 14 x 14
    const char* rows[14] = {
        "......##......", ".....#oo#.....", ".....#oo#.....", "....#ooo#.....", "....#ooo#.....",
        "...#oooo######", "##.#oooooooo#.", "#c#oooooooooo#", "#c#ooooooooo#.", "#c#oooooooooo#",
        "#c#ooooooooo#.", "#c#oooooooooo#", "##.#ooooooo##.", "....#######...",
    };
    const std::uint8_t skin = up ? Lime : Red, dark = up ? Green : Maroon;
    for (int r = 0; r < 14; ++r)
        for (int x = 0; x < 14; ++x) {
            char c = rows[r][x];
            // Turning the thumb down flips the rows only: row 0 lands in row 13, while the navy
            // cuff stays on the left.
            int y = up ? r : 13 - r;
            if (c == '#')
                p.Set(x, y, dark);
            else if (c == 'o')
                p.Set(x, y, skin);
            else if (c == 'c')
                p.Set(x, y, Navy);
        }
}

// Uses shapes of its own, nine rows high, not the five-row letters. They take columns 1 to 6 and 8
// to 13, which leaves column 7 free between them.
void LettersRS(Painter& p, std::uint8_t colour) { // 15 x 9
    auto ink = [&](char c) { return c == '#' ? colour : -1; };
    p.Art(1, 0, {"#####.", "##..##", "##..##", "##..##", "#####.", "##.##.", "##..##", "##..##", "##..##"},
          ink);
    p.Art(8, 0, {".####.", "##..##", "##....", "##....", ".####.", "....##", "....##", "##..##", ".####."},
          ink);
}

void Globe(Painter& p) { // 15 x 15
    p.Ellipse(7.5, 7.5, 7.5, 7.5, Blue, Navy);
    // Land masses.
    auto land = [](double x, double y) {
        // Each pair of values is a position relative to one ellipse, scaled by its radii; a sum of
        // squares under 1 lies on that land mass.
        double a = (x - 4.5) / 3.0, b = (y - 5) / 3.5;
        double c = (x - 10.5) / 2.5, d = (y - 10) / 3.0;
        double e = (x - 11) / 1.8, f = (y - 3.5) / 1.3;
        return a * a + b * b < 1 || c * c + d * d < 1 || e * e + f * f < 1;
    };
    // Only pixels that are still blue turn to land, so the masses are cut off at the navy rim and
    // cannot spill out of the disc.
    for (int y = 1; y < 14; ++y)
        for (int x = 1; x < 14; ++x)
            if (p.Get(x, y) == Blue && land(x + 0.5, y + 0.5)) p.Set(x, y, Green);
    p.Set(4, 3, Lime);
    p.Set(10, 9, Lime);
}

void Hourglass(Painter& p) { // 7 x 12
    p.Fill(0, 0, 6, 0, Maroon);
    p.Fill(0, 11, 6, 11, Maroon);
    // The ten rows fill rows 1 to 10 between the two caps, which lie in rows 0 and 11.
    p.Art(0, 1,
          {"#.....#", ".#...#.", ".#yyy#.", "..#y#..", "...#...", "..#y#..", ".#.y.#.", ".#yyy#.", "#yyyyy#",
           "#yyyyy#"},
          [](char c) { return c == '#'   ? Grey
                              : c == 'y' ? Yellow
                                         : -1; });
}

void Sun(Painter& p) { // 20 x 20
    const double c = 10.0;
    for (int k = 0; k < 8; ++k) {
        // Eight rays stand 45 degrees apart and run from radius 7 to 9.3, clear of the disc's
        // radius of 5.5.
        double a = k * 3.14159265 / 4;
        // Taking 0.5 off turns the continuous centre 10 into pixel position 9.5. For k = 0 the ray
        // goes from 16.5, rounded to 17, to 18.8, rounded to 19, in row 10.
        int x0 = static_cast<int>(std::lround(c - 0.5 + std::cos(a) * 7));
        int y0 = static_cast<int>(std::lround(c - 0.5 + std::sin(a) * 7));
        int x1 = static_cast<int>(std::lround(c - 0.5 + std::cos(a) * 9.3));
        int y1 = static_cast<int>(std::lround(c - 0.5 + std::sin(a) * 9.3));
        p.Line(x0, y0, x1, y1, Red);
    }
    p.Ellipse(c, c, 5.5, 5.5, Yellow, Red);
    p.Set(8, 7, White);
    p.Set(7, 8, White);
}

void YinYang(Painter& p) { // 19 x 19
    const double c = 9.5, r = 9.5;
    p.Shape(
        [&](double x, double y) {
            double u = x - c, v = y - c;
            return u * u + v * v <= r * r;
        },
        White, Black);
    for (int y = 0; y < 19; ++y)
        for (int x = 0; x < 19; ++x) {
            // The white disc with its black rim is already drawn, so this test leaves the rim and
            // the outside alone.
            if (p.Get(x, y) != White) continue;
            double u = x + 0.5 - c, v = y + 0.5 - c;
            // Squared distances to the centres of the two inner circles, which lie half a radius
            // above and below the middle.
            double top = u * u + (v + r / 2) * (v + r / 2), bottom = u * u + (v - r / 2) * (v - r / 2);
            // The order matters, as each later test overrides the earlier ones: the right half is
            // dark, then the upper circle is light and the lower one dark, then the small eyes
            // reverse that. Pixel (9, 4) has top = 0.0625, within both 22.56 and 2.51, so it goes
            // light and then dark, as the upper eye.
            bool dark = u > 0;
            if (top <= r * r / 4) dark = false;
            if (bottom <= r * r / 4) dark = true;
            if (top <= r * r / 36) dark = true;
            if (bottom <= r * r / 36) dark = false;
            if (dark) p.Set(x, y, Black);
        }
}

void Skull(Painter& p) { // 16 x 20
    // Crossbones behind the skull: two bars with knobbed ends.
    auto bone = [](double x, double y, double x0, double y0, double x1, double y1) {
        double dx = x1 - x0, dy = y1 - y0;
        // Finds how far along the bar the nearest point to (x, y) lies; the clamp stops it at the
        // ends. The two ends must differ, or this divides by zero.
        double t = std::clamp(((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        double ex = x0 + t * dx - x, ey = y0 + t * dy - y;
        auto d2 = [&](double px, double py) { return (px - x) * (px - x) + (py - y) * (py - y); };
        // Within distance 1 of the bar or about 1.6 of either end: 2.6 is a squared distance. The
        // wider ends make the knobs.
        return ex * ex + ey * ey <= 1.0 || d2(x0, y0) <= 2.6 || d2(x1, y1) <= 2.6;
    };
    p.Shape([&](double x, double y) { return bone(x, y, 2, 11, 14, 18.5) || bone(x, y, 14, 11, 2, 18.5); },
            White, Black);
    // Cranium and jaw.
    p.Ellipse(8, 6.5, 6.5, 6.5, White, Black);
    // Covers the black lower edge of the cranium in columns 5 to 10, so that skull and jaw become
    // one area; the three lines after it outline the jaw.
    p.Fill(5, 12, 10, 14, White);
    p.Line(4, 12, 4, 14, Black);
    p.Line(11, 12, 11, 14, Black);
    p.Line(4, 15, 11, 15, Black);
    // Three black pixels in the jaw's middle row read as the gaps between teeth.
    p.Set(6, 13, Black);
    p.Set(8, 13, Black);
    p.Set(10, 13, Black);
    // Eyes and nose.
    p.Fill(4, 6, 6, 8, Black);
    p.Fill(9, 6, 11, 8, Black);
    p.Set(7, 10, Black);
    p.Set(8, 10, Black);
}

struct Size {
    int w, h;
};

// The drawing routines rely on these sizes through fixed coordinates, so changing a size here
// means redrawing its glyph. Numbers 0 to 85 have a size; others give 0 x 0.
Size GlyphSize(int n) {
    if (n == 0 || (n >= 68 && n <= 70)) return {11, 18};
    if (n == 1) return {19, 13};
    if (n == 2 || n == 3 || n == 4 || n == 6) return {19, 11};
    if (n == 5 || n == 7) return {20, 11};
    if (n == 8) return {10, 17};
    if (n == 9) return {15, 20};
    if (n >= 10 && n <= 16) return {11, 11};
    if (n >= 17 && n <= 23) return {6, 13};
    if (n >= 24 && n <= 30) return {9, 9};
    if (n >= 31 && n <= 44) return {13, 11};
    if (n >= 45 && n <= 50) return {15, 20};
    if (n >= 51 && n <= 57) return {11, 19};
    if (n >= 58 && n <= 64) return {12, 12};
    switch (n) {
    case 65:
        return {31, 11};
    case 66:
        return {30, 9};
    case 67:
        return {38, 11};
    case 71:
    case 72:
        return {17, 18};
    case 73:
        return {15, 18};
    case 74:
        return {14, 15};
    case 75:
    case 76:
        return {14, 14};
    case 77:
    case 78:
        return {15, 9};
    case 79:
        return {15, 15};
    case 80:
        return {7, 12};
    case 81:
        return {20, 20};
    case 82:
        return {19, 19};
    case 83:
        return {16, 20};
    case 84:
    case 85:
        return {20, 11};
    default:
        return {0, 0};
    }
}

// Chooses the routine for a number. In the runs of seven the first number is subtracted to get the
// colour family: n = 12 is 12 - 10 = 2, the lime triangle. An unknown number draws nothing.
void Paint(int n, Painter& p) {
    if (n == 0 || (n >= 68 && n <= 70)) return Pushpin(p);
    if (n == 1) {
        // A newspaper masthead: rules above and below, the word between.
        p.Fill(0, 0, 18, 12, White);
        p.Fill(0, 0, 18, 1, Black);
        p.Fill(0, 11, 18, 12, Black);
        // NEWS is 18 wide, so it starts at (19 - 18) / 2 = 0 and takes rows 4 to 8, between the
        // two rules.
        Text(p, (19 - TextWidth("NEWS")) / 2, 4, "NEWS", Black);
        return;
    }
    if (n == 2) return Label(p, "NYSE", Navy, Black, White);
    if (n == 3) return Label(p, "S&P", Green, Black, White);
    if (n == 4) return Label(p, "S&P", Red, Maroon, White);
    if (n == 5) return Label(p, "OTC", Teal, Black, White);
    if (n == 6) return Label(p, "IPO", Purple, Black, White);
    if (n == 7) return Label(p, "SPLIT", White, Black, Blue);
    if (n == 8) return DollarNote(p);
    if (n == 9) return LightBulb(p);
    if (n >= 10 && n <= 16) return TriangleUp(p, kFamily[n - 10]);
    if (n >= 17 && n <= 23) return Dollar(p, kFamily[n - 17]);
    if (n >= 24 && n <= 30) return Dot(p, kFamily[n - 24]);
    if (n >= 31 && n <= 37) return Arrow(p, kFamily[n - 31], true);
    if (n >= 38 && n <= 44) return Arrow(p, kFamily[n - 38], false);
    if (n >= 45 && n <= 50) {
        // Red, magenta, blue, cyan, grey, green.
        static const Shade flags[6] = {kFamily[5], kFamily[4], kFamily[0],
                                       kFamily[1], kFamily[3], kFamily[2]};
        // The flags have their own colour order: n = 47 takes flags[2], which is kFamily[0], blue
        // with a navy edge.
        return Flag(p, flags[n - 45].fill, flags[n - 45].dark);
    }
    if (n >= 51 && n <= 57) return Diamond(p, kFamily[n - 51]);
    if (n >= 58 && n <= 64) return Cross(p, kFamily[n - 58]);
    switch (n) {
    case 65:
        return Label(p, "SPINOFF", White, Black, Purple);
    case 66:
        return Label(p, "DISTRIB", White, Black, Green);
    case 67:
        return Label(p, "NAME CHG", White, Black, Navy);
    case 71:
        return Beacon(p, Red, Maroon);
    case 72:
        return Beacon(p, Lime, Green);
    case 73:
        return Magnifier(p);
    case 74:
        return Newspaper(p);
    case 75:
        return Thumb(p, true);
    case 76:
        return Thumb(p, false);
    case 77:
        return LettersRS(p, Green);
    case 78:
        return LettersRS(p, Red);
    case 79:
        return Globe(p);
    case 80:
        return Hourglass(p);
    case 81:
        return Sun(p);
    case 82:
        return YinYang(p);
    case 83:
        return Skull(p);
    case 84:
        return Label(p, "10-K", Yellow, Black, Black);
    case 85:
        return Label(p, "10-Q", Cyan, Black, Black);
    default:
        return;
    }
}

} // namespace

// On false the caller's width and height are left as they were.
bool ChartGlyphSize(int n, int& width, int& height) {
    if (n < 0 || n >= kGlyphCount) return false;
    Size s = GlyphSize(n);
    width = s.w;
    height = s.h;
    return true;
}

bool DrawChartGlyph(int n, Picture& out) {
    int w, h;
    if (!ChartGlyphSize(n, w, h)) return false;
    out.width = w;
    out.height = h;
    // Sizes the pixels and clears what the picture held before, so a caller may reuse one. It has
    // to come before the painting, as Painter writes into this array.
    out.index.assign(static_cast<std::size_t>(w) * h, kTransparent);
    Painter p(out);
    Paint(n, p);
    return true;
}

bool DrawPickerGlyph(int n, Picture& out) {
    if (n < 0 || n >= kGlyphCount) return false;
    // The text labels 65-67 and the pushpins after them show a pushpin.
    Picture glyph;
    // The replaced labels are 30 to 38 pixels wide and would not fit the tile; the other glyphs
    // are at most 20 x 20.
    DrawChartGlyph(n >= 65 && n <= 70 ? 0 : n, glyph);
    out.width = 20;
    out.height = 20;
    out.index.assign(400, kTransparent);
    // The pushpin of 11 x 18 gets offsets 4 and 1. A glyph larger than the tile would get negative
    // offsets and lose its margins to the bounds test below.
    const int ox = (20 - glyph.width) / 2, oy = (20 - glyph.height) / 2;
    for (int y = 0; y < glyph.height; ++y)
        for (int x = 0; x < glyph.width; ++x) {
            int tx = ox + x, ty = oy + y;
            if (tx >= 0 && ty >= 0 && tx < 20 && ty < 20)
                out.index[static_cast<std::size_t>(ty) * 20 + tx] =
                    glyph.index[static_cast<std::size_t>(y) * glyph.width + x];
        }
    return true;
}

} // namespace glyphset
