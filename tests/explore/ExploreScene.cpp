/*
 * Reads what a running GTK program shows on an X11 display into a Scene: its windows from bottom
 * to top and, when asked, the widgets in them that a user can work. ReadScene first renews two
 * static caches, the program's class names by widget and the screen origins of top-level windows.
 * TypeOf, PathOf, WidgetAtPath, ScreenBox and WidgetAtPoint draw on them later, so their answers
 * can be as old as the last ReadScene. The caches have no lock and the toolkit is called directly,
 * so this code belongs on the GUI thread. No reference is taken on the widgets, so a Scene is good
 * only while they live.
 */
#include "ExploreScene.h"

#include <wx/app.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <gtk/gtk.h>
// Xlib after the toolkit's headers: its macros would rename the toolkit's names.
#include <gdk/gdkx.h>

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <typeinfo>

namespace explore {

namespace {

// The program's class of each widget that is a window of the toolkit layer,
// read afresh whenever the scene is read.
std::map<GtkWidget*, std::string>& ProgramClasses() {
    static std::map<GtkWidget*, std::string> classes;
    return classes;
}

// __cxa_demangle allocates its result with malloc, hence the free, which accepts null too. A name
// it cannot read is returned as it came.
std::string Demangled(const char* name) {
    int status = 0;
    char* text = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string out = status == 0 && text ? text : name;
    std::free(text);
    return out;
}

// Demangled once per class.
const std::string& ClassName(const std::type_info& type) {
    // The key is the address of the name, not its text, so one class may have two entries with the
    // same value. Map nodes do not move, so the returned reference stays good as more classes are
    // added.
    static std::map<const char*, std::string> names;
    auto it = names.find(type.name());
    if (it == names.end()) it = names.emplace(type.name(), Demangled(type.name())).first;
    return it->second;
}

// typeid on the dereferenced pointer gives the class of the actual object, not wxWindow. A window
// without a handle gets no entry, but its children are still visited.
void AddProgramClasses(wxWindow* window) {
    if (!window) return;
    if (GtkWidget* widget = static_cast<GtkWidget*>(window->GetHandle()))
        ProgramClasses()[widget] = ClassName(typeid(*window));
    for (wxWindow* child : window->GetChildren())
        AddProgramClasses(child);
}

void RefreshProgramClasses() {
    // Entries must not outlive their widgets: a new widget may get the address of a destroyed one
    // and would take over its class name.
    ProgramClasses().clear();
    if (!wxTheApp) return;
    for (wxWindow* top : wxTopLevelWindows)
        AddProgramClasses(top);
}

std::vector<GtkWidget*> ChildrenOf(GtkWidget* widget) {
    std::vector<GtkWidget*> children;
    if (!GTK_IS_CONTAINER(widget)) return children;
    // forall also visits the children a container made for itself, which foreach leaves out.
    // PathOf counts in this order and WidgetAtPath counts again, so both must use this function.
    gtk_container_forall(
        GTK_CONTAINER(widget),
        [](GtkWidget* child, gpointer data) {
            static_cast<std::vector<GtkWidget*>*>(data)->push_back(child);
        },
        &children);
    return children;
}

// Both tests are needed: a widget on a notebook page that is not in front is still visible by its
// own flag, but not mapped.
bool Shown(GtkWidget* widget) {
    return gtk_widget_get_visible(widget) && gtk_widget_get_mapped(widget);
}

// A box from x 90 with width 30, clipped to one from 0 with width 100, keeps x 90 and gets width
// 100 - 90 = 10. Boxes that do not meet give a zero or negative size, which callers must expect.
Box Clip(const Box& box, const Box& within) {
    Box out;
    out.x = std::max(box.x, within.x);
    out.y = std::max(box.y, within.y);
    out.width = std::min(box.x + box.width, within.x + within.width) - out.x;
    out.height = std::min(box.y + box.height, within.y + within.height) - out.y;
    return out;
}

GtkWidget* FirstLabel(GtkWidget* widget) {
    if (GTK_IS_LABEL(widget)) return widget;
    for (GtkWidget* child : ChildrenOf(widget))
        if (GtkWidget* label = FirstLabel(child)) return label;
    return nullptr;
}

// Gathers the widgets of one window: Walk goes down the tree and decides what counts, Add measures
// and stores it. The window's box must be set before, since every widget is clipped to it.
struct Collector {
    Window* window;
    void Add(GtkWidget* widget, WidgetKind kind) {
        Widget w;
        w.widget = widget;
        w.kind = kind;
        w.box = Clip(ScreenBox(widget), window->box);
        // Leaves out slivers too small to hit, and with them the negative sizes Clip gives for a
        // widget outside its window.
        if (w.box.width < 4 || w.box.height < 4) return;
        // Only these kinds carry a caption of their own; for the others the label stays unset.
        if (kind == WidgetKind::Button || kind == WidgetKind::Check || kind == WidgetKind::MenuItem ||
            kind == WidgetKind::MenuTitle || kind == WidgetKind::Tab)
            w.label = LabelOf(widget);
        if (GTK_IS_MENU_ITEM(widget)) w.submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(widget)) != nullptr;
        window->widgets.push_back(std::move(w));
    }
    void Walk(GtkWidget* widget) {
        if (!Shown(widget)) return;
        // This asks for the effective state, parents included. Below an insensitive widget nothing
        // can be worked either, so the walk may stop there.
        const bool sensitive = gtk_widget_is_sensitive(widget);
        if (GTK_IS_MENU_ITEM(widget)) {
            if (GTK_IS_SEPARATOR_MENU_ITEM(widget) || !sensitive) return;
            GtkWidget* parent = gtk_widget_get_parent(widget);
            Add(widget, parent && GTK_IS_MENU_BAR(parent) ? WidgetKind::MenuTitle : WidgetKind::MenuItem);
            // A submenu is not a child of its item but opens in a top-level window of its own,
            // where it is collected as part of that window.
            return;
        }
        if (!sensitive) return;
        if (GTK_IS_COMBO_BOX(widget)) {
            Add(widget, WidgetKind::Combo);
            // The entry of an editable combo is listed next to the combo, since it can be typed
            // into. The return keeps the combo's inner toggle button from being listed as a Check.
            if (gtk_combo_box_get_has_entry(GTK_COMBO_BOX(widget)))
                if (GtkWidget* entry = gtk_bin_get_child(GTK_BIN(widget))) Walk(entry);
            return;
        }
        // The widgets a user works, each as a whole (first match wins: a
        // toggle button is a button too).
        static const std::pair<GType (*)(), WidgetKind> kinds[] = {
            {gtk_toggle_button_get_type, WidgetKind::Check}, {gtk_button_get_type, WidgetKind::Button},
            {gtk_entry_get_type, WidgetKind::Entry},         {gtk_text_view_get_type, WidgetKind::Text},
            {gtk_tree_view_get_type, WidgetKind::List},      {gtk_scrollbar_get_type, WidgetKind::Scrollbar},
            {gtk_scale_get_type, WidgetKind::Scale}};
        for (const auto& [type, kind] : kinds)
            if (G_TYPE_CHECK_INSTANCE_TYPE(widget, type())) {
                Add(widget, kind);
                return;
            }
        if (GTK_IS_NOTEBOOK(widget)) {
            GtkNotebook* notebook = GTK_NOTEBOOK(widget);
            // The tabs are added here because a plain label is none of the kinds above. The walk
            // then goes on into the children, where only the page in front is mapped and gets past
            // Shown.
            for (int i = 0; i < gtk_notebook_get_n_pages(notebook); ++i)
                if (GtkWidget* tab =
                        gtk_notebook_get_tab_label(notebook, gtk_notebook_get_nth_page(notebook, i)))
                    if (Shown(tab)) Add(tab, WidgetKind::Tab);
        }
        // There is no return here: the client area is listed first and the widgets inside it after
        // it, so one point can lie in both.
        if (std::strcmp(G_OBJECT_TYPE_NAME(widget), "wxPizza") == 0) Add(widget, WidgetKind::Drawn);
        for (GtkWidget* child : ChildrenOf(widget))
            Walk(child);
    }
};

// Where a top-level window is on the screen: one question to the display
// per window and scene (each is a round trip).
std::map<GdkWindow*, std::pair<int, int>>& Origins() {
    static std::map<GdkWindow*, std::pair<int, int>> origins;
    return origins;
}

void Origin(GdkWindow* window, int* x, int* y) {
    auto it = Origins().find(window);
    // Only the first question about a window goes to the display. A window that moves afterwards
    // keeps its old origin until ReadScene clears the map.
    if (it == Origins().end()) {
        gdk_window_get_origin(window, x, y);
        Origins()[window] = {*x, *y};
        return;
    }
    *x = it->second.first;
    *y = it->second.second;
}

// The native windows on the screen, bottom to top.
std::map<unsigned long, int> StackingOrder() {
    std::map<unsigned long, int> order;
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display)) return order;
    Display* x = GDK_DISPLAY_XDISPLAY(display);
    ::Window root = DefaultRootWindow(x), parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    // The server lists the root's children from bottom to top, so the index serves as the height,
    // 0 being the lowest. Only direct children of the root are listed: a window that a window
    // manager has put into a frame of its own is not among them.
    if (XQueryTree(x, root, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i)
            order[children[i]] = static_cast<int>(i);
        // The list is null when the root has no children.
        if (children) XFree(children);
    }
    return order;
}

