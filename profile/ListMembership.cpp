/*
 * Builds the two server calls about the lists of a security and turns their replies into rows. For
 * a period's percentage, the reply's date texts go through MemberDateNumber, which gives YYYYMMDD
 * or 0, and then PeriodChangeText looks the dates up as bars of the price record. Nothing is kept
 * between calls: a missing reply gives an empty vector, a missing price an empty text.
 */
#include "profile/ListMembership.h"

#include "data/KestroBlock.h"
#include "server/CallBuilder.h"
#include "server/KestroDay.h"
#include "server/ResultSet.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace profile {

namespace {

// Stands in for the id when that is below 1: the server resolves the symbol inside the outer call.
CallBuilder MemberSecurityArg(const std::string& symbol) {
    return CallBuilder("fn_security_id").Str(symbol).Null();
}

// The digits at [from, from + n) as a number; -1 when one is not a digit.
int MemberDigitsAt(const std::string& text, std::size_t from, std::size_t n) {
    int v = 0;
    for (std::size_t i = from; i < from + n; ++i) {
        // A text that ends too early counts as a non-digit. The cast matters because isdigit is
        // undefined for negative char values.
        if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return -1;
        v = v * 10 + (text[i] - '0');
    }
    return v;
}

// The close of the bar of a date; false when the record has no such bar.
bool MemberCloseOn(const CKestroBlock& record, int ymd, float* close) {
    CKestroDay day;
    day.SetYmd(ymd);
    const int bar = record.GetBarIndexOfDate(day);
    if (bar < 0 || bar >= record.GetBarCount()) return false;
    *close = record.GetValue(0, bar);
    return true;
}

} // namespace

std::string ListsBySecurityCall(long securityId, const std::string& symbol) {
    if (securityId >= 1) return BuildCall("view_list_by_security", securityId);
    return BuildCall("view_list_by_security", MemberSecurityArg(symbol));
}

std::string ListHistoryCall(long securityId, const std::string& symbol) {
    if (securityId >= 1) return BuildCall("view_list_history_by_security", securityId);
    return BuildCall("view_list_history_by_security", MemberSecurityArg(symbol));
}

std::vector<MEMBER_LIST> MemberLists(const CResultSet* reply) {
    std::vector<MEMBER_LIST> out;
    if (!reply) return out;
    for (int r = 0; r < reply->GetStoredRowCount(); ++r) {
        MEMBER_LIST l;
        l.title = reply->GetField(r, "List Title");
        l.type = reply->GetField(r, "List Type");
        l.id = std::strtol(reply->GetField(r, "ID").c_str(), nullptr, 10);
        l.history = !reply->GetField(r, "Last Date").empty();
        out.push_back(l);
    }
    return out;
}

int MemberDateNumber(const std::string& text) {
    int y = -1, m = -1, d = -1;
    // The fields are read by position: "2024-03-15" gives 2024, 3 and 15, hence 20240315. A short
    // "2024-3-5" falls to the compact branch, meets '-' where a month digit must stand, and ends
    // as 0.
    if (text.size() == 19 || (text.size() >= 10 && text.find('-') != std::string::npos)) {
        y = MemberDigitsAt(text, 0, 4);
        m = MemberDigitsAt(text, 5, 2);
        d = MemberDigitsAt(text, 8, 2);
    } else if (text.size() >= 8) {
        y = MemberDigitsAt(text, 0, 4);
        m = MemberDigitsAt(text, 4, 2);
        d = MemberDigitsAt(text, 6, 2);
    }
    if (y < 0 || m < 0 || d < 0) return 0;
    return y * 10000 + m * 100 + d;
}

std::string PeriodChangeText(const CKestroBlock& record, int onYmd, int offYmd) {
    if (onYmd == 0 || record.GetBarCount() < 1) return std::string();
    float on = 0, off = 0;
    if (!MemberCloseOn(record, onYmd, &on)) return std::string();
    // An empty "date_off" arrives here as 0, so a period that is still open is measured up to the
    // newest bar.
    if (offYmd == 0)
        off = record.GetValue(0, record.GetBarCount() - 1);
    else if (!MemberCloseOn(record, offYmd, &off))
        return std::string();
    // Keeps the division away from zero; written as a negated test, it also turns away NaN. Closes
    // of 20 and 25 give "25.0%".
    if (!(on > 0.0001f && off > 0.0001f)) return std::string();
    char text[64];
    std::snprintf(text, sizeof text, "%0.1f%%", (off - on) / on * 100.0);
    return text;
}

std::vector<MEMBER_PERIOD> MemberPeriods(const CResultSet* reply, long listId, const CKestroBlock* record) {
    std::vector<MEMBER_PERIOD> out;
    if (!reply) return out;
    for (int r = 0; r < reply->GetStoredRowCount(); ++r) {
        if (std::strtol(reply->GetField(r, "list_id").c_str(), nullptr, 10) != listId) continue;
        MEMBER_PERIOD p;
        p.dateOn = reply->GetField(r, "date_on");
        p.dateOff = reply->GetField(r, "date_off");
        p.days = reply->GetField(r, "Duration");
        if (record) p.pctChg = PeriodChangeText(*record, MemberDateNumber(p.dateOn), MemberDateNumber(p.dateOff));
        out.push_back(p);
    }
    return out;
}

} // namespace profile
