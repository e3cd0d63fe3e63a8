/*
 * Acts on the user interface through the X display as a user would, and reads back what the
 * display holds: pixels, windows, key focus and clipboard. Input goes out through
 * wxUIActionSimulator, or through XTest where timing or wheel buttons matter, and the toolkit's
 * events are then pumped so that handlers run. Questions to the display use a connection apart
 * from the toolkit's own. Pop-up menus and modal dialogs run event loops of their own, so
 * InsidePopup and DialogCanceller work from timers that fire inside those loops. EventWatch
 * filters the program's events to tell which pop-up is open and which commands arrived.
 */
#include "RealInput.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/weakref.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdlib>

#include "FileChooserQuiet.h"
#include "WxTestEnv.h"

#include <gtk/gtk.h>

// Xlib last: its macros would rename the toolkit's names.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

namespace uitest {

namespace {

// One connection to the test display for the helpers' own questions,
// opened when first asked for and kept for the program's life.
Display* TestDisplay() {
    // A failed open is kept as well: the pointer then stays null for the whole run, which is why
    // callers test it.
    static Display* display = XOpenDisplay(nullptr);
    return display;
}

// Lets the display deliver what was sent.
void Settle() {
    // The first pump handles what is already waiting, the sleep gives the display time to answer,
    // and the second pump handles those answers.
    Pump(2);
    wxMilliSleep(20);
    Pump(2);
}

} // namespace

void KeysFollowPointer() {
    if (Display* display = TestDisplay()) {
        // With the focus on PointerRoot the display sends keys to whatever window lies under the
        // pointer, so helpers that move the pointer also choose where keys go. KeyFocus reports
        // this state as "pointer".
        XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
        XFlush(display);
    }
}

bool WaitPlaced(wxWindow* w, int ms) {
    return PumpUntil(
        [w] {
            GtkWidget* widget = w->m_widget;
            if (!widget || !gtk_widget_get_mapped(widget)) return false;
            GtkAllocation a;
            gtk_widget_get_allocation(widget, &a);
            // The wx size changes as soon as it is set, GTK's allocation only with the next
            // layout; while they differ, the layout is still to come.
            if (wxSize(a.width, a.height) != w->GetSize()) return false;
            // the place on the screen, asked of the display itself (all that
            // the program sent before is done by then)
            const wxPoint at = w->GetScreenPosition();
            wxWindow* parent = w->GetParent();
            // A child is in place when its parent's origin and its own position add up to its
            // place on the screen: a parent at (100, 50) and a child at (10, 20) must give (110,
            // 70). Top-level windows have no such sum to check.
            return !parent || w->IsTopLevel() || at == parent->ClientToScreen(w->GetPosition());
        },
        ms);
}

void MovePointer(wxWindow* w, const wxPoint& client) {
    wxUIActionSimulator sim;
    sim.MouseMove(w->ClientToScreen(client));
    // Enter and motion events are handled here, so a click that follows meets a window that
    // already knows of the pointer.
    Settle();
}

void Click(wxWindow* w, const wxPoint& client, int button) {
    MovePointer(w, client);
    // Nothing is settled after the click; a caller that looks for its effect has to pump first.
    wxUIActionSimulator().MouseClick(button);
}

void ClickButton(wxWindow* parent, int id) {
    // The search goes down through the nested children too. A missing id fails the test but does
    // not end it.
    wxWindow* b = parent->FindWindow(id);
    if (!b) {
        ADD_FAILURE() << "no window " << id;
        return;
    }
    Click(b, wxPoint(b->GetSize().x / 2, b->GetSize().y / 2));
}

void DoubleClick(wxWindow* w, const wxPoint& client) {
    MovePointer(w, client);
    DoubleClickHere();
}

void DoubleClickHere() {
    // Both clicks go to the display in one go, nothing of the program run
    // between them: the toolkit makes a double click of two presses only
    // when the display's clock has them within its double-click time
    // (400 ms), and the simulator's double click lets the program run and
    // sleeps after each click, which a loaded machine stretches past that.
    Display* display = TestDisplay();
    if (!display) {
        ADD_FAILURE() << "no test display";
        return;
    }
    for (int i = 0; i < 2; ++i) {
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
    }
    // The four events wait in Xlib's buffer until here. XSync sends them together and returns once
    // the display has processed them; False keeps events already queued on this connection.
    XSync(display, False);
    Settle();
}

void Drag(wxWindow* w, const wxPoint& from, const wxPoint& to) {
    wxUIActionSimulator sim;
    MovePointer(w, from);
    sim.MouseDown();
    Settle();
    // Both ends are turned into screen points once, before the moves, so the path stays fixed even
    // if the window scrolls or moves under the drag.
    const wxPoint start = w->ClientToScreen(from), end = w->ClientToScreen(to);
    for (int i = 1; i <= 5; ++i) {
        // Multiplying before dividing makes the last step land exactly on the end: a distance of
        // 52 gives 10, 20, 31, 41 and 52. The steps in between give the toolkit motion with the
        // button held, which it needs to recognise a drag.
        sim.MouseMove(start + (end - start) * i / 5);
        Settle();
    }
    sim.MouseUp();
    Settle();
}

void PressKey(int keyCode, int modifiers) {
    wxUIActionSimulator().Char(keyCode, modifiers);
    Settle();
}

void PressKeys(int keyCode, int times) {
    // Callers pass counts such as position - 1, so zero is an ordinary case that presses nothing.
    if (times <= 0)
        return;
    wxUIActionSimulator sim;
    for (int i = 0; i < times; ++i) {
        sim.Char(keyCode);
        Settle();
    }
}

void TypeText(const std::string& text) {
    wxUIActionSimulator sim;
    for (char c : text) {
        // The cast keeps bytes above 127 from becoming negative key codes. The text is taken one
        // byte at a time, each byte being one key.
        sim.Char(static_cast<unsigned char>(c));
        Pump(1);
    }
    Settle();
}

void TypeQuickly(const std::string& text, int gapMs) {
    Display* display = TestDisplay();
    if (!display) {
        ADD_FAILURE() << "no test display";
        return;
    }
    // The display waits `delay` before it takes each fake event in, while
    // the program goes on; the keys come gapMs apart, each held a few ms.
    const unsigned held = static_cast<unsigned>(std::min(gapMs / 2, 5));
    for (char c : text) {
        // Latin-1 characters have X key symbols equal to their codes, so the cast is enough for
        // them; a newline has to be named as Return.
        const KeySym sym = c == '\n' ? XK_Return : static_cast<KeySym>(static_cast<unsigned char>(c));
        const KeyCode code = XKeysymToKeycode(display, sym);
        if (!code) {
            ADD_FAILURE() << "no key for '" << c << "'";
            continue;
        }
        // For a gapMs of 20, `held` is 5: the press waits 15 ms, the release 5 ms more, so each
        // character takes 20 ms. For 6 it is 3 and 3.
        XTestFakeKeyEvent(display, code, True, static_cast<unsigned long>(gapMs) - held);
        XTestFakeKeyEvent(display, code, False, held);
    }
    // Flushed and not synchronised, so this returns while the display still works through the
    // delays. The caller must pump for the keys to arrive.
    XFlush(display);
}

void TurnWheel(wxWindow* w, const wxPoint& client, int clicks, int modifiers, bool sideways) {
    Display* display = TestDisplay();
    if (!display || clicks == 0) return;
    // The display hands button events to the window under the pointer, so the pointer must be
    // there before the wheel turns.
    MovePointer(w, client);
    wxUIActionSimulator sim;
    // Only Control and Shift are looked at. They go down before the first notch and come up in the
    // reverse order after the last, so that every notch carries them.
    if (modifiers & wxMOD_CONTROL) sim.KeyDown(WXK_CONTROL);
    if (modifiers & wxMOD_SHIFT) sim.KeyDown(WXK_SHIFT);
    Settle();
    // Buttons 4 and 5 are the wheel's notches away from and towards the
    // user, 6 and 7 its tilts to the left and right.
    const unsigned button = (sideways ? 6 : 4) + (clicks > 0 ? 0 : 1);
    // 3 clicks press button 4 three times and -2 press button 5 twice; sideways, 1 click is button
    // 6 and -1 is button 7. Settling after each notch lets the window handle it before the next
    // one.
    for (int i = 0; i < std::abs(clicks); ++i) {
        XTestFakeButtonEvent(display, button, True, CurrentTime);
        XTestFakeButtonEvent(display, button, False, CurrentTime);
        XFlush(display);
        Settle();
    }
    if (modifiers & wxMOD_SHIFT) sim.KeyUp(WXK_SHIFT);
    if (modifiers & wxMOD_CONTROL) sim.KeyUp(WXK_CONTROL);
    Settle();
}

namespace {

wxRect ScreenBoxOf(GtkWidget* widget) {
    // A widget that is not mapped has no place on the screen and gives an empty box.
    GdkWindow* window = widget && gtk_widget_get_mapped(widget) ? gtk_widget_get_window(widget) : nullptr;
    if (!window) return {};
    int x = 0, y = 0;
    gdk_window_get_origin(window, &x, &y);
    GtkAllocation a;
    gtk_widget_get_allocation(widget, &a);
    // A menu item draws in its menu's window, and its allocation counts from that window's corner:
    // a window at (200, 100) and an item at (0, 24) give a box at (200, 124).
    return {x + a.x, y + a.y, a.width, a.height};
}

} // namespace

wxRect MenuItemBox(const wxMenuItem* item) {
    return item ? ScreenBoxOf(item->GetMenuItem()) : wxRect();
}

wxRect MenuTitleBox(const wxMenu* menu) {
    return menu ? ScreenBoxOf(menu->m_owner) : wxRect();
}

void ClickScreen(const wxRect& box) {
    wxUIActionSimulator sim;
    // `box` is in screen coordinates, as MenuItemBox and MenuTitleBox give them. A box at (200,
    // 124) sized 80 by 20 is clicked at (240, 134).
    sim.MouseMove(box.GetPosition() + wxPoint(box.width / 2, box.height / 2));
    Settle();
    sim.MouseClick();
    Settle();
}

// The filter sees the program's events before their handlers do. The destructor has to take it out
// again, since wx keeps only a pointer to it.
EventWatch::EventWatch() { wxEvtHandler::AddFilter(this); }

EventWatch::~EventWatch() { wxEvtHandler::RemoveFilter(this); }

int EventWatch::FilterEvent(wxEvent& event) {
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_MENU_OPEN) {
        auto& e = static_cast<wxMenuEvent&>(event);
        // Submenus have a parent and a menu bar's menus are not pop-ups, so only the outermost
        // pop-up menu passes. Comparing with `popup` keeps a repeated open event for the same menu
        // from being counted twice.
        if (e.IsPopup() && e.GetMenu() && !e.GetMenu()->GetParent() && e.GetMenu() != popup) {
            popup = e.GetMenu();
            ++popupsOpened;
        }
    } else if (type == wxEVT_MENU_CLOSE) {
        auto& e = static_cast<wxMenuEvent&>(event);
        // A submenu that closes leaves `popup` set, as the outer menu is still open.
        if (e.GetMenu() == popup)
            popup = nullptr;
    } else if (type == wxEVT_MENU) {
        // Recorded before any handler runs, so a command counts as reached even when nothing
        // handles it.
        commands.push_back(event.GetId());
    }
    // Lets the event go on to its usual handlers; the watch only looks.
    return Event_Skip;
}

