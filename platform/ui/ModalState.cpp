#include "platform/ui/ModalState.h"

#include "platform/ui/DialogTemplate.h"
#include "platform/ui/KeysToBox.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/modalhook.h>
#include <wx/progdlg.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace pv::ui {

namespace {

class ModalCounter : public wxModalDialogHook {
public:
    int open = 0;

protected:
    int Enter(wxDialog*) override {
        ++open;
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {
        if (open > 0) --open;
    }
};

ModalCounter*& Counter() {
    static ModalCounter* counter = nullptr;
    return counter;
}

// The menus that show, each a GtkMenu in a pop-up window of its own.
std::vector<GtkWidget*> ShownMenus() {
    std::vector<GtkWidget*> menus;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next) {
        // A menu keeps its pop-up window, hidden, while it does not show.
        if (!gtk_widget_get_visible(GTK_WIDGET(w->data))) continue;
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(w->data));
        if (child && GTK_IS_MENU(child) && gtk_widget_get_visible(child)) menus.push_back(child);
    }
    g_list_free(windows);
    return menus;
}

// The shell a shown menu hangs from at the top: the pop-up itself, or the
// menu bar whose title opened it (through the items its submenus hang on).
GtkWidget* OutermostShell(GtkWidget* menu) {
    GtkWidget* shell = menu;
    while (GTK_IS_MENU(shell)) {
        GtkWidget* item = gtk_menu_get_attach_widget(GTK_MENU(shell));
        GtkWidget* parent = item && GTK_IS_MENU_ITEM(item) ? gtk_widget_get_parent(item) : nullptr;
        if (!parent || !GTK_IS_MENU_SHELL(parent) || parent == shell) break;
        shell = parent;
    }
    return shell;
}

// One timer for the whole run (its toolkit part goes with the toolkit).
class LaterTurn : public wxTimer {
public:
    static LaterTurn& Get() {
        static LaterTurn* later = new LaterTurn;
        return *later;
    }
    void Add(std::function<void()> work) {
        m_work.push_back(std::move(work));
        if (!IsRunning()) StartOnce(kMs);
    }

private:
    static constexpr int kMs = 10;
    void Notify() override {
        std::vector<std::function<void()>> now;
        now.swap(m_work);
        for (auto& work : now)
            work();
    }
    std::vector<std::function<void()>> m_work;
};

} // namespace

void WatchModalDialogs() {
    if (Counter()) return;
    // Registered for the rest of the run; the toolkit keeps the pointer.
    Counter() = new ModalCounter;
    Counter()->Register();
}

int ModalDialogsOpen() {
    return Counter() ? Counter()->open : 0;
}

bool ProgramFree() {
    if (!wxTheApp || ModalDialogsOpen() > 0) return false;
    const wxEventLoopBase* active = wxEventLoopBase::GetActive();
    if (active && active->IsYielding()) return false;
    // A loop of a window's own (Symbol Entry's) runs inside the main one.
    const wxEventLoopBase* main = wxTheApp->GetMainLoop();
    return !main || active == main;
}

bool MenuShown() {
    return !ShownMenus().empty();
}

bool EndShownMenus() {
    std::vector<GtkWidget*> shells;
    for (GtkWidget* menu : ShownMenus()) {
        GtkWidget* shell = OutermostShell(menu);
        if (std::find(shells.begin(), shells.end(), shell) != shells.end()) continue;
        g_object_ref(shell);
        shells.push_back(shell);
    }
    for (GtkWidget* shell : shells) {
        // Hides the menu and its submenus: a pop-up's loop sees it hidden.
        gtk_menu_shell_cancel(GTK_MENU_SHELL(shell));
        g_object_unref(shell);
    }
    return !shells.empty();
}

void RunAtLaterTurn(std::function<void()> work) {
    LaterTurn::Get().Add(std::move(work));
}

namespace {

// The focus widget of a top-level window, given up: the toolkit sends it its
// focus-out now (when the window has the focus) and the window keeps none.
void DropFocusOf(wxWindow* top) {
    if (!top || !top->IsTopLevel()) return;
    GtkWidget* widget = top->GetHandle();
    if (!widget || !GTK_IS_WINDOW(widget) || !gtk_window_get_focus(GTK_WINDOW(widget))) return;
    gtk_window_set_focus(GTK_WINDOW(widget), nullptr);
}

} // namespace

void DisableTopWindow(wxWindow* top) {
    if (!top) return;
    DropFocusOf(top);
    top->Disable();
}

void DropFocusOfTopWindows(wxWindow* skip) {
    // A focus-out handler may close a window: the list is taken first and
    // each window looked at only while it lives.
    std::vector<wxWeakRef<wxWindow>> tops;
    for (wxWindow* top : wxTopLevelWindows)
        if (top != skip && top->IsShown() && top->IsEnabled()) tops.emplace_back(top);
    for (const wxWeakRef<wxWindow>& top : tops)
        if (top) DropFocusOf(top.get());
}

void RunOwnLoop(wxWindow* window, wxEventLoopBase*& loop) {
    // the keys sent to the windows it greys are the box's
    KeysToBox keys(window);
    window->Show();
    window->Raise();
    wxGUIEventLoop own;
    loop = &own;
    own.Run();
    loop = nullptr;
}

std::unique_ptr<wxProgressDialog> OpenProgressBox(const std::string& title, const std::string& message,
                                                  int maximum, wxWindow* parent, int style) {
    if (style & wxPD_APP_MODAL) DropFocusOfTopWindows(nullptr);
    return std::make_unique<wxProgressDialog>(FromCp(title), FromCp(message), maximum,
                                              parent, style);
}

} // namespace pv::ui
