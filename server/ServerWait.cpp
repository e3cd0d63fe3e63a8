#include "server/ServerWait.h"

#include <strings.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

// A host given up on while the skip switch is on, and what its requests
// fail with meanwhile.
struct GivenUpHost {
    std::string host;
    std::string reason;
};

struct WaitState {
    IServerWaitWatch* watch = nullptr;
    bool skip = false;
    std::vector<GivenUpHost> givenUp;
    // Hosts cancelled by the user that have not answered since.
    std::vector<std::string> unanswered;
};

// Sessions are used on the window thread only.
std::unordered_map<const CKestroServer*, WaitState>& States() {
    static std::unordered_map<const CKestroServer*, WaitState> states;
    return states;
}

WaitState* Find(const CKestroServer& server) {
    auto& states = States();
    const auto it = states.find(&server);
    return it == states.end() ? nullptr : &it->second;
}

// One watched wait: the watch is told when the request ends, that is when
// the last copy of the request's options goes.
class WatchedWait {
public:
    explicit WatchedWait(IServerWaitWatch* watch) : m_watch(watch) {}
    ~WatchedWait() { m_watch->Ended(); }
    WatchedWait(const WatchedWait&) = delete;
    WatchedWait& operator=(const WatchedWait&) = delete;
    bool Waiting() const {
        const auto waited = std::chrono::steady_clock::now() - m_start;
        return m_watch->Waiting(static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count()));
    }

private:
    IServerWaitWatch* m_watch;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

// The stop of every wait: set by a stop signal's thread, read by the window
// thread's waits.
std::atomic<int> g_serverStop{static_cast<int>(ServerStop::None)};

// Whether a request that has waited since `start` may go on waiting.
bool StopAllowsWait(std::chrono::steady_clock::time_point start) {
    switch (GetServerStop()) {
    case ServerStop::None:
        return true;
    case ServerStop::Refuse:
        return false;
    case ServerStop::ShortWaits:
        break;
    }
    return std::chrono::steady_clock::now() - start < std::chrono::milliseconds(kStopWaitMs);
}

const GivenUpHost* FindGivenUp(const WaitState* state, const std::string& host) {
    if (!state || !state->skip) return nullptr;
    for (const auto& g : state->givenUp)
        if (strcasecmp(g.host.c_str(), host.c_str()) == 0) return &g;
    return nullptr;
}

// While the skip switch is on, the rest of the command skips `host`.
void GiveUpHost(const CKestroServer& server, const std::string& host, std::string reason) {
    WaitState* state = Find(server);
    if (!state || !state->skip || host.empty() || FindGivenUp(state, host)) return;
    state->givenUp.push_back({host, std::move(reason)});
}

bool SameHost(const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

// Notes whether `host` answered (any reply of the server) or was cancelled
// by the user.
void NoteAnswered(const CKestroServer& server, const std::string& host, bool answered) {
    if (host.empty()) return;
    WaitState* state = answered ? Find(server) : &States()[&server];
    if (!state) return;
    auto& hosts = state->unanswered;
    const auto known =
        std::find_if(hosts.begin(), hosts.end(), [&](const std::string& h) { return SameHost(h, host); });
    if (answered && known != hosts.end()) hosts.erase(known);
    if (!answered && known == hosts.end()) hosts.push_back(host);
}

} // namespace

void StopServerWaits() {
    g_serverStop = static_cast<int>(ServerStop::Refuse);
}

void EaseServerStop() {
    int refuse = static_cast<int>(ServerStop::Refuse);
    g_serverStop.compare_exchange_strong(refuse, static_cast<int>(ServerStop::ShortWaits));
}

ServerStop GetServerStop() {
    return static_cast<ServerStop>(g_serverStop.load());
}

void ResetServerStop() {
    g_serverStop = static_cast<int>(ServerStop::None);
}

