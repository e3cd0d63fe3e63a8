#include "platform/ui/CellEditors.h"

#include <wx/combobox.h>
#include <wx/eventfilter.h>
#include <wx/grid.h>
#include <wx/weakref.h>

namespace pv::ui {

namespace {

class CellEditorDropper : public wxEventFilter {
public:
    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() == wxEVT_SHOW) {
            ParkEndedControl(static_cast<wxShowEvent&>(event));
            return Event_Skip;
        }
        if (event.GetEventType() != wxEVT_GRID_EDITOR_HIDDEN) return Event_Skip;
        auto* grid = wxDynamicCast(event.GetEventObject(), wxGrid);
        if (!grid) return Event_Skip;
        const auto& e = static_cast<wxGridEvent&>(event);
        if (e.GetRow() < 0 || e.GetCol() < 0) return Event_Skip;
        wxGridCellEditor* editor = grid->GetCellEditor(e.GetRow(), e.GetCol());
        if (!editor) return Event_Skip;
        wxWindow* control = editor->IsCreated() ? editor->GetWindow() : nullptr;
        editor->DecRef();
        if (!control) return Event_Skip;
        // The grid hides the control after this event, reads it and may then
        // scroll its cells at once (the Enter or Tab that ended the edit
        // moves the cursor): the hidden control waits outside the cells'
        // windows, and goes once the grid is done with it.
        m_ending = control;
        m_endingGrid = grid;
        grid->CallAfter([grid = wxWeakRef<wxGrid>(grid), control = wxWeakRef<wxWindow>(control),
                         parent = wxWeakRef<wxWindow>(control->GetParent()), row = e.GetRow(),
                         col = e.GetCol()] {
            if (!grid || !control || control->IsShown()) return;
            wxGridCellEditor* editor = row < grid->GetNumberRows() && col < grid->GetNumberCols()
                                           ? grid->GetCellEditor(row, col)
                                           : nullptr;
            if (editor && editor->IsCreated() && editor->GetWindow() == control.get())
                editor->Destroy();
            else if (parent && control->GetParent() != parent.get())
                control->Reparent(parent.get()); // its editor is out of reach: back where the grid keeps it
            if (editor) editor->DecRef();
        });
        return Event_Skip;
    }

private:
    // The control of the edit that ends, as the grid hides it. The grid
    // may first have moved it from a frozen part's window to its main cells'
    // window: wherever among the grid's windows it is hidden, it waits in the
    // grid itself.
    void ParkEndedControl(wxShowEvent& e) {
        if (e.IsShown() || !m_ending || e.GetEventObject() != m_ending.get()) return;
        wxWindow* control = m_ending.get();
        m_ending = nullptr;
        const wxWindow* parent = control->GetParent();
        if (m_endingGrid && parent && parent != m_endingGrid.get() &&
            parent->GetParent() == m_endingGrid.get())
            control->Reparent(m_endingGrid.get());
    }

    wxWeakRef<wxWindow> m_ending;
    wxWeakRef<wxGrid> m_endingGrid;
};

// The grid a key comes to: the grid itself or the cell window that has the
// focus, its own or one of its frozen parts.
wxGrid* GridOfKey(const wxEvent& event) {
    auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
    auto* grid = dynamic_cast<wxGrid*>(window);
    if (!grid && window) {
        grid = dynamic_cast<wxGrid*>(window->GetParent());
        if (grid && window != grid->GetGridWindow() && window != grid->GetFrozenColGridWindow() &&
            window != grid->GetFrozenRowGridWindow() && window != grid->GetFrozenCornerGridWindow())
            grid = nullptr;
    }
    return grid;
}

// The keys that move a grid's cursor or extend its selection: Space with
// Ctrl or Shift selects the cursor's column, row or everything.
bool MovesGridCursor(const wxKeyEvent& key) {
    switch (key.GetKeyCode()) {
    case WXK_UP:
    case WXK_DOWN:
    case WXK_LEFT:
    case WXK_RIGHT:
    case WXK_HOME:
    case WXK_END:
    case WXK_PAGEUP:
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_UP:
    case WXK_NUMPAD_DOWN:
    case WXK_NUMPAD_LEFT:
    case WXK_NUMPAD_RIGHT:
    case WXK_NUMPAD_HOME:
    case WXK_NUMPAD_END:
    case WXK_NUMPAD_PAGEUP:
    case WXK_NUMPAD_PAGEDOWN:
        return true;
    case WXK_SPACE:
        return key.ControlDown() || key.ShiftDown();
    default:
        return false;
    }
}

// The grid's own keys, before it has them: F2 opens the current cell's
// editor (before the window's accelerators, as the grid itself does for the
// character); on a grid without a row or a column the keys that move the
// cursor or extend the selection do nothing (the toolkit's grid would
// select from a cell that is not there).
class GridKeyFilter : public wxEventFilter {
public:
    int FilterEvent(wxEvent& event) override {
        // The window hook comes first: a window of the frame may take a
        // function key there.
        if (event.GetEventType() != wxEVT_CHAR_HOOK && event.GetEventType() != wxEVT_KEY_DOWN)
            return Event_Skip;
        const auto& key = static_cast<wxKeyEvent&>(event);
        const bool f2 = key.GetKeyCode() == WXK_F2 && !key.HasAnyModifiers();
        const bool moves = event.GetEventType() == wxEVT_KEY_DOWN && MovesGridCursor(key);
        if (!f2 && !moves) return Event_Skip;
        wxGrid* grid = GridOfKey(event);
        if (!grid) return Event_Skip;
        if (moves) {
            if (grid->GetNumberRows() > 0 && grid->GetNumberCols() > 0) return Event_Skip;
            return Event_Processed;
        }
        if (grid->IsCellEditControlEnabled() || !grid->CanEnableCellControl()) return Event_Skip;
        grid->MakeCellVisible(grid->GetGridCursorCoords());
        grid->EnableCellEditControl();
        return Event_Processed;
    }
};

} // namespace

void ChoiceCellEditor::StartingKey(wxKeyEvent& event) {
    const wxChar ch = event.GetUnicodeKey();
    wxComboBox* combo = Combo();
    if (!combo || ch == WXK_NONE || ch < ' ') {
        event.Skip();
        return;
    }
    if (m_allowOthers) {
        combo->SetValue(wxString(ch));
        combo->SetInsertionPointEnd();
        return;
    }
    const wxString first = wxString(ch).Lower();
    for (unsigned i = 0; i < combo->GetCount(); ++i)
        if (combo->GetString(i).Lower().StartsWith(first)) {
            combo->SetSelection(static_cast<int>(i));
            return;
        }
}

void StartCellEditsWithF2() {
    static GridKeyFilter* filter = nullptr;
    if (filter) return;
    filter = new GridKeyFilter;
    wxEvtHandler::AddFilter(filter);
}

void DropCellEditorsWhenHidden() {
    static CellEditorDropper* dropper = nullptr;
    if (dropper) return;
    dropper = new CellEditorDropper;
    wxEvtHandler::AddFilter(dropper);
}

} // namespace pv::ui
