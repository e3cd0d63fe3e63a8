// The draw pipeline: one chart view, pane by pane, then the overlay layers;
// and the heading text of a view.
#include "chart/KestroChart.h"

#include "chart/ChartSettings.h"
#include "series/ChartMacro.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

using namespace pv::gfx;

namespace {

// Draws a complete chart view and builds its heading. Draw settles which view to use and calls
// DrawPanes, which paints the background, heading and date axis and then works out a scale for a
// pane before plotting its items. The layout is shared by these steps and its pane bounds and
// scale are overwritten from pane to pane, so the scale of the first price plot is copied aside.
// Draw adds the overlays only if that copy was made. The text helpers turn bar counts into phrases
// such as "6 Months" for the heading.
std::string Fmt(const char* format, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}
// Kept apart from Fmt because a %d format must be given an int; a double passed through the
// variable arguments would be misread.
std::string FmtI(const char* format, int v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}
// Ignores case, so "2.0 Years" matches. The length test comes first because the index subtraction
// below is unsigned and would wrap on a short string.
bool EndsWithYearsZero(const std::string& s) {
    const std::string tail = ".0 years";
    if (s.size() < tail.size()) return false;
    for (size_t i = 0; i < tail.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - tail.size() + i])) != tail[i]) return false;
    return true;
}
std::string Days(int d) { return d == 1 ? "1 Day" : FmtI("%d Days", d); }
std::string Hours(int h) { return h == 1 ? FmtI("%d Hr", h) : FmtI("%d Hrs", h); }

// Turns a count of bars into a phrase, taking 260 daily, 52 weekly or 12 monthly bars as a year,
// and 390, 78, 26 or 7 intraday bars as a day. An unknown time frame gives an empty string, and
// DrawTitle then leaves the range out.
std::string RangeText(int tf, int n) {
    switch (tf) {
    case TF_DAILY: {
        // Has to precede the test for less than 260, which would print this count as "130 Days".
        if (n == 130) return "6 Months";
        if (n < 260) return FmtI("%d Days", n);
        // This count is rounded by hand; the general rule below would print it as "2.1 Years".
        if (n == 550) return "2 Years";
        // Caught before the division rule, which would give "1 Years".
        if (n == 260) return "1 Year";
        if (n % 260 == 0) return FmtI("%d Years", n / 260);
        // 390 bars give "1.5 Years". 521 bars first give "2.0 Years", which is then printed again
        // without the decimal as "2 Years".
        std::string t = Fmt("%0.1f Years", n / 260.0);
        if (EndsWithYearsZero(t)) t = Fmt("%0.0f Years", n / 260.0);
        return t;
    }
    case TF_WEEKLY: {
        if (n < 52) return FmtI("%d Weeks", n);
        if (n % 52 == 0) return n / 52 == 1 ? "1 Year " : FmtI("%d Years ", n / 52);
        std::string t = Fmt("%0.1f Years", n / 52.0);
        // 53 weeks come out as "1.0 Years" and are turned into the singular "1 Year"; 105 weeks
        // become "2 Years".
        if (EndsWithYearsZero(t)) t = std::lround(n / 52.0) == 1 ? "1 Year" : Fmt("%0.0f Years", n / 52.0);
        return t;
    }
    case TF_MONTHLY:
        if (n < 12) return FmtI("%d Months", n);
        // Monthly counts are cut down to whole years, so 12 to 23 bars read "1 Year" and 30 read
        // "2 Years".
        if (n / 12 == 1) return "1 Year";
        return FmtI("%d Years", n / 12);
    case TF_MIN1:
        // Whole days are tried first, then fractions of days, hours and minutes: 780 bars give "2
        // Days", 585 "1.5 Days", 120 "2 Hrs" and 45 "45 Min".
        if (n % 390 == 0) return Days(n / 390);
        if (n > 390) return Fmt("%0.1f Days", n / 390.0);
        if (n % 60 == 0) return Hours(n / 60);
        return FmtI("%d Min", n);
    case TF_MIN5:
        if (n % 78 == 0) return Days(n / 78);
        if (n > 78) return Fmt("%0.1f Days", n / 78.0);
        // Twelve bars make an hour, so 30 bars read "2.5 Hrs".
        if (n % 12 != 0) return Fmt("%0.1f Hrs", n / 12.0);
        return Hours(n / 12);
    case TF_MIN15:
        if (n % 26 == 0) return Days(n / 26);
        if (n > 26) return Fmt("%0.1f Days", n / 26.0);
        // Four bars make an hour, so 10 bars fall through to "2.5 Hrs".
        if (n % 4 == 0) return Hours(n / 4);
        return Fmt("%0.1f Hrs", n * 0.25);
    case TF_HOURLY:
        if (n % 7 == 0) return Days(n / 7);
        if (n > 7) return Fmt("%0.1f Days", n / 7.0);
        return n == 1 ? FmtI("%d Hr", n) : FmtI("%d Hrs", n);
    default: return std::string();
    }
}

