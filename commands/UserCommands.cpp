#include "commands/UserCommands.h"

#include "platform/base/Prompt.h"
#include "server/CallBuilder.h"
#include "server/KestroServer.h"
#include "server/ResultSet.h"

#include <memory>
#include <optional>

namespace appcmd {

namespace {

// A typed value: quoted when there is one, NULL when it is empty.
std::optional<std::string> Typed(const std::string& text) {
    if (text.empty()) return std::nullopt;
    return text;
}

CallBuilder& Nulls(CallBuilder& call, int n) {
    for (int i = 0; i < n; ++i) call.Null();
    return call;
}

} // namespace

bool IsDigits(const std::string& text) {
    if (text.empty() || text.size() > 18) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// ---- Make List Security ----

std::string CreateSecurityCall(const std::string& listId, const std::string& symbol, const std::string& title) {
    if (!IsDigits(listId)) return std::string();
    return CallBuilder("list_update")
        .Int(std::stoll(listId))
        .Str(symbol)
        .Str(title)
        .Str("")
        .Int(2)
        .Int(0)
        .Int(0)
        .Text();
}

bool CreateListSecurity(CKestroServer& server, const std::string& listId, const std::string& symbol,
                        const std::string& title, const std::function<void(const std::string& symbol)>& openChart) {
    std::string call = CreateSecurityCall(listId, symbol, title);
    std::unique_ptr<CResultSet> rs;
    if (!call.empty() && !symbol.empty()) rs.reset(server.QueryData(call));
    if (!rs) {
        pv::MessageBox("Unable To Create Security", pv::MB_OK | pv::MB_ICONEXCLAMATION);
        return false;
    }
    if (openChart) openChart(symbol);
    return true;
}

// ---- User profile ----

std::string ProfileViewCall(int workstationId) {
    return CallBuilder("workstation_view").Int(workstationId).Null().Null().Text();
}

std::string MessengerCode(const std::string& type) {
    if (type == "MSN") return "MSFT";
    if (type == "YAHOO") return "YHOO";
    return type;
}

std::string ProfileSetCall(int workstationId, const USER_PROFILE& p) {
    CallBuilder call("workstation_set_properties");
    call.Int(workstationId).Null().Str(Typed(p.description));
    Nulls(call, 6).Str(Typed(p.email)).Str(Typed(p.telephone));
    Nulls(call, 3).Str(Typed(p.cell)).Str(Typed(MessengerCode(p.messenger))).Str(Typed(p.screenName));
    return call.Text();
}

bool LoadUserProfile(CKestroServer& server, USER_PROFILE* p) {
    std::string call = ProfileViewCall(server.m_workstationId);
    std::unique_ptr<CResultSet> rs(server.QueryKind(call, kLogonServerKind));
    if (!rs) {
        pv::MessageBox("Unable to communicate with Logon Server", pv::MB_OK | pv::MB_ICONEXCLAMATION);
        return false;
    }
    if (rs->GetStoredRowCount() > 0) {
        p->description = rs->GetField(0, "workstation_desc");
        p->email = rs->GetField(0, "email_address");
        p->telephone = rs->GetField(0, "telephone");
        p->cell = rs->GetField(0, "cell");
        p->messenger = rs->GetField(0, "im_type");
        p->screenName = rs->GetField(0, "screen_name");
    }
    return true;
}

void SaveUserProfile(CKestroServer& server, const USER_PROFILE& profile) {
    server.Execute(ProfileSetCall(server.m_workstationId, profile), kLogonServerKind);
}

// ---- Send Feedback ----

std::string FeedbackPriorityText(int index) {
    switch (index) {
    case 0: return "LOW";
    case 2: return "HIGH";
    case 3: return "URGENT";
    default: return "MEDIUM";
    }
}

std::string FeedbackSubject(int category, const std::string& subject, const std::string& symbol) {
    if (subject.empty() && (category == 1 || category == 3 || category == 4)) return symbol;
    return subject;
}

long long FeedbackSecurityId(CKestroServer& server, const std::string& symbol) {
    if (symbol.empty()) return 0;
    std::string call = CallBuilder("view_security_info").Str(symbol).Null().Int(0).Text();
    std::unique_ptr<CResultSet> rs(server.QueryData(call));
    if (!rs || rs->GetStoredRowCount() < 1) return 0;
    const std::string id = rs->GetField(0, "security_id");
    return IsDigits(id) ? std::stoll(id) : 0;
}

std::string FeedbackCall(int category, const std::string& subject, const std::string& text, long long securityId,
                         const std::string& priority) {
    return CallBuilder("bug_list_set_properties")
        .Int(-1)
        .Int(category)
        .Str(subject)
        .Str(text)
        .Int(securityId)
        .Str(priority)
        .Str("KESTRO")
        .Text();
}

} // namespace appcmd
