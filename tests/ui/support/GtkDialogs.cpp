/*
 * Finds GTK's own dialogs and their widgets in the toolkit's window list and widget trees, and
 * clicks them with simulated pointer input. The lookups by label and by template name share one
 * depth-first search and differ only in the test they pass to it. WhenGtkDialog polls from a
 * timer, so it keeps working inside a dialog's own loop, and hands the shown dialog to its step
 * until that returns true.
 */
#include "GtkDialogs.h"

#include "WxTestEnv.h"

#include <gtk/gtk.h>
#include <wx/uiaction.h>

#include <cstring>
#include <functional>
#include <utility>

namespace uitest {

namespace {

// The first widget below a root that `match` takes, depth first.
struct GtkWidgetSearch {
    std::function<bool(GtkWidget*)> match;
    GtkWidget* found = nullptr;
};

// gtk_container_forall cannot be stopped early, so once a match is stored the remaining calls
// return at once and the first match stands. It also visits internal children, which
// gtk_container_foreach would skip.
void FindGtkWidget(GtkWidget* widget, gpointer data) {
    auto* search = static_cast<GtkWidgetSearch*>(data);
    if (search->found) return;
    if (search->match(widget)) {
        search->found = widget;
        return;
    }
    if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), FindGtkWidget, data);
}

GtkWidget* FirstGtkWidgetBelow(GtkWidget* root, std::function<bool(GtkWidget*)> match) {
    GtkWidgetSearch search{std::move(match)};
    if (root && GTK_IS_CONTAINER(root)) gtk_container_forall(GTK_CONTAINER(root), FindGtkWidget, &search);
    return search.found;
}

} // namespace

GtkWidget* ToolButton(GtkWidget* root, const char* label) {
    return FirstGtkWidgetBelow(root, [label](GtkWidget* widget) {
        const char* shown =
            GTK_IS_TOOL_BUTTON(widget) ? gtk_tool_button_get_label(GTK_TOOL_BUTTON(widget)) : nullptr;
        return shown && std::strcmp(shown, label) == 0;
    });
}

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
    return FirstGtkWidgetBelow(root, [name](GtkWidget* widget) {
        const char* named =
            GTK_IS_BUILDABLE(widget) ? gtk_buildable_get_name(GTK_BUILDABLE(widget)) : nullptr;
        return named && std::strcmp(named, name) == 0;
    });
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
    // With the window at 100,50 and an 80 x 20 widget at 10,30 inside it, tx,ty is 50,40 and the
    // click lands at 150,90.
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
    // The fifth tick that sees the dialog passes 0, the sixth 1, and so on; ticks without a dialog
    // do not count.
    if (m_step(dialog, m_ticks - 5)) {
        Stop();
        done = true;
    }
}

} // namespace uitest
