/*
 * Edits a copy of a filter and shows the outcome of running it while the user works. The lists and
 * pass buttons report changes to a session object, and each effective change restarts a timer
 * whose callback, Execute, runs the filter and fills the results. The session supplies the rows
 * shown; the dialog supplies the date, the pass mode and the instance ids of the source and result
 * lists. RunFilterHistConfig is a separate modal dialog for the history display of one item.
 */
#include "filterwnd/FilterDlg.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "controls/ListBoxesWnd.h"
#include "platform/ui/BusyGuard.h"
#include "platform/ui/ColourWell.h"
#include "platform/ui/DialogHelp.h"
#include "platform/ui/DialogTemplate.h"
#include "res/Resources.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/datectrl.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>

namespace {

constexpr int kSetupCategory = 1008, kItems = 1011, kSelected = 1619, kSetupPassAll = 1016,
              kSetupPassAny = 1017;
constexpr int kDate = 1925, kDescription = 1015, kPassed = 1559, kResults = 1623, kClearFilter = 1020;
constexpr int kProperties = 2090, kTabs = 1307;
// The Setup page's controls; the other pages' pairs lie in the same place.
constexpr int kSetupIds[] = {1624, kSetupCategory, 1625,          kItems, kDescription,
                             1626, kSetupPassAll,  kSetupPassAny, kDate};

// Puts a three-state list in the place of the template's plain list.
CGraphicCheckList* PlaceCheckList(wxDialog* dlg, int id) {
    // Rectangle, visibility and tab position are read while the old control exists; its id passes
    // to the new list only after Destroy, so FindWindow and the event bindings by id meet a single
    // control.
    wxWindow* stand = dlg->FindWindow(id);
    if (!stand) return nullptr;
    const wxRect r = stand->GetRect();
    const bool shown = stand->IsShown();
    auto* list = new CGraphicCheckList(dlg, wxID_ANY, r.GetPosition(), r.GetSize(), wxBORDER_SUNKEN);
    list->MoveAfterInTabOrder(stand);
    stand->Destroy();
    list->SetId(id);
    list->Show(shown);
    list->m_filterName = [](std::uint32_t filterId) {
        std::string name;
        theApp.m_server.GetFilterName(static_cast<int>(filterId), &name);
        // A filter without a name is shown by its number, so the row is not left blank.
        return name.empty() ? std::to_string(filterId) : name;
    };
    return list;
}

void ShowRows(CGraphicCheckList* list, const std::vector<workfilter::ITEM>& items) {
    if (!list) return;
    list->ClearRows();
    for (const workfilter::ITEM& i : items) list->AddRow(static_cast<std::uint32_t>(i.filterId), i.state);
}

// wxDateTime counts months from 0, hence the added 1: 5 March 2024 is 20240000 + 300 + 5 =
// 20240305.
int Ymd(const wxDateTime& d) { return d.GetYear() * 10000 + (d.GetMonth() + 1) * 100 + d.GetDay(); }

} // namespace

