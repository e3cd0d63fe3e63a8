#pragma once
// The page count of a PDF file as pdfinfo reads it (poppler-utils).
#include <cstdio>
#include <cstdlib>
#include <string>

namespace chartwnd_test {

inline bool HavePdfInfo() { return std::system("pdfinfo -v >/dev/null 2>&1") == 0; }

// -1 when pdfinfo cannot read the file.
inline int PdfPages(const std::string& path) {
    FILE* p = ::popen(("pdfinfo '" + path + "' 2>/dev/null").c_str(), "r");
    if (!p) return -1;
    char line[512];
    int pages = -1;
    while (std::fgets(line, sizeof line, p))
        if (std::sscanf(line, "Pages: %d", &pages) == 1) break;
    ::pclose(p);
    return pages;
}

} // namespace chartwnd_test
