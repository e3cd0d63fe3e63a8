#pragma once
// Many keys of an INI file in one save, and the check of a settings file
// before it is used (see IniFile.h for the single-key calls).
#include <string>
#include <vector>

namespace pv {

// One key written (or, with `erase`, deleted) by WritePrivateProfileStrings.
struct ProfileEdit {
    std::string section;
    std::string key;
    bool erase = false;
    std::string value;
};

// The edits in one read and one save of the file: the file reads afterwards
// as after the same WritePrivateProfileString calls in order (a key written
// twice keeps its last value). Edits with a refused section or key name are
// passed over. False, with *saveError, when the file cannot be read or saved.
bool WritePrivateProfileStrings(const std::vector<ProfileEdit>& edits, const std::string& path,
                                std::string* saveError = nullptr);

// True when the settings file at `path` is missing or can be read (a regular
// file within the size every read of a settings file takes); otherwise false
// and *why names the file and what is wrong with it.
bool ProfileFileUsable(const std::string& path, std::string* why);

// Saves of INI files so far, by this call or one key at a time (for tests
// that count the saves of a change).
unsigned IniFileSaves();

} // namespace pv
