/*
 * Reads a user's annotation subscriptions from the server and sends back the ones that changed.
 * Load queries the server and passes the result to Read, which turns it into m_rows. Commit
 * compares those rows by position with the check box states, so the caller must keep the states in
 * row order.
 */
#include "chartwnd/AnnotSubscribers.h"

#include "server/CallBuilder.h"
#include "server/KestroServer.h"
#include "server/ResultSet.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <strings.h>

const char* const CSubscriberTable::kHeaders[4] = {"Category", "Publisher", "Enabled", "Color"};

namespace {

// A whole number and nothing else (blanks around it allowed).
bool ParseWhole(const std::string& text, int* out) {
    const char* s = text.c_str();
    while (*s == ' ' || *s == '\t') ++s;
    if (!*s) return false;
    errno = 0;
    char* end = nullptr;
    // strtol stops at the first character that is no digit; the checks after it accept " 12 " but
    // refuse "12a", an empty text and values outside int.
    const long v = std::strtol(s, &end, 10);
    if (end == s || errno != 0 || v < INT_MIN || v > INT_MAX) return false;
    while (*end == ' ' || *end == '\t') ++end;
    if (*end) return false;
    *out = static_cast<int>(v);
    return true;
}

} // namespace

bool CSubscriberTable::Load(CKestroServer* server) {
    // Cleared before anything can fail, so a failed load leaves an empty table rather than old
    // rows.
    m_rows.clear();
    m_skipped = 0;
    if (!server) return false;
    std::string call = BuildCall("annotation_subscriber_view", static_cast<long long>(server->m_logonId));
    std::unique_ptr<CResultSet> rs(server->Query(call, kServerData));
    if (!rs) return false;
    Read(*rs);
    return true;
}

void CSubscriberTable::Read(const CResultSet& set) {
    m_rows.clear();
    m_skipped = 0;
    const CResultSet* rs = &set;
    for (int row = 0; row < rs->GetStoredRowCount(); ++row) {
        SUBSCRIBER_ROW r;
        if (!ParseWhole(rs->GetField(row, "publisher_id"), &r.publisherId) ||
            !ParseWhole(rs->GetField(row, "Cat ID"), &r.categoryId) ||
            !ParseWhole(rs->GetField(row, "color"), &r.colour)) {
            ++m_skipped;
            continue;
        }
        r.category = rs->GetField(row, "category");
        r.publisher = rs->GetField(row, "publisher name");
        r.enabled = strcasecmp(rs->GetField(row, "enabled").c_str(), "y") == 0 ? 1 : 0;
        m_rows.push_back(std::move(r));
    }
}

int CSubscriberTable::Commit(CKestroServer* server, const std::vector<int>& checked) const {
    if (!server) return 0;
    int sent = 0;
    // Stops at the shorter list; rows without a state are not sent.
    for (std::size_t i = 0; i < m_rows.size() && i < checked.size(); ++i) {
        const SUBSCRIBER_ROW& r = m_rows[i];
        const int now = checked[i] == 1 ? 1 : 0;
        // The comparison is with the state as loaded. Commit does not update it, so a second call
        // with the same states sends the same changes again.
        if (now == r.enabled) continue;
        std::string call = CallBuilder("annotation_subscribe")
                               .Int(r.publisherId)
                               .Int(r.categoryId)
                               .Str(now ? "Y" : "N")
                               .Int(r.colour)
                               .Text();
        // The answer is not looked at, but the result object is ours to free.
        delete server->Query(call, kServerData);
        ++sent;
    }
    return sent;
}
