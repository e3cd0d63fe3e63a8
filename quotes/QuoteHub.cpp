// The quote hub: clients, subscriptions, delivery, the one-second pass and
// the feed connections.
#include "quotes/QuoteHub.h"

#include "platform/base/Symbols.h"
#include "quotes/NewsItems.h"

#include "server/ResultSet.h"

#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>

#include "server/SessionText.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// POSIX leaves this declaration to the program; through it the feed client inherits this process's
// environment.
extern char** environ;

// Set by Create and cleared by the destructor of the hub it points to; it owns nothing.
CQuoteFactoryWnd* g_pQuoteFactory = nullptr;

namespace {

using session_text::EqualNoCase;

constexpr const char* kLaunchFailure =
    "Unable to launch IQConnect.exe.  The IQFeed Client must be installed to connect to the DTN IQFeed.";
// OnLevel1Lines sends this once. The columns are not assumed from this order: m_fieldPos takes
// them from the names lines that arrive among the "S" lines.
constexpr const char* kSelectFields =
    "S,SELECT UPDATE FIELDS,Last,Total Volume,Incremental Volume,High,Low,Bid,Ask,Bid Size,Ask Size,Last Trade "
    "Time,Open,Close\r\n";
// The most lines OnLevel1Lines handles in one message, so a busy feed does not hold up the
// window's other messages.
constexpr int kLinesPerPass = 500;

// The symbol of a request: 1 to 15 characters within its 16-byte field.
bool RequestSymbol(const QUOTE_REQUEST* request, std::string& symbol) {
    if (!request) return false;
    // The field may come without a terminator. The bounded length then is 16, which the next test
    // refuses along with an empty symbol.
    const std::size_t n = strnlen(request->symbol, sizeof request->symbol);
    if (n == 0 || n >= sizeof request->symbol) return false;
    symbol.assign(request->symbol, n);
    // Nothing that fails the symbol rule reaches the feed or the server.
    return pv::IsValidSymbol(symbol);
}

} // namespace

