// Logon, logoff, the password mail, the way back from the backup host, and
// the rules that decide where the user's credentials may go.
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "server/KestroServer.h"
#include "server/SessionText.h"

using session_text::EqualNoCase;
using session_text::FormValue;
using session_text::HostName;
using session_text::IsHttpsUrl;
using session_text::IsLoopbackName;
using session_text::SecureFor443;

// Sends the user's name and password to a logon host by POST, reads the reply as numbered result
// sets and turns them into session state. Logon drives LogonHttp, which may restart itself once
// when a host table moves the logon host, or switch to the backup host if the user agrees.
// LogonHost is the smaller variant for one host, and ReturnToPrimary uses it with the user and
// password a full logon stored. CredentialsAllowed stands before each credential POST, and
// HostTableEntryAllowed before each address taken from a reply. Logoff and EndSession close the
// sessions that ReplaceSession recorded.
const char* const kTextConnectedToBackupAtLogon = "Connected to Backup Server - User Data may not be saved";
const char* const kTextLogonServerChanged = "The Kestro Default Logon Server has been changed";

namespace {

// Addresses of the maker's own logon servers: a logon host moved to one of
// them leaves the other hosts where they are.
const char* const kMakerLogonAddresses[] = {"192.0.2.10", "192.0.2.11"};

bool IsIpAddress(const std::string& name) {
    if (name.find(':') != std::string::npos) return true;
    for (char c : name)
        if (!(c == '.' || (c >= '0' && c <= '9'))) return false;
    return !name.empty();
}

// Matches the domain itself or a name below it, on whole labels. For "kestro.com",
// "data.kestro.com" passes because a dot stands before the suffix, while "notkestro.com" fails on
// the "t" there. The comparison is case-sensitive, so both arguments must have the same case.
bool EndsWithLabel(const std::string& name, const std::string& domain) {
    if (name == domain) return true;
    return name.size() > domain.size() + 1 && name.compare(name.size() - domain.size(), domain.size(), domain) == 0 &&
           name[name.size() - domain.size() - 1] == '.';
}

}  // namespace

// ----- where credentials may go -----

void CKestroServer::LogRefusal(const std::string& what, const std::string& host) {
    // Each host is reported once: a refused data host would otherwise be
    // reported by every request.
    const std::string name = HostName(host);
    // The match is on the name alone, not on the reason, so a host already refused for one reason
    // is not reported again for another.
    for (const auto& known : m_refusedHosts)
        if (known == name) return;
    m_refusedHosts.push_back(name);
    const std::string line = "Refused " + what + ": " + name;
    if (m_msgLog.IsEnabled()) m_msgLog.AddMessage(line);
    std::fprintf(stderr, "palvenor: %s\n", line.c_str());
}

// The test runs on the address as SecureFor443 returns it. A loopback host passes without https;
// any other refusal is logged, and callers must then send nothing.
bool CKestroServer::CredentialsAllowed(const std::string& url) {
    const std::string target = SecureFor443(url);
    if (IsHttpsUrl(target) || IsLoopbackName(HostName(target))) return true;
    LogRefusal("to send credentials without https", target);
    return false;
}

void CKestroServer::SetAllowedHosts(const std::string& list) {
    m_allowedHosts.clear();
    std::string item;
    // The loop runs one step past the end and reads a comma there, so the last item is stored like
    // the others. "a.com, b.com" gives two entries, because the empty item between comma and space
    // is dropped.
    for (size_t i = 0; i <= list.size(); ++i) {
        const char c = i < list.size() ? list[i] : ',';
        if (c == ',' || c == ';' || c == ' ' || c == '\t') {
            if (!item.empty()) m_allowedHosts.push_back(item);
            item.clear();
        } else {
            item += c;
        }
    }
}

