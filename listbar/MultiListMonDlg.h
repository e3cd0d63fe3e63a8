#pragma once
// "Load Lists As Monitor" (template 3735): several lists loaded as a
// monitor are merged into one monitor named by "Monitor Tab Name:", or
// become a monitor tab each. The name's label and edit are enabled exactly
// while the merge button is checked.
#include <wx/dialog.h>

#include <string>

class CMultiListMonDlg : public wxDialog {
public:
    static constexpr int kMerge = 2161;
    static constexpr int kTabEach = 2162;
    static constexpr int kTabName = 2163;
    static constexpr int kTabNameLabel = 2164;

    explicit CMultiListMonDlg(wxWindow* parent);

    // The answer after OK: merge 1 with the button 2161 checked, else 0.
    int m_merge = 1;
    std::string m_tabName;

private:
    void UpdateEnabled();
    void OnOk(wxCommandEvent& event);
};

// Runs the dialog; false for Cancel, else the choice and the tab name.
bool RunMultiListMonitorDialog(wxWindow* parent, bool* merge, std::string* tabName);
