/*
 * Carries a chart view through its choices of time frame, range, size and symbol, and paints the
 * result into a back buffer that the window blits through m_onBlit. SelectView and SetTimeRange
 * update the layout, copy part of it to the document's chart and end in Paint. Paint goes through
 * PaintRect, which holds back requests that arrive during a paint and leaves the drawing to
 * PaintBuffer. Resize has to make the buffer before there is anything to draw on, and it does not
 * paint. Intraday bars asked of the history service reach the view later, through OnHistoryReply.
 */
#include "chartwnd/ChartViewCore.h"

#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartExport.h"
#include "chartwnd/ChartServices.h"
#include "chartwnd/ChartToolOps.h"
#include "chartwnd/ChartDataCommands.h"
#include "server/CallBuilder.h"
#include "server/KestroServer.h"

#include "chart/ChartSettings.h"
#include "series/ChartMacro.h"

#include <algorithm>
#include <cctype>

// OnCreate copies a set value into the view's m_wholeHistory, and SetTimeRange reads that copy, so
// a change here leaves open views as they are.
int g_chartWholeHistory = 0;

namespace {

std::string UnableToLoad(const std::string& symbol) { return "Unable to load data for symbol " + symbol; }

} // namespace

int IntradayHistoryDays(int tf, bool atSymbolLoad) {
    switch (tf) {
    case 3: return 5;
    case 4: return 8;
    case 5: return 15;
    case 6: return atSymbolLoad ? 29 : 30;
    default: return 0;
    }
}

// The view does not own the document, which must outlive it because the destructor deregisters
// there. Only the constructor and destructor accept a null document; OnCreate, the setters and
// painting use m_doc untested.
CChartViewCore::CChartViewCore(CChartDoc* doc) : m_doc(doc) {
    if (m_doc) m_doc->AddView(this);
}

CChartViewCore::~CChartViewCore() {
    if (m_doc) m_doc->RemoveView(this);
}

void CChartViewCore::OnCreate() {
    CKestroChart& chart = m_doc->m_chart;
    m_layout.m_semiLog = chart.m_semiLog;
    for (int i = 0; i < 3; ++i) m_layout.m_annotations[i] = chart.m_showAnnotations[i];
    const int tf = m_layout.m_timeFrame;
    m_layout.m_firstBar = chart.GetRangeStart(m_layout.m_timeRange, tf);
    m_recalcRange = 1;
    if (g_chartWholeHistory) {
        m_wholeHistory = 1;
        // Range 3 then starts at bar 0, and m_recalcRange is cleared so that OnHistoryReply does
        // not move the first bar back to the range start.
        if (m_layout.m_timeRange == 3) {
            m_layout.m_firstBar = 0;
            m_recalcRange = 0;
        }
    }
    // A chart without bars gives 0 here, not -1; painting tests the bar count itself.
    m_layout.m_lastBar = std::max(0, chart.GetBarCount(tf) - 1);
    m_layout.m_epsShown = chart.m_showEps;
    m_layout.m_epsActive = chart.m_showEps && tf <= 2 && chart.m_data.m_epsCount > 0 ? 1 : 0;
    SetVolumeColor();
}

void CChartViewCore::SetVolumeColor() {
    uint32_t colour = 0xC0C000;
    // The default is set again so that a failed lookup ends with it, whatever the call left in
    // colour.
    if (!g_chartMacro.GetSourceColor(m_layout.m_timeFrame, m_layout.m_viewIndex, SLOT_VOLUME, colour))
        colour = 0xC0C000;
    m_volumeColor = colour;
}

