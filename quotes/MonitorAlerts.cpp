/*
 * Keeps the alerts raised so far, the monitors they belong to, and the alarm kinds seen overall
 * and per monitor. AddAlarm ties an alert to its monitor by window pointer, so a monitor has to be
 * added before its alerts or they carry monitor id -1. One filter, m_mode with m_first and
 * m_second, decides both what AddAlarm reports as shown and what Rows lists.
 */
#include "quotes/MonitorAlerts.h"

#include <algorithm>
#include <cstring>

namespace {

// The list stays sorted by alarm id, which the binary search needs; a repeated id keeps its first
// label.
void InsertKindNode(std::vector<MonitorAlertsModel::KindNode>& kinds, int alarmId, const std::string& label) {
    auto at = std::lower_bound(kinds.begin(), kinds.end(), alarmId,
                               [](const MonitorAlertsModel::KindNode& k, int id) { return k.alarmId < id; });
    if (at != kinds.end() && at->alarmId == alarmId) return;
    kinds.insert(at, {alarmId, label});
}

} // namespace

std::string MonitorAlertsModel::MonitorLabel(const std::string& windowText) {
    return windowText.empty() ? std::string() : "'" + windowText + "' Alerts";
}

int MonitorAlertsModel::MonitorId(const void* window) const {
    for (const Monitor& m : m_monitors)
        if (m.window == window) return m.id;
    return -1;
}

int MonitorAlertsModel::AddMonitor(const void* window, const std::string& windowText) {
    if (!window) return -1;
    Monitor m;
    m.id = m_counter++;
    m.window = window;
    m.label = MonitorLabel(windowText);
    m_monitors.push_back(std::move(m));
    return m_monitors.back().id;
}

// An unknown window is added as a new monitor, a null one is not.
void MonitorAlertsModel::UpdateMonitorName(const void* window, const std::string& windowText) {
    for (Monitor& m : m_monitors)
        if (m.window == window) {
            m.label = MonitorLabel(windowText);
            return;
        }
    AddMonitor(window, windowText);
}

bool MonitorAlertsModel::AddAlarm(int alarmId, const void* monitor, const RTQUOTE* quote, int direction,
                                  const std::string& text, std::time_t time, std::time_t now) {
    auto alert = std::make_unique<CAlarmMsg>();
    alert->alarmId = alarmId;
    alert->monitorId = monitor ? MonitorId(monitor) : -1;
    if (quote) {
        alert->quote = *quote;
        alert->hasQuote = true;
        // strnlen bounds the copy when the symbol fills its array without a terminator.
        alert->symbol.assign(quote->symbol, strnlen(quote->symbol, sizeof quote->symbol));
    }
    alert->alertText = text;
    alert->direction = direction;
    alert->time = time ? time : now;
    InsertKindNode(m_kinds, alarmId, text);
    for (Monitor& m : m_monitors)
        if (m.id == alert->monitorId && alert->monitorId >= 0) InsertKindNode(m.kinds, alarmId, text);
    // Tested before the move, which leaves `alert` null.
    const bool shown = Matches(*alert);
    m_alerts.push_back(std::move(alert));
    return shown;
}

// Mode 3 with m_first 2 and m_second 7 passes only alarm 7 of monitor 2; an unknown mode passes
// nothing.
bool MonitorAlertsModel::Matches(const CAlarmMsg& a) const {
    switch (m_mode) {
    case 0: return true;
    case 1: return a.alarmId == m_first;
    case 2: return a.monitorId == m_first;
    case 3: return a.monitorId == m_first && a.alarmId == m_second;
    default: return false;
    }
}

std::vector<const CAlarmMsg*> MonitorAlertsModel::Rows() const {
    std::vector<const CAlarmMsg*> rows;
    // Newest first, as alerts are appended.
    for (auto it = m_alerts.rbegin(); it != m_alerts.rend(); ++it)
        if (Matches(**it)) rows.push_back(it->get());
    return rows;
}
