// Pixel conventions of the canvas on small images: end points and far edges,
// exact raster operations, hatches, masks, text measurement, clipping.
#include <gtest/gtest.h>

#include <cairo.h>

#include <memory>
#include <random>
#include <set>

#include "platform/gfx/ImageCanvas.h"
#include "platform/gfx/RecordingCanvas.h"

using namespace pv::gfx;

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kNavy = RGB(0, 0, 128);

// The image as rows of characters: '.' white, '#' black, 'r' red, '?' other.
std::vector<std::string> Picture(ImageCanvas& dc) {
    Bitmap& b = dc.GetBitmap();
    std::vector<std::string> rows;
    for (int y = 0; y < b.Height(); ++y) {
        std::string row;
        for (int x = 0; x < b.Width(); ++x) {
            COLORREF c = b.GetPixel(x, y);
            row += c == kWhite ? '.' : c == kBlack ? '#' : c == kRed ? 'r' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

// A busy background so that raster operations have something to work on.
void Scenery(ImageCanvas& dc) {
    Bitmap& b = dc.GetBitmap();
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            b.SetPixel(x, y, RGB(x * 7, y * 5, (x * y) & 0xFF));
}

} // namespace

TEST(CanvasLines, LineToLeavesOutTheEndPoint) {
    ImageCanvas dc(8, 6);
    dc.SelectPen(Pen::Solid(kBlack));
    dc.MoveTo(1, 1);
    dc.LineTo(5, 1); // horizontal
    dc.MoveTo(0, 2);
    dc.LineTo(3, 5); // diagonal
    dc.MoveTo(7, 5);
    dc.LineTo(7, 2); // vertical, upwards
    EXPECT_EQ(Picture(dc), (std::vector<std::string>{
                               "........",
                               ".####...",
                               "#.......",
                               ".#.....#",
                               "..#....#",
                               ".......#",
                           }));
    EXPECT_EQ(dc.GetCurrentPosition(), (Point{7, 2}));
}

TEST(CanvasLines, PolylineDrawsEveryVertexOnceButTheLast) {
    ImageCanvas dc(6, 4);
    dc.SelectPen(Pen::Solid(kWhite));
    dc.SetROP2(R2_XORPEN); // white on white gives black; a vertex drawn twice comes out white
    Point pts[3] = {{0, 0}, {4, 0}, {4, 3}};
    dc.Polyline(pts, 3);
    EXPECT_EQ(Picture(dc), (std::vector<std::string>{"#####.", "....#.", "....#.", "......"}));
}

TEST(CanvasLines, LinesFromFarAwayDrawTheirVisiblePart) {
    ImageCanvas dc(10, 6);
    dc.SelectPen(Pen::Solid(kBlack));
    dc.MoveTo(-2000000000, 2);
    dc.LineTo(2000000000, 2);
    dc.MoveTo(4, -1500000000);
    dc.LineTo(4, 1500000000);
    dc.SelectPen(Pen{PS_DOT, 1, kRed});
    dc.SetBkMode(TRANSPARENT);
    Point far[3] = {{-1000000000, 4}, {1000000000, 4}, {1000000000, -1000000000}};
    dc.Polyline(far, 3);
    auto rows = Picture(dc);
    EXPECT_EQ(rows[2], "##########");
    for (int y : {0, 1, 3, 5})
        EXPECT_EQ(rows[y][4], '#') << y;
    int red = 0;
    for (char c : rows[4])
        red += c == 'r';
    EXPECT_GE(red, 4); // dots and gaps of three
    EXPECT_LE(red, 6);
}

// A copy-pen polyline is stored straight into the image, its upright
// segments and its segments one column wide joined into runs a column: the
// same pixels as the stepping of each segment, which a pen that only darkens
// (the mask pen of black) still takes. Lines over many points a column (a
// chart over more bars than pixels), steep and flat, open and closed, with a
// clip, and with points outside the canvas or the clip.
TEST(CanvasLines, CopyPenPolylineCoversTheSteppedPixels) {
    const int w = 40, h = 30;
    const Rect clip{3, 2, 35, 27};
    std::mt19937 rng(7);
    int cases = 0;
    for (int round = 0; round < 400; ++round) {
        const int n = 2 + static_cast<int>(rng() % 60);
        const bool outside = round % 5 == 4, clipped = round % 3 == 1, closed = round % 4 == 3;
        std::vector<Point> pts;
        Point p{static_cast<int>(rng() % w), static_cast<int>(rng() % h)};
        for (int i = 0; i < n; ++i) {
            pts.push_back(p);
            // mostly within a column or to the next, now and then a longer step
            const unsigned kind = rng() % 8;
            const int dx = kind < 4 ? 0 : kind < 6 ? 1 : kind < 7 ? -1 : static_cast<int>(rng() % 9) - 4;
            p.x = std::clamp(p.x + dx, outside ? -5 : 0, outside ? w + 4 : w - 1);
            p.y = outside ? static_cast<int>(rng() % (h + 10)) - 5 : static_cast<int>(rng() % h);
        }
        ImageCanvas copy(w, h), stepped(w, h);
        for (ImageCanvas* c : {&copy, &stepped}) {
            if (clipped) c->IntersectClipRect(clip);
            c->SelectPen(Pen::Solid(kBlack));
        }
        stepped.SetROP2(R2_MASKPEN);
        if (closed) {
            copy.SelectBrush(Brush::Hollow());
            stepped.SelectBrush(Brush::Hollow());
            copy.Polygon(pts.data(), n);
            stepped.Polygon(pts.data(), n);
        } else {
            copy.Polyline(pts.data(), n);
            stepped.Polyline(pts.data(), n);
        }
        EXPECT_EQ(Picture(copy), Picture(stepped))
            << "round " << round << ", " << n << " points" << (closed ? ", closed" : "")
            << (clipped ? ", clipped" : "") << (outside ? ", reaching outside" : "");
        ++cases;
    }
    EXPECT_EQ(cases, 400);
}

TEST(CanvasLines, DottedPenFillsGapsOnlyWhenOpaque) {
    for (int mode : {TRANSPARENT, OPAQUE}) {
        ImageCanvas dc(12, 1);
        dc.SelectPen(Pen{PS_DOT, 1, kBlack});
        dc.SetBkMode(mode);
        dc.SetBkColor(kRed);
        dc.MoveTo(0, 0);
        dc.LineTo(12, 0);
        EXPECT_EQ(Picture(dc)[0], mode == OPAQUE ? "###rrr###rrr" : "###...###...");
    }
}

TEST(CanvasShapes, RectangleLeavesOutTheRightAndBottomEdges) {
    ImageCanvas dc(7, 6);
    dc.SelectPen(Pen::Solid(kBlack));
    dc.SelectBrush(Brush::Solid(kRed));
    dc.Rectangle(1, 1, 6, 5);
    EXPECT_EQ(Picture(dc), (std::vector<std::string>{
                               ".......",
                               ".#####.",
                               ".#rrr#.",
                               ".#rrr#.",
                               ".#####.",
                               ".......",
                           }));
}

TEST(CanvasShapes, FillsWithoutAPen) {
    ImageCanvas dc(6, 5);
    dc.SelectPen(Pen::Null());
    dc.SelectBrush(Brush::Solid(kBlack));
    dc.Rectangle(0, 0, 4, 4); // without a pen the area is one smaller
    dc.FillRect(Rect{4, 1, 6, 3}, Brush::Solid(kRed));
    EXPECT_EQ(Picture(dc), (std::vector<std::string>{
                               "###...",
                               "###.rr",
                               "###.rr",
                               "......",
                               "......",
                           }));
}

TEST(CanvasShapes, CurvesStayInsideTheirBoxWithoutTheFarEdges) {
    for (int kind = 0; kind < 4; ++kind) {
        ImageCanvas dc(14, 12);
        dc.SelectPen(Pen::Solid(kBlack));
        dc.SelectBrush(Brush::Solid(kRed));
        switch (kind) {
        case 0:
            dc.Ellipse(2, 2, 11, 10);
            break;
        case 1:
            dc.RoundRect(2, 2, 11, 10, 4, 4);
            break;
        case 2:
            dc.Pie(2, 2, 11, 10, 11, 6, 6, 2);
            break;
        case 3:
            dc.Chord(2, 2, 11, 10, 11, 6, 2, 6);
            break;
        }
        auto rows = Picture(dc);
        int minX = 99, maxX = -1, minY = 99, maxY = -1;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 14; ++x)
                if (rows[y][x] != '.') {
                    minX = std::min(minX, x), maxX = std::max(maxX, x);
                    minY = std::min(minY, y), maxY = std::max(maxY, y);
                }
        EXPECT_GE(minX, 2) << kind;
        EXPECT_LE(maxX, 10) << kind;
        EXPECT_GE(minY, 2) << kind;
        EXPECT_LE(maxY, 9) << kind;
        if (kind < 2) {
            EXPECT_EQ(minX, 2) << kind;
            EXPECT_EQ(maxX, 10) << kind;
            EXPECT_EQ(rows[6][6], 'r') << kind; // filled inside
        }
    }
}

TEST(CanvasShapes, PieTurnsCounterClockwiseFromTheFirstRadial) {
    ImageCanvas dc(21, 21);
    dc.SelectPen(Pen::Null());
    dc.SelectBrush(Brush::Solid(kBlack));
    // From east to north: the upper right quarter only.
    dc.Pie(0, 0, 21, 21, 20, 10, 10, 0);
    auto rows = Picture(dc);
    EXPECT_EQ(rows[5][15], '#');
    EXPECT_EQ(rows[5][5], '.');
    EXPECT_EQ(rows[15][15], '.');
    EXPECT_EQ(rows[15][5], '.');
}

TEST(CanvasRasterOps, ExclusiveOrTwiceRestoresThePixels) {
    ImageCanvas dc(40, 30);
    Scenery(dc);
    const Bitmap before = dc.GetBitmap();
    auto draw = [&] {
        dc.SetROP2(R2_XORPEN);
        dc.SelectPen(Pen::Solid(kWhite));
        dc.MoveTo(1, 28);
        dc.LineTo(38, 2); // the rubber band of the mouse tools
        dc.SelectPen(Pen::Solid(RGB(200, 100, 50), 3));
        dc.MoveTo(2, 2);
        dc.LineTo(30, 25);
        dc.SelectPen(Pen{PS_DASHDOT, 1, RGB(0, 255, 0)});
        dc.SetBkMode(TRANSPARENT);
        dc.MoveTo(0, 15);
        dc.LineTo(40, 15);
        dc.SelectPen(Pen::Solid(kWhite));
        dc.SelectBrush(Brush::Hatched(HS_DIAGCROSS, RGB(0, 0, 255)));
        dc.Rectangle(5, 5, 20, 20);
        dc.Rectangle(25, 3, 26, 9); // one unit wide
        dc.SelectBrush(Brush::Solid(RGB(90, 90, 180)));
        dc.Ellipse(18, 10, 37, 27);
        Point tri[3] = {{3, 27}, {12, 12}, {20, 27}};
        dc.Polygon(tri, 3);
        dc.SetROP2(R2_COPYPEN);
        dc.PatBlt(10, 0, 10, 30, PATINVERT);
        dc.PatBlt(0, 20, 40, 5, DSTINVERT);
    };
    draw();
    EXPECT_NE(dc.GetBitmap(), before);
    draw();
    EXPECT_EQ(dc.GetBitmap(), before);
}

TEST(CanvasRasterOps, ExclusiveOrTouchesEachPixelOfAShapeOnce) {
    // White on white by exclusive-or gives black exactly where a black copy would
    // draw: no pixel of outline and inside is flipped twice.
    auto draw = [](ImageCanvas& dc, int shape) {
        switch (shape) {
        case 0:
            dc.Ellipse(2, 3, 25, 18);
            break;
        case 1:
            dc.RoundRect(2, 2, 26, 19, 9, 7);
            break;
        case 2:
            dc.Pie(1, 1, 27, 19, 27, 10, 3, 1);
            break;
        case 3: {
            Point star[5] = {{14, 0}, {20, 19}, {3, 6}, {26, 6}, {8, 19}};
            dc.Polygon(star, 5);
            break;
        }
        case 4:
            dc.Rectangle(3, 3, 24, 17);
            break;
        }
    };
    for (int width : {1, 3}) {
        for (int shape = 0; shape < 5; ++shape) {
            ImageCanvas copy(28, 20), xored(28, 20);
            copy.SelectPen(Pen::Solid(kBlack, width));
            copy.SelectBrush(Brush::Solid(kBlack));
            draw(copy, shape);
            xored.SelectPen(Pen::Solid(kWhite, width));
            xored.SelectBrush(Brush::Solid(kWhite));
            xored.SetROP2(R2_XORPEN);
            draw(xored, shape);
            EXPECT_EQ(Picture(xored), Picture(copy)) << "shape " << shape << " width " << width;
        }
    }
}

TEST(CanvasRasterOps, BinaryOperationsOfThePen) {
    struct Case {
        int rop;
        COLORREF expected; // pen 0x00F0F0F0 over 0x003C3C3C
    } cases[] = {
        {R2_COPYPEN, 0xF0F0F0},    {R2_XORPEN, 0xCCCCCC},     {R2_MASKPEN, 0x303030}, {R2_MERGEPEN, 0xFCFCFC},
        {R2_NOT, 0xC3C3C3},        {R2_NOP, 0x3C3C3C},        {R2_BLACK, 0x000000},   {R2_WHITE, 0xFFFFFF},
        {R2_MASKNOTPEN, 0x0C0C0C}, {R2_NOTCOPYPEN, 0x0F0F0F},
    };
    for (const Case& c : cases) {
        ImageCanvas dc(3, 1, 0x3C3C3C);
        dc.SelectPen(Pen::Solid(0xF0F0F0));
        dc.SetROP2(c.rop);
        dc.MoveTo(0, 0);
        dc.LineTo(2, 0);
        EXPECT_EQ(dc.GetBitmap().GetPixel(1, 0), c.expected) << c.rop;
        EXPECT_EQ(dc.GetBitmap().GetPixel(2, 0), 0x3C3C3Cu) << c.rop;
    }
}

TEST(CanvasBrushes, SixHatchesRepeatEveryEightPixels) {
    std::set<std::vector<std::string>> seen;
    for (int hatch = HS_HORIZONTAL; hatch <= HS_DIAGCROSS; ++hatch) {
        ImageCanvas dc(16, 16);
        dc.FillRect(Rect{0, 0, 16, 16}, Brush::Hatched(hatch, kBlack));
        auto rows = Picture(dc);
        int ink = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                ink += rows[y][x] == '#';
                EXPECT_EQ(rows[y][x], rows[(y + 8) % 16][(x + 8) % 16]);
            }
        EXPECT_GT(ink, 0);
        EXPECT_LT(ink, 16 * 16 / 2);
        seen.insert(rows);
    }
    EXPECT_EQ(seen.size(), 6u);

    // Horizontal: whole rows; the gaps take the background colour when opaque.
    ImageCanvas dc(8, 8);
    dc.SetBkMode(OPAQUE);
    dc.SetBkColor(kRed);
    dc.SelectPen(Pen::Null());
    dc.SelectBrush(Brush::Hatched(HS_HORIZONTAL, kBlack));
    dc.Rectangle(0, 0, 9, 9);
    auto rows = Picture(dc);
    int inkRows = 0;
    for (const auto& row : rows) {
        EXPECT_TRUE(row == "########" || row == "rrrrrrrr") << row;
        inkRows += row == "########";
    }
    EXPECT_EQ(inkRows, 1);
}

