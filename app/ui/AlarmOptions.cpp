/*
 * Edits alarm settings on a working copy, one alarm kind at a time through a shared set of
 * controls. The constructor copies the matching g_config entries into m_rows, and m_current says
 * which row the controls show. ShowCurrent moves that row into the controls and StoreCurrent moves
 * it back, marking it changed when something differs. SelectKind runs the two around a change of
 * m_current. The entries in g_config stay as they were until OnOK copies the changed rows over and
 * writes them.
 */
#include "app/ui/AlarmOptions.h"

#include "platform/ui/DialogTemplate.h"
#include "platform/ui/FileDialogs.h"
#include "server/ResultSet.h"
#include "platform/ui/ExistingFileChoice.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cctype>
#include <cstdlib>

namespace {

// The cast to unsigned char is needed because tolower is undefined for negative values, which a
// plain char above 127 can have.
std::string OptionsLower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

CAlarmOptions::CAlarmOptions(wxWindow* parent, const CResultSet* kinds) : wxPanel(parent, kDialogId) {
    SetName("Alarm Notify");
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_enableAlarms = new wxCheckBox(this, kIdEnableAlarms, "Enable Alarms");
    m_enableSounds = new wxCheckBox(this, kIdEnableSounds, "Enable Alarm Sounds");
    m_monitored = new wxCheckBox(this, kIdMonitoredOnly, "Sound and Pop-up Alerts on Monitored Stocks Only");
    for (wxCheckBox* c : {m_enableAlarms, m_enableSounds, m_monitored}) top->Add(c, 0, wxALL, 4);
    auto* group = new wxStaticBoxSizer(wxVERTICAL, this, "Configure Alarm Types");
    wxWindow* box = group->GetStaticBox();
    auto* kindRow = new wxBoxSizer(wxHORIZONTAL);
    kindRow->Add(new wxStaticText(box, 1397, "Alarm Type:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    m_kind = new wxChoice(box, kIdKind);
    kindRow->Add(m_kind, 1);
    group->Add(kindRow, 0, wxEXPAND | wxALL, 4);
    m_kindEnabled = new wxCheckBox(box, kIdKindEnabled, "Alarm Enabled");
    m_popup = new wxCheckBox(box, kIdPopup, "On Alarm, Pop-up Message Window");
    group->Add(m_kindEnabled, 0, wxALL, 4);
    group->Add(m_popup, 0, wxALL, 4);
    auto* sound = new wxStaticBoxSizer(wxVERTICAL, box, "Alarm Sound");
    wxWindow* soundBox = sound->GetStaticBox();
    // wxRB_GROUP starts the group here, so the two buttons that follow exclude this one and each
    // other.
    m_noSound = new wxRadioButton(soundBox, kIdNoSound, "No Sound", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_beep = new wxRadioButton(soundBox, kIdBeep, "Windows Default Beep");
    m_file = new wxRadioButton(soundBox, kIdFile, "Play Sound File:");
    for (wxRadioButton* r : {m_noSound, m_beep, m_file}) sound->Add(r, 0, wxALL, 3);
    auto* fileRow = new wxBoxSizer(wxHORIZONTAL);
    m_soundFile = new wxTextCtrl(soundBox, kIdSoundFile, "", wxDefaultPosition, wxSize(260, -1));
    m_browse = new wxButton(soundBox, kIdBrowse, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    fileRow->Add(m_soundFile, 1, wxRIGHT, 3);
    fileRow->Add(m_browse, 0);
    sound->Add(fileRow, 0, wxEXPAND | wxALL, 3);
    group->Add(sound, 0, wxEXPAND | wxALL, 4);
    top->Add(group, 0, wxEXPAND | wxALL, 4);
    SetSizerAndFit(top);

    m_alarmsEnabled = g_config.m_alarmsEnabled;
    m_soundsEnabled = g_config.m_alarmSoundsEnabled;
    m_monitoredOnly = g_config.m_soundPopupOnMonitored;
    ShowSwitches();
    if (kinds)
        for (int row = 0; row < kinds->GetStoredRowCount(); ++row) {
            Row r;
            r.alarmId = std::atoi(kinds->GetField(row, "alarm_id").c_str());
            r.description = kinds->GetField(row, "alarm_desc");
            // The alarm id is the index into the settings table. With a count of 10, ids 0 to 9
            // load their entry; id 10 is still listed but keeps a default entry, and OnOK passes
            // over it.
            if (r.alarmId >= 0 && r.alarmId < g_config.m_alarmNotifyCount)
                r.entry = g_config.m_alarmNotify[static_cast<std::size_t>(r.alarmId)];
            // Rows and choice items are appended together, so a choice position is also an index
            // into m_rows. Sorting or filtering just one of them would break SelectKind.
            m_rows.push_back(r);
            m_kind->Append(pv::ui::FromCp(r.description));
        }
    if (!m_rows.empty()) {
        // SetSelection sends no choice event, so the first row is made current and shown by hand.
        m_kind->SetSelection(0);
        m_current = 0;
        ShowCurrent();
    } else {
        // With no kinds there is no row to edit, so the per-kind controls go grey while the three
        // general switches stay usable.
        for (wxWindow* w : std::initializer_list<wxWindow*>{m_kindEnabled, m_popup, m_noSound, m_beep, m_file,
                                                           m_soundFile, m_browse})
            w->Enable(false);
    }
    m_kind->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { SelectKind(m_kind->GetSelection()); });
    m_kindEnabled->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { EnableGroup(); });
    for (wxRadioButton* r : {m_noSound, m_beep, m_file})
        r->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { EnableGroup(); });
    m_browse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        const wxString sound = m_soundFile->GetValue();
        wxFileDialog dlg(this, "Sound File", pv::ui::ChooserFolder(sound), wxFileName(sound).GetFullName(),
                         pv::ui::FileWildcard("Sound Files (*.wav)|*.wav"), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        pv::ui::RequireExistingFiles(dlg);
        if (dlg.ShowModal() == wxID_OK) m_soundFile->SetValue(dlg.GetPath());
    });
}

void CAlarmOptions::ShowSwitches() {
    m_enableAlarms->SetValue(m_alarmsEnabled != 0);
    m_enableSounds->SetValue(m_soundsEnabled != 0);
    m_monitored->SetValue(m_monitoredOnly != 0);
}

// The sound file box and its browse button need both the kind enabled and the file button chosen.
// Disabled controls keep their values, so StoreCurrent still reads them.
void CAlarmOptions::EnableGroup() {
    const bool on = m_kindEnabled->GetValue();
    for (wxWindow* w : std::initializer_list<wxWindow*>{m_popup, m_noSound, m_beep, m_file}) w->Enable(on);
    m_soundFile->Enable(on && m_file->GetValue());
    m_browse->Enable(on && m_file->GetValue());
}

void CAlarmOptions::ShowCurrent() {
    if (m_current < 0 || m_current >= static_cast<int>(m_rows.size())) return;
    const ALARM_NOTIFY_ENTRY& e = m_rows[static_cast<std::size_t>(m_current)].entry;
    m_kindEnabled->SetValue(e.m_enable != 0);
    m_popup->SetValue(e.m_popup != 0);
    (e.m_soundMode == 2 ? m_file : e.m_soundMode == 1 ? m_beep : m_noSound)->SetValue(true);
    m_soundFile->ChangeValue(e.m_soundMode == 2 ? pv::ui::FromPath(e.m_soundFile) : wxString());
    // Setting values from code fires no checkbox or radio events, so the enabled states must be
    // refreshed here.
    EnableGroup();
}

// Compares the controls with the row before overwriting it. The changed mark is only ever set
// here, not cleared, so undoing an edit later still leaves the row to be written.
void CAlarmOptions::StoreCurrent() {
    if (m_current < 0 || m_current >= static_cast<int>(m_rows.size())) return;
    Row& row = m_rows[static_cast<std::size_t>(m_current)];
    ALARM_NOTIFY_ENTRY& e = row.entry;
    const std::string file = pv::ui::ToPath(m_soundFile->GetValue());
    const int enable = m_kindEnabled->GetValue() ? 1 : 0;
    const int popup = m_popup->GetValue() ? 1 : 0;
    int mode = 0;
    if (m_beep->GetValue()) mode = 1;
    // Choosing a file without naming one falls back to the beep: an empty path gives mode 1, a
    // filled one mode 2.
    if (m_file->GetValue()) mode = file.empty() ? 1 : 2;
    if (enable != e.m_enable || popup != e.m_popup || mode != e.m_soundMode) row.changed = 1;
    e.m_enable = enable;
    e.m_popup = popup;
    e.m_soundMode = mode;
    // Paths that differ only in case count as equal, so "Ding.wav" typed over "ding.wav" keeps the
    // old spelling and marks nothing.
    if (OptionsLower(file) != OptionsLower(e.m_soundFile)) {
        e.m_soundFile = file;
        row.changed = 1;
    }
}

void CAlarmOptions::SelectKind(int row) {
    // Must come before m_current moves, or the edits would land in the newly chosen row. It also
    // runs when the new row is out of range, in which case the current kind stays selected.
    StoreCurrent();
    if (row < 0 || row >= static_cast<int>(m_rows.size())) return;
    m_current = row;
    if (m_kind->GetSelection() != row) m_kind->SetSelection(row);
    ShowCurrent();
}

void CAlarmOptions::OnOK() {
    StoreCurrent();
    for (const Row& r : m_rows) {
        // The range is checked again because kinds outside the table can be edited on the page but
        // have no slot to be copied to.
        if (!r.changed || r.alarmId < 0 || r.alarmId >= g_config.m_alarmNotifyCount) continue;
        ALARM_NOTIFY_ENTRY& kept = g_config.m_alarmNotify[static_cast<std::size_t>(r.alarmId)];
        kept = r.entry;
        // Set after the copy, which would otherwise bring in the row's own value.
        kept.m_unconfigured = 0;
        g_config.WriteAlarmNotify(r.description, r.entry);
    }
    // The switches go to the members only; g_config keeps its own values here.
    m_alarmsEnabled = m_enableAlarms->GetValue() ? 1 : 0;
    m_soundsEnabled = m_enableSounds->GetValue() ? 1 : 0;
    m_monitoredOnly = m_monitored->GetValue() ? 1 : 0;
}
