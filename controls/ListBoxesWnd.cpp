/*
 * Draws the check list and the columned list, and ties the toolkit's editable list to its core.
 * State cycling, hit testing, colours and column boxes come from the plain functions of
 * ListControls; the code here feeds them window measurements and paints the results. User changes
 * go to the parent as events handled synchronously, and several are held back with CallAfter until
 * the toolkit has finished its own part of the action.
 */
#include "controls/ListBoxesWnd.h"
#include "platform/ui/Clipboard.h"

#include "shell/KestroApp.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/EmptyListKeys.h"
#include "platform/ui/ListEdits.h"
#include "platform/ui/SymbolKeys.h"
#include "res/Resources.h"

#include <wx/bmpbuttn.h>
#include <wx/clipbrd.h>
#include <wx/dc.h>
#include <wx/dcmemory.h>
#include <wx/listctrl.h>
#include <wx/settings.h>

using namespace controls;

wxDEFINE_EVENT(EVT_CHECKLIST_STATE, wxCommandEvent);

namespace {

wxColour ToWx(pv::gfx::COLORREF c) { return wxColour(pv::gfx::GetRValue(c), pv::gfx::GetGValue(c), pv::gfx::GetBValue(c)); }
pv::gfx::COLORREF ToRef(const wxColour& c) { return pv::gfx::RGB(c.Red(), c.Green(), c.Blue()); }

} // namespace

// ---- CGraphicCheckList

CGraphicCheckList::CGraphicCheckList(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                     long style)
    : wxVListBox(parent, id, pos, size, style) {
    // The pictures' size is bitmap 3568's: three side by side.
    const wxBitmap& pictures = res::CheckStatePictures();
    // A strip 48 pixels wide gives 16 for each picture; OnDrawItem later picks one by multiplying
    // this width by the state.
    m_pictureWidth = pictures.GetWidth() / 3;
    m_pictureHeight = pictures.GetHeight();
    m_textHeight = GetCharHeight();
    // The extra 2 leaves one pixel above and below the picture: with 13-pixel text and a 16-pixel
    // picture the rows are 18 high.
    m_rowHeight = CheckListRowHeight(m_textHeight, m_pictureHeight, 2);
    pv::ui::KeepMoveKeysOffEmptyList(*this);
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
        SetFocus();
        const CHECK_HIT h = Hit(e.GetPosition());
        if (h.row >= 0 && h.onPicture) {
            Advance(h.row);
            // the list selects the row first, then the parent hears of it
            e.Skip();
            CallAfter([this] { NotifyStateChanged(); });
            return;
        }
        e.Skip();
    });
    // The second press of a quick pair arrives as this event and not as a left-down, so it has to
    // advance the state too: two fast clicks on a blank row end at the cross. The first press has
    // already selected the row, so the parent can be told at once.
    Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent& e) {
        const CHECK_HIT h = Hit(e.GetPosition());
        if (h.row >= 0 && h.onPicture) {
            Advance(h.row);
            NotifyStateChanged();
            return;
        }
        e.Skip();
    });
    Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
        const int sel = GetSelection();
        // Space with no row selected is passed on like any other key, since there is no state to
        // advance.
        if (e.GetKeyCode() != WXK_SPACE || sel < 0) {
            e.Skip();
            return;
        }
        Advance(sel);
        NotifyStateChanged();
        // Space does not change the selection, so the list event is built by hand. It goes out
        // after the state notification, when GetCheckState already gives the new state.
        wxCommandEvent change(wxEVT_LISTBOX, GetId());
        change.SetInt(sel);
        change.SetEventObject(this);
        if (GetParent()) GetParent()->GetEventHandler()->ProcessEvent(change);
    });
}

int CGraphicCheckList::AddRow(std::uint32_t filterId, int state) {
    m_rows.push_back({filterId, NormalCheckState(state)});
    // Drawing indexes m_rows by the list's row number, so the item count has to follow every
    // change of the vector.
    SetItemCount(m_rows.size());
    Refresh();
    return static_cast<int>(m_rows.size()) - 1;
}

