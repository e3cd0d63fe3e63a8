#pragma once
// The chart view's mouse tools and hover tips without a window toolkit: the
// tool modes (trendlines, horizontal lines, user stops, parallel pairs,
// zooms, area statistics, Gann days, crosshair, Fibonacci levels, markup
// shapes, stop/loss ranges), the range drag of the view without a tool, the
// rubber figures (XOR passes on the view's back buffer, drawn and erased
// incrementally), the hover search over annotations, list-band items,
// trendlines, markups, the web address, the currency and indicator lines,
// the data window feed and the cursor of each state.
//
// The window feeds it presses, moves, releases and key presses; what needs
// the window (mouse capture, cursor, tip window, menus, the URL opener, the
// pop-up timer) goes through IChartToolHost, the tips through the view's note
// window, and what a finished figure
// makes (records, zooms, statistics) through ChartToolOutcomes.
#include "chartwnd/ChartMarkupEditTracker.h"
#include "platform/base/Messages.h"
#include "platform/gfx/GdiTypes.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

class CChartViewCore;
class CKestroChart;
struct CHART_BAR_VALUES;

// A level line of the Fibonacci tool.
struct LEVEL_LINE {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    pv::gfx::COLORREF colour = 0;
};

// A segment of the crosshair.
struct CROSSHAIR_ARM {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// Cursor ids of the tools and hover states (0: the window's default cursor).
namespace chart_cursor {
inline constexpr int kDefault = 0;
inline constexpr int kArrow = 1;
inline constexpr int kPencil = 2020;
inline constexpr int kThinCross = 2021;
inline constexpr int kZoomIn = 2022;
inline constexpr int kZoomOut = 2023;
inline constexpr int kBrackets = 2024;
inline constexpr int kLevels = 2618;
inline constexpr int kDotArrow = 2619;
inline constexpr int kCircleCross = 2630;
inline constexpr int kPointingHand = 3508;
inline constexpr int kGannDays = 3589;
inline constexpr int kHollowCross = 3598;
inline constexpr int kOpenHand = 3669;
inline constexpr int kGrabbingHand = 3670;
inline constexpr int kParallelPencil = 3698;
// The markup editor's tracker: resize along a diagonal, a side, or move.
inline constexpr int kSizeNWSE = 32642;
inline constexpr int kSizeNESW = 32643;
inline constexpr int kSizeWE = 32644;
inline constexpr int kSizeNS = 32645;
inline constexpr int kSizeAll = 32646;
} // namespace chart_cursor

// Menus the letter and number markup tools open at the press point.
inline constexpr int kMarkupLetterMenu = 3697;
inline constexpr int kMarkupNumberMenu = 3696;

// What the tools need of the window.
class IChartToolHost {
public:
    virtual ~IChartToolHost() = default;
    // The pointer for the drag that a press starts, up to its release:
    // TakeCapture is true when the view holds it (the toolkit may refuse;
    // the press then starts nothing). HasCapture is the toolkit's answer.
    virtual bool TakeCapture() = 0;
    virtual void ReleaseCapture() = 0;
    virtual bool HasCapture() const = 0;
    // The cursor of the current state has changed (the window asks CursorFor).
    virtual void RefreshCursor() {}
    // Client point to screen point.
    virtual pv::gfx::Point ClientToScreen(pv::gfx::Point p) const { return p; }
    // Opens a web address with the desktop's opener (never a shell).
    virtual void OpenUrl(const std::string& url) { (void)url; }
    // A pop-up menu of the markup letters or numbers at a client point.
    virtual void ShowMenu(int menu, pv::gfx::Point p) { (void)menu, (void)p; }
    // The one-shot pop-up quote timer (500 ms); its tick calls OnPopupTimer.
    virtual void StartPopupTimer(int ms) { (void)ms; }
    virtual void StopPopupTimer() {}
    // The frame's scaling bar follows a range change.
    virtual void UpdateScalingBar() {}
    // The in-place markup text editor: a new box over `rect`, closing it
    // without storing, and the box following its tracker (the editor
    // rectangle of the view's record state moved or changed size).
    virtual void OpenMarkupEditor(const pv::gfx::Rect& rect) { (void)rect; }
    virtual void CloseMarkupEditor() {}
    virtual void MarkupEditorMoved() {}
};

// What a finished figure does. Each defaults to the view's own operation;
// tests put recorders in their place.
struct ChartToolOutcomes {
    // Modes 1, 5, 24: a trendline or user stop from two client points.
    std::function<void(int x1, int y1, int x2, int y2, bool userStop)> addTrendline;
    // Modes 6, 22: the base line and the copy as a pair (markup lines for 22).
    std::function<void(bool markup)> addParallelPair;
    // Modes 12-15, 18, 19: the markup of the mode from the rubber box (and
    // the press and release points of a line or arrow).
    std::function<void(int mode, const pv::gfx::Rect& box, pv::gfx::Point a, pv::gfx::Point b)> addMarkup;
    // Mode 16: the in-place editor over the text box.
    std::function<void(const pv::gfx::Rect& box)> beginTextBox;
    // Mode 23: the stop/loss span from x1 to x2 (asks, stores, returns true
    // when a record was made).
    std::function<bool(int x1, int x2)> stopLoss;
    // Modes 2, 3, 4: zoom at the context point, zoom to the span.
    std::function<void()> zoomIn;
    std::function<void()> zoomOut;
    std::function<void(int x1, int x2)> zoomToSpan;
    // Mode 9: the statistics of a rectangle go to the "Chart Area" bar
    // (first: the bar is shown).
    std::function<void(const pv::gfx::Rect& area, pv::gfx::Point cursor, bool first)> areaStats;
    // Mode 10: the Gann days of the bar under the context point.
    std::function<void(pv::gfx::Point p)> gannDays;
    // The data window feed: the bar values of a move (kind = the time frame).
    std::function<void(pv::gfx::Point p, int kind, const CHART_BAR_VALUES& values)> popupQuote;
    // The markup editor: a press while it is open (true: the tracker took
    // it; a press outside the tracker drops the edit and gives false), and
    // closing it without storing when the hover tips are hidden.
    std::function<bool(pv::gfx::Point p)> editorPress;
    std::function<void()> closeEditor;
    // The "Chart Quote" bar: shown, hidden, visible, moved to a screen point.
    std::function<void(bool show)> showChartQuote;
    std::function<bool()> isChartQuoteVisible;
    std::function<void(pv::gfx::Point screen)> moveChartQuote;
};

// What an http or https address to open becomes: "www." without a scheme
// gets "http://"; anything else (other schemes, blanks, control characters,
// no host) gives an empty text and is not opened.
std::string ChartSafeUrl(const std::string& text);
// The text of a web link annotation to open: the characters between "{" and
// a later "}" when there is at least one, else the whole text.
std::string ChartLinkTarget(const std::string& text);

class CChartTools {
public:
    explicit CChartTools(CChartViewCore& view);
    CChartTools(const CChartTools&) = delete;
    CChartTools& operator=(const CChartTools&) = delete;