bool EventWatch::Reached(int id) const {
    for (int c : commands)
        if (c == id)
            return true;
    return false;
}

std::vector<MenuItemState> MenuItems(wxMenu& menu, wxWindow* owner, const std::string& prefix) {
    std::vector<MenuItemState> items;
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSeparator())
            continue;
        // Mnemonic marks and shortcuts are taken off: "&Copy\tCtrl+C" becomes "Copy".
        const std::string label = wxMenuItem::GetLabelText(item->GetItemLabel()).ToStdString();
        // Names nest with the submenus, as in "Edit > Copy". A submenu gives no entry of its own,
        // only its items do.
        const std::string path = prefix.empty() ? label : prefix + " > " + label;
        if (wxMenu* sub = item->GetSubMenu()) {
            // The update pass that opening the submenu makes.
            sub->UpdateUI(owner);
            for (MenuItemState& s : MenuItems(*sub, owner, path))
                items.push_back(std::move(s));
            continue;
        }
        // wx complains when IsChecked is asked of an item that cannot be checked, so IsCheckable
        // is tested first.
        items.push_back({path, item->GetId(), item->IsEnabled(), item->IsCheckable(),
                         item->IsCheckable() && item->IsChecked()});
    }
    return items;
}

bool InsidePopup(const std::function<void()>& open, const std::function<bool(wxMenu&)>& inside, int ms) {
    EventWatch watch;
    bool ran = false;
    wxTimer timer;
    int shownTicks = 0;
    // The timer is what gets work done while the pop-up's own loop holds up the code below. It
    // counts ticks only once the watch has seen a pop-up, so `inside` runs on the sixth tick,
    // about 300 ms later.
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (ran || !watch.popup)
            return;
        // a few ticks for the pop-up to draw itself
        if (++shownTicks < 6)
            return;
        // Set before the call because `inside` may pump events itself, and a tick arriving
        // meanwhile would start it a second time.
        ran = true;
        // True from `inside` means the menu is still to be closed, which Escape does here; false
        // means that it made a choice that closes it.
        if (inside(*watch.popup))
            wxUIActionSimulator().Char(WXK_ESCAPE);
    });
    timer.Start(50);
    // May itself pump and so return only after the pop-up has gone; the waiting time starts
    // counting after it.
    open();
    // While the pop-up shows, its own loop runs inside one of these pumps;
    // once a pump returns after `inside` ran, the pop-up has closed.
    wxStopWatch sw;
    while (!ran && sw.Time() < ms) {
        Pump(1);
        wxMilliSleep(10);
    }
    // The handler refers to this function's locals, so it must not fire again. False is returned
    // when no pop-up showed up long enough within `ms`.
    timer.Stop();
    Pump(2);
    return ran;
}

