/*
 * Puts the ticker tape core into a wxWidgets window, handing it a measuring context, the client
 * size and the window itself. New items arrive as messages or through the Add methods. Drawing
 * goes into a back buffer and the affected area is invalidated; the paint handler only copies that
 * buffer to the screen. Menu choices run through one command table, and the owner window, if set,
 * hears of the results through WM_NOTIFY.
 */
#include "libs/tapeline/TickerWnd.h"

#include "libs/tapeline/TickerPropWnd.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/LibraryMenuIds.h"
#include "platform/ui/SymbolKeys.h"

#include <wx/dcclient.h>
#include <wx/fontdlg.h>
#include <wx/menu.h>

#include <cmath>

wxFont TapelineWxFont(const pv::gfx::LogFont& f) {
    // Converts pixels at 96 dpi to points, dropping the sign: a height of -12 that passes the
    // range check unchanged gives 9 points. A result of 0 falls back to 9 points.
    const double points = std::abs(pv::gfx::FontHeightInRange(f.height)) * 72.0 / 96.0;
    wxFontInfo info(points > 0 ? points : 9.0);
    info.FaceName(wxString::FromUTF8(f.faceName)).Weight(f.weight > 0 ? f.weight : 400).Italic(f.italic);
    return wxFont(info);
}

pv::gfx::LogFont TapelineLogFont(const wxFont& font) {
    // PointFont takes tenths of a point, so 9 points are passed as 90; rounding keeps fractional
    // sizes such as 8.25 close, as 83.
    pv::gfx::LogFont lf = pv::gfx::PointFont(static_cast<int>(std::lround(font.GetFractionalPointSize() * 10)),
                                             std::string(font.GetFaceName().utf8_str()), 96, font.GetNumericWeight());
    lf.italic = font.GetStyle() == wxFONTSTYLE_ITALIC;
    return lf;
}

bool TapelineChooseFont(wxWindow* parent, pv::gfx::LogFont& font) {
    wxFontData data;
    data.SetInitialFont(TapelineWxFont(font));
    // TapelineLogFont carries only size, face, weight and slant, so the dialog does not offer
    // colour or underline that would be lost.
    data.EnableEffects(false);
    wxFontDialog dialog(parent, data);
    if (dialog.ShowModal() != wxID_OK) return false;
    font = TapelineLogFont(dialog.GetFontData().GetChosenFont());
    return true;
}

CTickerWnd::CTickerWnd() = default;

CTickerWnd::~CTickerWnd() {
    // The handler registered in Create captures this window, so the message target is detached and
    // destroyed before the members go.
    m_msg.Attach(nullptr);
    m_msg.DestroyTarget();
}

