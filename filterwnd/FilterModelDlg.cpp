/*
 * Builds the dialogs that list, edit and date filter models, and runs the edit from the first
 * server query to the final store. RunEditFilterModel fetches the user's models and shows their
 * titles, then hands the chosen row or an empty model to EditFilterModel. That reads the
 * parameters of a stored model, gathers the two catalogues and the access entries, and opens
 * CEditModel over its own copy. The dialog shows ids as names and turns the names back into ids in
 * Accept, so both directions depend on the same catalogues. Nothing is sent to the server for
 * saving until the dialog has closed with OK.
 */
#include "filterwnd/FilterModelDlg.h"

#include "shell/KestroApp.h"
#include "platform/base/Prompt.h"
#include "platform/ui/CellEditors.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/GridShared.h"
#include "res/Resources.h"
#include "server/CallBuilder.h"
#include "server/ResultSet.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/grid.h>
#include <wx/listbox.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <memory>

using namespace filtermodel;

namespace {

constexpr int kModelTitle = 1007, kType = 1889, kCycle = 1897, kStop = 1891, kAccess = 1875;

// The grids scroll their rows inside the room the template gives them.
class CModelGrid : public wxGrid {
public:
    using wxGrid::wxGrid;

protected:
    // wxGrid's own best size follows its rows and columns, so a long model would ask for more room
    // than the template has. Returning the current size keeps the grid where PlaceGrid put it.
    wxSize DoGetBestSize() const override { return GetSize(); }
};

} // namespace

