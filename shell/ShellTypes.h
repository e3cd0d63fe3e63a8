#pragma once
// The program's file types on the desktop: a desktop entry that opens files
// with the program and a MIME package naming the document types of its
// templates (charts, server reports, group, composite and comparison charts,
// chart data tables, stock lists). Start-up writes both into the user's data
// folder ($XDG_DATA_HOME/applications and .../mime/packages) when they are
// missing or differ, and asks the desktop's tools to take them in; the same
// texts ship in res/desktop/ for installing.
//
// The templates' generic types (HTML documents, comma-separated tables, the
// query table's "*.*") belong to other programs and are not claimed.
#include <string>
#include <vector>

struct SHELL_FILE_TYPE {
    const char* extension;   // without the dot, lower case
    const char* mimeType;
    const char* description; // the template's file type name
};

// The document types in template order.
const std::vector<SHELL_FILE_TYPE>& ShellFileTypes();

// The desktop entry; `program` is the command that runs the program.
std::string DesktopEntryText(const std::string& program);
// The MIME package (shared-mime-info XML).
std::string MimePackageText();

// What RegisterShellFileTypes did.
struct SHELL_REGISTRATION {
    bool desktopEntryWritten = false;
    bool mimePackageWritten = false;
    std::string error; // why a file could not be written (empty: none)
};

// Writes the desktop entry and the MIME package below `dataHome` when they
// are missing or differ; when the MIME package changed, runs
// "update-mime-database <dataHome>/mime" in the background when the desktop
// has that tool (`runTools` false: never).
SHELL_REGISTRATION RegisterShellFileTypes(const std::string& dataHome, const std::string& program,
                                          bool runTools = true);
