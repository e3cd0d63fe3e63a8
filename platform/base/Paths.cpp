/*
 * Finds the folders the program reads from and writes to, and builds paths below them. Environment
 * folders come through AbsoluteEnv, which treats a relative value as unset, and HomeDir then
 * supplies the base of the config, data and documents folders. Names lose their folder in
 * FileNamePart and SafeBaseName and gain a new one in JoinPath or JoinText, where JoinText looks
 * at the disk to choose between two spellings. Nothing is cached, so each call sees the
 * environment and the files as they are at that moment.
 */
#include "platform/base/Paths.h"

#include "platform/base/Codepage.h"
#include "platform/base/FileIO.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace pv {

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

std::string AbsoluteEnv(const char* name) {
    const char* v = std::getenv(name);
    if (v && v[0] == '/')
        return v;
    return {};
}

} // namespace

std::string HomeDir() {
    std::string home = AbsoluteEnv("HOME");
    if (!home.empty())
        return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system sets no limit, so a fixed size stands in.
    std::vector<char> buf(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd pw{};
    passwd* result = nullptr;
    // A user without an entry gives 0 with a null result, so both are tested. pw_dir points into
    // buf, and returning it as a string copies it before buf goes away.
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &result) == 0 && result &&
        result->pw_dir && result->pw_dir[0] == '/')
        return result->pw_dir;
    return "/";
}

std::string ConfigHome() {
    std::string dir = AbsoluteEnv("XDG_CONFIG_HOME");
    return dir.empty() ? JoinPath(HomeDir(), ".config") : dir;
}

std::string DataHome() {
    std::string dir = AbsoluteEnv("XDG_DATA_HOME");
    return dir.empty() ? JoinPath(HomeDir(), ".local/share") : dir;
}

std::string AppConfigDir() { return JoinPath(ConfigHome(), "palvenor"); }

std::string UserRegistryPath() { return JoinPath(AppConfigDir(), "registry"); }

std::string DocumentsDir() {
    const std::string home = HomeDir();
    std::string text;
    if (ReadFileBounded(JoinPath(ConfigHome(), "user-dirs.dirs"), text, 64 * 1024)) {
        // Lines of the form XDG_DOCUMENTS_DIR="$HOME/Documents"; the value is
        // either relative to $HOME or an absolute path.
        std::size_t pos = 0;
        while (pos < text.size()) {
            std::size_t end = text.find('\n', pos);
            if (end == std::string::npos)
                end = text.size();
            std::string_view line(text.data() + pos, end - pos);
            // For a last line without a line feed this goes one past the size, which ends the
            // loop.
            pos = end + 1;
            while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
                line.remove_prefix(1);
            constexpr std::string_view key = "XDG_DOCUMENTS_DIR=";
            if (line.substr(0, key.size()) != key)
                continue;
            line.remove_prefix(key.size());
            while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
                line.remove_suffix(1);
            // The length test keeps a lone quote from counting as both the opening and the closing
            // one.
            if (line.size() < 2 || line.front() != '"' || line.back() != '"')
                continue;
            line = line.substr(1, line.size() - 2);
            std::string value;
            if (line.substr(0, 5) == "$HOME") {
                value = home + std::string(line.substr(5));
            } else if (!line.empty() && line.front() == '/') {
                value = std::string(line);
            } else {
                continue;
            }
            // "$HOME/" becomes the home folder itself, while a plain "/" keeps its only character.
            // The first usable line wins.
            while (value.size() > 1 && value.back() == '/')
                value.pop_back();
            return value;
        }
    }
    return JoinPath(home, "Documents");
}

std::string ExecutableDir() {
    std::vector<char> buf(PATH_MAX + 1);
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0)
        return {};
    // readlink writes no terminating NUL, so the length has to come from n.
    std::string path(buf.data(), static_cast<std::size_t>(n));
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    // "/usr/bin/app" gives "/usr/bin"; "/app" gives "/" instead of an empty text, which would mean
    // failure.
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string CurrentDir() {
    std::vector<char> buf(PATH_MAX + 1);
    if (!getcwd(buf.data(), buf.size()))
        return {};
    return buf.data();
}