    void SetHost(IChartToolHost* host) { m_host = host; }
    ChartToolOutcomes& Outcomes() { return m_out; }

    // ---- messages ----
    void OnLButtonDown(pv::gfx::Point p);
    void OnMouseMove(pv::gfx::Point p, bool leftDown);
    void OnLButtonUp(pv::gfx::Point p);
    // Escape while a figure is armed drops it; true when it was taken.
    bool OnEscape();
    // The window lost the mouse capture (the toolkit took it away or
    // refused it): the drag in progress ends without its figure.
    void OnCaptureLost();
    // The pointer left the view with no drag holding it: a hover ends, and
    // the horizontal-line tools take their rubber line off.
    void OnMouseLeave();
    // The pop-up quote timer ticked.
    void OnPopupTimer();
    // The cursor of the present state and position.
    int CursorFor() const;

    // ---- tool mode ----
    int Mode() const;
    // Sets the mode (clears the one-shot flag; the repeat y unless mode 5).
    void SetTool(int mode);
    // "Add Trendline" from the context menu: one line, then mode 0.
    void SetOneShotTrendline();
    // A tool command: mode 0 when `mode` is current, else `mode`. Control
    // with Horizontal Line sets the repeat switch; turning Area Stats off
    // hides the "Chart Area" bar, turning Gann Days off clears its markers
    // and tables.
    void ToggleTool(int mode, bool control);
    // Stop/Loss works on the daily, weekly and monthly views only.
    bool IsToolEnabled(int mode) const;
    // Drops an armed trendline (the time-range commands call it).
    void CancelTrendlineDraw();