bool CTickerWnd::Create(wxWindow* parent, int id) {
    if (!wxWindow::Create(parent, id, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE))
        return false;
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // A font of its own: every paint's device context asks for the window's
    // font, and without one the toolkit works out its default style each time.
    SetOwnFont(GetFont());
    CreatePage();
    m_fontText = pv::gfx::PointFont(90, "Arial", 96, 400);
    m_fontSymbol = pv::gfx::PointFont(100, "Arial", 96, 700);
    m_msg.Attach(this);
    // The same pointer is passed both as a record and as text; the kind tells which reading is
    // valid, so a sender must match the two.
    m_msg.On(WM_NEWTICKERITEM, [this](pv::WPARAM kind, pv::LPARAM data) -> pv::LRESULT {
        OnNewTickerItem(static_cast<int>(kind), reinterpret_cast<const CTickerData*>(data),
                        reinterpret_cast<const char*>(data), MeasureDc(), this);
        return 0;
    });
    Bind(wxEVT_PAINT, &CTickerWnd::OnPaint, this);
    Bind(wxEVT_SIZE, &CTickerWnd::OnSizeEvent, this);
    Bind(wxEVT_CONTEXT_MENU, &CTickerWnd::OnContextMenu, this);
    Bind(wxEVT_CHAR, &CTickerWnd::OnCharEvent, this);
    // Painting covers the whole update region from the buffer, so erasing first would only add
    // flicker.
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    m_commands.On(kIdClear, [this](int) { Clear(); });
    m_commands.On(kIdSymbolFont, [this](int) { FontCommand(m_fontSymbol); });
    m_commands.On(kIdFont, [this](int) { FontCommand(m_fontText); });
    m_commands.On(kIdProperties, [this](int) { Properties(); });
    m_commands.On(kIdSourceList, [this](int) { Notify(TKN_SOURCELIST); });
    m_commands.On(kIdAddSymbol, [](int) {});
    m_commands.On(kIdEditTickers, [](int) {});
    m_commands.OnRange(
        kFirstSourceId, kLastSourceId,
        [this](int cmd) {
            int index = 0, state = 0;
            if (m_pNotifyWnd && SourceChoice(cmd, index, state)) Notify(TKN_SETDATASOURCE, index, state);
        },
        [this](pv::ui::CommandState& s) {
            // Source ids are consecutive: the first has check 0, the next check 1. An id beyond
            // the check array is shown unchecked.
            const std::size_t i = static_cast<std::size_t>(s.id - kFirstSourceId);
            s.Enable(true);
            s.SetCheck(i < m_arrSourceChecks.size() && m_arrSourceChecks[i] != 0);
        });
    pv::ui::BindOwnerCommands(this, [this] { return &m_commands; });
    ReCalcLayout();
    return true;
}

void CTickerWnd::ReCalcLayout() {
    const wxSize size = GetClientSize();
    CTickerTapeCore::ReCalcLayout(MeasureDc(), size.x, size.y);
}

void CTickerWnd::ReformatItems(int recalcWidths, int reformatTexts) {
    CTickerTapeCore::ReformatItems(recalcWidths, reformatTexts, MeasureDc());
}

int CTickerWnd::AddQuote(const CTickerData* data) {
    return data ? CTickerTapeCore::AddQuote(*data, MeasureDc(), this) : 0;
}

int CTickerWnd::AddBidAskQuote(const CTickerData* data) {
    return data ? CTickerTapeCore::AddBidAskQuote(*data, MeasureDc(), this) : 0;
}

int CTickerWnd::AddAlarm(const char* symbol, const char* text, int colorFlag) {
    return CTickerTapeCore::AddAlarm(symbol ? symbol : "", text ? text : "", colorFlag, MeasureDc(), this);
}

int CTickerWnd::AddText(const char* text, int colorFlag) {
    return CTickerTapeCore::AddText(text ? text : "", colorFlag, MeasureDc(), this);
}

void CTickerWnd::Clear() {
    CTickerTapeCore::Clear();
    // The buffer still holds the old picture after the core is emptied, so it is redrawn before
    // the window is invalidated.
    RenderAll();
    Refresh(false);
}

// ---- painting ----

void CTickerWnd::Render(const pv::gfx::Rect& r) {
    // Changes the back buffer only. A caller must also invalidate the same area, or the screen
    // keeps the old picture until some other paint.
    m_back.Render(r, [this](pv::gfx::Canvas& c, const pv::gfx::Rect& box) { Paint(c, box); });
    ++m_repaints;
}

void CTickerWnd::RenderAll() { Render(pv::gfx::Rect{0, 0, m_back.Width(), m_back.Height()}); }

void CTickerWnd::ScrollBandUp(int top, int bottom, int dy) {
    // When the shift is at least as high as the band, no old row survives and everything is
    // redrawn. Otherwise, with top 0, bottom 100 and dy 20, the rows move up by 20 and only the
    // strip from 80 to 100 is drawn anew.
    if (bottom - top <= dy) {
        RenderAll();
        Refresh(false);
        return;
    }
    m_back.MoveRows(top, bottom, -dy);
    Render(pv::gfx::Rect{0, bottom - dy, m_back.Width(), bottom});
    // Invalidated only: items that come together are shown by one paint.
    RefreshRect(wxRect(0, top, m_back.Width(), bottom - top), false);
}

