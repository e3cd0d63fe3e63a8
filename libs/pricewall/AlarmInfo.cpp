/*
 * Keeps one symbol's alarm levels, where a user value and a calculated one compete to be the
 * effective limit or stop. The setters store the user value and then decide whether it also takes
 * effect, recording the winner's source number. That number later selects the text shown for the
 * level.
 */
#include "libs/pricewall/AlarmInfo.h"

#include <cstdio>

namespace {
const char* const kNames[kAlarmKinds] = {
    "New 52 Week High", "New 52 Week Low", "New 26 Week High", "New 26 Week Low", "New 13 Week High",
    "New 13 Week Low",  "5 Pct Gainer",    "5 Pct Loser",      "Trend Line Violation", "P&F Entry",
    "P&F Reversal",     "200 MA Cross",    "50 MA Cross",      "21 MA Cross",      "Upper Band Cross",
    "Lower Band Cross", "Avg Volume Limit"};
const char* const kShortNames[kAlarmKinds] = {
    "52wk hi", "52wk lo", "26wk hi", "26wk lo", "13wk hi", "13wk lo", "% gainer", "% loser", "trnd viol",
    "p&f entry", "p&f rev", "200dy x", "50dy x", "21dy x", "uband x", "lband x", ""};
} // namespace

const char* AlarmKindName(int kind) { return kind >= 0 && kind < kAlarmKinds ? kNames[kind] : ""; }
const char* AlarmKindShortName(int kind) { return kind >= 0 && kind < kAlarmKinds ? kShortNames[kind] : ""; }

void CAlarmInfo::SetUserLimit(float v) {
    m_bUserLimitReported = false;
    m_fUserLimit = v;
    // A calculated limit nearer a rising price stays in force.
    const bool calculated = m_nLimitSource >= 0 && m_nLimitSource < 50;
    // The user value loses only to a positive calculated limit at or below it. A calculated 50
    // stays against a user 55, while a user 45 replaces it.
    if (!(m_fLimit > 0 && calculated && !(m_fLimit > v))) {
        m_fLimit = v;
        m_nLimitSource = kAlarmSourceUser;
    }
}

void CAlarmInfo::SetUserStop(float v) {
    m_bUserStopReported = false;
    m_fUserStop = v;
    const bool calculated = m_nStopSource >= 0 && m_nStopSource < 50;
    // Mirrors the limit test: the higher stop is nearer a falling price, so a calculated 40 stays
    // against 38 but gives way to 42.
    if (!(m_fStop > 0 && calculated && !(m_fStop < v))) {
        m_fStop = v;
        m_nStopSource = kAlarmSourceUser;
    }
}

void CAlarmInfo::ResetAfterLoad() {
    m_bLimitFired = m_bStopFired = m_bVolFired = false;
    m_bUserLimitReported = m_bUserStopReported = false;
    m_fVolLimit = 0;
    if (m_fUserLimit > 0) {
        m_fLimit = m_fUserLimit;
        m_nLimitSource = kAlarmSourceUser;
    } else {
        m_fLimit = 0;
        m_nLimitSource = kAlarmSourceNone;
    }
    if (m_fUserStop > 0) {
        m_fStop = m_fUserStop;
        m_nStopSource = kAlarmSourceUser;
    } else {
        m_fStop = 0;
        m_nStopSource = kAlarmSourceNone;
    }
    // Element 0 of each kind is kept; only the other two are cleared.
    for (auto& k : m_kindState) k[1] = k[2] = 0;
}

bool CAlarmInfo::SourceText(int source, int pctKind, const char* sign, std::string& text, int pct) {
    if (source == kAlarmSourceUser) {
        text = "User";
        return true;
    }
    // Without a source the function returns false and leaves text unchanged.
    if (source < 0 || source > 16) return false;
    // The caller passes 6 for limits and 7 for stops, so a limit from source 6 with pct 5 reads "+
    // 5%". With pct 0 it falls back to the short name.
    if (source == pctKind && pct > 0) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%s %d%%", sign, pct);
        text = buf;
    } else {
        text = AlarmKindShortName(source);
    }
    return true;
}
