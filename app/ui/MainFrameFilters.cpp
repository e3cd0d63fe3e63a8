// The main frame's part of the filters: the filter commands and the
// dialogs and redraws the application's filter services ask for.
#include "shell/FilterDialogHooks.h"
#include "shell/KestroApp.h"
#include "app/ui/MainFrame.h"
#include "filterwnd/FilterCommands.h"
#include "filterwnd/CustomFilterDlg.h"
#include "filterwnd/FilterModelDlg.h"
#include "filterwnd/FilterResultsWnd.h"
#include "filterwnd/ListConditionsDlg.h"
#include "lists/DocManager.h"
#include "res/CommandIds.h"

// Fills two sets of callbacks, the application's frame services and the filter dialogs' hooks, all
// bound to this frame as the dialogs' parent. The frame services are emptied again when the frame
// closes.
void CMainFrame::WireFilters() {
    filterwnd::RegisterFilterCommands(m_commands, this);
    APP_FRAME_SERVICES& f = theApp.m_frame;
    f.saveFilterDialog = [this](SAVE_FILTER_VALUES* values) { return filterwnd::RunSaveFilter(this, values); };
    f.setFilterComboFile = [this](const std::string& title) { filterwnd::ShowFilterComboText(this, title); };
    f.updateChartWindows = [this](int code) { UpdateChartWindows(code); };
    FILTER_DIALOG_HOOKS& d = g_filterDialogs;
    d.editListConditions = [this] { filterwnd::RunListConditions(this); };
    d.editFilterModel = [this](const filtermodel::MODEL& model) { return filterwnd::EditFilterModel(this, model); };
    // The date goes in and out through the pointer: it is read to fill the dialog, so it must not
    // be null, and written back only on OK. Cancel returns false and leaves the caller's date as
    // it was.
    d.rebuildModelDialog = [this](const std::string& title, int* startDate) {
        CRebuildModelDlg dlg(this, title, *startDate);
        dlg.CentreOnParent();
        if (dlg.ShowModal() != wxID_OK) return false;
        *startDate = dlg.StartDate();
        return true;
    };
    // The same contract as the rebuild dialog: the option is preset from the pointer and replaced
    // only on OK.
    d.multiFilterOptions = [this](int* option) {
        CMultiFilter dlg(this, *option);
        dlg.CentreOnParent();
        if (dlg.ShowModal() != wxID_OK) return false;
        *option = dlg.m_option;
        return true;
    };
    // The document manager's models open in the model editor.
    theApp.m_frame.editFilterModel = [this](const docmgr::MODEL_DOCUMENT& doc) {
        // The editor works on a filter model, so the document's fields are copied into a local
        // one, with type, cycle and rights turned from text into their coded values. The document
        // itself is not changed here.
        filtermodel::MODEL model;
        model.id = doc.id;
        model.title = doc.title;
        model.name = doc.name;
        model.type = filtermodel::TypeFromText(doc.type);
        model.cycle = filtermodel::CycleFromText(doc.cycle);
        model.access = filtermodel::AccessFromText(doc.rights);
        model.stopLoss = doc.stopLoss;
        return filterwnd::EditFilterModel(this, model);
    };
}
