#pragma once
// The server session: the program's only road to its HTTP servers. One
// instance lives in the application object (theApp.m_server). It holds the
// user's credentials, one host per kind of server, the per-host session
// table, the backup-server failover switches, the request time-outs, the code
// tables and the server message log, and runs stored-procedure calls.
//
// Call texts are built with CallBuilder (server/CallBuilder.h) and written
// without the "wp_" prefix. Entry points take the call by reference: on
// return it holds the server's error text when the reply carried one and no
// result set, and is empty otherwise.
//
// Everything runs on the user-interface thread and blocks it for the request;
// only m_msgLog is shared with another thread.
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Messages.h"
#include "server/DownloadProgress.h"
#include "platform/net/HttpClient.h"
#include "server/IQMsgList.h"
#include "server/ResultSet.h"
#include "server/ServerPrompt.h"

// Server kinds.
enum : int {
    kServerData = 0,
    kServerLogon = 12,
    kServerHeadline = 14,
    kServerData19 = 19,
    kServerNews = 20,
    kServerEdgar = 21,
    kServerInterval = 23,
};

// Posted (no parameters) to the main window when the session moves to the
// backup host and back.
constexpr pv::UINT WM_SERVER_SWITCHED = pv::WM_APP + 9;

// One code of a code table (get_codes), indexed by its code in m_codes.
struct CODE_ENTRY {
    int code = 0;
    int count = 0;  // shown by the news views when positive; never filled here
    int value = 0;  // column 1 (C atoi)
    int table = 0;  // the code table that delivered the entry
    std::string text;   // column 2
    std::string text2;  // column 3
};

class CKestroServer {
public:
    CKestroServer();
    virtual ~CKestroServer();

    CKestroServer(const CKestroServer&) = delete;
    CKestroServer& operator=(const CKestroServer&) = delete;

    // ----- entry points -----
    // Result set 0 of the reply (caller owns it) or null. Refused (null, call
    // unchanged) while m_disabled is set; `kind` picks host and server value.
    CResultSet* Query(std::string& call, int kind, int unused = 0);
    // Query, refused (null) while m_connected is 0.
    CResultSet* QueryKind(std::string& call, int kind);
    CResultSet* QueryData(std::string& call, int unused = 0);
    // Sets *out to 0 first in every case, then QueryData.
    CResultSet* QueryDataEx(std::string& call, int* out, int unused = 0);
    // Refused while m_loggedOn or m_connected is 0.
    CResultSet* QueryLogonServer(std::string& call);
    CResultSet* QueryHeadline(std::string& call);
    // Result set 0 of a text-form reply (values may hold line breaks); the
    // call string is always left empty. `server`, when not null, replaces the
    // server value of the kind (not the host).
    CResultSet* QueryMultiline(std::string& call, int kind, const char* server);
    // The number the procedure returned, -1 when the request failed. Refused
    // (-1, nothing sent) while m_connected is 0 or m_disabled is set, or for a
    // call text of 1960 characters or more.
    int Update(std::string& call, int kind);
    int RunUpdate(std::string& call, int kind, const char* server);
    // 0 when the call was sent, whatever the reply; -1 when refused.
    int Execute(std::string call, int kind);
    // Bytes of an attachment kept on the server (row 0 of "attachment_data";
    // a "txt" attachment gets a closing NUL byte); empty when there is none.
    // *size = the byte count. Refused (empty) while m_disabled is set or
    // m_connected is 0.
    std::vector<char> LoadAttachment(const std::string& call, int unused, int* size, int kind, int unused2 = 0);
    std::vector<char> GetAttachment(const std::string& call, int unused, int* size, int kind, int unused2 = 0);
    int IsConnected(int = 0) const { return m_connected ? 1 : 0; }
    int CheckConnected() const { return m_connected ? 0 : -1; }
    int IsLoggedOn() const { return m_connected ? m_loggedOn : 0; }

