/*
 * Runs stored-procedure calls as HTTP requests and turns the replies into result sets, numbers or
 * attachment bytes. An entry point checks the connection switches, then PrepareRequest escapes the
 * call, picks the host and finds or opens that host's session, and one of the Http routines sends
 * the URL and records a failure in NoteResult. When a query fails, the host is logged on to again
 * and the call repeated; data queries that keep failing can move the whole session to the backup
 * host. The session table and the code table are shared by all calls and need no lock, because
 * everything runs on one thread.
 */
#include "server/KestroServer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "server/CallBuilder.h"
#include "server/Escape.h"
#include "server/ServerWait.h"
#include "server/SessionText.h"

const char* const CKestroServer::kDefaultHost = "https://server.kestro.invalid";
const char* const CKestroServer::kDefaultBackupHost = "https://backup.kestro.invalid";

// A const pointer at namespace scope is local to its file by default. The extern declarations in
// the header included above are what make these texts visible to other files, so that include has
// to stay.
const char* const kTextServerUnavailable =
    "The KESTRO Server is currently unavailable. This may be due to scheduled maintenance or a "
    "disruption of service.\n\nIf the problem persists, please contact KESTRO Support at "
    "support@kestro.invalid.\n\nA backup server is available. Your user files (lists, annotations) "
    "on the backup server may be out of date, and changes you make while connected to it will not "
    "reach the production database.\n\nDo you want to connect to the backup server?";
const char* const kTextBackupUnreachable =
    "Unable to connect to the KESTRO Backup Server.\n\nPlease check your internet connection by "
    "running a search in your web browser.\n\nIf the problem persists, please contact KESTRO "
    "Support at support@kestro.invalid.";
const char* const kTextConnectedToBackup =
    "Connected to Backup Server - List Changes, Trendlines and Markups may not be saved";
const char* const kTextBackupStatus = "CONNECTED TO BACKUP SERVER";

namespace {

using session_text::ContainsHttp;
using session_text::EqualNoCase;
using session_text::LowerAscii;
using session_text::SecureFor443;

// The call goes into the query value with each of its own '%' written as
// %25, so the server reads back exactly the call text (a "%41" inside a
// string argument stays "%41" instead of turning into "A").
std::string PercentLiteral(const std::string& call) {
    // Most calls hold no percent sign and are returned as they are. Otherwise each sign adds two
    // characters, so the 8 spare bytes below cover four of them before the string has to grow.
    if (call.find('%') == std::string::npos) return call;
    std::string out;
    out.reserve(call.size() + 8);
    for (char c : call) {
        if (c == '%')
            out += "%25";
        else
            out += c;
    }
    return out;
}

}  // namespace

// The prompt and HTTP client pointers start at real objects and their setters replace null with
// the same defaults, so the rest of the class uses both without a null test. m_prompt points into
// this object itself, one more reason why it must not be copied.
CKestroServer::CKestroServer()
    : m_logonHost(kDefaultHost),
      m_dataHost(kDefaultHost),
      m_headlineHost(kDefaultHost),
      m_intervalHost(kDefaultHost),
      m_newsHost(kDefaultHost),
      m_host13(kDefaultHost),
      m_host22(kDefaultHost),
      m_edgarHost(kDefaultHost),
      m_backupHost(kDefaultBackupHost),
      m_prompt(&m_silentPrompt),
      m_http(&pv::net::DefaultHttpClient()),
      m_clock([] { return std::time(nullptr); }) {
    m_msgLog.SetLimit(1000);
}

CKestroServer::~CKestroServer() {
    FreeCodeTables();
    ForgetServerWaitState(this);
}

void CKestroServer::SetPrompt(IServerPrompt* prompt) { m_prompt = prompt ? prompt : &m_silentPrompt; }

void CKestroServer::SetHttpClient(pv::net::HttpClient* client) {
    m_http = client ? client : &pv::net::DefaultHttpClient();
}

// ----- entry points -----

CResultSet* CKestroServer::Query(std::string& call, int kind, int) {
    if (m_disabled) {
        // A refusal here counts as a failed query, while the call text stays as the caller gave
        // it.
        m_lastQueryFailed = true;
        return nullptr;
    }
    return RunQuery(call, kind, nullptr);
}

