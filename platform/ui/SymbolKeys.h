#pragma once
// Which keys type a character into the application's symbol entry. Shift is
// part of the character (a capital letter is still a letter); Ctrl or Alt
// make the key a command, which goes on to the window's accelerators.
#include <wx/event.h>

namespace pv::ui {

inline bool TypesSymbolCharacter(const wxKeyEvent& e) {
    return !e.ControlDown() && !e.AltDown() && !e.MetaDown();
}

} // namespace pv::ui
