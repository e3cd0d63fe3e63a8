/*
 * Paints a scrollable board of quote cells and keeps it current from a quote hub. The constructor
 * resolves the display symbols and measures the font into a layout, which painting, hit testing
 * and scrolling then share. LoadQuotes subscribes through the hub and remembers which record
 * belongs to which entry, so a change message can be traced back to one cell and repaint just
 * that. Painting asks the hub for a fresh copy of each quote it draws instead of keeping prices
 * here. The layout is in unscrolled pixels, and the row and column offsets are applied wherever it
 * meets the window.
 */
#include "app/ui/IndicesWnd.h"

#include "platform/ui/CanvasPictures.h"
#include "platform/ui/DialogTemplate.h"
#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "app/ui/ProgressDlg.h"
#include "platform/ui/SymbolKeys.h"
#include "quotes/QuoteHub.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>

#include <algorithm>
#include <cctype>

namespace {

constexpr unsigned kLoadingIndices = 5180;

// The shift is in pixels; callers pass the negated scroll offsets, so a board scrolled down or
// right moves up or left.
wxRect ToWx(const pv::gfx::Rect& r, int dx = 0, int dy = 0) {
    return wxRect(r.left + dx, r.top + dy, r.Width(), r.Height());
}

} // namespace

CIndicesWnd::CIndicesWnd(wxWindow* parent, int id, const wxString& text)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL | wxWANTS_CHARS, text) {
    // wxAutoBufferedPaintDC requires this style. Together with the empty erase handler below it
    // leaves the background to Paint, which avoids flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_font = wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
    SetFont(m_font);
    // The display symbols: the table through the index alias file.
    for (int i = 0; i < indices::kEntries; ++i)
        m_display[static_cast<std::size_t>(i)] = g_config.GetIndexAlias(indices::kSymbols[static_cast<std::size_t>(i)]);
    // Must follow the font and the display symbols: the layout is measured with the one and asks,
    // entry by entry, whether the other is empty.
    Measure();
    m_msg.Attach(this);
    m_msg.On(WM_QUOTE_CHANGE, [this](pv::WPARAM, pv::LPARAM l) -> pv::LRESULT {
        OnQuoteChange(reinterpret_cast<const RTQUOTE*>(l));
        return 0;
    });
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        wxAutoBufferedPaintDC dc(this);
        Paint(dc, GetUpdateRegion());
    });
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    Bind(wxEVT_SIZE, &CIndicesWnd::OnSizeEvent, this);
    Bind(wxEVT_LEFT_DOWN, &CIndicesWnd::OnLeftDown, this);
    // The test against 128 comes first because std::isalpha is defined only for unsigned char
    // values and EOF, while special keys have larger codes. Keys not taken here are skipped on to
    // the default handling.
    Bind(wxEVT_CHAR, [](wxKeyEvent& e) {
        const int c = e.GetKeyCode();
        // A letter starts the application's symbol entry.
        if (c < 128 && std::isalpha(c) && pv::ui::TypesSymbolCharacter(e))
            theApp.EnterSymbol(c);
        else
            e.Skip();
    });
    for (auto type : {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP, wxEVT_SCROLLWIN_LINEDOWN,
                      wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN, wxEVT_SCROLLWIN_THUMBTRACK,
                      wxEVT_SCROLLWIN_THUMBRELEASE})
        Bind(type, &CIndicesWnd::OnScroll, this);
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) { e.Skip(); Refresh(false); });
    Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) { e.Skip(); Refresh(false); });
}

CIndicesWnd::~CIndicesWnd() {
    // The hub is left first, since unregistering passes the handle of the message target that is
    // destroyed last.
    ReleaseHub();
    m_msg.Attach(nullptr);
    m_msg.DestroyTarget();
}

void CIndicesWnd::ReleaseHub() {
    // The message is sent only while the application's hub is still the one joined here; otherwise
    // the handle is merely forgotten. Clearing the records makes OnQuoteChange ignore changes that
    // arrive later.
    if (m_hub && g_hQuoteFactory == m_hub)
        pv::SendMessage(m_hub, WM_QF_UNREGISTER, reinterpret_cast<pv::WPARAM>(m_msg.GetSafeHwnd()), 0);
    m_hub = nullptr;
    m_quoteEntries.clear();
    Refresh(false);
}