bool ChoosePopupItem(wxWindow* w, const wxPoint& at, int position) {
    return InsidePopup([&] { Click(w, at, wxMOUSE_BTN_RIGHT); },
                       [position](wxMenu&) {
                           // Home highlights the first item, so `position` counts from 1: for 3
                           // the keys are Home, Down, Down, Return.
                           PressKey(WXK_HOME);
                           PressKeys(WXK_DOWN, position - 1);
                           PressKey(WXK_RETURN);
                           return false;
                       });
}

bool ChooseInPopup(const std::function<void()>& open, int downs, int subDowns) {
    return InsidePopup(open, [downs, subDowns](wxMenu&) {
        // The pointer goes to the screen's corner, since an item under it could take the highlight
        // away from the keys.
        wxUIActionSimulator().MouseMove(wxPoint(2, 2));
        Pump(2);
        PressKeys(WXK_DOWN, downs);
        // Right opens the submenu with its first item highlighted. So 2 and 1 press Down, Down,
        // Right, Down, Return, while a `subDowns` of 0 takes the first item and a negative one
        // stays in the outer menu.
        if (subDowns >= 0) {
            PressKey(WXK_RIGHT);
            PressKeys(WXK_DOWN, subDowns);
        }
        PressKey(WXK_RETURN);
        return false;
    });
}

