#pragma once
// The monitor alerts window's model, without a toolkit: the quote monitors
// registered in it, the alarm kinds under the root and under each monitor,
// every alert in arrival order, and the filter that the tree's selection
// sets (0 all, 1 one alarm kind, 2 one monitor, 3 one kind of one monitor).
#include "quotes/AlertRows.h"

#include <memory>
#include <string>
#include <vector>

class MonitorAlertsModel {
public:
    struct KindNode {
        int alarmId = 0;
        std::string label;
    };
    struct Monitor {
        int id = 0;
        const void* window = nullptr;
        std::string label;
        std::vector<KindNode> kinds;  // ascending alarm id
    };

    // "'" + text + "' Alerts", or empty for an empty text.
    static std::string MonitorLabel(const std::string& windowText);

    // Registers a monitor (null: nothing, -1); its id.
    int AddMonitor(const void* window, const std::string& windowText);
    // Renames a registered monitor, or registers it.
    void UpdateMonitorName(const void* window, const std::string& windowText);
    // Adds an alert (`quote` may be null, `time` 0 for now); true when it
    // matches the filter (the window shows a row for it).
    bool AddAlarm(int alarmId, const void* monitor, const RTQUOTE* quote, int direction, const std::string& text,
                  std::time_t time, std::time_t now);

    // The tree's selection.
    void SelectAll() { SetFilter(0, 0, 0); }
    void SelectKind(int alarmId) { SetFilter(1, alarmId, 0); }
    void SelectMonitor(int monitorId) { SetFilter(2, monitorId, 0); }
    void SelectMonitorKind(int monitorId, int alarmId) { SetFilter(3, monitorId, alarmId); }
    int Mode() const { return m_mode; }
    bool Matches(const CAlarmMsg& alert) const;
    // The alerts that match, newest first (the list's rows after a selection).
    std::vector<const CAlarmMsg*> Rows() const;

    const std::vector<Monitor>& Monitors() const { return m_monitors; }
    // The root's kind nodes as the tree reads them: descending alarm id.
    std::vector<KindNode> RootKinds() const { return {m_kinds.rbegin(), m_kinds.rend()}; }
    const std::vector<std::unique_ptr<CAlarmMsg>>& Alerts() const { return m_alerts; }
    int MonitorId(const void* window) const;

private:
    void SetFilter(int mode, int first, int second) {
        m_mode = mode;
        m_first = first;
        m_second = second;
    }

    std::vector<Monitor> m_monitors;
    std::vector<KindNode> m_kinds;  // ascending alarm id
    std::vector<std::unique_ptr<CAlarmMsg>> m_alerts;
    int m_counter = 0;
    int m_mode = 0, m_first = 0, m_second = 0;
};
