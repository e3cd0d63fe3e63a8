#pragma once
// One chart view's state and decisions, without a window toolkit: its layout
// (view, time frame, range, bars shown), the data a choice of time frame
// needs, the layout for a size, the repaint of a live last bar, intraday
// history replies, list browsing, and its back buffer. Painting goes through
// a Canvas on that back buffer; the window only blits what changed. The XOR
// rubber lines and the last-bar repaint work on the buffer as well, so a move
// or a trade never repaints the whole chart.
#include "chart/ChartLayout.h"
#include "chartwnd/VolumeAtPrice.h"
#include "chartwnd/ChartTools.h"
#include "platform/base/Messages.h"
#include "platform/gfx/ImageCanvas.h"

#include <functional>
#include <string>
#include <memory>
#include <string>
#include <vector>

class CChartDoc;
struct MINI_TABLE;
class CSvgSink;

// A list-band row rectangle of the last paint (tool tips and zoom read it).
struct LIST_BAND_HIT {
    pv::gfx::Rect rect;
    int band = 0;
    int item = 0;
};

class CChartViewCore {
public:
    explicit CChartViewCore(CChartDoc* doc);
    ~CChartViewCore();
    CChartViewCore(const CChartViewCore&) = delete;
    CChartViewCore& operator=(const CChartViewCore&) = delete;

    CChartDoc* GetDocument() const { return m_doc; }

    // Creation: the switches and bars shown from the chart and the settings.
    void OnCreate();
    // Time frame (0-6) and chart-macro view; loads what the frame needs.
    void SelectView(int tf, int view);
    // Time range 0-3 (50 Day, 6 Month, 1 Year, 2 Year).
    void SetTimeRange(int range);
    // The layout for the view's size, on its back buffer.
    void RecalcLayout();
    // The back buffer takes the window's size; the layout follows.
    void Resize(int width, int height);
    // The pixels at the view's bottom that a scroll bar lies over: the list
    // bands are laid out above them.
    void SetScrollBarRoom(int pixels);
    // The size of the screen the view is on: the resolution the chart's
    // device-dependent drawing reads (not the view's own bitmap).
    void SetDeviceSize(int width, int height);

    // After a live quote: what had to be repainted.
    enum class Repaint { None, LastBar, All };
    Repaint InvalidateLastBar(float high, float low);
    // The column of the last bar: from its left edge to its right edge plus a
    // third of the bar width (a sixth from 12 pixels), one pixel above and
    // below the plot. Empty when the last bar is not shown.
    pv::gfx::Rect LastBarRect() const;

    // An intraday history reply of the quote hub (kind 4) for an intraday
    // view: merged into the chart data and painted; others ignored.
    void OnHistoryReply(int kind, const std::vector<std::string>* lines);

    // Browse to the next or previous symbol of the active list, skipping
    // symbols that do not load (at most list count - 1 more tries). TRUE
    // when a symbol loaded; the chart stays as it was otherwise.
    pv::BOOL Browse(bool next, bool withOtherFrames = true);
    // Shift+Space: the next symbol of the work list, skipping symbols that
    // do not load (at most the list's count in all); no caption refresh and
    // no other frames.
    pv::BOOL BrowseWorkList();

    // ---- painting on the back buffer ----
    // Paints the whole view and tells the window to blit it.
    void Paint();
    // Paints only `r` (clipped) and tells the window to blit that part.
    void PaintRect(const pv::gfx::Rect& r);
    // A rubber line in XOR; drawing the same line again erases it.
    void DrawRubberLine(int x1, int y1, int x2, int y2);
    // The buffer the window blits (null before the first size).
    const pv::gfx::Bitmap* Buffer() const;
    pv::gfx::ImageCanvas* BufferCanvas() { return m_buffer.get(); }
    // Repaints the buffer (whole) and blits it.
    void Invalidate() { Paint(); }
    const std::vector<LIST_BAND_HIT>& BandHits() const { return m_bandHits; }
    // The view painted again into a picture file: SVG (the chart's SVG
    // elements in a document of the view's size) or JPEG; false when the
    // view has no size yet or the file could not be written.
    bool WriteImage(const std::string& path, bool svg);

    // ---- scaling bar, context menu, keys and view commands ----

    // ---- browse, data and service commands, data window, mini tables, notes ----
    // The document's update of this view (CChartDoc::UpdateAllViews): hint 1
    // (a new symbol) closes the view's mini tables; every update takes the
    // volume colour from the chart macro again and repaints.
    void OnUpdate(int hint);
    // Ends any mouse operation of the view's tools (a figure being drawn, a
    // range drag): its rubber lines are erased and the mouse is released.
    // The range setters call it before they move the view.
    void EndMouseOperation();
    // Mini tables (MINI_TABLE, chartwnd/MiniTable.h) the view opened: the
    // window opens one to the left of the screen point (x, y) as the Gann
    // days tool places it, and closes them all (last first). Without a
    // window nothing opens (false).
    bool OpenMiniTable(const MINI_TABLE& table, int screenX, int screenY);
    void CloseMiniTables();
    int MiniTableCount() const;
    std::function<bool(const MINI_TABLE&, int, int)> m_openMiniTable;
    std::function<void()> m_closeMiniTables;
    std::function<int()> m_miniTableCount;
    // The view's note window (hover tip, chartwnd/NoteTip.h): a plain tip or
    // one with a link, at screen x, y (or left of altX); hidden again after
    // 15 seconds. NoteItem() is the item shown, -1 when none.
    void ShowNoteText(int item, const std::string& text, int x, int y, int altX);
    void ShowNoteLink(int item, const std::string& text, int x, int y, int altX);
    void HideNote();
    int NoteItem() const;
    std::function<void(int item, const std::string& text, int x, int y, int altX, bool link)> m_showNote;
    std::function<void()> m_hideNote;
    std::function<int()> m_noteItem;
    // The volume-at-price overlay (loaded by its command, drawn after the
    // price pane of a daily view while "Show Vol At Price" is on).
    VOLUME_AT_PRICE m_vap;
    void PaintVolumeAtPrice(pv::gfx::Canvas& dc);
    // The last mouse position over the view (Edit Price Data takes its bar).
    int m_lastMouseX = -1;

