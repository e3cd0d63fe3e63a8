/*
 * Joins the wx toolkit to a CMarketBook. Hub messages, mouse, scroll and size events are passed
 * into the book, and the book answers through three callbacks that Create sets up. An invalidate
 * call marks the back buffer stale and damages the window; the paint that follows has the book
 * repaint the whole buffer if it is stale and then shows its pixels. Bursts of records are
 * therefore gathered into about one screen paint per frame. Menu commands work on copies of the
 * book's settings and write them back when a dialog ends with OK.
 */
#include "libs/depthbook/MarketWnd.h"

#include "libs/depthbook/DepthDialogsWnd.h"
#include "platform/gfx/ImageCanvas.h"
#include "platform/gfx/KeptPicture.h"
#include "platform/ui/CanvasPictures.h"

#include <wx/dcclient.h>
#include <wx/fontdlg.h>
#include <wx/menu.h>
#include <wx/xrc/xmlres.h>

#include <utility>

extern void InitDepthbookXrc();

namespace {

// The library's templates, loaded once into the toolkit's resources.
void LoadDepthbookResources() {
    // Further windows share the one global resource object, so its handlers and templates must be
    // added only once.
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    wxXmlResource::Get()->InitAllHandlers();
    InitDepthbookXrc();
}

// A paint waits for the next frame when the last one is this recent.
constexpr auto kFrame = std::chrono::milliseconds(16);

// Turns a pixel height into points at the given dpi. The sign is dropped: -16 at 96 dpi gives 16 *
// 72 / 96 = 12 points, as would 16. A height of 0 falls back to 11 points.
wxFont ToWxFont(const pv::gfx::LogFont& lf, int dpi) {
    const int height = pv::gfx::FontHeightInRange(lf.height);
    const double points = height < 0 ? -height * 72.0 / dpi : (height ? height * 72.0 / dpi : 11.0);
    wxFontInfo info(points);
    info.FaceName(wxString::FromUTF8(lf.faceName.c_str())).Bold(lf.weight >= pv::gfx::FW_BOLD).Italic(lf.italic);
    return wxFont(info);
}

// Fields a wxFont does not supply keep their value from base. The height is written negative and
// rounded: 11 points at 96 dpi is 14.67 pixels, plus 0.5 and cut gives -15.
pv::gfx::LogFont FromWxFont(const wxFont& font, int dpi, const pv::gfx::LogFont& base) {
    pv::gfx::LogFont lf = base;
    lf.height = -static_cast<int>(font.GetFractionalPointSize() * dpi / 72.0 + 0.5);
    lf.weight = font.GetNumericWeight();
    lf.italic = font.GetStyle() == wxFONTSTYLE_ITALIC;
    lf.underline = font.GetUnderlined();
    lf.strikeOut = font.GetStrikethrough();
    lf.faceName = std::string(font.GetFaceName().utf8_str());
    return lf;
}

// lf is both the font shown first and the result; it stays untouched on Cancel. Both conversions
// use 96 dpi, so the size survives the round trip.
bool RunWxFontDialog(wxWindow* parent, pv::gfx::LogFont& lf) {
    wxFontData data;
    data.EnableEffects(false);
    data.SetInitialFont(ToWxFont(lf, 96));
    wxFontDialog dialog(parent, data);
    if (dialog.ShowModal() != wxID_OK) return false;
    lf = FromWxFont(dialog.GetFontData().GetChosenFont(), 96, lf);
    return true;
}

} // namespace

bool (*CMarketWnd::s_fontDialog)(wxWindow* parent, pv::gfx::LogFont& lf) = &RunWxFontDialog;

CMarketWnd::CMarketWnd() = default;

// Reset runs first, while the callbacks and the message handle still exist. The callbacks capture
// this, so they are dropped before the window's members go.
CMarketWnd::~CMarketWnd() {
    m_book.Reset();
    m_book.m_view = MarketView{};
    m_msg.Attach(nullptr);
    m_msg.DestroyTarget();
}