namespace {

// Which pixels Cairo's own unsmoothed fill covers for a polygon through the
// points' pixel centres, within `clip` (or the whole image).
std::vector<bool> CairoCovers(int w, int h, const std::vector<Point>& pts, bool evenOdd, const Rect* clip) {
    // the image canvas's own format: Cairo fills an 8-bit mask by other paths
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* c = cairo_create(s);
    cairo_set_source_rgb(c, 0, 0, 0);
    cairo_paint(c);
    cairo_set_source_rgb(c, 1, 1, 1);
    cairo_set_antialias(c, CAIRO_ANTIALIAS_NONE);
    if (clip) {
        cairo_rectangle(c, clip->left, clip->top, clip->Width(), clip->Height());
        cairo_clip(c);
    }
    cairo_set_fill_rule(c, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_move_to(c, pts[0].x + 0.5, pts[0].y + 0.5);
    for (std::size_t i = 1; i < pts.size(); ++i)
        cairo_line_to(c, pts[i].x + 0.5, pts[i].y + 0.5);
    cairo_close_path(c);
    cairo_fill(c);
    cairo_destroy(c);
    cairo_surface_flush(s);
    std::vector<bool> in(static_cast<std::size_t>(w) * h);
    const unsigned char* d = cairo_image_surface_get_data(s);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            in[static_cast<std::size_t>(y) * w + x] = d[y * cairo_image_surface_get_stride(s) + 4 * x] != 0;
    cairo_surface_destroy(s);
    return in;
}

// Polygons of every kind a painter draws, and some no painter draws.
std::vector<std::vector<Point>> FillCases(int w, int h) {
    std::vector<std::vector<Point>> cases = {
        {{2, 2}, {20, 3}, {11, 17}},                                 // triangle
        {{1, 1}, {30, 1}, {30, 20}, {1, 20}},                        // rectangle
        {{1, 1}, {12, 1}, {12, 6}, {6, 6}, {6, 14}, {1, 14}},        // L shape
        {{10, 1}, {13, 18}, {1, 7}, {19, 7}, {4, 18}},               // star: the rules differ
        {{1, 5}, {40, 6}, {40, 7}, {1, 9}},                          // thin and shallow
        {{3, 2}, {3, 20}, {4, 2}, {4, 20}, {6, 2}, {6, 20}, {9, 2}}, // one-pixel gaps
        {{5, 5}, {5, 25}, {5, 10}, {5, 30}, {20, 30}},               // back and forth on a line
        {{2, 2}, {8, 4}, {14, 6}, {20, 8}, {20, 20}, {2, 20}},       // collinear points
        {{0, 0}, {w - 1, 0}, {w - 1, h - 1}, {0, h - 1}},            // the whole image
        {{0, h - 1}, {w / 2, 0}, {w - 1, h - 1}, {w / 3, 2}, {w / 2, h - 1}},
    };
    std::mt19937 rng(73);
    // Oscillator areas at several bars a pixel, as the area painter draws them:
    // along the values, and back on the zero line.
    for (int perPixel : {1, 3, 4, 7}) {
        const int z = h / 2;
        std::vector<Point> p{{1, z}};
        int y = z;
        for (int i = 0; i < (w - 3) * perPixel; ++i) {
            y = std::clamp(y + static_cast<int>(rng() % 9) - 4, 0, h - 1);
            p.push_back({1 + i / perPixel, y});
        }
        p.push_back({1 + ((w - 3) * perPixel - 1) / perPixel, z});
        cases.push_back(p);
    }
    for (int n : {3, 5, 8, 20, 60}) // anywhere, crossing themselves
        for (int k = 0; k < 6; ++k) {
            std::vector<Point> p;
            for (int i = 0; i < n; ++i)
                p.push_back({static_cast<int>(rng() % w), static_cast<int>(rng() % h)});
            cases.push_back(p);
        }
    return cases;
}

} // namespace

// The canvas fills polygons with the copy pen itself, span by span; each
// case, both fill rules, solid and hatched brushes, with and without a clip
// rectangle: the pixels Cairo's own fill covers and no other.
TEST(CanvasShapes, PolygonFillCoversCairosPixels) {
    const int w = 61, h = 47;
    const Rect clip{7, 5, 50, 40};
    int cases = 0;
    for (const std::vector<Point>& pts : FillCases(w, h))
        for (bool evenOdd : {true, false})
            for (bool clipped : {false, true})
                for (const Brush& brush : {Brush::Solid(kNavy), Brush::Hatched(HS_DIAGCROSS, kRed)}) {
                    ImageCanvas dc(w, h), look(w, h), before(w, h);
                    Scenery(dc);
                    Scenery(before);
                    Scenery(look);
                    if (clipped) dc.IntersectClipRect(clip);
                    dc.SetPolyFillMode(evenOdd ? ALTERNATE : WINDING);
                    dc.SelectPen(Pen::Null());
                    dc.SelectBrush(brush);
                    dc.Polygon(pts.data(), static_cast<int>(pts.size()));
                    look.SelectPen(Pen::Null()); // Cairo's own fill: the brush's pixel everywhere
                    look.SelectBrush(brush);
                    look.Rectangle(0, 0, w + 1, h + 1);
                    const std::vector<bool> in = CairoCovers(w, h, pts, evenOdd, clipped ? &clip : nullptr);
                    int wrong = 0;
                    for (int y = 0; y < h; ++y)
                        for (int x = 0; x < w; ++x) {
                            const std::size_t i = static_cast<std::size_t>(y) * w + x;
                            // whole words: Cairo's fill also sets the unused top byte
                            const std::uint32_t want = (in[i] ? look : before).GetBitmap().Data()[i];
                            wrong += dc.GetBitmap().Data()[i] != want;
                        }
                    EXPECT_EQ(wrong, 0)
                        << "case " << cases << " of " << pts.size() << " points, "
                        << (evenOdd ? "alternate" : "winding") << (clipped ? ", clipped" : "");
                    ++cases;
                }
}

// A polygon within one pixel column fills nothing: what shows is its outline,
// the closed polyline through its points, with and without a clip, partly
// or wholly outside the clip and the canvas, and with all points the same.
TEST(CanvasShapes, OneColumnPolygonIsItsOutline) {
    const int w = 31, h = 27;
    const std::vector<std::vector<Point>> cases = {
        {{5, 3}, {5, 20}},                            // down and back
        {{9, 12}, {9, 4}, {9, 18}, {9, 10}, {9, 12}}, // back and forth
        {{14, 6}, {14, 6}, {14, 9}, {14, 9}},         // repeated points
        {{3, 7}, {3, 7}, {3, 7}},                     // one point
        {{20, 1}, {20, 25}, {20, 13}},                // through the clip's edges
        {{2, 8}, {2, 15}},                            // left of the clip
        {{30, -4}, {30, 40}},                         // beyond the canvas
    };
    const Rect clip{4, 3, 26, 22};
    int k = 0;
    for (const std::vector<Point>& pts : cases) {
        for (bool clipped : {false, true})
            for (const Brush& brush : {Brush::Solid(kNavy), Brush::Hatched(HS_BDIAGONAL, kRed)}) {
                ImageCanvas dc(w, h), outline(w, h);
                for (ImageCanvas* c : {&dc, &outline}) {
                    Scenery(*c);
                    if (clipped) c->IntersectClipRect(clip);
                    c->SelectPen(Pen::Solid(RGB(0, 160, 0)));
                }
                dc.SelectBrush(brush);
                dc.Polygon(pts.data(), static_cast<int>(pts.size()));
                std::vector<Point> closed = pts;
                closed.push_back(pts.front());
                outline.Polyline(closed.data(), static_cast<int>(closed.size()));
                int wrong = 0;
                for (int i = 0; i < w * h; ++i)
                    wrong += dc.GetBitmap().Data()[i] != outline.GetBitmap().Data()[i];
                EXPECT_EQ(wrong, 0) << "case " << k << (clipped ? ", clipped" : "");
            }
        ++k;
    }
}

// Rectangles filled by the canvas itself: the pixels of Cairo's fill of the
// same rectangle (a rectangle without a pen), inside and across the canvas's
// edges and a clip, solid and hatched, opaque and transparent gaps.
TEST(CanvasShapes, FillRectCoversCairosPixels) {
    const int w = 23, h = 17;
    std::mt19937 rng(7);
    for (int k = 0; k < 60; ++k) {
        const int l = static_cast<int>(rng() % 30) - 4, t = static_cast<int>(rng() % 24) - 4;
        const Rect r{l, t, l + static_cast<int>(rng() % 20) - 3, t + static_cast<int>(rng() % 14) - 3};
        const Brush brush = k % 3 ? Brush::Solid(kNavy) : Brush::Hatched(k % 6, kRed);
        ImageCanvas dc(w, h), cairo(w, h);
        for (ImageCanvas* c : {&dc, &cairo}) {
            Scenery(*c);
            if (k % 2) c->IntersectClipRect(Rect{3, 2, 19, 14});
            c->SetBkMode(k % 4 == 0 ? OPAQUE : TRANSPARENT);
            c->SetBkColor(kBlack);
        }
        dc.FillRect(r, brush);
        cairo.SelectPen(Pen::Null());
        cairo.SelectBrush(brush);
        const Rect n = r.Normalized();
        cairo.Rectangle(n.left, n.top, n.right + 1, n.bottom + 1);
        int wrong = 0;
        for (int i = 0; i < w * h; ++i)
            wrong += dc.GetBitmap().Data()[i] != cairo.GetBitmap().Data()[i];
        EXPECT_EQ(wrong, 0) << "rectangle " << k;
    }
}

TEST(CanvasBitmaps, OliveMaskDrawsPicturesTransparently) {
    Bitmap pic(3, 2, kOlive);
    pic.SetPixel(0, 0, kRed);
    pic.SetPixel(2, 1, RGB(0, 255, 0));
    Bitmap mask = pic.MonochromeMask(kOlive);
    EXPECT_TRUE(mask.IsMonochrome());
    EXPECT_EQ(mask.GetPixel(0, 0), kBlack);
    EXPECT_EQ(mask.GetPixel(1, 0), kWhite);
    EXPECT_EQ(mask.GetPixel(2, 1), kBlack);

    // The annotation layer's three operations: XOR, AND the mask, XOR again.
    ImageCanvas dc(5, 4, kNavy);
    dc.SetBkColor(kWhite);
    dc.SetTextColor(kBlack);
    dc.BitBlt(1, 1, 3, 2, pic, 0, 0, SRCINVERT);
    dc.BitBlt(1, 1, 3, 2, mask, 0, 0, SRCAND);
    dc.BitBlt(1, 1, 3, 2, pic, 0, 0, SRCINVERT);
    Bitmap& b = dc.GetBitmap();
    EXPECT_EQ(b.GetPixel(1, 1), kRed);
    EXPECT_EQ(b.GetPixel(2, 1), kNavy);
    EXPECT_EQ(b.GetPixel(3, 2), RGB(0, 255, 0));
    EXPECT_EQ(b.GetPixel(1, 2), kNavy);
    EXPECT_EQ(b.GetPixel(0, 0), kNavy);

    // The same in one call.
    ImageCanvas dc2(5, 4, kNavy);
    dc2.TransparentBlt(1, 1, 3, 2, pic, 0, 0, 3, 2, kOlive);
    EXPECT_EQ(dc2.GetBitmap(), dc.GetBitmap());
}

TEST(CanvasBitmaps, StretchGradientAndBlend) {
    Bitmap src(2, 1);
    src.SetPixel(0, 0, kBlack);
    ImageCanvas dc(4, 2);
    dc.StretchBlt(0, 0, 4, 2, src, 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(Picture(dc), (std::vector<std::string>{"##..", "##.."}));

    ImageCanvas g(2, 4);
    g.GradientFillV(Rect{0, 0, 2, 4}, RGB(0, 0, 0), RGB(0, 0, 200));
    EXPECT_EQ(g.GetBitmap().GetPixel(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(g.GetBitmap().GetPixel(1, 1), RGB(0, 0, 50));
    EXPECT_EQ(g.GetBitmap().GetPixel(0, 3), RGB(0, 0, 150));

    ImageCanvas a(2, 2, kBlack);
    Bitmap white(2, 2, kWhite);
    a.AlphaBlend(0, 0, 2, 2, white, 0, 0, 2, 2, 64);
    EXPECT_EQ(a.GetBitmap().GetPixel(1, 1), RGB(64, 64, 64));
    EXPECT_FALSE(a.AlphaBlend(0, 0, 2, 2, white, 1, 1, 2, 2, 64)); // source outside the bitmap
}

TEST(CanvasClip, RectanglesPolygonsAndSavedStates) {
    ImageCanvas dc(8, 4);
    const int saved = dc.SaveDC();
    dc.IntersectClipRect(Rect{2, 0, 6, 4});
    dc.IntersectClipRect(Rect{0, 1, 8, 3});
    dc.FillRect(Rect{0, 0, 8, 4}, Brush::Solid(kBlack));
    EXPECT_EQ(dc.GetClipBox(), (Rect{2, 1, 6, 3}));
    dc.RestoreDC(saved);
    EXPECT_FALSE(dc.HasClip());
    dc.SelectPen(Pen::Solid(kRed));
    dc.MoveTo(0, 3);
    dc.LineTo(8, 3);
    EXPECT_EQ(Picture(dc), (std::vector<std::string>{"........", "..####..", "..####..", "rrrrrrrr"}));

    ImageCanvas p(6, 6);
    Point tri[3] = {{0, 0}, {6, 0}, {0, 6}};
    Region r = Region::FromPolygon(tri, 3);
    p.SelectClipRgn(&r);
    p.FillRect(Rect{0, 0, 6, 6}, Brush::Solid(kBlack));
    p.SelectClipRgn(nullptr);
    auto rows = Picture(p);
    EXPECT_EQ(rows[0][0], '#');
    EXPECT_EQ(rows[5][5], '.');
    EXPECT_EQ(rows[0][4], '#');
    EXPECT_EQ(rows[1][5], '.');
}

// Upright and level lines, either way, inside nested rectangle clips and a
// polygon clip: only their pixels inside the clip, each once.
TEST(CanvasClip, UprightAndLevelLinesInsideClips) {
    ImageCanvas dc(8, 6);
    dc.IntersectClipRect(Rect{1, 1, 7, 5});
    dc.IntersectClipRect(Rect{2, 0, 8, 6});
    dc.SelectPen(Pen::Solid(kBlack));
    dc.MoveTo(3, 0);
    dc.LineTo(3, 6);
    dc.MoveTo(5, 5);
    dc.LineTo(5, -3);
    dc.MoveTo(0, 2);
    dc.LineTo(8, 2);
    dc.MoveTo(7, 4);
    dc.LineTo(1, 4);
    EXPECT_EQ(Picture(dc), (std::vector<std::string>{
                               "........",
                               "...#.#..",
                               "..#####.",
                               "...#.#..",
                               "..#####.",
                               "........",
                           }));

    ImageCanvas p(6, 6);
    Point tri[3] = {{0, 0}, {6, 0}, {0, 6}};
    Region r = Region::FromPolygon(tri, 3);
    p.SelectClipRgn(&r);
    p.SelectPen(Pen::Solid(kWhite));
    p.SetROP2(R2_XORPEN);
    p.MoveTo(1, 6);
    p.LineTo(1, 0);  // upwards, y 6 left out
    EXPECT_EQ(Picture(p)[0][1], '.');
    EXPECT_EQ(Picture(p)[1][1], '#');
    EXPECT_EQ(Picture(p)[4][1], '#');
    EXPECT_EQ(Picture(p)[5][1], '.');  // outside the triangle
    p.MoveTo(1, 1);
    p.LineTo(1, 7);  // the same pixels the other way: back to white
    for (const std::string& row : Picture(p)) EXPECT_EQ(row, "......");
}

TEST(CanvasState, ViewportOriginAndSelectionsComeBack) {
    ImageCanvas dc(4, 4);
    dc.SetViewportOrg(1, 2);
    dc.SetPixel(0, 0, kBlack);
    EXPECT_EQ(dc.GetBitmap().GetPixel(1, 2), kBlack);
    EXPECT_EQ(dc.GetPixel(0, 0), kBlack);

    Pen old = dc.SelectPen(Pen::Solid(kRed, 3));
    EXPECT_EQ(dc.SelectPen(old), Pen::Solid(kRed, 3));
    EXPECT_EQ(dc.GetPen(), old);
    EXPECT_EQ(dc.SetROP2(99), 0); // not an operation: unchanged
    EXPECT_EQ(dc.GetROP2(), R2_COPYPEN);
}

TEST(CanvasDevice, FactsAndBlackAndWhiteOutput) {
    ImageCanvas dc(300, 200, kWhite, false, 96);
    EXPECT_EQ(dc.GetDeviceCaps(HORZRES), 300);
    EXPECT_EQ(dc.GetDeviceCaps(VERTRES), 200);
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), 96);
    EXPECT_EQ(dc.GetDeviceCaps(BITSPIXEL), 32);
    EXPECT_FALSE(dc.IsMonochrome());
    // A picture for a 1920 x 1080 screen reads the screen's size; 0 goes
    // back to the canvas's own.
    dc.SetDeviceSize(1920, 1080);
    EXPECT_EQ(dc.GetDeviceCaps(HORZRES), 1920);
    EXPECT_EQ(dc.GetDeviceCaps(VERTRES), 1080);
    dc.SetDeviceSize(0, 0);
    EXPECT_EQ(dc.GetDeviceCaps(VERTRES), 200);

    ImageCanvas mono(4, 1, kWhite, true);
    EXPECT_TRUE(mono.IsMonochrome());
    mono.SelectPen(Pen::Solid(kRed));
    mono.MoveTo(0, 0);
    mono.LineTo(2, 0);
    mono.SetPixel(3, 0, RGB(250, 250, 250));
    EXPECT_EQ(Picture(mono)[0], "##..");
}

TEST(CanvasText, ProbeStringsMeasureStablyInBothFaces) {
    const char* probes[] = {" 0000.000 ", " September ", "WTWTW"};
    for (const char* face : {"Arial", "MS Sans Serif"}) {
        for (int height : {12, 13, -11, -16}) {
            LogFont lf;
            lf.faceName = face;
            lf.height = height;
            ImageCanvas a(10, 10), b(10, 10);
            a.SelectFont(lf);
            b.SelectFont(lf);
            TextMetrics tm;
            ASSERT_TRUE(a.GetTextMetrics(tm));
            EXPECT_GT(tm.tmHeight, 0);
            EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
            EXPECT_GE(tm.tmInternalLeading, 0);
            EXPECT_GT(tm.tmAveCharWidth, 0);
            EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
            if (height > 0)
                EXPECT_NEAR(tm.tmHeight, height, 1) << face; // cell height
            else
                EXPECT_NEAR(tm.tmHeight - tm.tmInternalLeading, -height, 1) << face; // character height
            for (const char* probe : probes) {
                Size s = a.GetTextExtent(probe);
                EXPECT_GT(s.cx, 0) << face << probe;
                EXPECT_EQ(s.cy, tm.tmHeight);
                EXPECT_EQ(a.GetTextExtent(probe), s);
                EXPECT_EQ(b.GetTextExtent(probe), s);
            }
            EXPECT_GT(a.GetTextExtent(" September ").cx, a.GetTextExtent("WTWTW").cx / 2);
        }
    }
    // A bold font is wider; a larger one taller.
    ImageCanvas dc(10, 10);
    LogFont lf;
    lf.height = 14;
    dc.SelectFont(lf);
    Size normal = dc.GetTextExtent(" September ");
    lf.weight = FW_BOLD;
    dc.SelectFont(lf);
    EXPECT_GT(dc.GetTextExtent(" September ").cx, normal.cx);
    lf.height = 28;
    dc.SelectFont(lf);
    EXPECT_GT(dc.GetTextExtent(" September ").cy, normal.cy);
}

TEST(CanvasText, TextOutAlignmentAndBackground) {
    LogFont lf;
    lf.height = 16;
    for (int mode : {TRANSPARENT, OPAQUE}) {
        for (unsigned align : {TA_LEFT | TA_TOP, TA_RIGHT | TA_TOP, TA_CENTER | TA_BOTTOM}) {
            ImageCanvas dc(120, 60);
            dc.SelectFont(lf);
            dc.SetBkMode(mode);
            dc.SetBkColor(kRed);
            dc.SetTextAlign(align);
            Size s = dc.GetTextExtent("Mg");
            dc.TextOut(60, 30, "Mg");
            // Everything touched lies in the text cell that the alignment gives.
            int left = (align & TA_CENTER) == TA_CENTER ? 60 - s.cx / 2 : (align & TA_RIGHT) ? 60 - s.cx : 60;
            int top = (align & TA_BOTTOM) ? 30 - s.cy : 30;
            auto rows = Picture(dc);
            int red = 0;
            for (int y = 0; y < 60; ++y)
                for (int x = 0; x < 120; ++x)
                    if (rows[y][x] != '.') {
                        EXPECT_TRUE(x >= left && x < left + s.cx && y >= top && y < top + s.cy)
                            << x << "," << y << " align " << align;
                        red += rows[y][x] == 'r';
                    }
            if (mode == OPAQUE)
                EXPECT_GT(red, s.cx * s.cy / 3);
            else
                EXPECT_EQ(red, 0);
        }
    }
}

TEST(CanvasText, RepeatedTextDrawsAlikeAfterManyOthers) {
    // A canvas keeps the texts it has laid out; a text drawn again, after
    // more other texts than it keeps, in another colour or font in between,
    // must come out as on a fresh canvas.
    LogFont lf;
    lf.height = 16;
    LogFont bold = lf;
    bold.weight = FW_BOLD;
    ImageCanvas fresh(120, 30);
    fresh.SelectFont(lf);
    fresh.TextOut(4, 4, "Mg 12.50");
    ImageCanvas dc(120, 30);
    dc.SelectFont(lf);
    dc.TextOut(4, 4, "Mg 12.50");
    for (int i = 0; i < 700; ++i) {
        dc.SelectFont(i % 2 ? bold : lf);
        dc.SetTextColor(i % 3 ? kRed : kBlack);
        dc.TextOut(0, 0, std::to_string(i));
        EXPECT_EQ(dc.GetTextExtent(std::to_string(i)).cy, dc.GetTextExtent("0").cy);
    }
    dc.FillRect(Rect{0, 0, 120, 30}, Brush::Solid(kWhite));
    dc.SelectFont(lf);
    dc.SetTextColor(kBlack);
    EXPECT_EQ(dc.GetTextExtent("Mg 12.50"), fresh.GetTextExtent("Mg 12.50"));
    dc.TextOut(4, 4, "Mg 12.50");
    EXPECT_EQ(Picture(dc), Picture(fresh));
}

TEST(CanvasText, TextAtTheCurrentPositionMovesIt) {
    for (bool recording : {false, true}) {
        std::unique_ptr<Canvas> dc;
        if (recording)
            dc = std::make_unique<RecordingCanvas>(100, 20);
        else
            dc = std::make_unique<ImageCanvas>(100, 20);
        LogFont lf;
        lf.height = 14;
        dc->SelectFont(lf);
        dc->SetTextAlign(TA_UPDATECP);
        dc->MoveTo(5, 2);
        dc->TextOut(0, 0, "abc");
        EXPECT_EQ(dc->GetCurrentPosition(), (Point{5 + dc->GetTextExtent("abc").cx, 2}));
    }
}

TEST(CanvasText, DrawTextFormats) {
    RecordingCanvas dc(200, 100);
    LogFont lf;
    lf.height = 14;
    dc.SelectFont(lf);
    TextMetrics tm;
    dc.GetTextMetrics(tm);

    Rect r{10, 10, 10, 10};
    EXPECT_EQ(dc.DrawText("Price", r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX), tm.tmHeight);
    EXPECT_EQ(r, (Rect{10, 10, 10 + dc.GetTextExtent("Price").cx, 10 + tm.tmHeight}));

    // Prefix processing hides the ampersand; "&&" shows one.
    Rect p{0, 0, 0, 0};
    dc.DrawText("&File", p, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(p.Width(), dc.GetTextExtent("File").cx);
    dc.DrawText("S&&P", p, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(p.Width(), dc.GetTextExtent("S&P").cx);
    dc.DrawText("S&P", p, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(p.Width(), dc.GetTextExtent("S&P").cx);

    // Word break: several lines, none wider than the box (single long words aside).
    const int boxWidth = dc.GetTextExtent("annotation text").cx;
    Rect w{0, 0, boxWidth, 0};
    int h = dc.DrawText("an annotation text that needs several lines to fit", w,
                        DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    EXPECT_GE(h, 3 * tm.tmHeight);
    EXPECT_EQ(h % tm.tmHeight, 0);
    EXPECT_LE(w.Width(), boxWidth);

    // Centred on one line, vertically centred: the text output lands mid-box.
    dc.Clear();
    Rect box{0, 0, 200, 100};
    dc.DrawText("Mid", box, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    const DrawRecord* text = nullptr;
    for (const auto& rec : dc.Records())
        if (rec.op == DrawRecord::Op::TextOut) text = &rec;
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "Mid");
    EXPECT_EQ(text->points[0].x, (200 - dc.GetTextExtent("Mid").cx) / 2);
    EXPECT_EQ(text->points[0].y, (100 - tm.tmHeight) / 2);

    // Tabs expand to multiples of eight average widths.
    Rect t{0, 0, 0, 0};
    dc.DrawText("a\tb", t, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS);
    EXPECT_EQ(t.Width(), 8 * tm.tmAveCharWidth + dc.GetTextExtent("b").cx);
}

TEST(CanvasText, CodePageTextIsConverted) {
    ImageCanvas dc(10, 10);
    LogFont lf;
    lf.height = 14;
    dc.SelectFont(lf);
    // 0x80 is the euro sign in Windows-1252.
    EXPECT_EQ(dc.GetTextExtent("\x80"), dc.GetTextExtentUtf8("\xE2\x82\xAC"));
    EXPECT_EQ(Utf16ToUtf8(u"A\xD800"
                          u"B"),
              "A\xEF\xBF\xBD"
              "B");
    EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x98\x80"), std::u16string(u"\xD83D\xDE00"));
}