CFilterDlg::CFilterDlg(wxWindow* parent, const CLocalFilter& filter, int filterDate, int latestDate,
                       workfilter::Query query, CISList& activeList)
    : m_filter(filter), m_activeList(activeList), m_latestDate(latestDate) {
    res::LoadResources();
    pv::ui::LoadDialogTemplate(this, parent, "137");
    m_session = std::make_unique<workfilter::CWorkFilterSession>(std::move(query), m_filter);
    m_timer = std::make_unique<workfilter::RunTimer>([this] { Execute(); });

    // 1. Instances of the active list and of the result.
    m_activeList.EnsureInstance();
    // Execute passes these instance ids to the session, so both lists need one before the first
    // run.
    m_result.EnsureInstance();
    // Decided once at opening: with an empty active list, Execute passes 0 as the source instead
    // of the list's id.
    m_applyToActive = m_activeList.m_count >= 1;

    // 2. The lists and the tabs.
    m_items = PlaceCheckList(this, kItems);
    m_selectedList = PlaceCheckList(this, kSelected);
    m_categories = dynamic_cast<wxListBox*>(FindWindow(kSetupCategory));
    m_results = dynamic_cast<wxListCtrl*>(FindWindow(kResults));
    m_tabs = dynamic_cast<wxNotebook*>(FindWindow(kTabs));
    m_date = dynamic_cast<wxDatePickerCtrl*>(FindWindow(kDate));
    // Splits YYYYMMDD: 20240305 gives day 5, month 3 - 1 = 2, which is March counted from 0, and
    // year 2024. A date of 0 or less leaves the picker's own value.
    if (m_date && filterDate > 0)
        m_date->SetValue(wxDateTime(static_cast<wxDateTime::wxDateTime_t>(filterDate % 100),
                                    static_cast<wxDateTime::Month>(filterDate / 100 % 100 - 1), filterDate / 10000));

    // 3 and 4. The catalogue's categories, category 0's items.
    const bool hasItems = m_session->Open();
    if (m_categories) {
        for (const std::string& name : m_session->Categories()) m_categories->Append(pv::ui::FromCp(name));
        if (!m_session->Categories().empty()) m_categories->SetSelection(0);
    }
    FillItemList();

    // 5. The pass mode; the first run half a second after opening.
    if (auto* all =
            dynamic_cast<wxRadioButton*>(FindWindow(m_filter.m_passAll ? kSetupPassAll : kSetupPassAny)))
        all->SetValue(true);
    m_timer->Restart();

    // 6. The results' columns.
    if (m_results) {
        // Column widths are measured from sample texts, so they follow the dialog's font.
        m_results->AppendColumn("Filter", wxLIST_FORMAT_LEFT, GetTextExtent("WWWWWWWWWWWWWWWWWO").x);
        m_results->AppendColumn("State", wxLIST_FORMAT_LEFT, GetTextExtent("5555 5/5").x);
        m_results->AppendColumn("Removed", wxLIST_FORMAT_LEFT, GetTextExtent("5555 55/55 ").x);
    }

    // 7. An existing work filter opens on its items.
    if (hasItems) ShowTab(kTabSelected);

    Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { OnCategoryChange(); }, kSetupCategory);
    // Selection, double click and state change of an item share one handler. It may run more than
    // once for one click, which does no harm because the run timer restarts only when ChangeState
    // reports a change.
    Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { OnItemChange(); }, kItems);
    Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { OnItemChange(); }, kItems);
    Bind(EVT_CHECKLIST_STATE, [this](wxCommandEvent&) { OnItemChange(); }, kItems);
    Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { OnSelectedChange(); }, kSelected);
    Bind(EVT_CHECKLIST_STATE, [this](wxCommandEvent&) { OnSelectedChange(); }, kSelected);
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnPassMode(); }, kSetupPassAll);
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnPassMode(); }, kSetupPassAny);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnClear(); }, kClearFilter);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnItemProperties(); }, kProperties);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // The button has the last word on the pass mode that the caller reads from the filter.
        if (auto* all = dynamic_cast<wxRadioButton*>(FindWindow(kSetupPassAll)))
            m_filter.m_passAll = all->GetValue();
        EndModal(wxID_OK);
    }, wxID_OK);
    Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& e) {
        // The event can also come from another notebook inside the dialog, so its source is
        // compared first.
        if (e.GetEventObject() == m_tabs) ShowTab(e.GetSelection());
    });
    pv::ui::BindDialogHelp(*this, g_config.GetHelpFilePath(), kHelpContext);
}

CFilterDlg::~CFilterDlg() {
    // The run timer goes first: no run after the lists are gone.
    m_timer.reset();
}

wxString CFilterDlg::PassedText() const {
    wxWindow* w = FindWindow(kPassed);
    return w ? w->GetLabel() : wxString();
}

int CFilterDlg::FilterDate() const { return m_date ? Ymd(m_date->GetValue()) : 0; }

void CFilterDlg::FillItemList() { ShowRows(m_items, m_session->Items()); }