void CIndicesWnd::Measure() {
    wxClientDC dc(this);
    dc.SetFont(m_font);
    indices::Metrics m;
    m.averageWidth = dc.GetCharWidth();
    m.height = dc.GetCharHeight();
    m.textWidth = [&dc](const std::string& s) { return dc.GetTextExtent(pv::ui::FromCp(s)).x; };
    m_layout = indices::MakeLayout(m, [this](int entry) { return !DisplaySymbol(entry).empty(); });
}

// Two lookups in a row: the entry gives its display symbol, and the configuration turns that into
// the feed's symbol.
std::string CIndicesWnd::FeedSymbol(int entry) const { return g_config.GetFeedSymbol(DisplaySymbol(entry)); }

void CIndicesWnd::LoadQuotes(pv::HWND hub) {
    m_hub = hub;
    m_quoteEntries.clear();
    if (!hub) return;
    CQuoteFactoryWnd* factory = theApp.m_quoteFactory.get();
    CProgressDlg box(kLoadingIndices);
    const bool shown = box.Create(this);
    if (shown) {
        box.SetRange(0, indices::kEntries);
        box.SetStep(1);
    }
    // The batch window stays set for the whole loop. A cancel only breaks out of the loop, so the
    // batch is still ended and the pointer cleared below.
    if (factory) factory->m_batchWnd = m_msg.GetSafeHwnd();
    for (int i = 0; i < indices::kEntries; ++i) {
        if (!indices::IsSubscribed(i) || DisplaySymbol(i).empty()) continue;
        QUOTE_REQUEST request{};
        if (request.SetSymbol(FeedSymbol(i))) {
            request.type = 0;
            // A result of 0 means the hub accepted the subscription. The record it leaves in the
            // request becomes the key by which later changes find their entry.
            if (pv::SendMessage(hub, WM_QF_SUBSCRIBE, reinterpret_cast<pv::WPARAM>(m_msg.GetSafeHwnd()),
                                reinterpret_cast<pv::LPARAM>(&request)) == 0) {
                ++m_subscribed;
                if (request.quote) m_quoteEntries.emplace(request.quote, i);
            }
        }
        if (shown) {
            box.StepIt();
            // Cancelling keeps the subscriptions made so far; the remaining entries are not asked
            // for.
            if (box.CheckCancelButton()) break;
        }
    }
    if (factory) {
        factory->EndBatch(0);
        factory->m_batchWnd = nullptr;
    }
    if (shown) box.DestroyWindow();
}

// Offsets count rows and units, not pixels: with a row offset of 2 and rows 15 pixels high, the
// box moves up by 30. It may then lie outside the window.
wxRect CIndicesWnd::CellRect(int entry) const {
    const indices::Cell* cell = m_layout.CellOf(entry);
    if (!cell) return wxRect();
    return ToWx(cell->box, -m_columnOffset * m_layout.unit, -m_rowOffset * m_layout.rowHeight);
}

