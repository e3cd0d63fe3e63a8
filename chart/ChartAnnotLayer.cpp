// The annotation layer (pictures and text boxes on their bars) with the
// automatic place of a note, and the earnings line.
#include "chart/KestroChart.h"

#include "chart/ChartSettings.h"

#include <algorithm>
#include <climits>

using namespace pv::gfx;

namespace {

// Draws notes and pictures at their bars, and an earnings line with its estimates on the price
// scale. DrawAnnotations filters each annotation, places it at its price or asks GetNoteOffset for
// a free spot beside the bars, keeps it inside the snap band, then records its rectangle when the
// layout caches them. Pictures come from the shared CAnnotationPictures cache, so they are only
// read here; printing at a larger scale works on a copy, whose olive is recoloured except for the
// numbers this helper accepts. Canvas pens, fonts and colours changed on the way are put back.
bool StretchedAsIs(int number) { return (number >= 1 && number <= 7) || number == 2750 || number == 2751; }

} // namespace

// Returns the top y for a note of the given height, 5 pixels clear of the bars near it. A bar with
// no high or low, or a zero one, gives 0, which DrawAnnotations then limits to the snap band.
int CKestroChart::GetNoteOffset(int bar, int height, const CChartLayout& layout) const {
    const int tf = layout.m_timeFrame;
    float high = 0, low = 0;
    if (!m_data.GetValue(tf, SLOT_HIGH, bar, &high) || !m_data.GetValue(tf, SLOT_LOW, bar, &low) || high == 0 ||
        low == 0)
        return 0;
    const int yH = layout.ValueToY(high), yL = layout.ValueToY(low);
    // y grows downward, so this compares the room under the low with the room over the high. With
    // snapTop 20, snapBottom 300, yH 100 and yL 140 there are 160 pixels below and 80 above, so
    // the note goes below; a tie also goes below.
    const bool above = layout.m_snapBottom - yL < yH - layout.m_snapTop;
    int best = above ? INT_MAX : INT_MIN;
    // Three bars to each side are looked at because a note is usually wider than its bar and must
    // clear the neighbours too; bars that are not shown do not count.
    const int from = std::max(bar - 3, layout.m_firstBar), to = std::min(bar + 3, layout.m_lastBar);
    for (int i = from; i <= to; ++i) {
        float v = 0;
        if (!m_data.GetValue(tf, above ? SLOT_HIGH : SLOT_LOW, i, &v) || v == 0) continue;
        const int y = layout.ValueToY(v);
        best = above ? std::min(best, y) : std::max(best, y);
    }
    // The bar itself has passed the test above, so no value is found only when the range misses
    // it, as for a bar far outside the shown ones.
    if (best == INT_MAX || best == INT_MIN) best = above ? yH : yL;
    return above ? best - height - 5 : best + 5;
}

