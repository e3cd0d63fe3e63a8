// Records made by the chart view's mouse tools: trendlines and user stops,
// parallel pairs, shape markups and stop/loss lines, from screen points.
#include "chartwnd/ChartRecordsShared.h"
#include "chartwnd/ChartToolOps.h"

#include "shell/KestroConfig.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartServices.h"
#include "chartwnd/ChartViewCore.h"
#include "chartwnd/StopLossDlg.h"
#include "chartwnd/TrendlineDlg.h"
#include "chart/ChartSettings.h"
#include "data/KestroData.h"
#include "platform/base/Prompt.h"
#include "store/AnnotationCalls.h"

#include <algorithm>

using pv::gfx::Point;
using pv::gfx::Rect;

namespace {

// The repaint of a record's line: its bounding rectangle grown by 1 pixel.
void RepaintLine(CChartViewCore& view, const CTrendline& line) {
    Rect r;
    if (view.m_layout.GetRecordLineRect(&r, line, ChartOf(view))) view.PaintRect(GrowRect(r, 1));
}

// The record of a two-point line of the trendline tools (bar or point and
// figure view), without its kind-specific fields.
std::unique_ptr<CTrendline> LineRecord(CChartViewCore& view, int x1, int y1, int x2, int y2, int* secondBar) {
    // Screen points are turned into dates and prices, so the record no longer depends on the
    // scroll position or size of the view. m_scale tells how the prices were read: 0 on a linear
    // pane, 1 on a log pane, 2 on a point and figure view.
    const CChartLayout& L = view.m_layout;
    const CKestroChart& chart = ChartOf(view);
    auto line = std::make_unique<CTrendline>();
    line->m_symbol = SymbolOf(view);
    const int tf = L.m_timeFrame;
    if (L.m_pointFigure) {
        line->m_scale = 2;
        line->m_startDay = CKestroDay(L.PnFXToDate(x1));
        line->m_endDay = CKestroDay(L.PnFXToDate(x2));
        line->m_startPrice = static_cast<float>(L.PnFYToPrice(y1));
        line->m_endPrice = static_cast<float>(L.PnFYToPrice(y2));
        // A point and figure view has no bar to report here, and -1 keeps a caller's test against
        // the last bar from succeeding.
        if (secondBar) *secondBar = -1;
    } else {
        const int b1 = BarAtX(view, x1);
        const int b2 = BarAtX(view, x2);
        chart.GetBarDate(line->m_startDay, tf, b1);
        chart.GetBarDate(line->m_endDay, tf, b2);
        // Bar times are recorded only for time frames above 2, the same ones that get interval
        // kind 1 below.
        if (tf > 2) {
            line->m_startTime = static_cast<int16_t>(chart.GetBarTime(tf, b1));
            line->m_endTime = static_cast<int16_t>(chart.GetBarTime(tf, b2));
        }
        line->m_startPrice = static_cast<float>(PriceAtY(view, y1));
        line->m_endPrice = static_cast<float>(PriceAtY(view, y2));
        line->m_scale = L.IsPaneLogScale() ? 1 : 0;
        if (secondBar) *secondBar = b2;
    }
    line->m_access = g_config.m_trendlineCreateAccess;
    line->m_intervalKind = tf >= 3 ? 1 : 0;
    return line;
}

// Keeps the dialog's access as the "Trendline Create Access" setting.
void KeepCreateAccess(int access) {
    // An unchanged access writes nothing to the settings. A changed one also becomes the starting
    // access of the next line, through LineRecord.
    if (access == g_config.m_trendlineCreateAccess) return;
    g_config.m_trendlineCreateAccess = access;
    g_config.WriteProfileInt("Settings", "Trendline Create Access", access);
}

// Copies the Add Trendline dialog's values into a line.
void TakeDialogValues(CTrendline& line, const CAddTrendDlg& dlg) {
    // A negative alert mode, meaning no selection, is stored as style 0. Colour 0 in a record
    // stands for the automatic colour, so the dialog's own colour is dropped when that is chosen.
    line.m_style = static_cast<int16_t>(dlg.m_alertMode < 0 ? 0 : dlg.m_alertMode);
    line.m_colour = dlg.m_autoColour ? 0 : static_cast<int>(dlg.m_colour);
    line.m_extend = dlg.m_extend;
    line.m_note = dlg.m_note;
    line.m_bold = dlg.m_bold;
    line.m_access = dlg.m_access;
}

// The reverse of TakeDialogValues: a line with colour 0 opens with automatic ticked and white as
// the colour on offer.
void FillTrendDialog(CAddTrendDlg& dlg, const CTrendline& line) {
    dlg.m_alertMode = line.m_style;
    dlg.m_bold = line.m_bold;
    dlg.m_autoColour = line.m_colour == 0 ? 1 : 0;
    dlg.m_colour = line.m_colour == 0 ? pv::gfx::RGB(255, 255, 255) : static_cast<COLORREF>(line.m_colour);
    dlg.m_extend = line.m_extend;
    dlg.m_access = line.m_access;
}

// Runs the Add Trendline dialog over pending lines (drawn while it is open).
// The pending lines show as XOR lines on the view's buffer while the dialog
// is open; drawing them again afterwards takes them away.
bool RunTrendDialog(CChartViewCore& view, CAddTrendDlg& dlg, std::unique_ptr<CTrendline>* lines, int count) {
    // The lines are parked in the view's record state while the dialog is open and moved back
    // afterwards, also on Cancel, so the caller owns them again in either case. The arrays here
    // hold two lines, so count must not exceed 2.
    CHART_RECORD_STATE& st = RecordState(view);
    Point ends[2][2];
    bool shown[2] = {false, false};
    for (int i = 0; i < count; ++i) {
        st.pending[i] = std::move(lines[i]);
        shown[i] = view.m_layout.GetRecordPoints(&ends[i][0], &ends[i][1], *st.pending[i], ChartOf(view), false);
        if (shown[i]) view.DrawRubberLine(ends[i][0].x, ends[i][0].y, ends[i][1].x, ends[i][1].y);
    }
    const bool ok = dlg.DoModal() == pv::IDOK;
    // The saved end points are used again, since an XOR line disappears only when exactly the same
    // pixels are drawn a second time. Lines that had no points were not drawn and are skipped.
    for (int i = 0; i < count; ++i) {
        if (shown[i]) view.DrawRubberLine(ends[i][0].x, ends[i][0].y, ends[i][1].x, ends[i][1].y);
        lines[i] = std::move(st.pending[i]);
    }
    return ok;
}

// Reloads the chart's trendlines from the server (after a user stop).
void ReloadTrendlines(CChartViewCore& view) {
    CKestroChart& chart = ChartOf(view);
    CKestroServer* server = ServerOf(chart);
    // Tested before the list is cleared, so without a server the chart keeps the trendlines it
    // has.
    if (!server) return;
    chart.m_data.m_trendlines.clear();
    LoadTrendlines(*server, chart.m_symbol, &chart.m_data.m_trendlines, chart.m_securityId, false);
}

} // namespace

