/*
 * Runs three modal dialogs of the report window: picking columns to add, editing filter conditions
 * and setting how a view is saved. Each loads its template, looks its controls up by id, fills
 * them from the caller's values or the server's replies, and reads them back after OK. False means
 * Cancel, but also a template or needed control that was not found. A null server reply leaves a
 * list shorter and does not stop the dialog.
 */
#include "reportwnd/ReportDialogs.h"

#include "lists/ISList.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/GridShared.h"
#include "res/Resources.h"
#include "server/CallBuilder.h"
#include "server/KestroServer.h"
#include "server/ResultSet.h"

#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/grid.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <cstdlib>
#include <memory>

namespace reportwnd {

using pv::ui::FromCp;
using pv::ui::ToCp;

namespace {

std::unique_ptr<CResultSet> Ask(const std::string& text) {
    CKestroServer* server = CISList::GetServer();
    if (!server) return nullptr;
    std::string call = text;
    return std::unique_ptr<CResultSet>(server->Query(call, 0));
}

// The cast also gives null when the id belongs to a control of another class, so one null test
// covers a missing and a mistyped control.
template <typename T>
T* Find(wxDialog& dlg, int id) {
    return dynamic_cast<T*>(dlg.FindWindow(id));
}

} // namespace

bool RunAddColumnDialog(wxWindow* parent, int instance, std::vector<int>* columnIds) {
    res::LoadResources();
    wxDialog dlg;
    if (!pv::ui::LoadDialogTemplate(&dlg, parent, "3673")) return false;
    auto* categories = Find<wxChoice>(dlg, 1934);
    auto* list = Find<wxListBox>(dlg, 1935);
    if (!categories || !list) return false;
    std::unique_ptr<CResultSet> cats = Ask(reportcall::Categories());
    if (cats)
        for (int r = 0; r < cats->GetStoredRowCount(); ++r) categories->Append(FromCp(cats->GetField(r, "column_cat_desc")));
    std::vector<int> ids;
    // Rebuilds the column list for the chosen category. The entries and ids are cleared and filled
    // together, because after OK a list position is used as an index into ids.
    auto fill = [&] {
        list->Clear();
        ids.clear();
        const int s = categories->GetSelection();
        if (s < 0) return;
        // Without a usable id column in the reply, the category is the choice's position counted
        // from 1: the third entry has s = 2 and asks for category 3.
        int category = s + 1;
        if (cats && s < cats->GetStoredRowCount() && cats->FindColumn("column_cat_id") >= 0)
            category = std::atoi(cats->GetField(s, "column_cat_id").c_str());
        wxBusyCursor wait;
        std::unique_ptr<CResultSet> cols = Ask(reportcall::CategoryColumns(category, instance));
        if (!cols) return;
        const bool hasId = cols->FindColumn("report_column_id") >= 0;
        for (int r = 0; r < cols->GetStoredRowCount(); ++r) {
            // Columns the report already shows are marked yes, in any letter case, and get neither
            // an entry nor an id.
            if (EqualsNoCaseR(cols->GetFieldView(r, "Selected"), "yes")) continue;
            list->Append(FromCp(cols->GetField(r, "report_column_desc")));
            // A reply without ids still adds 0 for each entry, to keep both sequences the same
            // length.
            ids.push_back(hasId ? std::atoi(cols->GetField(r, "report_column_id").c_str()) : 0);
        }
    };
    // SetSelection sends no choice event, so the first category's columns need the direct call
    // below.
    if (categories->GetCount() > 0) categories->SetSelection(0);
    fill();
    categories->Bind(wxEVT_CHOICE, [&](wxCommandEvent&) { fill(); });
    list->Bind(wxEVT_LISTBOX_DCLICK, [&](wxCommandEvent&) { dlg.EndModal(wxID_OK); });
    dlg.CentreOnParent();
    if (dlg.ShowModal() != wxID_OK) return false;
    wxArrayInt chosen;
    list->GetSelections(chosen);
    columnIds->clear();
    for (int i : chosen)
        if (i >= 0 && i < static_cast<int>(ids.size())) columnIds->push_back(ids[static_cast<std::size_t>(i)]);
    return true;
}

bool RunReportFilterDialog(wxWindow* parent, const std::vector<std::string>& columns,
                           std::vector<FILTER_CONDITION>* conditions) {
    res::LoadResources();
    wxDialog dlg;
    if (!pv::ui::LoadDialogTemplate(&dlg, parent, "3677")) return false;
    wxWindow* place = dlg.FindWindow(1828);
    if (!place) return false;
    auto* grid = new wxGrid(place, wxID_ANY, wxPoint(0, 0), place->GetClientSize());
    grid->SetName("Conditions");
    grid->CreateGrid(25, 3);
    grid->SetRowLabelSize(0);
    grid->SetColLabelValue(0, "Condition");
    grid->SetColLabelValue(1, "Min");
    grid->SetColLabelValue(2, "Max");
    const int def = grid->GetDefaultColSize();
    grid->SetColSize(0, 2 * def);
    // Min and Max share what the double-width first column leaves. With a placeholder 500 wide and
    // a default of 80, each gets (500 - 160 - 1) / 2 = 169; a narrow one still gives 40.
    const int rest = std::max(40, (place->GetClientSize().x - 2 * def - 1) / 2);
    grid->SetColSize(1, rest);
    grid->SetColSize(2, rest);
    wxArrayString choices;
    // The blank first choice lets the user empty a row's column, which drops the row after OK.
    choices.Add(wxString());
    for (const std::string& c : columns) choices.Add(FromCp(c));
    pv::ui::SetColumnEditor(*grid, 0, new wxGridCellChoiceEditor(choices));
    // A report with more filtered columns than rows shows the first 25.
    int row = 0;
    for (const FILTER_CONDITION& c : *conditions) {
        if (row >= 25) break;
        grid->SetCellValue(row, 0, FromCp(c.column));
        grid->SetCellValue(row, 1, FromCp(c.min));
        grid->SetCellValue(row, 2, FromCp(c.max));
        ++row;
    }
    dlg.CentreOnParent();
    if (dlg.ShowModal() != wxID_OK) return false;
    // A cell still being edited at OK has its text only in the editor; this puts it into the grid
    // before the cells are read.
    grid->SaveEditControlValue();
    conditions->clear();
    for (int r = 0; r < 25; ++r) {
        FILTER_CONDITION c{ToCp(grid->GetCellValue(r, 0)), ToCp(grid->GetCellValue(r, 1)), ToCp(grid->GetCellValue(r, 2))};
        // One bound is enough: a column with Min 5 and no Max is kept, a column with neither is
        // dropped.
        if (c.column.empty() || (c.min.empty() && c.max.empty())) continue;
        conditions->push_back(std::move(c));
    }
    return true;
}

std::function<bool(wxWindow*, int*, std::string*)> g_reportListChooser;

// The list id in `values` changes while the dialog is open, even if it is then cancelled, so
// SaveView passes a copy. The other values are written after OK.
bool RunSaveViewDialog(wxWindow* parent, const std::vector<std::string>& columnNames,
                       CReportTab::SAVE_VALUES* values) {
    res::LoadResources();
    wxDialog dlg;
    if (!pv::ui::LoadDialogTemplate(&dlg, parent, "3674")) return false;
    auto* title = Find<wxTextCtrl>(dlg, 1007);
    auto* useActive = Find<wxRadioButton>(dlg, 1941);
    auto* loadList = Find<wxRadioButton>(dlg, 1953);
    auto* listEdit = Find<wxTextCtrl>(dlg, 1951);
    auto* filters = Find<wxChoice>(dlg, 1011);
    auto* limit = Find<wxSpinCtrl>(dlg, 1350);
    auto* access = Find<wxChoice>(dlg, 1875);
    wxChoice* sorts[3] = {Find<wxChoice>(dlg, 1945), Find<wxChoice>(dlg, 1946), Find<wxChoice>(dlg, 1947)};
    wxRadioButton* ascending[3] = {Find<wxRadioButton>(dlg, 1958), Find<wxRadioButton>(dlg, 1962),
                                   Find<wxRadioButton>(dlg, 1964)};
    wxRadioButton* descending[3] = {Find<wxRadioButton>(dlg, 1959), Find<wxRadioButton>(dlg, 1963),
                                    Find<wxRadioButton>(dlg, 1965)};
    if (!title || !useActive || !loadList || !listEdit || !filters || !limit || !access) return false;
    title->SetValue(FromCp(values->name));
    limit->SetValue(values->rowLimit);
    // Only a positive id names a list; its title comes from the server, and the box is left alone
    // if no row comes back.
    if (values->listId > 0) {
        loadList->SetValue(true);
        if (std::unique_ptr<CResultSet> info = Ask(reportcall::ListInfo(values->listId));
            info && info->GetStoredRowCount() > 0)
            listEdit->SetValue(FromCp(info->GetField(0, "List Title")));
    } else {
        useActive->SetValue(true);
    }
    // A list chosen in the chooser replaces the view's list; Cancel keeps it.
    auto chooseList = [&] {
        int id = -1;
        std::string chosen;
        if (!g_reportListChooser || !g_reportListChooser(&dlg, &id, &chosen)) return;
        values->listId = id;
        listEdit->SetValue(FromCp(chosen));
    };
    if (wxWindow* browse = dlg.FindWindow(1832)) {
        if (!g_reportListChooser) browse->Disable();
        browse->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) {
            // SetValue on a radio button sends no event, so the chooser opens once, by the call
            // that follows.
            if (!loadList->GetValue()) loadList->SetValue(true);
            chooseList();
        });
    }
    loadList->Bind(wxEVT_RADIOBUTTON, [&](wxCommandEvent&) { chooseList(); });
    useActive->Bind(wxEVT_RADIOBUTTON, [&](wxCommandEvent&) {
        listEdit->Clear();
        values->listId = -1;
    });
    // Entry 0 stands for (none), so that a position in the choice is also the index of its id.
    std::vector<int> filterIds{0};
    filters->Append("(none)");
    for (int set : {1, 2}) {
        std::unique_ptr<CResultSet> docs = Ask(BuildCall("doc_view", "FILTER", set, "N"));
        if (!docs || docs->FindColumn("ID") < 0) continue;
        for (int r = 0; r < docs->GetStoredRowCount(); ++r) {
            const std::string t = docs->GetField(r, "Filter Title");
            if (EqualsNoCaseR(t, "(untitled)")) continue;
            filters->Append(FromCp(t));
            filterIds.push_back(std::atoi(docs->GetField(r, "ID").c_str()));
        }
    }
    filters->SetSelection(0);
    for (std::size_t i = 1; i < filterIds.size(); ++i)
        if (values->filterId > 0 && filterIds[i] == values->filterId) {
            filters->SetSelection(static_cast<int>(i));
            break;
        }
    for (int k = 0; k < 3; ++k) {
        if (!sorts[k] || !ascending[k] || !descending[k]) return false;
        sorts[k]->Append("(none)");
        for (const std::string& n : columnNames) sorts[k]->Append(FromCp(n));
        // Position 0 is (none), so key -1 selects 0 and key 2 selects 3; the read after OK takes
        // the 1 off again.
        sorts[k]->SetSelection(values->sortKey[k] + 1);
        (values->ascending[k] ? ascending[k] : descending[k])->SetValue(true);
    }
    for (const char* a : {"Private", "Shared", "Read-Only", "Public"}) access->Append(a);
    access->SetSelection(values->access >= 0 && values->access <= 3 ? values->access : 0);
    dlg.CentreOnParent();
    if (dlg.ShowModal() != wxID_OK) return false;
    values->rowLimit = limit->GetValue();
    values->access = access->GetSelection();
    for (int k = 0; k < 3; ++k) {
        values->sortKey[k] = sorts[k]->GetSelection() - 1;
        values->ascending[k] = ascending[k]->GetValue();
    }
    // Both the -1 set by the active list button and a load choice with no list become 0.
    if (!(loadList->GetValue() && values->listId > 0)) values->listId = 0;
    const int f = filters->GetSelection();
    // Neither (none) at 0 nor a missing selection at -1 is looked up; both give 0.
    values->filterId = f > 0 ? filterIds[static_cast<std::size_t>(f)] : 0;
    values->name = ToCp(title->GetValue());
    return true;
}

} // namespace reportwnd