bool ChooseByKeys(wxMenu& menu, int id) {
    int downs = 0;
    for (wxMenuItem* it : menu.GetMenuItems()) {
        // The Down key passes over separators and disabled items, so they must not be counted:
        // with a separator between two enabled items, the second is 2 presses away.
        if (it->IsSeparator() || !it->IsEnabled()) continue;
        ++downs;
        if (it->GetId() != id) continue;
        wxUIActionSimulator().MouseMove(wxPoint(2, 2));
        Pump(2);
        for (int k = 0; k < downs; ++k) PressKey(WXK_DOWN);
        PressKey(WXK_RETURN);
        // The results suit InsidePopup: false after a choice, and true at the end when no enabled
        // item has the id, so that the menu is closed with Escape.
        return false;
    }
    return true;
}

bool ChoosePopupItem(wxWindow* w, const wxPoint& at, int position, int id) {
    // The watch must stand before the pop-up opens, because the command may arrive while the inner
    // call is still pumping.
    EventWatch watch;
    return ChoosePopupItem(w, at, position) && PumpUntil([&] { return watch.Reached(id); }, 5000);
}

wxRect ScreenBox() {
    Display* display = TestDisplay();
    if (!display) return wxRect();
    XWindowAttributes attributes;
    XGetWindowAttributes(display, DefaultRootWindow(display), &attributes);
    return wxRect(0, 0, attributes.width, attributes.height);
}

wxImage ScreenImage(const wxRect& box) {
    // Straight from the display: the toolkit's screen context leaves out
    // the pop-up windows that sit above the others.
    const wxRect screen = ScreenBox();
    if (screen.IsEmpty()) return wxImage();
    Display* display = TestDisplay();
    const Window root = DefaultRootWindow(display);
    // An empty box asks for the whole screen. Others are cut to the screen, because the display
    // refuses to read outside it, so the picture can be smaller than `box` and callers have to
    // compare sizes.
    const wxRect part = box.IsEmpty() ? screen : wxRect(box).Intersect(screen);
    if (part.IsEmpty()) return wxImage();
    XImage* shot = XGetImage(display, root, part.x, part.y, static_cast<unsigned>(part.width),
                             static_cast<unsigned>(part.height), AllPlanes, ZPixmap);
    if (!shot) return wxImage();
    // Counts the zero bits below a colour's mask: 0xFF0000 gives 16, 0x00FF00 gives 8 and 0x0000FF
    // gives 0. A mask of zero ends the loop at once.
    auto shift = [](unsigned long mask) {
        int n = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++n;
        }
        return n;
    };
    const int rs = shift(shot->red_mask), gs = shift(shot->green_mask), bs = shift(shot->blue_mask);
    // False leaves the pixels uncleared, as the loop below writes each of them.
    wxImage image(part.width, part.height, false);
    unsigned char* out = image.GetData();
    for (int y = 0; y < part.height; ++y)
        for (int x = 0; x < part.width; ++x) {
            // With those masks a pixel of 0x336699 is taken apart into red 0x33, green 0x66 and
            // blue 0x99.
            const unsigned long p = XGetPixel(shot, x, y);
            *out++ = static_cast<unsigned char>((p & shot->red_mask) >> rs);
            *out++ = static_cast<unsigned char>((p & shot->green_mask) >> gs);
            *out++ = static_cast<unsigned char>((p & shot->blue_mask) >> bs);
        }
    XDestroyImage(shot);
    return image;
}

bool ScreenShows(wxWindow* w, const wxPoint& client, const wxColour& colour) {
    Pump();
    // Paints what is still waiting to be painted, so that the pixel read is the current one.
    w->Update();
    const wxImage image = ScreenImage(wxRect(w->ClientToScreen(client), wxSize(1, 1)));
    // A point off the screen gives no picture and so counts as not showing the colour.
    if (!image.IsOk() || image.GetWidth() != 1 || image.GetHeight() != 1) return false;
    // Each channel may be off by up to 39: a wanted 200 accepts 161 to 239.
    return std::abs(image.GetRed(0, 0) - colour.Red()) < 40 &&
           std::abs(image.GetGreen(0, 0) - colour.Green()) < 40 &&
           std::abs(image.GetBlue(0, 0) - colour.Blue()) < 40;
}

bool ScreenComesToShow(wxWindow* w, const wxPoint& client, const wxColour& colour, bool shows, int ms) {
    // With `shows` false this waits for the colour to go. A pixel that cannot be read also meets
    // that, as ScreenShows is false for it.
    return PumpUntil([&] { return ScreenShows(w, client, colour) == shows; }, ms);
}

int PixelsUnlikePicture(wxWindow* w, const wxImage& picture, const wxRect& within) {
    Pump();
    w->Update();
    if (!picture.IsOk()) return -1;
    const wxPoint origin = w->ClientToScreen(wxPoint(0, 0));
    const wxRect part = within.IsEmpty() ? wxRect(w->GetClientSize()) : within;
    // `within` is in client coordinates and the picture's corner lies on the client origin. Both
    // are moved to the screen and cut to what they share, so pixels without a counterpart in the
    // picture are not compared.
    const wxRect wanted =
        wxRect(origin + part.GetPosition(), part.GetSize()).Intersect(wxRect(origin, picture.GetSize()));
    // Only the part looked at is read from the display; what lies off the
    // screen is left out.
    const wxRect screen = ScreenBox();
    if (screen.IsEmpty()) return -1;
    const wxRect shown = wxRect(wanted).Intersect(screen);
    // Nothing to compare gives 0, the same as a full match; -1 is kept for a picture or screen
    // that could not be read.
    if (shown.IsEmpty()) return 0;
    const wxImage image = ScreenImage(shown);
    if (!image.IsOk() || image.GetSize() != shown.GetSize()) return -1;
    int unlike = 0;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x) {
            // Back from the screen to the picture: with the origin at x 100 and the shown part
            // starting at 120, column 5 is the picture's column 25.
            const int px = shown.x + x - origin.x, py = shown.y + y - origin.y;
            if (image.GetRed(x, y) != picture.GetRed(px, py) ||
                image.GetGreen(x, y) != picture.GetGreen(px, py) ||
                image.GetBlue(x, y) != picture.GetBlue(px, py))
                ++unlike;
        }
    return unlike;
}

