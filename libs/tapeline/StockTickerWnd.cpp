/*
 * Shows the core's rows in a wxWidgets window by painting them into a back buffer and copying that
 * to the screen. Mouse, key, scroll and menu events go to the core as plain calls, and the core
 * answers through the StockView methods, which change the buffer and then invalidate the changed
 * boxes. A one-shot timer, armed again at each tick, drives the sliding trades. The symbol editor
 * is a child control held in m_pEdit, which is cleared before the control is destroyed. Create has
 * to run first, since it connects the handle, the view, the events and the commands.
 */
#include "libs/tapeline/StockTickerWnd.h"

#include "libs/tapeline/TickerPropWnd.h"
#include "libs/tapeline/TickerWnd.h"
#include "platform/base/FileNames.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ExistingFileChoice.h"
#include "platform/ui/LibraryMenuIds.h"

#include <wx/dcclient.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/scrolbar.h>

#include <algorithm>
#include <memory>

// ---- CSymEdit ----

CSymEdit::CSymEdit(CStockTicker* ticker, const wxRect& box, const wxFont& font, const wxString& text)
    : wxTextCtrl(ticker, 1, text, box.GetPosition(), box.GetSize(), wxTE_PROCESS_ENTER | wxBORDER_NONE),
      m_ticker(ticker) {
    SetFont(font);
    Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
        if (e.GetKeyCode() == WXK_RETURN || e.GetKeyCode() == WXK_NUMPAD_ENTER) {
            m_ticker->EditDone(tapeline::kKeyReturn);
        } else if (e.GetKeyCode() == WXK_ESCAPE) {
            m_ticker->EditDone(tapeline::kKeyEscape);
        } else {
            e.Skip();
        }
    });
    Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { m_ticker->EditDone(tapeline::kKeyReturn); });
    // The close waits in CallAfter until the focus has settled. By then another editor may be
    // open, hence the check that this one is still the ticker's. m_bClosing keeps an editor that
    // loses the focus while being destroyed from asking to close again.
    Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
        e.Skip();
        // Focus that moves elsewhere (not back to the editor) closes it.
        if (!m_bClosing) CallAfter([t = m_ticker, self = this] {
            if (t->GetEditor() == self && wxWindow::FindFocus() != self) t->EditDone(tapeline::kKeyEscape);
        });
    });
}

// ---- CLineTicker ----

CLineTicker::CLineTicker() = default;
CLineTicker::~CLineTicker() = default;

// ---- CStockTicker ----

CStockTicker::CStockTicker() = default;

// The timer, view and measuring canvas are unhooked before Clear, so that removing the rows cannot
// paint or measure in a window that is going away.
CStockTicker::~CStockTicker() {
    m_timer.Stop();
    m_pView = nullptr;
    m_pMeasure = nullptr;
    m_msg.Attach(nullptr);
    // The rows go (and the hub hears of it) while the handle still exists.
    Clear();
    m_msg.DestroyTarget();
}

