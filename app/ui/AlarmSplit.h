#pragma once
// The Market Watch's "Alarms" tab: the alerts of the quote monitors, a tree
// by monitor and alarm kind on the left, the alerts that match the tree's
// selection on the right (an alert list without owned rows).
#include "quotes/MonitorAlerts.h"

#include <wx/panel.h>
#include <wx/treectrl.h>

#include <string>

class CAlarmList;
class CISplitterWnd;

class CAlarmSplit : public wxPanel {
public:
    CAlarmSplit(wxWindow* parent, int id);

    void AddMonitor(const void* monitor, const std::string& windowText);
    void UpdateMonitorName(const void* monitor, const std::string& windowText);
    void AddAlarm(int alarmId, const void* monitor, const RTQUOTE* quote, int direction, const std::string& text,
                  std::time_t time = 0);
    void SortAlarms();

    wxTreeCtrl* GetTree() const { return m_tree; }
    CAlarmList* GetList() const { return m_list; }
    const MonitorAlertsModel& Model() const { return m_model; }
    // Rebuilds the list from the model's filter (newest on top).
    void RebuildRows();

private:
    void RebuildTree();
    void OnSelChanged(wxTreeEvent& event);
    void InsertRow(const CAlarmMsg* alert);

    CISplitterWnd* m_splitter = nullptr;
    wxTreeCtrl* m_tree = nullptr;
    CAlarmList* m_list = nullptr;
    MonitorAlertsModel m_model;
    bool m_building = false;
};