void CTickerWnd::RepaintRect(const pv::gfx::Rect& r) {
    Render(r);
    RefreshRect(wxRect(r.left, r.top, r.Width(), r.Height()), false);
}

void CTickerWnd::OnPaint(wxPaintEvent&) {
    // The paint context has to be created on every paint event, even with nothing to copy, because
    // it marks the region as painted.
    wxPaintDC dc(this);
    for (wxRegionIterator it(GetUpdateRegion()); it; ++it) m_back.Blit(dc, it.GetRect());
}

void CTickerWnd::OnSizeEvent(wxSizeEvent& e) {
    e.Skip();
    const wxSize size = GetClientSize();
    // The buffer gets its new size first, since RenderAll takes its rectangle from the buffer, and
    // the core is laid out before anything is drawn.
    m_back.Resize(size.x, size.y, m_clrBack);
    CTickerTapeCore::OnSize(size.x, size.y, MeasureDc());
    RenderAll();
    Refresh(false);
}

// ---- commands ----

void CTickerWnd::Notify(unsigned code, int index, int state) {
    if (!m_pNotifyWnd) return;
    NMTICKERSOURCE record{};
    record.hdr.hwndFrom = m_msg.GetSafeHwnd();
    record.hdr.idFrom = static_cast<pv::UINT_PTR>(GetId());
    record.hdr.code = code;
    record.index = index;
    record.state = state;
    // The record is a local variable, so the receiver must not keep its address after the call.
    pv::SendMessage(m_pNotifyWnd, pv::WM_NOTIFY, static_cast<pv::WPARAM>(GetId()),
                    reinterpret_cast<pv::LPARAM>(&record));
}

wxMenu* CTickerWnd::MakeContextMenu() {
    // Sent before the source items are fetched, so that changes the owner makes in response can
    // still show in this menu. The caller owns the returned menu.
    if (m_pNotifyWnd) Notify(TKN_CONTEXTMENU);
    auto* menu = new wxMenu;
    auto* sources = new wxMenu;
    const std::vector<tapeline::SourceItem> items = SourceItems();
    if (items.empty()) {
        // This id lies just below the source range, so MenuCommand cannot take it for a source.
        sources->Append(kFirstSourceId - 1, " ")->Enable(false);  // the empty placeholder
    }
    for (const tapeline::SourceItem& item : items) {
        sources->AppendCheckItem(item.id, pv::ui::FromCp(item.text));
        sources->Check(item.id, item.checked);
    }
    menu->AppendSubMenu(sources, "Data Source");
    const auto item = [](int command) { return pv::ui::LibraryMenuItemId(kTickerMenus, command); };
    menu->Append(item(kIdClear), "Clear");
    menu->AppendSeparator();
    menu->Append(item(kIdSymbolFont), "Symbol Font...", "Choose a font for the Ticker Symbol");
    menu->Append(item(kIdFont), "Font...", "Choose a default font for the Ticker Tape");
    menu->AppendSeparator();
    menu->Append(item(kIdProperties), "Properties", "Configure ticker properties");
    return menu;
}

int CTickerWnd::MenuCommand(int itemId) {
    // Source entries carry their command id directly; the other entries were given mapped ids in
    // MakeContextMenu and are translated back here.
    if (itemId >= kFirstSourceId && itemId <= kLastSourceId) return itemId;
    return pv::ui::LibraryMenuCommand(kTickerMenus, itemId,
                                      {kIdClear, kIdSymbolFont, kIdFont, kIdProperties});
}

void CTickerWnd::OnContextMenu(wxContextMenuEvent& e) {
    wxPoint at = e.GetPosition();
    // A menu opened from the keyboard has no position and appears at 5,5; a mouse position comes
    // in screen coordinates and is converted.
    at = at == wxDefaultPosition ? wxPoint(5, 5) : ScreenToClient(at);
    std::unique_ptr<wxMenu> menu(MakeContextMenu());
    RunTickerMenuCommand(this, MenuCommand(GetPopupMenuSelectionFromUser(*menu, at)));
}

