/*
 * Hosts the chart core in a wxWidgets window: hub messages, sizes and paints go to m_core, and the
 * screen is served from a kept picture of it. Create comes first, since it measures the fonts and
 * binds the handlers. Changes to the core become visible through Refresh, which drops the kept
 * picture before asking for a paint. The quote record belongs to the hub, so the global hub handle
 * is tested before the record is relied on.
 */
#include "intraday/InterChartWnd.h"

#include "data/KestroBlock.h"
#include "data/KestroData.h"
#include "platform/gfx/ImageCanvas.h"
#include "platform/ui/CanvasPictures.h"
#include "platform/ui/DialogTemplate.h"

#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/toplevel.h>

#include <ctime>
#include <vector>

int LocalTodayYmd() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0: 124, 2 and 5 give 20240000 + 300 + 5 = 20240305.
    return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

CInterChart::CInterChart() = default;

CInterChart::~CInterChart() { Leave(); }

bool CInterChart::Create(wxWindow* parent, int id, const std::string& text) {
    if (!wxWindow::Create(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxWANTS_CHARS,
                          pv::ui::FromCp(text)))
        return false;
    SetLabel(pv::ui::FromCp(text));  // the window text
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // fonts and text metrics, measured as the chart paints
    pv::gfx::ImageCanvas measure(8, 8);
    m_core.OnCreate(measure);
    m_msg.Attach(this);
    m_msg.On(WM_QUOTE_CHANGE, [this](pv::WPARAM, pv::LPARAM lParam) -> pv::LRESULT {
        ++m_quoteChanges;
        // A message may be handled when the hub is already gone; the record is dropped first so
        // that the core does not work with a stale pointer.
        if (!g_hQuoteFactory) m_core.ForgetQuote();
        if (m_core.OnQuoteChange(reinterpret_cast<const RTQUOTE*>(lParam))) Refresh(false);
        return 0;
    });
    Bind(wxEVT_PAINT, &CInterChart::OnPaint, this);
    Bind(wxEVT_SIZE, &CInterChart::OnSize, this);
    Bind(wxEVT_CONTEXT_MENU, &CInterChart::OnContextMenu, this);
    intraday_menu::BindStates(this, m_menuStates, [this](int id) {
        return IsMenuItemEnabled(id);
    });
    // The size handler is bound only after the window exists, so the first layout is done by hand.
    const wxSize size = GetClientSize();
    m_core.OnSize(size.x, size.y);
    return true;
}

void CInterChart::SubscribeQuote() {
    if (m_core.m_feedSymbol.empty() || !g_hQuoteFactory) return;
    m_core.SubscribeQuote(g_hQuoteFactory, m_msg.GetSafeHwnd(), g_pServerSession, g_pLocalData, LocalTodayYmd());
    Refresh(false);
}

void CInterChart::ReleaseHub() {
    if (g_hQuoteFactory)
        pv::SendMessage(g_hQuoteFactory, WM_QF_UNREGISTER, reinterpret_cast<pv::WPARAM>(m_msg.GetSafeHwnd()),
                        0);
    m_core.ForgetQuote();
    Refresh(false);
}

void CInterChart::SetRangeBand(float bottom, float top) {
    m_core.SetRangeBand(bottom, top);
    Refresh(false);
}

void CInterChart::Leave() {
    if (m_left) return;
    m_left = true;
    // Unsubscribing needs the message handle, so it precedes DestroyTarget. m_left turns a second
    // call into a no-op.
    m_core.Unsubscribe(g_hQuoteFactory, m_msg.GetSafeHwnd());
    m_msg.Attach(nullptr);
    m_msg.DestroyTarget();
}

void CInterChart::Refresh(bool eraseBackground, const wxRect* rect) {
    m_picture.Invalidate();
    wxWindow::Refresh(eraseBackground, rect);
}

const pv::gfx::Bitmap& CInterChart::CurrentPicture() const {
    const wxSize size = GetClientSize();
    return m_picture.Current(size.x, size.y, CInterChartCore::kBackground,
                             [this](pv::gfx::ImageCanvas& canvas) { m_core.Paint(canvas); });
}

wxBitmap CInterChart::Picture() const { return pv::ui::PictureOf(CurrentPicture()); }

void CInterChart::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    // the hub's records go with the hub
    if (!g_hQuoteFactory && (m_core.m_quote || m_core.m_subscribed)) {
        m_core.ForgetQuote();
        // Invalidate is enough here: a paint is already running, and Refresh would queue another.
        m_picture.Invalidate();
    }
    CurrentPicture();
    pv::ui::ShowPicture(dc, m_picture);
    ++m_paints;
}

void CInterChart::OnSize(wxSizeEvent& event) {
    event.Skip();
    const wxTopLevelWindow* top = dynamic_cast<const wxTopLevelWindow*>(wxGetTopLevelParent(this));
    // While the frame is minimised the core keeps its last layout.
    if (top && top->IsIconized()) return;
    const wxSize size = GetClientSize();
    m_core.OnSize(size.x, size.y);
    Refresh(false);
}

bool CInterChart::IsMenuItemEnabled(int id) const {
    switch (id) {
    case kIdAddChart: return static_cast<bool>(onAddChart);
    case kIdRemoveChart: return m_inTickPair && onRemoveChart;
    case kIdProperties: return m_inTickPair && onProperties;
    default: return true;
    }
}

void CInterChart::OnContextMenu(wxContextMenuEvent& event) {
    wxPoint at = event.GetPosition();
    // Mouse positions arrive in screen coordinates, but the popup takes client ones; a keyboard
    // request has no position and gets (5, 5).
    at = at == wxDefaultPosition ? wxPoint(5, 5) : ScreenToClient(at);  // from the keyboard
    wxMenu menu;
    intraday_menu::Fill(menu, IsMenuItemEnabled(kIdAddChart), IsMenuItemEnabled(kIdRemoveChart),
                        IsMenuItemEnabled(kIdProperties));
    const int id = GetPopupMenuSelectionFromUser(menu, at);
    // The command runs after the menu's handling: removing the chart
    // destroys this window.
    if (id != wxID_NONE) CallAfter([this, id] { OnMenuCommand(id); });
}

void CInterChart::OnMenuCommand(int id) {
    // Asked again because the command runs later, when a hook or the pair flag may have changed;
    // it also keeps an empty hook from being called.
    if (!IsMenuItemEnabled(id)) return;
    switch (id) {
    case kIdAddChart: onAddChart(); break;
    case kIdRemoveChart: onRemoveChart(); break;  // this window may be gone now
    case kIdProperties: onProperties(); break;
    default: break;  // the interval items have no action
    }
}