wxRect ChangedBox(const wxImage& before, const wxImage& after, const wxRect& within) {
    if (!before.IsOk() || !after.IsOk() || before.GetSize() != after.GetSize())
        return wxRect();
    const int w = before.GetWidth(), h = before.GetHeight();
    const unsigned char* a = before.GetData();
    const unsigned char* b = after.GetData();
    const wxRect area = within.Intersect(wxRect(0, 0, w, h));
    // Starts inside out, so the first changed pixel sets all four sides; `right` still at -1 at
    // the end means that nothing changed.
    int left = w, top = h, right = -1, bottom = -1;
    for (int y = area.GetTop(); y <= area.GetBottom(); ++y)
        for (int x = area.GetLeft(); x <= area.GetRight(); ++x) {
            // Three bytes a pixel, row after row: at a width of 100, the pixel (5, 2) starts at
            // byte 615.
            const size_t i = (static_cast<size_t>(y) * w + x) * 3;
            if (a[i] == b[i] && a[i + 1] == b[i + 1] && a[i + 2] == b[i + 2])
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    // Both edges belong to the box, hence the + 1: a single changed pixel gives a box of 1 by 1.
    return right < 0 ? wxRect() : wxRect(left, top, right - left + 1, bottom - top + 1);
}

wxRect PopupBox(const wxImage& before, const wxImage& after, const wxPoint& corner) {
    // the pop-up lies within a little of the corner
    const wxRect near = ChangedBox(before, after, wxRect(corner.x - 6, corner.y - 6, 13, 13));
    // No change near the corner means no pop-up there, and the empty box is handed on. For a
    // corner at (200, 100) the search covers 194 to 206 across and 94 to 106 down.
    if (near.IsEmpty())
        return near;
    const int w = after.GetWidth(), h = after.GetHeight();
    auto changed = [&](int x, int y) {
        const size_t i = (static_cast<size_t>(y) * w + x) * 3;
        const unsigned char* a = before.GetData() + i;
        const unsigned char* b = after.GetData() + i;
        return a[0] != b[0] || a[1] != b[1] || a[2] != b[2];
    };
    // along a line inside the top and left borders, over gaps of a few pixels
    const int left = near.GetLeft(), top = near.GetTop(), row = std::min(h - 1, top + 2), col = std::min(w - 1, left + 2);
    // Follows the changed pixels and stops after six unchanged ones in a row. Changes at 10 to 14
    // and again at 18 give 18, as the gap of three is bridged; changes further on belong to
    // something else.
    auto reach = [](int from, int end, const std::function<bool(int)>& changedAt) {
        int last = from, gap = 0;
        for (int i = from; i < end && gap < 6; ++i) {
            if (changedAt(i)) {
                last = i;
                gap = 0;
            } else {
                ++gap;
            }
        }
        return last;
    };
    const int right = reach(left, w, [&](int x) { return changed(x, row); });
    const int bottom = reach(top, h, [&](int y) { return changed(col, y); });
    return wxRect(left, top, right - left + 1, bottom - top + 1);
}

wxRect TopPopupBox() {
    wxRect box;
    Display* display = TestDisplay();
    if (!display)
        return box;
    Window root = DefaultRootWindow(display), parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, root, &root, &parent, &children, &count)) {
        // bottom to top: the last mapped override-redirect window is the pop-up
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a;
            // Pop-up menus bypass the window manager, which override-redirect tells. The size test
            // leaves out tiny helper windows.
            if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable && a.override_redirect &&
                a.width > 8 && a.height > 8)
                box = wxRect(a.x, a.y, a.width, a.height);
        }
        if (children)
            XFree(children);
    }
    return box;
}

void SaveImageBox(const wxImage& image, const wxRect& box, const char* name) {
    const char* dir = std::getenv("PV_UI_SCREENSHOT_DIR");
    // Saving is for people who want to look: without the folder in the environment this does
    // nothing, and tests can call it freely.
    if (!dir || !*dir || box.IsEmpty() || !image.IsOk())
        return;
    // Without a handler for the format SaveFile would fail. wx owns the handler once it is added.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    image.GetSubImage(box.Intersect(wxRect(image.GetSize())))
        .SaveFile(wxString::FromUTF8(std::string(dir) + "/" + name + ".png"), wxBITMAP_TYPE_PNG);
}

