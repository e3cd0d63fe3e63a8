#pragma once
// Test helpers: a temporary folder removed with its contents at the end of
// the test, file helpers, and an environment variable set for one test.
#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace pvtest {

// Removes a folder with everything in it; links are not followed.
inline void RemoveTree(const std::string& path) {
    // Folders made read-only by a test must be writable again to be emptied.
    ::nftw(path.c_str(), [](const char* p, const struct stat* st, int type, FTW*) {
        if (type == FTW_D || type == FTW_DNR)
            ::chmod(p, (st->st_mode & 07777) | 0700);
        return 0;
    }, 16, FTW_PHYS);
    ::nftw(path.c_str(), [](const char* p, const struct stat*, int, FTW*) {
        return ::remove(p);
    }, 16, FTW_DEPTH | FTW_PHYS);
}

// The folder for temporary files: TMPDIR, else /tmp. In a test process that
// is a folder inside its scratch home (tests/support/ScratchHome.cpp), which
// goes with the process however it ends: make every temporary folder here.
inline std::string TempBase() {
    const char* base = std::getenv("TMPDIR");
    return base && *base ? base : "/tmp";
}

// A new folder "<TempBase()>/<prefix>XXXXXX" (mode 0700); empty when none
// could be made.
inline std::string MakeTempFolder(const std::string& prefix) {
    std::string pattern = TempBase() + "/" + prefix + "XXXXXX";
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

class TempDir {
public:
    // A folder whose name starts with `prefix` (its last six letters
    // chosen when it is made).
    explicit TempDir(const std::string& prefix = "pvtest.") {
        m_path = MakeTempFolder(prefix);
        if (m_path.empty()) throw std::runtime_error("mkdtemp failed");
    }
    ~TempDir() { RemoveTree(m_path); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

inline void WriteFile(const std::string& path, const std::string& data) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        throw std::runtime_error("cannot write " + path);
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
}

inline std::string ReadFile(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return "<missing>";
    std::string data;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        data.append(buf, n);
    std::fclose(f);
    return data;
}

inline bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Sets (or, with nullptr, unsets) an environment variable until the end of
// the scope.
class EnvVar {
public:
    EnvVar(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvVar() {
        if (m_old)
            ::setenv(m_name.c_str(), m_old->c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

// This process's environment with `own` ("NAME=value" each) in place of
// the entries of the same names, for a program a test starts: a name given
// twice is read from its first place, so an appended one would not count.
inline std::vector<std::string> EnvironmentWith(const std::vector<std::string>& own) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const std::string& o : own)
            replaced = replaced || entry.compare(0, o.find('=') + 1, o, 0, o.find('=') + 1) == 0;
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), own.begin(), own.end());
    return env;
}

} // namespace pvtest