// Accepts a host named in a reply only if it is loopback, or if it both belongs to the logon
// host's domain or the allowed list and is reached over https. The result depends on the current
// m_logonHost, so rows read after that changes are judged by the new one.
bool CKestroServer::HostTableEntryAllowed(const std::string& hostText) {
    const std::string name = HostName(hostText);
    if (name.empty()) return false;
    if (IsLoopbackName(name)) return true;
    bool allowed = false;
    const std::string logonName = HostName(m_logonHost);
    if (name == logonName) {
        // When the logon host is an IP address there is no domain to derive, so only this exact
        // match or an allowed-list entry can admit a name.
        allowed = true;
    } else if (!IsIpAddress(logonName)) {
        // The logon host's domain: its name without the first label, when
        // that still has two labels ("data.kestro.com" for "www.kestro.com").
        const size_t dot = logonName.find('.');
        const std::string parent = dot == std::string::npos ? logonName : logonName.substr(dot + 1);
        // A parent without a dot would be far too wide: for "kestro.com" it is "com". In that case
        // only the logon host's own name and names below it are accepted.
        allowed = parent.find('.') != std::string::npos ? EndsWithLabel(name, parent) : EndsWithLabel(name, logonName);
    }
    for (const auto& entry : m_allowedHosts) {
        if (allowed) break;
        // "*.kestro.com" and ".kestro.com" both reduce to "kestro.com", which admits that name as
        // well as those below it. An entry without such a prefix must match the whole host name.
        if (entry.rfind("*.", 0) == 0 || entry.rfind(".", 0) == 0) {
            allowed = EndsWithLabel(name, session_text::Lower(entry.substr(entry.find('.') + 1)));
        } else {
            allowed = HostName(entry) == name;
        }
    }
    if (!allowed) {
        LogRefusal("a host-table entry outside the logon host's domain", hostText);
        return false;
    }
    if (!IsHttpsUrl(SecureFor443(HostUrl(hostText) + "/"))) {
        LogRefusal("a host-table entry without https", hostText);
        return false;
    }
    return true;
}

// ----- the full logon -----

std::string CKestroServer::LogonLocation() {
    // The buffer is zeroed and its last byte withheld from gethostname, so a truncated name is
    // still terminated. At most 15 characters are used; if the call fails, only the suffix is
    // sent.
    char name[256] = {0};
    std::string location;
    if (gethostname(name, sizeof name - 1) == 0) location.assign(name, strnlen(name, 15));
    return location + "(i1397)";
}

int CKestroServer::Logon(const std::string& user, const std::string& password, std::string* message, int keepHosts) {
    m_loggedOn = 0;
    const int result = LogonHttp(user, password, LogonLocation(), message, keepHosts, 0);
    // Only an accepted full logon lifts the block set by EndSession; until then LogonHost refuses
    // to run.
    if (result == 1) m_sessionEnded = false;
    return result;
}

unsigned CKestroServer::SendLogonForm(const std::string& url, const std::string& form,
                                      std::vector<std::string>* lines) {
    // Credentials travel only in a POST body, never in a URL: a logon whose
    // POST fails has failed.
    lines->clear();
    return HttpPost(url, form, lines);
}

// Returns true only when the logon host itself was replaced, which tells LogonHttp to log on
// again. Rows after that one are not read, since the new host is asked afresh. With keepHosts set,
// the logon and data hosts stay as they are, but the other slots may still change.
bool CKestroServer::ApplyHostTable(const CResultSet& set, int keepHosts, int afterHostChange) {
    const int typeCol = set.FindColumn("server_type");
    const int addressCol = set.FindColumn("ip_address");
    const int portCol = set.FindColumn("ip_port_number");
    for (int r = 0; r < set.GetStoredRowCount(); ++r) {
        const std::string address = set.GetCell(r, addressCol);
        if (address.empty()) continue;
        std::string host = address;
        if (portCol >= 0) {
            const int port = ReplyAtoi(set.GetCell(r, portCol));
            // Port 80 and missing or non-positive ports leave the bare address; 8080 gives
            // "address:8080".
            if (port != 80 && port >= 1) host += ":" + std::to_string(port);
        }
        std::string* slot = nullptr;
        switch (ReplyAtoi(set.GetCell(r, typeCol))) {
        case 12: {
            // Ignoring this row after a host change keeps two servers that name each other from
            // sending the logon back and forth.
            if (keepHosts || afterHostChange || EqualNoCase(host, m_logonHost)) continue;
            if (!HostTableEntryAllowed(host)) continue;
            m_logonHost = host;
            bool maker = false;
            for (const char* fixed : kMakerLogonAddresses) maker |= HostName(host) == fixed;
            if (!maker) {
                for (auto* h : {&m_dataHost, &m_headlineHost, &m_intervalHost, &m_newsHost, &m_host22, &m_edgarHost})
                    *h = host;
            }
            return true;
        }
        case 13: slot = &m_host13; break;
        case 14: slot = &m_headlineHost; break;
        case 19:
            if (keepHosts) continue;
            slot = &m_dataHost;
            break;
        case 20: slot = &m_newsHost; break;
        case 21: slot = &m_edgarHost; break;
        case 22: slot = &m_host22; break;
        case 23: slot = &m_intervalHost; break;
        default: continue;
        }
        // An unchanged host is passed over before the check, so it is neither tested nor reported
        // again.
        if (EqualNoCase(*slot, host) || !HostTableEntryAllowed(host)) continue;
        *slot = host;
    }
    return false;
}