void SaveScreenBox(const wxRect& box, const char* name) {
    const char* dir = std::getenv("PV_UI_SCREENSHOT_DIR");
    if (!dir || !*dir || box.IsEmpty()) return;
    // The picture read starts at the corner of the part on the screen, so its own box starts at
    // (0, 0). For a box wholly off the screen the part is empty and SaveImageBox writes nothing.
    const wxRect part = wxRect(box).Intersect(ScreenBox());
    SaveImageBox(ScreenImage(part), wxRect(part.GetSize()), name);
}

namespace {

// The modal window on top of the display (a dialog of the program, the
// toolkit's own message box, a file or print chooser), as the display has
// it: a mapped top-level window whose state says modal.
struct ModalWindow {
    wxRect box;
    std::string title;
};

bool HasAtom(Display* display, Window w, Atom property, Atom wanted) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    // Reads up to 64 entries of the property, and only when it holds atoms; a window without the
    // property gives false.
    if (XGetWindowProperty(display, w, property, 0, 64, False, XA_ATOM, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
        if (type == XA_ATOM && format == 32) {
            // Xlib hands over 32-bit items as longs, whatever the size of a long, so they are read
            // as Atom and not as 32-bit integers.
            const auto* atoms = reinterpret_cast<const Atom*>(data);
            for (unsigned long i = 0; i < count; ++i)
                found = found || atoms[i] == wanted;
        }
        XFree(data);
    }
    return found;
}

std::string WindowTitle(Display* display, Window w) {
    const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, w, name, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success &&
        data) {
        title.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
    }
    // Windows that set no UTF-8 name are asked for their older plain name; with neither, the title
    // is empty.
    if (title.empty()) {
        char* plain = nullptr;
        if (XFetchName(display, w, &plain) && plain) {
            title = plain;
            XFree(plain);
        }
    }
    return title;
}

bool TopModalWindow(ModalWindow* out) {
    Display* display = TestDisplay();
    if (!display)
        return false;
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom modal = XInternAtom(display, "_NET_WM_STATE_MODAL", False);
    Window root = DefaultRootWindow(display), parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    bool found = false;
    // Only the root's direct children are looked at, and `out` is written only for a window that
    // fits, so it stays as it was when the result is false.
    if (XQueryTree(display, root, &root, &parent, &children, &count)) {
        // bottom to top: the last one is on top
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a;
            if (!XGetWindowAttributes(display, children[i], &a) || a.map_state != IsViewable || a.override_redirect ||
                !HasAtom(display, children[i], state, modal))
                continue;
            found = true;
            out->box = wxRect(a.x, a.y, a.width, a.height);
            out->title = WindowTitle(display, children[i]);
        }
        if (children)
            XFree(children);
    }
    return found;
}

} // namespace

namespace {

// Asks the clipboard's owner for `target` from a window of a connection of
// its own, as another program would; large data comes in parts (INCR).
bool ConvertClipboard(const std::string& target, std::string* data, Atom* type) {
    // With a connection of its own the answers land in this queue alone and do not mix with the
    // toolkit's events.
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    // Must be asked for before the request goes out: in a transfer by parts, each part is
    // announced by a property change.
    XSelectInput(display, window, PropertyChangeMask);
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const Atom property = XInternAtom(display, "PV_CLIPBOARD_TEST", False);
    const Atom incr = XInternAtom(display, "INCR", False);
    XConvertSelection(display, clipboard, XInternAtom(display, target.c_str(), False), property, window, CurrentTime);
    XFlush(display);
    auto read = [&](std::string* out, Atom* got) {
        Atom actual = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* bytes = nullptr;
        // True deletes the property once it is read. In a transfer by parts that deletion is what
        // tells the owner to send the next one.
        if (XGetWindowProperty(display, window, property, 0, 1L << 24, True, AnyPropertyType, &actual, &format, &count,
                               &after, &bytes) != Success)
            return false;
        if (got)
            *got = actual;
        if (bytes) {
            // 32-bit items arrive as longs, 8 bytes each on a 64-bit system, so the byte count
            // follows the size of a long. ClipboardTargets reads them back the same way.
            const size_t unit = format == 32 ? sizeof(long) : static_cast<size_t>(format / 8);
            out->append(reinterpret_cast<const char*>(bytes), count * unit);
            XFree(bytes);
        }
        return true;
    };
    bool done = false, ok = false, incremental = false;
    wxStopWatch sw;
    while (!done && sw.Time() < 5000) {
        if (!XPending(display)) {
            Pump(1);  // the owner, this program, answers
            wxMilliSleep(5);
            continue;
        }
        XEvent e;
        XNextEvent(display, &e);
        if (e.type == SelectionNotify && !incremental) {
            // No property means that the owner cannot give this target or that there is no owner;
            // the call then ends with false.
            if (e.xselection.property == None) {
                done = true;
                continue;
            }
            std::string first;
            read(&first, type);
            // The first read has already deleted the INCR marker, which starts the parts. `type`
            // is read here, so it must not be null; the parts then overwrite it with their own
            // type.
            if (*type == incr) {
                incremental = true;  // the parts follow, each as the property is set anew
            } else {
                *data = first;
                done = ok = true;
            }
        } else if (e.type == PropertyNotify && incremental && e.xproperty.atom == property &&
                   e.xproperty.state == PropertyNewValue) {
            std::string part;
            read(&part, type);
            // An empty part ends the transfer: parts of 60000, 60000, 10 and 0 bytes make 120010
            // bytes of data.
            if (part.empty())
                done = ok = true;
            data->append(part);
        }
    }
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return ok;
}

} // namespace