CResultSet* CKestroServer::QueryKind(std::string& call, int kind) {
    // Being offline is refused before Query is reached, so m_lastQueryFailed keeps the value of
    // the query before. A caller that reads the flag after a null result has to know which of the
    // two refusals it met.
    if (!m_connected) return nullptr;
    return Query(call, kind);
}

CResultSet* CKestroServer::QueryData(std::string& call, int) { return QueryKind(call, kServerData); }

CResultSet* CKestroServer::QueryDataEx(std::string& call, int* out, int) {
    if (out) *out = 0;
    return QueryKind(call, kServerData);
}

CResultSet* CKestroServer::QueryLogonServer(std::string& call) {
    if (!m_loggedOn || !m_connected) return nullptr;
    return QueryKind(call, kServerLogon);
}

CResultSet* CKestroServer::QueryHeadline(std::string& call) {
    if (!m_connected) return nullptr;
    return QueryKind(call, kServerHeadline);
}

int CKestroServer::Update(std::string& call, int kind) {
    // The length is that of the raw call, before escaping makes it longer: 1959 characters pass
    // and 1960 are refused.
    if (!m_connected || m_disabled || call.size() >= 1960) return -1;
    return RunUpdate(call, kind, nullptr);
}

int CKestroServer::Execute(std::string call, int kind) {
    if (!m_connected || m_disabled) return -1;
    // The call was passed by value, so error text written into it is lost to the caller. What
    // remains visible afterwards is m_lastQueryFailed and, for a failed request, LastFailure.
    delete RunQuery(call, kind, nullptr);
    return 0;
}

std::vector<char> CKestroServer::LoadAttachment(const std::string& call, int, int* size, int kind, int) {
    if (size) *size = 0;
    if (m_disabled || !m_connected) return {};
    return GetAttachment(call, 0, size, kind);
}

// Builds its own URL instead of going through PrepareRequest and RunQuery. There is one attempt
// only: no second logon after a failure, no count toward the backup question and no change to
// m_lastQueryFailed.
std::vector<char> CKestroServer::GetAttachment(const std::string& call, int, int* size, int kind, int) {
    if (size) *size = 0;
    if (m_sessionEnded) return {};
    std::string server;
    const std::string host = HostForKind(kind, &server, nullptr);
    if (host.empty()) return {};
    std::string session;
    // A logon is tried only when the table has no row for this host. If it is not accepted, the
    // request is still sent and nothing is stored, so the next attachment tries the logon again.
    if (m_connected && !GetSession(host, &session)) {
        std::string message;
        if (LogonHost(host, m_user, m_password, &session, &message) == 1) SetSession(host, session);
    }
    // The call is escaped like every other call, so an argument holding '&',
    // '#', '/' or '%' cannot change the request.
    const std::string escaped = EscapeQueryText(PercentLiteral(call));
    std::string url = HostUrl(host) + "/iproc?query=wp_" + escaped;
    if (m_useSessions)
        url += "&server=" + server + "&session=" + session;
    else
        url += "&WID=" + std::to_string(m_workstationId) + "&server=" + server + "&LID=" + std::to_string(m_logonId);
    // The reply's bytes are parsed where they arrived, never copied first.
    std::string text;
    HttpGetBody(url, &text);
    std::unique_ptr<CResultSet> set(ParseResultSetText(&text, 0));
    if (!set) return {};
    // This is a view into memory the set owns, so the set must live until the bytes have been
    // copied into the result vector below.
    const std::string_view data = set->GetFieldView(0, "attachment_data");
    if (data.empty()) return {};
    std::string type = set->GetField(0, "attachment_type");
    // Lowering the case first lets "TXT" and "Txt" get the closing NUL as well. The NUL is part of
    // the reported size: a text of 5 bytes gives 6.
    for (char& c : type) c = LowerAscii(c);
    std::vector<char> out(data.begin(), data.end());
    if (type == "txt") out.push_back('\0');
    if (size) *size = static_cast<int>(out.size());
    return out;
}

// ----- stored-procedure requests -----

