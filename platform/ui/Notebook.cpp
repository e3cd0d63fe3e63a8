#include "platform/ui/Notebook.h"

#include "platform/ui/ScrollBarRoom.h"

#include <gtk/gtk.h>

#include <algorithm>

namespace pv::ui {

namespace {

// The text of a tab: the toolkit puts its label in a box beside an image.
GtkLabel* LabelIn(GtkWidget* widget) {
    if (!widget) return nullptr;
    if (GTK_IS_LABEL(widget)) return GTK_LABEL(widget);
    if (!GTK_IS_CONTAINER(widget)) return nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    GtkLabel* found = nullptr;
    for (GList* c = children; c && !found; c = c->next)
        found = LabelIn(GTK_WIDGET(c->data));
    g_list_free(children);
    return found;
}

} // namespace

bool Notebook::InsertPage(size_t n, wxWindow* page, const wxString& text, bool select, int imageId) {
    if (!wxNotebook::InsertPage(n, page, text, select, imageId)) return false;
    FitTab(n);
    return true;
}

bool Notebook::SetPageText(size_t n, const wxString& text) {
    if (!wxNotebook::SetPageText(n, text)) return false;
    FitTab(n);
    return true;
}

void Notebook::FitTab(size_t n) {
    wxWindow* page = n < GetPageCount() ? GetPage(n) : nullptr;
    if (!page || !m_widget) return;
    GtkLabel* label = LabelIn(gtk_notebook_get_tab_label(GTK_NOTEBOOK(m_widget), page->m_widget));
    if (!label) return;
    // An ellipsised label asks for the room of its ellipsis alone, and the
    // notebook gives a tab what it asks for: the label asks for its whole
    // text up to the cap.
    GtkWidget* widget = GTK_WIDGET(label);
    gtk_label_set_ellipsize(label, PANGO_ELLIPSIZE_END);
    gtk_widget_set_size_request(widget, -1, -1);
    int whole = 0;
    gtk_widget_get_preferred_width(widget, nullptr, &whole);
    gtk_widget_set_size_request(widget, std::min(whole, kMostTabWidth), -1);

    wxSize size = GetSize();
    const wxSize least = ToolkitLeastSize(this);
    if (size.x < least.x || size.y < least.y) {
        size.IncTo(least);
        SetSize(size);
    }
}

} // namespace pv::ui