// Returns 1 when accepted, 401 when the server answered with that status, and -1 otherwise.
// afterHostChange is 1 only in the repeat that follows a moved logon host.
int CKestroServer::LogonHttp(const std::string& user, const std::string& password, const std::string& location,
                             std::string* message, int keepHosts, int afterHostChange) {
    int result = -1;
    if (m_msgLog.IsEnabled()) m_msgLog.AddMessage("HTTP Logon");
    const std::string form =
        "user=" + FormValue(user) + "&pwd=" + FormValue(password) + "&cmd=login&loc=" + FormValue(location);
    const std::string logonUrl = HostUrl(m_logonHost) + m_pathPrefix + "/login";
    if (!CredentialsAllowed(logonUrl)) {
        if (message) *message = "The server " + HostName(m_logonHost) + " does not use a secure connection (https)";
        return -1;
    }

    std::vector<std::string> lines;
    const unsigned status = SendLogonForm(logonUrl, form, &lines);
    if (pv::net::IsHttpFailure(status)) return status == 401 ? 401 : -1;
    m_logonByPost = 1;

    bool switched = false;
    std::unique_ptr<CResultSet> set(ParseResultSet(lines, 0));
    // No result set in an otherwise successful reply counts as an unavailable server and leads to
    // the backup question. An HTTP failure has already returned above.
    if (set) {
        m_logonSession.clear();
        m_workstationId = 0;
    } else if (!m_backupHost.empty()) {
        if (m_prompt->AskYesNo(kTextServerUnavailable)) {
            const std::string backupUrl = HostUrl(m_backupHost) + m_pathPrefix;
            if (CredentialsAllowed(backupUrl + "/login")) {
                // Lines from a failed POST are dropped so that an error body cannot be parsed as a
                // logon reply.
                if (pv::net::IsHttpFailure(SendLogonForm(backupUrl + "/login", form, &lines))) lines.clear();
                set.reset(ParseResultSet(lines, 0));
            }
            if (set) {
                for (auto* h : {&m_logonHost, &m_dataHost, &m_headlineHost, &m_intervalHost, &m_newsHost, &m_host13,
                                &m_host22, &m_edgarHost})
                    *h = m_backupHost;
                switched = true;
                m_prompt->ShowMessage(kTextConnectedToBackupAtLogon);
                m_logonSession.clear();
                m_workstationId = 0;
            } else {
                m_prompt->ShowMessage(kTextBackupUnreachable);
            }
        }
    }

    bool accepted = false;
    bool moved = false;
    // The first set was parsed above; each pass fetches the next from the same lines until none is
    // left or the logon host has moved. The continue statements below still advance to the next
    // set.
    for (int n = 0; set && !moved; set.reset(ParseResultSet(lines, ++n))) {
        const bool hasWorkstation = set->FindColumn("workstation_id") >= 0;
        const bool hasSession = set->FindColumn("session") >= 0;
        if (hasWorkstation) {
            // Only the low 16 bits are kept: 70000 becomes 4464, and 65536 becomes 0, which counts
            // as no workstation and does not accept the logon.
            m_workstationId = static_cast<std::uint16_t>(ReplyAtoi(set->GetField(0, "workstation_id")) & 0xFFFF);
            if (m_workstationId == 0) continue;
            result = 1;
            accepted = true;
            m_loggedOn = 1;
            int instance = 0;
            // The server's number is range-checked before the workstation is
            // added: a sum past the int range stays at its largest value.
            if (set->GetIntField(0, "app_instance", &instance))
                m_appInstance = static_cast<int>(
                    std::min<long long>(INT_MAX, static_cast<long long>(instance) + m_workstationId));
            m_logonId = 0;
            const std::string logonId = set->GetField(0, "logon_id");
            // Parsed as unsigned and then reinterpreted as signed, so 4294967295 is stored as -1.
            // An empty field leaves 0.
            if (!logonId.empty())
                m_logonId = static_cast<std::int32_t>(static_cast<std::uint32_t>(std::strtoull(logonId.c_str(), nullptr, 10)));
            if (session_text::Lower(set->GetField(0, "real_time_enabled")) == "y") m_realTimeEnabled = 1;
            m_user = user;
            m_password = password;
        } else if (hasSession) {
            // Once the logon is accepted, a later session set must not replace its session or
            // message.
            if (accepted) continue;
            const std::string response = set->GetField(0, "logon response");
            if (message) *message = response;
            if (response != "logon_accepted") continue;
            m_logonSession = set->GetField(0, "session");
            ReplaceSession(m_logonHost, m_logonSession);
            result = 1;
            accepted = true;
            m_loggedOn = 1;
            m_user = user;
            m_password = password;
            // The new address is saved only after it has accepted a logon, and not when the backup
            // answered, because m_logonHost then holds the backup's address.
            if (afterHostChange && !switched) {
                m_prompt->ShowMessage(kTextLogonServerChanged);
                if (m_saveLogonHost) m_saveLogonHost(m_logonHost);
            }
        } else if (set->FindColumn("logon_response") < 0) {
            moved = ApplyHostTable(*set, keepHosts, afterHostChange);
        }
    }
    // The repeat passes 1 for afterHostChange, so ApplyHostTable cannot move the host again and
    // the recursion is one level deep. It also puts the new host through CredentialsAllowed before
    // anything is sent.
    if (moved) return LogonHttp(user, password, location, message, keepHosts, 1);
    return result;
}

