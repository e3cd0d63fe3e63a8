/*
 * Runs the symbol entry dialog with its pop-up list of search results. The dialog owns the
 * controls and passes edits, choices, OK and Cancel to a CSymbolEntry core, which is given the
 * dialog itself to work on. The keyboard focus stays in the edit even while the list is in use;
 * m_listFocus records that the list's keys are meant, and OnEditKey routes them by it. DoModal
 * runs a loop of its own, which EndDialog leaves after copying the core's results on OK. The
 * pop-up is made during initialisation, so the methods that touch it first check that it exists.
 */
#include "app/ui/SymbolDlg.h"

#include "shell/KestroConfig.h"
#include "platform/base/Prompt.h"
#include "platform/ui/DialogHelp.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/EmptyListKeys.h"
#include "platform/ui/ModalState.h"
#include "res/Resources.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/evtloop.h>
#include <wx/utils.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

namespace {

constexpr int kPopupRows = 10;

} // namespace

// ---------------------------------------------------------------------------
// CSearchLB

CSearchLB::CSearchLB(wxWindow* parent, int id)
    : wxVListBox(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE) {
    m_normalFont = wxFont(wxFontInfo(8).Family(wxFONTFAMILY_SWISS));
    m_boldFont = m_normalFont.Bold();
    SetFont(m_boldFont);
    // Called for its side effect: the row height is measured and cached here, before the list
    // first paints.
    GetItemHeight();
    SetItemCount(0);
    pv::ui::KeepMoveKeysOffEmptyList(*this);
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
        // The list takes the click first, then the owner hears of it.
        e.Skip();
        // The row is worked out at the time of the click, but the choice is made from the event
        // loop, after the list has finished with the mouse event. A click below the last row gives
        // wxNOT_FOUND and chooses nothing.
        const int row = VirtualHitTest(e.GetPosition().y);
        CallAfter([this, row] {
            auto* popup = dynamic_cast<CIListPopup*>(GetParent());
            if (popup && popup->m_owner && row != wxNOT_FOUND)
                popup->m_owner->OnListChoose(row);
        });
    });
}

// The search text is kept to find the bold parts when rows are painted. Rows and item count are
// reset together, since the list asks for rows by that count.
void CSearchLB::ResetContent(const std::string& searchLower) {
    m_items.clear();
    m_searchText = searchLower;
    SetItemCount(0);
    Refresh();
}

void CSearchLB::AddString(const std::string& item) {
    m_items.push_back(item);
    SetItemCount(m_items.size());
    Refresh();
}

// Text height without the internal leading, at least 1: a bold font 13 high with a leading of 2
// gives rows of 11. The cached value is not measured again if the font changes.
int CSearchLB::GetItemHeight() const {
    // Measured once: the list asks for each row's height as it paints, and a
    // context made for the window while it paints costs the display a round
    // of its own.
    if (m_itemHeight <= 0) {
        wxClientDC dc(const_cast<CSearchLB*>(this));
        dc.SetFont(m_boldFont);
        const wxFontMetrics m = dc.GetFontMetrics();
        m_itemHeight = std::max(1, m.height - m.internalLeading);
    }
    return m_itemHeight;
}

wxCoord CSearchLB::OnMeasureItem(size_t) const { return GetItemHeight(); }

// The highlight is drawn here and the matching text colour is set in OnDrawItem; both go by
// IsSelected and must be changed together.
void CSearchLB::OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const {
    const bool selected = IsSelected(n);
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(selected ? wxSYS_COLOUR_HIGHLIGHT : wxSYS_COLOUR_WINDOW)));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(rect);
}

// Draws the pieces side by side, each measured in the font it is drawn with, and returns the x
// behind the last one. That x may lie past the box: with the right edge at 100, a piece 30 wide at
// 90 is clipped and returns 120, and any further piece is skipped.
int CSearchLB::DrawMatchedText(wxDC& dc, const wxRect& box, int x, const std::string& text) const {
    for (const MATCH_SEGMENT& part : MatchSegments(text, m_searchText)) {
        if (x >= box.GetRight())
            break;
        const wxString piece = pv::ui::FromCp(text.substr(part.start, part.length));
        dc.SetFont(part.bold ? m_boldFont : m_normalFont);
        const wxSize size = dc.GetTextExtent(piece);
        wxDCClipper clip(dc, wxRect(wxPoint(x, box.GetTop()), wxPoint(box.GetRight(), box.GetBottom())));
        dc.DrawText(piece, x, box.GetTop() + (box.GetHeight() - size.y) / 2);
        x += size.x;
    }
    return x;
}