// Frames 1 and 2 are loaded before this returns, so the caller can count their bars at once.
// Frames 3 to 6 are normally requested, and their bars may arrive after the caller has set its
// range; OnHistoryReply then sets the bars shown again.
void CChartViewCore::LoadTimeFrameData(int tf, bool atSymbolLoad) {
    CKestroChart& chart = m_doc->m_chart;
    // Before a symbol (a new window's panes take their views first) there is
    // nothing to load: the symbol's load loads every view's time frame.
    if (tf == 0 || chart.m_data.m_loaded[tf] || chart.m_symbol.empty()) return;
    if (tf < 3) {
        chart.LoadTimeFrame(tf);
        if (chart.GetBarCount(tf) <= 0 && !chart.m_symbol.empty())
            ReportChartStatus("Unable to load data for symbol " + chart.m_symbol);
        return;
    }
    const bool asked = g_chartServices.requestIntradayHistory &&
                       g_chartServices.requestIntradayHistory(chart.m_symbol, tf, IntradayHistoryDays(tf, atSymbolLoad),
                                                              m_hwnd);
    // Reached when no history service is set or it turned the request down; otherwise the reply
    // brings the bars.
    if (!asked) chart.m_data.LoadIntraday(tf);
}

void CChartViewCore::SelectView(int tf, int view) {
    if (tf < 0 || tf > 6 || view < 0 || view >= g_chartMacro.GetViewCount(tf)) return;
    // Choosing the view already shown changes nothing and does not repaint.
    if (tf == m_layout.m_timeFrame && view == m_layout.m_viewIndex) return;
    EndMouseOperation();
    CKestroChart& chart = m_doc->m_chart;
    // A view that uses the RS rank needs its history once per time frame. With the bars already
    // loaded, the history is read and the ranges and studies are worked out again before painting;
    // otherwise only the flag is set, ahead of LoadTimeFrameData.
    if (tf < 3 && g_chartMacro.ViewDependsOn(tf, view, SLOT_RS_RANK) && !chart.m_data.m_rsHistory[tf]) {
        if (tf == 0 || chart.m_data.m_loaded[tf]) {
            chart.m_data.LoadRsRankHistory(tf);
            chart.m_data.CalcBaseRanges(tf);
            chart.m_data.RecalcAllStudies();
            chart.m_data.CalcStudyRanges(tf);
        }
        chart.m_data.m_rsHistory[tf] = 1;
    }
    LoadTimeFrameData(tf, false);
    m_layout.m_viewIndex = view;
    // Only a change of time frame resets the bars shown, since bar numbers of one frame mean
    // nothing in another. Another view of the same frame keeps its place.
    if (tf != m_layout.m_timeFrame) {
        m_layout.m_timeFrame = tf;
        m_layout.m_firstBar = chart.GetRangeStart(m_layout.m_timeRange, tf);
        m_layout.m_lastBar = std::max(0, chart.GetBarCount(tf) - 1);
        chart.m_firstBar = m_layout.m_firstBar;
        chart.m_timeFrame = tf;
        m_recalcRange = 1;
    }
    SetVolumeColor();
    m_layout.m_epsActive = m_layout.m_epsShown && tf <= 2 && chart.m_data.m_epsCount > 0 ? 1 : 0;
    chart.m_macroView = view;
    // Needed even at an unchanged size: the list bands take height only in frames 0 to 2, so the
    // room for the chart can change with the frame.
    RecalcLayout();
    m_tools.HideHoverTips();
    Paint();
    m_tools.UpdateDragCursor();
    m_tools.RefreshDataWindow();
}

void CChartViewCore::SetTimeRange(int range) {
    if (range < 0 || range > 3) return;
    // The same range is skipped only while the first bar follows it. With m_recalcRange at 0 the
    // range is applied again.
    if (range == m_layout.m_timeRange && m_recalcRange) return;
    CKestroChart& chart = m_doc->m_chart;
    const int tf = m_layout.m_timeFrame;
    EndMouseOperation();  // a trendline being drawn among them
    m_tools.HideHoverTips();
    m_layout.m_timeRange = range;
    chart.m_timeRange = range;
    if (m_wholeHistory && range == 3) {
        m_layout.m_firstBar = 0;
        m_recalcRange = 0;
    } else {
        m_layout.m_firstBar = chart.GetRangeStart(range, tf);
        chart.m_firstBar = m_layout.m_firstBar;
        m_recalcRange = 1;
    }
    m_layout.m_lastBar = std::max(0, chart.GetBarCount(tf) - 1);
    m_layout.CalcBarWidth();
    Paint();
    m_tools.UpdateDragCursor();
    m_tools.RefreshDataWindow();
}