bool KeepTrendlineLocally(CChartViewCore& view, std::unique_ptr<CTrendline>& line) {
    // The local store must get the line first, because the move below leaves the caller's pointer
    // null. The line joins the chart whether or not the store took it; the result only tells
    // which.
    const bool local = g_pLocalData && g_pLocalData->AppendTrendline(line.get());
    ChartOf(view).m_data.m_trendlines.push_back(std::move(line));
    return local;
}

bool StoreTrendline(CChartViewCore& view, std::unique_ptr<CTrendline>& line) {
    // False from this method means that the server refused the line, not that the line is lost. In
    // both outcomes the caller must not use its pointer again without testing it.
    if (ChartOf(view).AddTrendline(line)) return true;
    // The server refused it: the user's line is kept in the local trendline
    // store (the trendline upload sends it later) and stays on the chart.
    const bool local = KeepTrendlineLocally(view, line);
    pv::MessageBox(local ? "Unable to save the trendline on the server; it is kept in the local trendline store"
                         : "Unable to save the trendline on the server; it stays on this chart only",
                   pv::MB_ICONEXCLAMATION);
    return false;
}

int AddTrendlineFromPoints(CChartViewCore& view, int x1, int y1, int x2, int y2, bool userStop, bool oneShot) {
    const CChartLayout& L = view.m_layout;
    CKestroChart& chart = ChartOf(view);
    int b2 = 0;
    std::unique_ptr<CTrendline> line = LineRecord(view, x1, y1, x2, y2, &b2);
    if (L.m_pointFigure) return 1;  // no trendlines on a point and figure view
    const int b1 = BarAtX(view, x1);
    // A line drawn up to the last bar or beyond is extended, and a user stop is extended wherever
    // it ends.
    line->m_extend = b2 >= L.m_lastBar || userStop ? 1 : 0;
    line->m_refClose = chart.GetLastClose();
    if (const int last = chart.GetLastDate()) line->m_createdDay = CKestroDay(last);
    if (userStop) line->m_style = 2;  // "While Violated"

    // The style is set before this point because FillTrendDialog copies it into the dialog as the
    // alert mode.
    if (g_chartSettings.GetChartOption(8) || oneShot) {
        CAddTrendDlg dlg;
        FillTrendDialog(dlg, *line);
        dlg.m_bold = userStop ? 1 : 0;
        // Only a horizontal line has a single price that the dialog can offer for editing. It gets
        // the low and high over the line's bars, and the low, high and close of its first bar, as
        // price points.
        if (y1 == y2) {
            const int tf = L.m_timeFrame;
            float high = 0, low = 0, unused = 0;
            chart.GetRangeHighLow(tf, kToolKeyLow, b1, b2, &unused, &low);
            chart.GetRangeHighLow(tf, kToolKeyHigh, b1, b2, &high, &unused);
            dlg.m_pricePointsGiven = 1;
            dlg.m_lowRange = low;
            dlg.m_highRange = high;
            chart.m_data.GetValue(tf, kToolKeyLow, b1, &dlg.m_lowPoint);
            chart.m_data.GetValue(tf, kToolKeyHigh, b1, &dlg.m_highPoint);
            chart.m_data.GetValue(tf, kToolKeyClose, b1, &dlg.m_lastPoint);
            dlg.m_linePrice = line->m_startPrice;
        }
        // Cancel drops the pending line and still returns 1; neither the line nor the access
        // setting is stored.
        if (!RunTrendDialog(view, dlg, &line, 1)) return 1;
        TakeDialogValues(*line, dlg);
        KeepCreateAccess(dlg.m_access);
        // Both ends take the new price, so the line stays horizontal.
        if (dlg.m_pricePointsGiven && dlg.m_priceChanged) line->m_startPrice = line->m_endPrice = dlg.m_linePrice;
    } else if (userStop) {
        line->m_bold = 1;
    }
    // Reloads only after the server accepted the stop. A refused line may exist nowhere but in the
    // chart's list, which the reload would clear.
    if (StoreTrendline(view, line) && userStop) ReloadTrendlines(view);
    RedrawCharts(view);
    return 1;
}