bool CStockTicker::Create(wxWindow* parent, int id, const wxString& text) {
    if (!wxWindow::Create(parent, id, wxDefaultPosition, wxDefaultSize,
                          wxWANTS_CHARS | wxVSCROLL | wxALWAYS_SHOW_SB | wxFULL_REPAINT_ON_RESIZE, text))
        return false;
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // A font of its own: every paint's device context asks for the window's
    // font, and without one the toolkit works out its default style each time.
    SetOwnFont(GetFont());
    m_msg.Attach(this);
    // The handle, canvas and view must be set before OnCreate below: without the canvas texts
    // measure as 0 wide, and without the view nothing is shown.
    m_hSelf = m_msg.GetSafeHwnd();
    m_nCtrlId = id;
    m_pMeasure = &m_measure;
    m_pView = this;
    m_msg.On(WM_QUOTE_CHANGE, [this](pv::WPARAM size, pv::LPARAM quote) -> pv::LRESULT {
        OnQuoteChange(static_cast<unsigned>(size), reinterpret_cast<const RTQUOTE*>(quote));
        return 0;
    });
    m_timer.SetOwner(this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        ArmNextTick();
        const int moves = m_stripMoves;
        OnTimer(kScrollTimer);
        // The tick's strips go to the screen at once, in one paint, rather
        // than at a paint pass of the toolkit's own timing that may fall on
        // the next tick's due time.
        if (m_stripMoves != moves) Update();
    });
    Bind(wxEVT_PAINT, &CStockTicker::OnPaint, this);
    Bind(wxEVT_SIZE, &CStockTicker::OnSizeEvent, this);
    Bind(wxEVT_LEFT_DOWN, &CStockTicker::OnLeftDown, this);
    Bind(wxEVT_LEFT_DCLICK, &CStockTicker::OnLeftDClick, this);
    Bind(wxEVT_KEY_DOWN, &CStockTicker::OnKey, this);
    Bind(wxEVT_CHAR, &CStockTicker::OnCharEvent, this);
    Bind(wxEVT_CONTEXT_MENU, &CStockTicker::OnContextMenu, this);
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    for (auto type : {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP, wxEVT_SCROLLWIN_LINEDOWN,
                      wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN, wxEVT_SCROLLWIN_THUMBTRACK,
                      wxEVT_SCROLLWIN_THUMBRELEASE})
        Bind(type, &CStockTicker::OnScroll, this);
    m_commands.On(kIdLoadFile, [this](int) { LoadFile(); });
    m_commands.On(kIdBrowseList, [this](int) { Notify(tapeline::STN_LOADBROWSELIST); });
    m_commands.On(kIdClearAll, [this](int) {
        Clear();
        RepaintAll();
    });
    m_commands.On(kIdRemoveRow, [this](int) { OnDelete(); });
    m_commands.On(kIdFont, [this](int) { FontCommand(); });
    m_commands.On(kIdProperties, [this](int) { Properties(); });
    m_commands.OnRange(32774, 32777, [this](int cmd) { OnChangePixels(cmd); });
    m_commands.OnRange(32778, 32782, [this](int cmd) { OnChangeTimer(cmd); });
    pv::ui::BindOwnerCommands(this, [this] { return &m_commands; });
    OnCreate();
    const wxSize size = GetClientSize();
    m_back.Resize(size.x, size.y, m_clrBack);
    OnSize(size.x, size.y);
    return true;
}

void CStockTicker::ApplyOptions() {
    ReformatItems();
    RecalcLayout();
    RepaintAll();
}

// ---- StockView ----

void CStockTicker::Render(const pv::gfx::Rect& r) {
    m_back.Render(r, [this](pv::gfx::Canvas& c, const pv::gfx::Rect& box) { Paint(c, box); });
}

// A strip from 0 to 200 moved by 3 keeps its pixels and paints only 197 to 200. When dx covers the
// full width no old pixel survives, so the strip is painted afresh. m_stripMoves counts both
// cases, and the timer handler compares it to see whether the tick has strips to show at once.
void CStockTicker::ScrollStrip(const pv::gfx::Rect& strip, int dx) {
    ++m_stripMoves;
    if (dx >= strip.Width()) {
        Render(strip);
    } else {
        m_back.MoveLeft(strip, dx);
        Render(pv::gfx::Rect{strip.right - dx, strip.top, strip.right, strip.bottom});
    }
    // Invalidated only: the toolkit's next paint pass shows a tick's strips
    // together, so a tick costs one paint, not one per sliding row.
    RefreshRect(wxRect(strip.left, strip.top, strip.Width(), strip.Height()), false);
}

// dy is negative when the rows move up: for a band from 20 to 120, -20 uncovers 100 to 120 and +20
// uncovers 20 to 40. A move of the band's height or more leaves nothing to reuse, so the whole
// window is repainted. Unlike ScrollStrip, the result is put on the screen before returning.
void CStockTicker::ScrollBand(const pv::gfx::Rect& band, int dy) {
    if (std::abs(dy) >= band.Height()) {
        RepaintAll();
        return;
    }
    m_back.MoveRows(band.top, band.bottom, dy);
    if (dy < 0)
        Render(pv::gfx::Rect{band.left, band.bottom + dy, band.right, band.bottom});
    else
        Render(pv::gfx::Rect{band.left, band.top, band.right, band.top + dy});
    RefreshRect(wxRect(band.left, band.top, band.Width(), band.Height()), false);
    Update();
}

void CStockTicker::RepaintRect(const pv::gfx::Rect& r) {
    // A quote area only: painting clips to it, so the row's trades beside it
    // are not laid out again for every quote change.
    Render(r);
    // Within a paint pass the box is already in the update region.
    if (!m_bPainting) RefreshRect(wxRect(r.left, r.top, r.Width(), r.Height()), false);
}

void CStockTicker::InvalidateRect(const pv::gfx::Rect& r) {
    // Painted at the paint pass (OnPaint flushes the changed quotes first),
    // so a row's quote changes between two passes cost one repaint.
    RefreshRect(wxRect(r.left, r.top, r.Width(), r.Height()), false);
}

