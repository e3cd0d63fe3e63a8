/*
 * Edits the user's web links in a list whose chosen row is shown in separate caption, delimiter
 * and switch fields. ShowModal looks the links up and loads them into m_model, which holds the
 * records behind the rows. Each change of row or edit in the list first copies the fields into the
 * model, then lets the model change its record, then copies the model back to the fields. OK
 * stores the fields of the current record before committing everything to the server.
 */
#include "app/ui/WebLinksDlg.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "controls/ControlEventsWnd.h"
#include "controls/ListBoxesWnd.h"
#include "listbar/ListDialogs.h"
#include "platform/ui/DialogTemplate.h"
#include "res/Resources.h"
#include "server/CallBuilder.h"
#include "server/KestroServer.h"
#include "server/ResultSet.h"

#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

using pv::ui::FromCp;
using pv::ui::ToCp;

CEditWebLinks::CEditWebLinks(wxWindow* parent) {
    res::LoadResources();
    pv::ui::LoadDialogTemplate(this, parent, "3737");
    // The editor takes the placeholder's rectangle and the id kList, the id by which the
    // notification handler below recognises it.
    m_editor = listdlg::ReplacePlaceholder<CIListBoxEditor>(this, kList, [](wxWindow* p, const wxRect& r) {
        return new CIListBoxEditor(p, kList, "Web Link URLs", r.GetPosition(), r.GetSize());
    });
    m_enable = dynamic_cast<wxCheckBox*>(FindWindow(kEnable));
    m_caption = dynamic_cast<wxTextCtrl*>(FindWindow(kCaption));
    m_delimiter = dynamic_cast<wxTextCtrl*>(FindWindow(kDelimiter));
    m_onBrowse = dynamic_cast<wxCheckBox*>(FindWindow(kOnBrowse));
    m_display = dynamic_cast<wxCheckBox*>(FindWindow(kDisplay));
    m_editor->m_core.m_notify = true;
    Bind(controls::EVT_CONTROL_NOTIFY, [this](controls::ControlNotifyEvent& e) {
        if (e.GetId() != kList) return;
        const int index = e.m_editor.first;
        wxListCtrl* list = m_editor->GetListCtrl();
        // An index outside the list yields an empty text rather than a read of a row that is not
        // there.
        const std::string text = index >= 0 && index < list->GetItemCount() ? ToCp(list->GetItemText(index)) : "";
        // The fields are saved to the model before any case runs, because the model may go on to
        // another record and ModelToFields then overwrites what was typed.
        FieldsToModel();
        switch (e.Code()) {
        case controls::kEditorItemAdded: m_model.OnAdded(index, text); break;
        case controls::kEditorItemEdited: m_model.OnEdited(index, text); break;
        case controls::kEditorItemDeleting: m_model.OnDeleted(index); break;
        case controls::kEditorItemMoved:
            // The moved row stays chosen: the fields show its record.
            m_model.OnMoved(e.m_editor.second, index);
            m_model.Select(static_cast<int>(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)));
            break;
        default: return;
        }
        ModelToFields();
    });
    m_editor->GetListCtrl()->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& e) {
        // Skip lets other handlers of the selection event see it too.
        e.Skip();
        FieldsToModel();
        m_model.Select(static_cast<int>(e.GetIndex()));
        ModelToFields();
    });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOk(); }, wxID_OK);
}

CEditWebLinks::~CEditWebLinks() = default;

int CEditWebLinks::ShowModal() {
    std::string call = CallBuilder("lookup").Str("User Bookmarks").Text();
    m_reply.reset(theApp.m_server.Query(call, kServerData));
    std::vector<std::string> rows;
    m_model.Load(m_reply.get(), &rows);
    wxArrayString items;
    for (const std::string& row : rows) items.Add(FromCp(row));
    m_editor->SetStrings(items);
    // Filling the list is not an edit by the user, so the flag starts out false.
    m_editor->m_core.m_modified = false;
    m_enable->SetValue(m_enableOnBrowse != 0);
    // The first row is selected; its fields show once it is chosen.
    wxListCtrl* list = m_editor->GetListCtrl();
    if (list->GetItemCount() > 0) {
        // Selecting the row sends the selected event, so the constructor's handler runs
        // FieldsToModel and Select(0) from here; m_shown has to be reset before that.
        m_model.m_shown = -1;
        list->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                           wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    }
    // Needed for an empty list as well, where no selection event has refreshed the fields.
    ModelToFields();
    return wxDialog::ShowModal();
}

std::vector<std::string> CEditWebLinks::Rows() const {
    wxArrayString strings;
    m_editor->GetStrings(strings);
    std::vector<std::string> rows;
    for (const wxString& s : strings) rows.push_back(ToCp(s));
    return rows;
}

void CEditWebLinks::FieldsToModel() {
    m_model.m_caption = ToCp(m_caption->GetValue());
    m_model.m_delimiter = ToCp(m_delimiter->GetValue());
    m_model.m_display = m_display->GetValue() ? 1 : 0;
    m_model.m_onBrowse = m_onBrowse->GetValue() ? 1 : 0;
}

void CEditWebLinks::ModelToFields() {
    m_caption->ChangeValue(FromCp(m_model.m_caption));
    m_delimiter->ChangeValue(FromCp(m_model.m_delimiter));
    m_display->SetValue(m_model.m_display != 0);
    m_onBrowse->SetValue(m_model.m_onBrowse != 0);
}

void CEditWebLinks::OnOk() {
    // What was typed for the current link reaches the model only on a change in the list or here,
    // so it is copied and stored before the commit reads the model.
    FieldsToModel();
    m_model.StoreFields();
    m_enableOnBrowse = m_enable->GetValue() ? 1 : 0;
    weblinks::CommitWebLinks(theApp.m_server, m_model, Rows(), m_enableOnBrowse);
    EndModal(wxID_OK);
}

void RunWebLinksCommand(wxWindow* parent, const std::function<void()>& rebuildPanes) {
    CEditWebLinks dlg(parent);
    // The switch goes in from the settings; on OK the dialog hands its new value to CommitWebLinks
    // itself, so nothing is copied back here.
    dlg.m_enableOnBrowse = g_config.m_enableWebLink;
    dlg.CentreOnParent();
    if (dlg.ShowModal() != wxID_OK) return;
    if (rebuildPanes) rebuildPanes();
}
