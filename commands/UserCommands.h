#pragma once
// The server-side user commands without a window toolkit: the list security
// (list_update), the user's contact details on the logon server
// (workstation_view / workstation_set_properties) and a feedback report
// (bug_list_set_properties). Every typed text goes into its call through
// the call builder; ids taken from result cells are used only when they are
// all digits.
#include <functional>
#include <string>

class CKestroServer;

namespace appcmd {

// Whether `text` is one or more decimal digits and nothing else.
bool IsDigits(const std::string& text);

// ---- Make List Security (34320) ----

// list_update(id,'symbol','title','',2,0,0); empty when the list id (a cell
// of the dialog's list row) is not all digits.
std::string CreateSecurityCall(const std::string& listId, const std::string& symbol, const std::string& title);
// Runs the call on the data server: with a reply, `openChart` gets the
// symbol; otherwise "Unable To Create Security" (exclamation). False then.
bool CreateListSecurity(CKestroServer& server, const std::string& listId, const std::string& symbol,
                        const std::string& title, const std::function<void(const std::string& symbol)>& openChart);

// ---- User profile (34595) ----

struct USER_PROFILE {
    std::string description;
    std::string email;
    std::string telephone;
    std::string cell;
    std::string messenger; // instant-messenger type
    std::string screenName;
};
// The logon server's server kind.
inline constexpr int kLogonServerKind = 12;
// workstation_view(ws,NULL,NULL).
std::string ProfileViewCall(int workstationId);
// "MSN" becomes "MSFT", "YAHOO" becomes "YHOO"; others stay.
std::string MessengerCode(const std::string& type);
// workstation_set_properties(ws,NULL,desc,NULL x6,email,phone,NULL x3,cell,im,screen):
// each value quoted (and escaped) when not empty, NULL when empty; the
// messenger type mapped.
std::string ProfileSetCall(int workstationId, const USER_PROFILE& profile);
// Row 0 of workstation_view into `profile`; false (after "Unable to
// communicate with Logon Server") without a reply.
bool LoadUserProfile(CKestroServer& server, USER_PROFILE* profile);
// Sends the profile; its result is not reported.
void SaveUserProfile(CKestroServer& server, const USER_PROFILE& profile);

// ---- Send Feedback (34437) ----

// 0 "LOW", 2 "HIGH", 3 "URGENT", any other "MEDIUM".
std::string FeedbackPriorityText(int index);
// For categories 1, 3 and 4 an empty subject becomes the symbol.
std::string FeedbackSubject(int category, const std::string& subject, const std::string& symbol);
// The security id of a symbol from view_security_info('%s',NULL,0): 0 for
// no symbol, no reply or a cell that is not all digits.
long long FeedbackSecurityId(CKestroServer& server, const std::string& symbol);
// bug_list_set_properties(-1,category,'subject','text',id,'priority','KESTRO').
std::string FeedbackCall(int category, const std::string& subject, const std::string& text, long long securityId,
                         const std::string& priority);

} // namespace appcmd