std::string CKestroServer::HostForKind(int kind, std::string* server, bool* counts) const {
    std::string host;
    std::string value;
    bool count = false;
    // Only the two data kinds count toward the backup question. A kind not listed leaves the host
    // empty, which callers take as "do not send".
    switch (kind) {
    case kServerData:
    case kServerData19: value = "data"; host = m_dataHost; count = true; break;
    case kServerLogon: value = "logon"; host = m_logonHost; break;
    case kServerHeadline: value = "headline"; host = m_headlineHost; break;
    case kServerNews: value = "news"; host = m_newsHost; break;
    case kServerEdgar: value = "edgar"; host = m_edgarHost; break;
    case kServerInterval: value = "interval"; host = m_intervalHost; break;
    default: break;
    }
    // On the backup host every kind goes to the same machine, a kind not listed above included,
    // and only the server value still tells them apart. Counting stops because the switch it leads
    // to has already happened.
    if (m_onBackup) {
        host = m_backupHost;
        count = false;
    }
    if (server) *server = value;
    if (counts) *counts = count;
    return host;
}

std::string CKestroServer::HostUrl(const std::string& host) {
    return ContainsHttp(host) ? host : "http://" + host;
}

// Expects a call that is already escaped, since an '&' left in it would start a new parameter. An
// empty session leaves its parameter out altogether, and the Update form differs from the Query
// form only in the added RT value.
std::string CKestroServer::BuildIprocUrl(const std::string& host, const std::string& call, const std::string& server,
                                         const std::string& session, Form form) const {
    std::string url = HostUrl(host);
    url += m_pathPrefix;
    url += "/iproc?query=wp_";
    url += call;
    url += "&server=";
    url += server;
    if (!session.empty()) {
        url += "&session=";
        url += session;
    }
    if (form == Form::Update) url += "&RT=0";
    return url;
}

// Fills the target for one request and leaves the call empty on every way out. Text found in the
// call afterwards was therefore written by the caller's reply handling and is the server's error
// text.
bool CKestroServer::PrepareRequest(std::string& call, int kind, const char* server, Target* t) {
    // This test comes before any host or session work, so that an ended session cannot log on
    // again with the stored credentials.
    if (m_sessionEnded) {
        call.clear();
        return false;
    }
    t->escaped = EscapeQueryText(PercentLiteral(call));
    call = t->escaped;
    t->host = HostForKind(kind, &t->server, &t->counts);
    // A caller's own server value replaces only the parameter; the host still follows from the
    // kind. Failures of such calls never count toward the backup question.
    if (server) {
        t->server = server;
        t->counts = false;
    }
    if (t->host.empty()) {
        call.clear();
        return false;
    }
    if (m_useSessions) {
        std::string session;
        // A row in the table is taken at its word, even if the server has since dropped that
        // session. A stale id shows up only as a failed request, which RunQuery and QueryMultiline
        // answer with RelogonHost.
        if (GetSession(t->host, &session)) {
            t->session = session;
        } else {
            std::string message;
            // A logon that is not accepted does not stop the request. It goes out without a
            // session parameter, and the failure handling of the caller decides what follows.
            if (LogonHost(t->host, m_user, m_password, &session, &message) == 1) {
                SetSession(t->host, session);
                t->session = session;
            }
        }
    }
    call.clear();
    return true;
}

bool CKestroServer::RelogonHost(Target* t, unsigned failedStatus) {
    // The old session is logged out before a new one replaces it when the
    // server answered; after a transport error it could not be reached by a
    // logout either, and the logout would only wait again.
    std::string old;
    if (m_useSessions && failedStatus < 12000 && GetSession(t->host, &old) && !old.empty())
        SendLogout(t->host, old);
    // The old id is removed before the new logon, so that if the logon fails no dead session stays
    // behind and the next request to this host starts with a logon.
    ClearSession(t->host);
    std::string session, message;
    if (LogonHost(t->host, m_user, m_password, &session, &message) != 1) return false;
    SetSession(t->host, session);
    t->session = session;
    return true;
}

void CKestroServer::NotifySwitched() {
    if (m_switchNotify)
        m_switchNotify();
    else if (m_mainWnd)
        pv::PostMessage(m_mainWnd, WM_SERVER_SWITCHED, 0, 0);
}

