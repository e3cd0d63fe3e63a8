// gfxrender: renders a named drawing of the graphics layer to a PNG file, so
// that people can look at pens, brushes, text and the glyph pictures.
//
//   gfxrender <drawing> <out.png> [--glyphset <path to libglyphset.so>]
//
// Drawings: "test" (pens, brushes, shapes, text, raster operations) and
// "glyphs" (every chart and picker picture of the glyph library).
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/gfx/GlyphLibrary.h"
#include "platform/gfx/ImageCanvas.h"
#include "platform/gfx/ImageWriter.h"

using namespace pv::gfx;

namespace {

// Restores only the font. Background mode stays TRANSPARENT and text colour stays black
// afterwards, so a caller that needs other values must set them again after each caption.
void Caption(Canvas& dc, int x, int y, const std::string& text, int size = 12, int weight = FW_NORMAL) {
    LogFont lf;
    lf.height = size;
    lf.weight = weight;
    LogFont old = dc.SelectFont(lf);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(kBlack);
    dc.TextOut(x, y, text);
    dc.SelectFont(old);
}

// Draws a picture transparently the way the chart's annotation layer does:
// XOR the picture, AND the olive mask, XOR the picture again.
void MaskedPicture(Canvas& dc, int x, int y, const Bitmap& pic) {
    // With D the canvas and P the picture: where the mask is white, D^P^P gives D back, so the
    // ground shows; where it is black, the AND clears the pixel and 0^P leaves P.
    Bitmap mask = pic.MonochromeMask(kOlive);
    // A monochrome bitmap takes its two colours from the canvas when it is blitted. White and
    // black make the AND a pure keep or clear; other colours would tint the result.
    COLORREF oldBk = dc.SetBkColor(kWhite), oldText = dc.SetTextColor(kBlack);
    dc.BitBlt(x, y, pic.Width(), pic.Height(), pic, 0, 0, SRCINVERT);
    dc.BitBlt(x, y, pic.Width(), pic.Height(), mask, 0, 0, SRCAND);
    dc.BitBlt(x, y, pic.Width(), pic.Height(), pic, 0, 0, SRCINVERT);
    dc.SetBkColor(oldBk);
    dc.SetTextColor(oldText);
}

// glyphs may be null; then only the glyph strip and the special characters at the end are left
// out. Positions are absolute and laid out for the 800x620 canvas that main creates.
void DrawTest(Canvas& dc, const GlyphLibrary* glyphs) {
    dc.FillSolidRect(Rect{0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES)}, RGB(255, 255, 255));
    Caption(dc, 10, 6, "Canvas test drawing", 18, FW_BOLD);

    // Pens.
    Caption(dc, 10, 34, "Pens: solid 1-5, dash, dot, dash-dot, dash-dot-dot, null", 12, FW_BOLD);
    const char* penNames[] = {"solid 1", "solid 2", "solid 3",  "solid 4",      "solid 5",
                              "dash",    "dot",     "dash-dot", "dash-dot-dot", "null"};
    for (int i = 0; i < 10; ++i) {
        // i = 5 to 8 gives styles 1 to 4, PS_DASH to PS_DASHDOTDOT, in the order of penNames. i =
        // 9 is replaced by the null pen on the next line.
        Pen pen = i < 5 ? Pen::Solid(RGB(0, 0, 128), i + 1) : Pen{i - 4, 1, RGB(0, 0, 128)};
        if (i == 9) pen = Pen::Null();
        int y = 56 + i * 16;
        Pen old = dc.SelectPen(pen);
        // Lets the page show through the gaps of the dashed styles instead of filling them with
        // the background colour.
        dc.SetBkMode(TRANSPARENT);
        dc.MoveTo(100, y + 6);
        dc.LineTo(300, y + 6);
        dc.SelectPen(old);
        Caption(dc, 10, y, penNames[i]);
    }

