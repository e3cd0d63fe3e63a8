/*
 * Turns a composite document into a two-pane chart by first working out the geometry and then
 * drawing with it. MeasureCompositeFont has to run before CompositeScreenLayout, because the pane
 * positions are built from the measured text sizes; CompositePrintLayout does both for a page.
 * DrawCompositeChart finds each pane's extremes, rounds them to a scale kept in the layout, and
 * lays the date axis and value grid under the bars and the series. The layout is the shared state:
 * the bar and value mappings read it while drawing, and CompositeXToBar uses it to turn a pixel
 * back into a bar.
 */
#include "multichart/CompositePaint.h"

#include "shell/KestroConfig.h"
#include "chart/ChartLayout.h"
#include "multichart/CompositeDoc.h"
#include "series/NiceStep.h"
#include "server/KestroDay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace pv::gfx;

namespace {

const char* const kCompositeMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                              "July",    "August",   "September", "October", "November", "December"};

// Passes only the middle of the span, so the text is centred only while TA_CENTER is set, which
// DrawCompositeDateAxis does before any label is drawn.
void CompositeCentredText(Canvas& dc, int left, int right, int y, const std::string& text) {
    dc.TextOut((left + right) / 2, y, text);
}

// Adding 100 before the second modulo keeps a negative remainder out of the label: 1999 gives '99
// and 2005 gives '05.
std::string CompositeYearLabel(int year) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "'%02d", ((year % 100) + 100) % 100);
    return buf;
}

// Month or quarter boundaries with their labels, then the year row.
void DrawCompositeBoundaries(Canvas& dc, const CCompositeDoc& doc, const COMPOSITE_LAYOUT& l, const Pen& yearPen,
                             const Pen& gridPen, bool quarters, int nameLength) {
    const std::vector<int>& bars = quarters ? doc.m_quarterBars : doc.m_monthBars;
    const std::vector<int>& values = quarters ? doc.m_quarters : doc.m_months;
    const int top = l.pane[0].top, bottom = l.pane[1].bottom;
    // No boundary has been passed yet. A name is written between two visible boundaries, so the
    // cut-off periods at both ends of the pane get a line but no name.
    int previous = -1;
    for (std::size_t k = 0; k < bars.size(); ++k) {
        if (bars[k] < l.firstBar || bars[k] > l.lastBar) continue;
        const int x = CompositeBarToLeftX(l, bars[k]);
        const bool yearStart = values[k] == 1;
        dc.SelectPen(yearStart ? yearPen : gridPen);
        dc.MoveTo(x, top);
        dc.LineTo(x, bottom);
        if (previous >= 0) {
            std::string name;
            if (quarters) {
                static const char* const q[4] = {"Dec", "Mar", "Jun", "Sep"};
                // The name belongs to the quarter that ended at this boundary and is that
                // quarter's last month: a boundary with value 1 takes index 0, "Dec", and one with
                // value 2 takes index 1, "Mar".
                name = q[(values[k] - 1 + 4) % 4];
            } else {
                // Adding 10 modulo 12 is the zero-based index of the month before: a March
                // boundary (3) gives 1, February, and a January one (1) gives 11, December.
                name = kCompositeMonthNames[(values[k] + 10) % 12];
                if (static_cast<int>(name.size()) > nameLength) name.resize(static_cast<std::size_t>(nameLength));
            }
            CompositeCentredText(dc, previous, x, bottom, name);
        }
        previous = x;
    }
    // The years one line lower.
    const int y = bottom + l.textHeight;
    const int minGap = dc.GetTextExtent(" '90 ").cx;
    int last = l.pane[1].left;
    bool any = false;
    for (std::size_t k = 0; k < doc.m_yearBars.size(); ++k) {
        if (doc.m_yearBars[k] < l.firstBar || doc.m_yearBars[k] > l.lastBar) continue;
        const int x = CompositeBarToLeftX(l, doc.m_yearBars[k]);
        // The span left of a year boundary belongs to the year before, hence the minus 1. Only the
        // first span can be cut off by the pane's edge, so only it has to prove that it is wide
        // enough for a label.
        if (any || x - last >= minGap) CompositeCentredText(dc, last, x, y, CompositeYearLabel(doc.m_years[k] - 1));
        last = x;
        any = true;
    }
    if (!any) last = l.pane[0].left;
    const int right = CompositeBarToLeftX(l, l.lastBar + 1);
    // The year still running at the right edge has no boundary to close it, so it is taken from
    // the last bar's date; dividing by 10000 drops the month and day digits, 19990315 giving 1999.
    if (right - last >= minGap) CompositeCentredText(dc, last, right, y, CompositeYearLabel(doc.BarDate(l.lastBar) / 10000));
}

