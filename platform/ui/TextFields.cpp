#include "platform/ui/TextFields.h"

#include "platform/gfx/GdiTypes.h"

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

// Runs as each widget is realized; the chooser's size field and slider are
// made with their ranges when the chooser is.
gboolean FontSizeInRange(GSignalInvocationHint*, guint count, const GValue* values, gpointer) {
    if (count < 1) return TRUE;
    GtkWidget* widget = GTK_WIDGET(g_value_get_object(&values[0]));
    if (!GTK_IS_SPIN_BUTTON(widget) && !GTK_IS_SCALE(widget)) return TRUE;
    if (!gtk_widget_get_ancestor(widget, GTK_TYPE_FONT_CHOOSER_WIDGET)) return TRUE;
    const double largest = LargestChosenFontPoints();
    // The field and the slider of the chooser's other page share these
    // adjustments.
    GtkAdjustment* range =
        GTK_IS_SPIN_BUTTON(widget) ? gtk_spin_button_get_adjustment(GTK_SPIN_BUTTON(widget)) : gtk_range_get_adjustment(GTK_RANGE(widget));
    if (range && gtk_adjustment_get_upper(range) > largest) {
        if (gtk_adjustment_get_value(range) > largest) gtk_adjustment_set_value(range, largest);
        gtk_adjustment_set_upper(range, largest);
    }
    return TRUE;  // stays for every later chooser
}

// `hook` runs as each widget of the program is realized, from now on.
bool HookEveryRealize(GSignalEmissionHook hook) {
    const guint signal = g_signal_lookup("realize", GTK_TYPE_WIDGET);
    if (signal != 0) g_signal_add_emission_hook(signal, 0, hook, nullptr, nullptr);
    return signal != 0;
}

} // namespace

int LargestChosenFontPoints() {
    return pv::gfx::kLargestFontHeight * 72 / 96;
}

void KeepChosenFontSizesInRange() {
    static const bool installed = HookEveryRealize(FontSizeInRange);
    (void)installed;
}

void KeepEmojiOutOfTextFields() {
    static const bool installed = HookEveryRealize(NoEmojiHint);
    (void)installed;
}

} // namespace pv::ui