void CChartViewCore::Resize(int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    // The canvas is in use, so only the newest size is kept; PaintRect calls here again once the
    // paint is over.
    if (m_painting) {
        m_pendingWidth = width;
        m_pendingHeight = height;
        return;
    }
    m_pendingWidth = m_pendingHeight = 0;
    if (m_buffer && width == m_width && height == m_height) return;
    m_width = width;
    m_height = height;
    m_buffer = std::make_unique<pv::gfx::ImageCanvas>(width, height);
    // A new canvas knows nothing of the screen size set earlier, so it is handed over again.
    m_buffer->SetDeviceSize(m_deviceWidth, m_deviceHeight);
    RecalcLayout();
}

// The room is kept even before there is a buffer; the first Resize lays out with it. The caller
// has to paint afterwards.
void CChartViewCore::SetScrollBarRoom(int pixels) {
    pixels = std::max(0, pixels);
    if (pixels == m_scrollBarRoom) return;
    m_scrollBarRoom = pixels;
    RecalcLayout();
}

void CChartViewCore::SetDeviceSize(int width, int height) {
    m_deviceWidth = std::max(0, width);
    m_deviceHeight = std::max(0, height);
    if (m_buffer) m_buffer->SetDeviceSize(m_deviceWidth, m_deviceHeight);
}

// Fonts are made twice when bands can show: first for the full height, to learn the font height
// that sizes the rows, then for the height left above them. With a font height of 13, rows are 6
// and bars 4 pixels; 3 rows and 16 pixels of scroll bar room take 34, so a 400 pixel view leaves
// 366.
void CChartViewCore::RecalcLayout() {
    if (!m_buffer) return;
    CListBands& bands = m_doc->m_chart.m_listBands;
    // The band rows take half the axis font's height; their bars two less.
    int bandArea = 0;
    if (!m_layout.m_pointFigure && g_chartSettings.showRdglineShading && m_layout.m_timeFrame <= 2) {
        m_layout.CreateFonts(*m_buffer, m_width, m_height, m_height, 0, 0);
        bands.m_rowHeight = std::max(2, m_layout.m_fontHeight / 2);
        bands.m_barHeight = std::max(1, bands.m_rowHeight - 2);
        // the rows stand above the scroll bar's room (none without rows)
        if (bands.m_rowCount > 0) bandArea = bands.m_rowCount * bands.m_rowHeight + m_scrollBarRoom;
    }
    m_layout.CreateFonts(*m_buffer, m_width, std::max(1, m_height - bandArea), m_height, 0, 0);
}

// The pointer is good only until Resize makes another canvas, so fetch it for each blit and do not
// keep it.
const pv::gfx::Bitmap* CChartViewCore::Buffer() const {
    return m_buffer ? &m_buffer->GetBitmap() : nullptr;
}

