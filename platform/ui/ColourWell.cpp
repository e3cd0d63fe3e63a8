#include "platform/ui/ColourWell.h"

#include <wx/clrpicker.h>
#include <wx/colordlg.h>
#include <wx/dcmemory.h>

namespace pv::ui {

ColourWell::ColourWell(wxWindow* parent, wxWindowID id, const wxColour& colour, const wxPoint& pos, const wxSize& size)
    : wxButton(parent, id, wxString(), pos, size, wxBU_EXACTFIT), m_colour(colour) {
    Paint();
    m_chooser = [this](wxColour& colour) {
        wxColourData data;
        data.SetColour(colour);
        wxColourDialog dlg(wxGetTopLevelParent(this), &data);
        if (dlg.ShowModal() != wxID_OK) return false;
        colour = dlg.GetColourData().GetColour();
        return true;
    };
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        wxColour colour = m_colour;
        if (m_chooser && m_chooser(colour)) Choose(colour);
    });
}

void ColourWell::SetColour(const wxColour& colour) {
    m_colour = colour;
    Paint();
}

void ColourWell::Choose(const wxColour& colour) {
    if (colour == m_colour) return;
    SetColour(colour);
    // From the well itself, as a control reports: its own handlers see it
    // first, then (a command event) its parent and the windows above.
    wxColourPickerEvent e(this, GetId(), colour);
    ProcessWindowEvent(e);
}

void ColourWell::Paint() {
    // the colour as the button's picture, with a dark frame
    const wxSize s = GetClientSize();
    const int w = std::max(8, s.x - 12), h = std::max(6, s.y - 10);
    wxBitmap swatch(w, h);
    {
        wxMemoryDC dc(swatch);
        dc.SetPen(*wxBLACK_PEN);
        dc.SetBrush(wxBrush(m_colour.IsOk() ? m_colour : *wxBLACK));
        dc.DrawRectangle(0, 0, w, h);
    }
    SetBitmap(swatch);
}

} // namespace pv::ui
