#pragma once
// The "Alarm Notify" page: per alarm kind of the server whether its alarms
// are taken, whether one brings the alerts board forward and which sound it
// makes, and the three switches of the whole alarm system. A panel that the
// options sheet hosts: the sheet sets the switches before and reads them
// after; OK (Apply) keeps the kinds that were changed in the settings.
#include <wx/panel.h>

#include <string>
#include <vector>

#include "shell/KestroConfig.h"

class CResultSet;
class wxCheckBox;
class wxChoice;
class wxRadioButton;
class wxTextCtrl;
class wxButton;

class CAlarmOptions : public wxPanel {
public:
    static constexpr int kDialogId = 2628;
    static constexpr int kIdEnableAlarms = 2147, kIdEnableSounds = 1396, kIdMonitoredOnly = 2081, kIdKind = 1395,
                         kIdKindEnabled = 2079, kIdPopup = 1370, kIdNoSound = 1391, kIdBeep = 1392, kIdFile = 1393,
                         kIdSoundFile = 1374, kIdBrowse = 1375;

    // `kinds`: the hub's alarm kinds (alarm_id, alarm_desc), may be null.
    CAlarmOptions(wxWindow* parent, const CResultSet* kinds);

    // The whole-system switches (the sheet fills and reads them).
    int m_alarmsEnabled = 1;
    int m_soundsEnabled = 1;
    int m_monitoredOnly = 1;
    // Puts the switches into their boxes (after the sheet set them).
    void ShowSwitches();
    // OK: the current kind is stored, every changed kind inside the settings
    // table is copied there and written; the switches are read back.
    void OnOK();
    // Switching kinds keeps the edits of the kind left behind.
    void SelectKind(int row);

    struct Row {
        int alarmId = 0;
        std::string description;
        ALARM_NOTIFY_ENTRY entry;
        int changed = 0;
    };
    const std::vector<Row>& Rows() const { return m_rows; }
    int Current() const { return m_current; }

private:
    void ShowCurrent();
    void StoreCurrent();
    void EnableGroup();

    std::vector<Row> m_rows;
    int m_current = -1;
    wxCheckBox *m_enableAlarms, *m_enableSounds, *m_monitored, *m_kindEnabled, *m_popup;
    wxChoice* m_kind;
    wxRadioButton *m_noSound, *m_beep, *m_file;
    wxTextCtrl* m_soundFile;
    wxButton* m_browse;
};