void CChartViewCore::PaintBands(pv::gfx::Canvas& dc) {
    using pv::gfx::Rect;
    CKestroChart& chart = m_doc->m_chart;
    const CListBands& bands = chart.m_listBands;
    const int tf = m_layout.m_timeFrame;
    const int count = chart.GetBarCount(tf);
    // Ordinary colours use the low 24 bits, so this start value makes the first item drawn select
    // its pen and brush; later items do so only when the colour changes.
    COLORREF current = 0xFFFFFFFF;
    for (int b = 0; b < bands.GetCount(); ++b) {
        const CBandInfo* band = bands.GetBand(b);
        if (!band || !band->m_visible) continue;
        // Rows are counted up from the scroll bar's room and must agree with RecalcLayout. At
        // height 400, with 16 pixels of room and 3 rows of 6, row 0 starts at 366, just where the
        // chart's part ends.
        const int top = m_height - m_scrollBarRoom - (bands.m_rowCount - band->m_row) * bands.m_rowHeight;
        for (int i = 0; i < band->GetItemCount(); ++i) {
            const CBandItem* item = band->GetItem(i);
            CKestroDay on, off;
            on.SetYmd(item->dateOn);
            int start = chart.GetBarIndex(tf, on);
            int end = count - 1;
            // An item without an end date is still on and runs to the last bar.
            if (item->dateOff > 0) {
                off.SetYmd(item->dateOff);
                end = chart.GetBarIndex(tf, off);
            }
            if (start < 0) start = 0;
            // Items outside the bars shown are dropped and the rest cut to them: with bars 100 to
            // 250 shown, an item from 80 to 120 is drawn from 100 to 120, and one from 260 on is
            // skipped.
            if (end < m_layout.m_firstBar || start > m_layout.m_lastBar || end < start) continue;
            start = std::max(start, m_layout.m_firstBar);
            end = std::min(end, m_layout.m_lastBar);
            const Rect r{m_layout.BarToX(start), top + 1, m_layout.BarToX(end), top + bands.m_barHeight + 1};
            if (band->m_color != current) {
                current = band->m_color;
                dc.SelectPen(pv::gfx::Pen::Solid(current));
                dc.SelectBrush(pv::gfx::Brush::Solid(current));
            }
            // A one-bar item has the same x at both ends, so its width is 0; a vertical line keeps
            // it visible where a rounded box would have no room.
            if (r.Width() < 3 || r.Height() < 3) {
                dc.MoveTo(r.left, r.top);
                dc.LineTo(r.left, r.bottom);
            } else {
                dc.RoundRect(r.left, r.top, r.right, r.bottom, 4, r.Height() + 2);
            }
            m_bandHits.push_back({r, b, i});
        }
    }
}

void CChartViewCore::Paint() {
    // The window is still told to blit, so its callback must cope with Buffer() being null.
    if (!m_buffer) {
        if (m_onBlit) m_onBlit(nullptr);
        return;
    }
    PaintRect({0, 0, m_width, m_height});
}

void CChartViewCore::PaintRect(const pv::gfx::Rect& r) {
    if (!m_buffer) return;
    // Several requests during one paint fold into a single whole repaint, whatever rectangles they
    // named.
    if (m_painting) {
        m_repaintPending = true;
        return;
    }
    PaintBuffer(r);
    // PaintBuffer has cleared m_painting by now, so this Resize really replaces the canvas instead
    // of noting the size again.
    if (m_pendingWidth > 0) {
        // the size that came while painting: the buffer is made for it now
        Resize(m_pendingWidth, m_pendingHeight);
        m_repaintPending = true;
    }
    if (m_repaintPending) {
        // Cleared before Paint, which comes back into this method; left set, it would repaint
        // without end. The inner call does the blit.
        m_repaintPending = false;
        Paint();
        return;
    }
    if (m_onBlit) m_onBlit(IsWholeView(r) ? nullptr : &r);
}

bool CChartViewCore::IsWholeView(const pv::gfx::Rect& r) const {
    return r.left <= 0 && r.top <= 0 && r.right >= m_width && r.bottom >= m_height;
}

