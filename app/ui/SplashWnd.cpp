#include "app/ui/SplashWnd.h"

#include "platform/ui/BusyGuard.h"
#include "platform/ui/DialogTemplate.h"
#include "res/Resources.h"

#include <wx/button.h>
#include <wx/dcbuffer.h>
#include <wx/display.h>
#include <wx/settings.h>

CISplashWnd::CISplashWnd() = default;

bool CISplashWnd::CreateSplash() {
    m_picture = res::SplashPicture();
    if (!Create(nullptr, wxID_ANY, "KESTRO", wxDefaultPosition, m_picture.GetSize(),
                wxBORDER_NONE | wxFRAME_NO_TASKBAR | wxSTAY_ON_TOP))
        return false;
    // The window holds no child to size it: fix its size to the picture.
    SetMinClientSize(m_picture.GetSize());
    SetMaxClientSize(m_picture.GetSize());
    SetClientSize(m_picture.GetSize());
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CISplashWnd::OnPaint, this);
    m_cancel = new wxButton(this, wxID_CANCEL, "Cancel");
    const wxSize button = m_cancel->GetBestSize();
    // The button keeps its own size in the picture's lower right corner (a
    // frame would otherwise stretch its only child over the whole window).
    Bind(wxEVT_SIZE, [](wxSizeEvent&) {});
    m_cancel->SetSize(m_picture.GetWidth() - button.x - 12, m_picture.GetHeight() - button.y - 12, button.x, button.y);
    m_cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PressCancel(); });
    return true;
}

void CISplashWnd::ShowCentred(const wxRect& rect) {
    int index = wxDisplay::GetFromPoint(rect.GetPosition() + rect.GetSize() / 2);
    if (index == wxNOT_FOUND)
        index = 0;
    const wxRect area = wxDisplay(static_cast<unsigned>(index)).GetGeometry();
    const wxSize sz = GetSize();
    const wxPoint at(area.x + (area.width - sz.x) / 2, area.y + (area.height - sz.y) / 2);
    Move(at);
    Show();
    // GTK may size a child-less window down when it maps it.
    SetSize(wxRect(at, sz));
    Update();
}

wxRect CISplashWnd::StatusRect() const {
    const wxSize sz = GetClientSize();
    const int bottom = m_lastTextHeight > 0 ? 22 + m_lastTextHeight : 122;
    return wxRect(49, 22, sz.x - 25 - 49, bottom - 22);
}

void CISplashWnd::SetStatusText(const std::string& text) {
    m_statusText = text;
    m_cancelPressed = false;
    RefreshRect(StatusRect(), true);
    Update();
}

bool CISplashWnd::Waiting() {
    pv::ui::PumpPendingEvents(this);
    if (!m_cancelPressed) return true;
    m_cancelPressed = false;
    return false;
}

void CISplashWnd::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.DrawBitmap(m_picture, 0, 0);
    if (m_statusText.empty())
        return;
    const wxSize sz = GetClientSize();
    const wxRect r(49, 22, sz.x - 25 - 49, sz.y - 22);
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    dc.SetTextForeground(*wxWHITE);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    // One line, cut at the rectangle's right edge.
    const wxString text = pv::ui::FromCp(m_statusText);
    dc.SetClippingRegion(r);
    dc.DrawText(text, r.x, r.y);
    dc.DestroyClippingRegion();
    m_lastTextHeight = dc.GetTextExtent(text).y;
}
