/*
 * Puts the monitor core into a wxWidgets window: it turns toolkit events into core calls and
 * serves as the core's view, dialogs, clipboard and progress display. Painting goes through a back
 * buffer: Invalidate gathers dirty parts, PaintDirty draws them with the layout, and OnPaint
 * copies the result to the screen. Scrolling moves pixels within that buffer, so pending parts
 * must be painted before the first row or column changes. Cells are addressed by a flat index,
 * column times rows plus row. Progress calls let events run, so destruction is put off while a
 * load is under way.
 */
#include "libs/pricewall/PricewallWnd.h"
#include "platform/ui/CanvasPictures.h"
#include "platform/ui/CanvasPrintout.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/LibraryMenuIds.h"

#include "libs/pricewall/MonitorPrint.h"
#include "libs/pricewall/PricewallDlgWnd.h"
#include "libs/pricewall/WndText.h"
#include "platform/base/Printers.h"
#include "platform/base/Prompt.h"
#include "platform/gfx/PrinterCanvas.h"
#include "platform/gfx/RecordingCanvas.h"

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dcclient.h>
#include <wx/menu.h>
#include <wx/print.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// The name the items of the monitor's menu take their ids by.
constexpr const char* kMonitorMenus = "pricewall";

// The source rectangle's right and bottom lie just outside it, and the wxRect keeps the same width
// and height. wxRect::GetRight() is the last pixel inside, so converting back needs + 1.
wxRect ToWx(const pv::gfx::Rect& r) { return wxRect(r.left, r.top, r.Width(), r.Height()); }

// The core works with Windows key codes. Both Enter keys map to VK_RETURN, and 0 means that the
// key is not one the monitor handles by code.
unsigned VirtualKey(int code) {
    switch (code) {
    case WXK_TAB: return VK_TAB;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER: return VK_RETURN;
    case WXK_ESCAPE: return VK_ESCAPE;
    case WXK_PAGEUP: return VK_PRIOR;
    case WXK_PAGEDOWN: return VK_NEXT;
    case WXK_END: return VK_END;
    case WXK_HOME: return VK_HOME;
    case WXK_LEFT: return VK_LEFT;
    case WXK_UP: return VK_UP;
    case WXK_RIGHT: return VK_RIGHT;
    case WXK_DOWN: return VK_DOWN;
    case WXK_DELETE: return VK_DELETE;
    default: return 0;
    }
}

// Event types are run-time values in wxWidgets, so they cannot be case labels. A type not listed
// here counts as the end of scrolling.
int ScrollCodeOf(wxEventType t) {
    if (t == wxEVT_SCROLLWIN_LINEUP) return kScrollLineUp;
    if (t == wxEVT_SCROLLWIN_LINEDOWN) return kScrollLineDown;
    if (t == wxEVT_SCROLLWIN_PAGEUP) return kScrollPageUp;
    if (t == wxEVT_SCROLLWIN_PAGEDOWN) return kScrollPageDown;
    if (t == wxEVT_SCROLLWIN_THUMBTRACK) return kScrollThumbTrack;
    if (t == wxEVT_SCROLLWIN_THUMBRELEASE) return kScrollThumbPosition;
    if (t == wxEVT_SCROLLWIN_TOP) return kScrollTop;
    if (t == wxEVT_SCROLLWIN_BOTTOM) return kScrollBottom;
    return kScrollEnd;
}

// Moves the pixels of `box` by (dx, dy) inside the bitmap; what the move
// uncovers keeps its old pixels until painted.
void MovePixels(pv::gfx::Bitmap& b, const pv::gfx::Rect& box, int dx, int dy) {
    const int left = std::max(0, box.left), right = std::min(b.Width(), box.right);
    const int top = std::max(0, box.top), bottom = std::min(b.Height(), box.bottom);
    // Size of the block that is still inside the box after the move. If nothing is left, there is
    // nothing worth copying.
    const int w = right - left - std::abs(dx), h = bottom - top - std::abs(dy);
    if (w <= 0 || h <= 0) return;
    std::uint32_t* p = b.Data();
    const int stride = b.Width();
    // Source and target columns: with left 0 and dx -80, pixels are read from column 80 and
    // written to column 0. A positive dx reads at left and writes dx further right.
    const int sx = dx < 0 ? left - dx : left, tx = dx < 0 ? left : left + dx;
    auto rowCopy = [&](int sy, int ty) {
        // memmove is needed because source and target overlap within one row when the move is
        // purely sideways.
        std::memmove(p + static_cast<std::size_t>(ty) * stride + tx, p + static_cast<std::size_t>(sy) * stride + sx,
                     static_cast<std::size_t>(w) * sizeof *p);
    };
    if (dy <= 0) {
        // Rows are copied in the order that reads each one before it is overwritten. Moving up by
        // 20 with top 40 copies row 60 to 40, then 61 to 41; moving down has to start from the
        // bottom row.
        for (int y = 0; y < h; ++y) rowCopy(top - dy + y, top + y);
    } else {
        for (int y = h - 1; y >= 0; --y) rowCopy(top + y, top + dy + y);
    }
}

