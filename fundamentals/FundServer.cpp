/*
 * Connects the fundamentals code to a server session by filling in its query and update functions,
 * one pair for filings and one for dividend data. Each call works on its own copy of the text,
 * because the session may change it.
 */
#include "fundamentals/FundSplit.h"

#include "server/KestroServer.h"

namespace {

int FundRunUpdate(CKestroServer& server, const std::string& call, int kind) {
    std::string text = call;
    const int result = server.Update(text, kind);
    // The session empties the call text once sent; an error reply leaves
    // its text there.
    if (result >= 0 && !text.empty()) return -1;
    return result;
}

} // namespace

FUND_SERVICES FundServerServices(CKestroServer& server) {
    FUND_SERVICES s;
    // The functions keep this pointer, so the server must outlive every copy of the returned
    // services.
    CKestroServer* session = &server;
    s.queryFilings = [session](const std::string& call) {
        std::string text = call;
        return std::unique_ptr<CResultSet>(session->Query(text, fund::kFilingsServer));
    };
    s.updateFilings = [session](const std::string& call) { return FundRunUpdate(*session, call, fund::kFilingsServer); };
    s.queryData = [session](const std::string& call) {
        std::string text = call;
        return std::unique_ptr<CResultSet>(session->Query(text, fund::kDataServer));
    };
    s.updateData = [session](const std::string& call) { return FundRunUpdate(*session, call, fund::kDataServer); };
    return s;
}