// ----- per-host logon -----

int CKestroServer::LogonHost(const std::string& host, const std::string& user, const std::string& password,
                             std::string* session, std::string* message) {
    if (host.empty() || m_sessionEnded) return -1;
    const std::string form = "user=" + FormValue(user) + "&pwd=" + FormValue(password) + "&cmd=login";
    const std::string base = HostUrl(host) + m_pathPrefix + "/login";
    if (!CredentialsAllowed(base)) return -1;
    // The credentials go in the body of a POST, never in an address.
    std::vector<std::string> lines;
    if (pv::net::IsHttpFailure(SendLogonForm(base, form, &lines))) return -1;
    // Sets without a response column are skipped, the first one that has it decides, and running
    // out of sets means failure.
    for (int n = 0;; ++n) {
        std::unique_ptr<CResultSet> set(ParseResultSet(lines, n));
        if (!set) return -1;
        if (set->FindColumn("logon response") < 0) continue;
        const std::string response = set->GetField(0, "logon response");
        if (message) *message = response;
        if (response != "logon_accepted") return -1;
        if (session) *session = set->GetField(0, "session");
        return 1;
    }
}

// ----- logoff, password mail, return from the backup host -----

void CKestroServer::SendLogout(const std::string& host, const std::string& session) {
    std::vector<std::string> lines;
    HttpGet(HostUrl(session_text::Lower(host)) + m_pathPrefix + "/logout?session=" + FormValue(session), &lines);
}

int CKestroServer::ReplaceSession(const std::string& host, const std::string& session) {
    // A session is logged out before another one takes its place, so failing
    // calls that log on again do not leave live sessions behind.
    std::string old;
    // If the server hands back the same session, logging it out would end the one about to be
    // stored, hence the comparison.
    if (m_useSessions && GetSession(host, &old) && !old.empty() && old != session) SendLogout(host, old);
    return SetSession(host, session);
}

// Returns -1 on each path, so the result does not tell whether a logout was sent. m_loggedOn is
// left for EndSession to clear.
int CKestroServer::Logoff() {
    if (!m_loggedOn) return -1;
    m_loggingOff = 1;
    if (!m_connected || !m_useSessions) return -1;
    // One logout for each live session; entries emptied by ClearSession have
    // no host and are passed over. The sessions are dead afterwards, so they
    // are forgotten: a later request logs on anew, a second Logoff sends
    // nothing.
    std::vector<std::string> sent;
    for (size_t i = 0; i < m_sessionHosts.size(); ++i) {
        // The two lists are parallel: index i names a host and its session, so they must be
        // changed and cleared together.
        const std::string& host = m_sessionHosts[i];
        const std::string& id = m_sessionIds[i];
        if (host.empty() || id.empty()) continue;
        bool again = false;
        // Hosts can share a session: if two entries hold the same id, only the first host gets a
        // logout.
        for (const auto& s : sent) again |= s == id;
        if (again) continue;
        SendLogout(host, id);
        sent.push_back(id);
    }
    m_sessionHosts.clear();
    m_sessionIds.clear();
    return -1;
}

void CKestroServer::EndSession() {
    // Logoff must come first, because it does nothing once m_loggedOn is 0.
    Logoff();
    m_loggedOn = 0;
    m_sessionEnded = true;
}

// With ask at 0 nothing is sent and the result is -1. Otherwise the first line of the reply
// becomes the message.
int CKestroServer::RequestPassword(std::string email, std::string* message, int ask) {
    if (!ask) return -1;
    std::vector<std::string> lines;
    HttpGet(HostUrl(m_logonHost) + m_pathPrefix + "/status?query=password&email=" + FormValue(email), &lines);
    if (message) *message = lines.empty() ? "Your password will be sent to " + email : lines[0];
    return 0;
}

int CKestroServer::ReturnToPrimary() {
    if (!m_onBackup || !m_failoverAllowed) return 0;
    std::string session, message;
    // On failure the backup state stays untouched, so the call can be repeated later.
    if (LogonHost(m_dataHost, m_user, m_password, &session, &message) != 1) return 0;
    ReplaceSession(m_dataHost, session);
    m_onBackup = 0;
    m_connected = 1;
    // Called last, when the session and both flags already describe the primary host.
    NotifySwitched();
    return 1;
}
