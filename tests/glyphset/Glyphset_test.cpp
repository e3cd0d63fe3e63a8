// The glyph library as the program uses it: opened by name, bitmaps by
// resource id, and DrawSpecial through the canvas.
#include <gtest/gtest.h>

#include <set>

#include "platform/gfx/GlyphLibrary.h"
#include "platform/gfx/ImageCanvas.h"
#include "platform/gfx/RecordingCanvas.h"

using namespace pv::gfx;

namespace {

// Checks glyph bitmaps and text drawing against one library, opened on first use and shared by the
// tests that call this helper. Glyph n is loaded as resource 100 + n for the chart and 500 + n for
// the picker, then compared by size and pixels. The DrawSpecial tests read the text back from a
// recording canvas, or take heights from an image canvas with a selected font. If opening fails,
// the static stays null and later calls throw again without another try. The loading test opens
// libraries of its own.
const GlyphLibrary& Library() {
    static std::unique_ptr<GlyphLibrary> lib = GlyphLibrary::Open(PV_GLYPHSET_PATH);
    if (!lib) throw std::runtime_error("glyph library missing at " PV_GLYPHSET_PATH);
    return *lib;
}

// Both ends are inclusive, so {24, 30, 9, 9} stands for seven glyphs. The ranges must follow on
// without gaps or overlaps, or the count of 86 no longer proves full coverage.
struct GlyphSize {
    int first, last, w, h;
};

// The sizes of the chart pictures, by glyph number.
constexpr GlyphSize kSizes[] = {
    {0, 0, 11, 18},   {1, 1, 19, 13},   {2, 4, 19, 11},   {5, 5, 20, 11},   {6, 6, 19, 11},
    {7, 7, 20, 11},   {8, 8, 10, 17},   {9, 9, 15, 20},   {10, 16, 11, 11}, {17, 23, 6, 13},
    {24, 30, 9, 9},   {31, 37, 13, 11}, {38, 44, 13, 11}, {45, 50, 15, 20}, {51, 57, 11, 19},
    {58, 64, 12, 12}, {65, 65, 31, 11}, {66, 66, 30, 9},  {67, 67, 38, 11}, {68, 70, 11, 18},
    {71, 72, 17, 18}, {73, 73, 15, 18}, {74, 74, 14, 15}, {75, 76, 14, 14}, {77, 78, 15, 9},
    {79, 79, 15, 15}, {80, 80, 7, 12},  {81, 81, 20, 20}, {82, 82, 19, 19}, {83, 83, 16, 20},
    {84, 85, 20, 11},
};

const std::set<COLORREF> kPaletteColours = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
    0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
};

bool HasOlive(const Bitmap& b) {
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            if (b.GetPixel(x, y) == kOlive) return true;
    return false;
}

// Gives the first DrawText record, or null when there is none. The pointer leads into the canvas's
// records, so use it while the canvas lives.
const DrawRecord* FindDrawText(const RecordingCanvas& dc) {
    for (const auto& r : dc.Records())
        if (r.op == DrawRecord::Op::DrawText) return &r;
    return nullptr;
}

} // namespace

TEST(GlyphsetBitmaps, EveryChartPictureExistsAtItsSize) {
    int seen = 0;
    for (const GlyphSize& s : kSizes)
        for (int n = s.first; n <= s.last; ++n, ++seen) {
            Bitmap b;
            ASSERT_TRUE(Library().LoadBitmap(100 + n, b)) << n;
            EXPECT_EQ(b.Width(), s.w) << n;
            EXPECT_EQ(b.Height(), s.h) << n;
            EXPECT_LE(b.Height(), 23) << n; // the size of the chart's mask bitmap
            // Glyphs 65 to 67 are 31, 30 and 38 wide, so they alone are exempt from the limit of
            // 20.
            if (n < 65 || n > 67) {
                EXPECT_LE(b.Width(), 20) << n;
            }
            std::set<COLORREF> colours;
            for (int y = 0; y < b.Height(); ++y)
                for (int x = 0; x < b.Width(); ++x)
                    colours.insert(b.GetPixel(x, y));
            for (COLORREF c : colours)
                EXPECT_TRUE(kPaletteColours.count(c)) << n << " " << c;
            // count() is 0 or 1, so this is the number of colours besides olive. A picture of
            // olive alone gives 1 - 1 = 0 and fails.
            EXPECT_GE(colours.size() - colours.count(kOlive), 1u) << n; // something is drawn
        }
    EXPECT_EQ(seen, 86);
}

