#pragma once
// The toolbar customise sheet: a "Toolbars" page that shows and hides the
// frame's toolbars, and a "Commands" page listing the button groups with
// their pictures and tool tips.
#include <wx/propdlg.h>

class CMainFrame;
class wxCheckListBox;
class wxListBox;
class wxListCtrl;

class CCustomizeSheet : public wxPropertySheetDialog {
public:
    explicit CCustomizeSheet(CMainFrame* frame);

    wxCheckListBox* m_toolbars = nullptr;
    wxListBox* m_groups = nullptr;
    wxListCtrl* m_buttons = nullptr;
    // Shows the buttons of group `index` on the commands page.
    void ShowGroup(int index);

private:
    CMainFrame* m_frame;
};