    // ----- stored-procedure requests -----
    CResultSet* RunQuery(std::string& call, int kind, const char* server);
    // Code table `table` ("get_codes(%d)" on the headline server): stores one
    // CODE_ENTRY per row in m_codes and returns the reply (caller owns it).
    CResultSet* LoadCodeTable(int table);
    // The entry of `code`, or null when the code is outside the table.
    CODE_ENTRY* GetCodeEntry(int code) const;
    void FreeCodeTables();
    // Codes above this are never stored, so a reply cannot make the table huge.
    static constexpr int kMaxCode = 262143;

    // ----- transport -----
    // Reply as lines (line form), appended to *lines. Result: the HTTP status,
    // a transport error number (above 12000), or 0 when no request could be
    // made; 0 and 300 or more are failures (pv::net::IsHttpFailure).
    unsigned HttpGet(const std::string& url, std::vector<std::string>* lines);
    unsigned HttpPost(const std::string& url, const std::string& body, std::vector<std::string>* lines);
    // The whole body as one text (cut at a NUL byte); *text is replaced when
    // the reply succeeded with a body, untouched otherwise.
    unsigned HttpGetText(const std::string& url, std::string* text);
    // The whole body as sent (*body replaced only on success).
    unsigned HttpGetBody(const std::string& url, std::string* body);

    // ----- escaping and replies (see server/Escape.h, server/ResultSet.h) -----
    static std::string EscapeQueryText(const std::string& text);
    static std::string EscapeUrl(const std::string& url);
    static std::string EscapeSql(const std::string& text);
    static std::string EscapeXml(const std::string& text);
    static CResultSet* ParseResultSet(const std::vector<std::string>& lines, int n);
    static CResultSet* ParseResultSetText(std::string* text, int n);
    static std::string GetHeaderValue(const std::string& header, const char* key);
    static std::string GetErrorText(const std::vector<std::string>& lines);

    // ----- logon, logoff and the backup server -----
    // The full logon on m_logonHost: 1 accepted, 401 when the logon request
    // was answered with status 401, -1 on any other failure. *message gets
    // the server's "logon response" text when the reply carried one (or the
    // reason a logon was not sent). keepHosts: the user chose the server, so
    // the host table does not move the logon or the data host.
    int Logon(const std::string& user, const std::string& password, std::string* message, int keepHosts);
    int LogonHttp(const std::string& user, const std::string& password, const std::string& location,
                  std::string* message, int keepHosts, int afterHostChange);
    // The computer's name (at most 15 characters) followed by "(i1397)".
    static std::string LogonLocation();
    // Sends one logout for every live session of the session table, then
    // forgets those sessions. Always -1.
    int Logoff();
    // File > Logoff: Logoff, then the session is logged off (IsLoggedOn 0)
    // and sends nothing more: no call, upload or download, and no logon to a
    // host with the stored credentials, until a new logon is accepted.
    void EndSession();
    bool SessionEnded() const { return m_sessionEnded; }
    // Asks the logon host to mail the password to `email`; *message tells
    // where it goes. 0 after asking; -1 when `ask` is 0 (nothing sent).
    int RequestPassword(std::string email, std::string* message, int ask);
    // Leaves the backup host when the data host accepts a logon again: 1 when
    // the session left it, else 0.
    int ReturnToPrimary();

    // Where the session may send credentials: an https URL, or any URL of a
    // loopback host. Refusals are logged (host only) and counted.
    bool CredentialsAllowed(const std::string& url);
    // Whether a host named by the logon reply's host table may be used: a
    // loopback host, or a host of the logon host's domain or of the allow-list
    // that is reached over https (port 443). Refusals are logged.
    bool HostTableEntryAllowed(const std::string& hostText);
    // The allow-list of hosts the logon reply may name beside the logon
    // host's domain: names or addresses separated by commas, semicolons or
    // blanks; ".example.com" or "*.example.com" allows a whole domain.
    void SetAllowedHosts(const std::string& list);
    // Called with the new logon host when a logon moved it and was accepted
    // there (the program stores it as [Settings] "HTTP Server").
    void SetLogonHostSaver(std::function<void(const std::string&)> saver) { m_saveLogonHost = std::move(saver); }

