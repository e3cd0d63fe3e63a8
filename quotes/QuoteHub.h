#pragma once
// The quote hub: the one place where live quotes exist. A hidden message
// target that keeps one RTQUOTE per watched symbol, takes subscriptions of
// the quote windows by message, takes updates from one source (the quote
// feed client over local sockets, or polling of the data server) and posts
// the changes to the subscribed windows.
//
// Threads: every handler, the timer and delivery run on the thread that owns
// the windows (the hub's loop). Only the level-1 connection is read by a
// worker thread, which queues lines and posts WM_FEED_LINES; records are
// written only by the hub on the window thread, so a window reading a record
// on that thread never meets a half-written one.
#include "quotes/FeedLines.h"
#include "quotes/FeedSocket.h"
#include "quotes/QuoteRecords.h"
#include "quotes/ServerQuoteList.h"
#include "quotes/TickerData.h"

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CResultSet;

// The state of the feed connections, for the user: posted to the owner frame
// as WM_FEED_STATE (wParam the state) when it changes. A dropped connection
// is not reopened, so Dropped is the last state.
enum class FeedLink { None, Waiting, Connected, ServerLost, Dropped };
// The text that tells the user ("" for None).
const char* FeedLinkText(FeedLink link);

// One fired server alarm; the hub keeps it until it is destroyed.
struct ALARM_EVENT {
    char symbol[16] = {};
    char description[128] = {};
    int32_t reserved = 0;
    int32_t alarmId = 0;
    int32_t direction = 0;  // 1 above, 2 below, 0 unknown
    RTQUOTE* quote = nullptr;
    int32_t timeValid = 1;
    std::time_t time = 0;
    float last = 0;
    float lastClose = 0;
    float volume = 0;
};

// A category of the feed's news configuration and its codes.
struct CDTNNewsCode {
    std::string description;
    std::string code;
    int major = 0;
    std::vector<std::unique_ptr<CDTNNewsCode>> subCodes;
};
struct CDTNNewsCat {
    std::string name;
    std::vector<std::unique_ptr<CDTNNewsCode>> codes;
};

// What the hub needs of the program around it; the application fills it.
struct QuoteHubServices {
    // Runs a call on the data server (null: no result set).
    std::function<std::unique_ptr<CResultSet>(const std::string& call)> query;
    // [Alarm Notify] "Alarms Enabled".
    std::function<bool()> alarmsEnabled;
    // Whether alarms of a kind are switched on.
    std::function<bool(int alarmId)> isAlarmEnabled;
    // Hands the alarm kinds to the settings object.
    std::function<void(const CResultSet&)> loadAlarmNotify;
    // The session's workstation id.
    std::function<int()> workstationId;
    // The server's trading dates, newest first (YYYYMMDD).
    std::function<std::vector<std::uint32_t>()> tradeDates;
    // The symbol as the feed writes it.
    std::function<std::string(const std::string&)> feedSymbol;
    // A message box with the exclamation icon.
    std::function<void(const std::string&)> showMessage;
    // A line for the message log (what the feed sent that could not be read).
    std::function<void(const std::string&)> logLine;
    // The port of "AdminPort", "Level1Port" or "LookupPort" from the feed
    // client's start-up settings; empty when it has none.
    std::function<std::string(const std::string& name)> feedPortSetting;
    // The feed client program (a command name or path, no shell) and the
    // product id it takes; an empty program starts nothing (the feed client
    // is run by the user).
    std::string feedProgram;
    std::string feedProduct;
    // The clock (seconds); tests move it.
    std::function<std::time_t()> now;
    // Whether the data server is left alone: the user cancelled a request
    // of it and it has not answered since. The tick's polls wait meanwhile
    // (null: they never wait).
    std::function<bool()> serverHeld;
};

// A server alarm of a watched symbol, for the quote monitors that hold it
// (the monitor alerts window and the monitors' alarm records).
struct MONITOR_ALARM {
    int alarmId = 0;
    std::string symbol;
    RTQUOTE* quote = nullptr; // the hub's record of the symbol
    int direction = 0;        // 1 above or limit, 2 below or stop, 0 other
    std::string text;
    std::time_t time = 0;
};

class CQuoteFactoryWnd : public pv::MessageTarget {
public:
    static constexpr int kTimerId = 1;
    static constexpr int kControlId = 125;

    CQuoteFactoryWnd(QuoteHubServices services, pv::EventLoop* loop = nullptr);
    ~CQuoteFactoryWnd() override;

