#pragma once
// Grid cell editors that leave no hidden window behind. A grid keeps the
// control of a cell editor, once used, as a hidden child of its cell window.
// With wxWidgets 3.2 on GTK 3, scrolling a window gives every child of it a
// place, hidden ones too, and GTK reports each such child as a critical
// ('gtk_widget_set_allocation: assertion _gtk_widget_get_visible'): every
// notch of the wheel over a grid whose editors had been used raised one per
// used editor. So the control of an editor whose edit has ended is destroyed
// once that event is done; the grid makes it again for the next edit. The
// key that ends an edit (Enter, Tab) can scroll the cells before then: as
// the grid hides the control, it moves out of the cells' window to the grid
// itself, which never scrolls, until it goes.
//
// F2 opens the current cell's editor in every grid: the grid reads the key
// only as a character, after the frame's accelerators have had it, and the
// main frame gives F2 a command of its own. On a grid without a row or a
// column, the keys that move the cursor or extend the selection (arrows,
// Home, End, the page keys, Space with Ctrl or Shift) do nothing: the
// toolkit's grid would extend a selection from a cell that is not there.
//
// ChoiceCellEditor is the list editor of the program's grids: the key that
// opens it is the edit's first key (the toolkit's own list editor drops it).
#include <wx/grid.h>

namespace pv::ui {

class ChoiceCellEditor : public wxGridCellChoiceEditor {
public:
    explicit ChoiceCellEditor(const wxArrayString& choices, bool allowOthers = false)
        : wxGridCellChoiceEditor(choices, allowOthers) {}
    wxGridCellEditor* Clone() const override { return new ChoiceCellEditor(m_choices, m_allowOthers); }
    // An editable list takes the character as its text; a fixed one selects
    // the first entry that begins with it.
    void StartingKey(wxKeyEvent& event) override;
};

// Installs the rule for every grid of the program (once; later calls do
// nothing). The program and the window tests call it as the toolkit starts.
void DropCellEditorsWhenHidden();

// Installs the key rules for every grid of the program (once), as the
// toolkit starts.
void StartCellEditsWithF2();

} // namespace pv::ui