    // Brushes.
    Caption(dc, 330, 34, "Brushes: solid, six hatches, hollow", 12, FW_BOLD);
    const char* brushNames[] = {"solid",     "horizontal", "vertical",  "fdiagonal",
                                "bdiagonal", "cross",      "diagcross", "hollow"};
    for (int i = 0; i < 8; ++i) {
        // i = 1 to 6 maps to hatch styles 0 to 5, HS_HORIZONTAL to HS_DIAGCROSS, so brushNames
        // must keep that order.
        Brush b = i == 0   ? Brush::Solid(RGB(0, 160, 0))
                  : i == 7 ? Brush::Hollow()
                           : Brush::Hatched(i - 1, RGB(128, 0, 0));
        int x = 330 + (i % 4) * 90, y = 56 + (i / 4) * 80;
        Brush old = dc.SelectBrush(b);
        // Has to be set on each pass, because the Caption call that ends the pass switches to
        // TRANSPARENT and the pale yellow between the hatch lines would be lost.
        dc.SetBkMode(OPAQUE);
        dc.SetBkColor(RGB(255, 255, 224));
        dc.Rectangle(x, y, x + 70, y + 50);
        dc.SelectBrush(old);
        Caption(dc, x, y + 52, brushNames[i]);
    }

    // Shapes.
    Caption(dc, 10, 230, "Shapes: rectangle, round rectangle, ellipse, arc, pie, chord, polygon, polyline",
            12, FW_BOLD);
    Pen shapePen = Pen::Solid(RGB(0, 0, 0), 1);
    // oldPen is the restore point for the rest of the function: later sections select their own
    // pens without saving and come back to this one.
    Pen oldPen = dc.SelectPen(shapePen);
    Brush oldBrush = dc.SelectBrush(Brush::Solid(RGB(135, 206, 250)));
    dc.Rectangle(10, 252, 80, 312);
    dc.RoundRect(90, 252, 160, 312, 20, 20);
    dc.Ellipse(170, 252, 240, 312);
    // The last two points only give the directions of the start and end rays. Running
    // counter-clockwise, the arc goes over the top from corner to corner, the pie is the upper
    // right quarter and the chord the upper half.
    dc.Arc(250, 252, 320, 312, 320, 252, 250, 252);
    dc.Pie(330, 252, 400, 312, 400, 282, 365, 252);
    dc.Chord(410, 252, 480, 312, 480, 282, 410, 282);
    Point star[5] = {{525, 252}, {545, 312}, {493, 274}, {557, 274}, {505, 312}};
    // The star's edges cross each other, so under ALTERNATE the middle pentagon, enclosed twice,
    // stays unfilled.
    dc.SetPolyFillMode(ALTERNATE);
    dc.Polygon(star, 5);
    Point zig[6] = {{570, 312}, {585, 252}, {600, 312}, {615, 252}, {630, 312}, {645, 252}};
    dc.SelectPen(Pen::Solid(RGB(200, 0, 0), 2));
    dc.Polyline(zig, 6);
    dc.SelectPen(oldPen);
    dc.SelectBrush(oldBrush);

    // Text.
    Caption(dc, 10, 326, "Text: faces, weights, alignment, opaque and transparent", 12, FW_BOLD);
    const char* faces[] = {"Arial", "MS Sans Serif"};
    for (int f = 0; f < 2; ++f) {
        for (int s = 0; s < 3; ++s) {
            LogFont lf;
            lf.faceName = faces[f];
            // Negative heights ask for character height rather than cell height: 11, 14 and 17 for
            // the plain, bold and italic rows.
            lf.height = -(11 + s * 3);
            lf.weight = s == 1 ? FW_BOLD : FW_NORMAL;
            lf.italic = s == 2;
            LogFont old = dc.SelectFont(lf);
            dc.SetBkMode(TRANSPARENT);
            dc.SetTextColor(RGB(0, 0, 128));
            std::string t = std::string(faces[f]) +
                            (s == 1   ? " bold"
                             : s == 2 ? " italic"
                                      : "") +
                            " 0000.000 September WTWTW";
            dc.TextOut(10, 348 + (f * 3 + s) * 20, t);
            dc.SelectFont(old);
        }
    }
    // Alignment round a marker.
    dc.SelectPen(Pen::Solid(RGB(255, 0, 0)));
    dc.MoveTo(540, 350);
    dc.LineTo(540, 450);
    dc.SelectPen(oldPen);
    const unsigned aligns[] = {TA_LEFT | TA_TOP, TA_CENTER | TA_TOP, TA_RIGHT | TA_TOP};
    const char* alignNames[] = {"left", "centre", "right"};
    for (int i = 0; i < 3; ++i) {
        // All three labels use x = 540, the red line, so they start at it, straddle it or end at
        // it. The centred one is opaque, and its yellow box covers the line behind it.
        dc.SetTextAlign(aligns[i]);
        dc.SetBkMode(i == 1 ? OPAQUE : TRANSPARENT);
        dc.SetBkColor(RGB(255, 255, 0));
        dc.TextOut(540, 356 + i * 22, alignNames[i]);
    }
    // The loop ends on TA_RIGHT; left that way, later captions at x = 10 would run off the left
    // edge.
    dc.SetTextAlign(TA_LEFT | TA_TOP);
    // Word-wrapped text in a box.
    Rect box{600, 350, 760, 450};
    dc.FrameRect(box, Brush::Solid(RGB(128, 128, 128)));
    Rect inner{box.left + 4, box.top + 4, box.right - 4, box.bottom - 4};
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(kBlack);
    // Without DT_NOPREFIX the ampersand is not drawn and underlines the p after it.
    dc.DrawText("Word-wrapped text in a box, &prefix underlined and centred.", inner,
                DT_WORDBREAK | DT_CENTER);

