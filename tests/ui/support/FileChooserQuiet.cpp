#include "FileChooserQuiet.h"

#include <gtk/gtk.h>

namespace uitest {

namespace {

constexpr const char* kWatched = "pv-test-quiet-on-destroy";

void FindChooser(GtkWidget* widget, gpointer out) {
    auto** found = static_cast<GtkWidget**>(out);
    if (*found) return;
    if (GTK_IS_FILE_CHOOSER_WIDGET(widget)) {
        *found = widget;
        return;
    }
    if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), FindChooser, out);
}

// Sources whose callback data is the chooser: never ready again, and moved
// behind every other source so that the next search finds the next one. They
// stay attached, so the chooser's own removal of them when it is freed
// still finds them.
void StopSourcesOf(GtkWidget* chooser, gpointer) {
    for (int i = 0; i < 16; ++i) {
        GSource* source = g_main_context_find_source_by_user_data(nullptr, chooser);
        if (!source || g_source_get_priority(source) == G_MAXINT) return;
        g_source_set_ready_time(source, -1);
        g_source_set_priority(source, G_MAXINT);
    }
}

} // namespace

void QuietClosedFileChoosers() {
    GList* windows = gtk_window_list_toplevels();
    for (GList* l = windows; l; l = l->next) {
        GtkWidget* dialog = GTK_WIDGET(l->data);
        if (!GTK_IS_FILE_CHOOSER_DIALOG(dialog) || g_object_get_data(G_OBJECT(dialog), kWatched)) continue;
        g_object_set_data(G_OBJECT(dialog), kWatched, dialog);
        if (auto* chooser = static_cast<GtkWidget*>(FileChooserWidgetOf(dialog)))
            g_signal_connect(chooser, "destroy", G_CALLBACK(StopSourcesOf), nullptr);
    }
    g_list_free(windows);
}

void* FileChooserWidgetOf(void* dialog) {
    GtkWidget* chooser = nullptr;
    if (dialog) FindChooser(static_cast<GtkWidget*>(dialog), &chooser);
    return chooser;
}

} // namespace uitest
