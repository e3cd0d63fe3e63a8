/*
 * Edits a list's title and symbols through a model and applies the result to the active list. The
 * controls hold what the user sees and the model does the work: a command that changes the list
 * reads the window with FromBox, changes the model, then shows it with ToBox. ShowModal starts the
 * model from m_symbolList, and OnOk writes the accepted result back there. EditActiveStockList
 * fills m_symbolList before the dialog runs and carries the outcome to the server's work list
 * after OK.
 */
#include "listbar/ListEditorDlg.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "controls/ListBoxesWnd.h"
#include "controls/SharedDialogsWnd.h"
#include "listbar/ListDialogs.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/ExistingFileChoice.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/filedlg.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

using pv::ui::FromCp;
using pv::ui::ToCp;

CListDlg::CListDlg(wxWindow* parent) {
    pv::ui::LoadDialogTemplate(this, parent, "2017");
    m_titleEdit = dynamic_cast<wxTextCtrl*>(FindWindow(kTitle));
    m_editor = listdlg::ReplacePlaceholder<CIListBoxEditor>(this, kSymbols, [](wxWindow* p, const wxRect& r) {
        return new CIListBoxEditor(p, kSymbols, "&Symbols:", r.GetPosition(), r.GetSize());
    });
    m_choosePath = [this](bool save) {
        wxFileDialog dlg(this, save ? wxString(wxFileSelectorPromptStr) : wxString(wxFileSelectorPromptStr),
                         pv::ui::FromPath(g_config.GetDocumentsPath()), wxString(),
                         pv::ui::FileWildcard(save ? "Stock List (*.LST)|*.LST|All Files (*.*)|*.*"
                                                   : "Stock List (*.LST)|*.lst|All Files (*.*)|*.*"),
                         save ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        pv::ui::RequireExistingFiles(dlg);
        return dlg.ShowModal() == wxID_OK ? pv::ui::ToPath(dlg.GetPath()) : std::string();
    };
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOk(); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSearch(); }, kSearch);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnPaste(); }, kPaste);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // FromBox comes first even though the symbols are about to go, so that the typed title and
        // the box's modified flag reach the model; ToBox would otherwise put the old title back.
        FromBox();
        m_model.ClearSymbols();
        ToBox();
    }, kClearSymbols);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        FromBox();
        m_model.ClearList();
        ToBox();
        m_titleEdit->SetFocus();
    }, kClearList);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // Asked before the box is read, so Cancel changes nothing; a failed import leaves the box
        // as it was.
        const std::string path = m_choosePath(false);
        if (path.empty()) return;
        FromBox();
        if (m_model.Import(path)) ToBox();
    }, kImport);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        FromBox();
        const std::string path = m_choosePath(true);
        if (path.empty()) return;
        if (m_model.Export(path)) m_editor->m_core.m_modified = false;
    }, kExport);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        FromBox();
        m_model.Alphabetize();
        ToBox();
    }, kAlphabetize);
}

int CListDlg::ShowModal() {
    m_model.Start(m_symbolList.m_symbols, m_symbolList.m_title);
    // Reset before ToBox, which may raise the flag again from m_editorChanged.
    m_editor->m_core.m_modified = false;
    ToBox();
    return wxDialog::ShowModal();
}

void CListDlg::ToBox() {
    wxArrayString items;
    for (const std::string& s : m_model.m_entries) items.Add(FromCp(s));
    m_editor->SetStrings(items);
    // ChangeValue, unlike SetValue, sends no text event.
    m_titleEdit->ChangeValue(FromCp(m_model.m_title));
    if (m_model.m_editorChanged) m_editor->m_core.m_modified = true;
}

void CListDlg::FromBox() {
    wxArrayString items;
    m_editor->GetStrings(items);
    m_model.m_entries.clear();
    for (const wxString& s : items) m_model.m_entries.push_back(ToCp(s));
    m_model.m_title = ToCp(m_titleEdit->GetValue());
    // Sticky: once set, a later read of an unmodified box can't clear it, and ToBox hands it back
    // to the box.
    m_model.m_editorChanged = m_model.m_editorChanged || m_editor->m_core.m_modified;
}

void CListDlg::OnPaste() {
    std::string text;
    if (!wxTheClipboard->Open()) return;
    if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) || wxTheClipboard->IsSupported(wxDF_TEXT)) {
        wxTextDataObject data;
        if (wxTheClipboard->GetData(data)) text = ToCp(data.GetText());
    }
    wxTheClipboard->Close();
    if (text.empty()) return;
    // The box is read only once there is text to add, so an empty or unavailable clipboard leaves
    // the model untouched.
    FromBox();
    m_model.Paste(text);
    ToBox();
}

void CListDlg::OnSearch() {
    CSymSearchDlg search(this);
    search.m_multiple = true;
    if (search.ShowModal() != wxID_OK) return;
    wxBusyCursor wait;
    FromBox();
    m_model.AddSearched(search.m_chosenList);
    ToBox();
}

void CListDlg::OnOk() {
    FromBox();
    // The first selected row, or -1 when none is selected.
    const int selected = static_cast<int>(
        m_editor->GetListCtrl()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
    const CListEditorModel::RESULT r = m_model.Accept(selected, m_symbolList.m_secondInt, m_symbolList.m_current);
    m_symbolList.RemoveAll();
    for (const std::string& s : r.symbols) m_symbolList.Add(s);
    m_symbolList.m_secondInt = r.position;
    m_symbolList.m_current = r.current;
    m_title = m_model.m_title;
    m_symbolList.m_title = m_title;
    // Only raised here: an unmodified result leaves m_first as the caller set it.
    if (r.modified) m_symbolList.m_first = 1;
    m_detached = m_model.m_detached;
    if (m_detached) m_symbolList.m_third = m_model.m_filePath;
    EndModal(wxID_OK);
}

void EditActiveStockList(wxWindow* parent) {
    CISList& active = theApp.m_activeList;
    CListDlg dlg(parent);
    // An empty active list skips the server call and opens the editor with no symbols.
    if (active.m_count > 0) {
        wxBusyCursor wait;
        theApp.m_server.GetWorkListSymbols(&dlg.m_symbolList.m_symbols, active.m_instanceId);
    }
    dlg.m_symbolList.m_title = active.m_title;
    dlg.CentreOnParent();
    if (dlg.ShowModal() != wxID_OK) return;
    active.m_title = dlg.m_title;
    active.m_modified = true;
    if (dlg.m_detached) active.m_listId = -1;
    std::vector<std::string> symbols = dlg.m_symbolList.m_symbols;
    // Must precede AddToWorkList, which is given active.m_instanceId. An empty result is not sent
    // there; the detail is cleared instead.
    active.EnsureInstance();
    if (symbols.empty())
        active.ClearDetail();
    else
        theApp.m_server.AddToWorkList(&symbols, 1, active.m_instanceId);
    active.UpdateFromInstanceTable(nullptr);
    // A position of 0 or less leaves m_position as UpdateFromInstanceTable left it.
    if (dlg.m_symbolList.m_secondInt > 0) active.m_position = dlg.m_symbolList.m_secondInt;
    theApp.UpdateListCaptions(1, 0, 1);
}