std::vector<std::string> ClipboardTargets() {
    std::string data;
    Atom type = 0;
    std::vector<std::string> names;
    if (!ConvertClipboard("TARGETS", &data, &type))
        return names;
    Display* display = TestDisplay();
    // Atoms are the display's and not a connection's, so those fetched over the closed connection
    // can be named over this one. On a 64-bit system 24 bytes are three atoms.
    const auto* atoms = reinterpret_cast<const long*>(data.data());
    for (size_t i = 0; i < data.size() / sizeof(long); ++i)
        if (char* name = XGetAtomName(display, static_cast<Atom>(atoms[i]))) {
            names.emplace_back(name);
            XFree(name);
        }
    return names;
}

std::string ClipboardData(const std::string& target) {
    std::string data;
    Atom type = 0;
    // The result is not passed on: a refused target and an empty one both give an empty string.
    ConvertClipboard(target, &data, &type);
    return data;
}

namespace {

// Each shown top-level window of the process `pid` on the display, with
// its title, until `take` returns true.
void ForEachWindowOf(Display* display, long pid,
                     const std::function<bool(Window, const std::string&, const XWindowAttributes&)>& take) {
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Window root = DefaultRootWindow(display), parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count)) return;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a;
        // Menus and tooltips are override-redirect windows and are left out here; TopPopupBox
        // looks for those.
        if (!XGetWindowAttributes(display, children[i], &a) || a.map_state != IsViewable ||
            a.override_redirect)
            continue;
        Atom type = 0;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        // Stays -1 for a window that names no process, so it matches no real process id.
        long owner = -1;
        if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &n,
                               &after, &data) == Success &&
            data) {
            if (n == 1 && format == 32) owner = *reinterpret_cast<const long*>(data);
            XFree(data);
        }
        // The title is asked for only when the process fits. The walk goes from the bottom window
        // to the top one, so the first match is the lowest.
        if (owner == pid && take(children[i], WindowTitle(display, children[i]), a)) break;
    }
    if (children) XFree(children);
}

} // namespace

std::string KeyFocus() {
    Display* display = TestDisplay();
    if (!display) return "none";
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    if (focus == PointerRoot) return "pointer";
    if (focus == None) return "none";
    Window root = DefaultRootWindow(display);
    if (focus == root) return "root";
    // Up to the top-level window (a child of the root).
    for (Window w = focus;;) {
        // The focus can lie on a window deep inside, so the loop climbs by parents until the next
        // step would be the root, and names the window it stands on.
        Window r = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        // The window can vanish between the question for the focus and this one.
        if (!XQueryTree(display, w, &r, &parent, &children, &count)) return "gone";
        if (children) XFree(children);
        // The brackets keep a window titled "none" apart from the plain answer "none".
        if (parent == root || parent == 0) return "[" + WindowTitle(display, w) + "]";
        w = parent;
    }
}

std::vector<ShownWindow> WindowsOf(long pid) {
    std::vector<ShownWindow> shown;
    if (Display* display = TestDisplay())
        ForEachWindowOf(display, pid, [&](Window, const std::string& title, const XWindowAttributes& a) {
            shown.push_back({title, wxRect(a.x, a.y, a.width, a.height)});
            // False keeps the walk going, so the list holds all matching windows, from bottom to
            // top.
            return false;
        });
    return shown;
}

std::optional<wxRect> WindowBoxOf(long pid, const std::string& title) {
    for (const ShownWindow& w : WindowsOf(pid))
        if (w.title == title) return w.box;
    return std::nullopt;
}

bool PlaceWindowOf(long pid, const std::string& title, const wxRect& box) {
    Display* display = TestDisplay();
    if (!display) return false;
    bool placed = false;
    ForEachWindowOf(display, pid, [&](Window w, const std::string& shown, const XWindowAttributes&) {
        if (shown != title) return false;
        // A maximised window is restored first, as the window manager
        // restores one its user drags.
        const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
        // Writing no atoms clears the whole state, not only the maximised part, before the new box
        // is asked for.
        XChangeProperty(display, w, state, XA_ATOM, 32, PropModeReplace, nullptr, 0);
        XMoveResizeWindow(display, w, box.x, box.y, static_cast<unsigned>(box.width),
                          static_cast<unsigned>(box.height));
        XFlush(display);
        // Sets the result and ends the walk in one go. True means that the request was sent;
        // whether the window has moved is for WindowBoxOf to tell.
        return placed = true;
    });
    return placed;
}

bool RaiseWindowOf(long pid, const std::string& title) {
    Display* display = TestDisplay();
    if (!display) return false;
    bool raised = false;
    ForEachWindowOf(display, pid, [&](Window w, const std::string& shown, const XWindowAttributes&) {
        if (shown != title) return false;
        // As with placing, only the lowest window of that title is taken and the request is merely
        // sent off.
        XRaiseWindow(display, w);
        XFlush(display);
        return raised = true;
    });
    return raised;
}

bool ModalWindowShows() {
    ModalWindow top;
    return TopModalWindow(&top);
}

