/*
 * Matches file names by extension without regard to case, on a file system that tells cases apart.
 * Tests, folder scans and the lookup of a single file share one comparison, which folds the
 * extension only; the rest of a name must match exactly. Wildcards take another way: the text is
 * split at '|' and then at ';', and each plain pattern gets a bracketed form beside it.
 */
#include "platform/base/FileNames.h"

#include "platform/base/Paths.h"

#include <cctype>
#include <dirent.h>
#include <sys/stat.h>

namespace pv {

namespace {

bool SameTextNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // tolower() is undefined for negative values other than EOF, hence the casts for bytes above
    // 127.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// stat follows symbolic links, so a link to a regular file counts as one.
bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Calls `take` with each entry name of `folder` until it returns true.
template <typename Take> void ForEachEntry(const std::string& folder, Take take) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir))
        if (take(std::string(entry->d_name))) break;
    ::closedir(dir);
}

// "*.ext" with a plain extension: the extension; else empty.
std::string_view PlainPatternExtension(std::string_view pattern) {
    // At least one character must follow "*.". A second dot rules a pattern out as well, so
    // "*.tar.gz" stays as given.
    if (pattern.size() < 3 || pattern.substr(0, 2) != "*.") return {};
    const std::string_view ext = pattern.substr(2);
    for (char c : ext)
        if (c == '*' || c == '?' || c == '[' || c == ']' || c == '.' || c == ';' || c == '|') return {};
    return ext;
}

// "LST" gives "*.[lL][sS][tT]" and "mp3" gives "*.[mM][pP]3".
std::string AnyCasePattern(std::string_view ext) {
    std::string out = "*.";
    for (char c : ext) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalpha(u)) {
            out += '[';
            out += static_cast<char>(std::tolower(u));
            out += static_cast<char>(std::toupper(u));
            out += ']';
        } else {
            out += c;
        }
    }
    return out;
}

// One filter's patterns ("*.LST;*.txt") with the any-case form after each.
std::string AnyCasePatterns(std::string_view patterns) {
    std::string out;
    while (true) {
        const std::size_t semi = patterns.find(';');
        const std::string_view pattern = patterns.substr(0, semi);
        if (!out.empty()) out += ';';
        out += pattern;
        const std::string_view ext = PlainPatternExtension(pattern);
        // An extension without letters has only the one form.
        if (!ext.empty() && AnyCasePattern(ext) != "*." + std::string(ext)) out += ";" + AnyCasePattern(ext);
        if (semi == std::string_view::npos) break;
        patterns.remove_prefix(semi + 1);
    }
    return out;
}

} // namespace

std::string_view FileExtension(std::string_view path) {
    const std::string_view name = FileNamePart(path);
    // "a.tar.gz" gives "gz" and ".profile" gives "profile"; "tech." and "tech" both give an empty
    // text.
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

bool HasExtension(std::string_view path, std::string_view ext) {
    return SameTextNoCase(FileExtension(path), ext);
}

std::vector<std::string> FilesWithExtension(const std::string& folder, std::string_view ext) {
    std::vector<std::string> names;
    ForEachEntry(folder, [&](const std::string& name) {
        // The name is tested first, so only matching entries cost a stat. Returning false keeps
        // the scan going to the end of the folder.
        if (!ext.empty() && HasExtension(name, ext) && IsRegularFile(JoinPath(folder, name)))
            names.push_back(name);
        return false;
    });
    return names;
}

std::string FindFileAnyCase(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) == 0) return path;
    const std::string_view name = FileNamePart(path);
    const std::string_view ext = FileExtension(name);
    if (ext.empty()) return path;
    // The stem keeps its dot: "tech.LST" splits into "tech." and "LST".
    const std::string_view stem = name.substr(0, name.size() - ext.size());
    const std::string folder(FolderPart(path));
    std::string found = path;
    ForEachEntry(folder.empty() ? "." : folder, [&](const std::string& entry) {
        // With equal length and an equal stem, only the extension's case can differ: "tech.lst" is
        // found for "tech.LST", but "TECH.lst" is not.
        if (entry.size() != name.size() || entry.compare(0, stem.size(), stem) != 0 ||
            !SameTextNoCase(FileExtension(entry), ext) || !IsRegularFile(folder + entry))
            return false;
        found = folder + entry;
        return true;
    });
    return found;
}

std::string AnyCaseWildcard(std::string_view wildcard) {
    // Descriptions and pattern lists alternate, separated by '|'; a text
    // without '|' is one pattern list.
    if (wildcard.find('|') == std::string_view::npos) return AnyCasePatterns(wildcard);
    std::string out;
    // The first part is a description, so "Lists|*.LST" becomes "Lists|*.LST;*.[lL][sS][tT]", with
    // the description copied unchanged.
    bool isPattern = false;
    while (true) {
        const std::size_t bar = wildcard.find('|');
        const std::string_view part = wildcard.substr(0, bar);
        out += isPattern ? AnyCasePatterns(part) : std::string(part);
        if (bar == std::string_view::npos) break;
        out += '|';
        wildcard.remove_prefix(bar + 1);
        isPattern = !isPattern;
    }
    return out;
}

} // namespace pv