// The model and both catalogues are kept by reference and must outlive the dialog, while the
// access entries are copied. The controls are filled from the model here, and the model stays
// untouched until Accept. A control the template lacks is skipped.
CEditModel::CEditModel(wxWindow* parent, MODEL& model, const CATALOG& filters, const CATALOG& lists,
                       const std::vector<workfilter::ACCESS_ENTRY>& access)
    : m_model(model), m_filters(filters), m_lists(lists), m_access(access) {
    res::LoadResources();
    pv::ui::LoadDialogTemplate(this, parent, "3647");
    m_additions = PlaceGrid(kAdditions, 3);
    m_deletions = PlaceGrid(kDeletions, 2);
    const wxArrayString filterNames = pv::ui::FromCpList(filters.names),
                        listNames = pv::ui::FromCpList(lists.names);
    auto setUp = [&](wxGrid* g, size_t parameters, bool withList) {
        if (!g) return;
        // The loops further down write parameter k into row k, so GridRows must give at least as
        // many rows as there are parameters. Rows beyond them stay blank for new entries.
        g->AppendRows(GridRows(parameters));
        g->SetColLabelValue(0, "Filter");
        g->SetColLabelValue(1, "Pass Any");
        if (withList) g->SetColLabelValue(2, "List Source");
        const int client = g->GetClientSize().x;
        const int any = g->GetColSize(1);
        // The name columns share what the "Pass Any" column leaves, less 2 pixels. With a client
        // width of 300 and 80 for "Pass Any", each of two name columns gets (300 - 80 - 2) / 2 =
        // 109, and a single one gets 218.
        const int rest = withList ? (client - any - 2) / 2 : client - any - 2;
        g->SetColSize(0, rest);
        if (withList) g->SetColSize(2, rest);
        pv::ui::SetColumnEditor(*g, 0, new pv::ui::ChoiceCellEditor(filterNames, false));
        pv::ui::SetColumnEditor(*g, 1, new pv::ui::ChoiceCellEditor(pv::ui::FromCpList({"N", "Y"}), false));
        if (withList) pv::ui::SetColumnEditor(*g, 2, new pv::ui::ChoiceCellEditor(listNames, false));
        // Blank rows start at "N" too, so a filter picked in one of them has a definite Pass Any
        // value.
        for (int r = 0; r < g->GetNumberRows(); ++r)
            g->SetCellValue(r, 1, "N");
    };
    setUp(m_additions, model.additions.size(), true);
    setUp(m_deletions, model.deletions.size(), false);
    for (size_t k = 0; m_additions && k < model.additions.size(); ++k) {
        const int r = static_cast<int>(k);
        m_additions->SetCellValue(r, 0, pv::ui::FromCp(filters.NameOf(model.additions[k].filterId)));
        m_additions->SetCellValue(r, 1, model.additions[k].passAny ? "Y" : "N");
        m_additions->SetCellValue(r, 2, pv::ui::FromCp(lists.NameOf(model.additions[k].listId)));
    }
    for (size_t k = 0; m_deletions && k < model.deletions.size(); ++k) {
        const int r = static_cast<int>(k);
        m_deletions->SetCellValue(r, 0, pv::ui::FromCp(filters.NameOf(model.deletions[k].filterId)));
        m_deletions->SetCellValue(r, 1, model.deletions[k].passAny ? "Y" : "N");
    }
    if (auto* t = dynamic_cast<wxTextCtrl*>(FindWindow(kModelTitle)))
        t->SetValue(pv::ui::FromCp(model.title));
    if (auto* rights = dynamic_cast<wxChoice*>(FindWindow(kAccess))) {
        for (size_t i = 0; i < m_access.size(); ++i) {
            rights->Append(pv::ui::FromCp(m_access[i].name));
            // The first entry with the model's access id wins. Without a match nothing is
            // selected, and Accept then leaves the model's access as it was.
            if (m_access[i].id == model.access && rights->GetSelection() < 0) rights->SetSelection(static_cast<int>(i));
        }
    }
    if (auto* type = dynamic_cast<wxChoice*>(FindWindow(kType))) {
        type->Append("Long");
        type->Append("Short");
        type->SetSelection(model.type == 1 ? 1 : 0);
    }
    if (auto* cycle = dynamic_cast<wxChoice*>(FindWindow(kCycle))) {
        for (const char* c : {"Daily", "Weekly", "Monthly", "Quarterly"}) cycle->Append(c);
        // A cycle outside 0 to 3 shows as Daily, and OK then stores 0 for it.
        cycle->SetSelection(model.cycle >= 0 && model.cycle <= 3 ? model.cycle : 0);
    }
    // The stop loss edit carries its own spin arrows.
    if (auto* stop = dynamic_cast<wxSpinCtrl*>(FindWindow(kStop))) {
        stop->SetRange(0, 100);
        // The cast drops the fraction before the clamp to the control's range: 7.9 shows as 7, -3
        // as 0 and 250 as 100. Accept writes the shown whole number back.
        const int position = static_cast<int>(model.stopLoss);
        stop->SetValue(position < 0 ? 0 : position > 100 ? 100 : position);
    }
    // The handler does not skip the event, so the standard OK handling stays out and Accept itself
    // ends the dialog.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Accept(); }, wxID_OK);
}

// Swaps the template's placeholder for a grid of the same position, size, tab order and id.
// Returns null when the placeholder is missing, which the callers check for. The grid starts
// without rows because setUp appends them.
wxGrid* CEditModel::PlaceGrid(int id, int cols) {
    wxWindow* stand = FindWindow(id);
    if (!stand) return nullptr;
    const wxRect r = stand->GetRect();
    auto* g = new CModelGrid(this, wxID_ANY, r.GetPosition(), r.GetSize());
    // The tab order is taken from the placeholder, so this has to come before it is destroyed. The
    // id follows afterwards, so that two children never share it.
    g->MoveAfterInTabOrder(stand);
    stand->Destroy();
    g->SetId(id);
    g->CreateGrid(0, cols);
    g->HideRowLabels();
    return g;
}