// Chooses the finest division whose labels fit its narrowest period: full month names,
// three-letter months, quarters, then years alone. The smallest month and quarter are in bars, so
// times ppb they are pixels: 15 bars at 4 pixels leave 60 for a name. The callees change pen and
// alignment freely because both are put back here.
void DrawCompositeDateAxis(Canvas& dc, const CCompositeDoc& doc, const COMPOSITE_LAYOUT& l, const Pen& gridPen) {
    const Pen yearPen{PS_DASH, 1, l.colours.grid};
    const Pen savedPen = dc.SelectPen(gridPen);
    const unsigned savedAlign = dc.SetTextAlign(TA_CENTER | TA_TOP);
    const int jun = dc.GetTextExtent(" Jun ").cx;
    const double month = doc.m_smallestMonth * l.ppb, quarter = doc.m_smallestQuarter * l.ppb;
    if (dc.GetTextExtent(" September ").cx <= month) {
        DrawCompositeBoundaries(dc, doc, l, yearPen, gridPen, false, 9);
    } else if (jun <= month) {
        DrawCompositeBoundaries(dc, doc, l, yearPen, gridPen, false, 3);
    } else if (jun <= quarter) {
        DrawCompositeBoundaries(dc, doc, l, yearPen, gridPen, true, 3);
    } else {
        // With years alone there is no month row, so the labels move up to the line directly under
        // the pane, and each year boundary draws its own grid line.
        const int minGap = dc.GetTextExtent(" '90 ").cx;
        int last = l.pane[0].left;
        bool any = false;
        for (std::size_t k = 0; k < doc.m_yearBars.size(); ++k) {
            if (doc.m_yearBars[k] < l.firstBar || doc.m_yearBars[k] > l.lastBar) continue;
            const int x = CompositeBarToLeftX(l, doc.m_yearBars[k]);
            dc.SelectPen(gridPen);
            dc.MoveTo(x, l.pane[0].top);
            dc.LineTo(x, l.pane[1].bottom);
            if (any || x - last >= minGap)
                CompositeCentredText(dc, last, x, l.pane[1].bottom, CompositeYearLabel(doc.m_years[k] - 1));
            last = x;
            any = true;
        }
        if (!doc.m_years.empty() && l.pane[0].right - last >= minGap)
            CompositeCentredText(dc, last, l.pane[0].right, l.pane[1].bottom, CompositeYearLabel(doc.m_years.back()));
    }
    dc.SelectPen(savedPen);
    dc.SetTextAlign(savedAlign);
}

void DrawCompositeValueLabels(Canvas& dc, const COMPOSITE_LAYOUT& l, int pane, const Pen& gridPen) {
    const COMPOSITE_SCALE& s = l.scale[pane];
    if (!s.valid || s.step <= 0) return;
    const Rect& r = l.pane[pane];
    const unsigned savedAlign = dc.SetTextAlign(TA_RIGHT | TA_TOP);
    dc.SelectPen(gridPen);
    // trunc rounds towards zero, so a positive low can land one step under the scale and a
    // negative one cannot. With step 5, low 12 gives 10 and is moved up to 15, while low -12 gives
    // -10 at once.
    double p = s.step * std::trunc(s.low / s.step);
    if (p < s.low) p += s.step;
    // The guard ends the loop even when the step is so small against p that adding it changes
    // nothing.
    for (int guard = 0; p <= s.high && guard < 1000; ++guard, p += s.step) {
        const int y = ValueToPixel(p, s.low, s.high, r.top, r.bottom);
        dc.MoveTo(r.left, y);
        dc.LineTo(r.right, y);
        // The text is right-aligned and ends one character width before the outer edge of the
        // label column; moving it up by half its height centres it on the grid line.
        dc.TextOut(r.right + l.labelWidth - l.charWidth, y - l.textHeight / 2, CompositeLabelText(s, p));
    }
    dc.SetTextAlign(savedAlign);
}

} // namespace

