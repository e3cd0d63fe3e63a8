/*
 * Draws one list entry by narrowing a copy of its rectangle, first for the margins, then past the
 * icon.
 */
#include "platform/ui/ComboItems.h"

#include <wx/settings.h>

namespace pv::ui {

void DrawIconEntry(wxDC& dc, const wxRect& rect, const wxBitmap& icon, const wxString& text, bool selected) {
    dc.SetTextForeground(wxSystemSettings::GetColour(selected ? wxSYS_COLOUR_HIGHLIGHTTEXT : wxSYS_COLOUR_WINDOWTEXT));
    wxRect r = rect;
    r.x += 4;
    r.width -= 8;
    dc.DrawBitmap(icon, r.x, r.y + (r.height - icon.GetHeight()) / 2, true);
    r.x += icon.GetWidth() + 2;
    // A 100-pixel-wide entry with a 16-pixel icon leaves 74 for the text.
    r.width -= icon.GetWidth() + 2;
    dc.DrawLabel(text, r, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
}

} // namespace pv::ui
