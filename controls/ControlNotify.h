#pragma once
// The notification records the shared controls send their parents (the
// standard header, then 32-bit fields), and the editing rules of the list
// editor and the in-place edit that decide when they are sent.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/base/Messages.h"

namespace controls {

// ---- The notifying grid (CNotifyGrid).
inline constexpr unsigned kGridCellModified = 1224;
inline constexpr unsigned kGridCellConfirm = 1225;  // the confirming per-cell callback (answered TRUE)
inline constexpr unsigned kGridCellClicked = 1226;  // a left click on a cell (answered TRUE: handled)
inline constexpr unsigned kGridCellPlain = 1227;    // the plain per-cell callback

struct GRID_NOTIFY {
    pv::NMHDR hdr;
    std::int32_t row = 0;       // the grid's own rows: header row 0
    std::int32_t col = 0;       // and header column 0
    std::int32_t reserved = 0;  // no defined value: always sent as 0
    std::int32_t x = 0;         // the click point (1226), else 0
    std::int32_t y = 0;
};
GRID_NOTIFY MakeGridNotify(pv::HWND grid, int controlId, unsigned code, int row, int col, int x = 0, int y = 0);

// ---- The editable list box (CIListBoxEditor).
inline constexpr unsigned kEditorItemAdded = 1124;
inline constexpr unsigned kEditorItemDeleting = 1125;
inline constexpr unsigned kEditorItemMoved = 1126;
inline constexpr unsigned kEditorItemEdited = 1127;

struct EDITOR_NOTIFY {
    pv::NMHDR hdr;
    std::int32_t first = 0;   // the item's index (its new index for a move)
    std::int32_t second = 0;  // the old index of a move, else 0
};

// The program's additions to the editable list: the modified flag,
// continuous entry of new items, deleting every selected row, and the
// notifications. The window calls these from the list's own events.
class CIListBoxEditorCore {
public:
    bool m_added = false;
    bool m_modified = false;
    bool m_continuous = true;
    bool m_notify = false;
    // Receives each notification while m_notify is set.
    std::function<void(const EDITOR_NOTIFY&)> m_send;
    pv::HWND m_hwnd = nullptr;
    int m_controlId = 0;

    void OnItemAdded(int index, const std::string& text);
    // Editing ended: true when an empty item is to be opened at the end for
    // the next entry at once (continuous entry after a non-empty item).
    bool OnEditingEnded();
    void OnItemEdited(int index);
    void OnItemMoved(int oldIndex, int newIndex);
    // An item is about to be deleted; the deletion is allowed.
    bool OnItemDeleting(int index);

    // Deletes every selected row of a multiple-selection list: `firstSelected`
    // gives the first selected row (-1: none, -2: the selection cannot be
    // read), `deleteRow` deletes one (false: failed). False when the
    // selection cannot be read or a deletion fails.
    static bool DeleteSelected(const std::function<int()>& firstSelected, const std::function<bool(int)>& deleteRow);

private:
    void Send(unsigned code, int first, int second);
};

// ---- The in-place edit (CIEdit): what Enter and Escape do.
enum class EditKey { Default, NotifyReturn, EndMarkup };
// Enter (13) or Escape (27) without Ctrl: Enter with a notify window sends
// NM_RETURN; otherwise, with a chart view, ends the markup entry (Enter
// commits, Escape abandons); otherwise the edit handles the key.
EditKey IEditKeyAction(int key, bool ctrl, bool hasNotifyWindow, bool hasChartView);
inline constexpr unsigned NM_RETURN = static_cast<unsigned>(-4);

} // namespace controls