    // ----- uploads, downloads and attachments -----
    // PUTs `localPath` as `remoteName` to `host` (null: m_dataHost), into the
    // folder `dirMap` (null: "public_user"), or with `query` as the complete
    // query when given. 0 when the server accepted it; -1 otherwise (a missing
    // local file sends nothing).
    int UploadFile(const std::string& localPath, const std::string& remoteName, const char* host,
                   const char* dirMap, const char* query, int unused = 0);
    // Uploads a chart image into the user's public folder of the snapshot
    // host (m_snapshotHost, else m_dataHost); *url gets its public address.
    int PublishFile(const std::string& localPath, const std::string& remoteName, std::string* url);
    // GETs `remotePath` from m_dataHost into `localPath`: read to the end,
    // written to a temporary file in the same folder and renamed over the
    // old file, then stamped with `fileTime` (seconds; 0 leaves the time).
    // 0 when the whole file was written; -1 for a failed, cut, cancelled or
    // short transfer (`expectedSize` >= 0: the size the file list gives), in
    // which case the old file stays as it was.
    int DownloadFile(const std::string& localPath, std::string remotePath, std::time_t fileTime,
                     IDownloadProgress* progress, long long expectedSize = -1);
    // Fetches an attachment (LoadAttachment) and writes it into `folder`
    // under the safe base name of `title`, replacing a file of that name.
    // 1 and *path when written; 0 when there were no bytes or no usable name;
    // -1 when the file could not be written.
    int SaveAttachment(const std::string& call, int kind, const std::string& folder, const std::string& title,
                       std::string* path);

    // ----- work lists and documents -----
    // Told the symbols sent so far and the number to send, before the first
    // batch and after each one; false stops the upload there.
    using BatchProgress = std::function<bool(std::size_t sent, std::size_t total)>;
    // 0 when not connected or stopped by `progress`; else WorkListAddSymbols
    // and 1. The caller's array loses its repeats.
    int AddToWorkList(std::vector<std::string>* symbols, int clearFirst, int listId,
                      const BatchProgress& progress = {});
    // "work_list_clear(id)" when clearFirst, then "work_list_add(id, '~', 'A~B~...')"
    // for every batch of 20 distinct symbols; a text that fails the symbol
    // rule (pv::IsValidSymbol) is never sent. Returns 1, or 0 when
    // `progress` stopped it.
    int WorkListAddSymbols(std::vector<std::string>* symbols, int clearFirst, int listId,
                           const BatchProgress& progress = {});
    int DeleteFromWorkList(std::vector<std::string>* symbols, int listId);
    int WorkListDeleteSymbols(std::vector<std::string>* symbols, int listId);
    // The list's symbols ("Ticker", with ":" and the composite code for codes
    // other than "us"); 1 with a reply, 0 without or for a negative id.
    int GetWorkListSymbols(std::vector<std::string>* symbols, int listId);
    // Fills m_sendToNames and m_sendToIds from the user's lists marked "Send To".
    int LoadSendToLists();
    static constexpr int kWorkListBatch = 20;

    // ----- filter catalogue and list types -----
    int LoadFilterCatalog();
    void GetFilterName(int filterId, std::string* name) const;
    void GetFilterDesc(int filterId, std::string* desc) const;
    int IsFilterHistoryEnabled(int filterId) const;
    int GetFilterCount() const { return static_cast<int>(m_filterNames.size()); }
    int GetFilterBitsetBytes() const;
    int GetServerFilterId(int localNumber) const;
    // The server id of the list type `typeName`; 1 when unknown.
    int LoadListTypes(const char* typeName);
    // Filter ids above this are passed over, so a reply cannot make the
    // catalogue huge.
    static constexpr int kMaxFilterId = 1 << 20;
    static constexpr int kOldFilterSlots = 192;

    // ----- per-host logon and the session table -----
    // Logs `user` on to `host`: 1 and the host's session id, or -1; *message
    // receives the server's "logon response" text when it sent one.
    int LogonHost(const std::string& host, const std::string& user, const std::string& password,
                  std::string* session, std::string* message);
    int SetSession(const std::string& host, const std::string& session);
    // SetSession, after logging out the session the host had (when another).
    int ReplaceSession(const std::string& host, const std::string& session);
    int ClearSession(const std::string& host);
    int GetSession(const std::string& host, std::string* session) const;

