#pragma once
// Waits of the server session that no window's wait hook covers. A request
// waits with the wait hook of the window that shows (splash, progress box,
// CKestroServer::SetWaitHook); without one, the wait watch the program
// installs here is asked, so that no request can keep the window waiting
// without a way out. Every request still runs synchronously.
//
// While the skip switch is on, a host whose request the user cancelled gets
// no further request: each fails at once as cancelled (LastFailure: "<host>
// did not answer; skipped after Cancel"), so one Cancel ends a whole call
// (its re-logon and retry) and, at start-up, every later step of that server.
// A reply over the size cap is read once, up to the cap, and dropped there;
// the watch is told, and while the switch is on its host is given up on in
// the same way ("<host> sent a reply of more than N MB; skipped after it").
//
// A stop signal ends every wait of every session at once: from the moment
// StopServerWaits() is called (from any thread), the request that waits ends
// as cancelled and every later one fails at once without being sent. Once the
// program's own end begins (the window closes, the session logs off), the
// stop may be eased to a short wait: each request is sent again, but waits
// at most kStopWaitMs for its answer, so a server that answers still gets the
// logouts and one that does not costs the end no more than that.
#include <functional>
#include <string>

#include "platform/net/HttpClient.h"

class CKestroServer;

class IServerWaitWatch {
public:
    virtual ~IServerWaitWatch() = default;
    // Called about every 50 ms while a request waits, with the milliseconds
    // it has waited so far; false ends the request as cancelled.
    virtual bool Waiting(long waitedMs) = 0;
    // The request that was waiting ended (answered, failed or cancelled).
    virtual void Ended() = 0;
    // A reply of `host` passed the size cap of `capBytes` and was dropped
    // there (the request fails). The program gives up on the host for the
    // rest of the command, as after a Cancel, and tells the user once.
    virtual void ReplyDropped(const std::string& host, long long capBytes) {
        (void)host;
        (void)capBytes;
    }
};

// The watch of the session's requests (null: none).
void SetServerWaitWatch(CKestroServer& server, IServerWaitWatch* watch);
IServerWaitWatch* GetServerWaitWatch(const CKestroServer& server);
// Turning the switch off forgets the hosts given up on.
void SkipHostsAfterCancel(CKestroServer& server, bool on);
bool SkipsHostsAfterCancel(const CKestroServer& server);
// Forgets the hosts given up on (the switch stays as it is).
void ForgetCancelledHosts(CKestroServer& server);
// A host whose request the user cancelled (the splash's Cancel, the waiting
// box's) and that has not answered a request since, whatever the skip
// switch: what the program asks on its own (the quote hub's polls) leaves it
// alone meanwhile. A request the user makes still goes, and any answer of
// the host ends the wait.
bool AwaitsAnswerAfterCancel(const CKestroServer& server, const std::string& host);
// The stop of every wait (see above); safe from any thread.
enum class ServerStop { None, Refuse, ShortWaits };
constexpr long kStopWaitMs = 2000;
void StopServerWaits();
void EaseServerStop();
ServerStop GetServerStop();
// For tests: back to no stop.
void ResetServerStop();

// The host and port of a URL (never its path, query or user part).
std::string HostOfUrl(const std::string& url);

// "<host> sent a reply of more than N MB" (bytes under one megabyte).
std::string ReplyCapText(const std::string& host, long long capBytes);

// For the session's own request code: sends one request through `send`
// (with `options`, their wait watched when no wait hook is set) unless its
// host was given up on; `where` is its URL or host.
pv::net::HttpResult SendWatched(const CKestroServer& server, const std::string& where, pv::net::HttpOptions options,
                                const std::function<pv::net::HttpResult(const pv::net::HttpOptions&)>& send);
// The session goes: its wait state with it.
void ForgetServerWaitState(const CKestroServer* server);