    // ---- mouse tools, hover tips and cursor ----
    // The tool modes, rubber figures, range drag and hover tips of the view
    // (chartwnd/ChartTools.h); the window feeds it the mouse.
    CChartTools& Tools() { return m_tools; }
    CChartTools m_tools{*this};

    // ---- records from the tools, zoom and measurement, markup text ----
    // Point of the last zoom, Gann-days, letter or number press and of the
    // context menu (the mouse tools and the menu set it): the zooms centre
    // on it and Add Annotation places a note there.
    pv::gfx::Point m_contextPoint;
    // Pending trendlines, markup editor and Gann tables (chartwnd/ChartToolOps.h).
    std::shared_ptr<struct CHART_RECORD_STATE> m_recordState;

    // ---- annotation, trendline and markup commands ----
    // The view's annotation, trendline and markup commands (made at first use).
    class CChartAnnotCmds& AnnotCmds();
    std::shared_ptr<CChartAnnotCmds> m_annotCmds;

    // ---- export: SVG, clipboard, images, layouts, trendline upload ----
    // Paints the view once more with the chart's SVG sink set, off the
    // screen: the chart, the list bands and the markups write their SVG
    // elements into `sink` (chartwnd/ChartExport.h writes the document).
    void PaintSvgBody(CSvgSink& sink);
    // Set by the window: the frame's client size and the places of the
    // document's chart views in it; false when the view is not in a frame
    // of several views. The SVG document of a split frame holds every view.
    std::function<bool(struct SVG_FRAME&)> m_svgFrame;

    // ---- printing and thumbnails ----
    // The list-printing state (Print Stock List) of chartwnd/ChartPrint.h,
    // made at its first use (PrintState).
    std::shared_ptr<struct CHART_PRINT_STATE> m_printState;


    CChartLayout m_layout;
    int m_recalcRange = 0;      // the first bar follows the time range
    int m_clipped = 0;          // the range was clipped to the data there is
    int m_wholeHistory = 0;     // a 2 Year range starts at bar 0
    int m_browsing = 0;         // a browse step is running
    int m_color = 1;
    COLORREF m_volumeColor = 0xC0C000;
    int m_width = 0;
    int m_deviceWidth = 0, m_deviceHeight = 0;
    int m_height = 0;
    int m_scrollBarRoom = 0;
    // The window's message handle (intraday replies come to it).
    pv::HWND m_hwnd = nullptr;
    // Set by the window: blit the buffer (all of it for null).
    std::function<void(const pv::gfx::Rect*)> m_onBlit;
    // Set by the window: true when its frame is the active chart window.
    std::function<bool()> m_isActiveFrame;
    // Rubber lines drawn (the mouse tools' trendlines under construction).
    struct RubberLine {
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        bool on = false;
    } m_rubber;

private:
    void LoadTimeFrameData(int tf, bool atSymbolLoad);
    void PaintBands(pv::gfx::Canvas& dc);
    // Draws `r` of the view into the back buffer (PaintRect blits it).
    void PaintBuffer(const pv::gfx::Rect& r);
    bool IsWholeView(const pv::gfx::Rect& r) const;
    void SetVolumeColor();
    // Loads the symbols `step` gives, at most `count`, until one loads.
    pv::BOOL LoadListSymbol(int count, const std::function<bool(std::string&, int&)>& step);

    CChartDoc* m_doc;
    std::unique_ptr<pv::gfx::ImageCanvas> m_buffer;
    std::vector<LIST_BAND_HIT> m_bandHits;
    // A paint into the back buffer is running. A request made while painting
    // (the volume at price) may handle the window's events while it waits: a
    // size or a paint that arrives then is only noted here and done when the
    // running paint ends, so the canvas in use is never replaced under it.
    bool m_painting = false;
    int m_pendingWidth = 0, m_pendingHeight = 0;
    bool m_repaintPending = false;
};

// Days of intraday history asked of the quote hub for a time frame: 5, 8, 15
// and 29 (at a symbol load) or 30 (switching to Hourly later); 0 otherwise.
int IntradayHistoryDays(int tf, bool atSymbolLoad);
// The program-wide "whole history" choice of the symbol entry, taken by
// views made meanwhile.
extern int g_chartWholeHistory;
