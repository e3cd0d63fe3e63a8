/*
 * Shows a CSaveListModel in a tabbed dialog and takes the user's choices back into it. FromWindow
 * and ToWindow copy the plain fields between controls and model; type, access and band colour
 * travel separately. Whether a control is enabled is the model's answer, so a change of kHistory
 * is read in before the model is asked. The alarm grid only mirrors the model's alarms: a click or
 * menu command changes the model, then FillAlarmGrid shows the result. OnOk closes the dialog only
 * if the model accepts.
 */
#include "listbar/SaveListDlg.h"

#include "controls/ControlEventsWnd.h"
#include "controls/SmallControlsWnd.h"
#include "listbar/ListDialogs.h"
#include "listbar/SelectListDlg.h"
#include "platform/base/Prompt.h"
#include "platform/ui/ColourWell.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/GridShared.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdlib>

using namespace savelist;

namespace {

// Red sits in the low byte: 0x00FF8040 gives red 0x40, green 0x80 and blue 0xFF, and ToColorRef
// packs them back the same way.
wxColour FromColorRef(int c) { return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
int ToColorRef(const wxColour& c) { return c.Red() | (c.Green() << 8) | (c.Blue() << 16); }

void SetCheck(wxWindow* dlg, int id, int value) {
    if (auto* c = dynamic_cast<wxCheckBox*>(dlg->FindWindow(id))) c->SetValue(value != 0);
}
int GetCheck(wxWindow* dlg, int id) {
    auto* c = dynamic_cast<wxCheckBox*>(dlg->FindWindow(id));
    return c && c->GetValue() ? 1 : 0;
}

// The ids whose enabled state follows the model: the constructor walks the whole table,
// EnableHistoryControls acts on those IsHistoryControl picks.
const int kControls[] = {kTitle, kName, kType, kAccess, kSendTo, kSaveAs, kHistory, kBandOnlyWhenActive,
                         kShadeChart, kBandColorLabel, kBandColor, kStopLossLabel, kStopLoss, kStopLossSpin,
                         kPercentLabel, kAlarmGrid};

}  // namespace

CSaveList::CSaveList(wxWindow* parent, CSaveListModel& model) : m_model(model) {
    // Opened before any control is made, because the factories below already read m_bandColor and
    // m_stopLossPct.
    m_model.Open();
    pv::ui::LoadDialogTemplate(this, parent, "3730");
    m_titleEdit = dynamic_cast<wxTextCtrl*>(FindWindow(kTitle));
    m_nameEdit = dynamic_cast<wxTextCtrl*>(FindWindow(kName));
    m_typeCombo = dynamic_cast<wxChoice*>(FindWindow(kType));
    m_accessCombo = dynamic_cast<wxChoice*>(FindWindow(kAccess));
    m_tabs = dynamic_cast<wxNotebook*>(FindWindow(kTabs));
    m_well = listdlg::ReplacePlaceholder<pv::ui::ColourWell>(this, kBandColor, [&](wxWindow* p, const wxRect& r) {
        return new pv::ui::ColourWell(p, kBandColor, FromColorRef(m_model.m_bandColor), r.GetPosition(), r.GetSize());
    });
    m_grid = listdlg::ReplacePlaceholder<CNotifyGrid>(this, kAlarmGrid, [](wxWindow* p, const wxRect& r) {
        return new CNotifyGrid(p, kAlarmGrid, r.GetPosition(), r.GetSize());
    });
    // The stop loss: an edit with its up-down buttons, 0 to 100, at its own size.
    m_stopLoss = listdlg::ReplacePlaceholder<wxSpinCtrl>(this, kStopLoss, [this](wxWindow* p, const wxRect& r) {
        auto* spin = new wxSpinCtrl(p, kStopLoss, wxString(), r.GetPosition(), wxDefaultSize, wxSP_ARROW_KEYS, 0, 100,
                                    std::clamp(m_model.m_stopLossPct, 0, 100));
        const wxSize best = spin->GetBestSize();
        // Centred on the placeholder's height: with r.y 40, height 14 and a best height of 24, y
        // is 40 + (14 - 24) / 2 = 35. The percent label then moves to 4 pixels right of the spin
        // control.
        spin->SetSize(r.x, r.y + (r.height - best.y) / 2, best.x, best.y);
        if (wxWindow* percent = FindWindow(kPercentLabel)) percent->Move(r.x + best.x + 4, percent->GetPosition().y);
        return spin;
    });
    // Runs after the placeholders are replaced, so that the real controls are the ones measured.
    listdlg::FitPages(this, m_tabs);

    m_grid->CreateGrid(10, 3);
    m_grid->SetRowLabelSize(0);
    m_grid->SetColLabelValue(0, "Filter Item");
    m_grid->SetColLabelValue(1, "Alarm - TRUE");
    m_grid->SetColLabelValue(2, "Alarm - FALSE");
    m_grid->EnableEditing(false);
    for (int col : {1, 2}) {
        // A new attribute for each column, because SetColAttr takes over the reference it is
        // given. The Boolean renderer draws "1" as checked and "" as unchecked, the two values
        // FillAlarmGrid writes.
        auto* attr = new wxGridCellAttr;
        attr->SetRenderer(new wxGridCellBoolRenderer);
        attr->SetAlignment(wxALIGN_CENTRE, wxALIGN_CENTRE);
        m_grid->SetColAttr(col, attr);
        m_grid->AutoSizeColLabelSize(col);
    }
    // The filter column takes the width the two alarm columns leave: a client width of 300 less
    // 60, 60 and 1 gives 179. It is widened if narrower, never narrowed.
    const int rest = m_grid->GetClientSize().x - m_grid->GetColSize(1) - m_grid->GetColSize(2) - 1;
    if (m_grid->GetColSize(0) < rest) m_grid->SetColSize(0, rest);

    SetTitle(pv::ui::FromCp(m_model.Caption()));
    for (const auto& e : m_model.m_accessEntries) m_accessCombo->Append(pv::ui::FromCp(e.text));
    m_accessCombo->SetSelection(CSaveListModel::IndexOfId(m_model.m_accessEntries, m_model.m_access));
    for (const auto& e : m_model.m_typeEntries) m_typeCombo->Append(pv::ui::FromCp(e.text));
    m_typeCombo->SetSelection(CSaveListModel::IndexOfId(m_model.m_typeEntries, m_model.m_listType));
    m_nameEdit->SetMaxLength(CSaveListModel::kNameLength);
    ToWindow();
    for (int id : kControls)
        if (wxWindow* w = FindWindow(id)) w->Enable(m_model.IsEnabled(id));

    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
        // The new tick must reach the model before IsEnabled is asked about the history controls.
        FromWindow();
        EnableHistoryControls();
    }, kHistory);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOk(); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSaveAs(); }, kSaveAs);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_model.MakeDefault(); }, kMakeDefault);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_model.TagAllSubstitute(); }, kTagAll);
    m_tabs->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& e) {
        e.Skip();
        OnTabChanged();
    });
    Bind(controls::EVT_CONTROL_NOTIFY, [this](controls::ControlNotifyEvent& e) {
        OnGridNotify(e.Code(), e.m_grid.row, e.m_grid.col, wxPoint(e.m_grid.x, e.m_grid.y));
    });
    m_grid->Bind(wxEVT_GRID_CELL_RIGHT_CLICK, [this](wxGridEvent& e) {
        // The event's point is relative to the grid window while PopupMenu wants the dialog's
        // coordinates, hence the way through the screen.
        ShowAlarmMenu(ScreenToClient(m_grid->GetGridWindow()->ClientToScreen(e.GetPosition())));
    });
    Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& e) {
        // wxDefaultPosition means the menu was asked for by keyboard, with no mouse point.
        const wxPoint at = e.GetPosition() == wxDefaultPosition ? wxPoint(5, 5) : ScreenToClient(e.GetPosition());
        ShowAlarmMenu(at);
    });
    Bind(wxEVT_MENU, [this](wxCommandEvent& e) { AlarmCommand(e.GetId()); }, kShowDefaultFilterItems,
         kClearFilterAlarms);
    m_titleEdit->SetFocus();
}

