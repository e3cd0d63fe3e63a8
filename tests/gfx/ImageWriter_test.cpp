// Every image writer's file is read back by a decoder that is not ours.
#include <gtest/gtest.h>

#include <cairo-svg.h>
#include <cairo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <vector>

#include "platform/gfx/EmfWriter.h"
#include "tests/platform_base/support/TempDir.h"
#include "platform/gfx/ImageCanvas.h"
#include "platform/gfx/ImageWriter.h"
#include "platform/gfx/PrinterCanvas.h"

using namespace pv::gfx;

namespace {

// Owns the scratch folder of one test. Removal sits in the destructor, so it also happens when a
// failed ASSERT_ returns early from the test body; files must be read back before the object
// leaves scope.
class TempDir {
public:
    TempDir() {
        m_path = pvtest::MakeTempFolder("pv_gfx_");
        if (m_path.empty()) m_path = pvtest::TempBase();
    }
    ~TempDir() { std::system(("rm -rf '" + m_path + "'").c_str()); }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Standard output of a command, empty when it could not run.
std::string Output(const std::string& command) {
    std::string out;
    // The shell runs the command with its error stream dropped, so a tool's warnings never mix
    // with the text a test compares. The exit status is ignored: a failing tool shows up as empty
    // or short output.
    if (FILE* p = popen((command + " 2>/dev/null").c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        // Appends by count rather than as a C string, because output such as djpeg's picture data
        // may hold zero bytes.
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

// The shell's "command -v" prints where it finds a tool and prints nothing for an unknown one, so
// any output means the tool can be run.
bool Have(const char* tool) {
    return !Output(std::string("command -v ") + tool).empty();
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, not an error, so callers compare against content they know is not empty.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A 37 x 23 picture: white with a red top-left pixel and a blue bar.
Bitmap Sample() {
    // Width and height differ, so swapped dimensions show. At three bytes a pixel a row of 37
    // takes 111 bytes, no multiple of four, so a format that pads its rows needs real padding
    // here.
    ImageCanvas dc(37, 23);
    dc.SetPixel(0, 0, RGB(255, 0, 0));
    dc.FillSolidRect(Rect{10, 5, 30, 15}, RGB(0, 0, 255));
    return dc.GetBitmap();
}

// Copies the bytes because the offset need not be aligned for a 32-bit read. The value comes out
// in the host's byte order, and the caller must make sure that at + 4 lies within the string.
std::uint32_t U32At(const std::string& s, std::size_t at) {
    std::uint32_t v = 0;
    std::memcpy(&v, s.data() + at, 4);
    return v;
}

} // namespace

TEST(ImageWriter, LosslessFilesReadBackWithTheirSizeAndPixels) {
    if (!Have("identify") || !Have("convert")) GTEST_SKIP() << "ImageMagick is not installed";
    TempDir dir;
    const Bitmap b = Sample();
    struct Case {
        const char* name;
        // The three writers share this signature, so one loop can put them all through the same
        // checks.
        bool (*write)(const Bitmap&, const std::string&, std::string*);
    } cases[] = {{"chart.bmp", WriteBmp}, {"chart.tga", WriteTga}, {"chart.png", WritePng}};
    for (const Case& c : cases) {
        std::string path = dir.File(c.name), error;
        ASSERT_TRUE(c.write(b, path, &error)) << error;
        EXPECT_EQ(Output("identify -format '%w %h' '" + path + "'"), "37 23") << c.name;
        // The three points are the red corner, (20,10) inside the bar, and (36,22), the last pixel
        // of a 37 x 23 picture. Together they expose swapped red and blue, flipped rows and a
        // cut-off end. The -auto-orient option applies an orientation stored in the file, so (0,0)
        // means the top left even when rows are stored in another order.
        EXPECT_EQ(
            Output("convert '" + path +
                   "' -auto-orient -format '%[pixel:p{0,0}] %[pixel:p{20,10}] %[pixel:p{36,22}]' info:"),
            "srgb(255,0,0) srgb(0,0,255) srgb(255,255,255)")
            << c.name;
    }
}

TEST(ImageWriter, JpegReadsBackThroughDjpeg) {
    if (!Have("djpeg")) GTEST_SKIP() << "djpeg is not installed";
    TempDir dir;
    std::string path = dir.File("snap.jpg"), error;
    ASSERT_TRUE(WriteJpeg(Sample(), path, 100, &error)) << error;
    std::string pnm = Output("djpeg -pnm '" + path + "'");
    // Stops the test here when djpeg gave nothing, since substr(2) below throws on a string
    // shorter than two characters.
    ASSERT_GE(pnm.size(), 2u);
    // P6 marks a binary colour picture; a greyscale JPEG would come out as P5.
    EXPECT_EQ(pnm.substr(0, 2), "P6");
    // After the P6 mark the header holds width, height and largest sample value as text separated
    // by white space, which the stream operators skip. Pixels are not compared, because JPEG does
    // not keep them exactly.
    std::istringstream header(pnm.substr(2));
    int w = 0, h = 0, maxval = 0;
    header >> w >> h >> maxval;
    EXPECT_EQ(w, 37);
    EXPECT_EQ(h, 23);
    // A lower quality gives a smaller file.
    std::string low = EncodeJpeg(Sample(), 10), high = EncodeJpeg(Sample(), 100);
    EXPECT_LT(low.size(), high.size());
}

TEST(ImageWriter, TiffReadsBackThroughTiffinfoWithPackBits) {
    if (!Have("tiffinfo")) GTEST_SKIP() << "tiffinfo is not installed";
    TempDir dir;
    // Both rounds write the same file name, with None last, so the pixel check after the loop
    // reads the uncompressed file.
    for (TiffCompression c : {TiffCompression::PackBits, TiffCompression::None}) {
        std::string path = dir.File("chart.tif"), error;
        ASSERT_TRUE(WriteTiff(Sample(), path, c, &error)) << error;
        std::string info = Output("tiffinfo '" + path + "'");
        EXPECT_NE(info.find("Image Width: 37 Image Length: 23"), std::string::npos) << info;
        EXPECT_NE(info.find(c == TiffCompression::PackBits ? "PackBits" : "None"), std::string::npos) << info;
    }
    // The pixel check is an extra: without ImageMagick the test still passes on what tiffinfo
    // reported.
    if (Have("convert")) {
        std::string path = dir.File("chart.tif");
        EXPECT_EQ(
            Output("convert '" + path + "' -auto-orient -format '%[pixel:p{0,0}] %[pixel:p{20,10}]' info:"),
            "srgb(255,0,0) srgb(0,0,255)");
    }
}

TEST(ImageWriter, PngDecodesWithCairo) {
    TempDir dir;
    std::string path = dir.File("a.png");
    ASSERT_TRUE(WritePng(Sample(), path));
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    // Cairo hands back a surface object even when the file is missing or cannot be decoded, and
    // only its status tells, so this comes before the size checks.
    ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(s), 37);
    EXPECT_EQ(cairo_image_surface_get_height(s), 23);
    cairo_surface_destroy(s);
}

TEST(ImageWriter, FailuresAreReportedAndLeaveOldFilesAlone) {
    TempDir dir;
    std::string error;
    EXPECT_FALSE(WriteBmp(Sample(), dir.File("missing/folder/x.bmp"), &error));
    EXPECT_FALSE(error.empty());
    // Cleared so that the next check sees a message from WriteJpeg and not the one WriteBmp left.
    error.clear();
    EXPECT_FALSE(WriteJpeg(Bitmap(), dir.File("empty.jpg"), 100, &error));
    EXPECT_FALSE(error.empty());
    // access returns 0 for a file that exists, so any other result means the refused picture left
    // no file behind.
    EXPECT_NE(access(dir.File("empty.jpg").c_str(), F_OK), 0);

    // An existing file stays as it was when a write fails.
    std::string path = dir.File("keep.tga");
    ASSERT_TRUE(WriteTga(Sample(), path));
    const std::string before = ReadAll(path);
    EXPECT_FALSE(WriteTga(Bitmap(70000, 1), path, &error)); // wider than the format holds
    // A writer that emptied the target before finding the width too large would fail here, even
    // though it returned false.
    EXPECT_EQ(ReadAll(path), before);
}

TEST(PrinterCanvas, WritesAPdfDocument) {
    TempDir dir;
    std::string path = dir.File("chart.pdf"), error;
    auto pdf = PrinterCanvas::CreatePdf(path, 8.5, 11, 300, false, &error);
    ASSERT_NE(pdf, nullptr) << error;
    EXPECT_EQ(pdf->GetDeviceCaps(LOGPIXELSY), 300);
    // The width in dots is the paper width times the resolution: 8.5 inches * 300 = 2550.
    EXPECT_EQ(pdf->GetDeviceCaps(HORZRES), 2550);
    EXPECT_EQ(pdf->GetDeviceCaps(TECHNOLOGY), DT_RASPRINTER);
    pdf->SelectPen(Pen::Solid(RGB(0, 0, 128), 3));
    pdf->SelectBrush(Brush::Hatched(HS_BDIAGONAL, kBlack));
    pdf->Rectangle(100, 100, 1000, 600);
    pdf->SetROP2(R2_XORPEN); // drawn as a copy on paper
    pdf->MoveTo(0, 0);
    pdf->LineTo(2000, 2000);
    pdf->TextOut(100, 700, "Printed chart");
    ASSERT_TRUE(pdf->NewPage());
    pdf->TextOut(100, 100, "Page two");
    ASSERT_TRUE(pdf->Finish(&error)) << error;
    // A document can be finished once; a second call must report failure.
    EXPECT_FALSE(pdf->Finish());
    std::string bytes = ReadAll(path);
    ASSERT_GT(bytes.size(), 100u);
    EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
    EXPECT_NE(bytes.find("%%EOF"), std::string::npos);
    // Two page objects (besides the page tree).
    std::size_t pages = 0;
    // The search text is also the start of "/Type /Pages", the page tree. Comparing 12 characters
    // tells them apart: the tree adds 0 and each page object adds 1.
    for (std::size_t at = bytes.find("/Type /Page"); at != std::string::npos;
         at = bytes.find("/Type /Page", at + 1))
        pages += bytes.compare(at, 12, "/Type /Pages") != 0;
    EXPECT_EQ(pages, 2u);
}

TEST(PrinterCanvas, DrawsOnAPrintersContextAndLeavesItUsable) {
    cairo_surface_t* page = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 72, 72); // one inch in points
    cairo_t* cr = cairo_create(page);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    {
        // The inner block matters: the canvas must be destroyed before the checks below, which
        // expect the context to be restored by then.
        PrinterCanvas dc(cr, 72.0, 300, 300, 300); // 300 dots per inch on the page
        EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 300);
        // 150 dots * 72 / 300 = 36 points, so the black square covers pixels 0 to 35: (10,10) lies
        // inside it and (60,60) outside.
        dc.FillSolidRect(Rect{0, 0, 150, 150}, RGB(0, 0, 0)); // the upper left half inch
        // Draws nothing itself. It leaves a clip of 10 dots, or 2.4 points, that would swallow the
        // red fill further down if it outlived the canvas.
        dc.IntersectClipRect(Rect{0, 0, 10, 10});
    }
    // A cairo context keeps its first error, so this one check covers every call made through the
    // canvas.
    EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
    cairo_surface_flush(page);
    const unsigned char* d = cairo_image_surface_get_data(page);
    const int stride = cairo_image_surface_get_stride(page);
    auto pixel = [&](int x, int y) {
        // An RGB24 pixel takes 32 bits with the top 8 unused, so they are masked off before
        // comparing.
        return *reinterpret_cast<const std::uint32_t*>(d + y * stride + x * 4) & 0xFFFFFF;
    };
    EXPECT_EQ(pixel(10, 10), 0x000000u);
    EXPECT_EQ(pixel(60, 60), 0xFFFFFFu);
    // The printer's context is back as it was: no scale, no clip left behind.
    cairo_set_source_rgb(cr, 1, 0, 0);
    // With the canvas's scale of 72 / 300 still in force this square would land near (14,14), and
    // pixel (60,60) would stay white.
    cairo_rectangle(cr, 60, 60, 2, 2);
    cairo_fill(cr);
    cairo_surface_flush(page);
    EXPECT_EQ(pixel(60, 60), 0xFF0000u);
    cairo_destroy(cr);
    cairo_surface_destroy(page);
}

// Strokes handed to a page together (a chart's bars) go to it as one path,
// and draw on the page what the same strokes drawn one by one draw: upright
// and level ones of every length, none, up and down, apart from each other as
// bars are, with a solid pen, a dashed one on a transparent and on an opaque
// background, and a wide one.
TEST(PrinterCanvas, StrokesTogetherAreOnePathAndDrawWhatEachDraws) {
    // The fixed seed gives the same strokes on each run, so a failure can be repeated.
    std::mt19937 rng(5);
    std::vector<Point> ends;
    std::vector<int> runs;
    for (int i = 0; i < 50; ++i) {
        // Starts run from 10 to 109 and lengths from -30 to 69, so some strokes go backwards and
        // some may have no length. The cast comes before the subtraction because rng() is unsigned
        // and would wrap around below zero.
        const int along = static_cast<int>(rng() % 100) + 10, length = static_cast<int>(rng() % 100) - 30;
        // An upright stroke is three numbers: x, first y, last y. A level stroke is two points.
        // Uprights reach down to y = 178 at most and level ones start at 200, and neighbours are 4
        // dots apart, so even the pen 3 dots wide leaves them separate. Overlapping strokes could
        // blend differently as one path than one by one.
        runs.insert(runs.end(), {4 * i, along, along + length});
        ends.insert(ends.end(), {{along, 200 + 4 * i}, {along + length, 200 + 4 * i}});
    }
    const int nUpright = static_cast<int>(runs.size() / 3), nStrokes = static_cast<int>(ends.size() / 2);
    struct Pens {
        Pen pen;
        int bkMode;
    };
    const Pens pens[] = {{Pen::Solid(kBlack), TRANSPARENT},
                         {Pen{PS_DASH, 1, RGB(0, 0, 200)}, TRANSPARENT},
                         {Pen{PS_DOT, 1, RGB(0, 0, 200)}, OPAQUE},
                         {Pen::Solid(RGB(200, 0, 0), 3), TRANSPARENT}};
    for (const Pens& p : pens) {
        SCOPED_TRACE(p.pen.style * 10 + p.pen.width);
        // drawn on an image of the page's dots: together, then one by one
        std::vector<std::uint32_t> pictures[2];
        for (int way = 0; way < 2; ++way) {
            cairo_surface_t* page = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 220, 400);
            cairo_t* cr = cairo_create(page);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_paint(cr);
            {
                // The context has 300 units to the inch and the canvas 300 dots, so one dot is
                // exactly one pixel.
                PrinterCanvas dc(cr, 300.0, 220, 400, 300);
                dc.SelectPen(p.pen);
                dc.SetBkMode(p.bkMode);
                dc.SetBkColor(RGB(0, 200, 0));
                if (way == 0) {
                    dc.Strokes(ends.data(), nStrokes);
                    dc.UprightStrokes(runs.data(), nUpright);
                } else {
                    // Keeps the order of the other branch, level strokes first and uprights after,
                    // so the pen ends in the same place.
                    for (int i = 0; i < nStrokes; ++i) {
                        dc.MoveTo(ends[2 * i].x, ends[2 * i].y);
                        dc.LineTo(ends[2 * i + 1].x, ends[2 * i + 1].y);
                    }
                    for (int i = 0; i < nUpright; ++i) {
                        dc.MoveTo(runs[3 * i], runs[3 * i + 1]);
                        dc.LineTo(runs[3 * i], runs[3 * i + 2]);
                    }
                }
                // Strokes drawn together must leave the pen where MoveTo and LineTo would: at the
                // end of the last upright, its x third from the end of runs and its y the very
                // last.
                EXPECT_EQ(dc.GetCurrentPosition(), (Point{runs[runs.size() - 3], runs.back()}));
            }
            cairo_surface_flush(page);
            const unsigned char* d = cairo_image_surface_get_data(page);
            const int stride = cairo_image_surface_get_stride(page);
            for (int y = 0; y < 400; ++y)
                for (int x = 0; x < 220; ++x)
                    pictures[way].push_back(*reinterpret_cast<const std::uint32_t*>(d + y * stride + x * 4) & 0xFFFFFF);
            cairo_destroy(cr);
            cairo_surface_destroy(page);
        }
        EXPECT_TRUE(pictures[0] == pictures[1]);
        // on an SVG page: each call one stroked path (two with the opaque
        // background's gaps)
        std::string svg;
        cairo_surface_t* page = cairo_svg_surface_create_for_stream(
            [](void* into, const unsigned char* data, unsigned int length) {
                // Cairo passes the document on in pieces, and the first argument is the address of
                // svg, which must therefore outlive the surface.
                static_cast<std::string*>(into)->append(reinterpret_cast<const char*>(data), length);
                return CAIRO_STATUS_SUCCESS;
            },
            &svg, 220, 400);
        cairo_t* cr = cairo_create(page);
        {
            PrinterCanvas dc(cr, 300.0, 220, 400, 300);
            dc.SelectPen(p.pen);
            dc.SetBkMode(p.bkMode);
            dc.Strokes(ends.data(), nStrokes);
            dc.UprightStrokes(runs.data(), nUpright);
        }
        cairo_destroy(cr);
        // Finishing the surface makes cairo write out the rest of the document, so the counting
        // has to come after it.
        cairo_surface_finish(page);
        cairo_surface_destroy(page);
        std::size_t paths = 0;
        for (std::size_t at = svg.find("stroke-width"); at != std::string::npos; at = svg.find("stroke-width", at + 1))
            ++paths;
        // Two calls give two stroked paths, and an opaque background adds one for the gaps of each
        // call, making four. Drawing the 100 strokes singly would give at least 100.
        EXPECT_EQ(paths, p.bkMode == OPAQUE ? 4u : 2u);
    }
}

// A font on the printer canvas measures as the same font on a picture of the
// printer's resolution, whatever the scale from the page's dots to the
// context's units (a printer's points, a PDF's points, a finer raster).
TEST(PrinterCanvas, FontMetricsAreThoseOfThePrintersResolution) {
    TempDir dir;
    LogFont lf;
    lf.faceName = "Arial";
    struct Case {
        const char* name;
        double unitsPerInch; // 0: a PDF document
        int dpi;
        int height;
    };
    const Case cases[] = {
        {"printer points", 72.0, 300, -33},     // 8 points at 300 dots an inch
        {"printer points, bold", 72.0, 300, -50},
        {"finer raster", 600.0, 300, -33},
        {"pdf", 0, 300, -33},
        {"pdf, 100 dots", 0, 100, -11},
        {"pdf, positive cell height", 0, 300, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lf.height = c.height;
        // The weight is read from the case's name, so renaming a case can change what it tests.
        lf.weight = std::string(c.name).find("bold") != std::string::npos ? FW_BOLD : FW_NORMAL;
        // The reference is an image canvas told to use the printer's resolution, so both sides
        // work in the same dots.
        ImageCanvas screen(8, 8, kWhite, false, c.dpi);
        screen.SelectFont(lf);
        TextMetrics want{}, has{};
        ASSERT_TRUE(screen.GetTextMetrics(want));
        const Size wantExtent = screen.GetTextExtent("Page 12 of 30");

        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 16, 16);
        cairo_t* cr = cairo_create(surface);
        std::unique_ptr<PrinterCanvas> printer;
        if (c.unitsPerInch > 0)
            printer = std::make_unique<PrinterCanvas>(cr, c.unitsPerInch, 8 * c.dpi, 8 * c.dpi, c.dpi);
        else
            printer = PrinterCanvas::CreatePdf(dir.File("metrics.pdf"), 8.5, 11, c.dpi);
        ASSERT_NE(printer, nullptr);
        printer->SelectFont(lf);
        ASSERT_TRUE(printer->GetTextMetrics(has));
        const Size hasExtent = printer->GetTextExtent("Page 12 of 30");
        // The canvas goes before the context it draws on, since it still has the context's state
        // to put back.
        printer.reset();
        cairo_destroy(cr);
        cairo_surface_destroy(surface);

        // Hinting on a pixel grid may move a size by a dot or two.
        const int slack = 2 + want.tmHeight / 20;
        EXPECT_NEAR(has.tmHeight, want.tmHeight, slack);
        EXPECT_NEAR(has.tmAscent, want.tmAscent, slack);
        EXPECT_NEAR(has.tmDescent, want.tmDescent, slack);
        EXPECT_NEAR(has.tmAveCharWidth, want.tmAveCharWidth, slack);
        EXPECT_NEAR(hasExtent.cx, wantExtent.cx, 2 + wantExtent.cx / 20);
        // No slack here: both values come from the same canvas and font, so they must agree
        // exactly.
        EXPECT_EQ(hasExtent.cy, has.tmHeight);
    }
}

// What the printer canvas draws sits where its metrics say: a line placed at
// the top of a box has the capitals' ink between the top and the baseline.
TEST(PrinterCanvas, TextInkSitsOnTheReportedBaseline) {
    constexpr int kDpi = 300, kPoints = 144; // a two inch square page in points
    cairo_surface_t* page = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kPoints, kPoints);
    cairo_t* cr = cairo_create(page);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    TextMetrics tm{};
    Size extent{};
    {
        PrinterCanvas dc(cr, 72.0, 2 * kDpi, 2 * kDpi, kDpi);
        LogFont lf;
        lf.faceName = "Arial";
        lf.height = -150; // a half inch em
        dc.SelectFont(lf);
        ASSERT_TRUE(dc.GetTextMetrics(tm));
        extent = dc.GetTextExtent("HHH");
        dc.SetTextColor(kBlack);
        dc.SetBkMode(TRANSPARENT);
        dc.TextOut(30, 30, "HHH");
    }
    cairo_surface_flush(page);
    const unsigned char* d = cairo_image_surface_get_data(page);
    const int stride = cairo_image_surface_get_stride(page);
    // The limits start inside out, so the first dark pixel sets all four. If none is found, bottom
    // stays -1, which the assertion below catches.
    int top = kPoints, bottom = -1, left = kPoints, right = -1;
    for (int y = 0; y < kPoints; ++y)
        for (int x = 0; x < kPoints; ++x)
            if ((*reinterpret_cast<const std::uint32_t*>(d + y * stride + x * 4) & 0xFF) < 128) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
    cairo_destroy(cr);
    cairo_surface_destroy(page);
    ASSERT_GE(bottom, 0) << "no text drawn";
    // In dots: one point is 300 / 72 dots; allow a point either way.
    const double dots = kDpi / 72.0;
    // Pixel rows become dots, at about 4.17 dots a point, and the 30 dots of the text's position
    // are taken off, giving distances from the top of the text box. The + 1 is there because ink
    // reaches the lower edge of its last row: bottom = 40 gives 41 * 4.17 - 30, about 141.
    const double inkTop = top * dots - 30, inkBottom = (bottom + 1) * dots - 30;
    const double inkWidth = (right - left + 1) * dots;
    // A capital H has nothing below the baseline, so its lowest ink should lie one ascent below
    // the top of the box.
    EXPECT_NEAR(inkBottom, tm.tmAscent, 2 * dots) << "baseline";
    EXPECT_GT(inkTop, tm.tmInternalLeading - 2 * dots);
    // The capitals take most of the ascent, and the text most of its extent.
    EXPECT_GT(inkBottom - inkTop, 0.6 * tm.tmAscent);
    EXPECT_LT(inkBottom - inkTop, tm.tmAscent + dots);
    EXPECT_GT(inkWidth, 0.8 * extent.cx);
    EXPECT_LT(inkWidth, extent.cx + 2 * dots);
    EXPECT_EQ(extent.cy, tm.tmHeight);
}

