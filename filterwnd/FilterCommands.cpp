/*
 * Connects the main frame's filter commands to their dialogs and to the application object.
 * RegisterFilterCommands fills the command table; the other functions open a dialog or serve the
 * toolbar combo, taking the filter, lists and server query from theApp and handing results back to
 * it.
 */
#include "filterwnd/FilterCommands.h"

#include "shell/KestroApp.h"
#include "filterwnd/CustomFilterDlg.h"
#include "filterwnd/FilterCombo.h"
#include "filterwnd/FilterDlg.h"
#include "filterwnd/FilterModelDlg.h"
#include "filterwnd/ListConditionsDlg.h"
#include "filterwnd/SaveFilterDlg.h"
#include "platform/ui/CommandRouter.h"
#include "server/CallBuilder.h"
#include "server/KestroDay.h"
#include "server/ResultSet.h"

#include <memory>

namespace filterwnd {

int LatestTradingDate() {
    // Starting one day ahead lets today count when it trades: Friday goes to Saturday and back to
    // Friday, and Sunday goes to Monday and back to Friday.
    CKestroDay day = CKestroDay::Today();
    day.AddDays(1);
    day.PrevTradingDay();
    return day.GetYmd();
}

void RunEditFilter(wxWindow* parent) {
    theApp.EnsureFilterCatalog();
    const int latest = LatestTradingDate();
    CFilterDlg dlg(parent, theApp.m_activeFilter, latest, latest, theApp.FilterQuery(), theApp.m_activeList);
    dlg.CentreOnParent();
    const bool ok = dlg.ShowModal() == wxID_OK;
    // Called after Cancel too, with ok false, so the application also learns then whether the
    // history settings changed.
    theApp.TakeEditedFilter(dlg.Filter(), dlg.Result(), ok, dlg.HistoryChanged());
}

bool RunSaveFilter(wxWindow* parent, SAVE_FILTER_VALUES* values) {
    std::string call = BuildCall("lookup", "Access");
    std::unique_ptr<CResultSet> reply(theApp.FilterQuery()(call));
    return RunSaveFilterDialog(parent, values, workfilter::ReadAccessEntries(reply.get()));
}

wxControl* MakeFilterCombo(wxWindow* bar, int id, int width) {
    return new CFilterCombo(bar, id, width, theApp.MakeFilterComboHost());
}

void ShowFilterComboText(wxWindow* frame, const std::string& title) {
    // A missing frame, or one without the combo, is passed over silently.
    if (auto* combo = dynamic_cast<CFilterCombo*>(frame ? frame->FindWindow(kLoadFilter) : nullptr))
        combo->ShowText(title);
}

void RegisterFilterCommands(pv::ui::CommandTable& table, wxWindow* frame) {
    table.On(kEditFilter, [frame](int) { RunEditFilter(frame); });
    table.On(kFilterActiveList, [](int) { theApp.OnFilterActiveList(); });
    table.On(kSaveFilter, [](int) { theApp.SaveActiveFilter(); });
    table.On(CEditFilterRange::kCommand, [frame](int) { RunEditCustomFilter(frame); });
    table.On(kEditFilterModel, [frame](int) { RunEditFilterModel(frame); });
}

} // namespace filterwnd
