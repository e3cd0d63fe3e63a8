#include "tools/depthhost/DepthFeed.h"

#include "platform/base/Symbols.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = line.find(',', start);
        out.push_back(line.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (comma == std::string_view::npos) return out;
        start = comma + 1;
    }
}

bool Number(std::string_view text, double& v) {
    if (text.empty() || text.size() > 32) return false;
    const std::string s(text);
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size();
}

// "HH:MM:SS" and "YYYY-MM-DD" into the seven time fields.
void Time(std::string_view date, std::string_view clock, int16_t (&t)[7]) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    std::sscanf(std::string(date).c_str(), "%4d-%2d-%2d", &y, &mo, &d);
    std::sscanf(std::string(clock).c_str(), "%2d:%2d:%2d", &h, &mi, &s);
    const int v[7] = {y, mo, d, h, mi, s, 0};
    for (int i = 0; i < 7; ++i) t[i] = static_cast<int16_t>(v[i] >= 0 && v[i] <= 9999 ? v[i] : 0);
}

} // namespace

bool ParseLevel2Line(std::string_view line, OLD_MKT_MAKER& out) {
    const std::vector<std::string_view> f = Fields(line);
    // The symbol keeps the symbol rule and fits a page; the maker id has 1 to
    // 4 characters, none a NUL, and does not start with a blank (the window
    // reads it up to its first blank or NUL: it must not come out empty).
    if (f.size() < 14 || f[0] != "2" || f[1].size() > kPageSymbolMax || !pv::IsValidSymbol(f[1]) ||
        f[2].empty() || f[2].size() > 4 || f[2].front() == ' ' || f[2].find('\0') != std::string_view::npos)
        return false;
    double bid = 0, ask = 0, bidSize = 0, askSize = 0;
    if (!Number(f[3], bid) || !Number(f[4], ask) || !Number(f[5], bidSize) || !Number(f[6], askSize)) return false;
    std::memset(&out, 0, sizeof out);
    const bool bidValid = f[11] == "T", askValid = f[12] == "T";
    out.bidPrice = bidValid ? static_cast<float>(bid) : 0.0f;
    out.askPrice = askValid ? static_cast<float>(ask) : 0.0f;
    out.bidSize = static_cast<int32_t>(bidSize >= 0 && bidSize < 2e9 ? bidSize : 0);
    out.askSize = static_cast<int32_t>(askSize >= 0 && askSize < 2e9 ? askSize : 0);
    out.status = bidValid || askValid ? 0 : kMakerClosed;
    Time(f[8], f[7], out.bidTime);
    Time(f[8], f[10], out.askTime);
    std::memset(out.mmid, ' ', sizeof out.mmid);
    std::memcpy(out.mmid, f[2].data(), f[2].size());
    std::memcpy(out.symbol, f[1].data(), f[1].size());
    return true;
}

CDepthFeed::~CDepthFeed() { Close(); }

bool CDepthFeed::Connect(int port) {
    Close();
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // the feed client runs on this machine only
    if (::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        Close();
        return false;
    }
    return true;
}

bool CDepthFeed::Watch(const std::string& symbol) {
    // a symbol is letters, digits and a few marks: nothing that would end the command
    if (m_fd < 0 || symbol.size() > kPageSymbolMax || !pv::IsValidSymbol(symbol)) return false;
    const std::string command = "w" + symbol + "\r\n";
    return ::send(m_fd, command.data(), command.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(command.size());
}

int CDepthFeed::Poll(int waitMs, const std::function<void(const OLD_MKT_MAKER&, bool)>& take) {
    if (m_fd < 0) return -1;
    int handed = 0;
    char buffer[16384];
    // a bounded number of reads a call: a feed that never pauses still
    // leaves the caller's loop its turn
    for (int wait = waitMs, reads = 0; reads < 8; wait = 0, ++reads) {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, wait) <= 0) return handed;
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
            Close();
            return handed ? handed : -1;
        }
        if (n < 0) return handed;
        m_reader.Feed(std::string_view(buffer, static_cast<std::size_t>(n)), [&](std::string_view line) {
            OLD_MKT_MAKER record;
            if (!ParseLevel2Line(line, record)) return;
            const std::vector<std::string_view> f = Fields(line);
            take(record, f.size() > 13 && f[13] == "Y");
            ++handed;
        });
    }
    return handed;
}

void CDepthFeed::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}
