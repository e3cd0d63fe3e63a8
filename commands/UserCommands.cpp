/*
 * Turns a list id, symbol and title into a server call that creates a security; a bad id gives an
 * empty call text, which keeps the request from being sent, so bad input and a missing reply end
 * in the same message box and a false result.
 */
#include "commands/UserCommands.h"

#include "platform/base/Prompt.h"
#include "server/CallBuilder.h"
#include "server/KestroServer.h"
#include "server/ResultSet.h"

#include <memory>

namespace appcmd {

// Eighteen digits is the cap because any such number fits a 64-bit integer, so std::stoll in
// CreateSecurityCall cannot throw.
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

} // namespace appcmd
