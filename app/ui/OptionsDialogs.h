#pragma once
// "Configure Quick Buttons" (template 3537) and "Edit Chart Time Frames"
// (template 2018): thin windows over CEditQuick and CTimeFrameEdit.
#include "shell/QuickButtons.h"
#include "shell/TimeFrameEdit.h"

#include <wx/dialog.h>

#include <array>

class wxBitmap;

class CEditQuickDlg : public wxDialog {
public:
    // The working copies and the start button (0-8).
    CEditQuickDlg(wxWindow* parent, const std::array<QUICK_BUTTON, 9>& buttons, int start);
    CEditQuick m_core;
    bool Run() { return ShowModal() == wxID_OK; }

    // The form's values into the controls and back.
    void ShowForm();
    void ReadForm();
    void ApplyEnabled();
    // Several report files chosen (the "..." button's dialog hands them over).
    void TakeReports(const std::vector<std::string>& paths);

private:
    void OnReports();
    bool m_filling = false;
};

class CTimeFrameDlg : public wxDialog {
public:
    explicit CTimeFrameDlg(wxWindow* parent, const CViewBars& bars);
    CTimeFrameEdit m_core;
    // The caller's three view-expansion switches (the dialog leaves them).
    int m_viewExpanded[3] = {1, 1, 1};
    // On OK the counts are written into `bars`.
    bool Run(CViewBars& bars);
    std::array<int, 4> Positions() const;
    void ShowInterval();
};