void CGraphicCheckList::ClearRows() {
    m_rows.clear();
    SetItemCount(0);
    Refresh();
}

// A row outside the list reads as 0, the same as a blank one, so the result does not show whether
// the row exists.
int CGraphicCheckList::GetCheckState(int row) const {
    return row >= 0 && row < static_cast<int>(m_rows.size()) ? m_rows[static_cast<size_t>(row)].state : 0;
}

std::uint32_t CGraphicCheckList::GetFilterId(int row) const {
    return row >= 0 && row < static_cast<int>(m_rows.size()) ? m_rows[static_cast<size_t>(row)].filterId : 0;
}

// Sends no notification, so a program can set states without the parent taking it for a user's
// change; the input handlers call NotifyStateChanged themselves. A row outside the list is
// ignored.
void CGraphicCheckList::SetCheckState(int row, int state) {
    if (row < 0 || row >= static_cast<int>(m_rows.size())) return;
    m_rows[static_cast<size_t>(row)].state = NormalCheckState(state);
    RefreshRow(static_cast<size_t>(row));
}

void CGraphicCheckList::NotifyStateChanged() {
    wxCommandEvent n(EVT_CHECKLIST_STATE, GetId());
    n.SetInt(kCheckStateChanged);
    n.SetEventObject(this);
    if (GetParent()) GetParent()->GetEventHandler()->ProcessEvent(n);
}

void CGraphicCheckList::Advance(int row) { SetCheckState(row, NextCheckState(GetCheckState(row))); }

// All rows have the same height, so the first visible row and one division are enough to find the
// row.
CHECK_HIT CGraphicCheckList::Hit(wxPoint p) const {
    return CheckListHitTest(static_cast<int>(GetVisibleRowsBegin()), m_rowHeight, static_cast<int>(m_rows.size()),
                            m_pictureWidth, p.x, p.y);
}

wxCoord CGraphicCheckList::OnMeasureItem(size_t) const { return m_rowHeight; }

void CGraphicCheckList::OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const {
    // A disabled list hides its selection here and in OnDrawItem; the two tests must agree, or
    // highlighted text would land on a plain background.
    const bool sel = IsEnabled() && IsSelected(n);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(sel ? wxSYS_COLOUR_HIGHLIGHT : wxSYS_COLOUR_WINDOW)));
    dc.DrawRectangle(rect);
}

void CGraphicCheckList::OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const {
    const CHECK_ROW& row = m_rows[n];
    const bool sel = IsEnabled() && IsSelected(n);
    dc.SetTextForeground(!IsEnabled() ? wxColour(128, 128, 128)
                                      : wxSystemSettings::GetColour(sel ? wxSYS_COLOUR_HIGHLIGHTTEXT : wxSYS_COLOUR_WINDOWTEXT));
    const std::string name = m_filterName ? m_filterName(row.filterId) : std::string();
    const int y = rect.y + std::max(0, (rect.height - m_textHeight) / 2);
    // The name starts at the picture width plus 2, which is also the limit CheckListHitTest uses
    // for a click on the picture; change both together.
    dc.DrawText(pv::ui::FromCp(name), rect.x + m_pictureWidth + 2, y);
    // The state's picture, copied from bitmap 3568.
    const int py = rect.height - m_pictureHeight >= 1 ? rect.y + (rect.height - m_pictureHeight) / 2 : rect.y;
    wxMemoryDC pictures;
    pictures.SelectObjectAsSource(res::CheckStatePictures());
    // The state selects the source column, state 2 of 16-pixel pictures starting at x 32. Stored
    // states pass through NormalCheckState, which keeps the copy inside the strip.
    dc.Blit(rect.x + 1, py, m_pictureWidth, m_pictureHeight, &pictures, row.state * m_pictureWidth, 0, wxCOPY);
    // The current row of the focused list: a dotted rectangle around its name.
    if (HasFocus() && IsCurrent(n)) {
        dc.SetPen(wxPen(dc.GetTextForeground(), 1, wxPENSTYLE_DOT));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(rect.x + m_pictureWidth + 2, rect.y, std::max(0, rect.width - m_pictureWidth - 2),
                         rect.height);
    }
}