    // ---- range ----
    pv::BOOL ScrollBars(int newLastBar);
    void SetVisibleRange(int first, int last);
    void ShowLastBars(int count);
    void UpdateDragCursor();

    // ---- hover ----
    // Ends every hover (its tip hidden) and closes the markup editor.
    void HideHoverTips();
    // Ends every hover alone: the records the hovers point at changed (a
    // delete, a reload), so their tips and indexes no longer hold.
    void EndHovers();
    void RefreshDataWindow();
    int HitTestTrendline(pv::gfx::Point p) const;
    int HitTestMarkup(pv::gfx::Point p) const;
    int HitTestPlotItem(pv::gfx::Point p, std::string* name) const;

    // ---- rubber figures (XOR on the back buffer) ----
    void DrawRubberLine(int x1, int y1, int x2, int y2, bool erasePrevious);
    // Returns the line as drawn (snapped to the bars).
    LEVEL_LINE DrawLevelLine(int x1, int y1, int x2, int y2, pv::gfx::COLORREF colour);
    void DrawHorizontalRubber();
    void DrawCrosshair();
    void DrawRubberRect(int x1, int y1, int x2, int y2, bool erasePrevious);
    void DrawRubberSpan(int x1, int x2, bool erasePrevious);
    void DrawRubberRoundRect(int x1, int y1, int x2, int y2, bool erasePrevious);
    void DrawRubberEllipse(int x1, int y1, int x2, int y2, bool erasePrevious);
    void DrawRubberArc(int x1, int y1, int x2, int y2, bool erasePrevious);
    void EraseRubberRect();
    void EraseRubberEllipse();
    void EraseRubberArc();
    // Takes the rubber line (or the parallel copy) off the buffer.
    void EraseRubberLine();

    // ---- painting ----
    // After the view painted `dc` (its back buffer, clipped to what was
    // painted): the markup editor's tracker, then every rubber figure of a
    // drag in progress once more in XOR, so that the figure the repaint
    // wiped is there again and the drag's next pass takes it off cleanly.
    void PaintOverlays(pv::gfx::Canvas& dc);

    // ---- the markup editor's tracker ----
    // A press while the editor is open: on the tracker it starts a move or
    // resize (true); elsewhere the edit is dropped (false).
    bool TrackerPress(pv::gfx::Point p);
    bool IsTracking() const { return m_trackHit >= 0; }

