/*
 * Gives the fuzz targets a scratch folder, a file writer and a source of server replies.
 * ScratchDir makes its folder and redirects the home variables once, so it has to run before code
 * that reads them. ReplyParts cuts its input on construction, and Next then parses one part per
 * call.
 */
#include "fuzz/support/FuzzSupport.h"

#include "server/ResultSet.h"
#include "tests/platform_base/support/TempDir.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace pv::fuzz {

const std::string& ScratchDir() {
    static const std::string dir = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/pvfuzz.XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        const std::string base = pattern + "/";
        setenv("HOME", base.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (base + "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (base + "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (base + "cache").c_str(), 1);
        return base;
    }();
    // Removed when the process ends (before the name itself goes).
    static const bool removal = [] {
        // A forked child inherits the exit handler; the process id taken here keeps its exit from
        // deleting the parent's folder.
        static const pid_t owner = ::getpid();
        return std::atexit([] {
                   if (::getpid() == owner) pvtest::RemoveTree(dir);
               }) == 0;
    }();
    (void)removal;
    return dir;
}

bool WriteFileBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

ReplyParts::ReplyParts(std::string_view bytes) {
    std::size_t start = 0;
    // The test includes the end, so empty input still gives one empty part and the modulo in Next
    // never divides by zero.
    while (start <= bytes.size()) {
        std::size_t end = bytes.find('\0', start);
        if (end == std::string_view::npos) end = bytes.size();
        m_parts.emplace_back(bytes.substr(start, end - start));
        start = end + 1;
    }
}

CResultSet* ReplyParts::Next() {
    // Parsing works on a copy, because the part comes round again.
    std::string body = m_parts[m_next];
    m_next = (m_next + 1) % m_parts.size();
    return body.empty() ? nullptr : ParseReplyBody(&body, 0);
}

std::unique_ptr<CResultSet> ReplyParts::NextOwned() {
    return std::unique_ptr<CResultSet>(Next());
}

} // namespace pv::fuzz