// Starts the feed client and returns its process id, or -1 for an empty program name or a failed
// start. The call does not wait for the client; the destructor collects its exit status if it has
// ended by then.
pid_t LaunchFeedClient(const std::string& program, const std::string& product) {
    if (program.empty()) return -1;
    std::vector<std::string> args = {program, "-product", product, "-version", "3.0.0.0", "-autoconnect"};
    // These pointers refer into the strings of args, so args must not change or go away before the
    // spawn call. The list ends with a null pointer, as the call requires.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawnp returns an error number instead of -1, so anything but 0 is a failure. A
    // program name without a slash is searched for in PATH.
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

// The seconds of one bar and the most bars to ask for. Period 5 gives 900-second bars and at most
// 260 of them; a period without a case gets 60 seconds and 780 bars.
HISTORY_PERIOD HistoryPeriod(int period) {
    switch (period) {
    case 4: return {300, 390};
    case 5: return {900, 260};
    case 6: return {3600, 140};
    default: return {60, 780};
    }
}

CQuoteFactoryWnd::CQuoteFactoryWnd(QuoteHubServices services, pv::EventLoop* loop)
    : pv::MessageTarget(loop), m_services(std::move(services)) {
    m_serverList.SetQuery(m_services.query);
    m_symbols.reserve(5003);
}

// The target goes first, so that what the worker still posts finds no window. Only then are the
// alarm records set aside and the connections let go.
CQuoteFactoryWnd::~CQuoteFactoryWnd() {
    DestroyTarget();
    // Alarm records posted to the alerts board may still wait in the queue
    // (the program stopping, the hub made again): they stay readable until the
    // program ends, without the quotes that go with this hub.
    static std::vector<std::unique_ptr<ALARM_EVENT>> s_retiredAlarms;
    for (auto& event : m_alarmEvents) {
        event->quote = nullptr;
        s_retiredAlarms.push_back(std::move(event));
    }
    StopWorker();
    // Their readers end by themselves: the close does not wait for them.
    CDTNSocket::Release(std::move(m_admin));
    CDTNSocket::Release(std::move(m_lookup));
    // Collects the client's exit status if it has already ended. WNOHANG keeps the close from
    // waiting for one that still runs, and nothing here stops it.
    if (m_feedClient > 0) ::waitpid(m_feedClient, nullptr, WNOHANG);
    // Another hub may have put itself here in the meantime, and its pointer must stay.
    if (g_pQuoteFactory == this) g_pQuoteFactory = nullptr;
}

std::time_t CQuoteFactoryWnd::Now() const { return m_services.now ? m_services.now() : std::time(nullptr); }

bool CQuoteFactoryWnd::AlarmsEnabled() const { return m_services.alarmsEnabled && m_services.alarmsEnabled(); }

// Starts the source that the mode flags select. In feed mode only the admin connection is made
// here; the level-1 and lookup connections follow when an admin line reports the feed as
// connected. In server polling the owner is told at once that the hub is ready. With neither flag
// set nothing is started.
int CQuoteFactoryWnd::Create() {
    g_pQuoteFactory = this;
    if (m_feedMode) {
        m_fieldPos.Reset();
        m_admin = std::make_unique<CDTNSocket>(CDTNSocket::Mode::Admin);
        m_admin->SetNotifyWnd(GetSafeHwnd());
        if (!m_services.feedProgram.empty()) {
            m_feedClient = LaunchFeedClient(m_services.feedProgram, m_services.feedProduct);
            if (m_feedClient < 0 && m_services.showMessage) m_services.showMessage(kLaunchFailure);
        }
        m_adminConnected = m_admin->Connect(GetFeedPort("AdminPort")) ? 1 : 0;
        m_feedLink = FeedLink::Waiting;
        if (m_adminConnected) m_admin->StartReader();
        // Drives OnTick once a second. This branch is for feed mode only; the polling branch below
        // starts no timer.
        pv::SetTimer(GetSafeHwnd(), kTimerId, 1000);
    } else if (m_serverPolling) {
        if (m_ownerFrame) pv::PostMessage(m_ownerFrame, WM_FEED_READY, reinterpret_cast<pv::WPARAM>(GetSafeHwnd()), 0);
    }
    return 0;
}

// A configured port wins over the built-in one, and text that is no number gives 0 through atoi.
// The names are compared without case, so "Level1Port" finds the "level1port" default; an unknown
// name gives 0.
int CQuoteFactoryWnd::GetFeedPort(const std::string& name) const {
    std::string text = m_services.feedPortSetting ? m_services.feedPortSetting(name) : std::string();
    if (!text.empty()) return std::atoi(text.c_str());
    if (EqualNoCase(name, "level1port")) return 5009;
    if (EqualNoCase(name, "lookupport")) return 9100;
    if (EqualNoCase(name, "adminport")) return 9300;
    return 0;
}

// Dispatches by message number. For the client messages wParam is the client's window, and lParam
// is a request, a symbol's text or a flag depending on the message. For the timer wParam is the
// timer's id, so the window cast from it has no meaning there.
pv::LRESULT CQuoteFactoryWnd::WndProc(pv::UINT message, pv::WPARAM wParam, pv::LPARAM lParam) {
    const auto hwnd = reinterpret_cast<pv::HWND>(wParam);
    switch (message) {
    case WM_QF_SUBSCRIBE: return OnSubscribe(hwnd, reinterpret_cast<QUOTE_REQUEST*>(lParam));
    case WM_QF_UNSUBSCRIBE: return OnUnsubscribe(hwnd, reinterpret_cast<const char*>(lParam));
    case WM_QF_GETQUOTE:
    case WM_QF_COPYQUOTE: return OnGetQuote(reinterpret_cast<QUOTE_REQUEST*>(lParam));
    case WM_QF_UNSUBSCRIBE_ALL: return OnUnsubscribeAll(hwnd, lParam);
    case WM_QF_ADDNEWSCLIENT: return hwnd ? 0 : -1;
    case WM_QF_REMOVENEWSCLIENT: return 0;
    case WM_QF_SETSYMBOL: {
        auto* request = reinterpret_cast<QUOTE_REQUEST*>(lParam);
        std::string symbol;
        if (!hwnd || !RequestSymbol(request, symbol)) return -1;
        // One entry per window, overwritten by a later symbol. The entry is also the mark that
        // WM_QF_CLEARSYMBOL looks for: a window without one is not unregistered by that message.
        auto it = std::find_if(m_windowSymbols.begin(), m_windowSymbols.end(),
                               [&](const auto& e) { return e.first == hwnd; });
        if (it != m_windowSymbols.end())
            it->second = symbol;
        else
            m_windowSymbols.emplace_back(hwnd, symbol);
        OnSubscribe(hwnd, request);
        return 0;
    }
    case WM_QF_CLEARSYMBOL: {
        auto it = std::find_if(m_windowSymbols.begin(), m_windowSymbols.end(),
                               [&](const auto& e) { return e.first == hwnd; });
        if (it != m_windowSymbols.end()) {
            m_windowSymbols.erase(it);
            Unregister(hwnd);
        }
        return 0;
    }
    case WM_QF_GETMAKERS:
    case WM_QF_GETMAKERS + 1:
    case WM_QF_GETMAKERS + 2:
    case WM_QF_CLEARTABLE:
    case WM_QF_GETEXCHANGES: return -1;
    case WM_QF_SHUTDOWN: OnShutdown(); return 0;
    case WM_QF_REGISTER: return hwnd ? Register(hwnd) : -1;
    case WM_QF_UNREGISTER: Unregister(hwnd); return 0;
    case WM_QF_SETTICKERFLAG: {
        const int slot = FindClient(hwnd);
        if (slot >= 0) m_clients[static_cast<std::size_t>(slot)].ticker = lParam ? 1 : 0;
        return 0;
    }
    case WM_QF_SETTICKER: m_tickerWnd = hwnd; return 0;
    case WM_QF_STOP: return 0;
    case WM_FEED_LINES: OnLevel1Lines(); return 0;
    case WM_FEED_ADMIN: OnAdminLines(); return 0;
    case WM_FEED_LOOKUP: OnLookupReply(); return 0;
    case pv::WM_TIMER:
        if (wParam == kTimerId) OnTick();
        return 0;
    default: return 0;
    }
}

// ---- clients and subscriptions ----

int CQuoteFactoryWnd::FindClient(pv::HWND hwnd) const {
    // Free slots hold a null window, so without this test a null handle would match the first free
    // slot.
    if (!hwnd) return -1;
    for (std::size_t i = 0; i < m_clients.size(); ++i)
        if (m_clients[i].hwnd == hwnd) return static_cast<int>(i);
    return -1;
}

int CQuoteFactoryWnd::GetClientTickerFlag(int slot) const {
    if (slot < 0 || slot >= static_cast<int>(m_clients.size())) return 0;
    return m_clients[static_cast<std::size_t>(slot)].ticker;
}

// Gives the window a slot and returns its index; a window that is already registered keeps the
// slot it has. Subscriber lists store these indexes, so entries are freed and reused but not
// erased: erasing one would shift the later clients onto other windows' subscriptions.
int CQuoteFactoryWnd::Register(pv::HWND hwnd) {
    const int existing = FindClient(hwnd);
    if (existing >= 0) return existing;
    for (std::size_t i = 0; i < m_clients.size(); ++i) {
        Client& c = m_clients[i];
        if (c.free && !c.hwnd) {
            c.free = 0;
            c.hwnd = hwnd;
            c.ticker = 0;
            c.keys.clear();
            return static_cast<int>(i);
        }
    }
    m_clients.push_back(Client{hwnd, {}, 0, 0});
    return static_cast<int>(m_clients.size() - 1);
}

// Subscriptions go first, while the window can still be found by its handle. An index left behind
// in a subscriber list would deliver those quotes to the next window that gets the slot.
void CQuoteFactoryWnd::Unregister(pv::HWND hwnd) {
    if (!hwnd) return;
    OnUnsubscribeAll(hwnd, 0);
    for (Client& c : m_clients)
        if (c.hwnd == hwnd) {
            c.hwnd = nullptr;
            c.free = 1;
            c.ticker = 0;
            c.keys.clear();
        }
}

// Finds or creates the symbol's reference, then adds the window to its subscribers. On success
// request->quote points at the hub's own record, which the caller may read but does not own. A bad
// request, or a new symbol when there is no source, gives -1 before the window is registered.
pv::LRESULT CQuoteFactoryWnd::OnSubscribe(pv::HWND hwnd, QUOTE_REQUEST* request) {
    std::string key;
    if (!hwnd || !RequestSymbol(request, key)) return -1;
    // Only the first subscriber of a symbol goes through the creation below; later ones share its
    // record and cause no new request to the feed or the server.
    auto it = m_symbols.find(key);
    if (it == m_symbols.end()) {
        if (m_feedMode) {
            auto ref = std::make_unique<Reference>();
            ref->symbol = key;
            ref->quote = std::make_unique<RTQUOTE>();
            std::memset(ref->quote.get(), 0, sizeof(RTQUOTE));
            CopySymbolField(ref->quote->symbol, sizeof ref->quote->symbol, key);
            it = m_symbols.emplace(key, std::move(ref)).first;
            if (CDTNSocket* level1 = Level1()) {
                level1->Watch(key);
                level1->Send("w" + key + "\n");
            }
        } else if (m_serverPolling) {
            auto ref = std::make_unique<Reference>();
            ref->symbol = key;
            ref->quote = std::make_unique<RTQUOTE>();
            std::memset(ref->quote.get(), 0, sizeof(RTQUOTE));
            it = m_symbols.emplace(key, std::move(ref)).first;
            // A new symbol goes one of four ways: into the general batch, into the window batch,
            // straight to the server with a poll when polling has started, or into the waiting
            // list until then. The batches spare one server request per symbol while a window
            // opens with many.
            if (m_batchWnd && hwnd == m_batchWnd)
                m_batchSymbols.push_back(key);
            else if (m_windowBatch && hwnd == m_windowBatchWnd)
                m_windowBatchSymbols.push_back(key);
            else if (m_pollingStarted) {
                AddServerSymbol(key);
                PollQuotes(0);
                // Looked up again instead of trusting an iterator from before the poll. If the
                // symbol is gone, the request fails.
                it = m_symbols.find(key);
                if (it == m_symbols.end()) return -1;
            } else
                m_waitingSymbols.push_back(key);
        } else {
            return -1;  // end of day: no source
        }
    }
    Reference& ref = *it->second;
    request->quote = ref.quote.get();
    const int slot = Register(hwnd);
    // The flag belongs to the symbol and not to the window: one immediate request switches the
    // delivery for all its subscribers.
    if (request->type == kQuoteRequestImmediate) ref.immediate = true;
    // A window that subscribes twice is listed once, so it gets one message per change and one
    // unsubscribe removes it.
    if (std::find(ref.subscribers.begin(), ref.subscribers.end(), slot) == ref.subscribers.end())
        ref.subscribers.push_back(slot);
    m_clients[static_cast<std::size_t>(slot)].keys.insert(key);
    return 0;
}

// Ends a symbol that has no subscribers left. The reference leaves the map first, so a new
// subscription to the same symbol builds a fresh one, and the caller's iterator is invalid
// afterwards. With `collect` the symbol is only noted there, for one server request covering many;
// with null it is removed from the server list at once.
void CQuoteFactoryWnd::Release(SymbolMap::iterator it, std::vector<std::string>* collect) {
    std::unique_ptr<Reference> ref = std::move(it->second);
    m_symbols.erase(it);
    // After the shutdown's unwatch-all the feed has been told about every symbol, so no single
    // removals are sent.
    if (m_feedMode && !m_unwatchAll)
        if (CDTNSocket* level1 = Level1()) {
            level1->Send("r" + ref->symbol + "\n");
            level1->Unwatch(ref->symbol);
        }
    ref->released = true;
    // The symbol may still stand in m_pending. Taking it out of the set lets a new subscription
    // queue it again; NotifyPending then meets it twice, posts for the first and skips the second
    // because pending is already false.
    m_pendingKeys.erase(ref->symbol);
    ref->pending = false;
    // The record is zeroed at once; its memory lives until the reference is
    // deleted (two ticks on), so a change posted earlier and still queued
    // points at a zeroed record with an empty symbol, never at freed memory.
    if (ref->quote) std::memset(ref->quote.get(), 0, sizeof(RTQUOTE));
    if (ServerListLive()) {
        if (collect)
            collect->push_back(ref->symbol);
        else
            RemoveServerSymbol(ref->symbol);
    }
    m_released.push_back(std::move(ref));
}

// Removes one symbol of one window, and releases the symbol when nobody is left. The text is read
// up to 16 characters and is not checked against the symbol rule, since a symbol unknown to the
// map simply changes nothing.
pv::LRESULT CQuoteFactoryWnd::OnUnsubscribe(pv::HWND hwnd, const char* text) {
    if (!hwnd || !text) return 0;
    const std::string key(text, strnlen(text, 16));
    if (key.empty()) return 0;
    const int slot = FindClient(hwnd);
    if (slot >= 0) m_clients[static_cast<std::size_t>(slot)].keys.erase(key);
    auto it = m_symbols.find(key);
    if (it == m_symbols.end()) return 0;
    Reference& ref = *it->second;
    if (slot >= 0) ref.subscribers.erase(std::remove(ref.subscribers.begin(), ref.subscribers.end(), slot),
                                         ref.subscribers.end());
    if (ref.subscribers.empty()) Release(it, nullptr);
    return 0;
}

// Drops all of a window's symbols but keeps its slot; Unregister is what frees the slot. Symbols
// left without subscribers are collected and removed from the server list in one request instead
// of one each.
pv::LRESULT CQuoteFactoryWnd::OnUnsubscribeAll(pv::HWND hwnd, pv::LPARAM flag) {
    const int slot = FindClient(hwnd);
    if (slot < 0) return 0;
    std::vector<std::string> collected;
    std::vector<std::string> keys(m_clients[static_cast<std::size_t>(slot)].keys.begin(),
                                  m_clients[static_cast<std::size_t>(slot)].keys.end());
    for (const std::string& key : keys) {
        auto it = m_symbols.find(key);
        if (key.empty() || it == m_symbols.end()) continue;
        Reference& ref = *it->second;
        // Acts on the whole symbol, as the subscribe does: subscribers that remain go back to
        // delivery on the tick.
        if (flag == kQuoteRequestImmediate) ref.immediate = false;
        ref.subscribers.erase(std::remove(ref.subscribers.begin(), ref.subscribers.end(), slot), ref.subscribers.end());
        if (ref.subscribers.empty()) Release(it, &collected);
    }
    m_clients[static_cast<std::size_t>(slot)].keys.clear();
    if (ServerListLive() && !collected.empty()) RemoveServerSymbols(collected);
    return 0;
}

// Copies the record into the caller's own buffer, so request->quote must already be set here,
// while OnSubscribe fills that pointer itself. A symbol nobody subscribed to gives -1.
pv::LRESULT CQuoteFactoryWnd::OnGetQuote(QUOTE_REQUEST* request) {
    std::string key;
    if (!RequestSymbol(request, key) || !request->quote) return -1;
    auto it = m_symbols.find(key);
    if (it == m_symbols.end()) return -1;
    if (it->second->quote) std::memcpy(request->quote, it->second->quote.get(), sizeof(RTQUOTE));
    return 0;
}

// The pointer is the hub's record. It is zeroed when the last subscriber leaves and deleted two
// ticks later, so a caller must not keep it beyond its subscription.
const RTQUOTE* CQuoteFactoryWnd::FindQuote(std::string_view symbol) const {
    auto it = m_symbols.find(symbol);
    return it == m_symbols.end() ? nullptr : it->second->quote.get();
}

bool CQuoteFactoryWnd::IsImmediate(std::string_view symbol) const {
    auto it = m_symbols.find(symbol);
    return it != m_symbols.end() && it->second->immediate;
}

// ---- delivery ----

void CQuoteFactoryWnd::PostToSubscribers(Reference& ref, int tradeSize, std::vector<int>* touched) {
    for (const int slot : ref.subscribers) {
        // Tested for each subscriber, so posting stops as soon as the flag is set.
        if (m_noMorePosts) return;
        if (slot < 0 || slot >= static_cast<int>(m_clients.size())) continue;
        const pv::HWND hwnd = m_clients[static_cast<std::size_t>(slot)].hwnd;
        if (!hwnd) continue;
        // The message carries the live record and not a copy: the receiver sees the values at the
        // time it handles the message, which may be newer than those that caused it. Only the
        // trade size is fixed at posting.
        pv::PostMessage(hwnd, WM_QUOTE_CHANGE, static_cast<pv::WPARAM>(tradeSize),
                        reinterpret_cast<pv::LPARAM>(ref.quote.get()));
        if (touched && std::find(touched->begin(), touched->end(), slot) == touched->end()) touched->push_back(slot);
    }
}

// An immediate symbol is posted now. Any other is marked and queued once, however many changes
// arrive before the tick, and its trade size is then read from the record: three changes within a
// second give one message with the latest values.
void CQuoteFactoryWnd::Deliver(Reference& ref, int tradeSize) {
    if (ref.immediate) {
        ref.pending = false;
        PostToSubscribers(ref, tradeSize, nullptr);
    } else if (!ref.pending) {
        ref.pending = true;
        if (m_pendingKeys.insert(ref.symbol).second) m_pending.push_back(ref.symbol);
    }
}

// Posts the queued changes, then one end message to each window that got any. A window with three
// changed symbols receives three WM_QUOTE_CHANGE and a single WM_QUOTE_BASKET_END, so it can
// redraw once.
void CQuoteFactoryWnd::NotifyPending() {
    std::vector<std::string> keys;
    // The queue is emptied before the posts, so a symbol marked from here on belongs to the next
    // tick.
    keys.swap(m_pending);
    m_pendingKeys.clear();
    std::vector<int> touched;
    for (const std::string& key : keys) {
        if (key.empty()) continue;
        auto it = m_symbols.find(key);
        if (it == m_symbols.end()) continue;
        Reference& ref = *it->second;
        // False for a symbol that turned immediate and was posted since it was queued, or that was
        // met earlier in this list.
        if (!ref.pending) continue;
        if (ref.quote) PostToSubscribers(ref, static_cast<int>(ref.quote->tradeSize), &touched);
        ref.pending = false;
    }
    for (const int slot : touched) {
        if (m_noMorePosts) break;
        const pv::HWND hwnd = m_clients[static_cast<std::size_t>(slot)].hwnd;
        if (hwnd) pv::PostMessage(hwnd, WM_QUOTE_BASKET_END, 0, 0);
    }
}

const char* const CQuoteFactoryWnd::kTextPollHeld =
    "Quote and alarm polling waits for the data server to answer after Cancel";

const char* const CQuoteFactoryWnd::kTextBadFeedLines =
    "Quote feed: lines dropped that could not be read: %llu";

// Runs the deferred work: queued quotes, deletion of released references, the feed's error count
// and, in server polling, the next poll. Pausing or shutdown stops only the poll part here.
void CQuoteFactoryWnd::OnTick() {
    NotifyPending();
    // Two lists give the delay. A reference released between ticks 1 and 2 moves to m_releasing at
    // tick 2 and is deleted at tick 3, by when messages posted before its release have had at
    // least one full interval to be handled.
    m_releasing.clear();
    m_releasing.swap(m_released);
    ReportBadFeedLines();
    if (m_serverPolling && !m_noMorePosts && !m_pollingPaused) {
        const std::time_t now = Now();
        // Zero means never polled, so the first tick polls at once. With an interval of 5 and a
        // last poll at 100, the ticks at 101 to 104 do nothing and the one at 105 polls.
        if (m_lastPoll == 0 || now - m_lastPoll >= m_pollInterval) {
            // Set before the held test, so a held hub asks serverHeld again after a full interval
            // and not on every tick.
            m_lastPoll = now;
            // After a Cancel the server is asked again only once it answered
            // something (the user's own requests still go): a poll of a
            // stalled server would bring the waiting box back every time.
            if (m_services.serverHeld && m_services.serverHeld()) {
                // m_pollHeld limits the log to one line per hold; the next poll that goes through
                // resets it.
                if (!m_pollHeld && m_services.logLine) m_services.logLine(kTextPollHeld);
                m_pollHeld = true;
                return;
            }
            m_pollHeld = false;
            if (AlarmsEnabled()) PollAlarms(0, 0);
            PollQuotes(0);
        }
    }
}

// Logs the lines dropped since the last report, as the socket's count only grows: 12 now with 5
// reported logs 7. Inside the quiet period nothing is marked as reported, so those lines are added
// to the next report.
void CQuoteFactoryWnd::ReportBadFeedLines() {
    const CDTNSocket* level1 = Level1();
    if (!level1 || !m_services.logLine) return;
    const std::uint64_t bad = level1->BadLines();
    if (bad == m_badLinesReported) return;
    const std::time_t now = Now();
    if (m_badLinesReportedAt != 0 && now - m_badLinesReportedAt < kBadLinesReportSeconds) return;
    char text[128];
    std::snprintf(text, sizeof text, kTextBadFeedLines,
                  static_cast<unsigned long long>(bad - m_badLinesReported));
    m_services.logLine(text);
    m_badLinesReported = bad;
    m_badLinesReportedAt = now;
}

// Ends watching at the source, then stops posts, the timer and the worker. m_unwatchAll keeps
// later releases from sending a removal per symbol. The worker is only told to stop; the hub does
// not wait for it.
void CQuoteFactoryWnd::OnShutdown() {
    CDTNSocket* level1 = Level1();
    if (m_feedMode && level1) {
        level1->Send("S,UNWATCH ALL\r\n");
        level1->UnwatchAll();
        m_unwatchAll = 1;
    } else if (m_serverPolling) {
        m_serverList.ReleaseInstance();
    }
    m_noMorePosts = true;
    pv::KillTimer(GetSafeHwnd(), kTimerId);
    if (m_feedWorker) m_feedWorker->stop = true;
}

// ---- batches ----

void CQuoteFactoryWnd::BeginWindowBatch(pv::HWND hwnd) {
    // Until EndWindowBatch, new symbols of this window are collected instead of being sent one by
    // one. There is one such window at a time, and a second call replaces it.
    m_windowBatch = true;
    m_windowBatchWnd = hwnd;
}

// Closes a batch with one poll. A list number of 1 or more merges that list instead of adding the
// collected symbols; otherwise the symbols are added together. They are forgotten in either case,
// also when polling is paused or the feed is in use.
void CQuoteFactoryWnd::FinishBatch(std::vector<std::string>& symbols, int listNumber) {
    if (m_serverPolling && !m_feedMode && !m_pollingPaused) {
        if (listNumber >= 1) {
            m_serverList.EnsureInstance();
            m_serverList.Merge(listNumber);
        } else if (!symbols.empty()) {
            AddServerSymbols(symbols);
        }
        PollQuotes(1);
    }
    symbols.clear();
}

void CQuoteFactoryWnd::EndWindowBatch(int listNumber) {
    // Cleared before the poll in FinishBatch, so a subscription made from here on no longer joins
    // the list being closed.
    m_windowBatch = false;
    m_windowBatchWnd = nullptr;
    FinishBatch(m_windowBatchSymbols, listNumber);
}

void CQuoteFactoryWnd::EndBatch(int listNumber) { FinishBatch(m_batchSymbols, listNumber); }

// ---- the feed ----

void CQuoteFactoryWnd::OnAdminLines() {
    if (!m_admin) return;
    if (const int error = m_admin->TakeError(); error && m_services.showMessage)
        m_services.showMessage(FeedSocketErrorText(error));
    std::string line;
    // Stops at the first line that reports the connection: SwitchToConnected gives the admin
    // socket away, so its remaining lines are not read.
    while (m_admin && m_admin->TakeLine(line)) {
        if (AdminLineConnected(line)) {
            SwitchToConnected();
            break;
        }
    }
}

void CQuoteFactoryWnd::SetFeedLink(FeedLink link) {
    // Dropped is final: no later state replaces it. A repeated state posts nothing, so the owner
    // hears of changes only.
    if (link == m_feedLink || m_feedLink == FeedLink::Dropped) return;
    m_feedLink = link;
    if (m_ownerFrame && !m_noMorePosts) pv::PostMessage(m_ownerFrame, WM_FEED_STATE, static_cast<pv::WPARAM>(link), 0);
}

const char* FeedLinkText(FeedLink link) {
    switch (link) {
    case FeedLink::Waiting: return "Waiting for the quote feed";
    case FeedLink::Connected: return "Quote feed connected";
    case FeedLink::ServerLost: return "Quote feed: server connection lost";
    case FeedLink::Dropped: return "Quote feed connection lost";
    default: return "";
    }
}

// The feed takes over from server polling. The joinable test keeps a second report from starting a
// second worker, and the admin connection is let go because its only task was to report this
// state.
void CQuoteFactoryWnd::SwitchToConnected() {
    m_serverPolling = 0;
    if (!m_worker.joinable()) StartFeedConnections();
    CDTNSocket::Release(std::move(m_admin));
}

// Starts the level-1 connection on its own thread and opens the lookup connection on the calling
// one. The thread captures copies of the handles and a shared pointer to its state, not the hub,
// so it can outlive the hub and take its socket with it.
void CQuoteFactoryWnd::StartFeedConnections() {
    const pv::HWND self = GetSafeHwnd();
    const int port = GetFeedPort("Level1Port");
    const pv::HWND owner = m_ownerFrame;
    // The worker makes the level-1 connection, announces the hub and reads.
    auto worker = std::make_shared<FeedWorker>();
    worker->level1 = std::make_unique<CDTNSocket>(CDTNSocket::Mode::Level1);
    worker->level1->SetNotifyWnd(self);
    worker->level1->SetHeadlinesWanted(m_newsOn != 0);
    m_feedWorker = worker;
    m_worker = std::thread([worker, port, self, owner] {
        pthread_setname_np(pthread_self(), "pv-feed-level1");
        if (worker->stop) return;
        CDTNSocket* level1 = worker->level1.get();
        if (!level1->Connect(port)) {
            // Shown by the hub on the window thread.
            {
                // Stored under the lock and before the post, so the message is in place when
                // OnLevel1Lines takes it.
                std::lock_guard<std::mutex> lock(worker->lock);
                worker->message = "Failed to connect to IQFeed Socket!";
            }
            pv::PostMessage(self, WM_FEED_LINES, 0, 0);
        } else {
            // Set before the owner is told, so the connection already counts as made when
            // WM_FEED_READY is handled.
            worker->connected = true;
            if (owner) pv::PostMessage(owner, WM_FEED_READY, reinterpret_cast<pv::WPARAM>(self), 0);
        }
        // Also runs after a failed connect, where it only waits for the stop flag. The pause after
        // a failed read, 50 ms on a dropped connection and 1 ms otherwise, keeps the loop from
        // spinning.
        while (!worker->stop.load()) {
            // A connection the feed closed is not read again: the worker
            // only waits for its stop flag.
            if (level1->PollReceive(1) < 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(level1->Dropped() ? 50 : 1));
        }
    });
    if (!m_lookup) {
        m_lookup = std::make_unique<CDTNSocket>(CDTNSocket::Mode::Lookup);
        m_lookup->SetNotifyWnd(self);
        if (m_lookup->Connect(GetFeedPort("LookupPort"))) m_lookup->StartReader();
        std::this_thread::yield();
        // Queued before it is sent, so a fast reply cannot arrive before the request it belongs to
        // is known. SendLookup keeps the same order.
        m_lookup->QueueRequest("NCT;\r\n", lookup_kind::kNewsConfig, nullptr);
        m_lookup->Send("NCT;\r\n");
    }
}

// Takes over connections made elsewhere, without a worker. A null argument leaves the present
// connection as it is.
void CQuoteFactoryWnd::AttachConnections(std::unique_ptr<CDTNSocket> level1, std::unique_ptr<CDTNSocket> lookup) {
    if (level1) {
        level1->SetNotifyWnd(GetSafeHwnd());
        level1->SetHeadlinesWanted(m_newsOn != 0);
        m_level1Owner = std::move(level1);
        // m_level1Owner keeps the socket alive; this is only a plain pointer to it, which
        // StopWorker resets before it closes the socket.
        m_level1.store(m_level1Owner.get());
    }
    if (lookup) {
        lookup->SetNotifyWnd(GetSafeHwnd());
        m_lookup = std::move(lookup);
    }
}

void CQuoteFactoryWnd::StopWorker() {
    // The worker ends by itself, and its connection with it; what it posts
    // meanwhile finds no hub (the hub's handle has gone first).
    if (m_feedWorker) {
        m_feedWorker->stop = true;
        m_feedWorker.reset();
    }
    if (m_worker.joinable()) m_worker.detach();
    m_level1.store(nullptr);
    if (m_level1Owner) m_level1Owner->Close();
}

// Shows a message left by the worker, updates the link state, selects the fields on the first pass
// and then handles a limited number of lines.
void CQuoteFactoryWnd::OnLevel1Lines() {
    std::string message;
    if (m_feedWorker) {
        // Swapped out under the lock and shown after it, so the text appears once and the worker
        // is not blocked while the message is up.
        std::lock_guard<std::mutex> lock(m_feedWorker->lock);
        message.swap(m_feedWorker->message);
    }
    if (!message.empty() && m_services.showMessage) m_services.showMessage(message);
    CDTNSocket* level1 = Level1();
    if (!m_feedMode || !level1) return;
    if (m_feedLink == FeedLink::Waiting) SetFeedLink(FeedLink::Connected);
    if (level1->Dropped()) SetFeedLink(FeedLink::Dropped);
    if (!m_fieldsSelected) {
        level1->Send("S,REQUEST ALL UPDATE FIELDNAMES\r\n");
        level1->Send(kSelectFields);
        m_fieldsSelected = 1;
    }
    std::string line;
    for (int n = 0; n < kLinesPerPass; ++n) {
        if (!level1->TakeLine(line)) return;
        HandleLevel1Line(line);
    }
    // Reached only when the limit was used up. With 1200 lines waiting, the passes take 500, 500
    // and 200, and the third returns when the queue is empty.
    pv::PostMessage(GetSafeHwnd(), WM_FEED_LINES, 0, 0);
}

// The first character picks the kind of line: news, quote update or system message. Other lines
// are ignored.
void CQuoteFactoryWnd::HandleLevel1Line(std::string_view line) {
    if (line.empty()) return;
    switch (line[0]) {
    case 'N':
        if (m_newsTape && m_newsOn) {
            // The view need not end in a null character, so the text is copied for the C string.
            // It lives only until this block ends, and a receiver that wants to keep it must copy
            // it.
            const std::string text(line);
            pv::SendMessage(m_newsTape, WM_NEWS_HEADLINE, 0, reinterpret_cast<pv::LPARAM>(text.c_str()));
        }
        break;
    case 'P':
    case 'Q': ApplyFeedLine(line); break;
    case 'S':
        if (m_fieldPos.ApplyNamesLine(line)) break;
        // Losing and regaining the server only switches between Connected and ServerLost. The
        // tests on the present state keep these lines from changing any other state.
        if (line.rfind("S,SERVER DISCONNECTED", 0) == 0 && m_feedLink == FeedLink::Connected)
            SetFeedLink(FeedLink::ServerLost);
        else if (line.rfind("S,SERVER CONNECTED", 0) == 0 && m_feedLink == FeedLink::ServerLost)
            SetFeedLink(FeedLink::Connected);
        break;
    default: break;
    }
}

// Updates the symbol's record from one line and passes the change on. A line that does not parse,
// or one for a symbol nobody subscribed to, is dropped.
void CQuoteFactoryWnd::ApplyFeedLine(std::string_view line) {
    FEED_UPDATE update;
    if (!ParseFeedUpdate(line, m_fieldPos, update)) return;
    auto it = m_symbols.find(update.symbol);
    if (it == m_symbols.end() || !it->second->quote) return;
    Reference& ref = *it->second;
    // Read before delivery changes it. A symbol that was already waiting has its record updated
    // above and needs nothing more until the tick, so it also sends no further ticker item before
    // then.
    const bool wasPending = ref.pending;
    const FEED_APPLIED applied = ApplyFeedUpdate(update, *ref.quote);
    if (ref.immediate) {
        ref.pending = false;
        for (const int slot : ref.subscribers) {
            if (m_noMorePosts) break;
            if (slot < 0 || slot >= static_cast<int>(m_clients.size())) continue;
            const pv::HWND hwnd = m_clients[static_cast<std::size_t>(slot)].hwnd;
            if (!hwnd) continue;
            pv::PostMessage(hwnd, WM_QUOTE_CHANGE, static_cast<pv::WPARAM>(applied.tradeSize),
                            reinterpret_cast<pv::LPARAM>(ref.quote.get()));
            if (m_tickerWnd && GetClientTickerFlag(slot)) SendTicker(ref, applied, slot);
        }
        return;
    }
    if (wasPending) return;
    Deliver(ref, applied.tradeSize);
    // Trades, and bid/ask changes while the tape shows them.
    if (m_tickerWnd && (applied.tradeSize > 0 || (m_bidAskTicker && ref.quote->bidAskChange)))
        for (const int slot : ref.subscribers)
            if (GetClientTickerFlag(slot)) {
                // The item goes to the one ticker window and not to the subscriber, so the first
                // flagged subscriber is enough.
                SendTicker(ref, applied, slot);
                break;
            }
}

// Sends up to two items for one update: the trade, as kind 0, and the bid/ask change, as kind 1.
// Both use the same local object, so a receiver must copy what it keeps and not the pointer.
void CQuoteFactoryWnd::SendTicker(const Reference& ref, const FEED_APPLIED& applied, int) {
    const RTQUOTE& q = *ref.quote;
    CTickerData data;
    CopySymbolField(data.m_strSymbol, sizeof data.m_strSymbol, ref.symbol);
    data.m_fLast = q.last;
    data.m_fChange = q.change;
    data.m_fTradeSize = static_cast<float>(applied.tradeSize);
    data.m_fBid = q.bid;
    data.m_fAsk = q.ask;
    data.m_fBidSize = q.bidSize;
    data.m_fAskSize = q.askSize;
    data.m_nTick = applied.direction;
    if (applied.tradeSize > 0) {
        data.m_nKind = 0;
        pv::SendMessage(m_tickerWnd, WM_NEWTICKERITEM, 0, reinterpret_cast<pv::LPARAM>(&data));
    }
    if (m_bidAskTicker && q.bidAskChange) {
        data.m_nKind = 1;
        // 1 is up, 2 is down and 0 neither. Up is tested first, so a higher bid with a lower ask
        // counts as up.
        data.m_nTick = (q.bidUp || q.askUp) ? 1 : ((q.bidDown || q.askDown) ? 2 : 0);
        data.m_nQuoteChange = q.bidAskChange;
        pv::SendMessage(m_tickerWnd, WM_NEWTICKERITEM, 1, reinterpret_cast<pv::LPARAM>(&data));
    }
}

// ---- lookups ----

bool CQuoteFactoryWnd::SendLookup(std::string text, int kind, pv::HWND target) {
    if (!m_lookup) return false;
    m_lookup->QueueRequest(text, kind, target);
    m_lookup->Send(text);
    return true;
}

int CQuoteFactoryWnd::RequestHeadlines(const std::string& text, pv::HWND target, int bySymbol) {
    // For the text ABC the line is "SNT:ABC::1::100;" with bySymbol set and "NHT:ABC:100:;"
    // without it.
    std::string line = bySymbol ? "SNT:" + text + "::1::100;\r\n" : "NHT:" + text + ":100:;\r\n";
    SendLookup(std::move(line), lookup_kind::kHeadlines, target);
    return 1;
}

int CQuoteFactoryWnd::RequestStory(const std::string& first, const std::string& second, pv::HWND target) {
    SendLookup("NNT:" + first + ":" + second + ":;\r\n", lookup_kind::kStory, target);
    return 1;
}

// Turns live headlines on or off for one window. Turning on first asks for a list of headlines
// through the lookup connection and then lets the live lines follow to the same window. Without a
// lookup connection nothing changes.
int CQuoteFactoryWnd::SetNewsTape(pv::HWND target, int on) {
    if (!m_lookup) return 1;
    CDTNSocket* level1 = Level1();
    if (on) {
        SendLookup("SNT:::1::100;\r\n", lookup_kind::kHeadlines, target);
        m_newsTape = target;
        m_newsOn = 1;
        if (level1) level1->Send("S,NEWSON\r\n");
    } else {
        if (m_newsOn && level1) level1->Send("S,NEWSOFF\r\n");
        m_newsTape = nullptr;
        m_newsOn = 0;
    }
    // Told in both cases, so the socket's filter agrees with m_newsOn; a connection made later
    // takes the same flag when it is set up.
    if (level1) level1->SetHeadlinesWanted(m_newsOn != 0);
    return 1;
}

int CQuoteFactoryWnd::CancelLookups(int kind, pv::HWND target) {
    if (m_lookup) m_lookup->CancelRequests(kind, target);
    return 1;
}

int CQuoteFactoryWnd::RequestIntradayHistory(const std::string& symbol, int period, int days, pv::HWND target) {
    const std::string feed = m_services.feedSymbol ? m_services.feedSymbol(symbol) : symbol;
    const HISTORY_PERIOD p = HistoryPeriod(period);
    char line[160];
    // Period 5 with 0 days for a feed symbol ABC gives
    // "HID,ABC,900,1,260,092900,160000,0,ABC,200": fewer than one day is raised to 1.
    std::snprintf(line, sizeof line, "HID,%s,%d,%d,%d,092900,160000,0,%s,200\r\n", feed.c_str(), p.seconds,
                  days < 1 ? 1 : days, p.maxBars, feed.c_str());
    SendLookup(line, lookup_kind::kHistory, target);
    return 1;
}

// Hands finished requests to the windows that asked. Each request belongs to this loop and goes
// away after its turn, so a receiver must copy what it needs while it handles the message.
void CQuoteFactoryWnd::OnLookupReply() {
    if (!m_lookup) return;
    if (const int error = m_lookup->TakeError(); error && m_services.showMessage)
        m_services.showMessage(FeedSocketErrorText(error));
    if (m_lookup->Dropped()) SetFeedLink(FeedLink::Dropped);
    // A failed request (no reply, or one too long) reaches no window.
    while (auto request = m_lookup->TakeCompletedRequest()) {
        if (request->cancelled || !request->complete) continue;
        switch (request->kind) {
        case lookup_kind::kHeadlines:
        case lookup_kind::kHistory:
            // An empty reply is not announced, so a window cannot take the absence of a message
            // for a failure alone.
            if (!request->lines.empty() && request->target)
                pv::SendMessage(request->target, WM_NEWS_REPLY, 0, reinterpret_cast<pv::LPARAM>(request.get()));
            break;
        case lookup_kind::kStory: {
            if (request->lines.empty()) break;
            std::string text;
            // Joined without a separator: the line breaks in the story are those already in the
            // pieces.
            for (const auto& l : request->lines) text += l;
            // The feed's text is shown as text: escaped, then its line
            // feeds become line breaks.
            if (request->target) {
                request->storyText = StoryTextToHtml(text);
                pv::SendMessage(request->target, WM_NEWS_REPLY, 0, reinterpret_cast<pv::LPARAM>(request.get()));
            }
            break;
        }
        case lookup_kind::kNewsConfig: HandleNewsConfig(*request); break;
        default: break;
        }
    }
}

// Builds the tree of categories, major codes and minor codes from lines in order: each major joins
// the category last seen, and each minor the major last seen. The two raw pointers stay valid
// while the vectors grow, since those hold owning pointers and the objects themselves do not move.
void CQuoteFactoryWnd::HandleNewsConfig(const LOOKUP_REQUEST& request) {
    CDTNNewsCat* category = nullptr;
    CDTNNewsCode* major = nullptr;
    std::vector<std::string> fields;
    for (const std::string& line : request.lines) {
        SplitCommaFields(line, fields);
        if (fields.empty()) continue;
        auto makeCode = [&](int isMajor) {
            auto code = std::make_unique<CDTNNewsCode>();
            code->major = isMajor;
            if (fields.size() > 2) {
                // "minor,DT5,Treasuries, Most Actives,1D,10": the description
                // is every field between the code and the last two, commas
                // and all; a shorter line has it in the third field.
                code->description = fields[2];
                // In the example above there are 6 fields: index 3 passes, as 3 + 2 < 6, and index
                // 4 does not, giving "Treasuries, Most Actives". With 5 fields nothing is added.
                for (std::size_t i = 3; fields.size() > 4 && i + 2 < fields.size(); ++i)
                    code->description += "," + fields[i];
                code->code = fields[1];
            }
            return code;
        };
        if (EqualNoCase(fields[0], "category")) {
            auto cat = std::make_unique<CDTNNewsCat>();
            if (fields.size() > 1) cat->name = fields[1];
            category = cat.get();
            // A new category ends the current major, so a minor line before the next major does
            // not land in the previous category.
            major = nullptr;
            m_newsCats.push_back(std::move(cat));
        } else if (EqualNoCase(fields[0], "major")) {
            auto code = makeCode(1);
            // Taken before the move below, which leaves the owning pointer empty.
            CDTNNewsCode* raw = code.get();
            if (category) {
                category->codes.push_back(std::move(code));
                major = raw;
            } else {
                major = nullptr;  // a major code outside any category is dropped
            }
        } else if (EqualNoCase(fields[0], "minor")) {
            auto code = makeCode(0);
            // A minor code with no major to belong to is dropped.
            if (major) major->subCodes.push_back(std::move(code));
        }
    }
}