// Collects the selected items anew in the session before showing them; ShowSelectedRows alone just
// displays what the session already holds.
void CFilterDlg::FillSelectedList() {
    m_session->FillSelected();
    ShowSelectedRows();
}

void CFilterDlg::ShowSelectedRows() { ShowRows(m_selectedList, m_session->Selected()); }

void CFilterDlg::OnCategoryChange() {
    if (!m_categories) return;
    m_session->SetCategory(m_categories->GetSelection());
    FillItemList();
}

// Passes the row's state to the session and brings the Properties button and the description in
// line with the row. Without a selected row the button is disabled and nothing else happens.
void CFilterDlg::OnItemChange() {
    wxWindow* properties = FindWindow(kProperties);
    const int row = m_items ? m_items->GetSelection() : -1;
    if (row < 0) {
        if (properties) properties->Disable();
        return;
    }
    const int id = static_cast<int>(m_items->GetFilterId(row));
    if (properties) properties->Enable(theApp.m_server.IsFilterHistoryEnabled(id) != 0);
    // The run is left to the timer, so the handler returns at once and the list stays responsive.
    if (m_session->ChangeState(id, m_items->GetCheckState(row))) m_timer->Restart();
    std::string desc;
    theApp.m_server.GetFilterDesc(id, &desc);
    if (wxWindow* text = FindWindow(kDescription)) text->SetLabel(pv::ui::FromCp(desc));
}

void CFilterDlg::OnSelectedChange() {
    const int row = m_selectedList ? m_selectedList->GetSelection() : -1;
    if (row < 0) return;
    if (m_session->ChangeState(static_cast<int>(m_selectedList->GetFilterId(row)), m_selectedList->GetCheckState(row)))
        m_timer->Restart();
}

void CFilterDlg::OnPassMode() {
    auto* all = dynamic_cast<wxRadioButton*>(FindWindow(kSetupPassAll));
    // Both buttons lead here, and reading the "all" button is enough: if it is off or missing, the
    // mode is "any".
    m_session->SetPassAll(all && all->GetValue());
    m_timer->Restart();
}

void CFilterDlg::OnClear() {
    m_session->Clear();
    FillItemList();
    ShowSelectedRows();
    // SetValue sends no radio button event, so OnPassMode does not run and the timer is restarted
    // here.
    if (auto* all = dynamic_cast<wxRadioButton*>(FindWindow(kSetupPassAll))) all->SetValue(true);
    m_timer->Restart();
}

// The timer's callback: gathers the arguments from the controls and lists, lets the session run
// the filter and replaces the results rows and the passed text. It reads the date at the time of
// the run, so a newly picked date takes effect with the next one.
void CFilterDlg::Execute() {
    pv::ui::BusyGuard busy(this);
    wxBusyCursor wait;
    ++m_runs;
    workfilter::RUN_ARGS a;
    a.filterDate = FilterDate();
    a.latestDate = m_latestDate;
    a.passAll = m_filter.m_passAll != 0;
    a.source = m_applyToActive ? m_activeList.m_instanceId : 0;
    a.result = m_result.m_instanceId;
    const workfilter::RUN_RESULT r = m_session->Execute(a);
    if (m_results) {
        m_results->DeleteAllItems();
        for (const workfilter::RUN_ROW& row : r.rows) {
            // Inserting at the current count appends the row; the returned index is then used for
            // its other two columns.
            const long at = m_results->InsertItem(m_results->GetItemCount(), pv::ui::FromCp(row.desc));
            m_results->SetItem(at, 1, pv::ui::FromCp(row.state));
            m_results->SetItem(at, 2, pv::ui::FromCp(row.affected));
        }
    }
    if (wxWindow* passed = FindWindow(kPassed)) passed->SetLabel(pv::ui::FromCp(r.passed));
}