// The order of the tests matters. A menu's window is a popup too, and a file chooser is a dialog
// too, so the narrower kinds are asked for first.
WindowKind KindOf(GtkWindow* window) {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(window));
    if (child && GTK_IS_MENU(child)) return WindowKind::Menu;
    if (GTK_IS_FILE_CHOOSER_DIALOG(window)) return WindowKind::FileChooser;
    if (gtk_window_get_window_type(window) == GTK_WINDOW_POPUP) return WindowKind::Popup;
    if (GTK_IS_DIALOG(window) || gtk_window_get_transient_for(window) || gtk_window_get_modal(window))
        return WindowKind::Dialog;
    // The last resort, for windows that GTK itself does not mark as dialogs: the class name
    // decides. It is the program's own name only if RefreshProgramClasses has run, as ReadScene
    // sees to.
    const std::string type = TypeOf(GTK_WIDGET(window));
    if (type.find("Dialog") != std::string::npos || type.find("Dlg") != std::string::npos ||
        type.find("Sheet") != std::string::npos || type.find("Box") != std::string::npos)
        return WindowKind::Dialog;
    return WindowKind::Frame;
}

bool HasMenuBar(GtkWidget* widget) {
    // Whether the bar is shown plays no part, so a frame that hides its menu bar still counts as
    // having one.
    if (GTK_IS_MENU_BAR(widget)) return true;
    for (GtkWidget* child : ChildrenOf(widget))
        if (HasMenuBar(child)) return true;
    return false;
}