// Leaves the new font selected on the canvas, since the extents that follow are measured with
// whatever is selected. Height and character width are kept at 1 or more so that later sizes built
// from them never collapse to zero.
void MeasureCompositeFont(Canvas& dc, COMPOSITE_LAYOUT* layout) {
    layout->font = PointFont(80, "Arial", dc.GetDeviceCaps(LOGPIXELSY));
    dc.SelectFont(layout->font);
    layout->labelWidth = dc.GetTextExtent("100000").cx;
    TextMetrics tm;
    dc.GetTextMetrics(tm);
    layout->textHeight = std::max(tm.tmHeight, 1);
    layout->charWidth = std::max(tm.tmAveCharWidth, 1);
}

// Each pane has one and a half text lines above it, and two lines remain under the lower pane for
// the month and year rows. With a text height of 16 and cy 480, H is 200 and a is 24: the panes
// span 24 to 224 and 248 to 448, leaving 32.
void CompositeScreenLayout(COMPOSITE_LAYOUT* l, int cx, int cy) {
    const int h = l->textHeight, w = l->charWidth, L = l->labelWidth;
    const int H = (cy - 5 * h) / 2;
    const int a = (3 * h) / 2;
    l->pane[0] = Rect{2 * w, a, cx - L, H + a};
    l->pane[1] = Rect{2 * w, H + 2 * a, cx - L, 2 * a + 2 * H};
    l->ppb = l->visibleCount < 1 ? 1.0 : static_cast<double>(cx - L - 2 * w - 1) / l->visibleCount;
}

// Works like the screen layout, with one more line on top for the page title. With a text height
// of 40 and 3000 dots of height, P is 1380, the panes span 100 to 1480 and 1540 to 2920, and 80
// dots are left for the date rows. The scales are not copied, because DrawCompositeChart computes
// them for the new pane heights.
COMPOSITE_LAYOUT CompositePrintLayout(const COMPOSITE_LAYOUT& screen, Canvas& printer) {
    COMPOSITE_LAYOUT l;
    MeasureCompositeFont(printer, &l);
    const int W = printer.GetDeviceCaps(HORZRES), V = printer.GetDeviceCaps(VERTRES);
    const int h = l.textHeight, w = l.charWidth, L = l.labelWidth;
    const int c = 3 * h, P = (V - 2 * c) / 2;
    l.pane[0] = Rect{w, h + c / 2, W - L, h + c / 2 + P};
    l.pane[1] = Rect{w, l.pane[0].bottom + c / 2, W - L, l.pane[0].bottom + c / 2 + P};
    l.firstBar = screen.firstBar;
    l.lastBar = screen.lastBar;
    l.visibleCount = screen.visibleCount;
    l.fixedScale = screen.fixedScale;
    l.ppb = l.visibleCount < 1 ? 1.0 : static_cast<double>(l.pane[0].right - l.pane[0].left - 1) / l.visibleCount;
    l.colours = COMPOSITE_COLOURS{kWhite, kBlack, kBlack, kBlack, kBlack};
    l.printing = true;
    return l;
}

// The middle of a bar's slot: half a ppb reaches the centre and the last 0.5 rounds. With ppb 4,
// firstBar 100 and the pane's left at 10, bar 103 gives 24, while CompositeBarToLeftX gives the
// slot's start, 22.
int CompositeBarToX(const COMPOSITE_LAYOUT& l, int bar) {
    return static_cast<int>((bar - l.firstBar) * l.ppb + l.ppb * 0.5 + 0.5) + l.pane[0].left;
}

int CompositeBarToLeftX(const COMPOSITE_LAYOUT& l, int bar) {
    return static_cast<int>((bar - l.firstBar) * l.ppb + 0.5) + l.pane[0].left;
}

// The inverse of CompositeBarToX: in the same example, x from 22 to 25 gives bar 103 and 26 gives
// 104. The result is not limited to the visible bars, so callers have to clamp it.
int CompositeXToBar(const COMPOSITE_LAYOUT& l, int x) {
    const double ppb = l.ppb > 0 ? l.ppb : 1.0;
    return static_cast<int>((x - l.pane[0].left - ppb * 0.5) / ppb + 0.5) + l.firstBar;
}

