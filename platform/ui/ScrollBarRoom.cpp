#include "platform/ui/ScrollBarRoom.h"

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/weakref.h>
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

namespace {

// The indicator lies thin until the pointer comes near it, then widens over
// the contents' edge (its "hovering" look) and takes the pointer there. The
// widened height comes from the theme, the same for every indicator: it is
// measured once, on the first indicator asked about, by giving that one the
// look until the toolkit has styled it.
int g_widenedIndicator = 0;
bool g_widenedProbing = false;

struct WidenedProbe {
    wxWeakRef<wxWindow> window;
    gulong handler = 0;
};

void MeasureWidened(GtkWidget* bar, wxWindow* window) {
    g_widenedProbing = false;
    if (!window) return; // gone with its indicator: the next one is asked
    GtkStyleContext* style = gtk_widget_get_style_context(bar);
    int height = 0;
    gtk_widget_get_preferred_height(bar, nullptr, &height);
    gtk_style_context_remove_class(style, "hovering");
    g_widenedIndicator = std::max(1, height);
    // the window lays its contents out again above the widened indicator
    if (window) window->SendSizeEvent();
}

void StartWidenedProbe(GtkWidget* bar, wxWindow* window) {
    GtkStyleContext* style = gtk_widget_get_style_context(bar);
    if (gtk_style_context_has_class(style, "hovering")) {
        // the pointer is on it now: the toolkit's own look
        gtk_widget_get_preferred_height(bar, nullptr, &g_widenedIndicator);
        return;
    }
    g_widenedProbing = true;
    auto* probe = new WidenedProbe;
    probe->window = window;
    // Styles are made over the whole tree after the signal: measured once
    // the loop is back.
    probe->handler = g_signal_connect_data(
        bar, "style-updated", G_CALLBACK(+[](GtkWidget* widget, gpointer data) {
            auto* probe = static_cast<WidenedProbe*>(data);
            g_object_ref(widget);
            wxWeakRef<wxWindow> weak(probe->window.get());
            g_signal_handler_disconnect(widget, probe->handler); // frees the probe
            if (wxTheApp)
                wxTheApp->CallAfter([widget, weak] {
                    MeasureWidened(widget, weak.get());
                    g_object_unref(widget);
                });
            else
                g_object_unref(widget);
        }),
        probe,
        [](gpointer data, GClosure*) {
            // an indicator destroyed before it was styled leaves the next to ask
            if (g_widenedIndicator == 0) g_widenedProbing = false;
            delete static_cast<WidenedProbe*>(data);
        },
        GConnectFlags(0));
    gtk_style_context_add_class(style, "hovering");
}

} // namespace

int OverlayScrollBarHeight(wxWindow* window) {
    GtkWidget* widget = window ? window->m_widget : nullptr;
    if (!widget || !GTK_IS_SCROLLED_WINDOW(widget)) return 0;
    GtkScrolledWindow* scrolled = GTK_SCROLLED_WINDOW(widget);
    GtkWidget* bar = gtk_scrolled_window_get_hscrollbar(scrolled);
    if (!bar || !gtk_widget_get_visible(bar) || !gtk_scrolled_window_get_overlay_scrolling(scrolled))
        return 0;
    int height = 0;
    gtk_widget_get_preferred_height(bar, nullptr, &height);
    if (g_widenedIndicator == 0 && !g_widenedProbing) StartWidenedProbe(bar, window);
    return std::max({0, height, g_widenedIndicator});
}

void LeastSizeBoxSizer::RepositionChildren(const wxSize& minSize) {
    m_size.IncTo(minSize);
    wxBoxSizer::RepositionChildren(minSize);
}

} // namespace pv::ui
