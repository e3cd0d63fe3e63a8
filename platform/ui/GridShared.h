#pragma once
// A grid's cell editors and renderers are made once and shared: each cell or
// attribute that uses one holds a reference to the same object. The grid
// asks again for the editor it showed when it hides it or asks whether it
// shows; one made anew for that asking was never created and has no
// control.
#include <wx/grid.h>

namespace pv::ui {

// One more reference to `shared`, for the cell or attribute that takes it.
template <class T> T* Shared(T* shared) {
    shared->IncRef();
    return shared;
}

// Every cell of column `col` edited by `editor` (the column takes the
// reference handed in).
inline void SetColumnEditor(wxGrid& grid, int col, wxGridCellEditor* editor) {
    auto* attr = new wxGridCellAttr;
    attr->SetEditor(editor);
    grid.SetColAttr(col, attr);
}

} // namespace pv::ui