TEST(EmfWriter, HeaderRecordsAndEndOfFile) {
    // The calls that follow are chosen for the records they leave. Between them they must yield
    // every type listed at the end of the test, so dropping one can make that list fail.
    RecordingCanvas dc(400, 300);
    dc.FillSolidRect(Rect{0, 0, 400, 300}, RGB(0, 0, 128));
    dc.GradientFillV(Rect{0, 0, 400, 100}, RGB(0, 0, 85), RGB(0, 0, 128));
    dc.SelectPen(Pen{PS_DOT, 1, RGB(0, 128, 0)});
    dc.MoveTo(10, 10);
    dc.LineTo(390, 10);
    dc.SelectBrush(Brush::Hatched(HS_CROSS, RGB(255, 0, 0)));
    Point pts[4] = {{10, 20}, {50, 80}, {90, 20}, {70, 5}};
    dc.Polygon(pts, 4);
    dc.Ellipse(100, 100, 150, 140);
    dc.IntersectClipRect(Rect{0, 0, 200, 200});
    LogFont lf;
    lf.height = 13;
    dc.SelectFont(lf);
    dc.TextOut(20, 200, "KESTRO 12.50");
    // The picture is entirely the colour treated as transparent below, which is enough because
    // this test looks at records and not at pixels.
    Bitmap pic(4, 3, kOlive);
    dc.TransparentBlt(300, 200, 4, 3, pic, 0, 0, 4, 3, kOlive);
    dc.AlphaBlend(0, 0, 4, 3, pic, 0, 0, 4, 3, 64);
    dc.BitBlt(5, 5, 4, 3, pic.MonochromeMask(kOlive), 0, 0, SRCAND);

    const std::string emf = EncodeEmf(dc, "KESTRO - IBM");
    // The smallest file accepted is a 108-byte header and a 20-byte end record, which keeps the
    // fixed offsets read below within the string.
    ASSERT_GE(emf.size(), 108u + 20u);
    // Header.
    EXPECT_EQ(U32At(emf, 0), EMR_HEADER);
    const std::uint32_t headerSize = U32At(emf, 4);
    EXPECT_EQ(U32At(emf, 40), 0x464D4520u); // " EMF"
    EXPECT_EQ(U32At(emf, 48), emf.size());
    EXPECT_EQ(U32At(emf, 72), 400u); // reference device size
    EXPECT_EQ(U32At(emf, 76), 300u);
    const std::uint32_t descChars = U32At(emf, 60), descOffset = U32At(emf, 64);
    // The description's length counts 16-bit characters while its offset counts bytes, hence the *
    // 2. This must hold before the copy below reads that range.
    ASSERT_LE(descOffset + descChars * 2, headerSize);
    std::u16string desc(descChars, u'\0');
    std::memcpy(desc.data(), emf.data() + descOffset, descChars * 2);
    // Twelve characters of text and two closing zeros make 14. The length is given outright
    // because the string would otherwise end at the first zero.
    EXPECT_EQ(desc, std::u16string(u"KESTRO - IBM\0\0", 14));
    // Records: sizes are multiples of four and cover the file; the last is the end.
    std::size_t at = 0, count = 0;
    std::uint32_t last = 0;
    std::set<std::uint32_t> types;
    while (at < emf.size()) {
        ASSERT_LE(at + 8, emf.size());
        std::uint32_t type = U32At(emf, at), size = U32At(emf, at + 4);
        // A record holds at least its type and size, 8 bytes. The check also keeps the walk
        // moving, as a size of 0 would loop forever.
        ASSERT_GE(size, 8u);
        ASSERT_EQ(size % 4, 0u);
        types.insert(type);
        last = type;
        at += size;
        ++count;
    }
    EXPECT_EQ(at, emf.size());
    // The walk begins at offset 0, so the count includes the header as well as the end record.
    EXPECT_EQ(count, U32At(emf, 52));
    EXPECT_EQ(last, EMR_EOF);
    EXPECT_EQ(U32At(emf, emf.size() - 4), 20u); // the end record repeats its size
    for (std::uint32_t t :
         {EMR_CREATEPEN, EMR_CREATEBRUSHINDIRECT, EMR_EXTCREATEFONTINDIRECTW, EMR_SELECTOBJECT,
          EMR_POLYLINE16, EMR_POLYGON16, EMR_ELLIPSE, EMR_RECTANGLE, EMR_GRADIENTFILL, EMR_EXTTEXTOUTW,
          EMR_INTERSECTCLIPRECT, EMR_TRANSPARENTBLT, EMR_ALPHABLEND, EMR_STRETCHBLT})
        EXPECT_TRUE(types.count(t)) << t;

    TempDir dir;
    std::string path = dir.File("chart.emf"), error;
    ASSERT_TRUE(WriteEmf(dc, path, "KESTRO - IBM", &error)) << error;
    // Writing the same recording again must give the same bytes, so nothing that varies between
    // calls may enter the file.
    EXPECT_EQ(ReadAll(path), emf);
    EXPECT_FALSE(WriteEmf(dc, dir.File("no/such/dir.emf"), "x", &error));
}