int AddParallelPair(CChartViewCore& view, const TOOL_LINE& base, const TOOL_LINE& copy, bool markup) {
    const CChartLayout& L = view.m_layout;
    std::unique_ptr<CTrendline> lines[2];
    const TOOL_LINE* from[2] = {&base, &copy};
    for (int i = 0; i < 2; ++i) {
        int b2 = -1;
        lines[i] = LineRecord(view, from[i]->x1, from[i]->y1, from[i]->x2, from[i]->y2, &b2);
        // Each line is judged by its own end bar: with the last bar at 200, one ending at 200 is
        // extended and its copy ending at 195 is not.
        if (!L.m_pointFigure) lines[i]->m_extend = b2 >= L.m_lastBar ? 1 : 0;
    }
    if (markup) {
        CKestroChart& chart = ChartOf(view);
        const int owner = OwnerIdOf(chart);
        for (auto& line : lines) {
            // In a markup the style is the shape, and 4 is the line, as in MarkupStyleOfMode.
            line->m_style = 4;
            line->m_owner = owner;
        }
        const bool shown = g_chartSettings.showMarkup != 0;
        for (auto& line : lines) {
            chart.m_markups.push_back(std::move(line));
            // Repainted through the chart's list, because the local pointer is empty after the
            // move.
            if (shown) RepaintLine(view, *chart.m_markups.back());
        }
        // Markups were hidden, so they are switched on once, after both lines are in the list.
        if (!shown) SwitchMarkupsOn(view);
        return 1;
    }
    if (L.m_pointFigure) return 1;
    if (g_chartSettings.GetChartOption(8)) {
        CAddTrendDlg dlg;
        // The dialog starts from the first line, and its values then go to both, including extend,
        // which replaces what the loop above worked out for each line.
        FillTrendDialog(dlg, *lines[0]);
        if (!RunTrendDialog(view, dlg, lines, 2)) return 1;
        for (auto& line : lines) TakeDialogValues(*line, dlg);
        KeepCreateAccess(dlg.m_access);
    }
    // The second line goes only with the first: a first line the server
    // refuses keeps both on this machine.
    if (StoreTrendline(view, lines[0])) StoreTrendline(view, lines[1]);
    else KeepTrendlineLocally(view, lines[1]);
    RedrawCharts(view);
    return 1;
}