// A window's first client area of the toolkit layer (the first wxPizza).
GtkWidget* ClientArea(GtkWidget* widget) {
    if (std::strcmp(G_OBJECT_TYPE_NAME(widget), "wxPizza") == 0) return widget;
    for (GtkWidget* child : ChildrenOf(widget))
        if (GtkWidget* client = ClientArea(child)) return client;
    return nullptr;
}

// Whether a frame takes input: a dialog that runs a loop of its own may
// leave the frame enabled and disable its largest windows instead (the
// toolbars' Customize keeps them usable).
bool FrameTakesInput(GtkWidget* frame) {
    if (!gtk_widget_get_sensitive(frame)) return false;
    GtkWidget* client = ClientArea(frame);
    // Without a client area, or without a shown child in it, the frame's own flag decides alone.
    if (!client) return true;
    GtkWidget* largest = nullptr;
    long largestArea = 0;
    for (GtkWidget* child : ChildrenOf(client)) {
        if (!Shown(child)) continue;
        GtkAllocation a;
        gtk_widget_get_allocation(child, &a);
        // The cast comes before the product, so the multiplication is done in long. With a toolbar
        // of 1200 x 40 (48000) and a work area of 1200 x 700 (840000), the work area decides, even
        // while the toolbar is still enabled.
        const long area = static_cast<long>(a.width) * a.height;
        if (area > largestArea) largestArea = area, largest = child;
    }
    return !largest || gtk_widget_get_sensitive(largest);
}

