/*
 * Turns mouse presses, moves and releases over a chart into rubber figures, hover tips and
 * finished tool results. The press, move and release switches share the tool mode held in
 * g_config, while armed, drawn and on flags say which figure is in progress. Figures are XORed
 * into the view's buffer canvas and gather a dirty rectangle that Flush sends to the screen, so a
 * figure must be taken off with the coordinates it was drawn with. Finished figures leave through
 * the m_out callbacks, which the constructor connects to the chart operations and the main frame's
 * services.
 */
#include "chartwnd/ChartTools.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "chart/ChartSettings.h"
#include "chart/KestroChart.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartServices.h"
#include "chartwnd/ChartToolOps.h"
#include "chartwnd/ChartViewCore.h"
#include "data/KestroBlock.h"
#include "series/ChartMacro.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

using pv::gfx::COLORREF;
using pv::gfx::Point;
using pv::gfx::Rect;

namespace {

// The right and bottom edges are outside, so touching rectangles never both claim a point and an
// empty one holds nothing: with left 10 and right 20, x 19 is in and x 20 is out.
bool Contains(const Rect& r, Point p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }


// Names of the base source keys as the indicator tips show them.
const char* const kSourceNames[12] = {"Close", "Open", "High", "Low", "Volume", "Upper Band",
                                      "Lower Band", "", "", "", "", "RS Rank"};

} // namespace

// Takes the text between the first '{' and the next '}' after it: "Report {abc} here" gives "abc".
// Without braces, with an unclosed one or with "{}", the whole text is the target.
std::string ChartLinkTarget(const std::string& text) {
    const size_t open = text.find('{');
    if (open != std::string::npos) {
        const size_t close = text.find('}', open + 1);
        if (close != std::string::npos && close > open + 1) return text.substr(open + 1, close - open - 1);
    }
    return text;
}