// Writes the controls back into the caller's model and closes with OK. Both parameter lists are
// rebuilt from the grids, so blanking a row's filter name removes that parameter and the order of
// the rows becomes the order of the list.
void CEditModel::Accept() {
    // A cell still being edited has not reached the grid's table yet; without this its last entry
    // would be lost.
    for (wxGrid* g : {m_additions, m_deletions})
        if (g) g->SaveEditControlValue();
    if (auto* rights = dynamic_cast<wxChoice*>(FindWindow(kAccess)); rights && rights->GetSelection() >= 0 &&
                                                                     static_cast<size_t>(rights->GetSelection()) < m_access.size())
        m_model.access = m_access[static_cast<size_t>(rights->GetSelection())].id;
    if (auto* type = dynamic_cast<wxChoice*>(FindWindow(kType))) m_model.type = type->GetSelection() == 1 ? 1 : 0;
    if (auto* cycle = dynamic_cast<wxChoice*>(FindWindow(kCycle)); cycle && cycle->GetSelection() >= 0)
        m_model.cycle = cycle->GetSelection();
    if (auto* stop = dynamic_cast<wxSpinCtrl*>(FindWindow(kStop))) m_model.stopLoss = static_cast<float>(stop->GetValue());
    m_model.additions.clear();
    m_model.deletions.clear();
    for (int r = 0; m_additions && r < m_additions->GetNumberRows(); ++r) {
        const std::string name = pv::ui::ToCp(m_additions->GetCellValue(r, 0));
        if (name.empty()) continue;
        const int id = m_filters.IdOf(name);
        // A name for which the catalogue gives no positive id is dropped along with its row.
        if (id <= 0) continue;
        m_model.additions.push_back({id, m_lists.IdOf(pv::ui::ToCp(m_additions->GetCellValue(r, 2))),
                                     m_additions->GetCellValue(r, 1).IsSameAs("Y", false)});
    }
    for (int r = 0; m_deletions && r < m_deletions->GetNumberRows(); ++r) {
        const std::string name = pv::ui::ToCp(m_deletions->GetCellValue(r, 0));
        if (name.empty()) continue;
        const int id = m_filters.IdOf(name);
        if (id > 0) m_model.deletions.push_back({id, m_deletions->GetCellValue(r, 1).IsSameAs("Y", false)});
    }
    if (auto* t = dynamic_cast<wxTextCtrl*>(FindWindow(kModelTitle)))
        m_model.title = pv::ui::ToCp(t->GetValue());
    EndModal(wxID_OK);
}

CEditItemsDlg::CEditItemsDlg(wxWindow* parent, const std::vector<std::string>& titles) {
    res::LoadResources();
    pv::ui::LoadDialogTemplate(this, parent, "3648");
    auto* list = dynamic_cast<wxListBox*>(FindWindow(kList));
    if (list)
        for (const std::string& t : titles) list->Append(pv::ui::FromCp(t));
    if (wxWindow* edit = FindWindow(kEdit)) edit->Disable();
    Bind(wxEVT_LISTBOX, [this, list](wxCommandEvent&) {
        if (wxWindow* edit = FindWindow(kEdit)) edit->Enable(list && list->GetSelection() != wxNOT_FOUND);
    }, kList);
    // Shared by the Edit button and a double click in the list. The action and index are set
    // before the dialog ends because the caller reads them afterwards; closing any other way
    // leaves action 0.
    auto edit = [this, list](wxCommandEvent&) {
        if (!list || list->GetSelection() == wxNOT_FOUND) return;
        m_action = 1;
        m_index = list->GetSelection();
        EndModal(wxID_OK);
    };
    Bind(wxEVT_BUTTON, edit, kEdit);
    Bind(wxEVT_LISTBOX_DCLICK, edit, kList);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        m_action = 2;
        EndModal(wxID_OK);
    }, kNew);
}

