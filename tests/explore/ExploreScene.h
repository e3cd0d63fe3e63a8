#pragma once
// What the display shows of the program, as the explorer chooses from it:
// its shown top-level windows in their stacking order (frames, dialogs, the
// file chooser, message boxes, pop-up menus), and in each the widgets a
// user can work (buttons, fields, lists, tabs, scroll bars, menu items and
// the program's own drawn windows) with their boxes on the screen. Read from
// GTK itself, so the toolkit's own dialogs count as much as the program's.
#include <string>
#include <vector>

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkWindow GtkWindow;

namespace explore {

enum class WidgetKind {
    Button, // push buttons and tool buttons
    Check,  // check, radio and toggle buttons
    Entry,  // one-line fields and spin fields
    Text,   // text areas
    Combo,  // drop-down choices
    List,   // tree and list views
    Tab,    // a notebook's tab
    Scrollbar,
    Scale,
    Drawn,     // a window the program draws itself (charts, grids, lists)
    MenuItem,  // an item of a shown menu
    MenuTitle, // a title of a menu bar
};

const char* KindName(WidgetKind kind);

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
    bool Contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
    bool Empty() const { return width <= 0 || height <= 0; }
};

struct Widget {
    GtkWidget* widget = nullptr;
    WidgetKind kind = WidgetKind::Drawn;
    std::string label; // a button's, tab's or item's text, without mnemonics
    Box box;           // on the screen, clipped to its top-level window
    bool submenu = false;
};

enum class WindowKind {
    Frame,       // the main window or another frame
    Dialog,      // a dialog or message box of the program
    FileChooser, // the toolkit's file chooser
    Menu,        // a shown menu (of the menu bar, a pop-up or a drop-down)
    Popup,       // another pop-up window (a completion list, a tip of the program)
};

struct Window {
    GtkWindow* window = nullptr;
    WindowKind kind = WindowKind::Frame;
    std::string title;
    std::string type; // the program's class of the window, or GTK's
    bool modal = false;
    bool sensitive = true;
    Box box;
    int stacking = 0; // higher is on top
    std::vector<Widget> widgets;
};

struct Scene {
    std::vector<Window> windows; // bottom to top
    // The window the user can work in now, as the toolkit lets input through:
    // the deepest shown menu, else the modal window on top, else null (any
    // window of the program takes input).
    const Window* Focus() const;
    const Window* MainFrame() const;
    const Window* Find(GtkWindow* window) const;
};

// Reads the display's shown windows of this program, with their widgets or
// without (ReadWidgets reads them later).
Scene ReadScene(bool widgets = true);
void ReadWidgets(Scene* scene);

// The class name of a widget as the explorer writes it: the program's class
// for a window of the toolkit layer (demangled), else GTK's type name.
std::string TypeOf(GtkWidget* widget);
// "Type#n/Type#n/..." from the widget's top-level window down to it, n
// counting the earlier children of the same type.
std::string PathOf(GtkWidget* widget);
// The widget at a path below a top-level window, or null. This and the next
// two see the program's classes as the last ReadScene read them.
GtkWidget* WidgetAtPath(GtkWindow* window, const std::string& path);
// The widget that a click at the screen point reaches (the deepest one under
// it, as the toolkit delivers the click), and its top-level window.
GtkWidget* WidgetAtPoint(int x, int y, GtkWindow** window);
// The widget's box on the screen (empty when it is not shown).
Box ScreenBox(GtkWidget* widget);
// The title and type of a top-level window as the log names it.
std::string WindowTitle(GtkWindow* window);
// A button's or menu item's text (mnemonic underscores removed).
std::string LabelOf(GtkWidget* widget);

} // namespace explore
