#include "platform/ui/ScrollBarRoom.h"

#include <wx/window.h>

namespace pv::ui {

wxSize ScrollBarRoom(const wxSize& size) {
    wxSize room = size;
    room.IncTo(wxSize(kLeastScrolledSide, kLeastScrolledSide));
    return room;
}

void PlaceWithScrollBarRoom(wxWindow* window, const wxRect& rect) {
    if (!window) return;
    const wxSize room = ScrollBarRoom(rect.GetSize());
    window->SetSize(rect.x, rect.y, room.x, room.y);
}

void LeastSizeBoxSizer::RepositionChildren(const wxSize& minSize) {
    m_size.IncTo(minSize);
    wxBoxSizer::RepositionChildren(minSize);
}

} // namespace pv::ui