// The book gets its handle, its callbacks and the message handlers before OnCreate and OnSize,
// which may already ask for a repaint or a scroll range. When the toolkit window cannot be made,
// nothing of this is set.
bool CMarketWnd::Create(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size) {
    LoadDepthbookResources();
    if (!wxWindow::Create(parent, id, pos, size, wxBORDER_THEME | wxVSCROLL | wxHSCROLL | wxWANTS_CHARS,
                          "MarketWnd"))
        return false;
    // The buffer covers the whole client area, so a background erase by the toolkit would only add
    // flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetCursor(*wxSTANDARD_CURSOR);
    m_book.m_hWnd = m_msg.GetSafeHwnd();
    m_book.m_dpi = 96;
    // Even a small rectangle makes the whole buffer stale; the rectangle limits only what is
    // copied to the screen.
    m_book.m_view.invalidate = [this](const pv::gfx::Rect* r, bool) {
        m_stale = true;
        if (r)
            RefreshRect(wxRect(r->left, r->top, r->Width(), r->Height()), false);
        else
            Refresh(false);
    };
    m_book.m_view.updateWindow = [this] { PaintNow(); };
    // With a thumb of 1 the last position is the range less 1, hence max + 1: a max of 9 gives a
    // range of 10 and positions 0 to 9.
    m_book.m_view.setScroll = [this](bool vertical, int max, int pos) {
        SetScrollbar(vertical ? wxVERTICAL : wxHORIZONTAL, pos, 1, max + 1, true);
    };
    m_msg.Attach(this);
    // The record travels as a pointer inside lParam, so it has to stay alive while the handler
    // runs.
    m_msg.On(WM_DEPTHBOOK_CHANGE, [this](pv::WPARAM, pv::LPARAM lParam) -> pv::LRESULT {
        return m_book.OnDepthbookChange(reinterpret_cast<const OLD_MKT_MAKER*>(lParam));
    });
    m_msg.On(WM_QUOTE_CHANGE, [this](pv::WPARAM wParam, pv::LPARAM lParam) -> pv::LRESULT {
        return m_book.OnQuoteChange(static_cast<unsigned>(wParam), reinterpret_cast<const RTQUOTE*>(lParam));
    });
    m_book.OnCreate();
    const wxSize client = GetClientSize();
    m_book.OnSize(client.x, client.y);
    Bind(wxEVT_PAINT, &CMarketWnd::OnPaint, this);
    Bind(wxEVT_SIZE, &CMarketWnd::OnSize, this);
    Bind(wxEVT_LEFT_DOWN, &CMarketWnd::OnLeftDown, this);
    // The second press of a quick pair arrives as a double click; without this binding it would be
    // lost to the book.
    Bind(wxEVT_LEFT_DCLICK, &CMarketWnd::OnLeftDown, this);
    Bind(wxEVT_CHAR, &CMarketWnd::OnChar, this);
    Bind(wxEVT_CONTEXT_MENU, &CMarketWnd::OnContextMenu, this);
    for (const auto& type : {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP,
                             wxEVT_SCROLLWIN_LINEDOWN, wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN,
                             wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE})
        Bind(type, &CMarketWnd::OnScroll, this);
    return true;
}

int CMarketWnd::GetFont(pv::gfx::LogFont* lf) const {
    if (!lf) return 0;
    *lf = m_book.GetFont();
    return static_cast<int>(sizeof *lf);
}

int CMarketWnd::SetFont(pv::gfx::LogFont* lf) { return lf ? m_book.SetFont(*lf) : 0; }

int CMarketWnd::GetHeaderFont(pv::gfx::LogFont* lf) const {
    if (!lf) return 0;
    *lf = m_book.GetHeaderFont();
    return static_cast<int>(sizeof *lf);
}

int CMarketWnd::SetHeaderFont(pv::gfx::LogFont* lf) { return lf ? m_book.SetHeaderFont(*lf) : 0; }

// Does nothing when the size is unchanged and the buffer is not stale, so plain exposures cost no
// painting by the book. The size is held to at least 1 x 1 for a window squeezed to nothing.
void CMarketWnd::PaintBuffer() {
    const wxSize client = GetClientSize();
    const int w = std::max(1, client.x), h = std::max(1, client.y);
    if (!m_bitmap || m_bitmap->Width() != w || m_bitmap->Height() != h) {
        // The canvas draws on the old bitmap, so it has to go before that bitmap is replaced.
        m_buffer.reset();
        m_bitmap = std::make_unique<pv::gfx::Bitmap>(w, h);
        m_buffer = std::make_unique<pv::gfx::ImageCanvas>(*m_bitmap, m_book.m_dpi);
        m_stale = true;
    }
    if (!m_stale) return;
    m_book.Paint(*m_buffer);
    m_stale = false;
    ++m_paints;
}

