#pragma once
// Text between the monitor's windows and the toolkit, for the window sources
// of the library (which link none of the program's window layer): the
// monitor's Windows-1252 bytes and the system's paths (UTF-8) to toolkit
// strings and back. FromPath shows bytes that are not UTF-8 as Windows-1252.
#include "platform/base/Codepage.h"

#include <wx/string.h>

#include <string>

inline wxString FromCp(const std::string& s) { return wxString::FromUTF8(pv::Cp1252ToUtf8(s)); }
inline std::string ToCp(const wxString& s) { return pv::Utf8ToCp1252(s.ToStdString(wxConvUTF8)); }
inline wxString FromPath(const std::string& p) {
    const wxString text = wxString::FromUTF8(p.data(), p.size());
    return text.empty() && !p.empty() ? FromCp(p) : text;
}
inline std::string ToPath(const wxString& p) { return std::string(p.utf8_str()); }