// The caller's model is edited in place, even before OK: a click on kHistory already writes the
// window's values into it, and Cancel does not put the old ones back.
bool CSaveList::Run(wxWindow* parent, CSaveListModel* model) {
    CSaveList dlg(parent, *model);
    dlg.CentreOnParent();
    return dlg.ShowModal() == wxID_OK;
}

void CSaveList::ToWindow() {
    m_titleEdit->ChangeValue(pv::ui::FromCp(m_model.m_title));
    m_nameEdit->ChangeValue(pv::ui::FromCp(m_model.m_name.substr(0, CSaveListModel::kNameLength)));
    m_stopLoss->SetValue(std::clamp(m_model.m_stopLossPct, 0, 100));
    SetCheck(this, kSendTo, m_model.m_sendTo);
    SetCheck(this, kHistory, m_model.m_history);
    SetCheck(this, kBandOnlyWhenActive, m_model.m_bandOnlyWhenActive);
    SetCheck(this, kShadeChart, m_model.m_shadeChart);
}

void CSaveList::FromWindow() {
    m_model.m_title = pv::ui::ToCp(m_titleEdit->GetValue());
    // Cut again although the edit has a maximum length: that limit counts characters, substr
    // counts bytes of the converted text.
    m_model.m_name = pv::ui::ToCp(m_nameEdit->GetValue()).substr(0, CSaveListModel::kNameLength);
    m_model.m_stopLossPct = m_stopLoss->GetValue();
    m_model.m_sendTo = GetCheck(this, kSendTo);
    m_model.m_history = GetCheck(this, kHistory);
    m_model.m_bandOnlyWhenActive = GetCheck(this, kBandOnlyWhenActive);
    m_model.m_shadeChart = GetCheck(this, kShadeChart);
}

void CSaveList::EnableHistoryControls() {
    for (int id : kControls)
        if (CSaveListModel::IsHistoryControl(id))
            if (wxWindow* w = FindWindow(id)) w->Enable(m_model.IsEnabled(id));
}