void CSearchLB::OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const {
    if (n >= m_items.size())
        return;
    // Fields are read in the order ticker, name, exchange, type. The later ones may be absent and
    // are tested by count; the first is read without a test, so the split must yield at least one.
    const std::vector<std::string> fields = SplitSearchItem(m_items[n]);
    dc.SetTextForeground(
        wxSystemSettings::GetColour(IsSelected(n) ? wxSYS_COLOUR_HIGHLIGHTTEXT : wxSYS_COLOUR_WINDOWTEXT));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const SEARCH_ROW_BOXES b = SearchRowBoxes(rect.GetWidth(), m_columns);
    // The column limits count from the row's left edge, hence the added rect.x. A column squeezed
    // to left 200 and right 180 gets width 0, and plain() then draws nothing.
    auto box = [&rect](int left, int right) {
        return wxRect(rect.x + left, rect.y, std::max(0, right - left), rect.height);
    };
    DrawMatchedText(dc, box(b.tickerLeft, b.tickerRight), rect.x + b.tickerLeft, fields[0]);
    if (fields.size() > 1)
        DrawMatchedText(dc, box(b.nameLeft, b.nameRight), rect.x + b.nameLeft, fields[1]);
    dc.SetFont(m_normalFont);
    auto plain = [&](const wxRect& r, const std::string& text) {
        if (text.empty() || r.width <= 0)
            return;
        wxDCClipper clip(dc, r);
        const wxString s = pv::ui::FromCp(text);
        dc.DrawText(s, r.x, r.y + (r.height - dc.GetTextExtent(s).y) / 2);
    };
    if (fields.size() > 2 && !fields[2].empty())
        plain(box(b.exchangeLeft, b.exchangeRight), " " + fields[2]);
    if (fields.size() > 3)
        plain(box(b.typeLeft, b.typeRight), fields[3]);
}

// ---------------------------------------------------------------------------
// CIListPopup

bool CIListPopup::Create(CSymbolDlg* owner, const wxRect& rect) {
    if (!wxPopupWindow::Create(owner, wxBORDER_SIMPLE))
        return false;
    m_owner = owner;
    SetPosition(rect.GetPosition());
    SetSize(rect.GetSize());
    m_list = new CSearchLB(this, kListId);
    m_list->SetSize(GetClientSize());
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        if (m_list)
            m_list->SetSize(GetClientSize());
        e.Skip();
    });
    // The pop-up starts hidden and appears only through ShowPopup.
    Hide();
    return true;
}

// ---------------------------------------------------------------------------
// CSymbolDlg

CSymbolDlg::CSymbolDlg(wxWindow* parent, const SymbolEntryServices* services)
    : m_entry(std::make_unique<CSymbolEntry>(this, services ? *services : DefaultSymbolEntryServices())) {
    // The outcome is kept because a constructor cannot return it; DoModal answers wxID_CANCEL at
    // once when the template or one of its main controls was not there.
    m_created = CreateFromTemplate(parent);
}

CSymbolDlg::~CSymbolDlg() {
    // The timer is stopped first, so that it cannot fire while the pop-up and the controls are
    // being taken down.
    m_entry->StopTimer();
    if (m_popup)
        m_popup->Destroy();
    m_popup = nullptr;
    // The controls go while the core they report to still exists.
    DestroyChildren();
    m_edit = nullptr;
    m_recent = m_rs = nullptr;
}