    // Chosen before Create: the server-polling flag (cleared in end-of-day
    // mode), the feed mode flag and the owner frame.
    int m_serverPolling = 1;
    std::atomic<int> m_feedMode{0};
    pv::HWND m_ownerFrame = nullptr;
    // Set by the main frame when it makes them (may stay null).
    pv::HWND m_alertsBoard = nullptr;
    // The quote monitors' side of the server alarms: set by the main frame
    // while it has a monitor bar and a monitor alerts window.
    std::function<void(const MONITOR_ALARM&)> m_monitorAlarms;
    pv::HWND m_batchWnd = nullptr;
    std::vector<std::string> m_batchSymbols;
    int m_bidAskTicker = 0;
    int m_pollInterval = 60;
    std::time_t m_lastPoll = 0;
    // The tick's polls wait for the data server to answer after a Cancel
    // (QuoteHubServices::serverHeld); told once in the message log.
    bool m_pollHeld = false;
    static const char* const kTextPollHeld;

    // Creation (the window's WM_CREATE): announces the hub or starts the
    // feed client and the admin connection. Returns 0.
    int Create();
    // The session logged off: polling of the data server stops and the hub
    // sends it nothing more (its records and subscriptions stay, new ones
    // wait). After a new logon, ResumeServerPolling sends every subscribed
    // symbol again and polls as at the start.
    void PauseServerPolling();
    void ResumeServerPolling();
    bool m_pollingPaused = false;

    pv::LRESULT WndProc(pv::UINT message, pv::WPARAM wParam, pv::LPARAM lParam) override;

    // Batches of subscriptions (server polling).
    void BeginWindowBatch(pv::HWND hwnd);
    void EndWindowBatch(int listNumber);
    void EndBatch(int listNumber);

    // Server polling.
    int StartServerPolling();
    int PollQuotes(int refresh);
    int PollAlarms(int refresh, int kind);
    int ResendAllSymbols();
    ServerQuoteList& GetServerList() { return m_serverList; }

    // Feed lookups.
    int RequestHeadlines(const std::string& text, pv::HWND target, int bySymbol);
    int RequestStory(const std::string& first, const std::string& second, pv::HWND target);
    int SetNewsTape(pv::HWND target, int on);
    int CancelLookups(int kind, pv::HWND target);
    int RequestIntradayHistory(const std::string& symbol, int period, int days, pv::HWND target);
    const std::vector<std::unique_ptr<CDTNNewsCat>>& NewsCategories() const { return m_newsCats; }

    // Feed connections.
    int GetFeedPort(const std::string& name) const;
    void StartFeedConnections();
    // The switch to connected (an admin line said so).
    void SwitchToConnected();
    CDTNSocket* Level1() const {
        if (CDTNSocket* attached = m_level1.load()) return attached;
        return m_feedWorker && m_feedWorker->connected ? m_feedWorker->level1.get() : nullptr;
    }
    CDTNSocket* Lookup() const { return m_lookup.get(); }
    FeedLink GetFeedLink() const { return m_feedLink; }
    bool WorkerRunning() const { return m_worker.joinable(); }
    // Puts connections in place without sockets or a worker (tests feed them
    // bytes with CDTNSocket::Receive).
    void AttachConnections(std::unique_ptr<CDTNSocket> level1, std::unique_ptr<CDTNSocket> lookup);

    // Inspection.
    int FindClient(pv::HWND hwnd) const;
    int GetClientTickerFlag(int slot) const;
    std::size_t ClientCount() const { return m_clients.size(); }
    const RTQUOTE* FindQuote(std::string_view symbol) const;
    std::size_t WatchedCount() const { return m_symbols.size(); }
    std::size_t PendingCount() const { return m_pending.size(); }
    bool IsImmediate(std::string_view symbol) const;
    const std::vector<std::unique_ptr<ALARM_EVENT>>& AlarmEvents() const { return m_alarmEvents; }
    // The alarm kinds of the server ("lookup('Alarms')"), null until fetched.
    const CResultSet* AlarmKinds() const { return m_alarmKinds.get(); }
    const FeedFieldPositions& FieldPositions() const { return m_fieldPos; }

    // The one-second pass (also run by the timer).
    void NotifyPending();
    void OnTick();
    // Level-1 lines that could not be read are counted where they are read
    // and logged from the one-second pass, at most once a minute.
    static constexpr int kBadLinesReportSeconds = 60;
    static const char* const kTextBadFeedLines;
    // One level-1 line applied as the connection's lines are (tests,
    // benchmarks).
    void HandleLevel1Line(std::string_view line);

private:
    struct Reference {
        std::string symbol;
        std::unique_ptr<RTQUOTE> quote;
        std::vector<int> subscribers;  // client slots, no duplicates
        bool pending = false;
        bool immediate = false;
        bool released = false;
    };
    struct Client {
        pv::HWND hwnd = nullptr;
        std::unordered_set<std::string> keys;
        int ticker = 0;
        int free = 0;
    };
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    using SymbolMap = std::unordered_map<std::string, std::unique_ptr<Reference>, Hash, std::equal_to<>>;

