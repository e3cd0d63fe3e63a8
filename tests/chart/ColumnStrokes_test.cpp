// Strokes of bars that share a pixel column, gathered and drawn as one: the
// same pixels as drawing each, in every raster operation.
#include "chart/ColumnStrokes.h"
#include "platform/gfx/ImageCanvas.h"

#include <gtest/gtest.h>

#include <vector>

using namespace pv::gfx;

namespace {

struct StrokeCase {
    int x, from, to;
    COLORREF colour;
};

// Reads the whole 6 x 12 canvas row by row, so a difference at index 14 is the pixel in column 2,
// row 2. The bounds must match the canvases made in the test.
std::vector<COLORREF> StrokePixels(ImageCanvas& dc) {
    std::vector<COLORREF> out;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 6; ++x) out.push_back(dc.GetBitmap().GetPixel(x, y));
    return out;
}

TEST(ColumnStrokes, GatheredStrokesPaintWhatEachStrokePaints) {
    const COLORREF a = RGB(0, 128, 0), b = RGB(200, 0, 0);
    // overlapping, touching, apart, upwards, empty, another column, another pen
    const std::vector<StrokeCase> strokes = {{1, 2, 4, a}, {1, 6, 9, a},  {1, 8, 11, a}, {1, 1, 0, a},
                                             {1, 4, 4, a}, {1, 10, 7, a}, {2, 3, 7, a},  {2, 6, 1, b},
                                             {2, 0, 2, b}, {3, -4, 20, a}, {3, 5, 6, b}};
    // Under XOR a pixel painted twice gets its old colour back, so overlapping strokes cannot
    // simply be joined into one. A dotted pen leaves gaps that have to agree as well.
    for (int rop : {R2_COPYPEN, R2_XORPEN}) {
        for (int style : {PS_SOLID, PS_DOT}) {
            SCOPED_TRACE(rop * 10 + style);
            ImageCanvas each(6, 12), gathered(6, 12);
            for (ImageCanvas* dc : {&each, &gathered}) {
                dc->SetROP2(rop);
                dc->SetBkMode(TRANSPARENT);
            }
            // No RGB value has its top byte set, so the first stroke selects a pen.
            COLORREF pen = 0xFFFFFFFF;
            CColumnStrokes strokesOf(gathered);
            for (const StrokeCase& s : strokes) {
                if (s.colour != pen) {
                    // Gathered strokes are drawn with the pen selected at the flush; without this,
                    // strokes gathered in one colour would come out in the next.
                    strokesOf.Flush();
                    gathered.SelectPen(Pen{style, 1, s.colour});
                    each.SelectPen(Pen{style, 1, s.colour});
                    pen = s.colour;
                }
                each.MoveTo(s.x, s.from);
                each.LineTo(s.x, s.to);
                strokesOf.Stroke(s.x, s.from, s.to);
            }
            // The last strokes may still be held back when the loop ends.
            strokesOf.Flush();
            EXPECT_EQ(StrokePixels(gathered), StrokePixels(each));
        }
    }
}

} // namespace
