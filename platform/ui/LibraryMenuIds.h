#pragma once
// The items of a shared library's own pop-up menus. The libraries' commands
// keep their classic numbers, many of them above 0x7FFE, the last id the
// toolkit takes for a menu item: only the program's own filter
// (ClassicIds.h) lets such ids through, and a library may be hosted by
// another program. So an item takes an id the toolkit takes: its command's
// own when that is one, else an id of the toolkit's range named after the
// library and the command (the same for the whole run). The item the user
// chose turns back into its command before the library's handlers or its
// host see it. Header only: the quote monitor library compiles it in.
#include <wx/string.h>
#include <wx/xrc/xmlres.h>

#include <initializer_list>

namespace pv::ui {

// The id of the item of `command` in a menu of `library`.
inline int LibraryMenuItemId(const char* library, int command) {
    if (command > 0 && command < 0x7FFF) return command;
    return wxXmlResource::GetXRCID(wxString::Format("%s_command_%d", library, command));
}

// The command among `commands` whose item in a menu of `library` has the id
// `itemId`; 0 for none (wxID_NONE: the menu closed without a choice).
inline int LibraryMenuCommand(const char* library, int itemId, std::initializer_list<int> commands) {
    if (itemId == wxID_NONE) return 0;
    for (const int command : commands)
        if (LibraryMenuItemId(library, command) == itemId) return command;
    return 0;
}

} // namespace pv::ui