// Indexed directly by source numbers 0 to 5, so the order is fixed by those numbers.
const char* const kSourceNames[] = {"Close", "Open", "High", "Low", "Volume", "RS Rank"};

} // namespace

// Only builds text and draws nothing. Both output pointers may be null; when given, they receive
// the frame and range even for point and figure views, whose heading does not use the range.
std::string CKestroChart::DrawTitle(const CMacroSpec* view, const CChartLayout& layout, std::string* frameName,
                                    std::string* rangeText) const {
    // Both ends are included: bars 10 to 19 count as 10.
    const int n = layout.m_lastBar - layout.m_firstBar + 1;
    const int tf = layout.m_timeFrame;
    const std::string frame = TimeFrameName(tf);
    const std::string range = RangeText(tf, n);
    if (frameName) *frameName = frame;
    if (rangeText) *rangeText = range;
    std::string heading = m_symbol + " " + frame;
    if (view && view->IsPointFigure()) {
        heading += " - ";
        std::string box;
        if (view->m_pnfDefault) {
            box = "Var Box, 3 Box Reversal";
        } else if (view->m_variableBox || view->m_boxSize == 0) {
            box = FmtI("Var Box, %d Box Reversal", view->m_reversal);
        } else {
            char buf[80];
            // Boxes below 1 get a third decimal: 0.125 prints as "0.125 Box", while 2 prints as
            // "2.00 Box".
            std::snprintf(buf, sizeof buf, view->m_boxSize >= 1 ? "%0.2f Box, %d Box Reversal" : "%0.3f Box, %d Box Reversal",
                          static_cast<double>(view->m_boxSize), view->m_reversal);
            box = buf;
        }
        if (layout.m_lastColumn - layout.m_firstColumn + 1 > 1)
            box += FmtI(" - %d Cols", layout.m_lastColumn - layout.m_firstColumn + 1);
        // The source is named only when the columns are built from an indicator and not from
        // price.
        if (!view->m_pnfDefault && !view->m_useHighLow && view->m_pnfIndicator >= 0) {
            const int src = view->m_pnfIndicator;
            std::string name;
            // Numbers below 500 are built-in sources, and 6 to 499 have no name here and add
            // nothing. From 500 upwards they refer to slots, with the matching array found at src
            // - 500.
            if (src < 500) {
                if (src < 6) name = kSourceNames[src];
            } else if (const PLOT_SLOT* slot = m_data.GetSlot(tf, src)) {
                const CArraySpec* a = g_chartMacro.GetArray(tf, src - 500);
                // The name in the array definition is preferred; the slot's own name is the
                // fallback.
                name = a ? a->m_name : slot->name;
            }
            if (!name.empty()) box = name + " - " + box;
        }
        heading += box;
    } else if (!range.empty()) {
        heading += " - " + range;
    }
    return heading;
}