wxFont ToWxFont(const pv::gfx::LogFont& lf) {
    // Pixels at 96 dpi to points, rounded: a height of -16 gives 12. The result is at least 1.
    const int points = std::max(1, (std::abs(lf.height) * 72 + 48) / 96);
    wxFontInfo info(points);
    info.FaceName(FromCp(lf.faceName)).Bold(lf.weight >= 600).Italic(lf.italic).Underlined(lf.underline);
    return wxFont(info);
}

} // namespace

// ---- CEditCell ----

CEditCell::CEditCell(CPricewallWnd* monitor, const wxRect& box, const wxFont& font, const wxString& text, bool selectAll)
    : wxTextCtrl(monitor, wxID_ANY, text, box.GetPosition(), box.GetSize(), wxTE_PROCESS_ENTER | wxTE_PROCESS_TAB |
                                                                                  wxBORDER_NONE),
      m_monitor(monitor) {
    SetFont(font);
    // A whole selected text is replaced by the first key typed; otherwise typing goes on after the
    // existing text.
    if (selectAll)
        SelectAll();
    else
        SetInsertionPointEnd();
    // Enter, Escape and Tab end the edit and are not passed on. Other keys are skipped so that the
    // text control handles them itself.
    Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
        const unsigned key = VirtualKey(e.GetKeyCode());
        if (key == VK_RETURN || key == VK_ESCAPE || key == VK_TAB)
            m_monitor->EndEditor(key);
        else
            e.Skip();
    });
    // Enter can also arrive as this event. If the key handler has already ended the edit,
    // EndEditor finds no editor and returns.
    Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { m_monitor->EndEditor(VK_RETURN); });
    Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
        e.Skip();
        // The check is put off because the new focus is not settled while the old one is being
        // lost. m_bClosing keeps the focus loss caused by CloseEditor itself from asking for a
        // second end.
        if (!m_bClosing) CallAfter([m = m_monitor, self = this] {
            // By now the monitor may have another editor or the focus may have come back, and then
            // nothing is done. Otherwise the edit ends as if by Escape.
            if (m->GetEditor() == self && wxWindow::FindFocus() != self) m->EndEditor(VK_ESCAPE);
        });
    });
}

// ---- CPricewallWnd ----

CPricewallWnd::CPricewallWnd() = default;

CPricewallWnd::~CPricewallWnd() {
    // View and notify target are detached first, so the core's own teardown cannot call back into
    // a window that is being destroyed.
    SetView(nullptr);
    SetNotify(nullptr);
    CPricewallCore::OnDestroy();
    DestroyTarget();
}

bool CPricewallWnd::Create(wxWindow* parent, int id, const std::string& title) {
    // wxWANTS_CHARS lets the window receive keys such as Tab and Enter that a parent would
    // otherwise use for navigation. If creation fails, nothing has been registered with the core
    // yet.
    if (!wxWindow::Create(parent, id, wxDefaultPosition, wxDefaultSize,
                          wxWANTS_CHARS | wxVSCROLL | wxHSCROLL | wxFULL_REPAINT_ON_RESIZE, FromCp(title)))
        return false;
    // Stops the toolkit from erasing the background, which would flicker; OnPaint covers the area
    // from the back buffer.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_nCtrlId = id;
    // From here the core reaches the screen, the dialogs, the clipboard and the progress box
    // through this one object.
    SetView(this);
    SetDialogs(this);
    SetClipboard(this);
    SetProgress(this);
    RecalcFormat();
    StartTimer();
    Bind(wxEVT_PAINT, &CPricewallWnd::OnPaint, this);
    Bind(wxEVT_SIZE, &CPricewallWnd::OnSizeEvent, this);
    Bind(wxEVT_LEFT_DOWN, &CPricewallWnd::OnLeftDown, this);
    Bind(wxEVT_LEFT_DCLICK, &CPricewallWnd::OnLeftDClick, this);
    Bind(wxEVT_KEY_DOWN, &CPricewallWnd::OnKey, this);
    Bind(wxEVT_CHAR, &CPricewallWnd::OnCharEvent, this);
    Bind(wxEVT_CONTEXT_MENU, &CPricewallWnd::OnContextMenu, this);
    Bind(wxEVT_SHOW, &CPricewallWnd::OnShow, this);
    Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
        e.Skip();
        // A popup menu takes the focus while it is open; m_inMenu keeps that from counting as the
        // user leaving the monitor.
        if (!m_inMenu) OnKillFocus();
    });
    for (const auto& t : {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP, wxEVT_SCROLLWIN_LINEDOWN,
                          wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN, wxEVT_SCROLLWIN_THUMBTRACK,
                          wxEVT_SCROLLWIN_THUMBRELEASE})
        Bind(t, &CPricewallWnd::OnScroll, this);
    Bind(wxEVT_MENU, [this](wxCommandEvent& e) { OnCommand(static_cast<unsigned>(e.GetId())); });
    // The menu's own states: the frame's update pass does not know its ids.
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) {
        // States come from the model of the menu built last. An id that finds no item there is
        // passed on for others to handle.
        const MonitorMenuItem* item = FindMenuItem(m_menuModel, MenuCommand(e.GetId()));
        if (!item) {
            e.Skip();
            return;
        }
        e.Enable(!item->grayed);
        if (item->checkable) e.Check(item->checked);
    });
    return true;
}

