// The markup pass of a chart view (rounded rectangles, ellipses, rectangles,
// lines, arrows, texts and arcs drawn by the user over the prices), with the
// placement that keeps text boxes from covering each other, and the hit tests
// of markups and trendlines under the mouse.
#include "chart/KestroChart.h"

#include "chart/ChartSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace pv::gfx;

namespace {

// The values are compared directly with a record's m_style, and DrawMarkups tests the span from
// kRoundRect to kArc as a range, so the numbers and both ends of the range must stay as they are.
enum MarkupShape { kRoundRect = 1, kEllipse = 2, kRect = 3, kLine = 4, kArrow = 5, kText = 6, kArc = 7 };

// The markup is drawn in this view: bar views take markups of every
// end-of-day frame or of their own frame, point and figure views only their
// own frame's point and figure markups.
bool MarkupInView(const CTrendline& m, const CChartLayout& l) {
    // Frames above 2 are the intraday ones, which show no markups.
    if (l.m_timeFrame < 0 || l.m_timeFrame > 2) return false;
    if (l.m_pointFigure) return m.m_scale == 2 && m.m_timeFrame == l.m_timeFrame;
    if (m.m_scale == 2) return false;
    // A markup of kind 0 with time frame 1 passes on views 0, 1 and 2, while one of kind 2 with
    // time frame 1 passes on view 1 only. Kind 1 never passes.
    if (m.m_intervalKind == 0) return m.m_timeFrame < 3;
    return m.m_intervalKind == 2 && m.m_timeFrame == l.m_timeFrame;
}

// An empty rectangle counts as nothing at all. Without the two early returns, the empty start
// value used by PlaceMarkupBox would stretch the union to its own coordinates.
Rect UnionRect(const Rect& a, const Rect& b) {
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// Moves the rectangle without resizing it. Left and top are corrected last, so they win when it is
// larger than the area: with an area from 0 to 100, a box from 50 to 170 goes to -20..100 and then
// to 0..120.
void PushInside(Rect* r, const Rect& area) {
    if (r->right > area.right) r->Offset(area.right - r->right, 0);
    if (r->left < area.left) r->Offset(area.left - r->left, 0);
    if (r->bottom > area.bottom) r->Offset(0, area.bottom - r->bottom);
    if (r->top < area.top) r->Offset(0, area.top - r->top);
}

// Text lines of an SVG text markup: split at line breaks, trailing blanks
// dropped, each line wrapped at word boundaries to `width` pixels.
std::vector<std::string> WrapLines(Canvas& dc, const std::string& text, int width) {
    std::vector<std::string> out;
    size_t start = 0;
    // The start may equal the size, as for an empty text or one ending in a line break; that pass
    // finds an empty line. The loop ends because start is then set one past the end.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
        std::string current;
        size_t pos = 0;
        while (pos < line.size()) {
            // Two blanks in a row give an empty word, which adds one blank to the current line, so
            // inner spacing survives. At the start of a line it leaves current empty, so leading
            // blanks vanish.
            size_t next = line.find(' ', pos);
            if (next == std::string::npos) next = line.size();
            const std::string word = line.substr(pos, next - pos);
            const std::string tryLine = current.empty() ? word : current + " " + word;
            // A break needs something already on the line, so a single word wider than the width
            // stays whole on its own line. The measure uses the font selected in dc.
            if (!current.empty() && dc.GetTextExtent(tryLine).cx > width) {
                out.push_back(current);
                current = word;
            } else {
                current = tryLine;
            }
            pos = next + 1;
        }
        // Blank lines produce no entry, so the lines around them close up in the SVG text.
        if (!current.empty()) out.push_back(current);
        start = end + 1;
    }
    return out;
}

} // namespace

// Keeps the size of the box and looks for a free place below, above, right or left of what it hit.
// With a box at 20..40 and another at 30..50 in the same columns, the overlap 30..40 sends it to
// 40..60, the next overlap extends the union to 30..50, and it settles at 50..70. After ten rounds
// the last place is taken even if it still overlaps.
Rect PlaceMarkupBox(const Rect& first, const std::vector<std::pair<int, Rect>>& placed, const Rect& plot) {
    Rect box = first;
    const int w = first.Width(), h = first.Height();
    // what the box covered in the rounds so far: every round places the box
    // from its first place past all of it
    Rect u;
    for (int round = 0; round < 10; ++round) {
        Rect covered;
        for (const auto& [id, other] : placed) covered = UnionRect(covered, box.Intersect(other));
        if (covered.IsEmpty()) break;
        // The union only grows, so a later round cannot send the box back onto something it has
        // already met.
        u = UnionRect(u, covered);
        box = first;
        if (u.bottom + h <= plot.bottom) {
            box.top = u.bottom;
            box.bottom = u.bottom + h;
        } else if (u.top - h >= plot.top) {
            box.bottom = u.top;
            box.top = u.top - h;
        } else if (u.left < first.left && u.right + w <= plot.right) {
            box.left = u.right;
            box.right = u.right + w;
        } else if (u.left - w >= plot.left) {
            box.right = u.left;
            box.left = u.left - w;
        } else {
            // No side has room within the plot, so the box goes below the overlap and passes the
            // plot's bottom edge.
            box.top = u.bottom;
            box.bottom = u.bottom + h;
        }
    }
    return box;
}