// The deepest shown GDK window under a point given in `window`'s coordinates.
GdkWindow* DeepestWindowAt(GdkWindow* window, int x, int y) {
    // The first visible child in GDK's list that holds the point is taken and its siblings are not
    // tried. The list belongs to GDK and must not be freed.
    for (GList* l = gdk_window_peek_children(window); l; l = l->next) {
        GdkWindow* child = static_cast<GdkWindow*>(l->data);
        if (!gdk_window_is_visible(child)) continue;
        int cx = 0, cy = 0;
        gdk_window_get_position(child, &cx, &cy);
        if (x >= cx && y >= cy && x < cx + gdk_window_get_width(child) &&
            y < cy + gdk_window_get_height(child))
            return DeepestWindowAt(child, x - cx, y - cy);
    }
    return window;
}

// The deepest shown child of `widget` whose box holds the screen point.
GtkWidget* DeepestWidgetAt(GtkWidget* widget, int x, int y) {
    GtkWidget* found = widget;
    for (GtkWidget* child : ChildrenOf(widget)) {
        if (!Shown(child)) continue;
        // There is no break, so where siblings overlap the later one in the container's order
        // wins.
        if (ScreenBox(child).Contains(x, y)) found = DeepestWidgetAt(child, x, y);
    }
    return found;
}

} // namespace

// These names are plain strings without a default case, so a compiler that checks enum switches
// can report a kind that has none. The "?" is for a value outside the enum.
const char* KindName(WidgetKind kind) {
    switch (kind) {
    case WidgetKind::Button:
        return "button";
    case WidgetKind::Check:
        return "check";
    case WidgetKind::Entry:
        return "entry";
    case WidgetKind::Text:
        return "text";
    case WidgetKind::Combo:
        return "combo";
    case WidgetKind::List:
        return "list";
    case WidgetKind::Tab:
        return "tab";
    case WidgetKind::Scrollbar:
        return "scrollbar";
    case WidgetKind::Scale:
        return "scale";
    case WidgetKind::Drawn:
        return "drawn";
    case WidgetKind::MenuItem:
        return "item";
    case WidgetKind::MenuTitle:
        return "title";
    }
    return "?";
}

// Finds the window that input must go to now, or null when none holds it. The windows run from
// bottom to top, so the last match of each loop is the topmost one. An open menu comes before a
// modal window, because it can be opened from one. The pointer leads into `windows` and is good
// only while that vector is unchanged.
const Window* Scene::Focus() const {
    const Window* menu = nullptr;
    const Window* modal = nullptr;
    for (const Window& w : windows) {
        if (w.kind == WindowKind::Menu) menu = &w;
        if (w.modal && w.kind != WindowKind::Menu) modal = &w;
    }
    if (menu) return menu;
    if (modal) return modal;
    // A dialog that runs a loop of its own keeps the main window disabled.
    const Window* frame = MainFrame();
    // Covers a dialog that is not marked modal: from the top down, the first window that takes
    // input, other than the frame and popups.
    if (frame && !frame->sensitive)
        for (auto it = windows.rbegin(); it != windows.rend(); ++it)
            if (&*it != frame && it->sensitive && it->kind != WindowKind::Popup) return &*it;
    return nullptr;
}

const Window* Scene::MainFrame() const {
    const Window* frame = nullptr;
    // This looks at the live widgets and not at the stored scene, so the windows must still exist.
    // Of several frames with a menu bar, the topmost one is returned.
    for (const Window& w : windows)
        if (w.kind == WindowKind::Frame && HasMenuBar(GTK_WIDGET(w.window))) frame = &w;
    return frame;
}

const Window* Scene::Find(GtkWindow* window) const {
    for (const Window& w : windows)
        if (w.window == window) return &w;
    return nullptr;
}