void CSaveList::OnOk() {
    FromWindow();
    int accessIndex = m_accessCombo->GetSelection();
    // accessIndex goes in by value and may come back changed through the pointer; on refusal the
    // combo is set to it and the dialog stays open. The callback counts only Yes as consent to a
    // public list.
    const bool accepted = m_model.Accept(m_typeCombo->GetSelection(), accessIndex, &accessIndex, [] {
        return pv::MessageBox("You have chosen to share this list with the public.  Are you sure?",
                              pv::MB_YESNO | pv::MB_ICONQUESTION) == pv::IDYES;
    });
    if (!accepted) {
        m_accessCombo->SetSelection(accessIndex);
        return;
    }
    m_model.m_bandColor = ToColorRef(m_well->GetColour());
    EndModal(wxID_OK);
}

void CSaveList::OnSaveAs() {
    // Typed values are saved first, as ToWindow below rewrites the controls from the model.
    FromWindow();
    CGetListModel pick;
    pick.m_ownListsOnly = 1;
    CSaveListModel::CHOSEN_LIST chosen;
    if (!CGetListDlg::Run(this, &pick)) return;
    chosen.listId = pick.m_listId;
    chosen.title = pick.m_title;
    chosen.name = pick.m_name;
    chosen.rights = pick.m_rights;
    chosen.history = pick.m_history;
    chosen.sendTo = pick.m_sendTo;
    chosen.listType = pick.m_listType;
    const int access = m_model.TakeChosenList(chosen);
    // A negative result leaves the access choice as it stands.
    if (access >= 0) m_accessCombo->SetSelection(access);
    if (chosen.listId >= 1)
        m_typeCombo->SetSelection(CSaveListModel::IndexOfId(m_model.m_typeEntries, m_model.m_listType));
    ToWindow();
    EnableHistoryControls();
}

void CSaveList::OnTabChanged() {
    // Loading waits until the second page (index 1) is opened, and is skipped once the model says
    // the alarms are loaded.
    if (m_tabs->GetSelection() == 1 && !m_model.m_alarmsLoaded) {
        m_model.LoadFilterAlarms();
        FillAlarmGrid();
    }
}

void CSaveList::FillAlarmGrid() {
    const auto& alarms = m_model.Alarms();
    m_grid->ClearGrid();
    const int rows = static_cast<int>(alarms.size());
    // The row count is matched first: from the constructor's 10 rows, 3 alarms delete 7 rows
    // starting at row 3.
    if (m_grid->GetNumberRows() > rows)
        pv::ui::DeleteGridRows(*m_grid, rows, m_grid->GetNumberRows() - rows);
    else if (m_grid->GetNumberRows() < rows)
        m_grid->AppendRows(rows - m_grid->GetNumberRows());
    for (int r = 0; r < rows; ++r) {
        const SAVE_LIST_ALARM& a = alarms[static_cast<std::size_t>(r)];
        m_grid->SetCellValue(r, 0, pv::ui::FromCp(a.filterName));
        m_grid->SetCellValue(r, 1, a.onTrue ? "1" : "");
        m_grid->SetCellValue(r, 2, a.onFalse ? "1" : "");
    }
    m_grid->ForceRefresh();
}

// The notification counts rows and columns from 1, so columns 2 and 3 are the TRUE and FALSE ones
// and row 4 is alarms[3]; a row below 1 is no alarm. An accepted change refills the grid, and the
// Cancel button then reads "Close".
void CSaveList::OnGridNotify(unsigned code, int row, int col, const wxPoint&) {
    // A click on a check cell turns it over.
    if (code != controls::kGridCellClicked || (col != 2 && col != 3) || row < 1) return;
    const auto& alarms = m_model.Alarms();
    if (row > static_cast<int>(alarms.size())) return;
    const SAVE_LIST_ALARM& a = alarms[static_cast<std::size_t>(row - 1)];
    const bool checked = !(col == 2 ? a.onTrue : a.onFalse);
    if (!m_model.SetAlarm(row - 1, col, checked)) return;
    FillAlarmGrid();
    if (wxWindow* cancel = FindWindow(wxID_CANCEL)) cancel->SetLabel("Close");
}

void CSaveList::ShowAlarmMenu(const wxPoint& at) {
    wxMenu menu;
    menu.Append(kShowAllFilterItems, "Show All Filter Items");
    menu.Append(kShowDefaultFilterItems, "Show Default Filter Items");
    menu.AppendSeparator();
    menu.Append(kClearFilterAlarms, "Clear Filter Alarms");
    PopupMenu(&menu, at);
    m_grid->ForceRefresh();
}

void CSaveList::AlarmCommand(int id) {
    switch (id) {
        case kShowAllFilterItems: m_model.ShowAllFilterItems(true); break;
        case kShowDefaultFilterItems: m_model.ShowAllFilterItems(false); break;
        case kClearFilterAlarms: m_model.ClearFilterAlarms(); break;
        // An unknown id leaves without refilling the grid.
        default: return;
    }
    FillAlarmGrid();
}