wxBitmap CStockTicker::Picture() {
    FlushQuotes();
    return m_back.ToBitmap();
}

void CStockTicker::RepaintAll() {
    Render(pv::gfx::Rect{0, 0, m_back.Width(), m_back.Height()});
    Refresh(false);
    Update();
}

// The scroll timer is a one-shot timer armed for each tick's due time
// (tapeline::NextTickDue keeps the schedule).
void CStockTicker::SetTimer(int, int ms) {
    // A delay below 1 is raised to 1, which also keeps the interval above 0, the value that marks
    // a stopped timer for ArmNextTick.
    m_tickInterval = std::chrono::milliseconds(std::max(1, ms));
    m_nextTick = std::chrono::steady_clock::now() + m_tickInterval;
    m_timer.StartOnce(std::max(1, ms));
}

void CStockTicker::KillTimer(int) {
    m_timer.Stop();
    // The zero interval keeps a tick that was already waiting to be handled from arming the timer
    // again.
    m_tickInterval = {};
}

void CStockTicker::ArmNextTick() {
    if (m_tickInterval.count() <= 0) return;
    const auto now = std::chrono::steady_clock::now();
    // m_nextTick goes in as the due time of the tick now being handled and comes out as that of
    // the following one. At an interval of 15, a tick due at 100 and handled at 101 gives 115, so
    // the wait is 14.
    m_nextTick = tapeline::NextTickDue(m_nextTick, now, m_tickInterval);
    // Whole milliseconds, rounded down: the toolkit wakes up to a
    // millisecond after the time it is given.
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(m_nextTick - now);
    m_timer.StartOnce(std::max(1, static_cast<int>(wait.count())));
}

// A bar with range n and a thumb of 1 has positions 0 to n - 1, hence max + 1: a max of 5 gives
// range 6 and the last position 5.
void CStockTicker::SetScrollRange(int max, int pos) {
    // The range is 0..max; the toolkit's bar shows a one-row thumb.
    SetScrollbar(wxVERTICAL, pos, 1, max + 1, true);
}

// ---- events ----

void CStockTicker::OnPaint(wxPaintEvent&) {
    // The flush comes before the copy so that quotes changed since the last tick reach the buffer
    // in time. m_bPainting tells RepaintRect not to invalidate boxes meanwhile, and just the
    // rectangles of the update region are copied.
    m_bPainting = true;
    FlushQuotes();
    m_bPainting = false;
    wxPaintDC dc(this);
    for (wxRegionIterator it(GetUpdateRegion()); it; ++it) m_back.Blit(dc, it.GetRect());
}

void CStockTicker::OnSizeEvent(wxSizeEvent& e) {
    e.Skip();
    const wxSize size = GetClientSize();
    m_back.Resize(size.x, size.y, m_clrBack);
    OnSize(size.x, size.y);
    Render(pv::gfx::Rect{0, 0, m_back.Width(), m_back.Height()});
    Refresh(false);
}

void CStockTicker::OnLeftDown(wxMouseEvent& e) {
    // Taking the focus from an open editor queues its deferred Escape. If the click cancels that
    // editor here, or opens another, the queued call no longer has an editor to close.
    if (!HasFocus()) SetFocus();
    const tapeline::ClickAction a = OnLButtonDown(e.GetX(), e.GetY());
    if (a.kind == tapeline::ClickAction::kOpenEditor) {
        // The click is not passed on: the editor keeps the focus it takes.
        OpenEditor(a);
        return;
    }
    e.Skip();
    if (a.kind == tapeline::ClickAction::kCancelEditor) {
        if (m_pEdit && !m_pEdit->m_bClosing) EditDone(tapeline::kKeyEscape);
    }
}

void CStockTicker::OnLeftDClick(wxMouseEvent& e) {
    const tapeline::ClickAction a = OnLButtonDblClk(e.GetX(), e.GetY());
    if (a.kind == tapeline::ClickAction::kOpenEditor) {
        OpenEditor(a);
        return;
    }
    e.Skip();
}

// Drops the editor without telling the core, for when another one takes its place. Clearing
// m_pEdit and setting m_bClosing before Destroy keep the focus loss that follows from closing
// anything twice.
void CStockTicker::CloseEditorWithoutText() {
    if (!m_pEdit) return;
    CSymEdit* edit = m_pEdit;
    m_pEdit = nullptr;
    edit->m_bClosing = true;
    edit->Destroy();
}