void CIndicesWnd::Paint(wxDC& dc, const wxRegion& update) {
    ++m_paints;
    m_paintedCells = 0;
    const int dx = -m_columnOffset * m_layout.unit, dy = -m_rowOffset * m_layout.rowHeight;
    dc.SetFont(m_font);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    // The background, titles and names.
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(pv::ui::ColourOf(indices::kBack)));
    // The whole surface is filled although cells outside the update region are skipped below. On
    // screen this loses nothing, because a paint DC is clipped to that region.
    dc.DrawRectangle(wxPoint(0, 0), dc.GetSize());
    dc.SetTextForeground(*wxBLACK);
    for (const indices::Label& l : m_layout.labels) {
        const wxRect box = ToWx(l.box, dx, dy);
        if (update.Contains(box) == wxOutRegion) continue;
        dc.DrawLabel(pv::ui::FromCp(l.text), box,
                     (l.centred ? wxALIGN_CENTER_HORIZONTAL : wxALIGN_LEFT) | wxALIGN_CENTER_VERTICAL);
    }
    const bool focus = HasFocus();
    for (const indices::Cell& c : m_layout.cells) {
        wxRect box = ToWx(c.box, dx, dy);
        if (update.Contains(box) == wxOutRegion) continue;
        ++m_paintedCells;
        // One pixel is left free around the frame; the second deflate below takes the frame itself
        // off, leaving the area for the fill and text.
        box.Deflate(1);
        // The sunken frame.
        dc.SetPen(wxPen(pv::ui::ColourOf(indices::kFrameDark)));
        dc.DrawLine(box.GetLeft(), box.GetBottom(), box.GetLeft(), box.GetTop());
        // DrawLine leaves out its end point, hence the extra pixel to reach the right edge.
        dc.DrawLine(box.GetLeft(), box.GetTop(), box.GetRight() + 1, box.GetTop());
        dc.SetPen(wxPen(pv::ui::ColourOf(indices::kFrameLight)));
        dc.DrawLine(box.GetLeft() + 1, box.GetBottom(), box.GetRight(), box.GetBottom());
        dc.DrawLine(box.GetRight(), box.GetBottom(), box.GetRight(), box.GetTop());
        box.Deflate(1);
        RTQUOTE q{};
        QUOTE_REQUEST request{};
        // The hub copies the quote into this local record. That works because the message is sent,
        // not posted, so it is finished before the record goes out of scope. If any step fails,
        // the cell shows only its frame.
        request.quote = &q;
        if (m_hub && request.SetSymbol(FeedSymbol(c.entry)) &&
            pv::SendMessage(m_hub, WM_QF_COPYQUOTE, 0, reinterpret_cast<pv::LPARAM>(&request)) == 0) {
            const indices::CellLook look = indices::LookOf(c.entry, q);
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(pv::ui::ColourOf(look.fill)));
            dc.DrawRectangle(box);
            dc.SetTextForeground(pv::ui::ColourOf(look.ink));
            const int u = m_layout.unit;
            wxRect column(box.x, box.y, m_layout.lastWidth, box.height);
            dc.DrawLabel(pv::ui::FromCp(look.last), column, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL);
            if (look.delayed) dc.DrawLabel("*", wxRect(box.x, box.y, u, box.height), wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
            // GetRight is the last pixel inside the column, so 1 steps past it and u adds the gap:
            // a column at x 10, 50 wide, ends at 59, and with a unit of 6 the next starts at 66.
            column = wxRect(column.GetRight() + 1 + u, box.y, m_layout.changeWidth, box.height);
            dc.DrawLabel(pv::ui::FromCp(look.change), column, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL);
            column = wxRect(column.GetRight() + 1 + u, box.y, m_layout.percentWidth, box.height);
            dc.DrawLabel(pv::ui::FromCp(look.percent), column, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL);
        }
        if (focus && c.entry == m_focused) {
            dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_DOT));
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
            dc.DrawRectangle(box.Deflate(1));
        }
    }
}

void CIndicesWnd::OnQuoteChange(const RTQUOTE* quote) {
    // Found by the record, never read: a change still queued for a record
    // the board let go of (the hub stopped) is dropped.
    const auto held = m_quoteEntries.find(quote);
    if (held == m_quoteEntries.end()) return;
    const wxRect box = CellRect(held->second);
    if (!box.IsEmpty()) {
        RefreshRect(box, false);
        // Paints at once instead of waiting for the next paint event, so the change shows before
        // the message returns.
        Update();
    }
}

void CIndicesWnd::OnLeftDown(wxMouseEvent& event) {
    SetFocus();
    // The reverse of CellRect: adding the scroll offsets turns the window position into a layout
    // position.
    const int entry = indices::EntryAt(m_layout, event.GetX() + m_columnOffset * m_layout.unit,
                                       event.GetY() + m_rowOffset * m_layout.rowHeight);
    if (entry < 0) return;
    const int old = m_focused;
    m_focused = entry;
    // Both boxes are repainted, the old one to lose its dotted frame and the new one to gain it.
    // An entry without a symbol can take the frame but leaves the current security alone.
    if (old >= 0) RefreshRect(CellRect(old), false);
    RefreshRect(CellRect(entry), false);
    if (!DisplaySymbol(entry).empty()) theApp.SetCurrentSymbol(DisplaySymbol(entry), -1, nullptr);
}

