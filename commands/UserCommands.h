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

} // namespace appcmd
