#pragma once
// The window tests' input path: the running program is driven as a user
// drives it. Pointer and keys are synthetic X input (wxUIActionSimulator over
// the display's test extension), pop-up menus are the real ones that
// PopupMenu tracks (their items show what the update passes made of them),
// and what a key or an item reaches is seen as the command events go by.
// A test looks inside a pop-up while it is open (InsidePopup), then closes
// it with Escape.
#include <wx/eventfilter.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/window.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace uitest {

// Keys go to the window under the pointer (the display's focus follows
// it): a test display has no window manager to give a window the focus.
void KeysFollowPointer();
// Where keys go now: "pointer" (the window under it), "none", "root", or
// the title of the top-level window that holds the display's focus (a
// program that raises a window gives it the focus).
std::string KeyFocus();

// Waits until a window shows where and as large as the program placed it: a
// window just tiled, moved or sized keeps its old place on the screen until
// the toolkit's next layout, and a click aimed at it would land on another.
// False when it does not within `ms`.
bool WaitPlaced(wxWindow* w, int ms = 5000);

// Synthetic input through the display.
void MovePointer(wxWindow* w, const wxPoint& client);
void Click(wxWindow* w, const wxPoint& client, int button = wxMOUSE_BTN_LEFT);
// Both clicks of a double click reach the display together, whatever the
// program does meanwhile (the toolkit's simulator lets it run between them).
void DoubleClick(wxWindow* w, const wxPoint& client);
// A double click where the pointer is (a test's own timer in a modal loop).
void DoubleClickHere();
// Presses the left button at `from`, moves in steps to `to` and lets go
// there (both in the client coordinates of `w` as it was at the press).
void Drag(wxWindow* w, const wxPoint& from, const wxPoint& to);
// A click in the middle of the child window `id` of `parent` (a dialog's
// button); a failure of the calling test when there is none.
void ClickButton(wxWindow* parent, int id);
// A key with modifiers (wxMOD_SHIFT, wxMOD_CONTROL, wxMOD_ALT).
void PressKey(int keyCode, int modifiers = 0);
// The same key `times` times, each let in as PressKey lets one in, from one
// simulator (the toolkit's waits 50 ms each time one is made).
void PressKeys(int keyCode, int times);
// Types text as keys (letters, digits, blanks).
void TypeText(const std::string& text);
// Types text as a quick typist does, `gapMs` apart, whatever the program does
// meanwhile: the display lets each key in itself (the test's own keys queue
// there at once and the call returns), so the program meets them while it
// runs. Lower-case letters, digits, blanks and '\n' for Enter.
void TypeQuickly(const std::string& text, int gapMs);
// Turns the mouse wheel over a point of a window, `clicks` notches away from
// the user (negative: towards), with modifier keys held (wxMOD_CONTROL);
// `sideways` tilts it (positive: to the left).
void TurnWheel(wxWindow* w, const wxPoint& client, int clicks, int modifiers = 0, bool sideways = false);
// Where an item of an open menu, or the title of a menu of the menu bar,
// shows on the screen (empty while it does not show).
wxRect MenuItemBox(const wxMenuItem* item);
wxRect MenuTitleBox(const wxMenu* menu);
// A click in the middle of a box of the screen.
void ClickScreen(const wxRect& box);

// Watches the program's events while it lives: the pop-up menus that open
// and the command events (menu, accelerator) with their ids.
class EventWatch : public wxEventFilter {
public:
    EventWatch();
    ~EventWatch() override;
    int FilterEvent(wxEvent& event) override;

    wxMenu* popup = nullptr;     // the last top-level pop-up that opened
    int popupsOpened = 0;
    std::vector<int> commands;   // wxEVT_MENU ids in order
    bool Reached(int id) const;
};

// One item of an open menu as its user sees it.
struct MenuItemState {
    std::string path;  // "Chart View > Daily > Price & Vol"
    int id = 0;
    bool enabled = false;
    bool checkable = false;
    bool checked = false;
};
// The items of a menu and its submenus (separators left out). The update
// passes of the submenus run first, as when the user opens them.
std::vector<MenuItemState> MenuItems(wxMenu& menu, wxWindow* owner, const std::string& prefix = "");

// Opens a pop-up with `open` (a real click or key), runs `inside` while it
// shows (from a timer of the pop-up's own loop), then closes it with Escape
// unless `inside` returned false (it chose an item). False when no pop-up
// opened in time.
bool InsidePopup(const std::function<void()>& open, const std::function<bool(wxMenu&)>& inside, int ms = 8000);

