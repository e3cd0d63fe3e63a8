#include "FileChooserDrive.h"

#include "FileChooserQuiet.h"

#include <cctype>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

// Xlib last: its macros would rename the toolkit's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace uitest {

namespace {

// The file chooser dialog that shows on the display, or null.
GtkWidget* ShownFileChooser() {
    GtkWidget* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* l = windows; l && !found; l = l->next) {
        auto* w = GTK_WIDGET(l->data);
        if (GTK_IS_FILE_CHOOSER_DIALOG(w) && gtk_widget_get_mapped(w)) found = w;
    }
    g_list_free(windows);
    return found;
}

bool FilterLists(GtkFileChooser* chooser, GtkFileFilter* filter, const std::string& name) {
    GtkFileFilterInfo info{};
    info.contains = static_cast<GtkFileFilterFlags>(GTK_FILE_FILTER_DISPLAY_NAME | GTK_FILE_FILTER_FILENAME);
    gchar* folder = gtk_file_chooser_get_current_folder(chooser);
    const std::string path = std::string(folder ? folder : "") + "/" + name;
    g_free(folder);
    info.display_name = name.c_str();
    info.filename = path.c_str();
    return gtk_file_filter_filter(filter, &info);
}

// The text field that shows in the chooser (a save chooser's name, an open
// chooser's location once Ctrl+L showed it), or null.
void FindField(GtkWidget* w, gpointer out) {
    auto** found = static_cast<GtkWidget**>(out);
    if (*found || !gtk_widget_get_mapped(w)) return;
    if (GTK_IS_ENTRY(w) && !GTK_IS_SPIN_BUTTON(w)) {
        *found = w;
        return;
    }
    if (GTK_IS_CONTAINER(w)) gtk_container_forall(GTK_CONTAINER(w), FindField, out);
}

// Real input through the display's test extension, sent from the driver's
// timer without processing any event there: the chooser (and whatever its
// closing lets the test do next) runs once the timer has returned. The keys
// go to the chooser's window, whichever window had the focus before.
class ChooserInput {
public:
    explicit ChooserInput(GtkWidget* dialog)
        : m_dialog(dialog), m_display(GDK_DISPLAY_XDISPLAY(gtk_widget_get_display(dialog))) {
        if (GdkWindow* window = gtk_widget_get_window(dialog))
            XSetInputFocus(m_display, GDK_WINDOW_XID(window), RevertToPointerRoot, CurrentTime);
    }
    ~ChooserInput() { XFlush(m_display); }

    // The pointer to the middle of `widget` (and a click there).
    void Point(GtkWidget* widget, bool click = false) {
        GdkWindow* window = gtk_widget_get_window(m_dialog);
        int x = 0, y = 0, dx = 0, dy = 0;
        if (!window ||
            !gtk_widget_translate_coordinates(widget, m_dialog, gtk_widget_get_allocated_width(widget) / 2,
                                              gtk_widget_get_allocated_height(widget) / 2, &dx, &dy))
            return;
        gdk_window_get_origin(window, &x, &y);
        XTestFakeMotionEvent(m_display, -1, x + dx, y + dy, CurrentTime);
        if (click) {
            XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
            XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
        }
    }
    void Key(KeySym keysym, bool control = false, bool shift = false) {
        const KeyCode ctrl = XKeysymToKeycode(m_display, XK_Control_L);
        const KeyCode sh = XKeysymToKeycode(m_display, XK_Shift_L);
        const KeyCode key = XKeysymToKeycode(m_display, keysym);
        if (!key) return;
        if (control) XTestFakeKeyEvent(m_display, ctrl, True, CurrentTime);
        if (shift) XTestFakeKeyEvent(m_display, sh, True, CurrentTime);
        XTestFakeKeyEvent(m_display, key, True, CurrentTime);
        XTestFakeKeyEvent(m_display, key, False, CurrentTime);
        if (shift) XTestFakeKeyEvent(m_display, sh, False, CurrentTime);
        if (control) XTestFakeKeyEvent(m_display, ctrl, False, CurrentTime);
    }
    // Letters, digits, blanks and the characters of file names without Shift.
    void Type(const std::string& text) {
        for (char c : text) {
            const auto u = static_cast<unsigned char>(c);
            Key(static_cast<KeySym>(std::tolower(u)), false, std::isupper(u) != 0);
        }
    }

private:
    GtkWidget* m_dialog;
    Display* m_display;
};

} // namespace

FileChooserDriver::FileChooserDriver(std::string typed, std::vector<std::string> probe)
    : m_typed(std::move(typed)), m_probe(std::move(probe)) {
    Start(80);
}

bool FileChooserDriver::Lists(const std::string& name, const std::string& filter) const {
    const auto it = listedBy.find(name);
    if (it == listedBy.end()) return false;
    for (const std::string& f : it->second)
        if (f == filter) return true;
    return false;
}

void FileChooserDriver::Notify() {
    // A chooser it closes must not run its timers once it is gone.
    QuietClosedFileChoosers();
    GtkWidget* dialog = ShownFileChooser();
    if (!dialog) {
        if (seen && m_step >= 3) {
            done = true;
            Stop();
        }
        return;
    }
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    if (!seen) {
        seen = true;
        title = gtk_window_get_title(GTK_WINDOW(dialog)) ? gtk_window_get_title(GTK_WINDOW(dialog)) : "";
        saving = gtk_file_chooser_get_action(chooser) == GTK_FILE_CHOOSER_ACTION_SAVE;
        return; // a tick for the chooser to read its folder
    }
    auto* widget = static_cast<GtkWidget*>(FileChooserWidgetOf(dialog));
    if (!widget) return;
    ChooserInput input(dialog);
    if (++m_ticks > 375) {
        // Never answered: Escape ends it, so the test fails instead of waiting.
        input.Point(widget);
        input.Key(XK_Escape);
        return;
    }
    GtkWidget* field = nullptr;
    gtk_container_forall(GTK_CONTAINER(dialog), FindField, &field);
    switch (m_step) {
    case 0:
        for (const std::string& name : m_probe) {
            std::vector<std::string>& filters = listedBy[name];
            GSList* all = gtk_file_chooser_list_filters(chooser);
            for (GSList* f = all; f; f = f->next) {
                auto* filter = GTK_FILE_FILTER(f->data);
                if (FilterLists(chooser, filter, name))
                    filters.push_back(gtk_file_filter_get_name(filter) ? gtk_file_filter_get_name(filter)
                                                                       : "");
            }
            g_slist_free(all);
        }
        m_step = 1;
        break;
    case 1:
        if (m_typed.empty()) {
            input.Point(widget);
            input.Key(XK_Escape);
            m_step = 3;
        } else if (!field) {
            // An open chooser shows its location field on Ctrl+L.
            if (m_ticks % 5 == 0) {
                input.Point(widget);
                input.Key(XK_l, true);
            }
        } else {
            input.Point(field, true);
            input.Key(XK_a, true);
            input.Type(m_typed);
            m_step = 2;
        }
        break;
    case 2:
        // Enter once the field holds the name; else it is typed again.
        if (field && m_typed == gtk_entry_get_text(GTK_ENTRY(field))) {
            input.Key(XK_Return);
            m_step = 3;
        } else {
            m_step = 1;
        }
        break;
    default:
        // Still there: the key again (one the chooser lost).
        if (++m_step % 10 == 0) {
            input.Point(field ? field : widget);
            input.Key(m_typed.empty() ? XK_Escape : XK_Return);
        }
        break;
    }
}

} // namespace uitest