// Called by RunQuery when a data query failed and the new logon on its host failed too. Returns
// true only after the session has moved to the backup host and the target points there, so the
// caller can send the same call again at once.
bool CKestroServer::CountFailure(Target* t) {
    ++m_dataFailures;
    // The first three failures in a row pass quietly and the fourth raises the count to 4 and
    // asks. A counted success or an accepted new logon sets the count back to 0 in RunQuery.
    if (m_dataFailures <= 3 || !m_failoverAllowed || m_backupDeclined) return false;
    if (!m_prompt->AskYesNo(kTextServerUnavailable)) {
        // A "No" is remembered, and later failures then stop at the test above without asking
        // again.
        m_backupDeclined = 1;
        return false;
    }
    std::string session, message;
    if (LogonHost(m_backupHost, m_user, m_password, &session, &message) != 1) {
        // Unlike a "No", a backup logon that fails is not remembered, so the next counted failure
        // puts the question again.
        m_prompt->ShowMessage(kTextBackupUnreachable);
        return false;
    }
    ReplaceSession(m_backupHost, session);
    m_prevConnected = m_connected;
    m_connected = 1;
    m_onBackup = 1;
    m_backupSince = m_clock();
    // The session, the flags and the time are all set before this. The notify function runs at
    // once, and a query it makes must already go to the backup host.
    NotifySwitched();
    m_prompt->SetStatusText(kTextBackupStatus);
    m_prompt->ShowMessage(kTextConnectedToBackup);
    t->host = m_backupHost;
    t->session = session;
    return true;
}

void CKestroServer::LogCall(const std::string& escaped) {
    // Tested first so that no text is built while the log is off. Only the first 256 characters of
    // the escaped call are logged, and never the URL with its session id.
    if (!m_msgLog.IsEnabled()) return;
    m_msgLog.AddMessage("call wp_" + escaped.substr(0, 256) + ";");
}

void CKestroServer::LogRowCount(const CResultSet* set) {
    if (!set || !m_msgLog.IsEnabled()) return;
    const std::string mismatch = set->RowCountMismatch();
    if (!mismatch.empty()) m_msgLog.AddMessage("reply " + mismatch);
}

// Sends the call once and at most once more: after a new logon on the same host, or on the backup
// host if the logon failed and the user agreed to switch. A second failure is not followed by a
// third try.
CResultSet* CKestroServer::RunQuery(std::string& call, int kind, const char* server) {
    Target t;
    // Set before anything can return, so a call that PrepareRequest turns down also reads as
    // failed.
    m_lastQueryFailed = true;
    if (!PrepareRequest(call, kind, server, &t)) return nullptr;
    // The body is parsed once, in place: the set keeps it and hands out
    // views of its cells.
    std::string body;
    unsigned status = HttpGetBody(BuildIprocUrl(t.host, t.escaped, t.server, t.session, Form::Query), &body);
    if (pv::net::IsHttpFailure(status)) {
        if (status == pv::net::kErrorCancelled || status == pv::net::kErrorReplyTooLarge) {
            // The user stopped the call, or its reply is over the cap: neither
            // is a server fault that another logon would mend.
        } else if (RelogonHost(&t, status)) {
            // An accepted logon proves the host is alive, so the count starts over even if the
            // repeated call fails again.
            if (t.counts) m_dataFailures = 0;
            // The URL is built anew because RelogonHost put another session id into the target.
            status = HttpGetBody(BuildIprocUrl(t.host, t.escaped, t.server, t.session, Form::Query), &body);
        } else if (t.counts && CountFailure(&t)) {
            status = HttpGetBody(BuildIprocUrl(t.host, t.escaped, t.server, t.session, Form::Query), &body);
        }
    } else if (t.counts) {
        m_dataFailures = 0;
    }
    // Holds the outcome of the last attempt: the status of the repeated call if there was one,
    // else that of the first.
    m_lastQueryFailed = pv::net::IsHttpFailure(status);
    LogCall(t.escaped);
    CResultSet* set = ParseReplyBody(&body, 0);
    LogRowCount(set);
    if (!set) {
        // The error text stands in the first line of the line form.
        std::vector<std::string> first;
        // Leading blank lines are skipped before the line end is searched. For "\n\nERR x\nmore"
        // the text starts at 2 and the line ends at 7, so the first 7 characters are split. An
        // empty or blank body gives npos twice and is taken whole.
        const size_t nl = body.find('\n', body.find_first_not_of(" \t\r\n\v\f"));
        SplitReplyLines(body.substr(0, nl), &first);
        call = GetErrorText(first);
    }
    return set;
}

