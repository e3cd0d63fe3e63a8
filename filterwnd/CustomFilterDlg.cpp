/*
 * Edits the active custom filter, runs it over the local list and offers what to do with the
 * stocks that passed. RunEditCustomFilter loads the filter into a model, which CEditFilterRange
 * changes through its grid. After OK the bounds go back into the filter and the run follows; its
 * count goes to ShowCustomFilterResults, which can start chart browsing or a report. The active
 * filter, the local list and the report format are shared through theApp, so the order load, edit,
 * apply, run matters.
 */
#include "filterwnd/CustomFilterDlg.h"

#include "shell/KestroApp.h"
#include "controls/SmallControlsWnd.h"
#include "data/KestroLocal.h"
#include "filters/WorkFilter.h"
#include "platform/base/Prompt.h"
#include "platform/ui/CellEditors.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/GridShared.h"
#include "res/Resources.h"

#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

namespace {

// The grid scrolls its rows: the room the template gives it is its best size.
class CFieldGrid : public CNotifyGrid {
public:
    using CNotifyGrid::CNotifyGrid;

protected:
    wxSize DoGetBestSize() const override { return GetSize(); }
};

constexpr int kTitle = 1678, kCategory = 1675, kGrid = 1677, kConditions = 1676, kClear = 1681;
constexpr int kPassAll = 1679, kPassAny = 1680;
}

CEditFilterRange::CEditFilterRange(wxWindow* parent, customedit::CEditFilterRangeModel& model) : m_model(model) {
    res::LoadResources();
    pv::ui::LoadDialogTemplate(this, parent, "3592");
    // The template's control only marks the place: its rectangle and tab position are taken before
    // it is destroyed, and the grid gets the id afterwards, so two windows never answer to kGrid.
    if (wxWindow* stand = FindWindow(kGrid)) {
        const wxRect r = stand->GetRect();
        m_grid = new CFieldGrid(this, wxID_ANY, r.GetPosition(), r.GetSize());
        m_grid->MoveAfterInTabOrder(stand);
        stand->Destroy();
        m_grid->SetId(kGrid);
        m_grid->CreateGrid(0, 3);
        m_grid->HideRowLabels();
        m_grid->SetColLabelValue(0, "Filter Item");
        m_grid->SetColLabelValue(1, "Min");
        m_grid->SetColLabelValue(2, "Max");
        // Half the width goes to the names; the two value columns share the rest less 4 pixels. A
        // width of 300 gives 150, 73 and 73.
        const int nameWidth = r.width / 2;
        m_grid->SetColSize(0, nameWidth);
        m_grid->SetColSize(1, (r.width - nameWidth - 4) / 2);
        m_grid->SetColSize(2, (r.width - nameWidth - 4) / 2);
    }
    m_categories = dynamic_cast<wxListBox*>(FindWindow(kCategory));
    m_conditions = dynamic_cast<wxListBox*>(FindWindow(kConditions));
    if (m_categories) {
        for (const std::string& name : customedit::CategoryNames())
            m_categories->Append(pv::ui::FromCp(name));
        m_categories->SetSelection(0);
    }
    if (auto* title = dynamic_cast<wxTextCtrl*>(FindWindow(kTitle))) title->SetValue(pv::ui::FromCp(m_model.m_title));
    if (auto* pass = dynamic_cast<wxRadioButton*>(FindWindow(m_model.m_passAll ? kPassAll : kPassAny)))
        pass->SetValue(true);
    FillConditions();
    FillGrid();

    Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) {
        // The rows still belong to the category being left, since m_fields changes only in
        // FillGrid. Filling first would lose their cells.
        StoreGrid();
        FillGrid();
    }, kCategory);
    if (m_grid)
        m_grid->Bind(wxEVT_GRID_CELL_CHANGED, [this](wxGridEvent& e) {
            StoreRow(e.GetRow());
            FillConditions();
            // FillGrid deletes the rows, and the grid is still delivering an event for one of
            // them, so the refill waits until the event is done.
            if (m_category == customedit::kSelected) CallAfter([this] { FillGrid(); });
            e.Skip();
        });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // The model is cleared before the refill and the grid is not stored in between, as that
        // would write the old cells back.
        m_model.Clear();
        if (auto* title = dynamic_cast<wxTextCtrl*>(FindWindow(kTitle))) title->Clear();
        FillConditions();
        FillGrid();
    }, kClear);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // A cell still open in its editor has not reached the grid yet; this commits it so that
        // StoreGrid reads the typed text.
        if (m_grid) m_grid->SaveEditControlValue();
        StoreGrid();
        if (auto* title = dynamic_cast<wxTextCtrl*>(FindWindow(kTitle))) m_model.m_title = pv::ui::ToCp(title->GetValue());
        // The pass mode is read back from its buttons.
        if (auto* all = dynamic_cast<wxRadioButton*>(FindWindow(kPassAll))) m_model.m_passAll = all->GetValue() ? 1 : 0;
        EndModal(wxID_OK);
    }, wxID_OK);
}