TEST(GlyphsetBitmaps, PickerPicturesAreTwentySquareOnOlive) {
    Bitmap pushpin;
    ASSERT_TRUE(Library().LoadBitmap(500, pushpin));
    for (int n = 0; n < 86; ++n) {
        Bitmap b;
        ASSERT_TRUE(Library().LoadBitmap(500 + n, b)) << n;
        EXPECT_EQ(b.Width(), 20) << n;
        EXPECT_EQ(b.Height(), 20) << n;
        EXPECT_EQ(b.GetPixel(0, 0), kOlive) << n;
        EXPECT_TRUE(HasOlive(b));
        // The text labels and the pushpins after them show the pushpin.
        if (n >= 65 && n <= 70) {
            EXPECT_EQ(b, pushpin) << n;
        }
    }
    // A picker picture is the chart picture centred.
    Bitmap dot, picker;
    // Glyph 24 is 9 by 9, so centring it in 20 by 20 leaves (20 - 9) / 2 = 5 pixels at the left
    // and top.
    ASSERT_TRUE(Library().LoadBitmap(100 + 24, dot));
    ASSERT_TRUE(Library().LoadBitmap(500 + 24, picker));
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(picker.GetPixel(5 + x, 5 + y), dot.GetPixel(x, y));
}

TEST(GlyphsetBitmaps, OtherIdsAreNotThere) {
    Bitmap b;
    // 99 and 186 lie just outside the chart ids 100 to 185, and 499 and 586 just outside the
    // picker ids 500 to 585.
    for (int id : {0, 99, 186, 499, 586, 2750, -1})
        EXPECT_FALSE(Library().LoadBitmap(id, b)) << id;
}

TEST(GlyphsetDrawSpecial, CopiesAtMost127CodesOfTheirLow16Bits) {
    RecordingCanvas dc(300, 40);
    std::vector<int> codes(200);
    // The bits above the low 16 must be dropped: 0x30041 becomes 0x41, the letter A.
    for (int i = 0; i < 200; ++i)
        codes[static_cast<std::size_t>(i)] = 0x30000 + 'A' + i % 26;
    Rect r{0, 0, 300, 40};
    Library().DrawSpecial(dc, codes.data(), 200, r, DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
    const DrawRecord* rec = FindDrawText(dc);
    ASSERT_NE(rec, nullptr);
    // Must stop the test on a wrong length, because the loop below indexes 127 characters.
    ASSERT_EQ(rec->text16.size(), 127u);
    for (std::size_t i = 0; i < 127; ++i)
        EXPECT_EQ(rec->text16[i], u'A' + i % 26);
    EXPECT_EQ(rec->args[0], DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
}

TEST(GlyphsetDrawSpecial, EmptyAndOutOfRangeCodes) {
    for (int count : {0, -5}) {
        RecordingCanvas dc(100, 20);
        // A real character, so that code read despite a count of 0 or -5 would show up as text.
        int code = 'X';
        Rect r{0, 0, 100, 20};
        Library().DrawSpecial(dc, &code, count, r, DT_SINGLELINE);
        const DrawRecord* rec = FindDrawText(dc);
        ASSERT_NE(rec, nullptr) << count; // the text function is still called
        EXPECT_TRUE(rec->text16.empty());
    }
    RecordingCanvas dc(100, 20);
    int code = 0x10041;
    Rect r{0, 0, 100, 20};
    Library().DrawSpecial(dc, &code, 1, r, DT_SINGLELINE);
    const DrawRecord* rec = FindDrawText(dc);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->text, "A");
    // The DrawText record shows only the request; a TextOut record with the same text shows that
    // the letter was also put out.
    bool drawnA = false;
    for (const auto& t : dc.Records())
        drawnA |= t.op == DrawRecord::Op::TextOut && t.text == "A";
    EXPECT_TRUE(drawnA);
}

TEST(GlyphsetDrawSpecial, ReturnsTheTextHeightAndMeasures) {
    ImageCanvas dc(200, 30);
    LogFont lf;
    lf.height = 13;
    dc.SelectFont(lf);
    TextMetrics tm;
    dc.GetTextMetrics(tm);
    int codes[] = {0x2191, 0x2193, 'Z'};
    Rect r{0, 0, 200, 30};
    EXPECT_EQ(Library().DrawSpecial(dc, codes, 3, r, DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX), tm.tmHeight);
    // Starts with no width or height, so the size checked below can only come from the measuring
    // call.
    Rect calc{10, 5, 10, 5};
    EXPECT_EQ(Library().DrawSpecial(dc, codes, 3, calc, DT_SINGLELINE | DT_CALCRECT), tm.tmHeight);
    EXPECT_GT(calc.Width(), 0);
    EXPECT_EQ(calc.Height(), tm.tmHeight);
    EXPECT_EQ(Library().DrawSpecial(dc, codes, 3, calc, DT_SINGLELINE) > 0, true);
}

TEST(GlyphsetLoading, AMissingLibraryIsNoFailure) {
    std::string error;
    EXPECT_EQ(GlyphLibrary::Open("libglyphset-not-installed.so", &error), nullptr);
    EXPECT_FALSE(error.empty());
    // Also covers a failed open without an error string, which is an optional argument.
    EXPECT_EQ(GlyphLibrary::Open("/nonexistent/libglyphset.so"), nullptr);
    // The start-up call finds the library of this build.
    auto lib = LoadGlyphLibrary();
    ASSERT_NE(lib, nullptr);
    Bitmap b;
    EXPECT_TRUE(lib->LoadBitmap(100, b));
}
