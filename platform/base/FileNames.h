#pragma once
// The one rule for the extensions of the user's files on this system. The
// files come from a system whose names ignore case: a list saved there as
// "TECH.LST" is the same list as "tech.lst". Here names are case-sensitive,
// so the program
// - writes a file with its extension as the program gives it (".LST",
//   ".PMN", ".CHM", ".QMN", ".ICH" ...), and
// - finds and lists its files whatever the case of their extension: an
//   extension test compares without regard to case (HasExtension), a folder
//   scan takes every case (FilesWithExtension), an open of "name.ext" reads
//   "name.EXT" when only that exists (FindFileAnyCase), and a file chooser's
//   pattern matches every case (AnyCaseWildcard; platform/ui/FileDialogs.h
//   hands it to the toolkit's dialogs).
// Files already on disk in either case keep working.
#include <string>
#include <string_view>
#include <vector>

namespace pv {

// The text after the last '.' of the path's file name (the part after its
// last '/' or '\\'); empty when the file name holds no '.'.
std::string_view FileExtension(std::string_view path);

// Whether the path's extension is `ext` (given without its dot), compared
// without regard to case. An empty `ext` asks for a file name without one
// ("tech", "tech.").
bool HasExtension(std::string_view path, std::string_view ext);

// The regular files of `folder` whose extension is `ext` in any case: their
// names, in the order the folder lists them. Empty when the folder cannot be
// read.
std::vector<std::string> FilesWithExtension(const std::string& folder, std::string_view ext);

// The file that opening `path` reads: `path` itself when something of that
// name exists; otherwise the regular file of the same folder whose name
// differs from it only in the case of its extension (the first the folder
// lists); otherwise `path` as given (the open then fails as it would have).
std::string FindFileAnyCase(const std::string& path);

// A file chooser wildcard ("Stock List (*.LST)|*.LST|All Files (*.*)|*.*")
// whose patterns match their extension in any case: each "*.ext" pattern
// stays as given, first of its filter (the toolkit proposes a save dialog's
// extension from it), and is followed by its any-case form "*.[eE][xX][tT]".
// Patterns with wildcards in the extension ("*.*") are kept as they are.
std::string AnyCaseWildcard(std::string_view wildcard);

} // namespace pv