bool CSymbolDlg::CreateFromTemplate(wxWindow* parent) {
    res::LoadResources();
    if (!pv::ui::LoadDialogTemplate(this, parent, "133"))
        return false;
    m_edit = dynamic_cast<wxTextCtrl*>(FindWindow(kSymbolEdit));
    m_recent = dynamic_cast<wxComboBox*>(FindWindow(kRecentCombo));
    m_rs = dynamic_cast<wxComboBox*>(FindWindow(kRsCombo));
    if (!m_edit || !m_recent || !m_rs)
        return false;
    // The validator ties the check box to m_loadAll, which is current only after
    // TransferDataFromWindow; the handlers below call that before they turn to the core.
    FindWindow(kLoadAllCheck)->SetValidator(pv::ui::CheckExchange(&m_loadAll));
    Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent&) { OnInitDialog2(); });
    pv::ui::BindDialogHelp(*this, g_config.GetHelpFilePath(), kHelpContext);
    // The OK, Cancel and close handlers do not skip their events, so the toolkit's own closing
    // does not run and the core decides whether the dialog ends.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        TransferDataFromWindow();
        if (m_entry->OnOK(EditText(), pv::ui::ToCp(m_rs->GetValue())) && IsModal())
            return;
    }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_entry->OnCancel(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { m_entry->OnCancel(); });
    Bind(wxEVT_MOVE, [this](wxMoveEvent& e) {
        PlacePopup();
        e.Skip();
    });
    m_edit->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        // Capitals only, pasted text too.
        const wxString text = m_edit->GetValue();
        // ChangeValue sends no text event, so this handler does not call itself. It does move the
        // caret, which is why the position is saved and put back.
        if (text != text.Upper()) {
            const long at = m_edit->GetInsertionPoint();
            m_edit->ChangeValue(text.Upper());
            m_edit->SetInsertionPoint(at);
        }
        m_entry->OnEditChange(EditText());
    });
    // Keys reach the edit and the pop-up's list before the dialog turns
    // Escape into Cancel, Enter into OK and the arrows into moving the
    // focus, wherever the focus is.
    Bind(wxEVT_CHAR_HOOK, &CSymbolDlg::OnEditKey, this);
    m_edit->Bind(wxEVT_CHAR, &CSymbolDlg::OnEditChar, this);
    m_edit->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
        wxWindow* to = e.GetWindow();
        // A move of the focus to the pop-up, or a list that currently has the keys, is reported to
        // the core as staying within the entry.
        const bool toPopup = to && m_popup && (to == m_popup || to == m_popup->m_list);
        m_entry->OnEditKillFocus(toPopup || m_listFocus);
        e.Skip();
    });
    m_recent->Bind(wxEVT_COMBOBOX_DROPDOWN, [this](wxCommandEvent& e) {
        // The tickers are appended to what the combo already holds; nothing is cleared here.
        for (const std::string& ticker : m_entry->OnRecentDropDown())
            m_recent->Append(pv::ui::FromCp(ticker));
        e.Skip();
    });
    m_recent->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& e) {
        TransferDataFromWindow();
        m_entry->OnRecentSelect(e.GetSelection(), pv::ui::ToCp(m_recent->GetValue()));
    });
    return true;
}

int CSymbolDlg::DoModal() {
    if (!m_created)
        return wxID_CANCEL;
    CentreOnParent();
    // Modal by disabling the program's other windows rather than by the
    // toolkit's grab, which would keep the clicks from the pop-up (a window
    // of its own).
    pv::ui::DropFocusOfTopWindows(this);
    wxWindowDisabler others(this);
    // Preset to Cancel, so a loop that ends without EndDialog still counts as cancelled.
    SetReturnCode(wxID_CANCEL);
    pv::ui::RunOwnLoop(this, m_loop);
    Hide();
    return GetReturnCode();
}

