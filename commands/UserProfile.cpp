/*
 * Loads a workstation's contact details from the logon server, lets a caller-supplied dialog edit
 * them and writes them back. RunUserProfile drives the sequence: view call, reply into a
 * USER_PROFILE, dialog, set call. The dialog changes the profile in place, and nothing is written
 * unless it returns true.
 */
#include "commands/UserProfile.h"

#include "server/CallBuilder.h"
#include "server/KestroServer.h"
#include "server/ResultSet.h"

#include <memory>
#include <optional>

namespace userprofile {

namespace {

std::optional<std::string> ProfileValue(const std::string& text) {
    if (text.empty()) return std::nullopt;
    return text;
}

} // namespace

std::string ProfileViewCall(int workstationId) { return BuildCall("workstation_view", workstationId, kSqlNull, kSqlNull); }

USER_PROFILE ProfileFromReply(const CResultSet& reply) {
    USER_PROFILE p;
    // A reply without rows still counts as a reply, so the dialog opens with blank fields instead
    // of the run ending in NoServer.
    if (reply.GetStoredRowCount() < 1) return p;
    p.fullName = reply.GetField(0, "workstation_desc");
    p.email = reply.GetField(0, "email_address");
    p.phone = reply.GetField(0, "telephone");
    p.mobile = reply.GetField(0, "cell");
    p.imType = reply.GetField(0, "im_type");
    p.screenName = reply.GetField(0, "screen_name");
    return p;
}

std::string ServerImType(const std::string& type) {
    if (type == "MSN") return "MSFT";
    if (type == "YAHOO") return "YHOO";
    return type;
}

std::string ProfileSetCall(int workstationId, const USER_PROFILE& p) {
    CallBuilder call("workstation_set_properties");
    // Arguments are positional: id, NULL, name, six NULLs, email, phone, three NULLs, mobile,
    // messenger type, screen name. Changing a loop count shifts the later values into other
    // fields.
    call.Int(workstationId).Null().Str(ProfileValue(p.fullName));
    for (int i = 0; i < 6; ++i) call.Null();
    call.Str(ProfileValue(p.email)).Str(ProfileValue(p.phone));
    for (int i = 0; i < 3; ++i) call.Null();
    call.Str(ProfileValue(p.mobile)).Str(ProfileValue(ServerImType(p.imType))).Str(ProfileValue(p.screenName));
    return call.Text();
}

ProfileRun RunUserProfile(CKestroServer& server, int workstationId,
                          const std::function<bool(USER_PROFILE& profile)>& runDialog) {
    std::string view = ProfileViewCall(workstationId);
    std::unique_ptr<CResultSet> reply(server.QueryKind(view, kServerLogon));
    if (!reply) return ProfileRun::NoServer;
    USER_PROFILE profile = ProfileFromReply(*reply);
    if (!runDialog || !runDialog(profile)) return ProfileRun::Cancelled;
    server.Execute(ProfileSetCall(workstationId, profile), kServerLogon);
    return ProfileRun::Saved;
}

} // namespace userprofile