// Chooses item `position` (from 1, separators left out) of the pop-up that a
// right click at `at` of `w` opens, with the keys: Home (the first item,
// whatever the pointer left selected), Down to the item, and Enter. True
// when the pop-up opened.
bool ChoosePopupItem(wxWindow* w, const wxPoint& at, int position);
// The same; true once the item's command `id` went out.
bool ChoosePopupItem(wxWindow* w, const wxPoint& at, int position, int id);
// Opens a pop-up with `open` (a real click or key) and chooses with the
// keys, the pointer off the menu: Down `downs` times (the first selects the
// first item; separators are passed over), and unless `subDowns` is -1,
// Right into that item's submenu (its first item selected) and Down
// `subDowns` times; then Enter. False when no pop-up opened.
bool ChooseInPopup(const std::function<void()>& open, int downs, int subDowns = -1);
// Chooses the item `id` of an open pop-up as a user does with the keys (the
// pointer off the menu; Down over the enabled items, then Enter); true while
// the pop-up stays because the item is not there. For InsidePopup's
// `inside`.
bool ChooseByKeys(wxMenu& menu, int id);

// The screen's box (empty without a display).
wxRect ScreenBox();
// The screen as a picture: the whole screen, or the part of it in `box`
// (screen coordinates; the picture's top-left pixel is the box's, the box
// cut to the screen first). A check that looks at a part reads only that.
wxImage ScreenImage(const wxRect& box = wxRect());
// Whether the screen shows about `colour` at a point of a window (its client
// coordinates), once the window has painted: what the user sees there, of
// that window or of one over it.
bool ScreenShows(wxWindow* w, const wxPoint& client, const wxColour& colour);
// Whether the screen comes to show about `colour` there (or, with `shows`
// false, comes to show something else) within `ms`: a loaded display
// repaints late, so one read right after a change may still see the old
// paint. What the user sees once the display has caught up.
bool ScreenComesToShow(wxWindow* w, const wxPoint& client, const wxColour& colour, bool shows = true,
                       int ms = 10000);
// How many pixels of a window's client (of its part `within`, in client
// coordinates, when given), of those on the screen, the screen shows other
// than `picture` (the window's own picture of its client, drawn from its
// top-left corner) once the window has painted: 0 when the user sees
// exactly the picture.
int PixelsUnlikePicture(wxWindow* w, const wxImage& picture, const wxRect& within = wxRect());
// The box where two pictures of the screen differ (where a pop-up opened);
// empty when they are the same. Only `within` is looked at.
wxRect ChangedBox(const wxImage& before, const wxImage& after, const wxRect& within);
// The box of a pop-up that opened at `corner`: as far as the screen changed
// along its top and left edges from there.
wxRect PopupBox(const wxImage& before, const wxImage& after, const wxPoint& corner);
// The screen box of the pop-up window on top (the menu that shows), as the
// display has it; empty when none shows.
wxRect TopPopupBox();
// Saves a box of a picture as <name>.png when PV_UI_SCREENSHOT_DIR names a
// folder.
void SaveImageBox(const wxImage& image, const wxRect& box, const char* name);
// Saves a box of the screen (screen coordinates) as <name>.png when
// PV_UI_SCREENSHOT_DIR names a folder; reads nothing from the display
// otherwise.
void SaveScreenBox(const wxRect& box, const char* name);

// Closes every modal window that comes up (a command run by a walk that asks
// for a file, a choice or shows a message box) by Escape pressed over it,
// until it goes: the program's dialogs, the toolkit's message boxes and the
// display's file and print choosers alike.
// The clipboard as another program on the display sees it: the formats its
// owner offers ("image/png", "UTF8_STRING"...) and the data of one of them
// (empty when none came). The program is pumped while it answers.
std::vector<std::string> ClipboardTargets();
std::string ClipboardData(const std::string& target);

// A shown top-level window of another program on the display (its process
// id as the window says).
struct ShownWindow {
    std::string title;
    wxRect box;
};
std::vector<ShownWindow> WindowsOf(long pid);
// The box of the shown window of `title` among them; none when it does not show.
std::optional<wxRect> WindowBoxOf(long pid, const std::string& title);
// Moves and sizes a shown top-level window of another program to `box`, as
// the window manager does when a user drags its title bar or its edge
// (the test display has none), a maximised one restored first; false when
// it has no window of `title`.
bool PlaceWindowOf(long pid, const std::string& title, const wxRect& box);
// Raises a shown top-level window of another program above its others, as
// the window manager keeps a floating tool window over the main window it
// belongs to (the test display has none: a tool window shown before its
// main window stays under it); false when it has no window of `title`.
bool RaiseWindowOf(long pid, const std::string& title);

// Whether a modal window shows on the display.
bool ModalWindowShows();

class DialogCanceller {
public:
    DialogCanceller();
    ~DialogCanceller();
    std::vector<std::string> titles;  // the windows it closed, as they came up
    std::vector<std::string> forced;  // program dialogs that took no Escape (ended with Cancel)
    // Each of the program's dialogs is first made small, then large, then
    // given its own size back, a tick apart, so the toolkit lays it out at
    // each size before Escape closes it.
    bool resizeFirst = false;
    std::vector<std::string> resized; // the dialogs it resized

private:
    class Impl;
    Impl* m_impl;
};

} // namespace uitest