void CSymbolDlg::OnInitDialog2() {
    TransferDataToWindow();
    m_rs->Clear();
    for (const std::string& s : CSymbolEntry::RsChoices())
        m_rs->Append(pv::ui::FromCp(s));
    // The core sets m_rsSymbol in this call, so the combo's value is read from it only afterwards.
    // The edit is filled with ChangeValue, so the starting text does not reach OnEditChange.
    const std::string first = m_entry->OnInitDialog(g_config.GetRSSymbol());
    m_rs->SetValue(pv::ui::FromCp(m_entry->m_rsSymbol));
    m_edit->ChangeValue(pv::ui::FromCp(first));
    m_edit->SetFocus();
    // Puts the caret behind the first character with nothing selected, so typing goes on from a
    // starting letter: after "K", an "O" makes "KO".
    m_edit->SetSelection(1, 1);
    m_edit->ShowPosition(1);
    if (!m_popup) {
        // Under the edit, as wide as edit to OK button and three quarters more,
        // ten rows high.
        const wxRect edit = m_edit->GetScreenRect();
        const wxRect ok = FindWindow(wxID_OK)->GetScreenRect();
        // GetRight is the last pixel inside, hence the 1. With the edit's left at 100 and OK's
        // right at 399, w is 300 and the final width 300 + 225 = 525.
        const int w = ok.GetRight() + 1 - edit.GetLeft();
        m_popup = new CIListPopup;
        if (!m_popup->Create(this, wxRect(edit.GetLeft(), edit.GetBottom() + 1, w, ok.height * kPopupRows))) {
            delete m_popup;
            m_popup = nullptr;
            return;
        }
        // The row height is known only once the list exists, so the height given to Create is
        // provisional. Rows of 11 make 10 * 11 + 2 = 112.
        m_entry->m_popupMaxHeight = m_popup->m_list->GetItemHeight() * kPopupRows + 2;
        m_popup->SetSize(w + 3 * w / 4, m_entry->m_popupMaxHeight);
    }
}

void CSymbolDlg::PlacePopup() {
    if (m_popup && m_edit) {
        const wxRect edit = m_edit->GetScreenRect();
        m_popup->Move(edit.GetLeft(), edit.GetBottom() + 1);
    }
}

void CSymbolDlg::OnEditChar(wxKeyEvent& event) {
    // The edit takes capitals only.
    const int key = event.GetKeyCode();
    // Only plain letters are replaced; combinations with Ctrl or Alt pass through, so the edit's
    // shortcuts keep working. WriteText raises the text event, so the core hears of the letter as
    // of any other edit.
    if (key >= 'a' && key <= 'z' && !event.HasModifiers()) {
        m_edit->WriteText(wxString(wxUniChar(key - 'a' + 'A')));
        return;
    }
    event.Skip();
}

void CSymbolDlg::OnEditKey(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    // While the list has the keys, the arrows, Enter and Escape end here and do not reach the
    // dialog. The selection stops at the first and last row without wrapping round.
    if (m_listFocus && m_popup) {
        // The keys of the pop-up's list.
        CSearchLB* list = m_popup->m_list;
        const int row = list->GetSelection();
        switch (key) {
        case WXK_DOWN:
            if (row + 1 < list->GetCount()) list->SetSelection(row + 1);
            return;
        case WXK_UP:
            if (row > 0) list->SetSelection(row - 1);
            return;
        case WXK_RETURN:
        case WXK_NUMPAD_ENTER:
            OnListChoose(row);
            return;
        case WXK_ESCAPE:
            OnListEscape();
            return;
        default:
            // Any other key gives the keyboard back to the edit and then goes through the tests
            // below, so a letter typed with a row highlighted lands in the edit.
            m_listFocus = false;
            break;
        }
    }
    // With the focus on another control, such as a combo, the key keeps its normal meaning there.
    if (wxWindow::FindFocus() != m_edit) {
        event.Skip();
        return;
    }
    if (key == WXK_DOWN && IsPopupVisible()) {
        // Into the list on its first row; the key goes no further (the
        // dialog would move the focus to the next control with it).
        m_entry->OnEditDown();
        return;
    }
    if (key == WXK_ESCAPE && IsPopupVisible()) {
        // Escape closes the pop-up, not the dialog.
        m_entry->OnEditEscape();
        return;
    }
    event.Skip();
}

void CSymbolDlg::OnListChoose(int row) {
    // Enter without a selected row arrives as -1 and is ignored.
    if (row < 0)
        return;
    m_listFocus = false;
    m_entry->SelectResult(row);
}

