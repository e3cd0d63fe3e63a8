/*
 * Runs four modal dialogs built from resource templates and carries values between their controls
 * and their public members. Edits are tied to members by validators, so the TransferData calls
 * move their text, while lists and radio buttons are read by hand when the dialog is accepted. The
 * search and item dialogs fill and bind their controls once, in Prepare, so the caller sets their
 * members before the first call that reaches it. Results are left in the members for the caller to
 * read after ShowModal.
 */
#include "controls/SharedDialogsWnd.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "platform/base/Prompt.h"
#include "platform/ui/DialogHelp.h"
#include "platform/ui/DialogTemplate.h"
#include "res/Resources.h"
#include "server/KestroServer.h"
#include "server/ResultSet.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

using namespace controls;

namespace {

// Gives null both when the id is absent and when the control is of another class.
template <class Control>
Control* Find(wxWindow* w, int id) {
    return dynamic_cast<Control*>(w->FindWindow(id));
}

// Enter in the dialog's edit presses its OK button.
void EnterPressesOk(wxDialog* dlg, int editId) {
    if (auto* edit = Find<wxTextCtrl>(dlg, editId))
        edit->Bind(wxEVT_TEXT_ENTER, [dlg](wxCommandEvent&) {
            // Going through the dialog's event handler makes Enter take the same path as a click
            // on OK, including the validation and data transfer of wxDialog's own handler where no
            // other one is bound.
            wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
            ok.SetEventObject(dlg->FindWindow(wxID_OK));
            dlg->GetEventHandler()->ProcessEvent(ok);
        });
}

} // namespace

// ---- CSymSearchDlg

CSymSearchDlg::CSymSearchDlg(wxWindow* parent) {
    res::LoadResources();
    pv::ui::LoadDialogTemplate(this, parent, "2622");
}

// Defined here because destroying m_last needs the complete CResultSet, which the header only
// declares.
CSymSearchDlg::~CSymSearchDlg() = default;

int CSymSearchDlg::ShowModal() {
    Prepare();
    return wxDialog::ShowModal();
}

// Runs once, from ShowModal or StartSearch, whichever comes first. A second run would add the
// columns again and bind each handler twice.
void CSymSearchDlg::Prepare() {
    if (m_prepared) return;
    m_prepared = true;
    m_stopRequested = false;
    // The validator has to be in place before TransferDataToWindow, or the starting m_searchText
    // would not show.
    if (auto* text = Find<wxComboBox>(this, kSearchText)) text->SetValidator(pv::ui::TextExchange(&m_searchText));
    TransferDataToWindow();
    if (auto* b = FindWindow(kStop)) b->Disable();
    if (auto* b = FindWindow(wxID_OK)) b->Disable();
    auto* multi = Find<wxListCtrl>(this, kMultiList);
    auto* single = Find<wxListCtrl>(this, kSingleList);
    // The template holds a list for each mode; the one not wanted is hidden and m_active points to
    // the other. Changing m_multiple after this point does not switch lists.
    if (m_multiple) {
        m_active = multi;
        if (single) single->Hide();
    } else {
        if (auto* b = FindWindow(kSelectAll)) b->Hide();
        m_active = single;
        if (multi) multi->Hide();
        if (auto* ok = Find<wxButton>(this, wxID_OK)) ok->SetLabel("View KESTRO Chart");
    }
    if (m_active) {
        m_active->Show();
        wxClientDC dc(this);
        dc.SetFont(GetFont());
        // Column widths follow the dialog font: room for 10 and 27 letters W.
        m_active->InsertColumn(0, "Symbol", wxLIST_FORMAT_LEFT, dc.GetTextExtent(wxString('W', 10)).x);
        m_active->InsertColumn(1, "Company", wxLIST_FORMAT_LEFT, dc.GetTextExtent(wxString('W', 27)).x);
    }
    if (auto* type = Find<wxComboBox>(this, kSecurityType)) {
        type->Append("All");
        type->SetSelection(0);
    }
    if (auto* look = Find<wxChoice>(this, kLookIn)) look->SetSelection(0);

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { StartSearch(); }, kStart);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_stopRequested = true; }, kStop);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (!m_active) return;
        for (int i = 0; i < m_active->GetItemCount(); ++i) m_active->SetItemState(i, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        UpdateOk();
    }, kSelectAll);
    // This handler does not skip the event, so wxDialog's own OK handling, with its data transfer,
    // does not run. m_searchText therefore keeps the text of the last Start and not later typing.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOk(); }, wxID_OK);
    for (wxListCtrl* list : {multi, single}) {
        if (!list) continue;
        list->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& e) { UpdateOk(); e.Skip(); });
        list->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent& e) { UpdateOk(); e.Skip(); });
        // Activating a row returns that row alone, even when several are selected in the multiple
        // list.
        list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this, list](wxListEvent& e) {
            if (e.GetIndex() < 0 || list != m_active) return;
            const std::string ticker = pv::ui::ToCp(list->GetItemText(e.GetIndex(), 0));
            if (m_multiple) m_chosenList = {ticker};
            else m_chosen = ticker;
            EndModal(wxID_OK);
        });
    }
    pv::ui::BindDialogHelp(*this, g_config.GetHelpFilePath(), kHelpContext);
}