    // ---- state (the view's mouse-tool and hover members) ----
    pv::gfx::Point m_press;
    pv::gfx::Point m_current;
    bool m_lineArmed = false, m_lineDrawn = false;
    bool m_shapeArmed = false, m_shapeDrawn = false;
    pv::gfx::Rect m_rubberRect;
    bool m_rubberRectOn = false;
    int m_rubberShape = 0;  // mode whose figure m_rubberRect holds
    pv::gfx::Point m_arcStart, m_arcEnd;
    bool m_oneShot = false;
    int m_repeatY = 0;
    int m_base[4] = {};
    bool m_baseFixed = false;
    int m_copy[4] = {};
    bool m_copyDrag = false;
    int m_grabOffset = 0;
    pv::gfx::Point m_context;
    bool m_dragAllowed = false, m_dragging = false, m_moved = false;
    bool m_inPlot = false;
    // hover
    int m_hoveredId = -1;
    int m_noteId = -1;
    bool m_tipShown = false;
    pv::gfx::Rect m_tipRect;
    bool m_trendHovered = false, m_trendNote = false;
    int m_trendIndex = -1;
    bool m_markupHovered = false, m_markupNote = false;
    int m_markupIndex = -1;
    bool m_plotHovered = false, m_plotNote = false;
    int m_plotId = -1;
    bool m_webHovered = false;
    bool m_currencyHovered = false;
    pv::gfx::Point m_popupScreen;
    bool m_popupArmed = false, m_popupShown = false;
    // The last point fed to the data window (client); the application
    // remembers it for the last view that fed the window, under this id.
    pv::gfx::Point m_feedPoint;
    int m_popupOwnerId = 0;
    // Tip texts refused as addresses (what the tip says when one is clicked).
    std::string m_lastRefusedUrl;
    // The last mouse position (the tracker's cursor depends on it).
    pv::gfx::Point m_mouse{-1, -1};

private:
    CKestroChart& Chart() const;
    bool IsPnF() const;
    int TimeFrame() const;
    void ComputeInPlot(pv::gfx::Point p, int mode);
    // A press that starts a drag holds the pointer until its release; when
    // the toolkit refuses the pointer, the press starts nothing (false).
    bool CaptureForDrag(int mode);
    void ReleaseCapture();
    void ClosePopup();
    void ArmPopup(pv::gfx::Point p);
    void FeedDataWindow(pv::gfx::Point p);
    bool LeaveHover(pv::gfx::Point p);
    void EndHover(bool& hovered, int& index, bool& note);
    void HoverSearch(pv::gfx::Point p);
    void ShowNote(int id, const std::string& text, int x, int y, int altX, bool link = false);
    void HideNote();
    void ClearBandHighlight(int id);
    void OpenAddress(const std::string& text);
    int RightLimit() const;
    void DropFigure(int mode);
    pv::gfx::Rect BaseLineRect() const;
    void InstallOutcomes();

    void PressLine(pv::gfx::Point p);
    // A press that starts the rubber shape `mode` at p.
    void PressShape(int mode, pv::gfx::Point p);
    // The release of an armed rubber line: the pointer goes and a drawn line
    // is taken off; false when no line was armed or drawn.
    bool EndRubberLine();
    // The release of an armed rubber rectangle: the pointer goes and a drawn
    // rectangle is taken off; false when none was armed.
    bool EndRubberRect();
    bool MoveLine(pv::gfx::Point p, int threshold);
    void PressByMode(int mode, pv::gfx::Point p);
    bool MoveByMode(int mode, pv::gfx::Point p, bool leftDown);
    void ReleaseByMode(int mode, pv::gfx::Point p);
    void MoveHorizontal(int mode, pv::gfx::Point p);
    void FixBaseLine(pv::gfx::Point p);
    void DrawShape(int mode, pv::gfx::Point p);
    void EraseShape();
    void DrawFibonacci(bool on);
    void DrawCopyLine();
    void XorRememberedShape();
    void DrawRubberBox(int shape, int x1, int y1, int x2, int y2, bool erasePrevious);

    // The buffer under XOR; every figure adds its rectangle to the dirty one
    // the window copies at the end of the message.
    void XorLine(int x1, int y1, int x2, int y2, pv::gfx::COLORREF colour = 0xFFFFFF);
    void XorFrame(const pv::gfx::Rect& r);
    void Dirty(const pv::gfx::Rect& r);
    void Flush();
    pv::gfx::Point SnapToBar(int x, int y) const;

    void TrackerMove(pv::gfx::Point p);
    void EndTracking(bool restore);
    // The figures on the buffer, once more in XOR (PaintOverlays).
    void XorFigures();

    CChartViewCore& m_view;
    IChartToolHost* m_host = nullptr;
    ChartToolOutcomes m_out;
    pv::gfx::Rect m_dirty;
    bool m_horizontalOn = false;
    pv::gfx::Point m_horizontal;
    pv::gfx::Rect m_horizontalLine;  // the horizontal rubber as drawn
    int m_crossOn = 0;
    std::vector<CROSSHAIR_ARM> m_crossArms;  // the crosshair as drawn
    bool m_fibOn = false;
    std::array<LEVEL_LINE, 5> m_fibLines{};  // the level lines as drawn
    // The tracker drag: what the press grabbed (-1: none), where, and the
    // box it started from.
    CIRectTracker m_tracker;
    int m_trackHit = -1;
    pv::gfx::Point m_trackFrom;
    pv::gfx::Rect m_trackStart;
};