    // Raster operations, gradient and blend.
    Caption(dc, 10, 480, "Raster operations: XOR pen over colour, gradient, alpha blend, masked glyphs", 12,
            FW_BOLD);
    dc.FillSolidRect(Rect{10, 502, 200, 582}, RGB(0, 0, 128));
    // White XOR navy (0,0,128) gives (255,255,127). Where the second line crosses the first, the
    // two XORs cancel and navy returns.
    dc.SetROP2(R2_XORPEN);
    dc.SelectPen(Pen::Solid(kWhite));
    dc.MoveTo(15, 577);
    dc.LineTo(195, 507);
    dc.SelectPen(Pen::Solid(kWhite, 3));
    dc.MoveTo(15, 507);
    dc.LineTo(195, 577);
    // Needed before the black grid below: XOR with black changes nothing, so those lines would not
    // appear.
    dc.SetROP2(R2_COPYPEN);
    dc.SelectPen(oldPen);
    dc.GradientFillV(Rect{220, 502, 400, 542}, RGB(0, 0, 85), RGB(0, 0, 128));
    dc.GradientFillV(Rect{220, 542, 400, 582}, RGB(0, 0, 128), RGB(0, 0, 85));
    dc.FillSolidRect(Rect{420, 502, 600, 582}, RGB(255, 255, 255));
    dc.SelectPen(Pen::Solid(kBlack));
    for (int x = 420; x < 600; x += 10) {
        dc.MoveTo(x, 502);
        dc.LineTo(x, 582);
    }
    dc.SelectPen(oldPen);
    Bitmap band(60, 80, RGB(255, 0, 0));
    // Alpha 64 is about a quarter red: white turns to roughly (255,191,191) and the black grid
    // lines to (64,0,0), so the grid stays visible through the band.
    dc.AlphaBlend(480, 502, 60, 80, band, 0, 0, 60, 80, 64);
    if (glyphs) {
        dc.FillSolidRect(Rect{620, 502, 780, 582}, RGB(0, 0, 128));
        int x = 626;
        for (int n : {0, 9, 13, 26, 33, 47, 53, 81}) {
            Bitmap pic;
            if (glyphs->LoadBitmap(100 + n, pic)) {
                // Even numbers go on the upper row and odd ones 30 pixels lower. x advances only
                // for pictures that load, so a missing one leaves no gap.
                MaskedPicture(dc, x, 512 + (n % 2) * 30, pic);
                x += pic.Width() + 2;
            }
        }
        // Special characters through the library.
        int codes[] = {0x2191, 0x2193, 0x25B2, 0x25BC, 0x263A, 0x10041};
        Rect r{620, 590, 780, 610};
        dc.SetTextColor(RGB(0, 0, 0));
        glyphs->DrawSpecial(dc, codes, 6, r, DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
    }
}

void DrawGlyphs(Canvas& dc, const GlyphLibrary& glyphs) {
    // A cell is 120 by 86 pixels, enough for a 38x20 picture at three times its size plus the
    // caption above it.
    const int zoom = 3, cellW = 38 * zoom + 6, cellH = 20 * zoom + 26;
    dc.FillSolidRect(Rect{0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES)}, RGB(240, 240, 240));
    Caption(dc, 10, 6,
            "Glyph library: chart pictures 100-185 (x3, olive masked out), picker pictures 500-585 below", 14,
            FW_BOLD);
    for (int n = 0; n < 86; ++n) {
        int col = n % 8, row = n / 8;
        int x = 10 + col * (cellW + 4), y = 30 + row * cellH;
        Bitmap pic;
        // The position comes from n, so a picture that fails to load leaves its cell empty and the
        // others stay in place.
        if (!glyphs.LoadBitmap(100 + n, pic)) continue;
        // Zoomed: olive pixels keep the background.
        Bitmap big(pic.Width() * zoom, pic.Height() * zoom);
        // Integer division repeats each source pixel: xx = 3, 4 and 5 all read column 1. No
        // colours are mixed, so olive stays exact for the colour key below.
        for (int yy = 0; yy < big.Height(); ++yy)
            for (int xx = 0; xx < big.Width(); ++xx)
                big.SetPixel(xx, yy, pic.GetPixel(xx / zoom, yy / zoom));
        dc.TransparentBlt(x, y + 16, big.Width(), big.Height(), big, 0, 0, big.Width(), big.Height(), kOlive);
        Caption(dc, x, y,
                std::to_string(100 + n) + "  " + std::to_string(pic.Width()) + "x" +
                    std::to_string(pic.Height()),
                11);
    }
    // 86 pictures in 8 columns take 11 rows, so the second block starts at 30 + 11 * 86 + 10 =
    // 986. A change to the columns or the count must change the 11 here and in main.
    const int top = 30 + 11 * cellH + 10;
    for (int n = 0; n < 86; ++n) {
        int col = n % 22, row = n / 22;
        int x = 10 + col * 46, y = top + row * 56;
        Bitmap pic;
        if (!glyphs.LoadBitmap(500 + n, pic)) continue;
        Bitmap big(pic.Width() * 2, pic.Height() * 2);
        for (int yy = 0; yy < big.Height(); ++yy)
            for (int xx = 0; xx < big.Width(); ++xx)
                big.SetPixel(xx, yy, pic.GetPixel(xx / 2, yy / 2));
        // A plain copy, so olive pixels stay visible here, unlike in the block above.
        dc.BitBlt(x, y + 14, big.Width(), big.Height(), big, 0, 0, SRCCOPY);
        Caption(dc, x, y, std::to_string(500 + n), 11);
    }
}

} // namespace