void CSymSearchDlg::UpdateOk() {
    if (auto* ok = FindWindow(wxID_OK)) ok->Enable(m_active && m_active->GetSelectedItemCount() > 0);
}

// Callable before the dialog is shown, hence the Prepare. It gives up without a query when no
// search field is chosen or the text is empty.
void CSymSearchDlg::StartSearch() {
    Prepare();
    auto* look = Find<wxChoice>(this, kLookIn);
    const int lookIn = look ? look->GetSelection() : wxNOT_FOUND;
    if (lookIn == wxNOT_FOUND) return;
    TransferDataFromWindow();
    if (m_searchText.empty()) {
        pv::MessageBox(kEnterSearchString, pv::MB_OK);
        return;
    }
    FindWindow(kStop)->Enable();
    FindWindow(kStart)->Disable();
    m_stopRequested = false;
    if (m_active) m_active->DeleteAllItems();
    DirectoryQuery query = m_query;
    // Without a query of the caller's, the program's server session is asked; the unique_ptr takes
    // ownership of the result set that Query returns.
    if (!query)
        query = [](std::string& call) { return std::unique_ptr<CResultSet>(theApp.m_server.Query(call, 0)); };
    RunCompanySearch(query, lookIn, m_searchText, m_multiple, m_rows, m_last);
    if (m_active) {
        // Frozen while it fills, so that the list repaints once and not for each row.
        m_active->Freeze();
        for (size_t i = 0; i < m_rows.size(); ++i) {
            const long item = m_active->InsertItem(static_cast<long>(i), pv::ui::FromCp(m_rows[i].ticker));
            m_active->SetItem(item, 1, pv::ui::FromCp(m_rows[i].description));
        }
        m_active->Thaw();
    }
    m_stopRequested = false;
    FindWindow(kStop)->Disable();
    FindWindow(kStart)->Enable();
    // The refilled list has no selected row, so this greys OK until one is picked.
    UpdateOk();
}

// Collects the selected rows from the top down, so m_chosenList is in list order and not in the
// order of clicking. In single mode the first selected row is taken.
void CSymSearchDlg::OnOk() {
    m_chosen.clear();
    if (m_multiple) m_chosenList.clear();
    if (m_active) {
        for (long i = m_active->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i >= 0;
             i = m_active->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) {
            const std::string ticker = pv::ui::ToCp(m_active->GetItemText(i, 0));
            if (m_multiple) m_chosenList.push_back(ticker);
            else if (m_chosen.empty()) m_chosen = ticker;
        }
    }
    EndModal(wxID_OK);
}

// ---- CEnterSymbolDlg

