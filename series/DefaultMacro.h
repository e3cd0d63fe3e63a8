#pragma once
// The built-in default chart macro "Kestro Default" and its file.
#include <string>

class CChartMacro;

// The default macro file's name in the documents folder.
inline constexpr const char* kDefaultMacroFileName = "default.chm";

// Writes the built-in default to `folder`/default.chm when no such file
// exists. Returns true when the file exists afterwards (written now or
// before); false when it could not be written.
bool EnsureDefaultMacroFile(const std::string& folder);