void CChartViewCore::PaintBuffer(const pv::gfx::Rect& r) {
    // Clears the flag on any way out of the method, an exception included; a flag left on would
    // stop all later painting.
    struct PaintingNow {
        bool& on;
        explicit PaintingNow(bool& flag) : on(flag) { on = true; }
        ~PaintingNow() { on = false; }
    } painting(m_painting);
    pv::gfx::ImageCanvas& dc = *m_buffer;
    const int saved = dc.SaveDC();
    const bool whole = IsWholeView(r);
    if (!whole) dc.IntersectClipRect(r);
    m_color = m_doc->m_blackWhite ? 0 : 1;
    m_layout.m_color = m_color;
    // Emptied for a partial paint too: PaintBands goes through the items whatever the clip is, so
    // keeping the old hits would double them.
    m_bandHits.clear();
    m_layout.m_bandRects.clear();
    m_layout.m_markupRects.clear();
    m_layout.m_annotationRects.clear();
    m_layout.m_annotationIds.clear();
    if (m_doc->m_chart.GetBarCount(m_layout.m_timeFrame) > 0) {
        m_doc->Draw(dc, m_layout);
        PaintVolumeAtPrice(dc);
    } else {
        dc.FillRect({0, 0, m_width, m_height}, pv::gfx::Brush::Solid(m_doc->m_chart.m_bkColor));
    }
    if (!m_layout.m_pointFigure && m_color && g_chartSettings.showRdglineShading && m_layout.m_timeFrame <= 2)
        PaintBands(dc);
    // the markups over a view that drew its price pane (or a point & figure one)
    // (the text of a markup in the in-place editor is the editor's)
    if (g_chartSettings.showMarkup && (m_layout.m_recorded || m_layout.m_pointFigure)) {
        MARKUP_PAINT markupPaint;
        if (m_recordState && m_recordState->editorOpen) markupPaint.editing = m_recordState->editingMarkup;
        m_doc->m_chart.DrawMarkups(dc, m_layout, markupPaint);
    }
    dc.RestoreDC(saved);
    // the markup editor's tracker, and the rubber figures of a drag in
    // progress drawn again (XOR) so that the drag's next pass takes them off
    const int again = dc.SaveDC();
    // Clipped again because RestoreDC dropped the clip. Outside r the buffer still holds the XOR
    // figures, and drawing them there a second time would erase them.
    if (!whole) dc.IntersectClipRect(r);
    m_tools.PaintOverlays(dc);
    dc.RestoreDC(again);
}

void CChartViewCore::DrawRubberLine(int x1, int y1, int x2, int y2) {
    if (!m_buffer) return;
    pv::gfx::ImageCanvas& dc = *m_buffer;
    const int saved = dc.SaveDC();
    dc.SetROP2(pv::gfx::R2_XORPEN);
    dc.SelectPen(pv::gfx::Pen::Solid(pv::gfx::kWhite));
    dc.MoveTo(x1, y1);
    dc.LineTo(x2, y2);
    dc.RestoreDC(saved);
    // The blit covers the line with a pixel to spare; right and bottom are exclusive, hence 2. A
    // line from (10, 20) to (50, 5) gives 9, 4, 52, 22.
    const pv::gfx::Rect r{std::min(x1, x2) - 1, std::min(y1, y2) - 1, std::max(x1, x2) + 2, std::max(y1, y2) + 2};
    if (m_onBlit) m_onBlit(&r);
}

pv::gfx::Rect CChartViewCore::LastBarRect() const {
    const int tf = m_layout.m_timeFrame;
    const int last = m_doc->m_chart.GetBarCount(tf) - 1;
    if (last < 0 || m_layout.m_lastBar != last || m_layout.m_firstBar > last) return {};
    const double width = m_layout.m_barWidth;
    const int left = m_layout.BarToLeftX(last);
    // A 9 pixel bar gets 3 more and ends at left + 12; a 12 pixel bar gets 2 and ends at left +
    // 14.
    const int extra = static_cast<int>(width >= 12 ? width / 6 : width / 3);
    const int right = left + static_cast<int>(width + 0.5) + extra;
    return {left, m_layout.m_plotTop - 1, std::max(right, left + 1), m_layout.m_plotBottom + 1};
}

CChartViewCore::Repaint CChartViewCore::InvalidateLastBar(float, float) {
    const int tf = m_layout.m_timeFrame;
    if (tf > 6 || tf < 0) return Repaint::None;
    const CChartData& data = m_doc->m_chart.m_data;
    // A new bar moves the bars before it, so the last column alone is not enough. The flags cover
    // frames 3 to 6 as 0 to 3 and are read here, not cleared.
    if (tf >= 3 && data.m_intradayNewBar[tf - 3]) {
        Paint();
        return Repaint::All;
    }
    const int range = m_recalcRange ? m_layout.m_timeRange : 0;
    // A new high or low can change the price scale and with it the place of every bar, so the
    // whole view is painted.
    if (!m_layout.m_pointFigure && data.m_newHighLow[tf][range]) {
        Paint();
        return Repaint::All;
    }
    const pv::gfx::Rect r = LastBarRect();
    if (r.IsEmpty()) return Repaint::None;
    PaintRect(r);
    return Repaint::LastBar;
}

