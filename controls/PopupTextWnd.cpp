/*
 * Shows a small text tip at once or after a delay, and takes it down when the pointer goes
 * elsewhere or a button is pressed on it. One timer delays the showing while the other polls the
 * pointer, and HideTip stops both.
 */
#include "controls/PopupTextWnd.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

namespace {
constexpr int kShowTimer = 1;
constexpr int kHoverTimer = 2;
constexpr int kHoverMs = 200;
} // namespace

CPopupText::CPopupText(wxWindow* parent, int justify)
    : wxPopupWindow(parent, wxBORDER_SIMPLE), m_justify(justify), m_show(this, kShowTimer), m_hover(this, kHoverTimer) {
    SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    // wxAutoBufferedPaintDC in OnPaint needs this style, since OnPaint fills the whole background
    // itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CPopupText::OnPaint, this);
    Bind(wxEVT_TIMER, &CPopupText::OnTimer, this);
    Bind(wxEVT_LEFT_DOWN, &CPopupText::OnMouseDown, this);
    Bind(wxEVT_RIGHT_DOWN, &CPopupText::OnMouseDown, this);
    Bind(wxEVT_MIDDLE_DOWN, &CPopupText::OnMouseDown, this);
}

CPopupText::~CPopupText() {
    // the timers stop with the tip
    m_show.Stop();
    m_hover.Stop();
}

void CPopupText::SetTipText(const wxString& text) {
    m_text = text;
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    // An empty text is measured as one space, so the tip keeps the height of a line.
    const wxSize extent = dc.GetTextExtent(text.empty() ? wxString(" ") : text);
    const wxSize size(extent.x + 2 * m_marginX + 2, extent.y + 2 * m_marginY + 2);
    wxPoint at = GetPosition();
    // Keeps the right edge in place: a tip at x 100 growing from 50 to 80 wide moves to x 70.
    if (m_justify & kJustifyRight) at.x = at.x + GetSize().x - size.x;
    SetSize(at.x, at.y, size.x, size.y);
    Refresh();
}

void CPopupText::ShowDelayed(int ms) {
    m_hover.Stop();
    // Polling starts during the delay too, so a pointer that leaves early cancels the pending tip.
    m_hover.Start(kHoverMs);
    m_left = false;
    if (ms > 0) m_show.StartOnce(ms);
    else ShowNow();
}

void CPopupText::ShowNow() {
    Show();
    Update();
}

void CPopupText::HideTip() {
    m_show.Stop();
    m_hover.Stop();
    Hide();
}

void CPopupText::OnTimer(wxTimerEvent& e) {
    if (e.GetId() == kShowTimer) {
        ShowNow();
        return;
    }
    wxWindow* under = wxFindWindowAtPoint(wxGetMousePosition());
    // Only the tip and its parent count as staying; a child window of the parent under the pointer
    // hides the tip.
    if (under != this && under != GetParent()) {
        m_left = true;
        HideTip();
    }
}

void CPopupText::OnMouseDown(wxMouseEvent& e) {
    HideTip();
    e.Skip();
}

void CPopupText::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK)));
    dc.Clear();
    dc.SetFont(GetFont());
    dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT));
    dc.DrawLabel(m_text, wxRect(GetClientSize()), wxALIGN_CENTRE);
}
