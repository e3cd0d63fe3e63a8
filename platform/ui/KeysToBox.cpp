#include "platform/ui/KeysToBox.h"

#include <wx/window.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <vector>

namespace pv::ui {

namespace {

// The boxes taking keys, the last opened last; each held with a reference.
std::vector<GtkWidget*>& KeyTakingBoxes() {
    static std::vector<GtkWidget*> boxes;
    return boxes;
}

guint g_boxKeySnooper = 0;

// GTK hands every key to its snoopers before it looks at the window the key
// was sent to, greyed ones too (those it then drops). A key for a greyed
// top-level window of the program goes to the last box instead, as if the
// display had sent it there.
gint TakeKeyForBox(GtkWidget* target, GdkEventKey* event, gpointer) {
    if (KeyTakingBoxes().empty() || !target) return FALSE;
    GtkWidget* box = KeyTakingBoxes().back();
    GtkWidget* top = gtk_widget_get_toplevel(target);
    if (top == box || !GTK_IS_WINDOW(top) || gtk_widget_is_sensitive(top)) return FALSE;
    GdkWindow* into = gtk_widget_get_realized(box) ? gtk_widget_get_window(box) : nullptr;
    if (!into) return FALSE;
    GdkEvent* copy = gdk_event_copy(reinterpret_cast<GdkEvent*>(event));
    if (copy->key.window) g_object_unref(copy->key.window);
    copy->key.window = GDK_WINDOW(g_object_ref(into));
    gtk_main_do_event(copy);
    gdk_event_free(copy);
    return TRUE;
}

} // namespace

KeysToBox::KeysToBox(wxWindow* box) {
    GtkWidget* widget = box ? box->GetHandle() : nullptr;
    if (!widget) return;
    m_box = g_object_ref(widget);
    KeyTakingBoxes().push_back(widget);
    // Snooping is what GTK offers for keys that no window of theirs takes;
    // it stays in GTK 3, marked as left behind.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    if (!g_boxKeySnooper) g_boxKeySnooper = gtk_key_snooper_install(TakeKeyForBox, nullptr);
    G_GNUC_END_IGNORE_DEPRECATIONS
}

KeysToBox::~KeysToBox() {
    if (!m_box) return;
    auto* widget = static_cast<GtkWidget*>(m_box);
    std::vector<GtkWidget*>& boxes = KeyTakingBoxes();
    if (auto it = std::find(boxes.rbegin(), boxes.rend(), widget); it != boxes.rend())
        boxes.erase(std::next(it).base());
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    if (boxes.empty() && g_boxKeySnooper) {
        gtk_key_snooper_remove(g_boxKeySnooper);
        g_boxKeySnooper = 0;
    }
    G_GNUC_END_IGNORE_DEPRECATIONS
    g_object_unref(widget);
}

} // namespace pv::ui