// Rebuilds the rows from the model and keeps m_fields in step with them: entry i is the field of
// row i, which StoreRow relies on. With no category selected, the last one stays.
void CEditFilterRange::FillGrid() {
    if (!m_grid) return;
    if (m_categories && m_categories->GetSelection() >= 0) m_category = m_categories->GetSelection();
    m_fields = m_model.Fields(m_category);
    if (m_grid->GetNumberRows() > 0) m_grid->DeleteRows(0, m_grid->GetNumberRows());
    m_grid->AppendRows(static_cast<int>(m_fields.size()));
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const int row = static_cast<int>(i);
        const int field = m_fields[i];
        m_grid->SetCellValue(row, 0, customfilter::FieldName(field));
        m_grid->SetReadOnly(row, 0);
        const auto& presets = customedit::Presets(field);
        for (int col : {1, 2}) {
            m_grid->SetCellAlignment(row, col, wxALIGN_RIGHT, wxALIGN_CENTRE);
            m_grid->SetCellValue(row, col, pv::ui::FromCp(m_model.CellText(field, col == 2)));
        }
        if (!presets.empty()) {
            // one list editor for the row's two values
            wxArrayString choices;
            for (const std::string& p : presets)
                choices.Add(pv::ui::FromCp(p));
            auto* editor = new pv::ui::ChoiceCellEditor(choices, true);
            // The grid takes over one reference with each SetCellEditor call. An editor set in two
            // cells therefore needs two: Shared provides for the first cell, and the reference
            // from new goes to the second.
            m_grid->SetCellEditor(row, 1, pv::ui::Shared(editor));
            m_grid->SetCellEditor(row, 2, editor);
        }
    }
}

// A row outside m_fields is ignored. The flag false stands for the minimum in column 1, true for
// the maximum in column 2, as in FillGrid.
void CEditFilterRange::StoreRow(int row) {
    if (!m_grid || row < 0 || row >= static_cast<int>(m_fields.size())) return;
    const int field = m_fields[static_cast<size_t>(row)];
    m_model.StoreCell(field, false, pv::ui::ToCp(m_grid->GetCellValue(row, 1)));
    m_model.StoreCell(field, true, pv::ui::ToCp(m_grid->GetCellValue(row, 2)));
}

void CEditFilterRange::StoreGrid() {
    for (int row = 0; m_grid && row < m_grid->GetNumberRows(); ++row) StoreRow(row);
}

void CEditFilterRange::FillConditions() {
    if (!m_conditions) return;
    m_conditions->Clear();
    for (const std::string& line : m_model.ConditionLines()) m_conditions->Append(pv::ui::FromCp(line));
}

CCustomResultsDlg::CCustomResultsDlg(wxWindow* parent, const std::string& text) {
    res::LoadResources();
    pv::ui::LoadDialogTemplate(this, parent, "3593");
    if (wxWindow* t = FindWindow(kText)) t->SetLabel(pv::ui::FromCp(text));
    if (auto* items = dynamic_cast<wxRadioButton*>(FindWindow(kFilterItems))) items->SetValue(true);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(kBrowse); }, kBrowseButton);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        auto* format = dynamic_cast<wxRadioButton*>(FindWindow(kReportFormat));
        // Read before EndModal, because the caller sees only m_reportOption; a missing button
        // counts as 0.
        m_reportOption = format && format->GetValue() ? 1 : 0;
        EndModal(kCreateReport);
    }, kReportButton);
}