TEST(RecordingCanvas, ReplayDrawsTheSamePicture) {
    RecordingCanvas rec(60, 40);
    ImageCanvas direct(60, 40);
    // Both canvases get the same calls through the base class; the casts give the list a single
    // element type.
    for (Canvas* dc : {static_cast<Canvas*>(&rec), static_cast<Canvas*>(&direct)}) {
        dc->SelectPen(Pen::Solid(RGB(0, 0, 128), 2));
        dc->SelectBrush(Brush::Hatched(HS_FDIAGONAL, RGB(0, 128, 0)));
        dc->RoundRect(2, 2, 40, 30, 8, 8);
        // Shifts what follows but not the rectangle already drawn: the line from (0,30) starts at
        // (5,35) on the picture.
        dc->SetViewportOrg(5, 5);
        // With XOR the result depends on the pixels underneath, so a replay that changed the order
        // of drawing or lost this mode would show.
        dc->SetROP2(R2_XORPEN);
        dc->MoveTo(0, 30);
        dc->LineTo(50, 0);
        dc->SetROP2(R2_COPYPEN);
        LogFont lf;
        lf.height = 12;
        dc->SelectFont(lf);
        Rect r{0, 0, 50, 30};
        dc->DrawText("Note text", r, DT_WORDBREAK);
    }
    ImageCanvas replayed(60, 40);
    rec.Replay(replayed);
    // Compares the whole bitmaps with no tolerance, so a single differing pixel fails the test.
    EXPECT_EQ(replayed.GetBitmap(), direct.GetBitmap());
}