CRebuildModelDlg::CRebuildModelDlg(wxWindow* parent, const std::string& title, int startDate) {
    res::LoadResources();
    pv::ui::LoadDialogTemplate(this, parent, "3724");
    if (auto* t = dynamic_cast<wxStaticText*>(FindWindow(2141))) t->SetLabel(pv::ui::FromCp(title));
    // wxDateTime counts months from 0, hence the - 1: 20240315 splits into day 15, month 3 - 1 = 2
    // (March) and year 2024. A start date of 0 leaves the control's own date.
    if (auto* d = dynamic_cast<wxDatePickerCtrl*>(FindWindow(1775)); d && startDate > 0)
        d->SetValue(wxDateTime(startDate % 100, static_cast<wxDateTime::Month>(startDate / 100 % 100 - 1), startDate / 10000));
}

// Reverses the constructor's split: 2024 * 10000 + (2 + 1) * 100 + 15 = 20240315. Returns 0 when
// there is no control or no valid date.
int CRebuildModelDlg::StartDate() const {
    auto* d = dynamic_cast<wxDatePickerCtrl*>(FindWindow(1775));
    if (!d || !d->GetValue().IsValid()) return 0;
    const wxDateTime v = d->GetValue();
    return v.GetYear() * 10000 + (static_cast<int>(v.GetMonth()) + 1) * 100 + v.GetDay();
}

namespace filterwnd {

namespace {

// Merges the replies for sets 1 and 2 into one catalogue, with set 1 added first.
CATALOG Catalog(std::string (*callOf)(int set), const char* nameColumn, const char* titleColumn) {
    CATALOG c;
    auto query = theApp.FilterQuery();
    for (int set : {1, 2}) {
        std::string call = callOf(set);
        std::unique_ptr<CResultSet> reply(query(call));
        c.Add(reply.get(), nameColumn, titleColumn);
    }
    return c;
}

} // namespace

// The model comes by value, so the dialog edits a private copy and a cancel leaves the caller's
// data alone. False means the parameters could not be read or the user cancelled; otherwise the
// result is that of Store.
bool EditFilterModel(wxWindow* parent, MODEL model) {
    auto query = theApp.FilterQuery();
    if (model.id >= 1) {
        std::string call = ParamsCall(model.id);
        std::unique_ptr<CResultSet> params(query(call));
        // Without its parameters a stored model would lose them on save.
        if (!ReadParams(params.get(), &model)) {
            pv::MessageBox("Unable to read the Filter Model's parameters", pv::MB_OK | pv::MB_ICONEXCLAMATION);
            return false;
        }
    }
    const CATALOG filters = Catalog(FilterCatalogCall, "Filter Name", "Filter Title");
    const CATALOG lists = Catalog(ListCatalogCall, "List Name", "List Title");
    std::string accessCall = BuildCall("lookup", "Access");
    std::unique_ptr<CResultSet> access(query(accessCall));
    {
        CEditModel dlg(parent, model, filters, lists, workfilter::ReadAccessEntries(access.get()));
        dlg.CentreOnParent();
        if (dlg.ShowModal() != wxID_OK) return false;
    }
    return Store(&model, [](std::string& call) { return theApp.m_server.Update(call, 0); },
                 [](std::string& call) { theApp.m_server.Execute(call, 0); });
}

void RunEditFilterModel(wxWindow* parent) {
    std::string call = ModelsCall();
    std::unique_ptr<CResultSet> models(theApp.FilterQuery()(call));
    if (!models) {
        EditFilterModel(parent, MODEL());
        return;
    }
    std::vector<std::string> titles;
    // Titles are added in row order because the index chosen in the list box is used below as the
    // row number in this result.
    for (int r = 0; r < models->GetStoredRowCount(); ++r) titles.push_back(models->GetField(r, "Title"));
    int action = 0, index = -1;
    {
        CEditItemsDlg list(parent, titles);
        list.CentreOnParent();
        list.ShowModal();
        action = list.m_action;
        index = list.m_index;
    }
    if (action == 1 && index >= 0 && index < models->GetStoredRowCount())
        EditFilterModel(parent, ModelFromRow(models.get(), index));
    else if (action == 2)
        EditFilterModel(parent, MODEL());
}

} // namespace filterwnd