void CompositePaneExtremes(const CCompositeDoc& doc, const COMPOSITE_LAYOUT& l, int pane, float* low, float* high) {
    if (l.fixedScale) {
        *low = doc.GetPaneMin(pane);
        *high = doc.GetPaneMax(pane);
        // The stored extremes of a zoom range are of the closes alone and
        // cut to whole numbers: the visible highs and lows widen them, so
        // no bar reaches out of its pane.
        float visibleHigh = 0, visibleLow = 0;
        doc.GetRangeExtremes(pane, std::max(doc.GetPaneFirstBar(pane), l.firstBar), l.lastBar, &visibleHigh,
                             &visibleLow);
        // The stored extremes are widened only when both pairs are usable. A stored pair with high
        // below low is left as it is, so that the check further down still sees an empty pane.
        if (visibleHigh >= visibleLow && std::isfinite(visibleLow) && std::isfinite(visibleHigh) &&
            *high >= *low) {
            *low = std::min(*low, visibleLow);
            *high = std::max(*high, visibleHigh);
        }
    } else {
        // GetRangeExtremes takes high before low, the reverse of this function's own parameters.
        doc.GetRangeExtremes(pane, std::max(doc.GetPaneFirstBar(pane), l.firstBar), l.lastBar, high, low);
    }
    // Written as a negated comparison so that NaN is caught as well, since any comparison with NaN
    // is false.
    if (!(*high >= *low) || !std::isfinite(*low) || !std::isfinite(*high)) {
        *low = 0.0f;
        *high = 10.0f;
    } else if (*high == *low) {
        // A flat pane is widened by 5 percent of its value either way, 100 becoming 95 to 105;
        // zero has no percentage to use and becomes -1 to 1.
        const float d = *low == 0.0f ? 1.0f : std::fabs(*low) * 0.05f;
        *low -= d;
        *high += d;
    }
}

// Allows one row per text height and looks for a step that needs no more than rows + 1 labels. An
// early return leaves valid and step at 0, which makes DrawCompositeValueLabels draw nothing and
// CompositeValueY fall back to the raw extremes.
COMPOSITE_SCALE CompositeScale(float low, float high, int paneHeight, int textHeight) {
    COMPOSITE_SCALE s;
    const int rows = textHeight > 0 ? paneHeight / textHeight : 0;
    if (rows <= 0 || (high - low) / rows == 0.0f) return s;
    double step = NiceStepCeil((static_cast<double>(high) - low) / rows);
    if (!(step > 0)) return s;
    // Pushes both ends out to multiples of the step and counts the labels, both ends included:
    // with step 10, 12 to 47 becomes 10 to 50 and 5 labels. The extra 0.5 keeps a quotient just
    // below a whole number from losing one.
    auto compute = [&] {
        s.low = static_cast<float>(step * std::floor(low / step));
        s.high = static_cast<float>(step * std::ceil(high / step));
        s.labels = static_cast<int>((static_cast<double>(s.high) - s.low) / step + 1.5);
    };
    compute();
    // Rounding outwards can add labels beyond the room. For 9 to 51 in 5 rows a step of 10 gives 0
    // to 60, which is 7 labels where 6 fit, so another step is tried.
    for (int guard = 0; s.labels > rows + 1 && guard < 64; ++guard) {
        step = NiceStepRound(step);
        if (!(step > 0)) return COMPOSITE_SCALE();
        compute();
        // A range on both sides of zero keeps three labels however large the step grows (minus one
        // step, zero, plus one step), so with a single row the search would run until the guard;
        // it is settled here as two.
        if (s.labels == 3 && rows + 1 == 2) {
            s.labels = 2;
            break;
        }
    }
    s.step = step;
    s.valid = s.high > s.low ? 1 : 0;
    return s;
}

int CompositeValueY(const COMPOSITE_LAYOUT& l, int pane, float low, float high, double value) {
    const Rect& r = l.pane[pane];
    const COMPOSITE_SCALE& s = l.scale[pane];
    if (s.valid && s.high > s.low) return ValueToPixel(value, s.low, s.high, r.top, r.bottom);
    return ValueToPixel(value, low, high, r.top, r.bottom);
}