// ---- CIListBox

CIListBox::CIListBox(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxVListBox(parent, id, pos, size, style),
      m_background(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)),
      m_text(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT)) {
    SetBackgroundColour(m_background);
    pv::ui::KeepMoveKeysOffEmptyList(*this);
    Bind(wxEVT_CHAR, [this](wxKeyEvent& e) {
        // A key without a Unicode value becomes 0, which IsSymbolEntryChar refuses, so it goes on
        // to the list.
        const int c = e.GetUnicodeKey() != WXK_NONE ? static_cast<int>(e.GetUnicodeKey()) : 0;
        if (pv::ui::TypesSymbolCharacter(e) && IsSymbolEntryChar(c)) {
            theApp.EnterSymbol(c);
            return;
        }
        e.Skip();
    });
    // Ctrl+C copies every row; the key is the list's, not the window's
    // accelerator's.
    Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
        // The modifiers must equal Ctrl exactly, so Ctrl+Shift+C is passed on.
        if (!IsListCopyKey(e.GetKeyCode(), e.GetModifiers() == wxMOD_CONTROL)) {
            e.Skip();
            return;
        }
        CopyRows();
    });
}

void CIListBox::SetRows(std::vector<std::string> rows) {
    m_rows = std::move(rows);
    SetItemCount(m_rows.size());
    Refresh();
}

// These two colours trade places on a selected row: the fill takes the text or band colour and the
// letters take the background colour.
void CIListBox::SetSelectionColors(const wxColour& background, const wxColour& text) {
    m_background = background;
    m_text = text;
    SetBackgroundColour(background);
    Refresh();
}

void CIListBox::CopyRows() const {
    // the rows are Windows-1252 bytes: the clipboard gets UTF-8
    pv::ui::PutOnClipboard(new wxTextDataObject(pv::ui::FromCp(ListClipboardText(m_rows))));
}

wxCoord CIListBox::OnMeasureItem(size_t) const { return GetCharHeight(); }

void CIListBox::OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const {
    const wxColour row = ToWx(RowColour(static_cast<int>(n), m_bands, ToRef(m_text)));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(m_background));
    dc.DrawRectangle(rect);
    if (IsSelected(n)) {
        // wxRect gives the last pixel inside, while the Rect ends one past it, hence the + 1: x 0
        // with width 100 has GetRight 99 and becomes right 100.
        const pv::gfx::Rect box = SelectionBox(m_columnWidths, m_columnCount,
                                               {rect.x, rect.y, rect.GetRight() + 1, rect.GetBottom() + 1});
        dc.SetBrush(wxBrush(row));
        dc.DrawRectangle(box.left, box.top, box.Width(), box.Height());
    }
}

void CIListBox::OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const {
    const wxColour row = ToWx(RowColour(static_cast<int>(n), m_bands, ToRef(m_text)));
    dc.SetTextForeground(IsSelected(n) ? m_background : row);
    const auto fields = RowFields(m_rows[n], m_columnWidths, m_columnCount,
                                  {rect.x, rect.y, rect.GetRight() + 1, rect.GetBottom() + 1});
    for (const LIST_FIELD& f : fields) {
        const wxRect box(f.box.left, f.box.top, f.box.Width(), f.box.Height());
        // Each field is clipped to its own box, so a long text cannot run into the next column;
        // the clip ends with each pass of the loop.
        wxDCClipper clip(dc, box);
        dc.DrawLabel(pv::ui::FromCp(f.text), box, (f.right ? wxALIGN_RIGHT : wxALIGN_LEFT) | wxALIGN_CENTRE_VERTICAL);
    }
}

// ---- CIListBoxEditor