// An option outside 0 to 2 falls back to 0, so 3 and -1 both select kMerge. The index order of ids
// must match the numbers the OK handler assigns.
CMultiFilter::CMultiFilter(wxWindow* parent, int option) : m_option(option < 0 || option > 2 ? 0 : option) {
    res::LoadResources();
    pv::ui::LoadDialogTemplate(this, parent, "3692");
    const int ids[3] = {kMerge, kAll, kExtract};
    if (auto* b = dynamic_cast<wxRadioButton*>(FindWindow(ids[m_option]))) b->SetValue(true);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        auto on = [this](int id) {
            auto* b = dynamic_cast<wxRadioButton*>(FindWindow(id));
            return b && b->GetValue();
        };
        m_option = on(kAll) ? 1 : on(kExtract) ? 2 : 0;
        EndModal(wxID_OK);
    }, wxID_OK);
}

namespace {

// Create > Report: the default report window over the active list, run as
// the menu command from `window` up to its frame.
void RunDefaultReport(wxWindow* window) {
    constexpr int kDefaultReport = 32897;
    wxCommandEvent command(wxEVT_MENU, kDefaultReport);
    command.SetEventObject(window);
    // ProcessEvent returns after the handlers have run, and CreateFilterItemsReport counts on
    // that: it restores the format right after this call.
    window->GetEventHandler()->ProcessEvent(command);
}

// The default report with the active custom filter's fields as its columns:
// symbol and name, the close unless a bound tests it, then each item's
// column. The user's report format is the same afterwards.
void CreateFilterItemsReport(wxWindow* window) {
    CKestroReportFormat kept;
    kept.CopyFrom(theApp.m_reportFormat);
    theApp.m_reportFormat.ResetContents();
    const CCustomFilter& filter = theApp.m_activeCustomFilter;
    CReportPage& page = theApp.m_reportFormat.m_pages.front();
    page.m_columns = {1, 0};
    if (!filter.HasField76Item()) page.m_columns.push_back(2);
    // A negative column means that the item adds none. Two items with columns 14 and -1, and no
    // field 76 item, give the columns 1, 0, 2, 14.
    for (int i = 0; i < filter.GetItemCount(); ++i)
        if (const int column = filter.GetItemColumn(i); column >= 0) page.m_columns.push_back(column);
    page.m_frozen = 1;
    RunDefaultReport(window);
    theApp.m_reportFormat.CopyFrom(kept);
}

} // namespace

void ShowCustomFilterResults(wxWindow* parent, int count) {
    const std::string text = workfilter::PassedMessage(count);
    if (count < 1) {
        pv::MessageBox(text, pv::MB_OK);
        return;
    }
    // Both answers are copied out of the inner block, so the dialog is gone before a chart or
    // report opens.
    int result = wxID_CANCEL, reportOption = 0;
    {
        CCustomResultsDlg dlg(parent, text);
        dlg.CentreOnParent();
        result = dlg.ShowModal();
        reportOption = dlg.m_reportOption;
    }
    // The topmost chart browses on to the list's next symbol; without a
    // chart window a new chart opens.
    if (result == CCustomResultsDlg::kBrowse && theApp.m_frame.browseCharts) theApp.m_frame.browseCharts();
    // The report command is sent through parent, so without one no report is made.
    if (result == CCustomResultsDlg::kCreateReport && parent) {
        if (reportOption == 1)
            RunDefaultReport(parent);
        else
            CreateFilterItemsReport(parent);
    }
}

void RunEditCustomFilter(wxWindow* parent) {
    CCustomFilter& filter = theApp.m_activeCustomFilter;
    customedit::CEditFilterRangeModel model;
    model.Load(filter);
    {
        CEditFilterRange dlg(parent, model);
        dlg.CentreOnParent();
        // Cell edits reach the model while the dialog is open. Cancel still leaves the filter as
        // it was, because the model is dropped before ApplyTo.
        if (dlg.ShowModal() != wxID_OK) return;
    }
    model.ApplyTo(filter);
    if (filter.GetItemCount() < 1) return;
    // A zero result stops the run, but the filter already holds its new bounds.
    if (!theApp.SaveModifiedFiles(1)) return;
    auto* local = dynamic_cast<CKestroLocal*>(g_pLocalData);
    // Missing local data, data of another type and a failed run all end in the same message.
    if (!local || !local->RunIndexFilter(&theApp.m_localList, &filter)) {
        pv::MessageBox("Unable to run custom filter", pv::MB_OK | pv::MB_ICONEXCLAMATION);
        return;
    }
    theApp.UpdateListCaptions(1, 1, 1);
    ShowCustomFilterResults(parent, theApp.m_localList.GetCount());
}