    // ----- wiring -----
    // Prompts (backup question, messages, status text); null restores the
    // silent prompt, which answers No.
    void SetPrompt(IServerPrompt* prompt);
    // The window that gets WM_SERVER_SWITCHED when the session switches to the
    // backup host and back (no window: nothing is posted).
    void SetMainWindow(pv::HWND window) { m_mainWnd = window; }
    // Called instead of the post when set (tests).
    void SetSwitchNotify(std::function<void()> notify) { m_switchNotify = std::move(notify); }
    // The HTTP client (tests give a recording one); null restores libcurl's.
    void SetHttpClient(pv::net::HttpClient* client);
    // Called about every 50 ms while a request waits for its server: the
    // program lets the window that shows repaint there and answers false when
    // the user pressed its Cancel button, which ends the request with
    // pv::net::kErrorCancelled. Null: requests simply wait.
    void SetWaitHook(std::function<bool()> hook) { m_waitHook = std::move(hook); }
    const std::function<bool()>& GetWaitHook() const { return m_waitHook; }
    // What the last failed request met, for messages: "<host>: <transport
    // reason>", "<host> answered HTTP <status>", a reply over the size cap,
    // or "cancelled". Never holds a URL.
    const std::string& LastFailure() const { return m_lastFailure; }
    // Failed requests so far (a caller compares counts around a step).
    unsigned FailureCount() const { return m_failureCount; }
    // The clock of m_backupSince (tests give a fake one).
    void SetClock(std::function<std::time_t()> clock) { m_clock = std::move(clock); }

    // Host of server kind `kind` and its server value; `counts` tells whether
    // a failure counts toward the backup question. Empty host: not sent.
    std::string HostForKind(int kind, std::string* server, bool* counts) const;
    // Request time-out in milliseconds (0: none set).
    long TimeoutMs() const;
    // "http://" in front of a host that does not contain "http" (any case).
    static std::string HostUrl(const std::string& host);

    // ----- data (names as the rest of the program uses them) -----
    int m_loggedOn = 0;
    std::uint16_t m_workstationId = 0;
    std::int32_t m_logonId = 0;
    int m_appInstance = 0;
    std::string m_user;
    std::string m_password;
    std::string m_pathPrefix;
    std::string m_logonSession;
    int m_useSessions = 1;
    std::vector<std::string> m_sessionHosts;
    std::vector<std::string> m_sessionIds;
    int m_connected = 1;
    int m_onBackup = 0;
    int m_prevConnected = 0;
    int m_failoverAllowed = 1;
    int m_dataFailures = 0;
    // The last query got no reply: the host failed (status 300 or more or a
    // transport error) on its last try, or had no host. A reply without rows
    // is not a failure.
    bool m_lastQueryFailed = false;
    std::time_t m_backupSince = 0;
    int m_disabled = 0;
    int m_realTimeEnabled = 0;
    int m_headlineServerType = 14;
    int m_logonServerType = 12;
    int m_dataServerType = 19;
    int m_intervalServerType = 23;
    std::string m_logonHost;
    std::string m_dataHost;
    std::string m_headlineHost;
    std::string m_intervalHost;
    std::string m_newsHost;
    std::string m_host13;
    std::string m_host22;
    std::string m_edgarHost;
    std::string m_snapshotHost;
    std::string m_snapshotSession;
    std::string m_backupHost;
    int m_backupDeclined = 0;
    int m_loggingOff = 0;
    bool m_sessionEnded = false;
    std::unique_ptr<CResultSet> m_listTypes;
    // Filter catalogue (ids kept 32-bit) and "Send To" lists.
    int m_filterCatalogLoaded = 0;
    std::vector<std::int32_t> m_filterCategoryIds;
    std::vector<std::string> m_filterCategoryNames;
    std::vector<std::string> m_filterNames;
    std::vector<std::string> m_filterDescs;
    std::vector<std::int32_t> m_filterOldIds;
    std::vector<std::uint8_t> m_filterHistoryEnabled;
    std::vector<std::int32_t> m_filterByOldNumber;
    std::vector<std::string> m_sendToNames;
    std::vector<std::int32_t> m_sendToIds;
    // Snapshot settings of a publish ([Snapshot] "Sub Folder", "Record
    // History", "Maxs Files", "Refresh Rate"). When the program gives
    // m_readSnapshotSettings, each publish reads them from the settings.
    std::string m_snapshotFolder;
    int m_snapshotHistory = 0;
    int m_snapshotMaxFiles = 0;
    int m_snapshotRefreshRate = 0;
    std::function<void(CKestroServer& server)> m_readSnapshotSettings;
    // Hosts the logon reply may name beside the logon host's domain.
    std::vector<std::string> m_allowedHosts;
    // Hosts refused by the credential and host-table rules, each once, in order.
    std::vector<std::string> m_refusedHosts;
    int m_fixAllowed = 1;
    int m_timeoutFactor = 20;
    int m_timeoutsOn = 1;
    // The full and per-host logons always POST their form (credentials never
    // travel in a URL); kept for the "/POSTLOGIN" switch.
    int m_logonByPost = 1;
    // Largest reply body taken, in bytes ([Settings] "Max Reply MB"); a larger
    // reply ends its request with pv::net::kErrorReplyTooLarge.
    long long m_maxReplyBytes = 512LL * 1024 * 1024;
    std::vector<std::unique_ptr<CODE_ENTRY>> m_codes;
    CIQMsgList m_msgLog;