Scene ReadScene(bool widgets) {
    Scene scene;
    if (!gdk_display_get_default()) return scene;
    // Both caches are renewed before the first window is read, since KindOf and TypeOf need the
    // classes and Origin fills the other map again as it goes.
    RefreshProgramClasses();
    Origins().clear();
    const std::map<unsigned long, int> order = StackingOrder();
    // The list is ours and is freed below; the windows in it are not, and get no reference.
    GList* tops = gtk_window_list_toplevels();
    for (GList* l = tops; l; l = l->next) {
        GtkWindow* top = GTK_WINDOW(l->data);
        GtkWidget* widget = GTK_WIDGET(top);
        if (!Shown(widget)) continue;
        GdkWindow* gdk = gtk_widget_get_window(widget);
        if (!gdk || !GDK_IS_X11_WINDOW(gdk)) continue;
        const auto at = order.find(gdk_x11_window_get_xid(gdk));
        // A window missing from the list has no known height and is left out. It may have appeared
        // after the display was asked.
        if (at == order.end()) continue;
        // Tool tips come and go with the pointer: nothing to work.
        if (std::strcmp(G_OBJECT_TYPE_NAME(widget), "GtkTooltipWindow") == 0) continue;
        Window w;
        w.window = top;
        w.kind = KindOf(top);
        w.title = WindowTitle(top);
        w.type = TypeOf(widget);
        w.modal = gtk_window_get_modal(top);
        // For a frame its own flag is not enough, so its largest inner window is asked too; Focus
        // relies on this to notice a dialog that disabled the frame.
        w.sensitive =
            w.kind == WindowKind::Frame ? FrameTakesInput(widget) : gtk_widget_get_sensitive(widget);
        w.stacking = at->second;
        int x = 0, y = 0;
        Origin(gdk, &x, &y);
        w.box = {x, y, gdk_window_get_width(gdk), gdk_window_get_height(gdk)};
        scene.windows.push_back(std::move(w));
    }
    g_list_free(tops);
    // Focus and MainFrame count on this order to find the topmost window.
    std::sort(scene.windows.begin(), scene.windows.end(),
              [](const Window& a, const Window& b) { return a.stacking < b.stacking; });
    if (widgets) ReadWidgets(&scene);
    return scene;
}

// Can be called again on the same scene, since the old widgets are dropped first. The windows are
// not read anew: the boxes they had in ReadScene are what the widgets are clipped to.
void ReadWidgets(Scene* scene) {
    for (Window& w : scene->windows) {
        w.widgets.clear();
        Collector collector{&w};
        collector.Walk(GTK_WIDGET(w.window));
    }
}

// A widget the program's class map does not know, such as a part GTK made for itself, goes by its
// GTK type name.
std::string TypeOf(GtkWidget* widget) {
    const auto& classes = ProgramClasses();
    const auto it = classes.find(widget);
    if (it != classes.end()) return it->second;
    return G_OBJECT_TYPE_NAME(widget);
}

std::string PathOf(GtkWidget* widget) {
    std::vector<std::string> parts;
    for (GtkWidget* w = widget; w; w = gtk_widget_get_parent(w)) {
        GtkWidget* parent = gtk_widget_get_parent(w);
        if (!parent) break;
        const std::string type = TypeOf(w);
        // Counts only the earlier siblings of the same type: the second GtkButton in a box is
        // "GtkButton#1", whatever else stands between. Hidden siblings count too, so showing or
        // hiding one does not change the path. The top-level window is left out, and its own path
        // is empty.
        int index = 0;
        for (GtkWidget* sibling : ChildrenOf(parent)) {
            if (sibling == w) break;
            if (TypeOf(sibling) == type) ++index;
        }
        parts.push_back(type + "#" + std::to_string(index));
    }
    std::string path;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += *it;
    }
    return path;
}