void CPricewallWnd::SetNotifyWnd(pv::HWND host) {
    m_hNotify = host;
    // m_notify owns the adapter while the core holds a bare pointer, so SetNotify must follow each
    // replacement. A null host removes both.
    m_notify = host ? std::make_unique<MessageNotify>(host) : nullptr;
    SetNotify(m_notify.get());
}

void CPricewallWnd::ActivateScroll(int bar, int on) {
    // Bar 0 is horizontal and 1 is vertical; other numbers change nothing.
    if (bar == 0) m_bHScroll = on != 0;
    if (bar == 1) m_bVScroll = on != 0;
    if (bar == 0 || bar == 1) UpdateScrollBars();
}

void CPricewallWnd::GetMonitorScrollRange(int bar, int& min, int& max) const {
    min = 0;
    // The maximum is the last position the first visible column or row can take, not the number of
    // columns or rows.
    max = bar == 0 ? m_layout.m_nHScrollMax : bar == 1 ? m_layout.m_nVScrollMax : 0;
}

int CPricewallWnd::GetMonitorScrollPos(int bar) const { return bar == 0 ? m_nFirstCol : bar == 1 ? m_nFirstRow : 0; }

// ---- Layout

void CPricewallWnd::RecalcFormat() { m_layout.RecalcFormat(*this, &m_measure); }

void CPricewallWnd::RecalcLayout(int cx, int cy) {
    // Sizes of zero or less mean "use the current client area"; the layout itself never gets less
    // than 1 by 1.
    if (cx <= 0 || cy <= 0) {
        const wxSize size = GetClientSize();
        cx = size.x;
        cy = size.y;
    }
    m_layout.RecalcLayout(*this, std::max(cx, 1), std::max(cy, 1));
    UpdateScrollBars();
}

void CPricewallWnd::UpdateScrollBars() {
    // Settings may change before the window is created, and there are no bars to set then.
    if (!GetHandle()) return;
    // With a thumb of 1, wxWidgets allows positions up to range - 1, so a maximum of 12 needs a
    // range of 13 to be reachable. A range of 0 takes the bar away.
    SetScrollbar(wxHORIZONTAL, m_nFirstCol, 1, m_bHScroll && m_layout.m_nHScrollMax > 0 ? m_layout.m_nHScrollMax + 1 : 0);
    SetScrollbar(wxVERTICAL, m_nFirstRow, 1, m_bVScroll && m_layout.m_nVScrollMax > 0 ? m_layout.m_nVScrollMax + 1 : 0);
}

bool CPricewallWnd::GetVisibleCellRect(int flat, wxRect& r) const {
    if (flat < 0) return false;
    // Splits the flat index: with 20 rows, 45 is column 2, row 5. At least one row is assumed, so
    // an empty monitor does not divide by zero.
    const int rows = std::max(m_nRows, 1);
    pv::gfx::Rect rect;
    if (!m_layout.VisibleCellRect(*this, flat / rows, flat % rows, rect)) return false;
    r = ToWx(rect);
    return true;
}

// ---- Painting

void CPricewallWnd::Invalidate(const pv::gfx::Rect& r) {
    if (r.IsEmpty() || m_dirtyAll) return;
    // A part already waiting (or inside one) is not kept, nor told to the
    // toolkit, twice; a monitor that is not painted for a while (hidden in a
    // tab) keeps at most kMaxDirty parts and then repaints whole.
    for (const pv::gfx::Rect& d : m_dirty)
        if (d.left <= r.left && d.top <= r.top && d.right >= r.right && d.bottom >= r.bottom) return;
    if (m_dirty.size() >= kMaxDirty) {
        m_dirty.clear();
        m_dirtyAll = true;
        Refresh(false);
        return;
    }
    // The part is noted for PaintDirty and also reported to the toolkit; without the second step
    // no paint event would come.
    m_dirty.push_back(r);
    RefreshRect(ToWx(r), false);
}

void CPricewallWnd::InvalidateCell(const CQuoteCell* cell) {
    pv::gfx::Rect r;
    // A null cell or one scrolled out of view needs no repaint.
    if (cell && m_layout.VisibleCellRect(*this, cell, r)) Invalidate(r);
}

void CPricewallWnd::InvalidateFlat(int flat) {
    wxRect r;
    // wxRect gives its last inside pixel, while the core's rectangles end one beyond it, hence the
    // + 1.
    if (GetVisibleCellRect(flat, r)) Invalidate({r.x, r.y, r.GetRight() + 1, r.GetBottom() + 1});
}

void CPricewallWnd::InvalidateAll() {
    // Single parts are pointless once the whole window is due, and while m_dirtyAll is set
    // Invalidate adds none.
    m_dirty.clear();
    m_dirtyAll = true;
    Refresh(false);
}

namespace {
// Posted to the monitor itself by UpdateNow: the gathered update.
constexpr pv::UINT kUpdateWindow = pv::WM_APP + 0x1F5;
} // namespace