void CMarketWnd::PaintNow() {
    // Under a flood of records the rows change per record and the screen
    // once a frame: a paint that comes too soon waits for the refresh that
    // is already asked for.
    if (std::chrono::steady_clock::now() - m_lastPaint < kFrame) return;
    // Runs the pending paint at once instead of waiting for the event loop. Paints the toolkit
    // starts itself do not move m_lastPaint.
    Update();
    // a frame counts from the end of the paint: a paint slower than a frame
    // still leaves the next records a frame to gather in
    m_lastPaint = std::chrono::steady_clock::now();
}

wxBitmap CMarketWnd::Picture() {
    PaintBuffer();
    ++m_pictures;
    return pv::ui::PictureOf(*m_bitmap);
}

void CMarketWnd::OnPaint(wxPaintEvent&) {
    // wx requires this object in a paint handler, even when nothing is drawn. Its handle, where
    // there is one, is taken as a cairo context and spares building a wxBitmap; otherwise Picture
    // is the slower way.
    wxPaintDC dc(this);
    PaintBuffer();
    ++m_shows;
    // The paint's clip keeps the pixels to the damaged part.
    if (auto* cr = static_cast<cairo_t*>(dc.GetHandle()))
        pv::gfx::ShowPixels(cr, *m_bitmap, pv::gfx::Rect{0, 0, m_bitmap->Width(), m_bitmap->Height()});
    else
        dc.DrawBitmap(Picture(), 0, 0, false);
}

void CMarketWnd::OnSize(wxSizeEvent& event) {
    event.Skip();
    // The event's own size includes borders and scroll bars, so the client size is asked for.
    const wxSize client = GetClientSize();
    m_book.OnSize(client.x, client.y);
    m_stale = true;
    Refresh(false);
}

void CMarketWnd::OnScroll(wxScrollWinEvent& event) {
    const wxEventType t = event.GetEventType();
    // Stays in force for an event type that none of the tests below matches.
    int code = CMarketBook::SB_ENDSCROLL;
    if (t == wxEVT_SCROLLWIN_TOP) code = CMarketBook::SB_TOP;
    else if (t == wxEVT_SCROLLWIN_BOTTOM) code = CMarketBook::SB_BOTTOM;
    else if (t == wxEVT_SCROLLWIN_LINEUP) code = CMarketBook::SB_LINEUP;
    else if (t == wxEVT_SCROLLWIN_LINEDOWN) code = CMarketBook::SB_LINEDOWN;
    else if (t == wxEVT_SCROLLWIN_PAGEUP) code = CMarketBook::SB_PAGEUP;
    else if (t == wxEVT_SCROLLWIN_PAGEDOWN) code = CMarketBook::SB_PAGEDOWN;
    else if (t == wxEVT_SCROLLWIN_THUMBTRACK) code = CMarketBook::SB_THUMBTRACK;
    else if (t == wxEVT_SCROLLWIN_THUMBRELEASE) code = CMarketBook::SB_THUMBPOSITION;
    if (event.GetOrientation() == wxVERTICAL)
        m_book.OnVScroll(code, event.GetPosition());
    else
        m_book.OnHScroll(code, event.GetPosition());
}

void CMarketWnd::OnLeftDown(wxMouseEvent& event) {
    m_book.OnLButtonDown(event.GetX(), event.GetY());
    // Typed characters reach OnChar only while the window has the focus.
    SetFocus();
    event.Skip();
}

void CMarketWnd::OnChar(wxKeyEvent& event) {
    const pv::HWND notify = m_book.GetNotifyWindow();
    if (notify) {
        // Keys without a character, such as the arrows, report WXK_NONE and send their key code
        // instead. The low word 1 of the message's lParam is the repeat count.
        const int code = event.GetUnicodeKey() != WXK_NONE ? static_cast<int>(event.GetUnicodeKey()) : event.GetKeyCode();
        pv::PostMessage(notify, WM_CHAR, static_cast<pv::WPARAM>(code), pv::MAKELPARAM(1, 0));
    }
    event.Skip();
}

