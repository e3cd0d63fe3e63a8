#include "platform/ui/TextFields.h"

#include <gtk/gtk.h>

namespace pv::ui {

namespace {

// Runs as each widget is realized: before it shows, so before any key or
// menu can ask for the chooser.
gboolean NoEmojiHint(GSignalInvocationHint*, guint count, const GValue* values, gpointer) {
    if (count < 1) return TRUE;
    GObject* object = static_cast<GObject*>(g_value_get_object(&values[0]));
    if (GTK_IS_ENTRY(object)) {
        GtkEntry* entry = GTK_ENTRY(object);
        gtk_entry_set_input_hints(entry, GtkInputHints(gtk_entry_get_input_hints(entry) | GTK_INPUT_HINT_NO_EMOJI));
    } else if (GTK_IS_TEXT_VIEW(object)) {
        GtkTextView* view = GTK_TEXT_VIEW(object);
        gtk_text_view_set_input_hints(view,
                                      GtkInputHints(gtk_text_view_get_input_hints(view) | GTK_INPUT_HINT_NO_EMOJI));
    }
    return TRUE;  // stays for every later widget
}

} // namespace

void KeepEmojiOutOfTextFields() {
    static const bool installed = [] {
        const guint signal = g_signal_lookup("realize", GTK_TYPE_WIDGET);
        if (signal != 0) g_signal_add_emission_hook(signal, 0, NoEmojiHint, nullptr, nullptr);
        return signal != 0;
    }();
    (void)installed;
}

} // namespace pv::ui
