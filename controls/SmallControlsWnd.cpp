/*
 * Gives three controls the means to report to their owners or draw for them. The edit settles
 * Enter and Escape in one function reached from two key events, the grid turns its cell events
 * into notifications to its parent, and the combo draws library pictures looked up by item index.
 * The edit and the grid both report through SendControlNotify with an EVT_CONTROL_NOTIFY event.
 */
#include "controls/SmallControlsWnd.h"

#include "controls/BitmapComboDraw.h"

#include "shell/KestroApp.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/GlyphLibrary.h"
#include "platform/gfx/ImageCanvas.h"
#include "platform/ui/CanvasPictures.h"
#include "platform/ui/EmptyListKeys.h"
#include "platform/ui/SymbolKeys.h"

#include <wx/dcmemory.h>
#include <wx/settings.h>

using namespace controls;

// ---- CIEdit

CIEdit::CIEdit(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos, const wxSize& size,
               long style)
    : wxTextCtrl(parent, id, value, pos, size, style | wxTE_PROCESS_ENTER) {
    // The char hook arrives before dialog navigation and accelerators. A key that it skips comes
    // back as a key down and goes through the same decision again.
    Bind(wxEVT_CHAR_HOOK, &CIEdit::OnCharHook, this);
    Bind(wxEVT_KEY_DOWN, &CIEdit::OnKeyDown, this);
    Bind(wxEVT_CHAR, &CIEdit::OnChar, this);
}

void CIEdit::OnCharHook(wxKeyEvent& e) {
    if (!HandleEnterEscape(e)) e.Skip();
}

void CIEdit::OnKeyDown(wxKeyEvent& e) {
    if (!HandleEnterEscape(e)) e.Skip();
}

// True means the key is settled, which includes the default case where the event has already been
// skipped; the callers then must not skip it themselves.
bool CIEdit::HandleEnterEscape(wxKeyEvent& e) {
    const int code = e.GetKeyCode();
    // Both Enter keys count as 13 and Escape as 27; 0 marks a key that is not handled here.
    const int key = code == WXK_RETURN || code == WXK_NUMPAD_ENTER ? 13 : code == WXK_ESCAPE ? 27 : 0;
    if (key == 0) return false;
    switch (IEditKeyAction(key, e.ControlDown() || e.RawControlDown(), m_notifyWnd != nullptr, bool(m_endMarkup))) {
    case EditKey::NotifyReturn: {
        ControlNotifyEvent n(EVT_CONTROL_NOTIFY, GetId());
        n.m_code = NM_RETURN;
        n.m_editor.hdr.idFrom = static_cast<pv::UINT_PTR>(GetId());
        n.m_editor.hdr.code = NM_RETURN;
        SendControlNotify(m_notifyWnd, n);
        return true;
    }
    case EditKey::EndMarkup: {
        // The copy keeps the function alive while it runs, even if m_endMarkup goes with the edit.
        // Nothing after the call may touch a member.
        auto end = m_endMarkup;  // the hook may destroy this edit
        end(key);
        return true;
    }
    case EditKey::Default:
        if (key == 13 && IsMultiLine() && IsEditable()) {
            // Ctrl+Enter (or Enter without an owner) starts a new line
            WriteText("\n");
            return true;
        }
        e.Skip();
        return true;
    }
    return false;
}

void CIEdit::OnChar(wxKeyEvent& e) {
    if (!IsEditable() && pv::ui::TypesSymbolCharacter(e)) {
        // Takes the Unicode character where the event has one, otherwise the plain key code. The
        // event is not skipped, so the read-only edit does not see it.
        const int c = e.GetUnicodeKey() != WXK_NONE ? static_cast<int>(e.GetUnicodeKey()) : e.GetKeyCode();
        theApp.EnterSymbol(c);
        return;
    }
    e.Skip();
}

// ---- CNotifyGrid