void CMarketWnd::OnContextMenu(wxContextMenuEvent& event) {
    wxPoint at = event.GetPosition();
    at = at == wxDefaultPosition ? wxPoint(5, 5) : ScreenToClient(at);  // from the keyboard
    std::unique_ptr<wxMenuBar> bar(wxXmlResource::Get()->LoadMenuBar(nullptr, "8005"));
    if (!bar || bar->GetMenuCount() == 0) return;
    // Remove hands over ownership of the menu, so the bar can be destroyed without it.
    std::unique_ptr<wxMenu> menu(bar->Remove(0));
    const int id = MenuCommand(GetPopupMenuSelectionFromUser(*menu, at));
    // The command runs after this handler has returned and the menu is gone, since it may open a
    // modal dialog.
    if (id != 0) CallAfter([this, id] { OnMenuCommand(id); });
}

// Resource ids are given out by name at run time, so the items are matched by name, not by fixed
// numbers. A dismissed menu gives wxID_NONE, and so 0.
int CMarketWnd::MenuCommand(int itemId) {
    static const std::pair<const char*, int> kItems[] = {
        {"depthbook_font", ID_MM_FONT},
        {"depthbook_header_font", ID_MM_HEADERFONT},
        {"depthbook_edit_watch_list", ID_MM_EDITWATCHLIST},
        {"depthbook_clear_watch_list", ID_MM_CLEARWATCHLIST},
        {"depthbook_properties", ID_MM_PROPERTIES},
    };
    if (itemId == wxID_NONE) return 0;
    for (const auto& [name, command] : kItems)
        if (wxXmlResource::GetXRCID(name) == itemId) return command;
    return 0;
}

void CMarketWnd::OnMenuCommand(int id) {
    switch (id) {
    case ID_MM_FONT: OnFont(); break;
    case ID_MM_HEADERFONT: OnHeaderFont(); break;
    case ID_MM_EDITWATCHLIST: OnEditWatchList(); break;
    case ID_MM_CLEARWATCHLIST: OnClearWatchList(); break;
    case ID_MM_PROPERTIES: OnProperties(); break;
    default: break;
    }
}

void CMarketWnd::RunFontDialog(bool header) {
    pv::gfx::LogFont lf = header ? m_book.GetHeaderFont() : m_book.GetFont();
    // A null dialog pointer counts as Cancel.
    if (!s_fontDialog || !s_fontDialog(nullptr, lf)) return;
    if (header)
        m_book.SetHeaderFont(lf);
    else
        m_book.SetFont(lf);
}

void CMarketWnd::OnFont() { RunFontDialog(false); }
void CMarketWnd::OnHeaderFont() { RunFontDialog(true); }

void CMarketWnd::OnClearWatchList() {
    m_book.ClearMarketList();
    m_book.m_view.invalidate(nullptr, true);
    PaintNow();
}

void CMarketWnd::OnEditWatchList() {
    std::list<std::string> list;
    m_book.GetMarketList(list);
    CWatchListDlg dialog(list, nullptr);
    if (dialog.ShowModal() != wxID_OK) return;
    // The dialog edited a copy, so Cancel changed nothing. Clearing first keeps names removed
    // there from lingering.
    m_book.ClearMarketList();
    m_book.SetMarketList(dialog.m_list);
    m_book.m_view.invalidate(nullptr, true);
    PaintNow();
}

void CMarketWnd::OnProperties() {
    wxWindow* parent = wxGetTopLevelParent(this);
    CMarketPropertySheet sheet(parent, m_book);
    if (sheet.ShowModal() != wxID_OK) return;
    // The index serves as the book's slot and the page's item alike, so both must keep the same
    // order.
    for (int i = 0; i < CMarketBook::kColorCount; ++i) m_book.SetColor(i, sheet.Colors().m_colors[i]);
    const std::vector<int>& ids = sheet.Columns().m_chosen;
    // This writes the member directly, so UpdateColumns has to follow before the next paint.
    m_book.m_exchCols = ids;
    m_book.UpdateColumns();
    m_book.m_view.invalidate(nullptr, true);
    PaintNow();
}
