/*
 * Saves and reads whole files through POSIX calls, with failures told as text. A save first clears
 * temporaries of ended processes, then works in a fixed order: create a new file beside the
 * target, set its mode, write, fsync, close, rename, sync the folder. Only the rename touches the
 * target's name, so a failure up to there leaves the old content in place. A read collects into a
 * local string and hands it over once the end is reached.
 */
#include "platform/base/FileIO.h"

#include "platform/base/Paths.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <random>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pv {

namespace {

// The result is false in every case, so a caller can report and return in one statement. An err of
// 0 means there is no system error text to append.
bool Fail(std::string* error, const std::string& what, int err) {
    if (error)
        *error = err ? what + ": " + std::strerror(err) : what;
    return false;
}

// One write may take fewer bytes than asked, so the loop moves on by what was taken. On failure
// errno still holds the reason, which SaveFileAtomic picks up.
bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Makes a rename in `folder` durable. Some file systems refuse fsync on a
// folder; the rename has happened by then, so that is not a failure.
void SyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// True when process `pid` still runs (or runs as someone we may not signal).
bool ProcessRuns(long pid) {
    // kill() reads 0 and negative numbers as process groups, so they are turned away first. Signal
    // 0 only probes and sends nothing.
    if (pid <= 0 || pid > static_cast<long>(INT32_MAX)) return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

} // namespace

int RemoveStaleTemporaries(const std::string& folder, std::string_view base) {
    if (base.empty()) return 0;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return 0;
    const std::string prefix = "." + std::string(base) + ".tmp";
    const long self = static_cast<long>(::getpid());
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        // ".<base>.tmp<pid>.<counter>.<random>": the pid of the saving process.
        const std::string rest(name.substr(prefix.size()));
        char* end = nullptr;
        errno = 0;
        const long pid = std::strtol(rest.c_str(), &end, 10);
        // The number must be there and end at a dot: "1234.0.77" gives 1234, while "old" and
        // "1234" are passed over.
        if (errno != 0 || end == rest.c_str() || *end != '.') continue;
        // A save in progress in another process, or in this one, is left alone.
        if (pid == self || ProcessRuns(pid)) continue;
        const std::string path = JoinPath(folder.empty() ? "." : folder, std::string(name));
        struct stat st {};
        // lstat looks at a symbolic link itself, not its target, so only regular files owned by
        // the effective user are removed.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
        if (::unlink(path.c_str()) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

bool SaveFileAtomic(const std::string& path, std::string_view data, std::string* error,
                    unsigned newFileMode) {
    if (path.empty())
        return Fail(error, "empty file path", 0);
    const std::string_view base = FileNamePart(path);
    if (base.empty() || base == "." || base == "..")
        return Fail(error, "not a file path: " + path, 0);
    std::string folder(FolderPart(path));
    if (folder.empty())
        folder = ".";
    else if (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();

    // The new file takes the old file's permissions; a new file gets the
    // requested ones less the umask.
    bool exists = false;
    mode_t mode = static_cast<mode_t>(newFileMode & 07777);
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return Fail(error, path + " is a folder", 0);
        exists = true;
        mode = st.st_mode & 07777;
    }

    // Saves that a killed process left half done.
    RemoveStaleTemporaries(folder, base);

    // Shared by all threads of the process, so two saves of the same file at once draw different
    // numbers for their temporary names.
    static std::atomic<unsigned> counter{0};
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        char suffix[48];
        std::snprintf(suffix, sizeof suffix, ".tmp%ld.%u.%u", static_cast<long>(::getpid()),
                      counter.fetch_add(1), static_cast<unsigned>(std::random_device{}()));
        temp = JoinPath(folder, "." + std::string(base) + suffix);
        // O_EXCL refuses a name that is already taken. Only that case earns another try with a new
        // name; other errors end the loop.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return Fail(error, "cannot create a temporary file in " + folder, errno);

    int err = 0;
    std::string what;
    // open() cuts the mode by the umask: an old file's 0664 would become 0644 under umask 022.
    // fchmod sets the exact bits again.
    if (exists && ::fchmod(fd, mode) != 0) {
        err = errno;
        what = "cannot set permissions of " + temp;
    } else if (!WriteAll(fd, data.data(), data.size())) {
        err = errno;
        what = "cannot write " + temp;
    } else if (::fsync(fd) != 0) {
        err = errno;
        what = "cannot flush " + temp;
    }
    // The descriptor is closed after a failed step too, but the earlier error stays the one
    // reported.
    if (::close(fd) != 0 && what.empty()) {
        err = errno;
        what = "cannot close " + temp;
    }
    // Comes after the fsync, so the target's name is not moved to data still waiting to be
    // flushed. A reader opening the path gets the old file or the new one.
    if (what.empty() && ::rename(temp.c_str(), path.c_str()) != 0) {
        err = errno;
        what = "cannot replace " + path;
    }
    if (!what.empty()) {
        ::unlink(temp.c_str());
        return Fail(error, what, err);
    }
    SyncFolder(folder);
    return true;
}

// Widened before the multiplication: 3 s and 5 ns give 3000000005, more than 32 bits signed can
// hold.
std::int64_t MtimeNs(const struct stat& st) {
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

bool ReadFileBounded(const std::string& path, std::string& out, std::size_t maxBytes,
                     std::string* error) {
    out.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Fail(error, "cannot open " + path, errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        int err = errno;
        ::close(fd);
        return Fail(error, "cannot read " + path, err);
    }
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        return Fail(error, path + " is a folder", 0);
    }
    // Spares reading a file already known to be too large; the loop below checks again as the
    // bytes arrive.
    if (S_ISREG(st.st_mode) && static_cast<unsigned long long>(st.st_size) > maxBytes) {
        ::close(fd);
        return Fail(error, path + " is larger than " + std::to_string(maxBytes) + " bytes", 0);
    }
    // Read until the end rather than trusting the size: the file may change,
    // and some files report no size at all.
    std::string data;
    if (S_ISREG(st.st_mode))
        data.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            int err = errno;
            ::close(fd);
            return Fail(error, "cannot read " + path, err);
        }
        if (n == 0)
            break;
        // Checked before the append, so the string never grows past the bound; a file of exactly
        // maxBytes passes.
        if (data.size() + static_cast<std::size_t>(n) > maxBytes) {
            ::close(fd);
            return Fail(error, path + " is larger than " + std::to_string(maxBytes) + " bytes", 0);
        }
        data.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    out = std::move(data);
    return true;
}

} // namespace pv
