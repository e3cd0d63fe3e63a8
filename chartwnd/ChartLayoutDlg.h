#pragma once
// "Save Current Chart Layout": the choices of its dialog (a new name, or an
// existing layout to overwrite, and the layouts to delete) and what the
// chart frame does with them in the settings' named chart templates. No
// window toolkit: the dialog window shows this state and forwards clicks.
#include <string>
#include <vector>

class CChartFrameCore;
class CKestroConfig;

class CSaveChartLayout {
public:
    // In: the layout in use (may be empty). Out, with "Save Layout As": the
    // name picked in the list (empty when none is selected).
    std::string m_currentName;
    // The typed name for "New Layout".
    std::string m_newName;
    // 1 when "Save Layout As" was chosen.
    int m_saveAs = 0;
    // The layouts deleted in the dialog, in the order deleted.
    std::vector<std::string> m_deletedNames;

    // The dialog's state.
    std::vector<std::string> m_list;   // the saved layout names shown
    int m_selected = -1;               // list selection
    bool m_newLayout = true;           // which radio button is checked
    bool m_saveAsEnabled = true;       // "Save Layout As", the list and "Delete Layout"

    // Fills the list from the saved layouts and picks the mode.
    void OnInitDialog(const std::vector<std::string>& saved);
    // A radio button was clicked: true for "New Layout".
    void SetNewLayout(bool on) { m_newLayout = on; }
    // The name label and edit are enabled exactly while "New Layout" is checked.
    bool NameEnabled() const { return m_newLayout; }
    // "Delete Layout": the selected entry moves to the deleted names.
    void OnDelete();
    // OK: the mode and the picked name (the typed name is exchanged by the window).
    void OnOK();
};

// The names of the settings' named chart templates, in their order.
std::vector<std::string> SavedLayoutNames(const CKestroConfig& config);
// After OK: removes the deleted layouts, then overwrites the picked one or
// adds the new name with the frame's arrangement, and writes the templates.
// False when nothing was saved (no name).
bool ApplySaveChartLayout(CKestroConfig& config, const CChartFrameCore& frame, const CSaveChartLayout& dlg);