// Escape, pressed over the modal window on top, as a user closes a dialog
// he did not want: the program's dialogs, the toolkit's message boxes and
// the display's own file and print choosers alike. A program dialog that
// takes no Escape is ended with Cancel after a few tries (`forced`).
class DialogCanceller::Impl : public wxTimer {
public:
    // The loop running at this moment is taken as the test's own, so the canceller has to be made
    // before the dialog opens. Ticks then come every 100 ms, inside the dialog's loop too.
    explicit Impl(DialogCanceller& owner) : m_owner(owner), m_outer(wxEventLoopBase::GetActive()) { Start(100); }
    // A dialog that runs a loop of its own with the rest of the program
    // disabled (rather than the display's modal grab, which would keep the
    // clicks from its pop-ups or the toolbars): the shown dialog on top
    // while a loop inside the test's own runs.
    bool TopLoopDialog(ModalWindow* out) const {
        // While the test's own loop is the active one, no dialog is holding the program up.
        if (wxEventLoopBase::GetActive() == m_outer)
            return false;
        for (auto it = wxTopLevelWindows.rbegin(); it != wxTopLevelWindows.rend(); ++it)
            if (auto* d = dynamic_cast<wxDialog*>(*it); d && d->IsShown()) {
                out->box = d->GetScreenRect();
                out->title = d->GetTitle().ToStdString();
                return true;
            }
        return false;
    }
    void Notify() override {
        // a file chooser it closes must not run its timers once it is gone
        QuietClosedFileChoosers();
        ModalWindow top;
        // The display is asked first, as it also knows choosers and message boxes that are no
        // wxDialog; TopLoopDialog covers dialogs without the modal state.
        if (!TopModalWindow(&top) && !TopLoopDialog(&top)) {
            m_tries = 0;
            return;
        }
        // A dialog being resized is the same window whatever its box.
        wxDialog* own = m_owner.resizeFirst ? ProgramDialog(top) : nullptr;
        // Without resizing, a window is known by its box and title together. With it, the dialog
        // object decides, because the steps below change the box.
        const bool same = own ? own == m_resizing.get() : top.box == m_last.box && top.title == m_last.title;
        if (!same) {
            m_owner.titles.push_back(top.title);
            m_last = top;
            m_tries = 0;
            m_resizing = own;
            m_steps = 0;
            if (own) {
                m_ownSize = own->GetSize();
                m_owner.resized.push_back(top.title);
            }
        }
        // Returning after each step holds Escape back until all three sizes have been laid out,
        // one in each tick.
        if (own && m_steps < 3) {
            // small, large, its own size again; one step a tick
            const wxSize sizes[] = {wxSize(60, 40), wxSize(1000, 720), m_ownSize};
            own->SetSize(sizes[m_steps++]);
            return;
        }
        // a few ticks for the window to take its input
        if (++m_tries % 5 != 0)
            return;
        // Only every fifth try gets this far: Escape goes out at 5 and 10, about 0.5 s and 1 s in,
        // and at 15 the dialog is ended by code.
        if (m_tries > 12) {
            wxDialog* stuck = nullptr;
            for (auto it = wxTopLevelWindows.rbegin(); it != wxTopLevelWindows.rend() && !stuck; ++it)
                if (auto* d = dynamic_cast<wxDialog*>(*it); d && d->IsShown() && (d->IsModal() || TopLoopDialog(&top)))
                    stuck = d;
            if (stuck) {
                // The title is noted before the dialog ends, while the object is sure to be there.
                m_owner.forced.push_back(stuck->GetTitle().ToStdString());
                stuck->EndModal(wxID_CANCEL);
            }
            // Counting starts over, so a window that is no dialog of the program just gets its
            // Escapes again.
            m_tries = 0;
            return;
        }
        wxUIActionSimulator sim;
        // The pointer goes just inside the upper left corner, at most (20, 10) in, and no further
        // than the middle of a small window: one of 30 by 12 gets (15, 6). Keys that follow the
        // pointer then reach this window.
        sim.MouseMove(top.box.GetPosition() + wxPoint(std::min(20, top.box.width / 2), std::min(10, top.box.height / 2)));
        sim.Char(WXK_ESCAPE);
    }

private:
    // The program's shown dialog at the place of a modal window on the display.
    static wxDialog* ProgramDialog(const ModalWindow& top) {
        // Goes by the title alone, from the end of wx's window list; null when no shown dialog of
        // the program bears it.
        for (auto it = wxTopLevelWindows.rbegin(); it != wxTopLevelWindows.rend(); ++it)
            if (auto* d = dynamic_cast<wxDialog*>(*it);
                d && d->IsShown() && d->GetTitle().ToStdString() == top.title)
                return d;
        return nullptr;
    }

    DialogCanceller& m_owner;
    // Only its address is compared; the loop itself is not used through it.
    wxEventLoopBase* m_outer;
    ModalWindow m_last;
    int m_tries = 0;
    // Turns null when the dialog is destroyed, so a later dialog is not taken for the old one.
    wxWeakRef<wxDialog> m_resizing;
    wxSize m_ownSize;
    int m_steps = 0;
};

DialogCanceller::DialogCanceller() : m_impl(new Impl(*this)) {}

// Destroying the timer stops it, so no tick can reach the canceller's lists after they are gone.
DialogCanceller::~DialogCanceller() { delete m_impl; }

} // namespace uitest