void CPricewallWnd::UpdateNow() {
    // Many calls in a row, as when quotes stream in, lead to one posted message and so to one
    // repaint.
    if (m_updatePosted || !GetSafeHwnd()) return;
    m_updatePosted = pv::PostMessage(GetSafeHwnd(), kUpdateWindow, 0, 0) != 0;
    // If the message could not be posted, the window is updated directly, so the request is not
    // lost.
    if (!m_updatePosted) Update();
}

pv::LRESULT CPricewallWnd::WndProc(pv::UINT message, pv::WPARAM wParam, pv::LPARAM lParam) {
    if (message != kUpdateWindow) return CPricewallCore::WndProc(message, wParam, lParam);
    // Cleared before Update, so a request made during the painting can post a new message.
    m_updatePosted = false;
    Update();
    return 0;
}

void CPricewallWnd::SetWindowText(const std::string& text) { SetLabel(FromCp(text)); }

void CPricewallWnd::PaintDirty() {
    const wxSize size = GetClientSize();
    // The buffer must match the client size, with a minimum of 1 by 1. A new buffer holds no
    // picture yet, so the whole window is painted.
    if (!m_back || m_back->GetBitmap().Width() != std::max(1, size.x) ||
        m_back->GetBitmap().Height() != std::max(1, size.y)) {
        m_back = std::make_unique<pv::gfx::ImageCanvas>(std::max(1, size.x), std::max(1, size.y), m_crBack);
        m_dirtyAll = true;
    }
    std::vector<pv::gfx::Rect> dirty;
    // The list is taken out before painting, so parts invalidated meanwhile collect in a new list
    // for the next round. m_dirtyAll is reset before the loop for the same reason.
    dirty.swap(m_dirty);
    if (m_dirtyAll) dirty.assign(1, pv::gfx::Rect{0, 0, size.x, size.y});
    m_dirtyAll = false;
    for (const pv::gfx::Rect& r : dirty) {
        m_back->SaveDC();
        // Clipping keeps a cell that is only partly inside the dirty part from drawing over its
        // neighbours; RestoreDC lifts the clip before the next part.
        m_back->IntersectClipRect(r);
        PaintMonitor(*this, m_layout, *m_back, r);
        m_back->RestoreDC(-1);
    }
}

void CPricewallWnd::OnPaint(wxPaintEvent&) {
    // A paint event needs its wxPaintDC even when nothing has changed, or the system keeps sending
    // it.
    wxPaintDC dc(this);
    PaintDirty();
    // The back buffer's pixels go to the display as they are.
    pv::ui::ShowPicture(dc, m_back->GetBitmap(), GetUpdateRegion().GetBox());
}

wxBitmap CPricewallWnd::Picture() {
    // Brings the buffer up to date without a paint event, so the picture is current even when the
    // window is not on the screen.
    PaintDirty();
    return pv::ui::PictureOf(m_back->GetBitmap());
}

void CPricewallWnd::OnSizeEvent(wxSizeEvent& e) {
    e.Skip();
    const wxSize size = GetClientSize();
    // A window squeezed to nothing keeps its last layout.
    if (size.x <= 0 || size.y <= 0) return;
    RecalcLayout(size.x, size.y);
    InvalidateAll();
}

// ---- Scrolling: the buffer's pixels move; only the uncovered strip is
// painted again.

void CPricewallWnd::DoVScroll(int code, int thumb) {
    const int to = ScrollTarget(code, m_nFirstRow, thumb, m_nVisRows, m_nRows - m_nVisRows);
    const int delta = to - m_nFirstRow;
    if (delta == 0) return;
    const int pitch = m_layout.m_nCellHeight + m_layout.GapY(*this);
    // Moving pixels pays only when some of the visible rows stay in view; a longer jump repaints
    // everything.
    if (m_back && std::abs(delta) < m_nVisRows) {
        const pv::gfx::Rect first = m_layout.CellRect(*this, m_nFirstCol, m_nFirstRow);
        const wxSize size = GetClientSize();
        const pv::gfx::Rect area{0, first.top, size.x, first.top + m_nVisRows * pitch};
        // Waiting parts are in coordinates of the old position, so they must be drawn before the
        // pixels move and before m_nFirstRow changes.
        PaintDirty();
        MovePixels(m_back->GetBitmap(), area, 0, -delta * pitch);
        ++m_rowMoves;
        m_nFirstRow = to;
        // One row more than was scrolled is painted again: with a pitch of 20 and a delta of 2 the
        // pixels move 40 and the strip is 60 high.
        const int strip = (std::abs(delta) + 1) * pitch;
        Invalidate(delta > 0 ? pv::gfx::Rect{0, area.bottom - strip, size.x, size.y}
                             : pv::gfx::Rect{0, area.top, size.x, area.top + strip});
        // The moved pixels have to reach the screen too. This asks for a full copy from the
        // buffer, while m_dirty still limits the drawing to the strip.
        Refresh(false);
    } else {
        m_nFirstRow = to;
        InvalidateAll();
    }
    Update();
    if (m_bVScroll) SetScrollPos(wxVERTICAL, m_nFirstRow);
}

