#include "GtkDialogs.h"

#include "WxTestEnv.h"

#include <gtk/gtk.h>
#include <wx/uiaction.h>

#include <cstring>

namespace uitest {

namespace {

struct NamedSearch {
    const char* name;
    GtkWidget* found;
};

void FindNamed(GtkWidget* widget, gpointer data) {
    auto* search = static_cast<NamedSearch*>(data);
    if (search->found) return;
    const char* name = GTK_IS_BUILDABLE(widget) ? gtk_buildable_get_name(GTK_BUILDABLE(widget)) : nullptr;
    if (name && std::strcmp(name, search->name) == 0) {
        search->found = widget;
        return;
    }
    if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), FindNamed, data);
}

} // namespace

GtkWidget* ShownGtkDialog(const char* typeName) {
    GtkWidget* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* l = windows; l && !found; l = l->next) {
        GtkWidget* w = GTK_WIDGET(l->data);
        if (gtk_widget_get_mapped(w) && std::strcmp(G_OBJECT_TYPE_NAME(w), typeName) == 0) found = w;
    }
    g_list_free(windows);
    return found;
}

GtkWidget* NamedChild(GtkWidget* root, const char* name) {
    NamedSearch search{name, nullptr};
    gtk_container_forall(GTK_CONTAINER(root), FindNamed, &search);
    return search.found;
}

GtkWidget* ResponseButton(GtkWidget* dialog, int response) {
    return gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), response);
}

void ClickWidget(GtkWidget* widget) {
    GtkWidget* top = gtk_widget_get_toplevel(widget);
    int x = 0, y = 0, tx = 0, ty = 0;
    gdk_window_get_origin(gtk_widget_get_window(top), &x, &y);
    GtkAllocation a;
    gtk_widget_get_allocation(widget, &a);
    gtk_widget_translate_coordinates(widget, top, a.width / 2, a.height / 2, &tx, &ty);
    wxUIActionSimulator sim;
    sim.MouseMove(wxPoint(x + tx, y + ty));
    Pump(2);
    sim.MouseClick();
    Pump(2);
}

WhenGtkDialog::WhenGtkDialog(const char* typeName, std::function<bool(GtkWidget*, int)> step)
    : m_type(typeName), m_step(std::move(step)) {
    Start(60);
}

void WhenGtkDialog::Notify() {
    GtkWidget* dialog = ShownGtkDialog(m_type);
    if (!dialog) return;
    seen = true;
    // a few ticks for the dialog to settle on the display
    if (m_ticks++ < 4) return;
    if (m_step(dialog, m_ticks - 5)) {
        Stop();
        done = true;
    }
}

} // namespace uitest
