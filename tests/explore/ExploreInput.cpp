/*
 * Sends pointer and key events to an X display through the XTest extension, on a connection the
 * constructor opens and the destructor closes. When that connection is null, the methods that send
 * events do nothing. Text goes from UTF-8 to key symbols and then to key codes in KeyFor, which
 * may bind a symbol to an unused code; Chord then presses and releases the key between its
 * modifiers. Xlib buffers requests, so the public methods flush once their events are written.
 */
#include "ExploreInput.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace explore {

Input::Input() {
    m_display = XOpenDisplay(nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    // A display without XTest is as useless here as none at all, so both failures end in a null
    // m_display, the one thing Ok() and the other methods test.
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
    // PointerRoot is a mode and not a window: the server looks for the window under the pointer at
    // each key event, so one call holds until the focus is set again.
    XSetInputFocus(m_display, PointerRoot, RevertToPointerRoot, CurrentTime);
    Flush();
}

void Input::Move(int x, int y) {
    if (!m_display) return;
    // Screen -1 means the one the pointer is on; x and y are absolute positions on its root
    // window.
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

// The modifiers go down after the move and come up after the last release, so they cover the whole
// series. A count of 2 sends press, release, press, release with no pause between.
void Input::Click(int x, int y, int button, int count, unsigned modifiers) {
    Move(x, y);
    Modifiers(modifiers, true);
    for (int i = 0; i < count; ++i) {
        Press(button);
        Release(button);
    }
    Modifiers(modifiers, false);
}

// Each bit of the mask is a key of its own. Going up needs the same mask as going down, or a key
// stays held on the display.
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

// Asks the keyboard first, then the codes given earlier, and only then takes a spare one, so a
// symbol does not use up two. The caller must have checked m_display.
unsigned Input::KeyFor(unsigned long keysym) {
    if (const KeyCode code = XKeysymToKeycode(m_display, keysym)) return code;
    if (const auto known = m_added.find(keysym); known != m_added.end()) return known->second;
    int low = 0, high = 0, perCode = 0;
    XDisplayKeycodes(m_display, &low, &high);
    KeySym* map = XGetKeyboardMapping(m_display, static_cast<KeyCode>(low), high - low + 1, &perCode);
    if (!map) return 0;
    unsigned spare = 0;
    // From the top, away from the keys a keyboard has.
    for (int code = high; code >= low && !spare; --code) {
        bool unused = true;
        // The map holds perCode symbols for each code, starting at `low`: with low 8 and perCode
        // 7, code 10 has entries 14 to 20. A code is free only when all of its entries are empty.
        for (int i = 0; i < perCode && unused; ++i) unused = map[(code - low) * perCode + i] == NoSymbol;
        if (unused) spare = static_cast<unsigned>(code);
    }
    XFree(map);
    if (!spare) return 0;
    KeySym sym = keysym;
    XChangeKeyboardMapping(m_display, static_cast<int>(spare), 1, &sym, 1);
    // The round trip returns after the server has handled the new mapping, before a key event uses
    // it; False keeps the events already queued.
    XSync(m_display, False);
    m_added[keysym] = spare;
    return spare;
}

// Shift is added before the modifiers go down, so the same mask releases it: for 'A' on a key with
// 'a' at level 0 and 'A' at level 1, kShift joins the mask. With an empty mask nothing is flushed
// here; the callers do that.
bool Input::Chord(unsigned long keysym, unsigned modifiers) {
    if (!m_display) return false;
    const KeyCode code = static_cast<KeyCode>(KeyFor(keysym));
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

namespace {

// The key symbols of UTF-8 text, character by character (0 for one that
// has none: a control character other than a line end or a tab).
std::vector<unsigned long> KeySymsOf(const std::string& text) {
    std::vector<unsigned long> syms;
    for (size_t i = 0; i < text.size();) {
        const auto u = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length and the first bits, each later byte six more: C3 A9 gives
        // 3 << 6 | 0x29 = 0xE9, its own key symbol, and E2 82 AC gives 0x20AC, sent as 0x010020AC.
        // A byte that cannot lead a sequence counts as one character.
        const size_t len = u < 0x80 ? 1 : (u & 0xE0) == 0xC0 ? 2 : (u & 0xF0) == 0xE0 ? 3 : (u & 0xF8) == 0xF0 ? 4 : 1;
        unsigned long cp = len == 1 ? u : len == 2 ? (u & 0x1F) : len == 3 ? (u & 0x0F) : (u & 0x07);
        for (size_t k = 1; k < len && i + k < text.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += len;
        // ASCII and Latin-1 characters are their own key symbols; the others
        // have the Unicode ones.
        syms.push_back(cp == '\n'                    ? XK_Return
                       : cp == '\t'                  ? XK_Tab
                       : (cp >= 0x20 && cp < 0x7f) || (cp >= 0xA0 && cp <= 0xFF) ? cp
                       : cp >= 0x100                 ? 0x01000000 | cp
                                                     : 0);
    }
    return syms;
}

} // namespace

// Only KeyFor's side effect is wanted, the binding kept in m_added; no key is pressed.
void Input::Prepare(const std::string& text) {
    if (!m_display) return;
    for (unsigned long sym : KeySymsOf(text))
        if (sym) KeyFor(sym);
    Flush();
}

// Shift is left to Chord, hence the mask 0. A character without a symbol or a code is passed over
// and the rest is still typed.
void Input::Type(const std::string& text) {
    for (unsigned long sym : KeySymsOf(text))
        if (sym) Chord(sym, 0);
    Flush();
}

} // namespace explore