// The format follows the scale rather than the single value, so all labels of a pane look alike.
// Steps below 1 get two decimals, or three when the step is under 0.01.
std::string CompositeLabelText(const COMPOSITE_SCALE& s, double value) {
    char buf[64];
    if (s.step < 1.0) {
        std::snprintf(buf, sizeof buf, s.step >= 0.01 ? "%.2f" : "%.3f", value);
        return buf;
    }
    if (s.low < -99999.0f || s.high > 99999.0f) return CKestroConfig::FormatLargeNumber(static_cast<float>(value), 0);
    std::snprintf(buf, sizeof buf, "%0.0f", value);
    return buf;
}

// The layout is not const because the scales are written into it. Both have to be ready before the
// axes and bars, since the labels and CompositeValueY read them.
void DrawCompositeChart(Canvas& dc, const CCompositeDoc& doc, COMPOSITE_LAYOUT& l) {
    const int saved = dc.SaveDC();
    dc.SelectFont(l.font);
    dc.SetBkMode(TRANSPARENT);
    const Pen linePen = Pen::Solid(l.colours.line);
    const Pen gridPen{PS_DOT, 1, l.colours.grid};
    const Pen averagePen = Pen::Solid(l.colours.average);
    const Brush lineBrush = Brush::Solid(l.colours.line);
    dc.SetTextColor(l.colours.text);
    dc.SelectPen(gridPen);
    dc.SelectBrush(lineBrush);
    const int h = l.textHeight;

    if (l.printing) {
        Rect title{l.pane[0].left, l.pane[0].top - h - 3 * h / 2, l.pane[0].right, l.pane[0].top - 3 * h / 2};
        dc.DrawText(doc.m_title, title, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
    }

    float low[2], high[2];
    for (int pane = 0; pane < 2; ++pane) {
        CompositePaneExtremes(doc, l, pane, &low[pane], &high[pane]);
        const Rect& r = l.pane[pane];
        l.scale[pane] = CompositeScale(low[pane], high[pane], r.bottom - r.top, h);
    }
    DrawCompositeDateAxis(dc, doc, l, gridPen);
    for (int pane = 0; pane < 2; ++pane) DrawCompositeValueLabels(dc, l, pane, gridPen);

    dc.SelectPen(linePen);
    const unsigned savedAlign = dc.SetTextAlign(TA_LEFT | TA_TOP);
    const int V = dc.GetDeviceCaps(VERTRES);
    // What a pane draws stays inside it (an overlay on another scale than
    // its series, a value beyond the scale's extremes).
    auto clipTo = [&dc](const Rect& pane) {
        dc.IntersectClipRect(Rect{pane.left, pane.top, pane.right + 1, pane.bottom + 1});
    };
    if (doc.HasPrices()) {
        dc.TextOut(l.pane[0].left, l.pane[0].top - h, doc.GetPaneTitle(0));
        const int clipSaved = dc.SaveDC();
        clipTo(l.pane[0]);
        const int s = std::max(doc.GetPaneFirstBar(0), l.firstBar);
        auto y = [&](float v) { return CompositeValueY(l, 0, low[0], high[0], v); };
        // The bars' strokes, one pen and one colour with the bodies, drawn
        // together after them.
        std::vector<Point> strokes;
        auto stroke = [&strokes](int x0, int y0, int x1, int y1) {
            strokes.push_back({x0, y0});
            strokes.push_back({x1, y1});
        };
        for (int i = s + 1; i <= l.lastBar && i < doc.m_barCount; ++i) {
            const int x = CompositeBarToX(l, i);
            // Price index 3 is the low, 2 the high, 1 the open and 0 the close. Pixels grow
            // downwards, so the high has the smaller y.
            const int yl = y(doc.GetPrice(3, i)), yh = y(doc.GetPrice(2, i));
            const int yo = y(doc.GetPrice(1, i)), yc = y(doc.GetPrice(0, i));
            const int half = static_cast<int>(l.ppb * 0.5);
            if (l.ppb > 4) {
                const int F = static_cast<int>(l.ppb * 0.3333);
                const int bl = x - F / 2, br = x - F / 2 + F;
                if (yl >= yh) dc.Rectangle(bl, yh, br, yl + 1);
                if (V > 2000) {
                    // On a device with more than 2000 rows a one-pixel tick would be too thin, so
                    // each tick is a stack of V / 512 strokes, at least 3, centred on the price:
                    // 3300 rows give 6.
                    const int t = std::max(static_cast<int>(V * 0.001953125), 3);
                    const int o = static_cast<int>(l.ppb * 0.4);
                    for (int k = 0; k < t; ++k) {
                        stroke(x - o, yo - t / 2 + k, br, yo - t / 2 + k);
                        stroke(bl, yc - t / 2 + k, x + o, yc - t / 2 + k);
                    }
                } else {
                    const int reach = half == 1 ? 2 : half;
                    for (int k = 0; k < (V >= 1024 ? 2 : 1); ++k) {
                        stroke(x - half, yo - k, br, yo - k);
                        stroke(bl, yc - k, x + reach, yc - k);
                    }
                }
            } else if (l.ppb > 1) {
                stroke(x, yl, x, yh);
                stroke(x - half, yo, x + 1, yo);
                stroke(x, yc, x + (half == 1 ? 2 : half), yc);
            } else {
                stroke(x, yl, x, yh);
            }
        }
        dc.Strokes(strokes.data(), static_cast<int>(strokes.size() / 2));
        dc.RestoreDC(clipSaved);
    }
    const CCompData* series = doc.m_current;
    if (series && series->HasValues()) {
        dc.SetTextColor(l.colours.line);
        dc.TextOut(l.pane[1].left, l.pane[1].top - h, doc.GetPaneTitle(1));
        dc.SetTextColor(l.colours.text);
        const int clipSaved = dc.SaveDC();
        clipTo(l.pane[1]);
        const int s = std::max(doc.GetPaneFirstBar(1), l.firstBar);
        auto y = [&](double v) { return CompositeValueY(l, 1, low[1], high[1], v); };
        // The series may be shorter than the bars, so the loops stop at whichever ends first.
        const int last = std::min(l.lastBar, static_cast<int>(series->values.size()) - 1);
        std::vector<Point> points;
        // The overlays go first, so the series itself lies on top of them.
        for (const CCompOverlay& o : series->overlays) {
            if (o.values.empty()) continue;
            dc.SelectPen(l.printing ? averagePen : Pen::Solid(o.colour));
            points.clear();
            for (int i = s; i <= last && i < static_cast<int>(o.values.size()); ++i)
                points.push_back({CompositeBarToX(l, i), y(o.values[static_cast<std::size_t>(i)])});
            if (points.size() > 1) dc.Polyline(points.data(), static_cast<int>(points.size()));
            dc.SelectPen(averagePen);
        }
        dc.SelectPen(linePen);
        if (series->plot == 1) {
            const int zero = y(0.0);
            const int box = static_cast<int>(l.ppb * 0.3333);
            points.clear();
            for (int i = s + 1; i <= last; ++i) {
                const int x = CompositeBarToX(l, i);
                const int yv = y(series->values[static_cast<std::size_t>(i)]);
                if (l.ppb >= 4) {
                    // The box runs between the value and the zero line, whichever is higher, and
                    // the added 1 leaves a visible row when the value is zero.
                    dc.Rectangle(x - box, std::min(yv, zero), x + box, std::max(yv, zero) + 1);
                } else {
                    points.push_back({x, zero});
                    points.push_back({x, yv});
                }
            }
            dc.Strokes(points.data(), static_cast<int>(points.size() / 2));
        } else {
            points.clear();
            for (int i = s; i <= last; ++i)
                points.push_back({CompositeBarToX(l, i), y(series->values[static_cast<std::size_t>(i)])});
            if (points.size() > 1) dc.Polyline(points.data(), static_cast<int>(points.size()));
        }
        dc.RestoreDC(clipSaved);
    }
    // The markers are placed by the view beforehand and drawn after both clips are gone, so one at
    // a pane's edge is not cut.
    if (l.tracking && !l.printing) {
        dc.SelectPen(Pen::Solid(l.colours.grid));
        dc.SelectBrush(Brush::Solid(l.colours.text));
        dc.Ellipse(l.marker[0]);
        dc.Ellipse(l.marker[1]);
    }
    dc.SetTextAlign(savedAlign);
    dc.RestoreDC(saved);
}
