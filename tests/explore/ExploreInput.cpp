#include "ExploreInput.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace explore {

Input::Input() {
    m_display = XOpenDisplay(nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    if (m_display && !XTestQueryExtension(m_display, &event, &error, &major, &minor)) {
        XCloseDisplay(m_display);
        m_display = nullptr;
    }
}

Input::~Input() {
    if (m_display) XCloseDisplay(m_display);
}

void Input::Flush() {
    if (m_display) XFlush(m_display);
}

void Input::FocusFollowsPointer() {
    if (!m_display) return;
    XSetInputFocus(m_display, PointerRoot, RevertToPointerRoot, CurrentTime);
    Flush();
}

void Input::Move(int x, int y) {
    if (!m_display) return;
    XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
    Flush();
}

void Input::Press(int button) {
    if (!m_display) return;
    XTestFakeButtonEvent(m_display, static_cast<unsigned>(button), True, CurrentTime);
    Flush();
}

void Input::Release(int button) {
    if (!m_display) return;
    XTestFakeButtonEvent(m_display, static_cast<unsigned>(button), False, CurrentTime);
    Flush();
}

void Input::Click(int x, int y, int button, int count, unsigned modifiers) {
    Move(x, y);
    Modifiers(modifiers, true);
    for (int i = 0; i < count; ++i) {
        Press(button);
        Release(button);
    }
    Modifiers(modifiers, false);
}

void Input::Modifiers(unsigned modifiers, bool down) {
    if (!m_display || !modifiers) return;
    const Bool press = down ? True : False;
    if (modifiers & kControl)
        XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, XK_Control_L), press, CurrentTime);
    if (modifiers & kAlt)
        XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, XK_Alt_L), press, CurrentTime);
    if (modifiers & kShift)
        XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, XK_Shift_L), press, CurrentTime);
    Flush();
}

bool Input::Chord(unsigned long keysym, unsigned modifiers) {
    if (!m_display) return false;
    const KeyCode code = XKeysymToKeycode(m_display, keysym);
    if (code == 0) return false;
    // A character on the shifted level of its key needs Shift.
    if (XkbKeycodeToKeysym(m_display, code, 0, 0) != keysym &&
        XkbKeycodeToKeysym(m_display, code, 0, 1) == keysym)
        modifiers |= kShift;
    Modifiers(modifiers, true);
    XTestFakeKeyEvent(m_display, code, True, CurrentTime);
    XTestFakeKeyEvent(m_display, code, False, CurrentTime);
    Modifiers(modifiers, false);
    return true;
}

bool Input::Key(const std::string& name, unsigned modifiers) {
    const KeySym sym = XStringToKeysym(name.c_str());
    if (sym == NoSymbol) return false;
    const bool ok = Chord(sym, modifiers);
    Flush();
    return ok;
}

void Input::Type(const std::string& text) {
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Latin-1 characters are their own key symbols.
        if (u == '\n')
            Chord(XK_Return, 0);
        else if (u == '\t')
            Chord(XK_Tab, 0);
        else if (u >= 0x20 && u < 0x7f)
            Chord(u, 0);
    }
    Flush();
}

} // namespace explore