void CPricewallWnd::DoHScroll(int code, int thumb) {
    // A page is the number of columns that fit completely, so a column cut off at the edge comes
    // fully into view after paging.
    const int to = ScrollTarget(code, m_nFirstCol, thumb, m_nFullCols, m_nCols - m_nFullCols);
    const int delta = to - m_nFirstCol;
    if (delta == 0) return;
    const int pitch = m_layout.m_nCellWidth + m_layout.GapX(*this);
    const wxSize size = GetClientSize();
    if (m_back && std::abs(delta) < m_nVisCols) {
        // From the top of the window: the heading rows move too.
        const pv::gfx::Rect first = m_layout.CellRect(*this, m_nFirstCol, m_nFirstRow);
        // The area begins at the first column, which leaves whatever stands to its left in place.
        const pv::gfx::Rect area{first.left, 0, size.x, size.y};
        PaintDirty();
        MovePixels(m_back->GetBitmap(), area, -delta * pitch, 0);
        ++m_colMoves;
        m_nFirstCol = to;
        const int strip = (std::abs(delta) + 1) * pitch;
        // When the strip is wider than the columns' area it stops at the area's left edge.
        Invalidate(delta > 0 ? pv::gfx::Rect{std::max(area.left, size.x - strip), 0, size.x, size.y}
                             : pv::gfx::Rect{area.left, 0, area.left + strip, size.y});
        Refresh(false);
    } else {
        m_nFirstCol = to;
        InvalidateAll();
    }
    Update();
    if (m_bHScroll) SetScrollPos(wxHORIZONTAL, m_nFirstCol);
    // Tells the host the new first column after the screen shows it. A scroll that changes nothing
    // has returned above and sends no notice. The record lives on the stack, so it is valid only
    // during the call.
    if (m_pNotifyWnd) {
        PWN_HSCROLL_RECORD r{};
        r.position = m_nFirstCol;
        r.hdr.hwndFrom = GetSafeHwnd();
        r.hdr.idFrom = static_cast<pv::UINT_PTR>(m_nCtrlId);
        r.hdr.code = PWN_HSCROLL;
        m_pNotifyWnd->Notify(r.hdr);
    }
}

void CPricewallWnd::OnScroll(wxScrollWinEvent& e) {
    const int code = ScrollCodeOf(e.GetEventType());
    if (e.GetOrientation() == wxVERTICAL)
        DoVScroll(code, e.GetPosition());
    else
        DoHScroll(code, e.GetPosition());
}

void CPricewallWnd::ScrollToFlat(int flat, bool rows) {
    if (flat < 0) return;
    const int r = std::max(m_nRows, 1);
    const int col = flat / r, row = flat % r;
    // A column to the left becomes the first one; a column to the right becomes the last complete
    // one. With 5 full columns starting at 0, column 7 gives 7 - 5 + 1 = 3, so columns 3 to 7
    // show. Rows follow the same rule when asked for.
    if (col < m_nFirstCol)
        DoHScroll(kScrollThumbPosition, col);
    else if (col >= m_nFirstCol + m_nFullCols)
        DoHScroll(kScrollThumbPosition, col - m_nFullCols + 1);
    if (!rows) return;
    if (row < m_nFirstRow)
        DoVScroll(kScrollThumbPosition, row);
    else if (row >= m_nFirstRow + m_nVisRows)
        DoVScroll(kScrollThumbPosition, row - m_nVisRows + 1);
}

// ---- Input

void CPricewallWnd::OnLeftDown(wxMouseEvent& e) {
    // Keys must go to the monitor after a click, so the focus is taken explicitly.
    SetFocus();
    OnLButtonDown(PtToCell(e.GetPosition()), e.ShiftDown(), e.ControlDown());
}

void CPricewallWnd::OnLeftDClick(wxMouseEvent& e) { OnLButtonDblClk(PtToCell(e.GetPosition())); }

void CPricewallWnd::OnKey(wxKeyEvent& e) {
    // Ctrl+C is Edit > Copy of the monitor (the selection, else every cell).
    if (e.GetKeyCode() == 'C' && e.GetModifiers() == wxMOD_CONTROL) {
        OnCommand(ID_EDIT_COPY);
        return;
    }
    const unsigned key = VirtualKey(e.GetKeyCode());
    // With Alt held, the system-key handler gets the key first; if it declines, the normal handler
    // still has its turn.
    if (e.AltDown() && key && OnSysKeyDown(key)) return;
    if (key && OnKeyDown(key, 1, e.ShiftDown(), e.ControlDown())) return;
    // The monitor's own keys (all but Enter) end here, done or not: let on,
    // Delete and Escape would come back as characters and open the cell
    // editor, or go on to the host's symbol entry.
    if (key && key != VK_RETURN && !e.AltDown()) return;
    e.Skip();
}

void CPricewallWnd::OnCharEvent(wxKeyEvent& e) {
    const int ch = e.GetKeyCode();
    // The core takes characters of one byte, so codes outside 1 to 255 are passed on, as are
    // combinations with Ctrl or Alt.
    if (ch <= 0 || ch > 255 || e.ControlDown() || e.AltDown()) {
        e.Skip();
        return;
    }
    OnChar(static_cast<unsigned>(ch), 1, 0);
}