// Paints the markups and fills the two lists that the hit test reads later; the result is the
// number of markups listed. Both lists are emptied before the early return, so a view without
// markups keeps no hits from the last paint, and GetMarkupRect cannot answer with an old place.
int CKestroChart::DrawMarkups(Canvas& dc, CChartLayout& layout, const MARKUP_PAINT& paint) {
    layout.m_markupRects.clear();
    layout.m_drawnMarkups.clear();
    if (m_markups.empty() || layout.m_timeFrame < 0 || layout.m_timeFrame > 2) return 0;
    COLORREF colour = kBlack;
    if (layout.m_color) {
        const COLORREF v = layout.GetViewColor();
        // The mean of the three channels decides: 255, 255, 0 gives 170 and so white, while 200,
        // 200, 200 gives 200 and so black.
        colour = (GetRValue(v) + GetGValue(v) + GetBValue(v)) / 3 < 190 ? kWhite : kBlack;
    }
    const std::string name = SvgName(colour, layout);
    const Pen oldPen = dc.SelectPen(Pen::Solid(colour, 2));
    const Brush oldBrush = dc.SelectBrush(Brush::Hollow());
    const LogFont oldFont = dc.SelectFont(layout.m_markupFont);
    const COLORREF oldText = dc.SetTextColor(colour);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    TextMetrics tm;
    dc.GetTextMetrics(tm);
    // A device that reports no resolution counts as 96 dpi, which keeps the division below from
    // zero. A text height of 16 pixels at 96 dpi then becomes a font size of 12 points.
    const int dpi = dc.GetDeviceCaps(LOGPIXELSY) > 0 ? dc.GetDeviceCaps(LOGPIXELSY) : 96;
    const int fontSize = std::abs(MulDiv(tm.tmHeight, 72, dpi));
    const Rect plot = layout.GetPlotRect();

    bool group = false;
    if (m_svg) {
        bool arrows = false;
        // All records are looked at, not just those of this view, because the marker has to be
        // defined before the group that refers to it.
        for (const auto& m : m_markups) arrows |= m && m->m_style == kArrow;
        if (arrows) {
            m_svg->Write("\t<defs>\n\t\t<marker id=\"arwMarker\" viewBox=\"0 0 8 8\" refX=\"0\" refY=\"4\"\n"
                         "\t\t\tmarkerUnits=\"strokeWidth\" orient=\"auto\"\n"
                         "\t\t\tmarkerWidth=\"6\" markerHeight=\"4\">\n");
            m_svg->Write("\t\t\t<polyline points=\"0,0 8,4 0,8\" fill=\"" + name + "\" />\n");
            m_svg->Write("\t\t</marker>\n\t</defs>\n");
        }
    }
    // Going from the last record to the first gives later records their text places first; the
    // boxes of earlier records move out of their way.
    for (int index = static_cast<int>(m_markups.size()) - 1; index >= 0; --index) {
        const CTrendline* m = m_markups[static_cast<size_t>(index)].get();
        if (!m || !MarkupInView(*m, layout)) continue;
        const int shape = m->m_style;
        Rect r;
        Point a, b;
        bool mapped = false;
        if (shape == kLine || shape == kArrow) mapped = layout.GetRecordPoints(&a, &b, *m, *this, true);
        else if (shape == kText) mapped = layout.GetMarkupRect(index, &r, *m, dc, *this);
        else if (shape >= kRoundRect && shape <= kArc) mapped = layout.GetRecordRect(&r, *m, *this);
        if (!mapped) continue;
        // The group is opened by the first markup that maps into the view, so a view showing none
        // writes no empty group.
        if (m_svg && !group) {
            m_svg->Printf("\t<g id=\"markups\" fill=\"none\" stroke=\"%s\" stroke-width=\"2\" font-family=\"Arial\" "
                          "font-size=\"%d\" >\n",
                          name.c_str(), fontSize);
            group = true;
        }
        switch (shape) {
        case kRoundRect:
            dc.RoundRect(r.left, r.top, r.right, r.bottom, 30, 30);
            if (m_svg)
                m_svg->Printf("\t\t<rect x=\"%d\" y=\"%d\" rx=\"20\" ry=\"20\" width=\"%d\" height=\"%d\" />\n", r.left,
                              r.top, r.Width(), r.Height());
            break;
        case kEllipse:
            dc.Ellipse(r);
            if (m_svg)
                m_svg->Printf("\t\t<ellipse cx=\"%d\" cy=\"%d\" rx=\"%d\" ry=\"%d\" />\n", (r.left + r.right) / 2,
                              (r.top + r.bottom) / 2, r.Width() / 2, r.Height() / 2);
            break;
        case kRect:
            dc.Rectangle(r);
            if (m_svg)
                m_svg->Printf("\t\t<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" />\n", r.left, r.top, r.Width(),
                              r.Height());
            break;
        case kLine:
        case kArrow:
            dc.MoveTo(a.x, a.y);
            dc.LineTo(b.x, b.y);
            if (shape == kArrow) {
                const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
                // An arrow of zero length has no direction to divide by, so it gets no head.
                if (len > 0) {
                    // The head has its tip at b, a half width of 4 and a length of about 8.6
                    // pixels. An arrow from (0,50) to (100,50) has its back corners at (91,54) and
                    // (91,46).
                    const double ux = dx / len, uy = dy / len, back = 8.0 / std::tan(0.75);
                    const double bx = b.x - ux * back, by = b.y - uy * back;
                    const Point head[3] = {b, Point{PixelTrunc(std::lround(bx - uy * 4)), PixelTrunc(std::lround(by + ux * 4))},
                                           Point{PixelTrunc(std::lround(bx + uy * 4)), PixelTrunc(std::lround(by - ux * 4))}};
                    // The select calls return what was selected before, so fill and thin hold the
                    // previous brush and pen for restoring. The one pixel pen keeps the outline
                    // from thickening the head.
                    const Brush fill = dc.SelectBrush(Brush::Solid(colour));
                    const Pen thin = dc.SelectPen(Pen::Solid(colour, 1));
                    dc.Polygon(head, 3);
                    dc.SelectPen(thin);
                    dc.SelectBrush(fill);
                }
                if (m_svg)
                    m_svg->Printf("\t\t<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" marker-end=\"url(#arwMarker)\" />\n",
                                  a.x, a.y, b.x, b.y);
            } else if (m_svg) {
                m_svg->Printf("\t\t<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" />\n", a.x, a.y, b.x, b.y);
            }
            break;
        case kArc: {
            // The chord lies at the start price, the bulge reaches the end
            // price: a half ellipse, above the chord when dragged upwards.
            const int chord = layout.ValueToY(m->m_startPrice);
            const int h = std::max(r.Height(), 1);
            // The ellipse is centred on the chord and twice as high as the record's rectangle, so
            // one half fills it. A start price at y 200 and an end price at y 140 give h = 60 and
            // an ellipse from 140 to 260, of which the upper half is drawn.
            const Rect e{r.left, chord - h, r.right, chord + h};
            const bool upper = m->m_endPrice >= m->m_startPrice;
            // The arc runs counter-clockwise, so right end to left end gives the upper half and
            // the reverse the lower. The SVG path goes from left to right in both cases and picks
            // the half by its sweep flag.
            if (upper) dc.Arc(e.left, e.top, e.right, e.bottom, e.right, chord, e.left, chord);
            else dc.Arc(e.left, e.top, e.right, e.bottom, e.left, chord, e.right, chord);
            if (m_svg)
                m_svg->Printf(upper ? "\t\t<path d=\"M%d,%d a%d,%d 0 0,1 %d,%d\" fill=\"none\" stroke=\"%s\" stroke-width=\"2\" />\n"
                                    : "\t\t<path d=\"M%d,%d a%d,%d 0 0,0 %d,%d\" fill=\"none\" stroke=\"%s\" stroke-width=\"2\" />\n",
                              r.left, chord, r.Width() / 2, h, r.Width(), 0, name.c_str());
            break;
        }
        case kText: {
            const std::string text = MarkupText(*m);
            // Different prices span a box with wrapped text that takes part in the placement;
            // equal prices give a single centred line in the bold font, which stays where it is.
            if (m->m_startPrice != m->m_endPrice) {
                PushInside(&r, plot);
                r = PlaceMarkupBox(r, layout.m_markupRects, plot);
                if (index != paint.editing) {
                    Rect box = r;
                    dc.DrawText(text, box, DT_WORDBREAK | DT_NOPREFIX | DT_NOCLIP);
                    if (m_svg) {
                        if (dc.GetTextExtent(text).cx > r.Width()) {
                            m_svg->Printf("\t\t<text fill=\"%s\" stroke=\"none\" >\n", name.c_str());
                            // SVG places text by its baseline, so the first line starts one font
                            // size below the top of the box.
                            int y = r.top + fontSize;
                            for (const std::string& line : WrapLines(dc, text, r.Width())) {
                                m_svg->Printf("\t\t\t<tspan x=\"%d\" y=\"%d\">%s</tspan>\n", r.left, y,
                                              XmlEscape(line).c_str());
                                y += fontSize;
                            }
                            m_svg->Write("\t\t</text>\n");
                        } else {
                            m_svg->Printf("\t\t<text x=\"%d\" y=\"%d\" fill=\"%s\" stroke=\"none\" >\n", r.left,
                                          r.top + fontSize, name.c_str());
                            m_svg->Write("\t\t\t" + XmlEscape(text) + "\n\t\t</text>\n");
                        }
                    }
                }
                // Stored even while the text is being edited, so its place stays reserved.
                // GetMarkupRect returns this rectangle from now on, which makes the hit test use
                // the moved box and not the one computed from the record.
                layout.m_markupRects.emplace_back(index, r);
            } else if (index != paint.editing) {
                const LogFont plain = dc.SelectFont(layout.m_boldMarkupFont);
                Rect box = r;
                dc.DrawText(text, box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
                dc.SelectFont(plain);
                if (m_svg)
                    m_svg->Printf("\t\t<text x=\"%d\" y=\"%d\" fill=\"%s\" stroke=\"none\">%s</text>\n", r.left,
                                  r.top + fontSize, name.c_str(), XmlEscape(text).c_str());
            }
            break;
        }
        default: continue;
        }
        // A markup being edited is listed too, although its text was not painted, so it can still
        // be hit.
        layout.m_drawnMarkups.push_back(index);
    }
    if (group) m_svg->Write("\t</g>\n");
    dc.SetBkMode(oldMode);
    dc.SetTextColor(oldText);
    dc.SelectFont(oldFont);
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
    return static_cast<int>(layout.m_drawnMarkups.size());
}

// Returns the index of the first hit in drawing order, or -1. It relies on the lists of the last
// DrawMarkups for this layout; each index is checked against the current markups because these may
// have changed since.
int HitTestMarkup(const CKestroChart& chart, const CChartLayout& layout, Canvas& dc, Point p) {
    for (int index : layout.m_drawnMarkups) {
        const CTrendline* m = index >= 0 && index < static_cast<int>(chart.m_markups.size())
                                  ? chart.m_markups[static_cast<size_t>(index)].get()
                                  : nullptr;
        if (!m) continue;
        if (m->m_style == kLine || m->m_style == kArrow) {
            Point a, b;
            if (!layout.GetRecordPoints(&a, &b, *m, chart, true)) continue;
            // A line may have been drawn from right to left; ordering the points by x makes the
            // range test below valid.
            if (a.x > b.x) std::swap(a, b);
            if (p.x < a.x || p.x > b.x) continue;
            if (a.y == b.y) {
                if (std::abs(p.y - a.y) < 2) return index;
                continue;
            }
            // Either distance under 2 pixels counts, since the vertical one alone is too strict on
            // steep lines. On a line from (0,0) to (10,100), the point (5,54) is 4 pixels off
            // vertically but 0 horizontally. Level lines are handled before this because the
            // second formula divides by the height.
            if (a.x != b.x && (std::abs((p.x - a.x) * (b.y - a.y) / (b.x - a.x) + a.y - p.y) < 2 ||
                               std::abs(a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y) - p.x) < 2))
                return index;
            continue;
        }
        Rect r;
        // Shapes other than lines and arrows are hit anywhere in their rectangle, edges included,
        // not just on the outline.
        const bool ok = m->m_style == kText ? layout.GetMarkupRect(index, &r, *m, dc, chart)
                                            : layout.GetRecordRect(&r, *m, chart);
        if (ok && p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom) return index;
    }
    return -1;
}

// Returns the first matching trendline in list order, or -1. Lines are tested between their
// clipped ends, so an extended one can be hit up to the last shown bar.
int HitTestTrendline(const CKestroChart& chart, const CChartLayout& layout, Point p) {
    const int intraday = layout.m_timeFrame > 2 ? 1 : 0, scale = layout.IsPaneLogScale() ? 1 : 0;
    for (int i = 0; i < chart.GetTrendlineCount(); ++i) {
        const CTrendline* t = chart.GetTrendline(i);
        // Only lines of the view's own kind and price scale are candidates; records of kind 2 or
        // scale 2 never match, as both values compared here are 0 or 1.
        if (!t || t->m_intervalKind != intraday || t->m_scale != scale) continue;
        Point a, b;
        if (!layout.GetBarRecordPoints(&a, &b, *t, chart, true)) continue;
        if (p.x < a.x || p.x > b.x) continue;
        if (a.y == b.y) {
            if (std::abs(p.y - a.y) < 2) return i;
            continue;
        }
        if (a.x == b.x) continue;
        if (std::abs((p.x - a.x) * (b.y - a.y) / (b.x - a.x) + a.y - p.y) < 2 ||
            std::abs(a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y) - p.x) < 2)
            return i;
    }
    return -1;
}