CIListBoxEditor::CIListBoxEditor(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                                 const wxSize& size)
    : wxEditableListBox(parent, id, label, pos, size, wxEL_DEFAULT_STYLE) {
    wxListCtrl* list = GetListCtrl();
    m_core.m_controlId = id;
    // The core knows no windows, so this callback wraps its record in an event for the parent. It
    // is called only while m_core.m_notify is set.
    m_core.m_send = [this](const EDITOR_NOTIFY& n) {
        ControlNotifyEvent e(EVT_CONTROL_NOTIFY, GetId());
        e.m_code = n.hdr.code;
        e.m_editor = n;
        SendControlNotify(GetParent(), e);
    };
    list->Bind(wxEVT_LIST_BEGIN_LABEL_EDIT, [this](wxListEvent& e) {
        m_editing = static_cast<int>(e.GetIndex());
        // Kept until the edit ends, where it stands in for the label of a cancelled edit and shows
        // whether the text changed.
        m_oldText = GetListCtrl()->GetItemText(e.GetIndex());
        // the toolkit's new item is the empty last row
        m_newItem = m_editing == GetListCtrl()->GetItemCount() - 1 && m_oldText.empty();
        e.Skip();
    });
    list->Bind(wxEVT_LIST_END_LABEL_EDIT, [this](wxListEvent& e) {
        e.Skip();
        const int index = static_cast<int>(e.GetIndex());
        const std::string text = pv::ui::ToCp(e.IsEditCancelled() ? m_oldText : e.GetLabel());
        const bool added = m_newItem && !e.IsEditCancelled() && !e.GetLabel().empty();
        // Deferred until the list has closed its label editor, because continuous entry may open
        // another one. Index and text are captured by value, as the event no longer exists by
        // then.
        CallAfter([this, index, text, added] {
            if (added) m_core.OnItemAdded(index, text);
            else if (pv::ui::FromCp(text) != m_oldText) m_core.OnItemEdited(index);
            if (m_core.OnEditingEnded()) {
                // continuous entry: the next new item opens at once
                wxCommandEvent click(wxEVT_BUTTON, GetNewButton()->GetId());
                click.SetEventObject(GetNewButton());
                // Replaying a press of the New button lets the toolkit's own handler create the
                // item. The chain stops when an entry is cancelled or left empty, because m_added
                // then stays false.
                GetNewButton()->GetEventHandler()->ProcessEvent(click);
            }
        });
    });
    // The button's bound handler runs before the toolkit moves the row, so `from` is the old
    // position and the deferred `to` the new one. Moving row 3 up reports 3 and 2; pressing Up on
    // the top row leaves both equal and reports nothing.
    auto moved = [this](bool up) {
        return [this, up](wxCommandEvent& e) {
            const int from = FirstSelected();
            e.Skip();
            CallAfter([this, from, up] {
                const int to = FirstSelected();
                if (from >= 0 && to >= 0 && to != from) m_core.OnItemMoved(from, to);
                (void)up;
            });
        };
    };
    GetUpButton()->Bind(wxEVT_BUTTON, moved(true));
    GetDownButton()->Bind(wxEVT_BUTTON, moved(false));
    // The event is not skipped, so the toolkit's own deletion does not run as well and remove a
    // further row.
    GetDelButton()->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { DeleteSelection(); });
}

CIListBoxEditor::~CIListBoxEditor() {
    pv::ui::DropForgottenLabelEdits(GetListCtrl());
}

// GetListCtrl is not const, hence the cast. The toolkit answers -1 when nothing is selected, which
// DeleteSelected takes as finished.
int CIListBoxEditor::FirstSelected() const {
    return static_cast<int>(const_cast<CIListBoxEditor*>(this)->GetListCtrl()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
}

bool CIListBoxEditor::DeleteRow(int row) {
    wxListCtrl* list = GetListCtrl();
    // the toolkit's empty new-item row at the end is never deleted
    if (row < 0 || row >= list->GetItemCount() - 1) return false;
    // Reported while the row still exists, so a parent handling the notification can still read
    // the item at this index.
    m_core.OnItemDeleting(row);
    return list->DeleteItem(row);
}

// False does not mean that nothing changed: rows deleted before the failing one stay deleted.
bool CIListBoxEditor::DeleteSelection() {
    const bool ok = CIListBoxEditorCore::DeleteSelected([this] { return FirstSelected(); },
                                                        [this](int row) { return DeleteRow(row); });
    return ok;
}
