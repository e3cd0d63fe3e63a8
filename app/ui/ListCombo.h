#pragma once
// The "Load List" combo of the "KESTRO Docs" toolbar: the user's stored
// lists with a list icon before each, the list-set menu on a right click.
// What it does lives in CListComboModel (shell/ListCombo.h); this window only
// shows the model's items and forwards its events. Messages 1025 (lParam a
// const char* name to show) and 1026 (reload) reach it through its handle.
#include "shell/ListCombo.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/MessageWindow.h"

#include <wx/odcombo.h>

#include <memory>

class CListCombo : public wxOwnerDrawnComboBox {
public:
    CListCombo(wxWindow* parent, int id, int width, ListComboHost host);
    ~CListCombo() override;

    CListComboModel& Model() { return *m_model; }
    pv::HWND GetSafeHwnd() const { return m_msg.GetSafeHwnd(); }
    // Shows the model's items and selection.
    void SyncFromModel();
    // The list-set menu's entries, as the context menu shows them.
    std::unique_ptr<wxMenu> MakeSetMenu();

    // Draws the items as the drop-down list shows them, one under the other
    // (the selected one highlighted), for pictures of the list.
    void PaintList(wxDC& dc, int width) const;

    // The frame's forward for typed characters (symbol entry).
    std::function<void(int character)> m_enterSymbol;

protected:
    void OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const override;
    wxCoord OnMeasureItem(size_t item) const override;

private:
    // The states of the set menu that shows (MakeSetMenu).
    pv::ui::CommandTable m_menuStates;
    void OnDropDown(wxCommandEvent& event);
    void OnSelect(wxCommandEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnChar(wxKeyEvent& event);

    std::unique_ptr<CListComboModel> m_model;
    pv::ui::MessageWindow m_msg;
    wxBitmap m_icon;
    bool m_syncing = false;
};