void CStockTicker::OpenEditor(const tapeline::ClickAction& a) {
    CloseEditorWithoutText();
    const wxRect box(a.rect.left, a.rect.top, a.rect.Width(), a.rect.Height());
    m_pEdit = new CSymEdit(this, box, TapelineWxFont(m_font), pv::ui::FromCp(a.text));
    if (!a.text.empty()) {
        m_pEdit->SelectAll();
        m_pEdit->ShowPosition(m_pEdit->GetLastPosition());
    }
    m_nEditRow = a.row;
    m_pEdit->Show();
    m_pEdit->SetFocus();
}

// The text is read while the control still exists, and the pointer is cleared before Destroy so
// that a second call returns at the top. The core gets the text with any key and decides what to
// do with it; the ticker takes the focus back last.
void CStockTicker::EditDone(int key) {
    if (!m_pEdit || m_pEdit->m_bClosing) return;
    const std::string text = pv::ui::ToCp(m_pEdit->GetValue());
    CSymEdit* edit = m_pEdit;
    edit->m_bClosing = true;
    m_pEdit = nullptr;
    edit->Destroy();
    CStockTickerCore::EditDone(key, text);
    SetFocus();
}

// Keys without a case are skipped so that the toolkit goes on to send their character event, which
// OnCharEvent passes to the host. The mapped keys end here and produce none.
void CStockTicker::OnKey(wxKeyEvent& e) {
    int key = 0;
    switch (e.GetKeyCode()) {
    case WXK_DOWN: key = tapeline::kKeyDown; break;
    case WXK_UP: key = tapeline::kKeyUp; break;
    case WXK_PAGEDOWN: key = tapeline::kKeyPageDown; break;
    case WXK_PAGEUP: key = tapeline::kKeyPageUp; break;
    case WXK_HOME: key = tapeline::kKeyHome; break;
    case WXK_END: key = tapeline::kKeyEnd; break;
    case WXK_DELETE: key = tapeline::kKeyDelete; break;
    default: e.Skip(); return;
    }
    OnKeyDown(key);
}

void CStockTicker::OnCharEvent(wxKeyEvent& e) {
    ForwardTickerChar(m_pNotifyWnd, e);
}

void CStockTicker::OnScroll(wxScrollWinEvent& e) {
    const wxEventType t = e.GetEventType();
    int code = tapeline::kThumbPosition;
    if (t == wxEVT_SCROLLWIN_TOP) code = tapeline::kTop;
    else if (t == wxEVT_SCROLLWIN_BOTTOM) code = tapeline::kBottom;
    else if (t == wxEVT_SCROLLWIN_LINEUP) code = tapeline::kLineUp;
    else if (t == wxEVT_SCROLLWIN_LINEDOWN) code = tapeline::kLineDown;
    else if (t == wxEVT_SCROLLWIN_PAGEUP) code = tapeline::kPageUp;
    else if (t == wxEVT_SCROLLWIN_PAGEDOWN) code = tapeline::kPageDown;
    else if (t == wxEVT_SCROLLWIN_THUMBTRACK) code = tapeline::kThumbTrack;
    OnVScroll(code, e.GetPosition());
}

wxMenu* CStockTicker::MakeContextMenu(const wxPoint& at) {
    // The row is stored before the items are made, since RemoveRowText names the row under the
    // menu and a later OnDelete removes it.
    m_nMenuRow = PointToRow(at.x, at.y);
    const auto item = [](int command) { return pv::ui::LibraryMenuItemId(kTickerMenus, command); };
    auto* menu = new wxMenu;
    auto* load = new wxMenu;
    load->Append(item(kIdLoadFile), "File...", "Load list of Symbols from file");
    load->Append(item(kIdBrowseList), "Browse List");
    menu->AppendSubMenu(load, "Load");
    menu->Append(item(kIdClearAll), "Clear All");
    menu->Append(item(kIdRemoveRow), pv::ui::FromCp(RemoveRowText()));
    menu->Append(item(kIdFont), "Font...", "Change Ticker font");
    menu->AppendSeparator();
    menu->Append(item(kIdProperties), "Properties", "Configure ticker properties");
    return menu;
}

int CStockTicker::MenuCommand(int itemId) {
    return pv::ui::LibraryMenuCommand(
        kTickerMenus, itemId,
        {kIdLoadFile, kIdBrowseList, kIdClearAll, kIdRemoveRow, kIdFont, kIdProperties});
}