void SetServerWaitWatch(CKestroServer& server, IServerWaitWatch* watch) { States()[&server].watch = watch; }

IServerWaitWatch* GetServerWaitWatch(const CKestroServer& server) {
    const WaitState* s = Find(server);
    return s ? s->watch : nullptr;
}

void SkipHostsAfterCancel(CKestroServer& server, bool on) {
    WaitState& s = States()[&server];
    s.skip = on;
    if (!on) s.givenUp.clear();
}

bool SkipsHostsAfterCancel(const CKestroServer& server) {
    const WaitState* s = Find(server);
    return s && s->skip;
}

void ForgetCancelledHosts(CKestroServer& server) {
    if (WaitState* s = Find(server)) s->givenUp.clear();
}

bool AwaitsAnswerAfterCancel(const CKestroServer& server, const std::string& host) {
    const WaitState* s = Find(server);
    return s && std::any_of(s->unanswered.begin(), s->unanswered.end(),
                            [&](const std::string& h) { return SameHost(h, host); });
}

void ForgetServerWaitState(const CKestroServer* server) { States().erase(server); }

std::string HostOfUrl(const std::string& url) {
    std::string host = url;
    const size_t scheme = host.find("://");
    if (scheme != std::string::npos) host.erase(0, scheme + 3);
    host = host.substr(0, host.find_first_of("/?#"));
    if (const size_t at = host.rfind('@'); at != std::string::npos) host.erase(0, at + 1);
    return host;
}

std::string ReplyCapText(const std::string& host, long long capBytes) {
    constexpr long long kMb = 1024 * 1024;
    const std::string size =
        capBytes >= kMb ? std::to_string(capBytes / kMb) + " MB" : std::to_string(capBytes) + " bytes";
    return host + " sent a reply of more than " + size;
}

pv::net::HttpResult SendWatched(const CKestroServer& server, const std::string& where, pv::net::HttpOptions options,
                                const std::function<pv::net::HttpResult(const pv::net::HttpOptions&)>& send) {
    pv::net::HttpResult r;
    r.status = pv::net::kErrorCancelled;
    if (GetServerStop() == ServerStop::Refuse) {
        r.errorText = "not sent: the program is ending";
        return r;
    }
    WaitState* state = Find(server);
    const std::string host = HostOfUrl(where);
    if (const GivenUpHost* g = FindGivenUp(state, host)) {
        r.errorText = g->reason;
        return r;
    }
    // A window's own wait hook goes first; else the program's watch.
    if (!options.waiting && state && state->watch) {
        auto wait = std::make_shared<WatchedWait>(state->watch);
        options.waiting = [wait] { return wait->Waiting(); };
    }
    // Every wait ends once a stop comes, whoever watches it.
    const auto start = std::chrono::steady_clock::now();
    options.waiting = [start, inner = std::move(options.waiting)] {
        return StopAllowsWait(start) && (!inner || inner());
    };
    const long long cap = options.maxBodyBytes;
    r = send(options);
    // Any reply of the server, even an error page, is an answer.
    if (r.status > 0 && r.status < pv::net::kErrorGeneric) NoteAnswered(server, host, true);
    if (r.status == pv::net::kErrorReplyTooLarge) {
        // Read once, up to the cap: the watch is told, and the rest of the
        // command does not ask that host again.
        state = Find(server);
        if (state && state->watch) state->watch->ReplyDropped(host, cap);
        GiveUpHost(server, host, ReplyCapText(host, cap) + "; skipped after it");
        return r;
    }
    if (r.status != pv::net::kErrorCancelled) return r;
    if (GetServerStop() != ServerStop::None) {
        // Ended by the stop, not given up on by the user.
        r.errorText = "ended: the program is ending";
        return r;
    }
    // The request may have changed the table (a watch that switched skipping on).
    GiveUpHost(server, host, host + " did not answer; skipped after Cancel");
    NoteAnswered(server, host, false);
    return r;
}