void CIndicesWnd::OnSizeEvent(wxSizeEvent& event) {
    event.Skip();
    SetScrollBars();
    Refresh(false);
}

void CIndicesWnd::SetScrollBars() {
    const wxSize size = GetClientSize();
    // Counts whole rows only: 100 pixels with rows of 15 give 6. The divisors come from Measure,
    // which has run before the size handler is bound.
    m_visibleRows = std::max(0, size.y / m_layout.rowHeight);
    m_visibleColumns = std::max(0, size.x / m_layout.unit);
    const int maxRow = indices::MaxRowOffset(m_visibleRows);
    const int maxColumn = indices::MaxColumnOffset(m_layout, m_visibleColumns);
    // A larger window can lower the maximum, so the old offsets are pulled back into range before
    // the bars are set.
    m_rowOffset = std::clamp(m_rowOffset, 0, maxRow);
    m_columnOffset = std::clamp(m_columnOffset, 0, maxColumn);
    // The greatest thumb position is the range less the thumb size. With a maximum of 10 and 6
    // visible rows the range is 16, which lets the thumb reach exactly 10. At least 1 is used when
    // not even one row fits.
    SetScrollbar(wxVERTICAL, m_rowOffset, std::max(1, m_visibleRows), maxRow + std::max(1, m_visibleRows));
    SetScrollbar(wxHORIZONTAL, m_columnOffset, std::max(1, m_visibleColumns),
                 maxColumn + std::max(1, m_visibleColumns));
}

void CIndicesWnd::OnScroll(wxScrollWinEvent& event) {
    const bool vertical = event.GetOrientation() == wxVERTICAL;
    int& offset = vertical ? m_rowOffset : m_columnOffset;
    const int visible = std::max(1, vertical ? m_visibleRows : m_visibleColumns);
    const int maximum =
        vertical ? indices::MaxRowOffset(m_visibleRows) : indices::MaxColumnOffset(m_layout, m_visibleColumns);
    const wxEventType t = event.GetEventType();
    int next = offset;
    if (t == wxEVT_SCROLLWIN_LINEUP) next -= 1;
    else if (t == wxEVT_SCROLLWIN_LINEDOWN) next += 1;
    else if (t == wxEVT_SCROLLWIN_PAGEUP) next -= visible;
    else if (t == wxEVT_SCROLLWIN_PAGEDOWN) next += visible;
    else if (t == wxEVT_SCROLLWIN_TOP) next = 0;
    else if (t == wxEVT_SCROLLWIN_BOTTOM) next = maximum;
    else next = event.GetPosition();
    // Steps may overshoot: paging on from 7 by 6 gives 13, cut to a maximum of 10. If the result
    // equals the old offset, nothing is repainted.
    next = std::clamp(next, 0, maximum);
    if (next == offset) return;
    offset = next;
    SetScrollPos(event.GetOrientation(), offset);
    Refresh(false);
}

wxBitmap CIndicesWnd::Picture() {
    const int width = m_layout.totalColumns * m_layout.unit, height = indices::kTotalRows * m_layout.rowHeight + 4;
    wxBitmap picture(width, height, 24);
    wxMemoryDC dc(picture);
    const int row = m_rowOffset, column = m_columnOffset;
    // Paint reads the offsets, so they are zeroed to draw the board from its origin and put back
    // afterwards. The region covers the full picture, so cells scrolled out of the window are
    // drawn too.
    m_rowOffset = m_columnOffset = 0;
    Paint(dc, wxRegion(0, 0, width, height));
    m_rowOffset = row;
    m_columnOffset = column;
    // Takes the bitmap out of the DC before it is handed to the caller.
    dc.SelectObject(wxNullBitmap);
    return picture;
}