void CStockTicker::OnContextMenu(wxContextMenuEvent& e) {
    wxPoint at = e.GetPosition();
    // A menu opened from the keyboard has no position; it opens at 5,5, and the row there becomes
    // the menu's row.
    at = at == wxDefaultPosition ? wxPoint(5, 5) : ScreenToClient(at);
    std::unique_ptr<wxMenu> menu(MakeContextMenu(at));
    RunTickerMenuCommand(this, MenuCommand(GetPopupMenuSelectionFromUser(*menu, at)));
}

void CStockTicker::OnCommand(int id) { m_commands.Execute(id); }

void CStockTicker::LoadFile() {
    std::string path;
    bool ok;
    if (m_chooseFile) {
        ok = m_chooseFile(path);
    } else {
        wxFileDialog dialog(this, wxFileSelectorPromptStr, pv::ui::FromPath(m_strListFolder), wxEmptyString,
                            pv::ui::FromCp(pv::AnyCaseWildcard("Stock List (*.LST)|*.lst")),
                            wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        pv::ui::RequireExistingFiles(dialog);
        ok = dialog.ShowModal() == wxID_OK;
        if (ok) path = pv::ui::ToPath(dialog.GetPath());
    }
    if (!ok) return;
    // The top row and the bar are reset only when symbols were loaded. The folder is taken from
    // the path in either case, and the host is told just when it differs from the previous one.
    if (LoadSymbolFile(path)) {
        m_nTopRow = 0;
        UpdateScrollRange();
        RepaintAll();
    }
    if (TakeListFolder(path)) Notify(tapeline::STN_FILELOADED);
}

void CStockTicker::FontCommand() {
    pv::gfx::LogFont chosen = m_font;
    const bool ok = m_chooseFont ? m_chooseFont(chosen) : TapelineChooseFont(this, chosen);
    if (!ok) return;
    m_font = chosen;
    ApplyOptions();
}

void CStockTicker::Properties() {
    CSTickProp sheet("Stock Ticker Properties", this);
    sheet.m_format.m_bSeparateLine = m_nLinesPerQuote > 1 ? 1 : 0;
    sheet.m_format.m_nFormat = m_nFormat;
    sheet.m_format.m_bQuoteOnRight = m_bQuoteOnRight ? 1 : 0;
    sheet.m_format.m_bFieldHeadings = m_bFieldHeadings;
    // The sheet edits the fields after the first; on OK the list is rebuilt with 0 in front. The
    // list 0, 4, 5, 15 goes in as 4, 5, 15 and, unchanged, comes back the same. The size test
    // keeps begin() + 1 off an empty list.
    sheet.m_format.m_selected.assign(m_arrFields.size() > 1 ? m_arrFields.begin() + 1 : m_arrFields.end(),
                                     m_arrFields.end());
    tapeline::TickerColors& c = sheet.m_color.m_colors;
    c.m_bShowGrid = 1;
    c.m_clrBack = m_clrBack;
    c.m_clrText = m_clrText;
    c.m_clrUp = m_clrUpText;
    c.m_clrDown = m_clrDnText;
    c.m_clrGrid = m_clrGrid;
    c.m_nColorCode = m_nColorCode;
    pv::gfx::COLORREF* quote[6] = {&m_clrQuoteBack, &m_clrQuoteDnBack, &m_clrQuoteUpBack,
                                   &m_clrQuoteText, &m_clrQuoteDnText, &m_clrQuoteUpText};
    for (int i = 0; i < 6; ++i) sheet.m_quote.m_colors[i] = *quote[i];
    const int result = m_runSheet ? m_runSheet(sheet) : sheet.ShowModal();
    if (result != wxID_OK) return;
    m_bQuoteOnRight = sheet.m_format.m_bQuoteOnRight;
    m_bFieldHeadings = sheet.m_format.m_bFieldHeadings;
    // The sheet knows just one line or separate lines, so a value of 3 set by the host comes back
    // as 2.
    m_nLinesPerQuote = sheet.m_format.m_bSeparateLine ? 2 : 1;
    m_nFormat = sheet.m_format.m_nFormat;
    m_arrFields.assign(1, 0);
    for (const int code : sheet.m_format.m_selected)
        if (code != 0) m_arrFields.push_back(code);
    m_clrBack = c.m_clrBack;
    m_clrText = c.m_clrText;
    m_clrUpText = c.m_clrUp;
    m_clrDnText = c.m_clrDown;
    m_clrGrid = c.m_clrGrid;
    m_nColorCode = c.m_nColorCode;
    for (int i = 0; i < 6; ++i) *quote[i] = sheet.m_quote.m_colors[i];
    ApplyOptions();
    Notify(tapeline::STN_PROPERTIES);
}