void CPricewallWnd::OnShow(wxShowEvent& e) {
    e.Skip();
    if (e.IsShown()) return;
    // Hiding the monitor closes an open editor without handing its text to EditDone. The focus
    // then moves to the parent, so that keys do not go to a hidden window.
    if (m_pEditCell) CloseEditor();
    if (wxWindow::FindFocus() == this && GetParent()) GetParent()->SetFocus();
}

// ---- The in-place editor

void CPricewallWnd::OpenEditor(const std::string& text, bool selectAll) {
    // There is one editor at a time. The cell to edit is taken from m_edit.m_nCell, which must be
    // set before the call; if that cell is not visible, no editor opens.
    CloseEditor();
    wxRect box;
    if (!GetVisibleCellRect(m_edit.m_nCell, box)) return;
    m_pEditCell = new CEditCell(this, box, ToWxFont(m_font.ToLogFont()), FromCp(text), selectAll);
    m_pEditCell->SetFocus();
    // The toolkit selects an entry's text when it takes the focus: a typed
    // first character keeps the caret after it.
    if (!selectAll) m_pEditCell->SetInsertionPointEnd();
    // Repeats the caret or selection setting after pending focus events, which may change it
    // again. The pointer is compared because the editor may have been closed in the meantime.
    CallAfter([this, editor = m_pEditCell, selectAll] {
        if (m_pEditCell != editor) return;
        if (selectAll)
            editor->SelectAll();
        else
            editor->SetInsertionPointEnd();
    });
}

void CPricewallWnd::CloseEditor() {
    if (!m_pEditCell) return;
    CEditCell* editor = m_pEditCell;
    // The pointer is cleared and m_bClosing set before the control is hidden, because hiding it
    // moves the focus, and the handlers this triggers must find no open editor.
    m_pEditCell = nullptr;
    editor->m_bClosing = true;
    editor->Hide();
    editor->Destroy();
    if (IsShownOnScreen()) SetFocus();
}

void CPricewallWnd::EndEditor(unsigned key) {
    // An edit can be ended from several events; only the first has an effect.
    if (!m_pEditCell) return;
    // The text is copied out while the control still exists, then EditDone gets it together with
    // the key that ended the edit.
    const std::string text = ToCp(m_pEditCell->GetValue());
    EditDone(key, text);
    CloseEditor();
}

// ---- The context menu

wxMenu* CPricewallWnd::MakeContextMenu(const wxPoint& at) {
    int col = -1, flat = PtToCell(at);
    // A click outside the cells leaves column -1, which is then treated as column 0.
    // OnColumnProperties later uses the column stored here.
    if (flat >= 0) col = flat / std::max(m_nRows, 1);
    m_nContextCol = std::max(col, 0);
    m_nCurCol = m_nContextCol;
    m_pMenuCell = GetCell(flat);
    // A std::function because submenus are built by the same code calling itself; a plain lambda
    // cannot name itself. The caller owns the returned menu.
    std::function<wxMenu*(const std::vector<MonitorMenuItem>&)> build = [&](const std::vector<MonitorMenuItem>& items) {
        auto* menu = new wxMenu;
        for (const MonitorMenuItem& i : items) {
            if (i.IsSeparator()) {
                menu->AppendSeparator();
            } else if (!i.sub.empty()) {
                menu->AppendSubMenu(build(i.sub), FromCp(i.label));
            } else {
                const int itemId = pv::ui::LibraryMenuItemId(kMonitorMenus, static_cast<int>(i.id));
                // Toolkit ids differ from the monitor's command ids, so the map records the way
                // back for MenuCommand.
                m_menuCommands[itemId] = i.id;
                wxMenuItem* item = menu->Append(itemId, FromCp(i.label), wxEmptyString,
                                                i.checkable ? wxITEM_CHECK : wxITEM_NORMAL);
                if (i.checkable) item->Check(i.checked);
                if (i.grayed) item->Enable(false);
            }
        }
        return menu;
    };
    // The model is kept in a member because the update handler needs it while the menu is open.
    // The map is cleared before build fills it, so no ids from an earlier menu remain.
    m_menuModel = BuildMonitorMenu(*this, m_nContextCol);
    m_menuCommands.clear();
    return build(m_menuModel);
}

unsigned CPricewallWnd::MenuCommand(int itemId) const {
    const auto it = m_menuCommands.find(itemId);
    // Returns 0 for an unknown id. A menu closed without a choice ends up here too, and
    // OnContextMenu then runs nothing.
    return it == m_menuCommands.end() ? 0 : it->second;
}

void CPricewallWnd::OnContextMenu(wxContextMenuEvent& e) {
    wxPoint at = e.GetPosition();
    // From the keyboard: 5 pixels into the client area.
    at = at == wxDefaultPosition ? wxPoint(5, 5) : ScreenToClient(at);
    std::unique_ptr<wxMenu> menu(MakeContextMenu(at));
    // The chosen command runs once the menu has closed: what it starts (a
    // monitor moved into a bar of its own) must not run inside the menu's
    // own loop.
    m_inMenu = true;
    const unsigned command = MenuCommand(GetPopupMenuSelectionFromUser(*menu, at));
    m_inMenu = false;
    if (command != 0) OnCommand(command);
}