// The controls of the three tabs are children of the dialog, not of the notebook pages, so a
// change of tab shows and hides them by id. A number outside the tabs, such as -1 for no
// selection, is ignored.
void CFilterDlg::ShowTab(int tab) {
    if (tab < kTabSetup || tab > kTabResults) return;
    // ChangeSelection, unlike SetSelection, sends no page event, so ShowTab is not entered again.
    if (m_tabs && m_tabs->GetSelection() != tab) m_tabs->ChangeSelection(static_cast<size_t>(tab));
    m_tab = tab;
    for (int id : kSetupIds)
        if (wxWindow* w = FindWindow(id)) w->Show(tab == kTabSetup);
    if (wxWindow* label = FindWindowByName("ID_FILTER_DATE_LABEL")) label->Show(tab == kTabSetup);
    for (int id : {1618, kSelected})
        if (wxWindow* w = FindWindow(id)) w->Show(tab == kTabSelected);
    for (int id : {1622, kResults})
        if (wxWindow* w = FindWindow(id)) w->Show(tab == kTabResults);
    // The items may have changed on the Setup tab, so the selected list is collected again for
    // either of the other tabs.
    if (tab != kTabSetup) FillSelectedList();
}

void CFilterDlg::OnItemProperties() {
    const int row = m_items ? m_items->GetSelection() : -1;
    if (row < 0) return;
    const std::int64_t id = m_items->GetFilterId(row);
    workfilter::HISTORY_SETTINGS s = m_session->HistorySettings(id);
    // The dialog asks the opposite of staticDisplay, so the flag is turned round for the check box
    // and travels beside the settings from here on.
    bool onlyInActive = !s.staticDisplay;
    if (!RunFilterHistConfig(this, s, onlyInActive)) return;
    m_session->SendHistory(id, s, onlyInActive);
}

// Both s and onlyInActive are written only after OK. A template that fails to load or a cancelled
// dialog returns false and leaves them unchanged, so the caller sends nothing.
bool RunFilterHistConfig(wxWindow* parent, workfilter::HISTORY_SETTINGS& s, bool& onlyInActive) {
    res::LoadResources();
    wxDialog dlg;
    if (!pv::ui::LoadDialogTemplate(&dlg, parent, "3713")) return false;
    auto* show = dynamic_cast<wxCheckBox*>(dlg.FindWindow(2094));
    auto* only = dynamic_cast<wxCheckBox*>(dlg.FindWindow(2091));
    auto* shade = dynamic_cast<wxCheckBox*>(dlg.FindWindow(2092));
    wxWindow* label = dlg.FindWindow(2095);
    wxColour colour;
    // The colour is packed with red in the lowest byte, 0x0000FF being pure red; GetRGB below
    // returns the same form, so an untouched colour comes back equal.
    colour.Set(static_cast<unsigned long>(s.colour));
    // Places the colour well 8 pixels right of the label and 4 above its top: a label at (20, 50),
    // 60 wide, ends at x 79, so the well starts at (87, 46). Without a label a fixed point serves.
    wxPoint at = label ? label->GetRect().GetTopRight() + wxPoint(8, -4) : wxPoint(120, 100);
    auto* well = new pv::ui::ColourWell(&dlg, 2093, colour, at);
    if (label) well->MoveAfterInTabOrder(label);
    if (show) show->SetValue(s.history);
    if (only) only->SetValue(onlyInActive);
    if (shade) shade->SetValue(s.shade);
    // The other settings matter only with history shown, so they follow its check box. This runs
    // once before the dialog opens and again at each click.
    auto enable = [&] {
        const bool on = show && show->GetValue();
        for (wxWindow* w : {static_cast<wxWindow*>(only), static_cast<wxWindow*>(shade), label,
                            static_cast<wxWindow*>(well)})
            if (w) w->Enable(on);
    };
    enable();
    // Capturing locals by reference holds here because ShowModal returns before this function's
    // variables go.
    dlg.Bind(wxEVT_CHECKBOX, [&](wxCommandEvent&) { enable(); }, 2094);
    dlg.SetName("FilterHistConfig");
    if (dlg.ShowModal() != wxID_OK) return false;
    s.history = show && show->GetValue();
    s.shade = shade && shade->GetValue();
    onlyInActive = only && only->GetValue();
    s.colour = static_cast<std::uint32_t>(well->GetColour().GetRGB());
    return true;
}