CEnterSymbolDlg::CEnterSymbolDlg(wxWindow* parent) {
    res::LoadResources();
    pv::ui::LoadDialogTemplate(this, parent, "2605");
    EnterPressesOk(this, 1001);
    if (auto* edit = Find<wxTextCtrl>(this, 1001)) {
        edit->SetValidator(pv::ui::TextExchange(&m_symbol));
        // upper case as it is typed
        edit->Bind(wxEVT_CHAR, [edit](wxKeyEvent& e) {
            const wxChar c = e.GetUnicodeKey();
            // The capital is written in place of the typed letter: 'k' becomes 'K', and returning
            // without Skip keeps the 'k' itself out. Ctrl and Alt combinations pass through, so
            // shortcuts still work.
            if (c >= 'a' && c <= 'z' && !e.ControlDown() && !e.AltDown()) {
                edit->WriteText(wxString(static_cast<wxChar>(c - 'a' + 'A')));
                return;
            }
            e.Skip();
        });
    }
}

// The base call has to come first, as its validator fills m_symbol. Only a to z are changed. A
// false result keeps the dialog open under wxDialog's OK handling.
bool CEnterSymbolDlg::TransferDataFromWindow() {
    if (!wxDialog::TransferDataFromWindow()) return false;
    for (char& c : m_symbol)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return true;
}

// ---- CAliasDlg

CAliasDlg::CAliasDlg(wxWindow* parent) {
    res::LoadResources();
    pv::ui::LoadDialogTemplate(this, parent, "3725");
    EnterPressesOk(this, 1310);
    if (auto* e = Find<wxTextCtrl>(this, 1310)) e->SetValidator(pv::ui::TextExchange(&m_alias));
    if (auto* e = Find<wxTextCtrl>(this, 1001)) e->SetValidator(pv::ui::TextExchange(&m_symbol));
}

int CAliasDlg::ShowModal() {
    TransferDataToWindow();
    // The user is asked for the alias, so typing starts there and not in the symbol field.
    if (auto* e = FindWindow(1310)) e->SetFocus();
    return wxDialog::ShowModal();
}

// ---- CSelectItemDlg

CSelectItemDlg::CSelectItemDlg(wxWindow* parent) {
    res::LoadResources();
    pv::ui::LoadDialogTemplate(this, parent, "3668");
}

void CSelectItemDlg::Prepare() {
    if (m_prepared) return;
    m_prepared = true;
    if (!m_caption.empty()) SetTitle(pv::ui::FromCp(m_caption));
    auto* items = Find<wxListBox>(this, 1931);
    auto* series = Find<wxListBox>(this, 2089);
    for (const auto& s : m_items) items->Append(pv::ui::FromCp(s));
    for (const auto& s : m_seriesNames) series->Append(pv::ui::FromCp(s));
    // The dialog opens on the single item choice with the first row of each list selected; m_item,
    // m_series and m_currentBrowseList are not read here, only written by Accept.
    Find<wxRadioButton>(this, 2088)->SetValue(true);
    if (!items->IsEmpty()) items->SetSelection(0);
    if (!series->IsEmpty()) series->SetSelection(0);
    // The item list is usable only while radio button 2087 is off. Both buttons need the handler,
    // since either click can change the state.
    auto radio = [this, items](wxCommandEvent&) { items->Enable(!Find<wxRadioButton>(this, 2087)->GetValue()); };
    Bind(wxEVT_RADIOBUTTON, radio, 2087);
    Bind(wxEVT_RADIOBUTTON, radio, 2088);
    items->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { Accept(); });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Accept(); }, wxID_OK);
}

int CSelectItemDlg::ShowModal() {
    Prepare();
    return wxDialog::ShowModal();
}

// A list without a selection leaves its member as it was, so m_item stays -1 when there are no
// items. m_item is also set when the browse list is chosen: accepting 2087 with the first row
// selected gives m_item 0 and m_currentBrowseList 1, so callers test m_currentBrowseList first.
void CSelectItemDlg::Accept() {
    auto* items = Find<wxListBox>(this, 1931);
    auto* series = Find<wxListBox>(this, 2089);
    if (items->GetSelection() != wxNOT_FOUND) m_item = items->GetSelection();
    if (series->GetSelection() != wxNOT_FOUND) m_series = series->GetSelection();
    m_currentBrowseList = Find<wxRadioButton>(this, 2087)->GetValue() ? 1 : 0;
    EndModal(wxID_OK);
}
