/*
 * Puts the tick chart core into a wxWidgets window. Quote messages go to the core, which updates
 * its bitmap and returns the changed rectangle; that area is invalidated, and the paint handler
 * copies it from the bitmap. Create must come before SubscribeQuote, since it attaches the message
 * target whose handle the hub is given. Menu commands are passed on to callbacks that the host
 * supplies.
 */
#include "intraday/TickChartWnd.h"

#include "platform/gfx/ImageCanvas.h"
#include "platform/ui/CanvasPictures.h"
#include "platform/ui/DialogTemplate.h"

#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <cstring>
#include <vector>

CTickChart::CTickChart() = default;

CTickChart::~CTickChart() { Leave(); }

bool CTickChart::Create(wxWindow* parent, int id, const std::string& symbol) {
    if (!wxWindow::Create(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxWANTS_CHARS,
                          pv::ui::FromCp(symbol)))
        return false;
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // Symbol, fonts and margins must be set before the first layout and painting at the end; the
    // small canvas serves only to measure text.
    m_core.m_symbol = symbol;
    // fonts and text metrics, measured as the chart paints
    pv::gfx::ImageCanvas measure(8, 8);
    m_core.OnCreate(measure);
    // The host's callback is looked up at each call, so it may be set or changed after Create.
    m_core.onRangeBand = [this](float bottom, float top) {
        if (onRangeBand) onRangeBand(bottom, top);
    };
    m_msg.Attach(this);
    m_msg.On(WM_QUOTE_CHANGE, [this](pv::WPARAM wParam, pv::LPARAM lParam) -> pv::LRESULT {
        OnQuoteChange(wParam, lParam);
        return 0;
    });
    Bind(wxEVT_PAINT, &CTickChart::OnPaint, this);
    Bind(wxEVT_SIZE, &CTickChart::OnSize, this);
    Bind(wxEVT_CONTEXT_MENU, &CTickChart::OnContextMenu, this);
    intraday_menu::BindStates(this, m_menuStates, [this](int id) {
        switch (id) {
        case kIdAddChart: return static_cast<bool>(onAddChart);
        case kIdRemoveChart: return static_cast<bool>(onRemoveChart);
        case kIdProperties: return static_cast<bool>(onProperties);
        default: return true;
        }
    });
    const wxSize size = GetClientSize();
    m_core.Relayout(size.x, size.y);
    m_core.ApplyRepaint(TICK_REPAINT::Whole());
    return true;
}

void CTickChart::SubscribeQuote() {
    if (!m_core.SubscribeQuote(g_hQuoteFactory, m_msg.GetSafeHwnd())) return;
    ShowChanged(m_core.ApplyRepaint(TICK_REPAINT::Whole()));
}

// Unlike Leave, this keeps the recorded ticks and lets go only of the hub's record. The buffer is
// not painted again, so the window goes on showing the last picture.
void CTickChart::ReleaseHub() {
    if (g_hQuoteFactory)
        pv::SendMessage(g_hQuoteFactory, WM_QF_UNREGISTER, reinterpret_cast<pv::WPARAM>(m_msg.GetSafeHwnd()),
                        0);
    m_core.ForgetQuote();
    Refresh(false);
}

void CTickChart::SetPreferredTicks(int ticks) { m_core.SetPreferredTicks(ticks); }

void CTickChart::Relayout() {
    // the hub's records go with the hub
    if (!g_hQuoteFactory) m_core.ForgetQuote();
    const wxSize size = GetClientSize();
    m_core.Relayout(size.x, size.y);
    ShowChanged(m_core.ApplyRepaint(TICK_REPAINT::Whole()));
}

// The order matters: the hub has to drop the handle before the message target behind it is
// destroyed, or it would be left with a dead one.
void CTickChart::Leave() {
    m_core.Unsubscribe(g_hQuoteFactory, m_msg.GetSafeHwnd());
    m_msg.Attach(nullptr);
    m_msg.DestroyTarget();
}

void CTickChart::OnQuoteChange(pv::WPARAM tradeSize, pv::LPARAM quote) {
    ++m_quoteChanges;
    // With no hub the core's record pointer is cleared first, so the core rejects the message
    // before reading through the pointer it carries.
    if (!g_hQuoteFactory) m_core.ForgetQuote();
    const TICK_REPAINT what = m_core.OnQuoteChange(tradeSize, reinterpret_cast<const RTQUOTE*>(quote));
    if (what.Any()) ShowChanged(m_core.ApplyRepaint(what));
}

void CTickChart::ShowChanged(const pv::gfx::Rect& changed) {
    if (changed.IsEmpty()) return;
    ++m_repaints;
    RefreshRect(wxRect(changed.left, changed.top, changed.Width(), changed.Height()), false);
}

wxBitmap CTickChart::Picture() const {
    const pv::gfx::Bitmap& buffer = m_core.Buffer();
    return pv::ui::PictureOf(buffer);
}

void CTickChart::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    // Straight from the chart's buffer: no picture of the part is made.
    pv::ui::ShowPicture(dc, m_core.Buffer(), GetUpdateRegion().GetBox());
}

void CTickChart::OnSize(wxSizeEvent& event) {
    event.Skip();
    const wxTopLevelWindow* top = dynamic_cast<const wxTopLevelWindow*>(wxGetTopLevelParent(this));
    // A minimised window keeps its layout and scales; a tiny client area would otherwise force a
    // new layout now and another on restoring.
    if (top && top->IsIconized()) return;
    Relayout();
}

void CTickChart::OnContextMenu(wxContextMenuEvent& event) {
    wxPoint at = event.GetPosition();
    at = at == wxDefaultPosition ? wxPoint(5, 5) : ScreenToClient(at);  // from the keyboard
    wxMenu menu;
    intraday_menu::Fill(menu, static_cast<bool>(onAddChart), static_cast<bool>(onRemoveChart),
                        static_cast<bool>(onProperties));
    const int id = GetPopupMenuSelectionFromUser(menu, at);
    // The command runs after the menu's handling: removing the chart
    // destroys this window.
    if (id != wxID_NONE) CallAfter([this, id] { OnMenuCommand(id); });
}

void CTickChart::OnMenuCommand(int id) {
    switch (id) {
    case kIdAddChart:
        if (onAddChart) onAddChart();
        break;
    case kIdRemoveChart:
        if (onRemoveChart) onRemoveChart();  // this window may be gone now
        break;
    case kIdProperties: {
        // A false result leaves the chart alone. Otherwise the number is stored first, because it
        // takes effect only in a layout, and the listener hears of it after the buffer has been
        // repainted.
        int ticks = GetPreferredTicks();
        if (!onProperties || !onProperties(ticks)) break;
        SetPreferredTicks(ticks);
        Relayout();
        if (onPreferredTicksChanged) onPreferredTicksChanged(GetPreferredTicks());
        break;
    }
    default: break;  // the interval items have no action
    }
}