// Turns a screen box into the markup's dates and prices. The top gives the start price and the
// bottom the end price, but the order is not checked: arcs and two-point shapes pass their points
// as dragged.
void FillMarkupPlace(CChartViewCore& view, CTrendline& markup, int left, int top, int right, int bottom) {
    const CChartLayout& L = view.m_layout;
    const CKestroChart& chart = ChartOf(view);
    if (L.m_pointFigure) {
        markup.m_scale = 2;
        markup.m_startDay = CKestroDay(L.PnFXToDate(left));
        markup.m_endDay = CKestroDay(L.PnFXToDate(right));
        markup.m_startPrice = static_cast<float>(L.PnFYToPrice(top));
        markup.m_endPrice = static_cast<float>(L.PnFYToPrice(bottom));
        return;
    }
    const int tf = L.m_timeFrame;
    const int b1 = BarAtX(view, left);
    const int b2 = BarAtX(view, right);
    chart.GetBarDate(markup.m_startDay, tf, b1);
    chart.GetBarDate(markup.m_endDay, tf, b2);
    // Zeroed first, so a markup on time frame 2 or below carries no times from an earlier place.
    markup.m_startTime = markup.m_endTime = 0;
    if (tf > 2) {
        markup.m_startTime = static_cast<int16_t>(chart.GetBarTime(tf, b1));
        markup.m_endTime = static_cast<int16_t>(chart.GetBarTime(tf, b2));
    }
    markup.m_startPrice = static_cast<float>(PriceAtY(view, top));
    markup.m_endPrice = static_cast<float>(PriceAtY(view, bottom));
}

// The new markup has no place yet, so FillMarkupPlace must follow before it is shown. Its interval
// kind 2 differs from the 0 and 1 that LineRecord gives.
std::unique_ptr<CTrendline> NewMarkup(CChartViewCore& view, int style) {
    auto markup = std::make_unique<CTrendline>();
    markup->m_symbol = SymbolOf(view);
    markup->m_intervalKind = 2;
    markup->m_style = static_cast<int16_t>(style);
    markup->m_category = 9;
    markup->m_timeFrame = view.m_layout.m_timeFrame;
    markup->m_owner = OwnerIdOf(ChartOf(view));
    return markup;
}

// Mode and style numbers do not run in step, so modes must be translated here. Style 0 means that
// the mode makes no markup, and AddMarkupFromRect then returns -1.
int MarkupStyleOfMode(int mode) {
    switch (mode) {
    case 12: return 1;  // rounded rectangle
    case 13: return 2;  // ellipse
    case 14: return 3;  // rectangle
    case 15: return 4;  // line
    case 18: return 5;  // arrow
    case 19: return 7;  // arc
    default: return 0;
    }
}

// Returns the index of the new markup in the chart's list, or -1 when nothing was made.
int AddMarkupFromRect(CChartViewCore& view, int mode, const Rect& rubber, Point p1, Point p2) {
    const int style = MarkupStyleOfMode(mode);
    if (!style) return -1;
    const bool twoPoints = style == 4 || style == 5;
    // a rectangle, ellipse or arc of 2 pixels or less makes nothing
    if ((style == 2 || style == 3 || style == 7) && (rubber.Width() <= 2 || rubber.Height() <= 2)) return -1;
    const CChartLayout& L = view.m_layout;
    CKestroChart& chart = ChartOf(view);
    std::unique_ptr<CTrendline> markup = NewMarkup(view, style);
    Rect box = rubber;
    if (twoPoints) {
        FillMarkupPlace(view, *markup, p1.x, p1.y, p2.x, p2.y);
    } else if (style == 7) {
        // An arc keeps the box the user dragged (the rubber figure is the
        // whole ellipse, twice as deep): its start price is the chord at the
        // press, its end price the bulge at the release, up or down.
        if (!L.m_pointFigure) {
            box.left = std::min(box.left, L.BarToX(BarAtX(view, box.left)));
            box.right = std::max(box.right, L.BarToX(BarAtX(view, box.right)));
        }
        FillMarkupPlace(view, *markup, box.left, p1.y, box.right, p2.y);
        box.top = std::min(p1.y, p2.y);
        box.bottom = std::max(p1.y, p2.y);
    } else if (L.m_pointFigure) {
        FillMarkupPlace(view, *markup, box.left, box.top, box.right, box.bottom);
    } else {
        // widened to the centres of the bars under its edges
        box.left = std::min(box.left, L.BarToX(BarAtX(view, box.left)));
        // Taking the maximum means that an edge moves outward or stays. With a bar centred at 110,
        // a right edge at 107 goes to 110, while one at 113 stays.
        box.right = std::max(box.right, L.BarToX(BarAtX(view, box.right)));
        FillMarkupPlace(view, *markup, box.left, box.top, box.right, box.bottom);
    }
    chart.m_markups.push_back(std::move(markup));
    const int index = static_cast<int>(chart.m_markups.size()) - 1;
    // Refers to the record itself, since the local pointer was emptied by the move into the list.
    const CTrendline& made = *chart.m_markups.back();
    if (!g_chartSettings.showMarkup) {
        SwitchMarkupsOn(view);
        return index;
    }
    if (twoPoints) {
        Rect r{std::min(p1.x, p2.x), std::min(p1.y, p2.y), std::max(p1.x, p2.x), std::max(p1.y, p2.y)};
        // A level or upright line has a rectangle with no height or width, which would repaint
        // nothing. A line from (10,50) to (90,50) gets rows 49 to 51 here, and GrowRect then adds
        // a pixel on each side.
        if (r.Height() <= 2) r.top -= 1, r.bottom += 1;
        if (r.Width() <= 2) r.left -= 1, r.right += 1;
        view.PaintRect(GrowRect(r, 1));
        // An arrow's head reaches outside the line's own rectangle, so the area around its end
        // point is repainted too.
        if (style == 5) view.PaintRect({p2.x - 20, p2.y - 20, p2.x + 20, p2.y + 20});
    } else {
        // Two areas are needed: the first removes the rubber figure, the second covers the
        // finished shape, which can be larger after its edges were widened to the bars.
        view.PaintRect(GrowRect(rubber, 1));
        Rect r;
        if (L.GetRecordRect(&r, made, chart)) view.PaintRect(GrowRect(r, 1));
    }
    return index;
}

