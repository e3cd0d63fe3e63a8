#pragma once
// Where the program's files live on this system, and safe path building.
// Folders follow the XDG base-directory rules: settings and the per-user
// registry under the config home, documents in the user's documents folder.
#include <string>
#include <string_view>

namespace pv {

// The user's home folder: $HOME, else the password database entry; "/" when
// neither gives an absolute path.
std::string HomeDir();

// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
std::string ConfigHome();

// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
std::string DataHome();

// The program's own settings folder: ConfigHome()/palvenor.
std::string AppConfigDir();

// The per-user registry file: ConfigHome()/palvenor/registry.
std::string UserRegistryPath();

// The user's documents folder: XDG_DOCUMENTS_DIR from
// ConfigHome()/user-dirs.dirs ("$HOME/..." or an absolute path), else
// ~/Documents.
std::string DocumentsDir();

// The folder that holds the running program (no trailing '/'); empty when it
// cannot be found.
std::string ExecutableDir();

// The process's current folder; empty when it cannot be read.
std::string CurrentDir();

// Reduces a name that came from a file or a server to a base name that is
// safe to put into a folder: only the text after the last '/' or '\\', with
// control characters removed and leading dots and blanks dropped, cut to 255
// bytes. Empty when nothing usable is left ("..", ".", "a/", "").
std::string SafeBaseName(std::string_view name);

// folder + '/' + name, with exactly one '/' between them; the name alone
// when the folder is empty. Neither part is checked: pass names from outside
// through SafeBaseName first.
std::string JoinPath(std::string_view folder, std::string_view name);

// A name of the program's text (Windows-1252) as a file of `folder`: the
// name spelled in UTF-8, as the system and the file choosers spell names
// (cut to 255 bytes at a character's end). Where no file of that spelling is
// there but one of the name's own bytes is (an earlier start wrote it in
// Windows-1252), that one. A folder in the Windows form (ending in '\\', from
// an old file) is joined as it stands. The name is not checked (see JoinSafe).
std::string JoinText(std::string_view folder, std::string_view name);

// A file's name (or a whole path, as a message names it) as the program's
// text (Windows-1252), for titles, lists of files and messages: a name
// spelled in UTF-8 comes back in Windows-1252. A name that
// is not UTF-8 (written in Windows-1252 by an earlier start), or holds a
// character Windows-1252 has no place for, stays as its bytes, so that
// JoinText finds the file again.
std::string FileNameText(std::string_view name);

// JoinText(folder, SafeBaseName(name)); empty when the safe name is empty.
std::string JoinSafe(std::string_view folder, std::string_view name);

// The text after the last '/' or '\\' (the whole text when it holds none).
std::string_view FileNamePart(std::string_view path);

// The text up to and including the last '/' or '\\' (empty when it holds
// none).
std::string_view FolderPart(std::string_view path);

// Creates a folder and its missing parents with the given mode (existing
// folders are left as they are). False when a part cannot be made or is not
// a folder.
bool MakeDirs(const std::string& path, unsigned mode = 0700);

} // namespace pv
