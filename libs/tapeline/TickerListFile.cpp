/*
 * Reads a symbol list from disk and splits its bytes into an optional title and a row of symbols.
 * ReadListFile only delivers bytes and ParseListFile only interprets them, so parsing can be used
 * on text from elsewhere. Neither keeps state between calls.
 */
#include "libs/tapeline/TickerListFile.h"

#include "platform/base/FileNames.h"

#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tapeline {
namespace {

std::string Trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

bool HasCapital(std::string_view s) {
    for (const char c : s)
        if (std::isupper(static_cast<unsigned char>(c))) return true;
    return false;
}

} // namespace

std::string NormaliseSymbolText(const std::string& text) {
    // One capital anywhere keeps the whole text: "ibm" becomes "IBM", but "BRKb" stays as it is.
    if (HasCapital(text)) return text;
    std::string out = text;
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

ListFileContent ParseListFile(std::string_view bytes) {
    ListFileContent content;
    std::size_t start = 0;
    bool first = true;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        // A last line without a line feed runs to the end of the bytes; a final line feed starts
        // no extra line.
        const std::size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        start = next;
        if (first) {
            first = false;
            // The length is taken after the CR is dropped but before trimming. "Stocks" (6)
            // becomes the title, "MSFT" (4) falls through and is a symbol. Only the first line
            // gets this test, even when it is empty.
            if (line.size() > 5) {
                content.hasTitle = true;
                content.title = std::string(line);
                continue;
            }
        }
        std::string symbol = NormaliseSymbolText(Trim(line));
        if (!symbol.empty()) content.symbols.push_back(std::move(symbol));
    }
    return content;
}

bool ReadListFile(const std::string& path, std::string& bytes) {
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO; the
    // regular-file test below then rejects it.
    const int fd = ::open(pv::FindFileAnyCase(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    // The test uses the open descriptor, so it describes the very file that is read next.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
        static_cast<std::size_t>(st.st_size) > kMaxListFileBytes) {
        ::close(fd);
        return false;
    }
    std::string data;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        data.append(buf, static_cast<std::size_t>(n));
        if (data.size() > kMaxListFileBytes) {  // it grew while read
            ::close(fd);
            return false;
        }
    }
    ::close(fd);
    // The caller's string is replaced only here, after a complete read; an empty file succeeds
    // with empty bytes.
    bytes = std::move(data);
    return true;
}

} // namespace tapeline
