#pragma once
// Edit > User Profile without a window toolkit: the workstation's contact
// details as the logon server keeps them, read into the dialog's six texts
// and written back with every text through the call builder.
#include <functional>
#include <string>

class CKestroServer;
class CResultSet;

namespace userprofile {

struct USER_PROFILE {
    std::string fullName;    // workstation_desc
    std::string email;       // email_address
    std::string phone;       // telephone
    std::string mobile;      // cell
    std::string imType;      // im_type
    std::string screenName;  // screen_name
};

std::string ProfileViewCall(int workstationId);
// Row 0 of "workstation_view" (empty texts without a row).
USER_PROFILE ProfileFromReply(const CResultSet& reply);
// The messenger type as the server names it: "MSN" is "MSFT", "YAHOO" is
// "YHOO"; any other text stays.
std::string ServerImType(const std::string& type);
// "workstation_set_properties" with the six texts (an empty one is NULL)
// among the NULLs of the fields the dialog does not edit.
std::string ProfileSetCall(int workstationId, const USER_PROFILE& profile);

enum class ProfileRun { Saved, Cancelled, NoServer };
// Loads the details from the logon server, runs the dialog on them and, on
// OK, writes them back. NoServer when the details did not come (the caller
// says so).
ProfileRun RunUserProfile(CKestroServer& server, int workstationId,
                          const std::function<bool(USER_PROFILE& profile)>& runDialog);

} // namespace userprofile