// Returns 0 when no price plot was recorded, 1 in price-only mode, the result of DrawEpsLine when
// that line is active, and 0 otherwise. The result of DrawPanes is not used, so the overlays still
// follow if a pane fails after the price scale was recorded.
int CKestroChart::Draw(Canvas& dc, CChartLayout& layout) {
    int tf = layout.m_timeFrame, vi = layout.m_viewIndex;
    // The time frame is checked before GetViewCount is called with it, so keep this order. A bad
    // choice falls back to the first view of time frame 0, and the layout is updated so that later
    // steps agree.
    if (tf < 0 || tf > 6 || vi < 0 || vi >= g_chartMacro.GetViewCount(tf)) {
        tf = 0;
        vi = 0;
        layout.m_timeFrame = 0;
        layout.m_viewIndex = 0;
    }
    // Cleared on every draw; otherwise RecordSnapshot would keep the scale of the previous one.
    layout.m_recorded = 0;
    DrawPanes(dc, g_chartMacro.GetView(tf, vi), layout);
    if (!layout.m_recorded) return 0;
    if (g_chartSettings.priceOnly) return 1;
    if (g_chartSettings.showStopLoss) DrawStopLossLines(dc, layout);
    if (layout.m_trendlines) DrawTrendlines(dc, layout);
    bool anyAnnotations = false;
    // A single nonzero entry is enough to call for the annotation layer.
    for (int c : layout.m_annotations) anyAnnotations |= c != 0;
    if (anyAnnotations) DrawAnnotations(dc, layout);
    if (layout.m_epsActive) return DrawEpsLine(dc, layout);
    return 0;
}

namespace {

// Keeps the bounds and scale of the first price plot, as the panes that follow overwrite the live
// fields. Later calls in the same draw do nothing, so a second price pane does not replace the
// first. It must run after the pane's scale has been worked out.
void RecordSnapshot(CChartLayout& l) {
    if (l.m_recorded) return;
    l.m_snapTop = l.m_paneTop;
    l.m_snapBottom = l.m_paneBottom;
    l.m_snapPixelsPerUnit = l.m_pixelsPerUnit;
    l.m_snapLabelStep = l.m_labelStep;
    l.m_snapMin = l.m_scaleMin;
    l.m_snapMax = l.m_scaleMax;
    l.m_recorded = 1;
}

// True for price bars and for a line or flat line on source 0, the close.
bool IsPriceItem(const PLOT_ITEM& it) {
    return it.style == kPlotOhlc || ((it.style == kPlotLine || it.style == kPlotFlatLine) && it.source1 == 0);
}

} // namespace