    pv::LRESULT OnSubscribe(pv::HWND hwnd, QUOTE_REQUEST* request);
    pv::LRESULT OnUnsubscribe(pv::HWND hwnd, const char* symbol);
    pv::LRESULT OnUnsubscribeAll(pv::HWND hwnd, pv::LPARAM flag);
    pv::LRESULT OnGetQuote(QUOTE_REQUEST* request);
    int Register(pv::HWND hwnd);
    void Unregister(pv::HWND hwnd);
    void Release(SymbolMap::iterator it, std::vector<std::string>* collect);
    void Deliver(Reference& ref, int tradeSize);
    void PostToSubscribers(Reference& ref, int tradeSize, std::vector<int>* touched);
    void OnShutdown();
    void OnAdminLines();
    void OnLevel1Lines();
    void OnLookupReply();
    void ApplyFeedLine(std::string_view line);
    void SendTicker(const Reference& ref, const FEED_APPLIED& applied, int slot);
    void HandleNewsConfig(const LOOKUP_REQUEST& request);
    bool SendLookup(std::string text, int kind, pv::HWND target);
    void ApplyPollRow(const CResultSet& rs, int row, int refresh, const std::vector<std::uint32_t>& dates);
    void HandleAlarmRows(const CResultSet& rs, int kind);
    void AddServerSymbol(const std::string& symbol);
    void AddServerSymbols(const std::vector<std::string>& symbols);
    void RemoveServerSymbol(const std::string& symbol);
    void RemoveServerSymbols(const std::vector<std::string>& symbols);
    void FinishBatch(std::vector<std::string>& symbols, int listNumber);
    void StopWorker();
    void SetFeedLink(FeedLink link);
    std::time_t Now() const;
    bool AlarmsEnabled() const;

    QuoteHubServices m_services;
    ServerQuoteList m_serverList;
    int m_fieldsSelected = 0;
    void ReportBadFeedLines();
    std::uint64_t m_badLinesReported = 0;
    std::time_t m_badLinesReportedAt = 0;
    int m_adminConnected = 0;
    int m_unwatchAll = 0;
    bool m_pollingStarted = false;
    bool m_noMorePosts = false;
    // The server's list of polled symbols takes changes (polling, not paused,
    // not shut down).
    bool ServerListLive() const {
        return m_serverPolling && !m_feedMode && !m_noMorePosts && !m_pollingPaused;
    }
    bool m_windowBatch = false;
    pv::HWND m_windowBatchWnd = nullptr;
    std::vector<std::string> m_windowBatchSymbols;
    std::vector<std::string> m_waitingSymbols;
    SymbolMap m_symbols;
    std::vector<Client> m_clients;
    std::vector<std::unique_ptr<Reference>> m_released;   // deleted by the next tick
    std::vector<std::unique_ptr<Reference>> m_releasing;  // and then the one after
    std::vector<std::string> m_pending;
    std::unordered_set<std::string> m_pendingKeys;
    pv::HWND m_tickerWnd = nullptr;
    std::vector<std::pair<pv::HWND, std::string>> m_windowSymbols;
    std::vector<std::unique_ptr<ALARM_EVENT>> m_alarmEvents;
    std::unique_ptr<CResultSet> m_alarmKinds;
    FeedFieldPositions m_fieldPos;
    std::unique_ptr<CDTNSocket> m_admin;
    std::unique_ptr<CDTNSocket> m_level1Owner; // attached without a worker (tests)
    std::atomic<CDTNSocket*> m_level1{nullptr};
    std::unique_ptr<CDTNSocket> m_lookup;
    // What the hub and its worker share: the worker keeps it (and the
    // level-1 connection in it) until it ends, so the hub goes without
    // waiting for a worker that has not been given a processor yet.
    struct FeedWorker {
        std::unique_ptr<CDTNSocket> level1;
        std::atomic<bool> connected{false};
        std::atomic<bool> stop{false};
        std::mutex lock;
        std::string message; // a failure of the worker, shown by the hub
    };
    std::shared_ptr<FeedWorker> m_feedWorker;
    std::thread m_worker;
    pv::HWND m_newsTape = nullptr;
    int m_newsOn = 0;
    std::vector<std::unique_ptr<CDTNNewsCat>> m_newsCats;
    pid_t m_feedClient = -1;
    FeedLink m_feedLink = FeedLink::None;
};

// The running hub (set by Create, cleared by the destructor).
extern CQuoteFactoryWnd* g_pQuoteFactory;

// Starts the feed client: `program` looked up on the search path and run
// directly (no shell) with "-product <product> -version 3.0.0.0
// -autoconnect". Returns the process id, or -1 when it could not start.
pid_t LaunchFeedClient(const std::string& program, const std::string& product);

// The history request line and its bar length for a chart period.
struct HISTORY_PERIOD {
    int seconds;
    int maxBars;
};
HISTORY_PERIOD HistoryPeriod(int period);