// Retries once after a new logon like RunQuery, but neither sets m_lastQueryFailed nor counts
// failures, so it never leads to the backup question.
CResultSet* CKestroServer::QueryMultiline(std::string& call, int kind, const char* server) {
    Target t;
    const bool send = PrepareRequest(call, kind, server, &t);
    call.clear();
    if (!send) return nullptr;
    std::string text;
    const unsigned status = HttpGetText(BuildIprocUrl(t.host, t.escaped, t.server, t.session, Form::Query), &text);
    if (pv::net::IsHttpFailure(status) && status != pv::net::kErrorCancelled &&
        status != pv::net::kErrorReplyTooLarge && RelogonHost(&t, status))
        HttpGetText(BuildIprocUrl(t.host, t.escaped, t.server, t.session, Form::Query), &text);
    LogCall(t.escaped);
    CResultSet* set = ParseResultSetText(&text, 0);
    LogRowCount(set);
    return set;
}

// An update is sent exactly once. After a failure it is not known whether the procedure already
// ran, and a repeat could apply the change twice.
int CKestroServer::RunUpdate(std::string& call, int kind, const char* server) {
    Target t;
    if (!PrepareRequest(call, kind, server, &t)) return -1;
    std::vector<std::string> lines;
    const unsigned status = HttpGet(BuildIprocUrl(t.host, t.escaped, t.server, t.session, Form::Update), &lines);
    LogCall(t.escaped);
    // This is the result when the reply names no number: -1 for a failed request, 0 otherwise. The
    // first cell of a result set or an "insert_id=" value replaces it.
    int result = pv::net::IsHttpFailure(status) ? -1 : 0;
    if (CResultSet* set = ParseResultSet(lines, 0)) {
        LogRowCount(set);
        const std::string cell = set->GetCell(0, 0);
        if (!cell.empty()) result = ReplyAtoi(cell);
        delete set;
    } else if (!lines.empty()) {
        const std::string& first = lines[0];
        const size_t at = first.find("insert_id=");
        if (at != std::string::npos) {
            // Skips the 10 characters of "insert_id=". In "insert_id=42;" the number begins at 10
            // and the semicolon stands at 12, which leaves "42". Without a semicolon, or with
            // nothing before it, the result stays as it was.
            const size_t begin = at + 10;
            const size_t end = first.find(';', begin);
            if (end != std::string::npos && end > begin) result = ReplyAtoi(first.substr(begin, end - begin));
        } else {
            // The result is not changed here, so a reply that arrived with error text still
            // returns 0. A caller has to look at the call string as well as at the number.
            call = GetErrorText(lines);
        }
    }
    return result;
}

CResultSet* CKestroServer::LoadCodeTable(int table) {
    std::string call = BuildCall("get_codes", table);
    CResultSet* set = QueryHeadline(call);
    if (!set) return nullptr;
    const int rows = set->GetStoredRowCount();
    int highest = 0;
    // A first pass finds the highest code so the table is sized once. Codes 3, 7 and 5 give 7 and
    // thus 8 slots, which makes index 7 valid. If no code is above 0, nothing is stored.
    for (int r = 0; r < rows; ++r) highest = std::max(highest, ReplyAtoi(set->GetCell(r, 0)));
    if (highest > 0) {
        const size_t size = static_cast<size_t>(std::min(highest, kMaxCode)) + 1;
        // The table only grows, because it also holds the entries of code tables loaded earlier.
        if (m_codes.size() < size) m_codes.resize(size);
        for (int r = 0; r < rows; ++r) {
            const int code = ReplyAtoi(set->GetCell(r, 0));
            if (code < 0 || static_cast<size_t>(code) >= m_codes.size()) continue;
            auto& entry = m_codes[static_cast<size_t>(code)];
            // An existing entry is filled again in place, so pointers from GetCodeEntry survive a
            // reload and a growing table. If two code tables share a code, the one loaded last
            // wins and is named in the entry.
            if (!entry) {
                entry = std::make_unique<CODE_ENTRY>();
                entry->code = code;
            }
            entry->value = ReplyAtoi(set->GetCell(r, 1));
            entry->table = table;
            entry->text = set->GetCell(r, 2);
            entry->text2 = set->GetCell(r, 3);
        }
    }
    return set;
}