// Returns 2 for wrong usage or an unknown drawing, 1 when the glyph library is missing for
// "glyphs" or the PNG can't be written, and 0 on success.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: gfxrender test|glyphs <out.png> [--glyphset <library>]\n");
        return 2;
    }
    std::string drawing = argv[1], out = argv[2], libPath = "libglyphset.so";
    // Stopping at i + 1 < argc ignores a final --glyphset with no path; if the option is repeated,
    // the last one wins.
    for (int i = 3; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--glyphset") == 0) libPath = argv[i + 1];
    std::string error;
    std::unique_ptr<GlyphLibrary> glyphs = GlyphLibrary::Open(libPath, &error);
    if (!glyphs) std::fprintf(stderr, "gfxrender: no glyph library (%s); carrying on\n", error.c_str());

    std::unique_ptr<ImageCanvas> dc;
    if (drawing == "test") {
        dc = std::make_unique<ImageCanvas>(800, 620);
        DrawTest(*dc, glyphs.get());
    } else if (drawing == "glyphs") {
        if (!glyphs) return 1;
        // Repeats DrawGlyphs' layout sums, 30 + 946 + 10 + 224 + 10 = 1220 pixels high; a new
        // zoom, row count or row height there must be carried over or the lower rows are cut off.
        dc = std::make_unique<ImageCanvas>(1030, 30 + 11 * (20 * 3 + 26) + 10 + 4 * 56 + 10);
        DrawGlyphs(*dc, *glyphs);
    } else {
        std::fprintf(stderr, "gfxrender: unknown drawing \"%s\"\n", drawing.c_str());
        return 2;
    }
    if (!WritePng(dc->GetBitmap(), out, &error)) {
        std::fprintf(stderr, "gfxrender: %s: %s\n", out.c_str(), error.c_str());
        return 1;
    }
    return 0;
}