// Follows a path made by PathOf down from `window`. An empty path gives the window itself; a step
// without '#' or without a matching child gives null. Types are compared by TypeOf's names, so the
// class map must know the widgets as it did when the path was made.
GtkWidget* WidgetAtPath(GtkWindow* window, const std::string& path) {
    GtkWidget* at = GTK_WIDGET(window);
    std::istringstream parts(path);
    std::string part;
    while (at && std::getline(parts, part, '/')) {
        const size_t hash = part.rfind('#');
        if (hash == std::string::npos) return nullptr;
        const std::string type = part.substr(0, hash);
        int index = std::atoi(part.c_str() + hash + 1);
        GtkWidget* next = nullptr;
        // The index counts down only at children of the right type: for "#1" the first match
        // lowers it to 0 and the second is taken.
        for (GtkWidget* child : ChildrenOf(at))
            if (TypeOf(child) == type && index-- == 0) {
                next = child;
                break;
            }
        at = next;
    }
    return at;
}

// Narrows down in three steps: the X server names the top-level window at the point, GDK the
// deepest window inside it, and the widgets' boxes the rest. Null means that no window of this
// program is there; *window is then null as well.
GtkWidget* WidgetAtPoint(int x, int y, GtkWindow** window) {
    if (window) *window = nullptr;
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display)) return nullptr;
    Display* xd = GDK_DISPLAY_XDISPLAY(display);
    ::Window root = DefaultRootWindow(xd), child = 0;
    int wx = 0, wy = 0;
    // Translating from the root to the root leaves the point alone; the call is made for `child`,
    // the root's child at that point, which is 0 over the bare background.
    if (!XTranslateCoordinates(xd, root, root, x, y, &wx, &wy, &child) || !child) return nullptr;
    GdkWindow* top = gdk_x11_window_lookup_for_display(display, child);
    // Another program's window is unknown to GDK here, so a point it covers finds nothing.
    if (!top) return nullptr;
    gpointer data = nullptr;
    gdk_window_get_user_data(top, &data);
    if (!data || !GTK_IS_WINDOW(data)) return nullptr;
    if (window) *window = GTK_WINDOW(data);
    int ox = 0, oy = 0;
    Origin(top, &ox, &oy);
    GdkWindow* deepest = DeepestWindowAt(top, x - ox, y - oy);
    gpointer owner = nullptr;
    gdk_window_get_user_data(deepest, &owner);
    // GTK keeps the owning widget in the GDK window's user data. Where there is none, the search
    // starts again from the top-level window.
    GtkWidget* widget = owner && GTK_IS_WIDGET(owner) ? GTK_WIDGET(owner) : GTK_WIDGET(data);
    // Widgets without a GDK window of their own, such as labels, are drawn in their parent's, so
    // the last part of the way goes by boxes.
    return DeepestWidgetAt(widget, x, y);
}

Box ScreenBox(GtkWidget* widget) {
    Box box;
    if (!widget || !Shown(widget)) return box;
    GtkWidget* top = gtk_widget_get_toplevel(widget);
    GdkWindow* gdk = top ? gtk_widget_get_window(top) : nullptr;
    if (!gdk) return box;
    int tx = 0, ty = 0, ox = 0, oy = 0;
    // Positions are taken relative to the top-level window and added to its cached origin, which
    // saves a question to the display for each widget. If no translation is possible, the box
    // stays as it was made.
    if (top != widget && !gtk_widget_translate_coordinates(widget, top, 0, 0, &tx, &ty)) return box;
    Origin(gdk, &ox, &oy);
    GtkAllocation a;
    gtk_widget_get_allocation(widget, &a);
    box = {ox + tx, oy + ty, a.width, a.height};
    // For the top-level window the size comes from its GDK window, as in ReadScene, so both give
    // the same box.
    if (top == widget) box = {ox, oy, gdk_window_get_width(gdk), gdk_window_get_height(gdk)};
    return box;
}

std::string WindowTitle(GtkWindow* window) {
    const char* title = gtk_window_get_title(window);
    return title ? title : "";
}

// Takes the first label found going down the tree, so a button with a picture and a caption gives
// the caption. The text comes without markup or mnemonic underscores, and is empty when there is
// no label.
std::string LabelOf(GtkWidget* widget) {
    if (GtkWidget* label = FirstLabel(widget)) return gtk_label_get_text(GTK_LABEL(label));
    return "";
}

} // namespace explore
