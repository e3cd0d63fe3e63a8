/*
 * Fills the notification records and keeps the list editor's modified and continuous-entry state
 * without any window code: the owner reports what happened and supplies the callback that delivers
 * each record. An addition arms m_added and the next end of editing consumes it, so the addition
 * must be reported first.
 */
#include "controls/ControlNotify.h"

#include <string>

namespace controls {

GRID_NOTIFY MakeGridNotify(pv::HWND grid, int controlId, unsigned code, int row, int col, int x, int y) {
    GRID_NOTIFY n;
    n.hdr.hwndFrom = grid;
    n.hdr.idFrom = static_cast<pv::UINT_PTR>(controlId);
    n.hdr.code = code;
    n.row = row;
    n.col = col;
    if (code == kGridCellClicked) {
        n.x = x;
        n.y = y;
    }
    return n;
}

void CIListBoxEditorCore::Send(unsigned code, int first, int second) {
    // Callers set their flags before this test, so an editor that sends nothing still tracks its
    // modified state.
    if (!m_notify || !m_send) return;
    EDITOR_NOTIFY n;
    n.hdr.hwndFrom = m_hwnd;
    n.hdr.idFrom = static_cast<pv::UINT_PTR>(m_controlId);
    n.hdr.code = code;
    n.first = first;
    n.second = second;
    m_send(n);
}

void CIListBoxEditorCore::OnItemAdded(int index, const std::string& text) {
    const size_t end = text.find_last_not_of(' ');
    // An empty text or one of spaces only still counts as a change, but does not arm the next
    // entry.
    if (end != std::string::npos && m_continuous) m_added = true;
    m_modified = true;
    Send(kEditorItemAdded, index, 0);
}

bool CIListBoxEditorCore::OnEditingEnded() {
    const bool next = m_added && m_continuous;
    m_added = false;
    return next;
}

void CIListBoxEditorCore::OnItemEdited(int index) {
    m_modified = true;
    Send(kEditorItemEdited, index, 0);
}

void CIListBoxEditorCore::OnItemMoved(int oldIndex, int newIndex) {
    m_modified = true;
    Send(kEditorItemMoved, newIndex, oldIndex);
}

bool CIListBoxEditorCore::OnItemDeleting(int index) {
    m_modified = true;
    Send(kEditorItemDeleting, index, 0);
    return true;
}

bool CIListBoxEditorCore::DeleteSelected(const std::function<int()>& firstSelected,
                                         const std::function<bool(int)>& deleteRow) {
    for (;;) {
        // Asked again after each deletion, because the rows below move up and old indexes no
        // longer fit.
        const int row = firstSelected();
        if (row == -2) return false;
        if (row < 0) return true;
        if (!deleteRow(row)) return false;
    }
}

EditKey IEditKeyAction(int key, bool ctrl, bool hasNotifyWindow, bool hasChartView) {
    if (key != 13 && key != 27) return EditKey::Default;
    if (key == 13 && ctrl) return EditKey::Default;
    // Escape skips this branch: with both a notify window and a chart view, Enter notifies while
    // Escape ends the markup.
    if (key == 13 && hasNotifyWindow) return EditKey::NotifyReturn;
    if (hasChartView) return EditKey::EndMarkup;
    return EditKey::Default;
}

} // namespace controls
