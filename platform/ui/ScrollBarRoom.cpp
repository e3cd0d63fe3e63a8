#include "platform/ui/ScrollBarRoom.h"

#include <gtk/gtk.h>
#include <wx/window.h>

#include <algorithm>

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

wxSize ToolkitLeastSize(wxWindow* window) {
    int width = 0, height = 0;
    if (window && window->m_widget) {
        gtk_widget_get_preferred_width(window->m_widget, &width, nullptr);
        gtk_widget_get_preferred_height(window->m_widget, &height, nullptr);
    }
    return wxSize(width, height);
}

int OverlayScrollBarHeight(wxWindow* window) {
    GtkWidget* widget = window ? window->m_widget : nullptr;
    if (!widget || !GTK_IS_SCROLLED_WINDOW(widget)) return 0;
    GtkScrolledWindow* scrolled = GTK_SCROLLED_WINDOW(widget);
    GtkWidget* bar = gtk_scrolled_window_get_hscrollbar(scrolled);
    if (!bar || !gtk_widget_get_visible(bar) || !gtk_scrolled_window_get_overlay_scrolling(scrolled))
        return 0;
    int height = 0;
    gtk_widget_get_preferred_height(bar, nullptr, &height);
    return std::max(0, height);
}

void LeastSizeBoxSizer::RepositionChildren(const wxSize& minSize) {
    m_size.IncTo(minSize);
    wxBoxSizer::RepositionChildren(minSize);
}

} // namespace pv::ui