void CTickerWnd::OnCommand(int id) { m_commands.Execute(id); }

void RunTickerMenuCommand(wxWindow* owner, int command) {
    if (command == 0) return;
    wxCommandEvent run(wxEVT_MENU, command);
    run.SetEventObject(owner);
    owner->ProcessWindowEvent(run);
}

void ForwardTickerChar(pv::HWND host, wxKeyEvent& e) {
    // Prefers the Unicode value and falls back to the key code. Only values that fit one 16-bit
    // character are sent on, with a repeat count of 1, and the event is skipped either way so that
    // normal key handling continues.
    const int c = e.GetUnicodeKey() != WXK_NONE ? static_cast<int>(e.GetUnicodeKey()) : e.GetKeyCode();
    if (host && c > 0 && c < 0x10000 && pv::ui::TypesSymbolCharacter(e))
        pv::SendMessage(host, kWmChar, static_cast<pv::WPARAM>(c), pv::MAKELPARAM(1, 0));
    e.Skip();
}

void CTickerWnd::OnCharEvent(wxKeyEvent& e) {
    ForwardTickerChar(m_pNotifyWnd, e);
}

void CTickerWnd::FontCommand(pv::gfx::LogFont& font) {
    // The choice is made on a copy, so cancelling leaves the font in use untouched.
    pv::gfx::LogFont chosen = font;
    const bool ok = m_chooseFont ? m_chooseFont(chosen) : TapelineChooseFont(this, chosen);
    if (!ok) return;
    font = chosen;
    // A new font changes text widths, so layout and items are measured again before drawing.
    // Update paints at once, which puts the new look on screen before the owner is told.
    ReCalcLayout();
    ReformatItems(1, 1);
    RenderAll();
    Refresh(false);
    Update();
    Notify(TKN_FONTCHANGED);
}

void CTickerWnd::Properties() {
    CTickerProp sheet("Select Ticker Properties", this);
    sheet.m_format.m_nFormat = m_nFormat;
    sheet.m_format.m_bShowBidAsk = m_bShowBidAskChange;
    sheet.m_format.m_bShowTrades = m_bShowTrades;
    sheet.m_format.m_bShowSizeChange = m_bShowSizeChange;
    sheet.m_format.m_fMinTradeSize = m_fMinTradeSize;
    // A reference into the sheet: the same name fills the page now and reads the edited values
    // after the sheet closes.
    tapeline::TickerColors& c = sheet.m_color.m_colors;
    // The colour page is shared with the stock ticker; the tape passes 0 for the grid and does not
    // read it back.
    c.m_bShowGrid = 0;
    c.m_clrBack = m_clrBack;
    c.m_clrText = m_clrText;
    c.m_clrUp = m_clrUp;
    c.m_clrDown = m_clrDown;
    c.m_nColorCode = m_nColorCode;
    const int result = m_runSheet ? m_runSheet(sheet) : sheet.ShowModal();
    // Up to here only the sheet's copies were changed, so any result other than OK leaves the tape
    // as it was.
    if (result != wxID_OK) return;
    m_nFormat = sheet.m_format.m_nFormat;
    m_bShowBidAskChange = sheet.m_format.m_bShowBidAsk;
    m_bShowTrades = sheet.m_format.m_bShowTrades;
    m_bShowSizeChange = sheet.m_format.m_bShowSizeChange;
    m_fMinTradeSize = static_cast<float>(sheet.m_format.m_fMinTradeSize);
    m_clrBack = c.m_clrBack;
    m_clrText = c.m_clrText;
    m_clrUp = c.m_clrUp;
    m_clrDown = c.m_clrDown;
    m_nColorCode = c.m_nColorCode;
    ReformatItems(1, 1);
    RenderAll();
    Refresh(false);
    Update();
    // Comes last, so an owner that reads the settings in its handler finds the new ones.
    Notify(TKN_PROPERTIES);
}