    // The placeholder hosts of a session that was never configured.
    static const char* const kDefaultHost;
    static const char* const kDefaultBackupHost;

private:
    enum class Form { Query, Update };
    std::string BuildIprocUrl(const std::string& host, const std::string& call, const std::string& server,
                              const std::string& session, Form form) const;
    // Steps shared by the three request routines: escape, choose the host,
    // log on to it when needed. False when the host is empty (nothing sent).
    struct Target {
        std::string host;
        std::string server;
        std::string session;
        std::string escaped;
        bool counts = false;
    };
    bool PrepareRequest(std::string& call, int kind, const char* server, Target* target);
    bool RelogonHost(Target* target, unsigned failedStatus);
    void LogCall(const std::string& escaped);
    // Logs a reply whose rows differ from the count its header announced.
    void LogRowCount(const CResultSet* set);
    // Logs a transport error and records a failed request (LastFailure).
    void NoteResult(const std::string& where, const pv::net::HttpResult& result);
    pv::net::HttpOptions Options(bool get) const;
    // The failover of a counted failure whose re-logon failed; true when the
    // session moved to the backup host (then `target` points there).
    bool CountFailure(Target* target);
    void NotifySwitched();

    IServerPrompt* m_prompt;
    CSilentServerPrompt m_silentPrompt;
    pv::net::HttpClient* m_http;
    pv::HWND m_mainWnd = nullptr;
    std::function<void()> m_switchNotify;
    std::function<std::time_t()> m_clock;
    std::function<void(const std::string&)> m_saveLogonHost;
    std::function<bool()> m_waitHook;
    std::string m_lastFailure;
    unsigned m_failureCount = 0;

    // Logon helpers (Logon.cpp).
    void LogRefusal(const std::string& what, const std::string& host);
    unsigned SendLogonForm(const std::string& url, const std::string& form, std::vector<std::string>* lines);
    void SendLogout(const std::string& host, const std::string& session);
    bool ApplyHostTable(const CResultSet& set, int keepHosts, int afterHostChange);
    // Work-list batches (WorkListCalls.cpp).
    bool SendWorkListBatches(const char* procedure, const std::vector<std::string>& symbols, int listId,
                             const BatchProgress& progress = {});
};

// Texts of the backup-server messages.
extern const char* const kTextServerUnavailable;  // the backup question
extern const char* const kTextBackupUnreachable;  // the backup logon failed
extern const char* const kTextConnectedToBackup;  // the switch succeeded
extern const char* const kTextBackupStatus;       // status text on the backup host
extern const char* const kTextConnectedToBackupAtLogon;  // the logon switched to the backup host
extern const char* const kTextLogonServerChanged;        // a logon moved the logon host