void CSymbolDlg::OnListEscape() {
    m_listFocus = false;
    m_edit->SetFocus();
    m_edit->SelectAll();
    m_edit->ShowPosition(m_edit->GetLastPosition());
    ShowPopup(false);
}

// The toolkit's focus is still on the edit while the list has the keys, so m_listFocus has to be
// asked as well.
bool CSymbolDlg::EditHasFocus() const {
    return !m_listFocus && m_edit && wxWindow::FindFocus() == m_edit;
}

std::string CSymbolDlg::EditText() const { return m_edit ? pv::ui::ToCp(m_edit->GetValue()) : std::string(); }

bool CSymbolDlg::IsPopupVisible() const { return m_popup && m_popup->IsShown(); }

void CSymbolDlg::ShowPopup(bool show) {
    if (!m_popup)
        return;
    if (show) {
        PlacePopup();
        m_popup->Show();
    } else {
        // A hidden list must not keep the keys, or the arrows and Enter would go on acting on rows
        // nobody sees.
        m_listFocus = false;
        m_popup->Hide();
    }
}

void CSymbolDlg::ResetList(const std::string& searchLower) {
    if (m_popup)
        m_popup->m_list->ResetContent(searchLower);
}

// The fonts belong to the pop-up's list, so without a pop-up there is nothing to measure with and
// the answer is -1.
int CSymbolDlg::MeasureText(const std::string& text, bool bold) {
    if (!m_popup)
        return -1;
    wxClientDC dc(this);
    dc.SetFont(bold ? m_popup->m_list->m_boldFont : m_popup->m_list->m_normalFont);
    return dc.GetTextExtent(pv::ui::FromCp(text)).x;
}

int CSymbolDlg::AverageCharWidth() {
    if (!m_popup)
        return -1;
    wxClientDC dc(this);
    dc.SetFont(m_popup->m_list->m_boldFont);
    return dc.GetFontMetrics().averageWidth;
}

void CSymbolDlg::SetColumns(const SEARCH_COLUMNS& columns) {
    if (m_popup)
        m_popup->m_list->m_columns = columns;
}

void CSymbolDlg::AddItem(const std::string& itemText) {
    if (m_popup)
        m_popup->m_list->AddString(itemText);
}

int CSymbolDlg::RowHeight() const { return m_popup ? m_popup->m_list->GetItemHeight() : 1; }

int CSymbolDlg::PopupHeight() const { return m_popup ? m_popup->GetSize().y : 0; }

void CSymbolDlg::SetPopupHeight(int height) {
    if (m_popup)
        m_popup->SetSize(m_popup->GetSize().x, height);
}

// An empty list is refused, because row 0 is selected straight away and the keys would otherwise
// have no row to act on.
void CSymbolDlg::FocusList() {
    if (!m_popup || m_popup->m_list->GetCount() == 0)
        return;
    // The pop-up never takes the keyboard from the dialog: the edit keeps it
    // and hands the list's keys on.
    m_listFocus = true;
    m_popup->m_list->SetSelection(0);
}

void CSymbolDlg::ShowMessage(const std::string& text) {
    pv::MessageBox(text, pv::MB_OK | pv::MB_ICONEXCLAMATION);
    // The focus returns to the edit after the message, with its text selected so that the next
    // typing replaces it.
    m_edit->SetFocus();
    m_edit->SelectAll();
}

void CSymbolDlg::EndDialog(int result) {
    // The results are copied only on OK; after Cancel the dialog's symbol, security id and RS
    // symbol keep their earlier values.
    if (result == pv::IDOK) {
        TransferDataFromWindow();
        m_symbolText = m_entry->m_symbolText;
        m_securityId = m_entry->m_securityId;
        m_rsSymbol = m_entry->m_rsSymbol;
    }
    ShowPopup(false);
    const int code = result == pv::IDOK ? wxID_OK : wxID_CANCEL;
    // EndModal fits only a dialog started by ShowModal. Under DoModal IsModal is false, so the
    // code is stored for GetReturnCode and the dialog's own loop is left, provided it is running.
    if (IsModal()) {
        EndModal(code);
        return;
    }
    SetReturnCode(code);
    if (m_loop && m_loop->IsRunning())
        m_loop->Exit(code);
}