void CPricewallWnd::OnCommand(unsigned id) {
    // Commands that need this window's dialogs or printing are handled here; the rest goes to the
    // shared monitor command code.
    switch (id) {
    case ID_SETFONT: OnSetfont(); return;
    case ID_PRINT_PRICEWALL: OnPrintPricewall(); return;
    case ID_PROPERTIES: OnProperties(); return;
    case ID_COLUMN_PROPERTIES: OnColumnProperties(); return;
    default: RunMonitorCommand(*this, id); return;
    }
}

int CPricewallWnd::RunModal(wxWindow& dialog) {
    // A callback, when set, replaces the modal loop and supplies the result. A window that is not
    // a dialog counts as cancelled.
    if (m_runModal) return m_runModal(dialog);
    auto* d = dynamic_cast<wxDialog*>(&dialog);
    return d ? d->ShowModal() : wxID_CANCEL;
}

void CPricewallWnd::OnSetfont() {
    pv::gfx::LogFont font = m_font.ToLogFont();
    bool chosen = false;
    // With m_chooseFont set, no dialog is shown and the callback changes the font in place.
    if (m_chooseFont) {
        chosen = m_chooseFont(font);
    } else {
        CIFontDialog dialog(font, this);
        dialog.m_pCenterWnd = this;
        if (RunModal(dialog) == wxID_OK) {
            font = dialog.Chosen();
            chosen = true;
        }
    }
    if (!chosen) return;
    m_font.faceName = font.faceName.substr(0, 31);
    m_font.height = font.height;
    m_font.weight = font.weight;
    // The first three bytes hold italic, underline and strikeout as 0 or 1.
    m_font.bytes[0] = font.italic ? 1 : 0;
    m_font.bytes[1] = font.underline ? 1 : 0;
    m_font.bytes[2] = font.strikeOut ? 1 : 0;
    // The order matters: the format gives the new cell sizes, the layout places cells of that
    // size, and only then is it worth repainting.
    RecalcFormat();
    RecalcLayout();
    InvalidateAll();
    m_bModified = true;
}

// ---- Printing

namespace {

struct PdfJob : IMonitorPrintJob {
    pv::gfx::PrinterCanvas* pdf = nullptr;
    // The page change goes straight to the PDF canvas, which the job borrows and does not own.
    bool NextPage() override { return pdf->NewPage(); }
};

constexpr int kPrintDpi = 300;

} // namespace

void CPricewallWnd::OnPrintPricewall() {
    wxBusyCursor wait;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // std::tm counts years from 1900 and months from 0, hence the two additions.
    const std::string date = PrintDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    const std::string title = PrintTitle(*this, ToCp(GetLabel()));
    // A path set on the monitor comes before the environment variable. Either one sends the output
    // to a PDF and leaves the printer alone.
    std::string pdfPath = m_printPdfPath;
    if (pdfPath.empty())
        if (const char* env = std::getenv("PALVENOR_PRINT_PDF")) pdfPath = env;
    if (!pdfPath.empty()) {
        std::string error;
        auto pdf = pv::gfx::PrinterCanvas::CreatePdf(pdfPath, 8.5, 11.0, kPrintDpi, true, &error);
        if (!pdf) {
            Message("Unable to print monitor", 1);
            return;
        }
        pdf->SelectFont(MonitorPrinterFont(*this, kPrintDpi, kPrintDpi));
        PdfJob job;
        job.pdf = pdf.get();
        // The page is 8.5 by 11 inches, at 300 dpi 2550 by 3300 pixels. The job object lets the
        // printing code start new pages itself, while the printer route below asks for one page
        // per call.
        const int pages = PrintMonitorPages(*this, *pdf, static_cast<int>(8.5 * kPrintDpi), 11 * kPrintDpi, title, date,
                                            &job, 0);
        // A failed job is told, not taken for printed.
        if (pages < 0 || !pdf->Finish(&error)) Message("Unable to print monitor", 1);
        return;
    }
    // No print dialog: the default printer takes the job, and without one
    // nothing starts.
    const std::string printerName = pv::DefaultPrinterName();
    if (printerName.empty()) {
        Message("Unable to retrieve printer defaults", 1);
        return;
    }
    // With no cells to print, no printer job is started.
    if (PrintOrder(*this).empty()) return;
    wxPrintDialogData data;
    data.GetPrintData().SetPrinterName(wxString::FromUTF8(printerName.c_str()));
    wxPrinter printer(&data);
    // The default printer's pages, one by one.
    pv::ui::CanvasPrintout printout(
        FromCp(title), kPrintDpi,
        [this](int w, int h) {
            // A tiny canvas is enough, as it serves only to measure text in the printer font at
            // print resolution.
            pv::gfx::RecordingCanvas measure(8, 8, kPrintDpi);
            measure.SelectFont(MonitorPrinterFont(*this, kPrintDpi, kPrintDpi));
            const MonitorPrintGeometry g = ComputePrintGeometry(*this, measure, w, h);
            const int cells = static_cast<int>(PrintOrder(*this).size());
            // Rounds up to whole pages: 101 cells at 50 per page give (101 + 49) / 50 = 3.
            return (cells + g.PerPage() - 1) / g.PerPage();
        },
        [this, &title, &date](pv::gfx::Canvas& canvas, int w, int h, int page) {
            canvas.SelectFont(MonitorPrinterFont(*this, kPrintDpi, kPrintDpi));
            PrintMonitorPages(*this, canvas, w, h, title, date, nullptr, page);
        },
        true);
    if (!printer.Print(this, &printout, false)) Message("Unable to print monitor", 1);
}