CODE_ENTRY* CKestroServer::GetCodeEntry(int code) const {
    if (code < 0 || static_cast<size_t>(code) >= m_codes.size()) return nullptr;
    // Slots for codes that no row delivered hold null, so a code inside the range can still give
    // null.
    return m_codes[static_cast<size_t>(code)].get();
}

// Destroys the entries themselves; pointers obtained from GetCodeEntry must not be used after
// this.
void CKestroServer::FreeCodeTables() { m_codes.clear(); }

// ----- transport -----

long CKestroServer::TimeoutMs() const { return m_timeoutsOn ? static_cast<long>(m_timeoutFactor) * 2000L : 0L; }

pv::net::HttpOptions CKestroServer::Options(bool get) const {
    pv::net::HttpOptions o;
    // With the default factor of 20 this is 20 * 2000 = 40000 ms, and 0 when time-outs are
    // switched off.
    o.timeoutMs = TimeoutMs();
    o.waiting = m_waitHook;
    o.maxBodyBytes = m_maxReplyBytes;
    if (get) {
        o.headers = {"Accept: text/*", "User-Agent: Palvenor Build 1397", "Accept-Language: en-us"};
    } else {
        o.headers = {"Content-type: application/x-www-form-urlencoded"};
    }
    return o;
}

void CKestroServer::NoteResult(const std::string& where, const pv::net::HttpResult& r) {
    // A reply over the cap gets its own line below.
    if (!r.errorText.empty() && r.status != pv::net::kErrorReplyTooLarge && m_msgLog.IsEnabled())
        m_msgLog.AddMessage("Inet Error - " + r.errorText.substr(0, 255));
    // Success changes neither the count nor the text, so LastFailure keeps speaking of an older
    // request. Comparing FailureCount before and after a step shows whether that step failed.
    if (!pv::net::IsHttpFailure(r.status)) return;
    ++m_failureCount;
    // The host and port of the request, never its path or query.
    const std::string host = HostOfUrl(where);
    // The two special codes are tested before the number ranges below, which would otherwise
    // describe them as an ordinary HTTP answer or transport error.
    if (r.status == pv::net::kErrorCancelled) {
        m_lastFailure = r.errorText.empty() ? std::string("cancelled") : r.errorText;
    } else if (r.status == pv::net::kErrorReplyTooLarge) {
        m_lastFailure = ReplyCapText(host, m_maxReplyBytes) + " (the limit of [Settings] \"Max Reply MB\")";
        std::fprintf(stderr, "palvenor: %s\n", m_lastFailure.c_str());
        if (m_msgLog.IsEnabled()) m_msgLog.AddMessage(m_lastFailure);
    } else if (r.status == 0) {
        m_lastFailure = host + ": no request could be made";
    } else if (r.status < 12000) {
        m_lastFailure = host + " answered HTTP " + std::to_string(r.status);
    } else {
        m_lastFailure = host + ": " + (r.errorText.empty() ? "transport error " + std::to_string(r.status) : r.errorText);
    }
}

unsigned CKestroServer::HttpGet(const std::string& url, std::vector<std::string>* lines) {
    const pv::net::HttpResult r = SendWatched(*this, url, Options(true), [&](const pv::net::HttpOptions& o) {
        return m_http->Get(SecureFor443(EscapeUrl(url)), o);
    });
    NoteResult(url, r);
    // The body of a failed reply is dropped and the lines stay untouched, so an HTTP error page is
    // never parsed as a result set.
    if (!pv::net::IsHttpFailure(r.status)) SplitReplyLines(r.body, lines);
    return r.status;
}

