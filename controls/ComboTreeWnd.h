#pragma once
// A combo box whose drop-down part is a tree: a read-only selection field,
// a drop-down button, and a tree shown under (or above) the control while it
// is open. Items are addressed by paths (Group/Subgroup/Item). While the tree
// is open, a hook on the parent window closes it when the user works
// anywhere else, as does another window or program becoming the active one,
// and a tip shows the whole text of items the tree cuts off.
// The parent hears of it through EVT_COMBOTREE command events whose int is
// the CBN_ code (controls/ComboTreePaths.h) and whose id is the control's.
#include "controls/ComboTreePaths.h"
#include "controls/SubclassWnd.h"

#include <wx/control.h>
#include <wx/popupwin.h>
#include <wx/treectrl.h>

#include <memory>
#include <string>

class CPopupText;
class ComboTree;

wxDECLARE_EVENT(EVT_COMBOTREE, wxCommandEvent);

// Closes the tree when the parent window is pressed, moved or commanded.
class ComboTreeHook : public CSubclassWnd {
public:
    explicit ComboTreeHook(ComboTree& combo) : m_combo(combo) {}
    bool WindowProc(wxEvent& event) override;

private:
    ComboTree& m_combo;
};

// The tip over items whose text the tree cuts off.
class ComboTreeTip : public CSubclassWnd {
public:
    explicit ComboTreeTip(ComboTree& combo) : m_combo(combo) {}
    bool WindowProc(wxEvent& event) override;

private:
    void OnMouseMove(int x, int y);
    ComboTree& m_combo;
    wxTreeItemId m_last;
};

class ComboTree : public wxControl {
public:
    ComboTree();
    ~ComboTree() override;
    // False without a parent.
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, int dropWidth = 200,
                int dropHeight = 200);

    // The item at the path, every missing level added; an invalid id for an
    // empty path.
    wxTreeItemId FindItem(const std::string& path);
    std::string GetCurrentPath() const;
    wxTreeItemId SelectPath(const std::string& path);

    bool IsDropped() const { return m_dropped; }
    void OpenDropDown();
    void AcceptSelection();
    void CancelSelection();
    void HideDropDown();
    void NotifyParent(int code);

    wxTreeCtrl* GetTree() const { return m_tree; }
    wxWindow* GetDropDown() const { return m_drop; }
    wxWindow* GetField() const;
    wxWindow* GetButton() const;
    CPopupText* GetTip() const { return m_tip; }
    const wxString& GetFieldText() const { return m_fieldText; }

private:
    friend class ComboTreeTip;
    class Field;
    class Button;
    void OnCharHook(wxKeyEvent& e);
    void OnSize(wxSizeEvent& e);
    void OnDeactivated(wxActivateEvent& e);
    void WatchActivation(bool on);
    void MoveInTree(int key);
    bool HasFocusInside() const;

    wxPopupWindow* m_drop = nullptr;
    wxTreeCtrl* m_tree = nullptr;
    Field* m_field = nullptr;
    Button* m_button = nullptr;
    CPopupText* m_tip = nullptr;
    wxString m_fieldText;
    std::string m_savedPath;
    int m_dropWidth = 200;
    int m_dropHeight = 200;
    bool m_dropped = false;
    wxWindow* m_watchedTop = nullptr;  // the top-level window watched while open
    std::unique_ptr<ComboTreeHook> m_hook;
    std::unique_ptr<ComboTreeTip> m_tipHook;
};
