#pragma once
// The "Lists" tab's rules, apart from its windows: the two calls, the rows
// of the lists that hold the security, and the periods of one list with the
// price change over each, read from the security's own record.
#include <string>
#include <vector>

class CKestroBlock;
class CResultSet;

namespace profile {

// view_list_by_security(id) or view_list_by_security(fn_security_id('SYM',NULL)).
std::string ListsBySecurityCall(long securityId, const std::string& symbol);
// view_list_history_by_security(id) or (...fn_security_id('SYM',NULL)).
std::string ListHistoryCall(long securityId, const std::string& symbol);

struct MEMBER_LIST {
    std::string title, type;
    long id = 0;
    bool history = false;  // the server gave the list a last date
};
// The rows of a view_list_by_security reply ("List Title", "List Type",
// "ID", "Last Date"); empty without a reply.
std::vector<MEMBER_LIST> MemberLists(const CResultSet* reply);

struct MEMBER_PERIOD {
    std::string dateOn, dateOff, days, pctChg;
};
// The periods of list `listId` in a view_list_history_by_security reply, in
// reply order ("date_on", "date_off", "Duration"); the percentage only with
// a record.
std::vector<MEMBER_PERIOD> MemberPeriods(const CResultSet* reply, long listId, const CKestroBlock* record);

// A server date as YYYYMMDD: "YYYY-MM-DD hh:mm:ss", "YYYY-MM-DD..." and
// "YYYYMMDD..."; 0 for anything else.
int MemberDateNumber(const std::string& text);
// "(off - on) / on x 100" as "%0.1f%%" from the record's closes on the two
// dates (offYmd 0: the last bar); empty when a date has no bar or a price is
// not above 0.0001.
std::string PeriodChangeText(const CKestroBlock& record, int onYmd, int offYmd);

} // namespace profile