// ---- Properties

void CPricewallWnd::OnProperties() {
    MonitorSheetValues values = FillMonitorSheet(*this, m_bAlarmsPage);
    // Kept as it was when the sheet opened, so that the alarm settings can be compared after OK.
    const MonitorSheetValues filled = values;
    CQPropertySheet sheet(this, values, [this](const MonitorSheetValues& v) { ApplyMonitorSheet(*this, v); });
    if (RunModal(sheet) != wxID_OK) return;
    // The sheet's values are complete only after ReadPages, so it has to come before Values() is
    // used.
    sheet.ReadPages();
    // Repaints what the closed sheet had covered before the new settings are applied.
    if (wxWindow* top = wxTheApp->GetTopWindow()) top->Update();
    ApplyMonitorSheet(*this, sheet.Values());
    m_bModified = true;
    if (AlarmSettingsChanged(filled, sheet.Values())) m_bAlarmSettingsChanged = true;
    SendMonitorNotify(PWN_PROPERTIES);
}

void CPricewallWnd::OnColumnProperties() {
    if (!m_bSeparateLists || m_nCurCol < 0) return;
    // The column is held in a local, so it stays the same even if the current column changes while
    // the dialog is open.
    const int col = m_nCurCol;
    CColPropDlg dialog(this, FillColumnSheet(*this, col));
    if (RunModal(dialog) != wxID_OK) return;
    ApplyColumnSheet(*this, col, dialog.Read());
}

// ---- Dialogs, clipboard and progress for the core

bool CPricewallWnd::AskFile(const FileDialogRequest& request, std::string& path, int& filterIndex) {
    // Set first, so that a cancelled dialog or the m_chooseFile route also leaves a defined index.
    // On cancel the path is not touched.
    filterIndex = 0;
    if (m_chooseFile) return m_chooseFile(request, path);
    CIFileDialog dialog(this, request);
    dialog.m_pCenterWnd = this;
    if (RunModal(dialog) != wxID_OK) return false;
    path = ToPath(dialog.GetPath());
    filterIndex = dialog.GetFilterIndex();
    return true;
}

void CPricewallWnd::Message(const std::string& text, int icon) {
    m_lastMessage = text;
    // Icon 2 is an error and 1 a warning; other values show plain information.
    pv::MessageBox(text, icon == 2 ? pv::MB_ICONERROR : icon == 1 ? pv::MB_ICONEXCLAMATION : pv::MB_ICONINFORMATION);
}

bool CPricewallWnd::HasText() {
    wxClipboardLocker lock;
    // The clipboard may be held by another program; if it cannot be opened, the answer is that
    // there is no text.
    return !!lock && wxTheClipboard->IsSupported(wxDF_TEXT);
}

bool CPricewallWnd::GetText(std::string& text) {
    wxClipboardLocker lock;
    // On failure the caller's string keeps its old content.
    if (!lock) return false;
    wxTextDataObject data;
    if (!wxTheClipboard->GetData(data)) return false;
    text = ToCp(data.GetText());
    return true;
}

bool CPricewallWnd::SetText(const std::string& text) {
    return pv::ui::PutOnClipboard(new wxTextDataObject(FromCp(text)));
}

void CPricewallWnd::Begin(const std::string& caption, int low, int high) {
    // A box left from an earlier load is ended first, so that only one is open. The new one shows
    // itself in its constructor.
    End();
    m_progressDlg = new CQMProgressDlg(this, caption);
    m_progressDlg->SetRange(low, high);
}

void CPricewallWnd::SetPos(int pos) {
    // Does nothing without a box. With one, events run inside this call, so the host may even ask
    // for destruction here.
    if (m_progressDlg) m_progressDlg->SetPos(pos);
}

bool CPricewallWnd::TestCancel() { return m_progressDlg && m_progressDlg->TestCancel(); }

void CPricewallWnd::End() {
    if (!m_progressDlg) return;
    CQMProgressDlg* d = m_progressDlg;
    // Cleared before Close, so calls arriving while the box goes away find none. The box then
    // deletes itself through its close handler.
    m_progressDlg = nullptr;
    d->Close();
    // A destruction the host asked for while the box let messages through.
    if (m_bDestroyPending) CallAfter([this] { Destroy(); });
}

bool CPricewallWnd::Destroy() {
    // While a bulk load lets messages through, the monitor stays until it ends.
    if (InBulkLoad() || m_progressDlg) {
        // The request is remembered and the window hidden, so to the user it is gone. End sees the
        // flag and calls Destroy again later, from the event loop.
        m_bDestroyPending = true;
        Hide();
        return false;
    }
    return wxWindow::Destroy();
}