std::string SafeBaseName(std::string_view name) {
    std::string_view base = FileNamePart(name);
    std::string out;
    out.reserve(base.size());
    for (char ch : base) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F)
            continue;
        // The test is on what has been kept so far, so a removed control character cannot shield a
        // dot behind it: "\x01..a" ends as "a".
        if (out.empty() && (c == '.' || c == ' '))
            continue;
        out.push_back(ch);
    }
    if (out.size() > 255)
        out.resize(255);
    return out;
}

std::string JoinPath(std::string_view folder, std::string_view name) {
    if (folder.empty())
        return std::string(name);
    // Slashes are taken off the name and one is added to the folder only if it lacks it, so "a/"
    // and "/b" give "a/b".
    while (!name.empty() && name.front() == '/')
        name.remove_prefix(1);
    std::string out(folder);
    if (out.back() != '/')
        out.push_back('/');
    out.append(name);
    return out;
}

namespace {

bool IsAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

bool Exists(const std::string& path) {
    struct stat st {};
    // lstat does not follow links, so a link whose target is gone still counts as a file of that
    // name.
    return ::lstat(path.c_str(), &st) == 0;
}

// A folder in the Windows form ("C:\\Lists\\", from an old file) is joined as
// it stands.
std::string JoinAsFolder(std::string_view folder, std::string_view name) {
    if (!folder.empty() && folder.back() == '\\')
        return std::string(folder) + std::string(name);
    return JoinPath(folder, name);
}

} // namespace

std::string JoinText(std::string_view folder, std::string_view name) {
    // ASCII is spelled the same in both encodings, so the disk need not be asked.
    if (IsAscii(name))
        return JoinAsFolder(folder, name);
    std::string spelled = Cp1252ToUtf8(name);
    if (spelled.size() > 255) {
        std::size_t cut = 255;
        // Steps back while the first byte cut off is a UTF-8 continuation byte. 200 two-byte
        // characters make 400 bytes; byte 255 is the second half of one, so the cut moves to 254
        // and 127 whole characters stay.
        while (cut > 0 && (static_cast<unsigned char>(spelled[cut]) & 0xC0) == 0x80)
            --cut;
        spelled.resize(cut);
    }
    std::string path = JoinAsFolder(folder, spelled);
    if (!Exists(path)) {
        std::string old = JoinAsFolder(folder, name);
        if (Exists(old)) return old;
    }
    // With neither spelling on disk the UTF-8 path is returned, so new files get that one.
    return path;
}

std::string FileNameText(std::string_view name) {
    if (IsAscii(name) || FirstOutsideCp1252(name) != 0)
        return std::string(name);
    return Utf8ToCp1252(name);
}

std::string JoinSafe(std::string_view folder, std::string_view name) {
    std::string safe = SafeBaseName(name);
    // Joining an empty name would yield the folder itself as if it were a file.
    if (safe.empty())
        return {};
    return JoinText(folder, safe);
}

std::string_view FileNamePart(std::string_view path) {
    // i stays one above the tested character, so the unsigned index stops at 0 without wrapping
    // and is already the start of the name.
    for (std::size_t i = path.size(); i > 0; --i) {
        if (IsSeparator(path[i - 1]))
            return path.substr(i);
    }
    return path;
}

std::string_view FolderPart(std::string_view path) {
    for (std::size_t i = path.size(); i > 0; --i) {
        if (IsSeparator(path[i - 1]))
            return path.substr(0, i);
    }
    return {};
}

bool MakeDirs(const std::string& path, unsigned mode) {
    if (path.empty())
        return false;
    struct stat st {};
    if (stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    std::size_t pos = 0;
    while (pos != std::string::npos) {
        pos = path.find('/', pos + 1);
        // For "/a/b" the parts are "/a" and then, with pos at npos, the whole "/a/b".
        std::string part = path.substr(0, pos);
        if (part.empty() || part == "/")
            continue;
        // EEXIST is also what a plain file of that name gives, so the stat after the loop has to
        // confirm a folder.
        if (mkdir(part.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST)
            return false;
    }
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace pv
