/*
 * Finds files whose names may differ in case or use backslashes, reads and writes them through a
 * POSIX descriptor, and cleans up the text taken from them. ResolvePath turns a stored name into a
 * real path, which can then be given to BinFile::Open. The other BinFile methods share that one
 * descriptor and its file position, and fail while it is -1. ReadWholeFile joins opening, size
 * check and reading, and SplitLines, FieldText and the trimming helpers work on the resulting
 * bytes.
 */
#include "store/DataFile.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace pv::data {

namespace {

bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// The entry of `folder` matching `part` without regard to case; empty when none.
std::string FindNoCase(const std::string& folder, const std::string& part) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return {};
    std::string found;
    while (dirent* e = ::readdir(dir)) {
        if (::strcasecmp(e->d_name, part.c_str()) == 0) {
            found = e->d_name;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

} // namespace

// An empty folder stays empty. Adding a slash would turn a relative path into one from the root.
std::string WithSlash(const std::string& folder) {
    if (folder.empty()) return folder;
    std::string out = folder;
    if (out.back() == '\\') out.back() = '/';
    if (out.back() != '/') out += '/';
    return out;
}

// Walks the name part by part, so each folder on the way may differ in case too: "Data\Day.dat"
// becomes "data/day.dat" if those are the entries on disk. Leading and doubled separators vanish,
// as empty parts are not kept.
std::string ResolvePath(const std::string& folder, const std::string& name) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : name) {
        if (c == '\\' || c == '/') {
            if (!cur.empty()) parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) parts.push_back(cur);
    std::string path = WithSlash(folder);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        std::string next = path + part;
        // The exact spelling wins, and the folder is searched only when it is missing. A part with
        // no match stays as written, so the path of a file yet to be created still comes out.
        if (!Exists(next)) {
            const std::string other = FindNoCase(path.empty() ? std::string(".") : path, part);
            if (!other.empty()) next = path + other;
        }
        path = next;
        if (i + 1 < parts.size()) path += '/';
    }
    return path;
}

bool BinFile::Open(const std::string& path, Mode mode) {
    Close();
    int flags = O_RDONLY;
    if (mode == kReadWrite) flags = O_RDWR;
    if (mode == kCreateReadWrite) flags = O_RDWR | O_CREAT;
    // The mode 0644 matters only when the file is created. O_CLOEXEC keeps the descriptor from
    // passing to a program started with exec.
    m_fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
    if (m_fd < 0) return false;
    struct stat st;
    // A read-only open also succeeds on a folder, so anything but a regular file is closed again
    // and refused.
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        Close();
        return false;
    }
    return true;
}

void BinFile::Close() {
    if (m_fd >= 0) ::close(m_fd);
    // Setting -1 makes a second Close harmless and the other methods fail cleanly.
    m_fd = -1;
}

int64_t BinFile::Size() const {
    if (m_fd < 0) return -1;
    struct stat st;
    if (::fstat(m_fd, &st) != 0) return -1;
    return st.st_size;
}

bool BinFile::Seek(int64_t pos) {
    // The end itself is allowed, for appending, but nothing beyond it, so a later write cannot
    // leave a gap.
    if (m_fd < 0 || pos < 0 || pos > Size()) return false;
    return ::lseek(m_fd, pos, SEEK_SET) == pos;
}

int64_t BinFile::Tell() const { return m_fd < 0 ? -1 : ::lseek(m_fd, 0, SEEK_CUR); }

// Loops because read may deliver fewer bytes than asked. It is all or nothing for the caller: if
// the file ends early the result is false, though part of `out` is filled and the position has
// moved.
bool BinFile::Read(void* out, std::size_t n) {
    if (m_fd < 0) return false;
    auto* p = static_cast<char*>(out);
    while (n > 0) {
        const ssize_t got = ::read(m_fd, p, n);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        p += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

bool BinFile::Write(const void* in, std::size_t n) {
    if (m_fd < 0) return false;
    const auto* p = static_cast<const char*>(in);
    while (n > 0) {
        // A write may also be partial. After a failure the bytes already put stay in the file.
        const ssize_t put = ::write(m_fd, p, n);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        p += put;
        n -= static_cast<std::size_t>(put);
    }
    return true;
}

bool BinFile::Truncate(int64_t length) { return m_fd >= 0 && ::ftruncate(m_fd, length) == 0; }

bool BinFile::Sync() { return m_fd >= 0 && ::fdatasync(m_fd) == 0; }

bool BinFile::LockExclusive() {
    if (m_fd < 0) return false;
    // Waits until other holders let go. A signal that interrupts the wait just starts it again.
    while (::flock(m_fd, LOCK_EX) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

bool ReadWholeFile(const std::string& path, std::string* out, std::size_t maxBytes) {
    BinFile f;
    if (!f.Open(path, BinFile::kRead)) return false;
    const int64_t size = f.Size();
    // Checked before memory is reserved. A file that is too large is refused, not cut, and `out`
    // is left untouched.
    if (size < 0 || static_cast<uint64_t>(size) > maxBytes) return false;
    out->assign(static_cast<std::size_t>(size), '\0');
    return size == 0 || f.Read(out->data(), out->size());
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        // Drops one carriage return, so "a\r\n\r\nb\n" gives "a", "" and "b". The final line break
        // adds no empty line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(std::move(line));
        pos = end + 1;
    }
    return out;
}

std::string FieldText(const void* p, std::size_t width) {
    // A field that fills its whole width has no terminating zero, so the search for one stops at
    // the width.
    const char* c = static_cast<const char*>(p);
    return TrimRight(std::string(c, ::strnlen(c, width)));
}

namespace {
bool IsSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
} // namespace

std::string TrimRight(std::string text) {
    while (!text.empty() && IsSpace(static_cast<unsigned char>(text.back()))) text.pop_back();
    return text;
}

std::string Trim(const std::string& text) {
    std::size_t b = 0;
    while (b < text.size() && IsSpace(static_cast<unsigned char>(text[b]))) ++b;
    return TrimRight(text.substr(b));
}

std::string ToUpper(std::string text) {
    // Changes just a to z, whatever the locale, and leaves other bytes alone.
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

bool EqualNoCase(const std::string& a, const std::string& b) {
    // Comparing sizes first keeps "AB" from matching "ABC".
    return a.size() == b.size() && ::strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

} // namespace pv::data
