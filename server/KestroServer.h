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
    // The whole body as bytes; *size = their count (0 when none).
    std::vector<char> HttpGetData(const std::string& url, int* size, unsigned* status = nullptr);

    // ----- escaping and replies (see server/Escape.h, server/ResultSet.h) -----
    static std::string EscapeQueryText(const std::string& text);
    static std::string EscapeUrl(const std::string& url);
    static std::string EscapeSql(const std::string& text);
    static std::string EscapeXml(const std::string& text);
    static CResultSet* ParseResultSet(const std::vector<std::string>& lines, int n);
    static CResultSet* ParseResultSetText(std::string* text, int n);
    static std::string GetHeaderValue(const std::string& header, const char* key);
    static std::string GetErrorText(const std::vector<std::string>& lines);

    // ----- per-host logon and the session table -----
    // Logs `user` on to `host`: 1 and the host's session id, or -1; *message
    // receives the server's "logon response" text when it sent one.
    int LogonHost(const std::string& host, const std::string& user, const std::string& password,
                  std::string* session, std::string* message);
    int SetSession(const std::string& host, const std::string& session);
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
    std::unique_ptr<CResultSet> m_listTypes;
    int m_fixAllowed = 1;
    int m_timeoutFactor = 20;
    int m_timeoutsOn = 1;
    int m_logonByPost = 1;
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
    bool RelogonHost(Target* target);
    void LogCall(const std::string& escaped);
    void LogTransportError(const pv::net::HttpResult& result);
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
};

// Texts of the backup-server messages.
extern const char* const kTextServerUnavailable;  // the backup question
extern const char* const kTextBackupUnreachable;  // the backup logon failed
extern const char* const kTextConnectedToBackup;  // the switch succeeded
extern const char* const kTextBackupStatus;       // status text on the backup host