// Returns 0 if there is no view or a step fails, and 1 otherwise. Once the font and background
// mode have been changed, failures set ok and break instead of returning, so the restore at the
// end is always reached.
BOOL CKestroChart::DrawPanes(Canvas& dc, const CMacroSpec* view, CChartLayout& layout) {
    const ChartSettings& s = g_chartSettings;
    if (!view) return 0;
    const int colourCode = s.GetChartOption(6);
    m_plotFlags.SetAll();
    m_patternsWritten = 0;
    const LogFont oldFont = dc.SelectFont(layout.m_axisFont);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    TextMetrics tm;
    dc.GetTextMetrics(tm);
    m_svgFontSize = 10;
    // The view's colours are copied to members because the drawing methods read them from there;
    // DrawBackground, for one, takes m_bkColor.
    m_textColor = view->m_textColor;
    m_textCopy = view->m_textColor;
    m_gridColor = view->m_gridColor;
    m_gridCopy = view->m_gridColor;
    m_bkColor = view->m_bkgndColor;
    m_bkCopy2 = view->m_bkgndColor;
    m_bkCopy = view->m_bkgndCopy;
    // Backgrounds with an average below 190 get bright green and red, lighter ones the darker
    // shades. An average of exactly 190 counts as light.
    if ((GetRValue(m_bkColor) + GetGValue(m_bkColor) + GetBValue(m_bkColor)) / 3 < 190) {
        m_upColor = RGB(0, 255, 0);
        m_downColor = RGB(255, 0, 0);
    } else {
        m_upColor = RGB(0, 128, 0);
        m_downColor = RGB(128, 0, 0);
    }
    layout.m_pointFigure = view->IsPointFigure() ? 1 : 0;
    // Emptied so that rectangles from an earlier draw do not linger in a view that sets none.
    layout.m_currencyRect = Rect{};
    layout.m_specialRect = Rect{};
    const int tf = layout.m_timeFrame;
    const COLORREF textColour = layout.m_color ? m_textColor : kBlack;
    BOOL ok = 1;

    auto restore = [&]() {
        dc.SetBkMode(oldMode);
        dc.SelectFont(oldFont);
    };

    if (view->IsPointFigure()) {
        const PNF_CHART* pnf = nullptr;
        // An index outside the stored charts leaves the pointer null, and layout and drawing are
        // then called with null.
        if (view->m_pnfChartIndex >= 0 && view->m_pnfChartIndex < static_cast<int>(m_data.m_pnfCharts[tf].size()))
            pnf = &m_data.m_pnfCharts[tf][static_cast<size_t>(view->m_pnfChartIndex)];
        layout.LayoutPnF(dc, view, pnf, layout.m_chartRight - layout.m_chartLeft,
                         layout.m_chartBottom - layout.m_chartTop);
        if (DrawBackground(dc, layout)) {
            const std::string heading = DrawTitle(view, layout);
            const COLORREF oldText = dc.SetTextColor(textColour);
            if (m_svg)
                m_svg->Printf("\t<g fill=\"%s\" font-family=\"Arial\" font-size=\"%d\" >\n", SvgName(m_textColor, layout).c_str(),
                              m_svgFontSize);
            // The text position moves down only if the heading is shown; otherwise the objective
            // line takes its place.
            int y = layout.m_chartTop;
            if (s.GetChartOption(1)) {
                dc.TextOut(layout.m_plotLeft, y, heading);
                if (m_svg)
                    m_svg->Printf("\t\t<text x=\"%d\" y=\"%d\">%s</text>\n", layout.m_plotLeft, y + layout.m_fontHeight,
                                  XmlEscape(heading).c_str());
                y += layout.m_fontHeight;
            }
            // One valid objective is enough to show the line; the other then reads "N/A", as in
            // "45.00, N/A".
            if (pnf && (pnf->stValid || pnf->ltValid)) {
                // The word "Price" is dropped when the chart follows an indicator, by the same
                // test that makes DrawTitle add the indicator's name.
                const bool plain = view->m_pnfDefault || view->m_useHighLow || view->m_pnfIndicator < 0;
                std::string line = plain ? "Price Objective(ST,LT): " : "Objective(ST,LT): ";
                line += pnf->stValid ? Fmt("%0.2f", pnf->stObjective) : std::string("N/A");
                line += ", ";
                line += pnf->ltValid ? Fmt("%0.2f", pnf->ltObjective) : std::string("N/A");
                dc.TextOut(layout.m_plotLeft, y, line);
                const std::string sig = pnf->direction == 1 ? "Last Signal: Sell" : "Last Signal: Buy";
                dc.TextOut(layout.m_plotLeft, y + layout.m_fontHeight, sig);
                // The canvas shows objective and signal on two lines; the SVG joins them in one
                // text element.
                if (m_svg)
                    m_svg->Printf("\t\t<text x=\"%d\" y=\"%d\">%s</text>\n", layout.m_plotLeft, y + layout.m_fontHeight,
                                  XmlEscape(line + " " + sig).c_str());
            }
            if (m_svg) m_svg->Write("\t</g>\n");
            dc.SetTextColor(oldText);
            DrawPnF(dc, pnf, layout);
        }
    } else {
        // Converts the font height from pixels to points: 16 pixels at 96 per inch give 12.
        m_svgFontSize = std::abs(MulDiv(layout.m_fontHeight, 72, dc.GetDeviceCaps(LOGPIXELSY)));
        // The background goes first because it covers the whole chart, and the shading comes next
        // so that heading, axis and plots lie on top of it.
        DrawBackground(dc, layout);
        if (!s.priceOnly && layout.m_color && s.showRdglineShading && tf <= TF_MONTHLY) DrawBandShading(dc, layout);
        const std::string heading = DrawTitle(view, layout);
        const COLORREF oldText = dc.SetTextColor(textColour);
        if (s.GetChartOption(1)) {
            Rect r{layout.m_plotLeft, layout.m_chartTop, layout.m_chartRight, layout.m_plotTop};
            dc.DrawText(heading, r, DT_SINGLELINE | DT_NOPREFIX);
            if (m_svg) {
                // SVG places text by its baseline and not its top, so the font size is added to
                // the chart top.
                m_svg->Printf("\t<text x=\"%d\" y=\"%d\"\n", layout.m_plotLeft, layout.m_chartTop + m_svgFontSize - 1);
                m_svg->Printf("\t\tfont-family=\"Arial\" font-size=\"%d\" fill=\"%s\" >\n", m_svgFontSize,
                              SvgName(m_textColor, layout).c_str());
                // The heading goes through Write and not Printf, so a percent sign in it is not
                // taken as a format.
                m_svg->Write("\t\t" + XmlEscape(heading) + "\n");
                m_svg->Write("\t</text>\n");
            }
        }
        dc.SetTextColor(oldText);
        DrawDateAxis(dc, layout);
        layout.SetPaneCount(view->GetPaneCount());
        // Testing ok here ends the pane loop after a failed plot, since the break in the item loop
        // leaves only that inner loop.
        for (int i = 0; i < view->GetPaneCount() && ok; ++i) {
            const CPlotSpec& pane = *view->GetPane(i);
            m_priceFlag = 0;
            m_plotFlags.Set(1, pane.m_hGrid != 0);
            m_plotFlags.Set(4, pane.m_gridLabels != 0);
            const int h = layout.m_plotBottom - layout.m_plotTop;
            // Pane edges are given in thousandths of the plot height. With a height of 400, a plot
            // top of 50 and an m_top of 700, the pane starts at 330.
            const int top = std::clamp<int>(pane.m_top, 0, 1000);
            const int bottom = std::clamp<int>(pane.m_bottom, 1, 1000);
            layout.m_paneTop = PixelTrunc(h * top * 0.001 + 0.5) + layout.m_plotTop;
            layout.m_paneBottom = PixelTrunc(h * bottom * 0.001 + 0.5) + layout.m_plotTop;
            layout.m_paneLabelY = layout.m_paneTop + 5;
            if (m_plotFlags.Test(4)) {
                TextMetrics t2;
                if (!dc.GetTextMetrics(t2)) {
                    ok = 0;
                    break;
                }
                // Edges inside the plot are drawn in by about half a text line, so that labels of
                // adjoining panes do not run into each other. A text height of 14 moves the top by
                // 7 and the bottom by 6; edges on the plot border stay.
                if (layout.m_paneTop > layout.m_plotTop) layout.m_paneTop += t2.tmHeight / 2;
                if (layout.m_paneBottom < layout.m_plotBottom - 1) layout.m_paneBottom -= (t2.tmHeight - 1) / 2;
            }
            // A pane without height, or without a usable range below, is passed over and does not
            // count as a failure.
            if (layout.m_paneTop >= layout.m_paneBottom) continue;
            if (!GetViewRange(pane, pane.GetItemCount(), layout) || m_paneMax < m_paneMin) continue;
            layout.m_pricePane = 0;
            // Decides whether this is a price pane, stopping at the first match. A real price item
            // also sets m_priceFlag, which the range lines need; a slot of kind 3 marks only the
            // layout.
            for (const PLOT_ITEM& it : pane.m_items) {
                if (IsPriceItem(it)) {
                    layout.m_pricePane = 1;
                    m_priceFlag = 1;
                    break;
                }
                if ((it.style == kPlotLine || it.style == kPlotFlatLine) && it.source1 >= 500 && s.rsSemi) {
                    const PLOT_SLOT* slot = m_data.GetSlot(tf, it.source1);
                    if (slot && slot->kind == 3) {
                        layout.m_pricePane = 1;
                        break;
                    }
                }
            }
            // The pixels per unit follow from the scale, so the order matters. A failure here ends
            // the whole view.
            if (!layout.CalcPriceScale(*this) || !layout.CalcPixelsPerUnit()) {
                ok = 0;
                break;
            }
            // Saved under the pane's index before the next pane replaces the live values.
            layout.SavePaneScale(i);
            // range lines of the "Vertical Lines" day counts
            if (s.verticalLinesHighLow && s.verticalLinesShow && m_priceFlag && !s.priceOnly && tf == TF_DAILY &&
                !s.verticalLineDays.empty()) {
                const Pen oldPen = dc.SelectPen(Pen::Solid(layout.m_color ? s.verticalLinesColor : kBlack));
                const float* hi = GetSeries(TF_DAILY, SLOT_HIGH);
                const float* lo = GetSeries(TF_DAILY, SLOT_LOW);
                const double w = layout.m_barWidth;
                for (int n : s.verticalLineDays) {
                    // Day counts longer than the visible range are skipped, as their first bar
                    // would lie outside the view.
                    if (n <= 0 || n > layout.m_lastBar - layout.m_firstBar + 1 || !hi || !lo) continue;
                    // The last bar is included: with m_lastBar at 199, a count of 20 starts at bar
                    // 180.
                    const int sb = layout.m_lastBar + 1 - n;
                    // Both ends are checked because the arrays are indexed directly below.
                    if (sb < 0 || layout.m_lastBar >= GetBarCount(TF_DAILY)) continue;
                    int x = layout.BarToX(sb);
                    // The line starts a little to the left of the bar's centre, so that it covers
                    // the left side of the first bar.
                    if (w > 4) x -= PixelTrunc(w * 0.25);
                    else if (w > 1) x -= PixelTrunc(w * 0.5);
                    float high = hi[sb], low = lo[sb];
                    for (int b = sb; b <= layout.m_lastBar; ++b) {
                        high = std::max(high, hi[b]);
                        // A later low at or near zero is passed over, so it cannot pull the line
                        // down to the bottom of the scale.
                        if (lo[b] > 0.0001f && lo[b] < low) low = lo[b];
                    }
                    int y = layout.PriceToYAuto(high);
                    dc.MoveTo(x, y);
                    dc.LineTo(layout.m_plotRight, y);
                    y = layout.PriceToYAuto(low);
                    dc.MoveTo(x, y);
                    dc.LineTo(layout.m_plotRight, y);
                }
                dc.SelectPen(oldPen);
            }
            if (!DrawPriceScale(dc, layout)) {
                ok = 0;
                break;
            }
            for (const PLOT_ITEM& it : pane.m_items) {
                // In price-only mode the other items are dropped from price panes; a pane not
                // marked as one still plots everything.
                if (s.priceOnly && layout.m_pricePane && !IsPriceItem(it)) continue;
                // Starts as success, so an unknown style or bands that are not available do not
                // stop the view.
                int r = 1;
                const COLORREF border = it.borderColor;
                switch (it.style) {
                case kPlotOhlc:
                    // Taken before the shadow code below shifts the pane, so the recorded bounds
                    // are the true ones.
                    RecordSnapshot(layout);
                    if (layout.m_candlesticks) {
                        r = DrawCandlesticks(dc, it.color, layout);
                    } else {
                        if (layout.m_color) {
                            const double w = layout.m_barWidth;
                            int dx, dy;
                            // Offset of the shadow, growing with the bar width: a width of 9 gives
                            // 4 across and 2 down, a width of 30 gives 6 and 3.
                            if (w < 12) {
                                dx = 1 + PixelTrunc(w / 3);
                                dy = std::min(dx, 2);
                            } else {
                                dx = 1 + PixelTrunc(w / 3) / 2;
                                dy = dx / 2;
                            }
                            const COLORREF c = it.color;
                            const int bright = (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3;
                            // A black shadow is drawn only behind bright bars on a background that
                            // is neither black nor white, and it is left out whenever SVG is being
                            // written.
                            if (c != 0 && c != RGB(0, 0, 128) && m_bkColor != 0 && m_bkColor != kWhite && bright > 130 &&
                                !m_svg) {
                                // The shadow is the same bars drawn in black with the layout
                                // moved. The shifts must be undone exactly, because the real bars
                                // and later items use the same fields.
                                layout.m_plotLeft += dx;
                                layout.m_plotRight += dx;
                                layout.m_plotTop += dy;
                                layout.m_paneTop += dy;
                                layout.m_paneBottom += dy;
                                // Colour coding is off here so that the shadow stays black
                                // throughout.
                                DrawOhlcBars(dc, kBlack, layout, 0);
                                layout.m_plotLeft -= dx;
                                layout.m_plotRight -= dx;
                                layout.m_plotTop -= dy;
                                layout.m_paneTop -= dy;
                                layout.m_paneBottom -= dy;
                            }
                        }
                        r = DrawOhlcBars(dc, it.color, layout, colourCode);
                    }
                    break;
                case kPlotLine: {
                    if (it.source1 == 0) RecordSnapshot(layout);
                    // Only sources from 500 upwards have a slot; for the others the null pointer
                    // leads to the plain line below.
                    const PLOT_SLOT* slot = it.source1 >= 500 ? m_data.GetSlot(tf, it.source1) : nullptr;
                    // Kind 41 is drawn as three lines and kind 53 as two. If the extra data is
                    // empty, the slot is drawn as a single line instead.
                    if (slot && slot->kind == 41 && !slot->line2.empty() && !slot->line3.empty()) {
                        DrawLine(dc, slot->Values(), it.color, 0, it.width, layout, 0, 0);
                        DrawLine(dc, slot->line2.data(), it.color, 0, it.width, layout, 0, 0);
                        r = DrawLine(dc, slot->line3.data(), it.color, 0, it.width, layout, 0, 0);
                    } else if (slot && slot->kind == 53 && !slot->line2.empty()) {
                        DrawLine(dc, slot->Values(), it.color, 0, it.width, layout, 0, 0);
                        r = DrawLine(dc, slot->line2.data(), it.color, 0, it.width, layout, 0, 0);
                    } else {
                        r = DrawSourceLine(dc, it.source1, it.color, 0, it.width, layout, slot && slot->kind == 3,
                                           slot && slot->kind == 4);
                    }
                    break;
                }
                case kPlotBars:
                    r = DrawHistogram(dc, it.source1, it.color, it.negColor, border, it.penStyle, layout, 0);
                    break;
                case kPlotDeparture:
                    r = DrawDeparture(dc, it.source1, it.color, it.negColor, border, it.penStyle, layout, it.source2 == 1);
                    break;
                case kPlotTradingBands:
                    // The bands are drawn only for daily bars and once computed; in other views
                    // the item is left out without an error.
                    if (tf == TF_DAILY && m_data.m_bandsComputed) {
                        DrawSourceLine(dc, SLOT_UPPER_BAND, it.color, 0, it.width, layout, 0, 0);
                        DrawSourceLine(dc, SLOT_LOWER_BAND, it.color, 0, it.width, layout, 0, 0);
                        if (layout.m_color && s.GetChartOption(12)) DrawBandExtras(dc, it.color, layout);
                    }
                    break;
                case kPlotHashLine:
                    r = DrawHashLine(dc, it.level, it.color, it.penStyle, it.width, layout);
                    break;
                case kPlotFlatLine:
                    if (it.source1 == 0) RecordSnapshot(layout);
                    r = DrawFlatLine(dc, it.source1, it.color, 0, it.width, layout);
                    break;
                case kPlotPoint:
                    r = DrawPoints(dc, it.source1, it.color, layout);
                    break;
                case kPlotDirectionalBars:
                    // Shares the histogram code with kPlotBars; only the last argument differs.
                    r = DrawHistogram(dc, it.source1, it.color, it.negColor, border, it.penStyle, layout, 1);
                    break;
                default:
                    break;
                }
                if (!r) {
                    ok = 0;
                    break;
                }
            }
        }
    }

    // web address under the heading
    layout.m_webRect = Rect{};
    const std::string& web = m_data.m_webAddress;
    // The lowered copy serves only the comparison with "na"; the address is shown as it was
    // stored.
    std::string lower = web;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (s.GetChartOption(4) && layout.m_webShown && !s.priceOnly && !web.empty() && lower != "na") {
        const COLORREF fg = layout.m_color ? m_textColor : kBlack;
        const COLORREF bg = layout.m_color ? m_bkColor : kWhite;
        const COLORREF oldText = dc.SetTextColor(fg);
        const COLORREF oldBk = dc.SetBkColor(bg);
        const Pen oldPen = dc.SelectPen(Pen::Solid(fg));
        // Point and figure views place the address at the top of their grid, other views at the
        // top of the plot.
        const int top = (layout.m_pointFigure ? layout.m_gridRect.top : layout.m_plotTop) + 2;
        Rect r{layout.m_plotLeft, top, layout.m_plotLeft, top};
        // With DT_CALCRECT nothing is drawn; the empty rectangle grows to fit the text and is then
        // cut to the plot before the real output.
        dc.DrawText(web, r, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
        r.right = std::min(r.right, layout.m_plotRight);
        r.bottom = std::min(r.bottom, layout.m_plotBottom);
        dc.DrawText(web, r, DT_SINGLELINE | DT_NOPREFIX);
        // Underlines the address on the last pixel row inside the rectangle, whose bottom edge is
        // exclusive.
        dc.MoveTo(r.left, r.bottom - 1);
        dc.LineTo(r.right, r.bottom - 1);
        layout.m_webRect = r;
        dc.SelectPen(oldPen);
        dc.SetBkColor(oldBk);
        dc.SetTextColor(oldText);
    }
    restore();
    return ok;
}
