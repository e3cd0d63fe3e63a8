#pragma once
// The toolbar customise sheet: a "Toolbars" page that shows and hides the
// frame's toolbars and sets a toolbar back to its default buttons, and a
// "Commands" page listing the button groups with their pictures and tool
// tips. While it is open, buttons are dragged from the commands page onto a
// toolbar, along a toolbar or from one toolbar to another, and off a toolbar
// to take them away (a toolbar button's context menu also has "Remove
// button"); the toolbars' buttons are kept with the bar layout.
#include <wx/dnd.h>
#include <wx/propdlg.h>

#include <functional>
#include <string>
#include <vector>

class CMainFrame;
class ToolbarLayout;
class wxCheckListBox;
class wxCloseEvent;
class wxEventLoopBase;
class wxListBox;
class wxListCtrl;
class wxListEvent;
class wxMouseEvent;

namespace pv::ui {
class DockHost;
}

// The rules for a frame's toolbars as they stand now.
ToolbarLayout MakeToolbarLayout(pv::ui::DockHost& host);

class CCustomizeSheet : public wxPropertySheetDialog {
public:
    explicit CCustomizeSheet(CMainFrame* frame);
    ~CCustomizeSheet() override;

    wxCheckListBox* m_toolbars = nullptr;
    wxListBox* m_groups = nullptr;
    wxListCtrl* m_buttons = nullptr;
    // Shows the buttons of group `index` on the commands page.
    void ShowGroup(int index);

    // The toolbar changes; each false, with nothing changed, when the
    // toolbar's rules refuse it.
    bool AddButton(int barId, int command, int index);
    bool RemoveButton(int barId, int index);
    bool MoveButton(int barId, int from, int to);
    void ResetToolBar(int barId);

    // What a dragged button carries: its command, and the toolbar and
    // position it comes from (0 and -1 from the commands page).
    static std::string DragPayload(int command, int fromBar, int fromIndex);
    static const wxDataFormat& DragFormat();
    // A payload dropped at a point of a toolbar (its client coordinates):
    // wxDragCopy when the button was added or moved along the toolbar,
    // wxDragMove when it came from another toolbar (which then gives it
    // up), wxDragCancel when it was refused.
    wxDragResult DropOnToolBar(int barId, const std::string& payload, const wxPoint& at);

    // Open beside the frame rather than modal to it: the toolbars stay live
    // for dragging while the rest of the frame waits.
    int ShowModal() override;
    void EndModal(int code) override;
    bool IsModal() const override { return m_modal; }

private:
    void SetButtons(int barId, const std::vector<int>& buttons);
    bool ChangeButtons(int barId, const std::function<bool(ToolbarLayout&)>& change);
    void OnBarLeftDown(wxMouseEvent& e);
    void OnBarLeftUp(wxMouseEvent& e);
    void OnBarMotion(wxMouseEvent& e);
    void OnBarRightDown(wxMouseEvent& e);
    void OnCommandDrag(wxListEvent& e);
    void OnToolClick(wxCommandEvent&) {} // the sheet's toolbars run no commands
    void OnFrameClose(wxCloseEvent& e);

    CMainFrame* m_frame;
    std::vector<int> m_hooked; // toolbars with the sheet's handlers
    bool m_modal = false;
    bool m_deferChanges = false; // inside a drag: change the toolbars once it ends
    wxEventLoopBase* m_loop = nullptr;
    int m_pressBar = 0; // a button pressed that a move may drag
    int m_pressCommand = 0;
    wxPoint m_pressAt;

    friend class ToolBarDropTarget;
};