std::string ChartSafeUrl(const std::string& text) {
    // The casts to unsigned char matter: isspace and tolower are undefined for negative values,
    // which a plain char can hold for bytes above 127.
    size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    std::string url = text.substr(b, e - b);
    if (url.empty()) return {};
    // The ends are trimmed already, so this refuses blanks, control characters and DEL inside the
    // address. Bytes above 127 pass.
    for (unsigned char c : url)
        if (c <= 32 || c == 127) return {};
    // Lowers the address's character but not the prefix's, so prefixes have to be given in lower
    // case.
    auto startsWith = [&url](const char* prefix) {
        const size_t n = std::char_traits<char>::length(prefix);
        if (url.size() < n) return false;
        for (size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        return true;
    };
    size_t host = 0;
    if (startsWith("http://")) host = 7;
    else if (startsWith("https://")) host = 8;
    else if (startsWith("www.")) {
        // After the scheme is put in front, index 7 is the first "w", so the host check works the
        // same for this form.
        url = "http://" + url;
        host = 7;
    } else {
        return {};
    }
    // a host must follow the scheme
    if (host >= url.size() || url[host] == '/' || url[host] == ':' || url[host] == '?' || url[host] == '#')
        return {};
    return url;
}

CChartTools::CChartTools(CChartViewCore& view) : m_view(view) {
    // Counts up over all views, so each tools object gets its own id, from 1 on. The application
    // keeps this id with the quote position, which lets RefreshDataWindow tell whether this view
    // was the last to feed.
    static int lastOwnerId = 0;
    m_popupOwnerId = ++lastOwnerId;
    // The data window and the "Chart Quote" bar go through the main frame.
    m_out.popupQuote = [](Point, int kind, const CHART_BAR_VALUES& values) {
        // The hook is tested at each call and not when the callback is installed, so the main
        // frame may fill its services after the view is made. The final 1 asks for the feed only
        // while the bar is shown.
        if (g_chartServices.setPopupData) g_chartServices.setPopupData(kind, &values, 1);
    };
    m_out.showChartQuote = [](bool show) {
        if (g_chartServices.showChartQuote) g_chartServices.showChartQuote(show);
    };
    m_out.isChartQuoteVisible = [] {
        // A missing hook counts as "not visible", so ArmPopup still arms.
        return g_chartServices.isChartQuoteVisible && g_chartServices.isChartQuoteVisible();
    };
    m_out.moveChartQuote = [](Point screen) {
        if (g_chartServices.moveChartQuote) g_chartServices.moveChartQuote(screen.x, screen.y);
    };
    InstallOutcomes();
}

// What the finished figures do: the view's record, zoom and measurement
// operations (chartwnd/ChartToolOps.h).
void CChartTools::InstallOutcomes() {
    // The callbacks below capture this object or the view by reference, so they must not be called
    // after either is gone.
    CChartViewCore& view = m_view;
    // The one-shot line of "Add Trend&line" always asks the Add Trendline dialog.
    m_out.addTrendline = [this](int x1, int y1, int x2, int y2, bool userStop) {
        // m_oneShot is read when the line is finished, not when the callback is installed.
        // ReleaseByMode therefore clears the flag after this call, not before.
        AddTrendlineFromPoints(m_view, x1, y1, x2, y2, userStop, m_oneShot);
    };
    m_out.addParallelPair = [this](bool markup) {
        // Both lines are read at call time in client coordinates: FixBaseLine fills them and
        // MoveByMode shifts the copy until the second press.
        AddParallelPair(m_view, TOOL_LINE{m_base[0], m_base[1], m_base[2], m_base[3]},
                        TOOL_LINE{m_copy[0], m_copy[1], m_copy[2], m_copy[3]}, markup);
    };
    m_out.addMarkup = [&view](int mode, const Rect& box, Point a, Point b) { AddMarkupFromRect(view, mode, box, a, b); };
    m_out.beginTextBox = [this](const Rect& box) {
        // With a host the window opens its edit control; without one the record operation opens
        // the editor state directly.
        if (m_host) m_host->OpenMarkupEditor(box);
        else OpenMarkupTextEditor(m_view, box);
    };
    m_out.stopLoss = [&view](int x1, int x2) { return AddStopLossFromSpan(view, x1, x2); };
    m_out.zoomIn = [this] {
        // The zoom works round the view's context point, so the press point has to be stored there
        // first.
        m_view.m_contextPoint = m_context;
        OnZoomIn(m_view);
        // A zoom changes the bars shown, and with them whether the range can be dragged, so the
        // drag flag and cursor are worked out again.
        UpdateDragCursor();
    };
    m_out.zoomOut = [this] {
        m_view.m_contextPoint = m_context;
        ZoomOutAtPoint(m_view);
        UpdateDragCursor();
    };
    m_out.zoomToSpan = [this](int x1, int x2) {
        ZoomToSelection(m_view, x1, x2);
        UpdateDragCursor();
    };
    m_out.areaStats = [&view](const Rect& area, Point, bool first) {
        // MoveByMode has already put the corners in order, so left and top are the smaller values.
        // The first flag is true for the first frame drawn in a drag, which is when the statistics
        // window is shown.
        ShowAreaStats(view, area.left, area.top, area.right, area.bottom, first);
    };
    m_out.gannDays = [this](Point p) {
        m_view.m_contextPoint = p;
        // The days come from the client x, while the mini table is placed by a screen point.
        // Without a host the client point stands for both.
        ProjectGannDays(m_view, p.x, m_host ? m_host->ClientToScreen(p) : p);
    };
    m_out.editorPress = [this](Point p) { return TrackerPress(p); };
    m_out.closeEditor = [this] {
        if (m_host) m_host->CloseMarkupEditor();
        else CancelMarkupTextEdit(m_view);
    };
}

CKestroChart& CChartTools::Chart() const { return m_view.GetDocument()->m_chart; }
bool CChartTools::IsPnF() const { return m_view.m_layout.m_pointFigure != 0; }
int CChartTools::TimeFrame() const { return m_view.m_layout.m_timeFrame; }
int CChartTools::Mode() const { return g_config.GetChartTool(); }

// The largest x a rubber line may reach: the grid's right edge on a point-and-figure chart, the
// plot's right edge otherwise.
int CChartTools::RightLimit() const {
    return IsPnF() ? m_view.m_layout.m_gridRect.right : m_view.m_layout.m_plotRight;
}

// Every change of tool ends the one-shot trendline, so SetOneShotTrendline has to set its flag
// after calling this. The mode goes to g_config and not to a member, so it is shared by whatever
// reads that setting.
void CChartTools::SetTool(int mode) {
    m_oneShot = false;
    g_config.SetChartTool(mode);
    // The height remembered by the repeating horizontal line has a meaning in mode 5 alone.
    if (mode != 5) m_repeatY = 0;
    if (m_host) m_host->RefreshCursor();
}

// Choosing the tool that is already on turns it off, back to mode 0. Modes 9 and 10 also leave
// something on show, which is cleared here: the area window, and the Gann markers with their mini
// tables.
void CChartTools::ToggleTool(int mode, bool control) {
    const int current = Mode();
    if (current == mode) {
        SetTool(0);
        if (mode == 9 && g_chartServices.showChartArea) g_chartServices.showChartArea(0);
        if (mode == 10) {
            ClearGannDays(m_view);
            // The markers are part of the painted chart, so it has to be drawn again without them.
            m_view.Paint();
        }
        return;
    }
    SetTool(mode);
    // Control held while mode 5 is chosen turns repeat on; a press then places a line and keeps
    // the tool instead of going back to mode 0.
    if (mode == 5 && control) g_config.SetChartToolRepeat(1);
}

// Mode 23 is offered for time frames 0 to 2 alone; no other mode is restricted here.
bool CChartTools::IsToolEnabled(int mode) const { return mode != 23 || TimeFrame() <= 2; }

void CChartTools::SetOneShotTrendline() {
    SetTool(1);
    m_oneShot = true;
}

// Drops a mode-1 line in progress but leaves the tool on. EraseRubberLine does nothing when no
// line was drawn yet, so an armed press without movement is handled too.
void CChartTools::CancelTrendlineDraw() {
    if (Mode() != 1 || !m_lineArmed) return;
    ReleaseCapture();
    EraseRubberLine();
    m_lineArmed = m_lineDrawn = false;
    Flush();
}

// Returns false when the window cannot take the mouse. The figure is dropped then, because its
// moves and release might never arrive. Having no host counts as success.
bool CChartTools::CaptureForDrag(int mode) {
    if (!m_host || m_host->TakeCapture()) return true;
    DropFigure(mode);
    Flush();
    return false;
}

void CChartTools::ReleaseCapture() {
    if (m_host) m_host->ReleaseCapture();
}

// Sets the flag that PressLine needs to start a line and that picks the pencil cursors. On a
// point-and-figure chart just modes 15, 18, 19 and 22 qualify, and x alone is tested, against the
// grid with both edges included.
void CChartTools::ComputeInPlot(Point p, int mode) {
    const CChartLayout& l = m_view.m_layout;
    if (IsPnF()) {
        m_inPlot = (mode == 15 || mode == 18 || mode == 19 || mode == 22) && p.x >= l.m_gridRect.left &&
                   p.x <= l.m_gridRect.right;
    } else {
        m_inPlot = l.IsInPlotX(p);
    }
}

// ---------------------------------------------------------------------------
// Pop-up quote and data window feed

void CChartTools::ClosePopup() {
    // Remembered before the flags are cleared, because the bar may be hidden only when this pop-up
    // showed it. A bar the user opened stays.
    const bool shown = m_popupShown;
    if (m_popupArmed && m_host) m_host->StopPopupTimer();
    m_popupArmed = m_popupShown = false;
    if (shown && m_out.showChartQuote) m_out.showChartQuote(false);
}

// Starts the wait of 500 ms after which a held press shows the quote bar at the pointer. Presses
// left of the plot and on point-and-figure charts are ignored.
void CChartTools::ArmPopup(Point p) {
    const CChartLayout& l = m_view.m_layout;
    if (IsPnF() || p.x < l.m_plotLeft) return;
    // OnMouseMove limits x to the plot's right edge in the same way before it compares positions,
    // so a still pointer in the right margin does not close the pop-up.
    const Point at{std::min(p.x, l.m_plotRight), p.y};
    m_popupScreen = m_host ? m_host->ClientToScreen(at) : at;
    // A bar that is visible already is not armed, so the release will not hide it.
    if (m_out.isChartQuoteVisible && m_out.isChartQuoteVisible()) return;
    m_popupArmed = true;
    if (m_host) m_host->StartPopupTimer(500);
}

// Fires once for each arming, as the timer is stopped first. The bar is moved before it is shown,
// so it does not appear at its old place.
void CChartTools::OnPopupTimer() {
    if (m_host) m_host->StopPopupTimer();
    if (!m_popupArmed) return;
    if (m_out.moveChartQuote) m_out.moveChartQuote(m_popupScreen);
    if (m_out.showChartQuote) m_out.showChartQuote(true);
    m_popupShown = true;
}

// Sends the values of the bar under the pointer to the data window, with the time frame as the
// record kind. A point right of the plot reads the bar at the plot's right edge; one left of it
// feeds nothing.
void CChartTools::FeedDataWindow(Point p) {
    const CChartLayout& l = m_view.m_layout;
    if (p.x < l.m_plotLeft || IsPnF()) return;
    const int tf = TimeFrame();
    if (Chart().GetBarCount(tf) <= 0) return;
    CHART_BAR_VALUES values;
    Chart().GetBarValues(tf, l.XToBar(std::min(p.x, l.m_plotRight)), &values);
    m_feedPoint = p;
    // Remembered with this view's id, so a later RefreshDataWindow can feed the same place after
    // the data has changed.
    theApp.SetPopupQuote(m_popupOwnerId, p.x, p.y, tf);
    if (m_out.popupQuote) m_out.popupQuote(p, tf, values);
}

void CChartTools::RefreshDataWindow() {
    // only the view that fed the data window last feeds it again
    const CChartLayout& l = m_view.m_layout;
    int x = 0, y = 0;
    if (theApp.GetPopupQuotePos(m_popupOwnerId, &x, &y) && x >= l.m_plotLeft && x <= l.m_plotRight)
        FeedDataWindow(Point{x, y});
}

// ---------------------------------------------------------------------------
// Messages

void CChartTools::OnLButtonDown(Point p) {
    const int mode = Mode();
    // Has to come before PressByMode, as PressLine reads the flag it sets.
    ComputeInPlot(p, mode);
    if (m_popupArmed || m_popupShown) ClosePopup();
    // The markup editor is asked first. A press on its tracker is used up here; a press elsewhere
    // closes the editor, returns false and goes on to the tool.
    if (m_out.editorPress && m_out.editorPress(p)) return;
    if (m_webHovered) {
        OpenAddress(Chart().m_data.m_webAddress);
        return;
    }
    // Ids from 0 to 99 are annotations and ids from 100 are list-band items. A press on either
    // starts no tool, and just an annotation marked as a web link opens an address.
    if (m_tipShown) {
        if (m_hoveredId >= 0 && m_hoveredId < 100)
            if (const CAnnotation* a = Chart().GetAnnotation(m_hoveredId); a && a->m_webLink)
                OpenAddress(ChartLinkTarget(a->m_text));
        return;
    }
    // A press on a hovered trendline starts no figure.
    if (m_trendHovered) return;
    PressByMode(mode, p);
    Flush();
}

void CChartTools::OnLButtonUp(Point p) {
    ClosePopup();
    // Letting go of the tracker keeps the box where it was dragged; no tool gets this release.
    if (m_trackHit >= 0) {
        EndTracking(false);
        return;
    }
    ReleaseByMode(Mode(), p);
    Flush();
}

void CChartTools::OnMouseMove(Point p, bool leftDown) {
    const CChartLayout& l = m_view.m_layout;
    m_mouse = p;
    // While the editor box is dragged, its moves go nowhere else: no data feed, tool or hover.
    if (m_trackHit >= 0) {
        TrackerMove(p);
        Flush();
        return;
    }
    if (m_popupShown) {
        const Point at{std::min(p.x, l.m_plotRight), p.y};
        const Point screen = m_host ? m_host->ClientToScreen(at) : at;
        // The pop-up belongs to a still pointer, so the first change of its screen position closes
        // it.
        if (screen.x != m_popupScreen.x || screen.y != m_popupScreen.y) ClosePopup();
    }
    m_view.m_lastMouseX = p.x;
    FeedDataWindow(p);
    const int mode = Mode();
    ComputeInPlot(p, mode);
    // LeaveHover also returns true for the move that ends a hover, so neither a figure nor a new
    // hover starts before the next move. The search is skipped as well while a figure is busy, the
    // range is dragged or the horizontal line follows the pointer.
    if (!LeaveHover(p)) {
        const bool busy = MoveByMode(mode, p, leftDown);
        if (!busy && !m_dragging && !(!IsPnF() && (mode == 5 || mode == 24))) HoverSearch(p);
    }
    Flush();
}

// Returns true when there was something to cancel, so the caller can use the key for other things
// when it is false. A tracker drag is taken back to the box it began with.
bool CChartTools::OnEscape() {
    if (m_trackHit >= 0) {
        EndTracking(true);
        Flush();
        return true;
    }
    const int mode = Mode();
    // These flags cover the figures that can be under way: lines, shapes, a range drag, the fixed
    // base of a parallel pair and the horizontal line.
    if (!m_lineArmed && !m_shapeArmed && !m_dragging && !m_baseFixed && !m_horizontalOn) return false;
    DropFigure(mode);
    Flush();
    return true;
}

// Losing the mouse ends a tracker drag with the box left as moved, unlike Escape, which restores
// it. Any other figure in progress is dropped.
void CChartTools::OnCaptureLost() {
    if (m_trackHit >= 0) {
        EndTracking(false);
        return;
    }
    DropFigure(Mode());
    Flush();
}

void CChartTools::OnMouseLeave() {
    // a drag holds the pointer: its moves go on arriving outside the view
    if (m_trackHit >= 0 || (m_host && m_host->HasCapture())) return;
    // a point no hover holds and outside the plot
    const Point away{-32768, -32768};
    // No rectangle or hit test matches this point, so whichever hover is active ends.
    LeaveHover(away);
    const int mode = Mode();
    // The horizontal line follows the pointer without a pressed button or capture, so it has to be
    // taken off when the pointer leaves.
    if ((mode == 5 || mode == 24) && !IsPnF()) MoveHorizontal(mode, away);
    Flush();
}

// Takes off every figure in progress and returns to the idle state, leaving the tool chosen. Each
// figure is touched only when its flag says it is drawn, because XORing one that is not there
// would draw it.
void CChartTools::DropFigure(int mode) {
    if (m_dragging) {
        m_dragging = m_moved = false;
    }
    if (m_horizontalOn) DrawHorizontalRubber();
    m_horizontalOn = false;
    if (m_copyDrag) EraseRubberLine();
    m_copyDrag = false;
    if (m_baseFixed) {
        // Cleared before the repaint: painting draws the base line while this flag is set, so the
        // other order would bring it back.
        m_baseFixed = false;
        m_view.PaintRect(BaseLineRect());
    }
    // Line tools share the armed and drawn flags but not the way they draw, so the mode picks the
    // matching erase: crosshair arms, level lines or the single rubber line.
    if (m_lineArmed && m_lineDrawn) {
        if (mode == 11) DrawCrosshair();
        else if (mode == 7) DrawFibonacci(false);
        else EraseRubberLine();
    }
    if (m_shapeArmed && m_shapeDrawn) EraseShape();
    m_lineArmed = m_lineDrawn = m_shapeArmed = m_shapeDrawn = false;
    m_fibOn = false;
    ReleaseCapture();
    if (m_host) m_host->RefreshCursor();
}

// ---------------------------------------------------------------------------
// Press

void CChartTools::PressLine(Point p) {
    if (m_lineArmed) {
        m_lineArmed = m_lineDrawn = false;
        ReleaseCapture();
        return;
    }
    // A line has to begin inside the plot; where it ends is limited later by RightLimit.
    if (!m_inPlot) return;
    m_press = m_current = p;
    m_lineArmed = true;
    // Nothing is on the buffer yet. MoveLine sets this once the pointer has moved far enough, and
    // a release before that makes no record.
    m_lineDrawn = false;
    CaptureForDrag(Mode());
}

void CChartTools::PressShape(int mode, Point p) {
    m_press = m_current = p;
    m_shapeArmed = true;
    m_shapeDrawn = false;
    // DrawRubberRect and DrawRubberSpan do not set the shape themselves. Without this, a frame
    // drawn after an ellipse would be erased and repainted as an ellipse.
    m_rubberShape = mode;
    CaptureForDrag(mode);
}

void CChartTools::PressByMode(int mode, Point p) {
    // A reference, not a copy, so mode 3 below sees the range as it is after the zoom callback has
    // changed it.
    const CChartLayout& l = m_view.m_layout;
    // The markup tools of modes 12 to 16 and 18 to 21 work on time frames 0 to 2; on others their
    // press arms the quote pop-up instead.
    const bool barFrames = TimeFrame() <= 2;
    switch (mode) {
    case 1: PressLine(p); return;
    case 2:
        m_context = m_view.m_contextPoint = p;
        if (IsPnF()) return;
        if (m_out.zoomIn) m_out.zoomIn();
        // This is a difference of indexes: bars 100 to 119 give 19 and switch to the zoom-out
        // tool, while bars 100 to 120 give 20 and keep zooming in.
        if (m_view.m_layout.m_lastBar - m_view.m_layout.m_firstBar < 20) SetTool(3);
        return;
    case 3: {
        m_context = m_view.m_contextPoint = p;
        if (IsPnF()) return;
        if (m_out.zoomOut) m_out.zoomOut();
        const int tf = TimeFrame();
        // Once the range reaches from the earliest start to the last bar, there is nothing more to
        // show, so the tool turns back to zooming in.
        if (l.m_firstBar <= Chart().GetEarliestRangeStart(tf) && l.m_lastBar >= Chart().GetBarCount(tf) - 1)
            SetTool(2);
        return;
    }
    case 4:
    case 9:
    case 23:
        if (IsPnF()) return;
        PressShape(mode, p);
        return;
    case 5:
    case 24:
        // A press on a hovered indicator line places no horizontal line.
        if (IsPnF() || m_plotHovered) return;
        if (m_horizontalOn) DrawHorizontalRubber();
        m_horizontalOn = false;
        m_lineArmed = m_lineDrawn = false;
        if (p.x < l.m_plotRight) {
            // The rubber line is taken off on screen before the callback runs, as that may open a
            // dialog which would leave the old line visible behind it.
            Flush();
            // The line runs from the press to the plot's right edge at one height. Mode 24 makes
            // it a user stop.
            if (m_out.addTrendline) m_out.addTrendline(p.x, p.y, l.m_plotRight, p.y, mode == 24);
        }
        // With repeat on, the tool stays and the height is remembered, so that MoveHorizontal does
        // not draw a rubber line over the new line straight away. Otherwise one press ends the
        // tool.
        if (mode == 5 && g_config.GetChartToolRepeat()) m_repeatY = p.y;
        else SetTool(0);
        return;
    case 6:
    case 22:
        // These tools take two presses: the first starts the base line by dragging, and its
        // release fixes the line and shows a copy. The second press, with the base fixed, places
        // the copy and makes the pair.
        if (!m_baseFixed) {
            PressLine(p);
            return;
        }
        if (m_copyDrag) {
            EraseRubberLine();
            m_copyDrag = false;
        }
        // Cleared before the repaint below, which would otherwise draw the base line again. m_base
        // and m_copy keep their values for the callback.
        m_baseFixed = false;
        Flush();
        m_view.PaintRect(BaseLineRect());
        if (m_out.addParallelPair) m_out.addParallelPair(mode == 22);
        return;
    case 7:
        if (IsPnF()) return;
        m_fibOn = false;  // lines of an earlier drag stay until the next paint
        m_press = m_current = p;
        m_lineArmed = true;
        m_lineDrawn = false;
        CaptureForDrag(mode);
        return;
    case 10:
        // Gann days are worked out on time frame 0 alone; elsewhere the press acts as a quote
        // pop-up.
        if (IsPnF() || TimeFrame() != 0) {
            ArmPopup(p);
            return;
        }
        m_context = p;
        if (m_out.gannDays) m_out.gannDays(p);
        return;
    case 11:
        // The crosshair shows at once on the press, without the small movement the other figures
        // wait for.
        m_current = p;
        m_lineArmed = true;
        DrawCrosshair();
        m_lineDrawn = true;
        CaptureForDrag(mode);
        return;
    case 12:
    case 13:
    case 14:
    case 16:
    case 19:
        if (!barFrames) {
            ArmPopup(p);
            return;
        }
        PressShape(mode, p);
        return;
    case 15:
    case 18:
        if (!barFrames) {
            ArmPopup(p);
            return;
        }
        PressLine(p);
        return;
    case 20:
    case 21:
        if (!barFrames) {
            ArmPopup(p);
            return;
        }
        m_context = m_view.m_contextPoint = p;
        if (m_host) m_host->ShowMenu(mode == 20 ? kMarkupLetterMenu : kMarkupNumberMenu, p);
        return;
    case 8:
        ArmPopup(p);
        return;
    default:  // 0, 17
        // the cursor decides whether the range can be dragged (a range
        // changed by a load or a command counts)
        m_dragAllowed = !IsPnF() && (l.m_firstBar > 0 || l.m_lastBar < Chart().GetBarCount(TimeFrame()) - 1);
        // The range can be dragged just when some bars are out of view. With 500 bars, a range of
        // 400 to 499 can be dragged, while 0 to 499 cannot and the press arms the quote pop-up.
        if (!IsPnF() && !m_plotHovered && m_dragAllowed) {
            m_press = m_current = p;
            m_dragging = true;
            m_moved = false;
            // When the capture is refused, CaptureForDrag has already dropped the drag and
            // refreshed the cursor.
            if (CaptureForDrag(mode) && m_host) m_host->RefreshCursor();
        } else {
            ArmPopup(p);
        }
        return;
    }
}

// ---------------------------------------------------------------------------
// Move

bool CChartTools::MoveLine(Point p, int threshold) {
    // Draws nothing until the pointer is more than the threshold away in x or y. With a threshold
    // of 2, a move of 2 by 2 pixels is still a click, and 3 pixels one way start the line.
    const int right = RightLimit();
    if (!m_lineDrawn) {
        if (std::abs(p.x - m_press.x) <= threshold && std::abs(p.y - m_press.y) <= threshold) return true;
        m_lineDrawn = true;
        m_current = {std::min(p.x, right), p.y};
        DrawRubberLine(m_press.x, m_press.y, m_current.x, m_current.y, false);
        return true;
    }
    const Point to{std::min(p.x, right), p.y};
    // Takes off the line remembered from the previous move, then draws the new one. x stops at the
    // right limit; y is not limited.
    DrawRubberLine(m_press.x, m_press.y, to.x, to.y, true);
    m_current = to;
    return true;
}

void CChartTools::MoveHorizontal(int mode, Point p) {
    // Follows the pointer without a press. Each move takes the old line off and draws a new one,
    // and outside the plot none is left.
    const CChartLayout& l = m_view.m_layout;
    const bool inside = p.x >= l.m_plotLeft && p.x <= l.m_plotRight && p.y >= l.m_plotTop && p.y <= l.m_plotBottom;
    if (!inside) {
        if (m_horizontalOn) DrawHorizontalRubber();
        m_horizontalOn = false;
        m_lineArmed = m_lineDrawn = false;
        return;
    }
    if (m_horizontalOn) DrawHorizontalRubber();
    m_horizontalOn = false;
    m_lineArmed = true;
    // While the pointer stays at the height of the line just placed, no rubber line is drawn,
    // since XOR would disturb the new line. The first other height forgets the remembered one, and
    // zero means that none is remembered.
    if (mode == 5 && g_config.GetChartToolRepeat() && m_repeatY) {
        if (p.y == m_repeatY) {
            m_lineDrawn = false;
            return;
        }
        m_repeatY = 0;
    }
    m_current = p;
    DrawHorizontalRubber();
    m_lineDrawn = true;
}

// Returns true when the move belonged to a figure in progress, even one too small to draw yet, so
// that OnMouseMove does not look for hovers meanwhile.
bool CChartTools::MoveByMode(int mode, Point p, bool) {
    const CChartLayout& l = m_view.m_layout;
    switch (mode) {
    case 1:
    case 15:
    case 18:
        return m_lineArmed && MoveLine(p, 2);
    case 5:
    case 24:
        if (IsPnF()) return false;
        MoveHorizontal(mode, p);
        return true;
    case 6:
    case 22:
        if (m_baseFixed) {
            if (m_copyDrag) {
                // The copy moves up and down only, and the grab offset keeps it from jumping to
                // the pointer. If the base was released at y 200 with the copy's end at 250, the
                // offset is -50, so a pointer at 210 puts the end at 260.
                const int y2 = p.y - m_grabOffset;
                if (y2 != m_copy[3]) {
                    EraseRubberLine();
                    // Needs the old end height, so it comes before that is replaced. Both ends
                    // shift by the same amount, which keeps the copy parallel.
                    m_copy[1] = m_copy[1] + y2 - m_copy[3];
                    m_copy[3] = y2;
                    DrawCopyLine();
                }
            }
            return true;
        }
        return m_lineArmed && MoveLine(p, 2);
    case 4:
    case 23:
        if (!m_shapeArmed) return false;
        // Up to 3 pixels each way still count as a click. Once the span is drawn, it also follows
        // smaller distances.
        if (!m_shapeDrawn && std::abs(p.x - m_press.x) <= 3 && std::abs(p.y - m_press.y) <= 3) return true;
        DrawRubberSpan(m_press.x, p.x, m_shapeDrawn);
        m_shapeDrawn = true;
        m_current = p;
        return true;
    case 9: {
        if (!m_shapeArmed) return false;
        if (!m_shapeDrawn && std::abs(p.x - m_press.x) <= 3 && std::abs(p.y - m_press.y) <= 3) return true;
        // Skips moves that change nothing, so the statistics are not worked out again for the same
        // rectangle.
        if (m_shapeDrawn && p.x == m_current.x && p.y == m_current.y) return true;
        const bool first = !m_shapeDrawn;
        DrawRubberRect(m_press.x, m_press.y, p.x, p.y, m_shapeDrawn);
        m_shapeDrawn = true;
        m_current = p;
        if (m_out.areaStats) {
            // Sends the new frame to the screen before the statistics callback runs.
            Flush();
            m_out.areaStats(Rect{std::min(m_press.x, p.x), std::min(m_press.y, p.y), std::max(m_press.x, p.x),
                                 std::max(m_press.y, p.y)},
                            p, first);
        }
        return true;
    }
    case 7:
        if (!m_lineArmed) return false;
        if (!m_lineDrawn && std::abs(p.x - m_press.x) <= 3 && std::abs(p.y - m_press.y) <= 3) return true;
        if (m_lineDrawn && p.x == m_current.x && p.y == m_current.y) return true;
        // The old levels are taken off from the stored lines, so this must happen before
        // DrawFibonacci(true) overwrites them.
        if (m_lineDrawn) DrawFibonacci(false);
        m_current = p;
        m_lineDrawn = true;
        DrawFibonacci(true);
        return true;
    case 11: {
        if (!m_lineArmed) return false;
        // Keeps the crosshair in the plot. The inner max calls keep the upper bound from falling
        // below the lower one, which std::clamp requires.
        const Point c{std::clamp(p.x, l.m_plotLeft, std::max(l.m_plotLeft, l.m_plotRight)),
                      std::clamp(p.y, l.m_plotTop, std::max(l.m_plotTop, l.m_plotBottom))};
        if (c.x != m_current.x || c.y != m_current.y) {
            // The first call removes the arms at the old point and the second draws them at the
            // new one; the change of m_current has to stand between the two.
            DrawCrosshair();
            m_current = c;
            DrawCrosshair();
        }
        return true;
    }
    case 12:
    case 13:
    case 14:
    case 16:
    case 19:
        if (!m_shapeArmed) return false;
        if (!m_shapeDrawn && std::abs(p.x - m_press.x) <= 3 && std::abs(p.y - m_press.y) <= 3) return true;
        DrawShape(mode, p);
        m_current = p;
        return true;
    default: {
        if (!m_dragging) return false;
        if (!m_moved) {
            // The drag starts after more than two bar widths, but at least 5 pixels: a bar width
            // of 4 needs more than 8 pixels, a width of 1.5 more than 5.
            const int threshold = std::max(5, static_cast<int>(l.m_barWidth * 2));
            if (std::abs(p.x - m_press.x) > threshold) m_moved = true;
        }
        if (m_moved) {
            // Finds the bar that should now be last so that the chart follows the pointer. With
            // the last bar at x 600 and a drag from 300 to 330, it is the bar under x 570, so
            // older bars come into view.
            const int last = l.XToBar(m_current.x + l.BarToX(l.m_lastBar) - p.x);
            if (last != l.m_lastBar && ScrollBars(last)) {
                if (m_host) m_host->UpdateScalingBar();
                // The starting point moves on only after a scroll, so moves shorter than a bar add
                // up instead of getting lost.
                m_current = p;
            }
        }
        return true;
    }
    }
}

// ---------------------------------------------------------------------------
// Release

void CChartTools::FixBaseLine(Point p) {
    const CChartLayout& l = m_view.m_layout;
    const int endX = std::min(p.x, RightLimit());
    // The base has to run from left to right and have some width; otherwise the figure ends
    // without being fixed.
    if (m_press.x >= endX) return;
    m_base[0] = m_press.x;
    m_base[1] = m_press.y;
    m_base[2] = endX;
    m_base[3] = p.y;
    m_baseFixed = true;
    const int y2 = m_base[3];
    int yc = y2;
    if (IsPnF()) {
        // Puts the copy 50 pixels away from the nearer grid edge. With a grid from 0 to 400 and
        // the line's end at 300, the bottom is nearer, so the copy's end goes to 250.
        yc = l.m_gridRect.bottom - y2 < y2 - l.m_gridRect.top ? y2 - 50 : y2 + 50;
    } else {
        const int tf = TimeFrame();
        const int count = Chart().GetBarCount(tf);
        // The end may lie right of the last bar, so the index is limited to it. An empty chart
        // gives -1, which the test below turns away.
        const int j = std::min(l.XToBarDown(m_base[2]), count - 1);
        const float* close = Chart().GetSeries(tf, 0);
        const float* high = Chart().GetSeries(tf, 2);
        const float* low = Chart().GetSeries(tf, 3);
        if (j >= 0 && close && high && low) {
            const double v = l.YToValue(y2);
            // Puts the copy on the other side of the price: a base that ends at or above the close
            // gets a copy 5 pixels under the bar's low, one below the close a copy 5 pixels over
            // its high.
            yc = v >= close[j] ? l.ValueToY(low[j]) + 5 : l.ValueToY(high[j]) - 5;
        }
    }
    // A copy at the same height would lie exactly on the base, so it is moved 50 pixels down.
    if (yc == y2) yc = y2 + 50;
    m_copy[0] = m_base[0];
    // The start shifts as far as the end, which keeps the slope: a base from y 100 to 140 with the
    // copy's end at 190 gives a start of 150.
    m_copy[1] = yc + m_base[1] - y2;
    m_copy[2] = m_base[2];
    m_copy[3] = yc;
    m_grabOffset = p.y - yc;
    Flush();
    // the fixed base line is drawn by the view's paint (PaintOverlays) until
    // the pair is made; its rectangle is repainted then
    m_view.PaintRect(BaseLineRect());
    DrawCopyLine();
    m_copyDrag = true;
}

// True means a line was really drawn and is now taken off, so the caller may make a record. A
// click without movement only disarms.
bool CChartTools::EndRubberLine() {
    if (!m_lineArmed) return false;
    m_lineArmed = false;
    ReleaseCapture();
    if (!m_lineDrawn) return false;
    EraseRubberLine();
    m_lineDrawn = false;
    return true;
}

// Unlike EndRubberLine, this returns true for an armed press without any movement, so the callers
// test the width of the span themselves.
bool CChartTools::EndRubberRect() {
    if (!m_shapeArmed) return false;
    m_shapeArmed = false;
    ReleaseCapture();
    if (m_shapeDrawn) EraseRubberRect();
    m_shapeDrawn = false;
    return true;
}

void CChartTools::ReleaseByMode(int mode, Point p) {
    const int right = RightLimit();
    switch (mode) {
    case 1:
    case 15:
    case 18: {
        if (!EndRubberLine()) return;
        m_current = {std::min(p.x, right), p.y};
        // Shows the chart without the rubber line before a callback that may open a dialog.
        Flush();
        if (mode == 1) {
            // A trendline has to run from left to right; one dragged backwards or straight up
            // makes nothing.
            if (m_press.x < m_current.x && m_out.addTrendline)
                m_out.addTrendline(m_press.x, m_press.y, m_current.x, m_current.y, false);
            // The one-shot tool ends with its first drawn line, whether or not a record came of
            // it. The flag is still set during the callback above, which reads it.
            if (m_oneShot) {
                g_config.SetChartTool(0);
                m_oneShot = false;
                if (m_host) m_host->RefreshCursor();
            }
        } else if (m_out.addMarkup) {
            // The box has its corners in order for placing the shape, while the press and release
            // points keep the direction that a line or arrow needs.
            const Rect box{std::min(m_press.x, m_current.x), std::min(m_press.y, m_current.y),
                           std::max(m_press.x, m_current.x), std::max(m_press.y, m_current.y)};
            m_out.addMarkup(mode, box, m_press, m_current);
        }
        return;
    }
    case 6:
    case 22:
        if (m_baseFixed || !EndRubberLine()) return;
        FixBaseLine(p);
        return;
    case 4:
        if (!EndRubberRect()) return;
        Flush();
        // A span of 3 pixels or less is taken as a click and zooms nothing.
        if (std::abs(p.x - m_press.x) > 3 && m_out.zoomToSpan) {
            m_out.zoomToSpan(m_press.x, p.x);
            if (m_host) m_host->UpdateScalingBar();
        }
        m_rubberRectOn = false;
        return;
    case 9:
        // The frame goes but the tool stays on, and the statistics last shown are left alone.
        EndRubberRect();
        return;
    case 23:
        if (!EndRubberRect()) return;
        m_rubberRectOn = false;
        Flush();
        if (std::abs(p.x - m_press.x) < 4) return;
        // The tool ends only when the line was made. A cancelled dialog returns false and leaves
        // it on for another try.
        if (m_out.stopLoss && m_out.stopLoss(std::min(m_press.x, p.x), std::max(m_press.x, p.x))) SetTool(0);
        return;
    case 7:
        if (!m_lineArmed) return;
        m_lineArmed = m_lineDrawn = false;
        // With the flag off, the levels are neither erased nor drawn again by a paint, so they
        // stay on the buffer until it is next painted over.
        m_fibOn = false;
        ReleaseCapture();
        return;
    case 11:
        if (!m_lineArmed) return;
        m_lineArmed = false;
        ReleaseCapture();
        if (m_lineDrawn) DrawCrosshair();
        m_lineDrawn = false;
        return;
    case 12:
    case 13:
    case 14:
    case 16:
    case 19: {
        if (!m_shapeArmed) return;
        m_shapeArmed = false;
        ReleaseCapture();
        if (!m_shapeDrawn) return;
        EraseShape();
        m_shapeDrawn = false;
        Flush();
        // Erasing clears the on flag but not the rectangle, so the last drawn box can still be
        // read here.
        const Rect box = m_rubberRect;
        m_rubberRectOn = false;
        // Frame rectangles are one pixel larger than the drag, which is taken off again: a drag
        // from x 100 to 120 is kept as 100 to 121 and gives a width of 20.
        const int w = box.right - box.left - 1, h = box.bottom - box.top - 1;
        if (mode == 16) {
            // A text box needs more than 10 pixels both ways; a smaller one is dropped without a
            // message.
            if (w > 10 && h > 10 && m_out.beginTextBox) m_out.beginTextBox(box);
            return;
        }
        if ((mode == 13 || mode == 14 || mode == 19) && (w <= 2 || h <= 2)) return;
        if (m_out.addMarkup) m_out.addMarkup(mode, box, m_press, m_current);
        return;
    }
    default:
        if (!m_dragging) return;
        m_dragging = m_moved = false;
        ReleaseCapture();
        if (m_host) m_host->RefreshCursor();
        return;
    }
}

// ---------------------------------------------------------------------------
// Range

pv::BOOL CChartTools::ScrollBars(int newLast) {
    // Moves both ends of the range by the same number of bars, so the zoom stays. Returns 0 when
    // the range is already at the end it should move to.
    CChartLayout& l = m_view.m_layout;
    const int count = Chart().GetBarCount(TimeFrame());
    int delta = newLast - l.m_lastBar;
    if (delta < 0 && l.m_firstBar + delta < 0) delta = -l.m_firstBar;
    // Stops at the last bar. With 520 bars, a range of 400 to 499 and a wanted last bar of 530,
    // the step of 31 becomes 20 and the range 420 to 519.
    if (delta > 0 && l.m_lastBar + delta > count - 1) delta = count - 1 - l.m_lastBar;
    if (delta == 0) return 0;
    l.m_firstBar += delta;
    l.m_lastBar += delta;
    l.m_followLastBar = 0;
    m_view.m_recalcRange = 0;
    // Tips and the markup editor sit at positions of the old range, so they are closed before the
    // bars move under them.
    HideHoverTips();
    m_view.Paint();
    return 1;
}

void CChartTools::SetVisibleRange(int first, int last) {
    CChartLayout& l = m_view.m_layout;
    const int count = Chart().GetBarCount(TimeFrame());
    first = std::max(first, 0);
    last = std::min(last, count - 1);
    // an empty chart or a reversed range keeps a one-bar window at the first bar
    if (last < first) last = first;
    l.m_firstBar = first;
    l.m_lastBar = std::max(0, last);
    l.m_followLastBar = 0;
    m_view.m_recalcRange = 0;
    // The number of bars shown may have changed, so their width has to follow before the paint.
    // ScrollBars keeps the number and does not need this.
    l.CalcBarWidth();
    HideHoverTips();
    m_view.Paint();
    UpdateDragCursor();
}

void CChartTools::ShowLastBars(int n) {
    const CChartLayout& l = m_view.m_layout;
    // Limited to the bars there are, but at least 1, so an empty chart still gives a valid
    // request.
    n = std::max(1, std::min(n, Chart().GetBarCount(TimeFrame())));
    int last = l.m_lastBar;
    // The last bar shown is kept where possible. Asking for 100 bars with bar 60 last would begin
    // before bar 0, so the last becomes 99 and the range 0 to 99.
    if (last - n + 1 < 0) last = n - 1;
    SetVisibleRange(last - n + 1, last);
}

void CChartTools::UpdateDragCursor() {
    const CChartLayout& l = m_view.m_layout;
    // The same condition as in PressByMode's default case: some bars must lie outside the range
    // shown.
    m_dragAllowed = !IsPnF() && (l.m_firstBar > 0 || l.m_lastBar < Chart().GetBarCount(TimeFrame()) - 1);
    if (m_host) m_host->RefreshCursor();
}

int CChartTools::CursorFor() const {
    using namespace chart_cursor;
    // the markup editor's tracker sets the cursor over its handles and border
    if (m_trackHit >= 0) return TrackerCursor(m_trackHit);
    if (const CHART_RECORD_STATE* st = m_view.m_recordState.get(); st && st->editorOpen && st->trackerShown)
        if (const int hit = CIRectTracker::HitTest(st->editorRect, m_mouse); hit != CIRectTracker::hitNothing)
            return TrackerCursor(hit);
    const int mode = Mode();
    // Modes outside 0 to 23, among them mode 24, use the default cursor even over a hovered item.
    if (mode < 0 || mode > 23) return kDefault;
    // Hovers come before the tool's cursor, since a press on a tip or a trendline does not start
    // the tool.
    if (m_tipShown || m_trendHovered || m_markupHovered) return kArrow;
    if (m_webHovered) return kPointingHand;
    const bool pnf = IsPnF();
    switch (mode) {
    case 1:
    case 15:
    case 18:
    case 19: return m_inPlot ? kPencil : kArrow;
    case 6:
    case 22: return m_inPlot ? kParallelPencil : kArrow;
    case 2: return pnf ? kArrow : kZoomIn;
    case 3: return pnf ? kArrow : kZoomOut;
    case 4:
    case 23: return pnf ? kArrow : kBrackets;
    case 5: return pnf ? kArrow : kDotArrow;
    case 7: return pnf ? kArrow : kLevels;
    case 8: return pnf ? kArrow : kCircleCross;
    case 9: return pnf ? kArrow : kThinCross;
    case 10: return pnf ? kArrow : kGannDays;
    case 11:
    case 12:
    case 13:
    case 14:
    case 16: return kHollowCross;
    default: break;
    }
    if (pnf) return kArrow;
    const CChartLayout& l = m_view.m_layout;
    // With every bar in view there is nothing to drag, so the hand would mislead.
    if (l.m_firstBar <= 0 && l.m_lastBar >= Chart().GetBarCount(TimeFrame()) - 1) return kArrow;
    return m_dragging ? kGrabbingHand : kOpenHand;
}

// ---------------------------------------------------------------------------
// Hover

void CChartTools::ShowNote(int id, const std::string& text, int x, int y, int altX, bool link) {
    // Remembered so that HoverSearch does not open the same annotation or band note again.
    m_noteId = id;
    // Notes are placed in screen coordinates. The second x is the item's other side, which callers
    // pass as a place to its left.
    const Point s = m_host ? m_host->ClientToScreen({x, y}) : Point{x, y};
    const Point alt = m_host ? m_host->ClientToScreen({altX, y}) : Point{altX, y};
    if (link) m_view.ShowNoteLink(id, text, s.x, s.y, alt.x);
    else m_view.ShowNoteText(id, text, s.x, s.y, alt.x);
}

void CChartTools::HideNote() {
    m_noteId = -1;
    m_view.HideNote();
}

void CChartTools::ClearBandHighlight(int id) {
    CListBands& bands = Chart().m_listBands;
    // Takes the id from HoverSearch apart: 123 is band 2, item 3.
    const int band = (id % 100) / 10, item = (id % 100) % 10;
    CBandInfo* info = band < bands.GetCount() ? bands.GetBand(band) : nullptr;
    // The bands may have changed since the hover began, so the band and the item are checked
    // again.
    if (!info || !info->m_visible || item >= info->GetItemCount()) return;
    info->m_items[static_cast<size_t>(item)].highlight = 0;
    // A band that is not sticky also shows its highlight over the plot's height, so that whole
    // column is painted again.
    if (!info->m_sticky) {
        Rect r = m_tipRect;
        r.top = m_view.m_layout.m_plotTop;
        r.bottom = m_view.m_layout.m_plotBottom;
        Flush();
        m_view.PaintRect(r);
    }
}

// Ends one hover: its note hidden when it showed one.
void CChartTools::EndHover(bool& hovered, int& index, bool& note) {
    hovered = false;
    index = -1;
    if (note) HideNote();
    note = false;
    if (m_host) m_host->RefreshCursor();
}

// Ends the active hover once the pointer has left its item. Returns true whenever a hover was
// active on entry, even if it ends here, and false when there was none.
bool CChartTools::LeaveHover(Point p) {
    if (m_tipShown) {
        if (!Contains(m_tipRect, p)) {
            HideNote();
            m_tipShown = false;
            // Kept because the id is reset before the highlight of a band item, with an id above
            // 99, is cleared.
            const int old = m_hoveredId;
            m_hoveredId = -1;
            if (old > 99) ClearBandHighlight(old);
            if (m_host) m_host->RefreshCursor();
        }
        return true;
    }
    if (m_trendHovered) {
        // The hit test runs again, so moving straight from one line to another ends the first
        // hover, and the next move finds the second.
        if (HitTestTrendline(p) != m_trendIndex) EndHover(m_trendHovered, m_trendIndex, m_trendNote);
        return true;
    }
    if (m_markupHovered) {
        if (HitTestMarkup(p) != m_markupIndex) EndHover(m_markupHovered, m_markupIndex, m_markupNote);
        return true;
    }
    if (m_webHovered) {
        if (!Contains(m_view.m_layout.m_webRect, p)) {
            m_webHovered = false;
            if (m_host) m_host->RefreshCursor();
        }
        return true;
    }
    if (m_currencyHovered) {
        // The currency name and the special characters share one hover, so moving between their
        // rectangles keeps it.
        if (!Contains(m_view.m_layout.m_currencyRect, p) && !Contains(m_view.m_layout.m_specialRect, p)) {
            m_currencyHovered = false;
            HideNote();
        }
        return true;
    }
    if (m_plotHovered) {
        std::string name;
        if (HitTestPlotItem(p, &name) != m_plotId) EndHover(m_plotHovered, m_plotId, m_plotNote);
        return true;
    }
    return false;
}

void CChartTools::HoverSearch(Point p) {
    // Tries the kinds of items in a fixed order and stops at the first hit, so an annotation wins
    // over a trendline beneath it. Expects no hover to be active; OnMouseMove calls LeaveHover
    // first.
    const CChartLayout& l = m_view.m_layout;
    CKestroChart& chart = Chart();
    auto hovered = [this] {
        if (m_host) m_host->RefreshCursor();
    };
    // 1. annotations
    for (size_t i = 0; i < l.m_annotationRects.size() && i < l.m_annotationIds.size(); ++i) {
        const Rect& r = l.m_annotationRects[i];
        if (!Contains(r, p)) continue;
        const int index = l.m_annotationIds[i];
        const CAnnotation* a = chart.GetAnnotation(index);
        if (index == m_noteId || !a) return;
        m_hoveredId = index;
        const int mid = (r.top + r.bottom) / 2;
        // Text that already stands on the chart needs no note, but the hover still counts, so its
        // link can be pressed.
        if (a->m_textOnChart) HideNote();
        else ShowNote(index, a->m_text, r.right + 5, mid, r.left - 5, a->m_webLink != 0);
        m_tipShown = true;
        m_tipRect = r;
        hovered();
        return;
    }
    // 2. list-band items, from the last to the first
    const auto& bands = m_view.BandHits();
    // The index is tested before it is lowered, which lets an unsigned counter run down to 0 and
    // end there.
    for (size_t k = bands.size(); k-- > 0;) {
        const LIST_BAND_HIT& hit = bands[k];
        if (!Contains(hit.rect, p)) continue;
        // Band ids start at 100 to keep clear of annotation indexes: band 2, item 3 becomes 123.
        const int id = 100 + hit.band * 10 + hit.item;
        CBandInfo* band = chart.m_listBands.GetBand(hit.band);
        // The id has one digit for the item, so items above 9 are refused; item 10 of band 1 would
        // otherwise read as item 0 of band 2.
        if (id == m_noteId || !band || !band->m_visible || hit.item >= band->GetItemCount() || hit.item > 9) return;
        CBandItem& item = band->m_items[static_cast<size_t>(hit.item)];
        m_hoveredId = id;
        const int mid = (hit.rect.top + hit.rect.bottom) / 2;
        ShowNote(id, item.tip.empty() ? item.caption : item.tip, hit.rect.right + 5, mid, hit.rect.left - 5);
        m_tipShown = true;
        m_tipRect = hit.rect;
        // Set before the repaint below, so that the highlight shows in it.
        item.highlight = 1;
        if (!band->m_sticky) {
            Rect r = hit.rect;
            r.top = l.m_plotTop;
            r.bottom = l.m_plotBottom;
            Flush();
            m_view.PaintRect(r);
        }
        hovered();
        return;
    }
    // 3. trendlines
    if (l.m_recorded) {
        const int i = HitTestTrendline(p);
        if (i >= 0) {
            m_trendHovered = true;
            m_trendIndex = i;
            const CTrendline* t = chart.GetTrendline(i);
            if (t && !t->m_note.empty()) {
                ShowNote(-1, t->m_note, p.x + 10, p.y, p.x - 5);
                m_trendNote = true;
            }
            hovered();
            return;
        }
    }
    // 4. markups
    {
        const int i = HitTestMarkup(p);
        if (i >= 0) {
            m_markupHovered = true;
            m_markupIndex = i;
            const CTrendline* m = chart.m_markups[static_cast<size_t>(i)].get();
            Rect r;
            // Only style 6 markups with a creation day get a note, and their rectangle needs the
            // buffer canvas to be measured. Other markups still change the cursor.
            if (m && m->m_style == 6 && m->m_createdDay.GetYmd() > 0 && m_view.BufferCanvas() &&
                m_view.m_layout.GetMarkupRect(i, &r, *m, *m_view.BufferCanvas(), chart)) {
                ShowNote(0, m->m_createdDay.Format(), r.right + 5, (r.top + r.bottom) / 2, r.left - 5);
                m_markupNote = true;
            }
            hovered();
            return;
        }
    }
    // 5. the web address
    if (l.m_webShown && Contains(l.m_webRect, p)) {
        m_webHovered = true;
        hovered();
        return;
    }
    // 6. the currency name and special characters
    if (Contains(l.m_currencyRect, p) || Contains(l.m_specialRect, p)) {
        const CKestroBlock* record = chart.GetSecurityRecord();
        // Without a currency description nothing is hovered here, and the search goes on to the
        // indicator lines.
        if (record && !record->m_currencyDesc.empty()) {
            m_currencyHovered = true;
            std::string text = record->m_countryName;
            if (!text.empty()) text += ' ';
            text += record->m_currencyDesc;
            ShowNote(-1, text, p.x + 10, p.y, p.x - 5);
            hovered();
            return;
        }
    }
    // 7. indicator lines
    if (g_chartSettings.GetChartOption(10)) {
        std::string name;
        const int id = HitTestPlotItem(p, &name);
        if (id >= 0) {
            m_plotHovered = true;
            m_plotId = id;
            ShowNote(-1, name, p.x + 10, p.y, p.x - 5);
            m_plotNote = true;
            hovered();
        }
    }
}

// Also closes the markup editor, so this is the call for changes of the range. EndHovers alone
// leaves the editor open.
void CChartTools::HideHoverTips() {
    EndHovers();
    if (m_out.closeEditor) m_out.closeEditor();
}

void CChartTools::EndHovers() {
    // Turns the band item's highlight off without painting; the caller has to repaint.
    if (m_hoveredId > 99) {
        CListBands& bands = Chart().m_listBands;
        const int band = (m_hoveredId % 100) / 10, item = (m_hoveredId % 100) % 10;
        if (CBandInfo* info = band < bands.GetCount() ? bands.GetBand(band) : nullptr; info && item < info->GetItemCount())
            info->m_items[static_cast<size_t>(item)].highlight = 0;
    }
    m_hoveredId = -1;
    m_tipShown = m_trendHovered = m_trendNote = m_markupHovered = m_markupNote = false;
    m_webHovered = m_currencyHovered = m_plotHovered = m_plotNote = false;
    m_trendIndex = m_markupIndex = m_plotId = -1;
    HideNote();
    if (m_host) m_host->RefreshCursor();
}

int CChartTools::HitTestTrendline(Point p) const {
    // The leading :: picks the free function; without it the name would find this member instead.
    return ::HitTestTrendline(Chart(), m_view.m_layout, p);
}

int CChartTools::HitTestMarkup(Point p) const {
    // Asking the view for its canvas is not a const call, though the test itself works on the
    // chart as it was painted. Without a canvas nothing is hit.
    pv::gfx::ImageCanvas* dc = const_cast<CChartViewCore&>(m_view).BufferCanvas();
    if (!dc || !g_chartSettings.showMarkup) return -1;
    return ::HitTestMarkup(Chart(), m_view.m_layout, *dc, p);
}

// Returns pane * 1000 + item, so pane 2, item 3 is 2003, or -1 for no hit. LeaveHover compares
// this number to see whether the pointer is still on the same line.
int CChartTools::HitTestPlotItem(Point p, std::string* name) const {
    const CChartLayout& l = m_view.m_layout;
    const CKestroChart& chart = Chart();
    const int tf = TimeFrame();
    if (!g_chartSettings.GetChartOption(10) || p.x < l.m_plotLeft || p.x > l.m_plotRight) return -1;
    const int bar = l.XToBar(p.x);
    if (bar < 0 || bar >= chart.GetBarCount(tf) || l.GetPaneCount() == 0) return -1;
    const CMacroSpec* view = g_chartMacro.GetView(tf, l.m_viewIndex);
    if (!view) return -1;
    // Reads a series at the pointer's bar; false when the chart has no such series, which counts
    // as no hit.
    auto valueAt = [&](int key, float* out) {
        const float* s = chart.GetSeries(tf, key);
        if (!s) return false;
        *out = s[bar];
        return true;
    };
    // Keys 0 to 11 have fixed names, and keys from 500 are the time frame's arrays: 503 is array
    // 3. Any other key gives an empty name, which the loop does not report.
    auto keyName = [&](int key) -> std::string {
        if (key >= 0 && key < 12) return kSourceNames[key];
        const int k = key - 500;
        if (k >= 0 && k < g_chartMacro.GetArrayCount(tf))
            if (const CArraySpec* a = g_chartMacro.GetArray(tf, k)) return a->m_name;
        return {};
    };
    // Panes and their items are searched from the last to the first, so a later item wins where
    // two overlap.
    for (int pane = l.GetPaneCount() - 1; pane >= 0; --pane) {
        const PANE_SCALE& s = l.m_panes[static_cast<size_t>(pane)];
        if (p.y < s.top || p.y > s.bottom) continue;
        const CPlotSpec* spec = view->GetPane(pane);
        double v = 0;
        if (!spec || !l.YToValueInPane(p.y, pane, &v)) continue;
        for (int j = spec->GetItemCount() - 1; j >= 0; --j) {
            const PLOT_ITEM& item = spec->m_items[static_cast<size_t>(j)];
            std::string found;
            bool hit = false;
            float value = 0;
            int y = 0;
            switch (item.style) {
            case 0: {
                float hi = 0, lo = 0;
                // Style 0 is hit anywhere between the bar's low and high, compared as values and
                // not as pixels.
                if (valueAt(2, &hi) && valueAt(3, &lo) && lo <= v && v <= hi) {
                    hit = true;
                    found = "Open High Low Close";
                }
                break;
            }
            case 1:
                // A line is hit within one pixel above or below its height at this bar.
                if (valueAt(item.source1, &value) && l.ValueToYInPane(value, pane, &y) && std::abs(p.y - y) <= 1) {
                    hit = true;
                    found = keyName(item.source1);
                }
                break;
            case 4:
                // Style 4 draws two lines from series 5 and 6; the upper is tried first and wins
                // when they meet.
                if (valueAt(5, &value) && l.ValueToYInPane(value, pane, &y) && std::abs(p.y - y) <= 1) {
                    hit = true;
                    found = "Upper Band";
                } else if (valueAt(6, &value) && l.ValueToYInPane(value, pane, &y) && std::abs(p.y - y) <= 1) {
                    hit = true;
                    found = "Lower Band";
                }
                break;
            case 2:
            case 3:
                // Styles 2 and 3 are hit anywhere between zero and the value: 8 takes heights from
                // 0 to 8, and -8 those from -8 to 0.
                if (valueAt(item.source1, &value) &&
                    (value >= 0 ? (0 <= v && v <= value) : (value <= v && v <= 0))) {
                    hit = true;
                    found = keyName(item.source1);
                }
                break;
            default: break;
            }
            // A hit without a name does not end the search, so an item under it can still be
            // found.
            if (hit && !found.empty()) {
                if (name) *name = found;
                return pane * 1000 + j;
            }
        }
    }
    return -1;
}

// Opens an address through the host after ChartSafeUrl has accepted it. A refused one is
// remembered and explained in a note; empty text does nothing.
void CChartTools::OpenAddress(const std::string& text) {
    if (text.empty()) return;
    const std::string url = ChartSafeUrl(text);
    if (url.empty()) {
        // refused: the tip says why instead of opening anything
        m_lastRefusedUrl = text;
        // The last point that fed the data window serves as the place of the note, since no mouse
        // point is passed in.
        const Point at = m_feedPoint;
        ShowNote(-1, "Not opened: only http and https addresses open (" + text + ")", at.x + 10, at.y, at.x - 5);
        return;
    }
    if (m_host) m_host->OpenUrl(url);
}

// ---------------------------------------------------------------------------
// Rubber figures

void CChartTools::Dirty(const Rect& r) {
    // An empty rectangle must not be joined: one at 0, 0 would stretch the dirty area to the
    // corner.
    if (r.IsEmpty()) return;
    if (m_dirty.IsEmpty()) {
        m_dirty = r;
        return;
    }
    m_dirty.left = std::min(m_dirty.left, r.left);
    m_dirty.top = std::min(m_dirty.top, r.top);
    m_dirty.right = std::max(m_dirty.right, r.right);
    m_dirty.bottom = std::max(m_dirty.bottom, r.bottom);
}

void CChartTools::Flush() {
    if (m_dirty.IsEmpty()) return;
    // Copied and cleared before the callback, so anything drawn during it starts a new dirty area.
    const Rect r = m_dirty;
    m_dirty = {};
    if (m_view.m_onBlit) m_view.m_onBlit(&r);
}

void CChartTools::XorLine(int x1, int y1, int x2, int y2, COLORREF colour) {
    pv::gfx::ImageCanvas* dc = m_view.BufferCanvas();
    if (!dc) return;
    // Saved and restored around the XOR mode, as later painting on the same canvas would otherwise
    // XOR too.
    const int saved = dc->SaveDC();
    dc->SetROP2(pv::gfx::R2_XORPEN);
    dc->SelectPen(pv::gfx::Pen::Solid(colour));
    dc->MoveTo(x1, y1);
    dc->LineTo(x2, y2);
    dc->RestoreDC(saved);
    // One pixel more on each side for the pen; the right and bottom edges are exclusive, hence the
    // 2.
    Dirty({std::min(x1, x2) - 1, std::min(y1, y2) - 1, std::max(x1, x2) + 2, std::max(y1, y2) + 2});
}

void CChartTools::XorFrame(const Rect& r) {
    pv::gfx::ImageCanvas* dc = m_view.BufferCanvas();
    if (!dc || r.IsEmpty()) return;
    const int w = r.Width(), h = r.Height();
    // The 2-pixel strips of a frame this small would meet or overlap, and pixels inverted twice
    // would disappear, so it is inverted as one block.
    if (w <= 4 || h <= 4) {
        dc->PatBlt(r.left, r.top, w, h, pv::gfx::DSTINVERT);
    } else {
        dc->PatBlt(r.left, r.top, w, 2, pv::gfx::DSTINVERT);
        dc->PatBlt(r.left, r.bottom - 2, w, 2, pv::gfx::DSTINVERT);
        // The side strips begin below the top strip and end above the bottom one, so no corner is
        // inverted twice.
        dc->PatBlt(r.left, r.top + 2, 2, h - 4, pv::gfx::DSTINVERT);
        dc->PatBlt(r.right - 2, r.top + 2, 2, h - 4, pv::gfx::DSTINVERT);
    }
    Dirty(r);
}

Point CChartTools::SnapToBar(int x, int y) const {
    const CChartLayout& l = m_view.m_layout;
    if (IsPnF() || l.m_barWidth <= 0) return {x, y};
    // Limited to the bars shown, so a line's end never snaps to a bar out of view. The inner max
    // keeps the clamp bounds in order.
    const int bar = std::clamp(l.XToBar(x), l.m_firstBar, std::max(l.m_firstBar, l.m_lastBar));
    return {l.BarToX(bar), y};
}

// The line on the buffer is the one remembered, as it was drawn: a repaint
// draws it again there (PaintOverlays) and the erasing pass takes off that
// line even when the bars have moved under it since.
void CChartTools::DrawRubberLine(int x1, int y1, int x2, int y2, bool erasePrevious) {
    const Point a = SnapToBar(x1, y1), b = SnapToBar(x2, y2);
    CChartViewCore::RubberLine& r = m_view.m_rubber;
    // Compared after snapping, so a pointer that stays within one bar at the same height gives the
    // same line.
    const bool same = r.on && r.x1 == a.x && r.y1 == a.y && r.x2 == b.x && r.y2 == b.y;
    if (r.on && (erasePrevious || same)) {
        EraseRubberLine();
        if (!erasePrevious) return;  // the second pass of the same line takes it off
    }
    XorLine(a.x, a.y, b.x, b.y);
    r = {a.x, a.y, b.x, b.y, true};
}

void CChartTools::EraseRubberLine() {
    CChartViewCore::RubberLine& r = m_view.m_rubber;
    if (!r.on) return;
    XorLine(r.x1, r.y1, r.x2, r.y2);
    r.on = false;
}

LEVEL_LINE CChartTools::DrawLevelLine(int x1, int y1, int x2, int y2, COLORREF colour) {
    const Point a = SnapToBar(x1, y1), b = SnapToBar(x2, y2);
    XorLine(a.x, a.y, b.x, b.y, colour);
    // Returns the line as snapped and drawn; DrawFibonacci stores it so that the erasing pass hits
    // the same pixels.
    return {a.x, a.y, b.x, b.y, colour};
}

// Drawn at the current point, or (when on) taken off where it was drawn.
void CChartTools::DrawHorizontalRubber() {
    // A reference, so the test after the new rectangle is stored below sees the new line and not
    // the old one.
    const Rect& line = m_horizontalLine;
    if (m_horizontalOn) {
        if (!line.IsEmpty()) XorLine(line.left, line.top, line.right, line.top);
        m_horizontalOn = false;
        return;
    }
    const int right = m_view.m_layout.m_plotRight;
    // One pixel high so that it does not count as empty. At the plot's right edge there is no room
    // for a line, and the empty rectangle draws nothing.
    m_horizontalLine = right > m_current.x ? Rect{m_current.x, m_current.y, right, m_current.y + 1} : Rect{};
    if (!line.IsEmpty()) XorLine(line.left, line.top, line.right, line.top);
    m_horizontalOn = true;
    m_horizontal = m_current;
}

// Drawn at the current point, or (when on) taken off where it was drawn.
void CChartTools::DrawCrosshair() {
    // The arms are worked out only when they are being drawn. When taken off they come from
    // memory, even if the point or the plot has changed since.
    if (!m_crossOn) m_crossArms = CrosshairArms(m_current, m_view.m_layout.GetPlotRect());
    for (const CROSSHAIR_ARM& arm : m_crossArms) XorLine(arm.x1, arm.y1, arm.x2, arm.y2);
    m_crossOn ^= 1;
}

// on: the levels between the press and the current point; off: the levels
// drawn last taken off.
void CChartTools::DrawFibonacci(bool on) {
    // The stored lines are used for erasing because the current point may have moved on since they
    // were drawn.
    if (!on) {
        if (m_fibOn)
            for (const LEVEL_LINE& l : m_fibLines) XorLine(l.x1, l.y1, l.x2, l.y2, l.colour);
        m_fibOn = false;
        return;
    }
    const auto levels = FibonacciLevels(m_press.x, m_press.y, m_current.x, m_current.y);
    for (size_t i = 0; i < levels.size(); ++i) {
        const LEVEL_LINE& l = levels[i];
        m_fibLines[i] = DrawLevelLine(l.x1, l.y1, l.x2, l.y2, l.colour);
    }
    m_fibOn = true;
}

void CChartTools::DrawCopyLine() { DrawRubberLine(m_copy[0], m_copy[1], m_copy[2], m_copy[3], false); }

Rect CChartTools::BaseLineRect() const {
    // Snapped like the painted line, with a margin for the pen, so a repaint of this rectangle
    // covers all of it.
    const Point a = SnapToBar(m_base[0], m_base[1]), b = SnapToBar(m_base[2], m_base[3]);
    return {std::min(a.x, b.x) - 2, std::min(a.y, b.y) - 2, std::max(a.x, b.x) + 3, std::max(a.y, b.y) + 3};
}

void CChartTools::DrawRubberRect(int x1, int y1, int x2, int y2, bool erasePrevious) {
    if (erasePrevious && m_rubberRectOn) XorFrame(m_rubberRect);
    // The extra pixel brings the far corner inside, as right and bottom are exclusive.
    m_rubberRect = {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1};
    XorFrame(m_rubberRect);
    m_rubberRectOn = true;
}

void CChartTools::DrawRubberSpan(int x1, int x2, bool erasePrevious) {
    const CChartLayout& l = m_view.m_layout;
    if (erasePrevious && m_rubberRectOn) XorFrame(m_rubberRect);
    // Just x follows the drag; the height is the whole plot, because the span picks bars and not
    // prices.
    m_rubberRect = {std::min(x1, x2), l.m_plotTop, std::max(x1, x2) + 1, l.m_plotBottom + 1};
    XorFrame(m_rubberRect);
    m_rubberRectOn = true;
}

void CChartTools::EraseRubberRect() {
    if (m_rubberRectOn) XorFrame(m_rubberRect);
    m_rubberRectOn = false;
}

// The remembered rounded rectangle, ellipse or arc once more in XOR (the
// second pass takes it off).
void CChartTools::XorRememberedShape() {
    pv::gfx::ImageCanvas* dc = m_view.BufferCanvas();
    if (!dc) return;
    const Rect r = m_rubberRect;
    const int saved = dc->SaveDC();
    dc->SetROP2(pv::gfx::R2_XORPEN);
    // White in XOR mode inverts every colour bit, so the outline shows on any background and a
    // second pass restores it. The hollow brush keeps the inside untouched.
    dc->SelectPen(pv::gfx::Pen::Solid(pv::gfx::kWhite));
    dc->SelectBrush(pv::gfx::Brush::Hollow());
    if (m_rubberShape == 12) dc->RoundRect(r.left, r.top, r.right, r.bottom, 30, 30);
    else if (m_rubberShape == 19) dc->Arc(r.left, r.top, r.right, r.bottom, m_arcStart.x, m_arcStart.y, m_arcEnd.x, m_arcEnd.y);
    else dc->Ellipse(r.left, r.top, r.right, r.bottom);
    dc->RestoreDC(saved);
    Dirty({r.left - 1, r.top - 1, r.right + 2, r.bottom + 2});
}

void CChartTools::DrawRubberBox(int shape, int x1, int y1, int x2, int y2, bool erasePrevious) {
    // The old shape has to go first, as the lines below replace the kind and rectangle that
    // erasing needs.
    if (erasePrevious) EraseRubberEllipse();
    m_rubberShape = shape;
    m_rubberRect = {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    XorRememberedShape();
    m_rubberRectOn = true;
}

void CChartTools::DrawRubberRoundRect(int x1, int y1, int x2, int y2, bool erasePrevious) {
    DrawRubberBox(12, x1, y1, x2, y2, erasePrevious);
}

void CChartTools::DrawRubberEllipse(int x1, int y1, int x2, int y2, bool erasePrevious) {
    DrawRubberBox(13, x1, y1, x2, y2, erasePrevious);
}

void CChartTools::EraseRubberEllipse() {
    if (!m_rubberRectOn) return;
    XorRememberedShape();
    m_rubberRectOn = false;
}

void CChartTools::DrawRubberArc(int x1, int y1, int x2, int y2, bool erasePrevious) {
    if (erasePrevious) EraseRubberArc();
    const int left = std::min(x1, x2), right = std::max(x1, x2);
    const int top = std::min(y1, y2), bottom = std::max(y1, y2);
    // The ellipse's box is twice as high as the drag, so that half of it fills the drag. For x 50
    // to 90 and y 100 to 140 it runs from y 59 to 141, its middle at 100, and the arc goes from x
    // 50 to 91 at that height.
    if (y2 >= y1) {
        m_rubberRect = {left, 2 * top - (bottom + 1), right + 1, bottom + 1};
        m_arcStart = {left, top};
        m_arcEnd = {right + 1, top};
    } else {
        // Dragging upwards mirrors this: the box extends below the drag, its middle is one pixel
        // under the lower end, and start and end change sides.
        m_rubberRect = {left, top, right + 1, 2 * (bottom + 1) - top};
        m_arcStart = {right + 1, bottom + 1};
        m_arcEnd = {left, bottom + 1};
    }
    m_rubberShape = 19;
    XorRememberedShape();
    m_rubberRectOn = true;
}

void CChartTools::EraseRubberArc() { EraseRubberEllipse(); }

void CChartTools::DrawShape(int mode, Point p) {
    // Read before the flag is set below, so the first drawing erases nothing.
    const bool again = m_shapeDrawn;
    switch (mode) {
    case 12: DrawRubberRoundRect(m_press.x, m_press.y, p.x, p.y, again); break;
    case 13: DrawRubberEllipse(m_press.x, m_press.y, p.x, p.y, again); break;
    case 19: DrawRubberArc(m_press.x, m_press.y, p.x, p.y, again); break;
    default: DrawRubberRect(m_press.x, m_press.y, p.x, p.y, again); break;
    }
    m_shapeDrawn = true;
}

void CChartTools::EraseShape() {
    // Goes by the shape that was drawn and not by the current tool, since the tool may have
    // changed during the drag.
    switch (m_rubberShape) {
    case 12:
    case 13: EraseRubberEllipse(); break;
    case 19: EraseRubberArc(); break;
    default: EraseRubberRect(); break;
    }
}

// ---------------------------------------------------------------------------
// Painting

void CChartTools::PaintOverlays(pv::gfx::Canvas& dc) {
    // The tracker's handles are drawn normally and not in XOR, so they need no erasing pass, just
    // a repaint.
    if (const CHART_RECORD_STATE* st = m_view.m_recordState.get(); st && st->editorOpen && st->trackerShown) {
        m_tracker.SetColor(TrackerColour(m_view));
        m_tracker.Draw(dc, st->editorRect);
    }
    // the painted part goes to the screen as a whole
    const Rect dirty = m_dirty;
    XorFigures();
    // XorFigures widens the dirty area, but the caller shows the painted part anyway, so the
    // earlier area is put back.
    m_dirty = dirty;
}

void CChartTools::XorFigures() {
    // A paint wipes the figures from the buffer, so those marked as on are drawn once more from
    // memory. Their flags stay as they are, so the next erasing pass finds them there to take off.
    const CChartViewCore::RubberLine& r = m_view.m_rubber;
    if (r.on) XorLine(r.x1, r.y1, r.x2, r.y2);
    if (m_baseFixed) {
        // The base line is snapped again at each paint, so it stays on its bars when the layout
        // changes.
        const Point a = SnapToBar(m_base[0], m_base[1]), b = SnapToBar(m_base[2], m_base[3]);
        XorLine(a.x, a.y, b.x, b.y);
    }
    if (m_horizontalOn && !m_horizontalLine.IsEmpty())
        XorLine(m_horizontalLine.left, m_horizontalLine.top, m_horizontalLine.right, m_horizontalLine.top);
    if (m_crossOn)
        for (const CROSSHAIR_ARM& arm : m_crossArms) XorLine(arm.x1, arm.y1, arm.x2, arm.y2);
    if (m_fibOn)
        for (const LEVEL_LINE& l : m_fibLines) XorLine(l.x1, l.y1, l.x2, l.y2, l.colour);
    if (m_rubberRectOn) {
        if (m_rubberShape == 12 || m_rubberShape == 13 || m_rubberShape == 19) XorRememberedShape();
        else XorFrame(m_rubberRect);
    }
}

// ---------------------------------------------------------------------------
// The markup editor's tracker

bool CChartTools::TrackerPress(Point p) {
    // True means the press is used up by the editor's tracker. A press beside it closes the editor
    // and returns false, so the tool still gets it.
    const CHART_RECORD_STATE* st = m_view.m_recordState.get();
    if (!st || !st->editorOpen) return false;
    const int hit = st->trackerShown ? CIRectTracker::HitTest(st->editorRect, p) : CIRectTracker::hitNothing;
    if (hit == CIRectTracker::hitNothing) {
        // a press elsewhere drops the edit and goes on
        if (m_out.closeEditor) m_out.closeEditor();
        return false;
    }
    m_trackHit = hit;
    m_trackFrom = p;
    // The box at the press is kept for two uses: every move is worked out from it, and Escape
    // restores it.
    m_trackStart = st->editorRect;
    if (m_host && !m_host->TakeCapture()) {
        // Without the capture the drag cannot start, but the press was on the tracker and still
        // counts as used.
        m_trackHit = -1;
        return true;
    }
    if (m_host) m_host->RefreshCursor();
    return true;
}

void CChartTools::TrackerMove(Point p) {
    const CHART_RECORD_STATE* st = m_view.m_recordState.get();
    // The editor may have been closed during the drag, which leaves nothing to move.
    if (!st || !st->editorOpen) {
        EndTracking(false);
        return;
    }
    const Rect bounds{0, 0, m_view.m_width, m_view.m_height};
    const Rect box = CIRectTracker::Track(m_trackStart, m_trackHit, m_trackFrom, p, bounds);
    if (box == st->editorRect) return;
    Flush();
    // The record takes the new box first, then the host is told to bring its edit control in step.
    MoveMarkupEditor(m_view, box);
    if (m_host) m_host->MarkupEditorMoved();
}

void CChartTools::EndTracking(bool restore) {
    if (m_trackHit < 0) return;
    // Cleared before the capture is released, so a capture-lost call made meanwhile would not end
    // the tracking a second time.
    m_trackHit = -1;
    if (restore) {
        Flush();
        MoveMarkupEditor(m_view, m_trackStart);
        if (m_host) m_host->MarkupEditorMoved();
    }
    ReleaseCapture();
    if (m_host) m_host->RefreshCursor();
}
