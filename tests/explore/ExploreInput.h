#pragma once
// Real input for the explorer: pointer and keys sent to the display through
// its test extension on a connection of the explorer's own. Nothing here
// waits for the program: the events queue at the display and the program
// takes them in whatever loop it runs (its main loop, a dialog's, a pop-up
// menu's), so a step that opens a modal window never holds the explorer.
#include <map>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

namespace explore {

enum Modifier : unsigned { kShift = 1, kControl = 2, kAlt = 4 };

class Input {
public:
    Input();
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;
    bool Ok() const { return m_display != nullptr; }

    void Move(int x, int y);
    // button 1 left, 2 middle, 3 right, 4 and 5 the wheel
    void Press(int button);
    void Release(int button);
    void Click(int x, int y, int button, int count = 1, unsigned modifiers = 0);
    // Holds (or lets go of) the modifier keys.
    void Modifiers(unsigned modifiers, bool down);
    // A key by its X name ("Return", "F10", "a") with modifiers; false when
    // the display's keyboard has no such key.
    bool Key(const std::string& name, unsigned modifiers = 0);
    // UTF-8 text, each character as the keys that make it. A character the
    // keyboard has no key for (any outside ASCII on the virtual display's)
    // is given a key of its own first: a key code no key uses, kept for it.
    void Type(const std::string& text);
    // Gives the characters of `text` that no key makes their keys now, long
    // before they are typed: a program hears of a changed keyboard late
    // (seen: the first character given a key after typing began came as no
    // character at all in one run of three, the later ones always right).
    void Prepare(const std::string& text);
    // Keys go to the window under the pointer (no window manager gives a
    // window the focus on a virtual display).
    void FocusFollowsPointer();
    void Flush();

    Display* display() const { return m_display; }

private:
    bool Chord(unsigned long keysym, unsigned modifiers);
    // The key code of `keysym`, given a spare one when no key has it (0
    // when none is left).
    unsigned KeyFor(unsigned long keysym);
    Display* m_display = nullptr;
    std::map<unsigned long, unsigned> m_added; // keysym -> the spare key code it was given
};

} // namespace explore