unsigned CKestroServer::HttpGetBody(const std::string& url, std::string* body) {
    // The result is not const here, so that its body can be moved out below; a const one would
    // silently be copied.
    pv::net::HttpResult r = SendWatched(*this, url, Options(true), [&](const pv::net::HttpOptions& o) {
        return m_http->Get(SecureFor443(EscapeUrl(url)), o);
    });
    NoteResult(url, r);
    if (!pv::net::IsHttpFailure(r.status)) *body = std::move(r.body);
    return r.status;
}

unsigned CKestroServer::HttpPost(const std::string& url, const std::string& body, std::vector<std::string>* lines) {
    const pv::net::HttpResult r = SendWatched(*this, url, Options(false), [&](const pv::net::HttpOptions& o) {
        return m_http->Post(SecureFor443(EscapeUrl(url)), body, o);
    });
    NoteResult(url, r);
    if (!pv::net::IsHttpFailure(r.status)) SplitReplyLines(r.body, lines);
    return r.status;
}

unsigned CKestroServer::HttpGetText(const std::string& url, std::string* text) {
    pv::net::HttpResult r = SendWatched(*this, url, Options(true), [&](const pv::net::HttpOptions& o) {
        return m_http->Get(SecureFor443(EscapeUrl(url)), o);
    });
    NoteResult(url, r);
    // An empty body leaves the caller's text as it was, even on success, whereas HttpGetBody
    // replaces it with the empty one. Callers should pass in an empty string.
    if (!pv::net::IsHttpFailure(r.status) && !r.body.empty()) {
        // The text ends at a NUL; the bytes move, they are not copied.
        const size_t nul = r.body.find('\0');
        if (nul != std::string::npos) r.body.resize(nul);
        *text = std::move(r.body);
    }
    return r.status;
}

// ----- escaping and replies -----

std::string CKestroServer::EscapeQueryText(const std::string& text) { return ::EscapeQueryText(text); }
// The leading "::" picks the free function of the same name. Without it this wrapper would call
// itself without end.
std::string CKestroServer::EscapeUrl(const std::string& url) { return ::EscapeUrl(url); }
std::string CKestroServer::EscapeSql(const std::string& text) { return ::EscapeSql(text); }
std::string CKestroServer::EscapeXml(const std::string& text) { return ::EscapeXml(text); }
CResultSet* CKestroServer::ParseResultSet(const std::vector<std::string>& lines, int n) {
    return ParseResultSetLines(lines, n);
}
CResultSet* CKestroServer::ParseResultSetText(std::string* text, int n) { return ::ParseResultSetText(text, n); }
std::string CKestroServer::GetHeaderValue(const std::string& header, const char* key) {
    return ::GetHeaderValue(header, key);
}
std::string CKestroServer::GetErrorText(const std::vector<std::string>& lines) { return ::GetErrorText(lines); }

// ----- per-host logon and the session table -----

int CKestroServer::SetSession(const std::string& host, const std::string& session) {
    for (size_t i = 0; i < m_sessionHosts.size(); ++i) {
        if (EqualNoCase(m_sessionHosts[i], host)) {
            // Overwrites the id without logging the old session out; ReplaceSession is the routine
            // that does so first.
            m_sessionIds[i] = session;
            return 1;
        }
    }
    // Hosts and ids are two vectors matched by index, so both must always grow together.
    m_sessionHosts.push_back(host);
    m_sessionIds.push_back(session);
    return 1;
}

int CKestroServer::ClearSession(const std::string& host) {
    for (size_t i = 0; i < m_sessionHosts.size(); ++i) {
        if (EqualNoCase(m_sessionHosts[i], host)) {
            // The row is blanked, not erased. GetSession then no longer finds the host, which
            // makes the next request log on, and SetSession adds a new row at the end.
            m_sessionHosts[i].clear();
            m_sessionIds[i].clear();
            break;
        }
    }
    return 1;
}

int CKestroServer::GetSession(const std::string& host, std::string* session) const {
    for (size_t i = 0; i < m_sessionHosts.size(); ++i) {
        // A found row gives 1 even when its id is empty, which is why RelogonHost also tests the
        // id before a logout. When no row matches, the caller's string is left alone.
        if (EqualNoCase(m_sessionHosts[i], host)) {
            if (session) *session = m_sessionIds[i];
            return 1;
        }
    }
    return 0;
}