CNotifyGrid::CNotifyGrid(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxGrid(parent, id, pos, size) {
    // One finished edit sends two records, modified and then confirmed. wxGrid counts cells from
    // 0, so its first cell is reported as row 1, column 1.
    Bind(wxEVT_GRID_CELL_CHANGED, [this](wxGridEvent& e) {
        Notify(kGridCellModified, e.GetRow() + 1, e.GetCol() + 1);
        Notify(kGridCellConfirm, e.GetRow() + 1, e.GetCol() + 1);
    });
    Bind(wxEVT_GRID_CELL_CHANGING, [this](wxGridEvent& e) { Notify(kGridCellPlain, e.GetRow() + 1, e.GetCol() + 1); });
    Bind(wxEVT_GRID_CELL_LEFT_CLICK, [this](wxGridEvent& e) {
        // without a parent the click is left to the grid
        if (!Notify(kGridCellClicked, e.GetRow() + 1, e.GetCol() + 1, e.GetPosition())) e.Skip();
        else {
            // The event is not skipped here, so the grid's own click handling does not run and the
            // cursor and focus have to be set by hand. The parent is told before the cursor moves.
            SetGridCursor(e.GetRow(), e.GetCol());
            SetFocus();
        }
    });
}

// False only means that there is no parent; the parent's handling does not affect the result.
// Events other than clicks send the point 0, 0.
bool CNotifyGrid::Notify(unsigned code, int row, int col, wxPoint at) {
    wxWindow* parent = GetParent();
    if (!parent) return false;
    ControlNotifyEvent n(EVT_CONTROL_NOTIFY, GetId());
    n.m_code = code;
    n.m_grid = MakeGridNotify(nullptr, GetId(), code, row, col, at.x, at.y);
    SendControlNotify(parent, n);
    return true;
}

// ---- CBitmapCombo

wxIMPLEMENT_DYNAMIC_CLASS(CBitmapCombo, wxOwnerDrawnComboBox);

CBitmapCombo::CBitmapCombo(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size) {
    Create(parent, id, pos, size);
}

bool CBitmapCombo::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size) {
    if (!wxOwnerDrawnComboBox::Create(parent, id, wxString(), pos, size, 0, nullptr, wxCB_READONLY))
        return false;
    pv::ui::KeepMoveKeysOffEmptyList(*this);
    return true;
}

int CBitmapCombo::AppendPicture(int resourceId) {
    // m_ids runs parallel to the combo's items, so entry n must belong to item n: adding, removing
    // or sorting items by other means would mix up the pictures. The id goes in first, so that any
    // measuring during Append finds it.
    m_ids.push_back(resourceId);
    return Append(wxString::Format("%d", resourceId));
}

// Returns 0 for an index out of range, such as -1 for no selection; LoadPicture treats 0 as no
// picture.
int CBitmapCombo::GetPictureId(int item) const {
    return item >= 0 && item < static_cast<int>(m_ids.size()) ? m_ids[static_cast<size_t>(item)] : 0;
}

bool CBitmapCombo::LoadPicture(int item, pv::gfx::Bitmap& out) const {
    const pv::gfx::GlyphLibrary* lib = m_library ? m_library : g_hGlyphLib.get();
    const int id = GetPictureId(item);
    return lib && id && lib->LoadBitmap(id, out);
}

void CBitmapCombo::OnDrawBackground(wxDC& dc, const wxRect& rect, int, int) const {
    // no selection highlight: the background only
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
    dc.DrawRectangle(rect);
}

void CBitmapCombo::OnDrawItem(wxDC& dc, const wxRect& rect, int item, int) const {
    pv::gfx::Bitmap picture;
    if (item < 0 || rect.width <= 0 || rect.height <= 0 || !LoadPicture(item, picture)) return;
    // the item's background as it is on the screen, the picture over it
    const wxColour back = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    pv::gfx::ImageCanvas canvas(rect.width, rect.height, pv::gfx::RGB(back.Red(), back.Green(), back.Blue()));
    // Drawn at 0, 0 on a canvas of the item's size, which clips the picture, and then copied to
    // the item's place.
    DrawBitmapComboItem(canvas, {0, 0, rect.width, rect.height}, picture);
    dc.DrawBitmap(pv::ui::PictureOf(canvas.GetBitmap()), rect.x, rect.y);
}

// Tries the item's own picture, then picture 100, and falls back to a height of 16.
wxCoord CBitmapCombo::OnMeasureItem(size_t item) const {
    pv::gfx::Bitmap picture;
    const int height = 16;
    if (LoadPicture(static_cast<int>(item), picture)) return MeasureBitmapComboItem(height, &picture);
    const pv::gfx::GlyphLibrary* lib = m_library ? m_library : g_hGlyphLib.get();
    if (lib && lib->LoadBitmap(100, picture)) return MeasureBitmapComboItem(height, &picture);
    return height;
}

// With -1 wxOwnerDrawnComboBox measures the width from the item's text, here the id in digits.
wxCoord CBitmapCombo::OnMeasureItemWidth(size_t) const { return -1; }