void CChartViewCore::OnHistoryReply(int kind, const std::vector<std::string>* lines) {
    const int tf = m_layout.m_timeFrame;
    if (kind != 4 || tf < 3 || tf > 6) return;
    m_doc->m_chart.m_data.MergeIntradayQuote(tf, lines);
    m_layout.m_lastBar = std::max(0, m_doc->m_chart.GetBarCount(tf) - 1);
    // A first bar that does not follow the range, as in whole history, stays where it is while the
    // last bar moves to the new end.
    if (m_recalcRange) m_layout.m_firstBar = m_doc->m_chart.GetRangeStart(m_layout.m_timeRange, tf);
    Paint();
}

// Makes at least one try, even for a count of 0, and stops early when step has no symbol to give.
// Mini tables, the other views and the shared current symbol are touched only after a load
// succeeds.
BOOL CChartViewCore::LoadListSymbol(int count, const std::function<bool(std::string&, int&)>& step) {
    const int tries = std::max(1, count);
    BOOL loaded = 0;
    for (int i = 0; i < tries && !loaded; ++i) {
        std::string symbol;
        int id = -1;
        if (!step(symbol, id)) break;
        // The cast to unsigned char matters: toupper is undefined for negative values other than
        // EOF, which a plain char above 127 can be.
        for (char& c : symbol) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        loaded = m_doc->LoadSymbol(symbol, id);
        // a skipped symbol is told in the status bar, the browse goes on
        if (!loaded) ReportChartStatus(UnableToLoad(symbol));
    }
    if (loaded) {
        CloseMiniTables();
        m_doc->UpdateAllViews(this, 1);
        if (m_isActiveFrame && m_isActiveFrame() && g_chartServices.setCurrentSymbol)
            g_chartServices.setCurrentSymbol(m_doc->m_chart.m_symbol, m_doc->m_chart.m_securityId,
                                             &m_doc->m_chart.m_data);
    }
    return loaded;
}

BOOL CChartViewCore::BrowseWorkList() {
    // m_browsing is shared with Browse, so neither kind of step can start while the other is
    // running.
    if (m_browsing || !g_chartServices.browseWorkList) return 0;
    m_browsing = 1;
    const BOOL loaded = LoadListSymbol(g_chartServices.workListCount ? g_chartServices.workListCount() : 1,
                                       g_chartServices.browseWorkList);
    m_browsing = 0;
    return loaded;
}

BOOL CChartViewCore::Browse(bool next, bool withOtherFrames) {
    if (m_browsing || !g_chartServices.browse) return 0;
    m_browsing = 1;
    const BOOL loaded = LoadListSymbol(g_chartServices.browseCount ? g_chartServices.browseCount() : 1,
                                       [next](std::string& symbol, int& id) {
                                           return g_chartServices.browse(next, symbol, id);
                                       });
    if (withOtherFrames && g_chartServices.updateListCaptions) g_chartServices.updateListCaptions();
    // Browsing forward on an intraday view: the server warms its cache for
    // the symbol that comes next.
    if (next && withOtherFrames && m_layout.m_timeFrame > 2 && g_chartServices.peekNext)
        if (CKestroServer* server = ChartServer(*this)) {
            const std::string following = g_chartServices.peekNext();
            if (!following.empty())
                server->Execute(CallBuilder("update_cache").Call(CallBuilder("fn_get_security_id").Str(following).Null()).Text(),
                                kServerData);
        }
    // Released before the other frames are browsed, so the guard covers this view's own step only.
    m_browsing = 0;
    if (loaded && withOtherFrames && g_chartServices.browseOtherFrames)
        g_chartServices.browseOtherFrames(m_doc, next);
    return loaded;
}

bool CChartViewCore::WriteImage(const std::string& path, bool svg) {
    if (!m_buffer) return false;
    return svg ? CChartExport::WriteSvgDocument(*this, path).ok : CChartExport::WriteJpegFile(*this, path);
}