bool AddStopLossFromSpan(CChartViewCore& view, int x1, int x2) {
    const CChartLayout& L = view.m_layout;
    CKestroChart& chart = ChartOf(view);
    // The span may be dragged in either direction, so the ends are put in order first.
    const int left = std::min(x1, x2), right = std::max(x1, x2);
    CStopLossDlg v;
    v.m_percent = g_config.m_stopLossPct;
    v.m_save = g_config.m_stopLossSave;
    v.m_extend = L.XToBar(right) >= L.m_lastBar ? 1 : 0;
    if (v.DoModal() != pv::IDOK) return false;

    const int tf = L.m_timeFrame;
    auto line = std::make_unique<CTrendline>();
    line->m_symbol = SymbolOf(view);
    const int b1 = BarAtX(view, left);
    int b2 = BarAtX(view, right);
    // The dialog's answer counts, not the preset: with extend chosen, the line ends at the last
    // bar even if the drag stopped earlier.
    if (v.m_extend) {
        line->m_extend = 1;
        b2 = L.m_lastBar;
    }
    chart.GetBarDate(line->m_startDay, tf, b1);
    chart.GetBarDate(line->m_endDay, tf, b2);
    line->m_refClose = chart.GetLastClose();
    if (const int last = chart.GetLastDate()) line->m_createdDay = CKestroDay(last);
    // A stop/loss line keeps its percentage in the start price. Below 1 it becomes 20, so an entry
    // of 0 stores 20 in the line and, if it differs, in the setting.
    line->m_startPrice = static_cast<float>(v.m_percent < 1 ? 20 : v.m_percent);
    const int percent = static_cast<int>(line->m_startPrice);
    if (percent != g_config.m_stopLossPct) {
        g_config.m_stopLossPct = percent;
        g_config.WriteProfileInt("Settings", "Stoploss Pct", percent);
    }
    if (v.m_save != g_config.m_stopLossSave) {
        g_config.m_stopLossSave = v.m_save;
        g_config.WriteProfileInt("Settings", "Stoploss Save", v.m_save);
    }
    chart.m_stopLosses.push_back(std::move(line));
    CTrendline* kept = chart.m_stopLosses.back().get();
    // A line that reaches the last bar is repainted up to the plot's right edge, past the point
    // where the drag ended.
    const int repaintRight = b2 >= L.m_lastBar ? L.m_plotRight : right;
    view.PaintRect({left, L.m_plotTop, repaintRight + 1, L.m_plotBottom + 1});
    // A failed save brings up a message, but the line stays on the chart and the result is still
    // true; false means that the dialog was cancelled.
    if (v.m_save) {
        CKestroServer* server = ServerOf(chart);
        if (!server || SaveTrendline(*server, kept, true) != 0)
            pv::MessageBox("Unable to Save Stop/Loss Line to Data Server", pv::MB_ICONEXCLAMATION);
    }
    return true;
}