int CKestroChart::DrawAnnotations(Canvas& dc, CChartLayout& layout) {
    const int tf = layout.m_timeFrame;
    const int firstValid = m_data.GetFirstValidBar(tf, SLOT_CLOSE);
    const CKestroDay firstDay = m_data.GetBarDate(tf, firstValid);
    const bool colour = layout.m_color && !dc.IsMonochrome();
    const bool pictures = colour && (!layout.m_printing || g_chartSettings.GetChartOption(19));
    CAnnotationPictures& cache = CAnnotationPictures::Instance();
    for (int index = 0; index < static_cast<int>(m_annotations.size()); ++index) {
        const CAnnotation* a = m_annotations[static_cast<size_t>(index)].get();
        if (!a || !a->m_display) continue;
        if (a->m_category < 0 || a->m_category > 4 || !layout.m_annotations[a->m_category]) continue;
        const CKestroDay day(a->m_date);
        const int bar = m_data.GetBarIndex(tf, day);
        if (bar < layout.m_firstBar || bar > layout.m_lastBar) continue;
        // The casts make the difference signed, so a note later than the first valid bar gives a
        // negative number and stays. One 45 earlier is still drawn and one 46 earlier is not; a
        // zero first serial turns the test off.
        if (firstDay.m_serial && static_cast<int>(firstDay.m_serial) - static_cast<int>(day.m_serial) >= 46) continue;
        const int x = layout.BarToX(bar);
        if (a->m_textOnChart) {
            const LogFont oldFont = dc.SelectFont(layout.m_markupFont);
            TextMetrics tm;
            dc.GetTextMetrics(tm);
            // The measuring pass wraps at 40 average characters and draws nothing. The box drawn
            // later is w - 2 wide, 3 pixels more than measured, so the text does not wrap more
            // tightly than it was measured.
            Rect measure{0, 0, 40 * tm.tmAveCharWidth, 0};
            dc.DrawText(a->m_text, measure, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
            const int w = measure.Width() + 5, h = measure.Height();
            int left = x - w / 2;
            if (left + w > layout.m_plotRight) left = layout.m_plotRight - w;
            int top = a->m_atPrice ? layout.ValueToY(a->m_price) - h / 2 : GetNoteOffset(bar, h, layout);
            // The bottom limit comes before the top one, so a text taller than the band starts at
            // its top edge and not above it.
            if (top + h > layout.m_snapBottom) top = layout.m_snapBottom - h;
            if (top < layout.m_snapTop) top = layout.m_snapTop;
            const int oldMode = dc.SetBkMode(TRANSPARENT);
            const COLORREF oldText = dc.SetTextColor(layout.m_color ? m_textColor : kBlack);
            Rect box{left + 2, top, left + w, top + h};
            dc.DrawText(a->m_text, box, DT_WORDBREAK | DT_NOPREFIX | DT_NOCLIP);
            dc.SetTextColor(oldText);
            dc.SetBkMode(oldMode);
            dc.SelectFont(oldFont);
            if (layout.m_cacheRects) {
                // Rectangles and ids are pushed in pairs, so the same position in both lists means
                // the same note. The id is the index in m_annotations, which differs from that
                // position once a note has been skipped.
                layout.m_annotationRects.push_back(Rect{left + 2, top, left + w, top + h});
                layout.m_annotationIds.push_back(index);
            }
            continue;
        }
        const Bitmap* picture = cache.Get(m_glyphs, a->m_bitmap);
        if (!picture) continue;
        const int w = picture->Width(), h = picture->Height();
        int px = x - w / 2;
        int top = a->m_atPrice ? layout.ValueToY(a->m_price) - h / 2 : GetNoteOffset(bar, h, layout);
        top = std::max(layout.m_snapTop, std::min(top, layout.m_snapBottom - h));
        px = std::max(layout.m_plotLeft, std::min(px, layout.m_plotRight - w));
        // The mask used below has to act as white on olive pixels and black elsewhere; in GDI a
        // monochrome source takes these from the background and text colours.
        const COLORREF oldBk = dc.SetBkColor(kWhite);
        const COLORREF oldText = dc.SetTextColor(kBlack);
        if (pictures) {
            if (layout.m_printing && layout.m_printScale > 1.25) {
                const int sw = static_cast<int>(w * layout.m_printScale), sh = static_cast<int>(h * layout.m_printScale);
                // The stretch is a plain copy without transparency, so olive is first turned into
                // the chart background. The bitmap is copied because the cached one must stay
                // unchanged for later paints.
                Bitmap copy = *picture;
                if (!StretchedAsIs(a->m_bitmap)) copy.ReplaceColor(kOlive, m_bkColor);
                // Enlarged around the centre of the unscaled place: at px 100, w 13 and scale 4,
                // sw is 52 and the left edge is 100 + 6 - 26 = 80.
                dc.StretchBlt(px + w / 2 - sw / 2, top + h / 2 - sh / 2, sw, sh, copy, 0, 0, w, h, SRCCOPY);
            } else {
                // transparent in three raster operations: olive pixels keep the chart
                const Bitmap mask = picture->MonochromeMask(kOlive);
                // With chart bits 5 and picture bits 3, the first step gives 6. Under olive the
                // mask keeps 6 and the last step returns 5, the chart; elsewhere the mask gives 0
                // and the last step leaves 3, the picture.
                dc.BitBlt(px, top, w, h, *picture, 0, 0, SRCINVERT);
                dc.BitBlt(px, top, w, h, mask, 0, 0, SRCAND);
                dc.BitBlt(px, top, w, h, *picture, 0, 0, SRCINVERT);
            }
        }
        dc.SetBkColor(oldBk);
        dc.SetTextColor(oldText);
        if (layout.m_cacheRects) {
            // The place is recorded even when the picture was not painted, as on a monochrome
            // chart.
            layout.m_annotationRects.push_back(Rect{px, top, px + w, top + h});
            layout.m_annotationIds.push_back(index);
        }
    }
    return 1;
}

// Draws at most 60 reported earnings as dots joined by lines, then up to 8 estimates in another
// colour. The search for the shown points relies on the dates being in ascending order.
int CKestroChart::DrawEpsLine(Canvas& dc, CChartLayout& layout) {
    const int n = std::min(m_data.m_epsCount, 60);
    if (n <= 0) return 1;
    const int tf = layout.m_timeFrame;
    std::vector<int> bars(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) bars[static_cast<size_t>(i)] = m_data.GetBarIndex(tf, CKestroDay(m_data.m_epsDates[i]));
    int firstIn = -1;
    for (int i = 0; i < n && firstIn < 0; ++i)
        if (bars[static_cast<size_t>(i)] >= layout.m_firstBar) firstIn = i;
    if (firstIn < 0 || bars[static_cast<size_t>(firstIn)] > layout.m_lastBar) return 1;
    // One point on each side of the window is included so that the line reaches its edges. With
    // bars 100 to 200 shown and points at 60, 123, 186 and 249, q is 0 and r is 3.
    const int q = firstIn > 0 ? firstIn - 1 : 0;
    int r = n - 1;
    for (int i = firstIn; i < n; ++i)
        if (bars[static_cast<size_t>(i)] > layout.m_lastBar) {
            r = i;
            break;
        }

    const bool colour = layout.m_color && !dc.IsMonochrome();
    const COLORREF red = colour ? RGB(255, 0, 0) : kBlack;
    const Pen oldPen = dc.SelectPen(Pen::Solid(red, 1));
    const Brush oldBrush = dc.SelectBrush(Brush::Solid(red));
    const int res = std::max(dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
    const int radius = res <= 1280 ? 2 : res <= 4000 ? 4 : 8;
    // GDI leaves out the right and bottom edges of an ellipse's box, so the extra 1 centres the
    // dot on p.
    auto dot = [&](Point p) { dc.Ellipse(p.x - radius, p.y - radius, p.x + radius + 1, p.y + radius + 1); };
    const bool log = layout.IsPaneLogScale();
    Point previous;
    for (int i = q; i <= r; ++i) {
        const int bar = bars[static_cast<size_t>(i)];
        // Earnings are put on the price scale at 20 times their value: 1.50 stands at the price
        // 30.
        double value = m_data.m_epsValues[i] * 20.0;
        Point p{layout.BarToX(bar), 0};
        bool withDot = true;
        // A first point left of the window is replaced by the place where its segment crosses the
        // first shown bar, without a dot since no report falls there. The test i < r keeps the
        // read of point i + 1 in range.
        if (i == q && bar < layout.m_firstBar && i < r) {
            const double b1 = bar, b2 = bars[static_cast<size_t>(i + 1)], v2 = m_data.m_epsValues[i + 1] * 20.0;
            value = log ? InterpolatePriceLog(layout.m_firstBar, b1, b2, value, v2)
                        : InterpolatePrice(layout.m_firstBar, b1, b2, value, v2);
            p.x = layout.BarToX(layout.m_firstBar);
            withDot = false;
        }
        p.y = layout.ValueToY(value);
        if (withDot) dot(p);
        if (i > q) {
            dc.MoveTo(previous.x, previous.y);
            dc.LineTo(p.x, p.y);
        }
        previous = p;
    }
    // The estimates carry on from previous, the last reported point drawn. An estimate without a
    // date is passed over, and the line then runs straight to the next dated one.
    if (q < r) {
        const EPS_ESTIMATES& e = m_epsEstimates;
        const int count = std::min(tf == TF_DAILY ? e.dailyCount : e.otherCount, 8);
        const COLORREF c = colour ? RGB(0, 255, 255) : RGB(128, 128, 128);
        // The pen and brush handed back here are the red ones and are dropped; oldPen and oldBrush
        // still hold the caller's.
        dc.SelectPen(Pen::Solid(c, 1));
        dc.SelectBrush(Brush::Solid(c));
        for (int i = 0; i < count; ++i) {
            if (e.dates[i] <= 0) continue;
            const Point p{layout.BarToX(m_data.GetBarIndex(tf, CKestroDay(e.dates[i]))),
                          layout.ValueToY(e.values[i] * 20.0)};
            dot(p);
            dc.MoveTo(previous.x, previous.y);
            dc.LineTo(p.x, p.y);
            previous = p;
        }
    }
    dc.SelectPen(oldPen);
    dc.SelectBrush(oldBrush);
    return 1;
}
